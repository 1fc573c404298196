// The DEVMODE of device-context creation and reset: the application's DEVMODE
// completed with the driver's private block and merged through the data
// model, handed to the core driver at the pre event and freed at the post
// event.
#include "complugins/vdevmode/vdevmode.h"
#include "complugins/velkorui/documentevents_internal.h"
#include "complugins/velkorui/velkorui.h"
#include "complugins/watermark/watermarkverticalfeature.h"
#include "environment/driverloadedcontext.h"
#include "platform/com/commemory.h"
#include "platform/printsystem/documentproperties.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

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

DWORD TotalSize(const DEVMODEW* po)
{
    return po == nullptr || po->dmSize == 0 ? 0
                                            : static_cast<DWORD>(po->dmSize) + po->dmDriverExtra;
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
    DEVMODEW* poApplication)
{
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
                std::memcpy(poNew, poApplication, std::min(cb, TotalSize(poApplication)));
                poNew->dmDriverExtra = static_cast<WORD>(cb - kPublicSize);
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
    return true;
}

int VelkorUI::OnCreateDcPre(WorkflowObjectWithReusableDataModel& roHolder, HANDLE hPrinter,
                            HANDLE hdc, ULONG cbIn, void* pvIn, ULONG cbOut, void* pvOut)
{
    auto** ppoOut = cbOut >= sizeof(DEVMODEW*) ? static_cast<DEVMODEW**>(pvOut) : nullptr;
    if (ppoOut != nullptr)
        *ppoOut = nullptr;
    const auto* poRecord = static_cast<const platform::DOCEVENT_CREATEDCPRE*>(pvIn);
    if (poRecord == nullptr)
        return platform::DOCUMENTEVENT_SUCCESS;
    PrepareHolder(roHolder, hPrinter);
    const bool fInformation = poRecord->bIC != FALSE;
    DEVMODEW* poNew = nullptr;
    if (AllocateNewDevmodeConvertAndMergeForDocEvent(roHolder, hPrinter, fInformation,
                                                     poRecord->pdm))
        poNew = m_pendingDevmode;
    else if (m_pendingDevmode != nullptr)
    {
        platform::LocalFree(m_pendingDevmode);
        m_pendingDevmode = nullptr;
    }
    if (poNew != nullptr && poNew->dmSize >= kPublicSize)
    {
        poNew->dmDisplayFrequency = fInformation ? kInformationContextMark : 0;
        VDevmode oNew;
        if (oNew.AttachToDevmode(poNew, TotalSize(poNew), true))
            oNew.SetAttributeDword(kAttrDefaultSource, static_cast<WORD>(poNew->dmDefaultSource));
        if (roHolder.IsBound())
            SendToWorkflowLibrary(roHolder, hPrinter, platform::DOCUMENTEVENT_CREATEDCPRE, pvIn);
    }
    (void)hdc;
    (void)cbIn;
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
    platform::LocalFree(po);
    return platform::DOCUMENTEVENT_SUCCESS;
}

int VelkorUI::OnResetDcPre(WorkflowObjectWithReusableDataModel& roHolder, HANDLE hPrinter, HANDLE,
                           ULONG, void* pvIn, ULONG cbOut, void* pvOut)
{
    auto** ppoOut = cbOut >= sizeof(DEVMODEW*) ? static_cast<DEVMODEW**>(pvOut) : nullptr;
    if (ppoOut != nullptr)
        *ppoOut = nullptr;
    DEVMODEW* poApplication = pvIn != nullptr ? *static_cast<DEVMODEW**>(pvIn) : nullptr;
    if (poApplication == nullptr || poApplication->dmSize < kPublicSize)
        return platform::DOCUMENTEVENT_SUCCESS;
    PrepareHolder(roHolder, hPrinter);
    DEVMODEW* poNew = nullptr;
    if (AllocateNewDevmodeConvertAndMergeForDocEvent(roHolder, hPrinter, false, poApplication))
        poNew = m_pendingDevmode;
    else if (m_pendingDevmode != nullptr)
    {
        platform::LocalFree(m_pendingDevmode);
        m_pendingDevmode = nullptr;
    }
    if (poNew != nullptr && poNew->dmSize >= kPublicSize)
    {
        VDevmode oNew;
        if (oNew.AttachToDevmode(poNew, TotalSize(poNew), true))
            oNew.SetAttributeDword(kAttrDefaultSource, static_cast<WORD>(poNew->dmDefaultSource));
        SendToWorkflowLibrary(roHolder, hPrinter, platform::DOCUMENTEVENT_RESETDCPRE, pvIn);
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
    if (!GetDriverLoadedContext().IsSpoolerContext())
        roWatermark.CreateWatermark(hPrinter, static_cast<HDC>(hdc), po, TotalSize(po));
    platform::LocalFree(po);
    return platform::DOCUMENTEVENT_SUCCESS;
}
