/*
 * Checks the curve pictures at byte level: which pixel size a curve picks, how the bitmap and
 * metafile are laid out, and whether both show the same drawing. A test paints a curve or calls
 * the writer directly, reads the file back whole, and compares fields at fixed offsets; metafiles
 * are first split into records, which are then searched by type. Curves get their surroundings
 * from a document and a fake view, or from the process-wide hooks when they are built bare. Hooks
 * that refer to a test's local variables must not be called after those variables are gone.
 */
#include "graph_fixture.h"

#include "graph/emfrecorder.h"

#include "platform/core/paths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Copies the bytes instead of casting the pointer, because a field may lie at an unaligned offset:
// the bitmap's file size starts at byte 2. The caller must make sure that four bytes exist at the
// offset.
uint32_t U32(const QByteArray& b, qsizetype off) {
    uint32_t v = 0;
    std::memcpy(&v, b.constData() + off, 4);
    return v;
}
int32_t I32(const QByteArray& b, qsizetype off) {
    return static_cast<int32_t>(U32(b, off));
}
uint16_t U16(const QByteArray& b, qsizetype off) {
    uint16_t v = 0;
    std::memcpy(&v, b.constData() + off, 2);
    return v;
}

// A file that cannot be opened gives an empty array, just like an empty file, so callers check the
// size before they read fields.
QByteArray ReadAll(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Pictures go to a private temporary folder of this test.
struct PictureFolder {
    QTemporaryDir dir;
    FixedScreen screen;
    // The folder is a member, so it already exists when the constructor body runs, and it is
    // deleted with this object. The variable is process-wide, so construct this before anything
    // asks for a picture path.
    PictureFolder() { qputenv("TMPDIR", dir.path().toUtf8()); }
};

struct Walked {
    std::vector<std::pair<uint32_t, qsizetype>> records; // type, offset
};

// Follows the record chain: each record starts with its type and its full size, both four bytes,
// so a 108-byte record at 0 puts the next one at 108. A record with an impossible size is still
// listed but ends the walk; without that stop a size of 0 would loop forever.
Walked WalkEmf(const QByteArray& b) {
    Walked w;
    qsizetype off = 0;
    while (off + 8 <= b.size()) {
        const uint32_t type = U32(b, off), size = U32(b, off + 4);
        w.records.push_back({type, off});
        if (size < 8 || size % 4 != 0)
            break;
        off += size;
    }
    return w;
}

// Valid only for a text record. The string's offset counts from the start of the record, not of
// the file, and the length counts UTF-16 units, hence the step of two bytes.
std::string TextOf(const QByteArray& b, qsizetype rec) {
    const uint32_t n = U32(b, rec + 44), offString = U32(b, rec + 48);
    std::u16string s;
    for (uint32_t i = 0; i < n; ++i)
        s.push_back(static_cast<char16_t>(U16(b, rec + offString + 2 * i)));
    return QString::fromStdU16String(s).toStdString();
}

} // namespace

TEST(CurvePictures, SizesByRatioLayoutAndMode) {
    CQEL_VZIVDoc doc;
    MakeR(doc);
    FakeView view;
    view.doc = &doc;
    // Builds a new curve for each call, so no style carries over, while the document is shared: a
    // test type or painting flag set below holds for later calls until it is set back.
    auto size = [&](int slot, int ratio, int layout, int scale) {
        doc.m_nScale = scale;
        auto g = MakeCurve(view, slot);
        g->m_Style.m_PrintLengthWidthRatio = ratio;
        g->m_Style.m_PrintLayout = layout;
        return g->ReportPictureSize();
    };
    EXPECT_EQ(size(IDC_CURVE_QS, 1, 0, 1), QSize(600, 700));
    EXPECT_EQ(size(IDC_CURVE_QS, 0, 0, 1), QSize(400, 600));
    for (int slot : {1162, 1164, 1165, 1166, 1167}) {
        // The reduced size is 300 by 370, so only the width is exactly half of 600 by 700. Scale 1
        // gives the 300 width; scales 0 and 2 both widen it to 330.
        EXPECT_EQ(size(slot, 1, 1, 1), QSize(300, 370)) << slot;
        EXPECT_EQ(size(slot, 1, 1, 0), QSize(330, 370)) << slot;
        EXPECT_EQ(size(slot, 1, 1, 2), QSize(330, 370)) << slot;
    }
    EXPECT_EQ(size(IDC_CURVE_SLGQ, 1, 1, 1), QSize(600, 700));
    // The four-curve page draws its equivalent Q-s curve at the halved size of the three others.
    for (int slot : {IDC_CURVE_QS, IDC_CURVE_SLGQ, IDC_CURVE_SLGT, IDC_CURVE_EQUIVALENT})
        EXPECT_EQ(size(slot, 1, 3, 1), QSize(300, 370)) << slot;
    doc.m_InitSetDlg.m_nExpType = 10; // horizontal
    // The horizontal test keeps the proportions at a height of 1000, with the fraction dropped:
    // 1000 * 400 / 600 gives 666 and 1000 * 600 / 700 gives 857.
    EXPECT_EQ(size(IDC_CURVE_QS, 0, 0, 1), QSize(666, 1000));
    EXPECT_EQ(size(IDC_CURVE_QS, 1, 0, 1), QSize(857, 1000));
    EXPECT_EQ(size(IDC_CURVE_ST, 0, 0, 0), QSize(363, 520));
    doc.m_InitSetDlg.m_nExpType = 0;
    // Report painting overrides the reduction: the same slot, ratio and layout gave 300 by 370
    // above.
    doc.m_bReportPainting = 1;
    EXPECT_EQ(size(IDC_CURVE_QS, 1, 3, 1), QSize(600, 700));
    doc.m_bReportPainting = 0;

    // Command-line report mode halves by slot number.
    graphapp::GetHooks().interactive = [] { return false; };
    // The curves below are built without a view, so the document and the view reach them through
    // these hooks.
    graphapp::GetHooks().reportDoc = [&] { return &doc; };
    graphapp::GetHooks().reportView = [&]() -> CGraphViewLink* { return &view; };
    for (int n = 1; n <= 7; ++n) {
        CGraph g(0);
        g.SetGraphIndex(n);
        g.m_Style.m_PrintLengthWidthRatio = 1;
        g.m_Style.m_PrintLayout = 1;
        doc.m_nScale = 1;
        EXPECT_EQ(g.ReportPictureSize(), (n == 1 || n == 3) ? QSize(300, 370) : QSize(600, 700)) << n;
        g.m_Style.m_PrintLayout = 3; // the four-curve page, its equivalent curve (7) among them
        EXPECT_EQ(g.ReportPictureSize(), QSize(300, 370)) << n;
    }
    // The hooks hold references to the local document and view, so they must be cleared before the
    // test returns.
    graphapp::GetHooks() = {};
}

TEST(CurvePictures, BitmapFileLayout) {
    PictureFolder folder;
    CGraph g(IDC_CURVE_QS);
    g.m_bUserSave = 1;
    // The expected sizes fit rows rounded up to 8 bytes: 600 * 4 stays 2400, 857 * 4 = 3428
    // becomes 3432, and 10 one-byte pixels become 16. The indexed case also carries 256 colours of
    // 4 bytes, so its pixels start at 14 + 40 + 1024 = 1078.
    struct Case {
        int w, h;
        QImage::Format format;
        qsizetype fileSize;
        uint32_t offset;
        uint32_t imageSize;
    } cases[] = {
        {600, 700, QImage::Format_RGB32, 1680054, 54, 2400 * 700},
        {857, 1000, QImage::Format_RGB32, 54 + 3432 * 1000, 54, 3432 * 1000},
        {10, 3, QImage::Format_Indexed8, 14 + 1064 + 16 * 3, 1078, 16 * 3},
    };
    for (const Case& c : cases) {
        QImage image(c.w, c.h, c.format);
        if (c.format == QImage::Format_Indexed8) {
            QList<QRgb> table;
            for (int i = 0; i < 256; ++i)
                table << qRgb(i, 255 - i, 7);
            image.setColorTable(table);
            image.fill(3);
        } else {
            image.fill(QColor(10, 20, 30));
        }
        // Every case writes to the same path, so the exact size check also proves replacement: the
        // last file has 1126 bytes and follows one of more than 3 million.
        g.m_strSavePath = folder.dir.filePath("saved.bmp").toStdString();
        ASSERT_EQ(g.WriteBmp(image), 1);
        const QByteArray b = ReadAll(g.m_strSavePath);
        ASSERT_EQ(b.size(), c.fileSize) << c.w;
        EXPECT_EQ(b.left(2), QByteArray("BM"));
        EXPECT_EQ(U32(b, 2), static_cast<uint32_t>(c.fileSize));
        EXPECT_EQ(U32(b, 10), c.offset);
        EXPECT_EQ(U32(b, 14), 40u);
        EXPECT_EQ(I32(b, 18), c.w);
        // A positive height means that the rows are stored bottom row first.
        EXPECT_EQ(I32(b, 22), c.h);
        EXPECT_EQ(U16(b, 26), 1);
        EXPECT_EQ(U32(b, 34), c.imageSize);
        // Pixels per metre: 96 per inch / 0.0254 = 3779.5, rounded up.
        EXPECT_EQ(U32(b, 38), 3780u);
        EXPECT_EQ(U32(b, 42), 3780u);
        if (c.format == QImage::Format_RGB32) {
            EXPECT_EQ(U16(b, 28), 32);
            // First pixel of the bottom row: blue, green, red, 0.
            EXPECT_EQ(static_cast<uint8_t>(b[54]), 30);
            EXPECT_EQ(static_cast<uint8_t>(b[55]), 20);
            EXPECT_EQ(static_cast<uint8_t>(b[56]), 10);
            EXPECT_EQ(static_cast<uint8_t>(b[57]), 0);
        } else {
            EXPECT_EQ(U16(b, 28), 8);
            // The colour table starts at byte 54 with blue, green, red and a zero byte per entry,
            // so the red of entry 3 is at 54 + 12 + 2 = 68. The table was filled with red equal to
            // the index.
            EXPECT_EQ(static_cast<uint8_t>(b[54 + 4 * 3 + 2]), 3); // red of entry 3
        }
        if (c.w == 857) {
            // The rows themselves are packed at 3428 bytes, and the 4 spare bytes of each of the
            // 1000 rows gather as 4000 zeros at the end of the file. The byte tested next is the
            // blue of the last real pixel, which shows that the zeros begin no earlier.
            const QByteArray tail = b.right(4000);
            EXPECT_EQ(tail.count('\0'), 4000);
            EXPECT_NE(static_cast<uint8_t>(b[b.size() - 4001 - 3]), 0);
        }
    }
    // No folder can be created under /proc, so the write has to fail and report 0.
    g.m_strSavePath = "/proc/no-such-folder/x.bmp";
    EXPECT_EQ(g.WriteBmp(QImage(4, 4, QImage::Format_RGB32)), 0);
}

TEST(CurvePictures, MetafileOfRecordR) {
    PictureFolder folder;
    CQEL_VZIVDoc doc;
    MakeR(doc);
    FakeView view;
    view.doc = &doc;
    auto g = MakeCurve(view, IDC_CURVE_QS);
    g->m_nDirection = 0;
    g->m_Style.m_bmp_emf = 1;
    g->m_Style.m_PrintLayout = 0;
    g->m_Style.m_PrintLengthWidthRatio = 1;
    g->SetData(&doc.m_TestData);
    // Must be set before the paint call, which then produces the picture file; the style's format
    // field selects metafile or bitmap.
    g->m_bReportPicture = true;
    g->OnPaint();
    g->m_bReportPicture = false;
    const std::string path = g->ReportPicturePath(true);
    EXPECT_NE(path.find("pic/bitmap1.emf"), std::string::npos);
    const QByteArray b = ReadAll(path);
    ASSERT_GT(b.size(), 100);
    EXPECT_EQ(U32(b, 0), 1u); // header
    EXPECT_EQ(I32(b, 8), 0);
    // The bounds are inclusive, so a width of 600 ends at 599.
    EXPECT_EQ(I32(b, 16), 599);
    EXPECT_EQ(I32(b, 20), 699);
    EXPECT_EQ(I32(b, 24), 0);
    // The frame is in hundredths of a millimetre, cut to whole millimetres: with the 1920 pixels
    // over 508 mm checked below, 600 pixels are 158.75 mm, giving 15800, and 700 pixels are 185.2
    // mm, giving 18500.
    EXPECT_EQ(I32(b, 32), 15800);
    EXPECT_EQ(I32(b, 36), 18500);
    EXPECT_EQ(U32(b, 40), 0x464D4520u);
    EXPECT_EQ(U32(b, 44), 0x10000u);
    EXPECT_EQ(U32(b, 48), static_cast<uint32_t>(b.size()));
    const Walked w = WalkEmf(b);
    // The header's count includes the header itself and the end record, as the walk does.
    EXPECT_EQ(U32(b, 52), static_cast<uint32_t>(w.records.size()));
    ASSERT_FALSE(w.records.empty());
    EXPECT_EQ(w.records.back().first, 14u); // end of file
    // The last record must end exactly at the file's end, so no stray bytes follow it.
    EXPECT_EQ(U32(b, w.records.back().second + 4) + w.records.back().second, static_cast<uint32_t>(b.size()));
    // Description "AppName\0Image Description\0\0".
    const uint32_t nDesc = U32(b, 60), offDesc = U32(b, 64);
    // 7 + 1 + 17 + 2 characters, counting the zeros. The expected string below needs its explicit
    // length, since it would otherwise end at the first zero.
    EXPECT_EQ(nDesc, 27u);
    std::u16string desc;
    for (uint32_t i = 0; i < nDesc; ++i)
        desc.push_back(static_cast<char16_t>(U16(b, offDesc + 2 * i)));
    EXPECT_EQ(desc, std::u16string(u"AppName\0Image Description\0\0", 27));
    EXPECT_EQ(I32(b, 72), 1920);
    EXPECT_EQ(I32(b, 80), 508);

    bool bBackground = false, bTitle = false;
    // Remembers the colour of the brush created last, starting from a value that is not white, so
    // a full-size rectangle counts as background only after a white brush was created.
    uint32_t brushColour = 0xFFFFFFFF;
    for (auto [type, off] : w.records) {
        if (type == 39)
            brushColour = U32(b, off + 16);
        if (type == 43 && brushColour == 0xFFFFFF && I32(b, off + 8) == 0 && I32(b, off + 12) == 0 &&
            I32(b, off + 16) == 600 && I32(b, off + 20) == 700)
            bBackground = true;
        if (type == 84 && TextOf(b, off) == "Q-s曲线") {
            const int y = I32(b, off + 40);
            // The text's reference point must lie in the top 5 percent of the 700 units. Each
            // matching text overwrites the result, so the last one decides.
            bTitle = y > 0 && y < 35;
        }
    }
    EXPECT_TRUE(bBackground);
    EXPECT_TRUE(bTitle);

    // The file a word processor reads: a converted picture shows the title in the top band.
    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (soffice.isEmpty() || !QFile::exists("/usr/lib/libreoffice/program/libsdlo.so"))
        GTEST_SKIP() << "no LibreOffice Draw to convert the metafile";
    QProcess p;
    // A profile inside the test's folder keeps the conversion apart from the user's own office
    // settings and from a running instance.
    p.start(soffice,
            {"-env:UserInstallation=file://" + folder.dir.filePath("lo"), "--headless", "--norestore",
             "--convert-to", "png", "--outdir", folder.dir.path(), QString::fromStdString(path)});
    ASSERT_TRUE(p.waitForFinished(240000)); // a first start on a busy machine takes a minute
    const QImage png = QImage(folder.dir.filePath("bitmap1.png")).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(png.isNull());
    // The converter centres the picture on a page; the topmost drawing is the title, whose dark
    // pixels fill the first rows of the drawing.
    int top = -1;
    // Transparent pixels are skipped, because their colour values could otherwise pass as dark.
    for (int y = 0; y < png.height() && top < 0; ++y)
        for (int x = 0; x < png.width(); ++x)
            if (qAlpha(png.pixel(x, y)) > 0 && qGray(png.pixel(x, y)) < 100) {
                top = y;
                break;
            }
    ASSERT_GE(top, 0);
    int dark = 0;
    for (int y = top; y < top + 25 && y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x)
            dark += qAlpha(png.pixel(x, y)) > 0 && qGray(png.pixel(x, y)) < 100;
    EXPECT_GT(dark, 20);
}

// The document is never filled with a record, yet painting must still produce a file in both
// formats.
TEST(CurvePictures, EmptyRecordGivesBackgroundOnlyPictures) {
    PictureFolder folder;
    CQEL_VZIVDoc doc;
    FakeView view;
    view.doc = &doc;
    for (int emf : {0, 1}) {
        auto g = MakeCurve(view, IDC_CURVE_QS);
        g->m_Style.m_bmp_emf = emf;
        g->m_Style.m_PrintLayout = 0;
        g->SetData(&doc.m_TestData);
        g->m_bReportPicture = true;
        g->OnPaint();
        const QByteArray b = ReadAll(g->ReportPicturePath(emf != 0));
        ASSERT_FALSE(b.isEmpty()) << emf;
        if (emf) {
            const Walked w = WalkEmf(b);
            for (auto [type, off] : w.records)
                EXPECT_NE(type, 84u); // no text
        } else {
            QImage image(QString::fromStdString(g->ReportPicturePath(false)));
            ASSERT_EQ(image.size(), QSize(600, 700));
            EXPECT_EQ(image.pixelColor(300, 350), QColor(255, 255, 255));
        }
    }
}

TEST(CurvePictures, RendererOutputAsMetafileAndBitmap) {
    PictureFolder folder;
    CQEL_VZIVDoc doc;
    MakeR(doc);
    FakeView view;
    view.doc = &doc;
    auto g = MakeCurve(view, IDC_CURVE_QS);
    g->m_nDirection = 0;
    g->m_Style.m_PrintLayout = 0;
    g->m_Style.m_PrintLengthWidthRatio = 1;
    g->m_Style.m_GridView = 0;
    g->SetData(&doc.m_TestData);
    // Repaints the one curve with only the format changed, so any difference between the two files
    // comes from the output path.
    auto paint = [&](int format) {
        g->m_Style.m_bmp_emf = format;
        g->m_bReportPicture = true;
        g->OnPaint();
        g->m_bReportPicture = false;
    };
    paint(1);
    const QByteArray b = ReadAll(g->ReportPicturePath(true));
    ASSERT_GT(b.size(), 100);
    const Walked w = WalkEmf(b);
    std::vector<QPoint> centres;
    std::vector<std::string> texts;
    std::vector<uint32_t> penColours;
    for (auto [type, off] : w.records) {
        // The record holds the marker's bounding box, and the middle of its edges is the centre:
        // left 10 and right 16 give x = 13.
        if (type == 42) // ellipse: one per point marker
            centres.push_back(
                QPoint((I32(b, off + 8) + I32(b, off + 16)) / 2, (I32(b, off + 12) + I32(b, off + 20)) / 2));
        if (type == 38)
            penColours.push_back(U32(b, off + 24));
        if (type == 84)
            texts.push_back(TextOf(b, off));
    }
    EXPECT_EQ(centres.size(), g->m_QsSeries.size());
    EXPECT_EQ(centres.size(), 6u);
    ASSERT_FALSE(penColours.empty());
    for (uint32_t c : penColours)
        EXPECT_EQ(c, 0u) << "every pen black";
    for (const char* t : {"100", "200", "300", "Q(kN)", "s(mm)"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
    // The bitmap of the same picture has its markers at the same centres.
    paint(0);
    const QImage bmp(QString::fromStdString(g->ReportPicturePath(false)));
    ASSERT_FALSE(bmp.isNull());
    // Works without any conversion because metafile coordinates and bitmap pixels share one scale;
    // a dark pixel at each centre means the marker was drawn there.
    for (const QPoint& p : centres)
        EXPECT_LT(qGray(bmp.pixel(p)), 100) << p.x() << "," << p.y();
}

// An existing metafile: the interactive program asks before replacing it (a "no" keeps it and
// records nothing); the command-line report mode never asks and replaces it.
TEST(CurvePictures, ExistingMetafileIsReplacedWithoutAQuestionInCommandLineMode) {
    struct Case {
        bool interactive, answer;
        int asked;
        bool replaced;
    } cases[] = {{true, true, 1, true}, {true, false, 1, false}, {false, false, 0, true}};
    for (const Case& c : cases) {
        PictureFolder folder;
        const std::string file = folder.dir.filePath("bitmap1.emf").toStdString();
        {
            // The inner block closes the file, so the old content is on disk before the recorder
            // looks at it.
            QFile f(QString::fromStdString(file));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("old");
        }
        int asked = 0;
        // Counts the question first and then returns the case's answer, so a call is noticed even
        // when the answer is no.
        CEmfRecorder::AskReplace() = [&](const std::string&) { return ++asked, c.answer; };
        graphapp::GetHooks().interactive = [&] { return c.interactive; };
        {
            CEmfRecorder rec;
            // A null device means that the user refused. Closing the recorder afterwards must be
            // harmless in that case too, and the old bytes must survive it.
            QPaintDevice* dev = rec.CreateEmf(file, 60, 70, 0, 1);
            EXPECT_EQ(dev != nullptr, c.replaced) << c.interactive << c.answer;
            rec.CloseEmf();
        }
        // The callback refers to this round's counter, so it is removed before the counter goes
        // out of scope.
        CEmfRecorder::AskReplace() = {};
        EXPECT_EQ(asked, c.asked) << c.interactive << c.answer;
        const QByteArray b = ReadAll(file);
        if (c.replaced) {
            ASSERT_GE(b.size(), 8);
            EXPECT_EQ(U32(b, 0), 1u) << "EMR_HEADER first";
        } else {
            EXPECT_EQ(b, QByteArray("old"));
        }
    }
}
