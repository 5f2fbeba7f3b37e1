#include "execution/recovery.h"

#include "document/fileorg.h"
#include "document/qel_vzivdoc.h"
#include "document/recoveryhooks.h"
#include "execution/recovernet.h"
#include "execution/testrun.h"
#include "platform/core/messagebox.h"
#include "platform/core/text.h"
#include "setup/setupui.h"
#include "shell/mainframe.h"
#include "shell/qel_vzivapp.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <cmath>
#include <mutex>

namespace recovery {

namespace {

// Tells the operator, without holding up the caller (the test thread takes its next reading
// meanwhile), that the autosave file of a running test could not be written.
void TellAutosaveFailed(const std::string& path) {
    if (!QCoreApplication::instance())
        return;
    const bool en = setupui::IsEnglish();
    const std::string text =
        en ? platform::text::Format(
                 "The autosave file could not be written: %s\n(the disk is full or the folder "
                 "cannot be written)\nThe test goes on and keeps its readings; autosaving "
                 "resumes once the file can be written.",
                 path.c_str())
           : platform::text::Format(
                 "自动保存文件写入失败: %s\n(磁盘已满或文件夹不可写)\n实验继续进行，读数保留在程序中；"
                 "可写入后自动保存将继续。",
                 path.c_str());
    const std::string caption = en ? "Warning" : "警告";
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [text, caption] { platform::ShowMessageBox(text, caption, MB_OK | MB_ICONWARNING); },
        Qt::QueuedConnection);
}

} // namespace

bool WriteAutosave(CQEL_VZIVDoc& doc) {
    // The test thread and the next-level command both write the file: one at a time, each from
    // the record as it is when its turn comes, so that a later write never holds fewer readings.
    static std::mutex writing;
    std::lock_guard<std::mutex> turn(writing);
    const std::string path = CFileORG::AutosavePath(doc.m_InitSetDlg.m_strPileNo);
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
    // The writer copies the working record into `copy` under the record's lock and writes from
    // the copy; the saved record, which the UI's save and views use, is not touched.
    CTestData copy(&doc);
    CFileORG writer;
    writer.SetTestData(&copy);
    if (writer.WriteTestFile(path, &doc, false) != 0) {
        qWarning() << "autosave not written:" << QString::fromStdString(path);
        // The operator is told once, until a write of it succeeds again.
        if (doc.m_bAutosaveFailed.exchange(1) == 0)
            TellAutosaveFailed(path);
        return false;
    }
    doc.m_bAutosaveFailed = 0;
    return true;
}

std::vector<int> RecoveredUnloadSteps(const RowVector& rows, int steps) {
    if (rows.empty())
        return {0};
    const size_t n = rows.size();
    const int S = static_cast<int>(rows[n - 1].m_fControlLoad);
    int s = 0;
    for (size_t i = n - 1; i > 0; --i) {
        const float fall = rows[i - 1].m_fControlLoad - rows[i].m_fControlLoad;
        if (std::fabs(fall) > 0.1f) {
            s = static_cast<int>(fall);
            break;
        }
    }
    int k = 0;
    for (size_t i = n - 1; i > 0; --i) {
        const float fall = rows[i - 1].m_fControlLoad - rows[i].m_fControlLoad;
        if (fall < -0.1f)
            break;
        if (fall > 0.1f)
            ++k;
    }
    std::vector<int> out{S};
    if (S <= 0)
        return out;
    for (int j = k + 1; j <= steps; ++j) {
        const int load = j < steps && s > 0 ? S - (j - k) * s : 0;
        out.push_back(load > 0 ? load : 0);
        if (out.back() == 0)
            break;
    }
    if (out.back() != 0)
        out.push_back(0); // the test ends unloaded whatever the record held
    return out;
}

void InstallIntoFrame() {
    CQEL_VZIVApp::GetReportHooks().recoverNetDialog = [](int& nAddr) {
        CRecoverNet dlg(theApp.GetMainFrame());
        if (dlg.DoModal() != IDOK)
            return false;
        nAddr = dlg.m_nAddress;
        return true;
    };
}

void InstallForDocuments() {
    auto& hooks = docrecovery::GetHooks();
    hooks.recoverState = [] { return theApp.m_nRecoverState; };
    hooks.setRecoverState = [](int state) { theApp.m_nRecoverState = state; };
    hooks.createTestThread = [](CQEL_VZIVDoc& doc) {
        runctl::CreateTestThread(doc);
        return doc.m_hTestThread != nullptr;
    };
    runctl::GetHooks().autosave = [](CQEL_VZIVDoc& doc) { WriteAutosave(doc); };
}

void InstallIntoProgram() {
    InstallIntoFrame();
    InstallForDocuments();
}

} // namespace recovery
