// One packet exchange with the supervision server, and which packet a document has due.
#include "document/qel_vzivdoc.h"
#include "platform/core/clock.h"
#include "shell/qel_vzivapp.h"
#include "upload/gprscomm.h"
#include "upload/gprshooks.h"
#include "upload/gprspacket.h"

#include <algorithm>
#include <mutex>

namespace {
constexpr int kChunk = 1024;
constexpr int kChunkPauseMs = 100;
constexpr int kBeforeReadMs = 2000;
constexpr int kAfterAttemptMs = 2000;
constexpr int kAttempts = 3;

std::recursive_mutex& ExchangeLock() {
    static std::recursive_mutex fallback; // before start-up made the program's lock (tests)
    return g_csGprs ? *g_csGprs : fallback;
}

int RowCount(const CQEL_VZIVDoc* pDoc) {
    auto lock = pDoc->m_TestData.Lock();
    return static_cast<int>(pDoc->m_TestData.m_vData.size());
}

int LogCount(const CQEL_VZIVDoc* pDoc) {
    auto lock = pDoc->m_SavedData.Lock();
    return static_cast<int>(pDoc->m_SavedData.m_vLog.size());
}

std::string RowTime(const CQEL_VZIVDoc* pDoc, int nRow) {
    auto lock = pDoc->m_TestData.Lock();
    const auto& rows = pDoc->m_TestData.m_vData;
    return nRow >= 0 && nRow < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(nRow)].m_strTime
                                                             : std::string();
}
} // namespace

namespace gprs {

int NextCompletedRow(const CQEL_VZIVDoc* pDoc, int nLimit) {
    int row = std::max(pDoc->m_nGprsRow, 0);
    auto& flag = GetHooks().scheduledRow;
    while (row < nLimit && flag && flag(*pDoc, row) == 0)
        ++row;
    return row;
}

} // namespace gprs

int CQEL_VZIVApp::SendGprsPacket(const uint8_t* packet, int nLength, bool bReply) {
    std::lock_guard lock(ExchangeLock());
    platform::Clock& clock = platform::CurrentClock();
    CGPRSComm* comm = m_GprsComm.get();
    uint8_t reply[gprs::kReplySize + 1] = {};
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // A late reply to an earlier packet must not be taken for this packet's reply.
        if (comm)
            comm->DiscardInput();
        for (int at = 0; at < nLength; at += kChunk) {
            if (comm)
                comm->Write(packet + at, std::min(kChunk, nLength - at));
            clock.SleepMs(kChunkPauseMs);
        }
        if (!bReply)
            return gprs::kAccepted;
        clock.SleepMs(kBeforeReadMs);
        if (comm && comm->ReadReply(reply, 1) == gprs::kReplySize)
            return ParseGprsReply(reply, gprs::kReplySize);
        clock.SleepMs(kAfterAttemptMs);
    }
    return gprs::kNoReply;
}

int CQEL_VZIVApp::GetGprsPacketKind(const CQEL_VZIVDoc* pDoc) const {
    if (pDoc->m_bGprsRegistered != 1 || pDoc->m_bGprsUpload == 0)
        return 0;
    const int rows = RowCount(pDoc);
    if (pDoc->m_bTestEnded == 1) {
        // The readings and log entries still unsent go first; the end packet closes the test.
        // A test that ended before its start packet was accepted still has its readings to
        // send, so its start packet comes first.
        if (pDoc->m_nGprsRow == -1 && pDoc->m_bLiveTest && !pDoc->m_bAnalysisDoc && pDoc->m_bStartConfirmed &&
            pDoc->m_bTestStarted && rows > 0)
            return 1;
        if (pDoc->m_nGprsRow >= 0 && gprs::NextCompletedRow(pDoc, rows) < rows)
            return 3;
        if (pDoc->m_nGprsRow >= 0 && pDoc->m_bLiveTest && pDoc->m_nGprsLog < LogCount(pDoc))
            return 0;
        return pDoc->m_bGprsEndSent ? 0 : 4;
    }
    if (pDoc->m_bAnalysisDoc || !pDoc->m_bStartConfirmed || !pDoc->m_bTestStarted || rows == 0)
        return 0;
    if (pDoc->m_nGprsRow == -1)
        return 1;
    const int newest = rows - 1;
    const int next = gprs::NextCompletedRow(pDoc, newest);
    if (next < newest)
        return 3;
    if (next == newest)
        return RowTime(pDoc, newest) != pDoc->m_strGprsRowTime ? 2 : 0;
    return 0;
}

bool CQEL_VZIVApp::HasGprsLogToSend(const CQEL_VZIVDoc* pDoc) const {
    if (pDoc->m_bGprsRegistered != 1 || pDoc->m_bGprsUpload == 0 || pDoc->m_nGprsRow < 0 ||
        !pDoc->m_bLiveTest)
        return false;
    if (pDoc->m_nGprsLog >= LogCount(pDoc))
        return false;
    // After the end, the remaining readings go before the remaining log entries.
    return !pDoc->m_bTestEnded || gprs::NextCompletedRow(pDoc, RowCount(pDoc)) >= RowCount(pDoc);
}
