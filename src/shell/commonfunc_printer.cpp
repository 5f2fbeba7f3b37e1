#include "record/commonfunc.h"

#include <QPrinter>
#include <QPrinterInfo>

std::unique_ptr<QPrinter> CCommonFunc::GetPrinterDC() {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    if (!printer->isValid())
        return nullptr;
    printer->setPrintRange(QPrinter::AllPages);
    printer->setCollateCopies(true);
    return printer;
}
