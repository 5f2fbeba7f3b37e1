#include "record/commonfunc.h"

#include <QPrinter>
#include <QPrinterInfo>
#include <gtest/gtest.h>

// Without a default printer there is nothing to draw on: the caller gets nullptr. With one, the
// printer is that default printer and usable.
TEST(CommonFuncPrinter, DefaultPrinterOrNothing) {
    const auto printer = CCommonFunc::GetPrinterDC();
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        EXPECT_EQ(printer, nullptr);
    } else {
        ASSERT_NE(printer, nullptr);
        EXPECT_EQ(printer->printerName(), info.printerName());
        EXPECT_TRUE(printer->isValid());
    }
}
