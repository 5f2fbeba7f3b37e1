/*
 * Runs a setup dialog of three pages: the test's own data, the loading scheme and the sensor
 * channels. OnInitDialog builds the pages into an owned linked list numbered from 1, and ShowPage
 * shows one of them and hides the others. NextPage checks the page being left; leaving page 1 also
 * loads the chosen test type's presets into pages 2 and 3. OnFinish goes through NextPage, reads
 * all three pages again and closes the dialog once nothing is refused. m_pDoc must be set before
 * OnInitDialog, because AddPage builds the pages from the dialogs held in the document.
 */
#include "setup/wizard.h"

#include "document/fileorg.h"
#include "document/qel_vzivdoc.h"
#include "platform/core/text.h"
#include "setup/datasetdlg.h"
#include "setup/initsetdlg.h"
#include "setup/sensorsetdlg.h"
#include "setup/setupui.h"

#include <QFileInfo>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {

// Presets of the loading scheme by test-type list position.
struct WizardPresets_Row {
    // Nine intervals in minutes each, copied one to one into the scheme's m_nLoadTime and
    // m_nUnloadTime.
    int load[9];
    int unload[9];
    // The first three are whole numbers kept as float; ApplyTypePresets casts them to int. A
    // lastHold of 0 is a valid preset, so CheckHoldTimes must go on accepting 0.
    float lastHold, stableCount, window, settlement;
};

// The row order is the lookup key: ApplyTypePresets indexes it with the position found in
// NextPage, so a row inserted in the middle shifts the presets of the types after it.
constexpr WizardPresets_Row WizardPresets_Table[10] = {
    {{5, 10, 15, 15, 15, 30, 30, 30, 30}, {15, 15, 30, 30, 30, 30, 30, 30, 30}, 180, 2, 60, 0.1f},
    {{5, 10, 15, 15, 15, 30, 30, 30, 30}, {15, 15, 30, 30, 30, 30, 30, 30, 30}, 0, 2, 60, 0.1f},
    {{5, 5, 5, 5, 5, 5, 5, 5, 5}, {10, 10, 10, 10, 10, 10, 10, 10, 10}, 0, 4, 10, 0.01f},
    {{5, 10, 15, 15, 15, 30, 30, 30, 30}, {15, 15, 30, 30, 30, 30, 30, 30, 30}, 180, 2, 60, 0.1f},
    {{30, 30, 30, 30, 30, 30, 30, 30, 30}, {30, 30, 30, 30, 30, 30, 30, 30, 30}, 180, 1, 60, 0.1f},
    {{10, 10, 10, 15, 15, 30, 30, 30, 30}, {30, 30, 30, 30, 30, 30, 30, 30, 30}, 0, 2, 60, 0.1f},
    {{10, 10, 10, 15, 15, 30, 30, 30, 30}, {30, 30, 30, 30, 30, 30, 30, 30, 30}, 0, 2, 60, 0.1f},
    {{5, 5, 10, 10, 15, 15, 30, 30, 30}, {30, 30, 30, 30, 30, 30, 30, 30, 30}, 0, 2, 60, 0.01f},
    {{1, 2, 2, 5, 10, 10, 10, 10, 10}, {30, 30, 30, 30, 30, 30, 30, 30, 30}, 0, 3, 30, 0.01f},
    {{10, 10, 10, 10, 10, 10, 10, 10, 10}, {10, 10, 10, 10, 10, 10, 10, 10, 10}, 30, 3, 30, 0.01f},
};

// Highest level (1-based) that is not negative; 0 when none.
template <std::size_t N> int HighestLevel(const float (&levels)[N]) {
    // Negative values mark unused levels. The scan runs to the end instead of stopping at the
    // first gap, so {100, -1, 300, -1} gives 3 and the order checks in CheckSchemePage still see
    // the gap.
    int last = 0;
    for (std::size_t k = 0; k < N; ++k)
        if (levels[k] >= 0.0f)
            last = static_cast<int>(k) + 1;
    return last;
}

// max / step cut to an integer; 0 for a step of 0 or less (its own check refuses it).
long long LevelCount(float max, float step) {
    // Written as a negation so that a NaN step gives 0 too, since each comparison with NaN is
    // false.
    if (!(step > 0.0f))
        return 0;
    const double n = static_cast<double>(max) / static_cast<double>(step);
    // The cap comes before the cast because converting a double beyond the range of long long is
    // undefined; a step of 1e-30 would get there. Ordinary values are cut: 1000 / 300 gives 3.
    return n > 1e15 ? static_cast<long long>(1e15) : static_cast<long long>(n);
}

} // namespace

CWizard::CWizard() : CDialog(IDD) {}

CWizard::~CWizard() {
    // Frees the page objects while the wizard's other members still exist. m_pInitPage points into
    // page 1 and owns nothing, so it must not be used after this.
    m_pPages.reset();
    m_bReady = 0;
}

bool CWizard::OneDecimalDoc() const {
    // With no document set the answer is false, the same as for the integer-load mode.
    return m_pDoc && m_pDoc->m_nVZ6Mode != 0;
}

// Finds a page by its number and gives null when there is none. The three typed getters below cast
// the result without a check, so they depend on the order of the AddPage calls in OnInitDialog.
CDialog* CWizard::Page(int n) const {
    for (WizardPage_Struct* p = m_pPages.get(); p; p = p->pNext.get())
        if (p->nPage == n)
            return p->pDlg.get();
    return nullptr;
}
CInitSetDlg* CWizard::InitPage() const {
    return static_cast<CInitSetDlg*>(Page(1));
}
CDataSetDlg* CWizard::DataPage() const {
    return static_cast<CDataSetDlg*>(Page(2));
}
CSensorSetDlg* CWizard::SensorPage() const {
    return static_cast<CSensorSetDlg*>(Page(3));
}

bool CWizard::OnInitDialog() {
    CDialog::OnInitDialog();
    setupui::TranslateDialog(this, IDD);
    m_bReady = 1;
    // The frame's rectangle has to be known before the AddPage calls, because AddPage moves each
    // new page onto it.
    if (QWidget* frame = GetDlgItem(1007)->widget())
        m_rcPage = frame->geometry();
    // The order is fixed: it gives the pages their numbers 1, 2 and 3, and the scheme page takes
    // m_pInitPage, which is set while the first page is added.
    AddPage(CInitSetDlg::IDD_WIZARD);
    AddPage(CDataSetDlg::IDD_WIZARD);
    AddPage(CSensorSetDlg::IDD_WIZARD);
    On(1002, Notify::Clicked, [this] { OnPrev(); });
    On(1003, Notify::Clicked, [this] { OnNext(); });
    On(1004, Notify::Clicked, [this] { OnFinish(); });
    On(1005, Notify::Clicked, [this] { OnCancel(); });
    ShowPage(1);
    return true;
}

void CWizard::AddPage(int nId) {
    std::unique_ptr<CDialog> page;
    if (nId == CInitSetDlg::IDD_WIZARD) {
        auto init = std::make_unique<CInitSetDlg>(CInitSetDlg::WizardForm{}, m_pDoc->m_InitSetDlg);
        init->m_strPileNo = "102";
        init->SetDoc(m_pDoc);
        // Keeps a plain pointer for the scheme page; ownership goes to the list node with the move
        // below.
        if (!m_pInitPage)
            m_pInitPage = init.get();
        page = std::move(init);
    } else if (nId == CDataSetDlg::IDD_WIZARD) {
        page = std::make_unique<CDataSetDlg>(m_pDoc, m_pInitPage, m_pDoc->m_DataSetDlg);
    } else if (nId == CSensorSetDlg::IDD_WIZARD) {
        page = std::make_unique<CSensorSetDlg>(m_pDoc->m_SensorSetDlg, m_pDoc);
    } else {
        // An unknown id leaves before the count goes up, so page numbers stay without gaps.
        return;
    }
    // The page window is created as a child of the wizard and hidden at once; ShowPage decides
    // later which page is seen.
    page->Create(GetSafeHwnd());
    page->ShowWindow(false);
    page->MoveWindow(m_rcPage);
    ++m_nPageCount;
    auto node = std::make_unique<WizardPage_Struct>();
    node->nPage = m_nPageCount;
    node->pDlg = std::move(page);
    // Walks the links themselves rather than the nodes, so an empty list needs no special case:
    // tail then still points at m_pPages.
    std::unique_ptr<WizardPage_Struct>* tail = &m_pPages;
    while (*tail)
        tail = &(*tail)->pNext;
    *tail = std::move(node);
}

void CWizard::ShowPage(int n) {
    // Past the last page (Finish goes one on before its own checks) the last page stays shown:
    // a Finish refused leaves the page to put right in view.
    const int shown = std::clamp(n, 1, std::max(m_nPageCount, 1));
    for (WizardPage_Struct* p = m_pPages.get(); p; p = p->pNext.get())
        p->pDlg->ShowWindow(p->nPage == shown);
    // Brings an overshoot back: Finish on page 3 raises m_nCurPage to 4, and here it becomes 3
    // again.
    if (n >= m_nPageCount) {
        m_nCurPage = m_nPageCount;
        EnableButtons(State::Last);
    } else if (n <= 1) {
        m_nCurPage = 1;
        EnableButtons(State::First);
    } else {
        // m_nCurPage is not written here, so a caller that shows a middle page must have set it
        // already.
        EnableButtons(State::Middle);
    }
}

void CWizard::EnableButtons(State state) {
    // All four buttons are switched on first, so a button disabled for the previous page does not
    // stay off. Finish and Cancel are therefore enabled on each page.
    for (int id : {1005, 1002, 1003, 1004})
        GetDlgItem(id)->EnableWindow(true);
    if (state == State::First)
        GetDlgItem(1002)->EnableWindow(false);
    if (state == State::Last)
        GetDlgItem(1003)->EnableWindow(false);
}

// Going back runs no checks and reads no fields from the page being left.
void CWizard::OnPrev() {
    --m_nCurPage;
    ShowPage(m_nCurPage);
}

void CWizard::OnNext() {
    NextPage();
}

// The constant false lets a check show its warning and fail in one statement, as in return
// Refuse(...).
bool CWizard::Refuse(const char* chinese, const char* english) {
    setupui::Warn(this, chinese, english, MB_ICONEXCLAMATION);
    return false;
}

int CWizard::NextPage() {
    const int shown = m_nCurPage;
    // Raised before the checks, so the branches below test the page being entered: 2 means page 1
    // is checked, 3 means page 2 is. The saved number is put back when a check fails.
    ++m_nCurPage;
    bool passed = true;
    if (m_nCurPage == 2) {
        CInitSetDlg& init = *InitPage();
        // These run before UpdateData so that a capacity or date they reject stops the step before
        // the fields are transferred to the members.
        passed = init.CapacityReadable() && init.DateReadable();
        if (passed) {
            init.CheckNumberFields();
            passed = init.UpdateData(true);
        }
        if (passed) {
            // Stays 0 when the chosen text matches none of the document's type names, so the first
            // type's presets apply.
            int position = 0;
            const auto& names = m_pDoc->m_ExpTypeNames;
            for (std::size_t i = 0; i < names.size(); ++i)
                if (names[i] == init.m_strComboExpType) {
                    position = static_cast<int>(i);
                    break;
                }
            // Runs on each pass from page 1 to page 2, so times edited on page 2 return to the
            // presets after Previous and Next. It also comes before the overwrite question, so
            // pages 2 and 3 have changed even if the user declines.
            ApplyTypePresets(position, init.m_nTestMethod);
            // Gives the area a valid value in this case, so the area check further down cannot
            // refuse it.
            if (init.m_nKp == 0)
                init.m_fBoardArea = 1.0f;
            // The running test's autosave file of this test number.
            if (QFileInfo::exists(QString::fromStdString(CFileORG::AutosavePath(init.m_strPileNo)))) {
                const std::string zh = platform::text::Format(
                    "当前目录中已存在编号为：%s 的文件，是否覆盖？ 是：覆盖，否：重新输入", init.m_strPileNo.c_str());
                const std::string en = platform::text::Format(
                    " There is already No. %s file in the current directory, covered? Yes: cover, No: re-enter",
                    init.m_strPileNo.c_str());
                // Any answer other than OK keeps the user on page 1 to enter another number.
                passed = setupui::Warn(this, zh.c_str(), en.c_str(), MB_OKCANCEL) == IDOK;
            }
            if (passed && init.m_fBoardArea <= 0.0f) {
                Refuse("承压板面积项不大于零，请重新输入承压板面积！",
                       "The area of the bearing plate is not more than zero, please re-enter the pressure plate "
                       "area！");
                // Puts 1 into the member and then into the control, so the user sees a valid area
                // to start from.
                init.m_fBoardArea = 1.0f;
                init.UpdateData(false);
                passed = false;
            }
            if (passed)
                DataPage()->UpdateCustomLevels(0);
        }
    } else if (m_nCurPage == 3) {
        // CheckSchemePage works on the page's members, so the empty fields and custom levels are
        // dealt with first.
        CDataSetDlg& scheme = *DataPage();
        scheme.FillEmptyFields();
        scheme.UpdateCustomLevels(1);
        passed = CheckSchemePage(scheme);
    }
    if (!passed) {
        m_nCurPage = shown;
        return 0;
    }
    ShowPage(m_nCurPage);
    return 1;
}

// Checks the scheme in a fixed order and stops at the first refusal, so one message appears at a
// time. Later tests lean on earlier ones: the per-level limits, for example, run when max is known
// to be above 0.
bool CWizard::CheckSchemePage(CDataSetDlg& s) {
    const float max = s.m_fMaxLoad, first = s.m_fFirstLoad, step = s.m_fSingleLoad;
    const int n = s.m_nLoadGread, m = s.m_nUnloadGread;
    const CConversionDlg& conv = s.m_ConversionDlg;
    // The limit is the number of jacks times the value of one: 4 jacks of 500 allow 2000, and a
    // maximum of exactly 2000 passes.
    if (max > static_cast<float>(conv.m_iqiannumber) * conv.m_fqianpress + 0.00001f)
        return Refuse("最大荷载值超过千斤顶压力，请重新设置！",
                      "The maximum load value is more than the rated force of the jacks. Please reset！");
    if (max > 200000.0f)
        return Refuse("最大荷载值大于200000kN，请重新设定！",
                      "The maximum load value is more than 200000kN. Please reset！");
    if (s.m_bCustomLoad) {
        if (max <= 0.0f)
            return Refuse("自定义荷载的最大值异常，请输入大于零的数！",
                          "The maximum value of custom load is unusual. Please enter a number more than zero！");
        if (first <= 0.0f)
            return Refuse("第一级荷载值异常，请输入大于零的数！",
                          "The first level load value is abnormal. Please enter a number more than zero！");
        if (max < first)
            return Refuse("第一级荷载值大于自定义荷载的最大值，请重新输入！",
                          "The first level load value is more than the maximum value of the custom load. Please "
                          "re-enter！");
        // Zero unloading levels are accepted; only a negative count is refused.
        if (m < 0)
            return Refuse("卸载的级数异常，请输入自定义卸载！",
                          "The number of unloading levels is abnormal. Please enter the custom unloading！");
        // One loop covers the 20 loading levels and, through k <= 10, the 10 unloading levels.
        // Unused levels are negative and pass, because max is above 0 here.
        for (int k = 1; k <= 20; ++k) {
            if (s.m_fCustomLoad[k - 1] > max) {
                const std::string zh = platform::text::Format("第%d级的加载值大于最大荷载值！", k);
                const std::string en =
                    platform::text::Format("The load value of level %d is more than the maximum load value！", k);
                return Refuse(zh.c_str(), en.c_str());
            }
            if (k <= 10 && s.m_fCustomUnload[k - 1] > max) {
                const std::string zh = platform::text::Format("第%d级的卸载值大于最大荷载值！", k);
                const std::string en =
                    platform::text::Format("The unload value of level %d is more than the maximum load value！", k);
                return Refuse(zh.c_str(), en.c_str());
            }
        }
        // Loads must rise strictly up to the highest level in use: {100, 200, 200} is refused at k
        // = 3. A gap after a filled level fails too, as {100, -1, 300} does at k = 2. With fewer
        // than two levels the loop does not run.
        const int L = HighestLevel(s.m_fCustomLoad);
        for (int k = 2; k <= L; ++k) {
            if (s.m_fCustomLoad[k - 2] >= s.m_fCustomLoad[k - 1]) {
                const std::string zh = platform::text::Format(
                    "第%d级的加载值不大于第%d级的加载值，请重新输入自定义加载第%d级的加载值或第%d级的加载值！", k, k - 1,
                    k - 1, k);
                const std::string en = platform::text::Format(
                    "The load value of level %d is not more than level %d, please re-enter the custom load value "
                    "of level %d or load value of level %d！",
                    k, k - 1, k - 1, k);
                return Refuse(zh.c_str(), en.c_str());
            }
        }
        // Unloading may stay level but not rise: {300, 300, 100} passes. A gap shows up one step
        // later than in loading: {300, -1, 100} is refused at k = 3, where -1 < 100.
        const int U = HighestLevel(s.m_fCustomUnload);
        for (int k = 2; k <= U; ++k) {
            if (s.m_fCustomUnload[k - 2] < s.m_fCustomUnload[k - 1]) {
                const std::string zh = platform::text::Format(
                    "第%d级的卸载值大于第%d级的卸载值，请重新输入自定义卸载第%d级的卸载值或第%d级的卸载值！", k, k - 1,
                    k - 1, k);
                const std::string en = platform::text::Format(
                    "The unload value of level %d is more than level %d, please re-enter the custom unload value "
                    "of level %d or unload value of level %d！",
                    k, k - 1, k - 1, k);
                return Refuse(zh.c_str(), en.c_str());
            }
        }
    } else {
        // A step of 0 or less counts as 0 levels here and is refused further down with its own
        // message. The quotient is cut, so 1000 / 10 gives 100 and passes, while 1000 / 9 gives
        // 111 and is refused.
        if (LevelCount(max, step) > 100)
            return Refuse("加载分级太多，请重新输入最大荷载值、首级荷载或单级加荷值！",
                          "Too many loading levels, please re-enter the value of the maximum load, head load or "
                          "single level load value！");
        if (m > 50)
            return Refuse("卸载分级太多，请重新输入！", "Too many unloading levels, please re-enter！");
        if (first <= 0.0f)
            return Refuse("首级荷载值异常，请输入大于零的数！",
                          "The first level load value is abnormal, please enter a number more than zero！");
        if (first > max)
            return Refuse("首级荷载值大于最大荷载值，请重新输入！",
                          "The first level load value is more than the maximum load value,please re-enter！");
        // Equality is split from the test above so that the message can ask for a larger maximum.
        // Past this point max is greater than first.
        if (first == max)
            return Refuse("最大荷载值异常，请输入大于首级荷载的数！",
                          "The maximum load value is abnormal, please input a number more than the first level "
                          "load value！");
        if (max <= static_cast<float>(n))
            return Refuse("最大荷载值异常，请输入大于加载级数的数！",
                          "The maximum load value is abnormal, please input a number more than the loading levels！");
        if (step <= 0.0f)
            return Refuse("单级加荷值异常，请输入大于零的数！",
                          "The single level loading value is abnormal, please enter a number more than zero！");
        if (m < 0)
            return Refuse("卸载分级值异常，请输入大于零的数！",
                          "The unloading level is abnormal,please enter anumber more than zero！");
    }
    return CheckHoldTimes(s);
}

// Shared by CheckSchemePage and by the part of OnFinish that handles a Finish from page 1. Both
// hold times may be 0 to 500 inclusive, and a decide count of 15 still passes.
bool CWizard::CheckHoldTimes(CDataSetDlg& s) {
    if (s.m_nLastTime > 500)
        return Refuse("卸载末级时间太长，请重新输入！", "Time of last unloading level is too long, please re-enter！");
    if (s.m_nLastTime < 0)
        return Refuse("卸载末级时间不能为0，请重新输入！",
                      "Time of last unloading level cannot be 0, please re-enter！");
    if (s.m_nPerUnloadTime > 500)
        return Refuse("卸载每级时间太长，请重新输入！", "Time of per unloading level is too long,please re-enter！");
    if (s.m_nPerUnloadTime < 0)
        return Refuse("卸载每级时间不能为小于0，请重新输入！",
                      "Time of per unloading level cannot be less than 0, please re-enter！");
    if (s.m_nDecideTime > 15)
        return Refuse("判稳次数设置过大，请重新输入！", "Number of stability judging is too large, please re-enter！");
    return true;
}

void CWizard::ApplyTypePresets(int p, int nTestMethod) {
    CDataSetDlg& s = *DataPage();
    // A position outside the table, such as 10 in the integer-load mode, skips the copy and leaves
    // these scheme fields as they were.
    if (p >= 0 && p < 10) {
        const WizardPresets_Row& row = WizardPresets_Table[p];
        for (int i = 0; i < 9; ++i) {
            s.m_nLoadTime[i] = row.load[i];
            s.m_nUnloadTime[i] = row.unload[i];
        }
        s.m_nLastTime = static_cast<int>(row.lastHold);
        s.m_nDecideTime = static_cast<int>(row.stableCount);
        s.m_nDecideShiJian = static_cast<int>(row.window);
        s.m_fStopSubside = row.settlement;
    }
    s.m_nReadingsPerLevel = p == 2 ? 5 : p == 4 ? 3 : p == 9 ? 4 : 8;
    s.m_nSelectType = p;
    // The same kind of test sits at a different position in each mode, so the mode has to be asked
    // before the position means anything.
    const bool horizontal = p == (OneDecimalDoc() ? 8 : 10);
    if (horizontal)
        s.m_iSingleCycle = 5;
    // The type, times and reading count are stored before the scheme page is told of the test and
    // its load levels are refreshed.
    s.SetTestInfo(m_pInitPage, nTestMethod);
    s.OnChangeLoadLevels();

    CSensorSetDlg& sensors = *SensorPage();
    sensors.m_nExpType = p;
    sensors.SetDefaultDirections();
    sensors.HideZeroMinuteOption();
    // Positions 1 and 2 store direction 0 on each channel and the others store 1. Position 3 is
    // left out of the overwrite and keeps what SetDefaultDirections set.
    const bool uplift = p == 1 || p == 2;
    if (p != 3)
        for (int& d : sensors.m_nDirection)
            d = uplift ? 0 : 1;
    sensors.FillDirectionLists(p == 3, p);
    // The list row is the reverse of the stored value: direction 0 is row 1 and direction 1 is row
    // 0. The controls are touched only once the page has a window.
    if (p != 3 && sensors.IsWindow()) {
        // The refilled lists show the type's direction on every channel.
        for (int i = 0; i < 16; ++i)
            sensors.GetDlgItem(CSensorSetDlg::ComboId(i))->SetCurSel(uplift ? 1 : 0);
    }
    sensors.ShowDecimals(p == (OneDecimalDoc() ? 7 : 9));
}

void CWizard::OnFinish() {
    // Finish first acts as Next, so the page in view is checked before anything else. On page 3
    // neither branch of NextPage applies and it succeeds.
    if (!NextPage())
        return;
    CInitSetDlg& init = *InitPage();
    CDataSetDlg& scheme = *DataPage();
    CSensorSetDlg& sensors = *SensorPage();
    // Finish can be pressed on any page, so all three are tidied and read again, not just the one
    // in view. The first page whose UpdateData fails ends the attempt.
    init.CheckNumberFields();
    scheme.FillEmptyFields();
    sensors.CheckNumberFields();
    if (!init.UpdateData(true) || !scheme.UpdateData(true) || !sensors.UpdateData(true))
        return;
    // Manual recording needs no device; otherwise both the ID and the IP must be filled in.
    if (!m_bManualRecordNext && (init.m_strDeviceId.empty() || init.m_strDeviceIp.empty())) {
        Refuse("请选择设备ID或设备IP", "Please select equipment ID or IP");
        return;
    }
    // True after a Finish from page 1, since NextPage has just moved on to page 2. A Finish from
    // page 2 has already gone through CheckSchemePage and stands at 3 here.
    if (m_nCurPage == 2) {
        scheme.FillEmptyFields();
        scheme.UpdateCustomLevels(1);
        if (scheme.m_fMaxLoad > 200000.0f) {
            Refuse("最大荷载值大于200000kN，请重新设定！", "The maximum load value is more than 200000kN. Please reset！");
            return;
        }
        // The limit on this path is 30 levels, against 100 in CheckSchemePage: 1000 / 25 gives 40,
        // which is refused here but accepted there.
        if (LevelCount(scheme.m_fMaxLoad, scheme.m_fSingleLoad) > 30) {
            Refuse("加载分级太多，请重新输入最大荷载值、首级荷载或单级加荷值！",
                   "Too many loading levels, please re-enter the value of the maximum load, head load or single "
                   "level load value！");
            return;
        }
        if (scheme.m_nUnloadGread > 30) {
            Refuse("卸载分级太多，请重新输入！", "Too many unloading levels, please re-enter！");
            return;
        }
        if (!CheckHoldTimes(scheme))
            return;
        scheme.UpdateMinUnloadLoad();
    }
    // ApplyTypePresets left the list position in this field; the type read from page 1 replaces it
    // before the direction checks.
    sensors.m_nExpType = init.m_nExpType;
    std::string message;
    bool refused = !sensors.CheckDirections(message);
    // Runs only for type 3 and only when the directions passed, so the first message is not
    // overwritten. Four channels are accepted, five are refused.
    if (!refused && init.m_nExpType == 3)
        refused = sensors.CountPileTopChannels(message, setupui::IsEnglish()) > 4;
    if (refused) {
        setupui::Warn(this, message.c_str(), message.c_str(), MB_ICONEXCLAMATION);
        // Moves to the sensor page whichever page Finish was pressed on, so the setting to correct
        // is in view.
        m_nCurPage = 3;
        ShowPage(3);
        return;
    }
    // Nothing is copied into the document here; the accepted values stay in the three page
    // objects.
    EndDialog(IDOK);
}

void CWizard::OnCancel() {
    if (setupui::Warn(this, "参数设置尚未完成，确定退出吗？", "The parameter setting is not finished. Exit?",
                      MB_OKCANCEL) == IDOK)
        EndDialog(IDCANCEL);
}

// Destroys the page windows but keeps the page objects, so their members can still be read after
// the dialog closes, until the wizard itself is destroyed.
void CWizard::OnDestroy() {
    CDialog::OnDestroy();
    for (WizardPage_Struct* p = m_pPages.get(); p; p = p->pNext.get())
        p->pDlg->DestroyWindow();
}
