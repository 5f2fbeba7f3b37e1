// Command-line report mode: one word-processor report per listed test file, written into the
// output folder without a main window.
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "platform/core/messagebox.h"
#include "platform/core/paths.h"
#include "platform/core/profile.h"
#include "platform/core/replacefile.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/messageboxstandin.h"
#include "platform/ui/shell.h"
#include "shell/multidoctemplate.h"
#include "shell/qel_vzivapp.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void ErrorLine(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

// An interrupt (Ctrl+C) or a termination while a run lives ends the run between two reports:
// the report being written is finished, so no draft and no picture of it stays behind, and a
// dialog or question of the run that is open is cancelled. The files not reached are named.
void CancelOpenDialog() {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->done(QDialog::Rejected);
        else
            modal->close();
    }
}

// Runs its function when it goes out of scope.
struct Finally {
    std::function<void()> f;
    ~Finally() { f(); }
};

// The canonical form of a path whose last parts may not exist yet.
fs::path Canonical(const fs::path& p) {
    std::error_code ec;
    fs::path c = fs::weakly_canonical(p, ec);
    return ec ? p.lexically_normal() : c;
}

} // namespace

bool CQEL_VZIVApp::IsUnattended() const {
    return !m_bInteractive && QGuiApplication::platformName() == QLatin1String("offscreen") &&
           !platform::ScriptedAnswers::Enabled();
}

bool CQEL_VZIVApp::ExportReportFiles(int nKind, const std::vector<std::string>& lines,
                                     const std::string& strOutputDir) {
    const ReportHooks& hooks = GetReportHooks();
    const bool unattended = IsUnattended();
    if (unattended) {
        // Nobody answers: every box is one line on the standard error output and takes its
        // default button.
        const auto writeBox = [](const std::string& text, const std::string& caption, unsigned style) {
            std::string line = caption.empty() ? text : caption + ": " + text;
            for (char& c : line)
                if (c == '\n' || c == '\r')
                    c = ' ';
            ErrorLine(line);
            return platform::DefaultAnswer(style);
        };
        platform::SetMessageBoxHandler(writeBox);
        platform::SetMessageBoxRenderer(
            [writeBox](QWidget*, const QString& text, const QString& caption, unsigned style) {
                return writeBox(text.toStdString(), caption.toStdString(), style);
            });
    }

    // The run asks two things only: its output settings and whether to overwrite a report. Any
    // other box of the run (a listed file that does not open, a question of the export) waits
    // for nobody, with or without a display: one line on the standard error output, the box's
    // default button as the answer.
    const platform::MessageBoxRenderer logBox = [](QWidget*, const QString& text, const QString& caption,
                                                   unsigned style) {
        std::string line = (caption.isEmpty() ? text : caption + ": " + text).toStdString();
        for (char& c : line)
            if (c == '\n' || c == '\r')
                c = ' ';
        ErrorLine(line);
        return platform::DefaultAnswer(style);
    };
    platform::SetMessageBoxStandIn(logBox);
    const Finally noStandIn{[] { platform::SetMessageBoxStandIn({}); }};
    // While the run asks, its person answers.
    const auto ask = [&logBox](auto&& question) {
        platform::SetMessageBoxStandIn({});
        const Finally back{[&logBox] { platform::SetMessageBoxStandIn(logBox); }};
        return question();
    };

    const platform::shell::TerminationSignals stop(CancelOpenDialog);
    m_bQuickRead = 1;
    std::vector<std::string> paths;
    for (const std::string& line : lines)
        if (!line.empty())
            paths.push_back(line);
    const std::vector<ProNameClassify> entries = m_CommonFunc.GroupFilesByProject(paths);
    m_bQuickRead = 0;

    std::error_code ec;
    if (!fs::is_directory(strOutputDir, ec) && !CCommonFunc::CreateDirectories(strOutputDir)) {
        // Nothing can be written without the folder.
        for (const ProNameClassify& e : entries)
            ErrorLine("not reported: " + e.strFilePath);
        return entries.empty();
    }
    if (::access(strOutputDir.c_str(), W_OK | X_OK) != 0) {
        // A folder the user may not write into: said once, instead of a failed report per file.
        const int err = errno;
        ErrorLine("output folder cannot be written (" + std::string(std::strerror(err)) +
                  "): " + strOutputDir);
        for (const ProNameClassify& e : entries)
            ErrorLine("not reported: " + e.strFilePath);
        return entries.empty();
    }
    const fs::path folder = Canonical(strOutputDir);
    // Drafts that killed runs left in the folder go now (a draft of a run still working stays).
    const auto isReport = [](std::string_view file) {
        return file.size() > 5 && file.substr(file.size() - 5) == ".docx";
    };
    const platform::files::FolderRun run(
        folder.string(), [&](std::string_view file) { return file.substr(0, 2) == ".~" && isReport(file); },
        isReport);

    bool printAsked = false, overwriteAsked = false, overwriteAllowed = false;
    bool allDone = true;
    // Reports of this run: a test number met again (a retest) within the same second gets the
    // next free name instead of meeting its own earlier report.
    std::set<fs::path> writtenThisRun;
    for (const ProNameClassify& entry : entries) {
        if (stop.Received()) {
            ErrorLine("run interrupted, not reported: " + entry.strFilePath);
            allDone = false;
            continue;
        }
        auto pDoc = std::make_unique<CQEL_VZIVDoc>();
        const auto& open = CMultiDocTemplate::GetHooks().openDocument;
        if (!open || !open(*pDoc, QString::fromStdString(entry.strFilePath))) {
            ErrorLine("cannot be opened, not reported: " + entry.strFilePath);
            allDone = false;
            continue;
        }
        if (!printAsked) {
            printAsked = true;
            // The dialog shows the columns this test has chosen, as the output-settings command
            // shows them for an open test: a jack the test lacks is not offered as shown.
            int checkTime = pDoc->m_DataSetDlg.m_CheckTime, checkP = pDoc->m_DataSetDlg.m_CheckP;
            int jack[8];
            for (int j = 0; j < 8; ++j)
                jack[j] = pDoc->m_bExtraPressureShown[j];
            if (!unattended && hooks.printSettings &&
                ask([&] { return hooks.printSettings(*pDoc, checkTime, checkP, jack); })) {
                pDoc->m_DataSetDlg.m_CheckTime = checkTime;
                pDoc->m_DataSetDlg.m_CheckP = checkP;
                for (int j = 0; j < 8; ++j)
                    pDoc->m_bExtraPressureShown[j] = jack[j] != 0 ? 1 : 0;
                pDoc->SaveSettings();
            }
        }

        // The name comes from inside the test file: reduced to one name within the folder.
        const std::string stem =
            platform::paths::SafeFileName(pDoc->m_InitSetDlg.m_strPileNo) + "_" + CCommonFunc::GetTimeStamp();
        std::string name = stem + ".docx";
        fs::path target = folder / name;
        if (writtenThisRun.count(target) != 0)
            for (int n = 2;; ++n) {
                name = stem + "_" + std::to_string(n) + ".docx";
                target = folder / name;
                if (writtenThisRun.count(target) == 0 && !fs::exists(target, ec))
                    break;
            }
        if (Canonical(target).parent_path() != folder) {
            ErrorLine("report name outside the output folder, not reported: " + entry.strFilePath);
            allDone = false;
            continue;
        }
        if (fs::exists(target, ec)) {
            if (!overwriteAsked) {
                overwriteAsked = true;
                const bool en = m_nLanguage == 1;
                const int answer = ask([en] {
                    return platform::MessageBox(nullptr,
                                                en ? QStringLiteral("This file is exist, whether to cover?")
                                                   : QStringLiteral("文件已存在,是否覆盖文件?"),
                                                QString::fromStdString(g_strHint),
                                                MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
                });
                overwriteAllowed = answer == IDYES;
            }
            if (!overwriteAllowed) {
                ErrorLine("report exists and is kept, not reported: " + entry.strFilePath + " -> " +
                          target.string());
                allDone = false;
                continue;
            }
        }
        if (stop.Received()) { // while the output settings or the question were open
            ErrorLine("run interrupted, not reported: " + entry.strFilePath);
            allDone = false;
            continue;
        }

        m_CommonFunc.m_pReportDoc = pDoc.get();
        if (hooks.prepareReportView)
            hooks.prepareReportView(*pDoc);
        pDoc->SetFileType(nKind);
        // Written under a temporary name; an old report is replaced only by a complete new one.
        const fs::path partial = folder / (".~" + name);
        const std::string reportFile = pDoc->m_strReportFile, analysisTime = pDoc->m_strAnalysisTime;
        bool written = hooks.outputToWord && hooks.outputToWord(*pDoc, partial.string());
        if (written) {
            fs::rename(partial, target, ec);
            written = !ec;
            if (written && platform::DiskSync())
                platform::files::SyncFolderOf(target.string());
        }
        fs::remove(partial, ec);
        if (written) {
            // The test history names the report under its final name.
            writtenThisRun.insert(target);
            pDoc->m_strReportFile = target.string();
            pDoc->m_strAnalysisTime = CCommonFunc::GetFileModifyTime(target.string());
        } else {
            pDoc->m_strReportFile = reportFile;
            pDoc->m_strAnalysisTime = analysisTime;
            ErrorLine("report not written: " + entry.strFilePath);
            allDone = false;
        }
        if (hooks.releaseReportView)
            hooks.releaseReportView(*pDoc);
        m_CommonFunc.m_pReportDoc = nullptr;
        m_CommonFunc.m_pReportView = nullptr;
    }

    if (!unattended && !stop.Received()) {
        if (hooks.openFolder)
            hooks.openFolder(strOutputDir);
        else
            platform::shell::OpenPath(QString::fromStdString(strOutputDir));
    }
    return allDone;
}
