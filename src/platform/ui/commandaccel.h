#pragma once
// Accelerator tables: keys that send a command to the frame, whether or not a menu item shows it.
//
//     RegisterAccelTable({128, {{Qt::CTRL | Qt::Key_O, 57601}, {Qt::CTRL | Qt::Key_J, 32860}}});
//     frame->LoadAccelTable(128);
#include <QKeyCombination>
#include <vector>

namespace platform {

struct AccelEntry {
    QKeyCombination key;
    unsigned nCmd;
};

struct AccelResource {
    unsigned nID = 0;
    std::vector<AccelEntry> entries;
};

// A second registration of an id replaces the first.
void RegisterAccelTable(AccelResource resource);
const AccelResource* FindAccelTable(unsigned nID);

} // namespace platform
