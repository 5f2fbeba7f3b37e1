#pragma once
// What the open of an interrupted test asks of the parts above the document: the application's
// recover state (the recover command sets it before its file dialog) and the test thread of the
// continued test. Without them no open is a recovery.
#include <functional>

class CQEL_VZIVDoc;

namespace docrecovery {

// The application's recover state: 0 none; 1 the next opened file continues an interrupted
// test; 3 the document refused the file.
inline constexpr int kRecoverNone = 0;
inline constexpr int kRecoverPending = 1;
inline constexpr int kRecoverRefused = 3;

struct Hooks {
    std::function<int()> recoverState;
    std::function<void(int)> setRecoverState;
    // Creates the document's test thread, parked until the start command; false when it could
    // not be made.
    std::function<bool(CQEL_VZIVDoc&)> createTestThread;
};
Hooks& GetHooks();

} // namespace docrecovery
