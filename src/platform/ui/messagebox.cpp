#include "platform/ui/messagebox.h"
#include "platform/ui/messageboxstandin.h"

#include "platform/core/uithread.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <deque>
#include <mutex>

namespace platform {

namespace {

// The mutex guards every other field, the three callbacks included.
struct Script {
    std::mutex mutex;
    bool enabled = false;
    std::deque<ScriptedAnswers::Answer> queue;
    std::vector<ScriptedAnswers::Shown> log;
    QStringList errors;
    std::function<void(const QString&)> failureHook;
    MessageBoxRenderer renderer;
    MessageBoxRenderer standIn;
};
Script& script() {
    static Script s;
    return s;
}

QMessageBox::Icon iconOf(unsigned style) {
    // 0x30 contains the bits of both 0x10 and 0x20, so it is compared whole and first; otherwise a
    // warning would be taken for a critical box. Style 0x31 gives Warning here, and its low digit
    // 1 is left for the choice of buttons.
    if ((style & 0x30) == 0x30)
        return QMessageBox::Warning;
    if (style & 0x40)
        return QMessageBox::Information;
    if (style & 0x10)
        return QMessageBox::Critical;
    if (style & 0x20)
        return QMessageBox::Question;
    return QMessageBox::NoIcon;
}

int defaultRenderer(QWidget* parent, const QString& text, const QString& caption, unsigned style) {
    QMessageBox box(iconOf(style), caption, text, QMessageBox::NoButton, parent);
    struct B {
        const char* label;
        int code;
    };
    std::vector<B> buttons;
    // The low four bits choose the button set, and a value without a case gets the single OK
    // button.
    switch (style & 0xF) {
    case MB_OKCANCEL:
        buttons = {{"确定", IDOK}, {"取消", IDCANCEL}};
        break;
    case MB_ABORTRETRYIGNORE:
        buttons = {{"终止", IDABORT}, {"重试", IDRETRY}, {"忽略", IDIGNORE}};
        break;
    case MB_YESNOCANCEL:
        buttons = {{"是", IDYES}, {"否", IDNO}, {"取消", IDCANCEL}};
        break;
    case MB_YESNO:
        buttons = {{"是", IDYES}, {"否", IDNO}};
        break;
    case MB_RETRYCANCEL:
        buttons = {{"重试", IDRETRY}, {"取消", IDCANCEL}};
        break;
    default:
        buttons = {{"确定", IDOK}};
        break;
    }
    // Each added button is paired with its code, because exec does not return these codes for
    // custom buttons. The clicked button is looked up here afterwards.
    std::vector<std::pair<QAbstractButton*, int>> map;
    for (const auto& b : buttons)
        map.emplace_back(box.addButton(QString::fromUtf8(b.label), QMessageBox::ActionRole), b.code);
    box.exec();
    for (const auto& [button, code] : map)
        if (box.clickedButton() == button)
            return code;
    return IDCANCEL; // Escape or the close box
}

} // namespace

int MessageBox(QWidget* parent, const QString& text, const QString& caption, unsigned style) {
    // Capturing by reference works because the call returns the lambda's result, so the arguments
    // outlive it even when a worker thread asks.
    return RunOnUiThread([&]() -> int {
        MessageBoxRenderer standIn;
        {
            std::lock_guard lock(script().mutex);
            standIn = script().standIn;
        }
        if (standIn)
            return standIn(parent, text, caption, style);
        if (ScriptedAnswers::Enabled()) {
            auto answer = ScriptedAnswers::Take();
            int code = answer.code;
            // An empty queue and an answer meant for a dialog both report an error and cancel. The
            // dialog action has already left the queue, so the next box gets the answer after it.
            if (!answer.present) {
                ScriptedAnswers::Error(
                    QStringLiteral("message box without a scripted answer: [%1] %2").arg(caption, text));
                code = IDCANCEL;
            } else if (answer.action) {
                ScriptedAnswers::Error(
                    QStringLiteral("a dialog action was queued but a message box came: [%1] %2")
                        .arg(caption, text));
                code = IDCANCEL;
            }
            // Recorded after errors too, so the log shows each scripted box with the code it
            // really returned.
            ScriptedAnswers::Record({false, 0, text, caption, style, code, {}, {}, {}});
            return code;
        }
        MessageBoxRenderer renderer;
        {
            std::lock_guard lock(script().mutex);
            renderer = script().renderer;
        }
        return renderer ? renderer(parent, text, caption, style)
                        : defaultRenderer(parent, text, caption, style);
    });
}

// Takes effect from the next box; one already open runs on its own copy of the function.
void SetMessageBoxRenderer(MessageBoxRenderer renderer) {
    std::lock_guard lock(script().mutex);
    script().renderer = std::move(renderer);
}

void SetMessageBoxStandIn(MessageBoxRenderer standIn) {
    std::lock_guard lock(script().mutex);
    script().standIn = std::move(standIn);
}

bool HasMessageBoxStandIn() {
    std::lock_guard lock(script().mutex);
    return static_cast<bool>(script().standIn);
}

void ScriptedAnswers::Enable(bool on) {
    std::lock_guard lock(script().mutex);
    script().enabled = on;
}

bool ScriptedAnswers::Enabled() {
    std::lock_guard lock(script().mutex);
    return script().enabled;
}

// Boxes and dialogs draw from the same queue, so answers must be pushed in the order the windows
// will come.
void ScriptedAnswers::Push(int code) {
    std::lock_guard lock(script().mutex);
    script().queue.push_back({true, code, {}, false, {}});
}

void ScriptedAnswers::Push(DialogAction action) {
    std::lock_guard lock(script().mutex);
    // The code is only a fallback; the action is what marks this answer as one for a dialog.
    script().queue.push_back({true, IDCANCEL, std::move(action), false, {}});
}

void ScriptedAnswers::PushPath(const QString& path) {
    Answer a;
    a.present = true;
    a.code = path.isEmpty() ? IDCANCEL : IDOK;
    a.isPath = true;
    a.path = path;
    std::lock_guard lock(script().mutex);
    script().queue.push_back(std::move(a));
}

std::size_t ScriptedAnswers::Pending() {
    std::lock_guard lock(script().mutex);
    return script().queue.size();
}

// Returns a copy, so the caller can read it while further boxes are being recorded.
std::vector<ScriptedAnswers::Shown> ScriptedAnswers::Log() {
    std::lock_guard lock(script().mutex);
    return script().log;
}

QStringList ScriptedAnswers::Errors() {
    std::lock_guard lock(script().mutex);
    return script().errors;
}

void ScriptedAnswers::Reset() {
    std::lock_guard lock(script().mutex);
    script().queue.clear();
    script().log.clear();
    script().errors.clear();
}

void ScriptedAnswers::SetFailureHook(std::function<void(const QString&)> hook) {
    std::lock_guard lock(script().mutex);
    script().failureHook = std::move(hook);
}

ScriptedAnswers::Answer ScriptedAnswers::Take() {
    std::lock_guard lock(script().mutex);
    // The default Answer has present false, which tells an empty queue from a pushed IDCANCEL.
    if (script().queue.empty())
        return {};
    Answer a = std::move(script().queue.front());
    script().queue.pop_front();
    return a;
}

void ScriptedAnswers::Record(Shown shown) {
    std::lock_guard lock(script().mutex);
    script().log.push_back(std::move(shown));
}

void ScriptedAnswers::Error(const QString& what) {
    std::function<void(const QString&)> hook;
    {
        // The error is stored before the hook runs, so the hook finds it in Errors(). That call
        // takes the same mutex and would deadlock if the hook ran under the lock.
        std::lock_guard lock(script().mutex);
        script().errors.push_back(what);
        hook = script().failureHook;
    }
    qWarning("scripted answers: %s", qPrintable(what));
    if (hook)
        hook(what);
}

} // namespace platform

namespace platform {
// Call this before core code shows its first box. Such boxes have no parent window, and their
// std::string texts are read as UTF-8.
void RouteCoreMessageBoxes() {
    SetMessageBoxHandler([](const std::string& text, const std::string& caption, unsigned style) {
        return MessageBox(nullptr, QString::fromStdString(text), QString::fromStdString(caption), style);
    });
}
} // namespace platform
