// The system's message table: the texts that the system gives for its error
// codes and for the HRESULTs of its own facilities.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

#include <string>

namespace platform
{

/// Sets `sText` to the system's message text of `dwCode`, ending with the
/// line break ("\r\n") the system ends each of them with, and answers true.
/// `dwCode` is a system error code or an HRESULT; an HRESULT of the Win32
/// facility answers the text of the error code it carries. Answers false and
/// empties `sText` when the table has no text for the code.
QDPLATFORM_API bool GetSystemMessageText(DWORD dwCode, std::u16string& sText);

}  // namespace platform
