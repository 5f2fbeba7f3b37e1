/*
 * One word table serves both lookups: a whole-text match gives the event, a substring match only
 * tells that one is present.
 */
#include "record/runevents.h"

#include <array>

namespace {

struct EventWord {
    std::string_view text;
    RunEvent event;
};

constexpr std::array<EventWord, 8> kWords{{
    {"开始试验", RunEvent::Start},
    {"开始实验", RunEvent::Start},
    {"恢复开始试验", RunEvent::Later},
    {"调表", RunEvent::Later},
    {"暂停试验", RunEvent::Later},
    {"暂停实验", RunEvent::Later},
    {"继续试验", RunEvent::Later},
    {"恢复实验", RunEvent::Later},
}};

} // namespace

RunEvent RunEventOf(std::string_view text) {
    // Equality keeps "恢复开始试验" at Later, although it contains the Start word "开始试验".
    for (const EventWord& w : kWords)
        if (text == w.text)
            return w.event;
    return RunEvent::None;
}

bool HoldsRunEvent(std::string_view text) {
    for (const EventWord& w : kWords)
        if (text.find(w.text) != std::string_view::npos)
            return true;
    // Empty text ends here too, as no table word is empty.
    return false;
}
