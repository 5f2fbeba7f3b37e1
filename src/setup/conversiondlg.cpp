/*
 * Hosts the four load conversion pages under one tab control and carries the values they share
 * from page to page. The plain members hold the settings that are saved, loaded and copied; the
 * members ending in Work hold the shared values while the dialog is open; each page has its own
 * copy for its controls. OnInitDialog fills the working copies and the pages, ShowPage reads the
 * page being left before it fills the one being shown, and OnOK checks the visible page and stores
 * its values in the plain members. Page numbers run 0 rated, 1 table, 2 equation, 3 measured, and
 * m_nMethod uses the same numbers.
 */
#include "setup/conversiondlg.h"

#include "platform/core/text.h"
#include "platform/ui/dataexchange.h"
#include "setup/conversionc1dlg.h"
#include "setup/conversionc2dlg.h"
#include "setup/conversionc3dlg.h"
#include "setup/conversionc4dlg.h"
#include "setup/profilesection.h"
#include "setup/setupui.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {
constexpr float kNoReading = -6666.0f;
constexpr setupini::ProfileSection kIni{"ConversionInfo"};
// Builds a numbered key, for instance "m_fPa3" from "m_fPa%d" and 3. Callers pass c_str() of the
// temporary, which lives until the end of the call that uses it.
std::string Key(const char* fmt, int i) {
    return platform::text::Format(fmt, i);
}
} // namespace

CConversionDlg::CConversionDlg(QWidget* pParent) : CDialog(IDD, pParent) {
    for (int i = 0; i < 8; ++i) {
        m_fJackTableA[i] = kNoReading;
        m_fJackTableB[i] = kNoReading;
        // A jack starts with a = 1 and b = 0, the same values the equation page gives its rows, so
        // pressure equals force until a calibration is entered.
        m_fRatedKN[i] = 200.0f;
        m_fa[i] = 1.0f;
        m_fb[i] = 0.0f;
    }
    On(1071, Notify::SelChange, [this] { OnSelchangeTab(); });
}

// The windows go before the page objects that belong to them. ReleasePages may then find the
// pointers already empty, which does no harm.
CConversionDlg::~CConversionDlg() {
    DestroyWindow();
    ReleasePages();
}

// Copies the settings, not the pages: those are owned by this dialog and are dropped first, as
// they would still show the old values. The working copies are left alone because OnInitDialog
// takes them anew from the members.
void CConversionDlg::CopyFrom(const CConversionDlg& src) {
    ReleasePages();
    m_nADH = src.m_nADH;
    m_nADL = src.m_nADL;
    m_fqianstress = src.m_fqianstress;
    m_fSensorStress = src.m_fSensorStress;
    m_fqianpress = src.m_fqianpress;
    m_iqiannumber = src.m_iqiannumber;
    m_bEquation = src.m_bEquation;
    m_fA = src.m_fA;
    m_fB = src.m_fB;
    for (int i = 0; i < 10; ++i) {
        m_fStress[i] = src.m_fStress[i];
        m_fPa[i] = src.m_fPa[i];
    }
    m_nLength = src.m_nLength;
    m_fEvenXiShu = src.m_fEvenXiShu;
    for (int i = 0; i < 5; ++i) {
        m_bCheck[i] = src.m_bCheck[i];
        m_fFactKN[i] = src.m_fFactKN[i];
        m_fShowKN[i] = src.m_fShowKN[i];
        m_fXiShu[i] = src.m_fXiShu[i];
    }
    for (int i = 0; i < 8; ++i) {
        m_bDlg4Check[i] = src.m_bDlg4Check[i];
        m_fRatedKN[i] = src.m_fRatedKN[i];
        m_fa[i] = src.m_fa[i];
        m_fb[i] = src.m_fb[i];
    }
    m_nMethod = src.m_nMethod;
}

// ---- Settings section ----

void CConversionDlg::SaveToIni(const std::string& path) const {
    kIni.WriteInt("sel", m_nMethod, path);
    kIni.WriteFloat("m_fqianstress", m_fqianstress, path);
    kIni.WriteFloat("m_fqianpress", m_fqianpress, path);
    kIni.WriteInt("m_iqiannumber", m_iqiannumber, path);
    for (int i = 0; i < 10; ++i) {
        kIni.WriteFloat(Key("m_fStress%d", i).c_str(), m_fStress[i], path);
        kIni.WriteFloat(Key("m_fPa%d", i).c_str(), m_fPa[i], path);
    }
    kIni.WriteInt("m_nLength", m_nLength, path);
    kIni.WriteFloat("m_fEvenXiShu", m_fEvenXiShu, path);
    for (int j = 0; j < 8; ++j) {
        // One loop serves both groups: the five measured rows stop here while the eight jacks go
        // on.
        if (j < 5) {
            kIni.WriteInt(Key("m_bCheck%d", j).c_str(), m_bCheck[j] ? 1 : 0, path);
            kIni.WriteFloat(Key("m_fFactKN%d", j).c_str(), m_fFactKN[j], path);
            kIni.WriteFloat(Key("m_fShowKN%d", j).c_str(), m_fShowKN[j], path);
            kIni.WriteFloat(Key("m_fXiShu%d", j).c_str(), m_fXiShu[j], path);
        }
        kIni.WriteInt(Key("m_bDlg4Check%d", j).c_str(), m_bDlg4Check[j] ? 1 : 0, path);
        // The rated force is stored under the key "m_name"; LoadFromIni reads the same key, so the
        // two must change together.
        kIni.WriteFloat(Key("m_name%d", j).c_str(), m_fRatedKN[j], path);
        kIni.WriteFloat(Key("m_fa%d", j).c_str(), m_fa[j], path);
        kIni.WriteFloat(Key("m_fb%d", j).c_str(), m_fb[j], path);
    }
    // The line itself and how it came about: a line typed in (equation mode) cannot be worked
    // out again from the rated values, the table or the jacks.
    kIni.WriteInt("m_bEquation", m_bEquation ? 1 : 0, path);
    kIni.WriteFloat("m_fA", m_fA, path);
    kIni.WriteFloat("m_fB", m_fB, path);
}

// Every key has a fallback, so a missing section or key still gives a complete set of values. The
// numbers are taken as they stand in the file; the table length and the method are bounded later,
// where OnInitDialog and ShowPage use them.
void CConversionDlg::LoadFromIni(const std::string& path) {
    m_nMethod = kIni.ReadInt("sel", 0, path);
    m_fqianstress = kIni.ReadFloat("m_fqianstress", "63", path);
    m_fqianpress = kIni.ReadFloat("m_fqianpress", "6300", path);
    m_iqiannumber = kIni.ReadInt("m_iqiannumber", 1, path);
    for (int i = 0; i < 10; ++i) {
        m_fStress[i] = kIni.ReadFloat(Key("m_fStress%d", i).c_str(), "0", path);
        m_fPa[i] = kIni.ReadFloat(Key("m_fPa%d", i).c_str(), "0", path);
    }
    m_nLength = kIni.ReadInt("m_nLength", 0, path);
    m_fEvenXiShu = kIni.ReadFloat("m_fEvenXiShu", "0", path);
    for (int j = 0; j < 8; ++j) {
        if (j < 5) {
            // Only a stored 1 counts as ticked; other numbers become 0.
            m_bCheck[j] = kIni.ReadInt(Key("m_bCheck%d", j).c_str(), 0, path) == 1 ? 1 : 0;
            m_fFactKN[j] = kIni.ReadFloat(Key("m_fFactKN%d", j).c_str(), "0", path);
            m_fShowKN[j] = kIni.ReadFloat(Key("m_fShowKN%d", j).c_str(), "0", path);
            m_fXiShu[j] = kIni.ReadFloat(Key("m_fXiShu%d", j).c_str(), "0", path);
        }
        m_bDlg4Check[j] = kIni.ReadInt(Key("m_bDlg4Check%d", j).c_str(), 0, path) == 1 ? 1 : 0;
        m_fRatedKN[j] = kIni.ReadFloat(Key("m_name%d", j).c_str(), "200", path);
        m_fa[j] = kIni.ReadFloat(Key("m_fa%d", j).c_str(), "1", path);
        m_fb[j] = kIni.ReadFloat(Key("m_fb%d", j).c_str(), "0", path);
    }
    // A file without them (an older one) leaves the constructor's line.
    m_bEquation = kIni.ReadInt("m_bEquation", m_bEquation, path) == 1 ? 1 : 0;
    // The present value serves as its own fallback. Nine significant digits are enough to bring a
    // float back unchanged from text.
    m_fA = kIni.ReadFloat("m_fA", platform::text::Format("%.9g", double(m_fA)).c_str(), path);
    m_fB = kIni.ReadFloat("m_fB", platform::text::Format("%.9g", double(m_fB)).c_str(), path);
}

// ---- Window ----

void CConversionDlg::DoDataExchange(CDataExchange* pDX) {
    (void)pDX;
}

// Serves the rated and table pages, which have the same shared members. The equation page has no
// jack count and is filled by hand in OnInitDialog and ShowPage.
template <class Page> void CConversionDlg::FillSharedPage(Page& page) {
    page.m_nADH = m_nADHWork;
    page.m_nADL = m_nADLWork;
    page.m_iqiannumber = m_iqiannumberWork;
    page.m_bEquation = m_bEquationWork != 0;
    page.m_fA = m_fAWork;
    page.m_fB = m_fBWork;
    // A negative working value means there is nothing to hand over, and the page keeps its own.
    // The same holds for the sensor pressure and the force below.
    if (m_fqianstressWork >= 0)
        page.m_fqianstress = m_fqianstressWork;
    if (m_fSensorStressWork >= 0)
        page.m_fSensorStress = m_fSensorStressWork;
    if (m_fqianpressWork >= 0)
        page.m_fqianpress = m_fqianpressWork;
    // Before Create only the members are set. Once the window exists the values are also written
    // to the controls, and the mode comes last, after the controls show the new values.
    if (page.IsWindow()) {
        page.ShowJackCount();
        page.UpdateData(false);
        page.SetEquationMode(page.m_bEquation);
    }
}

bool CConversionDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    setupui::TranslateDialog(this, IDD);
    const bool en = setupui::IsEnglish();
    CDlgItem* tab = GetDlgItem(1071);
    tab->DeleteAllItems();
    tab->InsertItem(0, QString::fromUtf8(en ? "Simple Conversion" : "简易换算"));
    tab->InsertItem(1, QString::fromUtf8(en ? "Conversion by calibration scale" : "标定表换算"));
    tab->InsertItem(2, QString::fromUtf8(en ? "Conversion by Standard Equation" : "标准方程换算"));
    tab->InsertItem(3, QString::fromUtf8(en ? "Conversion by measured" : "实测值换算"));
    tab->SetCurSel(0);

    // Switching pages changes these copies and not the settings themselves, so looking through the
    // tabs stores nothing.
    m_nADHWork = m_nADH;
    m_nADLWork = m_nADL;
    m_fqianstressWork = m_fqianstress;
    m_fSensorStressWork = m_fSensorStress;
    m_fqianpressWork = m_fqianpress;
    m_iqiannumberWork = m_iqiannumber;
    m_bEquationWork = m_bEquation;
    m_fAWork = m_fA;
    m_fBWork = m_fB;

    CDlgItem* frame = GetDlgItem(1152);
    m_pRatedPage = std::make_unique<CConversionC1Dlg>();
    FillSharedPage(*m_pRatedPage);
    m_pRatedPage->Create(frame);
    m_pTablePage = std::make_unique<CConversionC2Dlg>();
    FillSharedPage(*m_pTablePage);
    for (int i = 0; i < 10; ++i) {
        // Only the first m_nLength rows hold data, since OkTablePage puts the filled rows in
        // front; the rest start empty. The loop bound also keeps a larger length from a file
        // within the ten rows.
        m_pTablePage->m_fStress[i] = i < m_nLength ? m_fStress[i] : 0.0f;
        m_pTablePage->m_fPa[i] = i < m_nLength ? m_fPa[i] : 0.0f;
    }
    m_pTablePage->Create(frame);
    m_pMeasuredPage = std::make_unique<CConversionC3Dlg>();
    for (int r = 0; r < 5; ++r) {
        m_pMeasuredPage->m_bCheck[r] = m_bCheck[r];
        m_pMeasuredPage->m_fFactKN[r] = m_fFactKN[r];
        m_pMeasuredPage->m_fShowKN[r] = m_fShowKN[r];
        m_pMeasuredPage->m_fXiShu[r] = m_fXiShu[r];
    }
    m_pMeasuredPage->Create(frame);
    m_pEquationPage = std::make_unique<CConversionC4Dlg>();
    CConversionC4Dlg& eq = *m_pEquationPage;
    // Set before Create, because the page's OnInitDialog writes the line and the mode from these
    // members into its controls.
    eq.m_nADH = m_nADH;
    eq.m_nADL = m_nADL;
    eq.m_bEquation = m_bEquation;
    eq.m_fA = m_fA;
    eq.m_fB = m_fB;
    if (m_fqianpress >= 0)
        eq.m_fqianpress = m_fqianpress;
    if (m_fqianstress >= 0)
        eq.m_fqianstress = m_fqianstress;
    if (m_fSensorStress >= 0)
        eq.m_fSensorStress = m_fSensorStress;
    for (int i = 0; i < 8; ++i) {
        eq.m_bDlg4Check[i] = m_bDlg4Check[i];
        // Jacks that are not ticked keep the page's defaults of 200, 1 and 0. This matches
        // OkEquationPage, which stores the values of ticked jacks only.
        if (m_bDlg4Check[i]) {
            eq.m_fRatedKN[i] = m_fRatedKN[i];
            eq.m_fa[i] = m_fa[i];
            eq.m_fb[i] = m_fb[i];
        }
    }
    eq.Create(frame);

    // The pages were built with the shared values; show them as the container has them.
    FillSharedPage(*m_pRatedPage);
    FillSharedPage(*m_pTablePage);
    m_pMeasuredPage->UpdateData(false);
    m_pMeasuredPage->EnableRows();
    // The controls must hold the members before RefreshJackRows, which reads them back for every
    // row.
    eq.UpdateData(false);
    eq.RefreshJackRows();

    m_nPrevTab = m_nCurTab = m_nMethod;
    // With the same page as old and new, the page is read and then filled again from the working
    // copies. For the equation page this keeps the stored mode, as the switch to a typed line
    // happens only when coming from page 0 or 1.
    ShowPage(m_nMethod, m_nMethod);
    // The method may come from a file, so it is held to the four tabs here as ShowPage does for
    // the page.
    tab->SetCurSel(std::clamp(m_nMethod, 0, 3));
    return true;
}

void CConversionDlg::OnSelchangeTab() {
    // The old tab is remembered before the new one is read; ShowPage needs it to know which page
    // to take the values from.
    m_nPrevTab = m_nCurTab;
    m_nCurTab = GetDlgItem(1071)->GetCurSel();
    if (m_nCurTab >= 0)
        ShowPage(m_nCurTab, m_nPrevTab);
}

void CConversionDlg::ShowPage(int nTab, int nPrevTab) {
    // The pages exist only between OnInitDialog and ReleasePages.
    if (!m_pRatedPage)
        return;
    nTab = std::clamp(nTab, 0, 3);
    // The order must follow the tabs: the equation page comes third and the measured page last,
    // unlike the order in which they are created.
    CDialog* pages[4] = {m_pRatedPage.get(), m_pTablePage.get(), m_pEquationPage.get(),
                         m_pMeasuredPage.get()};
    CDlgItem* frame = GetDlgItem(1152);
    for (int i = 0; i < 4; ++i) {
        CDialog* page = pages[i];
        const bool on = i == nTab;
        // Hidden pages are disabled too, so just one page at a time takes input.
        page->EnableWindow(on);
        page->ShowWindow(on);
        if (on && frame) {
            const QRect host = frame->GetClientRectInDialog();
            const QRect rc = page->GetWindowRect();
            // Centres the page in the frame: a page 300 wide in a frame of 400 starts at 50. A
            // page larger than the frame starts at 0, which keeps its top left corner visible.
            const int x = std::max(0, (host.width() - rc.width()) / 2);
            const int y = std::max(0, (host.height() - rc.height()) / 2);
            page->MoveWindow(QRect(x, y, rc.width(), rc.height()));
        }
    }

    // UpdateData comes first so that text typed but not yet read into the page's members travels
    // along.
    auto takeShared = [this](auto& page) {
        page.UpdateData(true);
        m_nADHWork = page.m_nADH;
        m_nADLWork = page.m_nADL;
        m_fqianstressWork = page.m_fqianstress;
        m_fSensorStressWork = page.m_fSensorStress;
        m_fqianpressWork = page.m_fqianpress;
        m_iqiannumberWork = page.m_iqiannumber;
        m_bEquationWork = page.m_bEquation ? 1 : 0;
        m_fAWork = page.m_fA;
        m_fBWork = page.m_fB;
    };
    // The old page is read before the new one is filled below; the other way round the new page
    // would get outdated values. The measured page shares nothing, so leaving it changes no
    // working value.
    if (nPrevTab == 0)
        takeShared(*m_pRatedPage);
    else if (nPrevTab == 1)
        takeShared(*m_pTablePage);
    else if (nPrevTab == 2) {
        CConversionC4Dlg& eq = *m_pEquationPage;
        eq.UpdateData(true);
        m_nADHWork = eq.m_nADH;
        m_nADLWork = eq.m_nADL;
        m_fqianstressWork = eq.m_fqianstress;
        m_fSensorStressWork = eq.m_fSensorStress;
        m_fqianpressWork = eq.m_fqianpress;
        m_bEquationWork = eq.m_bEquation;
        m_fAWork = eq.m_fA;
        m_fBWork = eq.m_fB;
        // The line of this page already stands for all its jacks together, so the next page starts
        // with a count of one, whatever was set before.
        m_iqiannumberWork = 1;
    }

    const bool en = setupui::IsEnglish();
    switch (nTab) {
    case 0:
        SetWindowText(QString::fromUtf8(en ? "Simple Conversion" : "简易换算"));
        FillSharedPage(*m_pRatedPage);
        break;
    case 1:
        SetWindowText(QString::fromUtf8(en ? "Conversion by calibration scale" : "标定表换算"));
        FillSharedPage(*m_pTablePage);
        break;
    case 2: {
        SetWindowText(QString::fromUtf8(en ? "Conversion by Standard Equation" : "标准方程换算"));
        // The rated and table pages bring a finished line. In jack mode the equation page would
        // work out its own line from the ticked rows and overwrite it, so the line is shown as a
        // typed one. Coming from the measured page, the last mode stays.
        if (nPrevTab == 0 || nPrevTab == 1)
            m_bEquationWork = 1;
        CConversionC4Dlg& eq = *m_pEquationPage;
        eq.m_nADH = m_nADHWork;
        eq.m_nADL = m_nADLWork;
        eq.m_bEquation = m_bEquationWork;
        eq.m_fA = m_fAWork;
        eq.m_fB = m_fBWork;
        if (m_fqianstressWork >= 0)
            eq.m_fqianstress = m_fqianstressWork;
        if (m_fSensorStressWork >= 0)
            eq.m_fSensorStress = m_fSensorStressWork;
        if (m_fqianpressWork >= 0)
            eq.m_fqianpress = m_fqianpressWork;
        // SetEquationMode reads the controls back into the members, so they must show the new
        // values before it runs.
        eq.UpdateData(false);
        eq.SetEquationMode(eq.m_bEquation != 0);
        break;
    }
    default:
        SetWindowText(QString::fromUtf8(en ? "Conversion by measured" : "实测值换算"));
        break;
    }
}

// ---- OK ----

template <class Page> void CConversionDlg::TakeSharedPage(const Page& page) {
    // Called after the checks have passed. The two ADC limits are not taken here because both
    // callers have stored them by then.
    m_fqianpress = page.m_fqianpress;
    m_fqianstress = page.m_fqianstress;
    m_fSensorStress = page.m_fSensorStress;
    m_iqiannumber = page.m_iqiannumber;
    m_bEquation = page.m_bEquation ? 1 : 0;
    m_fA = page.m_fA;
    m_fB = page.m_fB;
}

// Checks shared by the table and equation pages, which differ only in two icons. The first failure
// shows one message and ends the checks. Pressures and forces below 0.0001 count as zero, which
// also catches negative ones.
template <class Page>
bool CConversionDlg::CheckPressuresAndLimits(const Page& page, unsigned nPressureIcon, unsigned nOrderIcon) {
    if (page.m_fqianstress < 0.0001f) {
        setupui::Warn(this, "计算得到的千斤顶压强值等于或者小于零，请重新输入！",
                      "The calculated Jack pressure is equal to or less than zero. Please re-enter it！",
                      nPressureIcon);
        return false;
    }
    if (page.m_fSensorStress < 0.0001f) {
        setupui::Warn(this, "请填写传感器压强值", "Please fill in the sensor pressure value",
                      MB_ICONINFORMATION);
        return false;
    }
    if (page.m_fqianpress < 0.0001f) {
        setupui::Warn(this, "请填写千斤顶压力值", "Please fill in the jack force value", MB_ICONINFORMATION);
        return false;
    }
    m_nADH = page.m_nADH;
    m_nADL = page.m_nADL;
    if (m_nADH == 0) {
        setupui::Warn(this, "参数上限为0!", "Parameter upper limit is 0!", MB_ICONSTOP);
        return false;
    }
    // Equal limits pass: 456 and 456 are accepted, 455 over 456 is not.
    if (m_nADH < m_nADL) {
        setupui::Warn(this, "ADH不应该比ADL小!", "ADH should not be less than ADL!", nOrderIcon);
        return false;
    }
    return true;
}

// Has its own checks and not CheckPressuresAndLimits, because the order differs, force before
// pressure, and so do some texts and icons.
bool CConversionDlg::OkRatedPage() {
    CConversionC1Dlg& page = *m_pRatedPage;
    m_nMethod = 0;
    // Repairs come before UpdateData so that the page reads the repaired texts.
    const bool repaired = page.FixInputTexts();
    page.UpdateData(true);
    // A repaired text stands for a new value: the line follows it.
    if (repaired)
        page.Recalculate(page.m_bEquation);
    if (page.m_fqianpress < 0.0001f) {
        setupui::Warn(this, "请填写千斤顶压力值", "Please fill in the jack force value", MB_ICONINFORMATION);
        return false;
    }
    if (page.m_fqianstress < 0.0001f) {
        setupui::Warn(this, "请填写千斤顶压强值", "Please fill in the jack pressure value",
                      MB_ICONINFORMATION);
        return false;
    }
    if (page.m_fSensorStress < 0.0001f) {
        setupui::Warn(this, "请填写传感器压强值", "Please fill in the sensor pressure value",
                      MB_ICONINFORMATION);
        return false;
    }
    m_nADH = page.m_nADH;
    m_nADL = page.m_nADL;
    if (m_nADH == 0) {
        setupui::Warn(this, "参数上限为0!", " Parameter upper limit is 0!", MB_ICONSTOP);
        return false;
    }
    if (m_nADH < m_nADL) {
        setupui::Warn(this, "ADH不应该比ADL小!", "ADH should not be less than ADL!", MB_ICONSTOP);
        return false;
    }
    TakeSharedPage(page);
    return true;
}

bool CConversionDlg::OkTablePage() {
    CConversionC2Dlg& page = *m_pTablePage;
    const bool repaired = page.FixInputTexts();
    page.UpdateData(true);
    // As on the rated page, a repaired text is a new value, so the results are worked out again
    // before they are checked.
    if (repaired)
        page.Recalculate(page.m_bEquation);
    if (!CheckPressuresAndLimits(page, MB_ICONSTOP, MB_ICONEXCLAMATION))
        return false;
    m_nMethod = 1;
    for (int i = 0; i < 10; ++i) {
        const float f = page.m_fStress[i], p = page.m_fPa[i];
        // A row with both values zero is empty and allowed; a row such as 500 and 0 is refused,
        // since one value alone gives no point of the table.
        if ((f != 0.0f && p == 0.0f) || (f == 0.0f && p != 0.0f)) {
            setupui::Warn(this, "压力压强值必须成对填写!",
                          "The value of force and pressure must be input in pairs!", MB_ICONEXCLAMATION);
            return false;
        }
        if (f < 0.0f || p < 0.0f) {
            setupui::Warn(this, "压力压强值必须大于0!",
                          "The value of force and pressure must be more than 0!", MB_ICONSTOP);
            return false;
        }
    }
    std::array<std::pair<float, float>, 10> rows;
    for (int i = 0; i < 10; ++i)
        rows[i] = {page.m_fStress[i], page.m_fPa[i]};
    // Puts the filled rows first, the largest force on top: 100, 0, 300 becomes 300, 100, 0. Each
    // force moves together with its pressure, and rows of equal force keep their order.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& l, const auto& r) {
        const bool le = l.first == 0.0f, re = r.first == 0.0f;
        if (le != re)
            return re; // filled rows before empty ones
        return l.first > r.first;
    });
    // Counted after sorting, so the filled rows are exactly those from 0 to m_nLength - 1;
    // OnInitDialog relies on this when it fills the page again.
    m_nLength = 0;
    for (int i = 0; i < 10; ++i) {
        m_fStress[i] = rows[i].first;
        m_fPa[i] = rows[i].second;
        if (rows[i].first != 0.0f)
            ++m_nLength;
    }
    if (m_nLength == 0) {
        setupui::Warn(this, "请至少输入一组值!", "Please at least input a pair of value!",
                      MB_ICONINFORMATION);
        return false;
    }
    TakeSharedPage(page);
    return true;
}

bool CConversionDlg::OkEquationPage() {
    CConversionC4Dlg& page = *m_pEquationPage;
    page.FixInputTexts();
    page.UpdateData(true);
    if (!CheckPressuresAndLimits(page, MB_ICONINFORMATION, MB_ICONSTOP))
        return false;
    m_nMethod = 2;
    // The jack rows matter only when the line is built from them. With a typed line they are
    // disabled and are not checked.
    if (!page.m_bEquation) {
        int used = 0;
        for (int i = 0; i < 8; ++i) {
            if (!page.m_bDlg4Check[i])
                continue;
            ++used;
            // CombineJacks would leave such a jack out without notice, and the line would then
            // lack its share, so a ticked jack with a = 0 is refused here.
            if (page.m_fa[i] == 0.0f) {
                setupui::Warn(this, "选择组中的系数a不能为零!",
                              "The coefficient a in the selection group cannot be zero!", MB_ICONSTOP);
                return false;
            }
        }
        if (used == 0) {
            setupui::Warn(this, "请至少输入一组值!", "Please at least input a pair of value!",
                          MB_ICONINFORMATION);
            return false;
        }
    }
    for (int i = 0; i < 8; ++i) {
        // In equation mode all ticks are cleared, so the stored settings do not name jacks that
        // had no part in the line. The stored values of jacks not ticked stay as they were.
        m_bDlg4Check[i] = page.m_bEquation ? 0 : page.m_bDlg4Check[i];
        if (m_bDlg4Check[i]) {
            m_fRatedKN[i] = page.m_fRatedKN[i];
            m_fa[i] = page.m_fa[i];
            m_fb[i] = page.m_fb[i];
        }
    }
    m_fqianpress = page.m_fqianpress;
    m_fqianstress = page.m_fqianstress;
    m_fSensorStress = page.m_fSensorStress;
    m_bEquation = page.m_bEquation;
    m_fA = page.m_fA;
    m_fB = page.m_fB;
    // The combined or typed line covers all jacks at once, the same count ShowPage sets on leaving
    // this page.
    m_iqiannumber = 1;
    return true;
}

bool CConversionDlg::OkMeasuredPage() {
    CConversionC3Dlg& page = *m_pMeasuredPage;
    page.FixInputTexts();
    page.UpdateData(true);
    m_nMethod = 3;
    for (int r = 0; r < 5; ++r) {
        m_bCheck[r] = page.m_bCheck[r];
        m_fFactKN[r] = page.m_fFactKN[r];
        m_fShowKN[r] = page.m_fShowKN[r];
        m_fXiShu[r] = page.m_fXiShu[r];
    }
    for (int r = 0; r < 5; ++r) {
        // A row with nothing shown has the ratio 0 and would pull the mean down: ratios of 1.0 and
        // 0 would give 0.5. Rows that are not ticked may be empty.
        if (m_bCheck[r] && m_fShowKN[r] == 0.0f) {
            setupui::Warn(this, "选择组中的显示值不能为零!",
                          "The display value in the selection group cannot be zero!", MB_ICONINFORMATION);
            return false;
        }
    }
    float mean = 0.0f;
    // The mean goes to a local first, so without a ticked row the stored coefficient keeps its
    // value.
    if (!CConversionC3Dlg::MeanRatio(m_bCheck, m_fXiShu, mean)) {
        setupui::Warn(this, "请至少输入一组值!", "Please at least input a pair of value!",
                      MB_ICONINFORMATION);
        return false;
    }
    m_fEvenXiShu = mean;
    return true;
}

// Only the visible page is checked and stored; table rows, jacks or measured rows entered on
// another page are not taken. A failed check leaves the dialog open after its message so the entry
// can be corrected.
void CConversionDlg::OnOK() {
    m_nActiveTab = GetDlgItem(1071)->GetCurSel();
    bool ok = true;
    switch (m_nActiveTab) {
    case 0:
        ok = OkRatedPage();
        break;
    case 1:
        ok = OkTablePage();
        break;
    case 2:
        ok = OkEquationPage();
        break;
    case 3:
        ok = OkMeasuredPage();
        break;
    default:
        break;
    }
    if (ok)
        EndDialog(IDOK);
}

// Takes nothing from the pages or the working copies.
void CConversionDlg::OnCancel() {
    EndDialog(IDCANCEL);
}

void CConversionDlg::OnClose() {
    CDialog::OnClose();
}

void CConversionDlg::OnDestroy() {
    // The page windows are gone by now (they go before their host); the objects follow.
    ReleasePages();
}

// Can be called repeatedly, as resetting an empty pointer does nothing; CopyFrom, OnDestroy and
// the destructor all use it. Afterwards ShowPage returns at once, since it tests the rated page.
void CConversionDlg::ReleasePages() {
    m_pRatedPage.reset();
    m_pTablePage.reset();
    m_pMeasuredPage.reset();
    m_pEquationPage.reset();
}
