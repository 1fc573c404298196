// CustomMediaTypesSourceHandler: the visible custom media types of the
// configured source as the supported media types of every media collection
// shown, and the user's most recently used media types per printer.
//
// The list in the registry, in the user's driver data (versioned) under
// <printer key>\"MRUCustomMediaType":
//     "MRU0" to "MRU4"   newest first, each "<keyword>|<display string>"
//     "Source"           the source the list belongs to
// An entry is split at its first "|", so a display string may hold "|".
#pragma once

#include "environment/user.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>
#include <memory>
#include <vector>

class CustomMediaTypesSourceManager;
class ICapabilitiesIntegrator;
class ValueId;

/// Offers `vdrv-custom_media-types-source` and the two private custom
/// media-type features; replaces the generic `custom1` to `custom7` by the
/// source's visible types; keeps at most five recently chosen media types
/// (never `unspecified`, `use-ready` or `system-default`) as the values of
/// `vdrv-priv-custom-media-type-mru`. A different source gets a manager of
/// its own; a source whose types changed brings the list's entries up to
/// date in one pass. One thread at a time.
class QDENGINE_API CustomMediaTypesSourceHandler final : public IObserver, public DataSource
{
public:
    CustomMediaTypesSourceHandler();
    ~CustomMediaTypesSourceHandler() override;

    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

    /// The entry's keyword and display string, split at the first "|";
    /// false for an entry without "|" or without a keyword.
    static bool SplitMruEntry(const CVString& sEntry, CVString& sKeyword, CVString& sName);

private:
    CustomMediaTypesSourceManager& GetCustomMediaTypesSourceManager(const CVString& sSource);
    CVString GetMruRegistryKey() const;
    std::vector<ValueId> ReadMruList() const;
    void WriteMruList(const std::vector<ValueId>& voList) const;
    void UpdateMruList(std::vector<ValueId> voList, const ValueId& oChosen);
    void StoreSource(const CVString& sSource);
    void SynchronizeMruWithSource(const CVString& sSource);
    void UpdateCustomMediaTypeCapabilities(const CVString& sSource);

    User m_oUser;
    FeatureServices* m_poFeatureServices = nullptr;
    SourceDataIntegratorInterfaces* m_poSourceDataIntegratorInterfaces = nullptr;
    ICapabilitiesIntegrator* m_poCapabilitiesIntegrator = nullptr;
    std::unique_ptr<CustomMediaTypesSourceManager> m_poCustomMediaTypesSourceManager;
};
