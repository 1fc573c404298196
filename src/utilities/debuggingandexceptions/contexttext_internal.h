// The printed forms that the execution contexts and the constraint execution
// contexts share: the one-line location, one context as text and the whole
// stack as indented lines.
#pragma once

#include "utilities/utilitiesdll/cvstring.h"

#include <cstddef>
#include <cstdint>

namespace contexttext
{

/// "Function line 12" when the function holds "::", else "file, Function line 12".
CVString SingleLineLocation(const CVString& sFile, const CVString& sFunction, std::uint32_t uiLine);

/// "name: message (location)", "name (location)", or with the location
/// embedded in the message "name: message" and "name". The message shows when
/// asked for and not empty.
CVString DumpDisplayString(const CVString& sName, const CVString& sMessage, bool fIncludeMessage,
                           bool fLocationEmbeddedInMsg, const CVString& sLocation);

/// The header formatted with the calling thread's id and the depth.
CVString StackHeader(const char16_t* pszHeaderFormat, std::size_t nDepth);

/// The indent of the entry at `nLevel` (0 the bottom): two spaces a level, from two.
CVString Indent(std::size_t nLevel);

/// Whole stack: the header, then each entry's dump text indented, bottom first.
template <typename Contexts>
CVString MultiLine(const char16_t* pszHeaderFormat, const Contexts& vpContexts,
                   bool fIncludeMessages)
{
    CVString sText = StackHeader(pszHeaderFormat, vpContexts.size());
    for (std::size_t i = 0; i < vpContexts.size(); ++i)
    {
        sText += Indent(i);
        sText += vpContexts[i]->GetDumpDisplayString(fIncludeMessages);
        sText += u"\r\n";
    }
    return sText;
}

}  // namespace contexttext
