// The program as a user meets it at start: no login, the administrator's commands, ORG files,
// saving.
#include "journey.h"

#include "document/qel_vzivdoc.h"
#include "grid/gridctrl.h"
#include "platform/ui/dialog.h"
#include "platform/ui/shell.h"
#include "setup/wizard.h"
#include "shell/childframe.h"
#include "shell/mainframe.h"
#include "shell/qel_vzivapp.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QThread>

namespace {
class StartJourney : public Journey {};
} // namespace

// Started without a login the user is at level 2: the three setup dialogs, the password change
// and the factory reset are there to use, and an ".ORG" file opens.
TEST_F(StartJourney, StartsAtLevelTwoWithSetupAndOrgFilesOpen) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(theApp.m_nUserLevel, 2);
    EXPECT_EQ(ActiveFrame(), nullptr);
    EXPECT_TRUE(IsEnabled(cmd::ID_PASSWORD));
    EXPECT_TRUE(IsEnabled(cmd::ID_FACTORY_RESET));

    ui.Path(Copy("vz5a/auto_230.org"));
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    ASSERT_TRUE(ActiveDoc()) << ui.Texts().join(" | ").toStdString();
    EXPECT_TRUE(ui.Texts().isEmpty()) << ui.Texts().join(" | ").toStdString();
    EXPECT_EQ(QFileInfo(QString::fromStdString(ActiveDoc()->m_strOriginalFile)).fileName(), "auto_230.org");
    EXPECT_FALSE(Text(DetailGrid(), 2, 0).isEmpty()) << "the ORG file's readings are not shown";
    EXPECT_EQ(MenuText(32931), QStringLiteral("显示日志")); // the log item of the chart menu

    // Each setup dialog opens (and is cancelled).
    for (unsigned id : {cmd::ID_INITIAL_SETTINGS, cmd::ID_DATA_SETTINGS, cmd::ID_SENSOR_SETTINGS}) {
        SCOPED_TRACE(id);
        bool shown = false;
        ui.Dialog([&shown](CDialog& dlg) {
            shown = dlg.GetSafeHwnd() && dlg.GetSafeHwnd()->isVisible();
            dlg.EndDialog(IDCANCEL);
        });
        ASSERT_TRUE(Command(id));
        EXPECT_TRUE(shown);
    }
    // The password change opens for the administrator's account.
    ui.Dialog(IDCANCEL);
    EXPECT_TRUE(Command(cmd::ID_PASSWORD));
    // The factory reset asks first.
    ui.Box(IDCANCEL);
    EXPECT_TRUE(Command(cmd::ID_FACTORY_RESET));
    EXPECT_TRUE(ui.Texts().contains(QStringLiteral("你确定恢复到出厂设置吗?")));
}

// Save and Save as are there for an opened test and Save writes it; only a manual-record
// document greys them.
TEST_F(StartJourney, SaveWritesAnOpenedTest) {
    const QString path = Copy("vz5a/save_429.qel");
    ASSERT_TRUE(Start({path}));
    ASSERT_TRUE(ActiveDoc());
    EXPECT_TRUE(IsEnabled(cmd::ID_FILE_SAVE));
    EXPECT_TRUE(IsEnabled(cmd::ID_FILE_SAVE_AS));

    const QDateTime old(QDate(2001, 1, 1), QTime(0, 0));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    ui.Box(IDYES); // overwrite?
    ASSERT_TRUE(Command(cmd::ID_FILE_SAVE));
    EXPECT_EQ(ui.Texts().size(), 1);
    EXPECT_TRUE(ui.Texts().value(0).startsWith(QStringLiteral("是否要覆盖文件"))) << ui.Texts().value(0).toStdString();
    EXPECT_GT(QFileInfo(path).lastModified(), old) << "Save wrote nothing";

    // Reopened, it shows the same readings.
    const QStringList shown = Row(DetailGrid(), 2);
    ui.Path(path);
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    EXPECT_EQ(Row(DetailGrid(), 2), shown);

    ActiveDoc()->m_bManualRecordDoc = 1;
    EXPECT_FALSE(IsEnabled(cmd::ID_FILE_SAVE));
    EXPECT_FALSE(IsEnabled(cmd::ID_FILE_SAVE_AS));
}

// A text that is not a number in the new test's design capacity: Next says so and keeps the
// wizard on its page with the text as typed; the corrected value becomes the test's.
TEST_F(StartJourney, NewTestWizardRefusesACapacityThatIsNotANumber) {
    ASSERT_TRUE(Start());
    ui.Box(IDYES); // integer loads
    int page = -1;
    QString kept;
    ui.Dialog([&](CDialog& dlg) {
        auto& wizard = static_cast<CWizard&>(dlg);
        CDialog* info = wizard.Page(1);
        info->SetDlgItemText(1018, "15o0");
        wizard.GetDlgItem(1003)->Click(); // 下一步
        page = wizard.m_nCurPage;
        kept = info->GetDlgItemText(1018);
        info->SetDlgItemText(1018, "1500");
        wizard.GetDlgItem(1004)->Click(); // 完成
    });
    ui.Box(IDOK); // the capacity's message, while the wizard is open
    ASSERT_TRUE(Command(cmd::ID_MANUAL_RECORD));
    EXPECT_EQ(page, 1) << "Next went on";
    EXPECT_EQ(kept, "15o0");
    EXPECT_TRUE(ui.Texts().contains(QStringLiteral("承载力特征值输入格式不正确!"))) << ui.Texts().join(" | ").toStdString();
    ASSERT_NE(ActiveDoc(), nullptr) << ui.Texts().join(" | ").toStdString();
    EXPECT_EQ(ActiveDoc()->m_InitSetDlg.m_fCarryCapacity, 1500.0f);
}

// 重新启动 with a changed test whose save question is left (Escape): the program stays, and the
// restart is given up with the close, so the later 退出 ends the program without starting it
// again.
TEST_F(StartJourney, RestartKeptOpenByTheSaveQuestionIsGivenUp) {
    constexpr unsigned ID_RESTART = 32905, ID_APP_EXIT = 57665, ID_INVERT_DISPLACEMENT = 32822;
    ASSERT_TRUE(Start({Copy("vz5a/save_429.qel")}));
    ASSERT_TRUE(Command(ID_INVERT_DISPLACEMENT));
    ASSERT_TRUE(ActiveDoc()->IsDataChanged());

    ui.Box(IDCANCEL);
    ASSERT_TRUE(Command(ID_RESTART));
    EXPECT_TRUE(Frame()->isVisible());
    ASSERT_TRUE(ActiveDoc());
    EXPECT_FALSE(platform::shell::IsRestartScheduled()) << "the program would start again at its exit";

    ui.Box(IDNO);
    ASSERT_TRUE(Command(ID_APP_EXIT));
    EXPECT_FALSE(Frame()->isVisible());
    EXPECT_FALSE(platform::shell::IsRestartScheduled()) << "退出 starts the program again";
}

// The File menu lists the last four files opened or saved, newest first: one named on the
// command line, one opened, one saved as (a name with a space and Chinese characters). An entry
// opens its file; a file deleted since says so and leaves the list; an entry of a file open
// already brings its window in front. The list is kept for the next start.
TEST_F(StartJourney, RecentFileListOpensListedFilesAndDropsOnesThatAreGone) {
    constexpr unsigned ID_RECENT_1 = 57616, ID_RECENT_2 = 57617, ID_RECENT_3 = 57618;
    const QString first = Copy("vz5a/save_429.qel");
    const QString second = Copy("vz6/vz6_501_save.qel");
    const QString saved = QFileInfo(first).absolutePath() + QStringLiteral("/试桩 副本.QEL");
    ASSERT_TRUE(Start({first}));
    EXPECT_EQ(MenuText(ID_RECENT_1), "&1 " + first);
    ui.Path(second);
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    ui.Path(saved);
    ASSERT_TRUE(Command(cmd::ID_FILE_SAVE_AS));
    ASSERT_TRUE(QFileInfo::exists(saved));

    const auto listed = [this] {
        QStringList texts;
        MenuText(ID_RECENT_1); // the File menu as it opens
        for (unsigned id = ID_RECENT_1; id <= ID_RECENT_3 + 1; ++id)
            if (const QString text = MenuText(id); !text.isEmpty())
                texts << text;
        return texts.join(" | ").toStdString();
    };
    const auto expect = [](const QStringList& texts) { return texts.join(" | ").toStdString(); };
    EXPECT_EQ(listed(), expect({"&1 " + saved, "&2 " + second, "&3 " + first}));

    ASSERT_TRUE(QFile::remove(second));
    const int asked = ui.Texts().size();
    ui.Box(IDOK);
    ASSERT_TRUE(Command(ID_RECENT_2));
    EXPECT_EQ(ui.Texts().mid(asked), QStringList{QStringLiteral("不能打开文件!")});
    EXPECT_EQ(listed(), expect({"&1 " + saved, "&2 " + first}));

    ASSERT_TRUE(Command(ID_RECENT_2));
    EXPECT_EQ(Frames().size(), 2u) << "a second window of a file open already";
    EXPECT_EQ(ActiveDoc()->GetPathName(), first.toStdString());
    EXPECT_EQ(listed(), expect({"&1 " + first, "&2 " + saved}));

    theApp.ExitInstance();
    ASSERT_TRUE(Start());
    EXPECT_EQ(listed(), expect({"&1 " + first, "&2 " + saved}));
    ASSERT_TRUE(Command(ID_RECENT_2));
    ASSERT_TRUE(ActiveDoc());
    EXPECT_EQ(ActiveFrame()->windowTitle(), saved);
}
