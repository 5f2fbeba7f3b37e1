// Pages of the output settings that read the document: table heads (1), curve part (9) and
// table part (10).
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "platform/ui/dataexchange.h"
#include "print/dlgseldefname.h"
#include "print/dlgtableheadcustom.h"
#include "print/printsetdlg.h"
#include "print/printsetpages.h"
#include "print/printui.h"

#include <algorithm>
#include <cstdio>

namespace {
// The sizes must stay in ascending order. FontSizeIndex stops at the first match, and combo 1144
// is filled in this order, so a selection index read in DoDataExchange is used directly as an
// index into this table.
const float kFontSizes[22] = {8,  9,  10, 10.5f, 11,    12, 14, 16, 18, 20, 21,
                              22, 24, 26, 28,    31.5f, 36, 42, 48, 54, 63, 72};
// This array, kCustomButtons and kFrameChecks share one index, the table kind: 0 summary, 1
// detail, 2 curve, 3 raw. TypeOf, FrameOf and the document's GetHead take the same number, so the
// order has to match in all of them.
const int kTypeCombos[4] = {1332, 1333, 1334, 1335};
const int kCustomButtons[4] = {2045, 2046, 2047, 2048};
const int kFrameChecks[4] = {1286, 1289, 1290, 1291};

// Rounds up to the next listed size: 10.2 gives index 3 (10.5) and 13 gives index 6 (14). Anything
// above 72 gives the last index, 21, so the result is always a valid index.
int FontSizeIndex(float size) {
    for (int i = 0; i < 22; ++i)
        if (kFontSizes[i] >= size)
            return i;
    return 21;
}
QString FontSizeText(float size) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(size));
    return QString::fromLatin1(buf);
}
} // namespace

// ---- page 1 ----

CPrintSetDlg1Head::CPrintSetDlg1Head(CPrintSetDlg* pDlg, CQEL_VZIVDoc* pDoc)
    : CPrintSetPage(247, pDlg, pDoc) {
    On(1144, Notify::SelChange, [this] { OnFrameOrSize(); });
    On(1144, Notify::KillFocus, [this] { OnFrameOrSize(); });
    On(1285, Notify::Clicked, [this] { OnFrameOrSize(); });
    On(1286, Notify::Clicked, [this] { OnFrameOrSize(); });
    On(1145, Notify::Clicked, [this] { OnFontButton(); });
    On(1357, Notify::Clicked, [this] { OnKeepConsistent(); });
    On(1332, Notify::SelChange, [this] {
        // The new type is stored first because the button rule and the refills below read it from
        // the record. Index 2 is the custom format, which enables its editor button, and 3 or more
        // is a saved format, which is copied into the summary head.
        m_pInfo->m_nHeadTypeIndex = GetDlgItem(1332)->GetCurSel();
        UpdateData(true);
        GetDlgItem(2045)->EnableWindow(m_pDoc && m_pInfo->m_nHeadTypeIndex == 2);
        if (m_pInfo->m_nHeadTypeIndex >= 3)
            ApplySummaryMode();
        // The other three lists are refilled because, while the heads are kept consistent, they
        // show the summary's formats and copy its head.
        FillDetailCombo();
        FillCurveCombo();
        FillRawCombo();
    });
    for (int k = 1; k < 4; ++k)
        On(kTypeCombos[k], Notify::SelChange, [this, k] { OnKindChange(k); });
    for (int k = 0; k < 4; ++k)
        On(kCustomButtons[k], Notify::Clicked, [this, k] { OnCustomHead(k); });
    // The row height is limited to 0 to 50 once the edit loses focus, and the exchange back shows
    // the limited value: typing 80 leaves 50.
    On(1288, Notify::KillFocus, [this] {
        UpdateData(true);
        m_pInfo->m_npheadRowledge = std::clamp(m_pInfo->m_npheadRowledge, 0, 50);
        UpdateData(false);
    });
}

// Returns a reference into the edited copy, so callers both read and assign the type through it.
// Any kind other than 1 to 3 means the summary head.
int& CPrintSetDlg1Head::TypeOf(int nKind) {
    switch (nKind) {
    case 1:
        return m_pInfo->m_nXBHeadTypeIndex;
    case 2:
        return m_pInfo->m_nQXHeadTypeIndex;
    case 3:
        return m_pInfo->m_nYSHeadTypeIndex;
    default:
        return m_pInfo->m_nHeadTypeIndex;
    }
}

int& CPrintSetDlg1Head::FrameOf(int nKind) {
    switch (nKind) {
    case 1:
        return m_pInfo->m_bXBpheadFrame;
    case 2:
        return m_pInfo->m_bQXpheadFrame;
    case 3:
        return m_pInfo->m_bYSpheadFrame;
    default:
        return m_pInfo->m_bpheadFrame;
    }
}

void CPrintSetDlg1Head::InitPage() {
    if (!m_pDoc)
        m_pDoc = printui::ActiveDocument();
    CDlgItem* sizes = GetDlgItem(1144);
    sizes->ResetContent();
    for (float s : kFontSizes)
        sizes->InsertString(-1, FontSizeText(s));
    // The record itself is capped here, not just the selection, so a stored size above 72 does not
    // survive opening the page.
    if (m_pInfo->m_npheadhei > 72)
        m_pInfo->m_npheadhei = 72;
    sizes->SetCurSel(FontSizeIndex(m_pInfo->m_npheadhei));
    FillSummaryCombo();
    FillDetailCombo();
    FillCurveCombo();
    FillRawCombo();
    if (m_pInfo->m_nHeadTypeIndex >= 3)
        ApplySummaryMode();
    // The option is not part of the print record, so it starts cleared each time the page is
    // initialised.
    m_bKeepConsistent = 0;
    CheckDlgButton(1357, BST_UNCHECKED);
    // The hidden row-height spin: the up arrow adds one.
    m_widthSpins[1114] = [this](int delta) {
        // An empty edit is turned into 0 first, so that the exchange below has a number to read
        // and the arrows work from a blank field.
        if (GetDlgItemText(1288).isEmpty())
            SetDlgItemText(1288, QStringLiteral("0"));
        if (!UpdateData(true))
            return;
        // The step is subtracted, so the up arrow arrives as a negative delta: 20 with delta -1
        // becomes 21, and 50 stays at 50.
        m_pInfo->m_npheadRowledge = std::clamp(m_pInfo->m_npheadRowledge - delta, 0, 50);
        UpdateData(false);
    };
    UpdateData(false);
}

// When saving, a combo without a selection leaves its field as it was. When loading, only the size
// combo is set here; the four type combos get their selection from the Fill methods, so a type
// changed in the record needs a refill to show.
void CPrintSetDlg1Head::DoDataExchange(CDataExchange* pDX) {
    if (pDX->m_bSaveAndValidate) {
        for (int k = 0; k < 4; ++k)
            if (const int sel = GetDlgItem(kTypeCombos[k])->GetCurSel(); sel >= 0)
                TypeOf(k) = sel;
        if (const int sel = GetDlgItem(1144)->GetCurSel(); sel >= 0)
            m_pInfo->m_npheadhei = kFontSizes[sel];
    } else {
        GetDlgItem(1144)->SetCurSel(FontSizeIndex(m_pInfo->m_npheadhei));
    }
    for (int k = 0; k < 4; ++k)
        DDX_Check(pDX, kFrameChecks[k], FrameOf(k));
    DDX_Check(pDX, 1627, m_pInfo->m_bCurveFrame);
    DDX_Check(pDX, 1285, m_pInfo->m_bpheadUnit);
    DDX_Text(pDX, 1156, m_pInfo->m_strpheadfont);
    DDX_Text(pDX, 1288, m_pInfo->m_npheadRowledge);
}

// The built-in header formats ahead of the saved ones, Chinese and English.
static const char* const kHeadFormats[][2] = {
    {"通用格式", "Common format"}, {"详细表头格式", "Detail header"}, {"自定义", "Custom"}};

// Reloads the saved summary formats and lists them after the three built-in ones, so saved format
// n has type n + 3. The rest of the page relies on that offset.
void CPrintSetDlg1Head::FillSummaryCombo() {
    if (m_pDoc)
        m_pDoc->LoadHeadModesZB();
    CDlgItem* combo = GetDlgItem(1332);
    combo->ResetContent();
    for (const auto& e : kHeadFormats)
        combo->InsertString(-1, QString::fromUtf8(printui::Text(e[0], e[1])));
    if (m_pDoc)
        for (const Data_SelDef_Head& m : m_pDoc->m_HeadZB.m_Modes)
            combo->InsertString(-1, QString::fromStdString(m.m_strName));
    const int type = m_pInfo->m_nHeadTypeIndex;
    // A type past the end of the list shows the first entry: type 5 with one saved format (four
    // entries) selects 0. The record is not changed here, but the next save-direction exchange
    // stores the selection shown.
    combo->SetCurSel(type >= 0 && type < combo->GetCount() ? type : 0);
    GetDlgItem(2045)->EnableWindow(m_pDoc && type == 2);
}

void CPrintSetDlg1Head::FillKindCombo(int nKind) {
    CDlgItem* combo = GetDlgItem(kTypeCombos[nKind]);
    combo->ResetContent();
    for (const auto& e : kHeadFormats)
        combo->InsertString(-1, QString::fromUtf8(printui::Text(e[0], e[1])));
    // While the heads are kept consistent, the list and the selected type come from the summary,
    // so this combo mirrors combo 1332 and the next save-direction exchange stores the summary's
    // type for this kind too.
    const int source = m_bKeepConsistent ? 0 : nKind;
    if (m_pDoc) {
        m_pDoc->LoadHeadModes(source);
        for (const Data_SelDef_Head& m : m_pDoc->GetHead(source).m_Modes)
            combo->InsertString(-1, QString::fromStdString(m.m_strName));
    }
    const int type = TypeOf(source);
    combo->SetCurSel(type >= 0 && type < combo->GetCount() ? type : 0);
    // While the heads are consistent the button is left alone, because OnKeepConsistent has
    // already greyed it and this kind's own type must not enable it again.
    if (!m_bKeepConsistent)
        GetDlgItem(kCustomButtons[nKind])->EnableWindow(m_pDoc && type == 2);
    SyncHead(nKind);
}

// Brings the document's head for one kind in line with the choice on the page. With consistent
// heads it copies the whole summary head and its frame flag; otherwise it copies a chosen saved
// format. Types 0 to 2 leave the head untouched, so a custom layout survives a refill of the
// combo.
void CPrintSetDlg1Head::SyncHead(int nKind) {
    if (!m_pDoc)
        return;
    TableHead_Struct& head = m_pDoc->GetHead(nKind);
    if (m_bKeepConsistent) {
        head.CopyHead(m_pDoc->m_HeadZB);
        FrameOf(nKind) = m_pInfo->m_bpheadFrame;
        CheckDlgButton(kFrameChecks[nKind], m_pInfo->m_bpheadFrame ? BST_CHECKED : BST_UNCHECKED);
        return;
    }
    const int type = TypeOf(nKind);
    if (type < 3)
        return;
    m_pDoc->LoadHeadModes(nKind);
    const auto& modes = head.m_Modes;
    // Type 4 means the second saved format, modes[1]. An index beyond the reloaded list, for
    // example when fewer formats are stored than before, leaves the current head as it is.
    if (type - 3 < static_cast<int>(modes.size())) {
        const Data_SelDef_Head& m = modes[type - 3];
        head.m_Keys = m.m_Keys;
        head.m_Values = m.m_Values;
        tablehead::CopyLayout(head.m_Layout, m.m_Layout);
    }
}

// The summary's counterpart of SyncHead. It does not reload the formats, so it works on the list
// that FillSummaryCombo loaded, which is why InitPage fills that combo first. Built-in types give
// a negative index and return.
void CPrintSetDlg1Head::ApplySummaryMode() {
    if (!m_pDoc)
        return;
    TableHead_Struct& head = m_pDoc->m_HeadZB;
    const int i = m_pInfo->m_nHeadTypeIndex - 3;
    if (i < 0 || i >= static_cast<int>(head.m_Modes.size()))
        return;
    head.m_Keys = head.m_Modes[i].m_Keys;
    head.m_Values = head.m_Modes[i].m_Values;
    tablehead::CopyLayout(head.m_Layout, head.m_Modes[i].m_Layout);
}

void CPrintSetDlg1Head::OnFrameOrSize() {
    UpdateData(true);
    m_pInfo->m_npheadhei = std::clamp(m_pInfo->m_npheadhei, 8.0f, 72.0f);
    // Consistent heads also share the summary's frame. The three frame boxes are greyed in that
    // state, so both their fields and their check marks are set here.
    if (m_bKeepConsistent)
        for (int k = 1; k < 4; ++k) {
            FrameOf(k) = m_pInfo->m_bpheadFrame;
            CheckDlgButton(kFrameChecks[k], m_pInfo->m_bpheadFrame ? BST_CHECKED : BST_UNCHECKED);
        }
}

void CPrintSetDlg1Head::OnFontButton() {
    UpdateData(true);
    std::optional<QFont> start;
    // The font dialog starts from the previous choice made on this page; before the first choice
    // it gets no starting font.
    if (m_bFontChosen)
        start = m_lfHead;
    const std::optional<QFont> chosen = printui::ChooseFont(GetSafeHwnd(), start);
    if (!chosen)
        return;
    m_lfHead = chosen;
    m_bFontChosen = 1;
    if (!chosen->family().isEmpty())
        m_pInfo->m_strpheadfont = chosen->family().toStdString();
    // Tenths of a point, as the font dialog reports the size.
    const int tenths = static_cast<int>(std::lround(chosen->pointSizeF() * 10));
    // The size is rounded to tenths before the lookup so that tiny excesses do not jump a step:
    // 12.0001 becomes 120 tenths and stays at 12, whereas 12.3 goes up to 14.
    m_pInfo->m_npheadhei = kFontSizes[FontSizeIndex(tenths / 10.0f)];
    UpdateData(false);
}

void CPrintSetDlg1Head::OnKindChange(int nKind) {
    UpdateData(true);
    const bool custom = TypeOf(nKind) == 2;
    GetDlgItem(kCustomButtons[nKind])->EnableWindow(m_pDoc && custom);
    // A switch to the custom type keeps the current head as the starting point for the editor;
    // other types go through SyncHead, which copies a saved format if one was picked.
    if (!custom)
        SyncHead(nKind);
}

void CPrintSetDlg1Head::OnKeepConsistent() {
    // The flag must be set before the refills at the end, since FillKindCombo and SyncHead both
    // read it to decide whether the summary or the kind's own data is the source.
    m_bKeepConsistent = IsDlgButtonChecked(1357) == BST_CHECKED ? 1 : 0;
    if (m_bKeepConsistent)
        printui::Box(
            this, "详表、曲线、原始表表头将与总表表头保持一致！",
            "The detail table and the curve header will be consistent with the total table header.！",
            MB_ICONEXCLAMATION);
    for (int k = 1; k < 4; ++k) {
        GetDlgItem(kTypeCombos[k])->EnableWindow(!m_bKeepConsistent);
        // On release, an editor button comes back only if its kind has the custom type and there
        // is a document; ticking the option greys it in any case.
        GetDlgItem(kCustomButtons[k])->EnableWindow(!m_bKeepConsistent && m_pDoc && TypeOf(k) == 2);
        GetDlgItem(kFrameChecks[k])->EnableWindow(!m_bKeepConsistent);
    }
    FillDetailCombo();
    FillCurveCombo();
    FillRawCombo();
}

// Cancelling the editor changes nothing. After OK its keys, values and layout go into the
// document's head, and the combo is refilled. The refill does not overwrite the edited head,
// because the editor button is enabled for type 2 and SyncHead copies a format only from type 3
// up.
void CPrintSetDlg1Head::OnCustomHead(int nKind) {
    if (!m_pDoc)
        return;
    CDLGTableHeadCustom editor(m_pDoc, nKind, GetSafeHwnd());
    if (editor.DoModal() != IDOK)
        return;
    TableHead_Struct& head = m_pDoc->GetHead(nKind);
    head.m_Keys = editor.m_SelKeys;
    head.m_Values = editor.m_SelValues;
    tablehead::CopyLayout(head.m_Layout, editor.m_Layout);
    if (nKind == 0)
        FillSummaryCombo();
    else
        FillKindCombo(nKind);
    // Refilling the summary combo does not touch the other kinds, so an edited summary head is
    // copied to them here to keep them consistent.
    if (nKind == 0 && m_bKeepConsistent)
        for (int k = 1; k < 4; ++k)
            m_pDoc->GetHead(k).CopyHead(m_pDoc->m_HeadZB);
}

// ---- page 9 ----

CPrintSetDlg9WavePart::CPrintSetDlg9WavePart(CPrintSetDlg* pDlg, CQEL_VZIVDoc* pDoc)
    : CPrintSetPage(254, pDlg, pDoc) {
    for (int id : {1240, 1172, 1312, 1313})
        On(id, Notify::Clicked, [this] { OnLayout(); });
    On(1100, Notify::Clicked, [this] { OnSimpleSummary(); });
    for (int id : {1007, 1008, 1311})
        On(id, Notify::Clicked, [this] { UpdateAndPreview(true); });
}

void CPrintSetDlg9WavePart::DoDataExchange(CDataExchange* pDX) {
    if (m_bCurvesForced && !pDX->m_bSaveAndValidate) // the boxes show what this test is output with
        ForceCyclicCurveChoices(*m_pInfo, m_nForcedMethod);
    DDX_Check(pDX, 1100, m_pInfo->m_PrintSTotleTable);
    DDX_Check(pDX, 1311, m_pInfo->m_PrintPerClassSettlement);
    DDX_Check(pDX, 1541, m_pInfo->m_PrintQ);
    DDX_Check(pDX, 1098, m_pInfo->m_PrintLgQ);
    DDX_Check(pDX, 1099, m_pInfo->m_PrintLgt);
    DDX_Check(pDX, 1101, m_pInfo->m_PrintT);
    DDX_Radio(pDX, 1007, m_pInfo->m_PrintLengthWidthRatio);
    DDX_Radio(pDX, 1240, m_pInfo->m_PrintLayout);
    // The boxes have just written the forced choices into the edited copy. This step has to follow
    // all the exchanges above, so that the values from m_Own are what the copy keeps.
    if (m_bCurvesForced && pDX->m_bSaveAndValidate)
        KeepOwnCurveChoices(*m_pInfo, m_Own, m_nForcedMethod);
}

// Layout 0 leaves all three curves free. Layout 1 fixes Q and lgt and leaves lgQ free, layout 2
// fixes lgt and lgQ and leaves Q free, and layout 3 fixes all three. A fixed curve is greyed and
// set to 1 in the record, so callers must exchange to the boxes afterwards to show it.
void CPrintSetDlg9WavePart::ApplyLayoutRule() {
    const int layout = m_pInfo->m_PrintLayout;
    const bool q = layout == 0 || layout == 2, lgt = layout == 0, lgq = layout == 0 || layout == 1;
    GetDlgItem(1541)->EnableWindow(q);
    GetDlgItem(1099)->EnableWindow(lgt);
    GetDlgItem(1098)->EnableWindow(lgq);
    if (layout == 1 || layout == 3)
        m_pInfo->m_PrintQ = 1;
    if (layout != 0)
        m_pInfo->m_PrintLgt = 1;
    if (layout == 2 || layout == 3)
        m_pInfo->m_PrintLgQ = 1;
}

void CPrintSetDlg9WavePart::InitPage() {
    if (!m_pDoc)
        m_pDoc = printui::ActiveDocument();
    if (m_pDoc && m_pDoc->m_InitSetDlg.m_nExpType == 3 && m_pDoc->m_TestData.HasBothGroups())
        SetDlgItemText(1313, QStringLiteral("四条曲线打印在同一页"));
    // The snapshot must be taken before the first exchange to the boxes, because that exchange
    // overwrites the curve choices when they are forced.
    m_Own = *m_pInfo;
    // Method 1 is left out to match AdaptToHorizontalTest, which for that method changes captions
    // and forces nothing.
    m_bCurvesForced = m_pDoc && m_pDoc->IsHorizontalTest() && m_pDoc->m_InitSetDlg.m_nTestMethod != 1;
    m_nForcedMethod = m_pDoc ? m_pDoc->m_InitSetDlg.m_nTestMethod : 0;
    GetDlgItem(1311)->EnableWindow(m_pInfo->m_PrintSTotleTable != 0);
    // The own layout's rule is not applied where the test's type forces the layout: the boxes it
    // enables are greyed and the choices it would tick are not this test's to change.
    if (!m_bCurvesForced)
        ApplyLayoutRule();
    UpdateAndPreview(false);
    // Runs after the exchange because it sets, greys and hides boxes directly, and a later
    // load-direction exchange would replace those check marks with the record's values.
    AdaptToHorizontalTest();
}

// The layout is first read from the buttons, then the rule adjusts the record, and the second
// exchange shows the curves it ticked.
void CPrintSetDlg9WavePart::OnLayout() {
    UpdateAndPreview(true);
    ApplyLayoutRule();
    UpdateAndPreview(false);
}

void CPrintSetDlg9WavePart::OnSimpleSummary() {
    UpdateAndPreview(true);
    GetDlgItem(1311)->EnableWindow(m_pInfo->m_PrintSTotleTable != 0);
    // The per-class settlement choice depends on the simple summary, so clearing the summary
    // clears it too instead of leaving a greyed box ticked.
    if (!m_pInfo->m_PrintSTotleTable)
        m_pInfo->m_PrintPerClassSettlement = 0;
    UpdateAndPreview(false);
}

void CPrintSetDlg9WavePart::OnOK() {
    UpdateAndPreview(true);
    const PrintInfo_Struct& e = *m_pInfo;
    // m_PrintTotleTable is edited on the table page, so a report with that table and no curve at
    // all passes this check. With nothing chosen the message appears and the page stays as it is.
    if (!e.m_PrintTotleTable && !e.m_PrintQ && !e.m_PrintLgt && !e.m_PrintLgQ && !e.m_PrintT) {
        printui::Box(this, "请至少选择一项打印内容！", "Please select at least one print content！",
                     MB_ICONINFORMATION);
        return;
    }
    UpdateAndPreview(false);
}

void CPrintSetDlg9WavePart::AdaptToHorizontalTest() {
    if (!m_pDoc || !m_pDoc->IsHorizontalTest())
        return;
    const QString suffix = QString::fromStdString(g_strCurve);
    const int method = m_pDoc->m_InitSetDlg.m_nTestMethod;
    if (method == 1) {
        // The caption drops the time axis unless the data settings have test method 0 together
        // with a nonzero m_nFastLoad.
        const bool plain = m_pDoc->m_DataSetDlg.m_nTestMethod != 0 || m_pDoc->m_DataSetDlg.m_nFastLoad == 0;
        SetDlgItemText(1541, (plain ? QStringLiteral("H-Y₀") : QStringLiteral("H-t-Y₀")) + suffix);
        SetDlgItemText(1098, QStringLiteral("H-ΔY₀/ΔH曲线"));
        SetDlgItemText(1099, QStringLiteral("Y₀-lgt曲线"));
        SetDlgItemText(1101, QStringLiteral("Y₀-t/H-t/lgH-lgY₀曲线"));
        SetDlgItemText(1172, QStringLiteral("H-Y₀和Y₀-lgt曲线在同一页"));
        SetDlgItemText(1312, QStringLiteral("Y₀-glt和Y₀-lgQ曲线在同一页"));
        return;
    }
    SetDlgItemText(1541, QStringLiteral("H-t-Y₀") + suffix);
    SetDlgItemText(1098, QStringLiteral("H-△Y₀/△H₀") + suffix);
    SetDlgItemText(1099, (method != 0 ? QStringLiteral("Y₀-lgt") : QStringLiteral("H-lgt")) + suffix);
    // The edited copy shows the forced choices while the page is open; what it keeps for the other
    // tests is given back at every save-direction exchange.
    ForceCyclicCurveChoices(*m_pInfo, method);
    // Method 0 has no simple summary and, further down, no 1099 curve, so those boxes are cleared
    // and hidden; for other methods 1099 is shown ticked but greyed.
    if (method == 0) {
        for (int id : {1100, 1311}) {
            CheckDlgButton(id, BST_UNCHECKED);
            GetDlgItem(id)->ShowWindow(false);
        }
    }
    for (int id : {1541, 1098, 1099})
        GetDlgItem(id)->EnableWindow(false);
    CheckDlgButton(1541, BST_CHECKED);
    CheckDlgButton(1098, BST_CHECKED);
    CheckDlgButton(1099, method != 0 ? BST_CHECKED : BST_UNCHECKED);
    GetDlgItem(1099)->ShowWindow(method != 0);
    CheckDlgButton(1101, BST_UNCHECKED);
    GetDlgItem(1101)->ShowWindow(false);
    for (int id : {1172, 1312}) {
        CheckDlgButton(id, BST_UNCHECKED);
        GetDlgItem(id)->ShowWindow(false);
    }
    // The layout is fixed as well: 1313 appears selected, 1240 stays visible but cleared, both are
    // greyed, and the two remaining layouts are hidden.
    CheckDlgButton(1240, BST_UNCHECKED);
    GetDlgItem(1240)->ShowWindow(true);
    GetDlgItem(1240)->EnableWindow(false);
    CheckDlgButton(1313, BST_CHECKED);
    GetDlgItem(1313)->ShowWindow(true);
    GetDlgItem(1313)->EnableWindow(false);
}

// ---- page 10 ----

namespace {
// The position in this array is the jack number used in m_PrintJackLoad and
// m_bExtraPressureInFile. The ids are not consecutive (the fourth is 1543), so they cannot be
// computed from the first.
const int kJackBoxes[8] = {1035, 1036, 1037, 1543, 1039, 1040, 1041, 1042};
}

CPrintSetDlg10TablePart::CPrintSetDlg10TablePart(CPrintSetDlg* pDlg, CQEL_VZIVDoc* pDoc)
    : CPrintSetPage(255, pDlg, pDoc) {
    On(1320, Notify::SelChange, [this] { OnSelchangeTitle(); });
    On(1004, Notify::Clicked, [this] { OnDeleteTitle(); });
    // For a horizontal cyclic test, detail time (1322) and interval (1316) exclude each other.
    // Each handler gives the other box the opposite state, so clearing one ticks the other and one
    // of them is always chosen. The record follows at the next save-direction exchange.
    On(1322, Notify::Clicked, [this] {
        if (m_pDoc && m_pDoc->IsHorizontalCyclicTest())
            CheckDlgButton(1316, IsDlgButtonChecked(1322) ? BST_UNCHECKED : BST_CHECKED);
    });
    On(1316, Notify::Clicked, [this] {
        if (m_pDoc && m_pDoc->IsHorizontalCyclicTest())
            CheckDlgButton(1322, IsDlgButtonChecked(1316) ? BST_UNCHECKED : BST_CHECKED);
    });
}

QString CPrintSetDlg10TablePart::AddTitleText() const {
    return QString::fromUtf8(printui::Text("添加自定义", "Custom"));
}

void CPrintSetDlg10TablePart::InitPage() {
    if (!m_pDoc)
        m_pDoc = printui::ActiveDocument();
    PrintInfo_Struct& e = *m_pInfo;
    // The last list entry is reserved for the "add custom" item. An empty list gets a blank entry
    // first, because back() needs at least one element; the text is then rewritten on each opening
    // so that it matches the current language and can be found again.
    if (e.m_TitleList.empty())
        e.m_TitleList.push_back(std::string());
    e.m_TitleList.back() = AddTitleText().toStdString();
    CDlgItem* combo = GetDlgItem(1320);
    combo->ResetContent();
    for (const std::string& t : e.m_TitleList)
        combo->InsertString(-1, QString::fromStdString(t));

    const bool horizontalCyclic = m_pDoc && m_pDoc->IsHorizontalCyclicTest();
    // Taken before any choice below is forced; DoDataExchange restores the forced fields from this
    // copy after each save.
    m_Own = e;
    m_bComTableForced = m_bJacksForced = false;
    m_bCyclicForced = horizontalCyclic;
    if (m_pDoc) {
        // The combined table is possible only for type 3 with both groups present, and is then
        // switched on at opening. Otherwise it is forced off and greyed, and the stored choice is
        // kept in m_Own.
        if (m_pDoc->m_InitSetDlg.m_nExpType == 3 && m_pDoc->m_TestData.HasBothGroups()) {
            e.m_pPrintComTable = 1;
        } else {
            e.m_pPrintComTable = 0;
            m_bComTableForced = true;
            GetDlgItem(1626)->EnableWindow(false);
        }
    }
    if (horizontalCyclic)
        ForceCyclicTableChoices(e);
    for (int id : {1315, 1323, 1439, 1317, 1318, 1314, 1321, 1618, 1103})
        GetDlgItem(id)->EnableWindow(!horizontalCyclic);
    GetDlgItem(1618)->ShowWindow(horizontalCyclic);
    if (!m_pDoc || m_pDoc->m_bNoExtraPressure) {
        for (int i = 0; i < 8; ++i) {
            GetDlgItem(kJackBoxes[i])->EnableWindow(false);
            GetDlgItem(kJackBoxes[i])->ShowWindow(false);
            // Without a document the boxes are merely hidden and the stored jack choices stay.
            // With one they are cleared for this test, and m_bJacksForced makes the save give the
            // old ones back.
            if (m_pDoc)
                e.m_PrintJackLoad[i] = 0;
        }
        m_bJacksForced = m_pDoc != nullptr;
    } else {
        // Only the jacks whose pressure channel is present in the file can be ticked.
        for (int i = 0; i < 8; ++i)
            GetDlgItem(kJackBoxes[i])->EnableWindow(m_pDoc->m_bExtraPressureInFile[i] != 0);
    }
    UpdateData(false);
}

void CPrintSetDlg10TablePart::DoDataExchange(CDataExchange* pDX) {
    PrintInfo_Struct& e = *m_pInfo;
    CDlgItem* combo = GetDlgItem(1320);
    if (!pDX->m_bSaveAndValidate) { // the boxes show what this test is output with
        if (m_bCyclicForced)
            ForceCyclicTableChoices(e);
        if (m_bComTableForced)
            e.m_pPrintComTable = 0;
        if (m_bJacksForced)
            e.m_PrintJackLoad.fill(0);
    }
    if (pDX->m_bSaveAndValidate) {
        if (combo->GetCurSel() >= 0)
            e.m_PrintTableTitle = combo->GetLBText(combo->GetCurSel()).toStdString();
    } else {
        // The title this test's report is printed with: one naming another type of test, kept
        // from the test output before, gives way to this test's own.
        if (m_pDoc) {
            std::vector<std::string> names;
            for (const CExp& exp : m_pDoc->m_ExpList)
                names.push_back(exp.m_strName);
            e.m_PrintTableTitle = TitleOfTestType(e, names, m_pDoc->m_InitSetDlg.m_nExpType);
        }
        // The title is matched by its full text, and the last match wins if the list holds
        // duplicates. Without a match the first entry is selected at the end.
        int sel = -1;
        for (int i = 0; i < combo->GetCount(); ++i)
            if (combo->GetLBText(i) == QString::fromStdString(e.m_PrintTableTitle))
                sel = i;
        // No title kept yet (a fresh program folder): the reports name the test's type, and the
        // list shows the entry of that type.
        if (sel < 0 && e.m_PrintTableTitle.empty() && m_pDoc) {
            const int type = m_pDoc->m_InitSetDlg.m_nExpType;
            if (type >= 0 && type < static_cast<int>(e.m_TitleList.size()) && type < combo->GetCount())
                sel = type;
        }
        combo->SetCurSel(std::max(sel, 0));
    }
    // Ids such as 1100, 1101 and 1007 are also used on page 9 for other fields; each page looks up
    // its own controls, so the two sets do not meet.
    DDX_Check(pDX, 1101, e.m_PrintDetailTable);
    DDX_Check(pDX, 1314, e.m_PrintDetailTableKongZai);
    DDX_Check(pDX, 1315, e.m_PrintDetailTableHeZai);
    DDX_Check(pDX, 1322, e.m_PrintDetailTableDetailTime);
    DDX_Check(pDX, 1316, e.m_PrintDetailTableInterval);
    DDX_Check(pDX, 1323, e.m_PrintDetailTablePressure);
    DDX_Check(pDX, 1439, e.m_PrintDetailTableTotle);
    DDX_Check(pDX, 1317, e.m_PrintDetailTableTime);
    DDX_Check(pDX, 1318, e.m_PrintDetailTableLevel);
    DDX_Check(pDX, 1321, e.m_PrintDetailTableRemark);
    for (int i = 0; i < 8; ++i)
        DDX_Check(pDX, kJackBoxes[i], e.m_PrintJackLoad[i]);
    DDX_Check(pDX, 1618, e.m_PrintDetailTableZero);
    DDX_Check(pDX, 1100, e.m_PrintTotleTable);
    DDX_Check(pDX, 1103, e.m_PrintOriginalTable);
    DDX_Check(pDX, 1324, e.m_PrintOriginalTableKongZai);
    DDX_Check(pDX, 1325, e.m_PrintOriginalTableHeZai);
    DDX_Check(pDX, 1330, e.m_PrintOriginalTableDetailTime);
    DDX_Check(pDX, 1331, e.m_PrintOriginalTablePressure);
    DDX_Check(pDX, 1326, e.m_PrintOriginalTableNormInterval);
    DDX_Check(pDX, 1619, e.m_PrintOriginalTableRealInterval);
    DDX_Check(pDX, 1327, e.m_PrintOriginalTableTime);
    DDX_Check(pDX, 1440, e.m_PrintOriginalTableTotle);
    DDX_Check(pDX, 1328, e.m_PrintOriginalTableLevel);
    DDX_Check(pDX, 1329, e.m_PrintOriginalTableRemark);
    DDX_Check(pDX, 1626, e.m_pPrintComTable);
    DDX_Radio(pDX, 1007, e.m_PrintLable);
    // The restore must come after every exchange above, or the forced state of the boxes would be
    // written over the user's own choices again.
    if (pDX->m_bSaveAndValidate) {
        if (m_bCyclicForced)
            KeepOwnTableChoices(e, m_Own);
        if (m_bComTableForced)
            e.m_pPrintComTable = m_Own.m_pPrintComTable;
        if (m_bJacksForced)
            e.m_PrintJackLoad = m_Own.m_PrintJackLoad;
    }
}

// The combo is the source here, reserved last entry included, so m_TitleList keeps the shape that
// InitPage expects when it rewrites the final element.
void CPrintSetDlg10TablePart::RebuildTitleList() {
    CDlgItem* combo = GetDlgItem(1320);
    m_pInfo->m_TitleList.clear();
    for (int i = 0; i < combo->GetCount(); ++i)
        m_pInfo->m_TitleList.push_back(combo->GetLBText(i).toStdString());
}

void CPrintSetDlg10TablePart::SelectTitlePrefix(const QString& text) {
    CDlgItem* combo = GetDlgItem(1320);
    const int i = combo->FindString(-1, text);
    combo->SetCurSel(i >= 0 ? i : 0);
}

void CPrintSetDlg10TablePart::OnSelchangeTitle() {
    UpdateData(true);
    CDlgItem* combo = GetDlgItem(1320);
    const int add = combo->FindString(-1, AddTitleText());
    // An ordinary title needs nothing more than the exchange above; the name dialog opens only
    // when the "add custom" entry is the one selected.
    if (add < 0 || add != combo->GetCurSel())
        return;
    CDlgSelDefName dlg(QString::fromUtf8(printui::Text("自定义表格标题", "Define the table name")),
                       QString::fromUtf8(printui::Text("表格标题名称", "Name of table header")),
                       GetSafeHwnd());
    if (dlg.DoModal() != IDOK) {
        SelectTitlePrefix(QString::fromStdString(m_pInfo->m_PrintTableTitle));
    } else {
        const QString name = dlg.m_strName;
        const int existing = name.isEmpty() ? -1 : combo->FindString(-1, name);
        if (name.isEmpty()) {
            printui::Box(this, "添加自定义失败，您的输入为空！", "Failed to add custom, your input is empty!",
                         MB_ICONSTOP);
            SelectTitlePrefix(QString::fromStdString(m_pInfo->m_PrintTableTitle));
        } else if (existing >= 0) {
            printui::Box(this, "添加自定义失败，列表中已包含该添加项！",
                         "Failed to add custom, which is already included in the list!", MB_ICONSTOP);
            combo->SetCurSel(existing);
            m_pInfo->m_PrintTableTitle = name.toStdString();
        } else if (combo->GetCount() > 0) {
            // The new title goes in front of the reserved entry, which must stay last: with 11
            // entries it lands at index 10 and "add custom" moves to 11.
            const int at = combo->GetCount() - 1;
            combo->InsertString(at, name);
            combo->SetCurSel(at);
            RebuildTitleList();
            m_pInfo->m_PrintTableTitle = name.toStdString();
        }
    }
    // The load-direction exchange selects the combo entry from m_PrintTableTitle, so the branches
    // above that accept a name store it there first.
    UpdateData(false);
}

void CPrintSetDlg10TablePart::OnDeleteTitle() {
    CDlgItem* combo = GetDlgItem(1320);
    const int s = combo->GetCurSel();
    // The first ten entries (0 to 9) are the defaults and the last is "add custom", so neither can
    // be deleted: with 12 entries only index 10 can. This also means s - 1 is always a valid
    // selection.
    if (s > 9 && s != combo->GetCount() - 1) {
        combo->DeleteString(s);
        combo->SetCurSel(s - 1);
        RebuildTitleList();
        // Saves after the selection has moved, so the entry before the deleted one becomes the
        // stored title.
        UpdateData(true);
        return;
    }
    printui::Box(this, "该项为默认项，非自定义项，不能删除！",
                 "This item is default, non-custom item, cannot delete!", MB_ICONEXCLAMATION);
}
