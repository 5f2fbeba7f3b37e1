#pragma once
// Networking of the data boxes: the commands of the "网络" menu, finding the boxes and filling the
// application's node table. The frame routes the commands to the one CNetworking object.
//
// The library's combo networking is not available on a direct link (it always ends with 12), so
// the boxes are found by probing the candidates of key Nodes of Config.ini [NetWordInfo] ("AA" or
// "AA:IIIIIIII", hexadecimal, comma-separated). Without candidates nothing is probed: a sweep of
// every address would keep a port with nothing on it busy for minutes.
#include "execution/connnetdlg.h"
#include "execution/nodenet.h"
#include "platform/ui/command.h"

#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

struct ProbeCandidate {
    uint8_t m_nAddr = 0;
    uint32_t m_nDeviceId = 0;
};

// Candidates of the Nodes text in order; entries that do not parse are skipped (with a trace).
std::vector<ProbeCandidate> ParseNodeCandidates(const QString& text);
// One probe of address `addr`: the detection command, its acknowledgement and the status reply
// from that address. No alarm, no message; takes g_csNodeIO for this address only.
bool ProbeNode(uint8_t addr);
// Probes the candidates in order until `wanted` boxes answered. `attempts` gives the probes an
// address may take (1 unless told); `cancelled` ends the probing before the next probe. The list
// starts with the master entry {0, 0x43000000, 0}.
std::vector<NodeStat> ProbeNodes(const std::vector<ProbeCandidate>& candidates, int wanted,
                                 const std::function<int(uint8_t)>& attempts = {},
                                 const std::function<bool()>& cancelled = {});

class CNetworking : public platform::CCmdTarget {
public:
    explicit CNetworking(const std::string& configPath);
    ~CNetworking() override;

    void OnNetWireless();
    void OnWiredSingle();
    void OnReNetwork();
    void OnDeleteNode() {}
    void OnUpdateNetworkStart(platform::CCmdUI* pCmdUI);
    void OnUpdateReNetwork(platform::CCmdUI* pCmdUI);
    void StartNetwork();

    // True while a networking runs on its worker.
    bool IsBusy() const { return m_bBusy.load(); }
    // Processes events until the running networking has finished (tests; real-time limit).
    bool WaitIdle(int timeoutMs = 60000);
    // Ends a running networking at its next probe or wait, without its message, and closes the
    // library (the program is quitting).
    void Cancel();

    // The networking dialog, its values first read from the configuration file when a
    // networking command first asks for it.
    CConnNetDlg& ConnNetDlg();

    DECLARE_COMMAND_MAP()

private:
    void RunWorker(std::function<void()> work);
    // Sleeps `ms` on the program clock in short steps; false when cancelled meanwhile.
    bool Wait(int ms);
    void ShowProgress();
    void CloseProgress();
    void FinishStart(int result, const std::vector<NodeStat>& nodes);
    void FinishCancelled();
    void FinishReNetwork(int result, const std::vector<NodeStat>& nodes);

    std::thread m_worker;
    std::atomic<bool> m_bBusy{false};
    std::atomic<bool> m_bCancel{false};
    QString m_strWiredPort;
    std::unique_ptr<CprogressDlg> m_pProgress;
    std::string m_strConfigPath;
    std::unique_ptr<CConnNetDlg> m_pConnNetDlg;
};

namespace execution {
// Installs the field-network parts into the program: the networking commands on the main frame,
// the binding of new documents, the send type of the loading scheme, the recovery of a project,
// and the run's command on the main frame.
void InstallIntoProgram();
// The run's and the recovery's parts that serve documents (see runctl::InstallForDocuments and
// recovery::InstallForDocuments): before the first document opens.
void InstallForDocuments();
CNetworking* Networking();
} // namespace execution
