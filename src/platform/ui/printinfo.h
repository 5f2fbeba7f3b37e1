#pragma once
// What a print job tells the objects that paint its pages: the page being printed (from 1), the
// drawing rectangle they hand to one another while a page is painted, and the job's last page.
#include <QRect>

struct CPrintInfo {
    int m_nCurPage = 1;
    QRect m_rectDraw;
    int m_nMaxPage = 0xFFFF;
    bool m_bPreview = false;

    int GetMaxPage() const { return m_nMaxPage; }
    void SetMaxPage(int nPage) { m_nMaxPage = nPage; }
};
