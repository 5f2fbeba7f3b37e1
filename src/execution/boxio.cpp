/*
 * Carries frames between the box commands and the node network, with retries, and reads
 * hexadecimal texts. IOSend strips the framing from a packed frame, drains the receiving side and
 * passes the body to NetSend, while IORecv polls NetRecv for the answer. In both, result 1 means
 * try again after a pause, and any other result goes straight to the caller.
 */
#include "execution/boxio.h"

#include "execution/boxframe.h"
#include "execution/nodenet.h"
#include "platform/core/clock.h"
#include "platform/core/messagebox.h"
#include "setup/setupui.h"
#include "shell/qel_vzivapp.h"

#include <QDebug>

namespace boxio {
Hooks& GetHooks() {
    static Hooks hooks;
    return hooks;
}

// IOSend and IORecv do not take this lock themselves, so a caller that needs a command and its
// answer kept together holds one across both calls. With no lock object, nothing is locked, and
// m_bLocked keeps the destructor from unlocking what was never taken.
NodeIOLock::NodeIOLock() {
    if (g_csNodeIO) {
        g_csNodeIO->lock();
        m_bLocked = true;
    }
}

NodeIOLock::~NodeIOLock() {
    if (m_bLocked && g_csNodeIO)
        g_csNodeIO->unlock();
}
} // namespace boxio

int IORecv(uint8_t* buffer, int& count, int drain) {
    if (drain) {
        int all = -1;
        return NetRecv(buffer, all);
    }
    uint8_t result = 1;
    // This makes kRecvRetries + 2 attempts with a pause between them but none after the last. The
    // capacity is set anew each time because count is also passed to NetRecv as an argument.
    for (int i = 0; i <= boxio::kRecvRetries + 1; ++i) {
        count = boxframe::kMaxFrame; // every receive buffer of the transactions holds this much
        result = NetRecv(buffer, count);
        if (result != 1)
            return result;
        if (i <= boxio::kRecvRetries)
            platform::CurrentClock().SleepMs(boxio::kWaitShort);
    }
    return result;
}

int IOSend(const uint8_t* frame, int length, int mode) {
    const uint8_t* body = nullptr;
    int bodyLength = 0;
    // Mode 0 passes function, address and parameter of a short frame. Mode 1 starts at the
    // function byte of a long frame and drops six framing bytes, so a 13-byte frame gives 7.
    if (mode == 0) {
        body = frame + 1;
        bodyLength = 3;
    } else if (mode == 1) {
        body = frame + 4;
        bodyLength = length - 6;
    } else {
        const bool en = setupui::IsEnglish();
        platform::ShowMessageBox(en ? "There is an error in IOSend" : "IOSend中有错误",
                                 en ? "Warning" : "警告", MB_ICONSTOP);
        return 2;
    }
    uint8_t none[1];
    int unused = 0;
    // The drain has to come before the send; afterwards it could swallow the answer to this very
    // frame.
    IORecv(none, unused, 1);
    uint8_t result = NetSend(body, bodyLength, mode);
    for (int i = 0; result == 1 && i < boxio::kSendBusyRetries; ++i) {
        platform::CurrentClock().SleepMs(boxio::kSendBusyWait);
        result = NetSend(body, bodyLength, mode);
    }
    return result;
}

bool ParseHexText(const QString& text, int& value) {
    if (text.size() % 2 != 0)
        platform::ShowMessageBox("cs cuowu ", "", MB_OK);
    unsigned v = 0;
    for (QChar ch : text) {
        const ushort c = ch.unicode();
        int digit;
        if (c >= 'A' && c <= 'Z')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'z')
            digit = c - 'a' + 10;
        else
            digit = int(c) - '0';
        // "1F" gives 1 * 16 + 15 = 31. The unsigned sum wraps without undefined behaviour, so
        // beyond eight digits only the last eight count.
        v = v * 16u + unsigned(digit);
    }
    value = int(v);
    return true;
}

bool IsHexText(const QString& text, int maxDigits) {
    if (text.isEmpty() || text.size() > maxDigits)
        return false;
    for (QChar ch : text) {
        const ushort c = ch.unicode();
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}
