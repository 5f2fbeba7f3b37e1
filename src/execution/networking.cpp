/*
 * Networks the data boxes over a serial link and keeps the program's node table in step with the
 * boxes found. A command runs its dialogs on the UI thread, shows the progress window and starts a
 * worker thread for the slow waits and exchanges; the worker hands its result to a Finish method
 * on the UI thread, which updates the table and reports. When combo networking answers 12, the
 * boxes named in the configuration are probed one by one instead. NodeIOLock guards the link
 * calls, g_bNetworked decides which commands are enabled, and m_bCancel cuts the worker's waits
 * short.
 */
#include "execution/networking.h"
#include "execution/testrun.h"

#include "document/qel_vzivdoc.h"
#include "execution/boxframe.h"
#include "execution/boxio.h"
#include "execution/recovery.h"
#include "platform/core/clock.h"
#include "platform/core/paths.h"
#include "platform/core/uithread.h"
#include "platform/ui/messagebox.h"
#include "setup/setupui.h"
#include "shell/mainframe.h"
#include "shell/qel_vzivapp.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

namespace {
constexpr int kWirelessWaitMs = 20000;
constexpr int kReNetworkWaitMs = 3000;
constexpr int kComboPollMs = 1000;
constexpr int kProbeAckWaitMs = 500;
// An acknowledgement is polled for after 500 ms and then after two pauses of 300 ms, so the waits
// add up to 1100 ms before the probe fails.
constexpr int kProbeAckPolls = 3;
constexpr int kProbeStatusWaitMs = 1500;
constexpr int kAllBoxes = 100;

bool English() {
    return setupui::IsEnglish();
}

int Box(const QString& zh, const QString& en, const char* captionZh, const char* captionEn, unsigned style) {
    return platform::MessageBox(nullptr, English() ? en : zh,
                                QString::fromUtf8(English() ? captionEn : captionZh), style);
}

// Polls the combo networking every second while it answers 1.
uint8_t RunCombo(int count, int& outCount, std::vector<NodeStat>& list, const std::function<bool(int)>& wait) {
    list.resize(256);
    for (;;) {
        uint8_t r;
        {
            // Locked for one call only, so that other exchanges can use the link during the wait
            // between polls.
            boxio::NodeIOLock lock;
            r = NetCombo(count, 0, outCount, list.data());
        }
        // A cancelled wait returns the unfinished answer 1; callers look at m_bCancel before they
        // use it.
        if (r != 1 || !wait(kComboPollMs))
            return r;
    }
}
} // namespace

// Turns "1A:BEEF, 05" into address 0x1A with ID 0xBEEF and address 0x05 with ID 0, where 0 means
// no ID given. A bad entry is logged and skipped without losing the others; the order is kept for
// probing.
std::vector<ProbeCandidate> ParseNodeCandidates(const QString& text) {
    std::vector<ProbeCandidate> out;
    for (const QString& raw : text.split(',', Qt::SkipEmptyParts)) {
        const QString entry = raw.trimmed();
        const QStringList parts = entry.split(':');
        bool ok = parts.size() <= 2 && IsHexText(parts[0], 2);
        uint32_t id = 0;
        if (ok && parts.size() == 2) {
            ok = IsHexText(parts[1], 8);
            id = parts[1].toUInt(nullptr, 16);
        }
        const uint32_t addr = ok ? parts[0].toUInt(nullptr, 16) : 0;
        if (!ok || addr < 0x01 || addr > 0xFE) {
            qDebug() << "Nodes entry skipped:" << entry;
            continue;
        }
        out.push_back({uint8_t(addr), id});
    }
    return out;
}

// Asks one box for its status with command 6, as DetectNode does, and accepts only an
// acknowledgement and then a status reply from that same address. The lock spans the whole
// exchange, so no other sender that takes it gets in between.
bool ProbeNode(uint8_t addr) {
    boxio::NodeIOLock lock;
    uint8_t buf[boxframe::kMaxFrame];
    int n = -1;
    NetRecv(buf, n); // discard the queue
    uint8_t frame[8];
    int len = 0;
    Pack(addr, frame, len, 6);
    if (NetSend(frame + 1, 3, 0) != 0)
        return false;
    platform::CurrentClock().SleepMs(kProbeAckWaitMs);
    uint8_t r = 1;
    for (int i = 0; i < kProbeAckPolls; ++i) {
        // The count carries the buffer size in and comes back as the frame length, so it is set
        // again for each poll.
        n = int(sizeof buf);
        r = NetRecv(buf, n);
        if (r != 1)
            break;
        if (i + 1 < kProbeAckPolls)
            platform::CurrentClock().SleepMs(boxio::kWaitShort);
    }
    uint8_t from = 0;
    if (r != 0 || judge(buf, n, from) != boxframe::kReplyAck || from != addr)
        return false;
    platform::CurrentClock().SleepMs(kProbeStatusWaitMs);
    if (IORecv(buf, n, 0) != 0)
        return false;
    // Cleared so that the address of the acknowledgement cannot pass for the sender of this reply.
    from = 0;
    return judge(buf, n, from) == boxframe::kReplyStatus && from == addr;
}

// Returns a list shaped like the library's: entry 0 is a head and boxes start at index 1, so size
// 1 means none found. Stops at `wanted` boxes, or between two probes when cancelled, keeping those
// found so far.
std::vector<NodeStat> ProbeNodes(const std::vector<ProbeCandidate>& candidates, int wanted,
                                 const std::function<int(uint8_t)>& attempts,
                                 const std::function<bool()>& cancelled) {
    std::vector<NodeStat> list{NodeStat{0, 0x43000000, 0}};
    for (const ProbeCandidate& c : candidates) {
        if (int(list.size()) - 1 >= wanted)
            break;
        const int tries = attempts ? std::max(1, attempts(c.m_nAddr)) : 1;
        for (int t = 0; t < tries; ++t) {
            if (cancelled && cancelled())
                return list;
            if (ProbeNode(c.m_nAddr)) {
                // The ID is the configured one, not read from the box; 0 later makes
                // FinishReNetwork match by address.
                list.push_back(NodeStat{c.m_nAddr, int32_t(c.m_nDeviceId), 0});
                break;
            }
        }
    }
    return list;
}

// ---- Commands ----

BEGIN_COMMAND_MAP(CNetworking, platform::CCmdTarget)
ON_COMMAND(32880, &CNetworking::OnNetWireless)
ON_UPDATE_COMMAND_UI(32880, &CNetworking::OnUpdateNetworkStart)
ON_COMMAND(32896, &CNetworking::OnWiredSingle)
ON_UPDATE_COMMAND_UI(32896, &CNetworking::OnUpdateNetworkStart)
ON_COMMAND(32884, &CNetworking::OnReNetwork)
ON_UPDATE_COMMAND_UI(32884, &CNetworking::OnUpdateReNetwork)
ON_COMMAND(32886, &CNetworking::OnDeleteNode)
ON_UPDATE_COMMAND_UI(32886, &CNetworking::OnUpdateReNetwork)
END_COMMAND_MAP()

CNetworking::CNetworking(const std::string& configPath) : m_strConfigPath(configPath) {}

// Made at first use, which is when the configuration is read, and kept so that the choices last
// between commands. The wired path takes its first port and the node list from it too.
CConnNetDlg& CNetworking::ConnNetDlg() {
    if (!m_pConnNetDlg)
        m_pConnNetDlg = std::make_unique<CConnNetDlg>(m_strConfigPath);
    return *m_pConnNetDlg;
}

CNetworking::~CNetworking() {
    // The worker finishes on the UI thread: let it, then end it.
    if (IsBusy() && QCoreApplication::instance()) {
        Cancel();
        WaitIdle();
    }
    if (m_worker.joinable())
        m_worker.join();
}

void CNetworking::Cancel() {
    m_bCancel = true;
}

// Sleeps in steps so that a cancel is noticed after at most one of them: 250 ms becomes 100, 100
// and 50. Returns false when cancelled.
bool CNetworking::Wait(int ms) {
    constexpr int kStepMs = 100;
    for (int left = ms; left > 0; left -= kStepMs) {
        if (m_bCancel)
            return false;
        platform::CurrentClock().SleepMs(std::min(left, kStepMs));
    }
    return !m_bCancel;
}

void CNetworking::OnUpdateNetworkStart(platform::CCmdUI* pCmdUI) {
    pCmdUI->Enable(g_bNetworked.load() == 0 && !IsBusy());
}

void CNetworking::OnUpdateReNetwork(platform::CCmdUI* pCmdUI) {
    pCmdUI->Enable(g_bNetworked.load() == 1 && theApp.m_bWired == 0 && !IsBusy());
}

void CNetworking::OnNetWireless() {
    theApp.m_bWired = 0;
    StartNetwork();
}

void CNetworking::OnWiredSingle() {
    theApp.m_bWired = 1;
    StartNetwork();
}

// Call it on the UI thread. It processes events because the worker's last step runs there, and a
// bare join would leave the two threads waiting for each other. On a timeout it returns false and
// leaves the worker unjoined.
bool CNetworking::WaitIdle(int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (IsBusy() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!IsBusy() && m_worker.joinable())
        m_worker.join();
    return !IsBusy();
}

// Call only when idle: joining a worker that is still busy would block the UI thread it needs. The
// join is for a finished one, since assigning over a joinable std::thread ends the program.
void CNetworking::RunWorker(std::function<void()> work) {
    if (m_worker.joinable())
        m_worker.join();
    // Set before the thread starts, so that the commands count as busy at once and a cancel left
    // from an earlier run does not stop this one.
    m_bBusy = true;
    m_bCancel = false;
    m_worker = std::thread([this, work = std::move(work)] {
        work();
        m_bBusy = false;
    });
}

void CNetworking::ShowProgress() {
    m_pProgress = std::make_unique<CprogressDlg>();
    // A window of the main frame: closing the frame still ends the program while it shows.
    QWidget* owner = theApp.GetMainFrame();
    if (m_pProgress->Create(owner)) {
        m_pProgress->CenterWindow();
        m_pProgress->ShowWindow(true);
    }
}

void CNetworking::CloseProgress() {
    if (m_pProgress) {
        m_pProgress->DestroyWindow();
        m_pProgress.reset();
    }
}

void CNetworking::StartNetwork() {
    QString port;
    int count = 0;
    if (!theApp.m_bWired) {
        if (ConnNetDlg().DoModal() != IDOK)
            return;
        port = ConnNetDlg().m_strPort;
        count = ConnNetDlg().m_bNodeCount ? ConnNetDlg().m_strPoint.toInt() : kAllBoxes;
    } else {
        CSingleWire dlg;
        // The port chosen last, at first the port of Config.ini.
        dlg.m_strPort = m_strWiredPort.isEmpty() ? ConnNetDlg().m_strPort : m_strWiredPort;
        if (dlg.DoModal() != IDOK)
            return;
        port = m_strWiredPort = dlg.m_strPort;
        count = 1;
    }
    uint8_t opened;
    {
        boxio::NodeIOLock lock;
        opened = NetOpen(port, 4800, 0, 8, 1);
    }
    if (opened == 2) {
        Box("串口设置失败!", "Failed to set serial port!", "警告", "Warning", MB_ICONINFORMATION);
        return;
    }
    ShowProgress();
    // Parsed here and copied into the worker, which therefore does not touch the dialog.
    const std::vector<ProbeCandidate> candidates = ParseNodeCandidates(ConnNetDlg().m_strNodes);
    RunWorker([this, count, candidates] {
        int n = 0;
        std::vector<NodeStat> list(256);
        {
            boxio::NodeIOLock lock;
            NetGetNodeTable(n, list.data());
        }
        qDebug() << "In startnet!"
                 << "Start zuwang!";
        // The head entry is counted too, so 3 boxes make a total of 4.
        const int total = count + 1;
        auto wait = [this](int ms) { return Wait(ms); };
        int found = 0;
        uint8_t result = 13;
        // One box gives a total of 2 and skips the 20 s wait.
        if (total <= 2 || Wait(kWirelessWaitMs))
            result = RunCombo(total, found, list, wait);
        if (result == 12) {
            list = ProbeNodes(candidates, count, {}, [this] { return m_bCancel.load(); });
            result = list.size() > 1 ? 0 : 12;
        } else {
            list.resize(size_t(std::max(found, 0)));
        }
        // Captures by reference, so it relies on RunOnUiThread returning only after the call has
        // run. m_bCancel is read there, last of all, so that a cancel during probing wins over
        // boxes already found.
        platform::RunOnUiThread([&] {
            if (m_bCancel)
                FinishCancelled();
            else
                FinishStart(result, list);
        });
    });
}

// Also ends a cancelled re-networking: the link closes and the start commands become available
// again. The node table is left as it was.
void CNetworking::FinishCancelled() {
    CloseProgress();
    boxio::NodeIOLock lock;
    NetClose(1);
    g_bNetworked = 0;
}

void CNetworking::FinishStart(int result, const std::vector<NodeStat>& nodes) {
    CloseProgress();
    // 11 and 12 both count as no box found. The message comes before the lock, so the link is not
    // held while it is open.
    if (result == 11 || result == 12) {
        Box("目前只有0个子节点", "There are only 0 subjoints at present", "警告", "Warning",
            MB_ICONINFORMATION);
        boxio::NodeIOLock lock;
        NetClose(1);
        return;
    }
    if (result != 0) {
        qDebug() << "UnSet Error!";
        Box(QString("cuowu:%1").arg(result), QString("cuowu:%1").arg(result), "警告", "Warning",
            MB_ICONINFORMATION);
        boxio::NodeIOLock lock;
        NetClose(1);
        return;
    }
    qDebug() << "0K";
    theApp.m_NodeTable.clear();
    g_bNetworked = 1;
    // Starts at 1 to skip the head. The new rows have no document yet; ConnectDataBox binds one by
    // address.
    for (size_t i = 1; i < nodes.size(); ++i)
        theApp.m_NodeTable.push_back(
            DocAddrInfo{nodes[i].m_nAddr, nodes[i].m_nDeviceId, nodes[i].m_nStatus, nullptr});
    const long found = long(nodes.size()) - 1;
    if (theApp.m_bWired)
        Box("有线连接正常", "Wired connection is normal", "组网信息", "Network information",
            MB_ICONINFORMATION);
    else
        Box(QString("组网成功,共获取了%1个子节点").arg(found),
            QString("Network successful! Obtained %1 subjoints").arg(found), "组网信息",
            "Network information", MB_ICONINFORMATION);
}

void CNetworking::OnReNetwork() {
    for (const DocAddrInfo& node : theApp.m_NodeTable) {
        if (node.m_pDoc && node.m_pDoc->m_bRunning) {
            Box("有实验正在进行,请等待实验结束再进行该操作!",
                "There are experiments in progress, please wait for the experiment to end and then perform "
                "the "
                "operation!",
                "警告", "Warning", MB_ICONINFORMATION);
            return;
        }
    }
    if (Box("如果重新组网失败,原有实验将无法恢复,是否确定进行重新组网",
            "If the re-networking fails, the original experiment will not be able to recover, is it "
            "determined to "
            "re-networking?",
            "提示", "Hint", MB_YESNO) != IDYES)
        return;
    if (ConnNetDlg().DoModal() != IDOK)
        return;
    const int count = ConnNetDlg().m_bNodeCount ? ConnNetDlg().m_strPoint.toInt() : kAllBoxes;
    // The bound addresses are copied so that the worker need not read the table, which the UI
    // thread uses.
    std::vector<uint8_t> bound;
    for (const DocAddrInfo& node : theApp.m_NodeTable)
        if (node.m_pDoc)
            bound.push_back(uint8_t(node.m_nAddr));
    ShowProgress();
    const std::vector<ProbeCandidate> candidates = ParseNodeCandidates(ConnNetDlg().m_strNodes);
    RunWorker([this, count, candidates, bound] {
        qDebug() << "Start zuwang!";
        int n = 0;
        std::vector<NodeStat> list(256);
        {
            boxio::NodeIOLock lock;
            NetGetNodeTable(n, list.data());
        }
        auto wait = [this](int ms) { return Wait(ms); };
        int found = 0;
        uint8_t result = 13;
        if (Wait(kReNetworkWaitMs))
            result = RunCombo(count + 1, found, list, wait);
        if (result == 12) {
            // An address bound to a test gets three probes before it counts as lost.
            list = ProbeNodes(
                candidates, count,
                [&bound](uint8_t a) { return std::find(bound.begin(), bound.end(), a) != bound.end() ? 3 : 1; },
                [this] { return m_bCancel.load(); });
            result = list.size() > 1 ? 0 : 12;
        } else {
            list.resize(size_t(std::max(found, 0)));
        }
        platform::RunOnUiThread([&] {
            if (m_bCancel)
                FinishCancelled();
            else
                FinishReNetwork(result, list);
        });
    });
}

// Updates the table in place, so documents stay bound to their boxes. A failure closes the link
// and leaves the rows untouched.
void CNetworking::FinishReNetwork(int result, const std::vector<NodeStat>& nodes) {
    CloseProgress();
    if (result != 0) {
        if (result == 11 || result == 12) {
            Box("目前只有0个子节点", "There are only 0 subjoints at present", "警告", "Warning",
                MB_ICONINFORMATION);
        } else {
            Box(QString("cuowuqq:%1").arg(result), QString("cuowuqq:%1").arg(result), "警告", "Warning",
                MB_ICONINFORMATION);
        }
        boxio::NodeIOLock lock;
        NetClose(1);
        g_bNetworked = 0;
        return;
    }
    qDebug() << "0K";
    std::vector<DocAddrInfo>& table = theApp.m_NodeTable;
    // Runs parallel to the table and must grow with it, as the sweep below looks rows up by index.
    std::vector<bool> matched(table.size(), false);
    for (size_t i = 1; i < nodes.size(); ++i) {
        const NodeStat& ns = nodes[i];
        // By device ID when the box has one in the table, otherwise by address.
        auto it = table.end();
        // ID 0 means unknown and would match the first row without an ID, so such a box goes by
        // address.
        if (ns.m_nDeviceId != 0)
            it = std::find_if(table.begin(), table.end(),
                              [&](const DocAddrInfo& d) { return d.m_nDeviceId == ns.m_nDeviceId; });
        if (it == table.end())
            it = std::find_if(table.begin(), table.end(),
                              [&](const DocAddrInfo& d) { return d.m_nAddr == ns.m_nAddr; });
        // A row is taken once; a second box that leads to it gets a row of its own. A box with a
        // known ID that moved from 0x05 to 0x07 keeps its row, and its document then sends to
        // 0x07.
        if (it != table.end() && !matched[size_t(it - table.begin())]) {
            it->m_nAddr = ns.m_nAddr;
            it->m_nNodeType = ns.m_nStatus;
            if (it->m_pDoc)
                it->m_pDoc->m_nNodeAddr = uint8_t(ns.m_nAddr);
            matched[size_t(it - table.begin())] = true;
        } else {
            table.push_back(DocAddrInfo{ns.m_nAddr, ns.m_nDeviceId, ns.m_nStatus, nullptr});
            // Marked as matched, or the sweep would erase the new row.
            matched.push_back(true);
        }
    }
    // Runs backwards, so erasing a row does not shift those still to be checked; three rows are
    // visited as 2, 1, 0.
    for (size_t i = table.size(); i-- > 0;) {
        if (matched[i])
            continue;
        if (CQEL_VZIVDoc* doc = table[i].m_pDoc) {
            const QString project = QString::fromStdString(doc->m_InitSetDlg.m_strProjectName);
            // Set before the message, so the test is already stopped while it is open.
            // m_bStopThread also makes Attempts give up before its next try, without an alarm.
            doc->m_nNodeAddr = 0;
            doc->m_bStopThread = 1;
            doc->m_bTestEnded = 1;
            Box(QString("实验:%1对应节点已经丢失,该实验停止!").arg(project),
                QString("Test:%1 corresponding joint has been lost, the test stopped!").arg(project), "警告",
                "Warning", MB_ICONINFORMATION);
        }
        table.erase(table.begin() + long(i));
    }
    const long found = long(nodes.size()) - 1;
    Box(QString("重新组网成功,共获取了%1个子节点").arg(found),
        QString("Re-connect network successful! Obtained %1 subjoints").arg(found), "重新组网信息",
        "Re-connect network information", MB_ICONINFORMATION);
    g_bNetworked = 1;
}

namespace execution {
namespace {
std::unique_ptr<CNetworking>& Instance() {
    static std::unique_ptr<CNetworking> instance;
    return instance;
}
} // namespace

CNetworking* Networking() {
    return Instance().get();
}

// Needs the main frame to exist, or the commands get no target. The frame is given a bare pointer;
// Instance keeps the ownership.
void InstallIntoProgram() {
    Instance() = std::make_unique<CNetworking>(platform::paths::ProgramDir() + "Config.ini");
    if (CMainFrame* frame = theApp.GetMainFrame())
        frame->AddCommandTarget(Instance().get());
    // The link's thread ends before the program does.
    if (auto* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, [] {
            // The worker must be done before the port closes, or it could still be in the middle
            // of an exchange.
            if (CNetworking* networking = Networking(); networking && networking->IsBusy()) {
                networking->Cancel();
                networking->WaitIdle();
            }
            boxio::NodeIOLock lock;
            NetClose(1);
        });
    CQEL_VZIVDoc::GetHooks().connectDataBox = [](CQEL_VZIVDoc& doc) { return doc.ConnectDataBox(); };
    runctl::InstallIntoFrame();
    recovery::InstallIntoFrame();
    // Together with the source set next, this makes g_nSendType the shared value: the document
    // hook writes it and the setup side reads it.
    CQEL_VZIVDoc::GetHooks().sendTypeChanged = [](int sendType) { g_nSendType = sendType; };
    setupui::SetSendTypeSource([] { return g_nSendType.load(); });
}

void InstallForDocuments() {
    runctl::InstallForDocuments();
    recovery::InstallForDocuments();
}
} // namespace execution
