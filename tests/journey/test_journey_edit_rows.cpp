// Editing a recorded two-group (self-balanced) test through the detail table's Edit commands: the
// right-click menu's enabled items, a whole level deleted, taken back with Undo, deleted again,
// saved and opened again.
#include "journey.h"

#include "document/qel_vzivdoc.h"
#include "grid/gridctrl.h"
#include "platform/ui/menu.h"
#include "view/qel_vzivview.h"

#include <QPoint>

namespace {

constexpr unsigned ID_EDIT_DELETE_LEVEL = 32943;
constexpr unsigned ID_EDIT_INVERT_DISP = 32822;
constexpr unsigned ID_EDIT_PLUS_AFTER = 32820;

class EditRowsJourney : public Journey {
protected:
    void TearDown() override {
        view::GetPopupHooks().track = nullptr;
        Journey::TearDown();
    }
    // Every row of a grid's texts.
    static std::vector<QStringList> Rows(CGridCtrl* grid) {
        std::vector<QStringList> rows;
        for (int r = 0; grid && r < grid->GetRowCount(); ++r)
            rows.push_back(Row(grid, r));
        return rows;
    }
    // Whether the right-click menu of the detail table offers a command (dismissed unchosen).
    bool OfferedByPopup(unsigned id) {
        bool offered = false;
        view::GetPopupHooks().track = [&](platform::CMenu& menu, QPoint) -> unsigned {
            offered = !(menu.GetMenuState(id, platform::mf::ByCommand) & platform::mf::Grayed);
            return 0;
        };
        ActiveView()->OnGridPopupMenu(QPoint(20, 20));
        view::GetPopupHooks().track = nullptr;
        return offered;
    }
};

} // namespace

// The 160 kN level of a self-balanced test (upward and downward gauges) deleted from the middle
// of its readings: both groups' summary columns lose that level and the next level's values are
// measured from the level before; Undo brings every row back; deleted again and saved, the file
// opens with the level gone and the tables as they were before the save.
TEST_F(EditRowsJourney, DeletedLevelOfATwoGroupTestIsUndoneAndSurvivesSaveAndReopen) {
    const QString path = Copy("vz6/vz6_501_self_balanced.qel", "sb.qel");
    ASSERT_TRUE(Start({path}));
    CGridCtrl* detail = DetailGrid();
    ASSERT_TRUE(detail);
    const auto detailBefore = Rows(detail);
    const auto summaryBefore = Rows(SummaryGrid());
    ASSERT_EQ(summaryBefore.size(), 15u);
    ASSERT_EQ(summaryBefore[3].mid(1), (QStringList{"160.0", "65", "130", "0.06", "0.09", "0.07", "0.10"}));
    ASSERT_EQ(summaryBefore[4].mid(1), (QStringList{"240.0", "65", "195", "0.13", "0.22", "0.12", "0.22"}));
    const int line = 12; // the second reading of 160 kN
    ASSERT_EQ(Text(detail, line, 0), QStringLiteral("160.0"));

    ClickCell(detail, line, 7);
    EXPECT_TRUE(OfferedByPopup(ID_EDIT_DELETE_LEVEL));
    EXPECT_TRUE(OfferedByPopup(ID_EDIT_PLUS_AFTER));
    EXPECT_FALSE(OfferedByPopup(ID_EDIT_INVERT_DISP)) << "a self-balanced test's displacements keep their sign";
    EXPECT_FALSE(OfferedByPopup(cmd::ID_EDIT_UNDO)) << "nothing to take back yet";

    ASSERT_TRUE(Command(ID_EDIT_DELETE_LEVEL));
    Pump();
    auto summary = Rows(SummaryGrid());
    ASSERT_EQ(summary.size(), 14u);
    EXPECT_EQ(summary[2], summaryBefore[2]);
    // 240 kN now follows 80 kN: its level settlement in each group from the 80 kN level's.
    EXPECT_EQ(summary[3].mid(1), (QStringList{"240.0", "65", "130", "0.19", "0.22", "0.19", "0.22"}));
    EXPECT_EQ(Rows(DetailGrid()).size(), detailBefore.size() - 6);
    EXPECT_TRUE(ActiveDoc()->IsDataChanged());
    EXPECT_TRUE(OfferedByPopup(cmd::ID_EDIT_UNDO));

    ASSERT_TRUE(Command(cmd::ID_EDIT_UNDO));
    Pump();
    EXPECT_EQ(Rows(DetailGrid()), detailBefore);
    EXPECT_EQ(Rows(SummaryGrid()), summaryBefore);
    EXPECT_FALSE(ActiveDoc()->IsDataChanged()) << "undone back to the file";

    ClickCell(DetailGrid(), line, 7);
    ASSERT_TRUE(Command(ID_EDIT_DELETE_LEVEL));
    Pump();
    const auto detailDeleted = Rows(DetailGrid());
    const auto summaryDeleted = Rows(SummaryGrid());
    ui.Box(IDYES); // "是否要覆盖文件: ... ?"
    ASSERT_TRUE(Command(cmd::ID_FILE_SAVE));
    Pump();
    ASSERT_TRUE(Command(cmd::ID_FILE_CLOSE));
    Pump();
    EXPECT_EQ(ui.Texts().size(), 1) << ui.Texts().join(" | ").toStdString();
    ui.Path(path);
    ASSERT_TRUE(Command(cmd::ID_FILE_OPEN));
    Pump();
    EXPECT_EQ(Rows(DetailGrid()), detailDeleted);
    EXPECT_EQ(Rows(SummaryGrid()), summaryDeleted);
}

// A level inserted before the 160 kN level of a twelve-level test, then a reading inserted in it:
// the new level lies halfway between its neighbours with eight readings on the loading schedule
// and one more summary row; each Undo takes back one of the two edits.
TEST_F(EditRowsJourney, InsertedLevelAndRowAreUndoneOneAtATime) {
    constexpr unsigned ID_EDIT_INSERT_LEVEL_BEFORE = 32945;
    constexpr unsigned ID_EDIT_INSERT_ROW_BEFORE = 32828;
    ASSERT_TRUE(Start({Copy("vz6/vz6_501_12_levels.qel", "levels.qel")}));
    const auto detailBefore = Rows(DetailGrid());
    const auto summaryBefore = Rows(SummaryGrid());
    const int line = 11; // the first reading of 160 kN
    ASSERT_EQ(Text(DetailGrid(), line, 0), QStringLiteral("160.0"));
    ASSERT_EQ(Text(DetailGrid(), line - 1, 0), QStringLiteral("80.0"));

    ClickCell(DetailGrid(), line, 7);
    ASSERT_TRUE(Command(ID_EDIT_INSERT_LEVEL_BEFORE));
    Pump();
    const auto detailLevel = Rows(DetailGrid());
    const auto summaryLevel = Rows(SummaryGrid());
    ASSERT_EQ(detailLevel.size(), detailBefore.size() + 8);
    QStringList minutes;
    for (int r = line; r < line + 8; ++r) {
        EXPECT_EQ(detailLevel[r][0], QStringLiteral("120.0")) << r;
        minutes << detailLevel[r][2];
    }
    EXPECT_EQ(minutes, (QStringList{"0", "5", "15", "30", "45", "65", "95", "125"}));
    EXPECT_EQ(detailLevel[line + 8][0], QStringLiteral("160.0"));
    ASSERT_EQ(summaryLevel.size(), summaryBefore.size() + 1);
    EXPECT_EQ(summaryLevel[3].mid(1, 2), (QStringList{"120.0", "125"}));
    EXPECT_EQ(summaryLevel[4][1], QStringLiteral("160.0"));

    ClickCell(DetailGrid(), line + 2, 7);
    ASSERT_TRUE(Command(ID_EDIT_INSERT_ROW_BEFORE));
    Pump();
    EXPECT_TRUE(ui.Texts().isEmpty()) << "a reading is inserted without a question";
    EXPECT_EQ(Rows(DetailGrid()).size(), detailLevel.size() + 1);
    EXPECT_EQ(Rows(SummaryGrid()).size(), summaryLevel.size());

    ASSERT_TRUE(Command(cmd::ID_EDIT_UNDO));
    Pump();
    EXPECT_EQ(Rows(DetailGrid()), detailLevel) << "the inserted reading is taken back first";
    EXPECT_EQ(Rows(SummaryGrid()), summaryLevel);
    ASSERT_TRUE(Command(cmd::ID_EDIT_UNDO));
    Pump();
    EXPECT_EQ(Rows(DetailGrid()), detailBefore);
    EXPECT_EQ(Rows(SummaryGrid()), summaryBefore);
    EXPECT_FALSE(IsEnabled(cmd::ID_EDIT_UNDO));
    EXPECT_FALSE(ActiveDoc()->IsDataChanged());
}
