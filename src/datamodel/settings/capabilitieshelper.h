// CapabilitiesHelper and its family: one look-up routine of the capabilities
// manager reads, and copies back, a capability of any kind through them.
#pragma once

#include "datamodel/attributes/datamodelids.h"
#include "datamodel/attributes/listofvaluessettingsreference.h"
#include "datamodel/attributes/rangeofinteger.h"
#include "datamodel/attributes/resolution.h"
#include "datamodel/settings/settings.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/dimension.h"

#include <cstdint>
#include <memory>
#include <vector>

class CapabilitiesManager;
class ListOfFeaturesSettingsReference;
class SettingIdWithContext;
class SharedFeatureIdIndexedSets;

/// Reads its kind of capability from a store into the caller's output and
/// copies a found capability to another path. Made on the stack around one
/// look-up, its output pointing at the caller's result; never outlives it.
class QDENGINE_API CapabilitiesHelper
{
public:
    virtual ~CapabilitiesHelper() = default;
    virtual DataModelIds::CapabilityTypeEnum GetCapabilityType() const = 0;
    /// 1 specified, 2 unspecified, 3 absent; fills the output unless 3.
    virtual SettingStateEnum ReadCapability(const Settings& oSettings,
                                            const SettingIdWithContext& oCapabilityId) = 0;
    /// The id without its first parent setting; null when there is none.
    virtual std::unique_ptr<SettingIdWithContext> GetCopyWithoutFirstParent(
        const SettingIdWithContext& oId) const;
    /// Copies the value at the found id onto the asked id, then reads the
    /// asked id into the output.
    virtual void CopyCapability(Settings& oSettings, const SettingIdWithContext& oFoundId,
                                const SettingIdWithContext& oAskedCapabilityId,
                                const SettingIdWithContext& oAskedSettingId);

protected:
    CapabilitiesHelper() = default;
};

/// Supported values (24005) as a list-of-values reference.
class QDENGINE_API ListOfValuesCapabilitiesHelper final : public CapabilitiesHelper
{
public:
    explicit ListOfValuesCapabilitiesHelper(ListOfValuesSettingsReference* poOutput)
        : m_poOutput(poOutput)
    {
    }
    DataModelIds::CapabilityTypeEnum GetCapabilityType() const override
    {
        return DataModelIds::CAPTYPE_SUPPORTED_VALUES;
    }
    SettingStateEnum ReadCapability(const Settings& oSettings,
                                    const SettingIdWithContext& oCapabilityId) override;

private:
    ListOfValuesSettingsReference* m_poOutput;
};

/// Supported values (24005) of a resolution feature.
class QDENGINE_API ResolutionValuesCapabilitiesHelper final : public CapabilitiesHelper
{
public:
    explicit ResolutionValuesCapabilitiesHelper(std::vector<Resolution>* pvoOutput)
        : m_pvoOutput(pvoOutput)
    {
    }
    DataModelIds::CapabilityTypeEnum GetCapabilityType() const override
    {
        return DataModelIds::CAPTYPE_SUPPORTED_VALUES;
    }
    SettingStateEnum ReadCapability(const Settings& oSettings,
                                    const SettingIdWithContext& oCapabilityId) override;

private:
    std::vector<Resolution>* m_pvoOutput;
};

/// An integer range (24002).
class QDENGINE_API RangeValuesCapabilitiesHelper final : public CapabilitiesHelper
{
public:
    RangeValuesCapabilitiesHelper(std::int32_t* piMinimum, std::int32_t* piMaximum)
        : m_piMinimum(piMinimum), m_piMaximum(piMaximum)
    {
    }
    DataModelIds::CapabilityTypeEnum GetCapabilityType() const override
    {
        return DataModelIds::CAPTYPE_INT_RANGE;
    }
    SettingStateEnum ReadCapability(const Settings& oSettings,
                                    const SettingIdWithContext& oCapabilityId) override;

private:
    std::int32_t* m_piMinimum;
    std::int32_t* m_piMaximum;
};

/// A range of dimensions (24003).
class QDENGINE_API RangeOfDimensionValuesCapabilitiesHelper final : public CapabilitiesHelper
{
public:
    RangeOfDimensionValuesCapabilitiesHelper(Dimension* poMinimum, Dimension* poMaximum)
        : m_poMinimum(poMinimum), m_poMaximum(poMaximum)
    {
    }
    DataModelIds::CapabilityTypeEnum GetCapabilityType() const override
    {
        return DataModelIds::CAPTYPE_DIMENSION_RANGE;
    }
    SettingStateEnum ReadCapability(const Settings& oSettings,
                                    const SettingIdWithContext& oCapabilityId) override;

private:
    Dimension* m_poMinimum;
    Dimension* m_poMaximum;
};

/// A list of integer ranges (24010).
class QDENGINE_API RangeOfIntegerValuesCapabilitiesHelper final : public CapabilitiesHelper
{
public:
    explicit RangeOfIntegerValuesCapabilitiesHelper(std::vector<RangeOfInteger>* pvoOutput)
        : m_pvoOutput(pvoOutput)
    {
    }
    DataModelIds::CapabilityTypeEnum GetCapabilityType() const override
    {
        return DataModelIds::CAPTYPE_LIST_OF_RANGES;
    }
    SettingStateEnum ReadCapability(const Settings& oSettings,
                                    const SettingIdWithContext& oCapabilityId) override;

private:
    std::vector<RangeOfInteger>* m_pvoOutput;
};

/// The supported characters (24006) as a string.
class QDENGINE_API CharactersCapabilitiesHelper final : public CapabilitiesHelper
{
public:
    explicit CharactersCapabilitiesHelper(CVString* psOutput) : m_psOutput(psOutput) {}
    DataModelIds::CapabilityTypeEnum GetCapabilityType() const override
    {
        return DataModelIds::CAPTYPE_SUPPORTED_CHARS;
    }
    SettingStateEnum ReadCapability(const Settings& oSettings,
                                    const SettingIdWithContext& oCapabilityId) override;

private:
    CVString* m_psOutput;
};

/// Whether a feature is supported at all (24009).
class QDENGINE_API IsSupportedCapabilitiesHelper final : public CapabilitiesHelper
{
public:
    explicit IsSupportedCapabilitiesHelper(bool* pfOutput) : m_pfOutput(pfOutput) {}
    DataModelIds::CapabilityTypeEnum GetCapabilityType() const override
    {
        return DataModelIds::CAPTYPE_IS_SUPPORTED;
    }
    SettingStateEnum ReadCapability(const Settings& oSettings,
                                    const SettingIdWithContext& oCapabilityId) override;

private:
    bool* m_pfOutput;
};

/// Where a `ListOfFeaturesCapabilitiesHelper` learns which features a
/// collection supports (the capabilities manager implements it).
class ISupportedFeatureSetsProvider
{
public:
    virtual ~ISupportedFeatureSetsProvider() = default;
    /// The supported feature sets of the collection at `oSettingId`.
    virtual SharedFeatureIdIndexedSets GetSupportedFeatureSets(
        const SettingIdWithContext& oSettingId) = 0;
};

/// Supported (24004), required (24007) or user-definable (24008) features.
class QDENGINE_API ListOfFeaturesCapabilitiesHelper final : public CapabilitiesHelper
{
public:
    /// `poSupported` may be null: a required or user-definable list is then
    /// copied back whole.
    ListOfFeaturesCapabilitiesHelper(ISupportedFeatureSetsProvider* poSupported,
                                     DataModelIds::CapabilityTypeEnum eKind,
                                     ListOfFeaturesSettingsReference* poOutput)
        : m_poSupported(poSupported), m_eKind(eKind), m_poOutput(poOutput)
    {
    }
    DataModelIds::CapabilityTypeEnum GetCapabilityType() const override { return m_eKind; }
    SettingStateEnum ReadCapability(const Settings& oSettings,
                                    const SettingIdWithContext& oCapabilityId) override;
    /// Nothing for a capability of the job; else the copy without the first
    /// parent, or the capability at the root when that copy is empty.
    std::unique_ptr<SettingIdWithContext> GetCopyWithoutFirstParent(
        const SettingIdWithContext& oId) const override;
    /// Required and user-definable lists keep only the features that the
    /// asked collection supports; nothing is copied when it supports none.
    void CopyCapability(Settings& oSettings, const SettingIdWithContext& oFoundId,
                        const SettingIdWithContext& oAskedCapabilityId,
                        const SettingIdWithContext& oAskedSettingId) override;

private:
    ISupportedFeatureSetsProvider* m_poSupported;
    DataModelIds::CapabilityTypeEnum m_eKind;
    ListOfFeaturesSettingsReference* m_poOutput;
};
