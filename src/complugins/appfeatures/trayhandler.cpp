/*
 * Translates between the printer's bin numbers and the data model's tray values, and finds display
 * names for both. Two lists feed it: m_voMapped, the mapping records stored in the printer's data,
 * and m_oDeviceBins, the bins the device reports; lookups that use both try the mapped records
 * first. Queries load on demand, mapped records before device bins, because a mapped bin is left
 * out of the second list. A stored CRC tells whether the copy in memory is still current.
 * Persisting writes the mapped records back, and UpdateTraysCapabilities trims them in memory to
 * the trays the data model supports.
 */
#include "complugins/appfeatures/trayhandler.h"

#include "complugins/appfeatures/devicecapabilitylists.h"
#include "complugins/appfeatures/traymappingblob.h"
#include "complugins/devcaps/msdevicecapabilities.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/featurepath.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "environment/printer.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/productstringloader.h"

#include <algorithm>
#include <cstring>

using DataModelIds::tagFeatureEnum;
using DataModelIds::tagValueEnum;

namespace
{

template <typename E>
constexpr E As(int i)
{
    return static_cast<E>(i);
}

// Held as plain int so that they can go into the lists given to Path and be compared with enum
// values cast to int.
constexpr int kFeatMediaType = DataModelIds::FEAT_MEDIA_TYPE;
constexpr int kFeatInputTrays = DataModelIds::FEAT_INPUT_TRAYS_COL;
constexpr int kFeatInputTray = DataModelIds::FEAT_INPUT_TRAY;
constexpr int kFeatPclPaperSource = DataModelIds::FEAT_PCL_PAPER_SOURCE_COL;
constexpr int kFeatMediaCol = DataModelIds::FEAT_MEDIA_COL;
constexpr int kFeatEffectiveCol = DataModelIds::FEAT_VDRV_EFFECTIVE_COL;
constexpr int kFeatTrayName = DataModelIds::FEAT_TRAY_NAME;
/// Media types from this value on are made at run time and never trays.
constexpr int kFirstRunTimeMediaType = 11166;
// Product string shown when a tray or bin has no other name.
constexpr unsigned int kTextNoTray = 2218;
constexpr const char16_t* kDriverDataKey = u"PrinterDriverData";

using featurepath::Feature;

// Builds a feature path from the outermost feature inwards. The list must hold at least one
// feature, since the first is read before the loop tests for the end.
FeatureIdWithContext Path(std::initializer_list<int> aiFeatures)
{
    auto it = aiFeatures.begin();
    FeatureIdWithContext oPath(Feature(*it));
    for (++it; it != aiFeatures.end(); ++it)
        oPath.PushFeature(Feature(*it));
    return oPath;
}

CVString RecordName(const _tag_InputBinRec& o)
{
    // The scan stops at the array's end as well as at a zero, so a name that fills the whole field
    // without a terminator is still read correctly.
    std::size_t cch = 0;
    while (cch < std::size(o.szName) && o.szName[cch] != 0)
        ++cch;
    return CVString(o.szName, static_cast<int>(cch));
}

void SetRecordName(_tag_InputBinRec& o, const CVString& s)
{
    // Clearing the field and copying at most one character less than it holds keeps the name
    // zero-terminated; a longer name is cut.
    std::memset(o.szName, 0, sizeof(o.szName));
    const std::size_t cch = std::min<std::size_t>(s.GetView().size(), std::size(o.szName) - 1);
    std::copy_n(s.GetView().data(), cch, o.szName);
}

/// A printer-data value of "PrinterDriverData"; false when absent.
bool ReadPrinterData(HANDLE hPrinter, const char16_t* pszValue, ByteBuffer& oData)
{
    // Reads in two steps: the first call passes no buffer and learns the size, the second fetches
    // the bytes. A value that exists but is empty gives true with an empty buffer.
    DWORD dwType = 0;
    DWORD cbNeeded = 0;
    DWORD dw = Printer::GetPrinterDataExMandatoryWrapper(hPrinter, kDriverDataKey, pszValue,
                                                         &dwType, nullptr, 0, &cbNeeded);
    // ERROR_MORE_DATA is the normal answer to a zero-length buffer, so it counts as present here
    // but as a failure in the second call.
    if (dw != ERROR_SUCCESS && dw != ERROR_MORE_DATA)
        return false;
    oData.assign(cbNeeded, 0);
    if (cbNeeded == 0)
        return true;
    dw = Printer::GetPrinterDataExMandatoryWrapper(hPrinter, kDriverDataKey, pszValue, &dwType,
                                                   oData.data(), cbNeeded, &cbNeeded);
    if (dw != ERROR_SUCCESS)
        return false;
    // The second call reports the size again, and the buffer is cut to it if the value has shrunk
    // in between.
    oData.resize(cbNeeded);
    return true;
}

void Log(const char16_t* pszWhat)
{
    VelkorException::DisplayExceptionMessage(false, true, nullptr, CVString(u"" __FILE__), __LINE__,
                                             CVString(u"TrayHandler::LoadMappedTrays"), nullptr,
                                             nullptr, CVString(), CVString(pszWhat));
}

}  // namespace

// Stores its arguments without reading from the printer; the lists are filled by the first query.
// A null poLists selects DeviceCapabilityLists::Default() at load time.
TrayHandler::TrayHandler(ProductStringLoader* poLoader, VDevmode* poDevmode, HANDLE hPrinter,
                         MSDeviceCapabilities* poCapabilities, DeviceCapabilityLists* poLists)
    : m_poLoader(poLoader),
      m_poDeviceCapabilities(poCapabilities),
      m_hPrinter(hPrinter),
      m_poDevmode(poDevmode),
      m_poLists(poLists)
{
}

TrayHandler::~TrayHandler() = default;

// Until an integrator is set, UpdateTraysCapabilities does nothing and GetTrayName for a bin skips
// its check for a required tray.
void TrayHandler::SetDataModelInterfaces(FeatureServices* poServices,
                                         CapabilitiesManager* poCapabilities,
                                         SourceDataIntegratorInterfaces* poIntegrator,
                                         DataModelFeatureServices* poModel)
{
    m_poServices = poServices;
    m_poCapabilities = poCapabilities;
    m_poIntegrator = poIntegrator;
    m_poModel = poModel;
}

bool TrayHandler::IsValidPrinter() const
{
    // Both null and INVALID_HANDLE_VALUE stand for "no printer", as Windows calls differ in which
    // of them they return on failure.
    return m_hPrinter != nullptr && m_hPrinter != INVALID_HANDLE_VALUE;
}

// Without a loader the result is empty, which GetTrayName takes as a sign to try its next source.
CVString TrayHandler::ProductString(std::int32_t iValue) const
{
    return m_poLoader != nullptr ? m_poLoader->GetStringForValue(As<tagValueEnum>(iValue))
                                 : CVString();
}

CVString TrayHandler::ProductStringId(unsigned int uiId) const
{
    return m_poLoader != nullptr ? m_poLoader->LoadStringW(uiId) : CVString();
}

// The pointer leads into m_voMapped, so it must not be kept across a call that may reload or trim
// that list.
const _tag_InputBinRec* TrayHandler::FindMappedByBin(unsigned int uiMsBin) const
{
    for (const _tag_InputBinRec& o : m_voMapped)
        if (o.wBin == uiMsBin)
            return &o;
    return nullptr;
}

// Several bins may share one tray, for instance when their keywords were unknown and became the
// automatic tray; the first record in list order wins.
const _tag_InputBinRec* TrayHandler::FindMappedByTray(std::int32_t iTray) const
{
    for (const _tag_InputBinRec& o : m_voMapped)
        if (static_cast<std::int32_t>(o.dwTray) == iTray)
            return &o;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Loading

void TrayHandler::LoadMappedTrays()
{
    if (!IsValidPrinter())
        return;
    // Stays 0 if the stored CRC is absent or not exactly four bytes long, and that 0 is then what
    // Parse receives.
    DWORD dwStoredCrc = 0;
    ByteBuffer oCrc;
    if (ReadPrinterData(m_hPrinter, TrayMappingBlob::s_pszCrcValue, oCrc) && oCrc.size() == 4)
        std::memcpy(&dwStoredCrc, oCrc.data(), 4);
    // An unchanged CRC spares reading and expanding the blob. An empty list never takes this way
    // out, so the stored mappings are looked up again on the next call.
    if (!m_voMapped.empty() && dwStoredCrc == m_dwLastCrc)
        return;
    ByteBuffer oStored;
    if (!ReadPrinterData(m_hPrinter, TrayMappingBlob::s_pszMappingsValue, oStored))
    {
        // List and CRC are reset together here and in the failures below, so that an old CRC
        // cannot vouch for a list that was dropped.
        m_voMapped.clear();
        m_dwLastCrc = 0;
        return;
    }
    ByteBuffer oBlob;
    CVString sText;
    std::vector<TrayMappingEntry> voEntries;
    if (!TrayMappingBlob::Expand(oStored, oBlob))
    {
        Log(u"the stored tray mappings do not expand; no trays are mapped");
        m_voMapped.clear();
        m_dwLastCrc = 0;
        return;
    }
    if (TrayMappingBlob::Parse(oBlob, dwStoredCrc, sText, voEntries) != TrayMappingBlob::PARSE_OK)
    {
        Log(u"the stored tray mappings were refused (checksum, version or length); no trays are "
            u"mapped");
        m_voMapped.clear();
        m_dwLastCrc = 0;
        return;
    }
    m_sMappingText = sText;
    m_voMapped.clear();
    for (const TrayMappingEntry& oEntry : voEntries)
    {
        _tag_InputBinRec o{};
        o.wBin = oEntry.wBin;
        // The stored form names the tray by keyword. One that the input tray feature does not know
        // becomes the automatic tray, so the bin keeps its record and its name.
        const ValueId oTray =
            ValueId::DoesValueIdExist(Feature(kFeatInputTray), oEntry.sTrayKeyword)
                ? ValueId::GetValueIdForStringValue(Feature(kFeatInputTray), oEntry.sTrayKeyword)
                : ValueId(s_eAutomaticTray);
        o.dwTray = static_cast<DWORD>(oTray.GetValueEnum());
        SetRecordName(o, oEntry.sName);
        m_voMapped.push_back(o);
    }
    // Set once the list is complete, so that the check at the top compares against the CRC of the
    // records actually held.
    m_dwLastCrc = dwStoredCrc;
}

void TrayHandler::LoadDeviceBins()
{
    // Must come before the device bins, because the loop below skips every bin that has a mapped
    // record. It also runs when the device bins are already loaded.
    LoadMappedTrays();
    if (m_fDeviceBinsLoaded || m_fLoading || !IsValidPrinter() || m_poDevmode == nullptr)
        return;
    // GetTrayName, called in the loop below, itself asks for the bins to be loaded. This flag
    // stops that request from starting the load again without end.
    m_fLoading = true;
    std::vector<_tag_InputBinRec> voBins;
    DeviceCapabilityLists& oLists =
        m_poLists != nullptr ? *m_poLists : DeviceCapabilityLists::Default();
    oLists.GetBinList(m_poDevmode,
                      m_poDeviceCapabilities != nullptr ? m_poDeviceCapabilities->GetMode() : 0,
                      m_hPrinter, voBins);
    for (const _tag_InputBinRec& o : voBins)
    {
        // A mapped bin is answered from its record, so a device entry would give the same bin a
        // second name.
        if (FindMappedByBin(o.wBin) != nullptr)
            continue;
        const ValueId oTray(As<tagValueEnum>(static_cast<int>(o.dwTray)));
        // Passing true keeps mapped names out of the device list. If two bins report the same
        // tray, the second takes the name already stored for the first; a repeated bin number
        // replaces the earlier entry.
        m_oDeviceBins[o.wBin] = DeviceBin{oTray, GetTrayName(oTray, true)};
    }
    // An empty result does not count as loaded, so a later query asks the device again.
    m_fDeviceBinsLoaded = !m_oDeviceBins.empty();
    m_fLoading = false;
}

void TrayHandler::LoadDeviceBinsIfNeeded()
{
    // Once the device bins are loaded this does nothing, not even the CRC check, so queries that
    // rely on it alone use the mapped records as last read.
    if (!m_fDeviceBinsLoaded && !m_fLoading)
        LoadDeviceBins();
}

// ---------------------------------------------------------------------------
// Queries

int TrayHandler::GetMsTrayId(const ValueId& oTray, bool fDeviceOnly)
{
    // With fDeviceOnly set, the mapped records are passed over and the device bins alone decide.
    LoadDeviceBinsIfNeeded();
    const std::int32_t iTray = oTray.GetValueEnum();
    if (!fDeviceOnly)
        if (const _tag_InputBinRec* po = FindMappedByTray(iTray))
            return po->wBin;
    for (const auto& [iBin, oBin] : m_oDeviceBins)
        if (oBin.oTray.GetValueEnum() == iTray)
            return iBin;
    // Zero means that no bin was found; IsTraySupported relies on this.
    return 0;
}

ValueId TrayHandler::GetTrayValueId(unsigned int uiMsBin)
{
    // The automatic bin is answered before anything is loaded, so it needs no printer. A bin found
    // in neither list also gives the automatic tray.
    if (uiMsBin == s_uiAutomaticBin)
        return ValueId(s_eAutomaticTray);
    LoadDeviceBinsIfNeeded();
    if (const _tag_InputBinRec* po = FindMappedByBin(uiMsBin))
        return ValueId(As<tagValueEnum>(static_cast<int>(po->dwTray)));
    const auto it = m_oDeviceBins.find(static_cast<std::int32_t>(uiMsBin));
    return it != m_oDeviceBins.end() ? it->second.oTray : ValueId(s_eAutomaticTray);
}

std::int32_t TrayHandler::GetTrayEnum(unsigned int uiMsBin)
{
    // Unlike GetTrayValueId, an unknown bin gives VAL_UNSPECIFIED here, which lets the caller tell
    // it from a bin that really is automatic.
    LoadDeviceBinsIfNeeded();
    if (const _tag_InputBinRec* po = FindMappedByBin(uiMsBin))
        return static_cast<std::int32_t>(po->dwTray);
    const auto it = m_oDeviceBins.find(static_cast<std::int32_t>(uiMsBin));
    return it != m_oDeviceBins.end() ? it->second.oTray.GetValueEnum()
                                     : DataModelIds::VAL_UNSPECIFIED;
}

CVString TrayHandler::GetTrayName(const ValueId& oTray, bool fDeviceOnly)
{
    // Tries the mapped name, the device bin's name, the product string, the data model's display
    // string and last the "no tray" text. During a load the request to load has no effect, and the
    // search sees the bins stored so far.
    LoadDeviceBinsIfNeeded();
    const std::int32_t iTray = oTray.GetValueEnum();
    if (!fDeviceOnly)
        if (const _tag_InputBinRec* po = FindMappedByTray(iTray))
            return RecordName(*po);
    for (const auto& [iBin, oBin] : m_oDeviceBins)
        if (oBin.oTray.GetValueEnum() == iTray)
            return oBin.sName;
    // A tray whose keyword is also a media type is named by that media type's product string;
    // other trays use their own value.
    const std::int32_t iMediaType = GetTrayMediaType(oTray);
    CVString sName =
        ProductString(iMediaType != DataModelIds::VAL_UNSPECIFIED ? iMediaType : iTray);
    if (sName.IsEmpty() && ValueId::DoesValueIdExist(oTray.GetValueEnum()))
        sName = oTray.GetDisplayString();
    if (sName.IsEmpty())
        sName = ProductStringId(kTextNoTray);
    return sName;
}

CVString TrayHandler::GetTrayName(unsigned int uiMsBin)
{
    LoadDeviceBinsIfNeeded();
    // Bin 0 stands for no bin and goes straight to the fallback text.
    if (uiMsBin != 0)
    {
        if (const _tag_InputBinRec* po = FindMappedByBin(uiMsBin))
            return RecordName(*po);
        const auto it = m_oDeviceBins.find(static_cast<std::int32_t>(uiMsBin));
        if (it != m_oDeviceBins.end())
            return it->second.sName;
    }
    // Where the data model requires an input tray within the media collection, the fallback is the
    // name of the automatic tray rather than the "no tray" text.
    if (m_poIntegrator != nullptr && m_poIntegrator->GetCapabilitiesIntegrator().IsRequired(
                                         Path({kFeatMediaCol, kFeatInputTray})))
        return ProductString(s_eAutomaticTray);
    return ProductStringId(kTextNoTray);
}

bool TrayHandler::IsTraySupported(const ValueId& oTray)
{
    // The automatic tray counts as supported even if no bin carries it.
    if (oTray.GetValueEnum() == s_eAutomaticTray)
        return true;
    return GetMsTrayId(oTray, false) != 0;
}

bool TrayHandler::IsTraySupported(unsigned int uiMsBin)
{
    if (uiMsBin == s_uiAutomaticBin)
        return true;
    LoadDeviceBinsIfNeeded();
    return FindMappedByBin(uiMsBin) != nullptr ||
           m_oDeviceBins.count(static_cast<std::int32_t>(uiMsBin)) != 0;
}

bool TrayHandler::IsTrayMediaType(const ValueId& oTray)
{
    // Tray and media type are matched by keyword, not by number, so the value must be known before
    // its keyword is asked for.
    if (!ValueId::DoesValueIdExist(oTray.GetValueEnum()))
        return false;
    return ValueId::DoesValueIdExist(Feature(kFeatMediaType), oTray.GetAsCpssString());
}

std::int32_t TrayHandler::GetTrayMediaType(const ValueId& oTray)
{
    if (!IsTrayMediaType(oTray))
        return DataModelIds::VAL_UNSPECIFIED;
    const std::int32_t iType =
        ValueId::GetValueIdForStringValue(Feature(kFeatMediaType), oTray.GetAsCpssString())
            .GetValueEnum();
    // Media type 11165 is returned as it is, while 11166 and above give VAL_UNSPECIFIED.
    return iType < kFirstRunTimeMediaType ? iType : DataModelIds::VAL_UNSPECIFIED;
}

void TrayHandler::SetMsTrayId(std::int32_t iTray, unsigned int uiMsBin, const CVString& sName)
{
    // Adds or replaces one device bin, taking the tray's product string if no name is given. A
    // mapped record for the same bin still comes first in lookups that use both lists.
    m_oDeviceBins[static_cast<std::int32_t>(uiMsBin)] =
        DeviceBin{ValueId(As<tagValueEnum>(iTray)), sName.IsEmpty() ? ProductString(iTray) : sName};
    // Marks the list as loaded, so the device's own bins are not read until ClearTrayMappings
    // resets the flag.
    m_fDeviceBinsLoaded = true;
}

CVString TrayHandler::GetMappingDriverEmulation()
{
    LoadMappedTrays();
    // A failed load empties the list but leaves the old text in place, so the list decides whether
    // the text still holds.
    return m_voMapped.empty() ? CVString() : m_sMappingText;
}

CVString TrayHandler::GetMappingEntriesDebug(unsigned int uiMsBin)
{
    LoadDeviceBinsIfNeeded();
    if (const _tag_InputBinRec* po = FindMappedByBin(uiMsBin))
    {
        const CVString sKeyword =
            ValueId(As<tagValueEnum>(static_cast<int>(po->dwTray))).GetAsCpssString();
        return CVString::Format(u"\"%s\" (%d) is mapped to \"%s\"", RecordName(*po).GetString(),
                                static_cast<int>(uiMsBin), sKeyword.GetString());
    }
    // A bin without a mapped record is reported as unmapped even if the device has it: bin 300
    // would give "Unmapped (300)".
    return CVString::Format(u"Unmapped (%d)", static_cast<int>(uiMsBin));
}

// ---------------------------------------------------------------------------
// Mapped trays

bool TrayHandler::IsTrayMappingEnabled()
{
    // Looks at the stored CRC on each call, so a mapping changed by another process is noticed.
    LoadMappedTrays();
    return !m_voMapped.empty();
}

void TrayHandler::GetMappedTrays(std::vector<_tag_InputBinRec>& voTrays)
{
    LoadDeviceBinsIfNeeded();
    // The line above may return without touching the mapped records, so they are checked against
    // the stored CRC here before being copied.
    LoadMappedTrays();
    voTrays = m_voMapped;
}

bool TrayHandler::PersistMappedTrayInformation(CVString& sText,
                                               std::vector<_tag_InputBinRec>& voTrays)
{
    // The overload below writes whatever m_voMapped holds, so the new list has to be in place
    // first.
    m_voMapped = voTrays;
    return PersistMappedTrayInformation(sText);
}

bool TrayHandler::PersistMappedTrayInformation(CVString& sText)
{
    if (!IsValidPrinter())
        return false;
    std::vector<TrayMappingEntry> voEntries;
    // Each tray goes out as its keyword, which LoadMappedTrays turns back into a value.
    for (const _tag_InputBinRec& o : m_voMapped)
        voEntries.push_back(
            {o.wBin, ValueId(As<tagValueEnum>(static_cast<int>(o.dwTray))).GetAsCpssString(),
             RecordName(o)});
    const ByteBuffer oBlob = TrayMappingBlob::Build(sText, voEntries);
    DWORD dwCrc = 0;
    // The blob begins with its own CRC; these four bytes are also stored as a separate value, the
    // one LoadMappedTrays compares.
    std::memcpy(&dwCrc, oBlob.data(), 4);
    ByteBuffer oStored;
    // A failed compression becomes a false result, before anything has been written to the
    // printer.
    try
    {
        oStored = TrayMappingBlob::Compress(oBlob);
    }
    catch (const VelkorException&)
    {
        return false;
    }
    // The blob first: a CRC is written only beside the blob it belongs to.
    if (Printer::SetPrinterDataExMandatoryWrapper(
            m_hPrinter, kDriverDataKey, TrayMappingBlob::s_pszMappingsValue, REG_BINARY,
            oStored.data(), static_cast<DWORD>(oStored.size())) != ERROR_SUCCESS)
        return false;
    BYTE abCrc[4];
    std::memcpy(abCrc, &dwCrc, 4);
    if (Printer::SetPrinterDataExMandatoryWrapper(m_hPrinter, kDriverDataKey,
                                                  TrayMappingBlob::s_pszCrcValue, REG_DWORD, abCrc,
                                                  4) != ERROR_SUCCESS)
        return false;
    // With this set, the next LoadMappedTrays finds a matching CRC and keeps a non-empty list
    // without reading the blob back.
    m_dwLastCrc = dwCrc;
    // The bin caches carry the mapped trays: they are written now even for a
    // handler bound without writing.
    if (m_poDeviceCapabilities != nullptr)
        m_poDeviceCapabilities->InvalidateCachesAllowingWrites();
    Printer::Invalidate1stLevelDevmodeCache(m_hPrinter);
    // Taken over after both writes have succeeded, so a failed attempt leaves the previous text.
    m_sMappingText = sText;
    return true;
}

void TrayHandler::ClearTrayMappings()
{
    // Drops the device bins alone, so that the next query reads them again. The mapped records and
    // their CRC stay.
    m_fDeviceBinsLoaded = false;
    m_oDeviceBins.clear();
}

void TrayHandler::UpdateTraysCapabilities()
{
    if (m_poIntegrator == nullptr)
        return;
    ICapabilitiesIntegrator& oCaps = m_poIntegrator->GetCapabilitiesIntegrator();
    std::vector<FeatureId> voRoots;
    oCaps.GetSupportedRootFeatures(voRoots);
    // A paper source list among the root features rules out adding media types as trays, and the
    // product data is then not consulted.
    const bool fPaperSourceList =
        std::any_of(voRoots.begin(), voRoots.end(),
                    [](const FeatureId& o)
                    { return static_cast<int>(o.GetFeatureEnum()) == kFeatPclPaperSource; });
    bool fAllowed = false;
    if (!fPaperSourceList)
    {
        ProductData* poProduct =
            m_poLoader != nullptr ? m_poLoader->GetProductDataPointer() : nullptr;
        // The loader's product data is preferred. Failing that, the handler fills its own copy
        // from the printer and keeps it for later calls.
        if (poProduct == nullptr || !poProduct->IsInitialized())
        {
            if (!m_oProductData.IsInitialized() && IsValidPrinter())
                m_oProductData.Initialize(m_hPrinter, CVString(), ProductData::Unspecified,
                                          CVString());
            poProduct = &m_oProductData;
        }
        // Asked again because the handler's own copy may have failed to initialize, or had no
        // valid printer to read from.
        fAllowed = poProduct->IsInitialized() && poProduct->IsMediaTypeInTraysAllowed();
    }
    if (fAllowed)
    {
        std::vector<ValueId> voTypes;
        oCaps.GetOptions(Path({kFeatEffectiveCol, kFeatMediaCol, kFeatMediaType}), voTypes);
        std::vector<ValueId> voTrays;
        for (const ValueId& oType : voTypes)
        {
            if (oType.GetValueEnum() >= kFirstRunTimeMediaType)
                continue;
            const CVString sKeyword = oType.GetAsCpssString();
            // A media type is offered as a tray if the input tray feature has a value with the
            // same keyword; the others are left out.
            if (ValueId::DoesValueIdExist(Feature(kFeatInputTray), sKeyword))
                voTrays.push_back(
                    ValueId::GetValueIdForStringValue(Feature(kFeatInputTray), sKeyword));
        }
        if (!voTrays.empty())
        {
            // The trays go into both places, the tray collection and the media collection, so that
            // the two offer the same choices.
            oCaps.AddOptionsCapability(Path({kFeatInputTrays, kFeatTrayName}), voTrays, true);
            oCaps.AddOptionsCapability(Path({kFeatMediaCol, kFeatInputTray}), voTrays, true);
        }
    }
    // Prune the mapped trays to the trays the data model supports.
    ClearTrayMappings();
    LoadMappedTrays();
    std::vector<ValueId> voSupported;
    // Read after the options were added above, so trays that came from media types count as
    // supported and their mapped records survive.
    oCaps.GetOptions(Path({kFeatMediaCol, kFeatInputTray}), voSupported);
    // Trims the copy in memory; the printer's stored mappings are not written. If the data model
    // offers no trays at all, none_of holds for each record and the list ends up empty.
    std::erase_if(m_voMapped,
                  [&voSupported](const _tag_InputBinRec& o)
                  {
                      return std::none_of(
                          voSupported.begin(), voSupported.end(),
                          [&o](const ValueId& oValue)
                          { return static_cast<DWORD>(oValue.GetValueEnum()) == o.dwTray; });
                  });
}
