// The DEVMODE of device-context creation and reset: the application's DEVMODE
// completed with the driver's private block and merged through the data
// model, handed to the core driver at the pre event and freed at the post
// event.
#include "complugins/appfeatures/applicationfeatureservices.h"
#include "complugins/devcaps/msdevicecapabilities.h"
#include "complugins/layout/layoutfeaturemanager.h"
#include "complugins/msdevmode/msdevmodevaluemapper.h"
#include "complugins/vdevmode/vdevmode.h"
#include "complugins/velkorui/devmodemergecache.h"
#include "complugins/velkorui/documentevents_internal.h"
#include "complugins/velkorui/velkorui.h"
#include "complugins/watermark/watermarkverticalfeature.h"
#include "environment/application.h"
#include "environment/driverloadedcontext.h"
#include "environment/printdriver.h"
#include "environment/productdata.h"
#include "platform/com/commemory.h"
#include "platform/printsystem/documentproperties.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/privatedevmodeblock.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace
{

using namespace documentevents;

/// The public part of a DEVMODE of this driver.
constexpr DWORD kPublicSize = 220;
/// dmDisplayFrequency of the DEVMODE of an information context: the DEVMODE
/// merge leaves such DEVMODEs alone.
constexpr DWORD kInformationContextMark = 4321;
/// Private attribute 1: the driver wrote the private block.
constexpr WORD kAttrSettings = 1;
/// The colour mode of models that print only in grey.
constexpr int kMonochromeGrayscale = 5971;
/// The workflow type of the XPS-pipeline drivers.
constexpr int kXpsPipelineWorkflow = 3;
/// The capability bit of drivers that keep the application's colour setting.
constexpr std::uint64_t kColorFromApplicationBit = 0x40;
/// The device-capabilities index of the device's collation answer.
constexpr WORD kCollatesIndex = 0xFFFD;

DWORD TotalSize(const DEVMODEW* po)
{
    return po == nullptr || po->dmSize == 0 ? 0
                                            : static_cast<DWORD>(po->dmSize) + po->dmDriverExtra;
}

/// The DEVMODE's fields through dmDriverExtra.
constexpr DWORD kSizeFields = offsetof(DEVMODEW, dmDriverExtra) + sizeof(WORD);

/// An application's DEVMODE is read only when the bytes handed over hold it
/// whole: its size fields and the dmSize + dmDriverExtra bytes it claims. A
/// public part larger than this system's is taken: only its first bytes are
/// read as public fields.
void CheckApplicationDevmode(const DEVMODEW* po, DWORD cbReceived)
{
    if (po == nullptr)
        return;
    if (cbReceived < kSizeFields)
        QD_THROW(ExceptionInvalidArgument,
                 CVString::Format(u"a DEVMODE of %u bytes does not hold its own size", cbReceived));
    if (TotalSize(po) > cbReceived)
        QD_THROW(ExceptionInvalidArgument,
                 CVString::Format(u"a DEVMODE that claims %u bytes of which %u were handed over",
                                  TotalSize(po), cbReceived));
}

/// The bytes of the record's DEVMODE that were handed over: the count the
/// record carries, else the DEVMODE's own claim.
DWORD ReceivedSize(ULONG cbRecord, const platform::DOCEVENT_CREATEDCPRE& roRecord)
{
    if (cbRecord >= sizeof(platform::DOCEVENT_CREATEDCPRE) && roRecord.cbDevmode != 0)
        return roRecord.cbDevmode;
    return roRecord.pdm == nullptr ? 0 : std::max(TotalSize(roRecord.pdm), kSizeFields);
}

/// The public fields of the application's DEVMODE (its first dmSize bytes, at
/// most the public part) over those of the new one; the new one keeps its
/// own dmSize and dmDriverExtra, so that its private block stays where it is.
void CopyPublicFields(DEVMODEW& roTarget, const DEVMODEW& roSource)
{
    const WORD wSize = roTarget.dmSize;
    const WORD wExtra = roTarget.dmDriverExtra;
    const std::size_t cb = std::min<std::size_t>(roSource.dmSize, kPublicSize);
    std::memcpy(&roTarget, &roSource, cb);
    roTarget.dmSize = wSize;
    roTarget.dmDriverExtra = wExtra;
}

/// The application's DEVMODE (checked whole) in the `cb` bytes of a new one
/// for the core driver's merge: its bytes as they stand when its public part
/// is no larger than this system's; else the first bytes of its public part,
/// then its private bytes, so that the private block starts where this
/// system's public part ends. dmDriverExtra is the rest of the `cb` bytes.
void CopyApplicationDevmode(DEVMODEW* poNew, DWORD cb, const DEVMODEW* poApplication)
{
    auto* pbNew = reinterpret_cast<BYTE*>(poNew);
    const auto* pbApplication = reinterpret_cast<const BYTE*>(poApplication);
    if (poApplication->dmSize <= kPublicSize)
        std::memcpy(pbNew, pbApplication, std::min(cb, TotalSize(poApplication)));
    else
    {
        std::memcpy(pbNew, pbApplication, kPublicSize);
        const DWORD cbPrivate = std::min<DWORD>(poApplication->dmDriverExtra, cb - kPublicSize);
        std::memcpy(pbNew + kPublicSize, pbApplication + poApplication->dmSize, cbPrivate);
        poNew->dmSize = static_cast<WORD>(kPublicSize);
    }
    poNew->dmDriverExtra = static_cast<WORD>(cb - kPublicSize);
}

/// A model that prints only in grey gets a monochrome DEVMODE from the
/// application on an XPS-pipeline driver that takes its colour from there,
/// so that the merge never asks the device for colour.
void ApplyMonochromeModel(WorkflowObjectWithReusableDataModel& roHolder, HANDLE hPrinter,
                          DEVMODEW* poApplication, DWORD cbApplication)
{
    constexpr DWORD kColorEnd = offsetof(DEVMODEW, dmColor) + sizeof(short);
    if (poApplication == nullptr || cbApplication < kColorEnd ||
        poApplication->dmSize < kColorEnd || !roHolder.IsBound() ||
        roHolder.GetWorkFlowType() != kXpsPipelineWorkflow)
        return;
    ProductData* poProduct = roHolder.GetProductDataObj();
    if (poProduct == nullptr ||
        poProduct->GetPrinterColorModeSupportedFromModel(poProduct->GetModelName()) !=
            kMonochromeGrayscale ||
        (PrintDriver().GetDriverCapability(hPrinter, kPdlMask) & kColorFromApplicationBit) == 0)
        return;
    poApplication->dmColor = 1;  // DMCOLOR_MONOCHROME
}

/// The print-time layout rules over the DEVMODE the job will use: the
/// device's collation answer, the core driver's layout settings.
void AdjustLayoutOfNewDevmode(WorkflowObjectWithReusableDataModel& roHolder, HANDLE hPrinter,
                              DEVMODEW* poNew)
{
    VDevmode& rDevmode = roHolder.GetVDevmode();
    if (!rDevmode.AttachToDevmode(poNew, TotalSize(poNew), true))
        return;
    DWORD dwCollates = 0;
    MSDeviceCapabilities* poCaps = roHolder.GetMSDeviceCapabilities();
    if (poCaps == nullptr ||
        FAILED(poCaps->DeviceCapabilitiesHandlerForVDevmode(hPrinter, nullptr, kCollatesIndex,
                                                            nullptr, &rDevmode, 0, &dwCollates)))
        dwCollates = 0;
    // The core driver's settings are those of the feature manager made on
    // this DEVMODE.
    auto* poMapper = dynamic_cast<MsDevmodeValueMapper*>(roHolder.GetMsFeatureManager());
    MsDevmodeBase* poCore = poMapper != nullptr ? &poMapper->GetStrategy() : nullptr;
    // The photo printing wizard marks the DEVMODEs it prints with.
    DWORD dwPhotoWizard = 0;
    const bool fPhotoWizard =
        Application::IsCallingApplicationUsingPhotoWizDll() &&
        rDevmode.GetAttributeDword(PrivateDevmodeBlock::kPhotoWizardFlag, dwPhotoWizard) &&
        dwPhotoWizard == 1;
    LayoutFeatureManager::LayoutInfo oInfo;
    LayoutFeatureManager::AdjustJobLayoutAttributes(oInfo, hPrinter, rDevmode, poNew, poCore,
                                                    dwCollates, roHolder.GetProductDataObj(),
                                                    fPhotoWizard);
}

/// The merged DEVMODE when it is a whole DEVMODE of this driver; else it is
/// freed and nothing is handed out. A merge whose core driver did not take
/// the application's DEVMODE keeps that DEVMODE's dmSize, which may end
/// inside the public part; the post events free only a whole DEVMODE, and
/// would never free this one.
DEVMODEW* WholeOrFreed(DEVMODEW* poNew)
{
    if (poNew == nullptr || poNew->dmSize >= kPublicSize)
        return poNew;
    platform::LocalFree(poNew);
    return nullptr;
}

}  // namespace

DEVMODEW* VelkorUI::AllocatePendingDevmode(DWORD cb)
{
    if (cb < kPublicSize)
        QD_THROW(ExceptionInvalidArgument,
                 CVString::Format(u"a DEVMODE of %u bytes is smaller than its public part", cb));
    auto* po = static_cast<DEVMODEW*>(platform::LocalAlloc(LMEM_ZEROINIT, cb));
    if (po == nullptr)
        QD_THROW(ExceptionOutOfMemory, CVString(u"no memory for the DEVMODE of the event"));
    m_pendingDevmode = po;
    return po;
}

bool VelkorUI::AllocateNewDevmodeConvertAndMergeForDocEvent(
    WorkflowObjectWithReusableDataModel& roHolder, HANDLE hPrinter, bool fInformationContext,
    DEVMODEW* poApplication, DWORD cbApplication)
{
    CheckApplicationDevmode(poApplication, cbApplication);
    // Capability caches that do not answer make the merged DEVMODEs kept
    // for the printer suspect.
    if (GetDriverLoadedContext().IsApplicationOrSplWow64Context())
    {
        MSDeviceCapabilities* poCaps = roHolder.GetMSDeviceCapabilities();
        if (poCaps != nullptr && FAILED(poCaps->ComputeCapsFlags(true, false, false)))
            DevmodeMergeCache(hPrinter).ClearCache();
    }
    DEVMODEW* poNew = nullptr;
    VDevmode oApplication;
    if (poApplication != nullptr &&
        oApplication.AttachToDevmode(poApplication, TotalSize(poApplication)) &&
        oApplication.HasAttribute(kAttrSettings))
    {
        // First source: the application's DEVMODE is one of this driver.
        const DWORD cb = TotalSize(poApplication);
        poNew = AllocatePendingDevmode(cb);
        std::memcpy(poNew, poApplication, cb);
    }
    else
    {
        VDevmode oDefault;
        if (fInformationContext && oDefault.LoadUserDefaultDevmode(hPrinter) &&
            oDefault.HasAttribute(kAttrSettings))
        {
            // Second source: the user's default, with the application's public
            // fields.
            const DWORD cb = TotalSize(oDefault.GetPublicDevmode());
            poNew = AllocatePendingDevmode(cb);
            std::memcpy(poNew, oDefault.GetPublicDevmode(), cb);
            if (poApplication != nullptr && poApplication->dmSize != 0)
                CopyPublicFields(*poNew, *poApplication);
        }
        else
        {
            // Third source: the core driver's DEVMODE, the application's merged
            // into it.
            const CVString sName = PrinterNameOf(hPrinter);
            const std::u16string sPrinter(sName.GetView());
            const LONG lSize =
                platform::DocumentProperties(hPrinter, sPrinter.c_str(), nullptr, 0, nullptr, 0, 0);
            if (lSize < static_cast<LONG>(kPublicSize))
                QD_THROW(ExceptionInvalidArgument,
                         CVString::Format(u"the printer's DEVMODE needs %d bytes", lSize));
            const auto cb = static_cast<DWORD>(lSize);
            poNew = AllocatePendingDevmode(cb);
            DWORD dwMode = platform::DM_OUT_BUFFER;
            if (poApplication != nullptr && poApplication->dmSize != 0)
            {
                dwMode |= platform::DM_IN_BUFFER;
                CopyApplicationDevmode(poNew, cb, poApplication);
            }
            platform::DocumentProperties(hPrinter, sPrinter.c_str(), poNew, cb, poNew, cb, dwMode);
        }
    }
    try
    {
        roHolder.CreateMsFeatureManagerFromDevmode(
            hPrinter, poNew, TotalSize(poNew), m_poCoreHelper,
            roHolder.IsBound() ? roHolder.GetApplicationFeatureServices(hPrinter, poNew, nullptr)
                               : nullptr);
    }
    catch (const VelkorException&)
    {
        return false;
    }
    // The public fields and the paper the data model wrote back, and a
    // resolution the printer offers.
    if (auto* poMapper = dynamic_cast<MsDevmodeValueMapper*>(roHolder.GetMsFeatureManager()))
    {
        poMapper->CheckPublicDevmodeField();
        poMapper->ResolvePaperSize();
    }
    ApplyResolutionFromAttributes(
        roHolder.GetVDevmode(),
        dynamic_cast<DevmodeFeatureServices*>(roHolder.GetApplicationFeatureServicesPtr()));
    return true;
}

int VelkorUI::OnCreateDcPre(WorkflowObjectWithReusableDataModel& roHolder, HANDLE hPrinter,
                            HANDLE hdc, ULONG cbIn, void* pvIn, ULONG cbOut, void* pvOut)
{
    auto** ppoOut = cbOut >= sizeof(void*) ? static_cast<DEVMODEW**>(pvOut) : nullptr;
    if (ppoOut != nullptr)
        *ppoOut = nullptr;
    const auto* poRecord = static_cast<const platform::DOCEVENT_CREATEDCPRE*>(pvIn);
    if (poRecord == nullptr)
        return platform::DOCUMENTEVENT_SUCCESS;
    PrepareHolder(roHolder, hPrinter);
    const bool fInformation = poRecord->bIC != FALSE;
    const DWORD cbApplication = ReceivedSize(cbIn, *poRecord);
    // A DEVMODE that is refused is not written to either.
    CheckApplicationDevmode(poRecord->pdm, cbApplication);
    ApplyMonochromeModel(roHolder, hPrinter, poRecord->pdm, cbApplication);
    DEVMODEW* poNew = nullptr;
    if (AllocateNewDevmodeConvertAndMergeForDocEvent(roHolder, hPrinter, fInformation,
                                                     poRecord->pdm, cbApplication))
        poNew = WholeOrFreed(m_pendingDevmode);
    else if (m_pendingDevmode != nullptr)
        platform::LocalFree(m_pendingDevmode);
    m_pendingDevmode = poNew;
    if (poNew != nullptr)
    {
        poNew->dmDisplayFrequency = fInformation ? kInformationContextMark : 0;
        VDevmode oNew;
        if (oNew.AttachToDevmode(poNew, TotalSize(poNew), true))
            oNew.SetAttributeDword(kAttrDefaultSource, static_cast<WORD>(poNew->dmDefaultSource));
        if (roHolder.IsBound())
        {
            SendToWorkflowLibrary(roHolder, hPrinter, platform::DOCUMENTEVENT_CREATEDCPRE, pvIn);
            AdjustLayoutOfNewDevmode(roHolder, hPrinter, poNew);
        }
    }
    (void)hdc;
    if (ppoOut != nullptr)
        *ppoOut = poNew;
    else if (poNew != nullptr)
        platform::LocalFree(poNew);  // nobody to hand it to
    m_pendingDevmode = nullptr;
    return platform::DOCUMENTEVENT_SUCCESS;
}

int VelkorUI::OnCreateDcPost(WorkflowObjectWithReusableDataModel& roHolder, HANDLE hPrinter, HANDLE,
                             ULONG, void* pvIn, ULONG, void*)
{
    DEVMODEW* po = pvIn != nullptr ? *static_cast<DEVMODEW**>(pvIn) : nullptr;
    if (po == nullptr || po->dmSize < kPublicSize)
        return platform::DOCUMENTEVENT_SUCCESS;
    PrepareHolder(roHolder, hPrinter);
    SendToWorkflowLibrary(roHolder, hPrinter, platform::DOCUMENTEVENT_CREATEDCPOST, pvIn);
    // The layout information is not loaded from the DEVMODE's attributes here:
    // the layout feature keeps no state between events (it fills a record its
    // caller holds), so a record filled now would go with the DEVMODE freed in
    // the next line; the layout of the job is read from the DEVMODE where it
    // is used (the merged DEVMODE at CREATEDCPRE and RESETDCPRE, the queries
    // of the job's attributes).
    platform::LocalFree(po);
    return platform::DOCUMENTEVENT_SUCCESS;
}

int VelkorUI::OnResetDcPre(WorkflowObjectWithReusableDataModel& roHolder, HANDLE hPrinter, HANDLE,
                           ULONG, void* pvIn, ULONG cbOut, void* pvOut)
{
    auto** ppoOut = cbOut >= sizeof(void*) ? static_cast<DEVMODEW**>(pvOut) : nullptr;
    if (ppoOut != nullptr)
        *ppoOut = nullptr;
    DEVMODEW* poApplication = pvIn != nullptr ? *static_cast<DEVMODEW**>(pvIn) : nullptr;
    if (poApplication == nullptr || poApplication->dmSize < kPublicSize)
        return platform::DOCUMENTEVENT_SUCCESS;
    PrepareHolder(roHolder, hPrinter);
    DEVMODEW* poNew = nullptr;
    // The print system holds the whole of a DEVMODE it resets a context with.
    if (AllocateNewDevmodeConvertAndMergeForDocEvent(roHolder, hPrinter, false, poApplication,
                                                     TotalSize(poApplication)))
        poNew = WholeOrFreed(m_pendingDevmode);
    else if (m_pendingDevmode != nullptr)
        platform::LocalFree(m_pendingDevmode);
    m_pendingDevmode = poNew;
    if (poNew != nullptr)
    {
        VDevmode oNew;
        if (oNew.AttachToDevmode(poNew, TotalSize(poNew), true))
            oNew.SetAttributeDword(kAttrDefaultSource, static_cast<WORD>(poNew->dmDefaultSource));
        if (roHolder.IsBound())
        {
            SendToWorkflowLibrary(roHolder, hPrinter, platform::DOCUMENTEVENT_RESETDCPRE, pvIn);
            AdjustLayoutOfNewDevmode(roHolder, hPrinter, poNew);
        }
    }
    if (ppoOut != nullptr)
        *ppoOut = poNew;
    else if (poNew != nullptr)
        platform::LocalFree(poNew);
    m_pendingDevmode = nullptr;
    return platform::DOCUMENTEVENT_SUCCESS;
}

int VelkorUI::OnResetDcPost(WorkflowObjectWithReusableDataModel& roHolder, HANDLE hPrinter,
                            HANDLE hdc, ULONG, void* pvIn, ULONG, void*)
{
    DEVMODEW* po = pvIn != nullptr ? *static_cast<DEVMODEW**>(pvIn) : nullptr;
    if (po == nullptr || po->dmSize < kPublicSize)
        return platform::DOCUMENTEVENT_SUCCESS;
    PrepareHolder(roHolder, hPrinter);
    WatermarkVerticalFeature& roWatermark = EnsureWatermarkFeature(roHolder);
    roWatermark.Initialize(hPrinter, true, false);
    SendToWorkflowLibrary(roHolder, hPrinter, platform::DOCUMENTEVENT_RESETDCPOST, pvIn);
    // The watermark feature is initialised once rather than once more outside
    // the spooler: the second initialisation would name the same printer, the
    // constraint mode the feature has and a flag it does not read, and so
    // leave the feature as the first one left it.
    if (!GetDriverLoadedContext().IsSpoolerContext())
        roWatermark.CreateWatermark(hPrinter, static_cast<HDC>(hdc), po, TotalSize(po));
    platform::LocalFree(po);
    return platform::DOCUMENTEVENT_SUCCESS;
}
