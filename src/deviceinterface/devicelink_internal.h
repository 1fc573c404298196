// The device readers' one binding to the network library ("qdlink.dll"),
// which qdengine loads by name on first use.
#pragma once

#include "platform/modules/delayload.h"

extern platform::DelayImportLibrary g_oDeviceLinkLibrary;
