/*
 * Copies the self-balanced pile values member by member, leaving the dialog base untouched.
 */
#include "setup/initsetadd.h"

void InitSetAdd::CopyFrom(const InitSetAdd& src) {
    m_fUpPegLength = src.m_fUpPegLength;
    m_fPegModulus = src.m_fPegModulus;
    m_fPegDen = src.m_fPegDen;
    m_fRes = src.m_fRes;
    m_fAddWeight = src.m_fAddWeight;
    m_fMidPegLen = src.m_fMidPegLen;
}
