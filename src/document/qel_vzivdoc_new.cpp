// A new test: the load resolution, the new-test wizard, the pages taken over, the record's
// interval tables, the settings file, the data box and the window.
#include "document/docui.h"
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "platform/core/messagebox.h"
#include "setup/wizard.h"

namespace {

std::string TrimBlanks(const std::string& s) {
    const char* blanks = " \t\r\n";
    const std::size_t b = s.find_first_not_of(blanks);
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(blanks) - b + 1);
}

} // namespace

bool CQEL_VZIVDoc::OnNewDocument() {
    const docui::Shell& shell = docui::ShellHooks();
    const bool english = labels::UiLanguage() != labels::LANGUAGE_CHINESE;
    // 1. The view stays hidden while the questions and the wizard are shown.
    if (shell.showView)
        shell.showView(*this, false);
    // 2. The catalogue entry of the current test type.
    const int type = m_InitSetDlg.m_nExpType;
    const std::string typeName =
        type >= 0 && type < static_cast<int>(m_ExpList.size()) ? m_ExpList[type].m_strName : std::string();
    // 3. Integer loads or one decimal. Enter answers 是, shown as the default button, as in the
    // report's one-decimal question.
    const int answer = platform::ShowMessageBox(" 荷载值是否显示整数? \n 是:整数 否:一位小数",
                                                english ? "Warning" : "提示", MB_YESNO | MB_ENTERDEFAULT);
    m_nVZ6Mode = answer == IDYES ? 0 : 1;
    // 4. The catalogue of that mode.
    BuildStandardCatalogue();
    // The report titles follow that catalogue (the settings were read before the mode was known).
    if (const auto& print = docui::PrintHooks(); print.adjustTitles)
        print.adjustTitles(*this);
    m_InitSetDlg.m_nExpType = 0;
    for (std::size_t i = 0; i < m_ExpList.size(); ++i) {
        if (m_ExpList[i].m_strName == typeName) {
            m_InitSetDlg.m_nExpType = static_cast<int>(i);
            break;
        }
    }
    // 5. The settings file again.
    LoadSettings();
    // 6. The wizard.
    CWizard wizard;
    wizard.SetDoc(this);
    wizard.m_bManualRecordNext = shell.manualRecord && shell.manualRecord();
    if (wizard.DoModal() != IDOK)
        return false;
    // 7-8. Test information and loading scheme; the views learn the type.
    m_InitSetDlg.CopyFrom(*wizard.InitPage());
    m_DataSetDlg.CopyFrom(*wizard.DataPage());
    {
        const int position = FindExpTypePosition(m_InitSetDlg.m_strComboExpType);
        ApplyTestTypeToViews(position < 0 ? 0 : position, m_DataSetDlg.m_nStandard);
    }
    // 9. Readings per level.
    ComputeReadingsPerLevel(m_DataSetDlg, m_ExpList);
    // 10. The pressure channel of the data box.
    m_fPressureCoef = m_DataSetDlg.m_fPressureCoef;
    m_nPressureFull = m_DataSetDlg.m_ConversionDlg.m_nADH;
    m_nPressureZero = m_DataSetDlg.m_ConversionDlg.m_nADL;
    // 11. Sensors, the gauge distance of a horizontal test included.
    CSensorSetDlg& sensorPage = *wizard.SensorPage();
    m_SensorSetDlg.CopyFrom(sensorPage);
    m_SensorSetDlg.m_fGaugeDistance = sensorPage.m_fGaugeDistance;
    // 12-13. Channels, type, standard and method into the record.
    {
        auto lock = m_TestData.Lock();
        m_TestData.SetChannelFlags(m_SensorSetDlg.m_bChannel);
        for (int i = 0; i < 16; ++i) {
            const bool on = m_SensorSetDlg.m_bChannel[i] != 0;
            m_bChannelOn[i] = on ? 1 : 0;
            // The letter too: every rebuild takes the used flags from the letters again.
            m_TestData.m_bChannelUsed[i] = on;
            m_TestData.m_cChannelFlag[i] = on ? 'T' : 'F';
            if (m_SensorSetDlg.m_byDirection[i] == 1)
                m_TestData.m_cChannelCode[i] = '2';
            else if (m_SensorSetDlg.m_byDirection[i] == 0)
                m_TestData.m_cChannelCode[i] = '3';
        }
        m_TestData.m_strExpType = m_InitSetDlg.m_strComboExpType;
        m_TestData.m_nExpType = m_InitSetDlg.m_nExpType;
        m_TestData.m_nStandard = m_DataSetDlg.m_nStandard;
        m_TestData.m_nTestMethod = m_DataSetDlg.m_nTestMethod;
    }
    // The gauges of a new test take the groups of its type (self-balanced and horizontal tests
    // keep the directions chosen per channel).
    SetDefaultChannelCodes();
    // 14-15. Reading-interval tables.
    ApplyIntervalTables();
    // 16. A live test; the settings file.
    m_bLiveTest = 1;
    SaveSettings();
    // 18. The data box, or a manual record.
    if (!(shell.manualRecord && shell.manualRecord())) {
        m_bManualRecordDoc = 0;
        if (!GetHooks().connectDataBox || !GetHooks().connectDataBox(*this))
            return false;
    } else {
        m_bLiveTest = 1;
        m_bTestStarted = 1;
        if (shell.clearManualRecord)
            shell.clearManualRecord();
        m_bManualRecordDoc = 1;
        m_InitSetDlg.m_strDeviceIp = "-1";
        if (m_InitSetDlg.m_strDeviceId.empty())
            m_InitSetDlg.m_strDeviceId = "-1";
    }
    // 19. Information strings.
    FillTestInfo();
    // 20. Window text, view, main window.
    if (shell.setFrameText)
        shell.setFrameText(*this, std::string(english ? "Test number (pile number):" : "实验编号（桩号）：") +
                                      TrimBlanks(m_InitSetDlg.m_strPileNo));
    if (shell.showView)
        shell.showView(*this, true);
    if (shell.restoreMainWindow)
        shell.restoreMainWindow();
    return true;
}
