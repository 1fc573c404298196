#include "low/low.h"

#include "low/low_internal.h"
#include "low/low_testsupport.h"
