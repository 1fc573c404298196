// ListOfValuesRef: the items of a list-valued setting as typed references, and
// deleting and moving items.
#include "datamodel/featureref/listofvaluesref.h"

#include "datamodel/attributes/listofvalues.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/featureref/featureref_internal.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/settings/settings.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

// Each typed access throws in its own name.
#define QD_CHECK_ELEMENT_SYNTAX(eSyntax)                  \
    do                                                    \
    {                                                     \
        if (GetElementSyntax() != (eSyntax))              \
            QD_THROW(ExceptionFeatureIsOfADifferentType); \
    } while (false)

ListOfValuesRef::ListOfValuesRef(const FeatureRefComponents& oComponents,
                                 const FeatureIdWithContext& oPath)
    : FeatureRef(oComponents, oPath, FEATURE_REF_LIST_OF_VALUES)
{
}

AttributeValueEnum ListOfValuesRef::GetElementSyntax() const
{
    return GetFeatureIdWithContextRef().GetSetting().GetSyntax();
}

FeatureIdWithContext ListOfValuesRef::MakeItemPath(unsigned int uIndex) const
{
    FeatureIdWithContext oPath(GetFeatureIdWithContextRef());
    oPath.PushListOfValuesItemId(ListOfValuesItemId(uIndex));
    return oPath;
}

FeatureRefEnum ListOfValuesRef::GetContainedFeatureRefType() const
{
    switch (GetElementSyntax())
    {
        case AVTE_UNSPECIFIED:
        case AVTE_PAGESIZE:
        case AVTE_BYTES:
        case AVTE_DATETIME:
            QD_THROW(ExceptionFeatureIsOfADifferentType);
        default:
            return GetFeatureRefTypeForSyntax(GetElementSyntax());
    }
}

unsigned int ListOfValuesRef::GetNumItems() const
{
    return GetCurrentSettingsRef().GetNumberOfListItems(GetFeatureIdWithContextRef());
}

OptionFeatureRef ListOfValuesRef::GetOptionFeature(unsigned int uIndex) const
{
    QD_CHECK_ELEMENT_SYNTAX(AVTE_OPTION);
    return OptionFeatureRef(GetFeatureRefComponents(), MakeItemPath(uIndex));
}

IntegerFeatureRef ListOfValuesRef::GetIntegerFeature(unsigned int uIndex) const
{
    QD_CHECK_ELEMENT_SYNTAX(AVTE_INTEGER);
    return IntegerFeatureRef(GetFeatureRefComponents(), MakeItemPath(uIndex));
}

DimensionFeatureRef ListOfValuesRef::GetDimensionFeature(unsigned int uIndex) const
{
    QD_CHECK_ELEMENT_SYNTAX(AVTE_DIMENSION);
    return DimensionFeatureRef(GetFeatureRefComponents(), MakeItemPath(uIndex));
}

StringFeatureRef ListOfValuesRef::GetStringFeature(unsigned int uIndex) const
{
    QD_CHECK_ELEMENT_SYNTAX(AVTE_STRING);
    return StringFeatureRef(GetFeatureRefComponents(), MakeItemPath(uIndex));
}

BooleanFeatureRef ListOfValuesRef::GetBooleanFeature(unsigned int uIndex) const
{
    QD_CHECK_ELEMENT_SYNTAX(AVTE_BOOLEAN);
    return BooleanFeatureRef(GetFeatureRefComponents(), MakeItemPath(uIndex));
}

RangeFeatureRef ListOfValuesRef::GetRangeFeature(unsigned int uIndex) const
{
    QD_CHECK_ELEMENT_SYNTAX(AVTE_RANGEOFINTEGER);
    return RangeFeatureRef(GetFeatureRefComponents(), MakeItemPath(uIndex));
}

RangeOfDimensionFeatureRef ListOfValuesRef::GetRangeOfDimensionFeature(unsigned int uIndex) const
{
    QD_CHECK_ELEMENT_SYNTAX(AVTE_RANGEOFDIMENSION);
    return RangeOfDimensionFeatureRef(GetFeatureRefComponents(), MakeItemPath(uIndex));
}

ResolutionFeatureRef ListOfValuesRef::GetResolutionFeature(unsigned int uIndex) const
{
    QD_CHECK_ELEMENT_SYNTAX(AVTE_RESOLUTION);
    return ResolutionFeatureRef(GetFeatureRefComponents(), MakeItemPath(uIndex));
}

ListOfFeaturesRef ListOfValuesRef::GetListOfFeatures(unsigned int uIndex) const
{
    QD_CHECK_ELEMENT_SYNTAX(AVTE_LISTOFATTRIBUTES);
    return ListOfFeaturesRef(GetFeatureRefComponents(), MakeItemPath(uIndex));
}

BytesFeatureRef ListOfValuesRef::GetBytesFeature(unsigned int uIndex) const
{
    QD_CHECK_ELEMENT_SYNTAX(AVTE_BYTES);
    return BytesFeatureRef(GetFeatureRefComponents(), MakeItemPath(uIndex));
}

DateTimeFeatureRef ListOfValuesRef::GetDateTimeFeature(unsigned int uIndex) const
{
    QD_CHECK_ELEMENT_SYNTAX(AVTE_DATETIME);
    return DateTimeFeatureRef(GetFeatureRefComponents(), MakeItemPath(uIndex));
}

ListOfFeaturesRef ListOfValuesRef::CreateListOfFeatures() const
{
    return GetListOfFeatures(GetNumItems());
}

ListOfFeaturesRef ListOfValuesRef::CreateListOfFeatures(unsigned int uIndex) const
{
    return GetListOfFeatures(uIndex);
}

std::unique_ptr<FeatureRef> ListOfValuesRef::GetFeature(unsigned int uIndex) const
{
    const FeatureRefComponents& oComponents = GetFeatureRefComponents();
    const FeatureIdWithContext oPath = MakeItemPath(uIndex);
    if (GetFeatureIdWithContextRef().GetSetting().IsWildcard())
        return std::make_unique<OptionFeatureRef>(oComponents, oPath);
    return MakeFeatureRefOfSyntax(GetElementSyntax(), oComponents, oPath);
}

std::unique_ptr<AttributeValue> ListOfValuesRef::GetDefaultAttributeValue() const
{
    std::unique_ptr<AttributeValue> poDefault = GetDefaultValueOfPath();
    if (poDefault && poDefault->GetAttributeValueType() == AVTE_LISTOFVALUES)
        return poDefault;
    return std::make_unique<ListOfValues>();
}

void ListOfValuesRef::DeleteItem(const FeatureRef& oItem)
{
    ApplyChange(GetFeatureIdWithContextRef(), [&](Settings& oStore)
                { oStore.DeleteListItem(oItem.GetFeatureIdWithContextRef()); });
}

void ListOfValuesRef::DeleteItem(unsigned int uIndex)
{
    const FeatureIdWithContext oItem = MakeItemPath(uIndex);
    ApplyChange(GetFeatureIdWithContextRef(),
                [&](Settings& oStore) { oStore.DeleteListItem(oItem); });
}

void ListOfValuesRef::DeleteSpecificItems(const std::vector<unsigned int>& vuIndexes)
{
    std::vector<ListOfValuesItemId> voItems;
    voItems.reserve(vuIndexes.size());
    for (const unsigned int uIndex : vuIndexes)
        voItems.emplace_back(uIndex);
    ApplyChange(GetFeatureIdWithContextRef(),
                [&](Settings& oStore)
                {
                    if (!voItems.empty())
                        oStore.DeleteListItems(GetFeatureIdWithContextRef(), voItems);
                });
}

void ListOfValuesRef::DeleteAllItems()
{
    ApplyChange(GetFeatureIdWithContextRef(),
                [&](Settings& oStore) { oStore.DeleteAllListItems(GetFeatureIdWithContextRef()); });
}

void ListOfValuesRef::SwapItems(const ListOfValuesItemId& oFirst, const ListOfValuesItemId& oSecond)
{
    ApplyChange(GetFeatureIdWithContextRef(),
                [&](Settings& oStore)
                {
                    oStore.MoveListItem(GetFeatureIdWithContextRef(), oFirst.GetItemIndex(),
                                        oSecond.GetItemIndex());
                });
}

std::unique_ptr<CapabilitiesNode> ListOfValuesRef::GetCapabilities() const
{
    return std::make_unique<RangeCapability>(GetFeatureIdWithContextRef(), GetFeaturePoliciesRef(),
                                             GetCapabilitiesRef(), GetStateInfoManagerPtr());
}

std::unique_ptr<const RangeCapability> ListOfValuesRef::GetRangeCapabilities() const
{
    return std::make_unique<const RangeCapability>(GetFeatureIdWithContextRef(),
                                                   GetFeaturePoliciesRef(), GetCapabilitiesRef(),
                                                   GetStateInfoManagerPtr());
}

std::unique_ptr<FeatureRef> ListOfValuesRef::Clone() const
{
    return std::make_unique<ListOfValuesRef>(*this);
}
