/*
 * Answers questions about the page sizes, resolutions and trays of one printer and DEVMODE, taking
 * them from the data model once that is connected and from the device's capability lists
 * otherwise. Page sizes are looked up in a quick dictionary first in many cases, then in a main
 * one that is filled from the device's paper list on demand; tray questions go to a tray handler
 * that exists only with a printer handle. The lists, the main dictionary and the handler are made
 * late and dropped when the DEVMODE changes. Reset also disconnects the data model, so its
 * interfaces have to be set after construction from a DEVMODE or after Update.
 */
#include "complugins/appfeatures/applicationfeatureservices.h"

#include "complugins/appfeatures/devicecapabilitylists.h"
#include "complugins/appfeatures/trayhandler.h"
#include "complugins/devcaps/msdevicecapabilities.h"
#include "complugins/vdevmode/vdevmode.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/resolution.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/featureref/resolutionfeatureref.h"
#include "datamodel/pagesizes/pagesize.h"
#include "datamodel/pagesizes/pagesizedictionary.h"
#include "datamodel/pagesizes/pagesizedictionaryentry.h"
#include "datamodel/settings/featureservices.h"
#include "datamodel/settings/idefaultsettings.h"
#include "datamodel/settings/settings.h"
#include "environment/cforms.h"
#include "environment/driverloadedcontext.h"
#include "environment/operatingsystem.h"
#include "environment/printer.h"
#include "utilities/registry/datacache.h"
#include "utilities/utilitiesdll/dimension.h"
#include "utilities/utilitiesdll/privatedevmodeblock.h"
#include "utilities/utilitiesdll/productstringloader.h"
#include "utilities/utilitiesdll/textresourceloader.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <algorithm>

using DataModelIds::PageSizeTypeEnum;
using DataModelIds::tagFeatureEnum;
using DataModelIds::tagValueEnum;

namespace
{

// Turns a plain number into one of the data model's enums without a range check, so a number from
// outside has to be tested with Exists before it is relied on.
template <typename E>
constexpr E As(int i)
{
    return static_cast<E>(i);
}

// The ids are held as int so that they can stand in Path's lists and be cast to the feature or the
// value enum where they are used.
constexpr int kFeatPrinterResolution = DataModelIds::FEAT_PRINTER_RESOLUTION;
constexpr int kFeatMediaSizeOption = DataModelIds::FEAT_VDRV_MEDIA_SIZE_OPTION;
constexpr int kFeatMediaCol = DataModelIds::FEAT_MEDIA_COL;
constexpr int kFeatMediaSizeUnits = DataModelIds::FEAT_VDRV_MEDIA_SIZE_UNITS;
constexpr int kFeatEffectiveCol = DataModelIds::FEAT_VDRV_EFFECTIVE_COL;
constexpr int kValUnitsSystemDefault = DataModelIds::VAL_DRV_UNITS_SYSTEM_DEFAULT;
constexpr int kValUnitsMillimeters = DataModelIds::VAL_DRV_UNITS_MILLIMETERS;
constexpr int kValUnitsInches = DataModelIds::VAL_DRV_UNITS_INCHES;
constexpr int kValEnvelope = DataModelIds::VAL_MEDIA_TYPE_ENVELOPE;
constexpr unsigned int kTextCustomSizeName = 1311;
/// Above this a Windows paper number is a custom size.
constexpr int kLastStandardPaper = 9999;

// Builds a nested feature path, outermost feature first: {kFeatMediaCol, kFeatMediaSizeOption}
// starts at the first and pushes the second below it. The list must not be empty, since its first
// element is read unconditionally.
FeatureIdWithContext Path(std::initializer_list<int> aiFeatures)
{
    auto it = aiFeatures.begin();
    FeatureIdWithContext oPath(FeatureId(As<tagFeatureEnum>(*it)));
    for (++it; it != aiFeatures.end(); ++it)
        oPath.PushFeature(FeatureId(As<tagFeatureEnum>(*it)));
    return oPath;
}

// A name that fills its fixed-size field may have no terminating zero, so the scan stops at the
// field's length as well as at a zero.
CVString RecordName(const WCHAR* psz, std::size_t cchField)
{
    std::size_t cch = 0;
    while (cch < cchField && psz[cch] != 0)
        ++cch;
    return CVString(psz, static_cast<int>(cch));
}

// Paper sizes in the device lists and the DEVMODE come in tenths of a millimetre: 2100 is 210 mm,
// the width of A4.
Dimension Tenths(LONG l)
{
    return Dimension(static_cast<double>(l), Dimension::UNITS_TENTHS_OF_MILLIMETERS);
}

// The size a DEVMODE claims is its public part plus the driver's extra bytes. A known received
// count caps it: with dmSize 220, 1000 extra bytes and 500 received the result is 500. A count of
// 0 means it is not known, and the claimed 1220 is used. The pointer must not be null.
DWORD DevmodeBytes(const DEVMODEW* po, DWORD cbReceived = 0)
{
    const DWORD cbClaimed = static_cast<DWORD>(po->dmSize) + po->dmDriverExtra;
    return cbReceived != 0 ? std::min(cbReceived, cbClaimed) : cbClaimed;
}

// Flattens a page size into the plain record of the DEVMODE helpers. The value id goes along
// because GetBestMatchPageSize later uses it to find the page size again.
DevmodePageSize ToDevmode(const PageSize& o)
{
    DevmodePageSize r;
    r.wMsPaperNumber = static_cast<WORD>(o.GetMsId());
    r.oWidth = o.GetWidth();
    r.oLength = o.GetLength();
    r.iPageSizeType = o.GetType();
    r.sMsFormName = o.GetMsFormName();
    r.sDisplayString = o.GetDisplayString();
    r.iValueId = o.GetValueId().GetValueEnum();
    return r;
}

std::vector<DevmodePageSize> ToDevmode(const std::vector<PageSize>& vo)
{
    std::vector<DevmodePageSize> vr;
    vr.reserve(vo.size());
    for (const PageSize& o : vo)
        vr.push_back(ToDevmode(o));
    return vr;
}

}  // namespace

ApplicationFeatureServices::ApplicationFeatureServices(ProductData* poProductData,
                                                       ProductStringLoader* poLoader,
                                                       DEVMODEW* poDevmode, HANDLE hPrinter,
                                                       MSDeviceCapabilities* poCapabilities)
    : ApplicationFeatureServicesBase(poProductData),
      m_poDevmode(poDevmode),
      m_hPrinter(hPrinter),
      m_poLoader(poLoader),
      m_poProductData(poProductData),
      m_fDevmodeReplaced(true),
      m_poDeviceCapabilities(poCapabilities)
{
    if (poDevmode != nullptr)
    {
        // The wrapper is made before Reset because Reset builds the tray handler, which is given
        // the wrapper. No received count is known here, so the DEVMODE's own claimed size is used.
        m_poOwnedVDevmode = std::make_unique<VDevmode>(poDevmode, DevmodeBytes(poDevmode), true);
        m_poVDevmode = m_poOwnedVDevmode.get();
    }
    Reset();
}

// Borrows a finished wrapper: the caller keeps ownership and has to keep it alive as long as this
// object. No Reset runs here, so the lists are read when a question first needs them.
ApplicationFeatureServices::ApplicationFeatureServices(VDevmode* poDevmode, HANDLE hPrinter)
    : m_poDevmode(poDevmode != nullptr ? poDevmode->GetPublicDevmode() : nullptr),
      m_hPrinter(hPrinter),
      m_poVDevmode(poDevmode)
{
}

ApplicationFeatureServices::~ApplicationFeatureServices()
{
    // A borrowed handler must not call back into a destroyed object.
    if (m_poDeviceCapabilities != nullptr)
        m_poDeviceCapabilities->SetMappedTraysSource(nullptr);
}

void ApplicationFeatureServices::Update(ProductData* poProductData, ProductStringLoader* poLoader,
                                        DEVMODEW* poDevmode, HANDLE hPrinter)
{
    m_poProductData = poProductData;
    m_poLoader = poLoader;
    m_hPrinter = hPrinter;
    // The comparison is by address. The same pointer keeps its wrapper; another one drops the
    // owned wrapper, while a borrowed wrapper stays in use.
    if (poDevmode != m_poDevmode)
    {
        // The owned wrapper belongs to the DEVMODE before.
        if (m_poVDevmode == m_poOwnedVDevmode.get())
            m_poVDevmode = nullptr;
        m_poOwnedVDevmode.reset();
        m_poDevmode = poDevmode;
    }
    // Lets the next GetVDevmode wrap the DEVMODE even when it is called with false, as the tray
    // handler's creation inside Reset does.
    m_fDevmodeReplaced = true;
    Reset();
}

// ---------------------------------------------------------------------------
// The DEVMODE helpers' face

std::vector<DevmodePageSize> ApplicationFeatureServices::GetPageSizesByPaperNumber(
    short sPaperNumber)
{
    // False allows the printer's own forms to be searched when neither the dictionary nor the
    // paper list knows the number.
    return ToDevmode(GetPageSizes(static_cast<int>(sPaperNumber), false));
}

std::vector<DevmodePageSize> ApplicationFeatureServices::GetPageSizesByFormName(
    const CVString& sFormName)
{
    return ToDevmode(GetPageSizes(sFormName));
}

std::vector<DevmodePageSize> ApplicationFeatureServices::GetPageSizesByDimensions(LONG lWidth,
                                                                                  LONG lLength,
                                                                                  bool fFilter,
                                                                                  bool fMakeIfNone)
{
    return ToDevmode(GetPageSizes(Tenths(lWidth), Tenths(lLength), fFilter, fMakeIfNone));
}

std::int32_t ApplicationFeatureServices::GetPaperUnits()
{
    return GetDefaultCustomSizeUnits().GetValueEnum();
}

bool ApplicationFeatureServices::GetPageSizeOfValue(std::int32_t iValue, DevmodePageSize& oPageSize)
{
    // The existence test has to come before the lookup, because the dictionary answers an unknown
    // value with Letter. On false the caller's page size is left untouched.
    const ValueId oValue(As<tagValueEnum>(iValue));
    if (iValue == 0 || !Exists(oValue))
        return false;
    oPageSize = ToDevmode(GetPageSize(oValue));
    return true;
}

DevmodePageSize ApplicationFeatureServices::GetBestMatchPageSize(
    const Dimension& oWidth, const Dimension& oLength, std::int32_t iMediaType, bool fPreferDefault,
    const std::vector<DevmodePageSize>& voCandidates)
{
    // The candidates came from these services' dictionaries: their values
    // give their page sizes back.
    std::vector<PageSize> vo;
    vo.reserve(voCandidates.size());
    for (const DevmodePageSize& o : voCandidates)
    {
        const ValueId oValue(As<tagValueEnum>(o.iValueId));
        // A candidate without a value, or whose value is no longer in a dictionary, is dropped. If
        // none remains, the overload below treats the empty list as no list and searches by the
        // dimensions.
        if (o.iValueId != 0 && Exists(oValue))
            vo.push_back(GetPageSize(oValue));
    }
    return ToDevmode(GetBestMatchPageSize(oWidth, oLength, ValueId(As<tagValueEnum>(iMediaType)),
                                          fPreferDefault, &vo));
}

bool ApplicationFeatureServices::IsResolutionSupported(const DevmodeResolution& oResolution)
{
    return IsResolutionSupported(
        Resolution(oResolution.lCrossFeed, oResolution.lFeed, oResolution.iUnits));
}

// Picks the known resolution with the smallest sum of differences in both directions. For a
// request of 700 x 700, 600 x 600 is 200 away and 1200 x 1200 is 1000 away, so the former wins. On
// a tie the earlier one stays, and with nothing known the request comes back unchanged.
DevmodeResolution ApplicationFeatureServices::GetNearestSupportedResolution(
    const DevmodeResolution& oResolution)
{
    std::vector<Resolution> voKnown;
    if (CapabilitiesManager* poCapabilities = GetCapabilitiesManager())
        poCapabilities->GetResolutions(Path({kFeatPrinterResolution}), voKnown);
    else
    {
        UpdateResolutionsFromDevice();
        for (const DevCapsResolutionEntry& o : m_voResolutions)
            voKnown.emplace_back(static_cast<std::int32_t>(o.dwXdpi),
                                 static_cast<std::int32_t>(o.dwYdpi), 3);
    }
    DevmodeResolution oBest = oResolution;
    // A negative distance marks that nothing has been compared yet, so the first known resolution
    // is taken whatever its distance.
    std::int64_t llBest = -1;
    for (const Resolution& o : voKnown)
    {
        // The subtraction is done in 64 bits, so that two extreme 32-bit values cannot overflow
        // it.
        const std::int64_t llDistance =
            std::abs(static_cast<std::int64_t>(o.GetCrossFeedValue()) - oResolution.lCrossFeed) +
            std::abs(static_cast<std::int64_t>(o.GetFeedValue()) - oResolution.lFeed);
        if (llBest < 0 || llDistance < llBest)
        {
            llBest = llDistance;
            oBest.lCrossFeed = o.GetCrossFeedValue();
            oBest.lFeed = o.GetFeedValue();
            oBest.iUnits = o.GetUnits();
        }
    }
    return oBest;
}

bool ApplicationFeatureServices::IsTraySupported(short sDefaultSource)
{
    // The cast through WORD keeps a bin number above 32767, which is negative as a short, from
    // being sign-extended: -32767 becomes 32769 and not a number above four thousand million.
    return IsTraySupported(static_cast<unsigned int>(static_cast<WORD>(sDefaultSource)));
}

// Takes a DEVMODE even at an address already in use, so unlike Update it makes the owned wrapper
// again without comparing pointers. A borrowed wrapper stays and just the dependent data is
// refreshed.
void ApplicationFeatureServices::SetDevmode(DEVMODEW* poDevmode, DWORD cbReceived)
{
    if (m_poOwnedVDevmode && m_poVDevmode == m_poOwnedVDevmode.get())
    {
        // The owned wrapper read the DEVMODE before: it is made again.
        m_poVDevmode = nullptr;
        m_poOwnedVDevmode.reset();
    }
    m_poDevmode = poDevmode;
    // Caps what the new wrapper reads, since a DEVMODE may claim more bytes than actually arrived.
    m_cbDevmode = cbReceived;
    m_fDevmodeReplaced = true;
    // Wrapping the new DEVMODE refreshes what depends on it, once.
    if (m_poVDevmode == nullptr && m_poDevmode != nullptr)
        GetVDevmode(true);
    else
        RefreshAfterDevmodeChange();
}

short ApplicationFeatureServices::GetMsTrayId(std::int32_t iTrayValueId)
{
    return static_cast<short>(GetMsTrayId(ValueId(As<tagValueEnum>(iTrayValueId)), false));
}

std::int32_t ApplicationFeatureServices::GetTrayValueId(short sBin)
{
    return GetTrayValueId(static_cast<unsigned int>(static_cast<WORD>(sBin))).GetValueEnum();
}

void ApplicationFeatureServices::SetDeviceCapabilityLists(DeviceCapabilityLists* poLists)
{
    // The lists are borrowed; null makes Lists fall back to the default ones. An existing tray
    // handler got its pointer when it was made, so it has to be told of the change.
    m_poLists = poLists;
    if (m_poTrayHandler)
        m_poTrayHandler->SetDeviceCapabilityLists(poLists);
}

bool ApplicationFeatureServices::HasPrinter() const
{
    // A null handle and INVALID_HANDLE_VALUE both count as no printer, since opening calls differ
    // in which of them they return on failure.
    return m_hPrinter != nullptr && m_hPrinter != INVALID_HANDLE_VALUE;
}

DeviceCapabilityLists& ApplicationFeatureServices::Lists() const
{
    return m_poLists != nullptr ? *m_poLists : DeviceCapabilityLists::Default();
}

CVString ApplicationFeatureServices::ProductString(unsigned int uiId) const
{
    // Without a loader the text is empty. The code that builds size names tests for this and uses
    // the bare size string instead of the format.
    return m_poLoader != nullptr ? m_poLoader->LoadStringW(uiId) : CVString();
}

// Capabilities passed to the constructor take precedence; an own object is made at the first
// question otherwise. It is connected to the mapped trays at once, so that its first answer can
// already include them.
MSDeviceCapabilities& ApplicationFeatureServices::GetDeviceCapabilities()
{
    if (m_poDeviceCapabilities == nullptr)
    {
        m_poOwnedDeviceCapabilities = std::make_unique<MSDeviceCapabilities>();
        m_poDeviceCapabilities = m_poOwnedDeviceCapabilities.get();
        ConnectMappedTrays();
    }
    return *m_poDeviceCapabilities;
}

void ApplicationFeatureServices::ConnectMappedTrays()
{
    if (m_poDeviceCapabilities == nullptr)
        return;
    // The callback holds this object's address, which is why the destructor takes it back. It
    // returns false with an emptied list when tray mapping is off, and true with the mapped trays,
    // possibly none, when it is on.
    m_poDeviceCapabilities->SetMappedTraysSource(
        [this](std::vector<_tag_InputBinRec>& voTrays)
        {
            voTrays.clear();
            if (!IsTrayMappingEnabled())
                return false;
            GetMappedTrays(voTrays);
            return true;
        });
}

// Appends without clearing, so that a search over several types can gather its results in one
// list. Entries flagged for deletion are left out, which makes them invisible to the searches by
// name, number, type and dimensions.
void ApplicationFeatureServices::CollectEntries(
    PageSizeDictionary& oDictionary, const std::vector<const PageSizeDictionaryEntry*>& vpoEntries,
    std::vector<PageSize>& voSizes)
{
    for (const PageSizeDictionaryEntry* po : vpoEntries)
        if (!po->IsFlaggedForDeletion())
            voSizes.emplace_back(oDictionary, *po);
}

// ---------------------------------------------------------------------------
// Data model, dictionaries and the tray handler

void ApplicationFeatureServices::SetDataModelInterfaces(
    FeatureServices* poServices, CapabilitiesManager* poCapabilities,
    SourceDataIntegratorInterfaces* poIntegrator, DataModelFeatureServices* poModel)
{
    m_poServices = poServices;
    m_poCapabilities = poCapabilities;
    m_poIntegrator = poIntegrator;
    m_poModel = poModel;
    // An existing handler gets the new interfaces here; one made later gets the stored ones in
    // GetTrayHandler. Nulls disconnect both.
    if (m_poTrayHandler)
        m_poTrayHandler->SetDataModelInterfaces(poServices, poCapabilities, poIntegrator, poModel);
}

// The argument matters only on the call that makes the dictionary: later callers get the existing
// one, with or without product strings. The text resources are initialised for the printer before
// the dictionary is given the loader.
PageSizeDictionary* ApplicationFeatureServices::GetPageSizeDictionary(bool fUseProductStrings)
{
    if (!m_poMainDictionary)
    {
        if (HasPrinter() && fUseProductStrings)
        {
            TextResourceLoader::Initialize(m_hPrinter, false);
            m_poMainDictionary = std::make_unique<PageSizeDictionary>(m_poLoader, true);
        }
        else
            m_poMainDictionary = std::make_unique<PageSizeDictionary>(nullptr, true);
    }
    return m_poMainDictionary.get();
}

// Made like the main dictionary but not dropped by ClearPageSizeData, so it survives a change of
// DEVMODE. GetPageSize relies on that when it keeps pointers to two of its entries.
PageSizeDictionary* ApplicationFeatureServices::GetQuickPageSizeDictionary(bool fUseProductStrings)
{
    if (!m_poQuickDictionary)
    {
        if (HasPrinter() && fUseProductStrings)
        {
            TextResourceLoader::Initialize(m_hPrinter, false);
            m_poQuickDictionary = std::make_unique<PageSizeDictionary>(m_poLoader, false);
        }
        else
            m_poQuickDictionary = std::make_unique<PageSizeDictionary>(nullptr, true);
    }
    return m_poQuickDictionary.get();
}

TrayHandler* ApplicationFeatureServices::GetTrayHandler(bool fRecreate)
{
    // Without a printer there is no handler, and each tray method below answers with its own
    // neutral value: 0, false, an empty name or an unspecified value.
    if (!HasPrinter())
        return nullptr;
    if (!m_poTrayHandler || fRecreate)
    {
        m_poTrayHandler.reset();
        // Fetching the wrapper may itself make one and run RefreshAfterDevmodeChange, which builds
        // a handler through a nested call. The assignment then replaces that inner handler with
        // this one.
        m_poTrayHandler = std::make_unique<TrayHandler>(m_poLoader, GetVDevmode(false), m_hPrinter,
                                                        m_poDeviceCapabilities, m_poLists);
        m_poTrayHandler->SetDataModelInterfaces(m_poServices, m_poCapabilities, m_poIntegrator,
                                                m_poModel);
    }
    return m_poTrayHandler.get();
}

// Returns the current wrapper or makes one when the caller asks for it or the DEVMODE was replaced
// since the last call. The flag is used up by each call, so a later call with false does not
// create one by itself.
VDevmode* ApplicationFeatureServices::GetVDevmode(bool fCreate)
{
    const bool fReplaced = m_fDevmodeReplaced;
    m_fDevmodeReplaced = false;
    if (m_poVDevmode != nullptr)
        return m_poVDevmode;
    if ((fCreate || fReplaced) && m_poDevmode != nullptr)
    {
        m_poOwnedVDevmode.reset();
        m_poOwnedVDevmode =
            std::make_unique<VDevmode>(m_poDevmode, DevmodeBytes(m_poDevmode, m_cbDevmode), true);
        // The pointer is set before the refresh, because the refresh reads the page sizes and asks
        // for the wrapper again. That inner call has to find it here, or it would make another
        // wrapper and refresh without end.
        m_poVDevmode = m_poOwnedVDevmode.get();
        RefreshAfterDevmodeChange();
        return m_poVDevmode;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Page sizes

bool ApplicationFeatureServices::AnyExist(const Dimension& oWidth, const Dimension& oLength)
{
    // A hit in the quick dictionary saves the device question that filling the main one may need.
    if (GetQuickPageSizeDictionary(true)->AnyExist(oWidth, oLength))
        return true;
    UpdatePageSizesFromDevice(false, false);
    return GetPageSizeDictionary(true)->AnyExist(oWidth, oLength);
}

bool ApplicationFeatureServices::Exists(const ValueId& oValue)
{
    PageSizeDictionary* poQuick = GetQuickPageSizeDictionary(true);
    // An entry flagged for deletion counts as absent, although GetPageSize can still revive it.
    // The entry is fetched only after the dictionary has confirmed the value.
    if (poQuick->Exists(oValue) && !poQuick->GetPageSizeEntryRef(oValue).IsFlaggedForDeletion())
        return true;
    UpdatePageSizesFromDevice(false, false);
    PageSizeDictionary* poMain = GetPageSizeDictionary(true);
    return poMain->Exists(oValue) && !poMain->GetPageSizeEntryRef(oValue).IsFlaggedForDeletion();
}

void ApplicationFeatureServices::CollectPageSizesByName(PageSizeDictionary& oDictionary,
                                                        const CVString& sName,
                                                        std::vector<PageSize>& voSizes)
{
    // An empty name matches nothing, rather than the sizes that have no name.
    voSizes.clear();
    if (!sName.IsEmpty())
        CollectEntries(oDictionary, oDictionary.GetPageSizeEntryRefs(sName), voSizes);
}

// Looks for a Windows paper number in three places and stops at the first that gives a size: the
// dictionary, the device's paper list and, if allowed, the printer's forms. The number 0 stands
// for no paper and finds nothing.
void ApplicationFeatureServices::CollectPageSizesByMsId(PageSizeDictionary& oDictionary, int iMsId,
                                                        bool fNoForms,
                                                        std::vector<PageSize>& voSizes)
{
    voSizes.clear();
    if (iMsId == 0)
        return;
    CollectEntries(oDictionary, oDictionary.GetPageSizeEntryRefs(iMsId), voSizes);
    if (voSizes.empty())
    {
        for (const DevCapsPaperEntry& o : m_voPapers)
        {
            // The first record with the number decides. If it is one that the device alone
            // reports, the search ends without a result and the forms are not tried.
            if (o.wPaperNumber != iMsId)
                continue;
            // A size the device alone reports has no page size here.
            if (o.dwType == DataModelIds::PST_MS_DEVICE_CAPABILITIES)
                return;
            voSizes.push_back(
                GetPageSize(ValueId(As<tagValueEnum>(static_cast<int>(o.dwSizeValue)))));
            break;
        }
    }
    // Asking the printer for its forms comes last, and only for a positive number, as the number
    // is used as the position in the form list.
    if (voSizes.empty() && !fNoForms && HasPrinter() && iMsId > 0)
    {
        if (!m_poForms)
            m_poForms = std::make_unique<CForms>(m_hPrinter, true);
        // With 120 forms, number 118 asks for form 118 and number 130 finds nothing. The form's
        // size is in thousandths of a millimetre (210000 is 210 mm) and is searched by dimensions,
        // where a transient size is made if nothing fits.
        if (static_cast<DWORD>(iMsId) <= m_poForms->GetNumberOfForms())
            if (const CFormRecord* poForm = m_poForms->GetFormW(static_cast<DWORD>(iMsId)))
                voSizes = GetPageSizes(Dimension(static_cast<double>(poForm->Size.cx),
                                                 Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS),
                                       Dimension(static_cast<double>(poForm->Size.cy),
                                                 Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS),
                                       true, true);
    }
}

void ApplicationFeatureServices::CollectPageSizesByDimensions(PageSizeDictionary& oDictionary,
                                                              const Dimension& oWidth,
                                                              const Dimension& oLength,
                                                              bool fFilter, bool fMakeIfNone,
                                                              std::vector<PageSize>& voSizes)
{
    voSizes.clear();
    CollectEntries(oDictionary, oDictionary.GetPageSizeEntryRefs(oWidth, oLength), voSizes);
    // With a capabilities manager the filter keeps the sizes among its supported media size
    // options. Without one, but with a paper list from the device, it drops sizes that have no
    // Windows number. With neither, nothing is dropped.
    if (fFilter)
    {
        if (CapabilitiesManager* poCapabilities = GetCapabilitiesManager())
        {
            std::vector<ValueId> voSupported;
            poCapabilities->GetOptions(Path({kFeatMediaCol, kFeatMediaSizeOption}), voSupported);
            std::erase_if(voSizes,
                          [&voSupported](const PageSize& o)
                          {
                              return std::none_of(voSupported.begin(), voSupported.end(),
                                                  [&o](const ValueId& v)
                                                  { return v == o.GetValueId(); });
                          });
        }
        else if (!m_voPapers.empty())
            std::erase_if(voSizes, [](const PageSize& o) { return o.GetMsId() == 0; });
    }
    // This looks at the list after filtering, so a size that is known but filtered out also leads
    // to a new transient size with the same dimensions.
    if (voSizes.empty() && fMakeIfNone)
        voSizes.push_back(AddTransientPageSize(oWidth, oLength, CVString(), 0,
                                               DataModelIds::PST_TRANSIENT, true));
}

std::vector<PageSize> ApplicationFeatureServices::GetPageSizes(const CVString& sName)
{
    std::vector<PageSize> vo;
    CollectPageSizesByName(*GetQuickPageSizeDictionary(true), sName, vo);
    if (vo.empty())
    {
        // True makes a main dictionary created by this call use the product strings even in the
        // spooler, because the search compares names.
        UpdatePageSizesFromDevice(false, true);
        CollectPageSizesByName(*GetPageSizeDictionary(true), sName, vo);
    }
    return vo;
}

std::vector<PageSize> ApplicationFeatureServices::GetPageSizes(int iMsId, bool fNoForms)
{
    std::vector<PageSize> vo;
    // These are the Windows numbers of Letter and A4. They are answered without filling the main
    // dictionary and without looking at forms, even if the result is empty.
    if (iMsId == 1 || iMsId == 9)
    {
        CollectPageSizesByMsId(*GetQuickPageSizeDictionary(true), iMsId, true, vo);
        return vo;
    }
    UpdatePageSizesFromDevice(false, false);
    CollectPageSizesByMsId(*GetPageSizeDictionary(true), iMsId, fNoForms, vo);
    return vo;
}

// Expands a group type into its concrete types; another type stands for itself. The order matters,
// since GetPageSizes returns its results in it: standard sizes come before envelopes.
std::vector<PageSizeTypeEnum> ApplicationFeatureServices::TypesOf(PageSizeTypeEnum eType)
{
    using namespace DataModelIds;
    switch (eType)
    {
        case PST_ANY_CUSTOM:
            return {PST_VELKOR_CUSTOM, PST_MS_CUSTOM, PST_TRANSIENT, PST_MS_DEVICE_CAPABILITIES};
        case PST_ANY_VELKOR_NAMED:
            return {PST_VELKOR_STANDARD, PST_VELKOR_ENVELOPE};
        case PST_ANY_VELKOR_OR_MS_NAMED:
            return {PST_VELKOR_STANDARD, PST_VELKOR_ENVELOPE, PST_MS_STANDARD};
        case PST_ANY_STANDARD_SIZE:
            return {PST_VELKOR_STANDARD, PST_MS_STANDARD};
        default:
            return {eType};
    }
}

std::vector<PageSize> ApplicationFeatureServices::GetPageSizes(PageSizeTypeEnum eType)
{
    UpdatePageSizesFromDevice(false, false);
    PageSizeDictionary& oMain = *GetPageSizeDictionary(true);
    std::vector<PageSize> vo;
    for (PageSizeTypeEnum e : TypesOf(eType))
        CollectEntries(oMain, oMain.GetPageSizeEntryRefs(e), vo);
    return vo;
}

std::vector<PageSize> ApplicationFeatureServices::GetPageSizes(const Dimension& oWidth,
                                                               const Dimension& oLength,
                                                               bool fFilter, bool fMakeIfNone)
{
    std::vector<PageSize> vo;
    // The quick search neither filters nor makes a size, so a hit there is returned without regard
    // to fFilter. Both flags take effect only in the main dictionary.
    CollectPageSizesByDimensions(*GetQuickPageSizeDictionary(true), oWidth, oLength, false, false,
                                 vo);
    if (vo.empty())
    {
        UpdatePageSizesFromDevice(false, false);
        CollectPageSizesByDimensions(*GetPageSizeDictionary(true), oWidth, oLength, fFilter,
                                     fMakeIfNone, vo);
    }
    return vo;
}

PageSize ApplicationFeatureServices::GetPageSizeFromDictionary(PageSizeDictionary& oDictionary,
                                                               const ValueId& oValue)
{
    // The value has to be one the dictionary holds. For an unknown one the entry of Letter would
    // come back, and would be revived in its place if it were flagged.
    const PageSizeDictionaryEntry& oEntry = oDictionary.GetPageSizeEntryRef(oValue);
    if (!oEntry.IsFlaggedForDeletion())
        return PageSize(oDictionary, oEntry);
    // A size flagged for deletion that is still asked for lives on as a
    // transient size.
    PageSizeDictionaryEntry oCopy(oEntry);
    oCopy.SetFlagForDeletion(false);
    oCopy.SetType(DataModelIds::PST_TRANSIENT);
    return PageSize(oDictionary, oDictionary.ReplaceEntry(oEntry, oCopy));
}

PageSize ApplicationFeatureServices::GetPageSize(const ValueId& oValue)
{
    const tagValueEnum eValue = oValue.GetValueEnum();
    if (eValue == s_eLetter || eValue == s_eA4)
    {
        // The quick dictionary's two entries stay where they are for its
        // life; while neither is flagged for deletion they answer directly.
        PageSizeDictionary& oQuick = *GetQuickPageSizeDictionary(true);
        // A reference to the member pointer, so that the assignment below fills the member and the
        // next call finds the entry without a lookup.
        const PageSizeDictionaryEntry*& rpoEntry =
            eValue == s_eLetter ? m_poQuickLetter : m_poQuickA4;
        if (rpoEntry == nullptr)
            rpoEntry = &oQuick.GetPageSizeEntryRef(oValue);
        if (!rpoEntry->IsFlaggedForDeletion())
            return PageSize(oQuick, *rpoEntry);
        return GetPageSizeFromDictionary(oQuick, oValue);
    }
    UpdatePageSizesFromDevice(false, false);
    return GetPageSizeFromDictionary(*GetPageSizeDictionary(true), oValue);
}

// Chooses one of several sizes by falling priority: the default size if preferred, an envelope for
// envelope media, the size currently set, the first standard size, the last size that is neither
// envelope nor private, and at last the first one.
PageSize ApplicationFeatureServices::GetBestMatchPageSize(const Dimension& oWidth,
                                                          const Dimension& oLength,
                                                          const ValueId& oMediaType,
                                                          bool fPreferDefault,
                                                          std::vector<PageSize>* pvoCandidates)
{
    UpdatePageSizesFromDevice(false, false);
    // Null and an empty candidate list both mean a search by the dimensions, which makes a
    // transient size if nothing fits. With candidates given, the dimensions play no part in the
    // choice.
    const std::vector<PageSize> vo = pvoCandidates != nullptr && !pvoCandidates->empty()
                                         ? *pvoCandidates
                                         : GetPageSizes(oWidth, oLength, true, true);
    if (vo.empty())
        return PageSize();
    if (vo.size() < 2)
        return vo.front();
    // This answer is Letter or A4 from the dictionary and need not be among the candidates. It is
    // reached only with two or more of them, as a single one has been returned already.
    if (fPreferDefault)
    {
        // The defaults in force: the stored (overridden) defaults once the
        // user's saved settings are active, not the standard set.
        ValueId oUnits;
        if (m_poIntegrator != nullptr)
            if (std::unique_ptr<ListOfFeaturesRef> poDefaults =
                    m_poIntegrator->GetDefaultSettings())
                poDefaults->GetOptionFeature(Path({kFeatMediaCol, kFeatMediaSizeUnits}))
                    .GetValue(oUnits, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
        // Only millimetres lead to A4. Inches, another value or no integrator to read the defaults
        // from lead to Letter.
        return GetPageSize(ValueId(
            oUnits.GetValueEnum() == As<tagValueEnum>(kValUnitsMillimeters) ? s_eA4 : s_eLetter));
    }
    if (oMediaType.GetValueEnum() == As<tagValueEnum>(kValEnvelope))
        for (const PageSize& o : vo)
            if (o.GetType() == DataModelIds::PST_VELKOR_ENVELOPE)
                return o;
    const FeatureIdWithContext oCurrentPath =
        Path({kFeatEffectiveCol, kFeatMediaCol, kFeatMediaSizeOption});
    // The size in force wins over the general preferences below, provided it is among the
    // candidates and the feature is supported.
    if (m_poServices != nullptr && m_poServices->IsFeatureSupported(oCurrentPath, true))
    {
        const ValueId oCurrent = m_poServices->GetOptionFeature(oCurrentPath)->GetValue();
        for (const PageSize& o : vo)
            if (o.GetValueId() == oCurrent)
                return o;
    }
    for (const PageSize& o : vo)
        if (o.GetType() == DataModelIds::PST_VELKOR_STANDARD)
            return o;
    // Searches backwards, so the last suitable entry wins: for an envelope, a custom size and a
    // transient size, in that order, the transient one is returned.
    for (auto it = vo.rbegin(); it != vo.rend(); ++it)
        if (it->GetType() != DataModelIds::PST_VELKOR_ENVELOPE &&
            it->GetType() != DataModelIds::PST_PRIVATE)
            return *it;
    return vo.front();
}

// With fMakeName the entry becomes a custom size named after its dimensions in the given units;
// without it, a standard size with an empty name. The form name is handed on to the dictionary in
// both cases.
PageSize ApplicationFeatureServices::AddNewMsForm(const Dimension& oWidth, const Dimension& oLength,
                                                  const ValueId& oUnits, bool fMakeName, int iMsId,
                                                  CVString& sFormName)
{
    CVString sName;
    if (fMakeName)
    {
        const CVString sSize =
            PageSizeDictionaryEntry::GetPageSizeStringFromDimensions(oWidth, oLength, oUnits, true);
        const CVString sFormat = ProductString(kTextCustomSizeName);
        sName =
            sFormat.IsEmpty() ? sSize : VelkorUtilities::formatString(sFormat.GetString(), sSize);
    }
    PageSizeDictionary& oMain = *GetPageSizeDictionary(true);
    const PageSizeDictionaryEntry& oEntry =
        oMain.AddNewEntry(oWidth, oLength, oUnits,
                          fMakeName ? DataModelIds::PST_MS_CUSTOM : DataModelIds::PST_MS_STANDARD,
                          sName, iMsId, sFormName);
    // A numbered form counts as a loaded page size, so an unforced UpdatePageSizesFromDevice
    // returns early from then on.
    if (iMsId != 0)
        m_fPageSizesLoaded = true;
    return PageSize(oMain, oEntry);
}

// Adds a size for this dictionary's lifetime: it goes when ClearPageSizeData drops the main
// dictionary. A missing name and a number below 1 are both filled in here.
PageSize ApplicationFeatureServices::AddTransientPageSize(const Dimension& oWidth,
                                                          const Dimension& oLength,
                                                          const CVString& sName, int iMsId,
                                                          PageSizeTypeEnum eType,
                                                          bool fAddToCapabilities)
{
    CVString sSizeName = sName;
    if (sSizeName.IsEmpty())
    {
        const CVString sSize = PageSizeDictionaryEntry::GetPageSizeStringFromDimensions(
            oWidth, oLength, GetDefaultCustomSizeUnits(), true);
        const CVString sFormat = ProductString(kTextCustomSizeName);
        sSizeName =
            sFormat.IsEmpty() ? sSize : VelkorUtilities::formatString(sFormat.GetString(), sSize);
    }
    // The number is derived from the name, so the name has to be complete before this step.
    if (iMsId < 1)
        iMsId = PageSizeDictionary::GetCustomSizeMsId(sSizeName);
    PageSizeDictionary& oMain = *GetPageSizeDictionary(true);
    const PageSizeDictionaryEntry& oEntry = oMain.AddNewEntry(
        oWidth, oLength, GetDefaultCustomSizeUnits(), eType, sSizeName, iMsId, CVString());
    // Registering the new value as a supported option lets the size pass the filter in
    // CollectPageSizesByDimensions. Without it the next filtered search would drop the size and
    // make another one.
    if (CapabilitiesManager* poCapabilities = GetCapabilitiesManager();
        fAddToCapabilities && poCapabilities != nullptr)
        poCapabilities->AddOptionsCapability(Path({kFeatMediaCol, kFeatMediaSizeOption}),
                                             {oEntry.GetValueId()}, true);
    return PageSize(oMain, oEntry);
}

void ApplicationFeatureServices::UpdatePageSizesFromDevice(bool fForce, bool fUseProductStrings)
{
    // This has to come before the dictionary is touched. Making a wrapper runs a refresh that
    // drops and rebuilds the main dictionary, so a reference taken earlier would dangle.
    VDevmode* poDevmode = GetVDevmode(true);
    // The process kind is asked only when it matters: it is no cheap question.
    if (!m_poMainDictionary)
        GetPageSizeDictionary(fUseProductStrings || !DriverLoadedContext().IsSpoolerContext());
    PageSizeDictionary& oMain = *m_poMainDictionary;
    // Connected data model services count as loaded, so an ordinary call then leaves the device
    // alone. A forced call goes on regardless.
    const bool fLoaded = m_fPageSizesLoaded || m_poServices != nullptr;
    m_fPageSizesLoaded = fLoaded;
    if (fLoaded && !fForce)
        return;
    const bool fSpooler = DriverLoadedContext().IsSpoolerContext();
    if (HasPrinter() && poDevmode != nullptr)
    {
        // Within a task's span an empty list is asked for again only where
        // its answer may have changed: another printer, DEVMODE or kind, a
        // cache written since, or another entry 1 (whose capability groups
        // may answer).
        const std::uint64_t uiSpan = PrinterFactsScope::GetSpan();
        const DWORD dwKind = GetDeviceCapabilities().GetMode();
        // The entry may be missing. It is then compared and stored as an empty buffer, so a
        // missing entry and an empty one count as the same.
        const ByteBuffer* poEntry1 =
            poDevmode->GetAttributeBytes(PrivateDevmodeBlock::kPersistedAttributes);
        const bool fEmptyCurrent =
            !fForce && uiSpan != 0 && m_oEmptyPaperListRead &&
            m_oEmptyPaperListRead->uiSpan == uiSpan &&
            m_oEmptyPaperListRead->hPrinter == m_hPrinter &&
            m_oEmptyPaperListRead->poDevmode == poDevmode &&
            m_oEmptyPaperListRead->dwKind == dwKind &&
            m_oEmptyPaperListRead->uiCacheWrites == DataCache::GetWriteCount() &&
            m_oEmptyPaperListRead->oEntry1 == (poEntry1 != nullptr ? *poEntry1 : ByteBuffer());
        if (!fEmptyCurrent)
        {
            // The old list and the remembered empty answer go before the question, so that nothing
            // outdated is left if the device returns no papers.
            m_voPapers.clear();
            m_oEmptyPaperListRead.reset();
            Lists().GetPaperList(poDevmode, dwKind, m_hPrinter, m_voPapers);
            // The count after the read: a read that clears the caches first
            // leaves them as it found them for the next question.
            if (m_voPapers.empty() && uiSpan != 0)
                m_oEmptyPaperListRead =
                    EmptyPaperListRead{uiSpan,
                                       m_hPrinter,
                                       poDevmode,
                                       dwKind,
                                       DataCache::GetWriteCount(),
                                       poEntry1 != nullptr ? *poEntry1 : ByteBuffer()};
        }
        // An empty answer leaves the sizes unloaded, so the next call comes here again and either
        // asks the device or finds the remembered empty answer still current.
        m_fPageSizesLoaded = !m_voPapers.empty();
    }
    if (!m_fPageSizesLoaded)
        return;
    for (const DevCapsPaperEntry& o : m_voPapers)
    {
        const CVString sName = RecordName(o.szName, std::size(o.szName));
        // Device-only records are skipped, custom forms become new entries and the product's own
        // custom sizes are added only in the spooler. The remaining kinds do not add sizes: they
        // update the entry whose value the record names.
        switch (static_cast<PageSizeTypeEnum>(o.dwType))
        {
            case DataModelIds::PST_MS_DEVICE_CAPABILITIES:
                break;
            case DataModelIds::PST_MS_CUSTOM:
            {
                // AddNewMsForm takes the form name by non-const reference, so it gets a copy and
                // the record's name stays as read.
                CVString sFormName = sName;
                AddNewMsForm(Tenths(o.lWidth), Tenths(o.lLength),
                             ValueId(As<tagValueEnum>(kValUnitsSystemDefault)), true,
                             o.wPaperNumber, sFormName);
                break;
            }
            case DataModelIds::PST_VELKOR_CUSTOM:
                if (fSpooler)
                    oMain.AddCustomSize(sName, Tenths(o.lWidth), Tenths(o.lLength),
                                        GetDefaultCustomSizeUnits().GetValueEnum(), o.wPaperNumber);
                break;
            default:
            {
                // A value the dictionary does not hold would answer as
                // Letter: such a record changes nothing.
                const ValueId oValue(As<tagValueEnum>(static_cast<int>(o.dwSizeValue)));
                if (!oMain.Exists(oValue))
                    break;
                const PageSizeDictionaryEntry* poEntry = &oMain.GetPageSizeEntryRef(oValue);
                // A number that the entry already has is kept. SetMsId returns the entry to go on
                // with, so the pointer is moved to it.
                if (poEntry->GetMsId() == 0)
                    poEntry = &oMain.SetMsId(*poEntry, o.wPaperNumber);
                // Finds the name now shown: the override first, then the form name, then the
                // default. The record's name is stored only if it differs: an entry shown as "A4"
                // is left alone for "A4" and gets a form name for "A4 Plain".
                CVString sShown = poEntry->GetOverrideDisplayString();
                if (sShown.IsEmpty())
                    sShown = poEntry->GetMsFormName();
                if (sShown.IsEmpty())
                    sShown = poEntry->GetDefaultDisplayString();
                if (sShown != sName)
                    oMain.SetMsFormName(*poEntry, sName);
                break;
            }
        }
    }
}

// The first size of a fitting type decides. When envelopes alone are asked for and that first one
// is the ISO B5 envelope, the answer is false; a request for a group that includes envelopes does
// not make this exception.
bool ApplicationFeatureServices::ContainsPageSizeOfType(const std::vector<PageSize>& voSizes,
                                                        PageSizeTypeEnum eType)
{
    const std::vector<PageSizeTypeEnum> veTypes = TypesOf(eType);
    for (const PageSize& o : voSizes)
    {
        if (std::find(veTypes.begin(), veTypes.end(), o.GetType()) == veTypes.end())
            continue;
        if (eType == DataModelIds::PST_VELKOR_ENVELOPE &&
            o.GetValueId().GetValueEnum() == s_eIsoB5Envelope)
            return false;
        return true;
    }
    return false;
}

bool ApplicationFeatureServices::ContainsCustomPageSize(const std::vector<PageSize>& voSizes,
                                                        int iMsId)
{
    // A number above 9999 is custom whatever the sizes are: 10000 is, while 9999 depends on them.
    // An empty list counts as custom too, because the number then belongs to no known size.
    if (iMsId > kLastStandardPaper || voSizes.empty())
        return true;
    return ContainsPageSizeOfType(voSizes, DataModelIds::PST_ANY_CUSTOM);
}

bool ApplicationFeatureServices::IsCustomMsPaperId(int iMsId)
{
    // Answering here avoids the lookup, which may ask the device for its papers and add a
    // transient size for a printer form.
    if (iMsId > kLastStandardPaper)
        return true;
    return ContainsCustomPageSize(GetPageSizes(iMsId, false), iMsId);
}

void ApplicationFeatureServices::GetDefaultMargins(Dimension& oMargin1, Dimension& oMargin2,
                                                   Dimension& oMargin3, Dimension& oMargin4)
{
    GetPageSizeDictionary(true)->GetDefaultMargins(oMargin1, oMargin2, oMargin3, oMargin4);
}

void ApplicationFeatureServices::SetDefaultMargins(const Dimension& oMargin1,
                                                   const Dimension& oMargin2,
                                                   const Dimension& oMargin3,
                                                   const Dimension& oMargin4)
{
    // Goes straight to the main dictionary, making it if necessary, and does not read the device's
    // paper list.
    GetPageSizeDictionary(true)->SetDefaultMargins(oMargin1, oMargin2, oMargin3, oMargin4);
}

ValueId ApplicationFeatureServices::GetDefaultCustomSizeUnits()
{
    // The operating system is asked once, as long as the units are unspecified. None of the
    // clearing methods resets the answer, so it lasts for this object's life.
    if (m_oCustomSizeUnits.GetValueEnum() == DataModelIds::VAL_UNSPECIFIED)
        m_oCustomSizeUnits = ValueId(As<tagValueEnum>(
            OperatingSystem().UseEnglishPaperSizes() ? kValUnitsInches : kValUnitsMillimeters));
    return m_oCustomSizeUnits;
}

// ---------------------------------------------------------------------------
// Resolutions

void ApplicationFeatureServices::UpdateResolutionsFromDevice()
{
    // Follows the rule of the page sizes: connected services count as loaded, so the device is not
    // asked and its list stays as it is.
    const bool fLoaded = m_fResolutionsLoaded || m_poServices != nullptr;
    m_fResolutionsLoaded = fLoaded;
    if (fLoaded || !HasPrinter())
        return;
    VDevmode* poDevmode = GetVDevmode(true);
    if (poDevmode == nullptr)
        return;
    m_voResolutions.clear();
    Lists().GetResolutionList(poDevmode, GetDeviceCapabilities().GetMode(), m_hPrinter,
                              m_voResolutions);
    // An empty list is not taken as loaded, so the next call asks the device again.
    m_fResolutionsLoaded = !m_voResolutions.empty();
}

// With an integrator only its defaults are consulted: if they cannot be read, the answer is 600 x
// 600 without a look at the device list. Without one, the first device record of kind 0 is used,
// with the same fallback.
Resolution ApplicationFeatureServices::GetDefaultResolution()
{
    if (m_poIntegrator != nullptr)
    {
        Resolution oRead;
        if (std::unique_ptr<ListOfFeaturesRef> poDefaults = m_poIntegrator->GetDefaultSettings())
            if (poDefaults->GetResolutionFeature(Path({kFeatPrinterResolution}))
                    .GetValue(oRead, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT))
                return oRead;
        return Resolution(600, 600, 3);
    }
    UpdateResolutionsFromDevice();
    for (const DevCapsResolutionEntry& o : m_voResolutions)
        if (o.dwKind == 0)
            return Resolution(static_cast<std::int32_t>(o.dwXdpi),
                              static_cast<std::int32_t>(o.dwYdpi), 3);
    return Resolution(600, 600, 3);
}

bool ApplicationFeatureServices::IsResolutionSupported(const Resolution& oResolution)
{
    // The capabilities manager has the last word when there is one, and whole resolutions are
    // compared. In the device list just the cross-feed and feed values are compared.
    if (CapabilitiesManager* poCapabilities = GetCapabilitiesManager())
    {
        std::vector<Resolution> vo;
        vo.reserve(9);
        poCapabilities->GetResolutions(Path({kFeatPrinterResolution}), vo);
        return std::find(vo.begin(), vo.end(), oResolution) != vo.end();
    }
    UpdateResolutionsFromDevice();
    for (const DevCapsResolutionEntry& o : m_voResolutions)
        if (static_cast<std::int32_t>(o.dwXdpi) == oResolution.GetCrossFeedValue() &&
            static_cast<std::int32_t>(o.dwYdpi) == oResolution.GetFeedValue())
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// Device capabilities, trays and clearing

HRESULT ApplicationFeatureServices::GetCachedDeviceCapabilities(std::uint16_t uiCapability,
                                                                void* pvOutput,
                                                                std::uint32_t* puiCount)
{
    VDevmode* poDevmode = GetVDevmode(true);
    // On this failure the caller's count and buffer are left untouched.
    if (poDevmode == nullptr || !HasPrinter() || puiCount == nullptr)
        return E_FAIL;
    // Starts at the caller's count, so that a call which sets no result hands the same count back.
    DWORD dwResult = *puiCount;
    const HRESULT hr = GetDeviceCapabilities().GetCachedDeviceCapabilities(
        m_hPrinter, uiCapability, pvOutput, poDevmode, *puiCount, &dwResult);
    *puiCount = dwResult;
    return hr;
}

int ApplicationFeatureServices::GetMsTrayId(const ValueId& oTray, bool fDeviceOnly)
{
    TrayHandler* po = GetTrayHandler(false);
    return po != nullptr ? po->GetMsTrayId(oTray, fDeviceOnly) : 0;
}

ValueId ApplicationFeatureServices::GetTrayValueId(unsigned int uiMsBin)
{
    TrayHandler* po = GetTrayHandler(false);
    return po != nullptr ? po->GetTrayValueId(uiMsBin) : ValueId();
}

std::int32_t ApplicationFeatureServices::GetTrayMediaType(const ValueId& oTray)
{
    TrayHandler* po = GetTrayHandler(false);
    return po != nullptr ? po->GetTrayMediaType(oTray) : DataModelIds::VAL_UNSPECIFIED;
}

std::int32_t ApplicationFeatureServices::GetTrayEnum(unsigned int uiMsBin)
{
    TrayHandler* po = GetTrayHandler(false);
    return po != nullptr ? po->GetTrayEnum(uiMsBin) : DataModelIds::VAL_UNSPECIFIED;
}

CVString ApplicationFeatureServices::GetTrayName(unsigned int uiMsBin)
{
    TrayHandler* po = GetTrayHandler(false);
    return po != nullptr ? po->GetTrayName(uiMsBin) : CVString();
}

CVString ApplicationFeatureServices::GetTrayName(const ValueId& oTray, bool fDeviceOnly)
{
    TrayHandler* po = GetTrayHandler(false);
    return po != nullptr ? po->GetTrayName(oTray, fDeviceOnly) : CVString();
}

bool ApplicationFeatureServices::IsTrayMediaType(const ValueId& oTray)
{
    TrayHandler* po = GetTrayHandler(false);
    return po != nullptr && po->IsTrayMediaType(oTray);
}

bool ApplicationFeatureServices::IsTrayMappingEnabled()
{
    TrayHandler* po = GetTrayHandler(false);
    return po != nullptr && po->IsTrayMappingEnabled();
}

void ApplicationFeatureServices::GetMappedTrays(std::vector<_tag_InputBinRec>& voTrays)
{
    // Cleared before the handler is asked for, so that without a printer the caller gets an empty
    // list and not its old contents.
    voTrays.clear();
    if (TrayHandler* po = GetTrayHandler(false))
        po->GetMappedTrays(voTrays);
}

bool ApplicationFeatureServices::PersistMappedTrayInformation(
    CVString& sDisplay, std::vector<_tag_InputBinRec>& voTrays)
{
    TrayHandler* po = GetTrayHandler(false);
    return po != nullptr && po->PersistMappedTrayInformation(sDisplay, voTrays);
}

bool ApplicationFeatureServices::PersistMappedTrayInformation(CVString& sDisplay)
{
    TrayHandler* po = GetTrayHandler(false);
    return po != nullptr && po->PersistMappedTrayInformation(sDisplay);
}

void ApplicationFeatureServices::SetMsTrayIdWithProductName(const ValueId& oTray,
                                                            unsigned int uiMsBin)
{
    const CVString sName =
        m_poLoader != nullptr ? m_poLoader->GetStringForValue(oTray.GetValueEnum()) : CVString();
    // The enum converts to a plain integer more readily than to a ValueId, so this reaches the
    // integer overload directly. Without a loader the tray gets an empty name.
    SetMsTrayId(oTray.GetValueEnum(), uiMsBin, sName);
}

void ApplicationFeatureServices::SetMsTrayId(const ValueId& oTray, unsigned int uiMsBin,
                                             const CVString& sName)
{
    SetMsTrayId(static_cast<std::int32_t>(oTray.GetValueEnum()), uiMsBin, sName);
}

void ApplicationFeatureServices::SetMsTrayId(std::int32_t iTray, unsigned int uiMsBin,
                                             const CVString& sName)
{
    // Without a printer the assignment is dropped silently; the caller gets no sign of it.
    if (TrayHandler* po = GetTrayHandler(false))
        po->SetMsTrayId(iTray, uiMsBin, sName);
}

void ApplicationFeatureServices::UpdateTraysCapabilities()
{
    if (TrayHandler* po = GetTrayHandler(false))
        po->UpdateTraysCapabilities();
}

bool ApplicationFeatureServices::IsTraySupported(unsigned int uiMsBin)
{
    TrayHandler* po = GetTrayHandler(false);
    return po != nullptr && po->IsTraySupported(uiMsBin);
}

bool ApplicationFeatureServices::IsTraySupported(const ValueId& oTray)
{
    TrayHandler* po = GetTrayHandler(false);
    return po != nullptr && po->IsTraySupported(oTray);
}

CVString ApplicationFeatureServices::GetMappingDriverEmulation()
{
    TrayHandler* po = GetTrayHandler(false);
    return po != nullptr ? po->GetMappingDriverEmulation() : CVString();
}

CVString ApplicationFeatureServices::GetMappingEntriesDebug(unsigned int uiMsBin)
{
    TrayHandler* po = GetTrayHandler(false);
    return po != nullptr ? po->GetMappingEntriesDebug(uiMsBin)
                         : CVString(u"No mapping debug entries");
}

CapabilitiesManager* ApplicationFeatureServices::GetCapabilitiesManager()
{
    // Fetched from the services at the first need, and only when the model is connected too. Null
    // tells the callers to use the device's lists instead. SetDataModelInterfaces overwrites the
    // pointer, so a fetched one does not outlast its services here.
    if (m_poCapabilities == nullptr && m_poServices != nullptr && m_poModel != nullptr)
        m_poCapabilities = &m_poServices->GetCapabilitiesManagerRef();
    return m_poCapabilities;
}

// Empties just the capability object's caches. The papers, resolutions and dictionaries held here
// stay until their own clearing methods run.
void ApplicationFeatureServices::ClearCaches()
{
    if (m_poDeviceCapabilities != nullptr)
        m_poDeviceCapabilities->InvalidateCaches();
}

// The remembered empty answer has to go with the papers, or the next read in the same span could
// skip the device. PageSize objects built on the main dictionary should not be used after this
// call.
void ApplicationFeatureServices::ClearPageSizeData()
{
    m_voPapers.clear();
    m_fPageSizesLoaded = false;
    m_oEmptyPaperListRead.reset();
    m_poMainDictionary.reset();
    m_poForms.reset();
}

void ApplicationFeatureServices::ClearResolutionMapping()
{
    m_voResolutions.clear();
    m_fResolutionsLoaded = false;
}

void ApplicationFeatureServices::ClearTrayMappings(bool fRecreate)
{
    // With fRecreate a new handler is built first and the mappings are cleared on that one. Even
    // with false a handler is made if there is a printer and none exists yet.
    if (TrayHandler* po = GetTrayHandler(fRecreate))
        po->ClearTrayMappings();
}

void ApplicationFeatureServices::Reset()
{
    ClearPageSizeData();
    ClearResolutionMapping();
    ClearTrayMappings(true);
    // Comes after the handler has been rebuilt, since the rebuild passes on the interfaces stored
    // until now; this call then takes them from the new handler as well.
    SetDataModelInterfaces(nullptr, nullptr, nullptr, nullptr);
    ConnectMappedTrays();
}

// Unlike Reset, this keeps the data model connected. The read is forced because connected services
// would otherwise count as loaded and leave the new dictionary without the device's papers.
// Resolutions wait for the next question, and the tray handler is made again because it was given
// the wrapper before.
void ApplicationFeatureServices::RefreshAfterDevmodeChange()
{
    ClearPageSizeData();
    UpdatePageSizesFromDevice(true, false);
    ClearResolutionMapping();
    ClearTrayMappings(true);
}
