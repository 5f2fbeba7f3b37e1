// A record owned by the document tells a two-group test (self-balanced, horizontal) by the
// test-type name it parses from its information strings: the first word of string 13. Every
// two-group type name, in either interface language, must survive that parse.
#include "document/labelstrings.h"
#include "document/qel_vzivdoc.h"

#include <gtest/gtest.h>

TEST(RecordGroupsWithDocument, TwoGroupTypeNamesSurviveTheInformationString) {
    struct Case {
        const std::string* label;
        int language;
    } cases[] = {
        {&g_strExpSelfBalanced, labels::LANGUAGE_CHINESE},
        {&g_strExpSelfBalanced, labels::LANGUAGE_ENGLISH},
        {&g_strExpHorizontal, labels::LANGUAGE_CHINESE},
        {&g_strExpHorizontal, labels::LANGUAGE_ENGLISH},
    };
    for (const auto& c : cases) {
        labels::SetUiLanguageSource([&c] { return c.language; });
        CQEL_VZIVDoc doc; // takes the label texts of the interface language
        ASSERT_EQ(*c.label, labels::TextIn(c.label, c.language));
        const int directions[3] = {1, 1, 0};
        for (int ch = 0; ch < 16; ++ch) {
            doc.m_SensorSetDlg.m_bChannel[ch] = ch < 3 ? 1 : 0;
            doc.m_SensorSetDlg.m_nDirection[ch] = ch < 3 ? directions[ch] : 1;
        }
        CTestData& record = doc.m_TestData;
        record.m_strInfo[12] = *c.label + "     1.00"; // as the document writes string 13
        for (int ch = 0; ch < 16; ++ch)
            record.m_cChannelFlag[ch] = ch < 3 ? 'T' : 'F';
        record.ParseInfoStrings();
        int first = 0, second = 0;
        EXPECT_TRUE(record.CountChannelGroups(first, second)) << *c.label;
        EXPECT_EQ(first, 2) << *c.label;
        EXPECT_EQ(second, 1) << *c.label;
    }
    labels::SetUiLanguageSource({});
    labels::ResetToCreationTexts();
}
