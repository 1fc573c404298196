// The kinds of attribute values. Identifiers and dictionary entries name the
// kind of their setting's value with it; the value classes take it as their
// kind (`AttributeValue::AttributeValueEnum`).
#pragma once

#include <cstdint>

/// The kind of an attribute value. Stored in attribute-bytes lists and in the
/// vocabulary tables; never renumber.
enum AttributeValueEnum : std::int32_t
{
    AVTE_UNSPECIFIED = 1,
    AVTE_OPTION = 2,
    AVTE_INTEGER = 3,
    AVTE_DIMENSION = 4,
    AVTE_STRING = 5,
    AVTE_BOOLEAN = 6,
    AVTE_RANGEOFINTEGER = 7,
    AVTE_RANGEOFDIMENSION = 8,
    AVTE_PAGESIZE = 9,
    AVTE_RESOLUTION = 10,
    AVTE_LISTOFVALUES = 11,
    AVTE_LISTOFATTRIBUTES = 12,
    AVTE_BYTES = 13,
    AVTE_DATETIME = 14,
};
