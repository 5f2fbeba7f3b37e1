/*
 * Zeroes one reading scheme, so a new method starts without intervals, judgements or holds.
 */
#include "setup/exploadmethod.h"

void CExpLoadMethod::Reset() {
    for (int i = 0; i < 9; ++i) {
        m_nLoadTime[i] = 0;
        m_nUnloadTime[i] = 0;
    }
    m_fStopSubside = 0.0f;
    m_nDecideTime = 0;
    m_nDecideShiJian = 0;
    m_nPerUnloadTime = 0;
    m_nLastTime = 0;
    m_nMaintainTime = 0;
}
