#include "tiered/base/base.h"
#include "tiered/top/top.h"
