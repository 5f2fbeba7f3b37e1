#pragma once
// The remote upload's place in the program: the modem's port and send thread, the commands of
// the main frame and of the documents, and what the other parts of the program provide.
#include <QString>

#include <cstdint>

class CMainFrame;
class CQEL_VZIVDoc;
namespace platform {
class CCmdTarget;
}

namespace gprs {

// Installs the upload at start-up (after the application made its frame and template): the
// modem's port object, the frame's and the documents' upload commands, the default hooks, and
// the end of the send thread when the application quits.
void Install();

// The command target of a document's upload commands, passing other commands to `other`.
platform::CCmdTarget* DocumentTarget(CQEL_VZIVDoc& doc, platform::CCmdTarget* other);

// The main frame's commands.
void OnGprsPort(CMainFrame& frame);
void OnGprsResume(CMainFrame& frame);
void ShowGprsIcon(CMainFrame& frame);

// The text of a refused registration's status (1..12; anything else: unknown).
QString StatusText(int status);
// One exchange run off the UI thread while the UI waits and keeps painting.
int ExchangeWithModalWait(const uint8_t* packet, int length, bool bReply);

} // namespace gprs
