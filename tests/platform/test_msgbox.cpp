/*
 * Drives MessageBox through two ways of getting an answer without a user: answers queued in
 * advance and taken in order, and a renderer callback used while scripted mode is off. The
 * scripted mode, failure hook and renderer outlive a single test, so tests that change them set
 * them again before their locals go away.
 */
#include "platform/core/uithread.h"
#include "platform/ui/messagebox.h"
#include "scripted.h"

#include <QEventLoop>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

TEST(MessageBox, WorkerAndUiThreadGetTheScriptedAnswers) {
    ScriptedUi ui;
    ui.Box(IDYES);
    ui.Box(IDRETRY);

    std::atomic<int> workerAnswer{0};
    std::atomic<bool> shownOnUi{false};
    QEventLoop loop;
    QThread* worker = QThread::create([&] {
        workerAnswer = platform::MessageBox(nullptr, "是否继续试验?", "警告", MB_YESNO | MB_ICONQUESTION);
        shownOnUi = platform::RunOnUiThread([] { return platform::IsUiThread(); });
        platform::RunOnUiThread([&] { loop.quit(); });
    });
    worker->start();
    // The UI thread has to run its loop here to serve the worker's calls; waiting on the worker
    // first would leave both stuck.
    loop.exec();
    worker->wait();
    delete worker;
    EXPECT_EQ(workerAnswer, IDYES);
    EXPECT_TRUE(shownOnUi);

    EXPECT_EQ(platform::MessageBox(nullptr, "通讯失败", "警告", MB_RETRYCANCEL | MB_ICONHAND), IDRETRY);

    const auto shown = ui.Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "是否继续试验?");
    EXPECT_EQ(shown[0].caption, "警告");
    EXPECT_EQ(shown[0].style, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(shown[1].answer, IDRETRY);
}

TEST(MessageBox, UnansweredBoxFailsLoudlyInsteadOfWaiting) {
    QStringList failures;
    platform::ScriptedAnswers::SetFailureHook([&](const QString& what) { failures << what; });
    const int answer = platform::MessageBox(nullptr, "输入不能为空!", "警告", MB_OK);
    platform::ScriptedAnswers::SetFailureHook(
        [](const QString& what) { ADD_FAILURE() << what.toStdString(); });
    // With no answer queued the box returns IDCANCEL, though MB_OK offers no Cancel button, and
    // its text is reported through the hook.
    EXPECT_EQ(answer, IDCANCEL);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains("输入不能为空!"));
    EXPECT_EQ(platform::ScriptedAnswers::Errors(), failures);
}

TEST(MessageBox, RendererReplacesTheDefaultBox) {
    // The program's own box plugs in here; outside scripted mode it decides the answer.
    QString seen;
    platform::SetMessageBoxRenderer(
        [&](QWidget*, const QString& text, const QString& caption, unsigned style) {
            seen = caption + "|" + text + "|" + QString::number(style);
            return IDNO;
        });
    platform::ScriptedAnswers::Enable(false);
    const int answer = platform::MessageBox(nullptr, "保存修改?", "提示", MB_YESNOCANCEL);
    platform::ScriptedAnswers::Enable(true);
    platform::SetMessageBoxRenderer({});
    EXPECT_EQ(answer, IDNO);
    // The trailing 3 is the value of MB_YESNOCANCEL, passed on unchanged.
    EXPECT_EQ(seen, "提示|保存修改?|3");
}
