#pragma once
// The head-key picker: the keys of the head editor drawn as a grid of three columns, followed by
// the entries "修改表头" (retype the label) and "自定义" (a key of the user's own). DoModal gives
// the index of the key clicked, -1 for the custom entry, -2 for the modify entry or an empty cell
// of the last row, -3 when the picker is cancelled.
#include "platform/ui/dialog.h"

#include <QPoint>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDlgSelectHead : public CDialog {
public:
    static constexpr int IDD = 2000;
    CDlgSelectHead(const std::vector<std::string>& keys, QWidget* pParent = nullptr);
    ~CDlgSelectHead() override;

    // Column and row (from 1) of a client point, or -1, -1 outside the grid.
    void HitTest(QPoint point, int& nCol, int& nRow) const;
    // Mouse handlers in client pixels (the window's own events come here too).
    void OnMouseMove(QPoint point);
    void OnLButtonDown(QPoint point);
    // Draws the picker into a painter over the client area of the given size.
    void Paint(class QPainter& p, const class QSize& size) const;

    std::vector<std::string> m_Items;
    uint16_t m_nCount = 0;
    uint16_t m_nColumns = 3;
    uint16_t m_nRows = 0;
    uint16_t m_nCellWidth = 180, m_nCellHeight = 40;
    uint16_t m_nLeft = 10, m_nTop = 10;
    uint16_t m_nTextX = 2, m_nTextY = 15;
    int m_nHoverCol = -1, m_nHoverRow = -1;

protected:
    bool OnInitDialog() override;
    void OnCancel() override;
    void OnDestroy() override;

private:
    class Filter;
    std::unique_ptr<Filter> m_pFilter;
};
