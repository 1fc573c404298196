// ListOfFeaturesRef: typed references to the members of a collection, its
// capability view and its default.
#include "datamodel/featureref/listoffeaturesref.h"

#include "datamodel/attributes/listofattributes.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/featureref/featureref_internal.h"
#include "datamodel/featureref/listofvaluesref.h"
#include "datamodel/settings/datamodelfeatureservices.h"
#include "datamodel/settings/settings.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

// Each typed access throws in its own name, so the exception names the
// operation that was asked for.
#define QD_CHECK_MEMBER_SYNTAX(oSetting, eSyntax)         \
    do                                                    \
    {                                                     \
        if ((oSetting).GetSyntax() != (eSyntax))          \
            QD_THROW(ExceptionFeatureIsOfADifferentType); \
    } while (false)

// Turns a collection's path into references to its members. Each access copies this reference's
// own path, extends it by a member or a relative path, and passes it on with the same components
// to a new reference object. The typed accessors compare the member's syntax with the one they
// stand for and throw on a mismatch, whereas GetFeature chooses the class from the last setting of
// the path. The capability view and the default are produced for the collection's own path, and
// restoring writes that default back through a change on the settings store.
ListOfFeaturesRef::ListOfFeaturesRef(const FeatureRefComponents& oComponents,
                                     const FeatureIdWithContext& oPath)
    : FeatureRef(oComponents, oPath, FEATURE_REF_LIST_OF_FEATURES)
{
}

// Membership is this fixed list of numbers and nothing else: 163 gives true, 165 gives false. A
// number added here changes the path that GetFeature by member builds for that feature, while the
// typed accessors don't consult the list.
bool ListOfFeaturesRef::IsMediaColMember(DataModelIds::tagFeatureEnum eFeature)
{
    // The cast to int lets the labels be plain numbers instead of enumerators.
    switch (static_cast<int>(eFeature))
    {
        case 163:
        case 164:
        case 168:
        case 174:
        case 175:
        case 176:
        case 177:
        case 178:
        case 179:
        case 180:
        case 181:
        case 182:
        case 183:
        case 184:
        case 185:
        case 193:
        case 238:
        case 443:
        case 444:
        case 483:
        case 578:
        case 711:
        case 732:
            return true;
        default:
            return false;
    }
}

// Works on a copy, so this reference keeps its path. From the root, "media-type" gives a path of
// one level; from "media-col" it gives "media-col", "media-type".
FeatureIdWithContext ListOfFeaturesRef::MakeMemberPath(const FeatureId& oMember) const
{
    FeatureIdWithContext oPath(GetFeatureIdWithContextRef());
    oPath.PushFeature(oMember);
    return oPath;
}

// The relative path starts below this collection, so it must not repeat the levels this reference
// already has. From the root, a relative path "media-col", "media-type" adds both levels.
FeatureIdWithContext ListOfFeaturesRef::MakeMemberPath(const FeatureIdWithContext& oRelative) const
{
    FeatureIdWithContext oPath(GetFeatureIdWithContextRef());
    oPath.PushSettingIdWithContext(oRelative);
    return oPath;
}

ListOfFeaturesRef ListOfFeaturesRef::GetListOfFeatures(const FeatureIdWithContext& oRelative) const
{
    // Only the last setting of the relative path is checked; the levels before it are taken as
    // given. The check is expanded in each accessor rather than moved to a shared helper, because
    // the exception reports the function in which it is thrown.
    QD_CHECK_MEMBER_SYNTAX(oRelative.GetSetting(), AVTE_LISTOFATTRIBUTES);
    return ListOfFeaturesRef(GetFeatureRefComponents(), MakeMemberPath(oRelative));
}

ListOfFeaturesRef ListOfFeaturesRef::GetListOfFeatures(const FeatureId& oMember) const
{
    QD_CHECK_MEMBER_SYNTAX(oMember, AVTE_LISTOFATTRIBUTES);
    return ListOfFeaturesRef(GetFeatureRefComponents(), MakeMemberPath(oMember));
}

ListOfValuesRef ListOfFeaturesRef::GetListOfValues(const FeatureIdWithContext& oRelative) const
{
    const SettingId& oSetting = oRelative.GetSetting();
    // The relative path must end at the list feature, not at one of its items.
    if (oSetting.GetUniqueSyntax() != AVTE_LISTOFVALUES ||
        !oRelative.GetLeafAttributeId().IsEqual(oSetting))
        QD_THROW(ExceptionFeatureIsOfADifferentType);
    return ListOfValuesRef(GetFeatureRefComponents(), MakeMemberPath(oRelative));
}

ListOfValuesRef ListOfFeaturesRef::GetListOfValues(const FeatureId& oMember) const
{
    // The path is made before the check because the syntax is read from its last setting. No item
    // test is needed, since the last thing pushed is the member itself.
    const FeatureIdWithContext oPath = MakeMemberPath(oMember);
    if (oPath.GetSetting().GetUniqueSyntax() != AVTE_LISTOFVALUES)
        QD_THROW(ExceptionFeatureIsOfADifferentType);
    return ListOfValuesRef(GetFeatureRefComponents(), oPath);
}

OptionFeatureRef ListOfFeaturesRef::GetOptionFeature(const FeatureIdWithContext& oRelative) const
{
    QD_CHECK_MEMBER_SYNTAX(oRelative.GetSetting(), AVTE_OPTION);
    return OptionFeatureRef(GetFeatureRefComponents(), MakeMemberPath(oRelative));
}

// The member goes directly below this collection. From the root, FEAT_MEDIA_TYPE therefore gives a
// path without "media-col", unlike GetFeature, so a caller who wants the value inside "media-col"
// must go through that collection or pass a relative path.
OptionFeatureRef ListOfFeaturesRef::GetOptionFeature(const FeatureId& oMember) const
{
    QD_CHECK_MEMBER_SYNTAX(oMember, AVTE_OPTION);
    return OptionFeatureRef(GetFeatureRefComponents(), MakeMemberPath(oMember));
}

IntegerFeatureRef ListOfFeaturesRef::GetIntegerFeature(const FeatureIdWithContext& oRelative) const
{
    QD_CHECK_MEMBER_SYNTAX(oRelative.GetSetting(), AVTE_INTEGER);
    return IntegerFeatureRef(GetFeatureRefComponents(), MakeMemberPath(oRelative));
}

// Kinds are not converted into each other: FEAT_X_DIMENSION throws here and is accepted by
// GetDimensionFeature.
IntegerFeatureRef ListOfFeaturesRef::GetIntegerFeature(const FeatureId& oMember) const
{
    QD_CHECK_MEMBER_SYNTAX(oMember, AVTE_INTEGER);
    return IntegerFeatureRef(GetFeatureRefComponents(), MakeMemberPath(oMember));
}

DimensionFeatureRef ListOfFeaturesRef::GetDimensionFeature(
    const FeatureIdWithContext& oRelative) const
{
    QD_CHECK_MEMBER_SYNTAX(oRelative.GetSetting(), AVTE_DIMENSION);
    return DimensionFeatureRef(GetFeatureRefComponents(), MakeMemberPath(oRelative));
}

DimensionFeatureRef ListOfFeaturesRef::GetDimensionFeature(const FeatureId& oMember) const
{
    QD_CHECK_MEMBER_SYNTAX(oMember, AVTE_DIMENSION);
    return DimensionFeatureRef(GetFeatureRefComponents(), MakeMemberPath(oMember));
}

BooleanFeatureRef ListOfFeaturesRef::GetBooleanFeature(const FeatureIdWithContext& oRelative) const
{
    QD_CHECK_MEMBER_SYNTAX(oRelative.GetSetting(), AVTE_BOOLEAN);
    return BooleanFeatureRef(GetFeatureRefComponents(), MakeMemberPath(oRelative));
}

BooleanFeatureRef ListOfFeaturesRef::GetBooleanFeature(const FeatureId& oMember) const
{
    QD_CHECK_MEMBER_SYNTAX(oMember, AVTE_BOOLEAN);
    return BooleanFeatureRef(GetFeatureRefComponents(), MakeMemberPath(oMember));
}

StringFeatureRef ListOfFeaturesRef::GetStringFeature(const FeatureIdWithContext& oRelative) const
{
    QD_CHECK_MEMBER_SYNTAX(oRelative.GetSetting(), AVTE_STRING);
    return StringFeatureRef(GetFeatureRefComponents(), MakeMemberPath(oRelative));
}

StringFeatureRef ListOfFeaturesRef::GetStringFeature(const FeatureId& oMember) const
{
    QD_CHECK_MEMBER_SYNTAX(oMember, AVTE_STRING);
    return StringFeatureRef(GetFeatureRefComponents(), MakeMemberPath(oMember));
}

ResolutionFeatureRef ListOfFeaturesRef::GetResolutionFeature(
    const FeatureIdWithContext& oRelative) const
{
    QD_CHECK_MEMBER_SYNTAX(oRelative.GetSetting(), AVTE_RESOLUTION);
    return ResolutionFeatureRef(GetFeatureRefComponents(), MakeMemberPath(oRelative));
}

ResolutionFeatureRef ListOfFeaturesRef::GetResolutionFeature(const FeatureId& oMember) const
{
    QD_CHECK_MEMBER_SYNTAX(oMember, AVTE_RESOLUTION);
    return ResolutionFeatureRef(GetFeatureRefComponents(), MakeMemberPath(oMember));
}

BytesFeatureRef ListOfFeaturesRef::GetBytesFeature(const FeatureIdWithContext& oRelative) const
{
    QD_CHECK_MEMBER_SYNTAX(oRelative.GetSetting(), AVTE_BYTES);
    return BytesFeatureRef(GetFeatureRefComponents(), MakeMemberPath(oRelative));
}

// Bytes and strings are separate kinds. FEAT_CHARGE_NUMBER belongs here, and GetStringFeature
// throws for it.
BytesFeatureRef ListOfFeaturesRef::GetBytesFeature(const FeatureId& oMember) const
{
    QD_CHECK_MEMBER_SYNTAX(oMember, AVTE_BYTES);
    return BytesFeatureRef(GetFeatureRefComponents(), MakeMemberPath(oMember));
}

DateTimeFeatureRef ListOfFeaturesRef::GetDateTimeFeature(
    const FeatureIdWithContext& oRelative) const
{
    QD_CHECK_MEMBER_SYNTAX(oRelative.GetSetting(), AVTE_DATETIME);
    return DateTimeFeatureRef(GetFeatureRefComponents(), MakeMemberPath(oRelative));
}

DateTimeFeatureRef ListOfFeaturesRef::GetDateTimeFeature(const FeatureId& oMember) const
{
    QD_CHECK_MEMBER_SYNTAX(oMember, AVTE_DATETIME);
    return DateTimeFeatureRef(GetFeatureRefComponents(), MakeMemberPath(oMember));
}

// Accepts integer ranges only; a range of dimensions has a syntax and an accessor of its own.
RangeFeatureRef ListOfFeaturesRef::GetRangeFeature(const FeatureIdWithContext& oRelative) const
{
    QD_CHECK_MEMBER_SYNTAX(oRelative.GetSetting(), AVTE_RANGEOFINTEGER);
    return RangeFeatureRef(GetFeatureRefComponents(), MakeMemberPath(oRelative));
}

RangeFeatureRef ListOfFeaturesRef::GetRangeFeature(const FeatureId& oMember) const
{
    QD_CHECK_MEMBER_SYNTAX(oMember, AVTE_RANGEOFINTEGER);
    return RangeFeatureRef(GetFeatureRefComponents(), MakeMemberPath(oMember));
}

RangeOfDimensionFeatureRef ListOfFeaturesRef::GetRangeOfDimensionFeature(
    const FeatureIdWithContext& oRelative) const
{
    QD_CHECK_MEMBER_SYNTAX(oRelative.GetSetting(), AVTE_RANGEOFDIMENSION);
    return RangeOfDimensionFeatureRef(GetFeatureRefComponents(), MakeMemberPath(oRelative));
}

RangeOfDimensionFeatureRef ListOfFeaturesRef::GetRangeOfDimensionFeature(
    const FeatureId& oMember) const
{
    QD_CHECK_MEMBER_SYNTAX(oMember, AVTE_RANGEOFDIMENSION);
    return RangeOfDimensionFeatureRef(GetFeatureRefComponents(), MakeMemberPath(oMember));
}

// The path is used as given and no "media-col" level is added, so the caller names it where it is
// needed. There is no expected kind here and therefore no mismatch to throw; the caller learns the
// class from GetFeatureRefType.
std::unique_ptr<FeatureRef> ListOfFeaturesRef::GetFeature(
    const FeatureIdWithContext& oRelative) const
{
    return GetFeatureRefBySyntax(MakeMemberPath(oRelative));
}

std::unique_ptr<FeatureRef> ListOfFeaturesRef::GetFeature(const FeatureId& oMember) const
{
    FeatureIdWithContext oPath(GetFeatureIdWithContextRef());
    // From the root, FEAT_MEDIA_SIZE becomes "media-col", "media-size", while FEAT_COPIES stays a
    // single level. The test looks at the member alone, not at the path this reference already
    // has.
    if (IsMediaColMember(oMember.GetFeatureEnum()))
        oPath.PushFeature(FeatureId(DataModelIds::FEAT_MEDIA_COL));
    oPath.PushFeature(oMember);
    return GetFeatureRefBySyntax(oPath);
}

std::unique_ptr<FeatureRef> ListOfFeaturesRef::GetFeatureRefBySyntax(
    const FeatureIdWithContext& oPath) const
{
    const FeatureRefComponents& oComponents = GetFeatureRefComponents();
    SharedListOfValuesItemIdPtr poItem;
    // Besides the setting, this call reports through poItem whether the path ends at a list item;
    // it stays null when there is none.
    const SettingId& oLeaf = oPath.GetSetting(poItem);
    // Must come before the syntax tests: a wildcard such as FEAT_ANY gets an option reference
    // whatever its syntax is.
    if (oLeaf.IsWildcard())
        return std::make_unique<OptionFeatureRef>(oComponents, oPath);
    // A list setting without an item id means the list as a whole. With an item id the path names
    // one element, and the switch on GetSyntax chooses the class for it.
    if (oLeaf.GetUniqueSyntax() == AVTE_LISTOFVALUES && poItem.Get() == nullptr)
        return std::make_unique<ListOfValuesRef>(oComponents, oPath);
    return MakeFeatureRefOfSyntax(oLeaf.GetSyntax(), oComponents, oPath);
}

// The path is not compared with eSyntax, so the caller must pass the syntax that fits the end of
// the path.
std::unique_ptr<FeatureRef> MakeFeatureRefOfSyntax(AttributeValueEnum eSyntax,
                                                   const FeatureRefComponents& oComponents,
                                                   const FeatureIdWithContext& oPath)
{
    switch (eSyntax)
    {
        case AVTE_OPTION:
            return std::make_unique<OptionFeatureRef>(oComponents, oPath);
        case AVTE_INTEGER:
            return std::make_unique<IntegerFeatureRef>(oComponents, oPath);
        case AVTE_DIMENSION:
            return std::make_unique<DimensionFeatureRef>(oComponents, oPath);
        case AVTE_STRING:
            return std::make_unique<StringFeatureRef>(oComponents, oPath);
        case AVTE_BOOLEAN:
            return std::make_unique<BooleanFeatureRef>(oComponents, oPath);
        case AVTE_RANGEOFINTEGER:
            return std::make_unique<RangeFeatureRef>(oComponents, oPath);
        case AVTE_RANGEOFDIMENSION:
            return std::make_unique<RangeOfDimensionFeatureRef>(oComponents, oPath);
        case AVTE_RESOLUTION:
            return std::make_unique<ResolutionFeatureRef>(oComponents, oPath);
        case AVTE_LISTOFVALUES:
            return std::make_unique<ListOfValuesRef>(oComponents, oPath);
        case AVTE_LISTOFATTRIBUTES:
            return std::make_unique<ListOfFeaturesRef>(oComponents, oPath);
        case AVTE_BYTES:
            return std::make_unique<BytesFeatureRef>(oComponents, oPath);
        case AVTE_DATETIME:
            return std::make_unique<DateTimeFeatureRef>(oComponents, oPath);
        // A syntax without a case of its own yields a collection reference instead of null or an
        // exception, so a newly added kind goes unnoticed here until it gets a case.
        default:
            return std::make_unique<ListOfFeaturesRef>(oComponents, oPath);
    }
}

// Each call builds a new view, which includes copying the sets and asking for the roles of the
// members. Keep the result when several questions follow.
std::unique_ptr<CapabilitiesNode> ListOfFeaturesRef::GetCapabilities() const
{
    return std::make_unique<ListOfFeaturesCapability>(GetFeatureIdWithContextRef(),
                                                      GetFeaturePoliciesRef(), GetCapabilitiesRef(),
                                                      GetStateInfoManagerPtr());
}

// Same arguments as GetCapabilities; the typed return value spares the caller a cast.
std::unique_ptr<const ListOfFeaturesCapability> ListOfFeaturesRef::GetListOfFeaturesCapabilities()
    const
{
    return std::make_unique<const ListOfFeaturesCapability>(
        GetFeatureIdWithContextRef(), GetFeaturePoliciesRef(), GetCapabilitiesRef(),
        GetStateInfoManagerPtr());
}

std::unique_ptr<AttributeValue> ListOfFeaturesRef::GetDefaultAttributeValue() const
{
    std::unique_ptr<AttributeValue> poDefault = GetDefaultValueOfPath();
    // Having no default is not an error: callers get an empty collection and never a null pointer.
    if (!poDefault)
        return std::make_unique<ListOfAttributes>();
    // Callers cast the result to ListOfAttributes, so another kind has to stop here.
    if (poDefault->GetAttributeValueType() != AVTE_LISTOFATTRIBUTES)
        QD_THROW(ExceptionFeatureIsOfADifferentType);
    return poDefault;
}

std::unique_ptr<FeatureIdWithContext> ListOfFeaturesRef::GetAppropriateFeatureForDefaults(
    const FeatureIdWithContext& oPath) const
{
    const std::unique_ptr<SettingIdWithContext> poPath =
        GetDataModelFeatureServicesRef().GetAppropriateFeatureForDefaults(oPath);
    // Null from the services is passed on, so callers must test the result before using it.
    if (!poPath)
        return nullptr;
    // The services answer with a general setting path; it is turned into a feature path that the
    // caller owns.
    return std::make_unique<FeatureIdWithContext>(*poPath);
}

void ListOfFeaturesRef::RestoreToDefaultValue()
{
    // The default is fetched inside the callback, and SetValue takes over its ownership. One write
    // at the collection's path replaces the whole value, so members changed earlier don't survive
    // beside the default. An exception from fetching the default is raised before SetValue runs.
    ApplyChange(GetFeatureIdWithContextRef(), [&](Settings& oStore)
                { oStore.SetValue(GetFeatureIdWithContextRef(), GetDefaultAttributeValue()); });
}

std::unique_ptr<FeatureRef> ListOfFeaturesRef::Clone() const
{
    return std::make_unique<ListOfFeaturesRef>(*this);
}
