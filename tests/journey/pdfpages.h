#pragma once
// What a printed PDF holds, read with poppler's tools (pdfinfo, pdftotext).
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The standard output of a poppler tool: args[0] the tool, the rest its arguments.
inline QString Poppler(const QStringList& args) {
    QProcess p;
    p.start(args.first(), args.mid(1));
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The number of pages of a PDF (-1 when it cannot be read).
inline int PdfPages(const QString& pdf) {
    const QRegularExpressionMatch m = QRegularExpression("Pages:\\s+(\\d+)").match(Poppler({"pdfinfo", pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}
