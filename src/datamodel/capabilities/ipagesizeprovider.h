// IPageSizeProvider: where the capabilities manager takes the page size of a
// page-size option from.
#pragma once

#include "datamodel/pagesizes/pagesize.h"

class ValueId;

/// Implemented by the data model's media handling. Used on the thread of
/// the data model.
class IPageSizeProvider
{
public:
    virtual ~IPageSizeProvider() = default;
    /// The page size of the page-size option `oValue` (never 5001).
    virtual PageSize GetPageSize(const ValueId& oValue) = 0;
};
