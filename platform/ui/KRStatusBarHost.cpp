#include "platform/ui/KRStatusBarHost.h"
