#pragma once
// The two notifications a running test sends to the view of its document: an alarm kind (lights
// a lamp) and a sensor status (ends up in the main frame's status bar). Both are delivered on the
// UI thread by a queued call; the view installs the receivers. A notification that finds no
// receiver, or a document without a view, goes to a sink.
#include "shell/sensormsg.h"

#include <QtGlobal>
#include <functional>
#include <string>
#include <vector>

class CQEL_VZIVDoc;

inline constexpr int WM_TEST_ALARM = 0x0400 + 1020;

namespace testalarm {
inline constexpr int kAlarmSettlementMultiple = 0;
inline constexpr int kAlarmUnevenSettlement = 1;
inline constexpr int kAlarmLoadTime = 2;
inline constexpr int kAlarmNode = 3;
inline constexpr int kAlarmGprs = 4;

// Receivers on the UI thread; false when the document has no view (the sink takes it then). The
// status receiver owns the record when it returns true.
using AlarmReceiver = std::function<bool(CQEL_VZIVDoc* doc, int kind)>;
using StatusReceiver = std::function<bool(CQEL_VZIVDoc* doc, SensorMsg_Struct* msg, int gauge)>;
void SetAlarmReceiver(AlarmReceiver receiver);
void SetStatusReceiver(StatusReceiver receiver);

// What reached the sink, oldest first.
struct Posted {
    const CQEL_VZIVDoc* doc = nullptr;
    bool alarm = true;
    int kind = 0;  // alarm kind, or sensor status
    int gauge = 0; // channel index + 1 (sensor status)
    std::string pileNo;
    qint64 tickMs = 0; // the clock's tick when it was posted (on the posting thread)
};
std::vector<Posted> TakeSink();
} // namespace testalarm
