#pragma once
// Worker threads never touch a widget: when one must show a box or dialog, it hands the work to
// the UI thread with RunOnUiThread and blocks until the UI thread has answered.
#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <optional>
#include <type_traits>
#include <utility>

namespace platform {

// True on the thread that runs the application's event loop (or when there is no application).
inline bool IsUiThread() {
    auto* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// Runs `fn` on the UI thread and returns its result. Called on the UI thread it runs at once;
// from a worker it waits until the UI thread's event loop has run it.
template <class F> auto RunOnUiThread(F&& fn) -> std::invoke_result_t<F> {
    using R = std::invoke_result_t<F>;
    if (IsUiThread())
        return fn();
    if constexpr (std::is_void_v<R>) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::forward<F>(fn),
                                  Qt::BlockingQueuedConnection);
    } else {
        std::optional<R> result;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&] { result.emplace(fn()); }, Qt::BlockingQueuedConnection);
        return std::move(*result);
    }
}

// Debug check for code that builds widgets: it must run on the UI thread.
inline void AssertUiThread([[maybe_unused]] const char* what) {
    Q_ASSERT_X(IsUiThread(), what, "widgets are created and used on the UI thread only");
}

} // namespace platform
