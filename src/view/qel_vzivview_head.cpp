// Print heads: the initial information of a test, the print-head rows laid out from a table head,
// and the title, items and frame drawn above a printed table.
#include "view/qel_vzivview.h"

#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "graph/graphlink.h"
#include "grid/gridctrl.h"
#include "platform/ui/printinfo.h"
#include "platform/ui/uifont.h"
#include "print/base/tablehead_struct.h"
#include "print/printsetdlg.h"
#include "shell/mainframe.h"
#include "shell/multidoctemplate.h"
#include "shell/mymbox.h"
#include "shell/qel_vzivapp.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// Items that always take an output row of their own: displacement sensor numbers, jack
// equation, jack numbers, loading and unloading reading intervals.
bool IsLongItem(const std::string& key, const std::vector<std::string>& catalogue) {
    for (int i : {16, 18, 19, 20, 21})
        if (i < static_cast<int>(catalogue.size()) && catalogue[i] == key)
            return true;
    return false;
}

CPrintSetDlg* MainPrintSet() {
    CMainFrame* frame = theApp.GetMainFrame();
    return frame ? &frame->m_PrintSetDlg : nullptr;
}

// The document whose heads are printed: the report output's in the command-line report mode.
CQEL_VZIVDoc* HeadDoc(CQEL_VZIVDoc* pOwn) {
    if (CQEL_VZIVDoc* report = graphapp::ReportDoc())
        return report;
    return pOwn;
}

bool RowHasItem(const int row[4]) {
    return row[0] || row[1] || row[2];
}

} // namespace

namespace view {

void BuildInitialInfoFor(CQEL_VZIVDoc* pDoc, CPrintSetDlg* pSet) {
    if (!pDoc) {
        const bool en = labels::UiLanguage() == 1;
        CMyMBox box(QString::fromUtf8(en ? "The initial information is empty!" : "初始信息为空!"),
                    QString::fromStdString(g_strWarningCaption), 0x30);
        box.DoModal();
        return;
    }
    pDoc->BuildHeadCatalogue(pDoc->m_HeadItemKeys, pDoc->m_HeadItemValues, false);

    // The report title follows the test type: a title naming another type is replaced by the
    // title of the document's own type.
    if (!pSet)
        pSet = MainPrintSet();
    if (!pSet)
        return;
    PrintInfo_Struct& info = pSet->m_PrintInfo;
    std::vector<std::string> names;
    for (const CExp& exp : pDoc->m_ExpList)
        names.push_back(exp.m_strName);
    info.m_PrintTableTitle = TitleOfTestType(info, names, pDoc->m_InitSetDlg.m_nExpType);
}

void InstallPrintHooks() {
    CQEL_VZIVDoc::GetHeadHooks().buildInitialInfo = [](CQEL_VZIVDoc& doc) {
        CPrintSetDlg* set = MainPrintSet();
        if (CQEL_VZIVView* v = ViewOfDocument(doc)) {
            v->BuildInitialInfo();
            return;
        }
        BuildInitialInfoFor(&doc, set);
    };
}

} // namespace view

void CQEL_VZIVView::BuildInitialInfo() {
    view::BuildInitialInfoFor(HeadDoc(m_pDocument), m_pPrintSet);
}

void CQEL_VZIVView::SetupPrintHead(TableHead_Struct head) {
    CQEL_VZIVDoc* doc = HeadDoc(m_pDocument);
    if (!doc)
        return;
    doc->m_PrintHeadKeys = head.m_Keys;
    doc->m_PrintHeadValues = head.m_Values;
    for (auto& row : doc->m_PrintHeadLayout)
        std::fill(std::begin(row), std::end(row), 0);
    // The long items are recognised by the catalogue keys of the current language.
    std::vector<std::string> catalogue, values;
    doc->BuildHeadCatalogue(catalogue, values, false);

    auto& rows = doc->m_PrintHeadLayout;
    int r = 0;
    std::size_t j = 0;
    for (int layoutRow = 0; layoutRow < 10 && r < 30; ++layoutRow) {
        if (head.m_Layout[layoutRow][3] < 1)
            continue;
        for (int pos = 0; pos < 3 && r < 30; ++pos) {
            if (!head.m_Layout[layoutRow][pos])
                continue;
            const bool bLong = j < head.m_Keys.size() && IsLongItem(head.m_Keys[j], catalogue);
            if (bLong) {
                // A row that already holds items is left to them.
                if (r != 0 || RowHasItem(rows[r]))
                    ++r;
                if (r >= 30)
                    break;
                rows[r][0] = 1;
                ++r;
            } else {
                rows[r][pos] = 1;
            }
            ++j;
        }
        ++r;
    }
    for (auto& row : rows)
        row[3] = row[0] + row[1] + row[2];
}

void CQEL_VZIVView::FillCustomHeadValues() {
    BuildInitialInfo();
    CQEL_VZIVDoc* doc = HeadDoc(m_pDocument);
    if (!doc)
        return;
    const std::size_t n = std::min(doc->m_PrintHeadKeys.size(), doc->m_PrintHeadValues.size());
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t k = 0; k < doc->m_HeadItemKeys.size() && k < doc->m_HeadItemValues.size(); ++k)
            if (doc->m_PrintHeadKeys[i] == doc->m_HeadItemKeys[k]) {
                doc->m_PrintHeadValues[i] = doc->m_HeadItemValues[k];
                break;
            }
}

int CQEL_VZIVView::PrintHeadRowCount() const {
    const CQEL_VZIVDoc* doc = HeadDoc(m_pDocument);
    if (!doc)
        return 0;
    int n = 0;
    for (const auto& row : doc->m_PrintHeadLayout)
        n += row[3] != 0;
    return n;
}

std::vector<CQEL_VZIVView::HeadItemPlace> CQEL_VZIVView::HeadItemPlaces(const QRect& rc, int nLayout) const {
    std::vector<HeadItemPlace> places;
    const CQEL_VZIVDoc* doc = HeadDoc(m_pDocument);
    if (!doc)
        return places;
    if (doc->IsHorizontalTest() && m_nPrintTableKind == 2)
        return places;
    const int x0 = rc.left(), y0 = rc.top();
    const int W = rc.width(), H = rc.height();
    const int n = PrintHeadRowCount();
    if (n == 0)
        return places;
    std::size_t k = 0;
    int c = 0;
    for (const auto& row : doc->m_PrintHeadLayout) {
        const int count = row[3];
        if (count == 0)
            continue;
        auto xOf = [&](int d) {
            if (count <= 2)
                return nLayout == 1   ? x0 + 5 + static_cast<int>(d * 7.5 * W / 15)
                       : nLayout == 0 ? x0 + 4 + static_cast<int>(d * 7.5 * W / 14)
                                      : x0 + d * W * 9 / 18 + 3;
            return nLayout == 1   ? x0 + d * W * 5 / 15 + 5
                   : nLayout == 0 ? x0 + d * W * 5 / 14 + 4
                                  : x0 + d * W * 6 / 18 + 3;
        };
        const int shown = std::min(count, 3);
        for (int d = 0; d < shown; ++d, ++k) {
            if (k >= doc->m_PrintHeadKeys.size())
                return places;
            const std::string value =
                k < doc->m_PrintHeadValues.size() ? doc->m_PrintHeadValues[k] : std::string();
            places.push_back({xOf(d), y0 + H * c / n + 2,
                              QString::fromStdString(doc->m_PrintHeadKeys[k]) + QStringLiteral(":  ") +
                                  QString::fromStdString(value),
                              d + 1 < shown ? xOf(d + 1) - 3 : x0 + W - 3});
        }
        ++c;
    }
    return places;
}

int CQEL_VZIVView::TableHeadInset(const QFont& font) {
    return std::max(3, QFontMetrics(font).height() / 3);
}

int CQEL_VZIVView::TableHeadLineHeight(const QFontMetrics& fm) {
    // The text of a line stands in its middle: the leading keeps the lines apart from each
    // other, from the title above and from the table's top rule below.
    return std::max(20, fm.height() * 7 / 5 + 2);
}

std::vector<CQEL_VZIVView::TableHeadItem> CQEL_VZIVView::LayTableHead(const QFont& font, int nWidth,
                                                                      int* pLines) const {
    std::vector<TableHeadItem> items;
    int lines = 0;
    const CQEL_VZIVDoc* doc = HeadDoc(m_pDocument);
    if (doc && nWidth > 0) {
        const QFontMetrics fm(font);
        const int inset = TableHeadInset(font);
        const int rowHeight = TableHeadLineHeight(fm);
        // The room a text takes on paper, where the printer's glyphs come out a little wider
        // than these metrics give them.
        auto needs = [&fm](const QString& text) { return fm.horizontalAdvance(text) * 21 / 20 + 2; };
        std::size_t k = 0;
        for (const auto& row : doc->m_PrintHeadLayout) {
            const int count = std::min(row[3], 3);
            if (count <= 0)
                continue;
            std::vector<QString> texts;
            for (int d = 0; d < count && k < doc->m_PrintHeadKeys.size(); ++d, ++k) {
                const std::string value =
                    k < doc->m_PrintHeadValues.size() ? doc->m_PrintHeadValues[k] : std::string();
                texts.push_back(QString::fromStdString(doc->m_PrintHeadKeys[k]) + QStringLiteral(":  ") +
                                QString::fromStdString(value));
            }
            const int n = static_cast<int>(texts.size());
            if (n == 0)
                break;
            // As many items a line as the row has, while each fits its share of the width.
            int across = n;
            auto fit = [&](int s) {
                return std::all_of(texts.begin(), texts.end(),
                                   [&](const QString& t) { return needs(t) <= nWidth / s - 2 * inset; });
            };
            while (across > 1 && !fit(across))
                --across;
            for (int i = 0; i < n; ++i) {
                TableHeadItem item;
                item.strText = texts[i];
                item.nSlots = across;
                item.nSlot = i % across;
                item.nLine = lines + (across > 1 ? i / across : 0);
                if (across == 1) {
                    // Alone on its line; an item wider than the whole width breaks onto more.
                    const int room = std::max(1, (nWidth - 2 * inset - 2) * 20 / 21);
                    if (needs(texts[i]) > nWidth - 2 * inset) {
                        const QRect r =
                            fm.boundingRect(QRect(0, 0, room, 1 << 20),
                                            Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, texts[i]);
                        // The broken lines take the height of their tallest glyphs (of the
                        // font that sets the Chinese characters), measured as set.
                        item.nLines = std::max(1, (r.height() + 2 + rowHeight - 1) / rowHeight);
                    }
                    lines += item.nLines;
                }
                items.push_back(item);
            }
            if (across > 1)
                lines += (n + across - 1) / across;
        }
    }
    if (pLines)
        *pLines = lines;
    return items;
}

void CQEL_VZIVView::DrawTableHead(QPainter& dc, const QRect& rcBand, bool bFrame) {
    const QFont font = dc.font();
    int lines = 0;
    const std::vector<TableHeadItem> items = LayTableHead(font, rcBand.width(), &lines);
    if (lines == 0)
        return;
    dc.save();
    dc.setBackgroundMode(Qt::TransparentMode);
    const int h = rcBand.height() / lines;
    const int inset = TableHeadInset(font);
    const int x0 = rcBand.left(), W = rcBand.width(), y0 = rcBand.top();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const TableHeadItem& item = items[i];
        // The last item of a line keeps the rest of the line (its frame runs to the block's end).
        const bool last = i + 1 == items.size() || items[i + 1].nLine != item.nLine;
        const int left = x0 + item.nSlot * W / item.nSlots;
        const int right = last ? x0 + W : x0 + (item.nSlot + 1) * W / item.nSlots;
        const int top = y0 + item.nLine * h, bottom = top + item.nLines * h;
        // Every line of the block in the one font: a long item was given more lines, not a
        // smaller size.
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip |
                          (item.nLines > 1 ? Qt::TextWordWrap : Qt::TextSingleLine);
        // A broken item is set in the width it was measured in, so that it takes the lines it was
        // given.
        const int room =
            item.nLines > 1 ? (right - left - 2 * inset - 2) * 20 / 21 : right - left - 2 * inset;
        dc.setPen(Qt::black);
        dc.drawText(QRect(left + inset, top, std::max(1, room), bottom - top), flags, item.strText);
        if (bFrame) {
            dc.setPen(QPen(Qt::black, 0));
            dc.drawLine(left, top, right, top);
            dc.drawLine(left, bottom, right, bottom);
            dc.drawLine(left, top, left, bottom);
            dc.drawLine(right, top, right, bottom);
        }
    }
    dc.restore();
}

void CQEL_VZIVView::DrawHeadItems(QPainter& dc, const QRect& rcHead, int nLayout) {
    dc.save();
    dc.setBackgroundMode(Qt::TransparentMode);
    const QFont font = dc.font();
    constexpr int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;
    const int rowHeight = std::max(20, rcHead.height() / std::max(PrintHeadRowCount(), 1));
    for (const HeadItemPlace& p : HeadItemPlaces(rcHead, nLayout)) {
        // A long value (a project name of thirty characters) is set smaller to end before the
        // next item of its row rather than run under it.
        const QRect room(p.x, p.y, std::max(p.right - p.x, 1), rowHeight);
        platform::SetFontToFit(dc, font, room, flags, p.strText);
        dc.drawText(room, flags, p.strText);
    }
    dc.setFont(font);
    dc.restore();
}

void CQEL_VZIVView::DrawHeadFrame(QPainter& dc, const QRect& rcHead, int nLayout) {
    CQEL_VZIVDoc* doc = HeadDoc(m_pDocument);
    if (!doc)
        return;
    // A horizontal test's heads have no frame.
    if (doc->IsHorizontalTest() && nLayout == 2)
        return;
    const int x0 = rcHead.left(), y0 = rcHead.top();
    const int x1 = x0 + rcHead.width(), y1 = y0 + rcHead.height();
    const int W = rcHead.width(), H = rcHead.height();
    const int n = PrintHeadRowCount();
    dc.save();
    dc.setFont(CreatePrintFont(3));
    dc.setPen(QPen(Qt::black, 0));
    dc.drawLine(x0, y1, x0, y0);
    dc.drawLine(x0, y0, x1, y0);
    dc.drawLine(x1, y0, x1, y1);
    for (int c = 0; c < n; ++c)
        dc.drawLine(x0, y0 + (c + 1) * H / n, x1, y0 + (c + 1) * H / n);
    dc.drawLine(x0, y1, x1, y1);
    int c = 0;
    for (const auto& row : doc->m_PrintHeadLayout) {
        const int count = row[3];
        if (count == 0)
            continue;
        const int top = y0 + H * c / n, bottom = y0 + H * (c + 1) / n;
        if (count == 2) {
            dc.drawLine(x0 + W * 9 / 18, top, x0 + W * 9 / 18, bottom);
        } else if (count == 3) {
            dc.drawLine(x0 + W * 6 / 18, top, x0 + W * 6 / 18, bottom);
            dc.drawLine(x0 + W * 12 / 18, top, x0 + W * 12 / 18, bottom);
        } else if (count < 0 || count > 3) {
            const bool en = labels::UiLanguage() == 1;
            CMyMBox box(QString::fromUtf8(en ? "The line number of the header is not within the valid range！"
                                             : "表头的行号值不在有效范围内！"),
                        QString::fromStdString(g_strWarningCaption), 0x10);
            box.DoModal();
        }
        ++c;
    }
    dc.restore();
}

QFont CQEL_VZIVView::CreatePrintFont(int nKind) {
    QString face = QStringLiteral("Arial");
    int height = 16;
    bool bold = false;
    if (nKind == 1) {
        height = 30;
        bold = true;
    } else if (nKind == 3) {
        const PrintInfo_Struct* info = m_pPrintSet ? &m_pPrintSet->m_PrintInfo : nullptr;
        if (info && !info->m_strpheadfont.empty())
            face = QString::fromStdString(info->m_strpheadfont);
        // The size is in points; the page is drawn in the table's units (screen pixels). In a
        // print job every head block is set in the job's one size on the paper, whatever the
        // scale of the page it stands on.
        const float points = info && info->m_npheadhei > 0.0f ? info->m_npheadhei : 12.0f;
        const int dpi = logicalDpiY() > 0 ? logicalDpiY() : 96;
        const int pixels = m_fPrintHeadPoints > 0.0 && m_fPrintUnitPoints > 0.0
                               ? static_cast<int>(std::lround(m_fPrintHeadPoints / m_fPrintUnitPoints))
                               : static_cast<int>(std::lround(points * dpi / 72.0));
        QFont f(face);
        f.setStyleHint(QFont::SansSerif);
        f.setWeight(QFont::Normal);
        f.setPixelSize(std::max(1, pixels));
        m_PrintFont = f;
        return f;
    }
    QFont f(face);
    f.setStyleHint(QFont::SansSerif);
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    // The height is the whole line (cell) height: the glyphs get the part the font's leading
    // leaves them.
    height = std::max(1, height);
    f.setPixelSize(height);
    const int line = QFontMetrics(f).height();
    if (line > height)
        f.setPixelSize(std::max(1, height * height / line));
    m_PrintFont = f;
    return f;
}

int CQEL_VZIVView::HeadRowHeight() {
    return TableHeadLineHeight(QFontMetrics(CreatePrintFont(3)));
}

int CQEL_VZIVView::HeadDrop(int nRows, int nRowHeight) {
    return std::max(0, nRowHeight * nRows - 70);
}

QRect CQEL_VZIVView::TitleRect(const QRect& rcPage) const {
    const int n = m_nHeadLines >= 0 ? m_nHeadLines : PrintHeadRowCount();
    const int h = m_nHeadRowHeight;
    return QRect(rcPage.left(), rcPage.top() + 30 - h * n + HeadDrop(n, h), rcPage.width(), 30);
}

void CQEL_VZIVView::PrintTableTitle(CPrintInfo* pInfo, QPainter& dc) {
    DrawTableTitle(pInfo, dc);
}

void CQEL_VZIVView::DrawTableTitle(CPrintInfo* pInfo, QPainter& dc) {
    CQEL_VZIVDoc* doc = HeadDoc(m_pDocument);
    if (!pInfo || !doc)
        return;
    const bool en = labels::UiLanguage() == 1;
    const int p = pInfo->m_nCurPage;
    const int D = m_pGridDetail ? m_pGridDetail->GetPageCount() : 0;
    const int R = m_pGridRecord ? m_pGridRecord->GetPageCount() : 0;
    const int E = m_pGridEquivalent ? m_pGridEquivalent->GetPageCount() : 0;
    const int type = doc->m_InitSetDlg.m_nExpType;
    const QString name = type >= 0 && type < static_cast<int>(doc->m_ExpList.size())
                             ? QString::fromStdString(doc->m_ExpList[type].m_strName)
                             : QString::fromStdString(doc->m_InitSetDlg.m_strComboExpType);
    QString title;
    if (p <= D)
        title = name + (en ? QStringLiteral(" Record sheet") : QStringLiteral("记录表"));
    else if (m_pGridRecord && p <= D + R)
        title = name + (en ? QStringLiteral(" Record sheet") : QStringLiteral("原始数据表"));
    else if (m_pGridEquivalent && p <= D + R + E)
        title = QStringLiteral("自平衡试验等效数据汇总表");
    else
        title = name + (en ? QStringLiteral(" Summary sheet") : QStringLiteral("汇总表"));

    const int n = m_nHeadLines >= 0 ? m_nHeadLines : PrintHeadRowCount();
    const QRect& page = pInfo->m_rectDraw;
    const int L = page.left(), T = page.top(), Rr = page.right() + 1;
    dc.save();
    // A title wider than the table's page (a long English title over a narrow table, printed
    // large) is set smaller rather than running off the paper on both sides.
    // It is measured as the painter sets it on the printer.
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;
    const QRect titleRect = TitleRect(page);
    platform::SetFontToFit(dc, CreatePrintFont(1), titleRect, flags, title);
    dc.setPen(Qt::black);
    dc.drawText(titleRect, flags, title);
    dc.restore();

    dc.save();
    dc.setBackgroundMode(Qt::TransparentMode);
    dc.setFont(CreatePrintFont(3));
    const int h = m_nHeadRowHeight;
    const int drop = HeadDrop(n, h);
    // The block stands over its table, as wide as it.
    const int width = m_nHeadWidth > 0 ? m_nHeadWidth : Rr - L;
    const QRect band(L, T + 60 - h * n + drop, width, h * n);
    const PrintInfo_Struct* info = m_pPrintSet ? &m_pPrintSet->m_PrintInfo : nullptr;
    bool frame = false;
    if (info) {
        switch (m_nPrintTableKind) {
        case 1:
            frame = info->m_bXBpheadFrame != 0;
            break;
        case 0:
            frame = info->m_bpheadFrame != 0;
            break;
        case 3:
            frame = info->m_bYSpheadFrame != 0;
            break;
        default:
            break;
        }
    }
    // A horizontal test's heads have no frame.
    if (n > 0)
        DrawTableHead(dc, band, frame && !doc->IsHorizontalTest());
    dc.restore();
    // The table is drawn below the head.
    const QRect w = dc.window();
    dc.setWindow(w.x(), w.y() - 60 - drop, w.width(), w.height());
}
