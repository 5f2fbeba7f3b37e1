/*
 * Builds three modal dialogs from templates registered in code and connects them to documents and
 * child frames. Values go from the document into a dialog's public members, through DoDataExchange
 * to the controls, and come back in OnOK through UpdateData(true); the document is written only
 * after DoModal has returned IDOK. The position exchange with the box is the exception: it stores
 * what it received first and then opens the position dialog on it. InstallSettingsCommands puts a
 * command target in front of the one each document had before, and gives child frames their
 * next-load dialog. Those dialogs live in one static table keyed by frame address, so a typed load
 * survives between uses.
 */
#include "execution/rundialogs2.h"

#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "execution/boxdecode.h"
#include "execution/boxframe.h"
#include "execution/boxio.h"
#include "execution/connnetdlg.h"
#include "platform/core/clock.h"
#include "platform/ui/command.h"
#include "platform/ui/dataexchange.h"
#include "platform/ui/dialogtemplate.h"
#include "record/mathoperation.h"
#include "shell/childframe.h"
#include "shell/langfile.h"
#include "shell/mainframe.h"
#include "shell/multidoctemplate.h"
#include "shell/mymbox.h"
#include "shell/qel_vzivapp.h"
#include "shell/touchinput.h"

#include <charconv>
#include <map>
#include <memory>
#include <mutex>
#include <set>

void RegisterRunSettingsDialogs() {
    // Each dialog constructor calls this function, so the flag keeps a second dialog from
    // registering the same ids again. The templates must exist before a dialog is created from its
    // IDD.
    static std::once_flag once;
    std::call_once(once, [] {
        using namespace platform;
        using K = CtlKind;
        constexpr unsigned TS = ctl::TabStop;
        DialogTemplates::Register({.id = 158,
                                   .caption = "设置下级荷载",
                                   .cx = 200,
                                   .cy = 92,
                                   .items = {
                                       {K::Static, -1, "请输入下级荷载值(kN)：", 10, 12, 100, 10},
                                       {K::Edit, 1167, "", 115, 10, 70, 12, TS | ctl::AutoHScroll},
                                       {K::Static, -1, "最大荷载值(kN)：", 10, 30, 100, 10},
                                       {K::Edit, 1595, "", 115, 28, 70, 12, TS | ctl::ReadOnly},
                                       {K::Static, -1, "原始下级荷载值(kN)：", 10, 48, 100, 10},
                                       {K::Edit, 1168, "", 115, 46, 70, 12, TS | ctl::ReadOnly},
                                       {K::DefButton, IDOK, "确定", 40, 70, 50, 14, TS},
                                       {K::Button, IDCANCEL, "取消", 110, 70, 50, 14, TS},
                                   }});
        // The row of 1212 and 1215 is created hidden, yet DoDataExchange still moves its values,
        // so both controls have to stay in the template.
        DialogTemplates::Register(
            {.id = 172,
             .caption = "速度设置",
             .cx = 190,
             .cy = 96,
             .items = {
                 {K::Static, 1534, "将要修改的数据打勾，速度范围10-100", 10, 8, 170, 10},
                 {K::CheckBox, 1210, "加载速度", 16, 26, 60, 10, TS},
                 {K::ComboDropDown, 1213, "", 80, 24, 70, 80, TS},
                 {K::Static, -1, "%", 154, 26, 12, 10},
                 {K::CheckBox, 1211, "补载速度", 16, 44, 60, 10, TS},
                 {K::ComboDropDown, 1214, "", 80, 42, 70, 80, TS},
                 {K::Static, -1, "%", 154, 44, 12, 10},
                 {K::CheckBox, 1212, "及时速度", 16, 62, 60, 10, TS | ctl::Hidden},
                 {K::ComboDropDown, 1215, "", 80, 60, 70, 80, TS | ctl::Hidden},
                 {K::DefButton, IDOK, "确定", 35, 76, 50, 14, TS},
                 {K::Button, IDCANCEL, "取消", 105, 76, 50, 14, TS},
             }});
        DialogTemplates::Register({.id = 175,
                                   .caption = "GPS位置信息",
                                   .cx = 170,
                                   .cy = 76,
                                   .items = {
                                       {K::Static, -1, "经度", 12, 12, 30, 10},
                                       {K::Edit, 1003, "", 45, 10, 110, 12, TS | ctl::AutoHScroll},
                                       {K::Static, -1, "纬度", 12, 32, 30, 10},
                                       {K::Edit, 1004, "", 45, 30, 110, 12, TS | ctl::AutoHScroll},
                                       {K::DefButton, IDOK, "确定", 20, 54, 40, 14, TS},
                                       {K::Button, IDCANCEL, "取消", 65, 54, 40, 14, TS},
                                       {K::Button, 1005, "获取", 110, 54, 40, 14, TS | ctl::Hidden},
                                   }});
    });
}

namespace {
bool English() {
    return theApp.m_nLanguage == 1;
}
} // namespace

// ---- 158 ----

CNextLoadDlg::CNextLoadDlg(QWidget* pParent) : CDialog(IDD, pParent) {
    RegisterRunSettingsDialogs();
}

bool CNextLoadDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(this, IDD);
    return true;
}

void CNextLoadDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, 1167, m_nNextLoad);
    DDX_Text(pDX, 1595, m_nMaxLoad);
    DDX_Text(pDX, 1168, m_nOrigNextLoad);
}

bool CNextLoadDlg::OnCommand(int id, int code) {
    // A touch on one of the edits opens the number pad instead of the usual handling. The command
    // counts as handled even when the pad gives no value; the text then stays as it was. The pad
    // only changes the control: the members follow at UpdateData(true) in OnOK.
    if ((id == 1167 || id == 1595 || id == 1168) && touch::IsTouchFocus(code)) {
        if (auto v = touch::RunNumPad(this, id, QString()))
            SetDlgItemText(id, *v);
        return true;
    }
    return CDialog::OnCommand(id, code);
}

void CNextLoadDlg::OnOK() {
    // When the exchange fails the dialog stays open, and the comparison below never sees half-read
    // members.
    if (!UpdateData(true))
        return;
    // The next load must be strictly greater than the level being run: with 400 kN running, 400 is
    // refused and 401 is accepted. A refusal leaves the dialog open with the typed text.
    if (m_nNextLoad <= m_nCurLoad) {
        mbox::Warning(QStringLiteral("下级荷载值应当大于当前荷载"),
                      QStringLiteral("Lower load values should be more than the current load"),
                      MB_ICONINFORMATION);
        return;
    }
    EndDialog(IDOK);
}

// ---- 172 ----

CDlgSpeedSet::CDlgSpeedSet(QWidget* pParent) : CDialog(IDD, pParent) {
    RegisterRunSettingsDialogs();
}

bool CDlgSpeedSet::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(this, IDD);
    // Each list gets the nine entries 20, 30, ... 100. They are only suggestions, since other
    // values can be typed and are checked in OnOK.
    for (int id : {1213, 1214, 1215}) {
        CDlgItem* combo = GetDlgItem(id);
        for (int v = 20; v <= 100; v += 10)
            combo->AddString(QString::number(v));
    }
    // Runs after the lists are filled, so that the edit texts end up showing the member values set
    // by the caller.
    UpdateData(false);
    return true;
}

void CDlgSpeedSet::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, 1210, m_bLoadSpeed);
    DDX_Check(pDX, 1211, m_bTopUpSpeed);
    DDX_Check(pDX, 1212, m_bTimelySpeed);
    // The combo boxes take typed text: their edit text is the value.
    struct Field {
        int id;
        // A reference to the member, so the loop below writes straight into the dialog's strings
        // when saving.
        QString& text;
    } fields[] = {{1213, m_strLoadSpeed}, {1214, m_strTopUpSpeed}, {1215, m_strTimelySpeed}};
    for (Field& f : fields) {
        if (pDX->m_bSaveAndValidate)
            f.text = GetDlgItemText(f.id);
        else
            SetDlgItemText(f.id, f.text);
    }
}

bool CDlgSpeedSet::OnCommand(int id, int code) {
    if ((id == 1213 || id == 1214 || id == 1215) && touch::IsTouchFocus(code)) {
        if (auto v = touch::RunNumPad(this, id, QString()))
            SetDlgItemText(id, *v);
        return true;
    }
    return CDialog::OnCommand(id, code);
}

// Closes the dialog only when every ticked speed is valid and the loading speed is far enough
// above the top-up speed. Each refusal leaves by a return before EndDialog, so the operator can
// correct the input.
void CDlgSpeedSet::OnOK() {
    if (!UpdateData(true))
        return;
    auto refuse = [](const char* zh, const char* en) {
        mbox::Warning(QString::fromUtf8(zh), QString::fromUtf8(en), MB_ICONWARNING);
    };
    // An unticked speed is not checked on its own, because OnSpeedSet does not store it.
    if (m_bLoadSpeed && !CheckSpeedPercent(m_strLoadSpeed))
        return refuse("加载速度输入不合法", "Loading velocity input is illegal");
    if (m_bTopUpSpeed && !CheckSpeedPercent(m_strTopUpSpeed))
        return refuse("补载速度输入不合法", "Increscent velocity input is illegal");
    if (m_bTimelySpeed && !CheckSpeedPercent(m_strTimelySpeed))
        return refuse("及时速度输入不合法", " Timely velocity input is illegal");
    // The distance rule uses both texts whether ticked or not. OnSpeedSet fills them with the
    // document's speeds, so changing one speed alone is compared with the other one in force.
    int load = 0, topUp = 0;
    StrToInt(m_strLoadSpeed.toStdString(), load);
    StrToInt(m_strTopUpSpeed.toStdString(), topUp);
    // A distance of exactly 10 passes: with a top-up speed of 50, a loading speed of 60 is
    // accepted and 59 is refused.
    if (load < topUp + 10)
        return refuse("加载速度至少应该比补载速度大10",
                      "The Loading velocity should be at least higher than Increscent velocity");
    EndDialog(IDOK);
}

// ---- 175 ----

CDlgGpsInfo::CDlgGpsInfo(QWidget* pParent) : CDialog(IDD, pParent) {
    RegisterRunSettingsDialogs();
}

bool CDlgGpsInfo::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(this, IDD);
    return true;
}

namespace {
// A coordinate in degrees: shown with as many digits as the float needs to read back unchanged
// (six significant digits would move a position by up to some 50 m), read as any number.
void DDX_Degrees(CDataExchange* pDX, int id, float& value) {
    // Reading needs no special care for digits, so it uses the ordinary exchange; only the way to
    // the screen is done here.
    if (pDX->m_bSaveAndValidate) {
        DDX_Text(pDX, id, value);
        return;
    }
    // Without a precision argument to_chars gives the shortest text that reads back as the same
    // float, so 116.4f becomes "116.4". It writes no terminating zero, hence the explicit length
    // end - buf. The 32 bytes are ample for a float in this form.
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec == std::errc())
        pDX->m_pDlgWnd->SetDlgItemText(id, QString::fromLatin1(buf, end - buf));
}
} // namespace

void CDlgGpsInfo::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Degrees(pDX, 1003, m_fLongitude);
    DDX_Degrees(pDX, 1004, m_fLatitude);
}

namespace runctl {

// The tick boxes start cleared on each call because the dialog is a new local object; confirming
// without a tick therefore changes nothing.
void OnSpeedSet(CQEL_VZIVDoc& doc) {
    CDlgSpeedSet dlg;
    dlg.m_strLoadSpeed = QString::asprintf("%d", doc.m_nSpeedJiazai);
    dlg.m_strTopUpSpeed = QString::asprintf("%d", doc.m_nSpeedBuzai);
    dlg.m_strTimelySpeed = QString::asprintf("%d", doc.m_nSpeedTimely);
    if (dlg.DoModal() != IDOK)
        return;
    // Only ticked speeds count as changed. Ticking a box but leaving its value, say 60 over a
    // stored 60, ends here, so no frame is sent for it.
    const bool changed =
        (dlg.m_bLoadSpeed && ParseSpeedPercent(dlg.m_strLoadSpeed) != doc.m_nSpeedJiazai) ||
        (dlg.m_bTopUpSpeed && ParseSpeedPercent(dlg.m_strTopUpSpeed) != doc.m_nSpeedBuzai) ||
        (dlg.m_bTimelySpeed && ParseSpeedPercent(dlg.m_strTimelySpeed) != doc.m_nSpeedTimely);
    if (!changed)
        return;
    // All stored speeds are updated before the frame goes out below, so a change of two speeds
    // needs only one frame.
    if (dlg.m_bLoadSpeed)
        doc.m_nSpeedJiazai = ParseSpeedPercent(dlg.m_strLoadSpeed);
    if (dlg.m_bTopUpSpeed)
        doc.m_nSpeedBuzai = ParseSpeedPercent(dlg.m_strTopUpSpeed);
    // Before the test has started no level has a load yet: the box gets the speeds with the
    // first level's load frame.
    if (doc.m_bLiveTest && doc.m_bTestStarted) {
        // Held for the send alone, so that this frame does not mix with another exchange on the
        // node link. It is taken after the dialog has closed, and the operator's thinking time
        // never blocks the link.
        boxio::NodeIOLock lock;
        // Passes the load of the present level again: the target load stays the same and only the
        // speeds differ.
        doc.SendLoadMSG(doc.m_nLevelLoad);
    }
}

// Looks at the documents of every kind of frame through the one document template; without a
// template no document can be open, and the answer is false.
bool AnyTestRunning() {
    if (!theApp.m_pDocTemplate)
        return false;
    for (CQEL_VZIVDoc* d : theApp.m_pDocTemplate->GetDocuments())
        if (d->m_bRunning)
            return true;
    return false;
}

// The dialog works in float while the document holds double. A position stored by OnGetGps was
// already rounded to float, so it passes through unchanged: 116.4 is held as about 116.4000015, is
// shown as 116.4 and reads back as the same value. Cancelling leaves the document alone.
void OnGpsInfo(CQEL_VZIVDoc& doc) {
    CDlgGpsInfo dlg;
    dlg.m_fLongitude = float(doc.m_dLongitude);
    dlg.m_fLatitude = float(doc.m_dLatitude);
    if (dlg.DoModal() != IDOK)
        return;
    doc.m_dLongitude = dlg.m_fLongitude;
    doc.m_dLatitude = dlg.m_fLatitude;
}

// Asks the box of this document for its position in one blocking exchange: send a request, wait
// for the acknowledgement, then wait for the position reply. The document changes only when a
// reply unpacks and is marked valid; all other paths end in the failure box and return false.
bool OnGetGps(CQEL_VZIVDoc& doc) {
    const std::string caption = g_strWarningCaption;
    // Starts with the Chinese text and the shared warning caption, and replaces both when the
    // program runs in English.
    auto box = [&](const char* zh, const char* en, unsigned style) {
        CMyMBox mb(QString::fromUtf8(zh), QString::fromStdString(caption), style);
        if (English()) {
            mb.SetText(QString::fromUtf8(en));
            mb.SetCaption(QStringLiteral("Warning"));
        }
        mb.DoModal();
    };
    // The exchange holds the node lock for minutes at worst: every test thread would lose its
    // readings and load keeping meanwhile.
    if (doc.m_bRunning || AnyTestRunning()) {
        box("请先暂停实验", "Please pause the experiment first", MB_ICONINFORMATION);
        return false;
    }
    // Carries the outcome out of the block below. The block ends before any result is shown, so
    // the node lock is released while the operator looks at a dialog.
    bool found = false;
    {
        boxio::NodeIOLock lock;
        CprogressDlg progress;
        // The progress window is only decoration: if it cannot be created the exchange still runs,
        // and the IsWindow check at the end skips its removal.
        if (progress.Create(static_cast<QWidget*>(nullptr))) {
            progress.CenterWindow();
            progress.ShowWindow(true);
        }
        // Waits go through the platform clock, like the other timing of the program, and not
        // through a direct thread sleep.
        auto sleep = [](int ms) { platform::CurrentClock().SleepMs(ms); };
        uint8_t frame[20], buf[boxframe::kMaxFrame];
        int len = 0, n = 0;
        uint8_t addr = 0;
        Pack(doc.m_nNodeAddr, frame, len, 14);
        const int sent = IOSend(frame, len, 0);
        // Results 0 and 3 both go on to the replies. Any other result skips them and ends as not
        // found.
        if (sent == 0 || sent == 3) {
            sleep(2000);
            // Three ways on from the first read. A failed read or a reply other than the
            // acknowledgement gets a pause and one more read whose result is ignored, and the
            // attempt is over. Only an acknowledgement leads to the wait for the position.
            if (IORecv(buf, n, 0) != 0) {
                sleep(300);
                IORecv(buf, n, 1);
            } else if (judge(buf, n, addr) != boxframe::kReplyAck) {
                sleep(1000);
                IORecv(buf, n, 1);
            } else {
                // Makes up to 151 reads. A failed read is tried again, but the first one that
                // succeeds ends the loop, whatever frame it brought. There is no pause in the
                // loop, so its duration is that of the reads themselves.
                for (int i = 0; i < 151; ++i) {
                    if (IORecv(buf, n, 0) != 0)
                        continue;
                    if (judge(buf, n, addr) == boxframe::kReplyGps) {
                        double lon = 0, lat = 0;
                        int valid = 0;
                        // Unpacking can succeed for a reply that holds no usable position, so the
                        // valid flag must be set as well before the document is touched.
                        if (UnpackGps(buf, n, lon, lat, valid) && valid) {
                            // Rounded to float here, so that the position dialog can show and
                            // return the value without altering it.
                            doc.m_dLongitude = double(float(lon));
                            doc.m_dLatitude = double(float(lat));
                            found = true;
                        }
                    }
                    break;
                }
            }
        }
        if (progress.IsWindow())
            progress.DestroyWindow();
        // Done on each path that reaches the exchange, still under the node lock; the bytes and
        // the result are not used.
        IORecv(buf, n, 1);
    }
    // The position is already stored at this point. Cancelling the dialog that follows therefore
    // keeps it, and the function still returns true.
    if (found)
        OnGpsInfo(doc);
    else
        box("获取GPS信息失败", "Failed to obtain the GPS fomation", MB_ICONSTOP);
    return found;
}

namespace {

// Turns the three command ids into calls for one document. It holds a plain reference, so no
// command may be routed to it after the document is gone.
class CSettingsDocTarget : public platform::CCmdTarget {
public:
    explicit CSettingsDocTarget(CQEL_VZIVDoc* pDoc) : d(*pDoc) {}
    void OnSpeed() { OnSpeedSet(d); }
    void OnGetPosition() { OnGetGps(d); }
    void OnPosition() { OnGpsInfo(d); }
    DECLARE_COMMAND_MAP()

private:
    CQEL_VZIVDoc& d;
};

BEGIN_COMMAND_MAP(CSettingsDocTarget, platform::CCmdTarget)
ON_COMMAND(32926, &CSettingsDocTarget::OnSpeed)
ON_COMMAND(32938, &CSettingsDocTarget::OnGetPosition)
ON_COMMAND(32940, &CSettingsDocTarget::OnPosition)
END_COMMAND_MAP()

class CSettingsChain : public platform::CCmdTarget {
public:
    CSettingsChain(CQEL_VZIVDoc* pDoc, platform::CCmdTarget* next) : m_first(pDoc), m_next(next) {}
    // This installation's commands come first; the older target is asked only when they did not
    // handle the id. A null next simply ends the search.
    bool OnCmdMsg(unsigned nID, platform::CCmdUI* pCmdUI) override {
        return m_first.OnCmdMsg(nID, pCmdUI) || (m_next && m_next->OnCmdMsg(nID, pCmdUI));
    }
    // Asks the same two targets as OnCmdMsg, so that a command reported as having a handler is one
    // that OnCmdMsg can route.
    bool HasCommandHandler(unsigned nID) const override {
        return m_first.HasCommandHandler(nID) || (m_next && m_next->HasCommandHandler(nID));
    }

private:
    CSettingsDocTarget m_first;
    // Not owned and possibly null: it is what the earlier documentTarget hook returned.
    platform::CCmdTarget* m_next;
};

using Chains = std::map<const CQEL_VZIVDoc*, std::unique_ptr<CSettingsChain>>;

// The next-load dialog of each child frame, made on first use, gone with its frame.
struct FrameDialogs {
    // The frame address serves as a key only and is never dereferenced, which is why it can still
    // be used while the frame is being destroyed.
    std::map<const void*, std::unique_ptr<CNextLoadDlg>> dialogs;
    std::set<const void*> watched; // frames whose end removes their dialog
};

// Created on first use and shared by RunNextLoadDialog and the hooks of InstallSettingsCommands.
FrameDialogs& NextLoadDialogs() {
    static FrameDialogs d;
    return d;
}

} // namespace

// Runs the dialog kept for this frame and makes it if the slot is empty. The three loads passed in
// are renewed on each call, while m_nNextLoad is left alone: it is 0 the first time and later the
// value last read from the edit. On cancel nEntered keeps what the caller had in it.
bool RunNextLoadDialog(const void* frame, int nMax, int nSuggest, int nCurrent, int& nEntered) {
    auto& slot = NextLoadDialogs().dialogs[frame];
    if (!slot)
        slot = std::make_unique<CNextLoadDlg>();
    CNextLoadDlg& dlg = *slot;
    dlg.m_nMaxLoad = nMax;
    dlg.m_nOrigNextLoad = nSuggest;
    dlg.m_nCurLoad = nCurrent;
    if (dlg.DoModal() != IDOK)
        return false;
    nEntered = dlg.m_nNextLoad;
    return true;
}

// Adds to the hooks and does not replace the earlier document target: the hook found here is
// captured and stays reachable behind the new one. The frame hooks below, in contrast, are simply
// assigned.
void InstallSettingsCommands() {
    auto& docHooks = CMultiDocTemplate::GetHooks();
    auto previous = docHooks.documentTarget;
    // Each installation keeps the chains it made: a target of another installation below this
    // one is never freed while a chain of this one still leads to it.
    auto chains = std::make_shared<Chains>();
    // Called with a document, it first lets the earlier hook supply its target and then builds a
    // chain on top. A second call for the same document frees the chain made before, so a returned
    // pointer holds only until the next call for that document.
    docHooks.documentTarget = [previous, chains](CQEL_VZIVDoc& doc) -> platform::CCmdTarget* {
        platform::CCmdTarget* next = previous ? previous(doc) : nullptr;
        auto& slot = (*chains)[&doc];
        slot = std::make_unique<CSettingsChain>(&doc, next);
        return slot.get();
    };
    auto& frameHooks = CChildFrame::GetHooks();
    // A next-level load is for a test that goes on loading: not before the start dialog was
    // confirmed, nor once it unloads (its steps are the scheme's) or has ended.
    frameHooks.nextLevelEnabled = [](const CQEL_VZIVDoc& doc) {
        return doc.m_bStartConfirmed != 0 && !doc.m_bUnloading && !doc.m_bTestEnded;
    };
    frameHooks.currentLoad = [](const CQEL_VZIVDoc& doc) { return doc.m_nLevelLoad.load(); };
    frameHooks.nextLoadDialog = [](int nMax, int nSuggest, int nCurrent, int& nEntered) {
        // The command comes from the active child frame.
        const void* frame = nullptr;
        // Without a main window or an active child the key stays null, and the dialog kept under
        // the null key is used.
        if (CMainFrame* main = theApp.GetMainFrame()) {
            if (platform::CMDIChildWnd* child = main->MDIGetActive()) {
                frame = child;
                // insert reports true only the first time a frame is seen, so each frame gets one
                // connection however often the command is used.
                if (NextLoadDialogs().watched.insert(frame).second)
                    QObject::connect(child, &QObject::destroyed, [frame] {
                        // Both entries must go together. A later frame may be allocated at the
                        // same address; it then starts with a fresh dialog and is watched anew.
                        NextLoadDialogs().dialogs.erase(frame);
                        NextLoadDialogs().watched.erase(frame);
                    });
            }
        }
        return RunNextLoadDialog(frame, nMax, nSuggest, nCurrent, nEntered);
    };
}

} // namespace runctl
