/*
 * Keeps the load, settlement and ratio of a mark in step while the user edits one of them.
 * OnCommand passes a change to the handler of that field, which checks the text, reads the fields
 * with UpdateValues(true), works out the other values from the graph's series or, in a cyclic
 * test, from the level summary, and shows them through ShowValues. m_bWriting is set while values
 * are written back, so that the changes this causes do not start the handlers again. Loads are
 * held in kN and shown divided by the area when m_bKPa is set.
 */
#include "graph/dlg_mark.h"

#include "graph/graph.h"
#include "platform/ui/dataexchange.h"
#include "record/mathoperation.h"
#include "setup/setupui.h"

#include <cmath>
#include <cstdio>

namespace {
// These belong to placing a mark and are hidden in mode 1; the second list is hidden in the other
// modes.
const int kMarkControls[] = {1468, 1469, 1221, 1009, 1010, 1011, 1470, 1003,
                             1252, 1471, 1005, 1253, 1472, 1004, 1473, 1006};
const int kLimitControls[] = {1175, 1212, 1268, 1216};

// Turns infinity and NaN into 0, so that a ratio taken at zero load shows as 0 and not as "inf" or
// "nan".
float Finite(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

QString Format(const char* format, double v) {
    // Room for the longest float: a sign, 39 digits, a point and 6 decimals make 47 characters.
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return QString::fromUtf8(buf);
}
} // namespace

CDlg_Mark::CDlg_Mark(CGraph* pGraph, QWidget* pParent) : CDialog(180, pParent), m_pGraph(pGraph) {}

void CDlg_Mark::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, 1003, m_strLoad);
    DDX_Text(pDX, 1004, m_strRatio);
    DDX_Text(pDX, 1006, m_strText);
    DDX_Text(pDX, 1005, m_fDisp);
    DDX_Text(pDX, 1212, m_fHcr);
    DDX_Text(pDX, 1216, m_fHu);
}

bool CDlg_Mark::OnInitDialog() {
    CDialog::OnInitDialog();
    setupui::TranslateDialog(this, 180);
    // Starts with the choice by load and only the load edit enabled, the same state that
    // OnRadio(1221) leaves.
    CheckRadioButton(1221, 1221, 1221);
    GetDlgItem(1003)->EnableWindow(true);
    GetDlgItem(1004)->EnableWindow(false);
    GetDlgItem(1005)->EnableWindow(false);
    SetDlgItemText(1252, m_bKPa ? "kPa" : "kN");
    if (m_nMode == 1) {
        for (int id : kMarkControls)
            GetDlgItem(id)->ShowWindow(false);
    } else {
        for (int id : kLimitControls)
            GetDlgItem(id)->ShowWindow(false);
    }
    // Goes through UpdateValues and not UpdateData alone, because load and ratio are exchanged as
    // strings that must be formatted first.
    UpdateValues(false);
    if (!setupui::SoftKeyboard()) {
        CDlgItem* edit = GetDlgItem(1003);
        GotoDlgCtrl(edit);
        edit->SetSel(0, 8);
        return false;
    }
    return true;
}

void CDlg_Mark::UpdateValues(bool bSave) {
    // Factor between the shown and the held load. The ratio is settlement per load, so it scales
    // the other way: with an area of 2, a load of 400 and a ratio of 0.01 show as 200 and
    // 0.020000, and reading them back gives 400 and 0.01 again.
    const float a = m_bKPa ? m_fArea : 1.0f;
    if (bSave) {
        UpdateData(true);
        float f = 0.0f;
        StrToFloat(m_strLoad.toStdString(), f);
        m_fLoad = Finite(f * a);
        f = 0.0f;
        StrToFloat(m_strRatio.toStdString(), f);
        m_fRatio = a != 0.0f ? Finite(f / a) : 0.0f;
        // The displacements at the two limit loads are looked up at each read, so they match the
        // loads just taken from the fields.
        m_fHcrDisp = GetDispAtLoad(m_fHcr);
        m_fHuDisp = GetDispAtLoad(m_fHu);
        return;
    }
    const float load = m_bKPa && a != 0.0f ? m_fLoad / a : m_fLoad;
    m_strLoad = Format(m_bOneDecimal ? "%.1f" : "%.0f", Finite(load));
    m_strRatio = Format("%.6f", Finite(m_bKPa ? m_fRatio * a : m_fRatio));
    // Writing the fields back starts no change computation.
    m_bWriting = true;
    UpdateData(false);
    m_bWriting = false;
}

// Interpolates between the first row that reaches fLoad and the row before it, or the origin for
// the first row. With rows 100/1 and 200/3, a load of 150 stops at the second row and gives 1 + 2
// * 50 / 100 = 2; a load of 250 is above both rows and gives 0.
float CDlg_Mark::GetDispAtLoad(float fLoad) const {
    if (m_Summary.empty())
        return 0.0f;
    std::size_t i = 0;
    // The 0.0001 lets a row equal to fLoad count as reached despite rounding. The search stops at
    // the first such row, so where loads fall and rise again the earliest one is used.
    while (i < m_Summary.size() && !(m_Summary[i].m_fLoad + 0.0001f - fLoad > 1e-6f))
        ++i;
    if (i == m_Summary.size())
        return 0.0f;
    float L0 = 0.0f, D0 = 0.0f;
    if (i > 0) {
        L0 = m_Summary[i - 1].m_fLoad;
        D0 = m_Summary[i - 1].m_fTotalDisp;
    }
    const float L = m_Summary[i].m_fLoad, D = m_Summary[i].m_fTotalDisp;
    if (L == L0)
        return D; // a load equal to the row before has no slope to interpolate on
    return Finite(D0 + (D - D0) * (fLoad - L0) / (L - L0));
}

bool CDlg_Mark::OnCommand(int id, int code) {
    if (code == EN_SETFOCUS && setupui::SoftKeyboard()) {
        SetFocus();
        // The pad's text is set with m_bWriting clear, so its change is computed like typed input.
        if (auto value = setupui::RunNumPad(this, id)) {
            if (value->size() > 6)
                setupui::Warn(this, "输入值太大!", "The input is too large!", MB_ICONINFORMATION);
            else
                SetDlgItemText(id, *value);
        }
    }
    if (!m_bWriting) {
        if (code == BN_CLICKED && (id == 1221 || id == 1009 || id == 1010 || id == 1011))
            OnRadio(id);
        else if (code == EN_CHANGE && id == 1003)
            OnChangeLoadEdit();
        else if (code == EN_CHANGE && id == 1005)
            OnChangeDispEdit();
        else if (code == EN_CHANGE && id == 1004)
            OnChangeRatioEdit();
        else if (code == EN_KILLFOCUS && id == 1006)
            OnKillfocusText();
    }
    return CDialog::OnCommand(id, code);
}

void CDlg_Mark::OnRadio(int id) {
    // Choice 1011 opens both load and settlement; the change handlers then compute nothing, so the
    // mark may lie off the curve.
    const bool bLoad = id == 1221 || id == 1011;
    GetDlgItem(1003)->EnableWindow(bLoad);
    GetDlgItem(1005)->EnableWindow(id == 1009 || id == 1011);
    GetDlgItem(1004)->EnableWindow(id == 1010);
    const int focus = id == 1009 ? 1005 : (id == 1010 ? 1004 : 1003);
    if (!setupui::SoftKeyboard()) {
        CDlgItem* edit = GetDlgItem(focus);
        GotoDlgCtrl(edit);
        edit->SetSel(0, 8);
    }
}

bool CDlg_Mark::CheckField(int id) {
    const QString text = GetDlgItemText(id).trimmed();
    if (text.isEmpty()) {
        setupui::Warn(this, "输入不能为空！", "Input cannot be blank！",
                      id == 1004 ? MB_ICONINFORMATION : MB_ICONHAND);
        // Not covered by m_bWriting: the "0" is itself a change, so the handler runs for it before
        // this call returns false.
        SetDlgItemText(id, "0");
        return false;
    }
    if (!text.startsWith('-'))
        for (QChar c : text)
            if (!(c.isDigit() && c.unicode() < 0x80) && c != '.') {
                SetDlgItemText(id, "0");
                setupui::Warn(this, "输入的格式不正确！", "The input format is incorrect！", MB_ICONHAND);
                return false;
            }
    // "0." or "1.0" may be on the way to "0.5" or "1.05", so the computation waits for the next
    // key.
    if (id == 1005 || id == 1004) {
        if (text.endsWith('.'))
            return false;
        if (text.contains('.') && text.endsWith('0'))
            return false;
    }
    return true;
}

void CDlg_Mark::ShowValues(int typedId, float read, float now) {
    // Written back formatted, the field being typed in would lose its caret and take the next
    // keys apart ("250" typed in a one-decimal test became 2.0, a ratio 0.000000).
    CDlgItem* item = GetDlgItem(typedId);
    const QString typed = item ? item->GetWindowText() : QString();
    int start = 0, end = 0;
    if (item)
        item->GetSel(start, end);
    UpdateValues(false);
    if (item && read == now && item->GetWindowText() != typed) {
        m_bWriting = true;
        item->SetWindowText(typed);
        item->SetSel(start, end);
        m_bWriting = false;
    }
}

void CDlg_Mark::OnChangeLoadEdit() {
    if (!CheckField(1003))
        return;
    UpdateValues(true);
    const float read = m_fLoad;
    if (IsDlgButtonChecked(1011)) {
        ShowValues(1003, read, m_fLoad);
        return;
    }
    const float xMax = m_pGraph ? m_pGraph->m_fXMax : 0.0f;
    const float area = m_fArea != 0.0f ? m_fArea : 1.0f;
    // The load is divided by the area before it is compared with the end of the load axis. More
    // than 0.1 past that end, or at zero and below, there is no place on the curve and both
    // results become 0.
    if (m_fLoad / area > xMax + 0.1f || m_fLoad <= 0.0f) {
        m_fRatio = 0.0f;
        m_fDisp = 0.0f;
    } else if (m_bCyclic) {
        // A cyclic test fills in only the settlement; the ratio stays as read from its field.
        m_fDisp = GetDispAtLoad(m_fLoad);
    } else if (m_pGraph && !m_pGraph->m_QsSeries.empty()) {
        const std::vector<Dot_Struct>& S = m_pGraph->m_QsSeries;
        const float load = m_fLoad;
        // Below the first point the curve is taken as a straight line from the origin: a first
        // point at load 100 and settlement 2 gives the ratio 0.02, and a load of 50 then gives 1.
        if (S[0].x > load) {
            m_fRatio = Finite(S[0].y / S[0].x);
            m_fDisp = Finite(load * m_fRatio);
        } else {
            for (std::size_t m = 0; m < S.size(); ++m) {
                // Tested before the segment, so that a load within 0.1 of a point takes that
                // point's own settlement without interpolation.
                if (std::fabs(load - S[m].x) < 0.1f) {
                    m_fRatio = Finite(S[m].y / S[m].x);
                    m_fDisp = S[m].y;
                    break;
                }
                // Only a segment with growing load can match, which passes over unloading and
                // keeps the divisor above zero. Between 100/2 and 200/6 a load of 150 gives 2 + 50
                // * 4 / 100 = 4 and the ratio 4 / 150.
                if (m + 1 < S.size() && S[m].x < load && load < S[m + 1].x) {
                    m_fDisp =
                        Finite(S[m].y + (load - S[m].x) * (S[m + 1].y - S[m].y) / (S[m + 1].x - S[m].x));
                    m_fRatio = Finite(m_fDisp / load);
                    break;
                }
            }
        }
    }
    ShowValues(1003, read, m_fLoad);
}

void CDlg_Mark::OnChangeDispEdit() {
    if (!CheckField(1005))
        return;
    UpdateValues(true);
    const float read = m_fDisp;
    if (IsDlgButtonChecked(1011)) {
        ShowValues(1005, read, m_fDisp);
        return;
    }
    // The static empty list lets S be a reference with or without a graph, so the series is not
    // copied.
    static const std::vector<Dot_Struct> none;
    const std::vector<Dot_Struct>& S = m_pGraph ? m_pGraph->m_QsSeries : none;
    float largest = 0.0f;
    for (const Dot_Struct& d : S)
        if (largest - d.y < 0.001f)
            largest = d.y;
    if (largest < m_fDisp) {
        setupui::Warn(
            this, "您输入的标记位移超出累计位移,请重新选择！",
            "The marker displacement you entered exceeds the total displacement. Please re-select！",
            MB_ICONINFORMATION);
        m_fDisp = 0.0f;
        // Uses UpdateValues and not ShowValues, because here the typed text has to give way to the
        // 0.
        UpdateValues(false);
        return;
    }
    const float yMax = m_pGraph ? m_pGraph->m_fYMax : 0.0f;
    if (m_fDisp > yMax || m_fDisp <= 0.0f) {
        m_fRatio = 0.0f;
        m_fLoad = 0.0f;
    } else if (!m_bCyclic) {
        // The reverse of the straight line in the load handler: with a first point at 100/2 a
        // settlement of 1 gives 1 / 0.02 = 50.
        if (!S.empty() && S[0].y > m_fDisp) {
            m_fRatio = Finite(S[0].y / S[0].x);
            m_fLoad = m_fRatio != 0.0f ? Finite(m_fDisp / m_fRatio) : 0.0f;
        } else {
            bool bFound = false;
            for (std::size_t m = 0; m + 1 < S.size(); ++m) {
                if (std::fabs(m_fDisp - S[m].y) < 0.001f) {
                    m_fRatio = Finite(S[m].y / S[m].x);
                    m_fLoad = S[m].x;
                    bFound = true;
                    break;
                }
                if (S[m].y < m_fDisp && m_fDisp < S[m + 1].y) {
                    // Divides by the slope of the segment: between 100/2 and 200/6 a settlement of
                    // 4 gives 100 + 2 / (4 / 100) = 150.
                    m_fLoad =
                        Finite(S[m].x + (m_fDisp - S[m].y) / ((S[m + 1].y - S[m].y) / (S[m + 1].x - S[m].x)));
                    m_fRatio = m_fLoad != 0.0f ? Finite(m_fDisp / m_fLoad) : 0.0f;
                    bFound = true;
                    break;
                }
            }
            if (!bFound) {
                m_fRatio = 0.0f;
                m_fLoad = 0.0f;
            }
        }
    } else if (!m_Summary.empty()) {
        // The same search as GetDispAtLoad, by settlement: the first row that reaches m_fDisp,
        // with the row before it or the origin as the start of the segment.
        std::size_t i = 0;
        while (i < m_Summary.size() && !(m_Summary[i].m_fTotalDisp + 0.0001f - m_fDisp > 1e-7f))
            ++i;
        if (i < m_Summary.size()) {
            float L0 = 0.0f, D0 = 0.0f;
            if (i > 0) {
                L0 = m_Summary[i - 1].m_fLoad;
                D0 = m_Summary[i - 1].m_fTotalDisp;
            }
            const float L = m_Summary[i].m_fLoad, D = m_Summary[i].m_fTotalDisp;
            // Two rows of equal settlement have no slope to divide by, so the load of the row
            // found is taken.
            m_fLoad = D != D0 ? Finite(L0 + (L - L0) * (m_fDisp - D0) / (D - D0)) : L;
        } else {
            m_fLoad = 0.0f; // above the last level: no segment
        }
    }
    ShowValues(1005, read, m_fDisp);
}

void CDlg_Mark::OnChangeRatioEdit() {
    if (!CheckField(1004))
        return;
    UpdateValues(true);
    const float read = m_fRatio;
    static const std::vector<Dot_Struct> none;
    // The ratio is looked up on the level series, not on the one the other two handlers use. It
    // may occur on several segments; the first match from the start is taken.
    const std::vector<Dot_Struct>& G = m_pGraph ? m_pGraph->m_LevelSeries : none;
    bool bFound = false;
    for (std::size_t m = 0; m + 1 < G.size() && !bFound; ++m) {
        const float r1 = Finite(G[m].y / G[m].x), r2 = Finite(G[m + 1].y / G[m + 1].x);
        if (std::fabs(m_fRatio - r1) < 0.0001f) {
            m_fLoad = G[m].x;
            m_fDisp = G[m].y;
            bFound = true;
        } else if (std::fabs(m_fRatio - r2) < 0.0001f) {
            m_fLoad = G[m + 1].x;
            m_fDisp = G[m + 1].y;
            bFound = true;
        } else if (std::min(r1, r2) < m_fRatio && m_fRatio < std::max(r1, r2) && G[m + 1].x > G[m].x) {
            // Whole kN steps from the first point's load along the segment.
            for (float load = std::trunc(G[m].x); load < G[m + 1].x; load += 1.0f) {
                // A segment that starts at the origin begins with load 0, where the ratio has no
                // value.
                if (load <= 0.0f)
                    continue;
                // Between 100/1 and 200/3 a ratio of 0.0125 is first met to within 0.0001 at load
                // 132, where s is 1.64 and s / load is about 0.01242.
                const float s = G[m].y + (load - G[m].x) * (G[m + 1].y - G[m].y) / (G[m + 1].x - G[m].x);
                if (std::fabs(s / load - m_fRatio) < 0.0001f) {
                    m_fLoad = load;
                    m_fDisp = s;
                    bFound = true;
                    break;
                }
            }
        }
    }
    if (!bFound) {
        m_fLoad = 0.0f;
        m_fDisp = 0.0f;
    }
    ShowValues(1004, read, m_fRatio);
}

void CDlg_Mark::OnKillfocusText() {
    QString text = GetDlgItemText(1006);
    if (text.size() > 20) {
        // Cut when the focus leaves and not at each key; the write is marked so that it starts no
        // computation.
        text = text.left(20);
        m_bWriting = true;
        SetDlgItemText(1006, text);
        m_bWriting = false;
    }
    m_strText = text.toStdString();
}

void CDlg_Mark::OnOK() {
    // The limit loads of mode 1 have no change handler, so this read is what takes them over
    // together with their displacements.
    UpdateValues(true);
    CDialog::OnOK();
}
