#pragma once
// Stands in for the desktop's program that the reports are handed to: notes the word-processor
// and spreadsheet files it is asked to open. Install it for "file" URLs with
// QDesktopServices::setUrlHandler("file", &catcher, "open").
#include <QObject>
#include <QString>
#include <QUrl>

class ReportCatcher : public QObject {
    Q_OBJECT
public:
    QString docx, xlsx;
public slots:
    void open(const QUrl& url) {
        const QString path = url.toLocalFile();
        (path.endsWith(".docx") ? docx : xlsx) = path;
    }
};
