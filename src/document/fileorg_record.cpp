/*
 * Turns settings already read from a file into the test record's own copies, and cuts log texts to
 * the width the file layouts store. ReadVZ5A runs the channel step first and the scheme step near
 * its end, after it has derived m_fSingleLoad and m_fLoadEmend, because the scheme step copies
 * whatever values stand there at that moment.
 */
#include "document/fileorg_record.h"

#include "document/qel_vzivdoc.h"
#include "platform/core/text.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

namespace orgfile {

void ChannelsFromSensors(const CSensorSetDlg& sensors, CTestData& rec, CQEL_VZIVDoc& doc) {
    for (int c = 0; c < 16; ++c) {
        const bool on = sensors.m_bChannelAvailable[c] != 0;
        rec.m_cChannelFlag[c] = on ? 'T' : 'F';
        rec.m_bChannelUsed[c] = on;
        rec.m_bChannelSel[c] = on;
        rec.m_bChannel[c] = on ? 1 : 0;
        doc.m_bChannelOn[c] = on ? 1 : 0;
        // A direction other than 0 or 1 leaves the record's code as it was before the call.
        if (sensors.m_byDirection[c] == 1)
            rec.m_cChannelCode[c] = '2';
        else if (sensors.m_byDirection[c] == 0)
            rec.m_cChannelCode[c] = '3';
    }
}

void SchemeIntoRecord(const CInitSetDlg& info, const CDataSetDlg& scheme, CTestData& rec) {
    const CConversionDlg& conv = scheme.m_ConversionDlg;
    rec.m_nPerUnloadTime = scheme.m_nPerUnloadTime;
    rec.m_nUnloadGread = scheme.m_nUnloadGread;
    rec.m_nFastLoad = scheme.m_nFastLoad;
    rec.m_nDecideTime = scheme.m_nDecideTime;
    rec.m_fStopSubside = scheme.m_fStopSubside;
    rec.m_nMaintainTime = scheme.m_nMaintainTime;
    rec.m_fStressShield = scheme.m_fStressShield;
    rec.m_nLastTime = scheme.m_nLastTime;
    rec.m_bLockLoad = scheme.m_bLockLoad;
    rec.m_fLoadEmend = scheme.m_fLoadEmend;
    rec.m_fFirstLoad = scheme.m_fFirstLoad;
    rec.m_fSubsideMultiply = scheme.m_fSubsideMultiply;
    rec.m_fSubsideAllow = scheme.m_fSubsideAllow;
    rec.m_fMaxSubside = scheme.m_fMaxSubside;
    rec.m_nMaxLoadTime = scheme.m_nMaxLoadTime;
    rec.m_fMaxLoad = scheme.m_fMaxLoad;
    rec.m_fSingleLoad = scheme.m_fSingleLoad;
    rec.m_fAllowDrop = scheme.m_fAllowDrop;
    rec.m_nNoStress = scheme.m_nNoStress;
    rec.m_nbMaintainTime = scheme.m_nbMaintainTime;
    rec.m_fqianstress = conv.m_fqianstress;
    rec.m_fSensorStress = conv.m_fSensorStress;
    rec.m_fqianpress = conv.m_fqianpress;

    for (int i = 0; i < 20; ++i) {
        // The index stops at 8, the ninth interval: i = 3 takes entry 3, i = 12 takes entry 8.
        rec.m_nLoadTime[i] = scheme.m_nLoadTime[std::min(i, 8)];
        rec.m_nUnloadTime[i] = scheme.m_nUnloadTime[std::min(i, 8)];
    }
    if ((info.m_nExpType == 4 || info.m_nExpType == 5) && scheme.m_nStandard == 13)
        for (int i = 10; i < 20; ++i)
            rec.m_nLoadTime[i] = 30;
    // Copied after the 30-minute override so that these times include it. ReadVZ5A replaces them
    // afterwards for type 0 under standard 21.
    std::copy(std::begin(rec.m_nLoadTime), std::end(rec.m_nLoadTime), std::begin(rec.m_nMaxLevelTime));
}

std::string LogTextField(const Log_Struct& entry) {
    constexpr std::size_t kField = 30;
    // The length is bounded by the array, so a text that fills it without a terminator is not read
    // past its end.
    const std::string_view text(entry.m_szText, strnlen(entry.m_szText, sizeof entry.m_szText));
    std::string field(text.substr(0, platform::text::GbkPrefixLength(text, kField)));
    // The size must be exactly 30, since the reader finds text i at 30 * i. With 29 ASCII bytes
    // and then a two-byte character, 29 bytes are kept and one zero is added.
    field.resize(kField, '\0');
    return field;
}

} // namespace orgfile
