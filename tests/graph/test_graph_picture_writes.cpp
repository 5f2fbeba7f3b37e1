// The picture files (the user's bitmap, the report's PNG and metafile) are replaced whole: a writer killed at
// any moment leaves the old picture or the new one, and the next write leaves nothing of the
// killed ones beside it, with the picture's permissions kept.
#include "graph_fixture.h"
#include "killwriters.h"

#include <QColor>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

TEST(CurvePictureWrites, KilledBitmapAndPngWritesLeaveAWholePictureAndNothingBehind) {
    const FixedScreen screen;
    {
        QTemporaryDir dir;
        CGraph g(IDC_CURVE_QS);
        g.m_bUserSave = 1;
        g.m_strSavePath = dir.filePath("saved.bmp").toStdString();
        QImage images[2] = {QImage(857, 1000, QImage::Format_RGB32), QImage(857, 1000, QImage::Format_RGB32)};
        images[0].fill(QColor(10, 20, 30));
        images[1].fill(QColor(200, 100, 0));
        std::string bytes[2];
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(g.WriteBmp(images[i]), 1);
            bytes[i] = killwriters::ReadFile(g.m_strSavePath);
        }
        killwriters::ExpectKilledWritesLeaveNothingBehind(
            dir.path(), "saved.bmp", 0640, [&](int round) { return g.WriteBmp(images[round % 2]) == 1; },
            [&](const std::string& now) { return now == bytes[0] || now == bytes[1]; });
    }
    for (const bool emf : {false, true}) {
        QTemporaryDir dir;
        CGraph g(IDC_CURVE_QS);
        const QString name = emf ? "curve.emf" : "curve.png";
        const std::string path = dir.filePath(name).toStdString();
        ASSERT_TRUE(g.SaveReportPicture(path, emf));
        const std::string picture = killwriters::ReadFile(path);
        if (emf)
            ASSERT_EQ(picture.substr(40, 4), std::string(" EMF"));
        else
            ASSERT_TRUE(QImage::fromData(QByteArray::fromStdString(picture), "PNG").width() > 0);
        killwriters::ExpectKilledWritesLeaveNothingBehind(
            dir.path(), name, 0600, [&](int) { return g.SaveReportPicture(path, emf); },
            [&](const std::string& now) { return now == picture; });
    }
}

// A picture that cannot be written leaves the old one as it was, and says so.
TEST(CurvePictureWrites, AFailedReportPictureKeepsTheOldOne) {
    const FixedScreen screen;
    for (const bool emf : {false, true}) {
        QTemporaryDir dir;
        CGraph g(IDC_CURVE_QS);
        const std::string path = dir.filePath(emf ? "curve.emf" : "curve.png").toStdString();
        {
            std::ofstream(path, std::ios::binary) << "old picture";
        }
        platform::files::SetCommitFailpoint([](const std::string&) { return false; });
        EXPECT_FALSE(g.SaveReportPicture(path, emf)) << emf;
        platform::files::SetCommitFailpoint({});
        EXPECT_EQ(killwriters::ReadFile(path), "old picture") << emf;
        EXPECT_EQ(killwriters::FolderEntries(dir.path()).size(), 1) << emf;
    }
}
