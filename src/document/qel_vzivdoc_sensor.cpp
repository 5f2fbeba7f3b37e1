// The sensor setup command of an open test (command 32826).
#include "document/docui.h"
#include "document/qel_vzivdoc.h"

#include <utility>

void CQEL_VZIVDoc::OnSensorSetting() {
    // The dialog works on a copy of the sensor settings: they, the record's channels and its
    // readings change only with OK. Left any other way, nothing of the test has changed.
    CSensorSetDlg& s = m_SensorSetDlg;
    CSensorSetDlg dlg;
    dlg.CopyFrom(s);
    dlg.m_fGaugeDistance = s.m_fGaugeDistance;
    dlg.m_bShowZeroMinute = s.m_bShowZeroMinute;
    dlg.m_SensorSet.CopyFrom(s.m_SensorSet);
    // 1. The channels the data box or the recording sheet allows.
    if (m_bLiveTest && !m_bSensorsReady) {
        for (int i = 0; i < 16; ++i) {
            dlg.m_bChannelAvailable[i] = m_bChannelOn[i];
            dlg.m_bChannel[i] = m_bChannelOn[i];
        }
    }
    if (m_bManualRecordDoc) {
        for (int i = 0; i < 16; ++i) {
            dlg.m_bChannelAvailable[i] = m_bChannelOn[i];
            if (!m_bSheetGenerated) {
                dlg.m_bChannelAvailable[i] = 1;
            } else {
                dlg.m_bChannelAvailable[i] = m_bSheetChannelOn[i];
                if (!m_bSheetChannelOn[i])
                    dlg.m_bChannel[i] = 0;
            }
        }
    }
    // 2-3. Corrections, readings and fill sources of the showing.
    dlg.m_pDoc = this;
    // A channel has readings when its file said so or when a reading of it is in the rows: the
    // rows of a live test come from the data box, which no file has marked.
    bool hasData[16] = {};
    {
        auto lock = m_TestData.Lock();
        for (int i = 0; i < 16; ++i)
            hasData[i] = m_TestData.m_bChannelSel[i];
        for (const Data_Struct& row : std::as_const(m_TestData).m_vData)
            for (int i = 0; i < 16; ++i)
                hasData[i] = hasData[i] || (row.m_fDisp[i] != 0.0f && !IsNoReading(row.m_fDisp[i]));
    }
    for (int i = 0; i < 16; ++i) {
        dlg.m_fPrevCorrection[i] = s.m_fCorrection[i];
        dlg.m_bChannelHasData[i] = hasData[i] ? 1 : 0;
    }
    // 4. The dialog.
    dlg.m_nExpType = m_InitSetDlg.m_nExpType;
    if (dlg.DoModal() != IDOK)
        return;
    // 5. The settings as they were; snapshot; the dialog's values.
    CSensorSetDlg before;
    before.CopyFrom(s);
    const int recorded = SaveUndo(UNDO_SENSOR);
    s.CopyFrom(dlg);
    s.m_fGaugeDistance = dlg.m_fGaugeDistance;
    s.m_bShowZeroMinute = dlg.m_bShowZeroMinute;
    s.m_SensorSet.CopyFrom(dlg.m_SensorSet);
    s.m_nExpType = dlg.m_nExpType;
    for (int i = 0; i < 16; ++i) {
        s.m_fPrevCorrection[i] = dlg.m_fPrevCorrection[i];
        s.m_bChannelHasData[i] = dlg.m_bChannelHasData[i];
    }
    if (recorded == 0 && !m_Undo.m_Sensor.empty()) {
        // The readings a changed correction moves (the view re-bases them below), as they were.
        auto lock = m_TestData.Lock();
        auto& kept = m_Undo.m_Sensor.back().m_FilledColumns;
        for (int k = 0; k < 16; ++k) {
            if (!s.m_bChannel[k] || s.m_fCorrection[k] == before.m_fCorrection[k])
                continue;
            std::vector<float> rows, raw;
            for (const Data_Struct& row : std::as_const(m_TestData).m_vData)
                rows.push_back(row.m_fDisp[k]);
            for (const Data_Struct& row : std::as_const(m_TestData).m_vRawData)
                raw.push_back(row.m_fDisp[k]);
            kept.emplace_back(k, std::move(rows));
            kept.emplace_back(16 + k, std::move(raw));
        }
    }
    if (!m_bSensorsReady)
        for (int i = 0; i < 16; ++i)
            m_bChannelOn[i] = s.m_bChannel[i] ? 1 : 0;
    {
        auto lock = m_TestData.Lock();
        m_TestData.SetChannelFlags(s.m_bChannel);
        for (int i = 0; i < 16; ++i) {
            if (s.m_byDirection[i] == 1)
                m_TestData.m_cChannelCode[i] = '2';
            else if (s.m_byDirection[i] == 0)
                m_TestData.m_cChannelCode[i] = '3';
        }
        for (int i = 0; i < 16; ++i) {
            const bool on = s.m_bChannel[i] != 0;
            m_TestData.m_bChannelUsed[i] = on;
            m_TestData.m_cChannelFlag[i] = on ? 'T' : 'F';
            if (!on || hasData[i])
                continue;
            std::vector<int> sources;
            for (int k = 0; k < 16; ++k)
                if (dlg.m_byFillSource[i][k])
                    sources.push_back(k);
            if (sources.empty())
                continue;
            // The readings the channel had go with the snapshot, for the undo.
            if (recorded == 0 && !m_Undo.m_Sensor.empty()) {
                std::vector<float> values;
                values.reserve(m_TestData.m_vData.size());
                for (const Data_Struct& row : std::as_const(m_TestData).m_vData)
                    values.push_back(row.m_fDisp[i]);
                m_Undo.m_Sensor.back().m_FilledColumns.emplace_back(i, std::move(values));
            }
            // Earlier rows of a channel switched on during the test: the mean of its sources.
            for (Data_Struct& row : m_TestData.m_vData) {
                double sum = 0.0;
                for (int k : sources)
                    sum += row.m_fDisp[k];
                row.m_fDisp[i] = static_cast<float>(sum / static_cast<double>(sources.size()));
            }
            m_TestData.m_bChannelSel[i] = true;
            s.m_bChannelHasData[i] = 1;
        }
    }
    const docui::View& view = docui::ViewHooks();
    if (docui::ShellHooks().hasView && docui::ShellHooks().hasView(*this)) {
        m_TestData.Recalculate();
        if (view.fillGaugeCombo)
            view.fillGaugeCombo(*this);
        if (view.onSelchangeGauge)
            view.onSelchangeGauge(*this);
        if (view.rebuildDetailTable)
            view.rebuildDetailTable(*this);
        if (view.onTestSetupChanged)
            view.onTestSetupChanged(*this);
        if (view.rebaseGauges)
            view.rebaseGauges(*this, s.m_fPrevCorrection, s.m_fCorrection);
    }
    if (m_bTestStarted)
        LogSensorChanges(before);
    if (!IsSensorSameAsUndoTop())
        m_bSetupChanged = 1;
    if (recorded == 0 && IsSensorSameAsUndoTop())
        DropUndoTop(UNDO_SENSOR);
}
