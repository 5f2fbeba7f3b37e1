/*
 * Sends the due packets of the open documents from a background thread. Each walk takes a list of
 * serial numbers and handles the documents in turn: a packet is built inside the document source,
 * exchanged outside it, and its result is recorded in a second visit, because the document may
 * have closed in between. Replies also drive the status bar, where a refusal stays until the same
 * step succeeds and a failed link until a reply arrives. The mutex guards that bookkeeping and the
 * suspend flag, and is released before the hooks are called.
 */
#include "upload/gprssender.h"

#include "document/qel_vzivdoc.h"
#include "platform/core/clock.h"
#include "platform/core/text.h"
#include "platform/core/uithread.h"
#include "shell/multidoctemplate.h"
#include "shell/qel_vzivapp.h"
#include "upload/gprshooks.h"
#include "upload/gprspacket.h"
#include "upload/gprsprogress.h"

#include <QCoreApplication>
#include <algorithm>
#include <exception>

namespace gprs {

namespace {

const char* Tr(const char* zh, const char* en) {
    return theApp.IsEnglish() ? en : zh;
}

// Reaches the documents by running each request on the UI thread and waiting for its result.
// Document pointers stay inside the request; serial numbers are what the sender keeps.
class AppDocuments : public DocumentSource {
public:
    std::vector<int> Serials() override {
        return platform::RunOnUiThread([] {
            std::vector<int> serials;
            if (theApp.m_pDocTemplate)
                for (CQEL_VZIVDoc* doc : theApp.m_pDocTemplate->GetDocuments())
                    serials.push_back(doc->m_nDocSerial);
            return serials;
        });
    }
    // The UI thread is busy while fn runs, so fn must be short and must not wait or exchange
    // packets. When false is returned, fn has not run.
    bool With(int serial, const std::function<void(CQEL_VZIVDoc&)>& fn) override {
        return platform::RunOnUiThread([&] {
            if (!theApp.m_pDocTemplate)
                return false;
            for (CQEL_VZIVDoc* doc : theApp.m_pDocTemplate->GetDocuments()) {
                if (doc->m_nDocSerial == serial) {
                    fn(*doc);
                    return true;
                }
            }
            return false;
        });
    }
};

// The count is a snapshot: the lock is released on return.
int RowCount(const CQEL_VZIVDoc& doc) {
    auto lock = doc.m_TestData.Lock();
    return static_cast<int>(doc.m_TestData.m_vData.size());
}

std::string RowTime(const CQEL_VZIVDoc& doc, int row) {
    auto lock = doc.m_TestData.Lock();
    const auto& rows = doc.m_TestData.m_vData;
    return row >= 0 && row < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(row)].m_strTime
                                                           : std::string();
}

} // namespace

std::shared_ptr<DocumentSource> ApplicationDocuments() {
    return std::make_shared<AppDocuments>();
}

CGprsSender::CGprsSender(std::shared_ptr<DocumentSource> source) : m_source(std::move(source)) {}

void CGprsSender::Run() {
    while (!m_bStop)
        Walk();
}

// The serials are a snapshot too. A document closed during the walk is skipped when its step fails
// to find it, and one opened meanwhile waits for the next walk.
bool CGprsSender::Walk() {
    const std::vector<int> serials = m_source->Serials();
    // Comes before the test for an empty list, so that the refusals of the last document leave the
    // status bar when it closes.
    ForgetClosed(serials);
    if (serials.empty())
        return Pause(kPauseNoDocumentMs);
    for (int serial : serials) {
        if (m_bStop)
            return false;
        StepDocument(serial);
    }
    return !m_bStop;
}

// Sleeps in slices of at most 250 ms so that Stop is noticed soon: 600 ms is slept as 250, 250 and
// 100.
bool CGprsSender::Pause(qint64 ms) {
    platform::Clock& clock = platform::CurrentClock();
    while (ms > 0 && !m_bStop) {
        const qint64 slice = std::min<qint64>(ms, 250);
        clock.SleepMs(slice);
        ms -= slice;
    }
    return !m_bStop;
}

int CGprsSender::Exchange(const std::vector<uint8_t>& packet, bool bReply) {
    return theApp.SendGprsPacket(packet.data(), static_cast<int>(packet.size()), bReply);
}

// The set remembers each pair of document and cause, so a fault that repeats on every walk is
// shown once until its entry is erased. The hook runs after the lock is released.
bool CGprsSender::Report(int serial, const std::string& cause, const std::string& text) {
    {
        std::lock_guard lock(m_mutex);
        if (!m_reported.insert({serial, cause}).second)
            return false;
    }
    if (auto& status = GetHooks().statusText)
        status(text);
    return true;
}

// The cause holds step and status, such as "packet status9": a repeat of the same status is
// silent, a different one is shown and recorded as well.
void CGprsSender::Refused(int serial, const std::string& step, int status) {
    const std::string cause = step + " status" + std::to_string(status);
    const std::string text = platform::text::Format(Tr("不应该,返回结果为%d", "Wrong, the return result is %d"), status);
    if (!Report(serial, cause, text))
        return;
    std::lock_guard lock(m_mutex);
    m_refusals.push_back({serial, step, cause, text});
}

// Ends the refusals of one step of one document. Their causes are erased from m_reported too, so
// that the same refusal would be shown again later.
void CGprsSender::Accepted(int serial, const std::string& step) {
    std::vector<std::string> cleared;
    {
        std::lock_guard lock(m_mutex);
        std::vector<Refusal> kept;
        std::vector<std::string> gone;
        for (Refusal& r : m_refusals) {
            if (r.serial == serial && r.step == step) {
                m_reported.erase({serial, r.cause});
                gone.push_back(r.text);
            } else {
                kept.push_back(std::move(r));
            }
        }
        // The list must be replaced before the search below, which should see just the refusals
        // that remain. If documents 1 and 2 were both refused with status 3, they share one text:
        // accepting 1 leaves it standing, accepting 2 then clears it.
        m_refusals = std::move(kept);
        // A text another document's refusal still stands for stays.
        for (const std::string& text : gone)
            if (std::none_of(m_refusals.begin(), m_refusals.end(), [&](const Refusal& r) { return r.text == text; }) &&
                std::find(cleared.begin(), cleared.end(), text) == cleared.end())
                cleared.push_back(text);
    }
    if (auto& clear = GetHooks().clearStatusText)
        for (const std::string& text : cleared)
            clear(text);
}

// The closed ones are gathered under the lock and handled after it, because Accepted locks the
// same mutex, which is not recursive. A pair listed twice does no harm, as the second call finds
// nothing.
void CGprsSender::ForgetClosed(const std::vector<int>& open) {
    std::vector<std::pair<int, std::string>> closed;
    {
        std::lock_guard lock(m_mutex);
        for (const Refusal& r : m_refusals)
            if (std::find(open.begin(), open.end(), r.serial) == open.end())
                closed.emplace_back(r.serial, r.step);
    }
    for (const auto& [serial, step] : closed)
        Accepted(serial, step);
}

void CGprsSender::LinkWorks() {
    std::string shown;
    {
        std::lock_guard lock(m_mutex);
        // Swapping takes the text and empties the member in one step, so it is cleared from the
        // status bar once.
        shown.swap(m_strLinkFailure);
    }
    if (shown.empty())
        return;
    if (auto& clear = GetHooks().clearStatusText)
        clear(shown);
}

// Called on the send thread, which it blocks. With onSuspend set it returns at once and leaves the
// sender marked as suspended.
void CGprsSender::Suspend() {
    {
        std::lock_guard lock(m_mutex);
        m_bSuspended = true;
        theApp.m_bGprsSuspended = 1;
    }
    if (onSuspend) {
        onSuspend();
        return;
    }
    std::unique_lock lock(m_mutex);
    // The condition is tested before sleeping, so a Resume or Stop that came just before is not
    // missed, and a spurious wake-up goes back to waiting.
    m_cv.wait(lock, [this] { return !m_bSuspended || m_bStop; });
}

void CGprsSender::Resume() {
    std::lock_guard lock(m_mutex);
    m_bSuspended = false;
    m_cv.notify_all();
}

// The flag is atomic because Walk and Pause read it without the lock. It is still set under the
// lock, or a waiting Suspend could test its condition just before the change and sleep through the
// notification.
void CGprsSender::Stop() {
    std::lock_guard lock(m_mutex);
    m_bStop = true;
    m_cv.notify_all();
}

bool CGprsSender::IsSuspended() const {
    std::lock_guard lock(m_mutex);
    return m_bSuspended;
}

// A position moves after the server has accepted the packet, so a failed or refused exchange
// leaves it where it was. A document that closes before a packet is built ends the step with true,
// and the walk simply goes on.
bool CGprsSender::StepDocument(int serial) {
    theApp.m_bGprsSuspended = 0;
    // On a failed exchange: the document's GPRS alarm, a word on the status bar, and the
    // thread waits for the resume command. The rest of the document's step is skipped.
    auto failed = [&] {
        // If the document has closed, the alarm is skipped but the thread is suspended all the
        // same.
        m_source->With(serial, [](CQEL_VZIVDoc& doc) {
            if (auto& alarm = GetHooks().postAlarm)
                alarm(doc, 4);
        });
        const std::string text =
            Tr("请检查服务器以及通信模块,然后点击GPRS设置菜单下的恢复传输菜单!",
               "Please check the server and communication module, and then click the recovery transfer menu "
               "under the GPRS settings menu!");
        Report(serial, "suspend", text);
        {
            std::lock_guard lock(m_mutex);
            // The entry is erased at once, so that the next failure shows its text again; the
            // stored copy lets LinkWorks remove it later.
            m_reported.erase({serial, "suspend"});
            m_strLinkFailure = text;
        }
        Suspend();
        return false;
    };
    // Shown once per document and k, where k is the packet kind or 5 for a log entry.
    auto packError = [&](int k) {
        Report(serial, "pack" + std::to_string(k),
               platform::text::Format(Tr("装包错误%d", "Packing error %d"), k));
    };

    try {
        // ---- Packet step ----
        int kind = 0, row = -1;
        std::string rowTime;
        std::vector<uint8_t> packet;
        bool built = true;
        // Everything needed after the visit is copied out: kind, row, its time and the packet
        // bytes.
        if (!m_source->With(serial, [&](CQEL_VZIVDoc& doc) {
                kind = theApp.GetGprsPacketKind(&doc);
                if (kind == 0)
                    return;
                const std::string& user = doc.m_GPRSRegister.m_strUserName;
                const std::string& equip = doc.m_GPRSRegister.m_strEquipmentNo;
                const int rows = RowCount(doc);
                // Stays -1 for a kind without a case, which is then reported as a packing error.
                int n = -1;
                switch (kind) {
                case 1:
                    packet.assign(kStartSize, 0);
                    n = doc.PackGprsStart(packet.data(), user, "001", equip);
                    break;
                case 2:
                    row = rows - 1;
                    packet.assign(kReadingSize, 0);
                    n = doc.PackGprsReading(row, 2, packet.data(), user, "001", equip);
                    break;
                case 3:
                    // While the test runs, the newest row is not yet complete and is left out: ten
                    // rows give a limit of 9, and of 10 once the test has ended.
                    row = NextCompletedRow(&doc, doc.m_bTestEnded ? rows : rows - 1);
                    packet.assign(kReadingSize, 0);
                    n = doc.PackGprsReading(row, 1, packet.data(), user, "001", equip);
                    break;
                case 4:
                    packet.assign(kEndSize, 0);
                    n = doc.PackGprsEnd(1, packet.data(), user, "001", equip);
                    break;
                default:
                    break;
                }
                // Taken together with the packet, so the time recorded later belongs to the row as
                // it was sent. Start and end packets leave row at -1 and get an empty time.
                rowTime = RowTime(doc, row);
                built = n > 0;
                if (built)
                    packet.resize(static_cast<std::size_t>(n));
            }))
            return true; // closed meanwhile
        if (kind != 0 && !built) {
            packError(kind);
        } else if (kind != 0) {
            const int status = Exchange(packet, kind != 2);
            // The whole step ends here, without its pauses and without the log entry.
            if (status == kNoReply)
                return failed();
            if (kind != 2) // a provisional row goes without a reply: it tells nothing of the link
                LinkWorks();
            if (status == kAccepted) {
                if (kind != 2) // the server said nothing of a provisional row
                    Accepted(serial, "packet");
                m_source->With(serial, [&](CQEL_VZIVDoc& doc) {
                    switch (kind) {
                    case 1:
                        // Raises a negative position to 0 but does not wind back one that moved
                        // during the exchange.
                        if (doc.m_nGprsRow < 0)
                            doc.m_nGprsRow = 0;
                        break;
                    case 2:
                        doc.m_strGprsRowTime = rowTime;
                        break;
                    case 3:
                        doc.m_strGprsRowTime = rowTime;
                        // Accepting row 7 makes 8 the next position, unless the document already
                        // stands further on.
                        doc.m_nGprsRow = std::max(doc.m_nGprsRow, row + 1);
                        break;
                    case 4:
                        doc.m_bGprsEndSent = 1;
                        break;
                    default:
                        break;
                    }
                    // a provisional row moves no position the server keeps: no file is written
                    if (doc.m_bLiveTest && kind != 2)
                        RememberProgress(doc);
                });
            } else {
                Refused(serial, "packet", status);
            }
        }
        // The pause is kept even when no packet was due.
        if (!Pause(kPauseAfterPacketMs))
            return false;

        // ---- Log step ----
        int entry = -1;
        packet.clear();
        built = true;
        if (!m_source->With(serial, [&](CQEL_VZIVDoc& doc) {
                if (!theApp.HasGprsLogToSend(&doc))
                    return;
                // Remembers which entry is packed; -1 means that there is none to send.
                entry = doc.m_nGprsLog;
                packet.assign(kLogSize, 0);
                const int n = doc.PackGprsLog(entry, packet.data(), doc.m_GPRSRegister.m_strUserName, "001",
                                              doc.m_GPRSRegister.m_strEquipmentNo);
                built = n > 0;
                if (built)
                    packet.resize(static_cast<std::size_t>(n));
            }))
            return true;
        if (entry >= 0 && !built) {
            packError(5);
        } else if (entry >= 0) {
            const int status = Exchange(packet, true);
            if (status == kNoReply)
                return failed();
            LinkWorks();
            if (status == kAccepted) {
                Accepted(serial, "log");
                m_source->With(serial, [&](CQEL_VZIVDoc& doc) {
                    // Advances if the position is still the one that was sent. Registration may
                    // have set it anew during the exchange, and that value must stand.
                    if (doc.m_nGprsLog == entry)
                        ++doc.m_nGprsLog;
                    if (doc.m_bLiveTest)
                        RememberProgress(doc);
                });
            } else {
                Refused(serial, "log", status);
            }
        }
    } catch (const std::exception&) {
        // A fault while one document was handled ends its step; the walk goes on.
    }
    // Lies outside the try block, so a step that ended in an exception also waits before the next
    // document.
    return Pause(kPauseAfterLogMs);
}

// The thread has to end before m_sender is destroyed, and a QThread must not be destroyed while it
// runs.
CGprsSendThread::~CGprsSendThread() {
    Shutdown();
}

void CGprsSendThread::Shutdown() {
    m_sender.Stop();
    // The sender may itself be waiting for the UI thread inside a document request, so a plain
    // wait here would deadlock. Short waits alternate with event processing, which answers such
    // requests until the thread has ended. A second call finds it finished and returns.
    while (isRunning() && !wait(20))
        QCoreApplication::processEvents();
}

} // namespace gprs
