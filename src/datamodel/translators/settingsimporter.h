// SettingsImporter: copies the settings of one live store into another
// through an attribute filter, with the import rules of every translator.
#pragma once

#include "datamodel/translators/attributetranslator.h"
#include "platform/exports.h"

#include <memory>
#include <vector>

class Attribute;
class ListValue;
class Settings;
class SettingIdWithContext;

/// Imports always as current internal data with the replace action. Owns
/// its filter; refers to the destination, which outlives it.
class QDENGINE_API SettingsImporter final : public AttributeTranslator
{
public:
    /// The whole destination store.
    SettingsImporter(std::unique_ptr<AttributeFilter> poFilter, Settings& oDestination);
    /// Below `oRootPath`, into `oDestinationList`.
    SettingsImporter(std::unique_ptr<AttributeFilter> poFilter, Settings& oDestination,
                     const SettingIdWithContext& oRootPath, bool fStateFlag,
                     ListValue& oDestinationList);
    ~SettingsImporter() override;

    /// Imports the whole source store.
    void ImportSettings(const Settings& oSource);
    /// Imports one source list; `fSkipPreparation` leaves the destination
    /// as it is before the walk.
    void ImportSettings(const ListValue& oSource, bool fSkipPreparation);

    std::unique_ptr<ImportState> CreateImportState(
        std::unique_ptr<AttributeFilter> poFilter) override;
    std::unique_ptr<SettingIdWithContext> GetUpdatedContextForAttribute(
        const SettingIdWithContext& oParent, const AttributeId& oChild, bool f1, bool f2) override;

private:
    /// For a whole-store import, the root attributes of both stores that hold
    /// equal plain values (see `m_vpoKeptDestination`); none when any condition
    /// that lets the walks pass them by fails.
    void CollectUnchangedRootValues(SingleSettingsImportState& oState, const ListValue& oSource);
    /// The preparation of the root list, less the attributes kept.
    void PrepareRootForImport(SingleSettingsImportState& oState);
    void ImportAttributeList(SingleSettingsImportState& oState, const ListValue& oSource,
                             const SettingIdWithContext& oPath, ListValue& oDestination,
                             bool fParentWasUnspecified, bool fParentIsUnspecified,
                             bool fSkipPreparation);
    /// `poMembers` is the list's path, which a plain value that the store
    /// names directly (its feature under the list's path) extends for its
    /// turn instead of a path of its own; null when the list's path is not a
    /// feature path.
    void ImportAttributeInstance(SingleSettingsImportState& oState, const Attribute& oAttribute,
                                 const SettingIdWithContext& oParentPath,
                                 SettingIdWithContext* poMembers, ListValue& oDestination,
                                 bool fParentWasUnspecified, bool fParentIsUnspecified,
                                 bool fSourceHasOneItem, std::uint32_t uElements,
                                 bool fSkipPreparation);

    Settings& m_oDestination;
    std::unique_ptr<SettingIdWithContext> m_poRootPath;
    bool m_fStateFlag = false;
    ListValue* m_poDestinationList;
    /// Root attributes of the destination whose values equal the source's:
    /// preparation would clear their specified flags and the import would
    /// restore them and put an equal copy in place, reporting nothing, so
    /// both walks leave them (and their partners in the source) alone. Kept
    /// by address, sorted; the source's by index in `m_poKeptSourceList`.
    /// Filled and emptied by each whole-store import.
    std::vector<const Attribute*> m_vpoKeptDestination;
    std::vector<bool> m_vfKeptSource;
    const ListValue* m_poKeptSourceList = nullptr;
};
