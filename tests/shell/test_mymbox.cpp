/*
 * Checks the program's own message box: its size, buttons, return codes, coloured lines and use
 * from a worker thread. Most tests queue a dialog action in ScriptedUi, set m_bScriptAsDialog and
 * call DoModal, which runs the action on the real box; the action inspects the box and then closes
 * it. The action has to be queued before DoModal. Size, line measuring and colour parsing are also
 * checked directly through static functions, without showing a box.
 */
#include "shell/mymbox.h"
#include "shell_fixture.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <thread>

namespace {
// Uses the box's own face at 14 pixels, so the expected widths follow whatever font the machine
// supplies instead of fixed numbers.
int charWidth() {
    QFont f(CMyMBox::FontFace());
    f.setPixelSize(14);
    return QFontMetrics(f).averageCharWidth();
}
using platform::ScriptedAnswers;

// Shows the real box; `press` clicks button k, or -1 presses Escape.
ScriptedAnswers::DialogAction press(int k, QSize* content = nullptr, QStringList* captions = nullptr) {
    // Captures by value, so the action may outlive this call, but the pointed-to size and list
    // must live until DoModal returns. Both are filled before the click, which ends the box.
    // Captions are appended, so each box needs a fresh list.
    return [=](CDialog& d) {
        auto& box = static_cast<CMyMBox&>(d);
        if (content)
            *content = box.GetContentSize();
        if (captions)
            for (int i = 0; i < box.GetButtonCount(); ++i)
                *captions << box.GetButton(i)->text();
        if (k < 0) {
            MSG m;
            m.message = WM_KEYDOWN;
            m.wParam = VK_ESCAPE;
            d.RouteKey(m);
        } else
            box.GetButton(k)->click();
    };
}
} // namespace

TEST_F(ShellTest, MessageBoxLayoutFollowsTextAndFont) {
    const int cw = charWidth();
    ASSERT_GT(cw, 0);
    // Empty text: three line units, caption not measured, width at least (n + 1) x 60.
    EXPECT_EQ(CMyMBox::ComputeContentSize("", "a very long caption indeed", false, 1, 14, cw),
              QSize(std::max(8 * cw, 120), 88));
    // Ten Chinese characters with the error icon: 20 bytes wide, four line units high.
    const QString ten = QStringLiteral("一二三四五六七八九十");
    EXPECT_EQ(CMyMBox::MeasureLine(ten), 20);
    // The width is 20 measured units plus 8 spare ones, times the character width, plus 40 for the
    // icon. The height exceeds the 88 of the empty box by 21, one line unit of 14 * 3 / 2.
    EXPECT_EQ(CMyMBox::ComputeContentSize(ten, "警告", true, 1, 14, cw), QSize((20 + 8) * cw + 40, 109));
    // Control characters are not measured; quotes and backslashes are ordinary characters.
    EXPECT_EQ(CMyMBox::MeasureLine("a\tb\r"), 2);
    // Counted as 5 + 1 + 3 + 1 + 4 = 14; the escapes in the literal are single characters in the
    // text.
    EXPECT_EQ(CMyMBox::MeasureLine("can't \"x\" C:\\a"), 14);

    ScriptedUi ui;
    QSize content;
    ui.Dialog(press(0, &content));
    CMyMBox box(ten, "警告", MB_ICONHAND);
    // Routes the box to the queued dialog action; without the flag it takes a plain ui.Box answer,
    // as in the worker thread test.
    box.m_bScriptAsDialog = true;
    EXPECT_EQ(box.DoModal(), IDOK);
    EXPECT_EQ(content, QSize((20 + 8) * cw + 40, 109));
}

TEST_F(ShellTest, MessageBoxButtonSetsAndReturnCodes) {
    theApp.m_nLanguage = 1;
    ScriptedUi ui;
    QStringList captions;
    ui.Dialog(press(1, nullptr, &captions));
    CMyMBox yesNo("Sure?", "Warning", MB_YESNO);
    yesNo.m_bScriptAsDialog = true;
    EXPECT_EQ(yesNo.DoModal(), IDNO);
    EXPECT_EQ(captions, (QStringList{"YES", "NO"}));

    ui.Dialog(press(-1));
    CMyMBox esc("Sure?", "Warning", MB_YESNO);
    esc.m_bScriptAsDialog = true;
    // Escape gives IDCANCEL even though the box has only Yes and No, so callers can't assume that
    // anything but IDYES is IDNO.
    EXPECT_EQ(esc.DoModal(), IDCANCEL);

    theApp.m_nLanguage = 0;
    struct Case {
        unsigned style;
        QStringList captions;
        std::vector<int> results;
        bool icon;
    };
    // None of the first five styles asks for an icon, yet the rows with a Cancel button expect
    // one.
    const Case cases[] = {
        {MB_OK, {"确定"}, {1}, false},
        {MB_OKCANCEL, {"确定", "取消"}, {1, 2}, true},
        {MB_ABORTRETRYIGNORE, {"终止", "重试", "忽略"}, {3, 4, 5}, false},
        {MB_YESNOCANCEL, {"是", "否", "取消"}, {6, 7, 2}, true},
        {MB_RETRYCANCEL, {"重试", "取消"}, {4, 2}, true},
        {MB_ICONINFORMATION, {"确定"}, {1}, true},
    };
    for (const Case& c : cases) {
        CMyMBox b("x", "y", c.style);
        ASSERT_EQ(b.GetButtonCount(), c.captions.size());
        // Captions and results can be read before the box is shown.
        for (int k = 0; k < b.GetButtonCount(); ++k) {
            EXPECT_EQ(b.GetButtonText(k), c.captions[k]);
            EXPECT_EQ(b.GetButtonResult(k), c.results[k]);
        }
        QStringList shown;
        // Presses the last button, so DoModal must return the last entry of the results.
        ui.Dialog(press(b.GetButtonCount() - 1, nullptr, &shown));
        b.m_bScriptAsDialog = true;
        EXPECT_EQ(b.DoModal(), c.results.back());
        EXPECT_EQ(b.HasIcon(), c.icon) << c.style;
    }
}

TEST_F(ShellTest, MessageBoxDrawsPrefixedLinesInTheirColour) {
    // ParseLineColor works in place: it returns the colour and cuts the prefix off the string. The
    // match is case-sensitive, so "rgb(" below stays in the text and the colour is black.
    QString line = QStringLiteral("RGB(0,0,255)x");
    EXPECT_EQ(CMyMBox::ParseLineColor(line), QColor(0, 0, 255));
    EXPECT_EQ(line, QStringLiteral("x"));
    QString red = QStringLiteral("RGB(255,0,0)alarm");
    EXPECT_EQ(CMyMBox::ParseLineColor(red), QColor(255, 0, 0));
    QString plain = QStringLiteral("rgb(1,2,3)x");
    EXPECT_EQ(CMyMBox::ParseLineColor(plain), QColor(0, 0, 0));
    EXPECT_EQ(plain, QStringLiteral("rgb(1,2,3)x"));

    // Drawn: the blue line has blue pixels, the lines around it none.
    ScriptedUi ui;
    QImage image;
    ui.Dialog([&](CDialog& d) {
        // The picture has to be taken before the click, which closes the box.
        image = d.GetSafeHwnd()->grab().toImage();
        static_cast<CMyMBox&>(d).GetButton(0)->click();
    });
    CMyMBox box(QStringLiteral("黑色第一行\nRGB(0,0,255)蓝色第二行\n黑色第三行"), "提示", MB_OK);
    box.m_bScriptAsDialog = true;
    box.DoModal();
    // Counts clearly blue pixels in rows y0 up to but not including y1. Requiring low red and
    // green keeps white and grey out.
    auto bluish = [&](int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                n += c.blue() > 150 && c.red() < 100 && c.green() < 100;
            }
        return n;
    };
    ASSERT_FALSE(image.isNull());
    const int fh = 14;
    // Text starts one font height down, so the three lines cover rows 14 to 34, 35 to 55 and 56 to
    // 76.
    const int step = fh * 3 / 2;
    EXPECT_EQ(bluish(fh, fh + step), 0);
    EXPECT_GT(bluish(fh + step, fh + 2 * step), 0);
    EXPECT_EQ(bluish(fh + 2 * step, fh + 3 * step), 0);
}

TEST_F(ShellTest, MessageBoxFromAWorkerThreadAnswersThatThread) {
    ScriptedUi ui;
    ui.Box(IDNO);
    std::atomic<int> answer{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        CMyMBox box(QStringLiteral("继续吗?"), QStringLiteral("提示"), MB_YESNO);
        answer = box.DoModal();
        done = true;
    });
    // Events are processed here while the worker waits in DoModal; joining first would block this
    // thread and leave it unable to serve the box. The answer is stored before done is set, so it
    // is valid once the loop ends.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_EQ(answer, IDNO);
    EXPECT_EQ(ui.Texts(), QStringList{"继续吗?"});
}
