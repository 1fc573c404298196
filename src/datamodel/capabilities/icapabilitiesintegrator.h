// ICapabilitiesIntegrator: the side of the capabilities manager through which
// data sources, handlers and translators fill and read the capabilities of
// the data model.
#pragma once

#include "datamodel/attributes/attributevalueenum.h"
#include "datamodel/attributes/cpsssyntax.h"
#include "datamodel/attributes/datamodelids.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/listofvaluessettingsreference.h"
#include "datamodel/attributes/rangeofinteger.h"
#include "datamodel/attributes/resolution.h"
#include "datamodel/attributes/sharedfeatureidindexedsets.h"
#include "datamodel/attributes/valueid.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/dimension.h"
#include "utilities/utilitiesdll/sharedptr.h"

#include <utility>
#include <vector>

class FeatureIdList;
class FeatureIdWithContext;
class ListOfFeaturesSettingsReference;
class PageSize;
class SettingIdWithContext;

/// One run-time integer state feature to create: its name and the feature
/// number asked for (1 for a new number).
using IntegerStateFeatureRequest = std::pair<CVString, DataModelIds::tagFeatureEnum>;

/// Every capability of a setting path: reading (answers absent rather than
/// failing), adding, removing, linking and copying, and the creation of
/// features and values that the device reports at run time. "found", where
/// given, tells whether the capability exists. Implemented by
/// `CapabilitiesManager`; used on the thread of its data model.
class ICapabilitiesIntegrator
{
public:
    virtual ~ICapabilitiesIntegrator() = default;

    // Reading.
    /// The supported member features of a collection, shared (not copied).
    virtual SharedPtr<SharedFeatureIdIndexedSets> GetSupportedFeatureSets(
        const SettingIdWithContext& oCollection, bool fAddStatusFeatures) const = 0;
    virtual ListOfFeaturesSettingsReference GetListOfFeaturesSupportingUserDefinedValuesCapability(
        const SettingIdWithContext& oCollection) const = 0;
    virtual bool GetIntegerRange(const SettingIdWithContext& oPath, int& iMin, int& iMax) const = 0;
    virtual bool GetDimensionRange(const SettingIdWithContext& oPath, Dimension& oMin,
                                   Dimension& oMax) const = 0;
    virtual void GetPageSizes(const SettingIdWithContext& oPath,
                              std::vector<PageSize>& voPageSizes) const = 0;
    virtual bool GetResolutions(const SettingIdWithContext& oPath,
                                std::vector<Resolution>& voResolutions) const = 0;
    virtual bool GetListOfRanges(const SettingIdWithContext& oPath,
                                 std::vector<RangeOfInteger>& voRanges) const = 0;
    virtual bool GetOptions(const SettingIdWithContext& oPath,
                            std::vector<ValueId>& voValues) const = 0;
    virtual ListOfValuesSettingsReference GetOptionsReference(const SettingIdWithContext& oPath,
                                                              bool* pfFound) const = 0;
    virtual CVString GetSupportedCharacters(const SettingIdWithContext& oPath,
                                            bool* pfFound) const = 0;
    /// The stored is-supported capability value (24009), not the support test.
    virtual bool GetIsSupportedCapabilityValue_ThisIsNotATestForIsSupported(
        const SettingIdWithContext& oPath, bool* pfFound) const = 0;
    virtual void GetSupportedRootFeatures(std::vector<FeatureId>& voFeatures) const = 0;
    virtual void GetAllSupportedContextsForFeature(
        const FeatureId& oFeature, std::vector<FeatureIdWithContext>& voPaths) const = 0;
    virtual bool IsRequired(const SettingIdWithContext& oPath) const = 0;
    virtual bool IsUserDefinableInParent(const SettingIdWithContext& oParent,
                                         const FeatureId& oFeature, bool fFlag) const = 0;
    virtual bool IsUserDefinable(const SettingIdWithContext& oPath, bool fFlag) const = 0;

    // Adding.
    virtual void AddListOfFeaturesSupportedCapability(const SettingIdWithContext& oCollection,
                                                      const FeatureId& oFeature, bool fMerge) = 0;
    /// True when the store changed or an inherited list was copied back.
    virtual bool AddListOfFeaturesSupportedCapability(const SettingIdWithContext& oCollection,
                                                      const FeatureIdList& oFeatures,
                                                      bool fMerge) = 0;
    virtual void AddListOfFeaturesRequiredCapability(const SettingIdWithContext& oCollection,
                                                     const FeatureId& oFeature, bool fMerge) = 0;
    virtual void AddListOfFeaturesRequiredCapability(const SettingIdWithContext& oCollection,
                                                     const FeatureIdList& oFeatures,
                                                     bool fMerge) = 0;
    virtual void AddListOfFeaturesSupportingUserDefinedValuesCapability(
        const SettingIdWithContext& oCollection, const FeatureId& oFeature, bool fMerge) = 0;
    virtual void AddListOfFeaturesSupportingUserDefinedValuesCapability(
        const SettingIdWithContext& oCollection, const FeatureIdList& oFeatures, bool fMerge) = 0;
    virtual void AddIntegerRangeCapability(const SettingIdWithContext& oPath, int iMin,
                                           int iMax) = 0;
    virtual void AddDimensionRangeCapability(const SettingIdWithContext& oPath,
                                             const Dimension& oMin, const Dimension& oMax) = 0;
    virtual void AddResolutionsCapability(const SettingIdWithContext& oPath,
                                          const std::vector<Resolution>& voResolutions,
                                          bool fMerge) = 0;
    virtual void AddListOfRangesCapability(const SettingIdWithContext& oPath,
                                           const std::vector<RangeOfInteger>& voRanges,
                                           bool fMerge) = 0;
    virtual void AddOptionsCapability(const SettingIdWithContext& oPath,
                                      const std::vector<ValueId>& voValues, bool fMerge) = 0;
    virtual void AddSupportedCharactersCapability(const SettingIdWithContext& oPath,
                                                  const CVString& sCharacters) = 0;
    virtual void AddIsSupportedCapability(const SettingIdWithContext& oPath, bool fSupported) = 0;

    // Removing.
    virtual void RemoveOptionsCapability(const SettingIdWithContext& oPath,
                                         const std::vector<ValueId>& voValues) = 0;
    virtual void RemoveResolutionsCapability(const SettingIdWithContext& oPath,
                                             const std::vector<Resolution>& voResolutions) = 0;
    virtual void RemoveListOfRangesCapability(const SettingIdWithContext& oPath,
                                              const std::vector<RangeOfInteger>& voRanges) = 0;
    /// Takes the feature out of its collection's supported features.
    virtual void RemoveFeatureCapability(const SettingIdWithContext& oPath) = 0;

    // Links: the target's capabilities follow the source's.
    virtual void LinkCapabilities(const FeatureIdWithContext& oTarget,
                                  const FeatureIdWithContext& oSource) = 0;
    virtual void UnlinkCapabilities(const FeatureIdWithContext& oTarget) = 0;
    virtual bool GetLinkSource(const SettingIdWithContext& oTarget,
                               FeatureIdWithContext& oSource) const = 0;

    // Copies inside the capabilities, from one path to another.
    virtual void CopyListOfAttributesCapabilities(const SettingIdWithContext& oFrom,
                                                  const SettingIdWithContext& oTo) = 0;
    virtual void CopyOptionCapabilities(const SettingIdWithContext& oFrom,
                                        const SettingIdWithContext& oTo) = 0;
    virtual void CopyRangeOfIntegerCapabilities(const SettingIdWithContext& oFrom,
                                                const SettingIdWithContext& oTo) = 0;
    virtual void CopyRangeOfDimensionCapabilities(const SettingIdWithContext& oFrom,
                                                  const SettingIdWithContext& oTo) = 0;
    virtual void CopySupportedCharactersCapabilities(const SettingIdWithContext& oFrom,
                                                     const SettingIdWithContext& oTo) = 0;
    virtual void CopyIsSupportedCapabilities(const SettingIdWithContext& oFrom,
                                             const SettingIdWithContext& oTo) = 0;

    // Features and values the device reports at run time.
    virtual FeatureId CreateDeviceFeature(const CVString& sName, AttributeValueEnum eSyntax,
                                          CpssSyntax oCpssSyntax,
                                          DataModelIds::DataModelModeEnum eMode,
                                          bool fAddToRoot) = 0;
    virtual void CreateIntegerStateFeatures(
        const std::vector<IntegerStateFeatureRequest>& voFeatures,
        DataModelIds::DataModelModeEnum eMode, bool fAddToRoot) = 0;
    virtual FeatureId CreateIntegerStateFeature(const CVString& sName,
                                                DataModelIds::tagFeatureEnum eFeature,
                                                DataModelIds::DataModelModeEnum eMode,
                                                bool fAddToRoot) = 0;
    virtual FeatureId CreateFeature(
        const CVString& sName, DataModelIds::tagFeatureEnum eFeature, AttributeValueEnum eSyntax,
        DataModelIds::DataModelModeEnum eMode, DataModelIds::RequiredPolicyEnum eRequired,
        DataModelIds::ImmutablePolicyEnum eImmutable, DataModelIds::CodeDrivenFlagEnum eCodeDriven,
        DataModelIds::DevmodeParticipationEnum eDevmode,
        DataModelIds::SavedSettingsParticipationEnum eSavedSettings,
        DataModelIds::DefaultSettingsParticipationEnum eDefaultSettings,
        DataModelIds::DriverDefaultsParticipationEnum eDriverDefaults,
        DataModelIds::StockListParticipateEnum eStockList,
        DataModelIds::CapabilitiesValidationPolicyEnum eCapabilitiesValidation,
        DataModelIds::ParentTypeEnum eParentType, DataModelIds::XxxDefaultFlagEnum eDefaultName,
        const FeatureIdList& oFeaturesWithSameValues, CpssSyntax oCpssSyntax,
        const CVString* psSecondName) = 0;
    virtual ValueId GetOrCreateValue(const FeatureId& oFeature, const CVString& sName,
                                     DataModelIds::tagValueEnum eValue,
                                     const CVString* psDisplayName) = 0;
    virtual ValueId GetValueIdForStringValue(const FeatureId& oFeature, const CVString& sName,
                                             const CVString& sDisplayName) = 0;
    virtual ValueId GetValueIdForStringValue(const FeatureId& oFeature, const CVString& sName) = 0;
    virtual void ChangeAssociatedDisplayString(const ValueId& oValue, const CVString& sDisplay) = 0;
    virtual ListOfFeaturesSettingsReference GetListOfFeaturesRequiredCapability(
        const SettingIdWithContext& oCollection) const = 0;
    virtual bool IsFeatureSupportedInParent(const SettingIdWithContext& oParent,
                                            const FeatureId& oFeature, bool fUseCache,
                                            bool fFlag) const = 0;
    virtual bool IsFeatureSupported(const SettingIdWithContext& oPath, bool fUseCache,
                                    bool fFlag) const = 0;
    /// Writes nothing.
    virtual void Dump() const {}
};
