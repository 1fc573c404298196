// SettingsValidator: validates a settings store against the printer's
// capabilities and, when asked to resolve, repairs it: settings of
// unsupported features go, integers outside their range and options outside
// their supported values are replaced.
#pragma once

#include "datamodel/attributes/settingidwithcontext.h"
#include "datamodel/translators/attributefilters.h"
#include "datamodel/translators/attributetranslator.h"
#include "platform/exports.h"

#include <cstdint>
#include <memory>

class Attribute;
class FeatureId;
class CapabilitiesManager;
class ListValue;
class SetOfSettingIds;
class Settings;

/// One problem the validator found: the list that holds the attribute, the
/// attribute's setting and a code (2 when it and every list above it are
/// specified, else 1).
class QDENGINE_API SettingsValidatorProblem
{
public:
    SettingsValidatorProblem(const SettingIdWithContext& oList, const Attribute& oAttribute,
                             std::int32_t iCode);
    virtual ~SettingsValidatorProblem();
    virtual CVString GetDisplayString() const = 0;
    virtual void Dump() const = 0;
    const Attribute& GetAttribute() const { return *m_poAttribute; }
    std::int32_t GetCode() const { return m_iCode; }

private:
    std::unique_ptr<SettingIdWithContext> m_poListPath;
    const Attribute* m_poAttribute;  ///< not owned
    std::int32_t m_iCode;
};

/// A setting whose feature the capabilities do not support.
class QDENGINE_API UnsupportedFeatureProblem final : public SettingsValidatorProblem
{
public:
    using SettingsValidatorProblem::SettingsValidatorProblem;
    CVString GetDisplayString() const override { return CVString(); }
    void Dump() const override {}
};

/// Built for one run. Modes 1 and 2 repair; any other mode changes nothing.
class QDENGINE_API SettingsValidator final : public AttributeTransformer
{
public:
    SettingsValidator(CapabilitiesManager& oCapabilities,
                      std::unique_ptr<SettingsValidationAttributeFilter> poFilter,
                      Settings& oSettings);
    ~SettingsValidator() override;

    void ValidateSettings(std::int32_t iMode, std::int32_t iEnforceRequired);

private:
    /// `oPath` names L in the store; `oCapabilitiesPath` names it in the
    /// capabilities, where each context feature is replaced by its parent.
    void ValidateAttributeList(ListValue& oList, const SettingIdWithContext& oPath,
                               const SettingIdWithContext& oCapabilitiesPath,
                               bool fInsideUnspecified, SetOfSettingIds& oChanged,
                               SetOfSettingIds& oNewlySpecified);
    void ValidateAttributeValue(const Attribute& oAttribute, const SettingIdWithContext& oPath,
                                const SettingIdWithContext& oCapabilitiesPath,
                                bool fInsideUnspecified, SetOfSettingIds& oChanged);
    /// Whether the feature has an is-supported capability (type 24009).
    static bool HasIsSupportedCapability(const FeatureId& oFeature);
    /// Whether the leaf feature is in the supported-feature sets of its collection.
    bool IsInSupportedSets(const SettingIdWithContext& oPath) const;

    CapabilitiesManager& m_oCapabilities;
    std::unique_ptr<SettingsValidationAttributeFilter> m_poFilter;
    Settings& m_oSettings;
    bool m_fResolve = false;
    std::int32_t m_iEnforceRequired = 1;
};
