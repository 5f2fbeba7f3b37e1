/*
 * Exercises the shell's dialogs and widgets in process: input checks, anchored layout, picture
 * loading, the link, the colour button and the file dialog. For a modal dialog, a test queues a
 * lambda and any message box answers on ScriptedUi and then calls DoModal; the lambda types,
 * clicks and copies out values while the dialog is open. The queueing has to come first, because
 * DoModal returns only after the dialog has closed. The file dialog is shown without a modal loop.
 * Static openers and choosers replaced by a test are cleared again at its end.
 */
#include "document/labelstrings.h"
#include "platform/ui/bitmapresource.h"
#include "shell/addafterdlg.h"
#include "shell/base/dialogext.h"
#include "shell/bitmappicture.h"
#include "shell/colorpicker.h"
#include "shell/dlgselpiledata.h"
#include "platform/core/paths.h"
#include "shell/filedialogex.h"
#include "shell/hyperlink.h"
#include "shell/qel_vzivapp.h"
#include "shell/resizableformview.h"
#include "shell_fixture.h"

#include <QAbstractItemModel>
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <fcntl.h>
#include <unistd.h>

namespace {
using platform::ScriptedAnswers;

} // namespace

TEST_F(ShellTest, AddAfterDialogChecksItsInput) {
    // The expected messages are compared as Chinese text, so the label language is fixed first.
    labels::ApplyLanguage(0);
    struct Case {
        bool add;
        QString text;
        QString message; // empty: accepted
        float value;
    };
    // The rows also mark the order and limits of the checks. "0.0000" has six characters and gets
    // as far as the zero check, while the seven of "1234567" are too many. "1.2.3" holds only
    // permitted characters and is refused later, as not being a number. Zero is refused in
    // multiply mode, the false rows.
    const Case cases[] = {
        {true, "-0.5", "", -0.5f},
        {true, " 3 ", "", 3.0f},
        {false, "0", "输入不能为0，请重新输入!", 0},
        {false, "0.0000", "输入不能为0，请重新输入!", 0},
        {false, "0.0000001", "输入字符过长，请重新输入!", 0}, // the length check comes first
        {true, "12a", "输入格式不正确!", 0},
        {true, "1234567", "输入字符过长，请重新输入!", 0},
        {true, "1.2.3", "请输入一个数。", 0},
    };
    for (const Case& c : cases) {
        ScriptedUi ui;
        QString after;
        ui.Dialog([&](CDialog& d) {
            d.SetDlgItemText(1003, c.text);
            d.GetDlgItem(IDOK)->Click();
            after = d.GetDlgItemText(1003);
            // Refused input leaves the dialog open after OK, so Cancel is needed to end DoModal.
            if (!c.message.isEmpty())
                d.GetDlgItem(IDCANCEL)->Click();
        });
        // A message box appears just for refused input, so an answer is queued for those rows
        // alone.
        if (!c.message.isEmpty())
            ui.Box(IDOK);
        CAddAfterDlg dlg(nullptr, c.add);
        const int result = dlg.DoModal();
        if (c.message.isEmpty()) {
            EXPECT_EQ(result, IDOK) << c.text.toStdString();
            EXPECT_FLOAT_EQ(dlg.m_fValue, c.value);
        } else {
            EXPECT_EQ(result, IDCANCEL) << c.text.toStdString();
            EXPECT_EQ(ui.Texts(), QStringList{c.message}) << c.text.toStdString();
        }
        // Text that is too long is cut back to its first character, so "1234567" leaves "1" in the
        // box.
        if (c.text == "1234567") {
            EXPECT_EQ(after, "1");
        }
    }
    // Titles and prompts by mode.
    ScriptedUi ui;
    QString title, prompt;
    ui.Dialog([&](CDialog& d) {
        title = d.GetWindowText();
        prompt = d.GetDlgItemText(1445);
        d.SendNotify(IDCANCEL, BN_CLICKED);
    });
    CAddAfterDlg mul(nullptr, false);
    mul.DoModal();
    EXPECT_EQ(title, QStringLiteral("以后全乘"));
    EXPECT_EQ(prompt, QStringLiteral("请输入要乘的数:"));
}

TEST_F(ShellTest, ChannelChoiceKeepsTheCallersOrder) {
    ScriptedUi ui;
    ui.Dialog([](CDialog& d) {
        EXPECT_EQ(d.GetDlgItem(1334)->GetCount(), 3);
        EXPECT_EQ(d.GetDlgItem(1334)->GetCurSel(), 0);
        // Sorting would put "A表" first. The list has to keep the caller's order, because the
        // caller reads m_nSel as an index into m_Choices.
        EXPECT_EQ(d.GetDlgItem(1334)->GetLBText(0), "Z表");
        d.GetDlgItem(1334)->SetCurSel(2);
        d.GetDlgItem(IDOK)->Click();
    });
    CDlgSelPileData dlg;
    dlg.m_Choices = {"Z表", "A表", "平均"};
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strSel, "平均");
    EXPECT_EQ(dlg.m_nSel, 2);

    ui.Dialog([](CDialog& d) { d.SendNotify(IDCANCEL, BN_CLICKED); });
    CDlgSelPileData esc;
    esc.m_Choices = {"a"};
    EXPECT_EQ(esc.DoModal(), IDCANCEL);
    EXPECT_TRUE(esc.m_strSel.isEmpty());
    // After a cancel m_nSel is 0, the same as for the first choice, so a caller has to go by the
    // result of DoModal.
    EXPECT_EQ(esc.m_nSel, 0);
}

TEST_F(ShellTest, FormViewAnchors) {
    platform::DialogTemplate t;
    t.id = 9701;
    t.cx = 200;
    t.cy = 100;
    t.style = platform::dlg::Child;
    t.items = {{platform::CtlKind::ListBox, 10, "", 10, 10, 80, 40},
               {platform::CtlKind::Button, 11, "x", 150, 10, 40, 14},
               {platform::CtlKind::Static, 12, "t", 10, 70, 40, 10}};
    platform::DialogTemplates::Register(t);
    CResizableFormView view(9701);
    const QSize design = view.GetForm().GetSafeHwnd()->size();
    // The view is brought to the design size first, so the rectangles read below are the starting
    // point from which the later sizes are reckoned.
    view.resize(design);
    // The four numbers say what percentage of the view's growth the left, top, right and bottom
    // edges follow. 0, 0, 100, 100 stretches the list with the view; 100, 0, 100, 0 moves the
    // button sideways without changing its size.
    view.AddControl(10, 0, 0, 100, 100);
    view.AddControl(11, 100, 0, 100, 0);
    view.AddControl(12, 0, 100, -1, -1);
    view.AddControl(99, 0, 0, 0, 0); // no such control: nothing
    ASSERT_EQ(view.m_Controls.size(), 3u);
    view.InitAnchors();
    const QRect list0 = view.GetForm().GetDlgItem(10)->widget()->geometry();
    const QRect button0 = view.GetForm().GetDlgItem(11)->widget()->geometry();

    // Before the initial update nothing moves.
    view.resize(design + QSize(100, 50));
    EXPECT_EQ(view.GetForm().GetDlgItem(10)->widget()->geometry(), list0);
    view.OnInitialUpdate();
    view.OnSize(0, design.width() + 100, design.height() + 50);
    // The view grew by 100 by 50, so the list's right edge moves by 100 and its bottom edge by 50,
    // while the button moves 100 to the right.
    EXPECT_EQ(view.GetForm().GetDlgItem(10)->widget()->geometry(), list0.adjusted(0, 0, 100, 50));
    EXPECT_EQ(view.GetForm().GetDlgItem(11)->widget()->geometry(), button0.translated(100, 0));
    // Maximise-show of another window moves nothing.
    view.OnSize(3, design.width() + 300, design.height() + 300);
    EXPECT_EQ(view.GetForm().GetDlgItem(11)->widget()->geometry(), button0.translated(100, 0));
    // Below the design size every control is back at its design rectangle.
    view.OnSize(0, design.width() / 2, design.height() / 2);
    // Half the design size would mean negative growth. It counts as none, so controls do not
    // shrink or overlap but stay where the design put them.
    EXPECT_EQ(view.GetForm().GetDlgItem(10)->widget()->geometry(), list0);
    EXPECT_EQ(view.GetForm().GetDlgItem(11)->widget()->geometry(), button0);
    // m_Anchors follows the order of the AddControl calls: entry 0 is the list box and entry 2 the
    // static text.
    EXPECT_EQ(view.m_Anchors[2]->bRefresh, 1);
    EXPECT_EQ(view.m_Anchors[0]->bListBox, 1);
}

TEST_F(ShellTest, PictureLoader) {
    CBitmapPicture lamp;
    EXPECT_EQ(lamp.LoadPicture(146, "BMP"), 1);
    const QImage img = platform::LoadBitmapResource(146);
    EXPECT_EQ(lamp.m_nWidth, img.width());
    EXPECT_EQ(lamp.m_nHeight, img.height());

    ScriptedUi ui;
    ui.Box(IDOK);
    CBitmapPicture missing;
    // Picture 146 exists under the type "BMP", so asking for it as "GIF" finds no resource, which
    // is reported in a message box. The tab at the end belongs to the text.
    EXPECT_EQ(missing.LoadPicture(146, "GIF"), 0);
    EXPECT_EQ(ui.Texts(), QStringList{"FindResource() Failed\t"});
    EXPECT_EQ(ui.Shown().back().caption, "CPanoramaBitmap Error");

    // Another resource type is decoded from its bytes.
    QImage png(7, 5, QImage::Format_RGB32);
    png.fill(Qt::red);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    png.save(&buf, "PNG");
    platform::RegisterRawResource(9001, "PNG", bytes);
    CBitmapPicture pic;
    EXPECT_EQ(pic.LoadPicture(9001, "PNG"), 1);
    EXPECT_EQ(pic.m_nWidth, 7);
    // m_nSize counts the bytes of the encoded resource, not those of the decoded pixels.
    EXPECT_EQ(pic.m_nSize, bytes.size());
    // The pointer is null even after a successful load, so success has to be read from the return
    // value.
    EXPECT_EQ(pic.m_pPicture, nullptr);

    // Bytes that are no picture: 0, without a message.
    platform::RegisterRawResource(9002, "JPG", QByteArray("no picture at all"));
    CBitmapPicture junk;
    EXPECT_EQ(junk.LoadPicture(9002, "JPG"), 0);
    // Still the one message from the missing resource: a failed decode adds none.
    EXPECT_EQ(ui.Texts().size(), 1);
}

TEST_F(ShellTest, HyperlinkShowsAddressHoversAndOpensOnlyWebAddresses) {
    QStringList opened;
    CHyperLink::SetUrlOpener([&](const QString& u) {
        opened << u;
        return true;
    });
    CHyperLink link;
    // Called by hand, since no dialog attaches the link here; it fills in the text and the
    // tooltip.
    link.PreSubclassWindow();
    EXPECT_EQ(link.text(), link.m_strURL); // empty text shows the address
    EXPECT_EQ(link.toolTip(), link.m_strURL);
    EXPECT_EQ(link.CtlColor(), QColor(0, 0, 255));
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    // sendEvent delivers the event before it returns, so the colour can be checked at once and no
    // real mouse is needed.
    QCoreApplication::sendEvent(&link, &enter);
    EXPECT_EQ(link.CtlColor(), QColor(242, 101, 34));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&link, &leave);
    EXPECT_EQ(link.CtlColor(), QColor(0, 0, 255));
    link.OnClicked();
    EXPECT_EQ(opened.size(), 1);
    EXPECT_TRUE(link.m_bVisited);

    CHyperLink bad;
    bad.m_strURL = "file:///etc/passwd";
    bad.OnClicked();
    // The count stays at 1: a file address is held back before it reaches the opener.
    EXPECT_EQ(opened.size(), 1);
    // The opener captures the local list by reference, so it has to go before the test returns.
    CHyperLink::SetUrlOpener({});
}

TEST_F(ShellTest, ColourButtonAndFileDialogPlacement) {
    int notified = 0;
    CColorPicker picker;
    picker.m_notifyParent = [&] { ++notified; };
    picker.resize(40, 20);
    // The callback here and m_notifyParent add to the same counter, so a count of 1 shows that one
    // colour change notifies once, not through both.
    picker.SetColor(QColor(1, 2, 3), [&] { ++notified; });
    // Lets a queued notification arrive before the count is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(notified, 1);
    picker.SetColor(QColor(1, 2, 3), [&] { ++notified; }); // the same colour still notifies
    QCoreApplication::processEvents();
    EXPECT_EQ(notified, 2);
    // An invalid QColor is what a cancelled chooser returns; the old colour stays and nobody is
    // notified.
    CColorPicker::SetColorChooser([](QWidget*) { return QColor(); }); // cancelled
    QTest::mousePress(&picker, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(picker.GetColor(), QColor(1, 2, 3));
    EXPECT_EQ(notified, 2);
    CColorPicker::SetColorChooser([](QWidget*) { return QColor(10, 20, 30); });
    QTest::mousePress(&picker, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(picker.GetColor(), QColor(10, 20, 30));
    EXPECT_EQ(notified, 3);
    CColorPicker::SetColorChooser({});
    const QImage face = picker.grab().toImage();
    // With the 40 by 20 size set above, the pixel sampled is (16, 10), a little left of the
    // centre.
    EXPECT_EQ(face.pixelColor(picker.width() / 2 - 4, picker.height() / 2), QColor(10, 20, 30));

    // The dialog is centred across the screen and sits 25 below its top: a width of 1024 gives
    // (1024 - 600) / 2 = 212, so the point (212, 25).
    for (int w : {800, 1024, 1920})
        EXPECT_EQ(CFileDialogEx::Placement(w, QSize(600, 400)), QPoint((w - 600) / 2, 25));
}

namespace {
// A dialog whose input check fails on demand. CheckInput names the control at fault and the text
// to show; id 0 means the input is accepted. The test changes m_nBadId while the dialog is open.
class CheckedDialog : public CDialogExt {
public:
    CheckedDialog() : CDialogExt(167) {}
    int m_nBadId = 0;
    void CheckInput(int* id, QString* text) override {
        *id = m_nBadId;
        *text = m_nBadId ? QStringLiteral("请输入\n一个数") : QString();
    }
};
} // namespace

TEST_F(ShellTest, DialogBaseKeepsTheDialogOpenAndPointsAtTheControl) {
    ScriptedUi ui;
    bool tipShown = false;
    ui.Dialog([&](CDialog& d) {
        auto& dlg = static_cast<CheckedDialog&>(d);
        dlg.m_nBadId = 4242; // a control the dialog lacks: stays open, nothing shown
        d.GetDlgItem(IDOK)->Click();
        EXPECT_FALSE(dlg.m_tip && dlg.m_tip->isVisible());
        dlg.m_nBadId = 1003;
        d.GetDlgItem(1003)->SetFocus();
        d.SendNotify(IDOK, BN_CLICKED);
        tipShown = dlg.m_tip && dlg.m_tip->isVisible();
        EXPECT_TRUE(d.GetDlgItem(1003)->HasFocus());
        if (dlg.m_tip) {
            // The width is that of the longest line, so the short and the empty line above it make
            // no difference.
            const QRect r = dlg.m_tip->CalcWindowRect("a\n\nlonger line");
            const QRect one = dlg.m_tip->CalcWindowRect("longer line");
            EXPECT_EQ(r.width(), one.width());
        }
        // With id 0 the check passes, and this OK is the one that closes the dialog.
        dlg.m_nBadId = 0;
        d.GetDlgItem(IDOK)->Click();
    });
    CheckedDialog dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(tipShown);

    CMessageTip tip;
    const QRect screen(0, 0, 1024, 768);
    // A tip 100 wide at x = 1000 would run past the 1024 pixels of the screen, so it is pushed
    // back to the left. QRect::right() is left + width - 1, hence 1023 for the last column.
    EXPECT_EQ(tip.PositionWindowRect(QPoint(1000, 300), QRect(0, 0, 100, 30), screen).right(), 1023);
    EXPECT_EQ(tip.PositionWindowRect(QPoint(100, 10), QRect(0, 0, 100, 30), screen).top(), 0);
}

// The open dialog of a Chinese interface (the one 恢复工程 opens on the test folder): every column
// of the file list shows whole, and a file's type and modification time read in Chinese.
TEST_F(ShellTest, FileDialogListsFilesWithWholeChineseColumns) {
    theApp.m_nLanguage = 0;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        QFile f(dir.filePath("A7.org"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    const QDateTime stamp(QDate(2026, 12, 16), QTime(4, 5));
    {
        // The time is set in a second opening, after the first has written and closed the file,
        // because a later write would replace the stamp.
        QFile f(dir.filePath("A7.org"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    CFileDialogEx dlg(true, {}, {}, QStringLiteral("QEL Program(*.QEL;*.ORG)|*.QEL;*.ORG;*.qel;*.org||"));
    dlg.SetFolder(dir.path());
    dlg.show();
    // "treeView" is the object name that Qt's own file dialog gives its detail list, so this
    // lookup needs the Qt dialog and not a native one.
    auto* files = dlg.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(files, nullptr);
    QAbstractItemModel* model = files->model();
    QModelIndex row;
    // Qt's file system model reads the folder in the background, so the row appears only after
    // events have run; the wait gives up after five seconds.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QModelIndex root = files->rootIndex();
            for (int r = 0; r < model->rowCount(root); ++r)
                if (model->index(r, 0, root).data().toString() == "A7.org")
                    row = model->index(r, 0, root);
            return row.isValid();
        },
        5000));
    // Gives work queued by the row's arrival time to run before the texts and widths are read.
    QTest::qWait(50);
    EXPECT_EQ(row.siblingAtColumn(2).data().toString(), QStringLiteral("ORG 文件"));
    EXPECT_EQ(row.siblingAtColumn(3).data().toString(), QStringLiteral("2026/12/16 4:05"));
    // Each column is as wide as its head and its texts, and all of them fit in the list.
    QHeaderView* head = files->header();
    int total = 0;
    for (int c = 0; c < head->count(); ++c) {
        if (head->isSectionHidden(c))
            continue;
        const QString text = row.siblingAtColumn(c).data().toString();
        EXPECT_GE(head->sectionSize(c), files->fontMetrics().horizontalAdvance(text)) << "column " << c;
        // The size hint covers the head's own text, which may be wider than the file's entry below
        // it.
        EXPECT_GE(head->sectionSize(c), head->sectionSizeHint(c)) << "column " << c;
        total += head->sectionSize(c);
    }
    // Wide columns alone are not enough: together they have to fit the viewport, or the last would
    // be cut off at the edge.
    EXPECT_LE(total, files->viewport()->width()) << "the list's columns run past its right edge";
    dlg.hide();
}

// A file whose name is not UTF-8 (GBK bytes) is not listed by the dialog; typed as its name
// reads, it is chosen, and the path given finds the file.
TEST_F(ShellTest, OpenDialogTakesATypedGbkNameOfAFileItCannotList) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The literal is split before the 3 because a hex escape takes in every hex digit that
    // follows, so "\xC53" would be read as one number.
    const std::string gbk = QFile::encodeName(dir.path()).toStdString() + "/\xD7\xAE\xBA\xC5" "3.qel"; // 桩号3.qel
    // The plain system call passes the bytes on unchanged, whereas QFile would encode a QString
    // name and could not produce these.
    const int fd = ::open(gbk.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    CFileDialogEx dlg(true, {}, {}, QStringLiteral("QEL Program(*.QEL;*.ORG)|*.QEL;*.ORG;*.qel;*.org||"));
    dlg.SetFolder(dir.path());
    dlg.show();
    auto* name = dlg.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(QStringLiteral("桩号3.qel"));
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.GetPathName(), QDir(dir.path()).filePath(QStringLiteral("桩号3.qel")));
    // GetPathName gives the readable name; OnDiskPath turns it into the GBK bytes under which the
    // file is really stored.
    EXPECT_EQ(platform::paths::OnDiskPath(dlg.GetPathName().toStdString()), gbk);
    dlg.hide();
    ::unlink(gbk.c_str());
}
