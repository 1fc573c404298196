#include "high/high.h"

#include "low/low_testsupport.h"
#include "low/testing/fake.h"
#include "support/toolrunner.h"
