// SimpleOID: one SNMP object of a request and its answer, as the device
// readers of the driver fill and read it.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>

/// Value types of a `SimpleOID`: the ASN.1 tags of SNMP. Sent on the wire;
/// never renumber.
enum SimpleOIDTypeEnum : DWORD
{
    SIMPLEOID_TYPE_NONE = 0x00,          ///< not answered yet
    SIMPLEOID_TYPE_INTEGER = 0x02,       ///< signed 32-bit integer
    SIMPLEOID_TYPE_OCTET_STRING = 0x04,  ///< bytes, one text unit per byte
    SIMPLEOID_TYPE_NULL = 0x05,
    SIMPLEOID_TYPE_OID = 0x06,        ///< text in dotted form
    SIMPLEOID_TYPE_IPADDRESS = 0x40,  ///< text "a.b.c.d"
    SIMPLEOID_TYPE_COUNTER32 = 0x41,
    SIMPLEOID_TYPE_GAUGE32 = 0x42,
    SIMPLEOID_TYPE_TIMETICKS = 0x43,
    SIMPLEOID_TYPE_OPAQUE = 0x44,
    SIMPLEOID_TYPE_COUNTER64 = 0x46,
    SIMPLEOID_TYPE_NO_SUCH_OBJECT = 0x80,    ///< the agent lacks the object
    SIMPLEOID_TYPE_NO_SUCH_INSTANCE = 0x81,  ///< the agent lacks the instance
    SIMPLEOID_TYPE_END_OF_MIB_VIEW = 0x82,   ///< nothing follows (get-next)
};

/// One object: its identifier in dotted form ("1.3.6.1.2.1.1.2.0", a leading
/// '.' allowed) and, once answered, its value.
///
/// An answer fills the fields by type: an integer sets `lIntValue`, its
/// decimal text and a length of 4; the unsigned kinds (counters, gauges,
/// time ticks) set `lIntValue` to their 32 bits and their decimal text; an
/// octet string sets its bytes as text units through the ANSI code page
/// (Windows-1252; a 0 byte is a 0 unit) and `dwValueLength` to its byte
/// count, of which at most 255 are kept; an OID or IP address sets its dotted
/// text. The text always ends with a 0 unit.
struct SimpleOID
{
    static constexpr int s_cchOID = 512;    ///< units of `wszOID`, 0 included
    static constexpr int s_cchValue = 256;  ///< units of `wszValue`, 0 included

    WCHAR wszOID[s_cchOID] = {};
    WCHAR wszValue[s_cchValue] = {};
    DWORD dwValueType = SIMPLEOID_TYPE_NONE;  ///< a SimpleOIDTypeEnum value
    std::int32_t lIntValue = 0;
    DWORD dwValueLength = 0;  ///< bytes of the value as the agent sent it
};
