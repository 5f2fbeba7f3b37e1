// Memory of the program idle after its start with no document, against a bare Qt main window
// started the same way in the same run: resident memory, and the part of it private to the
// process, a while after each window shows. Both run offscreen, each several times; the median
// is shown. Aim: the program within 10 MB of the bare window.
// Usage: bench_idle [program] [settle-ms] [runs]
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#ifndef QEL_PROGRAM
#define QEL_PROGRAM ""
#endif

namespace {

// The line both processes write once their main window is shown.
constexpr char kShown[] = "main window shown";

struct Memory {
    long residentKb = 0;
    long privateKb = 0;
};

Memory MemoryOf(qint64 pid) {
    Memory m;
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    for (std::string line; std::getline(in, line);) {
        long kb = 0;
        if (std::sscanf(line.c_str(), "Rss: %ld kB", &kb) == 1)
            m.residentKb = kb;
        else if (std::sscanf(line.c_str(), "Private_Clean: %ld kB", &kb) == 1 ||
                 std::sscanf(line.c_str(), "Private_Dirty: %ld kB", &kb) == 1)
            m.privateKb += kb;
    }
    return m;
}

// Starts the program, waits for its window and then settleMs more, and reads its memory.
bool Measure(const QString& program, const QStringList& args, int settleMs, Memory& m) {
    QTemporaryDir home;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QEL_VZIV_HOME"), home.path());
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return false;
    QByteArray out;
    QElapsedTimer waited;
    waited.start();
    while (!out.contains(kShown) && waited.elapsed() < 30000 && p.state() == QProcess::Running) {
        p.waitForReadyRead(100);
        out += p.readAll();
    }
    if (!out.contains(kShown)) {
        std::fprintf(stderr, "%s did not show its window:\n%s\n", qPrintable(program), out.constData());
        p.kill();
        p.waitForFinished();
        return false;
    }
    QThread::msleep(static_cast<unsigned long>(settleMs));
    m = MemoryOf(p.processId());
    p.kill();
    p.waitForFinished();
    return true;
}

double Median(std::vector<long> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : static_cast<double>(v[v.size() / 2]) / 1024.0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0) {
        QApplication app(argc, argv);
        QMainWindow window;
        window.resize(1024, 768);
        window.show();
        QTimer::singleShot(0, [] { std::fprintf(stderr, "%s\n", kShown); });
        return QApplication::exec();
    }
    QCoreApplication app(argc, argv);
    const QString program = QString::fromLocal8Bit(argc > 1 ? argv[1] : QEL_PROGRAM);
    const int settleMs = argc > 2 ? std::max(0, std::atoi(argv[2])) : 2000;
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    std::vector<long> bareResident, barePrivate, programResident, programPrivate;
    for (int run = 0; run < runs; ++run) {
        Memory bare, prog;
        if (!Measure(QCoreApplication::applicationFilePath(), {QStringLiteral("--bare")}, settleMs, bare) ||
            !Measure(program, {}, settleMs, prog))
            return 1;
        bareResident.push_back(bare.residentKb);
        barePrivate.push_back(bare.privateKb);
        programResident.push_back(prog.residentKb);
        programPrivate.push_back(prog.privateKb);
    }
    std::printf("idle %d ms after the window shows, median of %d runs:\n", settleMs, runs);
    std::printf("  bare Qt main window  resident %7.1f MB, private %7.1f MB\n", Median(bareResident),
                Median(barePrivate));
    std::printf("  the program          resident %7.1f MB, private %7.1f MB\n", Median(programResident),
                Median(programPrivate));
    std::printf("  the program's excess resident %+7.1f MB, private %+7.1f MB  (aim: within 10 MB)\n",
                Median(programResident) - Median(bareResident), Median(programPrivate) - Median(barePrivate));
    return 0;
}
