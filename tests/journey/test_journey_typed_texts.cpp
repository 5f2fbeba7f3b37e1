// What an engineer types into the test information, followed to the places it reaches: the file
// names built from the test number, the saved file reopened, the reports.
#include "journey.h"
#include "pdfpages.h"

#include "document/qel_vzivdoc.h"
#include "platform/core/profile.h"
#include "shell/filedialogex.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

namespace {

class TypedTextsJourney : public Journey {
protected:
    // Replaces the text of an edit of the dialog shown by pasting `text` with Ctrl+V.
    static void PasteInto(CDialog& dlg, int id, const QString& text) {
        QWidget* w = dlg.GetDlgItem(id)->widget();
        ASSERT_TRUE(w) << id;
        w->setFocus();
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
    }
};

} // namespace

// Save as offers "Pile" and the test number; a test number with quotes, patterns or characters
// other file systems refuse (P"17" A*B?) is offered as a name that the file dialog saves as it
// stands, without splitting it at the quotes into another name ("17"), and the test is saved
// under it and reopens with its test number.
TEST_F(TypedTextsJourney, SaveAsOffersANameTheFileDialogSavesAsOffered) {
    ASSERT_TRUE(Start({Copy("vz5a/save_429.qel")}));
    ActiveDoc()->m_InitSetDlg.m_strPileNo.clear(); // a test without a number offers "Pile" alone
    ui.Path(QString());
    ASSERT_TRUE(Command(cmd::ID_FILE_SAVE_AS));
    ASSERT_FALSE(ui.Shown().empty());
    EXPECT_EQ(ui.Shown().back().text, QStringLiteral("Pile"));

    ui.Dialog([](CDialog& dlg) {
        Retype(dlg, 1001, "P\"17\" A*B?");
        dlg.GetDlgItem(IDOK)->Click();
    });
    ASSERT_TRUE(Command(cmd::ID_INITIAL_SETTINGS));
    ASSERT_EQ(ActiveDoc()->m_InitSetDlg.m_strPileNo, "P\"17\" A*B?");

    ui.Path(QString()); // 另存为 cancelled: what did it offer?
    ASSERT_TRUE(Command(cmd::ID_FILE_SAVE_AS));
    ASSERT_FALSE(ui.Shown().empty());
    const QString offered = ui.Shown().back().text;
    EXPECT_TRUE(offered.startsWith("Pile")) << offered.toStdString();

    // The file the program's file dialog saves when the user accepts what it offers.
    CFileDialogEx dialog(false, "QEL", offered, "QEL(*.QEL)|*.QEL||");
    dialog.setDirectory(Home());
    const QStringList chosen = dialog.selectedFiles();
    ASSERT_EQ(chosen.size(), 1) << chosen.join(" | ").toStdString();
    EXPECT_EQ(QFileInfo(chosen.front()).fileName().toStdString(), (offered + ".QEL").toStdString());

    ui.Path(chosen.front());
    ASSERT_TRUE(Command(cmd::ID_FILE_SAVE_AS));
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    ui.Path(chosen.front());
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    ASSERT_TRUE(ActiveDoc());
    EXPECT_EQ(ActiveDoc()->m_InitSetDlg.m_strPileNo, "P\"17\" A*B?");
    EXPECT_TRUE(ui.Texts().isEmpty()) << ui.Texts().join(" | ").toStdString();
}

// Texts pasted into the test information hold no line break: a cell copied from a spreadsheet
// (its text ends with one) pastes as its text, a copied paragraph as its lines joined by blanks,
// as the edit shows them. The test keeps them so, and so does the settings file the next test
// starts from (a line break there lost the company from it).
TEST_F(TypedTextsJourney, PastedLineBreaksStayOutOfTheTestInformationAndTheSettings) {
    ASSERT_TRUE(Start({Copy("vz5a/save_429.qel")}));
    QString shown;
    ui.Dialog([&](CDialog& dlg) {
        PasteInto(dlg, 1000, QStringLiteral("滨江大厦\r\n"));
        PasteInto(dlg, 1017, QStringLiteral("检测中心\n[InitAddInfo]\nUpPegLength=0.5\n"));
        shown = dlg.GetDlgItemText(1000) + "|" + dlg.GetDlgItemText(1017);
        dlg.GetDlgItem(IDOK)->Click();
    });
    ASSERT_TRUE(Command(cmd::ID_INITIAL_SETTINGS));
    EXPECT_EQ(shown.toStdString(), "滨江大厦|检测中心 [InitAddInfo] UpPegLength=0.5");
    CQEL_VZIVDoc* doc = ActiveDoc();
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->m_InitSetDlg.m_strProjectName, "滨江大厦");
    EXPECT_EQ(doc->m_InitSetDlg.m_strTestCompany, "检测中心 [InitAddInfo] UpPegLength=0.5");

    ui.Box(IDNO); // "数据已修改,是否保存..."
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    ASSERT_FALSE(ActiveDoc());
    const std::string ini = (Home() + "QEL_VZIVINFO1.ini").toStdString();
    EXPECT_EQ(platform::GetPrivateProfileString("InitInfo", "ProjectName", "?", ini), "滨江大厦");
    EXPECT_EQ(platform::GetPrivateProfileString("InitInfo", "TestCommany", "?", ini),
              "检测中心 [InitAddInfo] UpPegLength=0.5");
}

// A project name as long as the test information takes (thirty characters allowed; here 28
// Chinese characters) prints whole in the page heads of the tables and the curves, never
// running under the test number: beside it, ending before it, or on a line of its own.
TEST_F(TypedTextsJourney, LongProjectNamePrintsWholeWithoutRunningUnderTheTestNumber) {
    ASSERT_TRUE(Start({Copy("vz5a/save_429.qel")}));
    const QString project = QStringLiteral("广东省东莞市南城区金色华庭商住小区二期工程第三标段一号楼");
    ui.Dialog([&](CDialog& dlg) {
        PasteInto(dlg, 1000, project);
        dlg.GetDlgItem(IDOK)->Click();
    });
    ASSERT_TRUE(Command(cmd::ID_INITIAL_SETTINGS));
    ASSERT_EQ(QString::fromStdString(ActiveDoc()->m_InitSetDlg.m_strProjectName), project);
    const QString pdf = PrintToPdf("heads.pdf");
    const int pages = PdfPages(pdf);
    ASSERT_GT(pages, 0);
    static const QRegularExpression word(
        R"re(<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">([^<]*)</word>)re");
    int both = 0;
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        QRectF name, number;
        const QString text = Poppler({"pdftotext", "-bbox", "-f", QString::number(page), "-l",
                                      QString::number(page), pdf, "-"});
        for (auto it = word.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            const QRectF box(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                             QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
            if (m.captured(5) == project)
                name = box;
            else if (m.captured(5).startsWith(QStringLiteral("试桩编号")))
                number = box;
        }
        if (name.isNull() || number.isNull())
            continue;
        ++both;
        if (name.bottom() < number.top() || number.bottom() < name.top())
            continue; // on lines of their own
        EXPECT_LE(name.right(), number.left() + 0.5) << name.right() << " " << number.left();
    }
    EXPECT_GE(both, 2) << "the summary and the curve page show the whole name and the test number";
}
