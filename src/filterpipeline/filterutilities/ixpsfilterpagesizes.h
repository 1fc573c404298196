// The page-size dictionary of the core library as the filters' page helpers
// ask it: the page sizes filed for a size, with their Print Schema names.
// The core library's dictionary answers through this; until one is
// installed no size is filed.
#pragma once

#include "datamodel/attributes/datamodelids.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <vector>

/// One page size of the dictionary.
struct XpsFilterPageSizeEntry
{
    std::int32_t iValue = DataModelIds::VAL_UNSPECIFIED;  ///< the page size's value id
    CVString sMsOptionName;                               ///< the Print Schema option name
    bool bPredefinedMsOptionName = false;                 ///< a public Print Schema keyword
};

class QDTICKET_API IXpsFilterPageSizes
{
public:
    virtual ~IXpsFilterPageSizes() = default;

    /// The entries of that size (micrometres), in the dictionary's order.
    virtual std::vector<XpsFilterPageSizeEntry> GetPageSizeEntryRefs(std::int32_t iWidth,
                                                                     std::int32_t iHeight) = 0;

    /// The installed dictionary; null when none is.
    static IXpsFilterPageSizes* Get();
    /// Installs `poSizes` (not owned; null removes it).
    static void Set(IXpsFilterPageSizes* poSizes);
};
