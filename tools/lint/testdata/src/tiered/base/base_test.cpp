#include "tiered/top/top.h"
