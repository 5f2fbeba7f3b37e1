/*
 * Checks how ".ORG" files of two layouts, labelled text blocks and big-endian box records, end up
 * in a saved record, from the converters of single fields up to whole files. Most tests go through
 * Open, which points m_file at a seeded record and then parses into it, so SetTestData has to come
 * before a read. Rows read are added behind the seeded row, while a refused file must leave the
 * seeds as the only content. Results are 1 for a read file, and 0 or CFileORG::kNotATestFile for a
 * refused one. The box tests also patch bytes of a good fixture and read them both from a file and
 * from memory.
 */
#include "fileorg_fixture.h"

#include "platform/core/text.h"

#include <cstring>
#include <utility>

namespace {

// The seeded row and strings show two things at once: a good read adds to the record instead of
// replacing it, and a refused read has not touched it.
class OrgBoxTest : public FileOrgTest {
protected:
    // Opens a fixture as an ".ORG" file into a fresh document whose saved record already holds
    // one row and two information strings.
    int Open(const std::string& name, std::unique_ptr<CQEL_VZIVDoc>& doc) {
        // The new document replaces the one the caller held, which is destroyed here. References
        // into the earlier document's record are dead after a second call.
        doc = std::make_unique<CQEL_VZIVDoc>();
        Data_Struct kept;
        kept.m_fLoad = 77.0f;
        doc->m_SavedData.m_vData.push_back(kept);
        doc->m_SavedData.m_strInfo[11] = "keep 12";
        doc->m_SavedData.m_strInfo[13] = "keep 14";
        m_file.SetTestData(&doc->m_SavedData);
        return m_file.ParseORG(Fixture("orgbox/" + name), doc.get(), false);
    }
    // Stays in force after the test body that calls it, so the caller has to put the source back.
    static void UseEnglish() {
        labels::SetUiLanguageSource([] { return int(labels::LANGUAGE_ENGLISH); });
    }
};

} // namespace

// Each nibble is printed as a number of its own, so 0x1A gives "1" and "10", hence "110", and 0x3F
// gives "315". The time converter has no range check (hour 24 passes through), while the date
// converter answers "ERROR" for a digit above 9 and a fixed date for three zero bytes.
TEST_F(OrgBoxTest, BcdAndBigEndianFields) {
    const struct {
        uint8_t b[3];
        const char* date;
        const char* time;
    } cases[] = {
        {{0x19, 0x06, 0x01}, "2019-06-01", "19:06:01"},
        {{0x00, 0x00, 0x00}, "2010-02-03", "00:00:00"},
        {{0x1A, 0x06, 0x01}, "ERROR", "110:06:01"},
        {{0x24, 0x12, 0x3F}, "ERROR", "24:12:315"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CFileORG::BcdDateText(c.b), c.date);
        EXPECT_EQ(CFileORG::BcdTimeText(c.b), c.time);
    }
    const uint8_t be[4] = {0x40, 0x60, 0x00, 0x00};
    // 0x40600000 has the exponent 128 - 127 = 1 and the fraction 0.75, so 1.75 x 2 = 3.5, which is
    // exact and needs no tolerance.
    EXPECT_EQ(CFileORG::BigEndianFloat(be), 3.5f);
}

// The text-block layout reads the same whatever the interface language: either language's
// channel and latitude labels are recognised.
TEST_F(OrgBoxTest, PlainTextBlockFile) {
    // The first round runs without a language source, the second with English, so files with
    // labels of either language are read under both settings.
    for (const bool english : {false, true}) {
        for (const char* name : {"org_plain_cn.org", "org_plain_en.org", "org_plain_vz6_in_text.org"}) {
            SCOPED_TRACE(std::string(name) + (english ? " English" : " Chinese"));
            if (english)
                UseEnglish();
            std::unique_ptr<CQEL_VZIVDoc> doc;
            ASSERT_EQ(Open(name, doc), 1);
            EXPECT_EQ(doc->m_nVZ6Mode, 0);
            const CTestData& rec = doc->m_SavedData;
            EXPECT_EQ(rec.m_strInfo[1], "P-5");
            EXPECT_EQ(rec.m_strInfo[3], "2019-06-01");
            // String 13 begins at the test-type name.
            EXPECT_EQ(rec.m_strInfo[12], "单桩竖向抗压     0.12");
            // Code and flag say the same in two alphabets: "2" goes with T (channel on) and "3"
            // with F (off). The length is given because only the first three characters are
            // compared.
            EXPECT_EQ(std::string(rec.m_cChannelCode, 3), "223");
            EXPECT_EQ(std::string(rec.m_cChannelFlag, 3), "TTF");
            ASSERT_EQ(rec.m_vData.size(), 4u); // the row already held, then the three read
            EXPECT_EQ(rec.m_vData[0].m_fLoad, 77.0f);
            // The original rows hold only what came from the file, so they number one less than
            // the live rows, which include the seeded one.
            EXPECT_EQ(rec.m_vOrgData.size(), 3u);
            EXPECT_TRUE(rec.m_bRefilter);
            const Data_Struct& r = rec.m_vData[3];
            EXPECT_EQ(r.m_fControlLoad, 900.0f);
            EXPECT_EQ(r.m_strTime, "2019-06-01 08:50:15");
            EXPECT_EQ(r.m_fLoad, 903.0f);
            EXPECT_EQ(r.m_fOilPressure, -1.0f);
            // 1.52 has no exact binary form, so the comparison allows a few units in the last
            // place. The loads above are whole numbers and compare exactly.
            EXPECT_FLOAT_EQ(r.m_fDisp[2], 1.52f);
            EXPECT_EQ(r.m_fDisp[15], 0.0f);
            EXPECT_EQ(r.m_fPressure[0], NO_READING);
            EXPECT_EQ(rec.m_nADH, 3716);
            EXPECT_EQ(rec.m_nADL, 456);
            EXPECT_EQ(rec.m_fPressureCoef, 0.0f);
            EXPECT_EQ(rec.m_nSettingsInFile, 0);
            // An empty source ends the English setting before the next file and before later
            // tests.
            labels::SetUiLanguageSource({});
        }
    }
}

TEST_F(OrgBoxTest, GpsTextBlockFileCarriesLogAndSettings) {
    for (const char* name : {"org_gps.org", "org_gps_en.org"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<CQEL_VZIVDoc> doc;
        ASSERT_EQ(Open(name, doc), 1);
        const CTestData& rec = doc->m_SavedData;
        EXPECT_EQ(rec.m_vOrgData.size(), 3u);
        ASSERT_EQ(rec.m_vLog.size(), 2u);
        EXPECT_EQ(rec.m_vLog[0].m_nKind, 3);
        // The log keeps its text as GBK bytes, so it is converted before it is compared with the
        // UTF-8 literal.
        EXPECT_EQ(platform::text::GbkToUtf8(rec.m_vLog[0].m_szText), "最大荷载");
        EXPECT_EQ(rec.m_vLog[1].m_Time.Format(), "2019-06-01 09:05:00");
        EXPECT_EQ(rec.m_vLog[1].m_fNew, 300.0f);
        EXPECT_EQ(rec.m_nPerUnloadTime, 30);
        EXPECT_EQ(rec.m_fStressShield, 0.5f);
        EXPECT_EQ(rec.m_fAllowDrop, 2.0f);
        EXPECT_EQ(rec.m_nLoadTime[8], 45);
        EXPECT_EQ(rec.m_nUnloadTime[8], 60);
        EXPECT_EQ(rec.m_nbMaintainTime, 1);
        EXPECT_EQ(rec.m_bChannel[2], 1);
        EXPECT_EQ(rec.m_byChannelOn[3], 0);
        EXPECT_EQ(rec.m_nDirFlag[1], 0);
        EXPECT_EQ(rec.m_fqianpress, 5000.0f);
        EXPECT_EQ(rec.m_nADH, 3800);
        EXPECT_EQ(rec.m_nADL, 400);
        EXPECT_EQ(rec.m_fPressureCoef, 0.125f);
        EXPECT_FLOAT_EQ(rec.m_fAdjustValues[15], 0.15f);
    }
}

TEST_F(OrgBoxTest, BoxFile) {
    std::unique_ptr<CQEL_VZIVDoc> doc;
    // 128 + 3 x 69 + 10 bytes: three rows, the last ten bytes ignored.
    ASSERT_EQ(Open("box_3rows.org", doc), 1);
    const CTestData& rec = doc->m_SavedData;
    EXPECT_EQ(rec.m_strInfo[10], "A-11");
    EXPECT_EQ(rec.m_strInfo[0], "工程");
    EXPECT_EQ(rec.m_strInfo[1], "P-2");
    EXPECT_EQ(rec.m_strInfo[12], g_strExpPileUplift);
    EXPECT_EQ(rec.m_strInfo[5], "J-7");
    EXPECT_EQ(rec.m_strInfo[6], "1#2#");
    // Header floats are kept as text with six decimals, so the trailing zeros are part of the
    // expected value.
    EXPECT_EQ(rec.m_strInfo[9], "3.500000");
    EXPECT_EQ(rec.m_strInfo[4], "2.250000");
    EXPECT_EQ(rec.m_strInfo[3], "2019-06-01");
    for (int i : {2, 7, 8, 14})
        EXPECT_EQ(rec.m_strInfo[i], "") << i;
    // A successful box read leaves strings 11 and 13 alone, so the seeds from Open survive it.
    EXPECT_EQ(rec.m_strInfo[11], "keep 12");
    EXPECT_EQ(rec.m_strInfo[13], "keep 14");
    ASSERT_EQ(rec.m_vData.size(), 4u);
    EXPECT_EQ(rec.m_vOrgData.size(), 3u);
    EXPECT_EQ(rec.m_vData[1].m_strTime, "2019-06-01 08:30:00") << "the first record carries the test date";
    // Rows after the first hold the time alone. Code that needs a full date for them has to take
    // it from the first row.
    EXPECT_EQ(rec.m_vData[2].m_strTime, "09:00:15");
    EXPECT_EQ(rec.m_vData[3].m_fControlLoad, 200.0f);
    EXPECT_EQ(rec.m_vData[3].m_fLoad, 201.0f);
    EXPECT_EQ(rec.m_vData[3].m_fDisp[7], 1.0f);
    EXPECT_EQ(rec.m_vData[3].m_fDisp[8], 0.0f);
    EXPECT_EQ(rec.m_vData[3].m_fOilPressure, -1.0f);
    // Header mask channels 1 and 3, readings also on channel 8.
    EXPECT_EQ(std::string(rec.m_cChannelFlag, 16), "TFTFFFFTFFFFFFFF");
    // Matches the flags place by place: TFTFFFFT gives 23233332. The channels in use are those of
    // the header mask together with those that have readings, which is why index 7 (channel 8) is
    // on.
    EXPECT_EQ(std::string(rec.m_cChannelCode, 8), "23233332");
    EXPECT_TRUE(rec.m_bChannelUsed[7]);
    EXPECT_EQ(rec.m_nDirFlag[0], 1);
    EXPECT_EQ(rec.m_fPressureCoef, 0.0f);

    // Open frees the document that rec refers to, so from here on the record is reached through
    // doc.
    ASSERT_EQ(Open("box_zero_date.org", doc), 1);
    // The fallback date of BcdDateText for zero bytes. Such a header is still accepted as a box
    // file, although month 13 is not.
    EXPECT_EQ(doc->m_SavedData.m_strInfo[3], "2010-02-03");
    EXPECT_EQ(doc->m_SavedData.m_strInfo[9], "1.000000"); // a first float of 0 reads as 1
    EXPECT_EQ(doc->m_SavedData.m_strInfo[12], g_strExpDeepPlate);

    // Records without gauge values keep the header mask (channels 2 and 5).
    ASSERT_EQ(Open("box_no_gauges.org", doc), 1);
    EXPECT_EQ(std::string(doc->m_SavedData.m_cChannelFlag, 8), "FTFFTFFF");

    // A header with no records behind it is a valid, empty test and not a refusal.
    ASSERT_EQ(Open("box_header_only.org", doc), 1);
    EXPECT_EQ(doc->m_SavedData.m_vOrgData.size(), 0u);

    // Into a record without rows: the original rows are the rows read, and stay so when a row is
    // edited.
    {
        CQEL_VZIVDoc empty;
        // ReadBox gets only bytes and a size, so the record it fills is the one set here.
        m_file.SetTestData(&empty.m_SavedData);
        const std::string bytes = ReadBytes(Fixture("orgbox/box_3rows.org"));
        ASSERT_EQ(m_file.ReadBox(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 1);
        CTestData& read = empty.m_SavedData;
        ASSERT_EQ(read.m_vData.size(), 3u);
        ASSERT_EQ(read.m_vOrgData.size(), 3u);
        // std::as_const picks the const accessors, so the comparison makes no mutable access to
        // either list before the edit below.
        EXPECT_EQ(std::memcmp(std::as_const(read.m_vOrgData).data(), std::as_const(read.m_vData).data(),
                              3 * sizeof(Data_Struct)),
                  0);
        EXPECT_EQ(std::as_const(read.m_vData)[0].m_strTime, "2019-06-01 08:30:00");
        // A write through the live rows. The original row must still show 1.0 afterwards, or the
        // two lists would share a changed row.
        read.m_vData[2].m_fDisp[7] = 5.0f;
        EXPECT_EQ(std::as_const(read.m_vOrgData)[2].m_fDisp[7], 1.0f);
        EXPECT_EQ(std::string(read.m_cChannelFlag, 16), "TFTFFFFTFFFFFFFF");
    }
}

// Damaged and refused files give 0 and leave the record as it was; the byte-buffer readers that
// the fuzz targets call give the same.
TEST_F(OrgBoxTest, DamagedFiles) {
    const char* files[] = {"org_damaged_no_blank.org",          "org_damaged_rows_over_limit.org",
                           "org_damaged_truncated_columns.org", "org_damaged_count_past_end.org",
                           "org_damaged_short_blocks.org",      "org_damaged_gps_log_over_limit.org",
                           "org_damaged_gps_log_past_end.org",  "org_damaged_gps_no_settings.org",
                           "box_damaged_bad_date.org",          "box_damaged_short_header.org"};
    // The name's prefix selects the expected result: rfind from position 0 can match only at the
    // start. "org_" files give 0, "box_" files kNotATestFile.
    for (const char* name : files) {
        SCOPED_TRACE(name);
        // Without the labels of a text-block file, a file that is no box file either is no test.
        const int refused = std::string(name).rfind("box_", 0) == 0 ? CFileORG::kNotATestFile : 0;
        std::unique_ptr<CQEL_VZIVDoc> doc;
        EXPECT_EQ(Open(name, doc), refused);
        const CTestData& rec = doc->m_SavedData;
        ASSERT_EQ(rec.m_vData.size(), 1u);
        EXPECT_EQ(rec.m_vData[0].m_fLoad, 77.0f);
        EXPECT_TRUE(rec.m_vOrgData.empty());
        EXPECT_EQ(rec.m_strInfo[11], "keep 12");
        // An empty string here shows that no header text was stored before the file was refused: a
        // reader may fill the record only once the whole file has passed.
        EXPECT_EQ(rec.m_strInfo[1], "");
        const std::string bytes = ReadBytes(Fixture(std::string("orgbox/") + name));
        const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
        EXPECT_EQ(m_file.ReadOrgText(p, bytes.size(), "", doc.get()), refused);
    }
    {
        SCOPED_TRACE("row count made negative");
        std::string bytes = ReadBytes(Fixture("orgbox/org_plain_cn.org"));
        // Steps over the blanks from byte 1200 to the row count, which is the first byte that is
        // no space. A fixture whose count began with byte 0x20, such as 32 in little-endian order,
        // would be stepped over as well.
        std::size_t at = 1200;
        while (bytes[at] == ' ')
            ++at;
        const int32_t count = -1;
        std::memcpy(bytes.data() + at, &count, 4);
        CQEL_VZIVDoc doc;
        Data_Struct kept;
        kept.m_fLoad = 77.0f;
        doc.m_SavedData.m_vData.push_back(kept);
        m_file.SetTestData(&doc.m_SavedData);
        EXPECT_EQ(m_file.ParseORG(WriteBytes("negative_count.org", bytes), &doc, false), 0);
        ASSERT_EQ(doc.m_SavedData.m_vData.size(), 1u);
        EXPECT_EQ(doc.m_SavedData.m_vData[0].m_fLoad, 77.0f);
    }
    // Has to stand before the next call: the refusals so far report nothing, while a file that
    // cannot be found adds one message.
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(m_file.ParseBoxFile(Path("missing.org")), 0);
    EXPECT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_file.ParseBoxFile(WriteBytes("empty.org", "")), 0);
}

// The box layout has no mark of its own: a file is taken as a box file only when its header date
// and every record hold what a box writes. Changed bytes of a real box file: a date or a time
// that cannot be, a value no instrument gives (or no number) make it no test; the edges of what
// a box writes still read.
TEST_F(OrgBoxTest, BoxFilesHoldOnlyDatesTimesAndValuesABoxWrites) {
    const std::string good = ReadBytes(Fixture("orgbox/box_3rows.org"));
    // Start of the second record, byte 197, so a check that looked only at the first record would
    // fail these cases. Within a record the control load is at +0, the BCD time at +4 to +6, the
    // load at +7 and the gauges from +11 in steps of four, which puts gauge 8 at +39.
    constexpr std::size_t kRecord2 = 128 + 69;
    // The reverse of CFileORG::BigEndianFloat: 3.5 gives 40 60 00 00. Shifts make the order
    // independent of the host, and the braces keep zero bytes in the string.
    auto bigEndian = [](float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return std::string{char(u >> 24), char(u >> 16), char(u >> 8), char(u)};
    };
    // Date and time bytes are BCD, so "\x13" means 13 and not 19. Texts with zero bytes carry an
    // explicit length, since a plain literal would end at the first zero. The value limit lies
    // between 999999, which reads, and 2e6 in size, which does not; NO_READING is accepted as a
    // gauge value.
    const struct {
        const char* what;
        std::size_t at;
        std::string bytes;
        int result;
    } cases[] = {
        {"month 13", 107, "\x13", CFileORG::kNotATestFile},
        {"day 32", 108, "\x32", CFileORG::kNotATestFile},
        {"hour 24", kRecord2 + 4, "\x24", CFileORG::kNotATestFile},
        {"minute 60", kRecord2 + 5, "\x60", CFileORG::kNotATestFile},
        {"second not BCD", kRecord2 + 6, "\x0A", CFileORG::kNotATestFile},
        {"gauge 8 near 1e30", kRecord2 + 11 + 28, bigEndian(1.0e30f), CFileORG::kNotATestFile},
        {"load not a number", kRecord2 + 7, std::string("\x7F\xC0\0\0", 4), CFileORG::kNotATestFile},
        {"control load infinite", kRecord2, std::string("\xFF\x80\0\0", 4), CFileORG::kNotATestFile},
        {"gauge 1 -2e6", kRecord2 + 11, bigEndian(-2.0e6f), CFileORG::kNotATestFile},
        {"month 12 day 31", 107, "\x12\x31", 1},
        {"23:59:59", kRecord2 + 4, "\x23\x59\x59", 1},
        {"load 999999 kN", kRecord2 + 7, bigEndian(999999.0f), 1},
        {"gauge 1 without a reading", kRecord2 + 11, bigEndian(NO_READING), 1},
        {"a tiny gauge value", kRecord2 + 11, bigEndian(1.0e-30f), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = good;
        // Replaces as many bytes as it puts in, so the file keeps its length and the records stay
        // on their 69-byte steps.
        bytes.replace(c.at, c.bytes.size(), c.bytes);
        std::unique_ptr<CQEL_VZIVDoc> doc = std::make_unique<CQEL_VZIVDoc>();
        Data_Struct kept;
        kept.m_fLoad = 77.0f;
        doc->m_SavedData.m_vData.push_back(kept);
        m_file.SetTestData(&doc->m_SavedData);
        EXPECT_EQ(m_file.ParseORG(WriteBytes("changed.org", bytes), doc.get(), false), c.result);
        const CTestData& rec = doc->m_SavedData;
        // One seeded row plus the three of the fixture, or the seeded row alone after a refusal.
        EXPECT_EQ(rec.m_vData.size(), c.result == 1 ? 4u : 1u);
        EXPECT_EQ(rec.m_vData[0].m_fLoad, 77.0f);
        if (c.result != 1) {
            EXPECT_EQ(rec.m_strInfo[1], "");
        }
        // Comes after the checks of rec because a successful read puts rows into the same record
        // again.
        EXPECT_EQ(m_file.ReadBox(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), c.result);
    }
    EXPECT_TRUE(m_messages.empty());
}
