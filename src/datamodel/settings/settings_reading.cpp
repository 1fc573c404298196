// Settings: reading.
#include "datamodel/attributes/attributevaluefactory.h"
#include "datamodel/attributes/booleanvalue.h"
#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/capabilityidwithcontext.h"
#include "datamodel/attributes/datetimevalue.h"
#include "datamodel/attributes/dimensionvalue.h"
#include "datamodel/attributes/featurepolicies.h"
#include "datamodel/attributes/integervalue.h"
#include "datamodel/attributes/listoffeaturessettingsreference.h"
#include "datamodel/attributes/optionvalue.h"
#include "datamodel/attributes/rangeofdimensionvalue.h"
#include "datamodel/attributes/rangeofintegervalue.h"
#include "datamodel/attributes/resolutionvalue.h"
#include "datamodel/attributes/setofsettingids.h"
#include "datamodel/attributes/stringvalue.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/supportedfeaturenotificationmanager.h"
#include "datamodel/settings/iattributefiltercreator.h"
#include "datamodel/settings/ilistoffeaturesnotifier.h"
#include "datamodel/settings/settings.h"
#include "datamodel/settings/settings_internal.h"
#include "datamodel/translators/attributefilters.h"
#include "datamodel/translators/settingsimporter.h"
#include "datamodel/translators/settingsintersecter.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <algorithm>
#include <limits>
#include <utility>

using namespace settings_internal;

// ----------------------------------------------------------------------------
// Reading

template <class ValueClass, AttributeValueEnum eKind>
const ValueClass* Settings::FindTyped(const SettingIdWithContext& oId,
                                      SettingStateEnum& eState) const
{
    // A top-level feature other than the job-level one is an element of the
    // root, which is never unspecified on the way: found from the level
    // value and the element kind the path keeps, as the walk would find it,
    // without reaching the path's element.
    const AttributeValue* poValue = nullptr;
    // Stays false on the direct route, so the state there depends on the value alone.
    bool fPathUnspecified = false;
    const SettingIdWithContext::LevelValues& vuiLevels =
        oId.GetSettingIdWithContextVectorChecksum();
    // The size test has to come first, because vuiLevels[0] needs an element. Deeper paths, the
    // job-level feature and paths starting with another kind of element go through Resolve.
    if (vuiLevels.size() == 1 && oId.GetFirstElementKind() == AttributeId::ATTRIBUTE_ID_FEATURE &&
        vuiLevels[0] != static_cast<std::uint32_t>(DataModelIds::FEAT_JOB))
    {
        const Attribute* poAttribute = GetRootListOfAttributes().GetFeatureAttribute(vuiLevels[0]);
        poValue = poAttribute != nullptr ? poAttribute->GetAttributeValuePtr() : nullptr;
    }
    else
    {
        Resolved oResolved;
        poValue = Resolve(oId, false, oResolved) ? oResolved.GetValue() : nullptr;
        fPathUnspecified = oResolved.fPathUnspecified;
    }
    // A value of another kind is reported exactly like a missing one, so asking for an integer
    // where a string is stored gives SETTING_ABSENT. This test is also what makes the cast at the
    // end valid.
    if (poValue == nullptr || poValue->GetAttributeValueType() != eKind)
    {
        eState = SETTING_ABSENT;
        return nullptr;
    }
    // An unspecified value is still returned, with the state telling the difference. A specified
    // value below an unspecified parent counts as unspecified. The pointer refers to the value
    // inside the tree, not to a copy, so it must not outlive that value.
    eState = poValue->IsSpecified() && !fPathUnspecified ? SETTING_SPECIFIED : SETTING_UNSPECIFIED;
    return static_cast<const ValueClass*>(poValue);
}

bool Settings::IsSettingSpecified(const SettingIdWithContext& oId) const
{
    bool fPathUnspecified = false;
    const AttributeValue* poValue = FindValue(oId, fPathUnspecified);
    // The same rule as in FindTyped, but for values of any kind: the value and the path to it must
    // both be specified.
    return poValue != nullptr && poValue->IsSpecified() && !fPathUnspecified;
}

// Counts the elements of any kind of list, whether or not it is specified. Zero can mean an empty
// list, a missing setting or a value that is no list.
std::uint32_t Settings::GetNumberOfListItems(const SettingIdWithContext& oId) const
{
    const AttributeValue* poValue = FindValue(oId);
    if (poValue == nullptr || !poValue->IsList())
        return 0;
    return static_cast<const ListValue&>(*poValue).GetNumberOfAttributes();
}

// Returns the paths of the list's elements whose path is of the feature kind, and an empty set if
// oId has no list. Unspecified elements are included.
ContextSet Settings::GetContextSetOfListItems(const SettingIdWithContext& oId) const
{
    ContextSet oSet;
    const AttributeValue* poValue = FindValue(oId);
    if (poValue == nullptr || !poValue->IsList())
        return oSet;
    const auto& oList = static_cast<const ListValue&>(*poValue);
    for (std::unique_ptr<ListValueIterator> poIt = oList.GetIterator(); oList.IsValid(*poIt);
         oList.Increment(*poIt))
    {
        const Attribute* poElement = oList.GetAttribute(*poIt);
        if (poElement == nullptr)
            continue;
        std::unique_ptr<SettingIdWithContext> poChild =
            GetSettingIdWithContextForChild(oId, poElement->GetAttributeId(), false);
        // The kind is asked of the finished path, not of the element's own id. Elements for which
        // no path can be built are left out.
        if (poChild != nullptr &&
            poChild->GetSettingIdWithContextKind() == AttributeId::ATTRIBUTE_ID_FEATURE)
            oSet.Add(FeatureIdWithContext(*poChild));
    }
    return oSet;
}

// Requires both one of three capability types and the matching syntax: a list of values whose
// items are options and whose CPSS syntax is a set of keywords. A capability of the right type
// with another syntax is refused.
bool Settings::IsListOfFeaturesCapabilityId(const SettingIdWithContext& oId)
{
    const LeafInfo oLeaf = GetLeafInfo(oId);
    if (oLeaf.poSetting == nullptr ||
        oLeaf.poSetting->GetAttributeIdEnum() != AttributeId::ATTRIBUTE_ID_CAPABILITY)
        return false;
    const auto& oCapability = static_cast<const CapabilityId&>(*oLeaf.poSetting);
    const DataModelIds::CapabilityTypeEnum eType = oCapability.GetCapabilityTypeEnum();
    if (eType != DataModelIds::CAPTYPE_SUPPORTED_FEATURES &&
        eType != DataModelIds::CAPTYPE_REQUIRED_FEATURES &&
        eType != DataModelIds::CAPTYPE_USER_DEFINABLE)
        return false;
    return oCapability.GetUniqueSyntax() == AVTE_LISTOFVALUES &&
           oCapability.GetSyntax() == AVTE_OPTION &&
           oCapability.GetCpssSyntax().GetSyntaxEnum() == CpssSyntax::ECPSS_1SETOF_KEYWORD;
}

// Returns a clone that the caller owns, whatever kind of id the option holds; GetOptionValue
// accepts value ids only. On null, eState is SETTING_ABSENT.
std::unique_ptr<AttributeId> Settings::GetOptionAttributeId(const SettingIdWithContext& oId,
                                                            SettingStateEnum& eState) const
{
    const OptionValue* poOption = FindTyped<OptionValue, AVTE_OPTION>(oId, eState);
    if (poOption == nullptr)
        return nullptr;
    return poOption->GetValue().Clone();
}

SettingStateEnum Settings::GetOptionValue(const SettingIdWithContext& oId, ValueId& oValue) const
{
    SettingStateEnum eState = SETTING_ABSENT;
    const OptionValue* poOption = FindTyped<OptionValue, AVTE_OPTION>(oId, eState);
    // An option holding another kind of id, such as a feature, is reported as absent even though
    // FindTyped found it and set eState. oValue is then left unchanged.
    if (poOption == nullptr || poOption->GetValueKind() != AttributeId::ATTRIBUTE_ID_VALUE)
        return SETTING_ABSENT;
    oValue = ValueId(poOption->GetValueIdEnum());
    return eState;
}

// The scalar getters from here to GetResolutionValue share one contract. The output is written
// whenever a value of the right kind exists, including an unspecified one, and keeps the caller's
// content on SETTING_ABSENT. Callers that need a specified value must check the returned state.
SettingStateEnum Settings::GetIntegerValue(const SettingIdWithContext& oId,
                                           std::uint32_t& uValue) const
{
    SettingStateEnum eState = SETTING_ABSENT;
    if (const auto* po = FindTyped<IntegerValue, AVTE_INTEGER>(oId, eState))
        uValue = static_cast<std::uint32_t>(po->GetValue());
    return eState;
}

SettingStateEnum Settings::GetBooleanValue(const SettingIdWithContext& oId, bool& fValue) const
{
    SettingStateEnum eState = SETTING_ABSENT;
    if (const auto* po = FindTyped<BooleanValue, AVTE_BOOLEAN>(oId, eState))
        fValue = po->GetValue();
    return eState;
}

SettingStateEnum Settings::GetDimensionValue(const SettingIdWithContext& oId,
                                             Dimension& oValue) const
{
    SettingStateEnum eState = SETTING_ABSENT;
    if (const auto* po = FindTyped<DimensionValue, AVTE_DIMENSION>(oId, eState))
        oValue = po->GetDimensionValue();
    return eState;
}

// Reads string values only; a keyword stored as an option gives SETTING_ABSENT here and has to be
// read through the option getters.
SettingStateEnum Settings::GetStringValue(const SettingIdWithContext& oId, CVString& sValue) const
{
    SettingStateEnum eState = SETTING_ABSENT;
    if (const auto* po = FindTyped<StringValue, AVTE_STRING>(oId, eState))
        sValue = po->GetValue();
    return eState;
}

SettingStateEnum Settings::GetDateTimeValue(const SettingIdWithContext& oId, UtcTime& oValue) const
{
    SettingStateEnum eState = SETTING_ABSENT;
    if (const auto* po = FindTyped<DateTimeValue, AVTE_DATETIME>(oId, eState))
        oValue = po->GetDateTimeValue();
    return eState;
}

SettingStateEnum Settings::GetRangeValue(const SettingIdWithContext& oId, std::int32_t& iLower,
                                         std::int32_t& iUpper) const
{
    SettingStateEnum eState = SETTING_ABSENT;
    if (const auto* po = FindTyped<RangeOfIntegerValue, AVTE_RANGEOFINTEGER>(oId, eState))
    {
        // The bounds are handed out as stored and signed, without the clamping to zero that
        // GetListOfRangesValue applies. Both are written or neither is.
        iLower = po->GetLowerBound();
        iUpper = po->GetUpperBound();
    }
    return eState;
}

SettingStateEnum Settings::GetRangeOfDimensionValue(const SettingIdWithContext& oId,
                                                    Dimension& oLower, Dimension& oUpper) const
{
    SettingStateEnum eState = SETTING_ABSENT;
    if (const auto* po = FindTyped<RangeOfDimensionValue, AVTE_RANGEOFDIMENSION>(oId, eState))
    {
        oLower = po->GetLowerBound();
        oUpper = po->GetUpperBound();
    }
    return eState;
}

SettingStateEnum Settings::GetResolutionValue(const SettingIdWithContext& oId,
                                              Resolution& oValue) const
{
    SettingStateEnum eState = SETTING_ABSENT;
    // The resolution is put together from its two directions and the unit they share, so all three
    // come from the same stored value.
    if (const auto* po = FindTyped<ResolutionValue, AVTE_RESOLUTION>(oId, eState))
        oValue = Resolution(po->GetCrossFeed(), po->GetFeedDirection(), po->GetUnits());
    return eState;
}

// Accepts lists of options and lists whose element kind is still AVTE_UNSPECIFIED. For other lists
// the caller gets an empty reference.
ListOfValuesSettingsReference Settings::GetListOfValuesReference(const SettingIdWithContext& oId,
                                                                 SettingStateEnum& eState) const
{
    const ListOfValues* poList = FindTyped<ListOfValues, AVTE_LISTOFVALUES>(oId, eState);
    if (poList == nullptr ||
        (poList->GetElementKind() != AVTE_OPTION && poList->GetElementKind() != AVTE_UNSPECIFIED))
    {
        // FindTyped may already have set eState to specified for a list with the wrong element
        // kind, so it has to be overwritten here.
        eState = SETTING_ABSENT;
        return ListOfValuesSettingsReference();
    }
    return ListOfValuesSettingsReference(poList, false);
}

SettingStateEnum Settings::GetListOfOptionValues(const SettingIdWithContext& oId,
                                                 std::vector<ValueId>& voValues) const
{
    SettingStateEnum eState = SETTING_ABSENT;
    const ListOfValues* poList = FindTyped<ListOfValues, AVTE_LISTOFVALUES>(oId, eState);
    return ReadListOfOptionValues(poList, eState, voValues);
}

// Works on a list that has already been looked up, with the state found for it, and needs no
// Settings object. A null or unsuitable list gives SETTING_ABSENT whatever eState says.
SettingStateEnum Settings::ReadListOfOptionValues(const ListOfValues* poList,
                                                  SettingStateEnum eState,
                                                  std::vector<ValueId>& voValues)
{
    if (poList == nullptr ||
        (poList->GetElementKind() != AVTE_OPTION && poList->GetElementKind() != AVTE_UNSPECIFIED))
        return SETTING_ABSENT;
    // Cleared only after the list was accepted, so on SETTING_ABSENT the caller's vector keeps its
    // contents. An accepted empty list leaves an empty vector and returns eState.
    voValues.clear();
    ListOfValuesSettingsReference(poList, false).GetVectorOfValues(voValues);
    return eState;
}

// Unlike GetListOfValuesReference, this hands over the Settings object and the id too, even when
// there is no usable list. The reference then carries a null list, and eState is SETTING_ABSENT.
ListOfFeaturesSettingsReference Settings::GetListOfFeaturesReference(
    const SettingIdWithContext& oId, SettingStateEnum& eState)
{
    const ListOfValues* poList = FindTyped<ListOfValues, AVTE_LISTOFVALUES>(oId, eState);
    if (poList != nullptr && poList->GetElementKind() != AVTE_OPTION &&
        poList->GetElementKind() != AVTE_UNSPECIFIED)
    {
        eState = SETTING_ABSENT;
        poList = nullptr;
    }
    // FindTyped is a const method and returns a const pointer. The cast is acceptable because this
    // method is not const, so the list belongs to a Settings object the caller may modify.
    return ListOfFeaturesSettingsReference(*this, oId, const_cast<ListOfValues*>(poList), false);
}

namespace
{

// Shared reader for lists of one element kind: fnMake turns each stored value into the caller's
// type. ValueClass must be the class that belongs to eElementKind, since the cast below rests on
// that pairing.
template <class ValueClass, class Out, class Make>
SettingStateEnum ReadList(const ListOfValues* poList, SettingStateEnum eState,
                          AttributeValueEnum eElementKind, std::vector<Out>& voOut, Make fnMake)
{
    if (poList == nullptr ||
        (poList->GetElementKind() != eElementKind && poList->GetElementKind() != AVTE_UNSPECIFIED))
        return SETTING_ABSENT;
    voOut.clear();
    for (std::uint32_t u = 0; u < poList->GetNumberOfAttributes(); ++u)
    {
        const AttributeValue* poValue = poList->GetAttributeValueByIndex(u);
        // Missing values and values of another kind are skipped, so a list of four elements with
        // one missing gives three results, and positions in voOut need not match those in the
        // list. The check on each value is needed because a list of kind AVTE_UNSPECIFIED promises
        // nothing about its elements.
        if (poValue != nullptr && poValue->GetAttributeValueType() == eElementKind)
            voOut.push_back(fnMake(static_cast<const ValueClass&>(*poValue)));
    }
    return eState;
}

}  // namespace

// The three list getters for strings, resolutions and integer ranges differ in element kind and
// conversion only. ReadList decides whether the list is accepted and when the vector is cleared.
SettingStateEnum Settings::GetListOfStringValues(const SettingIdWithContext& oId,
                                                 std::vector<CVString>& vsValues) const
{
    SettingStateEnum eState = SETTING_ABSENT;
    const ListOfValues* poList = FindTyped<ListOfValues, AVTE_LISTOFVALUES>(oId, eState);
    return ReadList<StringValue>(poList, eState, AVTE_STRING, vsValues,
                                 [](const StringValue& o) { return o.GetValue(); });
}

SettingStateEnum Settings::GetListOfResolutionValues(const SettingIdWithContext& oId,
                                                     std::vector<Resolution>& voValues) const
{
    SettingStateEnum eState = SETTING_ABSENT;
    const ListOfValues* poList = FindTyped<ListOfValues, AVTE_LISTOFVALUES>(oId, eState);
    return ReadList<ResolutionValue>(
        poList, eState, AVTE_RESOLUTION, voValues,
        [](const ResolutionValue& o)
        { return Resolution(o.GetCrossFeed(), o.GetFeedDirection(), o.GetUnits()); });
}

// The lookup is kept apart from the conversion, so that ReadListOfIntegerRanges can also serve
// callers that already hold the list.
SettingStateEnum Settings::GetListOfIntegerRangesValue(const SettingIdWithContext& oId,
                                                       std::vector<RangeOfInteger>& voValues) const
{
    SettingStateEnum eState = SETTING_ABSENT;
    const ListOfValues* poList = FindTyped<ListOfValues, AVTE_LISTOFVALUES>(oId, eState);
    return ReadListOfIntegerRanges(poList, eState, voValues);
}

SettingStateEnum Settings::ReadListOfIntegerRanges(const ListOfValues* poList,
                                                   SettingStateEnum eState,
                                                   std::vector<RangeOfInteger>& voValues)
{
    return ReadList<RangeOfIntegerValue>(
        poList, eState, AVTE_RANGEOFINTEGER, voValues,
        [](const RangeOfIntegerValue& o)
        { return RangeOfInteger(o.GetLowerBound(), o.GetUpperBound()); });
}

// Reads the same kind of list as GetListOfIntegerRangesValue but returns unsigned page ranges, so
// negative bounds have to be dealt with on the way.
SettingStateEnum Settings::GetListOfRangesValue(const SettingIdWithContext& oId,
                                                std::vector<PageRange>& voValues) const
{
    SettingStateEnum eState = SETTING_ABSENT;
    const ListOfValues* poList = FindTyped<ListOfValues, AVTE_LISTOFVALUES>(oId, eState);
    return ReadList<RangeOfIntegerValue>(
        poList, eState, AVTE_RANGEOFINTEGER, voValues,
        [](const RangeOfIntegerValue& o)
        {
            // Negative bounds become 0 before the cast; -3 would otherwise turn into 4294967293. A
            // stored range of -3 to 5 is returned as 0 to 5, and one of -4 to -2 as 0 to 0.
            const auto ToPage = [](std::int32_t i)
            { return static_cast<std::uint32_t>(std::max(i, 0)); };
            // The bounds are read back from a RangeOfInteger rather than from the stored value,
            // and clamped afterwards. Clamping cannot reverse them, as it maps a smaller number to
            // a smaller or equal one.
            const RangeOfInteger oOrdered(o.GetLowerBound(), o.GetUpperBound());
            return PageRange(ToPage(oOrdered.GetLowerBound()), ToPage(oOrdered.GetUpperBound()));
        });
}

// Copies a value of any kind, lists included, and gives the copy to the caller. An unspecified
// value is cloned as well, so a non-null result does not mean that the setting is specified;
// eState tells, by the same rule as in FindTyped.
std::unique_ptr<AttributeValue> Settings::CloneAttributeValue(const SettingIdWithContext& oId,
                                                              SettingStateEnum& eState) const
{
    bool fPathUnspecified = false;
    const AttributeValue* poValue = FindValue(oId, fPathUnspecified);
    if (poValue == nullptr)
    {
        eState = SETTING_ABSENT;
        return nullptr;
    }
    eState = poValue->IsSpecified() && !fPathUnspecified ? SETTING_SPECIFIED : SETTING_UNSPECIFIED;
    return poValue->Clone();
}
