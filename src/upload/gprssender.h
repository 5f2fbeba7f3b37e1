#pragma once
// The GPRS send thread: walks the open documents, sends each its due packet (start, reading,
// end) and at most one log entry, paced 3 s and 25 s per document; a packet without reply raises
// the document's GPRS alarm and suspends the thread until the resume command.
//
// Documents belong to the UI thread, which may close one at any time. The thread never keeps a
// document across a wait or an exchange: it reaches documents only through a document source,
// which runs a short piece of work on a document that is guaranteed open, and finds them again
// by their serial number.
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CQEL_VZIVDoc;

namespace gprs {

// The first row at or after the document's position that goes up as a completed row (rows
// appended without the scheduled-reading flag are stepped over), at most `nLimit`.
int NextCompletedRow(const CQEL_VZIVDoc* pDoc, int nLimit);

class DocumentSource {
public:
    virtual ~DocumentSource() = default;
    // Serial numbers of the open documents in the template's order.
    virtual std::vector<int> Serials() = 0;
    // Runs `fn` on the document with serial `serial` while it cannot be closed; false when it
    // is no longer open.
    virtual bool With(int serial, const std::function<void(CQEL_VZIVDoc&)>& fn) = 0;
};

// The documents of the application's template, reached on the UI thread.
std::shared_ptr<DocumentSource> ApplicationDocuments();

class CGprsSender {
public:
    static constexpr int kPauseAfterPacketMs = 3000;
    static constexpr int kPauseAfterLogMs = 25000;
    static constexpr int kPauseNoDocumentMs = 1000;

    explicit CGprsSender(std::shared_ptr<DocumentSource> source);

    // Walks forever until Stop.
    void Run();
    // One walk over the documents; false when it ended early (stop).
    bool Walk();
    // The packet step, pause, log step and pause of one document. Returns false when an
    // exchange got no reply (the thread is then suspended) or a stop was asked.
    bool StepDocument(int serial);

    // Suspends after a failed exchange until Resume or Stop.
    void Suspend();
    void Resume();
    void Stop();
    bool IsStopping() const { return m_bStop; }
    bool IsSuspended() const;

    // Waits `ms` of the program clock; returns early (false) on Stop.
    bool Pause(qint64 ms);

    // For a test: what the walk does when an exchange fails (the default suspends and waits).
    std::function<void()> onSuspend;

private:
    // Status text once per document and cause; true when it was shown now.
    bool Report(int serial, const std::string& cause, const std::string& text);
    // The server refused the packet (or the log entry) of a document's step: the refusal is
    // shown until a packet of the same step is accepted.
    void Refused(int serial, const std::string& step, int status);
    void Accepted(int serial, const std::string& step);
    // The refusals of documents that are no longer open leave the status bar.
    void ForgetClosed(const std::vector<int>& open);
    // The server answered a packet: the word of a failed link, shown when the thread suspended
    // itself, is no longer true and leaves the status bar.
    void LinkWorks();
    int Exchange(const std::vector<uint8_t>& packet, bool bReply);

    std::shared_ptr<DocumentSource> m_source;
    std::atomic<bool> m_bStop{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bSuspended = false;
    std::set<std::pair<int, std::string>> m_reported;
    struct Refusal {
        int serial;
        std::string step, cause, text;
    };
    std::vector<Refusal> m_refusals; // refusal texts on the status bar
    std::string m_strLinkFailure; // the failed-link text on the status bar; empty when none
};

// The thread that runs a sender.
class CGprsSendThread : public QThread {
public:
    explicit CGprsSendThread(std::shared_ptr<DocumentSource> source) : m_sender(std::move(source)) {}
    ~CGprsSendThread() override;
    CGprsSender& Sender() { return m_sender; }
    // Asks the thread to end and waits for it, letting the UI thread answer the thread's
    // document requests meanwhile.
    void Shutdown();

protected:
    void run() override { m_sender.Run(); }

private:
    CGprsSender m_sender;
};

} // namespace gprs
