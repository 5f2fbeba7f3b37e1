// Channels and decimals a document takes from the readings of an opened file.
#include "document/qel_vzivdoc.h"

#include <cstdint>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

int CQEL_VZIVDoc::GetSensorDecimals() const {
    return m_SensorSetDlg.m_nDecimals == 3 ? 3 : 2;
}

void CQEL_VZIVDoc::SwitchOnChannelsWithReadings() {
    // Which channels carry readings.
    // (the channels as a mask, four at a time without a branch: every row is looked at, and most
    // channels of most tests carry no reading)
    uint32_t carrying = 0;
    auto scan = [&carrying](const RowVector& rows) {
#if defined(__SSE2__)
        const __m128 zero = _mm_setzero_ps(), marker = _mm_set1_ps(NO_READING);
        for (const Data_Struct& row : rows)
            for (int c = 0; c < 16; c += 4) {
                const __m128 v = _mm_loadu_ps(row.m_fDisp + c);
                const __m128 reading = _mm_and_ps(_mm_cmpneq_ps(v, zero), _mm_cmpneq_ps(v, marker));
                carrying |= uint32_t(_mm_movemask_ps(reading)) << c;
            }
#else
        for (const Data_Struct& row : rows)
            for (int c = 0; c < 16; ++c)
                carrying |= uint32_t(row.m_fDisp[c] != 0.0f && row.m_fDisp[c] != NO_READING) << c;
#endif
    };
    {
        auto lock = m_TestData.Lock();
        scan(std::as_const(m_TestData).m_vData);
        scan(std::as_const(m_TestData).m_vOrgData);
    }
    bool carries[16] = {};
    for (int c = 0; c < 16; ++c)
        carries[c] = (carrying >> c) & 1u;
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
