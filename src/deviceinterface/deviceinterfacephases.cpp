// The device interface's data-source phases (the extra data sources, the
// observers it registers, the current settings it writes: web links, printer
// facts, fax registry data, installable-option upgrades, colour features) and
// its observer of the data model's notifications.
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/notifications/eventnotification.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/settings/featureservices.h"
#include "datamodel/translators/vcaptranslator.h"
#include "deviceinterface/deviceinterface.h"
#include "deviceinterface/deviceinterface_internal.h"
#include "deviceinterface/devicelink.h"
#include "environment/colorprinting.h"
#include "environment/user.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/textresourceloader.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <mutex>
#include <string>

using namespace DataModelIds;
using namespace deviceinterfaceinternal;

namespace
{

// Converts UTF-16 text to bytes for the C number parser used in InitializeDriverColorFeatures.
// ASCII passes through unchanged, so "1.5" stays "1.5". Every other code unit becomes '?', which
// makes the parser stop there instead of reading a truncated code unit as some unrelated
// character.
std::string Narrow(const CVString& s)
{
    std::string sNarrow;
    // The loop walks code units, not characters, so a character stored as a surrogate pair yields
    // two question marks.
    for (char16_t ch : s.GetView())
        sNarrow.push_back(ch < 0x80 ? static_cast<char>(ch) : '?');
    return sNarrow;
}

/// The installable-option features watched for upgrades, in their order.
constexpr const char16_t* kInstallableOptions[] = {
    u"installable-ascii-job-ticket-actual",
    u"installable-booklet-module-actual",
    u"installable-coil-punch-unit-actual",
    u"installable-duplex-unit-actual",
    u"installable-enhanced-image-quality-actual",
    u"installable-envelope-tray-actual",
    u"installable-finisher-qfa-actual",
    u"installable-hard-drive-actual",
    u"installable-high-capacity-feeder-actual",
    u"installable-hole-punch-unit-actual",
    u"installable-input-paper-trays-actual",
    u"installable-inserter-unit-actual",
    u"vdrv-dev-job-accounting-fdi-option-selection",
    u"vdrv-dev-job-accounting-system-selection",
    u"installable-job-storage-actual",
    u"installable-document-encryption-actual",
    u"installable-fax-out-actual",
    u"installable-fax-email-notification-actual",
    u"vdrv-device-optional-memory",
    u"installable-output-bin-side-actual",
    u"installable-output-delivery-unit-actual",
    u"installable-corvel-module-actual",
    u"installable-product-family-actual",
    u"installable-print-engine-actual",
    u"installable-productivity-pack-actual",
    u"installable-square-fold-trimmer-actual",
    u"installable-tri-fold-actual",
    u"installable-mailbox-unit-actual",
    u"installable-high-capacity-stacker-actual",
    u"installable-hold-for-authentication-actual",
    u"installable-heavy-duty-media-kit-actual",
    u"installable-perfect-binder-actual",
    u"vdrv-ui-installable-fax-passcode",
};

}  // namespace

// --- data-source phases ------------------------------------------------------------

void DeviceInterface::ProvideAdditionalDataSourceObjects(std::vector<DataSource*>& vpoDataSources)
{
    // The list receives plain pointers to members of this object and takes no ownership. This
    // object therefore has to outlive any use of the list, and the three members must not be
    // moved.
    vpoDataSources.push_back(&m_oJobStatus);
    vpoDataSources.push_back(&m_oAutoConfigVBDS);
    vpoDataSources.push_back(&m_oDeviceCapabilitiesVBDS);
    // The device status source is optional. A null entry is never pushed, so readers of the list
    // need no check on behalf of this method.
    if (m_poDeviceStatus)
        vpoDataSources.push_back(m_poDeviceStatus.get());
}

// Sets up the observers on the default settings and keeps the registrar's address, because
// ProcessRestrictedUserChange later needs it to remove its own registration. The referenced object
// must stay alive as long as notifications can arrive here.
void DeviceInterface::RegisterForIntegrateSourceDataChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    m_poObservers = &oInterfaces;
    const SettingsInstanceId oDefault(SETTINGS_DEFAULT);
    oInterfaces.RegisterObserver(*this, oDefault, P({u"vdrv-cbr-user-restricted"}),
                                 FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                 OBSERVER_PRIORITY_DELAYED);
    // Remembers that the registration above is live, so that it is removed once and not again on a
    // later notification.
    m_bRestrictedUserRegistered = true;
    // The same table drives these registrations and the lookup in IsInstallableOption. A name
    // added to it is thus both watched and recognised when its notification comes back.
    for (const char16_t* psz : kInstallableOptions)
        oInterfaces.RegisterUpgradeObserver(*this, oDefault, P({psz}),
                                            OBSERVER_PRIORITY_FEATURE_SYNC);
    oInterfaces.RegisterObserver(
        *this, SettingsInstanceId(SETTINGS_CAPABILITIES), P({u"vdrv-send-velkor-job-ticket"}),
        FeatureChangeId(FEAT_CHANGE_SUPPORTED_CHANGED), OBSERVER_PRIORITY_FEATURE_DEFAULT);
}

// Sets up the observers on the current settings. ProcessNotification tells these changes from
// those of the default settings by the settings instance in each notification, so the same option
// names can be registered for both.
void DeviceInterface::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces)
{
    m_poObservers = &oInterfaces;
    const SettingsInstanceId oCurrent(SETTINGS_CURRENT);
    const FeatureChangeId oChanged(FEAT_CHANGE_VALUE_CHANGED);
    // A wildcard parent matches the feature inside any collection; the
    // top-level feature is registered besides, which a wildcard level does
    // not match.
    for (const char16_t* psz : {u"vdrv-ad-color-access-control", u"vdrv-device-bidi-refresh-rate"})
    {
        // Both registrations for a name lead to the same handler in OnCurrentSettingChange.
        // ApplyRefreshRate has to remove the pair for the refresh rate, so the paths, change type
        // and priority used here must match the ones there.
        oInterfaces.RegisterObserver(*this, oCurrent, Wildcarded(psz), oChanged,
                                     OBSERVER_PRIORITY_FEATURE_SYNC);
        oInterfaces.RegisterObserver(*this, oCurrent, P({psz}), oChanged,
                                     OBSERVER_PRIORITY_FEATURE_SYNC);
    }
    // Arms ApplyRefreshRate, which does nothing while this flag is clear.
    m_bRefreshRateRegistered = true;
    oInterfaces.RegisterObserver(
        *this, EventId(EVENT_UPDATE_DATAMODEL_WITH_BIDI_STATUS_DURING_DATAMODEL_INIT),
        OBSERVER_PRIORITY_EVENT_DEFAULT);
    // ProcessNotification clears this flag when the event arrives and then drops the registration,
    // so the event is observed only once per registration.
    m_bStatusEventRegistered = true;
    oInterfaces.RegisterObserver(*this, oCurrent, P({u"vdrv-ms-color-mode"}), oChanged,
                                 OBSERVER_PRIORITY_FEATURE_SYNC);
    // The helpers observe the current settings only for an identified device. The detection state
    // must therefore be settled before this phase runs, since a later change of state does not add
    // these registrations by itself.
    if (m_iDetectionState == s_iIdentified)
    {
        m_oR27ColorPin.RegisterForCurrentSettingsChanges(&oInterfaces);
        m_oAutoConfig.RegisterForCurrentSettingsChanges(&oInterfaces);
        m_oR27CustomType.RegisterForCurrentSettingsChanges(&oInterfaces);
        m_oQuorinVCDs.RegisterForCurrentSettingsChanges(&oInterfaces);
    }
    for (const char16_t* psz : kInstallableOptions)
    {
        // Besides the option itself, one entry of the table also brings in the collection that
        // holds the upgraded options. Tying it to a single entry registers the collection once
        // instead of once per option.
        oInterfaces.RegisterUpgradeObserver(*this, oCurrent, P({psz}),
                                            OBSERVER_PRIORITY_FEATURE_SYNC);
        if (std::u16string_view(psz) == u"installable-hold-for-authentication-actual")
            oInterfaces.RegisterUpgradeObserver(*this, oCurrent,
                                                P({u"installable-options-actual-col"}),
                                                OBSERVER_PRIORITY_FEATURE_SYNC);
    }
}

// The settings instance, path, change type and priority repeat those given when the colour mode
// was registered. A change to one of them there has to be made here as well.
void DeviceInterface::UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces)
{
    oInterfaces.UnregisterObserver(
        *this, SettingsInstanceId(SETTINGS_CURRENT), P({u"vdrv-ms-color-mode"}),
        FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_FEATURE_SYNC);
}

// Writes what is known about the device into the current settings. The observer pointer handed to
// the helpers comes from the registration phases, so those have to run first for the helpers to
// receive it.
void DeviceInterface::UpdateCurrentSettings(FeatureServices& oServices)
{
    // Stored before anything else because the change handlers reach the settings through this
    // pointer, and several of them return at once while it is null.
    m_poFeatureServices = &oServices;
    for (const EventEnum e :
         {EVENT_UPDATE_DATA_MODEL_WITH_STATUS, EVENT_OBTAIN_LANFAX_REGISTRY_VALUES,
          EVENT_LOAD_NAMED_PAPER_FROM_DEVICE})
        oServices.RegisterObserver(*this, EventId(e), OBSERVER_PRIORITY_EVENT_DEFAULT);
    m_oRestrictions.UpdateDataModel(m_poObservers, &oServices, m_poCapabilities);
    m_oAutoConfig.UpdateDataModel(m_poObservers, &oServices, m_poCapabilities);
    m_oR27CustomType.UpdateDataModel(m_poObservers, &oServices, m_poCapabilities);
    m_oQuorinVCDs.UpdateDataModel(m_poObservers, &oServices, m_poCapabilities);
    m_oR27ColorPin.UpdateDataModel(m_poObservers, &oServices, m_poCapabilities);
    WriteWebLinks(oServices);
    // The event parameter carries an enum value packed into a pointer-sized integer, not an
    // address. A receiver has to cast it back and must not dereference it.
    if (m_iDetectionState != s_iIdentified)
        oServices.ProcessEvent(EventNotification(EventId(EVENT_BIDI_ATTEMPTS_FAILED),
                                                 reinterpret_cast<void*>(static_cast<std::intptr_t>(
                                                     EVENT_UPDATE_DATA_MODEL_WITH_STATUS))));

    // The connection state.
    const FeatureIdWithContext oConnection = P({u"vdrv-device-connection"});
    if (oServices.IsFeatureSupported(oConnection, true))
    {
        // The state with data is the stronger of the two connected states. An identified device
        // keeps it, while any other value becomes plain connected. Without identification only the
        // state with data is reset to disconnected, and other values stay as they are.
        const ValueId oWithData =
            V(u"vdrv-device-connection", u"device-connection-connected-with-data");
        const ValueId oNow = oServices.GetOptionFeature(oConnection)->GetValue();
        if (m_iDetectionState == s_iIdentified && !(oNow == oWithData))
            oServices.GetOptionFeature(oConnection)
                ->SetValue(V(u"vdrv-device-connection", u"device-connection-connected"), true,
                           false);
        else if (m_iDetectionState != s_iIdentified && oNow == oWithData)
            oServices.GetOptionFeature(oConnection)
                ->SetValue(V(u"vdrv-device-connection", u"device-connection-disconnected"), true,
                           false);
    }
    // Runs after the connection state is settled. It fetches its own view of the current settings
    // and relies on nothing computed above.
    WritePrinterFacts(oServices);
}

// Fills the link features in two steps: first the system link from the port or its address, then
// the remaining links. For an identified device without a product-data entry for VBDS_SUPPORT, the
// second step builds links from the port name. In other cases it extends the links already
// present.
void DeviceInterface::WriteWebLinks(FeatureServices& oServices)
{
    auto fnSupported = [&oServices](const char16_t* psz)
    { return oServices.IsFeatureSupported(P({psz}), true); };
    auto fnGet = [&oServices](const char16_t* psz)
    {
        // Starts empty and the read accepts an unsupported feature, so callers test the returned
        // text rather than a status.
        CVString sValue;
        oServices.GetStringFeature(P({psz}))->GetValue(sValue,
                                                       FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
        return sValue;
    };
    auto fnSet = [&oServices](const char16_t* psz, const CVString& sValue)
    { oServices.GetStringFeature(P({psz}))->SetValue(sValue); };
    // Wraps the address before formatting, because a literal IPv6 address needs brackets in a URL
    // to keep its colons apart from a port number. Host names and IPv4 addresses need no such
    // wrapping.
    auto fnUrl = [](const char16_t* pszFormat, const CVString& sAddress)
    { return CVString::Format(pszFormat, DeviceLink::WrapIPv6URLIfNeeded(sAddress)); };

    // The system link: the port, or the address behind it.
    if ((m_iDetectionState != s_iIdentifiedWithoutProductData || m_eBidiFlag == BIDI_NONE) &&
        fnSupported(u"web-link-system"))
    {
        CVString sAddress;
        // With full bidirectional support the port name itself serves as the address, and the link
        // is written without the format check made further down.
        if (m_eBidiFlag == BIDI_FULL)
        {
            sAddress = m_sPortName;
            fnSet(u"web-link-system", fnUrl(u"http://%s", sAddress));
        }
        // Without bidirectional support nothing has filled the address yet, so it is looked up
        // from the printer's port. An invalid handle skips the lookup and leaves the address
        // empty.
        if (m_eBidiFlag == BIDI_NONE && sAddress.IsEmpty() && Printer::IsValidHandle(m_hPrinter))
        {
            CVString sKind;
            try
            {
                Printer().GetPrinterIPOrHostFromPort(m_hPrinter, sAddress, sKind);
            }
            catch (const VelkorException&)
            {
                // A lookup that throws may have filled part of the address. Clearing it makes the
                // check below see no address, so a failure here neither writes a partial link nor
                // stops the remaining links from being handled.
                sAddress.Empty();
            }
        }
        // The check runs on the wrapped text, the same text that goes into the link. If it is
        // empty or fails validation, this step writes nothing and the link keeps its earlier
        // value.
        const CVString sWrapped = DeviceLink::WrapIPv6URLIfNeeded(sAddress);
        if (!sWrapped.IsEmpty() && DeviceLink::ValidateIPFormat(sWrapped, 2, false))
            fnSet(u"web-link-system", CVString::Format(u"http://%s", sWrapped));
    }

    const CVString sLanguage = TextResourceLoader::GetHyperlinkLanguageCodes();
    // True for an identified device that has no product data at all, or whose product data has a
    // blank VBDS_SUPPORT entry. The null test comes first, so the pointer is used only when it is
    // set.
    const bool bPlainSnmp = m_iDetectionState == s_iIdentified &&
                            (m_poProductData == nullptr ||
                             m_poProductData->GetInfo(CVString(u"VBDS_SUPPORT")).IsBlank());
    auto fnSuffix = [&](const char16_t* psz)
    {
        // Appends the language codes to the stored link, so a link "L" with codes "xx" becomes
        // "Lxx". An empty link is left empty, since codes alone would look like a link to anyone
        // testing for text.
        if (!fnSupported(psz))
            return;
        const CVString sLink = fnGet(psz);
        if (!sLink.IsEmpty())
            fnSet(psz, CVString::Format(u"%s%s", sLink, sLanguage));
    };
    if (bPlainSnmp)
    {
        // Replaces whatever the first step wrote to the system link, so for these devices the port
        // name wins.
        if (fnSupported(u"web-link-system"))
            fnSet(u"web-link-system", fnUrl(u"http://%s", m_sPortName));
        if (fnSupported(u"web-link-support"))
        {
            // The branding value selects the page on the device. A value other than the two known
            // ones clears the link, which also removes any text it held before.
            const ValueId oBranding =
                oServices.GetOptionFeature(P({u"web-link-support-branding"}))->GetValue();
            if (oBranding == V(u"web-link-support-branding", u"corvel-smart"))
                fnSet(u"web-link-support", fnUrl(u"http://%s/velkor_upr_tech_post", m_sPortName));
            else if (oBranding == V(u"web-link-support-branding", u"smart-faldrin"))
                fnSet(u"web-link-support", fnUrl(u"http://%s/support/ma", m_sPortName));
            else
                fnSet(u"web-link-support", CVString());
        }
        if (fnSupported(u"web-link-saved-jobs"))
            fnSet(u"web-link-saved-jobs", fnUrl(u"http://%s/sharedsavedjobs.html", m_sPortName));
    }
    else
    {
        // Only this branch extends the support link. In the other branch it was just built from
        // the port name or cleared, and it gets no language codes.
        fnSuffix(u"web-link-support");
    }
    // These four links point nowhere on the device and are handled alike in both cases, after the
    // branch above.
    for (const char16_t* psz : {u"web-link-registration", u"web-link-supplies",
                                u"web-link-documentation", u"web-link-homepage"})
        fnSuffix(psz);
}

void DeviceInterface::WritePrinterFacts(FeatureServices& oServices)
{
    // The returned object is owned here and freed on return. All writes below go through it, while
    // the support tests go through the services object.
    std::unique_ptr<ListOfFeaturesRef> poCurrent = oServices.GetFeatures();
    auto fnSupported = [&oServices](const char16_t* psz)
    { return oServices.IsFeatureSupported(P({psz}), true); };
    if (m_poProductData != nullptr)
    {
        // One rated speed feeds both rate features, and the unit is then set to pages per minute.
        // For a speed of 40, both features hold 40. Each is written only if the model supports it.
        const int iRate = m_poProductData->GetRatedSpeed();
        if (fnSupported(u"vdrv-device-printrate"))
            poCurrent->GetIntegerFeature(F(u"vdrv-device-printrate")).SetValue(iRate);
        if (fnSupported(u"vdrv-device-printrateppm"))
            poCurrent->GetIntegerFeature(F(u"vdrv-device-printrateppm")).SetValue(iRate);
        if (fnSupported(u"vdrv-device-printrateunit"))
            poCurrent->GetOptionFeature(F(u"vdrv-device-printrateunit"))
                .SetValue(V(u"vdrv-device-printrateunit", u"pages-per-min"), true, false);
    }
    // Stays false when the handle is invalid, the query returns nothing or it throws, so the
    // separator feature below is written in every case where it is supported.
    bool bSeparator = false;
    if (Printer::IsValidHandle(m_hPrinter))
    {
        try
        {
            Printer oPrinter(m_hPrinter);
            // Level 2 asks for the PRINTER_INFO_2 structure, which is why the bytes may be read as
            // that type. The level and the cast have to be changed together.
            if (const BYTE* pb = oPrinter.GetPrinterInfo(2))
            {
                const auto* poInfo = reinterpret_cast<const platform::PRINTER_INFO_2W*>(pb);
                // Windows can report no separator page as a null pointer or as an empty string.
                // Both count as none, and the null test must come first.
                bSeparator = poInfo->pSepFile != nullptr && poInfo->pSepFile[0] != 0;
            }
        }
        catch (const VelkorException&)
        {
            bSeparator = false;
        }
    }
    if (fnSupported(u"vdrv-ms-separator"))
        poCurrent->GetBooleanFeature(F(u"vdrv-ms-separator")).SetValue(bSeparator);
    if (m_poProductData != nullptr && fnSupported(u"vdrv-unidrv-changecolormodeondoc"))
        poCurrent->GetBooleanFeature(F(u"vdrv-unidrv-changecolormodeondoc"))
            .SetValue(m_poProductData->AllowColorChangeOnDoc());
    // A blank identifier is not written, so an earlier value survives when detection delivered
    // none.
    if (!m_oDetection.GetSysObjectID().IsBlank() && fnSupported(u"sys-obj-id"))
        poCurrent->GetStringFeature(F(u"sys-obj-id")).SetValue(m_oDetection.GetSysObjectID());
}

// Stores the directory and fax data of the device in the user's registry data, under a key built
// from the printer's name and port. Two queues with different names or ports are thus meant to
// keep separate values.
void DeviceInterface::UpdateLANFaxRegistryInfo()
{
    // Only an answering device replaces what the user's values hold.
    if (!m_poDeviceStatus || !m_poDeviceStatus->GetLDAPServerData())
        return;
    // A local copy, because the table of texts below holds pointers into it. It has to live until
    // the last text is stored.
    const _LDAPServerData o = m_poDeviceStatus->GetRecord().oLDAPServerData;
    Printer oPrinter(m_hPrinter);
    CVString sName;
    CVString sPort;
    oPrinter.GetPrinterName(m_hPrinter, sName);
    oPrinter.GetPrinterPort(m_hPrinter, sPort);
    const CVString sKey =
        VelkorUtilities::CombinePrinterNameAndPortIntoRegistryKey(sName, sPort, m_hPrinter);
    const User oUser(CVString(u"PrinterDriver"));
    const std::pair<const char16_t*, DWORD> aoNumbers[] = {
        {u"VLANFaxMem", o.dwFaxMemory},       {u"VLDAPPriPort", o.dwPrimaryPort},
        {u"VLDAPBackPort", o.dwBackupPort},   {u"VLDAPServerFlag", o.dwServerFlag},
        {u"VLDAPServerType", o.dwServerType},
    };
    // The cast keeps the 32 bits but changes the sign of large values: 0xFFFFFFFF is passed as -1.
    // A reader that wants the unsigned number must convert it back.
    for (const auto& [psz, dw] : aoNumbers)
        oUser.StoreUserDataLongInRegistry(sKey, CVString(psz), false, static_cast<LONG>(dw), true);
    const std::pair<const char16_t*, const CVString*> aoTexts[] = {
        {u"VLDAPAttribLoginName", &o.sLoginNameAttribute},
        {u"VLDAPAttribName", &o.sNameAttribute},
        {u"VLDAPAttribEmail", &o.sEmailAttribute},
        {u"VLDAPAttribPhone", &o.sPhoneAttribute},
        {u"VLDAPAttribAddress", &o.sAddressAttribute},
        {u"VLDAPAttribOffice", &o.sOfficeAttribute},
        {u"VLDAPAttribCity", &o.sCityAttribute},
        {u"VLDAPAttribState", &o.sStateAttribute},
        {u"VLDAPAttribZip", &o.sZipAttribute},
        {u"VLDAPAttribCountry", &o.sCountryAttribute},
        {u"VLDAPAttribFax", &o.sFaxAttribute},
        {u"VLDAPPriHostName", &o.sPrimaryHostName},
        {u"VLDAPBackHostName", &o.sBackupHostName},
        {u"VLDAPPriIP", &o.sPrimaryAddress},
        {u"VLDAPBackIP", &o.sBackupAddress},
        {u"VLDAPDirRoot", &o.sSearchRoot},
    };
    for (const auto& [psz, ps] : aoTexts)
        oUser.StoreUserDataStringInRegistry(sKey, CVString(psz), false, *ps, true);
}

// Copies one top-level option into the collection installable-options-actual-col, within the
// settings passed in. The default and the current settings both come through here, so a special
// case added here applies to both.
void DeviceInterface::ProcessInstallableOptionsUpgradeInParticularSettings(
    ListOfFeaturesRef& oSettings, const FeatureId& oFeature)
{
    ValueId oValue;
    // The result of the read is kept and handed on when the value is copied, whereas the fixed
    // replacement value further down passes true.
    const bool bRead = oSettings.GetOptionFeature(oFeature).GetValue(
        oValue, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
    FeatureIdWithContext oTarget = P({u"installable-options-actual-col"});
    // This option changes its name on the way: vdrv-device-optional-memory is stored as
    // installable-memory-actual inside the collection. Every other option keeps its name, hence
    // the early return before the general path is built.
    if (oFeature.GetFeatureEnum() == F(u"vdrv-device-optional-memory").GetFeatureEnum())
    {
        oTarget.PushFeature(F(u"installable-memory-actual"));
        oSettings.GetOptionFeature(oTarget).SetValue(oValue, bRead, false);
        return;
    }
    oTarget.PushFeature(oFeature);
    // For the listed products the value standard-finisher-main is stored as main-tray. All three
    // conditions must hold, so another product, or another value on a listed product, falls
    // through to the plain copy.
    if (oFeature.GetFeatureEnum() ==
            F(u"installable-output-delivery-unit-actual").GetFeatureEnum() &&
        IsOneOf(ProductCode(), GetProductCodes(m_poProductData).vsMainTrayDelivery) &&
        oValue == V(u"installable-output-delivery-unit-actual", u"standard-finisher-main"))
    {
        oSettings.GetOptionFeature(oTarget).SetValue(
            V(u"installable-output-delivery-unit-actual", u"main-tray"), true, false);
        return;
    }
    oSettings.GetOptionFeature(oTarget).SetValue(oValue, bRead, false);
}

// Brings the colour features into line with vdrv-ms-color-mode. It runs on each change of that
// mode and writes only when the two sides disagree about monochrome.
void DeviceInterface::InitializeDriverColorFeatures()
{
    // The colour mode can change before all phases have run, so each of the three pointers is
    // tested before use.
    if (m_poProductData == nullptr || m_poFeatureServices == nullptr || m_poIntegrator == nullptr)
        return;
    if (ValueId(static_cast<tagValueEnum>(m_poProductData->GetControllerFamily(true))) ==
            V(u"vdrv-printer-controller-family", u"vdrv-pendrix") ||
        IsOneOf(ProductCode(), GetProductCodes(m_poProductData).vsWithoutColorAlignment))
        return;
    FeatureServices& o = *m_poFeatureServices;
    const FeatureIdWithContext oSync = P({u"vdrv-sync-app-and-driver-black-and-white"});
    // The support test comes first, so the value is read only if the feature exists. An
    // unsupported feature counts as not synchronised.
    const bool bSync = o.IsFeatureSupported(oSync, true) &&
                       o.GetOptionFeature(oSync)->GetValue() ==
                           V(u"vdrv-sync-app-and-driver-black-and-white", u"sync-bw-on");
    // Text that does not start with a number parses as 0. So a blank entry goes on, "2.0" stops at
    // the next test, and "2.0" with synchronisation on goes on as well.
    const double dVcpt =
        std::strtod(Narrow(m_poProductData->GetInfo(CVString(u"VCPT_SUPPORT"))).c_str(), nullptr);
    if (!(dVcpt < 1.0 || bSync))
        return;
    const FeatureIdWithContext oEffects = P({u"color-effects-type"});
    if (!IsColorDevice(*m_poIntegrator) || !o.IsFeatureSupported(oEffects, true))
        return;
    const ValueId oMono = V(u"color-effects-type", u"monochrome-grayscale");
    const bool bModeMono = o.GetOptionFeature(P({u"vdrv-ms-color-mode"}))->GetValue() ==
                           V(u"vdrv-ms-color-mode", u"monochrome-grayscale");
    const FeatureIdWithContext oAdjustment = P({u"color-adjustment-set"});
    // The adjustment set takes precedence where it is supported. Only without it is the effects
    // type written, and the method then ends here.
    if (!o.IsFeatureSupported(oAdjustment, true))
    {
        // Compares only the monochrome state. With a colour mode, an effects type other than
        // monochrome is left alone, so a specific choice is not flattened to plain colour.
        const bool bEffectsMono = o.GetOptionFeature(oEffects)->GetValue() == oMono;
        if (bModeMono && !bEffectsMono)
            o.GetOptionFeature(oEffects)->SetValue(oMono, true, false);
        else if (!bModeMono && bEffectsMono)
            o.GetOptionFeature(oEffects)->SetValue(V(u"color-effects-type", u"color"), true, false);
        return;
    }
    const ValueId oAdjustMono = V(u"color-adjustment-set", u"monochrome-grayscale");
    const bool bAdjustMono = o.GetOptionFeature(oAdjustment)->GetValue() == oAdjustMono;
    // Follows the same scheme as for the effects type, except that leaving monochrome selects
    // automatic here.
    if (bModeMono && !bAdjustMono)
        o.GetOptionFeature(oAdjustment)->SetValue(oAdjustMono, true, false);
    else if (!bModeMono && bAdjustMono)
        o.GetOptionFeature(oAdjustment)
            ->SetValue(V(u"color-adjustment-set", u"automatic"), true, false);
}

// Reports false on every call and leaves both arguments untouched.
bool DeviceInterface::ExportSettings(AttributeBytesNameSpacesId&, AttributeBytesRawList&)
{
    return false;
}

// --- notifications -------------------------------------------------------------------

void DeviceInterface::ProcessNotification(const INotification& oNotification, std::uint32_t)
{
    if (const auto* poBundle = dynamic_cast<const NotificationBundle*>(&oNotification))
    {
        for (NotificationBundleIterator it = poBundle->GetIterator(); it.MoreNotifications();)
        {
            // Fetching the next entry also advances the iterator, so it must happen exactly once
            // per pass. Entries that are not feature changes give a null pointer and are skipped.
            const auto* poChange = dynamic_cast<const FeatureChangeNotification*>(&it.GetNext());
            if (poChange == nullptr)
                continue;
            const SettingsEnum eSettings = poChange->GetSettingsInstanceId().GetSettingsEnum();
            if (eSettings == SETTINGS_DEFAULT)
                OnDefaultSettingChange(poChange->GetSettingIdWithContext());
            else if (eSettings == SETTINGS_CURRENT)
                OnCurrentSettingChange(poChange->GetSettingIdWithContext());
        }
        return;
    }
    const auto* poEvent = dynamic_cast<const EventNotification*>(&oNotification);
    if (poEvent == nullptr)
        return;
    if (poEvent->GetEventId().GetEventEnum() ==
        EVENT_UPDATE_DATAMODEL_WITH_BIDI_STATUS_DURING_DATAMODEL_INIT)
    {
        if (m_poObservers != nullptr && m_bStatusEventRegistered)
        {
            // Cleared before the call, so a notification arriving during the removal would not try
            // to remove the observer a second time.
            m_bStatusEventRegistered = false;
            m_poObservers->UnregisterObserver(
                *this, EventId(EVENT_UPDATE_DATAMODEL_WITH_BIDI_STATUS_DURING_DATAMODEL_INIT),
                OBSERVER_PRIORITY_EVENT_DEFAULT);
        }
        if (m_poDeviceStatus)
            m_poDeviceStatus->UpdateDataModel(m_poObservers, m_poFeatureServices, m_poCapabilities);
    }
    else if (poEvent->GetEventId().GetEventEnum() == EVENT_OBTAIN_LANFAX_REGISTRY_VALUES)
        UpdateLANFaxRegistryInfo();
    else if (poEvent->GetEventId().GetEventEnum() == EVENT_LOAD_NAMED_PAPER_FROM_DEVICE &&
             poEvent->GetParam() != nullptr)
        GetStockLibraryDataFromDevice(*static_cast<const CVString*>(poEvent->GetParam()));
}

// Searches the table that also drove the registrations. The list is short, so a linear search is
// enough.
bool DeviceInterface::IsInstallableOption(const SettingIdWithContext& oPath)
{
    return std::any_of(std::begin(kInstallableOptions), std::end(kInstallableOptions),
                       [&oPath](const char16_t* psz) { return IsFeature(oPath, psz); });
}

void DeviceInterface::OnDefaultSettingChange(const SettingIdWithContext& oPath)
{
    // Only a path of at most one element counts as a top-level change. The upgraded copy lies one
    // level deeper, inside the collection, so writing it does not start another upgrade.
    if (IsFeature(oPath, u"vdrv-cbr-user-restricted") && oPath.GetNumberOfElements() <= 1)
        ProcessRestrictedUserChange();
    else if (IsInstallableOption(oPath) && oPath.GetNumberOfElements() <= 1 &&
             m_poIntegrator != nullptr)
    {
        std::unique_ptr<ListOfFeaturesRef> poDefaults = m_poIntegrator->GetDefaultSettings();
        ProcessInstallableOptionsUpgradeInParticularSettings(
            *poDefaults, FeatureId(oPath.GetSetting().GetFeatureEnum()));
    }
}

// Loads the restrictions once, on the first change of the restricted user. The observer is removed
// first, and a second flag guards the loading itself in case the method is reached again.
void DeviceInterface::ProcessRestrictedUserChange()
{
    if (m_poObservers != nullptr && m_bRestrictedUserRegistered)
    {
        m_bRestrictedUserRegistered = false;
        m_poObservers->UnregisterObserver(
            *this, SettingsInstanceId(SETTINGS_DEFAULT), P({u"vdrv-cbr-user-restricted"}),
            FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_DELAYED);
    }
    if (m_bRestrictionsStarted)
        return;
    // Set before the work starts, so a notification caused by the import below cannot begin a
    // second load.
    m_bRestrictionsStarted = true;
    m_oRestrictions.Initialize(TERMINATION_MODE_CACHE_ONLY, m_sPortName, m_poProductData, false);
    ByteBuffer oDocument;
    // The document is imported only if the restrictions could be obtained. The integrator is
    // tested first, so without one they are not even requested.
    if (m_poIntegrator != nullptr && m_oRestrictions.GetRestrictions(oDocument))
        m_poIntegrator->ImportCBRs(oDocument);
}

// Picks the handler by feature. The tests form one chain, so a change is handled by the first
// branch that fits and by no other.
void DeviceInterface::OnCurrentSettingChange(const SettingIdWithContext& oPath)
{
    if (IsFeature(oPath, u"vdrv-ms-color-mode"))
        InitializeDriverColorFeatures();
    else if (IsFeature(oPath, u"vdrv-device-bidi-refresh-rate"))
        ApplyRefreshRate();
    else if (IsFeature(oPath, u"vdrv-ad-color-access-control"))
        ApplyColorAccess();
    else if (IsFeature(oPath, u"installable-options-actual-col") && m_poCapabilities != nullptr &&
             m_poFeatureServices != nullptr)
    {
        const FeatureIdWithContext oHold =
            P({u"installable-options-actual-col", u"installable-hold-for-authentication-actual"});
        // Fills in a default of pin for hold-for-authentication when the option is supported and
        // the current settings do not specify it. A value already specified is never overwritten.
        if (m_poCapabilities->IsFeatureSupported(oHold, true, true) &&
            !m_poFeatureServices->GetCurrentSettingsRef().IsSettingSpecified(oHold))
            m_poFeatureServices->GetOptionFeature(oHold)->SetValue(
                V(u"installable-hold-for-authentication-actual", u"pin"), true, false);
    }
    else if (IsInstallableOption(oPath) && oPath.GetNumberOfElements() <= 1 &&
             m_poFeatureServices != nullptr)
    {
        std::unique_ptr<ListOfFeaturesRef> poCurrent = m_poFeatureServices->GetFeatures();
        ProcessInstallableOptionsUpgradeInParticularSettings(
            *poCurrent, FeatureId(oPath.GetSetting().GetFeatureEnum()));
    }
}

// Acts on the first change of the refresh rate and then stops observing it. Later changes do not
// alter the interval unless the registration phase runs again.
void DeviceInterface::ApplyRefreshRate()
{
    if (!m_bRefreshRateRegistered)
        return;
    if (m_poFeatureServices != nullptr)
    {
        int iRate = 0;
        // The interval is the rate times the unit constant, passed for both arguments. If the read
        // fails, the interval stays as it was.
        if (m_poFeatureServices->GetIntegerFeature(P({u"vdrv-device-bidi-refresh-rate"}))
                ->GetValue(iRate, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT))
            SetRefreshInterval(iRate * s_lRefreshRateUnit, iRate * s_lRefreshRateUnit);
    }
    // Cleared before the two removals, so a repeated call returns at the top and does not remove
    // them again.
    m_bRefreshRateRegistered = false;
    if (m_poObservers != nullptr)
        for (const FeatureIdWithContext& oPath :
             {Wildcarded(u"vdrv-device-bidi-refresh-rate"), P({u"vdrv-device-bidi-refresh-rate"})})
            m_poObservers->UnregisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT), oPath,
                                              FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                              OBSERVER_PRIORITY_FEATURE_SYNC);
}

// Turns the access-control setting and the user's group membership into the single Yes or No of
// vdrv-privileged-color-print.
void DeviceInterface::ApplyColorAccess()
{
    if (m_poFeatureServices == nullptr)
        return;
    // The default is allowed. It changes only when access control reads as Enabled, the group list
    // has text and the check returns VCA_COLOR_DENIED. An empty list skips the check, and every
    // other result counts as allowed.
    bool bAllowed = true;
    ValueId oAccess;
    if (m_poFeatureServices->GetOptionFeature(P({u"vdrv-ad-color-access-control"}))
            ->GetValue(oAccess, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT) &&
        oAccess == V(u"vdrv-ad-color-access-control", u"Enabled"))
    {
        CVString sGroups;
        m_poFeatureServices->GetStringFeature(P({u"vdrv-ad-color-group-list"}))
            ->GetValue(sGroups, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
        bAllowed =
            sGroups.IsEmpty() || IsLoggedInUserAuthorizedToPrintColor(sGroups) != VCA_COLOR_DENIED;
    }
    m_poFeatureServices->GetOptionFeature(P({u"vdrv-privileged-color-print"}))
        ->SetValue(V(u"vdrv-privileged-color-print", bAllowed ? u"Yes" : u"No"), true, false);
}
