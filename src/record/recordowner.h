#pragma once
// What a test record asks of the document that owns it while it rebuilds its tables. The test
// document implements it; a record without an owner (file tools, tests) uses the defaults that
// CTestData documents at each use.
#include <string>
#include <vector>

class CRecordOwner {
public:
    virtual ~CRecordOwner() = default;

    // A DBJ15-60 standard of a test type it applies to is chosen.
    virtual bool IsDBJ1560Standard() const = 0;
    // A horizontal test run as cyclic loading.
    virtual bool IsHorizontalCyclicTest() const = 0;
    // Group of gauge channel 0..15: 1 first group, 0 second group, 2 pile top, -1 not in use.
    virtual int GetChannelDirection(int nChannel) const = 0;
    // One-decimal document of the newer instrument generation.
    virtual bool IsVZ6Mode() const = 0;
    // A test is running from this document (not yet ended) / it is a manual-record document.
    virtual bool IsLiveTestDoc() const = 0;
    virtual bool IsManualRecordDoc() const = 0;
    // Position of the test type in the document's type list (CInitSetDlg::m_nExpType).
    virtual int GetExpTypeIndex() const = 0;
    // Maximum load of the loading scheme (CDataSetDlg::m_fMaxLoad).
    virtual float GetMaxLoad() const = 0;
    // Display decimals of displacements in the tables and reports: 3 for a rock-foundation test
    // whose sensors are set to three decimals (CSensorSetDlg::m_nDecimals), else 2.
    virtual int GetDisplacementDecimals() const = 0;
    // Display decimals of the derived tables (CSensorSetDlg::m_nDecimals, 2 or 3, for every
    // test type).
    virtual int GetSensorDecimals() const { return GetDisplacementDecimals(); }
    // Pile-top check of the sensor settings (CSensorSetDlg::CountPileTopChannels): 0 none,
    // 1..4 pile-top channels, 5 an invalid set-up.
    virtual int CountPileTopChannels() const = 0;
    // Sensor settings of one channel: in use (CSensorSetDlg::m_bChannel) and direction
    // (CSensorSetDlg::m_nDirection: 1 downward, 0 upward, 2 pile top).
    virtual bool IsSensorChannelOn(int nChannel) const = 0;
    virtual int GetSensorDirection(int nChannel) const = 0;
    // Every text of the self-balanced and horizontal test-type labels, in both languages.
    virtual const std::vector<std::string>& GetTwoGroupTypeNames() const = 0;
};
