#pragma once
// Running a live test: the document's test-control thread (levels, load keeping, readings on the
// schedule, settlement judgments, unloading, completion), the sensor scaling it sends to the box,
// and the run-control operations that start, pause, continue and stop it.
//
// The thread never suspends from outside: it parks at pause points (before each transaction and
// inside every wait). Pause and stop return once the thread has reported that it is parked; the
// close of a document sets the stop flag, and the thread leaves at its next pause point.
#include "record/recordtypes.h"

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

class CQEL_VZIVDoc;

namespace runctl {

// Exit codes of the test thread.
inline constexpr int kExitNormal = 0;
inline constexpr int kExitStopped = 11;
inline constexpr int kExitSensorsLost = 1234;
inline constexpr int kExitRunning = -1;

// Work of other parts of the program the thread asks for; each default is a plain message box or
// nothing, so a headless run works without a view.
struct Hooks {
    // The next-level prompt: true for "是"; `noPrompt` ticked "不再提示，自动进入下一级".
    std::function<bool(CQEL_VZIVDoc&, bool& noPrompt)> askNextLevel;
    // The unloading prompt: true for "是"; `manual` the chosen way of unloading.
    std::function<bool(CQEL_VZIVDoc&, bool& manual)> askUnload;
    // Refills and redraws the document's view at the end of a test.
    std::function<void(CQEL_VZIVDoc&)> refillView;
    // As a test begins to end, before its rows change: a correction still open in the
    // document's view is taken as Enter takes it (checked, stored in the reading it was typed
    // for and logged). Called from any thread.
    std::function<void(CQEL_VZIVDoc&)> takeOpenEdit;
    // The record of a running test was brought to a state worth keeping (scheduled reading,
    // level end): the autosave.
    std::function<void(CQEL_VZIVDoc&)> autosave;
};
Hooks& GetHooks();

// Installs the test thread and the sensor update into the data-box transactions.
void InstallBoxHooks();
// The close of a document, chained after the close step installed before it: ends the
// document's test thread and releases its run control before the document goes.
void InstallCloseHook();
// Run controls kept for documents whose thread was made and which have not been closed.
size_t KeptRunControls();
// The run's command of the main frame: the alarm settings.
void InstallIntoFrame();
// The run's parts that serve documents: InstallBoxHooks, the run commands, dialogs and toolbar,
// the recording sheet and the close hook. They need be in place only when the first document
// opens.
void InstallForDocuments();
// InstallIntoFrame and InstallForDocuments.
void InstallIntoProgram();

// ---- Stability ----

// The level's scheduled readings, newest first: walking back over the rows appended with their
// scheduled-reading flag, the minute-0 row and the rows with flag 1 whose control load is within
// 0.01 of `level`. `flags` runs parallel to `rows`.
RowVector ScheduledLevelRows(const RowVector& rows, const std::vector<uint8_t>& flags, float level);
// Every row of the level at the end of the record, newest first (the walk over all rows).
RowVector AllLevelRows(const RowVector& rows, float level);
// The stability decision over the level rows (newest first): averages at positions 3 and 5 on
// (0 the oldest) over the flagged channels, readings of at least 0.001 in magnitude; stable when
// `decideTime` consecutive pairs two averages apart differ by less than `stopSubside`.
// `skipNewest` leaves the newest row out. The averages go to `averages` (NaN: none defined).
bool JudgeStable(const RowVector& levelRows, const uint8_t flags[16], float stopSubside, int decideTime,
                 bool skipNewest, std::vector<float>* averages = nullptr);

// Uneven settlement: the largest over the smallest increment of the gauges since the previous
// level, by magnitude, above `allow`; a smallest increment within (-0.002, 0.00001) counts as 0.01.
bool UnevenSettlement(float maxInc, float minInc, float allow);
// Settlement multiple between levels: this level's average increment at least `multiply` times
// the previous level's while the average total exceeds `maxSubside`.
bool SettlementMultiple(float avgInc, float avgPrevInc, float avgTotal, float multiply, float maxSubside);

// ---- Load keeping and stepping ----

// The top-up threshold of the holding phase: a load at or below it starts the pump.
bool NeedsTopUp(float load, int level, float allowDrop);
// The overload guard: true when a hold is due; `peak` then takes (int)(load + 1).
bool OverloadHold(float load, int level, int& peak);
// The next level's target after a level end at `target`: from a level of the scheme, its next
// level in `levels` (whole kN, the maximum last); a next load the user typed (`typedNext`, held as
// typed load minus the step) instead. From a load that is no level of the scheme (one the user
// typed), or without levels, a step of `singleLoad` on, up to the maximum.
int NextTarget(int target, std::span<const float> levels, float singleLoad, float maxLoad, bool typedNext);
// The loads of the unloading steps from `level`, the level the loading ended at: `steps` equal
// steps of level / steps (whole kN, truncated) down from it, the last exactly 0. 0 steps:
// straight to 0.
std::vector<int> UnloadSteps(int level, int steps);

// ---- Sensor scaling ----

// Derives the pressure factor for `target` from the calibration pairs and sends it to the box
// when it changed; the factor is stored only once the box acknowledged it.
bool SetSensors(CQEL_VZIVDoc& doc, int target);
// Sends the pressure factor `f` to the box of `doc` (up to three attempts; "设置传感器错误!"
// after the last); the factor is stored once the box acknowledged it.
bool SendPressureCoef(CQEL_VZIVDoc& doc, float f);
// Rebuilds the tables of both records and refreshes the view at the end of a test.
bool FinishTest(CQEL_VZIVDoc& doc);

// ---- The thread and its control ----

// Creates the test thread of `doc`, parked until StartTest (or Resume) releases it.
void CreateTestThread(CQEL_VZIVDoc& doc);
// Releases the thread once, whatever number of pauses piled up.
void Resume(CQEL_VZIVDoc& doc);
// Asks the thread to park at its next pause point and waits until it has (false when it ended).
bool Park(CQEL_VZIVDoc& doc);
// The thread has ended; its exit code (kExitRunning while it runs or was never made).
bool HasEnded(const CQEL_VZIVDoc& doc);
int ExitCode(const CQEL_VZIVDoc& doc);
// Sets the stop flag, wakes the thread and waits for its end (close of the document).
void EndThread(CQEL_VZIVDoc& doc);

// Start: target, tolerance, start frame, level-end values, running, then (unless a recovered
// test is continued) the initial row, and only then the thread is released, so that the initial
// row is the record's first; false when the box did not take the start frame (nothing appended).
bool StartTest(CQEL_VZIVDoc& doc);
// Continue after a pause: pump, running, paused time, release.
bool ContinueTest(CQEL_VZIVDoc& doc);
// The pause worker: hold command, not running, pause time, parked.
void PauseTest(CQEL_VZIVDoc& doc);
// Stop after the question: end command; on failure "连接出错" and nothing changes.
bool StopTest(CQEL_VZIVDoc& doc);

} // namespace runctl
