// CustomMediaTypesHandler: the display names of the run-time media types the
// user interface reports, recorded once each per user and printer.
//
// The list in the registry, in the user's driver data (versioned) under
// <printer key>\"CustomMediaType": "count" (a long) and "Custom1" to
// "Custom<count>", one name each, in the order they were added. A count
// larger than the entries the key holds is read as the number of entries.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>

class FeatureIdWithContext;

/// Serves `EVENT_CUSTOM_MEDIA_TYPE_UPDATE` at `OBSERVER_PRIORITY_EVENT_DEFAULT`:
/// when the event's media-type feature is supported and holds a value made
/// at run time, its display name joins the list unless listed already.
/// Events before the model handed over its feature services are ignored.
/// One thread at a time.
class QDENGINE_API CustomMediaTypesHandler final : public IObserver, public DataSource
{
public:
    CustomMediaTypesHandler() = default;

    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

private:
    void OnCustomMediaTypeUpdate(const FeatureIdWithContext& oPath);
    void AddCustomMediaTypeName(const FeatureIdWithContext& oPath, const CVString& sName);

    FeatureServices* m_poFeatureServices = nullptr;
};
