#pragma once
// The simulators of the field journeys (the data box, the GPRS modem, the supervision server) as
// child processes.
#include "pacedtime.h"

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <csignal>
#include <memory>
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
    // Starts the box simulator with its time shared through a file of its own: the run clocks of
    // the journeys (RunClock) follow the simulator's serving from then on, until it ends. The
    // mapping is never undone: an installed clock may read it to the end of the process.
    QString StartPaced(const QString& exe, const QStringList& args) {
        m_dir = std::make_unique<QTemporaryDir>();
        const QString file = QDir(m_dir->path()).filePath("clock");
        const QString first = Start(exe, args + QStringList{"--clock", file});
        if (first.isEmpty())
            return first;
        m_shared = boxsim::MapSharedTime(file, false);
        boxsim::SetPacedTime(m_shared);
        return first;
    }
    // The lines written since the last call.
    QStringList TakeLines() {
        m_text += QString::fromUtf8(m_proc.readAllStandardOutput());
        QStringList lines = m_text.split('\n');
        m_text = lines.takeLast();
        return lines;
    }
    void Write(const QByteArray& line) { m_proc.write(line); }
    // A box simulator held stopped (SIGSTOP) serves no time: the run's clock goes on alone until
    // SIGCONT.
    void Signal(int sig) {
        if (m_proc.state() == QProcess::NotRunning)
            return;
        if (m_shared && sig == SIGSTOP)
            m_shared->stopped.store(1);
        ::kill(pid_t(m_proc.processId()), sig);
        if (m_shared && sig == SIGCONT)
            m_shared->stopped.store(0);
    }
    void End() {
        if (m_shared && boxsim::PacedTime() == m_shared)
            boxsim::SetPacedTime(nullptr);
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
    std::unique_ptr<QTemporaryDir> m_dir;
    boxsim::SharedTime* m_shared = nullptr;
};
