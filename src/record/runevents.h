#pragma once
// The run events that the notes columns of the printed tables and of the word-processor report
// show: the log texts of starting, resuming, adjusting, pausing and continuing a test. The run
// commands log "开始实验", "暂停实验" and "恢复实验"; tests recorded with the older words carry
// "开始试验", "暂停试验" and "继续试验". Both are run events.
#include <string_view>

enum class RunEvent {
    None,  // not a run event
    Start, // the start of the test
    Later, // any event after the start
};

// The event a log text names, compared whole (a caller removes the marks "!" and "." first).
RunEvent RunEventOf(std::string_view text);

// Whether a notes text holds a run event anywhere in it.
bool HoldsRunEvent(std::string_view text);
