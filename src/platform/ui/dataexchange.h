#pragma once
// Data exchange between a dialog's members and its controls, with the framework's semantics:
// numbers are shown "%.*g" (6 significant digits for float, 15 for double) or in decimal; on
// reading, a text that is not a number shows "请输入一个数。" (integers: "请输入一个整数。",
// unsigned: "请输入一个正整数。"), puts the focus on that field and stops the exchange there
// (the fields before it have been read).
#include "platform/ui/dialog.h"

#include <QString>
#include <optional>
#include <string>

class CDataExchange {
public:
    struct Failure {}; // thrown by Fail, caught by UpdateData

    CDataExchange(CDialog* dlg, bool bSaveAndValidate)
        : m_pDlgWnd(dlg), m_bSaveAndValidate(bSaveAndValidate) {}

    // The control that the next exchange uses; remembered so that Fail can focus it.
    CDlgItem* PrepareCtrl(int id);
    CDlgItem* PrepareEditCtrl(int id);
    // Focuses the last prepared control (selecting an edit's text) and abandons the exchange.
    [[noreturn]] void Fail();

    CDialog* m_pDlgWnd;
    bool m_bSaveAndValidate;
    int m_idLastControl = 0;
    bool m_bEditLastControl = false;
};

// Texts.
void DDX_Text(CDataExchange* pDX, int id, QString& value);
void DDX_Text(CDataExchange* pDX, int id, std::string& value); // UTF-8
// Numbers.
void DDX_Text(CDataExchange* pDX, int id, int& value);
void DDX_Text(CDataExchange* pDX, int id, unsigned& value);
void DDX_Text(CDataExchange* pDX, int id, long& value);
void DDX_Text(CDataExchange* pDX, int id, float& value);
void DDX_Text(CDataExchange* pDX, int id, double& value);
// Number fields read by their leading number: leading blanks are skipped, the number at the
// start of the text counts and the rest is ignored ("12abc" reads 12, "1.2.3" reads 1.2, "6300kN"
// reads 6300); a text that does not begin with a number (empty, a lone point or sign) gets the
// same message and refusal as DDX_Text. Writing is that of DDX_Text.
void DDX_TextLeading(CDataExchange* pDX, int id, int& value);
void DDX_TextLeading(CDataExchange* pDX, int id, float& value);
// Check boxes (0 unchecked, 1 checked, 2 indeterminate).
void DDX_Check(CDataExchange* pDX, int id, int& value);
void DDX_Check(CDataExchange* pDX, int id, bool& value);
// Radio group starting at `id` (the control with ctl::Group): index of the checked button, -1 none.
void DDX_Radio(CDataExchange* pDX, int id, int& value);
// Combo boxes and list boxes.
void DDX_CBIndex(CDataExchange* pDX, int id, int& index);
void DDX_CBString(CDataExchange* pDX, int id, QString& value);      // writing selects by prefix
void DDX_CBStringExact(CDataExchange* pDX, int id, QString& value); // writing selects exact text
void DDX_LBIndex(CDataExchange* pDX, int id, int& index);
void DDX_LBString(CDataExchange* pDX, int id, QString& value);
// Scroll bars: the position.
void DDX_Scroll(CDataExchange* pDX, int id, int& value);
// Binds a control member to the control.
void DDX_Control(CDataExchange* pDX, int id, CDlgItem& control);

namespace platform::ddx {
// The parsers of the exchange: leading and trailing blanks and tabs allowed, nothing else.
std::optional<double> ParseReal(const QString& text);
std::optional<long> ParseInteger(const QString& text, long minValue, long maxValue);
// The number at the start of the text (after blanks), the rest ignored; none when the text does
// not begin with one.
std::optional<double> ParseLeadingReal(const QString& text);
std::optional<long> ParseLeadingInteger(const QString& text, long minValue, long maxValue);
// "%.*g" in the C locale.
QString FormatReal(double value, int significantDigits);
} // namespace platform::ddx
