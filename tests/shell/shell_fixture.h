#pragma once
// Every shell test runs with its own program folder and per-user config folder, the built-in
// texts and the default user level.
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
        qputenv("QEL_VZIV_HOME", (m_dir.path() + "/home").toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_dir.path() + "/config").toUtf8());
        qputenv("XDG_DATA_HOME", (m_dir.path() + "/data").toUtf8());
        language::Reset();
        language::SetSystemLanguageIdForTesting(2052);
        theApp.m_nLanguage = theApp.m_nInitLanguage = 0;
        theApp.m_nUserLevel = 0;
    }
    void TearDown() override {
        language::Reset();
        language::SetSystemLanguageIdForTesting(-1);
        theApp.m_nLanguage = theApp.m_nInitLanguage = 0;
        theApp.m_nUserLevel = 0;
    }
    QString Home() const { return m_dir.path() + "/home/"; }
    // Writes a GBK file with CR LF line ends.
    void WriteFile(const QString& path, const std::string& utf8) const;

    QTemporaryDir m_dir;
};
