// The fixed table of debug-message category names and the conversions between
// names and category sets.
#pragma once

#include "platform/exports.h"
#include "utilities/debuggingandexceptions/debugmessagecategories.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstddef>
#include <cstdint>

/// Static conversions over the table of 62 category names (bit 0 "errors" to
/// bit 61 "constraintexecutioncontext"; bits 62 and 63 have no name) and "all"
/// for every bit. Names are lower case and matched exactly. The maps behind it
/// are built once, on first use, under the debug-message facility lock
/// (DebugMessageManager::GetCriticalResourceRef), and only read afterwards, so
/// the functions are safe from any thread.
class QDSUPPORT_API DebugMessageCategoryHelper final
{
public:
    DebugMessageCategoryHelper() = delete;

    /// The name whose mask equals uiMask exactly ("all" for every bit); the
    /// empty string for any other value (a combination, 0, bit 62 or 63).
    static const CVString& GetCategoryString(std::uint64_t uiMask);

    /// The mask of the name, 0 for a name not in the table (no trimming, no
    /// case folding).
    static std::uint64_t GetCategoryFromString(const CVString& sName);

    /// Appends to the text in pszBuffer (cchBuffer units, terminator included)
    /// "[", then " " and the name of every category in the set, in ascending
    /// name order ("all" never), then " ] ". Each piece is appended as far as it
    /// fits and the text is always terminated: a full buffer ends cut off.
    static void AddCategoryStringsToBuffer(const DebugMessageCategories& oCategories,
                                           char16_t* pszBuffer, std::size_t cchBuffer);

private:
    static void EnsureMappingsAreInitialized();
    static void InitializeCategoryMappings();
};
