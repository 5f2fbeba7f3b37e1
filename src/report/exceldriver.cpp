// The spreadsheet export of one document: the tables one below the other on "Sheet1", then the
// curve pictures under their titles; the workbook is written once and opened in the desktop's
// spreadsheet program.
#include "report/excelformat.h"
#include "report/officeexcel.h"

#include "platform/core/paths.h"
#include "print/base/printinfo_struct.h"
#include "record/testdata.h"
#include "report/reportview.h"

#include <QGuiApplication>

#include <cstdlib>
#include <filesystem>
#include <system_error>

using namespace excel_detail;

namespace {

// A fresh private folder for the pictures of one export, removed with everything in it at the
// end of the export.
class PictureFolder {
public:
    PictureFolder() {
        std::string pattern = platform::paths::TempDir() + "sheetpic-XXXXXX";
        if (::mkdtemp(pattern.data()))
            m_path = pattern + "/";
    }
    ~PictureFolder() {
        if (!m_path.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(m_path, ec);
        }
    }
    PictureFolder(const PictureFolder&) = delete;
    PictureFolder& operator=(const PictureFolder&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// The progress display and the wait cursor run from the start of the workbook to every end.
class BusyScope {
public:
    BusyScope() {
        if (auto& start = GetExcelReportHooks().startProgress)
            start(9);
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            m_cursor = true;
        }
    }
    ~BusyScope() {
        if (auto& stop = GetExcelReportHooks().stopProgress)
            stop();
        if (m_cursor)
            QGuiApplication::restoreOverrideCursor();
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool m_cursor = false;
};

void DriverWarning(const std::string& chinese, const std::string& english) {
    ExcelWarning(chinese, english);
}

// What the export reads of the view and the curves: the document's view when the program has
// one for it (the same adapter the word-processor report uses), else the spreadsheet hooks.
struct ViewAccess {
    CQEL_VZIVDoc& doc;
    CReportView* view;
    ExcelReportHooks& hooks;

    ExcelPrintOptions Options() const {
        if (view)
            return ExcelOptionsFrom(view->PrintSettings());
        return hooks.printOptions ? hooks.printOptions(doc) : ExcelPrintOptions{};
    }
    bool HasRowPressure() const { return view || hooks.rowPressure; }
    float RowPressure(int row) const {
        return view ? view->GetRowPressure(row) : hooks.rowPressure(doc, row);
    }
    int TabCount() const {
        if (view)
            return view->CurveTabCount();
        return hooks.curveTabCount ? hooks.curveTabCount(doc) : 0;
    }
    std::array<std::string, 7> Names(int tabs) const {
        if (view) {
            std::string names[7];
            view->GetCurveNames(names);
            return {names[0], names[1], names[2], names[3], names[4], names[5], names[6]};
        }
        return hooks.curveNames ? hooks.curveNames(doc) : DefaultCurveNames(doc, tabs);
    }
    std::vector<Dot_Struct> EquivalentPoints() const {
        if (view)
            return view->EquivalentPoints();
        return hooks.equivalentPoints ? hooks.equivalentPoints(doc) : std::vector<Dot_Struct>{};
    }
    // The first `count` curves as PNG pictures "bitmap<n>.png" (the sheet takes PNG only), all
    // gauges shown.
    void Paint(const std::string& folder, int count) const {
        if (view) {
            view->FillGaugeCombo();
            view->OnSelchangeGauge();
            PrintInfo_Struct& settings = view->PrintSettings();
            const int format = settings.m_bmp_emf;
            settings.m_bmp_emf = 0;
            for (int i = 0; i < count; ++i)
                view->PaintReportPicture(i, 0, folder + "bitmap" + std::to_string(i + 1) + ".png", 0);
            settings.m_bmp_emf = format;
        } else if (hooks.paintCurvePictures) {
            hooks.paintCurvePictures(doc, folder, count);
        }
    }
};

} // namespace

ExcelPrintOptions ExcelOptionsFrom(const PrintInfo_Struct& info) {
    ExcelPrintOptions o;
    o.m_PrintOriginalTable = info.m_PrintOriginalTable;
    o.m_PrintOriginalTableKongZai = info.m_PrintOriginalTableKongZai;
    o.m_PrintOriginalTableDetailTime = info.m_PrintOriginalTableDetailTime;
    o.m_PrintOriginalTableNormInterval = info.m_PrintOriginalTableNormInterval;
    o.m_PrintOriginalTableRealInterval = info.m_PrintOriginalTableRealInterval;
    o.m_PrintOriginalTablePressure = info.m_PrintOriginalTablePressure;
    o.m_PrintOriginalTableHeZai = info.m_PrintOriginalTableHeZai;
    o.m_PrintDetailTableDetailTime = info.m_PrintDetailTableDetailTime;
    o.m_PrintDetailTableInterval = info.m_PrintDetailTableInterval;
    o.m_PrintDetailTableTime = info.m_PrintDetailTableTime;
    o.m_PrintDetailTableTotle = info.m_PrintDetailTableTotle;
    o.m_PrintDetailTableLevel = info.m_PrintDetailTableLevel;
    o.m_pPrintComTable = info.m_pPrintComTable;
    o.m_PrintT = info.m_PrintT;
    return o;
}

bool CQEL_VZIVDoc::OutputToExcel() {
    ExcelReportHooks& hooks = GetExcelReportHooks();
    const auto& viewOf = GetWordReportHooks().viewOf;
    const ViewAccess access{*this, viewOf ? viewOf(*this) : nullptr, hooks};
    // The export works on its own copy of the print settings: the actual-interval column is
    // left out for the DBJ15-60 standards without touching the settings in force.
    ExcelPrintOptions P = access.Options();
    if (IsDBJ1560Standard())
        P.m_PrintOriginalTableRealInterval = 0;
    // A horizontal test other than the maintained-load one has no time curves to output, whatever
    // is chosen for other tests.
    if (IsHorizontalTest() && m_InitSetDlg.m_nTestMethod != 1)
        P.m_PrintT = 0;
    // The report table heads must be ready (a custom head that is missing has said so).
    if (!(hooks.prepareTableHeads ? hooks.prepareTableHeads(*this) : PrepareTableHeads()))
        return false;
    m_TestData.SetChannelFlags(m_SensorSetDlg.m_bChannel);

    BusyScope busy;
    // The tables are written from one consistent copy of the records.
    const CTestData record = ReportRecord();
    CTestData saved;
    {
        auto lock = m_SavedData.Lock();
        saved.m_vRawData = m_SavedData.m_vRawData;
    }

    OfficeExcel excel;
    excel.m_pRecord = &record;
    excel.m_pSavedRecord = &saved;
    excel.m_PrintInfo = P;
    if (access.HasRowPressure())
        excel.m_RowPressure = [&access](int row) { return access.RowPressure(row); };
    excel.m_strFileStem = m_InitSetDlg.m_strPileNo;
    if (!excel.Create()) {
        DriverWarning("创建Excel失败!", "Failed to creat a Excel!");
        return false;
    }
    const std::string sheet = "sheet1";
    const bool cyclic = IsHorizontalCyclicTest();
    const bool horizontal = IsHorizontalTest();

    std::vector<std::pair<int, int>> tables; // the first and last row of each table written
    if (cyclic) {
        if (!excel.WriteCyclicSummaryTable(sheet, record.m_vZtable, 1, this))
            DriverWarning("画数据总表失败!", "Failed to draw total data table!");
    } else if (!excel.WriteSummaryTable(sheet, record.m_vZtable, 1, this)) {
        DriverWarning("画数据总表失败!", "Failed to draw total data table!");
        return false;
    }
    if (const int end = excel.GetUsedRowCount(); end > 0)
        tables.push_back({1, end});
    // A cyclic horizontal test has no raw-data table to output (its settings offer none).
    if (P.m_PrintOriginalTable && !cyclic) {
        const int U = excel.GetUsedRowCount();
        if (!excel.WriteOriginalTable(sheet, record.m_vData, record.m_vXtable, record.m_bChannelUsed,
                                      record.m_cChannelCode, U + 2, this))
            DriverWarning("画原始数据表失败!", "Failed to draw original data table!");
        else
            tables.push_back({U + 2, excel.GetUsedRowCount()});
    }
    {
        const int U = excel.GetUsedRowCount();
        const int ok =
            cyclic ? excel.WriteCyclicDetailTable(sheet, record.m_vData, record.m_vXtable,
                                                  record.m_bChannelUsed, record.m_cChannelCode, U + 2, this)
                   : excel.WriteDetailTable(sheet, record.m_vData, record.m_vXtable, record.m_bChannelUsed,
                                            record.m_cChannelCode, U + 2, this);
        if (!ok)
            DriverWarning("画数据详表失败!", "Failed to draw detailed data table!");
        else
            tables.push_back({U + 2, excel.GetUsedRowCount()});
    }
    // The equivalent table and curve belong to a self-balanced test with both groups: a choice
    // kept from such a test writes nothing into a test of another type.
    const bool equivalent = P.m_pPrintComTable != 0 && m_InitSetDlg.m_nExpType == 3 && record.HasBothGroups();
    if (equivalent) {
        const int U = excel.GetUsedRowCount();
        const std::vector<Dot_Struct> dots = access.EquivalentPoints();
        if (!excel.WriteEquivalentTable(sheet, dots, U + 2, this))
            DriverWarning("画自平衡试验等效数据汇总表失败!",
                          "Failed to draw self-balancing equivalent data summary table!");
        else
            tables.push_back({U + 2, excel.GetUsedRowCount()});
    }

    // Curve pictures.
    const int tabs = access.TabCount();
    const std::array<std::string, 7> names = access.Names(tabs);
    int R = excel.GetUsedRowCount() + 15;
    excel.SetCellText(sheet, R, 1, names[0]);
    PictureFolder folder;
    m_strReportPictureDir = folder.Path();
    if (!folder.Path().empty() && tabs > 0) {
        m_bReportPainting = 1;
        access.Paint(folder.Path(), std::min(tabs, 7));
        m_bReportPainting = 0;
    }
    const float h = excel.GetVersion() == "12.0" ? 13.5f : 14.25f;
    struct Section {
        bool condition;
        int slot;
        std::string title;
        const char* chinese;
        const char* english;
        const char* horizontalText;
    };
    const Section sections[] = {
        {true, 1, names[0], "画Q-s曲线失败!", "Failed to draw Q-s curve!", "画H-Y₀曲线失败!"},
        {!cyclic, 3, names[2], "画s-lgt曲线失败!", "Failed to draw s-lgt curve!", "画Y₀-lgt曲线失败!"},
        {equivalent, tabs == 4 ? 4 : 7, "等效Q-s曲线", "画等效Q-s曲线失败!",
         "Failed to draw equivalent Q-s curve!", nullptr},
        {true, 2, names[1], "画s-lgQ曲线失败!", "Failed to draw s-lgQ curve!", "画Y₀-lgH曲线失败!"},
        {P.m_PrintT != 0, 4, names[3], "画s-t曲线失败!", "Failed to draw s-t curve!", "画Y₀-t曲线失败!"},
        {P.m_PrintT != 0, 5, names[4], "画Q-t曲线失败!", "Failed to draw Q-t curve!", "画H-t曲线失败!"},
        {P.m_PrintT != 0, 6, names[5], "画lgQ-lgs曲线失败!", "Failed to draw lgQ-lgs curve!",
         "画lgH-lgY₀曲线失败!"},
    };
    bool firstSection = true;
    for (const Section& sec : sections) {
        const bool isFirst = firstSection;
        firstSection = false;
        if (!sec.condition || folder.Path().empty())
            continue;
        const std::string file = folder.Path() + "bitmap" + std::to_string(sec.slot) + ".png";
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec))
            continue;
        if (!isFirst) {
            R = excel.GetUsedRowCount() + 32;
            excel.SetCellText(sheet, R, 1, sec.title);
        }
        if (!excel.AddPicture(sheet, file, 0.0f, static_cast<float>(R) * h, 400.0f, 400.0f)) {
            if (horizontal && sec.horizontalText)
                DriverWarning(sec.horizontalText, sec.horizontalText);
            else
                DriverWarning(sec.chinese, sec.english);
        }
    }

    // Printed, every table starts each page it continues on with its head rows.
    excel.SetPrintLayout(sheet, tables);

    // The sheet holds the pictures now: their folder goes before the workbook is written and
    // opened, so nothing of it is left while the user reads a message or the workbook.
    DeleteCurvePictures();
    if (!excel.ShowAndRelease()) {
        DriverWarning("创建Excel失败!", "Failed to creat a Excel!");
        return false;
    }
    return true;
}
