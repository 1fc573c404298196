#include "tiered/side/side.h"
