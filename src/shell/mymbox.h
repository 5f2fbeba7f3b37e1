#pragma once
// The program's own message box: a dialog on template 206 that sizes itself from its text, makes
// its buttons from a MessageBox-style code and draws lines that begin with "RGB(r,g,b)" in that
// colour. Callers construct it with the Chinese text and caption, replace both with SetText and
// SetCaption in the English interface, and call DoModal. Any thread may call DoModal: the box
// runs on the UI thread and the caller waits for the answer.
#include "platform/ui/dialog.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QSize>
#include <QString>

class QPainter;
class QPushButton;

class CMyMBox : public CDialog {
public:
    CMyMBox(const QString& strText, const QString& strCaption, unsigned nStyle = 0, int nFontHeight = -1,
            QWidget* pParent = nullptr);
    ~CMyMBox() override;

    int SetText(const QString& strText);
    int SetCaption(const QString& strCaption);
    // Shows the box and returns the value of the button pressed (IDOK ... IDNO; Escape 2).
    // With scripted answers (tests) the box answers from the script as every message box does,
    // unless m_bScriptAsDialog asks for the real box to be driven as a dialog.
    int DoModal() override;

    // The face of the text font: the CJK font installed with the program in place of "宋体".
    static QString FontFace();
    // Line widths as the box measures them: bytes in GBK after the control characters are removed.
    static int MeasureLine(const QString& strLine);
    // Content size for a text and caption with `nButtons` buttons and the font metrics.
    static QSize ComputeContentSize(const QString& strText, const QString& strCaption, bool bHasIcon,
                                    int nButtons, int nFontHeight, int nCharWidth);
    // The colour of a line and the line without its "RGB(r,g,b)" prefix.
    static QColor ParseLineColor(QString& strLine);
    // The lines of a text as the box draws them.
    static QStringList SplitLines(const QString& strText);

    // Inspection (tests and the paint helper).
    int GetButtonCount() const { return m_nButtons; }
    QString GetButtonText(int k) const { return m_strButtonText[k]; }
    int GetButtonResult(int k) const { return m_nResult[k]; }
    QPushButton* GetButton(int k) const { return m_pButtons[k]; }
    QSize GetContentSize() const { return m_szContent; }
    int GetCharWidth() const { return m_nCharWidth; }
    bool HasIcon() const { return m_bHasIcon; }
    // Draws the lines into the client area (the paint handler).
    void DrawMessage(QPainter& painter, const QRect& client);

    bool m_bScriptAsDialog = false;
    // The button (0 the leftmost) that Enter presses and that is shown as the default one; with
    // none (-1) Enter ends the box with IDOK whatever its buttons.
    int m_nDefaultButton = -1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void InitButtons();
    void CreateTextFont();
    void SetIconByStyle();
    void LayoutWindow();
    void CreateButtons();

public:
    unsigned m_nStyle;
    QString m_strButtonText[3];
    QPushButton* m_pButtons[3] = {};
    QSize m_szContent;
    int m_nFontHeight;
    int m_nCharWidth = 0;
    QFont m_font;
    uint8_t m_bHasIcon = 0;
    QIcon m_hIcon;
    QColor m_hBkBrush{245, 245, 245};
    uint8_t m_bAllowClose = 1;
    CDlgItem m_stcIcon;
    QString m_strText;
    QString m_strCaption;
    int m_nButtons = 1;
    int m_nResult[3] = {IDOK, IDCANCEL, IDCANCEL};
};

namespace mbox {
// Installs CMyMBox as the box of platform::MessageBox and of the core's ShowMessageBox.
void InstallAsProgramBox();
// A warning box: the Chinese text under "警告", or the English text under "Warning" in the
// English interface. Returns the button pressed.
int Warning(const QString& strZh, const QString& strEn, unsigned nStyle);
} // namespace mbox
