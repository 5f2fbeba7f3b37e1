// Channels and decimals a document takes from the readings of an opened file.
#include "document/qel_vzivdoc.h"

#include <utility>

int CQEL_VZIVDoc::GetSensorDecimals() const {
    return m_SensorSetDlg.m_nDecimals == 3 ? 3 : 2;
}

void CQEL_VZIVDoc::SwitchOnChannelsWithReadings() {
    // Which channels carry readings.
    bool carries[16] = {};
    auto scan = [&carries](const RowVector& rows) {
        for (const Data_Struct& row : rows)
            for (int c = 0; c < 16; ++c)
                if (row.m_fDisp[c] != 0.0f && row.m_fDisp[c] != NO_READING)
                    carries[c] = true;
    };
    {
        auto lock = m_TestData.Lock();
        scan(std::as_const(m_TestData).m_vData);
        scan(std::as_const(m_TestData).m_vOrgData);
    }
    bool switched = false;
    for (int c = 0; c < 16; ++c) {
        if (!carries[c])
            continue;
        switched = switched || !m_SensorSetDlg.m_bChannel[c] || !m_TestData.m_bChannelUsed[c];
        m_SensorSetDlg.m_bChannel[c] = 1;
        m_SensorSetDlg.m_bChannelAvailable[c] = 1;
        m_bChannelOn[c] = 1;
        for (CTestData* rec : {&m_TestData, &m_SavedData}) {
            auto lock = rec->Lock();
            rec->m_bChannelUsed[c] = true;
            rec->m_bChannelSel[c] = true;
            rec->m_cChannelFlag[c] = 'T';
        }
    }
    if (switched) {
        m_TestData.RebuildTables();
        m_SavedData.RebuildTables();
    }
}
