#pragma once
// The run-control commands of a live test document (start or continue, pause, stop, next level,
// gauge adjustment, detection, protection on and off) and the thread's prompts as dialogs.
namespace platform {
class CCmdTarget;
}
class CQEL_VZIVDoc;

namespace runctl {
// The document's run-control command target, chained before `other`.
platform::CCmdTarget* RunCommandTarget(CQEL_VZIVDoc& doc, platform::CCmdTarget* other);
// The commands, callable directly.
void OnStartTest(CQEL_VZIVDoc& doc);
void OnPauseTest(CQEL_VZIVDoc& doc);
void OnStopTest(CQEL_VZIVDoc& doc);
void OnNextLevel(CQEL_VZIVDoc& doc);
void OnAdjust(CQEL_VZIVDoc& doc);
void OnDetect(CQEL_VZIVDoc& doc);
// Waits (answering the UI) until the document's pause and next-level workers have finished.
void WaitForWorkers(CQEL_VZIVDoc& doc);
// Installs the command routing and the thread's dialog prompts.
void InstallCommands();
} // namespace runctl
