// Every recorded reading survives the document's own actions: a test of each layout the program
// reads (the binary layouts with and without their optional parts, the ORG text-block and box
// layouts, the plain-text import) opened, changed by one action, saved and opened again holds
// every reading the user did not change, field by field.
#include "document/docui.h"
#include "document/undostacks.h"
#include "fileorg_fixture.h"

#include "platform/core/oledate.h"

#include <QFileInfo>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <sstream>

namespace {

// What a test file keeps of a record: every recorded row (also those a standard leaves out of
// the shown rows), the raw and secondary rows and the log.
struct Kept {
    RowVector rows, raw;
    std::vector<DataTemp_Struct> temp;
    std::vector<Log_Struct> log;
};

Kept KeptOf(const CTestData& t) {
    auto lock = t.Lock();
    Kept k;
    k.rows = t.CompleteRows();
    k.raw = std::as_const(t.m_vRawData).vec();
    for (const DataTemp_Struct& d : std::as_const(t.m_vDataTemp))
        k.temp.push_back(d);
    k.log = t.m_vLog;
    return k;
}

bool Same(float a, float b) {
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b) || (std::isnan(a) && std::isnan(b)) ||
           a == b;
}

// How an integer-load (VZ5A) file keeps a record: a gauge below 0.01 on a channel that is off is
// stored as no reading, and a file whose loads are all alike (two rows or more) is read as one
// without measured loads, as is a negative load.
Kept AsVz5aKeepsIt(Kept k, const int channelOn[16]) {
    bool alike = k.rows.size() >= 2;
    for (const Data_Struct& r : k.rows)
        alike = alike && std::fabs(r.m_fLoad - k.rows[0].m_fLoad) <= 0.000001f;
    auto apply = [&](auto& rows, bool loads) {
        for (auto& r : rows) {
            for (int g = 0; g < 16; ++g)
                if (!channelOn[g] && std::fabs(r.m_fDisp[g]) < 0.01f)
                    r.m_fDisp[g] = NO_READING;
            if (loads && (alike || r.m_fLoad < 0.0f))
                r.m_fLoad = 0.0f;
        }
    };
    apply(k.rows, true);
    apply(k.raw, false);
    apply(k.temp, false);
    return k;
}

template <class Row>
void DiffRow(std::vector<std::string>& out, const std::string& where, const Row& a, const Row& b) {
    auto f = [&](const std::string& name, float x, float y) {
        if (!Same(x, y)) {
            std::ostringstream s;
            s << where << " " << name << ": " << x << " -> " << y;
            out.push_back(s.str());
        }
    };
    f("control load", a.m_fControlLoad, b.m_fControlLoad);
    if (!(a.m_strTime == b.m_strTime))
        out.push_back(where + " time: '" + std::string(a.m_strTime) + "' -> '" + std::string(b.m_strTime) +
                      "'");
    f("load", a.m_fLoad, b.m_fLoad);
    f("oil pressure", a.m_fOilPressure, b.m_fOilPressure);
    for (int g = 0; g < 16; ++g)
        f("gauge " + std::to_string(g + 1), a.m_fDisp[g], b.m_fDisp[g]);
    for (std::size_t p = 0; p < 8; ++p)
        f("pressure " + std::to_string(p + 1), a.m_fPressure[p], b.m_fPressure[p]);
}

template <class V> void DiffRows(std::vector<std::string>& out, const char* what, const V& a, const V& b) {
    if (a.size() != b.size())
        out.push_back(std::string(what) + " count " + std::to_string(a.size()) + " -> " +
                      std::to_string(b.size()));
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        DiffRow(out, std::string(what) + "[" + std::to_string(i) + "]", a[i], b[i]);
}

// The differences from a to b, one text each (at most a few dozen, with the number left out).
std::string Diff(const Kept& a, const Kept& b) {
    std::vector<std::string> out;
    DiffRows(out, "row", a.rows, b.rows);
    DiffRows(out, "raw row", a.raw, b.raw);
    DiffRows(out, "secondary row", a.temp, b.temp);
    for (std::size_t i = 0; i < std::min(a.temp.size(), b.temp.size()); ++i)
        if (a.temp[i].m_nValue1 != b.temp[i].m_nValue1 || a.temp[i].m_nValue2 != b.temp[i].m_nValue2)
            out.push_back("secondary row[" + std::to_string(i) + "] values");
    if (a.log.size() != b.log.size())
        out.push_back("log count " + std::to_string(a.log.size()) + " -> " + std::to_string(b.log.size()));
    for (std::size_t i = 0; i < std::min(a.log.size(), b.log.size()); ++i) {
        const Log_Struct &x = a.log[i], &y = b.log[i];
        if (x.m_nKind != y.m_nKind || std::strcmp(x.m_szText, y.m_szText) != 0 ||
            x.m_Time.Format() != y.m_Time.Format() || !Same(x.m_fOld, y.m_fOld) || !Same(x.m_fNew, y.m_fNew))
            out.push_back("log[" + std::to_string(i) + "]");
    }
    std::string s;
    for (std::size_t i = 0; i < out.size() && i < 24; ++i)
        s += "  " + out[i] + "\n";
    if (out.size() > 24)
        s += "  ... " + std::to_string(out.size() - 24) + " more\n";
    return s;
}

// Generated records with awkward but legal content.
struct Content {
    std::string name;
    int rows = 12;
    int times = 0; // 0 dated, 1 times of day, 2 dated across midnight, 3 times of day across midnight
    bool equalLoads = false;
    bool optional = true; // pressure columns, secondary and raw rows, log
};

const std::vector<Content>& Contents() {
    static const std::vector<Content> contents = [] {
        std::vector<Content> v{{"dated"}};
        v.push_back({"times of day", 12, 1});
        v.push_back({"dated across midnight", 12, 2});
        v.push_back({"times of day across midnight", 12, 3});
        v.push_back({"equal loads", 12, 0, true});
        v.push_back({"without optional parts", 12, 0, false, false});
        v.push_back({"one row", 1});
        v.push_back({"one row without optional parts", 1, 0, false, false});
        return v;
    }();
    return contents;
}

std::string TimeOf(const Content& c, int i) {
    const int start = c.times >= 2 ? 23 * 60 : 8 * 60; // minutes after midnight
    const platform::OleDateTime t(platform::OleDateTime(2024, 3, 7, 0, 0, 0).m_dt +
                                  (double(start + 5 * i) * 60.0 + double(i % 60)) / 86400.0 + 1e-7);
    const std::string full = t.Format();
    return c.times == 1 || c.times == 3 ? full.substr(11) : full;
}

// A pile compression test of the content: four levels up and two down, gauges 1-6 and 10 on;
// gauge 3 without a number and gauge 4 without a reading now and then, gauge 5 negative, gauge 6
// large, gauge 10 below 0.01; gauge 7 off reading 0 and gauge 8 off with a reading.
void Generate(CQEL_VZIVDoc& doc, const Content& c, bool vz6) {
    doc.m_nVZ6Mode = vz6 ? 1 : 0;
    doc.BuildStandardCatalogue();
    doc.m_InitSetDlg.m_nExpType = 0;
    doc.m_InitSetDlg.m_strPileNo = "G-1";
    doc.m_InitSetDlg.m_strProjectName = "试验工程";
    doc.m_InitSetDlg.m_Time = platform::OleDateTime(2024, 3, 7, 0, 0, 0).m_dt;
    doc.m_InitSetDlg.m_strStartTime = "08:00:00";
    doc.m_DataSetDlg.m_nStandard = 0;
    doc.m_DataSetDlg.m_fMaxLoad = 400.0f;
    doc.m_DataSetDlg.m_nLoadGread = 4;
    for (int i = 0; i < 9; ++i)
        doc.m_DataSetDlg.m_nLoadTime[i] = doc.m_DataSetDlg.m_nUnloadTime[i] = 5;
    doc.m_DataSetDlg.m_ConversionDlg.m_fA = 0.0125f;
    doc.m_DataSetDlg.m_ConversionDlg.m_fStress[0] = 100.0f;
    for (int ch = 0; ch < 16; ++ch) {
        doc.m_SensorSetDlg.m_bChannel[ch] = doc.m_SensorSetDlg.m_bChannelAvailable[ch] = ch < 6 || ch == 9;
        doc.m_SensorSetDlg.m_byDirection[ch] = 1;
    }
    doc.m_bNoExtraPressure = c.optional ? 0 : 1;
    if (c.optional)
        doc.m_bExtraPressureShown[0] = doc.m_bExtraPressureShown[3] = 1;
    CTestData& t = doc.m_TestData;
    const float levels[] = {100, 100, 100, 200, 200, 200, 300, 300, 300, 150, 150, 0};
    for (int i = 0; i < c.rows; ++i) {
        Data_Struct r;
        r.m_fControlLoad = levels[i % 12];
        r.m_strTime = TimeOf(c, i);
        r.m_fLoad = c.equalLoads ? 250.0f : r.m_fControlLoad + 0.25f * float(i % 3);
        r.m_fOilPressure = i % 5 == 4 ? -1.0f : 0.1f * float(i);
        for (int g = 0; g < 16; ++g)
            r.m_fDisp[g] = g < 6 || g == 9 ? 0.01f * float(i) + 0.1f * float(g) : NO_READING;
        r.m_fDisp[6] = 0.0f;
        r.m_fDisp[7] = 1.25f;
        if (i % 4 == 1)
            r.m_fDisp[2] = std::numeric_limits<float>::quiet_NaN();
        if (i % 4 == 2)
            r.m_fDisp[3] = NO_READING;
        r.m_fDisp[4] = -0.5f - 0.001f * float(i);
        r.m_fDisp[5] = 12345.678f;
        r.m_fDisp[9] = 0.005f;
        if (c.optional) {
            r.m_fPressure.Set(0, 1.5f + float(i));
            r.m_fPressure.Set(3, 0.0f);
        }
        t.m_vData.push_back(r);
    }
    if (!c.optional)
        return;
    for (int i = 0; i < 3 && i < c.rows; ++i) {
        t.m_vRawData.push_back(t.m_vData[std::size_t(i)]);
        DataTemp_Struct s = SecondaryRowOf(t.m_vData[std::size_t(i)]);
        s.m_nValue1 = i + 1;
        s.m_nValue2 = -i;
        t.m_vDataTemp.push_back(s);
    }
    t.AddLog(1, "表3: 2行", 0.25f, 0.5f);
    t.m_vLog.back().m_Time = platform::OleDateTime(2024, 3, 7, 9, 0, 0);
    t.AddLog(0, "Load: 3 line", 200.0f, 201.0f);
    t.m_vLog.back().m_Time = platform::OleDateTime(2024, 3, 8, 0, 1, 2);
}

// A test file to start from: generated (with what its writer wrote of the record), or a file of
// the other layouts.
struct Source {
    std::string name, path;
    std::optional<Kept> written;
    bool binary = false;
};

class SavedReadingsTest : public DocumentFileTest {
protected:
    void TearDown() override {
        DocumentFileTest::TearDown();
        EXPECT_TRUE(m_failures.empty()) << [&] {
            std::string s;
            for (const auto& x : m_failures)
                s += x + "\n";
            return s;
        }();
    }

    // A test file of every layout and content.
    std::vector<Source> Sources() {
        std::vector<Source> out;
        int n = 0;
        for (const Content& c : Contents())
            for (const int layout : {0, 1, 2, 3}) {
                const bool vz6 = layout >= 2, bSave = layout % 2 == 0;
                CQEL_VZIVDoc src;
                Generate(src, c, vz6);
                CFileORG writer;
                writer.SetTestData(&src.m_SavedData);
                const std::string p = Path("source" + std::to_string(n++) + (bSave ? ".QEL" : ".ORG"));
                EXPECT_EQ(vz6 ? writer.WriteVZ6File(p, &src, bSave) : writer.WriteVZ5AFile(p, &src, bSave),
                          0);
                const Kept written = KeptOf(src.m_SavedData);
                out.push_back({c.name + (vz6 ? ", VZ6" : ", VZ5A") + (bSave ? " save" : " autosave"), p,
                               vz6 ? written : AsVz5aKeepsIt(written, src.m_SensorSetDlg.m_bChannel), true});
            }
        for (const char* f :
             {"orgbox/org_plain_levels.org", "orgbox/org_gps.org", "orgbox/box_plate_levels.org",
              "text/text_levels.qel", "text/text_missing_times.qel", "vz5a/save_429.qel",
              "vz5a/auto_230_cyclic.org", "vz6/vz6_501_12_levels.qel", "vz6/vz6_501_unload_one_reading.qel",
              "vz6/vz6_501_cyclic_two_groups.qel"}) {
            const QString ext = QFileInfo(f).suffix().toUpper();
            const std::string p = Path("source" + std::to_string(n++) + "." + ext.toStdString());
            QFile::copy(QString::fromStdString(Fixture(f)), QString::fromStdString(p));
            out.push_back({f, p, std::nullopt, std::string(f).starts_with("vz")});
        }
        return out;
    }

    // What the file written from `doc` as `ext` keeps of `k`.
    static Kept AsSaved(const Kept& k, const CQEL_VZIVDoc& doc, const std::string& ext = "QEL") {
        return doc.m_nVZ6Mode == 0 && ext == "QEL" ? AsVz5aKeepsIt(k, doc.m_SensorSetDlg.m_bChannel) : k;
    }
    // Switches the document to the first DBJ15-60 standard of its type, under which the shown
    // rows leave out each level's minute-0 reading; false when its type has none.
    static bool ToDbjStandard(CQEL_VZIVDoc& doc) {
        const int type = doc.m_InitSetDlg.m_nExpType, was = doc.m_DataSetDlg.m_nStandard;
        if (type < 0 || type >= int(doc.m_ExpList.size()))
            return false;
        for (int st = 0; st < int(doc.m_ExpList[type].m_GuiFanList.size()); ++st) {
            doc.m_DataSetDlg.m_nStandard = st;
            if (doc.IsDBJ1560Standard()) {
                doc.m_TestData.Recalculate();
                return true;
            }
        }
        doc.m_DataSetDlg.m_nStandard = was;
        return false;
    }
    static std::size_t ShownRows(const CQEL_VZIVDoc& doc) {
        auto lock = doc.m_TestData.Lock();
        return doc.m_TestData.m_vData.size();
    }
    void Expect(const std::string& what, const Kept& expected, const Kept& found) {
        const std::string d = Diff(expected, found);
        if (!d.empty())
            m_failures.push_back(what + ":\n" + d);
    }

    std::vector<std::string> m_failures;
};

} // namespace

// Opened and saved again unchanged, in the document's layout and as ".ORG": the same readings;
// a second save of a binary test writes the same bytes as the first.
TEST_F(SavedReadingsTest, AnUnchangedTestKeepsEveryReadingThroughSaveAndReopen) {
    for (const Source& s : Sources()) {
        auto a = Open(s.path);
        if (!a) {
            m_failures.push_back(s.name + ": not opened");
            continue;
        }
        const Kept opened = KeptOf(a->m_TestData);
        if (s.written)
            Expect(s.name + ", opened", *s.written, opened);
        for (const std::string ext : {"QEL", "ORG"}) {
            const std::string p1 = Path("first." + ext), p2 = Path("second." + ext);
            ASSERT_TRUE(SaveAs(*a, p1));
            auto b = Open(p1);
            ASSERT_NE(b, nullptr) << s.name;
            Expect(s.name + ", saved as " + ext, AsSaved(opened, *a, ext), KeptOf(b->m_TestData));
            ASSERT_TRUE(SaveAs(*b, p2));
            if (ext == "QEL" && s.binary && ReadBytes(p1) != ReadBytes(p2))
                m_failures.push_back(s.name + ": a second save writes other bytes");
        }
    }
}

// One reading edited, a reading inserted after another (as the insert command makes it), a
// reading deleted and the deletion undone, a reading deleted and another inserted elsewhere:
// under the test's standard and under one whose shown rows leave out each level's minute-0
// reading, saved and opened again, every reading the action did not touch keeps its place and
// every field.
TEST_F(SavedReadingsTest, EditsKeepEveryOtherReadingInItsPlace) {
    enum Action { EditGauge, EditLevelLoad, InsertAfter, DeleteUndone, DeleteAndInsertElsewhere };
    const char* names[] = {"a gauge edited", "the control load of a level edited", "a reading inserted",
                           "a reading deleted and undone",
                           "a reading deleted and another inserted at the end"};
    const std::vector<Source> sources = Sources();
    for (const bool dbj : {false, true})
        for (const Source& s : sources)
            for (const Action action :
                 {EditGauge, EditLevelLoad, InsertAfter, DeleteUndone, DeleteAndInsertElsewhere}) {
                auto a = Open(s.path);
                ASSERT_NE(a, nullptr) << s.name;
                if ((dbj && !ToDbjStandard(*a)) || ShownRows(*a) < 2)
                    continue;
                const std::string what =
                    s.name + (dbj ? ", minute-0 readings not shown, " : ", ") + names[action];
                Kept expected = KeptOf(a->m_TestData);
                CTestData& rec = a->m_TestData;
                auto lock = rec.Lock();
                auto& rows = rec.m_vData;
                const std::size_t n = rows.size();
                // a reading of a level that shows more than one (the last shown reading of a
                // level goes with the level's minute-0 reading when it is deleted)
                std::size_t at = n / 2;
                while (at + 1 < n &&
                       std::as_const(rows)[at].m_fControlLoad != std::as_const(rows)[at + 1].m_fControlLoad)
                    ++at;
                if (at + 1 >= n)
                    continue;
                const Data_Struct chosen = std::as_const(rows)[at];
                auto placeOf = [&](const Data_Struct& row) {
                    // the recorded row of a shown row (the view dates the first row it shows)
                    const std::string_view clock =
                        std::string_view(row.m_strTime.c_str())
                            .substr(row.m_strTime.size() >= 8 ? row.m_strTime.size() - 8 : 0);
                    for (std::size_t k = 0; k < expected.rows.size(); ++k)
                        if (std::string_view(expected.rows[k].m_strTime.c_str()).ends_with(clock) &&
                            Same(expected.rows[k].m_fControlLoad, row.m_fControlLoad) &&
                            Same(expected.rows[k].m_fDisp[0], row.m_fDisp[0]))
                            return k;
                    return expected.rows.size();
                };
                auto copyOf = [](const Data_Struct& src) {
                    Data_Struct copy;
                    copy.m_fControlLoad = src.m_fControlLoad;
                    copy.m_fLoad = src.m_fLoad;
                    copy.m_fOilPressure = src.m_fOilPressure;
                    std::copy(std::begin(src.m_fDisp), std::end(src.m_fDisp), copy.m_fDisp);
                    copy.m_fDisp[1] = 7.125f;
                    copy.m_strTime = src.m_strTime;
                    return copy;
                };
                const std::size_t k = placeOf(chosen);
                ASSERT_LT(k, expected.rows.size()) << what;
                a->SaveUndo(UNDO_DATA);
                switch (action) {
                case EditGauge:
                    rows[at].m_fDisp[0] = 9.875f;
                    expected.rows[k].m_fDisp[0] = 9.875f;
                    break;
                case EditLevelLoad: {
                    // as the level's merged control-load cell writes it: every shown reading of the level
                    const float was = chosen.m_fControlLoad, now = was + 10.0f;
                    std::size_t a0 = at;
                    while (a0 > 0 && std::as_const(rows)[a0 - 1].m_fControlLoad == was)
                        --a0;
                    for (std::size_t r = a0; r < n && std::as_const(rows)[r].m_fControlLoad == was; ++r)
                        rows[r].m_fControlLoad = now;
                    std::size_t k0 = k;
                    while (k0 > 0 && expected.rows[k0 - 1].m_fControlLoad == was)
                        --k0;
                    for (std::size_t r = k0;
                         r < expected.rows.size() && expected.rows[r].m_fControlLoad == was; ++r)
                        expected.rows[r].m_fControlLoad = now;
                    break;
                }
                case InsertAfter:
                    rows.insert(rows.begin() + long(at + 1), copyOf(chosen));
                    expected.rows.insert(expected.rows.begin() + long(k + 1), copyOf(chosen));
                    break;
                case DeleteUndone:
                    rows.erase(rows.begin() + long(at));
                    rec.RebuildTables();
                    a->OnEditUndo();
                    break;
                case DeleteAndInsertElsewhere: {
                    const Data_Struct last = std::as_const(rows)[n - 1];
                    rows.erase(rows.begin() + long(at));
                    rows.push_back(copyOf(last));
                    expected.rows.erase(expected.rows.begin() + long(k));
                    expected.rows.push_back(copyOf(last));
                    break;
                }
                }
                rec.RebuildTables();
                lock.unlock();
                // a file of one-decimal layout or a file the program reads (ORG, box, text) is
                // saved in the layout of its loads
                auto b = SaveAndReopen(*a);
                ASSERT_NE(b, nullptr) << what;
                Expect(what + ", saved", AsSaved(expected, *a), KeptOf(b->m_TestData));
            }
}

// Saved under every standard its test type offers and opened again, and changed back: the same
// readings, also where a standard leaves some of them out of the shown rows.
TEST_F(SavedReadingsTest, EveryStandardKeepsEveryReading) {
    for (const Source& s : Sources()) {
        auto a = Open(s.path);
        ASSERT_NE(a, nullptr) << s.name;
        const Kept opened = KeptOf(a->m_TestData);
        const int type = a->m_InitSetDlg.m_nExpType, original = a->m_DataSetDlg.m_nStandard;
        for (int st = 0; st < int(a->m_ExpList[type].m_GuiFanList.size()); ++st) {
            const std::string what = s.name + ", standard " + a->m_ExpList[type].m_GuiFanList[st].m_strCode;
            a->m_DataSetDlg.m_nStandard = st;
            a->m_TestData.Recalculate();
            auto b = SaveAndReopen(*a);
            ASSERT_NE(b, nullptr) << what;
            Expect(what + ", saved", AsSaved(opened, *a), KeptOf(b->m_TestData));
            b->m_DataSetDlg.m_nStandard = original;
            b->m_TestData.Recalculate();
            auto c = SaveAndReopen(*b);
            ASSERT_NE(c, nullptr) << what;
            Expect(what + " and back, saved", AsSaved(opened, *a), KeptOf(c->m_TestData));
        }
    }
}

// Under a standard that leaves each level's minute-0 reading out of the shown rows, a shown
// reading deleted, the standard changed to one that shows every row, and both undone: every
// reading is back in its place (also where the deleted reading was the only one its level showed,
// so that its minute-0 reading went with it).
TEST_F(SavedReadingsTest, UndoAfterAChangeOfStandardPutsEveryReadingBack) {
    for (const Source& s : Sources()) {
        auto first = Open(s.path);
        if (!ToDbjStandard(*first) || ShownRows(*first) < 2)
            continue;
        const Kept opened = KeptOf(first->m_TestData);
        const int dbj = first->m_DataSetDlg.m_nStandard;
        for (std::size_t row = 0; row < ShownRows(*first); ++row) {
            auto a = Open(s.path);
            ToDbjStandard(*a);
            a->SaveUndo(UNDO_DATA);
            {
                auto lock = a->m_TestData.Lock();
                a->m_TestData.m_vData.erase(a->m_TestData.m_vData.begin() + long(row));
                a->m_TestData.RebuildTables();
            }
            a->SaveUndo(UNDO_SETTINGS);
            a->m_DataSetDlg.m_nStandard = dbj == 0 ? 1 : 0;
            a->m_TestData.Recalculate();
            a->OnEditUndo();
            ASSERT_EQ(a->m_DataSetDlg.m_nStandard, dbj);
            a->OnEditUndo();
            auto b = SaveAndReopen(*a);
            ASSERT_NE(b, nullptr) << s.name;
            Expect(s.name + ", shown reading " + std::to_string(row) +
                       " deleted, standard changed, both undone, saved",
                   AsSaved(opened, *a), KeptOf(b->m_TestData));
        }
    }
}

// A test opened, another opened after it, the first saved: nothing of the second is in the first.
TEST_F(SavedReadingsTest, ASecondTestOpenedLeavesTheFirstAlone) {
    const std::vector<Source> sources = Sources();
    for (std::size_t i = 0; i < sources.size(); ++i) {
        auto a = Open(sources[i].path);
        ASSERT_NE(a, nullptr);
        const Kept opened = KeptOf(a->m_TestData);
        auto second = Open(sources[(i + 7) % sources.size()].path);
        ASSERT_NE(second, nullptr);
        auto b = SaveAndReopen(*a);
        ASSERT_NE(b, nullptr);
        Expect(sources[i].name + " with " + sources[(i + 7) % sources.size()].name +
                   " opened after it, saved",
               AsSaved(opened, *a), KeptOf(b->m_TestData));
    }
}
