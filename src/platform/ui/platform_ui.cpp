#include "platform/ui/platform_ui.h"
