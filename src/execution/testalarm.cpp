/*
 * Carries alarms and sensor states from a test to receivers on the application's thread. Each post
 * is packed into a closure and queued; when it runs it calls the receiver, or stores a record in
 * the sink that TakeSink empties.
 */
#include "execution/testalarm.h"

#include "document/qel_vzivdoc.h"
#include "platform/core/clock.h"
#include "shell/qel_vzivapp.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <mutex>

namespace testalarm {
namespace {
std::mutex g_lock;
AlarmReceiver g_alarmReceiver;
StatusReceiver g_statusReceiver;
std::vector<Posted> g_sink;

// Queues even when called on the UI thread. Without an application object the closure runs at once
// on the caller's thread.
void Deliver(std::function<void()> fn) {
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
    else
        fn();
}
} // namespace

void SetAlarmReceiver(AlarmReceiver receiver) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_alarmReceiver = std::move(receiver);
}

void SetStatusReceiver(StatusReceiver receiver) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_statusReceiver = std::move(receiver);
}

std::vector<Posted> TakeSink() {
    std::lock_guard<std::mutex> guard(g_lock);
    std::vector<Posted> taken;
    taken.swap(g_sink);
    return taken;
}
} // namespace testalarm

void CQEL_VZIVDoc::PostAlarm(int kind) {
    // Kinds outside the busy array are dropped before it is indexed.
    if (kind < 0 || kind >= int(sizeof theApp.m_bAlarmBusy) || theApp.m_bAlarmBusy[kind])
        return; // that lamp is still blinking
    // Read before queueing, so a busy UI thread does not shift the time.
    const qint64 tick = platform::CurrentClock().TickMs();
    testalarm::Deliver([this, kind, tick] {
        // Copied under the lock but called outside it, so a receiver may use the functions above
        // without a deadlock.
        testalarm::AlarmReceiver receiver;
        {
            std::lock_guard<std::mutex> guard(testalarm::g_lock);
            receiver = testalarm::g_alarmReceiver;
        }
        if (receiver && receiver(this, kind))
            return;
        std::lock_guard<std::mutex> guard(testalarm::g_lock);
        testalarm::g_sink.push_back({this, true, kind, 0, {}, tick});
    });
}

void CQEL_VZIVDoc::PostSensorStatus(int status, int channel) {
    // Belongs to the closure until a receiver returns true; otherwise the sink copies its fields
    // and it is deleted there.
    auto* msg = new SensorMsg_Struct{m_InitSetDlg.m_strPileNo, status};
    // Counted from one: channel 0 is gauge 1.
    const int gauge = channel + 1;
    testalarm::Deliver([this, msg, gauge] {
        testalarm::StatusReceiver receiver;
        {
            std::lock_guard<std::mutex> guard(testalarm::g_lock);
            receiver = testalarm::g_statusReceiver;
        }
        if (receiver && receiver(this, msg, gauge))
            return;
        std::lock_guard<std::mutex> guard(testalarm::g_lock);
        testalarm::g_sink.push_back({this, false, msg->m_nStatus, gauge, msg->m_strPileNo});
        delete msg;
    });
}
