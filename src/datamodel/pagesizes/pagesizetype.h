// The kinds of page sizes and the keywords by which conditions name them.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>

namespace DataModelIds
{

/// The kind of a page size. 25001 to 25008 describe entries; 25009 to 25012
/// are groups that conditions test for. Stored in constraint definitions by
/// keyword; never renumber.
enum PageSizeTypeEnum : std::int32_t
{
    PST_VELKOR_STANDARD = 25001,         ///< built-in sheet size
    PST_VELKOR_ENVELOPE = 25002,         ///< built-in envelope size
    PST_VELKOR_CUSTOM = 25003,           ///< user's named custom size
    PST_MS_STANDARD = 25004,             ///< standard Windows form
    PST_MS_CUSTOM = 25005,               ///< user-defined Windows form
    PST_PRIVATE = 25006,                 ///< the dictionary's own custom-size entry
    PST_TRANSIENT = 25007,               ///< a size that exists only for the current job
    PST_MS_DEVICE_CAPABILITIES = 25008,  ///< a size reported through device capabilities
    PST_ANY_CUSTOM = 25009,              ///< group: 25003, 25005, 25007
    PST_ANY_VELKOR_NAMED = 25010,        ///< group: 25001, 25002
    PST_ANY_VELKOR_OR_MS_NAMED = 25011,  ///< group: 25001, 25002, 25004
    PST_ANY_STANDARD_SIZE = 25012,       ///< group: 25001, 25004
};

}  // namespace DataModelIds

/// Questions about page-size kinds. Stateless; nothing throws.
class QDENGINE_API PageSizeType final
{
public:
    PageSizeType() = delete;

    /// The kind's keyword ("page-size-type-velkor-standard", ...), "UNKNOWN!"
    /// for any other number.
    static CVString GetDebugDisplayString(DataModelIds::PageSizeTypeEnum eType);
    /// Whether the kind is one of the custom kinds 25003, 25005 and 25007, into
    /// which the dictionary never merges another size.
    static bool IsCustomType(DataModelIds::PageSizeTypeEnum eType);
    /// Whether an entry of kind `eEntryType` is of `eTested`: the same single
    /// kind, or a member of the group `eTested`.
    static bool IsOfType(DataModelIds::PageSizeTypeEnum eEntryType,
                         DataModelIds::PageSizeTypeEnum eTested);
};
