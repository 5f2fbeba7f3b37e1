/*
 * Lets a test run the report export without the real window and read the result back as plain
 * data. ReportTest builds a document and a FakeView bound to it and hooks that view into the
 * export, which then asks FakeView for settings, label sizes and pictures while the view records
 * what was painted. Settings must be changed after NewDoc, because it replaces both document and
 * view. Read turns the saved file into blocks, tables and a list of package problems.
 */
#pragma once
// A stand-in for the test's view and small test documents for the report tests.
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"
#include "docxcheck.h"
#include "report/outputtoword.h"
#include "report/reportview.h"
#include "report/wordoffice.h"
#include "shell/qel_vzivapp.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// Holds the document by reference, so it must be destroyed before the document; NewDoc and the
// member order of ReportTest see to that.
class FakeView : public CReportView {
public:
    explicit FakeView(CQEL_VZIVDoc& doc) : m_doc(doc) {}
    PrintInfo_Struct& PrintSettings() override { return m_ps; }
    // Up to three items a row, in the head's own layout.
    void SetupPrintHead(TableHead_Struct head) override {
        m_doc.m_PrintHeadKeys = head.m_Keys;
        m_doc.m_PrintHeadValues = head.m_Values;
        for (auto& row : m_doc.m_PrintHeadLayout)
            for (int& v : row)
                v = 0;
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 4; ++c)
                m_doc.m_PrintHeadLayout[r][c] = head.m_Layout[r][c];
        ++m_headsLaidOut;
    }
    void FillCustomHeadValues() override {}
    void FillGaugeCombo() override {}
    void OnSelchangeGauge() override {}
    float GetRowPressure(int row) override {
        const auto& rows = m_doc.m_TestData.m_vData;
        return row >= 0 && row < static_cast<int>(rows.size()) ? rows[row].m_fOilPressure : 0.0f;
    }
    int CurveTabCount() override { return m_tabs; }
    void GetCurveNames(std::string names[7]) override {
        static const char* base[7] = {"Q-s", "s-lgQ", "s-lgt", "s-t", "Q-t", "lgQ-lgs", "等效Q-s"};
        for (int i = 0; i < 7; ++i)
            names[i] = std::string(base[i]) + g_strCurve;
    }
    bool PaintReportPicture(int control, int, const std::string& file, int maxFontPixels) override {
        QImage img(400, 600, QImage::Format_RGB32);
        // Controls 0 to 6 get hues 0, 50, 100 up to 300, so the pictures can be told apart by
        // colour; 3780 dots a metre is about 96 dpi, which makes 400 pixels about 106 mm wide.
        img.fill(QColor::fromHsv((control * 50) % 360, 120, 230));
        img.setDotsPerMeterX(3780);
        img.setDotsPerMeterY(3780);
        // Recorded counting from 1, while control counts from 0: control 2 is noted as 3, the
        // number in bitmap3.png.
        m_painted.push_back(control + 1);
        if (control >= 0 && control < 7)
            m_maxFontPixels[control] = maxFontPixels;
        return img.save(QString::fromStdString(file), "PNG");
    }
    int ReportPictureFontPixels(int control, int) override {
        return control >= 0 && control < 7 ? m_ownFontPixels[control] : 0;
    }
    std::vector<Dot_Struct> EquivalentPoints() override { return m_equivalent; }

    CQEL_VZIVDoc& m_doc;
    PrintInfo_Struct m_ps;
    int m_tabs = 3;
    int m_headsLaidOut = 0;
    std::vector<int> m_painted;
    // The label size each picture would draw on its own, and the largest it was painted with.
    std::array<int, 7> m_ownFontPixels{};
    std::array<int, 7> m_maxFontPixels{};
    std::vector<Dot_Struct> m_equivalent;
};

// A head of `n` items "K1".."Kn" / "V1".."Vn" laid out in rows of `perRow` items.
inline TableHead_Struct MakeHead(int n, int perRow = 3) {
    // With n = 5 and three a row the layout becomes {1, 1, 1, 3} and {1, 1, 0, 2}: three flags,
    // then the count. perRow must not exceed 3, since a fourth item would land in the count.
    TableHead_Struct h;
    for (int i = 0; i < n; ++i) {
        h.m_Keys.push_back("K" + std::to_string(i + 1));
        h.m_Values.push_back("V" + std::to_string(i + 1));
        int r = i / perRow;
        h.m_Layout[r][i % perRow] = 1;
        ++h.m_Layout[r][3];
    }
    return h;
}

inline Data_Struct Row(float control, const std::string& time, float load,
                       std::initializer_list<float> disp = {}) {
    // The oil pressure is derived from the load, so 200 gives 2.0; disp fills the displacements
    // from index 0 and must not be longer than that array.
    Data_Struct d;
    d.m_fControlLoad = control;
    d.m_strTime = time;
    d.m_fLoad = load;
    d.m_fOilPressure = load / 100.0f;
    int i = 0;
    for (float v : disp)
        d.m_fDisp[i++] = v;
    return d;
}

inline Ztable_Struct Level(float load, int minutes, int total, float levelDisp, float totalDisp) {
    Ztable_Struct z;
    z.m_fLoad = load;
    z.m_nLevelMinutes = minutes;
    z.m_nTotalMinutes = total;
    z.m_fLevelDisp = levelDisp;
    z.m_fTotalDisp = totalDisp;
    return z;
}

inline Log_Struct Event(const char* gbkText, const std::string& time, int kind = 0) {
    Log_Struct l;
    l.m_nKind = kind;
    // The bytes go in unchanged, percent signs included; a text too long for the field is cut to
    // leave room for the closing zero.
    std::snprintf(l.m_szText, sizeof l.m_szText, "%s", gbkText);
    l.m_Time = platform::OleDateTime::Parse(time);
    return l;
}

// Language, hooks and heads for one test; everything is put back afterwards.
class ReportTest : public testing::Test {
protected:
    void SetUp() override {
        qputenv("QEL_VZIV_HOME", m_home.path().toUtf8());
        // A temporary folder of this test's own: tests running in parallel never see each
        // other's picture folders.
        m_oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", m_tmp.path().toUtf8());
        theApp.m_nLanguage = 0;
        theApp.m_bInteractive = 1;
        // The lambda reads the language when called, not now, so a test can change
        // theApp.m_nLanguage and call NewDoc for labels in the other language.
        labels::SetUiLanguageSource([] { return theApp.m_nLanguage; });
        NewDoc();
    }
    void TearDown() override {
        // The hooks capture this fixture and sometimes locals of the test body, which are already
        // gone here. They are cleared before m_doc is destroyed with the fixture, because closing
        // a document may call the history hook.
        GetWordReportHooks() = {};
        CQEL_VZIVDoc::GetHooks() = {};
        CQEL_VZIVDoc::GetHeadHooks() = {};
        labels::SetUiLanguageSource({});
        labels::ResetToCreationTexts();
        theApp.m_nLanguage = 0;
        qunsetenv("QEL_VZIV_HOME");
        if (m_oldTmp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_oldTmp);
    }
    // A fresh document (labels follow the language set before) and its view.
    void NewDoc() {
        // The view goes first because it refers to the document. The new document is built before
        // the assignment destroys the old one, so both exist for a moment.
        m_view.reset();
        m_doc = std::make_unique<CQEL_VZIVDoc>();
        m_view = std::make_unique<FakeView>(*m_doc);
        auto& h = GetWordReportHooks();
        // Looks m_view up at each call, so it stays right when the view is replaced. The counters
        // and m_opened are not reset here and add up over a test.
        h.viewOf = [this](CQEL_VZIVDoc&) -> CReportView* { return m_view.get(); };
        h.startProgress = [this](int) { ++m_progressStarted; };
        h.stopProgress = [this] { ++m_progressStopped; };
        h.openDocument = [this](const std::string& p) {
            m_opened.push_back(p);
            return true;
        };
        // heads exactly as the tests set them
        CQEL_VZIVDoc::GetHeadHooks().headTypes = [](CQEL_VZIVDoc&, int t[4]) {
            for (int i = 0; i < 4; ++i)
                t[i] = -1;
        };
        PrintInfo_Struct& ps = m_view->m_ps;
        // These tables, curves, header and footer start switched off, so a test turns on just what
        // it checks; m_PrintLable = 1 below leaves the sign line out of the footer, and 0 puts it
        // in.
        ps.m_PrintTotleTable = ps.m_PrintDetailTable = ps.m_PrintOriginalTable = ps.m_pPrintComTable = 0;
        ps.m_PrintQ = ps.m_PrintLgQ = ps.m_PrintLgt = ps.m_PrintT = 0;
        ps.m_HeadPrint = ps.m_FootPrint = ps.m_PagenumPrint = 0;
        ps.m_PrintLable = 1;
        ps.m_PrintLayout = 0;
        ps.m_bmp_emf = 0;
        ps.m_PrintTableTitle = "";
    }
    // Channels 1.. in use with the given group codes ('2' downward, '3' upward) or directions.
    void UseChannels(const std::vector<int>& directions, const std::string& codes = "") {
        // Dialog and test record are set together so that they agree on the channels in use.
        // Channels past the list, and codes past a shorter code list, are left alone.
        for (size_t i = 0; i < directions.size(); ++i) {
            m_doc->m_SensorSetDlg.m_bChannel[i] = 1;
            m_doc->m_SensorSetDlg.m_nDirection[i] = directions[i];
            m_doc->m_TestData.m_bChannelUsed[i] = true;
            if (i < codes.size())
                m_doc->m_TestData.m_cChannelCode[i] = codes[i];
        }
    }
    std::string Path(const std::string& name) const {
        return m_dir.filePath(QString::fromStdString(name)).toStdString();
    }

    struct Report {
        std::vector<docx::BlockInfo> body;
        docx::PackageReader pkg;
        std::vector<std::string> problems;
        // The pointers lead into body, so they hold only as long as this Report lives unchanged.
        std::vector<const docx::TableInfo*> Tables() const {
            std::vector<const docx::TableInfo*> t;
            for (auto& b : body)
                if (b.isTable)
                    t.push_back(&b.table);
            return t;
        }
        std::vector<std::string> Texts() const {
            std::vector<std::string> t;
            for (auto& b : body)
                if (!b.isTable)
                    t.push_back(b.text);
            return t;
        }
    };
    // Package problems are collected, not asserted, so a test has to check r.problems itself. A
    // kept copy is not replaced when one of that name exists, because QFile::copy refuses to
    // overwrite.
    Report Read(const std::string& path) {
        // QEL_REPORT_KEEP=<folder> keeps a copy of every report read, to look at by hand
        if (QByteArray keep = qgetenv("QEL_REPORT_KEEP"); !keep.isEmpty())
            QFile::copy(QString::fromStdString(path),
                        QString::fromUtf8(keep) + "/" + QFileInfo(QString::fromStdString(path)).fileName());
        Report r;
        r.problems = docx::CheckPackage(path);
        EXPECT_TRUE(r.pkg.Open(path));
        r.body = docx::ReadBody(r.pkg.Part("word/document.xml"));
        return r;
    }
    Report Save(CWordOffice& w, const std::string& name) {
        std::string p = Path(name);
        EXPECT_EQ(w.SaveAs(p), 1) << w.Error();
        return Read(p);
    }

    QTemporaryDir m_home, m_dir, m_tmp;
    QByteArray m_oldTmp;
    std::unique_ptr<CQEL_VZIVDoc> m_doc;
    std::unique_ptr<FakeView> m_view;
    int m_progressStarted = 0, m_progressStopped = 0;
    std::vector<std::string> m_opened;
};

// Texts of a table row.
inline std::vector<std::string> RowTexts(const docx::TableInfo& t, size_t row) {
    std::vector<std::string> v;
    for (auto& c : t.rows.at(row))
        v.push_back(c.text);
    return v;
}
