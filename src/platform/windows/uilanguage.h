// The user's user-interface language, as a Windows language identifier (the
// primary language in the low 10 bits, the sub-language above them): English
// (United States), 0x0409, unless the environment variable QD_UI_LANGUAGE
// names another (decimal or "0x" hexadecimal) or a test sets one.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

namespace platform
{

/// The language of the calling process's user interface.
QDPLATFORM_API WORD GetUserDefaultUILanguage();

/// Makes GetUserDefaultUILanguage answer `wLanguage` in this process; 0
/// returns to the environment's choice.
QDPLATFORM_API void SetUserDefaultUILanguageForTesting(WORD wLanguage);

}  // namespace platform
