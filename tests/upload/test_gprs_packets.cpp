// Byte layout of the supervision-server packets and the status of the server's replies.
#include "document/qel_vzivdoc.h"
#include "platform/core/clock.h"
#include "shell/qel_vzivapp.h"
#include "upload/gprspacket.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Joins four bytes, lowest first, so the result does not depend on the host's byte order, then
// copies the bit pattern into a float. Bytes 00 00 80 3F give 0x3F800000, which is 1.0.
float F32At(const std::vector<uint8_t>& b, int off) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(b[off + i]) << (8 * i);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

// Takes exactly n bytes and does not stop at a zero, so a field padded with zeros instead of
// blanks would show up as a difference.
std::string TextAt(const std::vector<uint8_t>& b, int off, int n) {
    return std::string(reinterpret_cast<const char*>(b.data()) + off, n);
}

struct PacketDoc : ::testing::Test {
    CQEL_VZIVDoc doc;
    void SetUp() override {
        doc.m_InitSetDlg.m_strDeviceId = "0000ABCD";
        doc.m_InitSetDlg.m_strProjectName = "Test";
        doc.m_InitSetDlg.m_strPileNo = "1-1";
        doc.m_InitSetDlg.m_nExpType = 0;
    }
    // A reading with 16 displacements. Only the first four differ; the 7.5 in the rest is a marker
    // that must not appear in a packet while those channels are off.
    Data_Struct Row(const char* time) {
        Data_Struct r;
        r.m_fControlLoad = 1000.0f;
        r.m_strTime = time;
        r.m_fLoad = 998.5f;
        const float g[4] = {1.25f, 1.30f, 1.20f, 1.28f};
        for (int k = 0; k < 16; ++k)
            r.m_fDisp[k] = k < 4 ? g[k] : 7.5f;
        return r;
    }
};

TEST_F(PacketDoc, EndAndRegistrationPacketsDifferOnlyInCodeKindAndChecksum) {
    // The buffers are larger than the packet, so the returned 114 is the packer's own figure and
    // not the buffer size.
    std::vector<uint8_t> end(200, 0), reg(200, 0);
    ASSERT_EQ(doc.PackGprsEnd(1, end.data(), "user1", "001", "EQ-01"), 114);
    ASSERT_EQ(doc.PackGprsEnd(0, reg.data(), "user1", "III", "EQ-01"), 114);
    const uint8_t lead[16] = {0x51, 0x45, 0x4C, 0x72, 0, 0, 0, 0x72, 0, 0, 0, 0x30, 0x30, 0x31, 0x0E, 0x01};
    EXPECT_EQ(std::memcmp(end.data(), lead, 16), 0);
    EXPECT_EQ(TextAt(end, 16, 10), "0000ABCD  ");
    EXPECT_EQ(TextAt(end, 26, 20), "EQ-01               ");
    EXPECT_EQ(TextAt(end, 46, 10), "user1     ");
    EXPECT_EQ(TextAt(end, 56, 40), "Test" + std::string(36, ' '));
    EXPECT_EQ(TextAt(end, 96, 16), "1-1" + std::string(13, ' '));
    EXPECT_EQ(end[112], 'F');
    EXPECT_EQ(end[113], 0x99);
    EXPECT_EQ(TextAt(reg, 11, 3), "III");
    EXPECT_EQ(reg[14], 15);
    // The two checksums fit a byte sum: "III" is 219 against 145 for "001", and 15 is one more
    // than 14, which makes 75, and 0x99 + 75 = 0xE4.
    EXPECT_EQ(reg[113], 0xE4);
    // Bytes 11 to 13 hold the code and byte 14 the kind. The loop leaves them out and stops before
    // the checksum at 113.
    for (int i = 0; i < 113; ++i) {
        if (i < 11 || i > 14) {
            EXPECT_EQ(end[i], reg[i]) << i;
        }
    }
}

// A field without text is filled with blanks, not zeros, and keeps its width, so the fields after
// it do not move.
TEST_F(PacketDoc, EmptyProjectIsFortyBlanks) {
    doc.m_InitSetDlg.m_strProjectName.clear();
    std::vector<uint8_t> b(114);
    ASSERT_EQ(doc.PackGprsEnd(1, b.data(), "u", "001", "e"), 114);
    EXPECT_EQ(TextAt(b, 56, 40), std::string(40, ' '));
}

TEST_F(PacketDoc, HeadTextsAreGbkCutAtWholeCharacters) {
    struct Case {
        const char* user;
        std::string field; // GBK bytes expected in the 10-byte field
    };
    // A Chinese character takes two GBK bytes. Six would need 12, so five are kept; after nine
    // letters only one byte is free, so the character is dropped whole and a blank fills the gap.
    // The literals are split after \xC4 because a following "a" would be read as another hex
    // digit.
    const Case cases[] = {
        {"张三李四王五", "\xD5\xC5\xC8\xFD\xC0\xEE\xCB\xC4\xCD\xF5"},
        {"张三李四a", "\xD5\xC5\xC8\xFD\xC0\xEE\xCB\xC4"
                      "a "},
        {"张三李四ab", "\xD5\xC5\xC8\xFD\xC0\xEE\xCB\xC4"
                       "ab"},
        {"abcdefghi张", "abcdefghi "},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> b(114);
        ASSERT_EQ(doc.PackGprsEnd(1, b.data(), c.user, "001", "EQ"), 114) << c.user;
        EXPECT_EQ(TextAt(b, 46, 10), c.field) << c.user;
    }
}

// A text that cannot be converted makes the packer return -1 instead of sending a replacement
// character, and this holds for end, reading and start packets.
TEST_F(PacketDoc, TextWithoutGbkFormFailsOnlyWithinItsField) {
    // Large enough for the biggest packet built here, the 1516-byte start packet.
    std::vector<uint8_t> b(1600, 0xAA);
    const std::vector<uint8_t> untouched = b;
    // U+1F600 has no GBK form: within the user name's width the packet cannot be built.
    EXPECT_EQ(doc.PackGprsEnd(1, b.data(), "ab\xF0\x9F\x98\x80", "001", "EQ"), -1);
    doc.m_TestData.m_vData.push_back(Row("12:00:00"));
    EXPECT_EQ(doc.PackGprsReading(0, 1, b.data(), "ab\xF0\x9F\x98\x80", "001", "EQ"), -1);
    doc.m_InitSetDlg.m_strProjectName = "\xF0\x9F\x98\x80";
    EXPECT_EQ(doc.PackGprsStart(b.data(), "u", "001", "EQ"), -1);
    // Past the width it is never converted.
    doc.m_InitSetDlg.m_strProjectName = "Test";
    // The ten digits already fill the user field, so the character behind them is not reached.
    EXPECT_EQ(doc.PackGprsEnd(1, b.data(), "0123456789\xF0\x9F\x98\x80", "001", "EQ"), 114);
}

// The length 191 stands at offsets 3 and 7, the row type at 112, and from 113 on come four-byte
// floats: control load, time of day, load and 16 channels.
TEST_F(PacketDoc, ReadingCarriesRowTypeLoadsTimeOfDayAndOnlyChannelsInUse) {
    for (int k = 0; k < 4; ++k)
        doc.m_bChannelOn[k] = 1;
    doc.m_TestData.m_vData.push_back(Row("12:00:00"));
    std::vector<uint8_t> b(191);
    ASSERT_EQ(doc.PackGprsReading(0, 1, b.data(), "user1", "001", "EQ-01"), 191);
    EXPECT_EQ(b[3], 191);
    EXPECT_EQ(b[7], 191);
    EXPECT_EQ(b[14], 12);
    EXPECT_EQ(b[112], 1);
    EXPECT_EQ(F32At(b, 113), 1000.0f);
    // Noon as a fraction of a day.
    EXPECT_EQ(F32At(b, 117), 0.5f);
    EXPECT_EQ(F32At(b, 121), 998.5f);
    EXPECT_EQ(F32At(b, 125), 1.25f);
    EXPECT_EQ(F32At(b, 129), 1.30f);
    EXPECT_EQ(F32At(b, 133), 1.20f);
    EXPECT_EQ(F32At(b, 137), 1.28f);
    // Channel k lies at 125 + 4 * k, so 4 to 15 cover offsets 141 to 185. A channel that is off
    // carries -6666 in place of its 7.5, which keeps the packet length fixed.
    for (int k = 4; k < 16; ++k)
        EXPECT_EQ(F32At(b, 125 + 4 * k), -6666.0f) << k;
    EXPECT_EQ(b[189], 'F');
    EXPECT_EQ(b[190], 0xA6);
    // There is one row, so 1 is just past the end; an index outside the rows gives -1, like a text
    // that cannot be packed.
    EXPECT_EQ(doc.PackGprsReading(1, 1, b.data(), "user1", "001", "EQ-01"), -1);
    EXPECT_EQ(doc.PackGprsReading(-1, 1, b.data(), "user1", "001", "EQ-01"), -1);
}

TEST_F(PacketDoc, ReadingTimeOfDayFromLiveAndFullTimeTexts) {
    // Only the clock part counts: 06:00 is 6 / 24 = 0.25 with or without a date in front.
    const std::pair<const char*, float> cases[] = {{"06:00:00", 0.25f},
                                                   {"2024-03-07 06:00:00", 0.25f},
                                                   {"2024-03-07 12:00:00", 0.5f},
                                                   {"18:00:00", 0.75f}};
    for (const auto& [text, expected] : cases) {
        // Replaces the rows instead of adding one, so index 0 is the current case.
        doc.m_TestData.m_vData.assign(1, Row(text));
        std::vector<uint8_t> b(191);
        ASSERT_EQ(doc.PackGprsReading(0, 2, b.data(), "u", "001", "e"), 191);
        EXPECT_EQ(b[112], 2);
        EXPECT_EQ(F32At(b, 117), expected) << text;
    }
}

TEST_F(PacketDoc, StartPacketLayout) {
    // The packet carries the program clock's time at offset 62, so the clock is fixed to make that
    // value predictable.
    platform::InstallClock(
        std::make_shared<platform::SimulatedClock>(QDateTime(QDate(2024, 3, 7), QTime(6, 0, 0))));
    doc.m_GPRSRegister.m_strModel = "QEL_VZIII";
    doc.m_GPRSRegister.m_strSiteAddress = "工地";
    doc.m_GPRSRegister.m_strPersonnel = "张三";
    doc.m_InitSetDlg.m_strTestCompany = "Company";
    doc.m_dLongitude = 113.25;
    doc.m_dLatitude = 23.125;
    doc.m_DataSetDlg.m_fMaxLoad = 2000.0f;
    for (int i = 0; i < 15; ++i)
        doc.m_TestData.m_strInfo[i] = "line" + std::to_string(i + 1);
    // One line longer than its 80 bytes and one empty line show the cut and the blank filling; the
    // lines after them must still start at their usual offsets.
    doc.m_TestData.m_strInfo[3] = std::string(100, 'x');
    doc.m_TestData.m_strInfo[4].clear();
    std::vector<uint8_t> b(1516);
    ASSERT_EQ(doc.PackGprsStart(b.data(), "user1", "001", "EQ-01"), 1516);
    platform::InstallClock(nullptr);
    // 0x05EC is 1516, the packet length, lowest byte first; it appears twice in a row.
    const uint8_t len[4] = {0xEC, 0x05, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(b.data() + 3, len, 4), 0);
    EXPECT_EQ(std::memcmp(b.data() + 7, len, 4), 0);
    EXPECT_EQ(b[14], 11);
    EXPECT_EQ(TextAt(b, 16, 16), "QEL_VZIII       ");
    EXPECT_EQ(TextAt(b, 32, 10), "0000ABCD  ");
    double when;
    std::memcpy(&when, b.data() + 62, 8);
    // The time is sent as an eight-byte OLE date: whole days, with 06:00 as the fraction 0.25.
    EXPECT_DOUBLE_EQ(when, platform::OleDateTime(2024, 3, 7, 6, 0, 0).m_dt);
    EXPECT_EQ(TextAt(b, 80, 7), "Company");
    EXPECT_EQ(TextAt(b, 160, 6), "\xB9\xA4\xB5\xD8  ");
    // Longitude and latitude are doubles in the document but four-byte floats in the packet.
    // 113.25 and 23.125 are exact in both, so they can be compared for equality.
    EXPECT_EQ(F32At(b, 240), 113.25f);
    EXPECT_EQ(F32At(b, 244), 23.125f);
    EXPECT_EQ(F32At(b, 276), 2000.0f);
    EXPECT_EQ(b[280], 'D');
    // Size of the text block: 14 lines of 80 bytes plus a line end make 14 * 82 = 1148, and the
    // last line adds 80 without one, giving 1228.
    EXPECT_EQ(b[281] | (b[282] << 8) | (b[283] << 16) | (b[284] << 24), 1228);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(TextAt(b, 285 + 82 * i + 80, 2), "\r\n") << i;
    EXPECT_EQ(TextAt(b, 285, 80), "line1" + std::string(75, ' '));
    EXPECT_EQ(TextAt(b, 285 + 82 * 3, 80), std::string(80, 'x'));
    EXPECT_EQ(TextAt(b, 285 + 82 * 4, 80), std::string(80, ' '));
    EXPECT_EQ(TextAt(b, 1433, 80), "line15" + std::string(74, ' '));
    EXPECT_EQ(b[1513], 'E');
    EXPECT_EQ(b[1514], 'F');
    // The checksum covers everything in front of it, so it has to be computed last.
    EXPECT_EQ(b[1515], gprs::CalcCheckSum(b.data(), 1515));
}

// The stored text ends at its zero byte; the rest of the 30-byte field must be blanks and not
// whatever the entry's buffer holds. The time is again a fraction of a day, 18 / 24 = 0.75.
TEST_F(PacketDoc, LogPacketSendsTheStoredTextPaddedWithBlanks) {
    Log_Struct e;
    std::strcpy(e.m_szText, "ABC");
    e.m_Time = platform::OleDateTime(2024, 3, 7, 18, 0, 0);
    e.m_fOld = 1.5f;
    e.m_fNew = 2.5f;
    doc.m_SavedData.m_vLog.push_back(e);
    std::vector<uint8_t> b(165);
    ASSERT_EQ(doc.PackGprsLog(0, b.data(), "user1", "001", "EQ-01"), 165);
    EXPECT_EQ(b[14], 13);
    EXPECT_EQ(TextAt(b, 54, 10), "user1     ");
    EXPECT_EQ(TextAt(b, 64, 4), "Test");
    EXPECT_EQ(b[120], 0xFF);
    EXPECT_EQ(TextAt(b, 121, 30), "ABC" + std::string(27, ' '));
    EXPECT_EQ(F32At(b, 151), 1.5f);
    EXPECT_EQ(F32At(b, 155), 0.75f);
    EXPECT_EQ(F32At(b, 159), 2.5f);
    EXPECT_EQ(b[163], 'F');
    EXPECT_EQ(b[164], gprs::CalcCheckSum(b.data(), 164));
    // Only one entry exists, so index 1 is refused.
    EXPECT_EQ(doc.PackGprsLog(1, b.data(), "user1", "001", "EQ-01"), -1);
}

TEST(GprsReply, StatusFromBytes18To20) {
    // Letter case does not matter. The tested codes from E01 to E10 give their own number, E66
    // gives 11 and E00 gives 12. Anything else becomes 14, including E11, E65, a shifted "OK " and
    // "S0K" with a zero.
    const std::pair<const char*, int> cases[] = {
        {"SOK", 13}, {"sOk", 13}, {"sok", 13}, {"E01", 1},  {"e07", 7},  {"E07", 7},  {"E09", 9}, {"E10", 10},
        {"E66", 11}, {"E00", 12}, {"E0A", 14}, {"E11", 14}, {"E65", 14}, {"OK ", 14}, {"S0K", 14}};
    for (const auto& [text, status] : cases) {
        uint8_t reply[28];
        // The filler makes sure that the status is found at offset 18 alone; a parser looking
        // elsewhere would see only "x" and give 14.
        std::memset(reply, 'x', 28);
        std::memcpy(reply + 18, text, 3);
        EXPECT_EQ(CQEL_VZIVApp::ParseGprsReply(reply, 28), status) << text;
    }
}

} // namespace
