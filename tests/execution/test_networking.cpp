// Networking of the data boxes on simulated boxes: finding them, filling and merging the node
// table, the messages and the menu enabling.
#include "boxfixture.h"
#include "execution/networking.h"
#include "platform/ui/command.h"
#include "scripted.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using Bytes = std::vector<uint8_t>;

namespace {
// Sends the command's update through the same routing a menu uses and returns the state left in
// ui. A command that no handler touches therefore reports the initial state of the test object.
bool Enabled(CNetworking& net, unsigned id) {
    platform::CTestCmdUI ui(id);
    net.OnCmdMsg(id, &ui);
    return ui.m_bEnabled;
}

bool FileNewEnabled() {
    platform::CTestCmdUI ui(57600);
    theApp.OnUpdateFileNew(&ui);
    return ui.m_bEnabled;
}
} // namespace

class NetworkingTest : public BoxTest {
protected:
    void SetUp() override {
        BoxTest::SetUp();
        // The library starts closed, so a port found open later was opened by the command under
        // test. The second box, at 1A, joins the one at 05.
        NetClose(1);
        net->Add(0x1A);
        g_bNetworked = 0;
        theApp.m_NodeTable.clear();
        // The one listed port has the path that Make writes as Port=, so the dialog can be
        // accepted without choosing a port.
        netui::SetPortLister([] {
            platform::SerialPortInfo p;
            p.strPath = "/dev/ttySIM0";
            p.strName = "ttySIM0";
            p.strDisplayName = "ttySIM0 (simulated radio)";
            return QList<platform::SerialPortInfo>{p};
        });
    }
    void TearDown() override {
        // A command returns while its work is still going on. That work has to end before the
        // object is destroyed and the global table cleared. The pointer is null when a test has
        // not reached Make.
        if (networking)
            networking->WaitIdle();
        networking.reset();
        netui::SetPortLister(nullptr);
        theApp.m_NodeTable.clear();
        g_bNetworked = 0;
        BoxTest::TearDown();
    }
    // Writes a fresh Config.ini and builds the object from it. With null nodes the Nodes line is
    // left out altogether, which is not the same as an empty list. The file is closed first so
    // that its contents are on disk when the constructor gets the path.
    void Make(const char* nodes) {
        QFile f(dir.filePath("Config.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[NetWordInfo]\r\nPoint=2\r\nLimitTime=5\r\nPort=/dev/ttySIM0\r\n");
        if (nodes)
            f.write(QByteArray("Nodes=") + nodes + "\r\n");
        f.close();
        networking = std::make_unique<CNetworking>(dir.filePath("Config.ini").toStdString());
    }
    // Picks the probes out of the frames sent, by their second byte 0x45, in sending order. Frames
    // must have at least two bytes.
    std::vector<Bytes> Probes() const {
        std::vector<Bytes> out;
        for (const Bytes& f : net->m_frames)
            if (f[1] == 0x45)
                out.push_back(f);
        return out;
    }

    QTemporaryDir dir;
    std::unique_ptr<CNetworking> networking;
};

TEST_F(NetworkingTest, WirelessNetworkingProbesTheConfiguredBoxes) {
    // Two of the four entries are usable: zz is not hexadecimal and 1FF does not fit one address
    // byte, so neither is probed.
    Make("05:1A2B3C4D, 1A, zz, 1FF");
    EXPECT_TRUE(Enabled(*networking, 32880));
    EXPECT_FALSE(Enabled(*networking, 32884));
    EXPECT_FALSE(FileNewEnabled());
    ScriptedUi ui;
    // Answers are queued before the command runs, in the order the windows appear: the dialog
    // first, then the closing message.
    ui.Dialog(IDOK);
    ui.Box(IDOK);
    networking->OnNetWireless();
    ASSERT_TRUE(networking->WaitIdle());
    // The byte before 16 is the sum of the three before it: 45 + 05 + 00 = 4A, and 45 + 1A + 00 =
    // 5F.
    EXPECT_EQ(Probes(), (std::vector<Bytes>{Hex("10 45 05 00 4A 16"), Hex("10 45 1A 00 5F 16")}));
    ASSERT_EQ(theApp.m_NodeTable.size(), 2u);
    EXPECT_EQ(theApp.m_NodeTable[0].m_nAddr, 0x05);
    EXPECT_EQ(uint32_t(theApp.m_NodeTable[0].m_nDeviceId), 0x1A2B3C4Du);
    EXPECT_EQ(theApp.m_NodeTable[1].m_nAddr, 0x1A);
    // An entry without a colon part names no device ID, so its node is stored with 0.
    EXPECT_EQ(theApp.m_NodeTable[1].m_nDeviceId, 0);
    EXPECT_EQ(ui.Texts(), QStringList{"组网成功,共获取了2个子节点"});
    EXPECT_EQ(g_bNetworked.load(), 1);
    EXPECT_TRUE(FileNewEnabled());
    EXPECT_TRUE(NetIsOpen());
    EXPECT_FALSE(Enabled(*networking, 32880));
    EXPECT_TRUE(Enabled(*networking, 32884));
    EXPECT_TRUE(Enabled(*networking, 32886));
}

TEST_F(NetworkingTest, ProbingStopsAfterTheTickedNodeCount) {
    // The boxes answer at 05 and 1A, so 30 and 31 stay silent. Finding 05 fills the count of one,
    // and 1A is never probed although a box is there.
    Make("30, 31, 05, 1A");
    ScriptedUi ui;
    ui.Dialog([](CDialog& dlg) {
        dlg.GetDlgItem(1035)->Click();
        dlg.GetDlgItem(1161)->SetCurSel(0); // "1"
        dlg.SendNotify(IDOK, BN_CLICKED);
    });
    ui.Box(IDOK);
    networking->OnNetWireless();
    ASSERT_TRUE(networking->WaitIdle());
    EXPECT_EQ(Probes(), (std::vector<Bytes>{Hex("10 45 30 00 75 16"), Hex("10 45 31 00 76 16"),
                                            Hex("10 45 05 00 4A 16")}));
    ASSERT_EQ(theApp.m_NodeTable.size(), 1u);
    EXPECT_EQ(ui.Texts(), QStringList{"组网成功,共获取了1个子节点"});
    // 1 + 1 nodes: no 20-second wait; two silent addresses, then the box.
    EXPECT_EQ(Elapsed(), 1000 + 2 * 1100 + 500 + 1500);
}

TEST_F(NetworkingTest, WiredBoxAndNoBoxAtAll) {
    Make("05");
    ScriptedUi ui;
    ui.Dialog(IDOK);
    ui.Box(IDOK);
    networking->OnWiredSingle();
    ASSERT_TRUE(networking->WaitIdle());
    EXPECT_EQ(ui.Texts(), QStringList{"有线连接正常"});
    EXPECT_EQ(theApp.m_bWired, 1);
    EXPECT_FALSE(Enabled(*networking, 32884)) << "re-networking is for the wireless network";

    // Nothing named in Config.ini: no address is probed, and both commands end with the message
    // of none found after their own waits (wireless 20 s, then the combo's second), the library
    // closed, File New off. A silent configured box costs one probe.
    struct Case {
        const char* nodes;
        bool wired;
        qint64 elapsedMs;
        size_t probes;
    } cases[] = {{nullptr, true, 1000, 0}, {nullptr, false, 20000 + 1000, 0}, {"05", true, 1000 + 1100, 1}};
    // With both boxes silent, the third case names an address that exists but gets no answer: 1000
    // + 1100 = 2100 ms and one probe.
    for (auto& b : net->m_boxes)
        b->SetFault(boxsim::kSilence, true);
    for (const Case& c : cases) {
        // SetUp ran once for the whole test, so each case resets the shared state itself. Without
        // clearing m_frames, Probes would count those of earlier cases.
        NetClose(1);
        g_bNetworked = 0;
        theApp.m_NodeTable.clear();
        net->m_frames.clear();
        Make(c.nodes);
        ui.Dialog(IDOK);
        ui.Box(IDOK);
        const qint64 start = Elapsed();
        c.wired ? networking->OnWiredSingle() : networking->OnNetWireless();
        ASSERT_TRUE(networking->WaitIdle());
        // ScriptedUi gathers the texts of the whole test, so the last one belongs to this case.
        EXPECT_EQ(ui.Texts().last(), "目前只有0个子节点") << c.wired;
        EXPECT_EQ(Elapsed() - start, c.elapsedMs) << c.wired;
        EXPECT_EQ(Probes().size(), c.probes) << c.wired;
        EXPECT_FALSE(NetIsOpen());
        EXPECT_EQ(g_bNetworked.load(), 0);
        EXPECT_FALSE(FileNewEnabled());
    }
}

TEST_F(NetworkingTest, DialogRefusesAnEmptyPortAndCancelTouchesNothing) {
    Make("05");
    netui::SetPortLister([] { return QList<platform::SerialPortInfo>{}; });
    ScriptedUi ui;
    // One dialog session covers both clicks. The refusal shows its message while the dialog is
    // open, which is why the answer to it is queued before the command starts.
    ui.Dialog([](CDialog& dlg) {
        dlg.GetDlgItem(1011)->SetWindowText(""); // the port of Config.ini is wiped out
        dlg.SendNotify(IDOK, BN_CLICKED);         // refused: stays open
        dlg.SendNotify(IDCANCEL, BN_CLICKED);
    });
    ui.Box(IDOK);
    networking->OnNetWireless();
    // Asked without WaitIdle first, so it shows that cancelling started no work, not that the work
    // has ended.
    EXPECT_FALSE(networking->IsBusy());
    EXPECT_EQ(ui.Texts(), QStringList{"请输入串口号"});
    EXPECT_FALSE(NetIsOpen());
}

TEST_F(NetworkingTest, ReNetworkingMergesByAddressWhenTheBoxesHaveNoId) {
    Make("05, 1A, 1B");
    ScriptedUi ui;
    ui.Dialog(IDOK);
    ui.Box(IDOK);
    networking->OnNetWireless();
    ASSERT_TRUE(networking->WaitIdle());
    ASSERT_EQ(theApp.m_NodeTable.size(), 2u);
    // The box moves from 1A to 1B, which was silent in the first round. As it has no ID, nothing
    // links the two addresses: 1A drops out, 1B comes in and the table stays at two.
    net->Find(0x1A)->m_addr = 0x1B;

    // Re-networking asks for confirmation before its dialog, so a Yes comes first in the queue.
    ui.Box(IDYES);
    ui.Dialog(IDOK);
    ui.Box(IDOK);
    networking->OnReNetwork();
    ASSERT_TRUE(networking->WaitIdle());
    ASSERT_EQ(theApp.m_NodeTable.size(), 2u);
    EXPECT_EQ(theApp.m_NodeTable[0].m_nAddr, 0x05);
    EXPECT_EQ(theApp.m_NodeTable[1].m_nAddr, 0x1B);
    EXPECT_EQ(ui.Texts().last(), "重新组网成功,共获取了2个子节点");
    EXPECT_EQ(g_bNetworked.load(), 1);
}

TEST_F(NetworkingTest, ReNetworkingRefusedWhileATestRunsAndLostBoxStopsItsTest) {
    Make("05,1A");
    // The table is filled by hand to tie the document to 05, while 1A has no document. Losing 05
    // therefore affects a test and losing 1A would not.
    theApp.m_NodeTable = {DocAddrInfo{0x05, 0, 0, &doc}, DocAddrInfo{0x1A, 0, 0, nullptr}};
    g_bNetworked = 1;
    NetOpen("sim", 4800, 0, 8, 1);
    doc.m_bRunning = 1;
    ScriptedUi ui;
    ui.Box(IDOK);
    networking->OnReNetwork();
    EXPECT_EQ(ui.Texts(), QStringList{"有实验正在进行,请等待实验结束再进行该操作!"});

    doc.m_bRunning = 0;
    doc.m_InitSetDlg.m_strProjectName = "P7";
    net->Find(0x05)->SetFault(boxsim::kSilence, true);
    // Four windows follow: the confirmation, the dialog, the lost-node message and the result.
    ui.Box(IDYES);
    ui.Dialog(IDOK);
    ui.Box(IDOK);
    ui.Box(IDOK);
    networking->OnReNetwork();
    ASSERT_TRUE(networking->WaitIdle());
    // Skips the refusal from the first attempt and the confirmation of the second.
    EXPECT_EQ(ui.Texts().mid(2),
              (QStringList{"实验:P7对应节点已经丢失,该实验停止!", "重新组网成功,共获取了1个子节点"}));
    EXPECT_EQ(doc.m_nNodeAddr, 0);
    EXPECT_EQ(doc.m_bStopThread, 1);
    // The bound address took three probes before it counted as lost.
    EXPECT_EQ(std::count(net->m_frames.begin(), net->m_frames.end(), Hex("10 45 05 00 4A 16")), 3);
    ASSERT_EQ(theApp.m_NodeTable.size(), 1u);
    EXPECT_EQ(theApp.m_NodeTable[0].m_nAddr, 0x1A);
}

TEST(NodeCandidates, EntriesParseOrAreSkipped) {
    // Spaces and lower case are accepted. Skipped are G1 (not hexadecimal), 00 and FF (not usable
    // as addresses), 123 (too long), the entry with a nine-digit ID, and the blank one.
    const auto c = ParseNodeCandidates("05:1A2B3C4D, 1a ,G1,00,FF,123,7:123456789,  ,0E:00000001");
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].m_nAddr, 0x05);
    EXPECT_EQ(c[0].m_nDeviceId, 0x1A2B3C4Du);
    EXPECT_EQ(c[1].m_nAddr, 0x1A);
    EXPECT_EQ(c[2].m_nAddr, 0x0E);
    EXPECT_EQ(c[2].m_nDeviceId, 1u);
}
