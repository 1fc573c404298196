// AttributeValueFactory: a new, empty value of a given kind.
#pragma once

#include "datamodel/attributes/attributevalue.h"
#include "platform/exports.h"

#include <memory>

/// Stateless. The scalar kinds come unspecified with a zero or empty payload
/// (an option holds the unset value 5001, a date-time the current time, a
/// resolution 0x0 dots per inch, a page size 0 by 0 inches); the two list
/// kinds come specified and empty.
class QDENGINE_API AttributeValueFactory final
{
public:
    AttributeValueFactory() = delete;

    /// The caller owns the value. `ExceptionUnhandledSyntax` for kind 1 or a
    /// number outside 2 to 14.
    static std::unique_ptr<AttributeValue> CreateAttributeValue(AttributeValueEnum eKind);
};
