// A test file whose gauges belong to different groups: a compression test with two uplift gauges
// (channels 5 and 6) and two channels in no group (15 and 16). The detail table heads each group
// over its own columns, and editing a reading and saving writes the file back with its groups.
#include "document/qel_vzivdoc.h"
#include "grid/gridcell.h"
#include "grid/gridctrl.h"
#include "scripted.h"
#include "shell/qel_vzivapp.h"
#include "view/qel_vzivview.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>

namespace {

const QString kGroupsFixture = QStringLiteral(QEL_FIXTURES_DIR "/vz5a/save_429_channel_groups.qel");

struct GroupsFixture : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        view::GetEditHooks().saveUndo = [](CQEL_VZIVDoc& d, int kind) { return d.SaveUndo(kind); };
    }
    void TearDown() override {
        view::GetEditHooks().saveUndo = nullptr;
        v.reset();
        doc.reset();
    }
    // The document read from `path`, then its view, as the program builds them.
    void Open(const QString& path) {
        v.reset();
        doc = std::make_unique<CQEL_VZIVDoc>();
        ASSERT_TRUE(doc->OnOpenDocument(path.toStdString()));
        v = std::make_unique<CQEL_VZIVView>(doc.get());
        v->OnInitialUpdate();
    }
    QString Head(int row, int col) const { return v->m_pGridDetail->GetItemText(row, col); }
    // Columns covered by the head block that starts at (0, col).
    int Span(int col) const { return v->m_pGridDetail->GetCell(0, col)->GetColSpan() + 1; }
    QTemporaryDir m_dir;
    std::unique_ptr<CQEL_VZIVDoc> doc;
    std::unique_ptr<CQEL_VZIVView> v;
};

} // namespace

TEST_F(GroupsFixture, DetailHeadsNameEachGroupOverItsOwnGauges) {
    Open(kGroupsFixture);
    const int B = v->BaseColumns();
    ASSERT_EQ(v->m_nGaugeCols, 6) << "channels 15 and 16 belong to no group";
    ASSERT_EQ(v->m_pGridDetail->GetColumnCount(), B + 6 + 3);
    // Row 1: the uplift gauges first, then the settlement gauges.
    const QStringList channels{"表5", "表6", "表1", "表2", "表3", "表4"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Head(1, B + i), channels[i]) << i;
    // Row 0: one head per group over its own columns, the averages block over the last three.
    EXPECT_EQ(Head(0, B), QStringLiteral("上拔(mm)"));
    EXPECT_EQ(Span(B), 2);
    EXPECT_EQ(Head(0, B + 2), QStringLiteral("沉降(mm)"));
    EXPECT_EQ(Span(B + 2), 4);
    EXPECT_EQ(Head(0, B + 6), QStringLiteral("平均上拔(mm)"));
    EXPECT_EQ(Span(B + 6), 3);
    EXPECT_EQ(Head(1, B + 6), QStringLiteral("本次"));
    EXPECT_EQ(Head(1, B + 7), QStringLiteral("累计"));
    EXPECT_EQ(Head(1, B + 8), QStringLiteral("本级"));
}

TEST_F(GroupsFixture, ControlLoadHeadShowsItsTwoLines) {
    Open(kGroupsFixture);
    CGridCtrl* g = v->m_pGridDetail;
    ASSERT_EQ(Head(0, 0), QStringLiteral("控载\r\n(kN)"));
    g->resize(900, 400);
    const QImage shot = g->grab().toImage();
    QRect rc;
    ASSERT_TRUE(g->GetCellRect(0, 0, &rc));
    rc.setBottom(rc.bottom() + g->GetRowHeight(1));
    // Bands of rows holding ink inside the head block: one per text line.
    int bands = 0;
    bool inInk = false;
    for (int y = rc.top() + 1; y < rc.bottom() - 1; ++y) {
        bool ink = false;
        for (int x = rc.left() + 2; x < rc.right() - 2 && !ink; ++x)
            ink = qGray(shot.pixel(x, y)) < 96;
        if (ink && !inInk)
            ++bands;
        inInk = ink;
    }
    EXPECT_EQ(bands, 2) << "控载 over (kN)";
}

TEST_F(GroupsFixture, EditedAndSavedTestKeepsItsChannelGroupsByteForByte) {
    const QString path = m_dir.filePath("groups.QEL");
    ASSERT_TRUE(QFile::copy(kGroupsFixture, path));
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray original = in.readAll();
    in.close();
    Open(path);
    // Gauge 1 of the second reading, typed into its cell (the settlement group's first column).
    const int B = v->BaseColumns();
    const int row = 2 + 1;
    ASSERT_EQ(Head(1, B + 2), QStringLiteral("表1"));
    const float before = doc->m_TestData.m_vData[1].m_fDisp[0];
    {
        ScriptedUi ui;
        v->m_pGridDetail->SetItemText(row, B + 2, QStringLiteral("7.25"));
        v->OnGridEndEdit(row, B + 2);
        EXPECT_TRUE(ui.Texts().isEmpty()) << ui.Texts().join('|').toStdString();
    }
    ASSERT_FLOAT_EQ(doc->m_TestData.m_vData[1].m_fDisp[0], 7.25f);
    const QString savedPath = m_dir.filePath("saved.QEL");
    doc->SetPathName(savedPath.toStdString());
    doc->OnFileSave();
    QFile out(savedPath);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QByteArray saved = out.readAll();
    ASSERT_EQ(saved.size(), original.size());
    // The one reading changed is the only difference: four bytes, the old value before, the new
    // one after. Channel directions, codes and everything else are as they were.
    std::vector<int> differ;
    for (int i = 0; i < saved.size(); ++i)
        if (saved[i] != original[i])
            differ.push_back(i);
    ASSERT_FALSE(differ.empty());
    ASSERT_LE(differ.back() - differ.front(), 3) << "bytes differ from " << differ.front() << " to "
                                                  << differ.back();
    float oldValue = 0, newValue = 0;
    bool found = false;
    for (int start = differ.back() - 3; start <= differ.front() && !found; ++start) {
        std::memcpy(&oldValue, original.constData() + start, 4);
        std::memcpy(&newValue, saved.constData() + start, 4);
        found = oldValue == before && newValue == 7.25f;
    }
    EXPECT_TRUE(found) << "the differing bytes hold the edited reading";

    // Reopened, the groups read as before the edit.
    Open(savedPath);
    for (int ch : {4, 5})
        EXPECT_EQ(doc->GetChannelDirection(ch), 0) << ch;
    for (int ch : {0, 1, 2, 3})
        EXPECT_EQ(doc->GetChannelDirection(ch), 1) << ch;
    for (int ch : {14, 15}) {
        EXPECT_EQ(doc->GetChannelDirection(ch), -1) << ch;
        EXPECT_EQ(doc->m_SensorSetDlg.m_byDirection[ch], 2) << ch;
    }
}
