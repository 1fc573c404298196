// ListOfValuesRef: the reference to a list-valued setting as a whole: its
// items, new items, and deleting and moving items.
#pragma once

#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/featureref/booleanfeatureref.h"
#include "datamodel/featureref/bytesfeatureref.h"
#include "datamodel/featureref/datetimefeatureref.h"
#include "datamodel/featureref/dimensionfeatureref.h"
#include "datamodel/featureref/featureref.h"
#include "datamodel/featureref/integerfeatureref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/featureref/rangecapability.h"
#include "datamodel/featureref/rangefeatureref.h"
#include "datamodel/featureref/rangeofdimensionfeatureref.h"
#include "datamodel/featureref/resolutionfeatureref.h"
#include "datamodel/featureref/stringfeatureref.h"

#include <memory>
#include <vector>

class ListOfFeaturesRef;

/// A reference to a list of values (unique syntax 11) as a whole. An item is
/// addressed by its index from 0, appended to the list's path; the index is
/// not checked, and an item comes into being when the first value is written
/// through its reference. Typed access and creation check the element kind
/// and raise `ExceptionFeatureIsOfADifferentType` before anything is built.
class QDENGINE_API ListOfValuesRef final : public FeatureRef
{
public:
    ListOfValuesRef(const FeatureRefComponents& oComponents, const FeatureIdWithContext& oPath);
    ListOfValuesRef(const ListOfValuesRef& oOther) = default;
    ListOfValuesRef& operator=(const ListOfValuesRef& oOther) = default;
    ~ListOfValuesRef() override = default;

    FeatureRefEnum GetFeatureRefType() const override { return FEATURE_REF_LIST_OF_VALUES; }
    std::unique_ptr<CapabilitiesNode> GetCapabilities() const override;
    /// A default list, else a new empty specified list of element kind 1.
    std::unique_ptr<AttributeValue> GetDefaultAttributeValue() const override;
    std::unique_ptr<FeatureRef> Clone() const override;

    /// The kind of the item references; `ExceptionFeatureIsOfADifferentType`
    /// for elements of unspecified, page-size, bytes and date-time syntax.
    FeatureRefEnum GetContainedFeatureRefType() const;
    /// 0 when the setting is absent or not a list.
    unsigned int GetNumItems() const;

    OptionFeatureRef GetOptionFeature(unsigned int uIndex) const;
    IntegerFeatureRef GetIntegerFeature(unsigned int uIndex) const;
    DimensionFeatureRef GetDimensionFeature(unsigned int uIndex) const;
    StringFeatureRef GetStringFeature(unsigned int uIndex) const;
    BooleanFeatureRef GetBooleanFeature(unsigned int uIndex) const;
    RangeFeatureRef GetRangeFeature(unsigned int uIndex) const;
    RangeOfDimensionFeatureRef GetRangeOfDimensionFeature(unsigned int uIndex) const;
    ResolutionFeatureRef GetResolutionFeature(unsigned int uIndex) const;
    ListOfFeaturesRef GetListOfFeatures(unsigned int uIndex) const;
    BytesFeatureRef GetBytesFeature(unsigned int uIndex) const;
    DateTimeFeatureRef GetDateTimeFeature(unsigned int uIndex) const;
    /// A new reference of the class the element kind needs.
    std::unique_ptr<FeatureRef> GetFeature(unsigned int uIndex) const;

    // References to the next free item (no argument) or to a given index.
    OptionFeatureRef CreateOptionFeature() const { return GetOptionFeature(GetNumItems()); }
    OptionFeatureRef CreateOptionFeature(unsigned int uIndex) const
    {
        return GetOptionFeature(uIndex);
    }
    IntegerFeatureRef CreateIntegerFeature() const { return GetIntegerFeature(GetNumItems()); }
    IntegerFeatureRef CreateIntegerFeature(unsigned int uIndex) const
    {
        return GetIntegerFeature(uIndex);
    }
    DimensionFeatureRef CreateDimensionFeature() const
    {
        return GetDimensionFeature(GetNumItems());
    }
    DimensionFeatureRef CreateDimensionFeature(unsigned int uIndex) const
    {
        return GetDimensionFeature(uIndex);
    }
    StringFeatureRef CreateStringFeature() const { return GetStringFeature(GetNumItems()); }
    StringFeatureRef CreateStringFeature(unsigned int uIndex) const
    {
        return GetStringFeature(uIndex);
    }
    BooleanFeatureRef CreateBooleanFeature() const { return GetBooleanFeature(GetNumItems()); }
    BooleanFeatureRef CreateBooleanFeature(unsigned int uIndex) const
    {
        return GetBooleanFeature(uIndex);
    }
    RangeFeatureRef CreateRangeFeature() const { return GetRangeFeature(GetNumItems()); }
    RangeFeatureRef CreateRangeFeature(unsigned int uIndex) const
    {
        return GetRangeFeature(uIndex);
    }
    RangeOfDimensionFeatureRef CreateRangeOfDimensionFeature() const
    {
        return GetRangeOfDimensionFeature(GetNumItems());
    }
    RangeOfDimensionFeatureRef CreateRangeOfDimensionFeature(unsigned int uIndex) const
    {
        return GetRangeOfDimensionFeature(uIndex);
    }
    ResolutionFeatureRef CreateResolutionFeature() const
    {
        return GetResolutionFeature(GetNumItems());
    }
    ResolutionFeatureRef CreateResolutionFeature(unsigned int uIndex) const
    {
        return GetResolutionFeature(uIndex);
    }
    ListOfFeaturesRef CreateListOfFeatures() const;
    ListOfFeaturesRef CreateListOfFeatures(unsigned int uIndex) const;
    BytesFeatureRef CreateBytesFeature() const { return GetBytesFeature(GetNumItems()); }
    BytesFeatureRef CreateBytesFeature(unsigned int uIndex) const
    {
        return GetBytesFeature(uIndex);
    }
    DateTimeFeatureRef CreateDateTimeFeature() const { return GetDateTimeFeature(GetNumItems()); }
    DateTimeFeatureRef CreateDateTimeFeature(unsigned int uIndex) const
    {
        return GetDateTimeFeature(uIndex);
    }
    std::unique_ptr<FeatureRef> CreateFeature() const { return GetFeature(GetNumItems()); }
    std::unique_ptr<FeatureRef> CreateFeature(unsigned int uIndex) const
    {
        return GetFeature(uIndex);
    }

    // Changes, each under one transaction; later items move down.
    /// Deletes the item that `oItem` refers to (its own path, in this store).
    void DeleteItem(const FeatureRef& oItem);
    void DeleteItem(unsigned int uIndex);
    /// An empty vector changes nothing but still runs a transaction.
    void DeleteSpecificItems(const std::vector<unsigned int>& vuIndexes);
    void DeleteAllItems();
    /// Exchanges the two items; nothing unless both exist.
    void SwapItems(const ListOfValuesItemId& oFirst, const ListOfValuesItemId& oSecond);

    std::unique_ptr<const RangeCapability> GetRangeCapabilities() const;

private:
    FeatureIdWithContext MakeItemPath(unsigned int uIndex) const;
    AttributeValueEnum GetElementSyntax() const;
};
