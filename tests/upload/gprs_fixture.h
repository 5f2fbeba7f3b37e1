#pragma once
// A simulated modem and supervision server on the program's GPRS port, on a simulated clock.
#include "gprssimmodem.h"
#include "gprssimserver.h"
#include "platform/core/clock.h"
#include "shell/qel_vzivapp.h"
#include "upload/gprscomm.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

struct GprsLinkFixture : ::testing::Test {
    std::shared_ptr<platform::SimulatedClock> clock;
    std::shared_ptr<gprssim::Server> server;
    std::shared_ptr<gprssim::Modem> modem;
    gprssim::InProcessLink* link = nullptr;
    // A program folder of the test's own: what the upload remembers beside the autosave files.
    QTemporaryDir home;
    QByteArray oldHome = qgetenv("QEL_VZIV_HOME");

    void SetUp() override {
        qputenv("QEL_VZIV_HOME", home.path().toUtf8());
        clock = std::make_shared<platform::SimulatedClock>(QDateTime(QDate(2024, 3, 7), QTime(8, 0, 0)));
        platform::InstallClock(clock);
        server = std::make_shared<gprssim::Server>();
        server->AddDevice("EQ-01");
        server->AddUser("user1");
        modem = std::make_shared<gprssim::Modem>(server);
        theApp.m_GprsComm = std::make_shared<CGPRSComm>();
        auto l = std::make_unique<gprssim::InProcessLink>(modem);
        link = l.get();
        theApp.m_GprsComm->Attach(std::move(l));
    }
    void TearDown() override {
        theApp.m_GprsComm.reset();
        platform::InstallClock(nullptr);
        if (oldHome.isEmpty())
            qunsetenv("QEL_VZIV_HOME");
        else
            qputenv("QEL_VZIV_HOME", oldHome);
    }
    qint64 Now() const { return clock->TickMs(); }
};
