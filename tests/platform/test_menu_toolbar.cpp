/*
 * Tests toolbars that work by command id, together with the style and image lists behind them. A
 * bar's id list goes through RegisterToolBar and LoadToolBar into QActions; triggering one runs
 * the frame's command map, and the frame's update pass writes enabled and checked state back. Each
 * bar is registered before it is loaded, under an id of its own for each test.
 */
#include "platform/ui/commandframe.h"
#include "platform/ui/stringtable.h"
#include "platform/ui/toolbar.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace platform;

namespace {

class CBarFrame : public CFrameWnd {
public:
    bool m_bSaveEnabled = false;
    bool m_bChart = false;
    int m_nOpens = 0;
    void OnOpen() { ++m_nOpens; }
    void OnSave() {}
    void OnUpdateSave(CCmdUI* p) { p->Enable(m_bSaveEnabled); }
    void OnUpdateChart(CCmdUI* p) { p->SetCheck(m_bChart); }
    DECLARE_COMMAND_MAP()
};
// 57601 has only a command handler, 57603 has a command and an update handler, and 32881 only an
// update handler.
BEGIN_COMMAND_MAP(CBarFrame, CFrameWnd)
ON_COMMAND(57601, &CBarFrame::OnOpen)
ON_COMMAND(57603, &CBarFrame::OnSave)
ON_UPDATE_COMMAND_UI(57603, &CBarFrame::OnUpdateSave)
ON_UPDATE_COMMAND_UI(32881, &CBarFrame::OnUpdateChart)
END_COMMAND_MAP()

// A strip of n 4x4 images on white, image k with its pixel (k, k) black.
QPixmap Strip(int n) {
    QImage img(4 * n, 4, QImage::Format_RGB32);
    img.fill(Qt::white);
    // The black pixel's place tells the images apart: for k = 2 it lies at x = 4 * 2 + 2 = 10, y =
    // 2, which is (2, 2) inside its image. n must stay at most 4, since row k has to exist.
    for (int k = 0; k < n; ++k)
        img.setPixel(4 * k + k, k, qRgb(0, 0, 0));
    return QPixmap::fromImage(img);
}

} // namespace

TEST(ToolBar, BuiltFromResourceWithButtonHiddenById) {
    // A 0 is a separator and takes an index as a button does, so these nine entries hold five
    // buttons and 32867 sits at index 6.
    RegisterToolBar({9128, 32, 32, {32821, 0, 57601, 0, 57603, 0, 32867, 0, 32881}});
    CBarFrame frame;
    auto* bar = new CToolBar(&frame);
    EXPECT_FALSE(bar->LoadToolBar(9999));
    ASSERT_TRUE(bar->LoadToolBar(9128));
    frame.addToolBar(bar);
    EXPECT_EQ(bar->GetCount(), 9);
    EXPECT_EQ(bar->iconSize(), QSize(32, 32));
    EXPECT_EQ(bar->GetItemID(2), 57601u);
    EXPECT_EQ(bar->GetItemID(1), 0u);
    // One past the end gives 0 as well, so a 0 from GetItemID means a separator or no such index.
    EXPECT_EQ(bar->GetItemID(9), 0u);
    EXPECT_EQ(bar->CommandToIndex(32867), 6);
    EXPECT_EQ(bar->CommandToIndex(4711), -1);

    EXPECT_TRUE(bar->HideButton(32867));
    EXPECT_TRUE(bar->IsButtonHidden(32867));
    EXPECT_FALSE(bar->FindButton(32867)->isVisible());
    EXPECT_FALSE(bar->IsButtonHidden(57601));
    EXPECT_FALSE(bar->HideButton(4711));
    // The result tells whether the id was found, not whether the button is now hidden.
    EXPECT_TRUE(bar->HideButton(32867, false));
    EXPECT_TRUE(bar->FindButton(32867)->isVisible());

    bar->FindButton(57601)->trigger();
    EXPECT_EQ(frame.m_nOpens, 1);
}

TEST(ToolBar, ExtensionButtonKeepsTheStylesArrowUnderTheToolBarStyle) {
    // The arrows of the application's own style, as it reads them itself.
    QStyle* own = QApplication::style();
    const QImage horizontal =
        own->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(16, 16).toImage();
    const QImage vertical =
        own->standardIcon(QStyle::SP_ToolBarVerticalExtensionButton).pixmap(10, 10).toImage();
    ASSERT_FALSE(horizontal.isNull());
    InstallToolBarStyle();
    InstallToolBarStyle(); // once is enough
    EXPECT_NE(dynamic_cast<QProxyStyle*>(QApplication::style()), nullptr);

    CToolBar bar;
    // Qt gives its overflow button this object name and creates it with the bar, so it is there
    // even with no actions.
    auto* extension = bar.findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_NE(extension, nullptr);
    EXPECT_EQ(extension->icon().pixmap(16, 16).toImage(), horizontal);
    bar.setOrientation(Qt::Vertical);
    EXPECT_EQ(extension->icon().pixmap(10, 10).toImage(), vertical);
}

// The title bars' and extension buttons' pictures come from the style as one icon each, made on
// first use: an icon made anew for each paint would go into the pixmap cache again under its new
// key. Each looks as the base style's own.
TEST(ToolBar, StylesButtonPicturesAreMadeOnceAndLookAsTheBaseStylesOwn) {
    InstallToolBarStyle();
    auto* style = dynamic_cast<QProxyStyle*>(QApplication::style());
    ASSERT_NE(style, nullptr);
    for (const QStyle::StandardPixmap sp :
         {QStyle::SP_TitleBarMenuButton, QStyle::SP_TitleBarMinButton, QStyle::SP_TitleBarMaxButton,
          QStyle::SP_TitleBarCloseButton, QStyle::SP_TitleBarNormalButton, QStyle::SP_TitleBarShadeButton,
          QStyle::SP_TitleBarUnshadeButton, QStyle::SP_TitleBarContextHelpButton}) {
        SCOPED_TRACE(int(sp));
        const QIcon first = style->standardIcon(sp);
        // Equal cache keys mean the same icon data; two icons that merely look alike have
        // different keys.
        EXPECT_EQ(style->standardIcon(sp).cacheKey(), first.cacheKey());
        for (const int size : {10, 16})
            EXPECT_EQ(first.pixmap(size, size).toImage(), style->baseStyle()->standardIcon(sp).pixmap(size, size).toImage());
    }
    for (const QStyle::StandardPixmap sp :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton})
        EXPECT_EQ(style->standardIcon(sp).cacheKey(), style->standardIcon(sp).cacheKey()) << int(sp);
    // Other pictures are the base style's, as it makes them.
    EXPECT_EQ(style->standardIcon(QStyle::SP_DialogOkButton).pixmap(16, 16).toImage(),
              style->baseStyle()->standardIcon(QStyle::SP_DialogOkButton).pixmap(16, 16).toImage());
}

TEST(ToolBar, ImagesCutFromStripWithMaskColour) {
    CImageList list(4, 4);
    EXPECT_EQ(list.Add(Strip(3), Qt::white), 0);
    // Six pixels hold one whole image of width 4, so the count goes from 3 to 4 and Add returns
    // the first new index, 3.
    EXPECT_EQ(list.Add(Strip(2).copy(0, 0, 6, 4), Qt::white), 3); // the narrow rest is dropped
    EXPECT_EQ(list.GetImageCount(), 4);
    EXPECT_EQ(list.Add(QPixmap()), -1);
    const QImage second = list.GetImage(1).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(second.pixel(1, 1)), 255);
    EXPECT_EQ(qAlpha(second.pixel(0, 0)), 0) << "white is transparent";
    EXPECT_TRUE(list.GetImage(7).isNull());

    RegisterToolBar({9129, 4, 4, {57601, 0, 57603, 32881}});
    CBarFrame frame;
    auto* bar = new CToolBar(&frame);
    bar->LoadToolBar(9129);
    bar->SetImageList(CToolBar::Normal, list);
    CImageList disabled(4, 4);
    disabled.Add(Strip(3), Qt::white);
    bar->SetImageList(CToolBar::Disabled, disabled);
    // The separator takes no image: the third button has image 2.
    const QImage icon = bar->FindButton(32881)->icon().pixmap(4, 4).toImage();
    // Were the separator counted, this button would get image 3, whose black pixel is at (0, 0),
    // and (2, 2) would be transparent.
    EXPECT_EQ(qAlpha(icon.pixel(2, 2)), 255);
    EXPECT_EQ(qAlpha(icon.pixel(1, 1)), 0);
    EXPECT_FALSE(bar->FindButton(57603)->icon().pixmap(4, 4, QIcon::Disabled).isNull());
}

TEST(ToolBar, IdleUpdateSetsButtonStateAndPrompts) {
    // Text before the line break is the status prompt, text after it the tooltip; without a break
    // the tooltip is empty.
    RegisterStrings({{57601, "打开一个现有文档\n打开"}, {57603, "保存活动文档"}});
    RegisterToolBar({9130, 16, 15, {57601, 57603, 32881, 32905}});
    CBarFrame frame;
    frame.statusBar();
    auto* bar = new CToolBar(&frame);
    bar->LoadToolBar(9130);
    frame.addToolBar(bar);
    QAction* open = bar->FindButton(57601);
    QAction* save = bar->FindButton(57603);
    QAction* chart = bar->FindButton(32881);
    QAction* restart = bar->FindButton(32905);
    EXPECT_EQ(open->statusTip(), "打开一个现有文档");
    EXPECT_EQ(frame.GetToolTipText(57601), "打开");
    EXPECT_EQ(frame.GetToolTipText(57603), "");
    // Hovering the button puts its prompt in the frame's status bar.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(bar->widgetForAction(open), &enter);
    EXPECT_EQ(frame.statusBar()->currentMessage(), "打开一个现有文档");

    // 57601 has a command handler and nothing to disable it, 57603 follows m_bSaveEnabled, which
    // is still false, and 32905 has no handler of either kind, so it ends up disabled.
    frame.UpdateToolBars();
    EXPECT_TRUE(open->isEnabled());
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(chart->isEnabled()); // update handler without a command handler
    EXPECT_FALSE(restart->isEnabled());

    // The idle timer runs the handlers without being asked.
    frame.m_bSaveEnabled = true;
    frame.m_bChart = true;
    frame.SetIdleUpdateInterval(10);
    QEventLoop loop;
    // Timers fire only while an event loop runs; 100 ms leaves room for several passes at 10 ms.
    QTimer::singleShot(100, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(save->isEnabled());
    EXPECT_TRUE(chart->isChecked());

    // Hidden buttons are not updated.
    bar->HideButton(57603);
    frame.m_bSaveEnabled = false;
    frame.UpdateToolBars();
    // Shown again before the check, because a QAction that is not visible also reads as disabled.
    bar->HideButton(57603, false);
    EXPECT_TRUE(save->isEnabled()) << "the handler's 'disabled' did not reach the hidden button";
}
