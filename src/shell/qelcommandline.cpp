/*
 * Sorts the program's arguments into switches and parameters and leaves the result in public
 * fields. Parse passes each argument to ParseParam, which stores it and calls ParseLast, where
 * work is done only for the last one. Order matters: a report switch changes how the parameters
 * after it are stored, so it must precede its list file and folder.
 */
#include "shell/qelcommandline.h"

void CQELCommandLineInfo::Parse(const QStringList& args) {
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool last = i == args.size() - 1;
        // "/name" is a switch; "/home/user/x.org" is an absolute path.
        const bool flag = (a.startsWith('-') && a.size() > 1) ||
                          (a.startsWith('/') && a.size() > 1 && a.indexOf('/', 1) < 0);
        ParseParam(flag ? a.mid(1) : a, flag, last);
    }
    // ParseLast is otherwise reached only through an argument, so an empty list needs its own
    // call.
    if (args.isEmpty())
        ParseLast(true);
}

void CQELCommandLineInfo::ParseParam(const QString& strParam, bool bFlag, bool bLast) {
    if (bFlag)
        ParseParamFlag(strParam);
    else
        ParseParamNotFlag(strParam);
    ParseLast(bLast);
}

void CQELCommandLineInfo::ParseParamFlag(const QString& strFlag) {
    if (strFlag == "report") {
        m_nReportMode = 7;
        m_nShellCommand = FileNew;
    } else if (strFlag == "projectreport") {
        m_nReportMode = 8;
        m_nShellCommand = FileNew;
    }
    // Other switches (printing, automation) have no meaning here.
}

void CQELCommandLineInfo::ParseParamNotFlag(const QString& strParam) {
    if (m_nReportMode == 7 || m_nReportMode == 8) {
        // The first parameter is the list file, the second the folder; a third would replace the
        // folder.
        if (m_strListFile.empty())
            m_strListFile = strParam.toStdString();
        else
            m_strOutputDir = strParam.toStdString();
        return;
    }
    if (m_strFileName.isEmpty())
        m_strFileName = strParam;
}

void CQELCommandLineInfo::ParseLast(bool bLast) {
    if (!bLast)
        return;
    // A lone "x.org" ends as FileOpen.
    if (m_nShellCommand == FileNew && !m_strFileName.isEmpty())
        m_nShellCommand = FileOpen;
    m_bShowSplash = true;
}

bool CQELCommandLineInfo::IsReportMode() const {
    return (m_nReportMode == 7 || m_nReportMode == 8) && !m_strOutputDir.empty() && !m_strListFile.empty();
}
