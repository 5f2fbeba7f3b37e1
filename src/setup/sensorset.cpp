/*
 * Fills the calibration table with its defaults and copies it between objects. Both work on the
 * member arrays alone, so a grid already on screen keeps its old cells until it is rebuilt.
 */
#include "setup/sensorset.h"

#include "grid/gridctrl.h"

namespace {
constexpr float kFrequency[CSensorSet::kPoints] = {11868, 12185, 12515, 12855, 13206, 13566, 13935,
                                                   14312, 14698, 15093, 15498, 15910, 16332, 16759,
                                                   17193, 17639, 18089, 18547, 19009, 19473, 19935};
}

CSensorSet::CSensorSet() : CDialog(IDD, static_cast<QWidget*>(nullptr)) {
    for (int g = 0; g < kGauges; ++g) {
        for (int k = 0; k < kPoints; ++k) {
            m_fFrequency[g][k] = kFrequency[k];
            // Runs from 50.0 at k = 0 down to 50 - 2.5 * 20 = 0.0 at the last point.
            m_fDisplacement[g][k] = 50.0f - 2.5f * k;
        }
    }
}

CSensorSet::~CSensorSet() = default;

void CSensorSet::CopyFrom(const CSensorSet& src) {
    for (int g = 0; g < kGauges; ++g)
        for (int k = 0; k < kPoints; ++k) {
            m_fFrequency[g][k] = src.m_fFrequency[g][k];
            m_fDisplacement[g][k] = src.m_fDisplacement[g][k];
        }
    m_paraData1 = src.m_paraData1;
    m_dParaData2 = src.m_dParaData2;
}
