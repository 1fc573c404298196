// SettingsIntersecter: narrows a collection value of a settings store to
// what it shares with another value of the same shape.
#pragma once

#include "datamodel/translators/attributetranslator.h"
#include "platform/exports.h"

#include <memory>

class Attribute;
class FeaturePolicies;
class ListValue;
class Settings;
class SettingIdWithContext;

/// Every attribute of the destination collection whose value differs from
/// the source's (or that the source lacks) is made unspecified; equal ones
/// stay. Owns its filter; refers to the policies, the destination store and
/// its list, which outlive it. Used on the thread that owns the store.
class QDENGINE_API SettingsIntersecter final : public AttributeTranslator
{
public:
    SettingsIntersecter(std::unique_ptr<AttributeFilter> poFilter, const FeaturePolicies& oPolicies,
                        Settings& oDestination, const SettingIdWithContext& oRootPath,
                        bool fStateFlag, ListValue& oDestinationList);
    ~SettingsIntersecter() override;

    /// Intersects the destination list with `oSource`, a list value of the
    /// same collection; the source is read only.
    void IntersectSettings(ListValue& oSource);

    std::unique_ptr<ImportState> CreateImportState(
        std::unique_ptr<AttributeFilter> poFilter) override;
    std::unique_ptr<SettingIdWithContext> GetUpdatedContextForAttribute(
        const SettingIdWithContext& oParent, const AttributeId& oChild, bool f1, bool f2) override;

private:
    /// True when at least one attribute of `oDestination` came out true.
    bool IntersectAttributeList(ImportListOfValuesActionEnum eAction,
                                SingleSettingsImportState& oState,
                                const SettingIdWithContext& oParentPath, ListValue& oSource,
                                ListValue& oDestination);
    /// True when the attribute differs from the source and was kept specified.
    bool IntersectAttributeInstance(ImportListOfValuesActionEnum eAction,
                                    SingleSettingsImportState& oState,
                                    const SettingIdWithContext& oParentPath, ListValue& oSource,
                                    std::uint32_t uDestinationElements, Attribute& oDestination);
    bool ShouldUnspecify(const SettingIdWithContext& oParentPath, const SettingIdWithContext& oPath,
                         bool fIsList) const;

    const FeaturePolicies& m_oPolicies;
    Settings& m_oDestination;
    std::unique_ptr<SettingIdWithContext> m_poRootPath;
    bool m_fStateFlag = false;
    ListValue* m_poDestinationList;
};
