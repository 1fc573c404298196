#include "runner/runner.h"

#include "high/high.h"
#include "low/low.h"
#include "low/low_internal.h"
