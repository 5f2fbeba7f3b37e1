// The system's print support (and the module that reaches it) is mapped only once something is
// printed; a job then prints as before.
#include "mappedfiles.h"
#include "platform/ui/printing.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>


namespace {

// Matched as substrings of the mapping list. The leading slash ties a match to the start of a file
// name, and a version suffix after .so still matches.
const char* const kPrintLibraries[] = {"/libqel_print_support.so", "/libQt6PrintSupport.so"};

} // namespace

TEST(PrintSupportLoad, PrintLibrariesAreMappedOnlyFromTheFirstJob) {
    // Taken before the job is constructed. The check holds only if nothing printed earlier in this
    // process, because a library mapped by another test would already be listed.
    const std::string before = MappedFiles();
    for (const char* lib : kPrintLibraries)
        EXPECT_EQ(before.find(lib), std::string::npos) << lib << " is mapped before any job";

    int painted = 0;
    platform::PrintJob job(
        [&painted](QPainter& painter, QPrinter&, int nPage) {
            painter.drawText(100, 100, QString::number(nPage));
            ++painted;
        },
        2);
    ASSERT_TRUE(job.IsValid()) << job.ErrorText().toStdString();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("pages.pdf"));
    ASSERT_TRUE(job.PrintToPdf(pdf));
    // The paint callback runs once for each of the two pages asked for.
    EXPECT_EQ(painted, 2);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5).startsWith("%PDF"));

    const std::string after = MappedFiles();
    for (const char* lib : kPrintLibraries)
        EXPECT_NE(after.find(lib), std::string::npos) << lib << " is not mapped after a job";
}
