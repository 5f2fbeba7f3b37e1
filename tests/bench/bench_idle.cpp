// Memory of the program idle after its start with no document, against bare Qt main windows
// started the same way in the same run: resident memory, and the anonymous part of it (the heap,
// stacks and relocated data: memory of the process's own, where the rest is pages of files that
// the system shares and can drop), a while after each window shows. The plain baseline is a bare
// Qt main window with the same bars as the program's: its menus with their Chinese texts, a
// toolbar of as many 32 x 32 buttons, a status bar with four panes and a document area, at the
// program's size. Two more show what a window without them costs: a bare window, and the same
// with one line of Chinese text (any Qt program that shows Chinese maps and touches the Chinese
// font and the shaping libraries for it). Beside the memory: the wall time until the window
// shows, and the CPU time of all the process's threads until the memory is read. All run
// offscreen, each several times; the median and the range are shown.
// Aim: the program within 5 MB of the bare window with the same bars.
// Usage: bench_idle [program] [settle-ms] [runs]   (default: the built program, 2000 ms, 5 runs)
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolBar>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef QEL_PROGRAM
#define QEL_PROGRAM ""
#endif

namespace {

// The line every process writes once its main window is shown.
constexpr char kShown[] = "main window shown";
// The program's main window at its start.
constexpr int kWidth = 635;
constexpr int kHeight = 443;

struct Sample {
    double residentMb = 0.0;
    double anonymousMb = 0.0;
    double wallMs = 0.0; // start to the window shown
    double cpuMs = 0.0;  // all threads, start to the reading of the memory
};

bool ReadMemory(qint64 pid, Sample& s) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    bool any = false;
    for (std::string line; std::getline(in, line);) {
        long kb = 0;
        if (std::sscanf(line.c_str(), "Rss: %ld kB", &kb) == 1) {
            s.residentMb = static_cast<double>(kb) / 1024.0;
            any = true;
        } else if (std::sscanf(line.c_str(), "Anonymous: %ld kB", &kb) == 1) {
            s.anonymousMb = static_cast<double>(kb) / 1024.0;
        }
    }
    return any;
}

// User and system time of all the process's threads so far.
bool ReadCpu(qint64 pid, Sample& s) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    const std::size_t close = stat.rfind(')'); // the command name may hold spaces
    if (close == std::string::npos)
        return false;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stoull(field);
        else if (i == 15)
            stime = std::stoull(field);
    }
    s.cpuMs = static_cast<double>(utime + stime) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    return true;
}

// Starts the program, waits for its window and then settleMs more, and reads its memory and time.
bool Measure(const QString& program, const QStringList& args, int settleMs, Sample& s) {
    QTemporaryDir home;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QEL_VZIV_HOME"), home.path());
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer wall;
    wall.start();
    p.start(program, args);
    if (!p.waitForStarted(10000)) {
        std::fprintf(stderr, "%s did not start\n", qPrintable(program));
        return false;
    }
    QByteArray out;
    while (!out.contains(kShown) && wall.elapsed() < 30000 && p.state() == QProcess::Running) {
        p.waitForReadyRead(5);
        out += p.readAll();
    }
    s.wallMs = static_cast<double>(wall.nsecsElapsed()) / 1e6;
    if (!out.contains(kShown)) {
        std::fprintf(stderr, "%s did not show its window:\n%s\n", qPrintable(program), out.constData());
        p.kill();
        p.waitForFinished();
        return false;
    }
    QThread::msleep(static_cast<unsigned long>(settleMs));
    const bool read = ReadMemory(p.processId(), s) && ReadCpu(p.processId(), s);
    p.kill();
    p.waitForFinished();
    return read;
}

struct Spread {
    double median = 0.0, low = 0.0, high = 0.0;
};
template <class F> Spread SpreadOf(const std::vector<Sample>& samples, F value) {
    std::vector<double> v;
    for (const Sample& s : samples)
        v.push_back(value(s));
    std::sort(v.begin(), v.end());
    return v.empty() ? Spread{} : Spread{v[v.size() / 2], v.front(), v.back()};
}

// A 32 x 32 button picture: a framed square of the button's own colour.
QIcon ButtonIcon(int k) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    p.setBrush(QColor::fromHsv((k * 47) % 360, 160, 220));
    p.drawRoundedRect(QRectF(5, 5, 22, 22), 3, 3);
    return QIcon(pixmap);
}

// The program's idle bars built from plain Qt widgets: the frame menu with its items, the
// toolbar's buttons with separators, the status bar's panes and the document area.
void AddTheProgramsBars(QMainWindow& window) {
    const std::vector<std::pair<const char*, std::vector<const char*>>> menus = {
        {"文件(&F)",
         {"语言", "打开文件(&O)...\tCtrl+O", "新建文件\tCtrl+N", "手动记录", "输出设置", "", "最近的文件", "",
          "重新启动", "退出(&X)"}},
        {"视图(&V)", {"工具栏(&T)", "状态栏(&S)", "软键盘启用/禁用"}},
        {"参数(&S)", {"切换用户", "密码修改", "恢复出厂设置"}},
        {"网络(&N)", {"无线组网", "单个有线", "重新组网", "删除节点"}},
        {"帮助(&H)", {"关于 QEL静载分析软件(&A)..."}}};
    for (const auto& [title, items] : menus) {
        QMenu* menu = window.menuBar()->addMenu(QString::fromUtf8(title));
        for (const char* item : items) {
            if (*item)
                menu->addAction(QString::fromUtf8(item));
            else
                menu->addSeparator();
        }
    }
    QToolBar* bar = window.addToolBar(QStringLiteral("toolbar"));
    bar->setIconSize(QSize(32, 32));
    for (int k = 0; k < 13; ++k) {
        bar->addAction(ButtonIcon(k), QStringLiteral("按钮%1").arg(k + 1));
        bar->addSeparator();
    }
    QStatusBar* status = window.statusBar();
    status->addWidget(new QLabel(QStringLiteral("就绪")), 1);
    for (int width : {120, 120, 200}) {
        auto* pane = new QLabel;
        pane->setFrameStyle(QFrame::Panel | QFrame::Raised);
        pane->setMinimumWidth(width);
        status->addPermanentWidget(pane);
    }
    window.setCentralWidget(new QMdiArea);
    window.setWindowTitle(QStringLiteral("QEL静载分析软件"));
}

int RunBare(int argc, char** argv, const char* kind) {
    QApplication app(argc, argv);
    QMainWindow window;
    if (std::strcmp(kind, "--bare-chinese") == 0)
        window.setCentralWidget(new QLabel(QStringLiteral("文件 编辑 查看 窗口 帮助 初始设置 荷载 沉降 曲线")));
    else if (std::strcmp(kind, "--bare-bars") == 0)
        AddTheProgramsBars(window);
    window.resize(kWidth, kHeight);
    window.show();
    QTimer::singleShot(0, [] { std::fprintf(stderr, "%s\n", kShown); });
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strncmp(argv[1], "--bare", 6) == 0)
        return RunBare(argc, argv, argv[1]);
    QCoreApplication app(argc, argv);
    const QString program = QString::fromLocal8Bit(argc > 1 && *argv[1] ? argv[1] : QEL_PROGRAM);
    const int settleMs = argc > 2 ? std::max(0, std::atoi(argv[2])) : 2000;
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    const QString self = QCoreApplication::applicationFilePath();
    struct Subject {
        const char* name;
        QString program;
        QStringList args;
        std::vector<Sample> samples;
    } subjects[] = {{"bare Qt main window", self, {QStringLiteral("--bare")}, {}},
                    {"the same with a Chinese line", self, {QStringLiteral("--bare-chinese")}, {}},
                    {"the same with the program's bars", self, {QStringLiteral("--bare-bars")}, {}},
                    {"the program", program, {}, {}}};
    for (int run = 0; run < runs; ++run)
        for (Subject& s : subjects) {
            Sample sample;
            if (!Measure(s.program, s.args, settleMs, sample))
                return 1;
            s.samples.push_back(sample);
        }
    std::printf("idle %d ms after the window shows (%d x %d), median (range) of %d runs:\n", settleMs, kWidth,
                kHeight, runs);
    for (const Subject& s : subjects) {
        const Spread resident = SpreadOf(s.samples, [](const Sample& x) { return x.residentMb; });
        const Spread anonymous = SpreadOf(s.samples, [](const Sample& x) { return x.anonymousMb; });
        const Spread wall = SpreadOf(s.samples, [](const Sample& x) { return x.wallMs; });
        const Spread cpu = SpreadOf(s.samples, [](const Sample& x) { return x.cpuMs; });
        std::printf("  %-34s resident %6.1f MB (%.1f-%.1f)  anonymous %5.1f MB (%.1f-%.1f)\n", s.name,
                    resident.median, resident.low, resident.high, anonymous.median, anonymous.low,
                    anonymous.high);
        std::printf("  %-34s shown after %6.0f ms wall (%.0f-%.0f), %6.0f ms CPU of all threads (%.0f-%.0f)\n",
                    "", wall.median, wall.low, wall.high, cpu.median, cpu.low, cpu.high);
    }
    const auto residentOf = [](const Subject& s) {
        return SpreadOf(s.samples, [](const Sample& x) { return x.residentMb; }).median;
    };
    const auto anonymousOf = [](const Subject& s) {
        return SpreadOf(s.samples, [](const Sample& x) { return x.anonymousMb; }).median;
    };
    const auto cpuOf = [](const Subject& s) {
        return SpreadOf(s.samples, [](const Sample& x) { return x.cpuMs; }).median;
    };
    const Subject &bare = subjects[0], &chinese = subjects[1], &bars = subjects[2], &prog = subjects[3];
    std::printf("  the program over the window with its bars:  resident %+6.1f MB (%.2f x), anonymous %+6.1f MB, "
                "CPU %.2f x  (aim: within 5 MB)\n",
                residentOf(prog) - residentOf(bars), residentOf(prog) / residentOf(bars),
                anonymousOf(prog) - anonymousOf(bars), cpuOf(prog) / std::max(cpuOf(bars), 1.0));
    std::printf("  over the window with the Chinese line:      resident %+6.1f MB, anonymous %+6.1f MB\n",
                residentOf(prog) - residentOf(chinese), anonymousOf(prog) - anonymousOf(chinese));
    std::printf("  over the bare window:                       resident %+6.1f MB, anonymous %+6.1f MB\n",
                residentOf(prog) - residentOf(bare), anonymousOf(prog) - anonymousOf(bare));
    return 0;
}
