#include "app/assemble.h"
#include "platform/core/heap.h"
#include "platform/core/text.h"
#include "platform/ui/shell.h"
#include "shell/mainframe.h"
#include "shell/qel_vzivapp.h"

#include <QApplication>
#include <QElapsedTimer>

int main(int argc, char* argv[]) {
    QElapsedTimer startTimer;
    startTimer.start();
    platform::KeepFreedHeapForReuse();
    app::ChoosePlatform(argc, argv);
    QApplication application(argc, argv);
    QApplication::setOrganizationName("QEL_VZIV");
    QApplication::setApplicationName("QEL_VZIV");
    // An instance started by a restart waits until the previous one has gone, before it takes
    // files, ports or settings.
    if (!platform::shell::WaitForPreviousInstance())
        return 1;

    QStringList args = QApplication::arguments();
    args.removeFirst();
    if (!app::Assemble(args))
        return theApp.ExitInstance(theApp.m_nExitCode);

    app::InstallTerminationHandler(theApp.GetMainFrame());
    qInfo("main window shown (%lld ms)", static_cast<long long>(startTimer.elapsed()));
    platform::text::OpenConverters(); // the first file read on this thread converts its texts
    const int code = QApplication::exec();
    return theApp.ExitInstance(code);
}
