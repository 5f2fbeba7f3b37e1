/*
 * Gets a new default printer from the platform's print support, owned by the caller, or null
 * without that support.
 */
#include "record/commonfunc.h"

#include "platform/ui/printsupport.h"

#include <QPrinter>

std::unique_ptr<QPrinter> CCommonFunc::GetPrinterDC() {
    const platform::printsupport::Functions* support = platform::printsupport::Load();
    return std::unique_ptr<QPrinter>(support ? support->newDefaultPrinter() : nullptr);
}
