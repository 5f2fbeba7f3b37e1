// The interface language as a user meets it: tests recorded in one language opened in the other.
#include "journey.h"

#include "document/qel_vzivdoc.h"
#include "graph/graph.h"
#include "platform/core/text.h"
#include "shell/langfile.h"
#include "shell/qel_vzivapp.h"

#include <QComboBox>
#include <QFile>

namespace {

class LanguageJourney : public Journey {
protected:
    // A test exported as plain text: the text fixture with its type line and its channel line
    // replaced (both in the Chinese code page).
    QString TextTest(const QString& name, const char* typeLine, const char* channelLine) {
        QFile in(Fixture("text/text_sample.qel"));
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        QList<QByteArray> lines = in.readAll().split('\n');
        lines[11] = QByteArray::fromStdString(platform::text::Utf8ToGbk(channelLine)) + '\r';
        lines[12] = QByteArray::fromStdString(platform::text::Utf8ToGbk(typeLine)) + '\r';
        const QString path = Copy("text/text_sample.qel", name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(lines.join('\n'));
        return path;
    }
};

} // namespace

// A test whose type was recorded by its name in one interface language, opened in the other: the
// test-information dialog shows its type, and confirming the dialog unchanged leaves the test the
// type it is, with its curves, rather than turning it into the first type of the list.
TEST_F(LanguageJourney, TestTypeRecordedInTheOtherLanguageIsKept) {
    const struct {
        bool english;          // the interface the test is opened in
        const char* typeLine;
        const char* channels;
        int type;      // position in the catalogue
        int direction; // of the curves: 0 settlement, 1 uplift, 2 both ways
    } cases[] = {
        {true, "单桩竖向抗拔 0.12", "传感器通道 3T3T3F", 1, 1},
        {true, "锚杆抗拔 0.12", "传感器通道 3T3T3F", 2, 1},
        {true, "自平衡 0.12", "传感器通道 2T3T3F", 3, 2},
        {false, "Self-balancing 0.12", "Channels 2T3T3F", 3, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typeLine);
        if (c.english)
            UseEnglish();
        ASSERT_TRUE(Start({TextTest("recorded.qel", c.typeLine, c.channels)}));
        ASSERT_EQ(theApp.m_nLanguage, c.english ? 1 : 0);
        CQEL_VZIVDoc* doc = ActiveDoc();
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(doc->m_InitSetDlg.m_nExpType, c.type);
        ASSERT_TRUE(ShownCurve());
        ASSERT_EQ(ShownCurve()->m_nDirection, c.direction);
        const std::string tabs = CurveTabs().join('|').toStdString();

        QString shown;
        ui.Dialog([&](CDialog& dlg) {
            auto* types = qobject_cast<QComboBox*>(dlg.GetDlgItem(1005)->widget());
            ASSERT_TRUE(types);
            shown = types->currentText();
            dlg.GetDlgItem(IDOK)->Click();
        });
        ASSERT_TRUE(Command(cmd::ID_INITIAL_SETTINGS));
        EXPECT_EQ(shown.toStdString(), doc->m_ExpTypeNames.at(c.type));
        EXPECT_EQ(doc->m_InitSetDlg.m_nExpType, c.type);
        EXPECT_EQ(doc->m_InitSetDlg.m_strComboExpType, doc->m_ExpTypeNames.at(c.type));
        EXPECT_EQ(CurveTabs().join('|').toStdString(), tabs);
        EXPECT_EQ(ShownCurve()->m_nDirection, c.direction);
        EXPECT_FALSE(IsEnabled(cmd::ID_EDIT_UNDO)) << "the unchanged dialog left a change to undo";
        TearDown();
        SetUp();
    }
}
