#pragma once
// One test type of the standards catalogue with its standards; the last standard is always
// the custom one that carries the operator's own loading scheme.
#include "setup/expguifan.h"

#include <string>
#include <vector>

// Test-type identifiers. A document's test-type index is the position in the type list of its
// mode, which equals ExpType only in the integer-load mode.
enum ExpType {
    EXP_PILE_COMPRESSION = 0,
    EXP_PILE_UPLIFT = 1,
    EXP_BOLT_UPLIFT = 2,
    EXP_SELF_BALANCED = 3,
    EXP_COMPOSITE_FOUNDATION = 4,
    EXP_SHALLOW_PLATE = 5,
    EXP_DEEP_PLATE = 6,
    EXP_INSITU_SOIL = 7,
    EXP_INSITU_ROCK = 8,
    EXP_ROCK_FOUNDATION = 9,
    EXP_HORIZONTAL = 10,
};

class CExp {
public:
    bool operator==(const CExp&) const = default;

    int m_nType = EXP_PILE_COMPRESSION; // ExpType of the type
    std::string m_strName;              // the type's label text at the time of the build
    std::vector<CExpGuiFan> m_GuiFanList;
};
