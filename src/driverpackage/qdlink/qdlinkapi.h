// Export macro of the device network library: the classes that the driver's
// libraries call are marked with it; everything else stays hidden.
#pragma once

#include "platform/exports.h"

#define QDLINK_API QD_EXPORT
