#include "upload/uploadfiledlg.h"

#include "document/qel_vzivdoc.h"
#include "platform/core/paths.h"
#include "platform/core/profile.h"
#include "platform/core/secret.h"
#include "platform/core/text.h"
#include "platform/ui/dataexchange.h"
#include "platform/ui/messagebox.h"
#include "shell/langfile.h"
#include "shell/mainframe.h"
#include "shell/mymbox.h"
#include "shell/qel_vzivapp.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr int IDC_USER = 1341;
constexpr int IDC_PASSWORD = 1342;
constexpr int IDC_SERIAL_NO = 1065;
constexpr int IDC_RESULT = 1343;

bool English() {
    return theApp.IsEnglish();
}

// The report platform's upload program: the installation's setting [Upload] Program of the
// program folder's Config.ini, else VZ_ZerAdare_Upload.exe in the program folder. A name
// without a folder is taken in the program folder, never looked up in the search path.
QString UploadProgram() {
    const std::string dir = platform::paths::ProgramDir();
    const std::string setting =
        platform::GetPrivateProfileString("Upload", "Program", "VZ_ZerAdare_Upload.exe", dir + "Config.ini");
    const QString path = QString::fromStdString(setting);
    return QFileInfo(path).isAbsolute() ? path : QDir(QString::fromStdString(dir)).filePath(path);
}
} // namespace

CUploadFileDlg::CUploadFileDlg(CQEL_VZIVDoc* pDoc, QWidget* pParent)
    : CDialog(IDD, pParent),
      m_strResult(English() ? QStringLiteral("unqualified") : QStringLiteral("不合格")), m_pDoc(pDoc) {}

QString CUploadFileDlg::WaitingTitle() const {
    const QString title =
        English() ? QStringLiteral("Upload analysis results report                 loading,please wait")
                  : QStringLiteral("分析结果报告上传          正在上传，请稍后");
    return title + QString(m_nDots, QLatin1Char('.'));
}

bool CUploadFileDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    TranslateDialog(this, IDD);
    UpdateData(true);
    if (CDlgItem* list = GetDlgItem(IDC_RESULT)) {
        list->ResetContent();
        if (English()) {
            list->AddString(QStringLiteral("qualified"));
            list->AddString(QStringLiteral("unqualified"));
        } else {
            list->AddString(QStringLiteral("合格"));
            list->AddString(QStringLiteral("不合格"));
        }
        list->SetCurSel(0);
        m_strResult = GetDlgItemText(IDC_RESULT);
    }
    return true;
}

void CUploadFileDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_USER, m_strUser);
    DDX_Text(pDX, IDC_PASSWORD, m_strPassword);
    DDX_Text(pDX, IDC_SERIAL_NO, m_strSerialNo);
    DDX_CBStringExact(pDX, IDC_RESULT, m_strResult);
}

void CUploadFileDlg::OnTimer(int id) {
    if (id != m_nTimerId)
        return;
    m_nDots = (m_nDots + 1) % 6;
    SetWindowText(WaitingTitle());
}

void CUploadFileDlg::OnOK() {
    if (!UpdateData(true))
        return;
    struct Need {
        const QString& value;
        const char* zh;
        const char* en;
    };
    const Need needs[] = {
        {m_strUser, "用户名为空!请重新输入!", "The username is empty! Please re-enter it!"},
        {m_strPassword, "密码为空!请重新输入!", "The code is empty! Please re-enter it!"},
        {m_strSerialNo, "流水号为空!请重新输入!", "The serial number is empty! Please re-enter it!"},
        {m_strResult, "分析结果为空!请重新输入!", "The analysis result is empty! Please re-enter!"},
    };
    for (const Need& n : needs) {
        if (n.value.isEmpty()) {
            mbox::Warning(QString::fromUtf8(n.zh), QString::fromUtf8(n.en), MB_ICONWARNING);
            return;
        }
    }
    const QString failure = English() ? QStringLiteral(" Upload failure！") : QStringLiteral("上传失败！");
    if (!m_pDoc) {
        mbox::Warning(failure, failure, MB_ICONERROR);
        EndDialog(IDOK);
        return;
    }
    // Without the upload program nothing is written nor sent: the dialog stays, with what was typed.
    const QString program = UploadProgram();
    if (const QFileInfo info(program); !info.isFile() || !info.isExecutable()) {
        mbox::Warning(QStringLiteral("找不到上传程序:\n%1").arg(program),
                      QStringLiteral("The upload program was not found:\n%1").arg(program), MB_ICONWARNING);
        return;
    }
    m_nDots = 0;
    SetWindowText(WaitingTitle());
    EnableWindow(false);
    SetTimer(m_nTimerId, 200);

    const std::string report = platform::paths::TempDir() + "TestTemp.docx";
    m_pDoc->OutputToWord(report);
    const std::vector<std::string> args = {
        m_strUser.toStdString(),
        "-", // the password goes to the program's standard input
        report,
        m_strSerialNo.toStdString(),
        platform::text::Format("%.0f", double(m_pDoc->m_DataSetDlg.m_fMaxLoad)),
        m_strResult.toStdString()};
    QByteArray utf8 = m_strPassword.toUtf8();
    std::string password(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    platform::secret::Scrub(utf8);
    ForgetPassword();
    const int result = m_pDoc->RunUploadProgram(args, password);
    platform::secret::Scrub(password);

    KillTimer(m_nTimerId);
    SetWindowText(English() ? QStringLiteral("Upload analysis results report")
                            : QStringLiteral("分析结果报告上传"));
    EnableWindow(true);
    if (result != 0 && result != -2)
        mbox::Warning(failure, failure, MB_ICONERROR);
    EndDialog(IDOK);
}

void CUploadFileDlg::ForgetPassword() {
    ForgetSecretField(IDC_PASSWORD, m_strPassword);
}

void CUploadFileDlg::OnDestroy() {
    ForgetPassword();
    CDialog::OnDestroy();
}

void CQEL_VZIVDoc::OnUploadReport() {
    CUploadFileDlg dlg(this, theApp.GetMainFrame());
    dlg.DoModal();
}

int CQEL_VZIVDoc::RunUploadProgram(const std::vector<std::string>& args, const std::string& strPassword) {
    const platform::secret::NoDumpScope noDump; // the caller holds the password meanwhile
    QStringList arguments;
    for (const std::string& a : args)
        arguments << QString::fromStdString(a);
    // The password goes through a pipe of our own onto the program's standard input, written
    // from a buffer that is overwritten afterwards (a QProcess write would keep a copy).
    int input[2] = {-1, -1};
    if (::pipe2(input, O_CLOEXEC) != 0)
        return -1;
    QProcess process;
    process.setProgram(UploadProgram());
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    // What the program reports on its standard error may repeat what it was given: it goes
    // nowhere, never into the program's own error output, which may be kept in a log.
    process.setStandardErrorFile(QProcess::nullDevice());
    const int childEnd = input[0];
    process.setChildProcessModifier([childEnd] { ::dup2(childEnd, STDIN_FILENO); });
    process.start();
    ::close(input[0]);
    if (!process.waitForStarted(10000)) {
        ::close(input[1]);
        const bool en = English();
        const QString program = UploadProgram();
        platform::MessageBox(theApp.GetMainFrame(),
                             en ? QStringLiteral("The upload program cannot be started:\n%1").arg(program)
                                : QStringLiteral("上传程序无法启动:\n%1").arg(program),
                             en ? QStringLiteral("Hint") : QStringLiteral("提示 "), MB_ICONINFORMATION);
        return -2;
    }
    {
        std::string line; // built in place: no temporary copy is left behind
        line.reserve(strPassword.size() + 1);
        line += strPassword;
        line += '\n';
        // A program that exits without reading must not end this one with SIGPIPE.
        struct sigaction ignore {}, previous {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &ignore, &previous);
        std::size_t done = 0;
        while (done < line.size()) {
            const ssize_t n = ::write(input[1], line.data() + done, line.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::sigaction(SIGPIPE, &previous, nullptr);
        platform::secret::Scrub(line);
    }
    ::close(input[1]);
    // The window keeps painting while the program runs, at most five minutes.
    if (process.state() != QProcess::NotRunning) {
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        limit.start(CUploadFileDlg::kWaitMs);
        loop.exec();
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(2000);
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}
