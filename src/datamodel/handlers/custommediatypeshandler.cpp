#include "datamodel/handlers/custommediatypeshandler.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/notifications/eventid.h"
#include "datamodel/notifications/eventwithfeaturenotification.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/settings/datamodelobserverinterfaces.h"
#include "datamodel/settings/featureservices.h"
#include "environment/user.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <algorithm>
#include <vector>

namespace
{

using namespace DataModelIds;

CVString ListKey(FeatureServices& oServices)
{
    FeatureIdWithContext oPrinter;
    oPrinter.PushSetting(FeatureId(DataModelIds::FEAT_VDRV_PRINTER_NAME));
    const CVString sPrinter = oServices.GetOptionFeature(oPrinter)->GetValue().GetDisplayString();
    return VelkorUtilities::ConvertPrinterNameToRegistryKey(sPrinter, nullptr) +
           u"\\CustomMediaType";
}

/// The number of names in the list: "count", bounded by the values the key
/// holds beside it, so that a damaged or tampered count (near the largest
/// long) costs no more reads than there are entries and leaves room for one
/// more. A count of 0 or less beside held entries is damaged too: the entries
/// held are taken, so that the next name goes after them and overwrites none.
LONG HeldCount(const User& oUser, const CVString& sKey)
{
    const LONG lCount = oUser.GetUserDataLongFromRegistry(sKey, CVString(u"count"), 0, true);
    std::vector<CVString> vsNames;
    oUser.EnumUserValueNames(sKey, vsNames, true);
    const auto nEntries = static_cast<std::size_t>(
        std::count_if(vsNames.begin(), vsNames.end(),
                      [](const CVString& s) { return s.CompareNoCase(u"count") != 0; }));
    if (lCount > 0 && static_cast<std::size_t>(lCount) < nEntries)
        return lCount;
    return static_cast<LONG>(nEntries);
}

}  // namespace

void CustomMediaTypesHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& /*oInterfaces*/)
{
}

void CustomMediaTypesHandler::RegisterForCurrentSettingsChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    oInterfaces.RegisterObserver(*this, EventId(EVENT_CUSTOM_MEDIA_TYPE_UPDATE),
                                 OBSERVER_PRIORITY_EVENT_DEFAULT);
}

void CustomMediaTypesHandler::UpdateCurrentSettings(FeatureServices& oServices)
{
    m_poFeatureServices = &oServices;
}

void CustomMediaTypesHandler::ProcessNotification(const INotification& oNotification,
                                                  std::uint32_t /*uiPriority*/)
{
    const auto* poEvent = dynamic_cast<const EventWithFeatureNotification*>(&oNotification);
    if (poEvent == nullptr || m_poFeatureServices == nullptr ||
        poEvent->GetEventId().GetEventEnum() != EVENT_CUSTOM_MEDIA_TYPE_UPDATE)
        return;
    OnCustomMediaTypeUpdate(FeatureIdWithContext(poEvent->GetFeatureIdWithContext()));
}

void CustomMediaTypesHandler::OnCustomMediaTypeUpdate(const FeatureIdWithContext& oPath)
{
    if (!m_poFeatureServices->IsFeatureSupported(oPath, true))
        return;
    const std::unique_ptr<OptionFeatureRef> poType = m_poFeatureServices->GetOptionFeature(oPath);
    if (!poType->GetValue().IsDynamicallyGeneratedAttributeId())
        return;
    CVString sName;
    ValueId o;
    poType->GetValue(o, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
    if (o.GetValueEnum() != VAL_UNSPECIFIED)
        sName = o.GetDisplayString();
    AddCustomMediaTypeName(oPath, sName);
}

void CustomMediaTypesHandler::AddCustomMediaTypeName(const FeatureIdWithContext& /*oPath*/,
                                                     const CVString& sName)
{
    const User oUser(CVString(u"PrinterDriver"));
    const CVString sKey = ListKey(*m_poFeatureServices);
    const LONG lCount = HeldCount(oUser, sKey);
    for (LONG i = 1; i <= lCount; ++i)
    {
        CVString sEntry;
        try
        {
            sEntry = oUser.GetUserDataStringFromRegistry(sKey, CVString::Format(u"Custom%ld", i),
                                                         CVString(), true);
        }
        catch (const VelkorException&)
        {
            // An unreadable entry counts as empty.
        }
        if (sEntry.Compare(sName) == 0)
            return;
    }
    oUser.StoreUserDataStringInRegistry(sKey, CVString::Format(u"Custom%ld", lCount + 1), false,
                                        sName, true);
    oUser.StoreUserDataLongInRegistry(sKey, CVString(u"count"), false, lCount + 1, true);
}
