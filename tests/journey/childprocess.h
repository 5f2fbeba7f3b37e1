#pragma once
// The simulators of the field journeys (the data box, the GPRS modem, the supervision server) as
// child processes.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <csignal>
#include <sys/types.h>

// A program of the simulation as a child process. The guard ends it by its process id however the
// journey ends, so no simulator outlives a failed check.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { End(); }

    // Starts the program and waits for its first line (what it serves, or where it listens).
    QString Start(const QString& exe, const QStringList& args) {
        m_proc.start(exe, args);
        if (!m_proc.waitForStarted(30000) || !m_proc.waitForReadyRead(30000))
            return {};
        return QString::fromLatin1(m_proc.readLine()).trimmed();
    }
    // The lines written since the last call.
    QStringList TakeLines() {
        m_text += QString::fromUtf8(m_proc.readAllStandardOutput());
        QStringList lines = m_text.split('\n');
        m_text = lines.takeLast();
        return lines;
    }
    void Write(const QByteArray& line) { m_proc.write(line); }
    void Signal(int sig) {
        if (m_proc.state() != QProcess::NotRunning)
            ::kill(pid_t(m_proc.processId()), sig);
    }
    void End() {
        if (m_proc.state() == QProcess::NotRunning)
            return;
        Signal(SIGCONT); // a stopped child cannot end
        Signal(SIGTERM);
        if (!m_proc.waitForFinished(2000)) {
            Signal(SIGKILL);
            m_proc.waitForFinished(2000);
        }
    }

private:
    QProcess m_proc;
    QString m_text;
};
