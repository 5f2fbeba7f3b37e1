// The head files are replaced whole: a writer killed at any moment leaves the old file or the
// new one, and the next write leaves nothing of the killed ones beside it.
#include "killwriters.h"
#include "print/base/headfile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

TEST(HeadFiles, KilledWritesLeaveAWholeFileAndNothingBehind) {
    QTemporaryDir dir, work;
    TableHead_Struct heads[2];
    for (int i = 0; i < 2; ++i)
        for (int m = 0; m < 400; ++m) {
            Data_SelDef_Head mode;
            mode.m_strName = (i == 0 ? "甲" : "乙") + std::to_string(m);
            mode.m_Keys = {"工程名称", "检测开始时间", "桩号"};
            mode.m_Values = {"某工程" + std::to_string(m), "2023-03-01 08:05:09", "P" + std::to_string(m)};
            mode.m_Layout[0][0] = mode.m_Layout[0][1] = mode.m_Layout[0][2] = 1;
            mode.m_Layout[0][3] = 3;
            heads[i].m_Modes.push_back(mode);
        }
    const QString name = QStringLiteral("QEL_VZIV_ZBHead.dat");
    killwriters::ExpectKilledWritesLeaveNothingBehind(
        dir.path(), name, 0640,
        [&](int round) { return headfile::WriteHeadModes(dir.filePath(name).toStdString(), heads[round % 2]); },
        [&](const std::string& bytes) {
            const std::string copy = work.filePath("read.dat").toStdString();
            std::ofstream(copy, std::ios::binary | std::ios::trunc) << bytes;
            TableHead_Struct back;
            if (!headfile::ReadHeadModes(copy, back) || back.m_Modes.size() != 400)
                return false;
            const std::string& first = back.m_Modes.front().m_strName;
            return (first == "甲0" || first == "乙0") &&
                   back.m_Modes.back().m_strName.substr(0, first.size() - 1) == first.substr(0, first.size() - 1);
        });
}
