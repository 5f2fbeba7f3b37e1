// The user's picture of a curve: a bitmap file chosen in the program's save dialog.
#include "document/docui.h"
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "graph/graph.h"
#include "platform/core/messagebox.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QString>

int CGraph::SavePictureAs(const std::string& strName) {
    const bool en = graphapp::IsEnglish();
    m_strSavePath.clear();
    const std::string filter = en ? "Bitmap file(*.bmp)|*.bmp|" : "位图文件(*.bmp)|*.bmp|";
    // The dialog opens in the folder of the test's file; a test without one leaves it the
    // folder of the last file chosen.
    std::string proposed = strName;
    if (const CQEL_VZIVDoc* doc = GetDocument(); doc && !doc->m_strPathName.empty()) {
        const QFileInfo file(QString::fromStdString(doc->m_strPathName));
        if (file.absoluteDir().exists())
            proposed = (file.absolutePath() + '/').toStdString() + strName;
    }
    std::optional<std::string> path;
    if (docui::ShellHooks().fileDialog)
        path = docui::ShellHooks().fileDialog(false, "bmp", proposed, filter);
    if (!path || path->empty()) {
        m_bUserSave = 0;
        return 0;
    }
    m_bUserSave = 1;
    m_strSavePath = *path;
    // Any name not ending exactly in "bmp" gets the extension ("x.BMP" becomes "x.BMP.bmp").
    if (m_strSavePath.size() < 3 || m_strSavePath.compare(m_strSavePath.size() - 3, 3, "bmp") != 0)
        m_strSavePath += ".bmp";
    m_bUserSaveWritten = 0;
    OnPaint();
    m_bUserSave = 0;
    if (!m_bUserSaveWritten) {
        // A folder that cannot be written, a full disk: nothing was saved, and the user is told.
        platform::ShowMessageBox(en ? "Failed to save this file!" : "保存文件失败!", g_strWarningCaption,
                                 MB_OK | MB_ICONWARNING);
        return 0;
    }
    return 1;
}

int CGraph::SaveCurvePicture(int index) {
    std::string names[7];
    GetCurveNames(&names[0], &names[1], &names[2], &names[3], &names[4], &names[5], &names[6]);
    // The horizontal test's H-dY0/dH name holds a "/", which a file name cannot.
    if (names[1].find("Δ") != std::string::npos)
        names[1] = g_strCurve;
    if (index < 0 || index > 5)
        return 0;
    return SavePictureAs(names[index]);
}

void CGraph::OnSaveEquivalentPicture() {
    SavePictureAs(graphapp::IsEnglish() ? "Equivalent Q-s curve" : "等效Q-s曲线");
}
