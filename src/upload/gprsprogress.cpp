/*
 * Keeps the upload state of a test in a small INI-style text file and reads it back. Saving writes
 * the positions and the registration values together; each of the two recall functions reads its
 * own section and first compares the stored first-row time with the document's. Both gather and
 * check everything in local variables, so a refused file leaves the document as it was. The values
 * for the next new test go separately into Config.ini.
 */
#include "upload/gprsprogress.h"

#include "document/fileorg.h"
#include "document/qel_vzivdoc.h"
#include "platform/core/paths.h"
#include "platform/core/profile.h"
#include "platform/core/replacefile.h"
#include "platform/core/text.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace gprs {

namespace {
constexpr const char* kSection = "GprsUpload";
constexpr const char* kRegisterSection = "GprsRegister";
// The order is shared with RegisterValue and with the array in RememberLastRegistration: index k
// pairs key and value, so a change here must be made in all three.
const char* const kRegisterKeys[] = {"EquipmentNo", "UserName", "Personnel", "SiteAddress", "Model"};

// Returns a pointer into reg so that the caller can assign through it; k must lie in 0..4, as it
// is not checked.
std::string* RegisterValue(CGPRSREGISTER& reg, int k) {
    std::string* const values[] = {&reg.m_strEquipmentNo, &reg.m_strUserName, &reg.m_strPersonnel,
                                   &reg.m_strSiteAddress, &reg.m_strModel};
    return values[k];
}

// A row outside the record gives an empty time instead of a fault, which the callers use for "no
// such row". The caller holds the lock of the test data, since rows is a reference to it.
std::string RowTimeAt(const RowVector& rows, int row) {
    return row >= 0 && row < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(row)].m_strTime
                                                           : std::string();
}
} // namespace

std::string ProgressPath(const std::string& strPileNo) {
    // The last four characters are cut before the new extension is added, so the autosave path
    // must end in a dot and three letters.
    std::string path = CFileORG::AutosavePath(strPileNo);
    return path.substr(0, path.size() - 4) + ".gprs";
}

bool RememberProgress(const CQEL_VZIVDoc& doc) {
    std::string firstRow, rowTime;
    {
        // The two times are copied under the lock, so that the file is written later without
        // holding it.
        auto lock = doc.m_TestData.Lock();
        const RowVector& rows = doc.m_TestData.m_vData;
        firstRow = RowTimeAt(rows, 0);
        // m_nGprsRow is the next row to send, so the newest acknowledged one lies just before it:
        // position 5 stores the time of row 4. At 0 or below the time is empty.
        rowTime = RowTimeAt(rows, doc.m_nGprsRow - 1);
    }
    const std::string text = std::string("[") + kSection + "]\r\n" + "FirstRow=" + firstRow + "\r\n" +
                             "Row=" + std::to_string(doc.m_nGprsRow) + "\r\n" + "RowTime=" + rowTime +
                             "\r\n" + "SentTime=" + doc.m_strGprsRowTime + "\r\n" +
                             "Log=" + std::to_string(doc.m_nGprsLog) + "\r\n" +
                             "End=" + std::to_string(int(doc.m_bGprsEndSent)) + "\r\n";
    // The values the test was registered with, which a continued test registers with again.
    const CGPRSREGISTER& reg = doc.m_GPRSRegister;
    const std::string registration =
        std::string("[") + kRegisterSection + "]\r\n" + "EquipmentNo=" + reg.m_strEquipmentNo + "\r\n" +
        "UserName=" + reg.m_strUserName + "\r\n" + "Personnel=" + reg.m_strPersonnel + "\r\n" +
        "SiteAddress=" + reg.m_strSiteAddress + "\r\n" + "Model=" + reg.m_strModel + "\r\n";
    const std::string path = ProgressPath(doc.m_InitSetDlg.m_strPileNo);
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
    // Both sections go out in one write, so positions and registration values in the file come
    // from the same save.
    return platform::files::WriteFileReplacing(path, platform::text::Utf8ToGbk(text + registration));
}

bool RecallProgress(CQEL_VZIVDoc& doc) {
    const std::string path = ProgressPath(doc.m_InitSetDlg.m_strPileNo);
    if (!QFileInfo::exists(QString::fromStdString(path)))
        return false;
    // A missing Row reads as -1 and is refused below, like a stored negative position.
    const int row = platform::GetPrivateProfileInt(kSection, "Row", -1, path);
    const int log = platform::GetPrivateProfileInt(kSection, "Log", 0, path);
    const std::string firstRow = platform::GetPrivateProfileString(kSection, "FirstRow", "", path);
    const std::string rowTime = platform::GetPrivateProfileString(kSection, "RowTime", "", path);
    // An empty first-row time must be refused here, because it would equal the empty time
    // RowTimeAt gives for a document without rows.
    if (row < 0 || log < 0 || firstRow.empty())
        return false;
    {
        // With Row=5 the record needs at least five rows and row 4 must carry the stored time;
        // with Row=0 the first row's time alone decides.
        auto lock = doc.m_TestData.Lock();
        const RowVector& rows = doc.m_TestData.m_vData;
        // Another test of the same number, or positions the record does not reach.
        if (RowTimeAt(rows, 0) != firstRow || row > static_cast<int>(rows.size()) ||
            (row > 0 && RowTimeAt(rows, row - 1) != rowTime))
            return false;
    }
    int logCount = 0;
    {
        auto lock = doc.m_SavedData.Lock();
        logCount = static_cast<int>(doc.m_SavedData.m_vLog.size());
    }
    doc.m_nGprsRow = row;
    // A log position past the end is cut back, not refused: 8 with six entries becomes 6, which
    // leaves no entry pending.
    doc.m_nGprsLog = std::min(log, logCount);
    doc.m_strGprsRowTime = platform::GetPrivateProfileString(kSection, "SentTime", "", path);
    doc.m_bGprsEndSent = platform::GetPrivateProfileInt(kSection, "End", 0, path) == 1 ? 1 : 0;
    return true;
}

// Checks the first row's time but not the positions, so the values can come back even where
// RecallProgress refuses the file.
bool RecallRegistration(CQEL_VZIVDoc& doc) {
    const std::string path = ProgressPath(doc.m_InitSetDlg.m_strPileNo);
    if (!QFileInfo::exists(QString::fromStdString(path)))
        return false;
    const std::string firstRow = platform::GetPrivateProfileString(kSection, "FirstRow", "", path);
    {
        auto lock = doc.m_TestData.Lock();
        if (firstRow.empty() || RowTimeAt(doc.m_TestData.m_vData, 0) != firstRow)
            return false; // another test of the same number
    }
    std::string values[5];
    for (int k = 0; k < 5; ++k)
        values[k] = platform::GetPrivateProfileString(kRegisterSection, kRegisterKeys[k], "", path);
    // Without an equipment number the registration section counts as absent, and nothing has been
    // assigned yet.
    if (values[0].empty())
        return false;
    for (int k = 0; k < 5; ++k)
        *RegisterValue(doc.m_GPRSRegister, k) = values[k];
    return true;
}

void RememberLastRegistration(const CQEL_VZIVDoc& doc) {
    const std::string ini = platform::paths::ProgramDir() + "Config.ini";
    const CGPRSREGISTER& reg = doc.m_GPRSRegister;
    // RegisterValue needs a register it may change, and the document is const here, hence a second
    // list in the same order.
    const std::string* const values[] = {&reg.m_strEquipmentNo, &reg.m_strUserName, &reg.m_strPersonnel,
                                         &reg.m_strSiteAddress, &reg.m_strModel};
    for (int k = 0; k < 5; ++k)
        platform::WritePrivateProfileString("GPRS", kRegisterKeys[k], *values[k], ini);
}

} // namespace gprs
