// Word-processor report of a 500-row self-balanced test with both groups and the time curves:
// seven pictures painted and inserted, summary, raw, detail and equivalent tables, layout 3.
// Beside it a plain pass: the same cell texts as minimal runs in one document.xml, zipped with
// the seven picture files. It runs with the program's heap settings; each benchmark is repeated
// and given as its median, smallest and largest run, in wall time and in the CPU time of all the
// process's threads. Run by hand: build/tests/bench/bench_word
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "docxcheck.h"
#include "platform/core/heap.h"
#include "report/outputtoword.h"
#include "report/reportview.h"

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>

namespace {

// Answers the export's questions to the report view from fixed values, so no window or curve
// painting is needed. It keeps a reference to the document, which has to outlive it, and owns the
// temporary folder with the one picture that PaintReportPicture hands out for every curve.
class BenchView : public CReportView {
public:
    explicit BenchView(CQEL_VZIVDoc& doc) : m_doc(doc) {
        m_ps.m_PrintTotleTable = m_ps.m_PrintDetailTable = m_ps.m_PrintOriginalTable = m_ps.m_pPrintComTable =
            1;
        m_ps.m_PrintQ = m_ps.m_PrintLgQ = m_ps.m_PrintLgt = m_ps.m_PrintT = 1;
        m_ps.m_PrintLayout = 3;
        m_ps.m_bmp_emf = 0;
        m_ps.m_PrintDetailTableKongZai = m_ps.m_PrintDetailTableHeZai = m_ps.m_PrintDetailTableInterval = 1;
        m_ps.m_PrintDetailTableTime = m_ps.m_PrintDetailTableTotle = m_ps.m_PrintDetailTableLevel = 1;
        m_ps.m_PrintDetailTableRemark = 1;
        m_ps.m_PrintOriginalTableKongZai = m_ps.m_PrintOriginalTableDetailTime = 1;
        m_ps.m_PrintOriginalTableNormInterval = m_ps.m_PrintOriginalTableRealInterval = 1;
        m_ps.m_PrintOriginalTablePressure = m_ps.m_PrintOriginalTableHeZai = 1;
        m_ps.m_PrintOriginalTableTime = m_ps.m_PrintOriginalTableTotle = m_ps.m_PrintOriginalTableLevel = 1;
        // The picture is made once, before anything is timed. The modulo keeps y below the height
        // of 600: x = 199 gives 597, x = 200 starts again at 0, so the blue dots cross the picture
        // twice.
        QImage img(400, 600, QImage::Format_RGB32);
        img.fill(Qt::white);
        for (int x = 0; x < 400; ++x)
            img.setPixel(x, (x * 3) % 600, 0xff0000ff);
        m_picture = m_dir.filePath("p.png").toStdString();
        img.save(QString::fromStdString(m_picture));
    }
    PrintInfo_Struct& PrintSettings() override { return m_ps; }
    void SetupPrintHead(TableHead_Struct head) override {
        m_doc.m_PrintHeadKeys = head.m_Keys;
        m_doc.m_PrintHeadValues = head.m_Values;
        // The print head has 30 rows but the first 10 alone are taken from the head passed in. The
        // others are set to 0, so nothing of a head set up earlier stays behind.
        for (int r = 0; r < 30; ++r)
            for (int c = 0; c < 4; ++c)
                m_doc.m_PrintHeadLayout[r][c] = r < 10 ? head.m_Layout[r][c] : 0;
    }
    void FillCustomHeadValues() override {}
    void FillGaugeCombo() override {}
    void OnSelchangeGauge() override {}
    // The row indexes the data directly, so it must be below the number of rows filled in by
    // FillTest.
    float GetRowPressure(int row) override { return m_doc.m_TestData.m_vData[row].m_fOilPressure; }
    int CurveTabCount() override { return 7; }
    void GetCurveNames(std::string names[7]) override {
        static const char* base[7] = {"Q-s", "s-lgQ", "s-lgt", "s-t", "Q-t", "lgQ-lgs", "等效Q-s"};
        for (int i = 0; i < 7; ++i)
            names[i] = std::string(base[i]) + g_strCurve;
    }
    bool PaintReportPicture(int, int, const std::string& file, int) override {
        // Size and curve number are ignored: the prepared file is copied byte by byte to the
        // requested path, so the measured export pays for a file copy here, not for drawing.
        std::ifstream in(m_picture, std::ios::binary);
        std::ofstream out(file, std::ios::binary);
        out << in.rdbuf();
        return true;
    }
    std::vector<Dot_Struct> EquivalentPoints() override {
        std::vector<Dot_Struct> v;
        // Ten points on a straight line: i = 3 gives 600 and 4.5.
        for (int i = 0; i < 10; ++i)
            v.push_back({static_cast<float>(i * 200), static_cast<float>(i) * 1.5f});
        return v;
    }
    CQEL_VZIVDoc& m_doc;
    PrintInfo_Struct m_ps;
    QTemporaryDir m_dir;
    std::string m_picture;
};

// Fills the document with a made-up test whose values follow from the row number, so that runs are
// comparable. A load level lasts 25 rows, which makes 20 levels for 500 rows.
void FillTest(CQEL_VZIVDoc& doc, int rows) {
    doc.m_InitSetDlg.m_nExpType = 3;
    doc.m_InitSetDlg.m_strComboExpType = g_strExpSelfBalanced;
    CTestData& t = doc.m_TestData;
    t.m_strExpType = g_strExpSelfBalanced;
    const int dirs[6] = {0, 0, 1, 1, 2, 2};
    for (int c = 0; c < 6; ++c) {
        doc.m_SensorSetDlg.m_bChannel[c] = 1;
        doc.m_SensorSetDlg.m_nDirection[c] = dirs[c];
    }
    for (int i = 0; i < rows; ++i) {
        Data_Struct d;
        // The integer division holds the load for 25 rows: rows 0 to 24 get 100, row 25 starts
        // 200, and row 499 ends at 2000.
        d.m_fControlLoad = static_cast<float>(100 * (1 + i / 25));
        d.m_fLoad = d.m_fControlLoad + 1.5f;
        d.m_fOilPressure = d.m_fLoad / 50;
        char buf[32];
        // Rows are five minutes apart and 288 of them fill a day: row 300 falls on day 02 at
        // 01:00. The day is not carried into the next month, so the row count must stay below
        // 8929.
        std::snprintf(buf, sizeof buf, "2024-01-%02d %02d:%02d:00", 1 + i / 288, (i / 12) % 24, (i * 5) % 60);
        d.m_strTime = buf;
        for (int c = 0; c < 6; ++c)
            d.m_fDisp[c] = 0.01f * static_cast<float>(i) * static_cast<float>(c + 1);
        t.m_vData.push_back(d);
        t.m_vFullTime.push_back(buf);
        // One entry per row goes into each of the three tables, which keeps their indexes equal to
        // those of m_vData.
        Xtable_Struct x{0.01f, 0.01f * static_cast<float>(i), 0.005f};
        t.m_vXtable.push_back(x);
        t.m_vXtableB.push_back(x);
        t.m_vXtableTop.push_back(x);
        // The last row of a level adds its summary entry. Row 24 gives a running total of 120, row
        // 499 one of 120 * 20 = 2400. A level cut short by the row count gets no entry.
        if (i % 25 == 24) {
            Ztable_Struct z{d.m_fControlLoad, 120, 120 * (i / 25 + 1), 0.25f, 0.01f * static_cast<float>(i)};
            t.m_vZtable.push_back(z);
            t.m_vZtableB.push_back(z);
        }
    }
    // Twenty entries, one for each level of the 500-row test, rising from 5 to 100.
    for (int i = 0; i < 20; ++i)
        t.m_nLoadTime[i] = t.m_nMaxLevelTime[i] = t.m_nUnloadTime[i] = 5 * (i + 1);
    TableHead_Struct h;
    // Six keys are laid out as two rows of three: i = 4 lands in row 1, column 1. Column 3 of the
    // row goes up by one for each key placed there.
    for (int i = 0; i < 6; ++i) {
        h.m_Keys.push_back("项目" + std::to_string(i));
        h.m_Values.push_back("值" + std::to_string(i));
        h.m_Layout[i / 3][i % 3] = 1;
        ++h.m_Layout[i / 3][3];
    }
    doc.m_HeadZB = doc.m_HeadXB = doc.m_HeadYS = doc.m_HeadQX = h;
}

// Holds what one benchmark run needs. The view is declared after the document, so it is destroyed
// first and its reference stays valid. The hook captures this object, so exports have to run while
// the fixture is alive.
struct Fixture {
    std::unique_ptr<CQEL_VZIVDoc> doc = std::make_unique<CQEL_VZIVDoc>();
    std::unique_ptr<BenchView> view;
    QTemporaryDir dir;
    Fixture() {
        CQEL_VZIVDoc::GetHeadHooks().headTypes = [](CQEL_VZIVDoc&, int t[4]) {
            for (int i = 0; i < 4; ++i)
                t[i] = -1;
        };
        FillTest(*doc, 500);
        view = std::make_unique<BenchView>(*doc);
        GetWordReportHooks().viewOf = [this](CQEL_VZIVDoc&) -> CReportView* { return view.get(); };
    }
};

void BM_OutputToWord(benchmark::State& state) {
    // Set up before the loop, so filling the document and drawing the picture are not part of the
    // measured time.
    Fixture f;
    std::string out = f.dir.filePath("r.docx").toStdString();
    for (auto _ : state)
        if (!OutputToWord(*f.doc, out))
            state.SkipWithError("export failed");
}
// Wall time beside the CPU time of all threads, five repetitions each: median, smallest, largest.
void Repeated(benchmark::internal::Benchmark* b) {
    // The library reports the median by itself; the smallest and largest run are added here. The
    // functions receive one value per repetition, so the list is not empty when it is
    // dereferenced.
    b->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MeasureProcessCPUTime()
        ->Repetitions(5)
        ->ComputeStatistics(
            "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics(
            "max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}
BENCHMARK(BM_OutputToWord)->Apply(Repeated);

// The same texts as minimal runs in one document.xml, zipped with the seven pictures.
void BM_PlainPass(benchmark::State& state) {
    // One real export runs untimed to collect the cell texts, so that both benchmarks write the
    // same words.
    Fixture f;
    std::string out = f.dir.filePath("r.docx").toStdString();
    OutputToWord(*f.doc, out);
    docx::PackageReader pkg;
    pkg.Open(out);
    pugi::xml_document xml;
    const std::string& text = pkg.Part("word/document.xml");
    xml.load_buffer(text.data(), text.size());
    std::vector<std::string> texts;
    for (auto t : xml.select_nodes("//w:t"))
        texts.push_back(t.node().text().get());
    std::string picture;
    {
        // Reading the picture into memory here keeps disk reads out of the timed loop.
        std::ifstream in(f.view->m_picture, std::ios::binary);
        picture.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::string plain = f.dir.filePath("plain.docx").toStdString();
    for (auto _ : state) {
        std::string body = "<?xml version=\"1.0\"?><w:document xmlns:w=\"http://schemas.openxmlformats.org/"
                           "wordprocessingml/2006/main\"><w:body>";
        for (auto& t : texts)
            body += "<w:p><w:r><w:t>" + t + "</w:t></w:r></w:p>";
        body += "</w:body></w:document>";
        int err = 0;
        // ZIP_TRUNCATE empties the file left by the previous iteration, so each one builds a new
        // archive.
        zip_t* z = zip_open(plain.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        // The last argument 0 leaves the buffer with the caller: libzip reads it when the archive
        // is closed. So body and picture must stay alive and unchanged until zip_close, which does
        // the compressing and writing.
        zip_int64_t i =
            zip_file_add(z, "word/document.xml", zip_source_buffer(z, body.data(), body.size(), 0), 0);
        // Level 1 is the fastest deflate setting.
        zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_DEFLATE, 1);
        for (int p = 1; p <= 7; ++p)
            zip_file_add(z, ("word/media/image" + std::to_string(p) + ".png").c_str(),
                         zip_source_buffer(z, picture.data(), picture.size(), 0), 0);
        zip_close(z);
    }
}
BENCHMARK(BM_PlainPass)->Apply(Repeated);

} // namespace

int main(int argc, char** argv) {
    platform::KeepFreedHeapForReuse(); // as the program's main sets its heap up
    // Must be set before the application object is built, which reads it to choose its platform
    // plugin. With offscreen the benchmark runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
