#pragma once
// A schematic of one printed page beside the settings pages: the sheet in its proportions, the
// margins, header and footer lines, the table head and the simple summary table, the curves in
// their arrangement and where the page number goes. Millimetres are drawn at half a pixel each.
#include <QWidget>

#include <functional>

struct PrintInfo_Struct;
class QPainter;

class CPrintSetPreView : public QWidget {
public:
    explicit CPrintSetPreView(QWidget* parent = nullptr) : QWidget(parent) {}

    // Paints the schematic of the record into a client rectangle.
    static void Paint(QPainter& p, const QRect& client, const PrintInfo_Struct& info);
    // One curve schematic in the box; kind 0 Q-s, 1 s-lgQ, 2 s-lgt.
    static bool DrawCurveGlyph(QPainter& p, int l, int t, int r, int b, int nKind);

    const PrintInfo_Struct* m_pInfo = nullptr;
    // What the test the settings are opened on changes in the record when it is output (the
    // choices its type forces); the schematic shows the page as that test prints it.
    std::function<void(PrintInfo_Struct&)> m_ShownAs;

protected:
    void paintEvent(QPaintEvent* e) override;
};
