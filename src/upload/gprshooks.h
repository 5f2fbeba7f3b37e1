#pragma once
// Work of other parts of the program that the upload uses. Each part installs its own at start;
// until then the defaults below serve (and tests install fakes).
#include <functional>
#include <string>

class CQEL_VZIVDoc;

namespace gprs {

struct Hooks {
    // Rewrites the fifteen information strings of the working record from the current setup
    // (before a start packet is built). Default: the strings stay as they are.
    std::function<void(CQEL_VZIVDoc&)> fillTestInfo;
    // Raises alarm `kind` of the document (kind 4: the lamp "GPRS中断" blinks). Default: none.
    std::function<void(CQEL_VZIVDoc&, int kind)> postAlarm;
    // Whether row `row` of the working record was appended as a scheduled reading: 1 yes, 0 no,
    // -1 unknown (a row read from a file). Default: -1 for every row.
    std::function<int(const CQEL_VZIVDoc&, int row)> scheduledRow;
    // Puts the resting picture into the GPRS lamp of a document's first view. Default: none.
    std::function<void(CQEL_VZIVDoc&)> resetGprsLamp;
    // A text for the status bar's rotating list. Default: none.
    std::function<void(const std::string&)> statusText;
    // Takes a text that statusText gave off the status bar again. Default: none.
    std::function<void(const std::string&)> clearStatusText;
};
Hooks& GetHooks();

} // namespace gprs
