// The texts of the core library's values that the media-type mapping needs:
// display strings and keywords. The ticket library does not link the core
// library; a host that has it loaded installs a source backed by its value
// identifiers.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>

/// Texts by value number of the value vocabulary.
class QDTICKET_API IValueTextSource
{
public:
    virtual ~IValueTextSource() = default;

    /// The value's display string (its name unless changed).
    virtual CVString GetDisplayString(std::int32_t iValue) = 0;
    /// The value's keyword text.
    virtual CVString GetAsCpssString(std::int32_t iValue) = 0;

    /// The installed source; null when none is (texts are then empty).
    static IValueTextSource* Get();
    /// Installs `poSource` (not owned; null removes it).
    static void Set(IValueTextSource* poSource);
};
