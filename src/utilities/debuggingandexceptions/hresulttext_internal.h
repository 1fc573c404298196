// The system's message texts of the HRESULTs that the libraries meet, as the
// descriptions of COM exceptions quote them.
#pragma once

#include "platform/wintypes.h"

/// The message text of `hr` with the line break the system ends it with, or
/// null when the system has none.
const char16_t* GetHresultMessageText(HRESULT hr);
