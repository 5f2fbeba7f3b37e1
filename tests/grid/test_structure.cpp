#include "grid/gridctrl.h"
#include <gtest/gtest.h>
TEST(GridStructure, Placeholder) { CGridCtrl g(3, 3, 1, 1); EXPECT_EQ(g.GetRowCount(), 3); }
