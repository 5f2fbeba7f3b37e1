#include "app/assemble.h"

#include "execution/networking.h"
#include "platform/ui/shell.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/uifont.h"
#include "report/reportsinstall.h"
#include "resources.h"
#include "shell/printsethooks.h"
#include "shell/qel_vzivapp.h"
#include "shell/qelcommandline.h"
#include "shell/multidoctemplate.h"
#include "upload/gprshooks.h"
#include "upload/gprsupload.h"
#include "view/qel_vzivview.h"
#include "view/reportadapter.h"

#include <QWidget>

namespace app {

namespace {
// The field network's and the run's parts of the main frame: they need the frame (its command
// targets) and the networking commands are on its own menu.
void installIntoMainFrame() {
    execution::InstallIntoProgram();
}

// The reports: they serve documents only, in the report mode and in the windows.
void installReports() {
    InstallReportsIntoProgram();
    // The reports read the test view through its adapter; the report mode builds window-less
    // views.
    view::InstallReportAdapter();
}

// The run control's document parts, the test view and its curves: they serve only documents'
// windows and install when the first document opens.
void installDocumentParts() {
    execution::InstallForDocuments();
    view::InstallIntoProgram();
    view::InstallEditUndo();
    view::InstallAlarmSound();
    view::InstallCurveStyle();
    // The upload's resume puts the GPRS lamp of each test's window back to rest.
    gprs::GetHooks().resetGprsLamp = [](CQEL_VZIVDoc& doc) {
        if (theApp.m_pDocTemplate)
            if (auto* v = qobject_cast<CQEL_VZIVView*>(theApp.m_pDocTemplate->GetView(&doc)))
                v->SetLamp(4, false);
    };
}
} // namespace

void ChoosePlatform(int argc, char* argv[]) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    CQELCommandLineInfo info;
    info.Parse(args);
    if (!info.IsReportMode() || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return;
    // The X display the environment names is tried first (a session's variable may outlive its
    // display); offscreen serves when it does not answer, or when none is named.
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb;offscreen");
}

bool Assemble(const QStringList& args) {
    resources::RegisterAll();
    platform::InstallUiFont();
    platform::InstallToolBarStyle();
    // The document's own commands first: the targets installed later (upload, run control,
    // recording sheet) sit in front of it and pass on what they do not handle.
    CQEL_VZIVApp::InstallDocumentHooks();
    InstallDocumentPrintHooks();
    gprs::Install(); // before documents open: their upload commands come with them
    return theApp.InitInstance(args, installIntoMainFrame, installDocumentParts, installReports);
}

void InstallTerminationHandler(QWidget* window) {
    auto* watch = new platform::shell::TerminationSignals([window] { platform::shell::EndOnTermination(window); });
    QObject::connect(window, &QObject::destroyed, [watch] { delete watch; });
}

} // namespace app
