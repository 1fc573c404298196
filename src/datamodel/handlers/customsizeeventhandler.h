// CustomSizeEventHandler: the events of the custom-size dialog. It fills the
// editing features when the dialog opens, and stores a saved custom size in
// the page-size dictionary, the capabilities, the settings and the user's
// registry, or withdraws a deleted one from all of them.
//
// The registry store, below the driver's user key of the user's hive
// ("Software\Velkor\PrinterDriver\"):
//
//     Velkor Custom Paper Sizes\<key name>      one subkey per custom size
//         "WidthInThousandthsOfAMillimeter"     long
//         "LengthInThousandthsOfAMillimeter"    long
//         "IsMetricUnits"                       Boolean
//     Generated Custom Form Ids
//         <value name>                          long, the size's form id (10000 up)
//         "Next Custom Form Id"                 long, the next form id
//
// The key name and the value name of a size are made from the name the user
// typed only by `PageSizeDictionary::GetCustomSizeKeyName` and
// `GetCustomSizeFormIdValueName`, the names the dictionary reads back: a
// typed name never addresses another key or the counter. An empty name
// addresses nothing: it is never saved, and deleting under it is skipped.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>

class ApplicationFeatureServicesBase;
class EventWithFeatureNotification;
class FeatureIdWithContext;
class ICapabilitiesIntegrator;
class PageSizeDictionary;
class PageSizeDictionaryEntry;
class ProductStringLoader;
class ValueId;

/// Serves the five custom-size dialog events at `OBSERVER_PRIORITY_EVENT_DEFAULT`.
/// Keeps no state between events. Events that arrive before the model handed
/// over its feature services, without application services or not as an
/// event with a feature path are ignored. A save or delete of a size that is
/// not one of the user's custom sizes raises `ExceptionNotAVlkCustomSize`; a
/// save under an empty name raises `ExceptionInvalidPaperSizeData`; the
/// mass-set hold is released on every path. One thread at a time.
class QDENGINE_API CustomSizeEventHandler final : public IObserver, public DataSource
{
public:
    /// `poApp` may be null: the handler then ignores every event.
    CustomSizeEventHandler(ProductStringLoader& oStrings, ApplicationFeatureServicesBase* poApp);

    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

    /// The product's base text followed by " n", n the smallest number from 1
    /// that no custom size (other than a deleted one) is named.
    CVString GenerateCustomSizeName() const;

private:
    void ProcessCustomSizeInitEvent(const ValueId& oValue, const PageSizeDictionaryEntry& oEntry,
                                    const FeatureIdWithContext& oOptionPath);
    void ProcessCustomSizeSaveNewOrSaveModifiedEvent(const ValueId& oValue,
                                                     const PageSizeDictionaryEntry& oEntry,
                                                     bool fModified,
                                                     const FeatureIdWithContext& oOptionPath);
    void ProcessCustomSizeDeleteEvent(const ValueId& oValue, const PageSizeDictionaryEntry& oEntry);
    PageSizeDictionary& Dictionary() const;

    FeatureServices* m_poFeatureServices = nullptr;
    SourceDataIntegratorInterfaces* m_poSourceDataIntegratorInterfaces = nullptr;
    ICapabilitiesIntegrator* m_poCapabilitiesIntegrator = nullptr;
    ProductStringLoader* m_poProductStringLoader;
    ApplicationFeatureServicesBase* m_poApplicationFeatureServices;
};
