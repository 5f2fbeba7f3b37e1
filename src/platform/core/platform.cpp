#include "platform/core/platform.h"
