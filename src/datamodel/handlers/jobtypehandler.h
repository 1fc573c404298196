// JobTypeHandler: the user's choice of job type, offered by what the printer
// supports, and the hold-until times of delayed print and LAN fax, kept
// within one day after now and computed from the hour, minute and AM/PM of
// settings saved by older drivers.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <cstdint>

class FeatureIdWithContext;
class ListOfFeaturesRef;
class ProductData;

/// Offers `vdrv-job-type` (default `normal-print`; never `sample-set` or
/// `print-and-save`) and the secure-saved-job and job-password features the
/// printer's job features rest on. A changed hold-until time is moved into
/// the next 24 hours; changed delay features of older settings set the hold
/// time (12 AM is midnight, 12 PM noon) and clear it again unless the job is
/// a delayed one or the fax is sent later. The handler drops its hold-time
/// registrations around its own changes. One thread at a time.
class QDENGINE_API JobTypeHandler final : public DataSource, public IObserver
{
public:
    /// The product-data entry that lists (comma-separated) the product codes
    /// whose saving jobs offer no personal saved print without a save place.
    static constexpr const char16_t* s_pszNoPersonalSavedPrintProductsKey =
        u"NOPERSONALSAVEDPRINTPRODUCTS";

    /// `poProductData` may be null: no product is then one of those listed.
    explicit JobTypeHandler(ProductData* poProductData = nullptr) : m_poProductData(poProductData)
    {
    }

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oInterfaces) override;
    void SaveSourceDataIntegratorInterfacesReferenceForUpgradeHandling(
        SourceDataIntegratorInterfaces& oInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces) override;
    void SaveFeatureServicesReferenceForUpgradeHandling(FeatureServices& oServices) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

    /// The hour of a delay feature on the 24-hour clock: with a 12-hour
    /// clock "PM" adds 12 below 12 and "AM" makes 12 midnight; an hour out
    /// of 0 to 23 becomes 0.
    static long DelayHourOnTwentyFourHourClock(long lHour, bool fPm, bool fAm,
                                               bool fTwentyFourHourClock);

private:
    void RegisterDelayTimeUpgradeObservers(bool fCurrent);
    void RegisterHoldTimeObservers(bool fCurrent);
    void UnregisterHoldTimeObservers(bool fCurrent);
    void UpdateHoldTime(bool fCurrent, ListOfFeaturesRef& oSettings, bool fFax);
    void HoldTimeFromDelay(bool fCurrent, ListOfFeaturesRef& oSettings, bool fFax);
    void AddJobTypes();
    void AddJobFeatures();

    SourceDataIntegratorInterfaces* m_poSourceDataIntegratorInterfaces = nullptr;
    DataModelObserverInterfaces* m_poDataModelObserverInterfaces = nullptr;
    FeatureServices* m_poFeatureServices = nullptr;
    ProductData* m_poProductData;
};
