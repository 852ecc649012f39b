// TLogAppender is header-only; this unit keeps its vtable in one place.
#include "LogAppender.h"
