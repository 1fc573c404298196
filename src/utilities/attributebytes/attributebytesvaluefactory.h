// AttributeBytesValueFactory: makes the default value of each type.
#pragma once

#include "utilities/attributebytes/attributebytesvalue.h"

/// Makes values by type; no data, made where needed and discarded.
class QDSUPPORT_API AttributeBytesValueFactory final
{
public:
    /// A new default value of the class of `eType` (2 to 12), specified, owned
    /// by the caller. Any other number throws `ExceptionUnhandledSyntax`.
    AttributeBytesValue* CreateAttributeBytesValue(
        AttributeBytesValue::AttributeBytesValueEnum eType) const;
};
