// The report export: sections, bookmark values, bodies, pictures, header and footer, save.
#include "report/outputtoword.h"

#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "platform/core/messagebox.h"
#include "platform/core/paths.h"
#include "record/commonfunc.h"
#include "report/reportopen.h"
#include "report/reportview.h"
#include "report/wordoffice.h"
#include "shell/mymbox.h"
#include "shell/qel_vzivapp.h"

#include <QApplication>
#include <QGuiApplication>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool English() {
    return theApp.m_nLanguage == 1;
}

void Message(const std::string& zh, const std::string& en, const std::string& caption,
             const std::string& enCaption) {
    CMyMBox box(QString::fromStdString(zh), QString::fromStdString(caption), MB_ICONERROR);
    if (English()) {
        box.SetText(QString::fromStdString(en));
        box.SetCaption(QString::fromStdString(enCaption));
    }
    box.DoModal();
}

bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The curve's name without the curve suffix.
std::string ShortName(const std::string& name) {
    if (name.size() >= g_strCurve.size() &&
        name.compare(name.size() - g_strCurve.size(), g_strCurve.size(), g_strCurve) == 0)
        return name.substr(0, name.size() - g_strCurve.size());
    return name;
}

std::string Joined(const std::vector<std::string>& parts) {
    std::string s;
    for (size_t i = 0; i < parts.size(); ++i)
        s += (i ? "、" : "") + parts[i];
    return s + g_strCurve;
}

// Display width of a footer text: two columns for every character at or above U+00A0.
int FooterWidth(const std::string& s) {
    int w = 0;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
        uint32_t cp = c;
        if (len == 2 && i + 1 < s.size())
            cp = ((c & 0x1F) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F);
        w += (len == 1 || cp < 0xA0) ? 1 : 2;
        i += len;
    }
    return w;
}

// The section of the report each curve picture n (1-7) stands in beside other pictures, by the
// layout of the curve pages (0: a picture on its own or not placed; 1: the main curves' section,
// 2: the time curves' page). Mirrors the placement of the pictures below.
constexpr int kPictureSections = 3;
std::array<int, 8> PictureSections(const PrintInfo_Struct& ps, bool cyclic, bool equivalent, int tabs) {
    std::array<int, 8> section{};
    auto put = [&](int n, int id) {
        if (section[n] == 0)
            section[n] = id;
    };
    switch (ps.m_PrintLayout) {
    case 1: // Q-s and s-lgt in one row
        if (ps.m_PrintQ) {
            put(1, 1);
            put(3, 1);
        }
        break;
    case 2: // s-lgt and s-lgQ in one row
        if (ps.m_PrintLgt)
            put(3, 1);
        if (ps.m_PrintLgQ)
            put(2, 1);
        break;
    case 3: // the main curves on one page
        put(1, 1);
        put(2, 1);
        if (!cyclic) {
            put(3, 1);
            if (equivalent)
                put(tabs == 4 ? 4 : 7, 1);
        }
        break;
    default:
        break;
    }
    if (ps.m_PrintT)
        for (int n = 4; n <= 6; ++n)
            put(n, 2);
    return section;
}

struct Finally {
    std::function<void()> f;
    ~Finally() {
        if (f)
            f();
    }
};

} // namespace

std::string DraftReportPath(const std::string& folder, const std::string& pile, const std::string& stamp) {
    std::string base = platform::paths::SafeFileName(pile) + "_" + stamp;
    std::string path = folder + base + ".docx";
    for (int n = 2; Exists(path) && n < 10000; ++n)
        path = folder + base + "_" + std::to_string(n) + ".docx";
    return path;
}

bool OutputToWord(CQEL_VZIVDoc& doc, const std::string& path) {
    WordReportHooks& hooks = GetWordReportHooks();
    CReportView* view = hooks.viewOf ? hooks.viewOf(doc) : nullptr;
    const std::string failZh = "Word文档创建失败！", failEn = "failed to creat a word document！";
    if (!view) {
        Message(failZh, failEn, g_strWarningCaption, g_strWarningCaption);
        return false;
    }
    PrintInfo_Struct& ps = view->PrintSettings();
    const int oldDetail = ps.m_PrintDetailTable ? 1 : 0;
    const int oldLgt = ps.m_PrintLgt ? 1 : 0;
    const int oldReal = ps.m_PrintOriginalTableRealInterval ? 1 : 0;
    // A horizontal test other than the maintained-load one is reported with the curve choices
    // of its type; the choices kept for the other tests are given back afterwards.
    const bool forcedCurves = doc.IsHorizontalTest() && doc.m_InitSetDlg.m_nTestMethod != 1;
    const int method = doc.m_InitSetDlg.m_nTestMethod;
    const PrintInfo_Struct ownCurves = ps;
    Finally restore{[&] {
        ps.m_PrintDetailTable = oldDetail;
        ps.m_PrintLgt = oldLgt;
        ps.m_PrintOriginalTableRealInterval = oldReal;
        if (forcedCurves)
            KeepOwnCurveChoices(ps, ownCurves, method);
    }};
    if (forcedCurves)
        ForceCyclicCurveChoices(ps, method);
    if (doc.IsHorizontalCyclicTest() && ps.m_PrintDetailTable)
        ps.m_PrintLgt = 0;
    if (doc.IsDBJ1560Standard())
        ps.m_PrintOriginalTableRealInterval = 0;
    if (!doc.PrepareTableHeads())
        return false;
    doc.m_TestData.SetChannelFlags(doc.m_SensorSetDlg.m_bChannel);
    if (hooks.startProgress)
        hooks.startProgress(10);
    Finally stop{[&] {
        if (hooks.stopProgress)
            hooks.stopProgress();
    }};
    if (doc.m_nVZ6Mode == 1 && !theApp.m_bInteractive) {
        // A report run asks nobody this: its reports give the loads with their decimal.
        doc.m_bReportOneDecimal = 1;
    } else if (doc.m_nVZ6Mode == 1) {
        CMyMBox box(QString::fromUtf8("是否显示一位小数?"), QString::fromStdString(g_strWarningCaption),
                    MB_YESNO);
        box.m_nDefaultButton = 0; // Enter answers 是, as an unattended run does
        doc.m_bReportOneDecimal = box.DoModal() == IDYES ? 1 : 0;
    }
    const bool busy = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    Finally cursor{[&] {
        if (busy)
            QApplication::restoreOverrideCursor();
    }};

    // The information lines carry the test information as it is set up now, as before every
    // write of the test: an opened file's lines may still hold what its reader left there.
    doc.FillTestInfo();
    // What the writers read: the working record and the saved raw rows as they are now.
    const CTestData snap = doc.ReportRecord();
    RowVector rawRows;
    {
        auto lock = doc.m_SavedData.Lock();
        rawRows = doc.m_SavedData.m_vRawData;
    }
    // The curve pictures of this export live in a private folder of their own.
    std::string picDir = platform::paths::TempDir() + "pic-XXXXXX";
    std::vector<char> tmpl(picDir.begin(), picDir.end());
    tmpl.push_back('\0');
    picDir = ::mkdtemp(tmpl.data()) ? std::string(tmpl.data()) + "/" : std::string();
    doc.m_strReportPictureDir = picDir;
    Finally removePictures{[&] { doc.DeleteCurvePictures(); }};

    const bool english = English();
    // The program folder's template, else the one shipped with the program (a program folder of
    // its own, made anew, has none).
    const std::string tpl = platform::paths::ShippedFile(
        std::string(english ? "Vertical static load formwork" : "竖向静载模板") + ".docx");
    CWordOffice w;
    w.SetRecord(&snap, &rawRows);
    w.SetView(view);
    if (picDir.empty() || !w.Create(tpl)) {
        Message(failZh, failEn, g_strWarningCaption, g_strWarningCaption);
        return false;
    }
    std::vector<BM_valueStruct> values;
    std::array<std::string, 15> info = snap.m_strInfo;
    CWordOffice::MakeBookmarkValues(values, info, 11);
    w.m_wdDoc->SetBottomMargin(1.1356);
    const bool marked = doc.IsHorizontalTest();
    const bool cyclic = doc.IsHorizontalCyclicTest();
    const bool selfBalanced = doc.m_InitSetDlg.m_nExpType == 3;
    // The equivalent table and curve belong to a self-balanced test with both groups: a choice
    // kept from such a test writes nothing into a test of another type.
    const bool equivalent = ps.m_pPrintComTable && selfBalanced && snap.HasBothGroups();
    std::string bmSummary, bmRaw, bmDetail;

    // The head's layout also brings the report title in step with this test's type (a title
    // naming another type, from the test reported before, gives way to this type's): the
    // section titles read it afterwards.
    std::string prefix;
    auto layout = [&](const TableHead_Struct& head) {
        view->SetupPrintHead(head);
        view->FillCustomHeadValues();
        prefix = ps.m_PrintTableTitle;
        // Without a report title (settings that keep none yet) the titles name the test's type,
        // as the printed pages do.
        if (prefix.empty()) {
            const int type = doc.m_InitSetDlg.m_nExpType;
            prefix = type >= 0 && type < static_cast<int>(doc.m_ExpList.size()) ? doc.m_ExpList[type].m_strName
                                                                                : doc.m_InitSetDlg.m_strComboExpType;
        }
    };
    if (ps.m_PrintTotleTable) {
        layout(doc.m_HeadZB);
        std::string title = prefix + (english ? " Summary sheet" : "汇总表");
        if (marked)
            bmSummary = w.AddMarkedHead(title, 1, 1, view, &doc, true);
        else
            w.WriteSummaryTable(title, snap.m_vZtable, view, &doc);
    }
    // A cyclic horizontal test has no raw-data table to output (its settings offer none).
    const bool raw = ps.m_PrintOriginalTable && !cyclic;
    if (raw) {
        layout(doc.m_HeadYS);
        std::string title = prefix + (english ? " Record sheet" : "原始数据表");
        if (marked)
            bmRaw = w.AddMarkedHead(title, 8, 1, view, &doc, true);
        else if (selfBalanced)
            w.WriteSelfBalancedOriginalTable(title, snap.m_vData, snap.m_vXtable, snap.m_bChannelUsed,
                                             snap.m_cChannelCode, doc.m_SensorSetDlg.m_nDirection, view,
                                             &doc);
        else
            w.WriteOriginalTable(title, snap.m_vData, snap.m_vXtable, snap.m_bChannelUsed,
                                 snap.m_cChannelCode, view, &doc);
    }
    if (ps.m_PrintDetailTable) {
        layout(doc.m_HeadXB);
        std::string title = prefix + (english ? " Record sheet" : "记录表");
        if (marked)
            bmDetail = w.AddMarkedHead(title, 2, 1, view, &doc, true);
        else if (selfBalanced)
            w.WriteSelfBalancedDetailTable(title, snap.m_vData, snap.m_vXtable, snap.m_bChannelUsed,
                                           snap.m_cChannelCode, doc.m_SensorSetDlg.m_nDirection, view, &doc);
        else
            w.WriteDetailTable(title, snap.m_vData, snap.m_vXtable, snap.m_bChannelUsed, snap.m_cChannelCode,
                               view, &doc);
    }
    if (equivalent) {
        layout(doc.m_HeadXB);
        w.WriteEquivalentTable("自平衡试验等效数据汇总表", view->EquivalentPoints(), view, &doc);
    }

    // curve sections
    std::string names[7];
    view->GetCurveNames(names);
    std::string bmCurve[4], bmTime;
    auto curveHead = [&](const std::string& title, int kind, bool pageBreak) {
        layout(doc.m_HeadQX);
        return w.AddMarkedHead(title, kind, 1, view, &doc, pageBreak);
    };
    const bool Q = ps.m_PrintQ, LgQ = ps.m_PrintLgQ, Lgt = ps.m_PrintLgt;
    switch (ps.m_PrintLayout) {
    case 0: {
        bool qBreak = Lgt || LgQ;
        if (Q)
            bmCurve[0] = curveHead(names[0], 3, qBreak);
        if (Lgt)
            bmCurve[2] = curveHead(names[2], 4, LgQ || (Q && qBreak));
        if (LgQ)
            bmCurve[1] = curveHead(names[1], 5, true);
        break;
    }
    case 1: {
        std::vector<std::string> parts;
        if (Q)
            parts.push_back(ShortName(names[0]));
        if (Lgt)
            parts.push_back(ShortName(names[2]));
        bmCurve[0] = curveHead(Joined(parts), 3, LgQ);
        if (LgQ)
            bmCurve[1] = curveHead(names[1], 4, false);
        break;
    }
    case 2: {
        if (Q)
            bmCurve[0] = curveHead(names[0], 3, LgQ || Lgt);
        std::vector<std::string> parts;
        if (LgQ)
            parts.push_back(ShortName(names[1]));
        if (Lgt)
            parts.push_back(ShortName(names[2]));
        bmCurve[1] = curveHead(Joined(parts), 4, false);
        break;
    }
    case 3: {
        std::vector<std::string> parts;
        if (Q)
            parts.push_back(ShortName(names[0]));
        if (LgQ)
            parts.push_back(ShortName(names[1]));
        if (Lgt)
            parts.push_back(ShortName(names[2]));
        if (equivalent)
            parts.push_back(ShortName(names[6]));
        bmCurve[3] = curveHead(Joined(parts), 5, true);
        break;
    }
    default:
        break;
    }
    if (ps.m_PrintT)
        bmTime = curveHead(Joined({ShortName(names[3]), ShortName(names[4]), ShortName(names[5])}), 6, true);

    w.FillBookmarks(values);

    // bodies of the bookmark family
    auto warn = [&](const std::string& zh, const std::string& en) { Message(zh, en, "警告", "Warning"); };
    const std::string badData = "文件数据不正确!", badDataEn = "The file data is incorrect!";
    const std::string badInit = "文档初始化异常!", badInitEn = "Document initialization exception!";
    if (marked) {
        if (ps.m_PrintTotleTable) {
            if (snap.m_vZtable.empty())
                warn(badData, badDataEn);
            else if (bmSummary.empty())
                warn(badInit, badInitEn);
            else if (cyclic)
                w.FillCyclicSummaryTable(snap.m_vZtable, bmSummary, &doc);
            else
                w.FillSummaryTable(snap.m_vZtable, bmSummary, &doc);
        }
        if (raw && !snap.m_vData.empty()) {
            if (snap.m_vXtable.size() != snap.m_vData.size())
                warn(badData, badDataEn);
            else if (bmRaw.empty())
                warn(badInit, badInitEn);
            else if (!cyclic)
                w.FillOriginalTable(snap.m_vData, snap.m_vXtable, snap.m_bChannelUsed, snap.m_cChannelCode,
                                    16, bmRaw, &doc);
        }
        if (ps.m_PrintDetailTable) {
            if (snap.m_vData.empty() || snap.m_vXtable.size() != snap.m_vData.size())
                warn(badData, badDataEn);
            else if (bmDetail.empty())
                warn(badInit, badInitEn);
            else if (cyclic)
                w.FillCyclicDetailTable(snap.m_vData, snap.m_vXtable, snap.m_bChannelUsed,
                                        snap.m_cChannelCode, 16, bmDetail, &doc);
            else
                w.FillDetailTable(snap.m_vData, snap.m_vXtable, snap.m_bChannelUsed, snap.m_cChannelCode, 16,
                                  bmDetail, &doc);
        }
    }

    // pictures
    view->FillGaugeCombo();
    view->OnSelchangeGauge();
    doc.m_bReportPainting = 0;
    const std::string ext = ps.m_bmp_emf ? ".emf" : ".png";
    auto pic = [&](int n) { return picDir + "bitmap" + std::to_string(n) + ext; };
    const int tabs = view->CurveTabCount();
    const int painted = std::min(tabs, 7);
    auto graphIndex = [&](int n) { return theApp.m_bInteractive ? 0 : n; };
    // The pictures side by side in one section draw their labels in one size: the smallest any
    // of them needs on its own.
    const std::array<int, 8> section = PictureSections(ps, cyclic, equivalent, tabs);
    std::array<int, kPictureSections> sectionPixels{}; // 0: none known
    for (int n = 1; n <= painted; ++n) {
        if (section[n] == 0)
            continue;
        const int own = view->ReportPictureFontPixels(n - 1, graphIndex(n));
        int& shared = sectionPixels[section[n]];
        if (own > 0)
            shared = shared > 0 ? std::min(shared, own) : own;
    }
    for (int n = 1; n <= painted; ++n)
        view->PaintReportPicture(n - 1, graphIndex(n), pic(n), sectionPixels[section[n]]);
    auto present = [&](int n) { return Exists(pic(n)); };
    docx::Document& d = *w.m_wdDoc;
    auto tableAt = [&](const std::string& bm, int rows, int cols) {
        w.m_wdTable = d.AddTable(docx::Range{docx::Range::Bookmark, bm}, rows, cols);
        return w.m_wdTable;
    };
    // The pictures of a section in two rows are kept to the room its head leaves on a page, and
    // their first row stays with the second: the section is read on one page.
    double maxHeight = 0;
    auto cellPic = [&](int row, int cell, int n) {
        if (!present(n))
            return;
        w.m_wdRange = docx::Range{docx::Range::Cell, "", w.m_wdTable, row, cell};
        w.InsertPicture(pic(n), maxHeight);
    };
    auto twoRows = [&](const std::string& bookmark) {
        maxHeight = w.CurvePictureRoom(bookmark, 2);
        d.SetRowKeepWithNext(w.m_wdTable, 1, true);
    };
    switch (ps.m_PrintLayout) {
    case 0:
        if (Q && present(1) && !bmCurve[0].empty())
            w.InsertPictureAtBookmark(pic(1), bmCurve[0]);
        if (Lgt && present(3) && !bmCurve[2].empty())
            w.InsertPictureAtBookmark(pic(3), bmCurve[2]);
        if (LgQ && present(2) && !bmCurve[1].empty())
            w.InsertPictureAtBookmark(pic(2), bmCurve[1]);
        break;
    case 1:
    case 2:
        if (ps.m_PrintLayout == 1) {
            if (Q && present(1) && tableAt(bmCurve[0], 1, 2) >= 0) {
                cellPic(1, 1, 1);
                cellPic(1, 2, 3);
            }
            if (LgQ && present(2) && !bmCurve[1].empty() && tableAt(bmCurve[1], 2, 1) >= 0)
                cellPic(1, 1, 2);
        } else {
            if (Q && present(1) && !bmCurve[0].empty() && tableAt(bmCurve[0], 1, 1) >= 0)
                cellPic(1, 1, 1);
            if (present(2) && tableAt(bmCurve[1], 1, 2) >= 0) {
                if (Lgt)
                    cellPic(1, 1, 3);
                if (LgQ)
                    cellPic(1, 2, 2);
            }
        }
        d.EndKey();
        if (d.MoveLeft(1))
            d.Delete(1);
        break;
    case 3:
        if (present(1)) {
            if (cyclic) {
                if (tableAt(bmCurve[3], 1, 2) >= 0) {
                    cellPic(1, 1, 1);
                    cellPic(1, 2, 2);
                }
            } else if (tableAt(bmCurve[3], 2, 2) >= 0) {
                twoRows(bmCurve[3]);
                d.SetTableBorders(w.m_wdTable, false);
                d.SetVerticalCentre(w.m_wdTable);
                cellPic(2, 1, 2);
                cellPic(1, 2, 3);
                cellPic(1, 1, 1);
                if (equivalent)
                    cellPic(2, 2, tabs == 4 ? 4 : 7);
            }
        }
        break;
    default:
        break;
    }
    if (ps.m_PrintT && present(4) && present(5) && present(6) && !bmTime.empty()) {
        d.SelectBookmark(bmTime);
        d.TypeParagraph();
        d.MoveRight(1);
        w.m_wdRange = d.SelectionRange();
        int c = 1;
        if (ps.m_PrintLengthWidthRatio == 0) {
            w.m_wdTable = d.AddTable(w.m_wdRange, 2, 18);
            d.Merge(w.m_wdTable, 1, 2, 1, 9);
            d.Merge(w.m_wdTable, 1, 3, 1, 10);
            d.Merge(w.m_wdTable, 2, 2, 2, 9);
            d.Merge(w.m_wdTable, 2, 3, 2, 10);
            c = 2;
        } else {
            w.m_wdTable = d.AddTable(w.m_wdRange, 2, 2);
        }
        twoRows(bmTime);
        d.SetTableBorders(w.m_wdTable, false);
        d.SetVerticalCentre(w.m_wdTable);
        cellPic(2, c, 6);
        cellPic(1, c + 1, 5);
        cellPic(1, c, 4);
        d.MoveLeft(1);
    }
    if (ps.m_bCurveFrame && d.LastTable() >= 0)
        d.SetTableBorders(d.LastTable(), true);
    // The pictures are in the document now: their folder goes before the report is saved and
    // handed on, so nothing of it is left while the user reads a message or the report.
    doc.DeleteCurvePictures();

    // header, footer, page numbers
    if (ps.m_HeadPrint) {
        d.SeekView(9);
        d.SetAlignment(1);
        d.TypeText(ps.m_HeadStr);
    }
    d.SeekView(10);
    if (ps.m_FootPrint) {
        int width = FooterWidth(ps.m_FootStr);
        int half = width < 80 ? (80 - width) / 2 : 0;
        d.TypeText(std::string(half, ' ') + ps.m_FootStr + std::string(half, ' '));
    }
    if (ps.m_PrintLable == 0) {
        d.SetAlignment(0);
        static const int extra[5] = {10, 8, 8, 6, 0};
        int more = ps.m_PagenumPrint == 1 && ps.m_PagenumType >= 0 && ps.m_PagenumType <= 4
                       ? extra[ps.m_PagenumType]
                       : 0;
        d.TypeText("试验:" + std::string(39, ' ') + "校核:" + std::string(30 + more, ' '));
    }
    if (ps.m_PagenumPrint == 1) {
        d.SetAlignment(2);
        switch (ps.m_PagenumType) {
        case 0:
            d.TypeText(" ");
            d.MoveLeft(1);
            d.AddField(33);
            break;
        case 1:
            d.TypeText("..");
            d.MoveLeft(1);
            d.AddField(33);
            break;
        case 2:
            d.TypeText("--");
            d.MoveLeft(1);
            d.AddField(33);
            break;
        case 3:
            d.TypeText(english ? "Page  " : "第页");
            d.MoveLeft(1);
            d.AddField(33);
            break;
        case 4:
            if (english) {
                // "Page  ,a lot of  Page": the page number in the first double blank, the
                // number of pages in the second
                d.TypeText("Page  ,a lot of  Page");
                d.MoveLeft(16);
                d.AddField(33);
                d.MoveRight(11);
                d.AddField(26);
            } else {
                d.TypeText("第页 共页");
                d.MoveLeft(4);
                d.AddField(33);
                d.MoveRight(3);
                d.AddField(26);
            }
            break;
        default:
            break;
        }
    }
    d.SeekView(0);

    // save, or write a draft and open it
    std::string target = path;
    if (target.empty())
        target = DraftReportPath(platform::paths::TempDir(), snap.m_strInfo[1], CCommonFunc::GetTimeStamp());
    if (w.Failed() || !w.SaveAs(target)) {
        doc.m_strReportFile.clear();
        Message(failZh, failEn, g_strWarningCaption, g_strWarningCaption);
        return false;
    }
    // The test history records a saved report beside the file it was made from (file type 1,
    // or the kind of the command-line run); a draft left open is no saved report.
    doc.m_strReportFile = path;
    if (!path.empty()) {
        doc.m_strAnalysisTime = CCommonFunc::GetFileModifyTime(path);
        w.Close(true);
    } else {
        w.Close(false);
        OpenWrittenReport(target, hooks.openDocument);
    }
    return true;
}

void InstallWordReport() {
    CQEL_VZIVDoc::GetHooks().outputToWord = [](CQEL_VZIVDoc& doc, const std::string& path) {
        return OutputToWord(doc, path);
    };
}
