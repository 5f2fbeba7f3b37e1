// The report templates, made with the document model.
#include "report/reporttemplate.h"

#include "platform/office/docxdocument.h"

// Names the report template and builds it from top to bottom in a document held in memory, which
// reaches the disk only in the final save. Font and alignment are set ahead of the text they are
// meant for, so the order of the calls matters.
std::string ReportTemplateName(bool english) {
    return english ? "Vertical static load formwork.docx" : "竖向静载模板.docx";
}

bool WriteReportTemplate(const std::string& path, bool english) {
    docx::Document d;
    if (!d.Create(""))
        return false;
    const char* font = english ? "Arial" : "宋体";
    d.Font().font = font;
    d.Font().size = 26;
    d.Font().bold = true;
    d.SetAlignment(1);
    d.TypeText(english ? "Static Load Test Report" : "静载试验报告");
    d.TypeParagraph();
    d.TypeParagraph();
    struct Line {
        const char* zh;
        const char* en;
        const char* bookmark;
    };
    // Only the labels differ by language; both templates carry the same bookmark names.
    static const Line lines[] = {
        {"试验类型：", "Test type: ", "TestType1"},
        {"工程名称：", "Project: ", "ProjectName1"},
        {"桩    号：", "Pile No.: ", "Stakeno1"},
        {"试验日期：", "Test date: ", "TestTime1"},
        {"设计承载力：", "Bearing capacity: ", "MaxPower1"},
        {"桩    长(m)：", "Pile length (m): ", "StakeLength1"},
        {"桩    径(mm)：", "Pile diameter (mm): ", "StakeDimeter1"},
        {"承压板面积(m²)：", "Plate area (m²): ", "BoardArea1"},
        {"千斤顶编号：", "Jack No.: ", "Jackno1"},
        {"检测单位：", "Testing company: ", "CorpName1"},
    };
    d.Font().size = 14;
    d.SetAlignment(0);
    for (const Line& l : lines) {
        // Needed on every pass, as the line before left bold off.
        d.Font().bold = true;
        d.TypeText(english ? l.en : l.zh);
        d.Font().bold = false;
        // Set before the paragraph ends, so that Stakeno1 stands on the same line, right after
        // "Pile No.: ".
        d.AddBookmark(l.bookmark);
        d.TypeParagraph();
    }
    d.Font().size = 10.5;
    d.InsertPageBreak();
    return d.SaveAs(path);
}
