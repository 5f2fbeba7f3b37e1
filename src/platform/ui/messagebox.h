#pragma once
// The one way the program shows a message box. Any thread may call it: a worker hands the box
// to the UI thread and waits for the answer. The look of the box is replaceable (the program's
// own box installs itself with SetMessageBoxRenderer); in tests every box and every modal dialog
// answers from ScriptedAnswers, so no test waits for a person.
#include "platform/core/messagebox.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QWidget;
class CDialog;

namespace platform {

// Shows a box and returns the answer (IDOK ... IDNO). Safe from any thread.
int MessageBox(QWidget* parent, const QString& text, const QString& caption, unsigned style = MB_OK);

// Renders a box on the UI thread and returns the answer. The default shows a QMessageBox.
using MessageBoxRenderer =
    std::function<int(QWidget* parent, const QString& text, const QString& caption, unsigned style)>;
// Installs the box of the program; an empty function restores the default.
void SetMessageBoxRenderer(MessageBoxRenderer renderer);
// Sends the boxes of the code below the widgets (platform::ShowMessageBox) to MessageBox.
void RouteCoreMessageBoxes();

// Scripted answers for tests. While enabled, MessageBox and CDialog::DoModal take the next
// answer from the queue instead of showing a window, and record what they would have shown.
// An empty queue answers IDCANCEL and records an error (reported through the failure hook), so
// a forgotten answer fails the test instead of hanging it.
class ScriptedAnswers {
public:
    struct Shown {
        bool isDialog = false;
        int templateId = 0; // dialogs: the template id
        QString text;       // boxes: the message
        QString caption;    // boxes: the caption; dialogs: the window title after OnInitDialog
        unsigned style = 0;
        int answer = 0;
        // File dialogs: the proposed file name, the default extension and the filter; the
        // folder it opens in when the caller chose one; the path answered (templateId 0, text
        // the proposed name, caption the filter).
        QString defExt;
        QString folder;
        QString path;
        // File dialogs: the file types its list offers, as the list shows them.
        QStringList filters;
    };
    // A dialog answer: gets the live dialog (window built, OnInitDialog done) to drive its
    // controls. The dialog ends with the code given to EndDialog (e.g. by pressing OK);
    // a dialog the action leaves open counts as an error and ends with IDCANCEL.
    using DialogAction = std::function<void(CDialog& dlg)>;

    static void Enable(bool on);
    static bool Enabled();
    // Next answer: a box returns `code`; a dialog gets its button `code` pressed (IDOK runs
    // OnOK with its data exchange, IDCANCEL runs OnCancel, any other id is a click on it).
    static void Push(int code);
    static void Push(DialogAction action);
    // A file dialog's answer: the chosen path (OK); an empty path answers Cancel.
    static void PushPath(const QString& path);
    static std::size_t Pending();
    // Everything shown since the last Reset.
    static std::vector<Shown> Log();
    static QStringList Errors();
    // Empties the queue, the log and the errors.
    static void Reset();
    // Called with the description of every error when it happens (tests fail the current test).
    static void SetFailureHook(std::function<void(const QString&)> hook);

    // Used by the runtime.
    struct Answer {
        bool present = false;
        int code = IDCANCEL;
        DialogAction action;
        bool isPath = false;
        QString path;
    };
    static Answer Take();
    static void Record(Shown shown);
    static void Error(const QString& what);
};

} // namespace platform
