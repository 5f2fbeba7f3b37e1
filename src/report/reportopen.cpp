/*
 * Opens a finished report and, when nothing opens it, shows its full path in a message box; while
 * a batch runs, the path and outcome are noted in one shared list instead.
 */
#include "report/reportopen.h"

#include "platform/core/messagebox.h"
#include "platform/ui/shell.h"
#include "record/mathoperation.h"

#include <QFileInfo>
#include <QString>

namespace {
struct Batch {
    bool on = false;
    std::vector<std::pair<std::string, bool>> reports;
};
Batch& TheBatch() {
    static Batch batch;
    return batch;
}
} // namespace

void BeginReportBatch() {
    // Starting again while a batch is running drops the notes gathered so far.
    TheBatch() = Batch{true, {}};
}

std::vector<std::pair<std::string, bool>> EndReportBatch() {
    std::vector<std::pair<std::string, bool>> reports = std::move(TheBatch().reports);
    // This also switches batch mode off, so a later report that fails to open shows its message
    // again.
    TheBatch() = Batch{};
    return reports;
}

bool OpenWrittenReport(const std::string& path, const std::function<bool(const std::string&)>& open) {
    const bool opened = open ? open(path) : platform::shell::OpenPath(QString::fromStdString(path));
    // Made absolute because a relative path would not tell the user which folder to look in.
    const std::string full = QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
    if (TheBatch().on) {
        TheBatch().reports.emplace_back(full, opened);
        return opened;
    }
    if (opened)
        return true;
    if (GetInterfaceLanguage() == 1)
        platform::ShowMessageBox("The report was saved as:\n" + full +
                                     "\nNo program could open it; open it from there.",
                                 "Warning", MB_OK | MB_ICONEXCLAMATION);
    else
        platform::ShowMessageBox("报告已保存为:\n" + full + "\n没有能打开它的程序，请从该位置打开。", "警告",
                                 MB_OK | MB_ICONEXCLAMATION);
    return false;
}
