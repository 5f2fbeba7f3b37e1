/*
 * Runs a modal message box whose icon, size and buttons follow from its text and a
 * MessageBox-style code. The constructor chooses the buttons; DoModal then either hands the
 * question to platform::MessageBox or opens the dialog, which builds its font, icon, layout and
 * buttons in OnInitDialog. A canvas lying under the buttons calls back into DrawMessage whenever
 * it is painted. The functions in mbox register the class as the renderer behind
 * platform::MessageBox and offer a two-language warning.
 */
#include "shell/mymbox.h"

#include "platform/core/messagebox.h"
#include "platform/core/text.h"
#include "platform/core/uithread.h"
#include "platform/ui/dataexchange.h"
#include "platform/ui/messageboxstandin.h"
#include "platform/ui/uifont.h"
#include "shell/qel_vzivapp.h"

#include <QApplication>
#include <algorithm>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace {
constexpr int IDD_MYMBOX = 206;
constexpr int IDC_MBOX_ICON = 1556;
constexpr int kFirstButtonId = 2048;

struct ButtonDef {
    const char* zh;
    const char* en;
    int result;
};
constexpr ButtonDef kOk{"确定", "OK", IDOK};
constexpr ButtonDef kCancel{"取消", "CANCEL", IDCANCEL};
constexpr ButtonDef kYes{"是", "YES", IDYES};
constexpr ButtonDef kNo{"否", "NO", IDNO};
constexpr ButtonDef kRetry{"重试", "RETRY", IDRETRY};
constexpr ButtonDef kAbort{"终止", "ABORT", IDABORT};
constexpr ButtonDef kIgnore{"忽略", "IGNORE", IDIGNORE};

// The canvas under the buttons that draws the message.
class MessageCanvas : public QWidget {
public:
    // The canvas covers the whole client area, so it lets mouse events through. It reads the box's
    // fields at each paint, so the box must outlive it.
    MessageCanvas(CMyMBox* box, QWidget* parent) : QWidget(parent), m_box(box) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), m_box->m_hBkBrush);
        m_box->DrawMessage(p, rect());
    }

private:
    CMyMBox* m_box;
};

// '\n' is not in the set because it separates lines. Dropping '\r' lets a text with "\r\n" split
// into plain lines.
QString removeControls(QString s) {
    static const QString controls = QStringLiteral("\a\b\f\r\t\v");
    s.removeIf([](QChar c) { return controls.contains(c); });
    return s;
}
} // namespace

CMyMBox::CMyMBox(const QString& strText, const QString& strCaption, unsigned nStyle, int nFontHeight,
                 QWidget* pParent)
    : CDialog(IDD_MYMBOX, pParent), m_nStyle(nStyle), m_nFontHeight(nFontHeight), m_strText(strText),
      m_strCaption(strCaption) {
    InitButtons();
    // InitButtons must have run first, because the index is cut to the last button: 3 in a
    // two-button box becomes 1. Without MB_ENTERDEFAULT it stays -1.
    if (nStyle & MB_ENTERDEFAULT)
        m_nDefaultButton = std::min(static_cast<int>((nStyle >> 8) & 0xF), m_nButtons - 1);
}

CMyMBox::~CMyMBox() = default; // the buttons and the canvas belong to the window

int CMyMBox::SetText(const QString& strText) {
    m_strText = strText;
    return 1;
}

int CMyMBox::SetCaption(const QString& strCaption) {
    m_strCaption = strCaption;
    return 1;
}

int CMyMBox::DoModal() {
    // The renderer installed below sets m_bScriptAsDialog, so its box does not return to
    // platform::MessageBox through this branch.
    if (platform::ScriptedAnswers::Enabled() && !m_bScriptAsDialog)
        return platform::MessageBox(m_pParentWnd, m_strText, m_strCaption, m_nStyle);
    // Nobody can answer an unattended report run, nor a report run between its own questions:
    // the box goes where every message box of that run goes (one line on the standard error
    // output, default button).
    if (theApp.IsUnattended() || platform::HasMessageBoxStandIn())
        return platform::MessageBox(m_pParentWnd, m_strText, m_strCaption, m_nStyle);
    return CDialog::DoModal();
}

// The low four bits of the style choose the set, and a code without a case gets OK alone. Captions
// follow the language at construction, so SetText and SetCaption do not affect them. The member
// arrays have room for three buttons.
void CMyMBox::InitButtons() {
    std::vector<ButtonDef> set;
    switch (m_nStyle & 0xF) {
    case MB_OKCANCEL:
        set = {kOk, kCancel};
        break;
    case MB_ABORTRETRYIGNORE:
        set = {kAbort, kRetry, kIgnore};
        break;
    case MB_YESNOCANCEL:
        set = {kYes, kNo, kCancel};
        break;
    case MB_YESNO:
        set = {kYes, kNo};
        break;
    case MB_RETRYCANCEL:
        set = {kRetry, kCancel};
        break;
    default:
        set = {kOk};
        break;
    }
    const bool english = theApp.m_nLanguage != 0;
    m_nButtons = static_cast<int>(set.size());
    for (int k = 0; k < m_nButtons; ++k) {
        m_strButtonText[k] = QString::fromUtf8(english ? set[k].en : set[k].zh);
        m_nResult[k] = set[k].result;
    }
}

QString CMyMBox::FontFace() {
    return platform::ChineseUiFace();
}

// GBK takes one byte for an ASCII character and two for a Chinese one, so the byte count works as
// a width in columns: "确定OK" measures 6.
int CMyMBox::MeasureLine(const QString& strLine) {
    return static_cast<int>(platform::text::Utf8ToGbk(removeControls(strLine).toStdString()).size());
}

QStringList CMyMBox::SplitLines(const QString& strText) {
    QStringList lines = strText.split('\n');
    for (QString& l : lines)
        l = removeControls(l);
    return lines;
}

// Take "Hello" with a shorter caption, no icon, one button, fh 14 and cw 7. Four lines of 21 plus
// 25 give a height of 109; the width (5 + 8) * 7 = 91 is raised to the button minimum of 120. The
// 8 extra columns are the margins of 4 that DrawMessage leaves on each side.
QSize CMyMBox::ComputeContentSize(const QString& strText, const QString& strCaption, bool bHasIcon,
                                  int nButtons, int fh, int cw) {
    int lines = 3;
    int widest = 0;
    if (!strText.isEmpty()) {
        for (const QString& line : strText.split('\n')) {
            ++lines;
            widest = std::max(widest, MeasureLine(line));
        }
        widest = std::max(widest, MeasureLine(strCaption));
    }
    const int height = std::max(50, static_cast<int>(lines * fh * 3.0 / 2 + 25));
    int width = (widest + 8) * cw + (bHasIcon ? 40 : 0);
    width = std::max(width, (nButtons + 1) * 60);
    return {width, height};
}

// Edits strLine in place: "RGB(255,0,0)Hi" gives red and leaves "Hi". A line without the prefix
// stays as it is and gives black; one without a closing bracket becomes empty.
QColor CMyMBox::ParseLineColor(QString& strLine) {
    if (!strLine.startsWith(QLatin1String("RGB(")))
        return QColor(0, 0, 0);
    QString s = strLine.mid(4);
    int comp[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        qsizetype sep = s.indexOf(',');
        // The last number ends at the bracket. In "0)Hi, all" the comma is at index 4 and belongs
        // to the message, so the bracket is used instead.
        if (k > 0 && (sep < 0 || sep > 3))
            sep = s.indexOf(')');
        const QString part = sep < 0 ? s : s.left(sep);
        comp[k] = static_cast<int>(platform::text::LeadingInt(part.toStdString())) & 0xFF;
        s = sep < 0 ? QString() : s.mid(sep + 1);
    }
    const qsizetype close = strLine.indexOf(')');
    strLine = close < 0 ? QString() : strLine.mid(close + 1);
    return QColor(comp[0], comp[1], comp[2]);
}

void CMyMBox::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MBOX_ICON, m_stcIcon);
}

bool CMyMBox::OnInitDialog() {
    CDialog::OnInitDialog();
    // LayoutWindow needs the pixel size and character width set here and the icon flag from
    // SetIconByStyle. CreateButtons in turn needs the content size that LayoutWindow stores.
    CreateTextFont();
    SetWindowText(m_strCaption);
    SetIconByStyle();
    LayoutWindow();
    CreateButtons();
    if (!m_bAllowClose)
        GetSafeHwnd()->setWindowFlag(Qt::WindowCloseButtonHint, false);
    return true;
}

// Enter: the default button when the box has one.
void CMyMBox::OnOK() {
    if (m_nDefaultButton >= 0 && m_nDefaultButton < m_nButtons) {
        EndDialog(m_nResult[m_nDefaultButton]);
        return;
    }
    CDialog::OnOK();
}

void CMyMBox::CreateTextFont() {
    if (m_nFontHeight == -1)
        m_nFontHeight = 14;
    m_font = QFont(FontFace());
    m_font.setPixelSize(m_nFontHeight);
    m_font.setWeight(QFont::Normal);
    m_nCharWidth = QFontMetrics(m_font).averageCharWidth();
}

void CMyMBox::SetIconByStyle() {
    QStyle* style = QApplication::style();
    QStyle::StandardPixmap which{};
    bool has = true;
    // 0x30 includes the bit 0x10, so it is compared whole and first, or a warning would show the
    // critical icon. The question icon also goes to button codes with bit 0x1 or 0x4, such as
    // MB_OKCANCEL and MB_YESNO.
    if ((m_nStyle & 0x30) == 0x30)
        which = QStyle::SP_MessageBoxWarning;
    else if (m_nStyle & 0x40)
        which = QStyle::SP_MessageBoxInformation;
    else if (m_nStyle & 0x10)
        which = QStyle::SP_MessageBoxCritical;
    else if ((m_nStyle & 0x20) || (m_nStyle & 0x1) || (m_nStyle & 0x4))
        which = QStyle::SP_MessageBoxQuestion;
    else
        has = false;
    if (has) {
        m_hIcon = style->standardIcon(which);
        has = !m_hIcon.isNull();
    }
    m_bHasIcon = has ? 1 : 0;
}

void CMyMBox::LayoutWindow() {
    const int fh = m_nFontHeight;
    const int cw = m_nCharWidth;
    m_szContent = ComputeContentSize(m_strText, m_strCaption, m_bHasIcon, m_nButtons, fh, cw);
    QRect screen(0, 0, 1024, 768);
    if (QScreen* s = QGuiApplication::primaryScreen())
        screen = s->geometry();
    const int x = (screen.width() - m_szContent.width()) / 2;
    const int y = (screen.height() - m_szContent.height()) / 2;
    QWidget* w = GetSafeHwnd();
    MoveWindow(QRect(x, y, m_szContent.width(), m_szContent.height()));
    w->setFixedSize(m_szContent);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, m_hBkBrush);
    w->setPalette(pal);
    w->setAutoFillBackground(true);

    auto* canvas = new MessageCanvas(this, w);
    canvas->setGeometry(0, 0, m_szContent.width(), m_szContent.height());
    // The canvas fills its whole area with the background colour, so it has to lie below the icon
    // and the buttons.
    canvas->lower();
    canvas->show();

    if (m_stcIcon) {
        auto* icon = qobject_cast<QLabel*>(m_stcIcon.widget());
        if (m_bHasIcon && icon) {
            icon->setGeometry(cw, fh, 32, 32);
            icon->setPixmap(m_hIcon.pixmap(32, 32));
            icon->show();
            icon->raise();
        } else {
            m_stcIcon.ShowWindow(false);
        }
    }
}

void CMyMBox::CreateButtons() {
    const int fh = m_nFontHeight;
    const int n = m_nButtons;
    const int width = 60;
    const int height = std::max(25, static_cast<int>(fh * 1.5));
    // Gaps before, between and after the buttons are equal: two buttons in a width of 200 leave 80
    // / 3 = 26, so they start at 26 and 112.
    const int gap = static_cast<int>((m_szContent.width() - n * width) / double(n + 1));
    const int bottom = m_szContent.height() - fh / 2;
    QWidget* w = GetSafeHwnd();
    for (int k = 0; k < n; ++k) {
        auto* b = new QPushButton(m_strButtonText[k], w);
        b->setObjectName(QString::number(kFirstButtonId + k));
        // A push button in a QDialog is auto-default unless told otherwise, and Enter could then
        // press the focused button instead of following m_nDefaultButton.
        b->setAutoDefault(false);
        b->setDefault(k == m_nDefaultButton);
        b->setFont(m_font);
        b->setFocusPolicy(Qt::ClickFocus);
        b->setGeometry(gap + k * (width + gap), bottom - height, width, height);
        const int result = m_nResult[k];
        QObject::connect(b, &QPushButton::clicked, w, [this, result] { EndDialog(result); });
        b->show();
        m_pButtons[k] = b;
    }
}

void CMyMBox::DrawMessage(QPainter& painter, const QRect& client) {
    const int fh = m_nFontHeight;
    const int cw = m_nCharWidth;
    // With cw 7 the text starts at 28, or at 60 beside an icon that ends at 39. With fh 14 the
    // first row begins at 14 and each further row lies 21 lower.
    QRect rc(4 * cw + (m_bHasIcon ? 32 : 0), fh, 0, 0);
    rc.setRight(client.width() - 4 * cw);
    rc.setBottom(static_cast<int>(fh * 5.0 / 2));
    painter.save();
    painter.setFont(m_font);
    QColor current = QApplication::palette().color(QPalette::ButtonText);
    painter.setPen(current);
    if (!m_strText.isEmpty()) {
        for (QString line : SplitLines(m_strText)) {
            // A line without a prefix comes back as black, so a colour holds for its own line and
            // does not carry over to the next.
            const QColor c = ParseLineColor(line);
            if (c != current) {
                current = c;
                painter.setPen(current);
            }
            painter.drawText(rc, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
            rc.translate(0, static_cast<int>(fh * 3.0 / 2));
        }
    }
    painter.restore();
}

namespace mbox {
// The renderer shows a box for platform::MessageBox; the handler converts std::string messages
// from UTF-8 and passes them on to the same call without a parent.
void InstallAsProgramBox() {
    platform::SetMessageBoxRenderer(
        [](QWidget* parent, const QString& text, const QString& caption, unsigned style) {
            CMyMBox box(text, caption, style, -1, parent);
            box.m_bScriptAsDialog = true;
            return box.DoModal();
        });
    platform::SetMessageBoxHandler([](const std::string& text, const std::string& caption, unsigned style) {
        return platform::MessageBox(nullptr, QString::fromStdString(text), QString::fromStdString(caption),
                                    style);
    });
}

// The texts are swapped before DoModal because the box is measured from them when it opens.
int Warning(const QString& strZh, const QString& strEn, unsigned nStyle) {
    CMyMBox box(strZh, QStringLiteral("警告"), nStyle);
    if (theApp.IsEnglish()) {
        box.SetText(strEn);
        box.SetCaption(QStringLiteral("Warning"));
    }
    return box.DoModal();
}
} // namespace mbox
