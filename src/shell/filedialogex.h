#pragma once
// The program's file dialog: placed at the top of the screen, centred horizontally, so that the
// on-screen keyboard of touch mode does not cover it.
#include <QFileDialog>
#include <QRect>
#include <QString>

class CFileDialogEx : public QFileDialog {
    Q_OBJECT
public:
    // bOpenFileDialog: open (true) or save; strDefExt without the dot; strFilter "Desc(*.a)|*.a||".
    CFileDialogEx(bool bOpenFileDialog, const QString& strDefExt = {}, const QString& strFileName = {},
                  const QString& strFilter = {}, QWidget* pParentWnd = nullptr);

    int DoModal();
    QString GetPathName() const;
    // The folder the dialog opens in (otherwise the folder of the last file chosen in a dialog of
    // the program, or the current folder before the first).
    void SetFolder(const QString& strFolder);
    // The folder of the last file chosen in a dialog of the program; empty before the first.
    static QString LastFolder();

    // The place of a dialog of size `size` on a screen of width `screenWidth`.
    static QPoint Placement(int screenWidth, const QSize& size);

    QRect m_rcParent;

    // Qt lists no file whose name is not UTF-8 (a GBK name, as an archive made on a Chinese
    // Windows system unpacks here): such a file is chosen by typing its name as it reads, and
    // taken when it is found under the name's GBK bytes.
    void accept() override;

private:
    static QString& LastFolderSlot();
    static void RememberFolder(const QString& strPath);

    QString m_strDefExt, m_strFileName, m_strFilter, m_strFolder;
    QString m_strScriptedPath; // the answer of a scripted run
    QString m_strTypedPath;    // a name typed that Qt does not list (see accept)

protected:
    void showEvent(QShowEvent* e) override;
    // The dialog's initialisation is done: move it to the top, centred.
    virtual void OnInitDone();
};
