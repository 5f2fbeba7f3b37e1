#pragma once
// The undo history of a document: one list of snapshots per kind and the order in which the
// kinds were recorded. Snapshots are whole copies of the state of their kind.
#include "record/recordtypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CDataSetDlg;

enum UndoKind {
    UNDO_DATA = 0,
    UNDO_PROJECT = 1,
    UNDO_SETTINGS = 2,
    UNDO_SENSOR = 4,
    UNDO_VIEW = 8,
    UNDO_GRAPH = 16,
    UNDO_MARK = 32,
};

// The reading rows of the working record, every field of every row.
struct CData_UNDO_Struct {
    RowVector m_vData;
    // While a DBJ15-60 standard leaves each level's minute-0 reading out of the shown rows: the
    // complete rows, the shown rows as the filter made them and the place of each among the
    // complete rows, as they were. The shown rows alone would not bring back a left-out reading
    // that an edit took out of the complete rows, once a change of standard (and its undo) has
    // filtered the rows again from the complete rows of that moment.
    bool m_bFiltered = false;
    RowVector m_vAllData;
    RowVector m_vFilteredRows;
    std::vector<std::size_t> m_vFilteredAt;
};

struct CProjectInfo_UNDO_Struct {
    int m_nKp = 0;
    std::string m_strComboExpType;
    std::string m_strProjectName;
    std::string m_strPileNo;
    double m_Time = 0.0;
    float m_fCarryCapacity = 0.0f;
    float m_fPegLength = 0.0f;
    float m_fPegPathway = 0.0f;
    int m_nPlateShape = 0;
    float m_fBoardArea = 0.0f;
    std::string m_strJackNum;
    std::string m_strDisplaceSensorNum;
    std::string m_strStressSensorNum;
    std::string m_strTestCompany;
    int m_nExpType = 0;
    int m_nTestMethod = 0;
    int m_nUnitChoice = 0;
    std::string m_strDeviceNum;
    std::string m_strDeviceId;
    std::string m_strDeviceIp;
    float m_fSupplement[6] = {}; // the self-balanced supplement's six values
    // The channel groups a change of the test type sets: the record's codes and the sensors'
    // directions as they were.
    char m_cChannelCode[16] = {};
    uint8_t m_byDirection[16] = {};
};

struct CSet_UNDO_Struct {
    int m_nPerUnloadTime = 0, m_nUnloadGread = 0, m_nFastLoad = 0, m_nDecideTime = 0, m_nDecideShiJian = 0;
    float m_fStopSubside = 0.0f;
    int m_nMaintainTime = 0;
    float m_fStressShield = 0.0f;
    int m_nLastTime = 0, m_bLockLoad = 0;
    float m_fLoadEmend = 0.0f, m_fFirstLoad = 0.0f, m_fPressureCoef = 0.0f, m_fSubsideMultiply = 0.0f,
          m_fSubsideAllow = 0.0f, m_fMaxSubside = 0.0f;
    int m_nMaxLoadTime = 0;
    float m_fMaxLoad = 0.0f, m_fSingleLoad = 0.0f, m_fAllowDrop = 0.0f;
    int m_nLoadTime[9] = {};
    int m_nUnloadTime[9] = {};
    int m_nNoStress = 0, m_nbMaintainTime = 0;
    int m_nKp = 0;
    int m_CheckTime = 0, m_CheckP = 0;
    int m_nReadingsPerLevel = 0;
    // The whole scheme as it was (its custom levels, standard and load conversion too), the
    // record's reading-interval tables, and the readings' oil pressures when a new conversion
    // line worked them out again (empty otherwise).
    std::shared_ptr<CDataSetDlg> m_pScheme;
    int32_t m_nRecordLoadTime[20] = {};
    int32_t m_nRecordUnloadTime[20] = {};
    int32_t m_nRecordMaxLevelTime[20] = {};
    std::vector<float> m_OilPressures;
};

struct CSensor_UNDO_Struct {
    int m_bChannel[16] = {};
    uint8_t m_bChannelAvailable[16] = {};
    int m_nDirFlag[16] = {}; // the sensors' m_byDirection as it was (2: in no group)
    float m_fCorrection[16] = {};
    float m_fOverThreshold = 0.0f;
    int m_nDirection[16] = {};
    float m_fLoadMaxDisp = 0.0f;
    float m_fUnloadFinalDisp = 0.0f;
    int m_nDecimals = 0;
    float m_fGaugeDistance = 0.0f;
    int m_bShowZeroMinute = 0;
    // The record's channel state: codes, flags, channels in use and channels with readings.
    char m_cChannelCode[16] = {};
    char m_cChannelFlag[16] = {};
    bool m_bChannelUsed[16] = {};
    bool m_bChannelSel[16] = {};
    // Readings the change moved (a correction changed, a channel switched on given readings from
    // other gauges), as they were: the channel (16 + the channel for the raw rows) and its values,
    // one a row.
    std::vector<std::pair<int, std::vector<float>>> m_FilledColumns;
};

struct CView_UNDO_Struct {
    uint8_t m_bReversed = 0;
};

struct CGraph_UNDO_Struct {
    float m_fX[6] = {};
    float m_fY[6] = {};
};

// A mark of the first curve with its label.
struct CUndoMark_Struct {
    float m_fLoad = 0.0f;
    float m_fSettlement = 0.0f;
    std::string m_strLabel;
};

struct CMark_UNDO_Struct {
    std::vector<CUndoMark_Struct> m_Marks;
};

struct UndoStacks_Struct {
    std::vector<CData_UNDO_Struct> m_Data;
    std::vector<CProjectInfo_UNDO_Struct> m_ProjectInfo;
    std::vector<CSet_UNDO_Struct> m_Set;
    std::vector<CSensor_UNDO_Struct> m_Sensor;
    std::vector<CView_UNDO_Struct> m_View;
    std::vector<CGraph_UNDO_Struct> m_Graph;
    std::vector<CMark_UNDO_Struct> m_Mark;
    std::vector<int> m_Order;
};
