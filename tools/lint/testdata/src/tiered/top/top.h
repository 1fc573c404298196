#pragma once
#include "tiered/mid/mid.h"
