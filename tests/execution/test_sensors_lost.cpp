// Readings turned into displacements, lost gauges, and the simulated pile.
#include "boxfixture.h"
#include "scripted.h"

TEST_F(BoxTest, LostGaugeAsksOnceAndYesTakesItOutOfUse) {
    doc.m_InitSetDlg.m_strPileNo = "P9";
    for (int c : {0, 1})
        doc.m_bChannelOn[c] = 1;
    doc.m_SensorSetDlg.m_byDirection[0] = 1;
    doc.m_SensorSetDlg.m_byDirection[1] = 0;
    doc.m_fGaugeZero[0] = 30.0f;
    doc.m_SensorSetDlg.m_fCorrection[0] = 0.5f;
    doc.m_SensorSetDlg.m_fOverThreshold = 5.0f;
    ScriptedUi ui;
    ui.Box(IDYES);
    uint8_t present[16] = {1, 0};
    float readings[16] = {20.0f, 7.0f};
    EXPECT_TRUE(doc.CheckSensorsLost(present, readings, 0, 1, 0, 0));
    EXPECT_EQ(ui.Texts(), QStringList{"2号传感器丢失,是否继续实验，是继续，否终止实验"});
    EXPECT_EQ(doc.m_bChannelOn[1], 0);
    EXPECT_FLOAT_EQ(readings[0], 30.0f - 20.0f + 0.5f);
    EXPECT_EQ(readings[1], 0.0f);
    auto posted = Posted();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_FALSE(posted[0].alarm);
    EXPECT_EQ(posted[0].kind, 1); // connection lost
    EXPECT_EQ(posted[0].gauge, 2);
    EXPECT_EQ(posted[0].pileNo, "P9");
    EXPECT_EQ(posted[1].kind, 0); // over its limit
    EXPECT_EQ(posted[1].gauge, 1);

    // The next reading does not ask again; a channel restored by a detection is skipped once.
    uint8_t again[16] = {1, 0};
    float r2[16] = {29.0f};
    EXPECT_TRUE(doc.CheckSensorsLost(again, r2, 0, 1, 0, 0));
    EXPECT_TRUE(Posted().empty());

    // No gauge left: the test ends; No at a lost gauge ends it too.
    ui.Box(IDOK);
    uint8_t none[16] = {};
    EXPECT_FALSE(doc.CheckSensorsLost(none, r2, 0, 1, 0, 0));
    EXPECT_EQ(doc.m_bTestEnded, 1);
    doc.m_bTestEnded = 0;
    ui.Box(IDNO);
    doc.m_bChannelOn[2] = 1;
    uint8_t third[16] = {1};
    EXPECT_FALSE(doc.CheckSensorsLost(third, r2, 0, 1, 0, 0));
    EXPECT_EQ(doc.m_bTestEnded, 1);
    Posted();
}

TEST(SimBox, PileSettlesUnderALevelAndReboundsOnUnloading) {
    boxsim::SimBox box(5);
    box.AdvanceTo(0);
    box.m_target = 1000;
    box.m_speedLoad = 100;
    const uint8_t run[6] = {0x10, 0x46, 5, 0x01, 0x4C, 0x16};
    box.Receive(run, 6, 0);
    box.AdvanceTo(60000); // 20 kN/s: the level is reached after 50 s
    ASSERT_TRUE(box.PumpStopped());
    ASSERT_DOUBLE_EQ(box.Load(), 1000.0);
    const double rest = 1000.0 / 100.0 + 2.0 * 1000.0 / 1500.0;
    EXPECT_GT(box.Settlement(), 0.6 * rest);
    EXPECT_LT(box.Settlement(), rest);
    box.AdvanceTo(60000 + 4 * 3600000); // many time constants later
    EXPECT_NEAR(box.Settlement(), rest, 1e-3);
    box.m_target = 0;
    const uint8_t unload[6] = {0x10, 0x46, 5, 0x02, 0x4D, 0x16};
    box.Receive(unload, 6, 60000 + 4 * 3600000);
    box.AdvanceTo(60000 + 8 * 3600000);
    EXPECT_NEAR(box.Settlement(), rest - 1000.0 / 100.0, 1e-3) << "the elastic part comes back";
}
