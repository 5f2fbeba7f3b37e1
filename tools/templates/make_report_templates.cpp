// Writes the two report templates into the folder given as the argument.
#include "report/reporttemplate.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_report_templates <folder>\n");
        return 2;
    }
    std::string dir = argv[1];
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    for (bool english : {false, true})
        if (!WriteReportTemplate(dir + ReportTemplateName(english), english)) {
            std::fprintf(stderr, "cannot write %s\n", ReportTemplateName(english).c_str());
            return 1;
        }
    return 0;
}
