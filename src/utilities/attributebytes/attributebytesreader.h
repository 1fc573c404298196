// AttributeBytesReader: typed settings read out of one indexed list that a
// derived class supplies.
#pragma once

#include "platform/exports.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesvalue.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/dimension.h"
#include "utilities/utilitiesdll/utctime.h"

#include <cstdint>

class AttributeBytesFeatureId;

/// The base through which settings are read without regard to where their
/// list comes from (the device settings, the private device mode, the print
/// tickets). Every getter asks the list of `GetAttributeBytesIndexedListRef`
/// and has that list's defaults and flags: none throws for a missing or
/// mistyped setting; they pass on only what the derived class throws.
class QDSUPPORT_API AttributeBytesReader
{
public:
    virtual ~AttributeBytesReader();

    /// The list to read.
    virtual const AttributeBytesIndexedList& GetAttributeBytesIndexedListRef() const = 0;
    virtual AttributeBytesIndexedList& GetAttributeBytesIndexedListRef() = 0;
    virtual void Dump() const = 0;

    bool IsAttributeBytesListEmpty() const;
    /// The feature's item exists and its value, of any type, is specified.
    bool IsSpecifiedInAttributeBytes(const AttributeBytesFeatureId& oId) const;
    /// The item's value type; ABVTE_UNSPECIFIED (1) when there is no item.
    AttributeBytesValue::AttributeBytesValueEnum GetValueTypeFromAttributeBytes(
        const AttributeBytesFeatureId& oId) const;
    DataModelIds::tagValueEnum GetOptionValueFromAttributeBytes(const AttributeBytesFeatureId& oId,
                                                                bool* pbSpecified = nullptr) const;
    /// As the other form, with `eDefault` in place of its answer 5001.
    DataModelIds::tagValueEnum GetOptionValueFromAttributeBytes(const AttributeBytesFeatureId& oId,
                                                                DataModelIds::tagValueEnum eDefault,
                                                                bool* pbSpecified = nullptr) const;
    CVString GetNewValueIdFromAttributeBytes(const AttributeBytesFeatureId& oId,
                                             bool* pbSpecified = nullptr) const;
    bool GetBooleanValueFromAttributeBytes(const AttributeBytesFeatureId& oId,
                                           bool* pbSpecified = nullptr) const;
    std::int32_t GetIntegerValueFromAttributeBytes(const AttributeBytesFeatureId& oId,
                                                   bool* pbSpecified = nullptr) const;
    CVString GetStringValueFromAttributeBytes(const AttributeBytesFeatureId& oId,
                                              bool* pbSpecified = nullptr) const;
    UtcTime GetDateTimeValueFromAttributeBytes(const AttributeBytesFeatureId& oId,
                                               bool* pbSpecified = nullptr) const;
    /// Empty when the block is absent or unspecified.
    ByteBuffer GetDataBlobValueFromAttributeBytes(const AttributeBytesFeatureId& oId,
                                                  bool* pbSpecified = nullptr) const;
    Dimension GetDimensionValueFromAttributeBytes(const AttributeBytesFeatureId& oId,
                                                  bool* pbSpecified = nullptr) const;
    /// The x and y dimensions of the feature's collection (`oX` and `oY`
    /// left as they are when there is none).
    void GetPaperSizesFromAttributeBytes(const AttributeBytesFeatureId& oId, Dimension& oXDimension,
                                         Dimension& oYDimension, bool* pbSpecified = nullptr) const;
    bool GetCollectionFromAttributeBytes(const AttributeBytesId& oId,
                                         AttributeBytesIndexedList& oList) const;
    bool GetCollectionFromAttributeBytesByIndex(std::uint32_t uiIndex,
                                                AttributeBytesIndexedList& oList) const;

protected:
    AttributeBytesReader() = default;
    AttributeBytesReader(const AttributeBytesReader&) {}
    AttributeBytesReader& operator=(const AttributeBytesReader&) { return *this; }
};
