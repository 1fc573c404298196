// The failures of dictionaries and their indexes, raised through one place so
// that every look-up names its index and operation the same way.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <string_view>

/// Throw helpers of the dictionary templates. Every exception carries an empty
/// message, the index's source file, and as function the index's template
/// instance name followed by the operation
/// ("DictionaryIndexWithUnique<DataModelIds::tagFeatureEnum,FeatureDictionaryEntry,...>::GetEntryRef").
class QDENGINE_API DictionaryErrors final
{
public:
    DictionaryErrors() = delete;

    /// Raises `ExceptionUnknownKeyRequest` after its "*Throwing*" trace.
    [[noreturn]] static void ThrowUnknownKey(const char16_t* pszFile, std::int32_t iLine,
                                             const CVString& sFunction);
    /// Raises `ExceptionDuplicateDictionaryIndexEntry` after its "*Throwing*" trace.
    [[noreturn]] static void ThrowDuplicateEntry(const char16_t* pszFile, std::int32_t iLine,
                                                 const CVString& sFunction);

    /// The readable name of a type out of a compiler's function signature
    /// text: what follows "T = " up to the next ';' or ']'.
    static CVString TypeNameFromSignature(std::string_view sSignature);
    /// The operating system's identifier of the calling thread.
    static std::uint32_t GetCurrentThreadId();
};

/// The readable name of `T` ("FeatureDictionaryEntry", "DataModelIds::tagFeatureEnum").
template <typename T>
CVString DictionaryTypeName()
{
    return DictionaryErrors::TypeNameFromSignature(__PRETTY_FUNCTION__);
}
