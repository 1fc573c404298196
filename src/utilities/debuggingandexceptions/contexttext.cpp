// Printed forms shared by the two execution-context families.
#include "platform/threads/currentthread.h"
#include "utilities/debuggingandexceptions/contexttext_internal.h"
#include "utilities/utilitiesdll/velkorutilities.h"

namespace contexttext
{

// Builds the text pieces from which both context families print: a location, one context, the
// stack header and the indent. A location made here is normally passed on to `DumpDisplayString`,
// and `MultiLine` puts the header and the indented entries together. The functions keep no state.
CVString SingleLineLocation(const CVString& sFile, const CVString& sFunction, std::uint32_t uiLine)
{
    // `Find` gives an index, so 0 is a hit too: "::Run" counts as qualified and prints without its
    // file.
    if (sFunction.Find(u"::") >= 0)
        return VelkorUtilities::SafeFormatString(u"%s line %ld", sFunction, uiLine);
    return VelkorUtilities::SafeFormatString(u"%s, %s line %ld", sFile, sFunction, uiLine);
}

CVString DumpDisplayString(const CVString& sName, const CVString& sMessage, bool fIncludeMessage,
                           bool fLocationEmbeddedInMsg, const CVString& sLocation)
{
    // An empty message is treated like one not asked for, so no dangling ": " is printed after the
    // name.
    const bool fShowMessage = fIncludeMessage && !sMessage.IsEmpty();
    if (fLocationEmbeddedInMsg)
    {
        if (fShowMessage)
            return VelkorUtilities::SafeFormatString(u"%s: %s", sName, sMessage);
        return VelkorUtilities::SafeFormatString(u"%s", sName);
    }
    if (fShowMessage)
        return VelkorUtilities::SafeFormatString(u"%s: %s (%s)", sName, sMessage, sLocation);
    return VelkorUtilities::SafeFormatString(u"%s (%s)", sName, sLocation);
}

// The format must take the thread id first and the depth second, with conversions that fit an
// unsigned and a signed 32-bit value.
CVString StackHeader(const char16_t* pszHeaderFormat, std::size_t nDepth)
{
    return VelkorUtilities::SafeFormatString(
        pszHeaderFormat, static_cast<std::uint32_t>(platform::GetCurrentThreadId()),
        static_cast<std::int32_t>(nDepth));
}

CVString Indent(std::size_t nLevel)
{
    // Adding 1 keeps the bottom entry off the margin: level 0 gives 2 spaces and level 3 gives 8.
    return CVString(u' ', static_cast<int>(2 * (nLevel + 1)));
}

}  // namespace contexttext
