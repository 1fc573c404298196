// The plug-in object's DevMode slot: the private block's size and defaults,
// convert, and the merge of the spooler and of the applications with its
// three caches; and the two operations of the merge that stamp the
// application and prepare the caches.
#include "complugins/devcaps/msdevicecapabilities.h"
#include "complugins/msdevmode/msdevmodeservices.h"
#include "complugins/msdevmode/msdevmodevaluemapper.h"
#include "complugins/msdevmode/msfeaturemanager.h"
#include "complugins/savedsettings/savedsettingsmgr.h"
#include "complugins/vdevmode/oemdevmode.h"
#include "complugins/vdevmode/vdevmode.h"
#include "complugins/velkorui/devmode1stlevelcache.h"
#include "complugins/velkorui/devmodemergecache.h"
#include "complugins/velkorui/velkorui.h"
#include "datamodel/datamodeldll/applicationfeatureservicesbase.h"
#include "environment/application.h"
#include "environment/driverloadedcontext.h"
#include "environment/printdriver.h"
#include "environment/printer.h"
#include "environment/user.h"
#include "platform/core/eventcounters.h"
#include "platform/registry/registryapi.h"
#include "utilities/attributebytes/attributebytesnamespacesid.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/debuggingandexceptions/basicexecutioncontext.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/registry/registrykey.h"
#include "utilities/utilitiesdll/commonconfigurationdatamanager.h"
#include "utilities/utilitiesdll/privatedevmodeblock.h"
#include "utilities/utilitiesdll/utilitiesdllperthreadstorage.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <optional>

namespace
{

namespace Block = PrivateDevmodeBlock;

/// dmMediaType of the query DEVMODEs that the driver's own device-capability
/// queries build: never merged.
constexpr DWORD kQueryDevmodeMark = 0xBAADF00D;
/// dmDisplayFrequency of a full-size DEVMODE the document events prepared.
constexpr DWORD kPreparedDevmodeMark = 4321;
constexpr WORD kFullSize = 220;
constexpr DWORD DMICMMETHOD_DEVICE = 4;
/// Form names are copied with at most this many characters and a zero.
constexpr std::size_t kFormNameUnits = 32;
/// KEY_WRITE, as the user's copy of the port data is made.
constexpr REGSAM kKeyWrite = 0x20006;

/// An execution context of the DevMode slot for the life of the object.
ExecutionContextLifetime Context(std::int32_t iId, const char16_t* pszFunction)
{
    return ExecutionContextLifetime(std::make_unique<BasicExecutionContext>(
        iId, CVString(u"velkorui"), CVString(pszFunction), __LINE__, false, CVString()));
}

bool IsUsableHandle(HANDLE h)
{
    return h != nullptr && h != INVALID_HANDLE_VALUE;
}

/// The bytes of the output DEVMODE that may be written: its dmSize +
/// dmDriverExtra, and never beyond the end of the private output block when
/// that lies behind the public part (the buffer the caller passed).
DWORD OutputBytes(const OEMDMPARAM& ro)
{
    const DEVMODEW* po = ro.pPublicDMOut;
    if (po == nullptr)
        return 0;
    DWORD cb = static_cast<DWORD>(po->dmSize) + po->dmDriverExtra;
    const auto uStart = reinterpret_cast<std::uintptr_t>(po);
    const auto uBlock = reinterpret_cast<std::uintptr_t>(ro.pOEMDMOut);
    if (ro.pOEMDMOut != nullptr && uBlock > uStart)
    {
        const std::uintptr_t uEnd = uBlock + ro.cbBufSize;
        if (uEnd - uStart < cb)
            cb = static_cast<DWORD>(uEnd - uStart);
    }
    return cb;
}

/// The bytes of the input DEVMODE that may be read (its own claim: the core
/// driver hands whole DEVMODEs).
DWORD InputBytes(const DEVMODEW* po)
{
    return po == nullptr ? 0 : static_cast<DWORD>(po->dmSize) + po->dmDriverExtra;
}

template <typename Field>
bool Holds(const DEVMODEW* po, DWORD cb, std::size_t cbOffset)
{
    return DevmodeHoldsPublicField(po, cb, cbOffset + sizeof(Field));
}

#define QD_HOLDS(po, cb, field) Holds<decltype(DEVMODEW::field)>(po, cb, offsetof(DEVMODEW, field))

bool IsFullSize(const DEVMODEW* po)
{
    return po != nullptr && po->dmSize >= kFullSize;
}

void TerminateNames(DEVMODEW* po)
{
    if (!IsFullSize(po))
        return;
    po->dmDeviceName[std::size(po->dmDeviceName) - 1] = 0;
    po->dmFormName[std::size(po->dmFormName) - 1] = 0;
}

/// A DEVMODE the driver's capability queries made.
bool IsQueryDevmode(const DEVMODEW* po)
{
    return po != nullptr && QD_HOLDS(po, InputBytes(po), dmMediaType) &&
           po->dmMediaType == kQueryDevmodeMark;
}

/// A full-size DEVMODE the document events prepared.
bool IsPreparedDevmode(const DEVMODEW* po)
{
    return IsFullSize(po) && po->dmDisplayFrequency == kPreparedDevmodeMark;
}

/// The first step of both merges: an output that names a standard paper by
/// number only takes the input's sizes and form name.
void FixUpPaper(const DEVMODEW* poIn, DEVMODEW* poOut, DWORD cbOut)
{
    if (poIn == nullptr || poOut == nullptr || !QD_HOLDS(poOut, cbOut, dmFormName))
        return;
    const DWORD cbIn = InputBytes(poIn);
    if (!QD_HOLDS(poIn, cbIn, dmPaperWidth))
        return;
    if ((poOut->dmFields & DM_PAPERSIZE) == 0 ||
        (poOut->dmFields & (DM_PAPERLENGTH | DM_PAPERWIDTH)) != 0 || poOut->dmPaperSize < 1 ||
        poOut->dmPaperSize > 118)
        return;
    poOut->dmPaperWidth = poIn->dmPaperWidth;
    poOut->dmPaperLength = poIn->dmPaperLength;
    // An input too short for a form name leaves the output's.
    if (!QD_HOLDS(poIn, cbIn, dmFormName))
        return;
    WCHAR aszForm[kFormNameUnits] = {};
    for (std::size_t i = 0; i + 1 < kFormNameUnits && poIn->dmFormName[i] != 0; ++i)
        aszForm[i] = poIn->dmFormName[i];
    std::memcpy(poOut->dmFormName, aszForm, sizeof aszForm);
}

/// A stamp entry (12 or 24): its value when it is exactly four bytes, else 0;
/// `rfPresent` says which.
DWORD ReadStampEntry(VDevmode& ro, WORD wId, bool* pfPresent = nullptr)
{
    const ByteBuffer* po = ro.GetAttributeBytes(wId);
    const bool fPresent = po != nullptr && po->size() == sizeof(DWORD);
    if (pfPresent != nullptr)
        *pfPresent = fPresent;
    return fPresent ? Block::ReadU32(po->data()) : 0;
}

void SetStampEntry(VDevmode& ro, WORD wId, DWORD dwValue)
{
    BYTE ab[sizeof(DWORD)];
    Block::WriteU32(ab, dwValue);
    ro.SetAttributeBytes(wId, ByteBuffer(ab, ab + sizeof ab));
}

/// Whether the manager's driver-defaults context lets the stamps count.
bool StampsCount(const SavedSettingsMgr* po)
{
    return po != nullptr && po->GetExplorerContext() > Application::UserDefaultsContext;
}

MsDevmodeValueMapper* ValueMapperOf(WorkflowObjectWithReusableDataModel& ro)
{
    return dynamic_cast<MsDevmodeValueMapper*>(ro.GetMsFeatureManager());
}

/// Reports what reached DevMode, never showing it.
void ReportSilently(const std::exception* po, int iLine) noexcept
{
    try
    {
        VelkorException::DisplayExceptionMessage(
            false, true, po, CVString(u"velkorui"), iLine, CVString(u"VelkorUI::DevMode"),
            &UtilitiesDllPerThreadStorage::GetExecutionContextStack(), nullptr, CVString(),
            CVString());
    }
    catch (...)
    {
    }
}

}  // namespace

HRESULT VelkorUI::DevMode(DWORD dwMode, OEMDMPARAM* poParam) noexcept
{
    if (poParam == nullptr)
        return S_OK;
    try
    {
        WorkflowObjectWithReusableDataModelLock oLock(m_oPerCallWorkflow);
        switch (dwMode)
        {
            case OEMDM_SIZE:
                poParam->cbBufSize = Block::kBlockSize;
                break;
            case OEMDM_DEFAULT:
            {
                // The defaults are written only into a block the caller made
                // big enough for them.
                if (poParam->pOEMDMOut == nullptr || poParam->cbBufSize >= Block::kBlockSize)
                    VDevmode::ClearOemDevmode(static_cast<tagOEMDEV*>(poParam->pOEMDMOut));
                DEVMODEW* poPublic = poParam->pPublicDMIn;
                const DWORD cbPublic = InputBytes(poPublic);
                SetDefaultPaperForLocale(poPublic, cbPublic);
                if (poPublic != nullptr && QD_HOLDS(poPublic, cbPublic, dmICMMethod))
                    poPublic->dmICMMethod = DMICMMETHOD_DEVICE;
                break;
            }
            case OEMDM_MERGE:
                MergeDevmode(*poParam);
                break;
            default:
            {
                const ExecutionContextLifetime oContext = Context(31501, u"VelkorUI::DevMode");
                if (IsUsableHandle(poParam->hPrinter))
                    ProcessOemDevmodeConvertOrMerge(dwMode, poParam);
                break;
            }
        }
    }
    catch (const std::bad_alloc& e)
    {
        ReportSilently(&e, __LINE__);
    }
    catch (const std::exception& e)
    {
        ReportSilently(&e, __LINE__);
    }
    catch (...)
    {
        ReportSilently(nullptr, __LINE__);
    }
    return S_OK;
}

void VelkorUI::MergeDevmode(OEMDMPARAM& roParam)
{
    platform::PassHop("VelkorUI::MergeDevmode");
    const ExecutionContextLifetime oContext = Context(31502, u"VelkorUI::DevMode");
    const HANDLE hPrinter = roParam.hPrinter;
    if (!IsUsableHandle(hPrinter))
        return;
    const bool fSpooler = GetDriverLoadedContext().IsSpoolerContext();
    bool fNewCommonConfiguration = false;
    if (!fSpooler)
    {
        CVString sName;
        Printer(hPrinter).GetPrinterName(hPrinter, sName);
        const CVString sKey = VelkorUtilities::ConvertPrinterNameToRegistryKey(sName, hPrinter);
        CommonConfigurationDataManager oCommon;
        if (oCommon.IsNewCommonConfigurationDataAvailable(sKey))
        {
            Printer::InvalidateAllDevmodeAndPrintTicketProviderCaches(hPrinter);
            oCommon.ResetCommonConfigurationDataAvailableFlag(sKey);
            fNewCommonConfiguration = true;
        }
    }
    DEVMODEW* poIn = roParam.pPublicDMIn;
    DEVMODEW* poOut = roParam.pPublicDMOut;
    TerminateNames(poIn);
    TerminateNames(poOut);
    ProcessOemDevmodeConvertOrMerge(OEMDM_MERGE, &roParam);
    if (PrintDriver::GetInstallationStateFromHandle(hPrinter) <
        PrintDriver::INSTALLATION_PHASE1_DONE)
        return;
    if (poOut == nullptr)
        return;
    if (poIn != nullptr && (poIn->dmFields & DM_PAPERSIZE) == 0)
        poOut->dmPaperSize = poIn->dmPaperSize;
    const bool fQuery = IsQueryDevmode(poIn);
    const bool fPrepared = IsPreparedDevmode(poIn);
    if (fSpooler && !fQuery)
        MergeDevmodeInSpooler(roParam);
    if (fPrepared && IsFullSize(poOut))
        poOut->dmDisplayFrequency = kPreparedDevmodeMark;
    if (!fSpooler && !fQuery && !fPrepared)
        MergeDevmodeForApplication(roParam, fNewCommonConfiguration);
}

void VelkorUI::MergeDevmodeInSpooler(OEMDMPARAM& roParam)
{
    platform::PassHop("VelkorUI::MergeDevmodeInSpooler");
    const HANDLE hPrinter = roParam.hPrinter;
    DEVMODEW* poOut = roParam.pPublicDMOut;
    const DWORD cbOut = OutputBytes(roParam);
    FixUpPaper(roParam.pPublicDMIn, poOut, cbOut);

    // The spooler's bucket is the printer and the client user. The key and
    // the stamp ask for the printer's name: it is read once for both.
    CVString sBucket;
    Devmode1stLevelStamp oStamp;
    {
        const PrinterFactsScope oFacts;
        sBucket = Devmode1stLevelCache::GetSpoolerBucketKey(hPrinter);
        oStamp = Devmode1stLevelCache::ReadStamp(hPrinter);
    }
    const DWORD dwKeyA = ComputeDevmodeCacheHash(poOut, cbOut);
    const ByteBuffer oKey = Devmode1stLevelCache::CopyDevmodeBytes(poOut, cbOut);
    DevmodeInMemoryCache& rCache = DevmodeInMemoryCache::GetInstance();
    ByteBuffer oCached;
    if (rCache.Lookup(sBucket, oStamp, dwKeyA, oKey, oCached) &&
        Devmode1stLevelCache::CopyCachedDevmode(oCached, poOut, cbOut))
    {
        platform::CountEvent(kMergeAnsweredInMemory);
        return;
    }

    // No data model here: the page size is resolved through the printer's
    // application feature services over its device capabilities alone.
    const bool fBound = m_oPerCallWorkflow.BindToPrinter(hPrinter);
    VDevmode& rDevmode = m_oPerCallWorkflow.GetVDevmode();
    rDevmode.AttachToDevmode(poOut, cbOut, true);
    ApplicationFeatureServicesBase* poServices =
        fBound ? m_oPerCallWorkflow.GetApplicationFeatureServices(
                     hPrinter, poOut, m_oPerCallWorkflow.GetMSDeviceCapabilities())
               : nullptr;
    ResolveDevmodePaperSize(hPrinter, poOut, cbOut, dynamic_cast<MsDevmodeServices*>(poServices));
    rDevmode.ApplyIcmMethodAttribute();

    const ByteBuffer oMerged = Devmode1stLevelCache::CopyDevmodeBytes(poOut, cbOut);
    rCache.Store(sBucket, oStamp, dwKeyA, oKey, oMerged);
    const DWORD dwNew = ComputeDevmodeCacheHash(poOut, cbOut);
    if (dwNew != dwKeyA)
        rCache.Store(sBucket, oStamp, dwNew, oMerged, oMerged);
    platform::CountEvent(kMergeAnsweredByDataModel);
}

void VelkorUI::MergeDevmodeForApplication(OEMDMPARAM& roParam, bool fNewCommonConfiguration)
{
    platform::PassHop("VelkorUI::MergeDevmodeForApplication");
    const HANDLE hPrinter = roParam.hPrinter;
    DEVMODEW* poOut = roParam.pPublicDMOut;
    const DWORD cbOut = OutputBytes(roParam);
    // The colour check and the first level's front ask for the printer's
    // name: it is read once for both. The scope ends before a miss goes on.
    std::optional<PrinterFactsScope> oFacts(std::in_place);
    CheckGroupMembershipChange(hPrinter);
    FixUpPaper(roParam.pPublicDMIn, poOut, cbOut);

    Devmode1stLevelCache oLevel1(hPrinter);
    oFacts.reset();
    const DWORD dwKeyA = ComputeDevmodeCacheHash(poOut, cbOut);
    const ByteBuffer oKey = Devmode1stLevelCache::CopyDevmodeBytes(poOut, cbOut);
    ByteBuffer oHit;
    oLevel1.TryToGetMergedDevmodeFrom1stLevelCache(dwKeyA, poOut, cbOut, oHit);
    if (!oHit.empty() && Devmode1stLevelCache::CopyCachedDevmode(oHit, poOut, cbOut))
    {
        platform::CountEvent(kMergeAnsweredByLevel1);
        return;
    }

    WorkflowObjectWithReusableDataModel& rWorkflow = m_oPerCallWorkflow;
    rWorkflow.BindToPrinter(hPrinter);
    VDevmode& rDevmode = rWorkflow.GetVDevmode();
    rDevmode.AttachToDevmode(poOut, cbOut, true);
    rDevmode.ApplyIcmMethodAttribute();
    SetApplicationNameAndVersionAttributes(rDevmode);

    CVString sApplication;
    rDevmode.GetAttributeString(Block::kApplicationName, sApplication);
    SavedSettingsMgr* poManager = rWorkflow.GetSavedSettingsMgr();
    if (poManager == nullptr)
    {
        try
        {
            poManager = rWorkflow.CreateSavedSettingsMgr(sApplication, hPrinter,
                                                         rWorkflow.GetWorkFlowType(), false);
            rWorkflow.SetSavedSettingsMgr(poManager);
        }
        catch (const ExceptionUserFailure&)
        {
            poManager = nullptr;  // the merge goes on without saved settings
        }
    }

    bool fCommonStampStored = false;
    const DWORD dwStoredCommon =
        ReadStampEntry(rDevmode, Block::kSavedSettingsStamp, &fCommonStampStored);
    const DWORD dwStoredApplication = ReadStampEntry(rDevmode, Block::kSavedSettingsHash);
    DWORD dwCurrentCommon = 0;
    DWORD dwCurrentApplication = 0;
    if (StampsCount(poManager))
    {
        dwCurrentCommon = poManager->IsCommonConfigurationChanged();
        dwCurrentApplication = poManager->GetApplicationSettingsStamp();
    }
    SetStampEntry(rDevmode, Block::kSavedSettingsStamp, dwCurrentCommon);
    SetStampEntry(rDevmode, Block::kSavedSettingsHash, dwCurrentApplication);
    rDevmode.EncodePropertyBag();

    ApplicationFeatureServicesBase* poServices =
        rWorkflow.GetApplicationFeatureServices(hPrinter, poOut, nullptr);
    rWorkflow.CreateMsFeatureManagerFromDevmode(hPrinter, poOut, cbOut, m_poCoreHelper, poServices);
    if (poManager != nullptr)
    {
        if (dwCurrentApplication != 0 && dwCurrentApplication == dwStoredApplication)
            poManager->SetApplicationSettingsCurrent(true);
        if (dwCurrentCommon != 0 && dwCurrentCommon == dwStoredCommon)
            poManager->SetCommonConfigurationCurrent(true);
        if (rDevmode.HasAttribute(Block::kPresenceMarker))
        {
            poManager->SetApplicationSettingsCurrent(true);
            poManager->SetCommonConfigurationCurrent(true);
        }
    }

    DevmodeMergeCache oLevel2(hPrinter);
    const bool fNoApplicationSettings =
        poManager == nullptr || poManager->GetApplicationSettingsStamp() == 0;
    if (oLevel2.WasInstallTimeChanged() && !fNewCommonConfiguration && fNoApplicationSettings)
    {
        rWorkflow.GetMSDeviceCapabilities()->InitializeWithProductData(
            hPrinter, &rDevmode, false, false, m_dwPublicationState, 0, true,
            *rWorkflow.GetProductDataObj());
        PrepopulateCaches(hPrinter, rWorkflow, oLevel2);
        CheckGroupMembershipChange(hPrinter);
    }

    ProductData* poProduct = rWorkflow.GetProductDataObj();
    MsDevmodeValueMapper* poMapper = ValueMapperOf(rWorkflow);
    DWORD dwS1 = 0;
    if (poMapper != nullptr)
    {
        poMapper->CheckPublicDevmodeField();
        poMapper->ResolvePaperSize();
        dwS1 = poMapper->ComputeDevSettingsHash(poProduct);
    }

    bool fFromLevel2 = false;
    bool fSpare = false;
    std::optional<DevmodeMergeCache::CopiesRange> ooCopies;
    if (!ProcessAttributeBytesForDevmodeMerge(rWorkflow, roParam, oLevel2, dwS1, fFromLevel2,
                                              fSpare, ooCopies))
        return;

    // The data model may have moved the DEVMODE's block: read it afresh.
    rDevmode.AttachToDevmode(poOut, cbOut, true);
    poMapper = ValueMapperOf(rWorkflow);
    const DWORD dwS2 = poMapper != nullptr ? poMapper->ComputeDevSettingsHash(poProduct) : 0;
    const DWORD dwApplicationNow = ReadStampEntry(rDevmode, Block::kSavedSettingsHash);
    const DWORD dwCommonNow = ReadStampEntry(rDevmode, Block::kSavedSettingsStamp);
    // A zero settings hash names no settings: the second level keeps nothing
    // under it.
    if (!(fFromLevel2 && dwS2 == dwS1) && dwS2 != 0)
    {
        const bool fStampsMatch =
            dwApplicationNow == dwStoredApplication && dwCommonNow == dwStoredCommon;
        oLevel2.WriteDevmodeToCache(!fStampsMatch && fCommonStampStored ? 0 : dwS1, dwS2, poOut,
                                    cbOut, ooCopies);
    }

    oLevel1.WriteDevmodeToCache(dwKeyA, reinterpret_cast<const DEVMODEW*>(oKey.data()),
                                static_cast<DWORD>(oKey.size()), poOut, cbOut);
    const DWORD dwNew = ComputeDevmodeCacheHash(poOut, cbOut);
    if (dwNew != dwKeyA)
        oLevel1.WriteDevmodeToCache(dwNew, poOut, cbOut, poOut, cbOut);
    platform::CountEvent(fFromLevel2 ? kMergeAnsweredByLevel2 : kMergeAnsweredByDataModel);
}

bool VelkorUI::ProcessAttributeBytesForDevmodeMerge(
    WorkflowObjectWithReusableDataModel& roWorkflow, OEMDMPARAM& roParam,
    DevmodeMergeCache& roLevel2, DWORD dwSettingsHash, bool& rfFromLevel2, bool& rfSpare,
    std::optional<DevmodeMergeCache::CopiesRange>& rooCopies)
{
    const ExecutionContextLifetime oContext =
        Context(31610, u"VelkorUI::ProcessAttributeBytesForDevmodeMerge");
    platform::PassHop("VelkorUI::ProcessAttributeBytesForDevmodeMerge");
    rfFromLevel2 = false;
    rfSpare = false;
    rooCopies.reset();
    bool fResult = true;
    const HANDLE hPrinter = roParam.hPrinter;
    DEVMODEW* poOut = roParam.pPublicDMOut;
    const DWORD cbOut = OutputBytes(roParam);
    const DWORD cbExpected = static_cast<DWORD>(poOut->dmSize) + poOut->dmDriverExtra;
    SavedSettingsMgr* poManager = roWorkflow.GetSavedSettingsMgr();
    ApplicationFeatureServicesBase* poServices = roWorkflow.GetApplicationFeatureServicesPtr();

    ByteBuffer oCached;
    // The settings hash leaves the copy count out: an entry answers only
    // with the copies range it was merged with, so that a count the data
    // model would not take is the default here too.
    bool fHit = dwSettingsHash != 0 && cbExpected <= cbOut &&
                roLevel2.TryToGetAppIndependentMergedDevmodeFromCache(cbExpected, dwSettingsHash,
                                                                      oCached, rooCopies) &&
                rooCopies.has_value();
    if (fHit)
        fHit = Block::GetReadableSize(oCached.data(), oCached.size()) == cbExpected;
    if (fHit)
    {
        auto* poCachedDevmode = reinterpret_cast<DEVMODEW*>(oCached.data());
        VDevmode oCachedView(poCachedDevmode, static_cast<DWORD>(oCached.size()), true);
        DWORD dwApplication = ReadStampEntry(oCachedView, Block::kSavedSettingsHash);
        DWORD dwCommon = ReadStampEntry(oCachedView, Block::kSavedSettingsStamp);
        if (!StampsCount(poManager))
            dwApplication = dwCommon = 0;
        VDevmode& rDevmode = roWorkflow.GetVDevmode();
        SetStampEntry(rDevmode, Block::kSavedSettingsHash, dwApplication);
        SetStampEntry(rDevmode, Block::kSavedSettingsStamp, dwCommon);
        if (const ByteBuffer* poState = oCachedView.GetAttributeBytes(Block::kPersistedAttributes))
            rDevmode.SetAttributeBytes(Block::kPersistedAttributes, ByteBuffer(*poState));
        rDevmode.EncodePropertyBag();
        std::unique_ptr<MsFeatureManager> poCachedManager = CreateMsFeatureManager(
            hPrinter, &oCachedView, m_poCoreHelper, dynamic_cast<MsDevmodeServices*>(poServices));
        if (MsDevmodeValueMapper* poMapper = ValueMapperOf(roWorkflow);
            poMapper != nullptr && poCachedManager != nullptr)
            poMapper->CopyPublicDevmodeSettings(*poCachedManager, roWorkflow.GetProductDataObj());
        if (poOut->dmCopies < rooCopies->iLeast || poOut->dmCopies > rooCopies->iMost)
            poOut->dmCopies = 1;
        rfFromLevel2 = true;
        rfSpare = true;
    }
    else
    {
        if (Printer::TestPrinterHandle(hPrinter) == INVALID_HANDLE_VALUE)
            return false;
        const ExecutionContextLifetime oInner =
            Context(31611, u"VelkorUI::ProcessAttributeBytesForDevmodeMerge");
        rooCopies.reset();
        fResult = roWorkflow.PrepDataSourcesInstantiateDataModelAndUpdateDevmode(
            roWorkflow, hPrinter, 2, m_dwPublicationState, poServices, true);
        if (const auto* poManager =
                dynamic_cast<const MsFeatureManager*>(roWorkflow.GetMsFeatureManager()))
            rooCopies = DevmodeMergeCache::DataModelCopiesRange(*poManager);
    }

    roWorkflow.BindToPrinter(hPrinter);
    ProductData* poProduct = roWorkflow.GetProductDataObj();
    // The capability groups the printer's caches hold travel in entry 1.
    MSDeviceCapabilities& rCapabilities = *roWorkflow.GetMSDeviceCapabilities();
    rCapabilities.InitializeWithProductData(hPrinter, &roWorkflow.GetVDevmode(), false, false,
                                            m_dwPublicationState, 0, true, *poProduct);
    AttributeBytesNameSpacesId oNameSpace;
    AttributeBytesRawList oCapabilityGroups;
    rCapabilities.ExportSettings(oNameSpace, oCapabilityGroups);
    if (MsDevmodeValueMapper* poMapper = ValueMapperOf(roWorkflow))
    {
        // The data model may have rewritten the block: the mapper's view reads
        // it afresh.
        poMapper->SetDevmode(poOut, cbOut);
        poMapper->WriteUserAndMachineAttributes(&oCapabilityGroups, poProduct, 0,
                                                rfFromLevel2 ? 1 : 0);
    }
    return fResult;
}

bool VelkorUI::SetApplicationNameAndVersionAttributes(VDevmode& roDevmode)
{
    CVString sStored;
    if (roDevmode.GetAttributeString(Block::kApplicationName, sStored))
    {
        CVString sLower = sStored;
        sLower.MakeLower();
        if (sLower != CVString(u"explorer.exe") && sLower != CVString(u"printui.exe") &&
            sLower != CVString(u"mmc.exe"))
            return false;
    }
    CVString sName;
    CVString sVersion;
    if (!Application::GetApplicationNameAndVersionForVpif(sName, sVersion) || sName.IsEmpty())
        return false;
    // The application's name goes in as its UTF-16 bytes with the zero.
    const std::u16string_view sView = sName.GetView();
    ByteBuffer oName(reinterpret_cast<const BYTE*>(sView.data()),
                     reinterpret_cast<const BYTE*>(sView.data() + sView.size()));
    oName.push_back(0);
    oName.push_back(0);
    roDevmode.SetAttributeBytes(Block::kApplicationName, oName);
    // The version as the host told it (dotted numbers); empty when unknown.
    roDevmode.SetAttributeString(Block::kApplicationVersion, sVersion);
    return true;
}

namespace
{

/// The user's data of a printer reached through a share, kept under the
/// share's name ("\\server\share"), moves under the printer's own name while no
/// data model is cached for the printer: the key is copied, then the old one
/// deleted. Nothing is done when either name makes no key of its own.
void MoveShareNamedUserData(HANDLE hPrinter, Printer& roPrinter,
                            WorkflowObjectWithReusableDataModel& roWorkflow)
{
    const auto* po =
        reinterpret_cast<const platform::PRINTER_INFO_2W*>(roPrinter.GetPrinterInfo(hPrinter, 2));
    if (po == nullptr || po->pServerName == nullptr || po->pPrinterName == nullptr ||
        po->pShareName == nullptr || po->pServerName[0] == 0 || po->pShareName[0] == 0)
        return;
    const CVString sShared = CVString(po->pServerName) + u"\\" + CVString(po->pShareName);
    const CVString sPrinter(po->pPrinterName);
    // An empty key name would name every printer's data.
    if (VelkorUtilities::ConvertPrinterNameToRegistryKey(sShared, hPrinter).IsEmpty() ||
        VelkorUtilities::ConvertPrinterNameToRegistryKey(sPrinter, hPrinter).IsEmpty())
        return;
    HKEY hHive = nullptr;
    CVString sShareKey;
    CVString sPrinterKey;
    User::GetCurrentUsersRegKeyNameForPrinter(hPrinter, sShared.GetString(), hHive, sShareKey);
    User::GetCurrentUsersRegKeyNameForPrinter(hPrinter, sPrinter.GetString(), hHive, sPrinterKey);
    if (sShareKey.CompareNoCase(sPrinterKey) == 0 ||
        roWorkflow.CheckCachedDataModelState(hPrinter) != -1)
        return;
    RegistryKey oHive(hHive, false);
    RegistryKey oShare(nullptr, false);
    if (!RegistryKey::OpenRegistryKey(oShare, oHive, sShareKey, platform::KEY_READ))
        return;
    int iError = 0;
    std::unique_ptr<RegistryKey> poTarget =
        RegistryKey::CreateRegistryKey(oHive, sPrinterKey, kKeyWrite, iError, false);
    if (poTarget != nullptr && poTarget->CopyKeyAndSubkeysFrom(hHive, sShareKey) == ERROR_SUCCESS)
        oHive.DeleteKeyAndSubkeys(sShareKey);
}

}  // namespace

void VelkorUI::PrepopulateCaches(HANDLE hPrinter, WorkflowObjectWithReusableDataModel& roWorkflow,
                                 DevmodeMergeCache& roLevel2)
{
    const ExecutionContextLifetime oContext = Context(31609, u"VelkorUI::PrepopulateCaches");
    Printer oPrinter(hPrinter);
    const bool fLocal = !oPrinter.IsRemotePrinterConnection(hPrinter);
    CVString sName;
    oPrinter.GetPrinterName(hPrinter, sName);
    RegistryKey oMachine(HKEY_LOCAL_MACHINE, false);
    if (fLocal)
    {
        // The port data the spooler keeps for the printer becomes the user's.
        const CVString sKey = VelkorUtilities::ConvertPrinterNameToRegistryKey(sName, hPrinter);
        const CVString sSource =
            User::GetSpoolersLowIntegrityRegKeyName() + sKey + u"\\PrinterPorts";
        RegistryKey oSource(nullptr, false);
        if (RegistryKey::OpenRegistryKey(oSource, oMachine, sSource, platform::KEY_READ))
        {
            int iError = 0;
            std::unique_ptr<RegistryKey> poTarget = RegistryKey::CreateRegistryKey(
                oMachine, User::GetCurrentUsersLowIntegrityRegKeyName() + sKey + u"\\PrinterPorts",
                kKeyWrite, iError, false);
            if (poTarget != nullptr)
                poTarget->CopyKeyAndSubkeysFrom(HKEY_LOCAL_MACHINE, sSource);
        }
    }
    MoveShareNamedUserData(hPrinter, oPrinter, roWorkflow);
    if (!fLocal)
        return;
    // The printer's user default DEVMODE, with its stamps cleared, is the
    // second level's first entry.
    VDevmode oDefault;
    if (!oDefault.LoadUserDefaultDevmode(hPrinter, false) || !oDefault.HasAttributes())
        return;
    SetStampEntry(oDefault, Block::kSavedSettingsHash, 0);
    SetStampEntry(oDefault, Block::kSavedSettingsStamp, 0);
    oDefault.EncodePropertyBag();
    std::unique_ptr<MsFeatureManager> poManager = CreateMsFeatureManager(
        hPrinter, &oDefault, m_poCoreHelper,
        dynamic_cast<MsDevmodeServices*>(roWorkflow.GetApplicationFeatureServicesPtr()));
    if (poManager == nullptr)
        return;
    ProductData* poProduct = roWorkflow.GetProductDataObj();
    poManager->ResolvePaperSize();
    const DWORD dwA = poManager->ComputeDevSettingsHash(poProduct);
    poManager->WriteUserAndMachineAttributes(nullptr, poProduct, 0, 0);
    const DWORD dwB = poManager->ComputeDevSettingsHash(poProduct);
    // No data model is built here: the entry keeps no copies range, so the
    // first merge of these settings goes through the data model, which
    // writes the entry again with its range.
    roLevel2.WriteDevmodeToCache(dwA, dwB, oDefault.GetPublicDevmode(),
                                 oDefault.GetPublicDevmodeSize());
}
