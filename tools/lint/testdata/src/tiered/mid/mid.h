#pragma once
#include "tiered/base/base.h"
