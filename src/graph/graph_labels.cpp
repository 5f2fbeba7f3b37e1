#include "graph/graph_labels.h"

#include "graph/graph_math.h"

#include <QPointF>
#include <QRectF>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <tuple>

namespace graphlabels {

namespace {
bool g_bScanAll = false;

auto Tie(const QRect& r) {
    return std::make_tuple(r.left(), r.top(), r.width(), r.height());
}
} // namespace

void SetScanAll(bool bOn) {
    g_bScanAll = bOn;
}

bool ScanAll() {
    return g_bScanAll;
}

// ---- Cells ----

template <class T> void Cells<T>::Reset(const QRect& area) {
    m_area = area.isValid() ? area : QRect(0, 0, 1, 1);
    // One cell holding everything when every item is to be looked at.
    m_shift = g_bScanAll ? 30 : 4;
    m_nx = std::max(1, (m_area.width() >> m_shift) + 1);
    m_ny = std::max(1, (m_area.height() >> m_shift) + 1);
    m_cells.assign(static_cast<std::size_t>(m_nx) * m_ny, {});
}

template <class T> int Cells<T>::CellX(int x) const {
    const long long d = static_cast<long long>(x) - m_area.left();
    return d <= 0 ? 0 : static_cast<int>(std::min<long long>(m_nx - 1, d >> m_shift));
}

template <class T> int Cells<T>::CellY(int y) const {
    const long long d = static_cast<long long>(y) - m_area.top();
    return d <= 0 ? 0 : static_cast<int>(std::min<long long>(m_ny - 1, d >> m_shift));
}

template <class T> void Cells<T>::Add(int x0, int y0, int x1, int y1, const T& item, bool bEvery) {
    if (m_cells.empty())
        return;
    const int cx0 = CellX(std::min(x0, x1)), cx1 = CellX(std::max(x0, x1));
    const int cy0 = CellY(std::min(y0, y1)), cy1 = CellY(std::max(y0, y1));
    for (int cy = cy0; cy <= cy1; ++cy)
        for (int cx = cx0; cx <= cx1; ++cx) {
            std::vector<T>& cell = m_cells[static_cast<std::size_t>(cy) * m_nx + cx];
            // a long record repeats its pixels: the same item again adds nothing to find
            if (bEvery || cell.empty() || !(cell.back() == item))
                cell.push_back(item);
        }
}

template <class T> void Cells<T>::Remove(int x, int y, const T& item) {
    if (m_cells.empty())
        return;
    std::vector<T>& cell = m_cells[static_cast<std::size_t>(CellY(y)) * m_nx + CellX(x)];
    auto it = std::find(cell.begin(), cell.end(), item);
    if (it != cell.end())
        cell.erase(it);
}

template class Cells<QLine>;
template class Cells<QPoint>;
template class Cells<QRect>;

// ---- The levels ----

namespace {
// The largest area whose points are kept as bits (a device of some 16 million pixels).
constexpr long long kMaxPointBitsArea = 1LL << 24;
} // namespace

void LevelIndex::Reset(const QRect& area, int radius) {
    m_r = radius;
    m_lines.Reset(area);
    m_points.Reset(area);
    m_ends.Reset(area);
    m_endCounts.clear();
    const bool bBits = area.isValid() && static_cast<long long>(area.width()) * area.height() <= kMaxPointBitsArea;
    m_area = bBits ? area : QRect();
    m_rowWords = bBits ? (static_cast<std::size_t>(area.width()) + 63) / 64 : 0;
    m_pointBits.assign(bBits ? m_rowWords * static_cast<std::size_t>(area.height()) : 0, 0);
}

void LevelIndex::AddLine(const QLine& l) {
    m_lines.Add(l.x1(), l.y1(), l.x2(), l.y2(), l);
}

void LevelIndex::AddJoin(const QLine& l) {
    // Each place on a segment at most 2r - 2 pixels long each way lies within r - 1 of one of its
    // ends: a box it meets, that end's marker (r around it) meets too.
    const int reach = 2 * m_r - 2;
    if (reach >= 0 && std::abs(l.dx()) <= reach && std::abs(l.dy()) <= reach)
        return;
    AddLine(l);
}

void LevelIndex::AddPointOutside(QPoint p) {
    m_points.Add(p.x(), p.y(), p.x(), p.y(), p);
}

// Whether a point's marker (the square of 2r + 1 pixels around it) meets the box.
bool LevelIndex::PointNear(const QRect& box) const {
    const int r = m_r;
    auto meets = [&](QPoint pt) { return QRect(pt.x() - r, pt.y() - r, 2 * r + 1, 2 * r + 1).intersects(box); };
    if (m_points.Any(box.left() - r - 1, box.top() - r - 1, box.right() + r + 1, box.bottom() + r + 1, meets))
        return true;
    if (m_pointBits.empty())
        return false;
    // A marker meets a box of pixels where its centre lies within r of the box each way.
    const bool bPlain = box.width() > 0 && box.height() > 0 && r >= 0;
    const int grow = bPlain ? r : r + 1;
    const int x0 = std::max(m_area.left(), box.left() - grow), x1 = std::min(m_area.right(), box.right() + grow);
    const int y0 = std::max(m_area.top(), box.top() - grow), y1 = std::min(m_area.bottom(), box.bottom() + grow);
    if (x0 > x1 || y0 > y1)
        return false;
    const std::size_t b0 = static_cast<std::size_t>(x0 - m_area.left()), b1 = static_cast<std::size_t>(x1 - m_area.left());
    const std::size_t w0 = b0 / 64, w1 = b1 / 64;
    const uint64_t first = ~uint64_t{0} << (b0 % 64), last = ~uint64_t{0} >> (63 - b1 % 64);
    for (int y = y0; y <= y1; ++y) {
        const uint64_t* row = m_pointBits.data() + static_cast<std::size_t>(y - m_area.top()) * m_rowWords;
        for (std::size_t w = w0; w <= w1; ++w) {
            uint64_t bits = row[w];
            if (w == w0)
                bits &= first;
            if (w == w1)
                bits &= last;
            // (a box of no pixels: each point tested as a marker meeting it)
            for (; bits != 0 && !bPlain; bits &= bits - 1)
                if (meets(QPoint(m_area.left() + static_cast<int>(w * 64) + std::countr_zero(bits), y)))
                    return true;
            if (bits != 0)
                return true;
        }
    }
    return false;
}

namespace {
uint64_t KeyOf(QPoint p) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(p.x())) << 32) | static_cast<uint32_t>(p.y());
}
} // namespace

void LevelIndex::AddEnd(QPoint p) {
    if (m_endCounts[KeyOf(p)]++ == 0)
        m_ends.Add(p.x(), p.y(), p.x(), p.y(), p, true);
}

void LevelIndex::RemoveEnd(QPoint p) {
    auto it = m_endCounts.find(KeyOf(p));
    if (it == m_endCounts.end())
        return;
    if (--it->second == 0) {
        m_endCounts.erase(it);
        m_ends.Remove(p.x(), p.y(), p);
    }
}

bool LevelIndex::Crosses(const QRect& box) const {
    if (PointNear(box))
        return true;
    const QRectF b(box);
    return m_lines.Any(box.left() - 2, box.top() - 2, box.right() + 2, box.bottom() + 2, [&](const QLine& l) {
        return graphmath::SegmentMeetsRect(QPointF(l.p1()), QPointF(l.p2()), b);
    });
}

bool LevelIndex::EndNearer(double leadX, double leadY, QPoint own, double own2) const {
    const int reach = static_cast<int>(std::sqrt(std::max(0.0, own2))) + 2;
    const int x = static_cast<int>(leadX), y = static_cast<int>(leadY);
    return m_ends.Any(x - reach, y - reach, x + reach, y + reach, [&](QPoint q) {
        const double dx = q.x() - leadX, dy = q.y() - leadY;
        return q != own && dx * dx + dy * dy < own2;
    });
}

bool TextIndex::Overlaps(const QRect& box) const {
    return m_cells.Any(box.left(), box.top(), box.right(), box.bottom(),
                       [&](const QRect& w) { return w.intersects(box); });
}

// ---- One label ----

Placed PlaceOne(const Label& label, const Rules& rules, const LevelIndex& levels, TextIndex& texts) {
    Placed out;
    const QPoint p = label.at;
    const int topMost = label.bAbove ? rules.topAbove : rules.topBelow;
    const int bottomMost = label.bAbove ? rules.bottomAbove : rules.bottomBelow;
    auto boxAt = [&](int top) {
        return QRect(p.x() + 10, std::max(topMost, std::min(top, bottomMost)), label.width, rules.labelH);
    };
    QRect box = boxAt(p.y() - 7);
    out.region = box;
    // on the screen a label that a narrow pane would cut at its edge is left out
    if (box.right() >= rules.cutRight)
        return out;
    if (levels.Crosses(box)) {
        // Above the level's end or below it, then a half line further each way, nearest first,
        // inside the plot: the first place clear of the lines and of the texts written. With
        // none the label is left out, as one over another text is: over the lines it reads as
        // neither.
        bool found = false;
        for (int k = 0; k < 8 && !found; ++k) {
            const int step = k / 2 * std::max(1, rules.labelH / 2);
            const QRect b = boxAt(k % 2 == 0 ? p.y() - rules.gap - rules.labelH - step : p.y() + rules.gap + step);
            out.region |= b;
            found = !levels.Crosses(b) && !texts.Overlaps(b);
            if (found)
                box = b;
        }
        if (!found)
            return out;
    }
    // A label read beside another level's end names that level: it is left out unless its own
    // level's end is the nearest one to where the label begins.
    out.bNear = true;
    out.leadX = box.left();
    out.leadY = box.top() + box.height() / 2.0;
    const double dx = p.x() - out.leadX, dy = p.y() - out.leadY;
    out.own2 = dx * dx + dy * dy;
    if (levels.EndNearer(out.leadX, out.leadY, p, out.own2))
        return out;
    if (texts.Overlaps(box))
        return out;
    out.bDrawn = true;
    out.box = box;
    texts.Add(box);
    return out;
}

Placed PlaceBeside(const Label& label, const Rules& rules, const LevelIndex& levels, TextIndex& texts,
                   bool bMove) {
    Placed out;
    const QPoint p = label.at;
    const int topMost = label.bAbove ? rules.topAbove : rules.topBelow;
    const int bottomMost = label.bAbove ? rules.bottomAbove : rules.bottomBelow;
    auto boxAt = [&](int top) {
        return QRect(p.x() + 10, std::max(topMost, std::min(top, bottomMost)), label.width, rules.labelH);
    };
    // A place is taken when it is clear of the lines, the points and the texts written, and its own
    // level's end is the nearest one to where the label begins.
    auto take = [&](const QRect& box) {
        out.region |= box;
        if (box.right() >= rules.cutRight || levels.Crosses(box) || texts.Overlaps(box))
            return false;
        const double leadX = box.left(), leadY = box.top() + box.height() / 2.0;
        const double dx = p.x() - leadX, dy = p.y() - leadY;
        if (levels.EndNearer(leadX, leadY, p, dx * dx + dy * dy))
            return false;
        out.bNear = true;
        out.leadX = leadX;
        out.leadY = leadY;
        out.own2 = dx * dx + dy * dy;
        out.bDrawn = true;
        out.box = box;
        texts.Add(box);
        return true;
    };
    out.region = boxAt(p.y() - 7);
    if (take(out.region) || !bMove)
        return out;
    // above the level's end or below it, then a half line further each way, nearest first
    for (int k = 0; k < 8; ++k) {
        const int step = k / 2 * std::max(1, rules.labelH / 2);
        if (take(boxAt(k % 2 == 0 ? p.y() - rules.gap - rules.labelH - step : p.y() + rules.gap + step)))
            break;
    }
    return out;
}

// ---- The labels kept ----

void Placement::Clear() {
    m_labels.clear();
    m_placed.clear();
    m_dirty.clear();
    m_dirtyEnds.clear();
    m_textsChanged.clear();
    m_bAll = true;
}

void Placement::Push(const Label& label) {
    m_labels.push_back(label);
}

void Placement::Pop() {
    if (m_labels.empty())
        return;
    m_labels.pop_back();
    if (m_placed.size() > m_labels.size()) {
        // the labels after it saw its text
        if (m_placed.back().bDrawn)
            m_textsChanged.push_back(m_placed.back().box);
        m_placed.pop_back();
    }
}

void Placement::LevelsChanged(const QRect& where) {
    m_dirty.push_back(where);
}

void Placement::EndChanged(QPoint p) {
    m_dirtyEnds.push_back(p);
}

const std::vector<Placed>& Placement::Place(const Rules& rules, const LevelIndex& levels,
                                            const std::vector<QRect>& before, const QRect& area) {
    m_nPlacedAgain = 0;
    if (rules.bBesideFirst) {
        // Every label placed anew: first those with room beside their ends, then the others; the
        // last level's (the highest load, held longest) ahead of the rest each time. A later
        // placement by the other rules starts afresh too.
        TextIndex texts;
        texts.Reset(area);
        for (const QRect& w : before)
            texts.Add(w);
        const std::size_t n = m_labels.size();
        m_placed.assign(n, Placed{});
        auto nth = [&](std::size_t k) { return k == 0 ? n - 1 : k - 1; };
        for (std::size_t k = 0; k < n; ++k)
            m_placed[nth(k)] = PlaceBeside(m_labels[nth(k)], rules, levels, texts, false);
        for (std::size_t k = 0; k < n; ++k)
            if (!m_placed[nth(k)].bDrawn)
                m_placed[nth(k)] = PlaceBeside(m_labels[nth(k)], rules, levels, texts, true);
        m_nPlacedAgain = m_labels.size();
        m_bAll = true;
        m_dirty.clear();
        m_dirtyEnds.clear();
        m_textsChanged.clear();
        return m_placed;
    }
    // The texts written ahead of the labels that changed (the axis's, the other half's labels).
    if (!m_bAll && !(rules == m_rules && levels.Radius() == m_r))
        m_bAll = true;
    if (!m_bAll && before != m_before) {
        std::vector<QRect> a = m_before, b = before;
        auto less = [](const QRect& x, const QRect& y) { return Tie(x) < Tie(y); };
        std::sort(a.begin(), a.end(), less);
        std::sort(b.begin(), b.end(), less);
        std::set_symmetric_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(m_textsChanged),
                                      less);
    }
    const bool bNothing = !m_bAll && m_dirty.empty() && m_dirtyEnds.empty() && m_textsChanged.empty() &&
                          m_placed.size() == m_labels.size();
    if (bNothing && !g_bScanAll)
        return m_placed;
    // Many changes at once: every label is placed again.
    if (g_bScanAll || m_dirty.size() + m_dirtyEnds.size() + m_textsChanged.size() > 64)
        m_bAll = true;
    TextIndex texts;
    texts.Reset(area);
    for (const QRect& w : before)
        texts.Add(w);
    const int grow = levels.Radius() + 2;
    // What changed, bounded: a label far from all of it is passed at once.
    QRect dirtyAll, textsAll;
    for (const QRect& d : m_dirty)
        dirtyAll |= d;
    for (const QRect& t : m_textsChanged)
        textsAll |= t;
    int ex0 = INT_MAX, ey0 = INT_MAX, ex1 = INT_MIN, ey1 = INT_MIN;
    for (QPoint q : m_dirtyEnds) {
        ex0 = std::min(ex0, q.x());
        ex1 = std::max(ex1, q.x());
        ey0 = std::min(ey0, q.y());
        ey1 = std::max(ey1, q.y());
    }
    auto clean = [&](const Placed& p) {
        const QRect region = p.region.adjusted(-grow, -grow, grow, grow);
        if (dirtyAll.intersects(region))
            for (const QRect& d : m_dirty)
                if (d.intersects(region))
                    return false;
        if (textsAll.intersects(p.region))
            for (const QRect& t : m_textsChanged)
                if (t.intersects(p.region))
                    return false;
        if (p.bNear && !m_dirtyEnds.empty()) {
            // the nearest the ends' bounds come to the lead
            const double bx = std::max({0.0, ex0 - p.leadX, p.leadX - ex1});
            const double by = std::max({0.0, ey0 - p.leadY, p.leadY - ey1});
            if (bx * bx + by * by <= p.own2)
                for (QPoint q : m_dirtyEnds) {
                    const double dx = q.x() - p.leadX, dy = q.y() - p.leadY;
                    if (dx * dx + dy * dy <= p.own2)
                        return false;
                }
        }
        return true;
    };
    const std::size_t kept = m_bAll ? 0 : m_placed.size();
    m_placed.resize(m_labels.size());
    for (std::size_t i = 0; i < m_labels.size(); ++i) {
        Placed& placed = m_placed[i];
        if (i < kept && clean(placed)) {
            if (placed.bDrawn)
                texts.Add(placed.box);
            continue;
        }
        const Placed old = placed;
        placed = PlaceOne(m_labels[i], rules, levels, texts);
        ++m_nPlacedAgain;
        // a label written elsewhere, or no longer or newly, changes what the labels after it see
        if (i < kept && (old.bDrawn != placed.bDrawn || old.box != placed.box)) {
            if (old.bDrawn) {
                m_textsChanged.push_back(old.box);
                textsAll |= old.box;
            }
            if (placed.bDrawn) {
                m_textsChanged.push_back(placed.box);
                textsAll |= placed.box;
            }
        }
    }
    m_rules = rules;
    m_r = levels.Radius();
    m_before = before;
    m_bAll = false;
    m_dirty.clear();
    m_dirtyEnds.clear();
    m_textsChanged.clear();
    return m_placed;
}

} // namespace graphlabels
