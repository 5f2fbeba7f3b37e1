#pragma once
// The program as it stands before a report is exported from its menu: a program folder of its
// own with the shipped word template, the Chinese desktop, the exports installed, and every
// report the program would hand to the desktop noted in m_opened instead.
// QEL_REPORT_KEEP=<folder> keeps a copy of every report written, to look at by hand.
#include "programsetup.h"

#include "document/qel_vzivdoc.h"
#include "graph/graph.h"
#include "report/officeexcel.h"
#include "report/outputtoword.h"
#include "shell/langfile.h"
#include "shell/mainframe.h"
#include "shell/qel_vzivapp.h"
#include "view/qel_vzivview.h"
#include "view/reportadapter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

class ReportExportFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        testsetup::UseOwnFolders(m_dir.path());
        m_oldTmp = qgetenv("TMPDIR");
        QDir().mkpath(m_dir.path() + "/tmp");
        qputenv("TMPDIR", (m_dir.path() + "/tmp").toUtf8());
        testsetup::UseChineseDesktop();
        theApp.m_bInteractive = 1;
        ASSERT_TRUE(theApp.InitInstance({}));
        // What the program installs at start-up for the exports.
        view::InstallIntoProgram();
        view::InstallReportAdapter();
        InstallWordReport();
        auto& report = CQEL_VZIVApp::GetReportHooks();
        report.outputToWord = [](CQEL_VZIVDoc& doc, const std::string& path) { return doc.OutputToWord(path); };
        report.outputToExcel = [](CQEL_VZIVDoc& doc) { return doc.OutputToExcel(); };
        GetWordReportHooks().openDocument = [this](const std::string& p) {
            Opened(p);
            return true;
        };
        GetExcelReportHooks().openFile = [this](const std::string& p) {
            Opened(p);
            return true;
        };
        // The shipped template beside the program.
        QFile::copy(QStringLiteral(QEL_BINARY_DIR "/src/app/竖向静载模板.docx"),
                    m_dir.path() + "/home/竖向静载模板.docx");
    }
    void TearDown() override {
        GetWordReportHooks() = {};
        GetExcelReportHooks() = {};
        CQEL_VZIVApp::GetReportHooks() = {};
        graphapp::GetHooks().reportView = {};
        graphapp::GetHooks().reportDoc = {};
        graphapp::GetHooks().screenMetrics = {};
        theApp.m_bInteractive = 1;
        theApp.ExitInstance();
        testsetup::LeaveDesktop();
        if (m_oldTmp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_oldTmp);
    }
    void Opened(const std::string& path) {
        m_opened.push_back(path);
        if (const QByteArray keep = qgetenv("QEL_REPORT_KEEP"); !keep.isEmpty())
            QFile::copy(QString::fromStdString(path),
                        QString::fromUtf8(keep) + "/" + QFileInfo(QString::fromStdString(path)).fileName());
    }
    PrintInfo_Struct& Settings() { return theApp.GetMainFrame()->m_PrintSetDlg.m_PrintInfo; }

    QTemporaryDir m_dir;
    QByteArray m_oldTmp;
    std::vector<std::string> m_opened;
};
