#include "app/assemble.h"
#include "platform/core/heap.h"
#include "platform/core/paths.h"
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

    // The arguments as given (Qt has taken its own out of argv): a file name that is not UTF-8
    // is shown decoded and found again from that text when it is opened.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromStdString(platform::paths::DecodedName(argv[i]));
    if (!app::Assemble(args))
        return theApp.ExitInstance(theApp.m_nExitCode);

    app::InstallTerminationHandler(theApp.GetMainFrame());
    qInfo("main window shown (%lld ms)", static_cast<long long>(startTimer.elapsed()));
    platform::text::OpenConverters(); // the first file read on this thread converts its texts
    const int code = QApplication::exec();
    return theApp.ExitInstance(code);
}
