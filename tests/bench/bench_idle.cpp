// Memory of the program idle after its start with no document, against a bare Qt main window
// started the same way in the same run: resident memory, and the anonymous part of it (the heap,
// stacks and relocated data: memory of the process's own, where the rest is pages of files that
// the system shares and can drop), a while after each window shows. A second bare window shows
// one line of Chinese text: any Qt program that shows Chinese maps and touches the Chinese font
// and the shaping libraries for it, which a window without text does not. All run offscreen,
// each several times; the median is shown. Aim: the program within 10 MB of the bare window.
// Usage: bench_idle [program] [settle-ms] [runs]
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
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
    long anonymousKb = 0;
};

Memory MemoryOf(qint64 pid) {
    Memory m;
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    for (std::string line; std::getline(in, line);) {
        long kb = 0;
        if (std::sscanf(line.c_str(), "Rss: %ld kB", &kb) == 1)
            m.residentKb = kb;
        else if (std::sscanf(line.c_str(), "Anonymous: %ld kB", &kb) == 1)
            m.anonymousKb = kb;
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
    if (argc > 1 && (std::strcmp(argv[1], "--bare") == 0 || std::strcmp(argv[1], "--bare-chinese") == 0)) {
        QApplication app(argc, argv);
        QMainWindow window;
        if (std::strcmp(argv[1], "--bare-chinese") == 0)
            window.setCentralWidget(new QLabel(QStringLiteral("文件 编辑 查看 窗口 帮助 初始设置 荷载 沉降 曲线")));
        window.resize(1024, 768);
        window.show();
        QTimer::singleShot(0, [] { std::fprintf(stderr, "%s\n", kShown); });
        return QApplication::exec();
    }
    QCoreApplication app(argc, argv);
    const QString program = QString::fromLocal8Bit(argc > 1 ? argv[1] : QEL_PROGRAM);
    const int settleMs = argc > 2 ? std::max(0, std::atoi(argv[2])) : 2000;
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    const QString self = QCoreApplication::applicationFilePath();
    struct Subject {
        const char* name;
        QString program;
        QStringList args;
        std::vector<long> resident, anonymous;
    } subjects[] = {{"bare Qt main window", self, {QStringLiteral("--bare")}, {}, {}},
                    {"the same with a Chinese line", self, {QStringLiteral("--bare-chinese")}, {}, {}},
                    {"the program", program, {}, {}, {}}};
    for (int run = 0; run < runs; ++run)
        for (Subject& s : subjects) {
            Memory m;
            if (!Measure(s.program, s.args, settleMs, m))
                return 1;
            s.resident.push_back(m.residentKb);
            s.anonymous.push_back(m.anonymousKb);
        }
    std::printf("idle %d ms after the window shows, median of %d runs:\n", settleMs, runs);
    for (const Subject& s : subjects)
        std::printf("  %-30s resident %7.1f MB, anonymous %7.1f MB\n", s.name, Median(s.resident),
                    Median(s.anonymous));
    const Subject &bare = subjects[0], &chinese = subjects[1], &prog = subjects[2];
    std::printf("  the program's excess over the bare window:  resident %+7.1f MB, anonymous %+7.1f MB  "
                "(aim: within 10 MB)\n",
                Median(prog.resident) - Median(bare.resident), Median(prog.anonymous) - Median(bare.anonymous));
    std::printf("  over the window with the Chinese line:      resident %+7.1f MB, anonymous %+7.1f MB\n",
                Median(prog.resident) - Median(chinese.resident),
                Median(prog.anonymous) - Median(chinese.anonymous));
    return 0;
}
