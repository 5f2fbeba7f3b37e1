#pragma once
// The exchange primitives of the data-box transactions and their wait constants.
#include <QString>
#include <cstdint>
#include <functional>

class CQEL_VZIVDoc;

namespace boxio {
// Waits and retries of the transactions, in ms.
inline constexpr int kWaitLong = 1000;
inline constexpr int kWaitPressure = 3000;
inline constexpr int kWaitNoData = 5000;
inline constexpr int kWaitWrong = 2000;
inline constexpr int kWaitShort = 300;
inline constexpr int kWaitDetect = 500;
inline constexpr int kWaitDetectData = 1500;
inline constexpr int kRecvRetries = 8; // retries up to this index: at most 10 receive calls
inline constexpr int kAlarmAfterFailures = 3;
inline constexpr int kAttempts = 3;
inline constexpr int kSendBusyRetries = 5;
inline constexpr int kSendBusyWait = 100;

// Work of other parts of the program that the transactions start.
struct Hooks {
    // Creates the suspended test-control thread of a bound document (the run control).
    std::function<void(CQEL_VZIVDoc&)> createTestThread;
    // The sensor update of the run control at the start of a level.
    std::function<void(CQEL_VZIVDoc&, int load)> setSensors;
    // Refreshes the views of a document.
    std::function<void(CQEL_VZIVDoc&)> updateAllViews;
};
Hooks& GetHooks();

// Whether the test may set its box's pump going (run or unload): not while a pause is under way
// or done, nor once the test has ended. Asked under g_csNodeIO, just before the command, by every
// sender but the continue: a hold or end command sent meanwhile must not be overtaken by a run
// still queued behind it.
bool PumpMayRun(const CQEL_VZIVDoc& doc);

// Locks g_csNodeIO for one library call or transaction (no lock before start-up made it).
class NodeIOLock {
public:
    NodeIOLock();
    ~NodeIOLock();
    NodeIOLock(const NodeIOLock&) = delete;
    NodeIOLock& operator=(const NodeIOLock&) = delete;

private:
    bool m_bLocked = false;
};
} // namespace boxio

// Sends a frame: mode 0 a short frame, mode 1 a long frame. Queued received frames are
// discarded first; a busy library is asked again after 100 ms, at most five times.
int IOSend(const uint8_t* frame, int length, int mode);
// Takes one received frame (up to ten calls 300 ms apart) into `buffer`, which must hold
// boxframe::kMaxFrame bytes, or empties the queue with `drain`.
int IORecv(uint8_t* buffer, int& count, int drain);
// Reads a text as hexadecimal digits (letters continue after F; other characters by their code).
// An odd length shows "cs cuowu " and is parsed all the same.
bool ParseHexText(const QString& text, int& value);
// True when `text` is 1 to `maxDigits` hexadecimal digits.
bool IsHexText(const QString& text, int maxDigits);
