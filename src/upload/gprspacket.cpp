// The packet builders of the document and the reply status.
#include "upload/gprspacket.h"

#include "document/qel_vzivdoc.h"
#include "platform/core/oledate.h"
#include "platform/core/text.h"
#include "shell/qel_vzivapp.h"
#include "upload/gprshooks.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace gprs {

// One object for the whole program, created at the first call and handed out by reference, so
// callers assign their hooks directly into it. Access is not locked here; hooks have to be in
// place before another thread uses them.
Hooks& GetHooks() {
    static Hooks hooks;
    return hooks;
}

// Overflow of the sum would do no harm, as only the low 8 bits count: 200 + 100 = 300 gives 44.
uint8_t CalcCheckSum(const uint8_t* data, std::size_t n) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += data[i];
    return static_cast<uint8_t>(sum & 0xFF);
}

bool PutTextField(uint8_t* dst, std::size_t width, const std::string& text) {
    // Blanks first, so a short text is padded and a cut one leaves no stale bytes. With width 10
    // and nine ASCII letters before a two-byte character, that character is dropped and the last
    // byte stays blank.
    std::memset(dst, ' ', width);
    std::size_t used = 0;
    std::size_t i = 0;
    while (i < text.size() && used < width) {
        // One UTF-8 character.
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte tells the length of the character. A byte that is no valid lead counts as
        // one byte and is left to the conversion below to judge.
        std::size_t len = lead < 0x80           ? 1
                          : (lead >> 5) == 0x6  ? 2
                          : (lead >> 4) == 0xE  ? 3
                          : (lead >> 3) == 0x1E ? 4
                                                : 1;
        // The text ends in the middle of a character.
        if (i + len > text.size())
            return false;
        // Converting one character at a time lets the cut fall between characters. Once the field
        // is full the loop ends, so characters further on are not converted and cannot make the
        // call fail.
        const auto gbk = platform::text::Utf8ToGbkExact(std::string_view(text).substr(i, len));
        if (!gbk || gbk->empty())
            return false;
        if (used + gbk->size() > width)
            break;
        std::memcpy(dst + used, gbk->data(), gbk->size());
        used += gbk->size();
        i += len;
    }
    return true;
}

// The form with a date is tried first and its date is ignored. 06:00:00 gives 21600 / 86400 =
// 0.25. On failure `fraction` is not touched, so the caller's initial value stands.
bool TimeOfDayFraction(const std::string& text, double& fraction) {
    int h = 0, m = 0, s = 0;
    platform::OleDateTime full;
    if (full.ParseDateTime(text)) {
        h = full.GetHour();
        m = full.GetMinute();
        s = full.GetSecond();
    } else {
        platform::OleDateTime t;
        if (!t.ParseDateTime(text, "%H:%M:%S"))
            return false;
        h = t.GetHour();
        m = t.GetMinute();
        s = t.GetSecond();
    }
    fraction = (h * 3600.0 + m * 60.0 + s) / 86400.0;
    return true;
}

// Reads up to byte 20 without knowing the length, so the caller must supply at least 21 bytes.
// Letters count in either case. "SOK" gives 13, "E07" gives 7, "E10" gives 10, "E66" gives 11 and
// "E00" gives 12; another code such as "E11" gives 14.
int ParseReply(const uint8_t* r) {
    const char a = static_cast<char>(r[18]), b = static_cast<char>(r[19]), c = static_cast<char>(r[20]);
    if ((a == 'S' || a == 's') && (b == 'O' || b == 'o') && (c == 'K' || c == 'k'))
        return kAccepted;
    if (a != 'E' && a != 'e')
        return kUnknownReply;
    if (b == '0' && c >= '1' && c <= '9')
        return c - '0';
    if (b == '1' && c == '0')
        return 10;
    if (b == '6' && c == '6')
        return 11;
    if (b == '0' && c == '0')
        return 12;
    return kUnknownReply;
}

} // namespace gprs

namespace {

// Shifting makes the byte order independent of the machine: 1516 is 0x05EC and goes out as EC 05
// 00 00.
void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Copies the bit pattern of the float instead of converting its value; this relies on a 4-byte
// float.
void PutF32(uint8_t* p, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    PutU32(p, v);
}

void PutF64(uint8_t* p, double d) {
    uint64_t v;
    std::memcpy(&v, &d, 8);
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Magic, both lengths, code, kind and test type: bytes 0..15 of every head.
void PutLead(uint8_t* b, uint32_t nTotal, uint8_t nKind, const char* code, int nExpType) {
    std::memcpy(b, "QEL", 3);
    // The total covers the whole packet, including the closing 'F' and checksum, and must equal
    // what Finish returns in the end.
    PutU32(b + 3, nTotal);
    PutU32(b + 7, nTotal);
    // Exactly three bytes are taken, without a terminating zero, so `code` must have at least
    // three.
    std::memcpy(b + 11, code, 3);
    b[14] = nKind;
    // The type is sent one higher than it is stored: 0 goes out as 1.
    b[15] = static_cast<uint8_t>(nExpType + 1);
}

// 'F' and the checksum after `n` bytes; the packet's length.
int Finish(uint8_t* b, int n) {
    // The 'F' is written first because the sum includes it. For an end packet n is 112: 'F' lands
    // at 112, the sum at 113, and the length is 114.
    b[n] = 'F';
    b[n + 1] = gprs::CalcCheckSum(b, static_cast<std::size_t>(n + 1));
    return n + 2;
}

double Now() {
    return platform::OleDateTime::GetCurrentTime().m_dt;
}

} // namespace

int CQEL_VZIVDoc::PackGprsHead(uint8_t* b, uint32_t nTotal, uint8_t nKind, const char* code,
                               const std::string& strEquipmentNo, const std::string& strUserName) const {
    // The fields adjoin without gaps and end at 96 + 16 = 112, the head size, so changing one
    // width moves all that follow. If a text cannot be converted the result is -1 and the buffer
    // is left partly written.
    PutLead(b, nTotal, nKind, code, m_InitSetDlg.m_nExpType);
    if (!gprs::PutTextField(b + 16, 10, m_InitSetDlg.m_strDeviceId) ||
        !gprs::PutTextField(b + 26, 20, strEquipmentNo) || !gprs::PutTextField(b + 46, 10, strUserName) ||
        !gprs::PutTextField(b + 56, 40, m_InitSetDlg.m_strProjectName) ||
        !gprs::PutTextField(b + 96, 16, m_InitSetDlg.m_strPileNo))
        return -1;
    return gprs::kHeadSize;
}

int CQEL_VZIVDoc::PackGprsLogHead(uint8_t* b, uint32_t nTotal, uint8_t nKind, const char* code,
                                  const std::string& strEquipmentNo, const std::string& strUserName) const {
    PutLead(b, nTotal, nKind, code, m_InitSetDlg.m_nExpType);
    if (!gprs::PutTextField(b + 16, 10, m_InitSetDlg.m_strDeviceId) ||
        !gprs::PutTextField(b + 26, 20, strEquipmentNo))
        return -1;
    // The eight bytes of the date, 46 to 53, push the later fields back by 8 compared with the
    // common head: the user name moves from 46 to 54, and the head ends at 104 + 16 = 120.
    PutF64(b + 46, Now());
    if (!gprs::PutTextField(b + 54, 10, strUserName) ||
        !gprs::PutTextField(b + 64, 40, m_InitSetDlg.m_strProjectName) ||
        !gprs::PutTextField(b + 104, 16, m_InitSetDlg.m_strPileNo))
        return -1;
    return gprs::kLogHeadSize;
}

int CQEL_VZIVDoc::PackGprsStartHead(uint8_t* b, uint32_t nTotal, uint8_t nKind, const char* code,
                                    const std::string& strEquipmentNo, const std::string& strUserName,
                                    const std::string& strPersonnel, const std::string& strModel,
                                    const std::string& strTestCompany,
                                    const std::string& strSiteAddress) const {
    // This head has its own order, with the model ahead of the device id, so offsets of the other
    // heads do not apply here. Its last number starts at 276 and ends the head at 280.
    PutLead(b, nTotal, nKind, code, m_InitSetDlg.m_nExpType);
    if (!gprs::PutTextField(b + 16, 16, strModel) ||
        !gprs::PutTextField(b + 32, 10, m_InitSetDlg.m_strDeviceId) ||
        !gprs::PutTextField(b + 42, 20, strEquipmentNo))
        return -1;
    PutF64(b + 62, Now());
    if (!gprs::PutTextField(b + 70, 10, strUserName) || !gprs::PutTextField(b + 80, 40, strTestCompany) ||
        !gprs::PutTextField(b + 120, 40, m_InitSetDlg.m_strProjectName) ||
        !gprs::PutTextField(b + 160, 60, strSiteAddress) || !gprs::PutTextField(b + 220, 20, strPersonnel))
        return -1;
    // Narrowed from the members to four-byte floats, about seven significant digits.
    PutF32(b + 240, static_cast<float>(m_dLongitude));
    PutF32(b + 244, static_cast<float>(m_dLatitude));
    if (!gprs::PutTextField(b + 248, 16, m_InitSetDlg.m_strPileNo))
        return -1;
    PutF32(b + 264, m_InitSetDlg.m_fPegLength);
    PutF32(b + 268, m_InitSetDlg.m_fPegPathway);
    PutF32(b + 272, m_InitSetDlg.m_fBoardArea);
    PutF32(b + 276, m_DataSetDlg.m_fMaxLoad);
    return gprs::kStartHeadSize;
}

int CQEL_VZIVDoc::PackGprsStart(uint8_t* b, const std::string& strUserName, const char* code,
                                const std::string& strEquipmentNo) {
    // Must run before the strings are copied below, since it may rewrite them. It is called
    // without this function holding the record's lock.
    if (auto& fill = gprs::GetHooks().fillTestInfo)
        fill(*this);
    if (PackGprsStartHead(b, gprs::kStartSize, gprs::kStart, code, strEquipmentNo, strUserName,
                          m_GPRSRegister.m_strPersonnel, m_GPRSRegister.m_strModel,
                          m_InitSetDlg.m_strTestCompany, m_GPRSRegister.m_strSiteAddress) < 0)
        return -1;
    int n = gprs::kStartHeadSize;
    b[n++] = 'D';
    // The length counts the lines and their separators only, not 'D' or 'E': 15 * 80 + 14 * 2 =
    // 1228. The packet then adds up to 280 + 1 + 4 + 1228 + 1 + 2 = 1516.
    PutU32(b + n, gprs::kInfoBlockLength);
    n += 4;
    std::array<std::string, 15> info;
    {
        // Copied under the lock, so the conversions below run without holding it.
        auto lock = m_TestData.Lock();
        info = m_TestData.m_strInfo;
    }
    for (int i = 0; i < 15; ++i) {
        // The information lines are narrow texts: a character GBK cannot hold becomes '?'.
        const std::string gbk = platform::text::Utf8ToGbk(info[i]);
        // A line longer than 80 bytes is cut and a shorter one keeps the blanks, so every line has
        // the same width and the block length stays constant.
        const std::size_t len = platform::text::GbkPrefixLength(gbk, gprs::kInfoLineBytes);
        std::memset(b + n, ' ', gprs::kInfoLineBytes);
        std::memcpy(b + n, gbk.data(), len);
        n += gprs::kInfoLineBytes;
        if (i < 14) {
            b[n++] = '\r';
            b[n++] = '\n';
        }
    }
    b[n++] = 'E';
    return Finish(b, n);
}

int CQEL_VZIVDoc::PackGprsReading(int nRow, uint8_t nRowType, uint8_t* b, const std::string& strUserName,
                                  const char* code, const std::string& strEquipmentNo) const {
    Data_Struct row;
    {
        // The row is copied under the lock, so the packet is built from one consistent state even
        // if the record changes meanwhile. A row that does not exist gives -1.
        auto lock = m_TestData.Lock();
        if (nRow < 0 || nRow >= static_cast<int>(m_TestData.m_vData.size()))
            return -1;
        row = m_TestData.m_vData[static_cast<std::size_t>(nRow)];
    }
    if (PackGprsHead(b, gprs::kReadingSize, gprs::kReading, code, strEquipmentNo, strUserName) < 0)
        return -1;
    int n = gprs::kHeadSize;
    b[n++] = nRowType;
    PutF32(b + n, row.m_fControlLoad);
    double fraction = 0.0;
    gprs::TimeOfDayFraction(row.m_strTime, fraction); // an unreadable time goes as midnight
    PutF32(b + n + 4, static_cast<float>(fraction));
    PutF32(b + n + 8, row.m_fLoad);
    n += 12;
    // All sixteen channels are sent, and one that is off carries NO_READING, so each channel keeps
    // its place. The total is 112 + 1 + 12 + 64 + 2 = 191.
    for (int k = 0; k < 16; ++k, n += 4)
        PutF32(b + n, m_bChannelOn[k] ? row.m_fDisp[k] : NO_READING);
    return Finish(b, n);
}

int CQEL_VZIVDoc::PackGprsLog(int nLog, uint8_t* b, const std::string& strUserName, const char* code,
                              const std::string& strEquipmentNo) const {
    Log_Struct entry;
    {
        // As with a reading, the entry is copied under its lock and an index out of range gives
        // -1.
        auto lock = m_SavedData.Lock();
        if (nLog < 0 || nLog >= static_cast<int>(m_SavedData.m_vLog.size()))
            return -1;
        entry = m_SavedData.m_vLog[static_cast<std::size_t>(nLog)];
    }
    if (PackGprsLogHead(b, gprs::kLogSize, gprs::kLog, code, strEquipmentNo, strUserName) < 0)
        return -1;
    int n = gprs::kLogHeadSize;
    b[n++] = 0xFF;
    std::memset(b + n, ' ', 30);
    // Takes at most 30 bytes and needs no terminator within them. The bytes go out as stored,
    // without the conversion that the head's texts get. The packet adds up to 120 + 1 + 30 + 12 +
    // 2 = 165.
    const std::size_t len = strnlen(entry.m_szText, 30);
    std::memcpy(b + n, entry.m_szText, len);
    n += 30;
    PutF32(b + n, entry.m_fOld);
    // Noon gives 0.5; an invalid time is sent as 0, the same value as midnight.
    const double fraction =
        entry.m_Time.IsValid()
            ? (entry.m_Time.GetHour() * 3600.0 + entry.m_Time.GetMinute() * 60.0 + entry.m_Time.GetSecond()) /
                  86400.0
            : 0.0;
    PutF32(b + n + 4, static_cast<float>(fraction));
    PutF32(b + n + 8, entry.m_fNew);
    n += 12;
    return Finish(b, n);
}

// A nonzero bEnd makes an end packet, zero a registration packet. Both are just the head and the
// two closing bytes, and differ only in the kind byte and thus the checksum.
int CQEL_VZIVDoc::PackGprsEnd(int bEnd, uint8_t* b, const std::string& strUserName, const char* code,
                              const std::string& strEquipmentNo) const {
    if (PackGprsHead(b, gprs::kEndSize, bEnd ? gprs::kEnd : gprs::kRegister, code, strEquipmentNo,
                     strUserName) < 0)
        return -1;
    return Finish(b, gprs::kHeadSize);
}

// The length is ignored; SendGprsPacket calls this only after ReadReply has delivered all 28
// bytes.
int CQEL_VZIVApp::ParseGprsReply(const uint8_t* reply, int /*nLength*/) {
    return gprs::ParseReply(reply);
}
