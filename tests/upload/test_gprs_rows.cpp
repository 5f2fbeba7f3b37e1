// The upload sends the completed readings of a running test: the rows the test appended as
// scheduled readings, and rows whose flag is not known (read from a file).
#include "document/qel_vzivdoc.h"
#include "upload/gprshooks.h"
#include "upload/gprssender.h"
#include "upload/gprsupload.h"

#include <gtest/gtest.h>

TEST(GprsRows, CompletedRowsAreTheScheduledReadingsOfTheRunningTest) {
    gprs::GetHooks() = gprs::Hooks{};
    gprs::Install();
    CQEL_VZIVDoc doc;
    const bool on[16] = {true};
    for (bool scheduled : {false, true, false, false, true}) {
        Data_Struct row;
        row.m_fControlLoad = 100.0f;
        doc.AddReading(on, row, scheduled);
    }
    doc.m_TestData.m_vData.push_back(Data_Struct()); // as read from a file: no flag
    const struct { int from, expected; } cases[] = {{0, 1}, {1, 1}, {2, 4}, {5, 5}};
    for (const auto& c : cases) {
        doc.m_nGprsRow = c.from;
        EXPECT_EQ(gprs::NextCompletedRow(&doc, 6), c.expected) << c.from;
    }
    doc.m_nGprsRow = 2;
    EXPECT_EQ(gprs::NextCompletedRow(&doc, 4), 4) << "none before the limit";
    gprs::GetHooks() = gprs::Hooks{};
}
