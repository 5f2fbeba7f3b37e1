#pragma once
// The program's command line: a file to open, or the report mode "report" / "projectreport"
// followed by a list file and an output folder. Switches begin with "/" or "-"; a parameter
// that begins with "/" but holds a further "/" is a path, not a switch.
#include <QString>
#include <QStringList>
#include <string>

class CQELCommandLineInfo {
public:
    enum ShellCommand { FileNew = 0, FileOpen = 1, FileNothing = 5 };

    // Parses every argument (without the program name) in order.
    void Parse(const QStringList& args);

    void ParseParam(const QString& strParam, bool bFlag, bool bLast);
    void ParseParamFlag(const QString& strFlag);
    void ParseParamNotFlag(const QString& strParam);
    void ParseLast(bool bLast);
    // The report mode was asked for with both its parameters.
    bool IsReportMode() const;

    int m_nShellCommand = FileNew;
    QString m_strFileName;
    bool m_bShowSplash = true;
    int m_nReportMode = -2; // 7 "report", 8 "projectreport"
    std::string m_strOutputDir;
    std::string m_strListFile;
};
