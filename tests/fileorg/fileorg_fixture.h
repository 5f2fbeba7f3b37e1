#pragma once
// Shared set-up of the test-file tests: a temporary folder, message-box capture and documents.
#include "document/docui.h"
#include "document/fileorg.h"
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "platform/core/messagebox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class FileOrgTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        platform::SetMessageBoxHandler([this](const std::string& text, const std::string&, unsigned) {
            m_messages.push_back(text);
            return platform::IDOK;
        });
        CFileORG::s_bQuickRead = false;
    }
    void TearDown() override {
        platform::SetMessageBoxHandler({});
        labels::SetUiLanguageSource({});
        CFileORG::s_bQuickRead = false;
    }

    std::string Path(const std::string& name) const {
        return m_dir.filePath(QString::fromStdString(name)).toStdString();
    }

    std::string WriteBytes(const std::string& name, const std::string& bytes) const {
        QFile f(QString::fromStdString(Path(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return Path(name);
    }

    static std::string ReadBytes(const std::string& path) {
        QFile f(QString::fromStdString(path));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray a = f.readAll();
        return std::string(a.constData(), static_cast<std::size_t>(a.size()));
    }

    static std::string Fixture(const std::string& name) { return std::string(QEL_FIXTURES_DIR) + "/" + name; }

    // Opens the file into a fresh document the way the document does.
    int Parse(const std::string& path, bool bSave, std::unique_ptr<CQEL_VZIVDoc>& doc) {
        // A fresh document starts from the defaults, not from the settings the last one left.
        doc.reset();
        QFile::remove(QString::fromStdString(CQEL_VZIVDoc::SettingsPath()));
        doc = std::make_unique<CQEL_VZIVDoc>();
        m_file.SetTestData(&doc->m_SavedData);
        return m_file.ParseORG(path, doc.get(), bSave);
    }

    // Readings of a small test on 2024-01-01, as (control load, time of day), each on gauges 1
    // and 2 reading the load / 100.
    using Readings = std::vector<std::pair<float, const char*>>;
    static Data_Struct Reading(float load, const char* time) {
        Data_Struct row;
        row.m_fControlLoad = load;
        row.m_fLoad = load;
        row.m_strTime = std::string("2024-01-01 ") + time;
        row.m_fDisp[0] = row.m_fDisp[1] = load / 100.0f;
        return row;
    }
    // Adds the readings to a record as a running test takes them.
    static void AddReadings(CTestData& rec, const Readings& readings) {
        const bool channels[16] = {true, true};
        for (const auto& [load, time] : readings)
            rec.AddReading(channels, Reading(load, time), true);
    }
    // The times of day of rows, in order.
    template <class Rows> static std::vector<std::string> TimesOfDay(const Rows& rows) {
        std::vector<std::string> times;
        for (const Data_Struct& row : rows)
            times.push_back(row.m_strTime.substr(row.m_strTime.size() - 8));
        return times;
    }
    // The times of day of readings, in order.
    static std::vector<std::string> TimesOfDay(std::initializer_list<const Readings*> lists) {
        std::vector<std::string> times;
        for (const Readings* list : lists)
            for (const auto& reading : *list)
                times.push_back(reading.second);
        return times;
    }

    static float F32At(const std::string& b, std::size_t at) {
        float f;
        std::memcpy(&f, b.data() + at, 4);
        return f;
    }
    static int32_t I32At(const std::string& b, std::size_t at) {
        int32_t v;
        std::memcpy(&v, b.data() + at, 4);
        return v;
    }
    static uint16_t U16At(const std::string& b, std::size_t at) {
        return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
    }

    QTemporaryDir m_dir;
    CFileORG m_file;
    std::vector<std::string> m_messages;
};

// Documents opened, saved as and opened again, as a user does it: the save dialog answers the path
// asked for, and a user allowed to open every layout.
class DocumentFileTest : public FileOrgTest {
protected:
    void SetUp() override {
        FileOrgTest::SetUp();
        docui::ShellHooks().userLevel = [] { return 2; };
        docui::ShellHooks().fileDialog = [this](bool, const std::string&, const std::string&,
                                                const std::string&) {
            return std::optional<std::string>(m_strNextPath);
        };
    }
    void TearDown() override {
        docui::ShellHooks() = {};
        FileOrgTest::TearDown();
    }

    // The file opened by a new document, with no settings file left by another test.
    std::unique_ptr<CQEL_VZIVDoc> Open(const std::string& path) {
        QFile::remove(QString::fromStdString(CQEL_VZIVDoc::SettingsPath()));
        auto doc = std::make_unique<CQEL_VZIVDoc>();
        if (!doc->OnOpenDocument(path))
            return nullptr;
        return doc;
    }
    // Save as (".QEL": the document's own layout; ".ORG": the one-decimal layout).
    bool SaveAs(CQEL_VZIVDoc& doc, const std::string& path) {
        QFile::remove(QString::fromStdString(path));
        m_strNextPath = path;
        doc.OnFileSaveAs();
        return QFileInfo::exists(QString::fromStdString(path));
    }
    std::unique_ptr<CQEL_VZIVDoc> SaveAndReopen(CQEL_VZIVDoc& doc, const std::string& ext = "QEL") {
        const std::string p = Path("saved" + std::to_string(m_nSaves++) + "." + ext);
        return SaveAs(doc, p) ? Open(p) : nullptr;
    }

    std::string m_strNextPath;
    int m_nSaves = 0;
};
