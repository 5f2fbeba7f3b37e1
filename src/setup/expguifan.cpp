/*
 * Returns one standard to its empty state, its four methods included.
 */
#include "setup/expguifan.h"

void CExpGuiFan::Reset() {
    m_nIndex = 0;
    m_strCode.clear();
    m_strTitle.clear();
    for (int k = 0; k < 4; ++k) {
        m_bMethod[k] = false;
        m_Method[k].Reset();
    }
}
