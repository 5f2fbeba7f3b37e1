// Settings sections of the test information, the self-balanced supplement and the sensor
// calibration table.
#include "platform/core/oledate.h"
#include "platform/core/profile.h"
#include "platform/core/text.h"
#include "record/mathoperation.h"
#include "setup/initsetadd.h"
#include "setup/initsetdlg.h"
#include "setup/profilesection.h"
#include "setup/sensorset.h"

namespace {
// The section names and the key texts used below are the file format. Changing one on the saving
// or the loading side alone makes stored values read as missing, and this includes the spelling
// "TestCommany".
constexpr setupini::ProfileSection kInit{"InitInfo"};
constexpr setupini::ProfileSection kAdd{"InitAddInfo"};
constexpr const char* kSensor = "SensorSetInfo";

void WriteText(const char* section, const char* key, const std::string& value, const std::string& path) {
    platform::WritePrivateProfileString(section, key, value, path);
}

// `def` comes back when the key is missing. CSensorSet::LoadFromIni depends on this to recognise
// keys the file does not hold.
std::string ReadText(const char* section, const char* key, const char* def, const std::string& path) {
    return platform::GetPrivateProfileString(section, key, def, path, 260);
}
} // namespace

// Flags are stored as 0 or 1, so a m_nKp of 5 is written as 1. The time is stored as a plain date
// and its time of day is dropped.
void CInitSetDlg::SaveToIni(const std::string& path) const {
    WriteText(kInit.name, "ComboExpType", m_strComboExpType, path);
    kInit.WriteInt("Kp", m_nKp != 0 ? 1 : 0, path);
    WriteText(kInit.name, "id", m_strDeviceId, path);
    WriteText(kInit.name, "ip", m_strDeviceIp, path);
    WriteText(kInit.name, "ProjectName", m_strProjectName, path);
    kInit.WriteFloat("CarryCapacity", m_fCarryCapacity, path);
    WriteText(kInit.name, "JackNum", m_strJackNum, path);
    WriteText(kInit.name, "DisplaceSensorNum", m_strDisplaceSensorNum, path);
    WriteText(kInit.name, "StressSensorNum", m_strStressSensorNum, path);
    WriteText(kInit.name, "TestCommany", m_strTestCompany, path);
    kInit.WriteFloat("BoardArea", m_fBoardArea, path);
    kInit.WriteFloat("PegLength", m_fPegLength, path);
    kInit.WriteFloat("PegPathway", m_fPegPathway, path);
    WriteText(kInit.name, "time", platform::OleDateTime(m_Time).Format("%Y-%m-%d"), path);
    kInit.WriteInt("FirstTime", m_bFirstTime ? 1 : 0, path);
    WriteText(kInit.name, "deviceNum", m_strDeviceNum, path);
}

// Each missing key falls back to the default given beside it; for the test type the caller
// supplies that default. The flags accept only 1 as set, so a stored 2 reads as 0.
void CInitSetDlg::LoadFromIni(const std::string& path, const std::string& defaultExpType) {
    m_strComboExpType = ReadText(kInit.name, "ComboExpType", defaultExpType.c_str(), path);
    m_nKp = kInit.ReadInt("Kp", 0, path) == 1 ? 1 : 0;
    m_strDeviceId = ReadText(kInit.name, "id", "", path);
    m_strDeviceIp = ReadText(kInit.name, "ip", "", path);
    m_strProjectName = ReadText(kInit.name, "ProjectName", "滨江大厦", path);
    m_fCarryCapacity = kInit.ReadFloat("CarryCapacity", "0", path);
    m_strJackNum = ReadText(kInit.name, "JackNum", "#1", path);
    m_strDisplaceSensorNum = ReadText(kInit.name, "DisplaceSensorNum", "#1、#2、#3、#4", path);
    m_strStressSensorNum = ReadText(kInit.name, "StressSensorNum", "#1", path);
    m_strTestCompany = ReadText(kInit.name, "TestCommany", "地基基础检测中心", path);
    m_fBoardArea = kInit.ReadFloat("BoardArea", "1", path);
    m_fPegLength = kInit.ReadFloat("PegLength", "20", path);
    m_fPegPathway = kInit.ReadFloat("PegPathway", "300", path);
    // Today is formatted first because it serves as the default for a missing "time" key. A
    // missing key therefore gives today's date, while a text that cannot be parsed gives 0.0.
    m_Time = NowAsOleDate();
    const std::string today = platform::OleDateTime(m_Time).Format("%Y-%m-%d");
    const double date = ParseDate(ReadText(kInit.name, "time", today.c_str(), path));
    // A text that is no date leaves no date; the next opening takes today.
    m_Time = date > 0 ? date : 0.0;
    m_bFirstTime = kInit.ReadInt("FirstTime", 0, path) == 1 ? 1 : 0;
    m_strDeviceNum = ReadText(kInit.name, "deviceNum", "", path);
}

// Strips spaces and tabs at both ends, then tries the formats in turn and returns the OLE date of
// the first that fits: whole days, with the time of day as the fraction. No match gives -1.0, so a
// caller must test for a value above 0, as LoadFromIni does.
double CInitSetDlg::ParseDate(const std::string& text) {
    std::string t = text;
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t'))
        t.pop_back();
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
        t.erase(t.begin());
    static const char* const formats[] = {"%Y-%m-%d",          "%Y/%m/%d",       "%Y-%m-%d %H:%M:%S",
                                          "%Y/%m/%d %H:%M:%S", "%Y-%m-%d %H:%M", "%Y/%m/%d %H:%M"};
    for (const char* fmt : formats) {
        platform::OleDateTime date;
        if (date.ParseDateTime(t, fmt))
            return date.m_dt;
    }
    return -1.0;
}

void InitSetAdd::SaveToIni(const std::string& path) const {
    kAdd.WriteFloat("UpPegLength", m_fUpPegLength, path);
    kAdd.WriteFloat("PegModulus", m_fPegModulus, path);
    kAdd.WriteFloat("PegDen", m_fPegDen, path);
    kAdd.WriteFloat("Res", m_fRes, path);
    kAdd.WriteFloat("AddWeight", m_fAddWeight, path);
    kAdd.WriteFloat("MidPegLen", m_fMidPegLen, path);
}

// The defaults appear twice, as text for a missing key and as a number for a stored value that is
// zero or negative. Both have to be changed together. For example a stored "Res" of 0 becomes 0.8.
void InitSetAdd::LoadFromIni(const std::string& path) {
    m_fUpPegLength = kAdd.ReadFloat("UpPegLength", "10", path);
    m_fPegModulus = kAdd.ReadFloat("PegModulus", "30", path);
    m_fPegDen = kAdd.ReadFloat("PegDen", "2500", path);
    m_fRes = kAdd.ReadFloat("Res", "0.8", path);
    m_fAddWeight = kAdd.ReadFloat("AddWeight", "0", path);
    m_fMidPegLen = kAdd.ReadFloat("MidPegLen", "0", path);
    // The last two values, m_fAddWeight and m_fMidPegLen, have no such check, since 0 is their own
    // default.
    if (m_fUpPegLength <= 0.0001f)
        m_fUpPegLength = 10.0f;
    if (m_fPegModulus <= 0.0001f)
        m_fPegModulus = 30.0f;
    if (m_fPegDen <= 0.0001f)
        m_fPegDen = 2500.0f;
    if (m_fRes <= 0.0001f)
        m_fRes = 0.8f;
}

// Writes a fixed eight decimals, so 0.5 is stored as 0.50000000 and anything finer is rounded
// away.
void CSensorSet::SaveToIni(const std::string& path) const {
    WriteText(kSensor, "m_paraData1", platform::text::Format("%.8f", double(m_paraData1)), path);
}

void CSensorSet::LoadFromIni(const std::string& path) {
    // A key that is missing keeps the value the table holds: the file stores only the
    // parameter, so the calibration points come from the constructor.
    static constexpr const char* kMissing = "\x01missing";
    // Asks for the key with a marker as default. The marker begins with a control character, so
    // that it does not collide with an ordinary stored value, and getting it back means the key is
    // absent and `value` stays untouched.
    auto read = [&](const std::string& key, float& value) {
        const std::string text = ReadText(kSensor, key.c_str(), kMissing, path);
        if (text == kMissing)
            return;
        StrToFloat(text, value);
    };
    // The key is built from the two zero-based indexes: gauge 1, point 2 is "weiyi12" here and
    // "pinlv12" below. The keys stay distinct only while both indexes have one digit, since 1 with
    // 12 and 11 with 2 would both give "weiyi112".
    for (int g = 0; g < kGauges; ++g)
        for (int k = 0; k < kPoints; ++k)
            read(platform::text::Format("weiyi%d%d", g, k), m_fDisplacement[g][k]);
    for (int g = 0; g < kGauges; ++g)
        for (int k = 0; k < kPoints; ++k)
            read(platform::text::Format("pinlv%d%d", g, k), m_fFrequency[g][k]);
    read("m_paraData1", m_paraData1);
}
