#pragma once
// Every shell test runs with its own program folder and per-user config folder, the built-in
// texts and the default user level.
#include "programsetup.h"
#include "scripted.h"
#include "shell/langfile.h"
#include "shell/qel_vzivapp.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        testsetup::UseOwnFolders(m_dir.path());
        testsetup::UseChineseDesktop();
    }
    void TearDown() override {
        testsetup::LeaveDesktop();
        theApp.m_nLanguage = theApp.m_nInitLanguage = 0;
        theApp.m_nUserLevel = 0;
    }
    QString Home() const { return m_dir.path() + "/home/"; }
    // Writes a GBK file with CR LF line ends.
    void WriteFile(const QString& path, const std::string& utf8) const;

    QTemporaryDir m_dir;
};
