// FeaturePolicies: the yes/no questions that the data model, the settings
// store, the translators and the capabilities manager ask of a feature's policies.
#pragma once

#include "datamodel/attributes/datamodelids.h"
#include "platform/exports.h"

class FeatureId;
class FeatureIdWithContext;
class SettingId;
class SettingIdWithContext;

/// The policy questions, answered from the entries of the calling thread's
/// feature dictionary and the data model's mode. The base of the capabilities
/// manager, which supplies the five questions that also consider
/// capabilities. Used on the thread of its data model. A question about a
/// feature without an entry raises `ExceptionUnknownKeyRequest`.
class QDENGINE_API FeaturePolicies
{
public:
    explicit FeaturePolicies(DataModelIds::DataModelModeEnum eMode) : m_eMode(eMode) {}
    FeaturePolicies(const FeaturePolicies& oOther) = default;
    FeaturePolicies& operator=(const FeaturePolicies& oOther) = default;
    virtual ~FeaturePolicies() = default;

    // The questions the deriving class answers.
    virtual bool IsRequired(const SettingIdWithContext& oSetting, bool fFlag) const = 0;
    virtual bool IsReadOnly(const SettingIdWithContext& oSetting, bool fFlag) const = 0;
    /// The base's answer: Vpif participation 43, 45, 47 or 48.
    virtual bool IsExportVpifCapable(const SettingIdWithContext& oSetting) const = 0;
    /// The base's answer: Vpif participation 44, 46, 47 or 48.
    virtual bool IsImportVpifCapable(const SettingIdWithContext& oSetting) const = 0;
    virtual bool IsPrintedVpifCapable(const SettingIdWithContext& oSetting) const = 0;

    DataModelIds::DataModelModeEnum GetMode() const { return m_eMode; }

    bool IsImmutable(const SettingIdWithContext& oSetting) const;
    bool AreConstraintsInvolvingFeatureAllowed(const SettingIdWithContext& oSetting) const;
    bool IsStateOnlyFeature(const SettingIdWithContext& oSetting) const;
    bool IsDeviceOnly(const SettingIdWithContext& oSetting) const;
    bool IsDocumentOnly(const SettingIdWithContext& oSetting) const;
    bool IsSavedInDeviceCapabilties(const FeatureId& oFeature) const;
    bool IsSavedInDeviceCapabilties(const SettingIdWithContext& oSetting) const;
    bool IsLoadedFromDeviceCapabilties(const FeatureId& oFeature) const;
    bool IsLoadedFromDeviceCapabilties(const SettingIdWithContext& oSetting) const;
    bool IsSavedInDeviceDefaults(const SettingIdWithContext& oSetting) const;
    bool IsLoadedFromDeviceDefaults(const SettingIdWithContext& oSetting) const;
    bool IsSavedInDevMode(const SettingIdWithContext& oSetting) const;
    bool IsLoadedFromDevMode(const SettingIdWithContext& oSetting) const;
    bool IsSavedInSavedSettings(const SettingIdWithContext& oSetting,
                                DataModelIds::DataModelModeEnum eMode) const;
    bool IsLoadedFromSavedSettings(const SettingIdWithContext& oSetting,
                                   DataModelIds::DataModelModeEnum eMode) const;
    bool IsSavedInDefaultSettings(const SettingIdWithContext& oSetting,
                                  DataModelIds::DataModelModeEnum eMode) const;
    bool IsLoadedFromDefaultSettings(const SettingIdWithContext& oSetting,
                                     DataModelIds::DataModelModeEnum eMode) const;
    bool IsSavedInDeviceSettings(const SettingIdWithContext& oSetting) const;
    bool IsLoadedFromDeviceSettings(const SettingIdWithContext& oSetting) const;
    bool IsAffectedByDriverDefaults(const SettingIdWithContext& oSetting,
                                    DataModelIds::DataModelModeEnum eMode) const;
    bool IsParticipatingInStockList(const SettingIdWithContext& oSetting,
                                    DataModelIds::StockListParticipateEnum eKind) const;
    bool IsTransactable(const SettingIdWithContext& oSetting) const;
    bool IsStatusFeature(const SettingIdWithContext& oSetting) const;
    bool IsCpssSetting(const SettingId& oSetting) const;
    bool IsAllValidationDenied(const SettingIdWithContext& oSetting) const;
    bool IsSupportForFeatureValidated(const SettingIdWithContext& oSetting) const;
    bool AreValuesForFeatureValidated(const SettingIdWithContext& oSetting) const;
    /// Both answers above from one reading of the feature's policy.
    void GetFeatureValidation(const SettingIdWithContext& oSetting, bool& fSupport,
                              bool& fValues) const;
    /// The same, with `oLeaf` the feature of `oSetting`'s leaf setting: a
    /// caller that holds that feature id spares the dictionary look-up.
    void GetFeatureValidation(const SettingIdWithContext& oSetting, const FeatureId& oLeaf,
                              bool& fSupport, bool& fValues) const;
    bool IsPrintedVpifCapable_ThisDoesNotConsiderCapabilities(
        const SettingIdWithContext& oSetting) const;
    bool IsSavedInCbrs(const SettingIdWithContext& oSetting) const;
    bool IsLoadedFromCbrs(const SettingIdWithContext& oSetting) const;
    bool IsSpecialCbrRootFeature(const SettingIdWithContext& oSetting) const;
    bool IsManagedParent(const SettingIdWithContext& oSetting) const;
    bool IsContextParent(const SettingIdWithContext& oSetting) const;
    bool IsCodeDriven(const FeatureId& oFeature) const;
    bool IsNonDocumentFeatureInDocumentMode(const SettingIdWithContext& oSetting) const;
    bool IsDeviceOnlyFeatureInDocumentMode(const SettingIdWithContext& oSetting) const;
    bool IsNonDeviceFeatureInDeviceMode(const SettingIdWithContext& oSetting) const;
    bool IsDocumentOnlyFeatureInDeviceMode(const SettingIdWithContext& oSetting) const;
    DataModelIds::RequiredPolicyEnum GetRequiredPolicyEnum(const FeatureId& oFeature) const;

    /// Whether the feature is one of the driver-version attributes of the
    /// kind of driver data `iKind` (1 to 6; kind 1 holds them all). These are
    /// kept out of saved, default and device settings.
    static bool IsDriverVersionAttributeFeature(const SettingId& oSetting, int iKind);

private:
    /// Mode 2 (device) for `IsDeviceOnly`, mode 1 for `IsDocumentOnly`.
    bool IsOnlyInMode(const SettingIdWithContext& oSetting,
                      DataModelIds::DataModelModeEnum eMode) const;

    DataModelIds::DataModelModeEnum m_eMode;
};
