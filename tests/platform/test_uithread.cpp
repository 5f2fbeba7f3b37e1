/*
 * Checks that RunOnUiThread runs a call on the UI thread and hands back its result, both from that
 * thread itself and from a worker.
 */
#include "platform/core/uithread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <gtest/gtest.h>
#include <atomic>

TEST(UiThread, RunsOnUiThreadFromWorkerAndInPlace) {
    EXPECT_TRUE(platform::IsUiThread());
    EXPECT_EQ(platform::RunOnUiThread([] { return 7; }), 7);

    std::atomic<bool> ranOnUi{false};
    int answer = 0;
    QEventLoop loop;
    QThread* worker = QThread::create([&] {
        answer = platform::RunOnUiThread([&] {
            ranOnUi = platform::IsUiThread();
            return 42;
        });
        // Quitting through the UI thread means the loop is already running when it is told to
        // stop.
        platform::RunOnUiThread([&] { loop.quit(); });
    });
    worker->start();
    loop.exec();
    worker->wait();
    delete worker;
    EXPECT_TRUE(ranOnUi);
    EXPECT_EQ(answer, 42);
}
