// The curve pictures of the word-processor report, read back from the report: the texts each
// metafile picture writes, with the size of the font each is written in and where.
#include "reportfixture.h"
#include "scripted.h"

#include "document/qel_vzivdoc.h"
#include "docxcheck.h"
#include "graph/graph.h"
#include "report/outputtoword.h"
#include "report/reportview.h"
#include "shell/langfile.h"
#include "shell/mainframe.h"
#include "shell/multidoctemplate.h"
#include "shell/qel_vzivapp.h"
#include "view/qel_vzivview.h"
#include "view/reportadapter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRect>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

namespace {

const QString kFixtures = QStringLiteral(QEL_FIXTURES_DIR);

// One text of a metafile: what it says, the pixel height of its font and its box.
struct EmfText {
    QString text;
    int fontPixels = 0;
    QRect box;
};

struct EmfPicture {
    int width = 0, height = 0;
    std::vector<EmfText> texts;
    std::vector<QPoint> ellipses; // the centres of the markers drawn
    bool Has(const QString& t) const {
        for (const EmfText& e : texts)
            if (e.text == t)
                return true;
        return false;
    }
    const EmfText* Find(const QString& t) const {
        for (const EmfText& e : texts)
            if (e.text == t)
                return &e;
        return nullptr;
    }
};

uint32_t U32(const std::string& b, std::size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
int32_t I32(const std::string& b, std::size_t at) {
    int32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// The texts of an enhanced metafile with the font selected when each was written.
EmfPicture ReadEmf(const std::string& bytes) {
    EmfPicture pic;
    std::map<uint32_t, int> fonts; // handle: pixel height
    int current = 0;
    for (std::size_t at = 0; at + 8 <= bytes.size();) {
        const uint32_t type = U32(bytes, at), size = U32(bytes, at + 4);
        if (size < 8 || at + size > bytes.size())
            break;
        if (type == 1) { // header: bounds in device pixels
            pic.width = I32(bytes, at + 16) - I32(bytes, at + 8) + 1;
            pic.height = I32(bytes, at + 20) - I32(bytes, at + 12) + 1;
        } else if (type == 82) { // EXTCREATEFONTINDIRECTW
            fonts[U32(bytes, at + 8)] = -I32(bytes, at + 12);
        } else if (type == 42) { // ELLIPSE
            pic.ellipses.push_back(QRect(QPoint(I32(bytes, at + 8), I32(bytes, at + 12)),
                                         QPoint(I32(bytes, at + 16), I32(bytes, at + 20)))
                                       .center());
        } else if (type == 38 || type == 39 || type == 40 || type == 95) {
            fonts.erase(U32(bytes, at + 8)); // a pen or brush made, or an object deleted
        } else if (type == 37) {             // SELECTOBJECT
            const auto f = fonts.find(U32(bytes, at + 8));
            if (f != fonts.end())
                current = f->second;
        } else if (type == 84) { // EXTTEXTOUTW
            const uint32_t n = U32(bytes, at + 44), off = U32(bytes, at + 48);
            if (off + 2 * std::size_t{n} > size)
                break;
            std::u16string s;
            for (uint32_t i = 0; i < n; ++i) {
                uint16_t c = 0;
                std::memcpy(&c, bytes.data() + at + off + 2 * i, 2);
                s.push_back(static_cast<char16_t>(c));
            }
            const QRect box(QPoint(I32(bytes, at + 8), I32(bytes, at + 12)),
                            QPoint(I32(bytes, at + 16), I32(bytes, at + 20)));
            pic.texts.push_back({QString::fromStdU16String(s), current, box});
        }
        at += size;
    }
    return pic;
}

// The metafile pictures of a report by the curve title each writes.
std::map<QString, EmfPicture> ReportPictures(const std::string& docx, const std::vector<QString>& titles) {
    std::map<QString, EmfPicture> out;
    docx::PackageReader pkg;
    if (!pkg.Open(docx))
        return out;
    for (const std::string& name : pkg.Names()) {
        if (!QString::fromStdString(name).endsWith(".emf"))
            continue;
        EmfPicture pic = ReadEmf(pkg.Part(name));
        for (const QString& t : titles)
            if (pic.Has(t))
                out[t] = pic;
    }
    return out;
}

class ReportPicturesTest : public ReportExportFixture {
protected:
    void SetUp() override {
        ReportExportFixture::SetUp();
        if (HasFatalFailure())
            return;
        // the main curves and the time curves, as metafiles
        PrintInfo_Struct& ps = Settings();
        ps.m_PrintTotleTable = ps.m_PrintDetailTable = ps.m_PrintOriginalTable = 0;
        ps.m_PrintQ = ps.m_PrintLgQ = ps.m_PrintLgt = ps.m_PrintT = 1;
        ps.m_bmp_emf = 1;
    }
    // The word report of the opened test exported from the menu; its path (empty: none).
    std::string Export() {
        m_opened.clear();
        ScriptedUi ui;
        ui.Box(IDYES); // one decimal
        theApp.OnExportWord();
        return m_opened.size() == 1 ? m_opened[0] : std::string();
    }
};

const std::vector<QString> kMainCurves{"Q-s曲线", "s-lgQ曲线", "s-lgt曲线"};
const std::vector<QString> kTimeCurves{"s-t曲线", "Q-t曲线", "lgQ-lgs曲线"};

// The pixel sizes of the fonts a picture writes its labels in (every text but its title).
std::set<int> LabelPixels(const EmfPicture& pic, const QString& title) {
    std::set<int> sizes;
    for (const EmfText& t : pic.texts)
        if (t.text != title)
            sizes.insert(t.fontPixels);
    return sizes;
}

// The curve pictures of one report section stand side by side on one page: the four-curve page
// (its halved pictures give some of them too little room for their labels at the style's size)
// and the time curves' page. Each section's pictures write their labels in one size, the
// smallest any of them takes when painted on its own; a picture on a page of its own keeps its
// own size.
TEST_F(ReportPicturesTest, PicturesOfOneSectionWriteTheirLabelsInOneSize) {
    CQEL_VZIVDoc* doc =
        theApp.m_pDocTemplate->OpenDocumentFile(kFixtures + "/vz6/vz6_501_self_balanced_3600.qel");
    ASSERT_TRUE(doc);
    CReportView* view = GetWordReportHooks().viewOf(*doc);
    ASSERT_TRUE(view);
    std::vector<QString> titles = kMainCurves;
    titles.insert(titles.end(), kTimeCurves.begin(), kTimeCurves.end());
    // The label size of each picture painted on its own by the settings, as the export paints it.
    const QString alone = m_dir.path() + "/alone/";
    QDir().mkpath(alone);
    auto ownSizes = [&] {
        std::map<QString, int> own;
        doc->m_bReportPainting = 0;
        for (int control = 0; control < 6; ++control) {
            const QString file = alone + QString("bitmap%1.emf").arg(control + 1);
            EXPECT_TRUE(view->PaintReportPicture(control, 0, file.toStdString(), 0));
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const EmfPicture pic = ReadEmf(f.readAll().toStdString());
            for (const QString& t : titles)
                if (pic.Has(t)) {
                    const std::set<int> sizes = LabelPixels(pic, t);
                    EXPECT_EQ(sizes.size(), 1u) << t.toStdString();
                    own[t] = sizes.empty() ? 0 : *sizes.begin();
                }
        }
        EXPECT_EQ(own.size(), 6u);
        return own;
    };
    Settings().m_PrintLengthWidthRatio = 1;
    for (const int layout : {3, 0}) {
        SCOPED_TRACE(testing::Message() << "layout " << layout);
        Settings().m_PrintLayout = layout;
        const std::string path = Export();
        ASSERT_FALSE(path.empty());
        const std::map<QString, EmfPicture> report = ReportPictures(path, titles);
        std::map<QString, int> own = ownSizes();
        bool bDiffer = false; // some picture of a section takes smaller labels than another alone
        for (const auto& section : {kMainCurves, kTimeCurves}) {
            const bool bShared = layout == 3 || section == kTimeCurves;
            int least = 0;
            for (const QString& t : section)
                least = least == 0 ? own[t] : std::min(least, own[t]);
            for (const QString& t : section) {
                SCOPED_TRACE(t.toStdString());
                ASSERT_TRUE(report.count(t));
                EXPECT_EQ(LabelPixels(report.at(t), t), std::set<int>{bShared ? least : own[t]});
                bDiffer = bDiffer || own[t] != least;
            }
        }
        EXPECT_TRUE(bDiffer) << "the fixture's pictures take one size on their own already";
    }
}

// The s-lgt picture of a self-balanced test with both groups: each group's last level (3600 kN,
// held longest, its end right of the others') has its label beside its end, on its group's side
// of the time axis and inside the picture, for every way the time axis can end (at the longest
// level's last reading, a power of ten, 30 minutes past the last reading), at both picture
// proportions, on a page of its own and halved on the four-curve page. Before, an earlier level's
// label moved off its own crowded place into the last level's, which was then left out.
TEST_F(ReportPicturesTest, EachGroupsLastLevelIsLabelledBesideItsEndInTheSlgtPicture) {
    CQEL_VZIVDoc* doc =
        theApp.m_pDocTemplate->OpenDocumentFile(kFixtures + "/vz6/vz6_501_self_balanced_3600.qel");
    ASSERT_TRUE(doc);
    for (int scale = 0; scale <= 2; ++scale)
        for (int ratio = 0; ratio <= 1; ++ratio)
            for (int layout : {0, 3}) {
                SCOPED_TRACE(testing::Message()
                             << "scale " << scale << " ratio " << ratio << " layout " << layout);
                doc->m_nScale = scale;
                Settings().m_PrintLengthWidthRatio = ratio;
                Settings().m_PrintLayout = layout;
                const std::string path = Export();
                ASSERT_FALSE(path.empty());
                const auto pictures = ReportPictures(path, {"s-lgt曲线"});
                ASSERT_TRUE(pictures.count("s-lgt曲线"));
                const EmfPicture& pic = pictures.at("s-lgt曲线");
                const EmfText* axis = pic.Find("lgt(min)");
                ASSERT_TRUE(axis);
                const int mid = axis->box.center().y();
                // the last level's end on either side: the marker furthest right there
                QPoint ends[2] = {{-1, 0}, {-1, 0}};
                for (QPoint p : pic.ellipses) {
                    QPoint& end = ends[p.y() < mid ? 0 : 1];
                    if (p.x() > end.x())
                        end = p;
                }
                int labels[2] = {0, 0};
                for (const EmfText& t : pic.texts) {
                    if (!t.text.endsWith("(kN)"))
                        continue;
                    EXPECT_TRUE(QRect(0, 0, pic.width, pic.height).contains(t.box))
                        << t.text.toStdString() << " leaves the picture";
                    if (t.text != "3600.0(kN)")
                        continue;
                    const int side = t.box.bottom() < mid ? 0 : 1;
                    ++labels[side];
                    // right of its end, level with it within a line and a half
                    EXPECT_NEAR(t.box.left(), ends[side].x() + 10, 1) << "side " << side;
                    EXPECT_LE(std::abs(t.box.center().y() - ends[side].y()), t.box.height() * 3 / 2)
                        << "side " << side;
                }
                EXPECT_EQ(labels[0], 1) << "the upper group's last level";
                EXPECT_EQ(labels[1], 1) << "the lower group's last level";
            }
}

} // namespace
