#pragma once
// The report templates shipped with the program: "竖向静载模板.docx" (Chinese interface) and
// "Vertical static load formwork.docx" (English interface). A cover page of labels, each
// followed by a collapsed bookmark whose name holds the key of the value that goes there, and a
// final page break. Made with the document model at build time.
#include <string>

// The file name of the template for the interface language.
std::string ReportTemplateName(bool english);
// Writes the template into `path`; false when it cannot be written.
bool WriteReportTemplate(const std::string& path, bool english);
