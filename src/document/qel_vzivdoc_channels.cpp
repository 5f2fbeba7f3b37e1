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
    // A channel that the file gives no group joins the test type's usual one, as a channel of a
    // new test does (SetDefaultChannelCodes): the view, the reports and a saved file, which
    // carries a group for every channel, then all count it alike.
    const int type = m_InitSetDlg.m_nExpType;
    const bool defaultGroup = type != 3 && !IsHorizontalTest();
    const bool uplift = type == 1 || type == 2;
    bool switched = false;
    for (int c = 0; c < 16; ++c) {
        if (!carries[c])
            continue;
        char code;
        {
            auto lock = m_TestData.Lock();
            code = m_TestData.m_cChannelCode[c];
        }
        const bool grouped = code == '2' || code == '3';
        switched = switched || !m_SensorSetDlg.m_bChannel[c] || !m_TestData.m_bChannelUsed[c] ||
                   (!grouped && defaultGroup);
        m_SensorSetDlg.m_bChannel[c] = 1;
        m_SensorSetDlg.m_bChannelAvailable[c] = 1;
        m_bChannelOn[c] = 1;
        if (!grouped && defaultGroup)
            m_SensorSetDlg.m_byDirection[c] = uplift ? 0 : 1;
        for (CTestData* rec : {&m_TestData, &m_SavedData}) {
            auto lock = rec->Lock();
            rec->m_bChannelUsed[c] = true;
            rec->m_bChannelSel[c] = true;
            rec->m_cChannelFlag[c] = 'T';
            if (!grouped && defaultGroup)
                rec->m_cChannelCode[c] = uplift ? '3' : '2';
        }
    }
    if (switched) {
        m_TestData.RebuildTables();
        m_SavedData.RebuildTables();
    }
}
