#pragma once
// Fixtures of the data-box tests: the library opened on simulated boxes under a simulated clock,
// and a scripted link that answers each write with given bytes after given delays.
#include "document/qel_vzivdoc.h"
#include "execution/boxio.h"
#include "execution/nodenet.h"
#include "execution/testalarm.h"
#include "platform/core/clock.h"
#include "shell/qel_vzivapp.h"
#include "simlink.h"

#include <QByteArray>
#include <QCoreApplication>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

inline std::vector<uint8_t> Hex(const char* text) {
    const QByteArray raw = QByteArray::fromHex(QByteArray(text).replace(' ', ""));
    return std::vector<uint8_t>(raw.begin(), raw.end());
}

// Answers per write: bytes that arrive `delayMs` after the write.
struct ScriptState {
    struct Answer {
        qint64 delayMs;
        std::vector<uint8_t> bytes;
    };
    std::deque<std::vector<Answer>> script;
    std::vector<std::vector<uint8_t>> written;
    std::vector<boxsim::Reply> inFlight;
    int writeResult = 0;
};

class ScriptLink : public NodeLink {
public:
    explicit ScriptLink(std::shared_ptr<ScriptState> s) : m_s(std::move(s)) {}
    bool Open() override { return true; }
    void Close() override {}
    void Purge() override {
        const qint64 now = platform::CurrentClock().TickMs();
        std::erase_if(m_s->inFlight, [&](const boxsim::Reply& r) { return r.dueMs <= now; });
    }
    int Write(const uint8_t* bytes, int count) override {
        if (m_s->writeResult != 0)
            return m_s->writeResult;
        m_s->written.emplace_back(bytes, bytes + count);
        const qint64 now = platform::CurrentClock().TickMs();
        if (!m_s->script.empty()) {
            for (const auto& a : m_s->script.front())
                m_s->inFlight.push_back({now + a.delayMs, a.bytes});
            m_s->script.pop_front();
        }
        std::stable_sort(m_s->inFlight.begin(), m_s->inFlight.end(),
                         [](const boxsim::Reply& a, const boxsim::Reply& b) { return a.dueMs < b.dueMs; });
        return 0;
    }
    void Poll(std::vector<uint8_t>& out) override {
        const qint64 now = platform::CurrentClock().TickMs();
        auto it = m_s->inFlight.begin();
        for (; it != m_s->inFlight.end() && it->dueMs <= now; ++it)
            out.insert(out.end(), it->bytes.begin(), it->bytes.end());
        m_s->inFlight.erase(m_s->inFlight.begin(), it);
    }

private:
    std::shared_ptr<ScriptState> m_s;
};

// Library open on simulated boxes (box 05 by default) under a simulated clock.
class BoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A test that installs the run control's hooks has them for itself only: a binding in
        // another test starts no test thread on its fixture's document.
        m_boxHooks = boxio::GetHooks();
        boxio::GetHooks() = {};
        clock = std::make_shared<platform::SimulatedClock>();
        platform::InstallClock(clock);
        if (!g_csNodeIO)
            g_csNodeIO = new std::recursive_mutex;
        std::fill(std::begin(theApp.m_bAlarmBusy), std::end(theApp.m_bAlarmBusy), 0);
        net = std::make_shared<boxsim::SimNetwork>();
        net->Add(0x05);
        boxsim::SimLink::Install(net);
        ASSERT_EQ(NetOpen("sim", 4800, 0, 8, 1), 0);
        doc.m_nNodeAddr = 5;
        testalarm::TakeSink();
    }
    void TearDown() override {
        NetClose(1);
        SetNodeLinkFactory(nullptr);
        platform::InstallClock(nullptr);
        QCoreApplication::processEvents();
        testalarm::TakeSink();
        boxio::GetHooks() = m_boxHooks;
    }
    // Reopens the library on a scripted link.
    std::shared_ptr<ScriptState> UseScript() {
        auto s = std::make_shared<ScriptState>();
        SetNodeLinkFactory([s](const QString&) { return std::make_unique<ScriptLink>(s); });
        NetOpen("script", 4800, 0, 8, 1);
        return s;
    }
    qint64 Elapsed() const { return clock->ElapsedMs(); }
    std::vector<testalarm::Posted> Posted() {
        QCoreApplication::processEvents();
        return testalarm::TakeSink();
    }
    boxsim::SimBox& Box(uint8_t addr = 5) { return *net->Find(addr); }

    std::shared_ptr<platform::SimulatedClock> clock;
    std::shared_ptr<boxsim::SimNetwork> net;
    CQEL_VZIVDoc doc;

private:
    boxio::Hooks m_boxHooks;
};
