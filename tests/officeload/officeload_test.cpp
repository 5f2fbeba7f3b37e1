// The office package module (libzip, libxlsxwriter and what they pull in) is mapped only once
// a package is written or read; without it, writes and reads fail and say which module is missing.
#include "docxcheck.h"
#include "mappedfiles.h"
#include "platform/office/docxdocument.h"
#include "platform/office/officeio.h"
#include "platform/office/sheet.h"
#include "platform/office/sheetreader.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>


using namespace platform::office;

namespace {

// The leading slash ties each name to the start of a file name in the mapping text. The search is
// for a substring, so a version suffix after ".so" still matches.
const char* const kPackageLibraries[] = {"/libqel_office_io.so", "/libzip.so", "/libxlsxwriter.so",
                                         "/libcrypto.so"};

} // namespace

TEST(OfficeModuleLoad, PackageLibrariesAreMappedOnlyFromTheFirstWrite) {
    // Has to be taken before anything in this process writes or reads a package, or the libraries
    // could be mapped already. Keep this test ahead of others that save.
    const std::string before = MappedFiles();
    for (const char* lib : kPackageLibraries)
        EXPECT_EQ(before.find(lib), std::string::npos) << lib << " is mapped before any write";

    QTemporaryDir dir;
    Workbook book;
    book.FirstSheet().SetText(2, 3, "12.50");
    const std::string xlsx = dir.filePath("book.xlsx").toStdString();
    std::string error;
    ASSERT_TRUE(book.SaveAs(xlsx, &error)) << error;
    SheetReadBack sheet;
    ASSERT_TRUE(ReadFirstSheet(xlsx, sheet, &error)) << error;
    // Indexing gives an empty string for a missing cell, so the check fails without a crash. The
    // extra parentheses keep the macro from splitting at the comma in the braces.
    EXPECT_EQ((sheet.cells[{2, 3}]), "12.50");

    docx::Document doc;
    ASSERT_TRUE(doc.Create(""));
    doc.TypeText("Load test");
    const std::string report = dir.filePath("report.docx").toStdString();
    ASSERT_TRUE(doc.SaveAs(report)) << doc.Error();
    docx::PackageReader package;
    ASSERT_TRUE(package.Open(report));
    EXPECT_NE(package.Part("word/document.xml").find("Load test"), std::string::npos);

    const std::string after = MappedFiles();
    for (const char* lib : kPackageLibraries)
        EXPECT_NE(after.find(lib), std::string::npos) << lib << " is not mapped after a write";
}

TEST(OfficeModuleLoad, MissingModuleFailsWritesAndReadsNamingItAndLeavesNoFile) {
    QTemporaryDir dir;
    const std::string xlsx = dir.filePath("book.xlsx").toStdString();
    const std::string report = dir.filePath("report.docx").toStdString();
    Workbook book;
    book.FirstSheet().SetText(1, 1, "kN");
    {
        // Replaces the module's search paths until the block ends. The "absent" folder is never
        // created, so the folder listing below can expect nothing at all.
        io::ScopedModulePaths nowhere({dir.filePath("absent/libqel_office_io.so").toStdString()});

        std::string error;
        EXPECT_FALSE(book.SaveAs(xlsx, &error));
        EXPECT_NE(error.find("libqel_office_io.so"), std::string::npos) << error;
        // Starts as true so that false must come from the call: a missing module must not look
        // like a file name already in use.
        bool taken = true;
        error.clear();
        EXPECT_FALSE(book.SaveAsNew(xlsx, &taken, &error));
        EXPECT_FALSE(taken);
        EXPECT_NE(error.find("libqel_office_io.so"), std::string::npos) << error;

        docx::Document doc;
        // Creating from no template works without the module; only the save needs it.
        ASSERT_TRUE(doc.Create(""));
        doc.TypeText("Load test");
        EXPECT_FALSE(doc.SaveAs(report));
        EXPECT_TRUE(doc.Failed());
        EXPECT_NE(doc.Error().find("libqel_office_io.so"), std::string::npos) << doc.Error();

        docx::Document fromTemplate;
        // No file exists at this path either, yet the error must name the module and not the file.
        // The sheet read below is held to the same.
        EXPECT_FALSE(fromTemplate.Create(report));
        EXPECT_NE(fromTemplate.Error().find("libqel_office_io.so"), std::string::npos) << fromTemplate.Error();

        SheetReadBack back;
        error.clear();
        EXPECT_FALSE(ReadFirstSheet(xlsx, back, &error));
        EXPECT_NE(error.find("libqel_office_io.so"), std::string::npos) << error;

        // Nothing written, not even a temporary file.
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    }
    // Once the module is found again, the same workbook writes.
    std::string error;
    // Shows that the earlier failure is not remembered: the module is looked for again.
    EXPECT_TRUE(book.SaveAs(xlsx, &error)) << error;
}
