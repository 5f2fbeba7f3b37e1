#pragma once
// One standard of a test type: its code (the identity that lists show and test files store),
// its title and up to four loading methods.
#include "setup/exploadmethod.h"

#include <string>

// Index into CExpGuiFan::m_Method and CExpGuiFan::m_bMethod.
enum LoadMethod {
    LOAD_METHOD_SLOW = 0,        // slow maintained-load method
    LOAD_METHOD_FAST = 1,        // fast maintained-load method
    LOAD_METHOD_SINGLE_CYCLE = 2, // horizontal test: one cycle per level
    LOAD_METHOD_MULTI_CYCLE = 3, // horizontal test: five cycles per level
};

class CExpGuiFan {
public:
    CExpGuiFan() { Reset(); }
    // Sequence number 0, code and title empty, all flags off, all methods zero.
    void Reset();

    bool operator==(const CExpGuiFan&) const = default;

    int m_nIndex;           // sequence number given by the builder; nothing reads it
    std::string m_strCode;  // e.g. "JGJ106-2014"
    std::string m_strTitle; // full title; shown nowhere
    bool m_bMethod[4];      // method k is offered
    CExpLoadMethod m_Method[4];
};
