// AttributeBytesIdFactory: makes the default identifier of each type.
#pragma once

#include "utilities/attributebytes/attributebytesid.h"

/// Makes identifiers by type; no data, made where needed and discarded.
class QDSUPPORT_API AttributeBytesIdFactory final
{
public:
    /// A new default identifier of the class of `eType` (2 to 9), owned by the
    /// caller. Any other number throws `ExceptionUnhandledSyntax`.
    AttributeBytesId* CreateAttributeBytesId(AttributeBytesId::AttributeBytesIdEnum eType) const;
};
