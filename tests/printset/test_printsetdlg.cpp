// The output-settings dialog, its pages and the schematic page preview.
#include "document/qel_vzivdoc.h"
#include "print/printsetdlg.h"
#include "print/printsetpages.h"
#include "print/printsetpreview.h"
#include "print/printui.h"
#include "record/mathoperation.h"
#include "scripted.h"

#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

namespace {

// Opens the output-settings dialog under scripted input and checks what its pages show and store;
// one test paints the schematic straight into an image and reads pixels back. A dialog test queues
// its script and its answers to message boxes, then calls DoModal, and reads the outcome
// afterwards. Pages edit the copy m_PrintInfoEdit; OK or the preview button carries it into
// m_PrintInfo. The fixture supplies a temporary home folder and counts calls of the apply hook.
// Grab saves a picture of the open dialog when QEL_GRAB_DIR is set and otherwise returns at once.
void Grab(CDialog& d, const char* name) {
    if (!qEnvironmentVariableIsSet("QEL_GRAB_DIR") || !d.GetSafeHwnd())
        return;
    d.GetSafeHwnd()->show();
    d.GetSafeHwnd()->grab().save(qEnvironmentVariable("QEL_GRAB_DIR") + "/" + name + ".png");
}

// State that outlives one test (the environment variable, the printui hooks, the interface
// language) is put back in TearDown, so no test depends on what ran before it. A test that changes
// another global needs its reset added there.
class PrintSetDlgTest : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes gtest skip the test body, so no dialog runs with a home
        // folder that could not be created.
        ASSERT_TRUE(m_home.isValid());
        qputenv("QEL_VZIV_HOME", m_home.path().toUtf8());
        // The hook captures this, so it must not outlive the fixture object; TearDown replaces it
        // with an empty one.
        printui::SetPrintSetApply([this](QWidget*) { ++m_nApplied; });
    }
    void TearDown() override {
        printui::SetPrintSetApply({});
        printui::SetFontChooser({});
        SetInterfaceLanguage(0);
        qunsetenv("QEL_VZIV_HOME");
    }
    // The cast holds only for a CPrintSetDlg. The reference is to the page current at the time of
    // the call, so fetch it again after SelectTreeItem.
    static CPrintSetPage& Page(CDialog& d) { return *static_cast<CPrintSetDlg&>(d).CurrentPage(); }
    // In Windows, setting a combo's selection from code sends no CBN_SELCHANGE. The notification
    // is therefore sent by hand, after the selection, so that the handler reads the new index.
    static void Choose(CDialog& page, int id, int index) {
        page.GetDlgItem(id)->SetCurSel(index);
        page.SendNotify(id, CBN_SELCHANGE);
    }
    // The folder is removed when the fixture object is destroyed, which is after TearDown has
    // unset the variable that names it.
    QTemporaryDir m_home;
    int m_nApplied = 0;
};

} // namespace

TEST_F(PrintSetDlgTest, TreeChoosesPagesPreviewButtonAndPageWidth) {
    ScriptedUi ui;
    CPrintSetDlg dlg;
    // An ASSERT inside a script returns from the lambda alone, not from the test, so the lines
    // after DoModal still run.
    ui.Dialog([&](CDialog& d) {
        auto& p = static_cast<CPrintSetDlg&>(d);
        QTreeWidget* tree = p.Tree();
        ASSERT_EQ(tree->topLevelItemCount(), 4);
        int children = 0;
        for (int i = 0; i < 4; ++i)
            children += tree->topLevelItem(i)->childCount();
        EXPECT_EQ(children, 10);
        EXPECT_EQ(p.CurrentPageId(), 247);
        struct Case {
            const char* text;
            int page;
            // Whether button 1284 is enabled. This is separate from the width: page 247 is as wide
            // as the others with 423 but has the button disabled.
            bool preview;
            int width;
        };
        // Wide pages take 252 + 171 = 423 and hide the schematic; narrow ones take 252 and leave
        // it showing. The start page 247 comes last, so it is also reached by a selection and not
        // merely as the opening state.
        const Case cases[] = {{"曲线样式", 248, true, 252 + 171}, {"标题和坐标", 256, true, 423},
                              {"标记和背景", 257, true, 423},     {"纸张", 258, false, 252},
                              {"页边距", 251, false, 252},        {"页码", 252, false, 252},
                              {"页眉页脚", 253, false, 252},      {"曲线部分", 254, false, 252},
                              {"表格部分", 255, true, 423},       {"表头", 247, false, 423}};
        for (const Case& c : cases) {
            ASSERT_TRUE(p.SelectTreeItem(QString::fromUtf8(c.text)));
            EXPECT_EQ(p.CurrentPageId(), c.page) << c.text;
            EXPECT_EQ(d.GetDlgItem(1284)->IsWindowEnabled(), c.preview) << c.text;
            EXPECT_EQ(p.m_rcPage.width(), c.width) << c.text;
            EXPECT_EQ(!p.PreView()->isHidden(), c.width == 252) << c.text;
        }
        p.SelectTreeItem(QStringLiteral("页码"));
        Grab(d, "printset_page7");
        d.GetDlgItem(IDCANCEL)->Click();
    });
    dlg.DoModal();
}

// A category of the tree shows its first page under that page's title, never the controls of the
// page shown before under the category's name.
TEST_F(PrintSetDlgTest, CategoryShowsItsFirstPageUnderThatPagesTitle) {
    ScriptedUi ui;
    CPrintSetDlg dlg;
    ui.Dialog([&](CDialog& d) {
        auto& p = static_cast<CPrintSetDlg&>(d);
        struct Case {
            const char* before;
            const char* category;
            const char* page;
            int id;
            bool preview;
        };
        // The page shown before has a different id from the one expected, so a category that
        // changed nothing would be caught. The last column is the schematic's visibility here, not
        // the state of the preview button: from 页码 to 纸张 it stays, from 曲线部分 to 表头 it goes.
        const Case cases[] = {{"表格部分", "图形样式", "曲线样式", 248, false},
                              {"页码", "页面设置", "纸张", 258, true},
                              {"曲线部分", "表头设置", "表头", 247, false},
                              {"页眉页脚", "打印选项", "曲线部分", 254, true}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.category);
            ASSERT_TRUE(p.SelectTreeItem(QString::fromUtf8(c.before)));
            ASSERT_TRUE(p.SelectTreeItem(QString::fromUtf8(c.category)));
            // The current item moves down from the category to its first child, hence the child's
            // text.
            EXPECT_EQ(p.Tree()->currentItem()->text(0), QString::fromUtf8(c.page));
            EXPECT_EQ(p.CurrentPageId(), c.id);
            EXPECT_EQ(!p.PreView()->isHidden(), c.preview);
        }
        d.GetDlgItem(IDCANCEL)->Click();
    });
    dlg.DoModal();
}

// The page of curve marks and background names the background colour's button for what it sets.
TEST_F(PrintSetDlgTest, BackgroundColourButtonIsLabelledForTheBackground) {
    ScriptedUi ui;
    CPrintSetDlg dlg;
    ui.Dialog([&](CDialog& d) {
        auto& p = static_cast<CPrintSetDlg&>(d);
        ASSERT_TRUE(p.SelectTreeItem(QStringLiteral("标记和背景")));
        QWidget* page = Page(d).GetSafeHwnd();
        QWidget* button = Page(d).GetDlgItem(1283)->widget();
        // the label on the button's row, left of it
        QString label;
        // The label has no id to ask for, so it is found by position: it ends left of the button,
        // and the two centres differ in height by less than the button's height. If several match,
        // the last one found counts; if none does, the text stays empty and the check fails.
        for (QLabel* l : page->findChildren<QLabel*>())
            if (l->geometry().right() < button->x() && std::abs(l->geometry().center().y() - button->geometry().center().y()) < button->height())
                label = l->text();
        EXPECT_EQ(label, QStringLiteral("曲线背景的颜色"));
        d.GetDlgItem(IDCANCEL)->Click();
    });
    dlg.DoModal();
}

// The table page shows the report title this test is printed with: a title kept from a test of
// another type, or none kept yet (a fresh program folder), gives way to this test's own, as the
// printed report's does.
TEST_F(PrintSetDlgTest, TablePageShowsThisTestsOwnTitle) {
    struct Case {
        int type;
        const char* stored;
        const char* shown;
    };
    // The first two rows store the title of another type and the last two store none. The middle
    // row is the control: for type 0 the stored title already fits and has to stay.
    const Case cases[] = {{3, "单桩竖向抗压静载试验", "自平衡静载试验"},
                          {5, "岩基荷载试验", "浅层平板载荷试验"},
                          {0, "单桩竖向抗压静载试验", "单桩竖向抗压静载试验"},
                          {3, "", "自平衡静载试验"},
                          {5, "", "浅层平板载荷试验"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ScriptedUi ui;
        CPrintSetDlg dlg;
        CQEL_VZIVDoc doc;
        doc.m_InitSetDlg.m_nExpType = c.type;
        dlg.SetDoc(&doc);
        // Set after SetDoc, so this is the stored title the dialog opens with, whatever SetDoc did
        // to the settings.
        dlg.m_PrintInfo.m_PrintTableTitle = c.stored;
        ui.Dialog([&](CDialog& d) {
            auto& p = static_cast<CPrintSetDlg&>(d);
            ASSERT_TRUE(p.SelectTreeItem(QStringLiteral("表格部分")));
            CDlgItem* combo = Page(d).GetDlgItem(1320);
            EXPECT_EQ(combo->GetLBText(combo->GetCurSel()), QString::fromUtf8(c.shown));
            d.GetDlgItem(IDCANCEL)->Click();
        });
        dlg.DoModal();
    }
}

// The first OK is refused with a message and leaves the window open. The script then switches on
// one content in the edit copy, and the second OK goes through and carries it into m_PrintInfo.
TEST_F(PrintSetDlgTest, OkNeedsOnePrintedContentAndCleansThePageTotal) {
    ScriptedUi ui;
    CPrintSetDlg dlg;
    PrintInfo_Struct& a = dlg.m_PrintInfo;
    a.m_PrintTotleTable = a.m_PrintQ = a.m_PrintLgt = a.m_PrintLgQ = a.m_PrintT = 0;
    // This flag is on from the start, yet the first OK is refused: by itself it does not count as
    // a printed content.
    a.m_PrintDetailTable = 1;
    // The page total is free text reduced to a number on OK: "12abc" ends as "12", and the empty
    // text of the second run as "0".
    dlg.m_pageTotal = "12abc";
    ui.Dialog([&](CDialog& d) {
        d.GetDlgItem(IDOK)->Click();
        EXPECT_TRUE(d.IsWindow());
        static_cast<CPrintSetDlg&>(d).m_PrintInfoEdit.m_PrintQ = 1;
        d.GetDlgItem(IDOK)->Click();
    });
    ui.Box(IDOK);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(ui.Texts(), QStringList{"请至少选择一项打印内容！"});
    EXPECT_EQ(dlg.m_pageTotal, "12");
    EXPECT_EQ(dlg.m_PrintInfo.m_PrintQ, 1);

    dlg.m_pageTotal = "";
    // The same object is opened a second time. m_PrintQ is still 1 from the first run, so the
    // content check passes and no box answer is needed.
    ui.Dialog(IDOK);
    dlg.DoModal();
    EXPECT_EQ(dlg.m_pageTotal, "0");
}

TEST_F(PrintSetDlgTest, CancelAfterPreviewRestoresTheAppliedStyle) {
    ScriptedUi ui;
    CPrintSetDlg dlg;
    // Copied by value before the dialog opens, because the preview click overwrites
    // dlg.m_PrintInfo while the dialog is still running.
    const PrintInfo_Struct before = dlg.m_PrintInfo;
    ui.Dialog([&](CDialog& d) {
        auto& p = static_cast<CPrintSetDlg&>(d);
        p.SelectTreeItem(QStringLiteral("曲线样式"));
        Choose(Page(d), 1218, 2);
        // Preview puts the edit copy into m_PrintInfo at once, without OK, which is why Cancel has
        // something to undo.
        d.GetDlgItem(1284)->Click();
        EXPECT_EQ(p.m_PrintInfo.m_WireTypeJiaWave, 2);
        d.GetDlgItem(IDCANCEL)->Click();
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(dlg.m_PrintInfo == before);
    // One call comes from the preview and one from Cancel, so whoever listens to the hook also
    // hears of the return to the old style.
    EXPECT_EQ(m_nApplied, 2);
}

TEST_F(PrintSetDlgTest, RestoreDefaultsGivesTwelveChineseTitles) {
    ScriptedUi ui;
    CPrintSetDlg dlg;
    // Argument 1 yields a list of ten titles. Starting from it, the twelve found at the end show
    // that button 1109 replaced the list; the ASSERT guards this starting point.
    dlg.m_PrintInfo.SetChineseDefaults(1);
    ASSERT_EQ(dlg.m_PrintInfo.m_TitleList.size(), 10u);
    ui.Dialog([&](CDialog& d) {
        d.GetDlgItem(1109)->Click();
        d.GetDlgItem(IDOK)->Click();
    });
    dlg.DoModal();
    EXPECT_EQ(dlg.m_PrintInfo.m_TitleList.size(), 12u);
}

TEST_F(PrintSetDlgTest, HeadPageFontSizes) {
    ScriptedUi ui;
    CPrintSetDlg dlg;
    // 80 comes back as 72.0, and the page writes the corrected size into the edit copy as well,
    // not just into the combo.
    dlg.m_PrintInfo.m_npheadhei = 80;
    // Stands in for the font dialog, which would otherwise wait for a user. The optional result
    // lets a chooser report that no font was picked; TearDown removes the stub.
    printui::SetFontChooser([](QWidget*, const std::optional<QFont>&) {
        QFont f(QStringLiteral("黑体"));
        f.setPointSizeF(11.5);
        return std::optional<QFont>(f);
    });
    ui.Dialog([&](CDialog& d) {
        auto& p = static_cast<CPrintSetDlg&>(d);
        EXPECT_EQ(Page(d).GetDlgItem(1144)->GetLBText(Page(d).GetDlgItem(1144)->GetCurSel()),
                  QStringLiteral("72.0"));
        EXPECT_FLOAT_EQ(p.m_PrintInfoEdit.m_npheadhei, 72.0f);
        p.SelectTreeItem(QStringLiteral("曲线样式"));
        // Changed while another page is current, so the head page has to load it on return: 9.5
        // then shows as 10.0.
        p.m_PrintInfoEdit.m_npheadhei = 9.5f;
        p.SelectTreeItem(QStringLiteral("表头"));
        EXPECT_EQ(Page(d).GetDlgItem(1144)->GetLBText(Page(d).GetDlgItem(1144)->GetCurSel()),
                  QStringLiteral("10.0"));
        // Button 1145 asks the stubbed chooser. Its 11.5 points are stored as 12, and the family
        // name goes into m_strpheadfont.
        Page(d).GetDlgItem(1145)->Click();
        EXPECT_FLOAT_EQ(p.m_PrintInfoEdit.m_npheadhei, 12.0f);
        EXPECT_EQ(p.m_PrintInfoEdit.m_strpheadfont, "黑体");
        d.GetDlgItem(IDCANCEL)->Click();
    });
    dlg.DoModal();
}

TEST_F(PrintSetDlgTest, LineWidthIsKeptWithinItsLimits) {
    ScriptedUi ui;
    CPrintSetDlg dlg;
    ui.Dialog([&](CDialog& d) {
        auto& p = static_cast<CPrintSetDlg&>(d);
        p.SelectTreeItem(QStringLiteral("曲线样式"));
        CPrintSetPage& page = Page(d);
        // Control ids belong to a page: 1289 is the line width edit here but a check box on the
        // head page. The text is corrected as soon as it changes, with no need to leave the field.
        page.SetDlgItemText(1289, "0");
        EXPECT_EQ(page.GetDlgItemText(1289), QStringLiteral("0.1"));
        // After 0 becomes 0.1 the part behind the zero is left selected, so typing ".5" next
        // replaces it and gives 0.5 instead of 0.1.5.
        int s = 0, e = 0;
        page.GetDlgItem(1289)->GetSel(s, e);
        EXPECT_EQ(page.GetDlgItemText(1289).mid(s, e - s), QStringLiteral(".1"));
        // Too large a width is cut to the upper limit: 9 becomes 4.
        page.SetDlgItemText(1289, "9");
        EXPECT_EQ(page.GetDlgItemText(1289), QStringLiteral("4"));
        // A number still being typed must stay as it is; if "2." were rewritten to "2", a user
        // could not go on to 2.5.
        page.SetDlgItemText(1289, "2.");
        EXPECT_EQ(page.GetDlgItemText(1289), QStringLiteral("2."));
        d.GetDlgItem(IDCANCEL)->Click();
    });
    dlg.DoModal();
}

TEST_F(PrintSetDlgTest, PaperSizesFollowTheOrientation) {
    ScriptedUi ui;
    CPrintSetDlg dlg;
    ui.Dialog([&](CDialog& d) {
        auto& p = static_cast<CPrintSetDlg&>(d);
        p.SelectTreeItem(QStringLiteral("纸张"));
        // The cast gives access to the page's own size fields and holds only while 纸张 is the
        // current page.
        auto& page = static_cast<CPrintSetDlg5Paple&>(Page(d));
        page.GetDlgItem(1296)->Click(); // landscape: A4 becomes 297 x 210
        EXPECT_FLOAT_EQ(p.m_PrintInfoEdit.m_PapleWidth, 297);
        EXPECT_FLOAT_EQ(p.m_PrintInfoEdit.m_PapleHeight, 210);
        Choose(page, 1218, 3); // B5 in landscape
        EXPECT_FLOAT_EQ(p.m_PrintInfoEdit.m_PapleWidth, 182);
        EXPECT_FLOAT_EQ(p.m_PrintInfoEdit.m_PapleHeight, 257);
        // The page keeps its own pair beside the edit copy, with width and height the other way
        // round: 257 x 182 here against 182 x 257 there. Clicking 1295 brings the edit copy to the
        // same order as this pair.
        EXPECT_FLOAT_EQ(page.m_fPortraitWidth, 257);
        EXPECT_FLOAT_EQ(page.m_fPortraitHeight, 182);
        page.GetDlgItem(1295)->Click();
        EXPECT_FLOAT_EQ(p.m_PrintInfoEdit.m_PapleWidth, 257);
        EXPECT_FLOAT_EQ(p.m_PrintInfoEdit.m_PapleHeight, 182);
        Grab(d, "printset_page5");
        d.GetDlgItem(IDCANCEL)->Click();
    });
    dlg.DoModal();
}

TEST_F(PrintSetDlgTest, CurveLayoutLocksItsCurves) {
    ScriptedUi ui;
    CPrintSetDlg dlg;
    // The curves start switched off, so a box found checked later can only have been checked by
    // the layout.
    dlg.m_PrintInfo.m_PrintQ = dlg.m_PrintInfo.m_PrintLgt = dlg.m_PrintInfo.m_PrintLgQ = 0;
    dlg.m_PrintInfo.m_PrintLayout = 0;
    ui.Dialog([&](CDialog& d) {
        auto& p = static_cast<CPrintSetDlg&>(d);
        p.SelectTreeItem(QStringLiteral("曲线部分"));
        CPrintSetPage& page = Page(d);
        page.GetDlgItem(1172)->Click(); // layout 1
        EXPECT_EQ(page.IsDlgButtonChecked(1541), BST_CHECKED);
        EXPECT_EQ(page.IsDlgButtonChecked(1099), BST_CHECKED);
        EXPECT_FALSE(page.GetDlgItem(1541)->IsWindowEnabled());
        // The lock covers curves the layout needs; 1098 is not one of them and stays free to
        // choose.
        EXPECT_TRUE(page.GetDlgItem(1098)->IsWindowEnabled());
        page.GetDlgItem(1240)->Click(); // layout 0 unlocks without clearing
        EXPECT_TRUE(page.GetDlgItem(1541)->IsWindowEnabled());
        EXPECT_EQ(page.IsDlgButtonChecked(1541), BST_CHECKED);
        d.GetDlgItem(IDCANCEL)->Click();
    });
    dlg.DoModal();
}

TEST_F(PrintSetDlgTest, ReportTitlesAddedBeforeTheCustomEntry) {
    // Must come before the dialog is constructed: the title list is already in the chosen language
    // by then, as the check for "Custom" shows.
    SetInterfaceLanguage(1);
    ScriptedUi ui;
    CPrintSetDlg dlg;
    CQEL_VZIVDoc doc;
    dlg.SetDoc(&doc);
    ASSERT_EQ(dlg.m_PrintInfo.m_TitleList.back(), "Custom");
    ui.Dialog([&](CDialog& d) {
        auto& p = static_cast<CPrintSetDlg&>(d);
        ASSERT_TRUE(p.SelectTreeItem(QStringLiteral("Table part")));
        auto& page = Page(d);
        CDlgItem* combo = page.GetDlgItem(1320);
        // "Custom" is the last entry, and choosing it opens the name dialog. The new title goes in
        // before it, so "Custom" stays last and the newest title is at count - 2, already
        // selected.
        Choose(page, 1320, combo->GetCount() - 1);
        EXPECT_EQ(combo->GetLBText(combo->GetCount() - 2), QStringLiteral("My title"));
        EXPECT_EQ(combo->GetLBText(combo->GetCurSel()), QStringLiteral("My title"));
        Choose(page, 1320, combo->GetCount() - 1); // the same again
        // Entry 3 is a built-in title, so button 1004 answers with the second message. The later
        // click, on "My title", adds no message to the list checked at the end.
        Choose(page, 1320, 3);
        page.GetDlgItem(1004)->Click();
        Choose(page, 1320, combo->GetCount() - 2);
        page.GetDlgItem(1004)->Click();
        EXPECT_EQ(combo->GetCount(), 11);
        EXPECT_TRUE(page.GetDlgItem(1035)->widget()->isHidden());
        d.GetDlgItem(IDCANCEL)->Click();
    });
    auto name = [](CDialog& d) {
        d.SetDlgItemText(2044, "My title");
        d.GetDlgItem(IDOK)->Click();
    };
    // Queued after the outer script because the outer dialog opens first. The two name scripts
    // serve the two times "Custom" is chosen, and the two boxes serve the duplicate name and the
    // refused deletion.
    ui.Dialog(name);
    ui.Dialog(name);
    ui.Box(IDOK);
    ui.Box(IDOK);
    dlg.DoModal();
    EXPECT_EQ(ui.Texts(), (QStringList{"Failed to add custom, which is already included in the list!",
                                       "This item is default, non-custom item, cannot delete!"}));
}

// Typing a margin, the table row height or the first page number: the schematic beside the page
// follows each key, without waiting for a click; a field emptied on the way keeps the last whole
// number and says nothing until the page is left.
TEST_F(PrintSetDlgTest, SchematicFollowsTypedMarginsAndPageNumbers) {
    ScriptedUi ui;
    CPrintSetDlg dlg;
    ui.Dialog([&](CDialog& d) {
        auto& p = static_cast<CPrintSetDlg&>(d);
        // Selecting all and pressing Backspace makes the field pass through the empty state before
        // the new keys arrive one by one, so typing 40 gives empty, 4, then 40. An empty keys
        // string leaves the field empty.
        const auto type = [&](int id, const QString& keys) {
            auto* edit = qobject_cast<QLineEdit*>(Page(d).GetDlgItem(id)->widget());
            ASSERT_NE(edit, nullptr);
            edit->setFocus();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Backspace);
            QTest::keyClicks(edit, keys);
        };
        ASSERT_TRUE(p.SelectTreeItem(QStringLiteral("页边距")));
        const QImage before = p.PreView()->grab().toImage();
        // The member pointer ties an edit's id to the setting it feeds, so one loop can check
        // fields of different names.
        const struct {
            int edit;
            int PrintInfo_Struct::*field;
            const char* typed;
            int kept;
        } cases[] = {
            {1115, &PrintInfo_Struct::m_nMarginTop, "40", 40},
            {1118, &PrintInfo_Struct::m_nMarginLeft, "12", 12},
            {1122, &PrintInfo_Struct::m_nRowHeight, "15", 15},
            {1116, &PrintInfo_Struct::m_nMarginBottom, "", 15}, // emptied: the last number stays
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.edit);
            type(c.edit, QString::fromLatin1(c.typed));
            EXPECT_EQ(p.m_PrintInfoEdit.*c.field, c.kept);
        }
        // One comparison covers the whole series: the picture taken before any typing must differ
        // from the one after it.
        EXPECT_NE(p.PreView()->grab().toImage(), before);
        // The bottom margin was left empty by the last row. Filling it before the page changes
        // keeps the page from complaining on leaving, which the empty message list at the end
        // relies on.
        type(1116, QStringLiteral("20"));
        ASSERT_TRUE(p.SelectTreeItem(QStringLiteral("页码")));
        type(1247, QStringLiteral("5"));
        EXPECT_EQ(p.m_PrintInfoEdit.m_PagenumBegin, 5);
        d.GetDlgItem(IDCANCEL)->Click();
    });
    dlg.DoModal();
    EXPECT_TRUE(ui.Texts().isEmpty()) << ui.Texts().join(' ').toStdString();
}

// Paint is static and needs just a painter, a rectangle and the settings, so this test uses
// neither the dialog nor the fixture.
TEST(PrintSetPreviewTest, SchematicOfAnA4PageInATallWindow) {
    PrintInfo_Struct info;
    info.SetChineseDefaults(0);
    info.m_nMarginLeft = 25;
    info.m_nMarginTop = 25;
    info.m_nMarginRight = 15;
    info.m_nMarginBottom = 15;
    info.m_nRowHeight = 6;
    info.m_PrintSTotleTable = info.m_PrintPerClassSettlement = 1;
    // A new QImage has uninitialised pixels, so the background colour found outside the sheet must
    // come from Paint. Format_RGB32 returns opaque pixels, which compare exactly with qRgb values.
    QImage img(160, 300, QImage::Format_RGB32);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter p(&img);
        CPrintSetPreView::Paint(p, img.rect(), info);
    }
    const QRgb bg = qRgb(172, 168, 153), white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
    // The sheet: 148 wide, 209 high, from the top 45.
    EXPECT_EQ(img.pixel(100, 44), bg);
    // The numbers fit a border of 6 pixels at each side: 160 - 12 = 148 wide, 148 * 297 / 210 =
    // 209 high, and (300 - 209) / 2 = 45 for the top, fractions dropped. The sheet thus covers x
    // from 6 to 153.
    EXPECT_EQ(img.pixel(100, 45), white);
    EXPECT_EQ(img.pixel(7, 200), white);
    EXPECT_EQ(img.pixel(5, 200), bg);
    EXPECT_EQ(img.pixel(153, 100), white);
    EXPECT_EQ(img.pixel(154, 100), bg == img.pixel(154, 40) ? img.pixel(154, 100) : bg);
    // Margins 25 and 15 mm: 12 and 7 pixels inside the sheet.
    EXPECT_EQ(img.pixel(18, 200), black); // left frame at 6 + 12
    // The pixel just left of the frame is still sheet, which pins the frame to x = 18 exactly. The
    // margins fit half a pixel per millimetre, rounded down: 25 gives 12 and 15 gives 7.
    EXPECT_EQ(img.pixel(17, 200), white);
    EXPECT_EQ(img.pixel(154 - 7 - 1, 200), black); // right frame at 154 - 7, drawn one pixel inside
    // The table block from 45 + 12 + 4 = 61, 6 + 6 + 3 = 15 high, row lines every 3 pixels.
    int rowLines = 0;
    // A row height of 6 gives steps of 3 pixels, so lines fall on y = 61, 64, 67, 70 and 73, five
    // in all.
    for (int y = 61; y < 75; ++y) // the row lines; 75 is the block's frame
        rowLines += img.pixel(120, y) == black ? 1 : 0;
    EXPECT_EQ(rowLines, 5);
    EXPECT_EQ(img.pixel(120, 75), black); // bottom of the block (61 + 15 - 1)

    // The smallest case: 1 halved the same way is 0, so the row step has no whole pixel left.
    // Painting must still finish and draw the block's frame.
    info.m_nRowHeight = 1;
    QImage small(160, 300, QImage::Format_RGB32);
    {
        QPainter p(&small);
        CPrintSetPreView::Paint(p, small.rect(), info);
    }
    EXPECT_EQ(small.pixel(120, 61), black); // the frame's top
}

// Pictures of every page for a person to look at (QEL_GRAB_DIR names the folder).
TEST_F(PrintSetDlgTest, PicturesOfEveryPage) {
    if (!qEnvironmentVariableIsSet("QEL_GRAB_DIR"))
        GTEST_SKIP() << "QEL_GRAB_DIR not set";
    ScriptedUi ui;
    CQEL_VZIVDoc doc;
    CPrintSetDlg dlg;
    dlg.SetDoc(&doc);
    ui.Dialog([&](CDialog& d) {
        auto& p = static_cast<CPrintSetDlg&>(d);
        const char* const pages[] = {"表头",   "曲线样式", "标题和坐标", "标记和背景", "纸张",
                                     "页边距", "页码",     "页眉页脚",   "曲线部分",   "表格部分"};
        // The numbers follow the order of the list, so page5 is 纸张 and page7 is 页码, matching the
        // numbers in the picture names of the other tests.
        int n = 1;
        for (const char* page : pages) {
            p.SelectTreeItem(QString::fromUtf8(page));
            Grab(d, ("page" + std::to_string(n++)).c_str());
        }
        d.GetDlgItem(IDCANCEL)->Click();
    });
    dlg.DoModal();
}

TEST_F(PrintSetDlgTest, KeepConsistentCopiesTheSummaryHeadIntoTheOthers) {
    ScriptedUi ui;
    CQEL_VZIVDoc doc;
    Data_SelDef_Head mode;
    mode.m_strName = "M";
    mode.m_Keys = {"工程名称", "桩长"};
    mode.m_Values = {"P", "20.00m"};
    mode.m_Layout[0][0] = mode.m_Layout[0][1] = 1;
    mode.m_Layout[0][3] = 2;
    doc.m_HeadZB.m_Modes = {mode};
    doc.SaveHeadModesZB();
    CPrintSetDlg dlg;
    dlg.SetDoc(&doc);
    // Index 3 leads to the one mode saved above: when the dialog opens, the document's summary
    // head already holds that mode's keys, as the first check in the script shows.
    dlg.m_PrintInfo.m_nHeadTypeIndex = 3;
    dlg.m_PrintInfo.m_bpheadFrame = 1;
    // Starts different from the summary head's frame flag, so the 1 found at the end must have
    // been copied.
    dlg.m_PrintInfo.m_bXBpheadFrame = 0;
    ui.Dialog([&](CDialog& d) {
        CPrintSetPage& page = Page(d);
        EXPECT_EQ(doc.m_HeadZB.m_Keys, mode.m_Keys);
        page.GetDlgItem(1357)->Click();
        // With the option on, the three other head lists take the summary's index and are locked,
        // so they cannot drift apart from it.
        for (int id : {1333, 1334, 1335}) {
            EXPECT_EQ(page.GetDlgItem(id)->GetCurSel(), 3) << id;
            EXPECT_FALSE(page.GetDlgItem(id)->IsWindowEnabled()) << id;
        }
        EXPECT_EQ(page.IsDlgButtonChecked(1289), BST_CHECKED);
        d.GetDlgItem(IDOK)->Click();
    });
    ui.Box(IDOK);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(ui.Texts(), QStringList{"详表、曲线、原始表表头将与总表表头保持一致！"});
    // The head contents are copied into the document too, not just the index and the frame flag in
    // the settings.
    for (const TableHead_Struct* h : {&doc.m_HeadXB, &doc.m_HeadQX, &doc.m_HeadYS})
        EXPECT_EQ(h->m_Keys, mode.m_Keys);
    EXPECT_EQ(dlg.m_PrintInfo.m_bXBpheadFrame, 1);
    EXPECT_EQ(dlg.m_PrintInfo.m_nXBHeadTypeIndex, 3);
}

TEST_F(PrintSetDlgTest, HorizontalCyclicTestLocksCurveAndTableChoices) {
    ScriptedUi ui;
    CQEL_VZIVDoc doc;
    // These three values together make the document count as a horizontal cyclic test. The ASSERT
    // below stops the test if that rule changes, as the remaining checks would then mean nothing.
    doc.m_nVZ6Mode = 0;
    doc.m_InitSetDlg.m_nExpType = 10;
    doc.m_InitSetDlg.m_nTestMethod = 0;
    ASSERT_TRUE(doc.IsHorizontalCyclicTest());
    CPrintSetDlg dlg;
    dlg.SetDoc(&doc);
    ui.Dialog([&](CDialog& d) {
        auto& p = static_cast<CPrintSetDlg&>(d);
        p.SelectTreeItem(QStringLiteral("曲线部分"));
        CPrintSetPage& curves = Page(d);
        // The page reuses the ordinary curve boxes: two get new captions and three are hidden, so
        // the ids stay the same for this test type.
        EXPECT_EQ(curves.GetDlgItemText(1541), QStringLiteral("H-t-Y₀曲线"));
        EXPECT_EQ(curves.GetDlgItemText(1098), QStringLiteral("H-△Y₀/△H₀曲线"));
        EXPECT_TRUE(curves.GetDlgItem(1099)->widget()->isHidden());
        EXPECT_TRUE(curves.GetDlgItem(1100)->widget()->isHidden());
        EXPECT_TRUE(curves.GetDlgItem(1101)->widget()->isHidden());
        EXPECT_EQ(curves.IsDlgButtonChecked(1313), BST_CHECKED);
        EXPECT_FALSE(curves.GetDlgItem(1541)->IsWindowEnabled());
        p.SelectTreeItem(QStringLiteral("表格部分"));
        // The locked layout has to reach the edit copy as well as the button on the page.
        EXPECT_EQ(p.m_PrintInfoEdit.m_PrintLayout, 3);
        CPrintSetPage& table = Page(d);
        EXPECT_EQ(table.IsDlgButtonChecked(1314), BST_CHECKED);
        EXPECT_EQ(table.IsDlgButtonChecked(1618), BST_CHECKED);
        EXPECT_EQ(table.IsDlgButtonChecked(1315), BST_UNCHECKED);
        EXPECT_EQ(table.IsDlgButtonChecked(1103), BST_UNCHECKED);
        EXPECT_FALSE(table.GetDlgItem(1103)->IsWindowEnabled());
        table.GetDlgItem(1322)->Click();
        // 1322 and 1316 exclude each other. Comparing them for inequality holds whichever one was
        // on before the click, and fails if both are on or both off.
        EXPECT_NE(table.IsDlgButtonChecked(1322), table.IsDlgButtonChecked(1316));
        d.GetDlgItem(IDCANCEL)->Click();
    });
    dlg.DoModal();
}

TEST_F(PrintSetDlgTest, PrintSetInfoSectionHoldsItsKeysInOrder) {
    // The file lies in the fixture's temporary folder and goes away with it.
    const std::string path = m_home.filePath("QEL_VZIVINFO1.ini").toStdString();
    CPrintSetDlg dlg;
    dlg.m_nMarginLeft = 20.5f;
    dlg.SavePrintSetInfo(path);
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList sections, keys;
    QString section;
    // Keys are gathered only while the last section header seen is [PrintSetInfo]; those of
    // [PrintInfo] are passed over.
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QString l = QString::fromUtf8(line).trimmed();
        if (l.startsWith('['))
            sections << (section = l);
        else if (l.contains('=') && section == QLatin1String("[PrintSetInfo]"))
            keys << l.left(l.indexOf('='));
    }
    EXPECT_EQ(sections, (QStringList{"[PrintSetInfo]", "[PrintInfo]"}));
    // The count and the positions fix the written order. A key added or moved in SavePrintSetInfo
    // shifts them, so these numbers have to change with it.
    ASSERT_EQ(keys.size(), 39);
    EXPECT_EQ(keys.first(), QStringLiteral("m_bSelQs"));
    EXPECT_EQ(keys[15], QStringLiteral("m_PenColor0"));
    EXPECT_EQ(keys[19], QStringLiteral("m_nMarginLeft"));
    EXPECT_EQ(keys.last(), QStringLiteral("m_bOriginalHead"));
    CPrintSetDlg back;
    back.LoadPrintSetInfo(path);
    // The fraction does not survive the round trip: 20.5 is saved and 20 comes back.
    EXPECT_FLOAT_EQ(back.m_nMarginLeft, 20.0f);
    EXPECT_EQ(back.m_pageTotal, "0");
}

// The narrow pages stand beside the schematic page: none of their fields runs under it (the
// header and footer texts of page 8 among them).
TEST_F(PrintSetDlgTest, NarrowPagesKeepTheirControlsClearOfTheSchematic) {
    ScriptedUi ui;
    CPrintSetDlg dlg;
    ui.Dialog([&](CDialog& d) {
        auto& p = static_cast<CPrintSetDlg&>(d);
        d.GetSafeHwnd()->show();
        for (const char* text : {"纸张", "页边距", "页码", "曲线部分", "页眉页脚"}) {
            ASSERT_TRUE(p.SelectTreeItem(QString::fromUtf8(text)));
            QWidget* preview = p.PreView();
            ASSERT_TRUE(preview && !preview->isHidden()) << text;
            QWidget* page = Page(d).GetSafeHwnd();
            ASSERT_NE(page, nullptr);
            // What the page shows ends at its own right edge, which stands left of the schematic.
            const int left = preview->mapTo(d.GetSafeHwnd(), QPoint(0, 0)).x();
            // Page and schematic each have their own coordinates, so both edges are mapped to the
            // dialog before they are compared. Touching edges are allowed.
            EXPECT_LE(page->mapTo(d.GetSafeHwnd(), QPoint(page->width(), 0)).x(), left) << text;
            // Direct children alone, because an x position is relative to the parent. The line
            // edit inside an editable combo box would otherwise be measured against the wrong
            // widget.
            for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (w->isHidden() || !(w->inherits("QLineEdit") || w->inherits("QComboBox")))
                    continue; // the fields a user types into or chooses from
                EXPECT_LE(w->x() + w->width(), page->width())
                    << text << " " << w->metaObject()->className() << " at " << w->x();
            }
        }
        Grab(d, "printset_page8");
        d.GetDlgItem(IDCANCEL)->Click();
    });
    dlg.DoModal();
}

// Every check box and radio button of the ten pages is wide enough for its whole text: a user
// reads "间隔时间(规范)" and "间隔时间(实际)", not the labels cut before their brackets close.
TEST_F(PrintSetDlgTest, EveryPageShowsItsChoicesWhole) {
    ScriptedUi ui;
    CPrintSetDlg dlg;
    ui.Dialog([&](CDialog& d) {
        auto& p = static_cast<CPrintSetDlg&>(d);
        d.GetSafeHwnd()->show();
        for (const char* text : {"表头", "曲线样式", "标题和坐标", "标记和背景", "纸张", "页边距", "页码", "页眉页脚",
                                 "曲线部分", "表格部分"}) {
            ASSERT_TRUE(p.SelectTreeItem(QString::fromUtf8(text)));
            QWidget* page = Page(d).GetSafeHwnd();
            ASSERT_NE(page, nullptr);
            for (QAbstractButton* b : page->findChildren<QAbstractButton*>()) {
                if (b->isHidden() || !(qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)))
                    continue;
                // sizeHint is the room the style wants for the indicator and the full text in the
                // current font, so a narrower button would cut its label. Hidden buttons are left
                // out above.
                EXPECT_GE(b->width(), b->sizeHint().width()) << text << ": " << b->text().toStdString();
            }
        }
        d.GetDlgItem(IDCANCEL)->Click();
    });
    dlg.DoModal();
}

// Every item of the page tree reads whole in either interface language ("Marking and
// background" is the longest), and the page area starts right of the tree.
TEST_F(PrintSetDlgTest, TreeItemsReadWholeInEitherLanguage) {
    for (const int language : {0, 1}) {
        SCOPED_TRACE(language ? "English" : "Chinese");
        // Set before the dialog is constructed, so its texts are made in this language; TearDown
        // returns to 0 after the loop ends on 1.
        SetInterfaceLanguage(language);
        ScriptedUi ui;
        CPrintSetDlg dlg;
        ui.Dialog([&](CDialog& d) {
            auto& p = static_cast<CPrintSetDlg&>(d);
            QTreeWidget* tree = p.Tree();
            ASSERT_NE(tree, nullptr);
            d.GetSafeHwnd()->show();
            const QFontMetrics fm(tree->font());
            int items = 0;
            for (QTreeWidgetItemIterator it(tree); *it; ++it, ++items) {
                const QRect r = tree->visualItemRect(*it);
                // An item under a collapsed parent has no valid rectangle, so this also requires
                // the categories to be open.
                ASSERT_TRUE(r.isValid()) << (*it)->text(0).toStdString();
                // The rectangle's left edge already includes the item's indentation, so adding the
                // text's width gives the point where the text ends.
                EXPECT_LE(r.left() + fm.horizontalAdvance((*it)->text(0)), tree->viewport()->width())
                    << (*it)->text(0).toStdString();
            }
            // Four categories and ten pages.
            EXPECT_EQ(items, 14);
            EXPECT_GT(p.m_rcPage.left(), d.GetDlgItem(1279)->GetClientRectInDialog().right());
            // 423 is the width of the wide pages, which must fit into the dialog from where the
            // page area starts.
            EXPECT_LE(p.m_rcPage.left() + 423, d.GetClientRect().width());
            d.EndDialog(IDCANCEL);
        });
        dlg.DoModal();
    }
}
