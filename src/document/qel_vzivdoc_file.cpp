// Opening a test file, saving and closing the document, and the information strings.
#include "document/docui.h"
#include "document/fileorg.h"
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "platform/core/messagebox.h"
#include "platform/core/oledate.h"
#include "platform/core/paths.h"
#include "platform/core/replacefile.h"
#include "platform/core/text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <unistd.h>
#include <utility>

namespace {

// Whether a record holds reading intervals (a file's settings block): a reading interval of no
// minute is none.
bool CarriesIntervals(const CTestData& record) {
    auto lock = record.Lock();
    for (int i = 0; i < 9; ++i)
        if (record.m_nLoadTime[i] != 0 || record.m_nUnloadTime[i] != 0)
            return true;
    return false;
}

bool English() {
    return labels::UiLanguage() != labels::LANGUAGE_CHINESE;
}

// The folder a save dialog of the test opens in, with a trailing '/': the folder of the test's
// file, else (a new test) the program folder's test folder where the running tests keep their
// autosave files (made when missing), else the program folder.
std::string SaveFolder(const CQEL_VZIVDoc& doc) {
    QString folder;
    if (!doc.m_strPathName.empty())
        folder = QFileInfo(QString::fromStdString(doc.m_strPathName)).absolutePath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = QString::fromStdString(CFileORG::AutosaveFolder());
        QDir().mkpath(folder);
    }
    if (!QFileInfo(folder).isDir())
        folder = QString::fromStdString(platform::paths::ProgramDir());
    folder = QFileInfo(folder).absoluteFilePath();
    return (folder.endsWith('/') ? folder : folder + '/').toStdString();
}

const char* Tr(const char* chinese, const char* english) {
    return English() ? english : chinese;
}

// A warning of the open and save paths in the program's box.
int Warn(const char* chinese, const char* english, unsigned style = MB_OK | MB_ICONWARNING) {
    return platform::ShowMessageBox(Tr(chinese, english), g_strWarningCaption, style);
}

// A file that is no test of this program at all: another program's file (a PDF, a picture), a
// text that holds no readings, a FIFO.
void WarnNotATestFile() {
    Warn("此文件不是本程序的试验文件，打开文件失败！",
         "This file is not a test file of this program, failed to open it!");
}

// A test file that could not be read: a text test that is damaged, a test too large for the
// memory left.
void WarnReadError() {
    Warn("读取数据错误，打开文件失败！建议重新启动应用程序（“文件”菜单->“重新启动”命令）！",
         "Read data error, open file failure! Recommend restarting the application (“file”menu "
         "->“restart” command)!");
}

std::string Trim(const std::string& s) {
    const char* blanks = " \t\r\n";
    const std::size_t b = s.find_first_not_of(blanks);
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(blanks) - b + 1);
}

std::string Upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The last three characters of the file name, upper-cased.
std::string ExtensionOf(const std::string& path) {
    const std::string name = FileNameOf(path);
    return Upper(name.size() >= 3 ? name.substr(name.size() - 3) : name);
}

// The same value as kept: a field that holds no number (NaN) equals itself, or a row read with
// one would count as changed as soon as it is compared.
bool SameValue(float a, float b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Every field of a reading that a save writes: a load typed for a test without a jack (whose oil
// pressures stay as recorded), or a jack's load, is a change as much as a gauge reading.
bool SameRow(const Data_Struct& a, const Data_Struct& b) {
    if (!SameValue(a.m_fControlLoad, b.m_fControlLoad) || !SameValue(a.m_fOilPressure, b.m_fOilPressure) ||
        !SameValue(a.m_fLoad, b.m_fLoad) || a.m_strTime != b.m_strTime)
        return false;
    for (int g = 0; g < 16; ++g)
        if (!SameValue(a.m_fDisp[g], b.m_fDisp[g]))
            return false;
    for (std::size_t p = 0; p < 8; ++p)
        if (!SameValue(a.m_fPressure[p], b.m_fPressure[p]))
            return false;
    return true;
}

const docui::Shell& Ui() {
    return docui::ShellHooks();
}

bool HasView(const CQEL_VZIVDoc& doc) {
    return Ui().hasView && Ui().hasView(doc);
}

bool Interactive() {
    return !Ui().interactive || Ui().interactive();
}

bool SoftKeyboard() {
    return Ui().softKeyboard && Ui().softKeyboard();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Opening

bool CQEL_VZIVDoc::OnOpenDocument(const std::string& strPath) {
    try {
        return OpenTestFile(strPath);
    } catch (const std::bad_alloc&) {
        // What was read goes with the refused document.
        WarnReadError();
        return false;
    }
}

bool CQEL_VZIVDoc::OpenTestFile(const std::string& strPath) {
    // 1. The path in its four places.
    {
        auto lock = m_TestData.Lock();
        m_TestData.m_strFilePath = strPath;
    }
    m_strOriginalFile = strPath;
    m_strAnalysisFile = strPath;
    m_strPathName = strPath;
    const std::string ext = ExtensionOf(strPath);
    if (!BeginRecoveryOpen(ext))
        return false;

    // 2. The file must open for reading. A FIFO or a device is no test: the open of a FIFO
    // would wait for a writer for ever (a folder does not open). The path is the name as shown;
    // the file is read under its name on the disk (which may not be UTF-8).
    const std::string onDisk = platform::paths::OnDiskPath(strPath);
    if (IsSpecialFile(onDisk)) {
        WarnNotATestFile();
        return false;
    }
    {
        const int probe = platform::files::OpenForRead(onDisk);
        if (probe >= 0) {
            ::close(probe);
        } else {
            platform::ShowMessageBox(Tr("不能打开文件!", "unable to open the file!"), Tr("警告", "Warning"),
                                     MB_ICONERROR);
            return false;
        }
    }

    // 3. Read by extension.
    // The channel groups are those the file carries: opening a test never regroups its gauges.
    // The document reads a channel's group from the working record, so the working record takes
    // the codes read before the tables are built.
    auto settled = [this](CTestData& read, CTestData& other) {
        if (&read != &m_TestData) {
            auto lock = m_TestData.Lock();
            std::copy(std::begin(read.m_cChannelCode), std::end(read.m_cChannelCode),
                      m_TestData.m_cChannelCode);
        }
        // A continued test is run from this document, not analysed: its tables are those of the
        // running test it was (level durations from the readings' times, no minute marks), as
        // the window showed them before the test was lost and shows them once it runs again.
        if (m_bRecovery)
            m_bLiveTest = 1;
        else
            m_bAnalysisDoc = 1;
        // A file that carries no reading intervals (a text file, the older layouts without a
        // settings block) keeps none: its levels are timed by its readings' own clock times
        // (the rebuild's rule for a record without intervals). The loading scheme the document
        // started with is the settings file's, left by whatever test was open before: it has no
        // part in this test's times.
        read.RebuildTables();
        // the reader and the rebuild are done with the rows: the working copy shares them
        read.UnpinRows();
        other = read;
    };
    // A plain-text test names its channel set itself (codes and on flags of its channel line).
    bool textImport = false;
    if (ext == "ORG") {
        const int level = Ui().userLevel ? Ui().userLevel() : 0;
        if (level < 2) {
            Warn("当前权限不能查看ORG文件!", "The current permissions cannot view the ORG file!");
            return false;
        }
        m_FileORG.SetTestData(&m_SavedData);
        const int result = m_FileORG.ParseORG(onDisk, this, false);
        if (result == 1) {
            bool hasSettings = false;
            {
                auto lock = m_SavedData.Lock();
                hasSettings = m_SavedData.m_nSettingsInFile == 1;
                if (!hasSettings) {
                    // the layouts without a settings block (no reading intervals either)
                    // carry no jack: the GPS variant's block carries both, and a one-decimal
                    // file carries its load conversion whatever its reading intervals
                    m_bNoJackInFile = m_nVZ6Mode == 1 || CarriesIntervals(m_SavedData) ? 0 : 1;
                    m_nPressureFull = m_SavedData.m_nADH;
                    m_nPressureZero = m_SavedData.m_nADL;
                    m_DataSetDlg.m_nADH = m_SavedData.m_nADH;
                    m_DataSetDlg.m_nADL = m_SavedData.m_nADL;
                    m_DataSetDlg.m_ConversionDlg.m_nADH = m_SavedData.m_nADH;
                    m_DataSetDlg.m_ConversionDlg.m_nADL = m_SavedData.m_nADL;
                    m_DataSetDlg.m_ConversionDlg.m_fqianstress = m_SavedData.m_fqianstress;
                    m_DataSetDlg.m_ConversionDlg.m_fSensorStress = m_SavedData.m_fSensorStress;
                    m_DataSetDlg.m_ConversionDlg.m_fqianpress = m_SavedData.m_fqianpress;
                    m_fPressureCoef = m_SavedData.m_fPressureCoef;
                    // The block carries the jack's rated values but no conversion line, method
                    // or jack count: those are the program's own, never the settings file's
                    // (the line of whatever test was open before would work out this test's
                    // oil pressures).
                    if (m_nVZ6Mode == 0)
                        UseDefaultConversionLine();
                }
            }
            settled(m_SavedData, m_TestData);
            m_bOpenedFromFile = 1;
        } else if (result == -1) {
            Warn("数据无效！此数据为调试版本的采集软件保存的文件!",
                 "Invalid data! This data is the saved file for the debug version of the acquisition "
                 "software!");
            return false;
        } else if (result == -3) {
            Warn("不能识别的文件格式，文件可能已损坏！",
                 "Unable to be recognized. The file may be corrupted！");
            return false;
        } else if (result == CFileORG::kNotATestFile) {
            WarnNotATestFile();
            return false;
        } else if (result == CFileORG::kReadFailed) {
            WarnReadError();
            return false;
        } else {
            Warn("打开文件失败!", "Failed to open this file!");
            return false;
        }
    } else if (ext == "QEL") {
        m_FileORG.SetTestData(&m_SavedData);
        const int result = m_FileORG.ParseORG(onDisk, this, true);
        if (result == -2) {
            if (m_bRecovery)
                return false; // a text import holds no test to continue
            m_FileQEL.SetTestData(&m_TestData);
            if (const int imported = m_FileQEL.ImportText(onDisk); imported != 1) {
                if (imported == CFileQEL::kNotAText)
                    WarnNotATestFile();
                else
                    WarnReadError();
                return false;
            }
            textImport = true;
            m_bNoJackInFile = 1;
            // The file carries no reading intervals: nor does the test's scheme, so that a save
            // does not write the settings file's (another test's) as this test's.
            std::fill(std::begin(m_DataSetDlg.m_nLoadTime), std::end(m_DataSetDlg.m_nLoadTime), 0);
            std::fill(std::begin(m_DataSetDlg.m_nUnloadTime), std::end(m_DataSetDlg.m_nUnloadTime), 0);
            // Nor a loading method: a horizontal test read from text is not drawn and reported
            // as a timed cyclic one because the test open before was.
            m_DataSetDlg.m_nFastLoad = 0;
            settled(m_TestData, m_SavedData);
        } else if (result == -1) {
            Warn("数据无效！此数据为调试版本的采集软件保存的文件!",
                 "Invalid data! This data is the saved file for the debug version of the acquisition "
                 "software!");
            return false;
        } else if (result == -3) {
            Warn("不能识别的文件格式，文件内容可能已被损坏！",
                 "Unable to be recognized. The file may be corrupted！");
            return false;
        } else if (result == 1) {
            settled(m_SavedData, m_TestData);
        } else if (result == CFileORG::kNotATestFile) {
            WarnNotATestFile();
            return false;
        } else if (result == CFileORG::kReadFailed) {
            WarnReadError();
            return false;
        } else {
            // An empty, damaged or unreadable file is no test.
            Warn("打开文件失败!", "Failed to open this file!");
            return false;
        }
    } else {
        Warn("不能识别的文件类型，打开文件失败!", "Unable to be recognized, failed to open this file!");
        return false;
    }

    // Where the load-settlement curve starts is kept in the file's curve-axis block; a file
    // without one (a text import, the ORG and box layouts, the older layouts) starts it at the
    // origin, as a program without settings does, not where the test open before started its own.
    if (!m_bFileAxis)
        m_nBeginPointType = 0;

    // What the tables were just built from: the setup steps below may still change it.
    const std::vector<float> builtFrom = TableInputs();

    // 4. The catalogue of the file's generation.
    BuildStandardCatalogue();
    // The report titles follow that catalogue (the settings were read before the mode was known).
    if (const auto& print = docui::PrintHooks(); print.adjustTitles)
        print.adjustTitles(*this);
    {
        // The type position in the catalogue just built.
        const int position = FindExpTypePosition(Trim(m_InitSetDlg.m_strComboExpType));
        if (m_SavedData.m_nSettingsInFile == 1 && position >= 0)
            m_InitSetDlg.m_nExpType = position;
    }

    // 5. Modification time and the pressure channels the file carries.
    m_strAnalysisTime = GetHooks().fileModifyTime ? GetHooks().fileModifyTime(onDisk) : std::string();
    std::copy(std::begin(m_bExtraPressureShown), std::end(m_bExtraPressureShown), m_bExtraPressureInFile);

    // 6. Minute-0 readings.
    if (IsHorizontalCyclicTest() && m_DataSetDlg.m_nFastLoad != 0) {
        const int answer =
            platform::ShowMessageBox("是否显示加/卸载第0分钟读数?", g_strWarningCaption, MB_YESNO);
        m_SensorSetDlg.m_bShowZeroMinute = answer == IDYES ? 1 : 0;
        int first = 0, second = 0;
        m_TestData.CountChannelGroups(first, second);
        if (first == 0)
            platform::ShowMessageBox("当前试验没有下表，无法绘图!", "提示", MB_OK | MB_ICONWARNING);
    } else {
        m_SensorSetDlg.m_bShowZeroMinute = 1;
    }

    const bool hasSettings = m_TestData.m_nSettingsInFile == 1;
    // 7. The setup the record carries.
    if (!hasSettings && m_nVZ6Mode == 0)
        LoadSetupFromData();

    // 8. A custom scheme goes into its standard of the catalogue.
    if (m_DataSetDlg.m_bCustomStandard)
        WriteSchemeIntoCatalogue();

    // 9. Sensors from the record.
    if (!hasSettings) {
        auto lock = m_TestData.Lock();
        for (int i = 0; i < 16; ++i) {
            const bool used = m_TestData.m_bChannelUsed[i];
            m_SensorSetDlg.m_bChannel[i] = used ? 1 : 0;
            m_SensorSetDlg.m_bChannelAvailable[i] = used ? 1 : 0;
            m_bChannelOn[i] = used ? 1 : 0;
            if (m_TestData.m_cChannelCode[i] == '2')
                m_SensorSetDlg.m_byDirection[i] = 1;
            else if (m_TestData.m_cChannelCode[i] == '3')
                m_SensorSetDlg.m_byDirection[i] = 0;
        }
    }
    // Channels that carry readings in the file stay on, so that a save keeps their readings; a
    // text file's channel set is the one its channel line states, whatever its other columns read.
    if (!hasSettings && m_nVZ6Mode == 0 && !textImport)
        SwitchOnChannelsWithReadings();
    // A file without a settings block gives its test type and gauges only now: the tables count
    // the gauges and groups the window shows, not those of the setup the document started with.
    if (TableInputs() != builtFrom) {
        m_TestData.RebuildTables();
        m_SavedData.RebuildTables();
    }
    // The jack. A file without one keeps the settings file's load conversion (another test's)
    // out of its readings: the conversion is left empty, so that a save writes none as this
    // test's. A file written so (every reading without an oil pressure, an empty conversion)
    // has no jack either.
    {
        CConversionDlg& conv = m_DataSetDlg.m_ConversionDlg;
        if (m_bNoJackInFile) {
            conv.m_fA = conv.m_fB = 0.0f;
            conv.m_fqianstress = conv.m_fqianpress = 0.0f;
            m_DataSetDlg.m_fPressureCoef = m_fPressureCoef = 0.0f;
        } else if (conv.m_fA == 0.0f && conv.m_fB == 0.0f && conv.m_fqianstress == 0.0f) {
            auto lock = m_TestData.Lock();
            const auto& rows = std::as_const(m_TestData).m_vData;
            m_bNoJackInFile = !rows.empty() && std::all_of(rows.begin(), rows.end(), [](const Data_Struct& r) {
                return r.m_fOilPressure < 0.0f;
            });
        }
    }
    UpdateSavedRows();

    // The test type the views learn (step 14).
    const auto typePosition = [&] {
        if (hasSettings)
            return m_InitSetDlg.m_nExpType;
        const int position = FindExpTypePosition(Trim(m_InitSetDlg.m_strComboExpType));
        return position < 0 ? 0 : position;
    };
    // 10. The command-line report mode ends here, with the load unit of the test's type as an
    // opened window has it: not the unit the settings file kept from the test reported before.
    if (!Interactive()) {
        ApplyUnitOfTestType(typePosition());
        return true;
    }
    // 11-12. Frame text and main window.
    if (Ui().setFrameText && HasView(*this))
        Ui().setFrameText(*this, Trim(strPath));
    if (m_bRecovery && !PrepareRecoveredRun())
        return false;
    if (Ui().restoreMainWindow)
        Ui().restoreMainWindow();
    // 13. A standard index out of range.
    if (m_DataSetDlg.m_nStandard < 0 || m_DataSetDlg.m_nStandard > 100)
        m_DataSetDlg.m_nStandard = 0;
    // 14. The views learn the test type.
    ApplyTestTypeToViews(typePosition(), 0);
    // Readings the file holds no time for: the table shows the times made up for them in
    // brackets, and a save keeps their texts as the file had them.
    std::size_t madeUp = 0;
    {
        auto lock = m_TestData.Lock();
        madeUp = m_TestData.m_vMadeUpTimes.size();
    }
    if (madeUp > 0) {
        const std::string count = std::to_string(madeUp);
        platform::ShowMessageBox(
            English() ? count + " readings of this file carry no observation time: the times shown for them in "
                                "brackets are made up, and a save does not write them as recorded."
                      : "此文件有" + count + "个读数没有记录观测时间：表中括号内的时间是推算的，保存时不作为记录时间写入。",
            g_strWarningCaption, MB_OK | MB_ICONINFORMATION);
    }
    return true;
}

void CQEL_VZIVDoc::WriteSchemeIntoCatalogue() {
    const int type = m_InitSetDlg.m_nExpType;
    const int standard = m_DataSetDlg.m_nStandard;
    if (type < 0 || type >= static_cast<int>(m_ExpList.size()))
        return;
    auto& list = m_ExpList[type].m_GuiFanList;
    if (standard < 0 || standard >= static_cast<int>(list.size()))
        return;
    CExpLoadMethod& method = list[standard].m_Method[m_DataSetDlg.m_nFastLoad == 0 ? 0 : 1];
    const int32_t* l = m_DataSetDlg.m_nLoadTime;
    const int32_t* u = m_DataSetDlg.m_nUnloadTime;
    SetLoadIntervals(method.m_nLoadTime, l[0], l[1], l[2], l[3], l[4], l[5], l[6], l[7], l[8]);
    SetLoadIntervals(method.m_nUnloadTime, u[0], u[1], u[2], u[3], u[4], u[5], u[6], u[7], u[8]);
    SetStability(method, m_DataSetDlg.m_fStopSubside, m_DataSetDlg.m_nDecideTime,
                 m_DataSetDlg.m_nDecideShiJian, m_DataSetDlg.m_nPerUnloadTime, m_DataSetDlg.m_nLastTime,
                 m_DataSetDlg.m_nMaintainTime);
}

double CQEL_VZIVDoc::ParseTestDate(const std::string& text) {
    return CInitSetDlg::ParseDate(text);
}

std::vector<float> CQEL_VZIVDoc::TableInputs() const {
    std::vector<float> in{float(GetExpTypeIndex()),        float(IsDBJ1560Standard()),
                          float(IsHorizontalCyclicTest()), GetMaxLoad(),
                          float(GetSensorDecimals()),      float(CountPileTopChannels())};
    for (int ch = 0; ch < 16; ++ch)
        in.push_back(float(GetChannelDirection(ch)));
    return in;
}

void CQEL_VZIVDoc::UseDefaultConversionLine() {
    const CConversionDlg fresh;
    CConversionDlg& conv = m_DataSetDlg.m_ConversionDlg;
    conv.m_nMethod = fresh.m_nMethod;
    conv.m_iqiannumber = fresh.m_iqiannumber;
    conv.m_bEquation = fresh.m_bEquation;
    conv.m_fA = fresh.m_fA;
    conv.m_fB = fresh.m_fB;
    std::copy(std::begin(fresh.m_fStress), std::end(fresh.m_fStress), conv.m_fStress);
    std::copy(std::begin(fresh.m_fPa), std::end(fresh.m_fPa), conv.m_fPa);
    conv.m_nLength = fresh.m_nLength;
}

void CQEL_VZIVDoc::LoadSetupFromData() {
    auto lock = m_TestData.Lock();
    const CTestData& r = m_TestData;
    m_dLongitude = r.m_fLongitude;
    m_dLatitude = r.m_fLatitude;
    m_InitSetDlg.m_strComboExpType = Trim(r.m_strExpType);
    const int position = FindExpTypePosition(m_InitSetDlg.m_strComboExpType);
    m_InitSetDlg.m_nExpType = position < 0 ? 0 : position;
    // A type recorded by its name in the other interface language goes by this interface's name
    // of the type: the test-information dialog and the reports know the type by that name.
    if (position >= 0 && position < static_cast<int>(m_ExpTypeNames.size()))
        m_InitSetDlg.m_strComboExpType = m_ExpTypeNames[position];
    m_DataSetDlg.m_nStandard = r.m_nStandard;
    m_InitSetDlg.m_strProjectName = r.m_strProjectName;
    m_InitSetDlg.m_strPileNo = r.m_strPileNo;
    m_InitSetDlg.m_fCarryCapacity = r.m_fCarryCapacity;
    m_InitSetDlg.m_fPegLength = r.m_fPegLength;
    m_InitSetDlg.m_fPegPathway = r.m_fPegPathway;
    m_InitSetDlg.m_strJackNum = r.m_strJackNum;
    m_InitSetDlg.m_strDisplaceSensorNum = r.m_strDisplaceSensorNum;
    m_InitSetDlg.m_strStressSensorNum = r.m_strStressSensorNum;
    m_InitSetDlg.m_strTestCompany = r.m_strTestCompany;
    const double date = ParseTestDate(r.m_strTestDate);
    m_InitSetDlg.m_Time = date > 0 ? date : platform::OleDateTime::GetCurrentTime().m_dt;
    m_InitSetDlg.m_fBoardArea = r.m_fBoardArea == 0.0f ? 1.0f : r.m_fBoardArea;
    m_DataSetDlg.m_fPressureCoef = r.m_fInfoPressureCoef;

    if (!(m_bAnalysisDoc && m_bOpenedFromFile) && !m_bRecovery)
        return;
    CDataSetDlg& s = m_DataSetDlg;
    s.m_nPerUnloadTime = r.m_nPerUnloadTime;
    s.m_nUnloadGread = r.m_nUnloadGread;
    s.m_nFastLoad = r.m_nFastLoad;
    s.m_nDecideTime = r.m_nDecideTime;
    s.m_fStopSubside = r.m_fStopSubside;
    s.m_nMaintainTime = r.m_nMaintainTime;
    s.m_fStressShield = r.m_fStressShield;
    s.m_nLastTime = r.m_nLastTime;
    s.m_bLockLoad = r.m_bLockLoad;
    s.m_fLoadEmend = r.m_fLoadEmend;
    s.m_fFirstLoad = r.m_fFirstLoad;
    s.m_fPressureCoef = r.m_fPressureCoef;
    m_fPressureCoef = r.m_fPressureCoef;
    s.m_fSubsideMultiply = r.m_fSubsideMultiply;
    s.m_fSubsideAllow = r.m_fSubsideAllow;
    s.m_fMaxSubside = r.m_fMaxSubside;
    s.m_nMaxLoadTime = r.m_nMaxLoadTime;
    s.m_fMaxLoad = r.m_fMaxLoad;
    s.m_fSingleLoad = r.m_fSingleLoad;
    s.m_fAllowDrop = r.m_fAllowDrop;
    s.m_nNoStress = r.m_nNoStress;
    s.m_nbMaintainTime = r.m_nbMaintainTime;
    s.m_ConversionDlg.m_fqianstress = r.m_fqianstress;
    s.m_ConversionDlg.m_fSensorStress = r.m_fSensorStress;
    s.m_ConversionDlg.m_fqianpress = r.m_fqianpress;
    m_nPressureFull = r.m_nADH;
    m_nPressureZero = r.m_nADL;
    s.m_nADH = s.m_ConversionDlg.m_nADH = r.m_nADH;
    s.m_nADL = s.m_ConversionDlg.m_nADL = r.m_nADL;
    if (r.m_nSettingsInFile == 1) {
        s.m_ConversionDlg.m_iqiannumber = r.m_iqiannumber;
        s.m_ConversionDlg.m_bEquation = r.m_bEquation;
        s.m_ConversionDlg.m_fA = r.m_fA;
        s.m_ConversionDlg.m_fB = r.m_fB;
        std::copy(std::begin(r.m_fStress), std::end(r.m_fStress), s.m_ConversionDlg.m_fStress);
        std::copy(std::begin(r.m_fPa), std::end(r.m_fPa), s.m_ConversionDlg.m_fPa);
        s.m_ConversionDlg.m_nLength = r.m_nLength;
    }
    for (int i = 0; i < 9; ++i) {
        s.m_nLoadTime[i] = r.m_nLoadTime[i];
        s.m_nUnloadTime[i] = r.m_nUnloadTime[i];
    }
    for (int i = 0; i < 16; ++i) {
        m_SensorSetDlg.m_bChannel[i] = r.m_bChannel[i];
        m_SensorSetDlg.m_bChannelAvailable[i] = r.m_byChannelOn[i];
        m_SensorSetDlg.m_byDirection[i] = r.m_nDirFlag[i] ? 1 : 0;
        m_SensorSetDlg.m_nDirection[i] = r.m_nDirection[i];
        m_fGaugeZero[i] = r.m_fAdjustValues[i];
    }
}

// ---------------------------------------------------------------------------------------------
// Changed readings

bool CQEL_VZIVDoc::IsDataChanged() const {
    auto lock = m_TestData.Lock();
    const auto& rows = m_TestData.m_vData;
    const auto& saved = m_TestData.m_vSavedRows;
    if (rows.SharesWith(saved))
        return false;
    if (rows.size() != saved.size())
        return true;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (!SameRow(rows[i], saved[i]))
            return true;
    return false;
}

void CQEL_VZIVDoc::UpdateSavedRows() {
    // whole rows (they copy as bytes); IsDataChanged compares the fields a save keeps
    auto lock = m_TestData.Lock();
    m_TestData.m_vSavedRows = m_TestData.m_vData;
    m_bSetupChanged = 0;
}

// ---------------------------------------------------------------------------------------------
// Information strings

CTestData CQEL_VZIVDoc::ReportRecord() const {
    CTestData record = m_TestData.Snapshot();
    if (m_bLiveTest && m_bTestStarted && !m_bTestEnded && !m_bManualRecordDoc)
        record.RebuildTables();
    return record;
}

void CQEL_VZIVDoc::FillTestInfo() {
    const bool english = English();
    auto fmt = [](const char* f, double v) {
        char buf[128];
        std::snprintf(buf, sizeof buf, f, v);
        return std::string(buf);
    };
    std::array<std::string, 15> info;
    const CInitSetDlg& init = m_InitSetDlg;
    info[0] = init.m_strProjectName;
    info[1] = init.m_strPileNo;
    info[2] = std::string(english ? "Test latitude and longitude" : "实验经纬度") +
              fmt(" %.6f", m_dLongitude) + fmt(" %.6f", m_dLatitude);
    info[3] = platform::OleDateTime(init.m_Time).Format("%Y-%m-%d");
    info[4] = fmt(m_nVZ6Mode != 0 ? "%.1f" : "%.0f", init.m_fCarryCapacity + 0.000052);
    info[5] = fmt("%.2f", init.m_fPegLength + 0.000052);
    info[6] = fmt("%.2f", init.m_fPegPathway + 0.000052);
    info[7] = init.m_strJackNum;
    info[8] = init.m_strDisplaceSensorNum;
    info[9] = fmt("%.2f", init.m_fBoardArea + 0.000052);
    info[10] = init.m_strTestCompany;
    info[12] = init.m_strComboExpType + fmt("     %.2f", m_DataSetDlg.m_fPressureCoef + 0.000052);
    {
        char buf[128];
        std::snprintf(buf, sizeof buf, "%-8.2f%-8.2f%-8.2f", double(m_DataSetDlg.m_fMaxLoad),
                      double(m_DataSetDlg.m_fSingleLoad), double(m_DataSetDlg.m_fAllowDrop));
        info[13] = std::string(buf) + (m_DataSetDlg.m_nFastLoad != 0 ? "1" : "0") +
                   (m_DataSetDlg.m_nbMaintainTime != 0 ? "1" : "0");
    }
    info[14] = init.m_strStressSensorNum + std::string(11, ' ') + "12";
    auto sensorLine = [&](bool byRecordChannel) {
        std::string line = english ? "sensor table" : "传感器表";
        for (int i = 0; i < 16; ++i) {
            const bool used = byRecordChannel ? m_bSheetChannelOn[i] != 0 : m_SensorSetDlg.m_bChannel[i] != 0;
            line += used ? " T" : " F";
        }
        line += "     ";
        for (int i = 0; i < 16; ++i) {
            if (m_SensorSetDlg.m_byDirection[i] == 1)
                line += " 2";
            else if (m_SensorSetDlg.m_byDirection[i] == 0)
                line += " 3";
        }
        return line;
    };
    {
        auto lock = m_TestData.Lock();
        m_TestData.m_strInfo = info;
        m_TestData.m_strInfo[11] = sensorLine(m_bManualRecordDoc != 0);
    }
    {
        auto lock = m_SavedData.Lock();
        m_SavedData.m_strInfo = info;
        m_SavedData.m_strInfo[11] = sensorLine(false);
    }
}

// ---------------------------------------------------------------------------------------------
// Saving

std::string CQEL_VZIVDoc::QelTargetName(const std::string& strPath) {
    const std::size_t slash = strPath.find_last_of("/\\");
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = strPath.find_last_of('.');
    if (dot == std::string::npos || dot <= nameStart)
        return strPath + ".QEL";
    // File names are case-sensitive here: a ".qel" file is the QEL file itself, not a second
    // one beside it.
    const std::string ext = strPath.substr(dot + 1);
    if (ext.size() == 3 && std::toupper(static_cast<unsigned char>(ext[0])) == 'Q' &&
        std::toupper(static_cast<unsigned char>(ext[1])) == 'E' &&
        std::toupper(static_cast<unsigned char>(ext[2])) == 'L')
        return strPath;
    return strPath.substr(0, dot) + ".QEL";
}

bool CQEL_VZIVDoc::WriteDocumentFile(const std::string& strShownPath, bool bOrgVariant) {
    // A test opened under a name that is not UTF-8 is written back under that name.
    const std::string strPath = platform::paths::OnDiskPath(strShownPath);
    int result = 0;
    if (bOrgVariant) {
        {
            auto lockA = m_TestData.Lock();
            auto lockB = m_SavedData.Lock();
            m_TestData.CarryLogOf(m_SavedData); // entries written to the saved record alone stay
            m_SavedData = m_TestData;
        }
        result = m_FileORG.WriteVZ6File(strPath, this, false);
    } else {
        result = m_FileORG.WriteTestFile(strPath, this, true);
    }
    if (result != 0) {
        Warn("保存文件失败!", "Failed to save this file!");
        return false;
    }
    return true;
}

bool CQEL_VZIVDoc::OnSaveDocument(const std::string& strPath) {
    FillTestInfo();
    const std::string target = QelTargetName(strPath);
    if (!WriteDocumentFile(target, false))
        return false;
    m_strAnalysisTime = GetHooks().fileModifyTime ? GetHooks().fileModifyTime(target) : std::string();
    if (Ui().setFrameText && HasView(*this))
        Ui().setFrameText(*this, Trim(target));
    if (Ui().fileSaved)
        Ui().fileSaved(target);
    return true;
}

void CQEL_VZIVDoc::StartScreenKeyboard() {
    if (m_nKeyboardPid == 0 && Ui().startScreenKeyboard)
        m_nKeyboardPid = Ui().startScreenKeyboard();
}

void CQEL_VZIVDoc::CloseScreenKeyboard() {
    if (m_nKeyboardPid != 0 && Ui().closeScreenKeyboard)
        Ui().closeScreenKeyboard(m_nKeyboardPid);
    m_nKeyboardPid = 0;
}

bool CQEL_VZIVDoc::SaveFile() {
    const bool touch = SoftKeyboard();
    // 1. Touch mode without a file name: the screen keyboard for typing one.
    if (touch && m_strPathName.empty() && !m_bSheetUnsaved)
        StartScreenKeyboard();
    bool saved = false;
    if (!m_strPathName.empty()) {
        const std::string target = QelTargetName(m_strPathName);
        if (QFileInfo::exists(QString::fromStdString(target))) {
            char text[1024];
            std::snprintf(text, sizeof text, Tr("是否要覆盖文件: %s ?", "Overwrite files or not: %s ?"),
                          target.c_str());
            if (platform::ShowMessageBox(text, g_strWarningCaption, MB_YESNO) == IDYES) {
                saved = OnSaveDocument(m_strPathName);
                if (saved)
                    UpdateSavedRows();
            } else {
                if (touch)
                    StartScreenKeyboard();
                saved = SaveFileAs();
            }
        } else {
            saved = OnSaveDocument(m_strPathName);
            if (saved)
                UpdateSavedRows();
        }
    } else if (m_bSheetUnsaved) {
        saved = SaveFileAs();
        if (saved)
            m_bSheetUnsaved = 0;
    } else {
        const auto chosen = Ui().fileDialog
                                ? Ui().fileDialog(false, "QEL", SaveFolder(*this), "QEL(*.QEL)|*.QEL||")
                                : std::nullopt;
        if (chosen && OnSaveDocument(*chosen)) {
            m_strPathName = *chosen;
            UpdateSavedRows();
            saved = true;
        }
    }
    if (!m_bSheetUnsaved)
        CloseScreenKeyboard();
    return saved;
}

void CQEL_VZIVDoc::OnFileSave() {
    SaveFile();
}

bool CQEL_VZIVDoc::SaveFileAs() {
    // "Pile" and the test number, made a safe name (a test without a number offers "Pile"), in
    // the test's own folder
    const std::string& number = m_InitSetDlg.m_strPileNo;
    const std::string proposed =
        SaveFolder(*this) + "Pile" + (number.empty() ? std::string() : platform::paths::SafeFileName(number));
    const auto chosen =
        Ui().fileDialog ? Ui().fileDialog(false, "QEL", proposed, "QEL(*.QEL)|*.QEL||") : std::nullopt;
    bool saved = false;
    if (chosen) {
        const std::string path = *chosen;
        bool write = true;
        if (QFileInfo::exists(QString::fromStdString(path))) {
            char text[1024];
            std::snprintf(text, sizeof text,
                          Tr("文件已存在,是否要覆盖文件: %s ?是=保存,否=不保存",
                             "This file is exist, whether to cover it or not:%s ? Yes = cover, No= cancel"),
                          path.c_str());
            write = platform::ShowMessageBox(text, Tr("警告", "Warning"), MB_YESNO) == IDYES;
        }
        if (write) {
            FillTestInfo();
            const bool org = path.size() >= 3 && (path.compare(path.size() - 3, 3, "ORG") == 0 ||
                                                  path.compare(path.size() - 3, 3, "org") == 0);
            if (WriteDocumentFile(path, org)) {
                m_strPathName = path;
                m_strAnalysisFile = path;
                m_strAnalysisTime =
                    GetHooks().fileModifyTime ? GetHooks().fileModifyTime(path) : std::string();
                UpdateSavedRows();
                if (Ui().setFrameText && HasView(*this))
                    Ui().setFrameText(*this, Trim(path));
                if (Ui().fileSaved)
                    Ui().fileSaved(path);
                saved = true;
            }
        }
    }
    CloseScreenKeyboard();
    return saved;
}

void CQEL_VZIVDoc::OnFileSaveAs() {
    SaveFileAs();
}

// ---------------------------------------------------------------------------------------------
// Closing

namespace {
// The running-test question of a close: true when the test is kept running. The question names
// the autosave file that holds the readings taken so far, so that the test can be found and
// continued after the close.
bool KeepRunningTest(const CQEL_VZIVDoc& doc) {
    if (!doc.m_bLiveTest || !doc.m_bRunning)
        return false;
    std::string text =
        Tr("实验正在进行,确定要关闭吗?", "The experiment is in progress. Are you sure you want to close it?");
    const std::string autosave = CFileORG::AutosavePath(doc.m_InitSetDlg.m_strPileNo);
    if (!doc.m_bAutosaveFailed && QFileInfo::exists(QString::fromStdString(autosave)))
        text += std::string(Tr("\n实验数据已保存在自动保存文件:\n",
                               "\nIts readings are kept in the autosave file:\n")) +
                QFileInfo(QString::fromStdString(autosave)).absoluteFilePath().toStdString();
    return platform::ShowMessageBox(text, g_strWarningCaption, MB_YESNO) != IDYES;
}
} // namespace

bool CQEL_VZIVDoc::AskToKeepChanges() {
    auto askChanged = [this](const char* chinese, const char* english) {
        char text[1024];
        std::snprintf(text, sizeof text, Tr(chinese, english), m_InitSetDlg.m_strPileNo.c_str());
        const int answer = platform::ShowMessageBox(text, g_strWarningCaption, MB_YESNO);
        // Only No lets the changed readings go; a box left with Escape keeps the window as it was.
        if (answer == IDNO)
            return true;
        if (answer != IDYES)
            return false;
        // The readings are kept only when the save went through.
        return SaveFile();
    };
    if (m_bLiveTest) {
        // Readings that the autosave file could not take are in this window alone.
        if (!m_bManualRecordDoc && m_bAutosaveFailed && IsDataChanged())
            return askChanged(
                "自动保存文件未能写入,是否保存实验编号为:%s 的文件?",
                "The autosave file could not be written. Whether to save the file with the test number:%s?");
        if (m_bManualRecordDoc && IsDataChanged()) {
            const int t = m_InitSetDlg.m_nExpType;
            const bool plate =
                m_nVZ6Mode == 0 ? (t == 4 || (t >= 6 && t <= 9)) : (t == 4 || t == 6 || t == 7);
            if (plate)
                return askChanged(
                    "数据已修改,是否保存试点编号为:%s 的文件?",
                    "The data has been modified. Whether to save the file with the pilot number:%s?");
            if (t == 2)
                return askChanged(
                    "数据已修改,是否保存锚杆编号为:%s 的文件?",
                    "The data has been modified. Whether to save the file with the bolt number:%s?");
            return askChanged(
                "数据已修改,是否保存试桩编号为:%s 的文件?",
                "The data has been modified. Whether to save the file with the pile number:%s?");
        }
    } else if (m_bAnalysisDoc && (IsDataChanged() || m_bSetupChanged)) {
        return m_bSheetUnsaved
                   ? askChanged("是否保存实验编号为:%s 的手动记录文件?",
                                "Whether to save the manual record file for the test number:%s?")
                   : askChanged("数据已修改,是否保存实验编号为:%s 的文件?",
                                "The data has been modified. Whether to save the file with the test "
                                "number:%s?");
    }
    return true;
}

bool CQEL_VZIVDoc::QueryCloseDocument() {
    m_bCloseQueried = 0;
    if (KeepRunningTest(*this) || !AskToKeepChanges())
        return false;
    m_bCloseQueried = 1;
    return true;
}

bool CQEL_VZIVDoc::OnCloseDocument() {
    const bool asked = std::exchange(m_bCloseQueried, uint8_t(0)) != 0;
    if (!asked && KeepRunningTest(*this))
        return false;
    if (m_bLiveTest && m_hTestThread) {
        m_bStopThread = 1;
        m_hTestThread->wait(QDeadlineTimer(s_nThreadWaitMs));
    }
    return asked || AskToKeepChanges();
}
