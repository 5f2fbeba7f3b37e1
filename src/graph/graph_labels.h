#pragma once
// Placing the load labels of a time chart's levels: each beside its level's end, clear of the
// levels' lines and points, of the texts written before it and nearer its own level's end than
// any other. The lines, points and ends are kept in cells of a grid, so that a label looks only at
// what lies near the places it tries; the outcome of every label is kept with what it looked at,
// so that a chart whose levels grow (a running test's readings) places again only the labels
// near what changed.
#include <QLine>
#include <QPoint>
#include <QRect>
#include <QString>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace graphlabels {

// Everything looked at item by item and every label placed again each time (the reference the
// cells and the kept outcomes must agree with; for tests).
void SetScanAll(bool bOn);
bool ScanAll();

// Items kept in square cells over an area; items outside the area are kept in its edge cells
// (found there, then tested exactly like any other).
template <class T> class Cells {
public:
    void Reset(const QRect& area);
    // Calls f on the items of the cells meeting [x0, x1] x [y0, y1] until it returns true.
    template <class F> bool Any(int x0, int y0, int x1, int y1, F&& f) const {
        if (m_cells.empty())
            return false;
        const int cx0 = CellX(x0), cx1 = CellX(x1), cy0 = CellY(y0), cy1 = CellY(y1);
        for (int cy = cy0; cy <= cy1; ++cy)
            for (int cx = cx0; cx <= cx1; ++cx)
                for (const T& item : m_cells[static_cast<std::size_t>(cy) * m_nx + cx])
                    if (f(item))
                        return true;
        return false;
    }
    // (an item equal to the last one of a cell is not added again unless `bEvery`)
    void Add(int x0, int y0, int x1, int y1, const T& item, bool bEvery = false);
    void Remove(int x, int y, const T& item); // one copy, from the cell of (x, y)

private:
    int CellX(int x) const;
    int CellY(int y) const;
    QRect m_area;
    int m_nx = 0, m_ny = 0, m_shift = 4;
    std::vector<std::vector<T>> m_cells;
};

// The levels drawn on one side of a time chart: their segments, their points (each a marker of
// radius r) and their ends (where their labels belong).
class LevelIndex {
public:
    void Reset(const QRect& area, int radius);
    void AddLine(const QLine& l);
    void AddPoint(QPoint p) {
        const int64_t x = int64_t{p.x()} - m_area.left(), y = int64_t{p.y()} - m_area.top();
        if (x < 0 || y < 0 || x >= m_area.width() || y >= m_area.height()) {
            AddPointOutside(p);
            return;
        }
        m_pointBits[static_cast<std::size_t>(y) * m_rowWords + static_cast<std::size_t>(x) / 64] |=
            uint64_t{1} << (x % 64);
    }
    // A segment between two points that are added as points too: one short enough to lie within
    // their markers is kept by them (whatever box it meets, one of their markers meets as well).
    void AddJoin(const QLine& l);
    void AddEnd(QPoint p);
    void RemoveEnd(QPoint p); // one of the ends at p
    // Whether a line or a point's marker (the square of 2r + 1 pixels around it) meets the box:
    // the same answer as testing every line and point.
    bool Crosses(const QRect& box) const;
    // Whether an end other than `own` lies nearer (leadX, leadY) than the squared distance own2.
    bool EndNearer(double leadX, double leadY, QPoint own, double own2) const;
    int Radius() const { return m_r; }

private:
    bool PointNear(const QRect& box) const;
    void AddPointOutside(QPoint p);

    int m_r = 0;
    Cells<QLine> m_lines;
    // The points inside the area as one bit per pixel, a row at a time (a long record marks tens
    // of thousands of pixels); the points outside it in cells.
    QRect m_area;
    std::size_t m_rowWords = 0;
    std::vector<uint64_t> m_pointBits;
    Cells<QPoint> m_points;
    // The places of the ends, each once, with the number of ends there (a long record ends
    // thousands of levels on the same pixels, and only another place counts as another end).
    Cells<QPoint> m_ends;
    std::unordered_map<uint64_t, int> m_endCounts;
};

// The texts written on a chart so far.
class TextIndex {
public:
    void Reset(const QRect& area) { m_cells.Reset(area); }
    void Add(const QRect& box) { m_cells.Add(box.left(), box.top(), box.right(), box.bottom(), box); }
    bool Overlaps(const QRect& box) const;

private:
    Cells<QRect> m_cells;
};

// One level's label: its level's end, the side of a two-sided chart's axis the end lies on, and
// its width.
struct Label {
    QPoint at;
    bool bAbove = false;
    int width = 0;
    bool operator==(const Label&) const = default;
};

// Where a label went and what deciding it looked at.
struct Placed {
    bool bDrawn = false;
    QRect box;          // where it is written
    QRect region;       // the places it tried: the lines, points and texts there decided
    bool bNear = false; // it was held against the other levels' ends, from the lead (x, y)
    double leadX = 0, leadY = 0, own2 = 0; // with its own end at the squared distance own2
};

// What a label may do on a chart: the band its top stays in on either side of a two-sided chart's
// axis (one band for a one-sided chart), its height, how far off its level's end it moves to pass
// the lines there, and the right end at which the screen would cut it (none: INT_MAX).
// bBesideFirst: the labels that have room right beside their level's end are placed first, the
// last level's ahead of the others in their order; then each other one takes the nearest place
// above or below its end that is clear (not only one whose place the lines cross: one whose place
// a text took as well), so that no label is left out because an earlier one moved into its place.
struct Rules {
    int labelH = 0;
    int topAbove = 0, bottomAbove = 0;
    int topBelow = 0, bottomBelow = 0;
    int gap = 0;
    int cutRight = INT_MAX;
    bool bBesideFirst = false;
    bool operator==(const Rules&) const = default;
};

// Places one label among the levels and the texts written; the texts gain its box when it is
// written.
Placed PlaceOne(const Label& label, const Rules& rules, const LevelIndex& levels, TextIndex& texts);
// Places one label by the rules' bBesideFirst: at its own place beside its level's end only, or
// with bMove at the nearest clear place above or below the end when that one is not clear.
Placed PlaceBeside(const Label& label, const Rules& rules, const LevelIndex& levels, TextIndex& texts,
                   bool bMove);

// The labels of one chart side in their order, placed and kept: placed again only where the
// levels, the texts written before them or the labels themselves changed.
class Placement {
public:
    void Clear();
    void Push(const Label& label); // a label after the others
    void Pop();                    // the last label taken away
    std::size_t Size() const { return m_labels.size(); }
    // Lines or points added to the levels there; an end added or taken away.
    void LevelsChanged(const QRect& where);
    void EndChanged(QPoint p);
    // Places the labels among `levels` after the texts `before` (written on the chart ahead of
    // them) and returns their outcomes, in order.
    const std::vector<Placed>& Place(const Rules& rules, const LevelIndex& levels, const std::vector<QRect>& before,
                                     const QRect& area);
    std::size_t PlacedAgain() const { return m_nPlacedAgain; } // by the last Place

private:
    bool m_bAll = true;
    Rules m_rules;
    std::vector<QRect> m_before;
    std::vector<Label> m_labels;
    std::vector<Placed> m_placed; // of the labels placed so far (the first of m_labels)
    std::vector<QRect> m_dirty, m_textsChanged;
    std::vector<QPoint> m_dirtyEnds;
    int m_r = 0;
    std::size_t m_nPlacedAgain = 0;
};

} // namespace graphlabels
