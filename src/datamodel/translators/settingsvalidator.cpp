#include "datamodel/translators/settingsvalidator.h"

#include "datamodel/attributes/attribute.h"
#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/dimensionvalue.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/integervalue.h"
#include "datamodel/attributes/listofattributes.h"
#include "datamodel/attributes/listvalue.h"
#include "datamodel/attributes/listvalueindexwalk.h"
#include "datamodel/attributes/optionvalue.h"
#include "datamodel/attributes/pushedsetting.h"
#include "datamodel/attributes/rangeofdimensionvalue.h"
#include "datamodel/attributes/rangeofintegervalue.h"
#include "datamodel/attributes/setofsettingids.h"
#include "datamodel/attributes/sharedfeatureidindexedsets.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/handlers/requiredfeaturehandler.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/settings/idefaultsettings.h"
#include "datamodel/settings/settings.h"
#include "datamodel/settings/settingscontext.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

SettingsValidatorProblem::SettingsValidatorProblem(const SettingIdWithContext& oList,
                                                   const Attribute& oAttribute, std::int32_t iCode)
    : m_poListPath(oList.Clone()), m_poAttribute(&oAttribute), m_iCode(iCode)
{
}

SettingsValidatorProblem::~SettingsValidatorProblem() = default;

namespace
{

/// The membership test of a collection's attributes in its supported sets.
/// A long list asks it of many attributes: it asks the sorted feature numbers
/// of the sets that the capabilities keep for the collection, which answer
/// without walking the sets' trees. Used only while the look-ups cannot write
/// the capabilities (no copy-back), so that the sets stay as read.
class SupportedMembers
{
public:
    /// Lists of fewer attributes ask the sets themselves.
    static constexpr std::uint32_t kGatherFrom = 16;

    SupportedMembers(const CapabilitiesManager& oCapabilities, const SettingIdWithContext& oPath,
                     std::uint32_t uAttributes)
    {
        if (oCapabilities.IsCopyBack() || uAttributes < kGatherFrom)
        {
            m_poSets = oCapabilities.GetSupportedFeatureSets(oPath, false);
            return;
        }
        m_poFeatures = oCapabilities.GetSortedSupportedFeatureEnums(oPath);
        const std::vector<DataModelIds::tagFeatureEnum>& veFeatures = *m_poFeatures;
        // Numbers within a modest span are marked in a bitmap, which answers
        // without a search.
        if (veFeatures.empty() ||
            static_cast<std::int64_t>(veFeatures.back()) - veFeatures.front() >= kBitmapSpan)
            return;
        m_iFirst = veFeatures.front();
        m_vfMarked.assign(static_cast<std::size_t>(veFeatures.back() - m_iFirst) + 1, false);
        for (const DataModelIds::tagFeatureEnum e : veFeatures)
            m_vfMarked[static_cast<std::size_t>(e - m_iFirst)] = true;
    }

    bool Contains(const FeatureId& oFeature) const
    {
        if (m_poFeatures.Get() == nullptr)
            return m_poSets.Get() != nullptr && m_poSets->IsFeatureIdInAnySet(oFeature);
        const DataModelIds::tagFeatureEnum eFeature = oFeature.GetFeatureEnum();
        if (!m_vfMarked.empty())
        {
            const std::int64_t llAt = static_cast<std::int64_t>(eFeature) - m_iFirst;
            return llAt >= 0 && llAt < static_cast<std::int64_t>(m_vfMarked.size()) &&
                   m_vfMarked[static_cast<std::size_t>(llAt)];
        }
        return std::binary_search(m_poFeatures->begin(), m_poFeatures->end(), eFeature);
    }

private:
    static constexpr std::int64_t kBitmapSpan = 1 << 16;

    SharedPtr<SharedFeatureIdIndexedSets> m_poSets;
    SharedPtr<std::vector<DataModelIds::tagFeatureEnum>> m_poFeatures;
    std::int64_t m_iFirst = 0;
    std::vector<bool> m_vfMarked;
};

/// The path of a list's member. A member that the store names directly (its
/// feature under the list's path) is pushed, sharing the attribute's feature
/// id, onto the list's one member path and popped again when its turn ends:
/// a long list makes one path, not a path and a feature copy per member.
/// Other members (context features, media features outside "media-col",
/// capabilities, list items) get a path of their own.
class MemberPath
{
public:
    /// `oShared` is the list's path, which a directly named member extends;
    /// `fMapContextFeatures` as for `Settings::GetSettingIdWithContextForChild`
    /// (a directly named member is never a context feature).
    MemberPath(const Settings& oSettings, const SettingIdWithContext& oList,
               const Attribute& oMember, SettingIdWithContext& oShared, bool fMapContextFeatures)
    {
        const AttributeId& oId = oMember.GetAttributeId();
        if (Settings::NamesFeatureChildDirectly(oList, oId))
            m_oShared.emplace(oShared, oMember.GetAttributeIdSharedPtr());
        else
            m_poOwn = oSettings.GetSettingIdWithContextForChild(oList, oId, fMapContextFeatures);
    }
    MemberPath(const MemberPath&) = delete;
    MemberPath& operator=(const MemberPath&) = delete;

    const SettingIdWithContext* Get() const
    {
        return m_oShared ? &m_oShared->Get() : m_poOwn.get();
    }
    /// Whether the member extends the list's path (it is named directly).
    bool IsShared() const { return m_oShared.has_value(); }

private:
    std::optional<PushedSetting> m_oShared;
    std::unique_ptr<SettingIdWithContext> m_poOwn;
};

/// The one capability type that checks a value of this kind: the integer
/// range for integers (and their ranges), the length range for lengths (and
/// theirs), the supported values for options; none for other kinds.
/// The kinds of the three types are disjoint, so a value meets at most one of
/// its feature's capability types.
std::optional<DataModelIds::CapabilityTypeEnum> ValueCheckOf(AttributeValueEnum eKind)
{
    switch (eKind)
    {
        case AVTE_INTEGER:
        case AVTE_RANGEOFINTEGER:
            return DataModelIds::CAPTYPE_INT_RANGE;
        case AVTE_DIMENSION:
        case AVTE_RANGEOFDIMENSION:
            return DataModelIds::CAPTYPE_DIMENSION_RANGE;
        case AVTE_OPTION:
            return DataModelIds::CAPTYPE_SUPPORTED_VALUES;
        default:
            return std::nullopt;
    }
}

/// Whether a specified status feature counts as supported in the store: in
/// the current settings while status features are live; in the active
/// defaults until then; in the standard or overridden defaults until then
/// when integration writes that set. (The vocabulary validates no status
/// feature today, so this decides only for a dictionary that does.)
bool IsStatusExempt(const CapabilitiesManager& oCapabilities, const Settings& oSettings)
{
    const bool fLive = oCapabilities.AreStatusFeaturesLive();
    switch (oSettings.GetSettingsInstanceId())
    {
        case DataModelIds::SETTINGS_CURRENT:
            return fLive;
        case DataModelIds::SETTINGS_DEFAULT:
        {
            const std::int32_t iSet = oSettings.GetSettingsContext().GetDefaultSet();
            if (iSet == DEFAULT_SETTINGS_ACTIVE)
                return !fLive;
            if (iSet == DEFAULT_SETTINGS_STANDARD || iSet == DEFAULT_SETTINGS_OVERRIDDEN)
                return !fLive && oCapabilities.GetCurrentDefaultSet() == iSet;
            return false;
        }
        default:
            return false;
    }
}

}  // namespace

SettingsValidator::SettingsValidator(CapabilitiesManager& oCapabilities,
                                     std::unique_ptr<SettingsValidationAttributeFilter> poFilter,
                                     Settings& oSettings)
    : m_oCapabilities(oCapabilities), m_poFilter(std::move(poFilter)), m_oSettings(oSettings)
{
}

SettingsValidator::~SettingsValidator() = default;

bool SettingsValidator::HasIsSupportedCapability(const FeatureId& oFeature)
{
    return CapabilityId::DoesCapabilityIdExist(oFeature, DataModelIds::CAPTYPE_IS_SUPPORTED);
}

bool SettingsValidator::IsInSupportedSets(const SettingIdWithContext& oPath) const
{
    const std::unique_ptr<SettingIdWithContext> poParent = AttributeFilter::ParentOf(oPath);
    if (poParent == nullptr)
        return false;
    const SharedPtr<SharedFeatureIdIndexedSets> poSets =
        m_oCapabilities.GetSupportedFeatureSets(*poParent, false);
    return poSets.Get() != nullptr &&
           poSets->IsFeatureIdInAnySet(FeatureId(oPath.GetSetting().GetFeatureEnum()));
}

void SettingsValidator::ValidateSettings(std::int32_t iMode, std::int32_t iEnforceRequired)
{
    QD_OPEN_EXECUTION_CONTEXT(ECIE_SETTINGS_VALIDATOR);
    SetOfSettingIds oChanged;
    SetOfSettingIds oNewlySpecified;
    m_fResolve = iMode == 1 || iMode == 2;
    m_iEnforceRequired = iEnforceRequired;
    const FeatureIdWithContext oRoot;
    ValidateAttributeList(m_oSettings.GetRootListOfAttributes(), oRoot, oRoot, false, oChanged,
                          oNewlySpecified);
    ReportSettingsAffectedByOperation(m_oSettings, oChanged, oNewlySpecified);
}

void SettingsValidator::ValidateAttributeList(ListValue& oList, const SettingIdWithContext& oPath,
                                              const SettingIdWithContext& oCapabilitiesPath,
                                              bool fParentUnspecified, SetOfSettingIds& oChanged,
                                              SetOfSettingIds& oNewlySpecified)
{
    const bool fStatusExempt = IsStatusExempt(m_oCapabilities, m_oSettings);
    const bool fInsideUnspecified = fParentUnspecified || !oList.IsSpecified();
    const bool fCollection = oList.GetAttributeValueType() == AVTE_LISTOFATTRIBUTES;
    // The support check is made only for a collection's attributes.
    std::optional<SupportedMembers> oSupported;
    if (fCollection)
        oSupported.emplace(m_oCapabilities, oCapabilitiesPath, oList.GetNumberOfAttributes());
    // The two paths differ where the list lies under a context feature.
    const bool fSamePaths = &oPath == &oCapabilitiesPath || oPath.IsEqual(oCapabilitiesPath);
    // A specified collection gets its required members. Enforcement 2 marks
    // them here (only when resolving: the run may change nothing otherwise);
    // any other enforcement but 1 reports the collection newly specified, so
    // that the required-feature handler marks them in the current settings.
    // A collection reached through a context feature is described by the
    // capabilities of its parent feature and is left alone.
    if (m_iEnforceRequired != 1 && fCollection && !fInsideUnspecified && fSamePaths)
    {
        if (m_iEnforceRequired == 2)
            RequiredFeatureHandler::RequiredFeaturesSettingsValidation(
                m_oSettings, m_oCapabilities, oPath, oCapabilitiesPath, m_fResolve,
                &static_cast<const ListOfAttributes&>(oList));
        else
            oNewlySpecified.InsertSetting(oPath);
    }

    std::vector<std::unique_ptr<SettingsValidatorProblem>> vpoProblems;
    FeatureIdWithContext oMemberPath(oPath);
    // The capabilities' own member path, made only where the list's two paths
    // differ.
    std::optional<FeatureIdWithContext> oCapabilitiesMemberPath;
    ListValueIndexWalk<ListValue> oWalk(oList);
    for (std::uint32_t u = 0; u < oList.GetNumberOfAttributes(); ++u)
    {
        Attribute* poAttribute = oWalk.At(u);
        if (poAttribute == nullptr || poAttribute->GetAttributeValuePtr() == nullptr ||
            poAttribute->GetAttributeIdPtr() == nullptr)
            continue;
        AttributeValue& oValue = *poAttribute->GetAttributeValuePtr();
        // The store names a context feature itself; the capabilities describe
        // it under its parent feature. A member named directly has one path in
        // both where the list has.
        const MemberPath oMember(m_oSettings, oPath, *poAttribute, oMemberPath, false);
        const SettingIdWithContext* poChild = oMember.Get();
        std::optional<MemberPath> oCapabilitiesMember;
        const SettingIdWithContext* poCapabilitiesChild = poChild;
        if (!fSamePaths || !oMember.IsShared())
        {
            if (!fSamePaths && !oCapabilitiesMemberPath)
                oCapabilitiesMemberPath.emplace(oCapabilitiesPath);
            oCapabilitiesMember.emplace(m_oSettings, oCapabilitiesPath, *poAttribute,
                                        fSamePaths ? oMemberPath : *oCapabilitiesMemberPath, true);
            poCapabilitiesChild = oCapabilitiesMember->Get();
        }
        if (poChild == nullptr || poCapabilitiesChild == nullptr ||
            poChild->GetSettingIdWithContextKind() != AttributeId::ATTRIBUTE_ID_FEATURE ||
            poCapabilitiesChild->GetSettingIdWithContextKind() != AttributeId::ATTRIBUTE_ID_FEATURE)
            continue;
        bool fSupportValidated = false;
        bool fValuesValidated = false;
        // A directly named member's path ends in the attribute's own feature
        // id, whose dictionary entry the named-directly test has just read.
        const FeatureId* poLeaf =
            oMember.IsShared() ? &static_cast<const FeatureId&>(poAttribute->GetAttributeId())
                               : nullptr;
        if (poLeaf != nullptr)
            m_poFilter->GetValidation(*poChild, *poLeaf, fSupportValidated, fValuesValidated);
        else
            m_poFilter->GetValidation(*poChild, fSupportValidated, fValuesValidated);
        if (!fSupportValidated && !fValuesValidated)
            continue;
        if (fCollection && fSupportValidated)
        {
            // Where the two paths are one, the capabilities' leaf is that id too.
            const FeatureId oFeature(poLeaf != nullptr && poCapabilitiesChild == poChild
                                         ? poLeaf->GetFeatureEnum()
                                         : poCapabilitiesChild->GetSetting().GetFeatureEnum());
            bool fSupported = oSupported->Contains(oFeature);
            if (!fSupported && fStatusExempt &&
                m_oCapabilities.IsStatusFeature(*poCapabilitiesChild) && oValue.IsSpecified() &&
                !fInsideUnspecified)
                fSupported = true;
            if (!fSupported && HasIsSupportedCapability(oFeature))
            {
                bool fFound = false;
                fSupported =
                    m_oCapabilities.GetIsSupportedCapabilityValue_ThisIsNotATestForIsSupported(
                        *poCapabilitiesChild, &fFound) &&
                    fFound;
            }
            if (!fSupported)
            {
                const std::int32_t iCode = oValue.IsSpecified() && !fInsideUnspecified ? 2 : 1;
                vpoProblems.push_back(
                    std::make_unique<UnsupportedFeatureProblem>(oPath, *poAttribute, iCode));
                continue;
            }
        }
        if (!fValuesValidated)
            continue;
        if (oValue.IsList())
            ValidateAttributeList(static_cast<ListValue&>(oValue), *poChild, *poCapabilitiesChild,
                                  fInsideUnspecified, oChanged, oNewlySpecified);
        else
            ValidateAttributeValue(*poAttribute, *poChild, *poCapabilitiesChild, fInsideUnspecified,
                                   oChanged);
    }
    if (!m_fResolve)
        return;
    SettingsContext& oContext = m_oSettings.GetSettingsContext();
    for (const std::unique_ptr<SettingsValidatorProblem>& poProblem : vpoProblems)
    {
        const Attribute& oAttribute = poProblem->GetAttribute();
        if (poProblem->GetCode() == 2 &&
            AttributeTransformer::ContextRecordsChange(m_oSettings, oPath))
            oChanged.InsertSetting(oPath);
        SetOfSettingIds oGone;
        const std::unique_ptr<SettingIdWithContext> poChild =
            m_oSettings.GetSettingIdWithContextForChild(oPath, *oAttribute.GetAttributeIdPtr(),
                                                        false);
        if (poChild != nullptr)
        {
            oGone.InsertSetting(*poChild);
            if (oAttribute.GetAttributeValuePtr()->IsList())
                m_oSettings.CollectSettingIdsUnder(
                    *poChild, static_cast<const ListValue&>(*oAttribute.GetAttributeValuePtr()),
                    oGone);
        }
        oList.DeleteAttribute(&oAttribute);
        oContext.ReportSettingChange(oGone,
                                     FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED));
        RevokeNotificationsForDeletedSettings(m_oSettings, oGone);
    }
}

void SettingsValidator::ValidateAttributeValue(const Attribute& oAttribute,
                                               const SettingIdWithContext& oPath,
                                               const SettingIdWithContext& oCapabilitiesPath,
                                               bool fInsideUnspecified, SetOfSettingIds& oChanged)
{
    const AttributeValue& oValue = *oAttribute.GetAttributeValuePtr();
    const AttributeValueEnum eKind = oValue.GetAttributeValueType();
    // A value meets at most one of its feature's capability types: the one
    // that checks its kind, when the feature has it.
    const std::optional<DataModelIds::CapabilityTypeEnum> oType = ValueCheckOf(eKind);
    if (!oType || !CapabilityId::DoesCapabilityIdExist(
                      static_cast<const FeatureId&>(oCapabilitiesPath.GetSetting()), *oType))
        return;
    // Asked only when an option is checked or a value is corrected: most
    // values need no answer, and each costs a look-up in the capabilities.
    int iRequired = -1;
    const auto IsRequired = [&]
    {
        if (iRequired < 0)
            iRequired = m_oCapabilities.IsRequired(oCapabilitiesPath) ? 1 : 0;
        return iRequired == 1;
    };
    std::unique_ptr<AttributeValue> poCorrected;
    bool fToUnset = false;
    if (*oType == DataModelIds::CAPTYPE_INT_RANGE)
    {
        int iMin = std::numeric_limits<int>::min();
        int iMax = std::numeric_limits<int>::max();
        m_oCapabilities.GetIntegerRange(oCapabilitiesPath, iMin, iMax);
        auto fnOutside = [iMin, iMax](std::int32_t i) { return i < iMin || i > iMax; };
        const std::int32_t iFix = iMin <= 0 && 0 <= iMax ? 0 : iMin;
        if (eKind == AVTE_INTEGER)
        {
            if (fnOutside(static_cast<const IntegerValue&>(oValue).GetValue()))
                poCorrected = std::make_unique<IntegerValue>(iFix);
        }
        else
        {
            const auto& oRange = static_cast<const RangeOfIntegerValue&>(oValue);
            if (fnOutside(oRange.GetLowerBound()) || fnOutside(oRange.GetUpperBound()))
                poCorrected = std::make_unique<RangeOfIntegerValue>(iFix, iFix);
        }
    }
    else if (*oType == DataModelIds::CAPTYPE_DIMENSION_RANGE)
    {
        Dimension oMin;
        Dimension oMax;
        if (m_oCapabilities.GetDimensionRange(oCapabilitiesPath, oMin, oMax))
        {
            auto fnOutside = [&oMin, &oMax](const Dimension& o) { return o < oMin || o > oMax; };
            const Dimension oZero(0.0, oMin.GetUnits());
            const Dimension oFix = fnOutside(oZero) ? oMin : oZero;
            if (eKind == AVTE_DIMENSION)
            {
                if (fnOutside(static_cast<const DimensionValue&>(oValue).GetDimensionValue()))
                    poCorrected = std::make_unique<DimensionValue>(oFix);
            }
            else
            {
                const auto& oRange = static_cast<const RangeOfDimensionValue&>(oValue);
                if (fnOutside(oRange.GetLowerBound()) || fnOutside(oRange.GetUpperBound()))
                    poCorrected = std::make_unique<RangeOfDimensionValue>(oFix, oFix);
            }
        }
    }
    else if (static_cast<const OptionValue&>(oValue).GetValue().GetAttributeIdEnum() ==
             AttributeId::ATTRIBUTE_ID_VALUE)
    {
        const ValueId oHeld = static_cast<const OptionValue&>(oValue).GetValueIdValueStaticCast();
        // A value made at run time for a supported feature is not in any list
        // of supported values.
        if (oHeld.IsDynamicallyGeneratedAttributeId() && IsInSupportedSets(oCapabilitiesPath))
            return;
        // A feature whose capabilities hold no list of supported values has
        // no value check, as a missing range has none.
        std::vector<ValueId> voSupported;
        if (!m_oCapabilities.GetOptions(oCapabilitiesPath, voSupported))
            return;
        const bool fUnset = oHeld.GetValueEnum() == DataModelIds::VAL_UNSPECIFIED;
        const bool fListed =
            std::find(voSupported.begin(), voSupported.end(), oHeld) != voSupported.end();
        if ((!fListed && !fUnset) || (fUnset && IsRequired()))
        {
            const ValueId oNew = IsRequired() && !voSupported.empty()
                                     ? voSupported.front()
                                     : ValueId(DataModelIds::VAL_UNSPECIFIED);
            if (!(oNew == oHeld))
            {
                poCorrected = std::make_unique<OptionValue>(oNew);
                fToUnset = oNew.GetValueEnum() == DataModelIds::VAL_UNSPECIFIED;
            }
        }
    }
    if (poCorrected == nullptr || !m_fResolve)
        return;
    if (!oValue.IsSpecified())
        poCorrected->SetIsSpecified(false);
    else if (!poCorrected->IsSpecified() && !fInsideUnspecified && IsRequired())
        poCorrected->SetIsSpecified(true);
    const bool fSpecified = poCorrected->IsSpecified();
    const_cast<Attribute&>(oAttribute).SetAttributeValue(std::move(poCorrected));
    if (fSpecified && !fInsideUnspecified && !fToUnset &&
        AttributeTransformer::ContextRecordsChange(m_oSettings, oPath))
        oChanged.InsertSetting(oPath);
}
