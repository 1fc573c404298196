#include "low/low.h"
#include "low/low_internal.h"
