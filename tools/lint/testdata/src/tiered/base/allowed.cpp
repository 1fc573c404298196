#include "tiered/mid/mid.h"
