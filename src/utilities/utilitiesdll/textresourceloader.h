// The product texts by string id, from the language library registered for
// the calling thread. Only the lookup that the exception family and the user
// messages need is here: no language library is loaded yet, so every thread
// answers the empty text until a library is registered for it.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <functional>

/// Loads product texts. All members are static; each thread has its own
/// registered text source. Lookups take the lock "TextResourceLoaderResource".
/// Nothing here throws except the standard out-of-memory exception.
class QDSUPPORT_API TextResourceLoader
{
public:
    TextResourceLoader() = delete;

    /// The text of string resource `uiId` from the calling thread's language
    /// library; empty when the thread has none or the library has no such text.
    static CVString LoadStringW(std::uint64_t uiId);

    /// Gives the calling thread the English language library unless it has
    /// one; true when it has one afterwards. The language libraries are not
    /// installed with this build, so a thread without a registered source
    /// stays without one and the answer is false.
    static bool InitializeEnglishFromCurrentModulePath();

    /// True when the calling thread's user-interface language is written right
    /// to left; English, the only language so far, is not.
    static bool IsRightToLeftLanguage();

    /// The texts of one language library: the text of an id, empty for none.
    using TextSource = std::function<CVString(std::uint64_t uiId)>;

    /// Registers `fnSource` as the calling thread's language library (an empty
    /// function removes it). The stand-in through which tests, and later the
    /// loader of the language libraries, supply texts.
    static void SetTextSourceForThisThread(TextSource fnSource);
};
