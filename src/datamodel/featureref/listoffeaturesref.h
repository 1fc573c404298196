// ListOfFeaturesRef: the reference to a collection, the way down the settings
// tree to typed references of its members.
#pragma once

#include "datamodel/featureref/booleanfeatureref.h"
#include "datamodel/featureref/bytesfeatureref.h"
#include "datamodel/featureref/datetimefeatureref.h"
#include "datamodel/featureref/dimensionfeatureref.h"
#include "datamodel/featureref/featureref.h"
#include "datamodel/featureref/integerfeatureref.h"
#include "datamodel/featureref/listoffeaturescapability.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/featureref/rangefeatureref.h"
#include "datamodel/featureref/rangeofdimensionfeatureref.h"
#include "datamodel/featureref/resolutionfeatureref.h"
#include "datamodel/featureref/stringfeatureref.h"

#include <memory>

class ListOfValuesRef;

/// A reference to a setting that holds a list of attributes (the job root,
/// "media-col", an item of a list of collections). A member is reached by
/// its `FeatureId` (appended as one more level) or by a relative path
/// (appended whole). Typed access checks the member's kind first and raises
/// `ExceptionFeatureIsOfADifferentType` before anything is built.
class QDENGINE_API ListOfFeaturesRef final : public FeatureRef
{
public:
    ListOfFeaturesRef(const FeatureRefComponents& oComponents, const FeatureIdWithContext& oPath);
    ListOfFeaturesRef(const ListOfFeaturesRef& oOther) = default;
    ListOfFeaturesRef& operator=(const ListOfFeaturesRef& oOther) = default;
    ~ListOfFeaturesRef() override = default;

    FeatureRefEnum GetFeatureRefType() const override { return FEATURE_REF_LIST_OF_FEATURES; }
    std::unique_ptr<CapabilitiesNode> GetCapabilities() const override;
    /// The collection's default; a new empty collection when there is none;
    /// `ExceptionFeatureIsOfADifferentType` for a default of another kind.
    std::unique_ptr<AttributeValue> GetDefaultAttributeValue() const override;
    std::unique_ptr<FeatureRef> Clone() const override;

    ListOfFeaturesRef GetListOfFeatures(const FeatureIdWithContext& oRelative) const;
    ListOfFeaturesRef GetListOfFeatures(const FeatureId& oMember) const;
    /// The member list as a whole; by relative path the path must end at the
    /// list feature itself, not at one of its items.
    ListOfValuesRef GetListOfValues(const FeatureIdWithContext& oRelative) const;
    ListOfValuesRef GetListOfValues(const FeatureId& oMember) const;
    OptionFeatureRef GetOptionFeature(const FeatureIdWithContext& oRelative) const;
    OptionFeatureRef GetOptionFeature(const FeatureId& oMember) const;
    IntegerFeatureRef GetIntegerFeature(const FeatureIdWithContext& oRelative) const;
    IntegerFeatureRef GetIntegerFeature(const FeatureId& oMember) const;
    DimensionFeatureRef GetDimensionFeature(const FeatureIdWithContext& oRelative) const;
    DimensionFeatureRef GetDimensionFeature(const FeatureId& oMember) const;
    BooleanFeatureRef GetBooleanFeature(const FeatureIdWithContext& oRelative) const;
    BooleanFeatureRef GetBooleanFeature(const FeatureId& oMember) const;
    StringFeatureRef GetStringFeature(const FeatureIdWithContext& oRelative) const;
    StringFeatureRef GetStringFeature(const FeatureId& oMember) const;
    ResolutionFeatureRef GetResolutionFeature(const FeatureIdWithContext& oRelative) const;
    ResolutionFeatureRef GetResolutionFeature(const FeatureId& oMember) const;
    BytesFeatureRef GetBytesFeature(const FeatureIdWithContext& oRelative) const;
    BytesFeatureRef GetBytesFeature(const FeatureId& oMember) const;
    DateTimeFeatureRef GetDateTimeFeature(const FeatureIdWithContext& oRelative) const;
    DateTimeFeatureRef GetDateTimeFeature(const FeatureId& oMember) const;
    RangeFeatureRef GetRangeFeature(const FeatureIdWithContext& oRelative) const;
    RangeFeatureRef GetRangeFeature(const FeatureId& oMember) const;
    RangeOfDimensionFeatureRef GetRangeOfDimensionFeature(
        const FeatureIdWithContext& oRelative) const;
    RangeOfDimensionFeatureRef GetRangeOfDimensionFeature(const FeatureId& oMember) const;

    /// A new reference of the class the member's setting needs.
    std::unique_ptr<FeatureRef> GetFeature(const FeatureIdWithContext& oRelative) const;
    /// The same; a member of "media-col" is reached through "media-col".
    std::unique_ptr<FeatureRef> GetFeature(const FeatureId& oMember) const;

    std::unique_ptr<const ListOfFeaturesCapability> GetListOfFeaturesCapabilities() const;
    /// The path under which the default of `oPath` is stored.
    std::unique_ptr<FeatureIdWithContext> GetAppropriateFeatureForDefaults(
        const FeatureIdWithContext& oPath) const;
    /// Stores the collection's default (members included) under one transaction.
    void RestoreToDefaultValue();

    /// Whether `eFeature` is one of the members of "media-col" that
    /// `GetFeature` by member reaches through it.
    static bool IsMediaColMember(DataModelIds::tagFeatureEnum eFeature);

private:
    FeatureIdWithContext MakeMemberPath(const FeatureId& oMember) const;
    FeatureIdWithContext MakeMemberPath(const FeatureIdWithContext& oRelative) const;
    /// A new reference on the complete `oPath` of the class its setting needs.
    std::unique_ptr<FeatureRef> GetFeatureRefBySyntax(const FeatureIdWithContext& oPath) const;
};
