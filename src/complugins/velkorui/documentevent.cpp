// The plug-in object's document events: the entry that checks the printer,
// chooses the GDI path, the path of GDI events on a driver of the XPS
// pipeline or the XPS path, each path's table of events and handlers, the
// answer to the event filter query, and the three exception handlers around
// it all.
#include "complugins/jobdata/virtualizedpdevjobdatamgr.h"
#include "complugins/velkorui/documentevents_internal.h"
#include "complugins/velkorui/velkorui.h"
#include "environment/operatingsystem.h"
#include "environment/printdriver.h"
#include "environment/printer.h"
#include "platform/com/commemory.h"
#include "platform/core/eventcounters.h"
#include "platform/printsystem/documentproperties.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/utilitiesdllperthreadstorage.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <exception>
#include <iterator>
#include <new>
#include <span>

namespace
{

/// The driver types of the XPS pipeline (driver capability mask 15).
constexpr std::uint64_t kXpsPipelineTypes = 0x0C;
/// The device-context value of the XPS event path.
const HANDLE kXpsDeviceContext = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));
/// At most this many waits of a second for an installation in its first phase.
constexpr int kInstallationWaits = 31;

/// The filter lists: the GDI lists name STARTDOC and STARTDOCPRE (5) and
/// ENDDOC and ENDDOCPRE (8) each twice, as the platform's names do.
constexpr std::array<DWORD, 13> kGdiFilter = {2, 3, 4, 5, 5, 6, 7, 8, 8, 9, 10, 12, 13};
constexpr std::array<DWORD, 11> kXpsDriverGdiFilter = {2, 3, 4, 5, 5, 8, 8, 9, 10, 12, 13};
constexpr std::array<DWORD, 13> kXpsFilter = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};

/// Writes the list into the filter record when it has room for it; true
/// when written. Only the needed count otherwise.
bool AnswerFilter(void* pvOut, std::span<const DWORD> aList)
{
    auto* po = static_cast<platform::DOCEVENT_FILTER*>(pvOut);
    const auto cList = static_cast<UINT>(aList.size());
    if (po->cElementsAllocated < cList)
    {
        po->cElementsNeeded = cList;
        return false;
    }
    for (UINT i = 0; i < cList; ++i)
        po->aDocEventCall[i] = aList[i];
    po->cElementsReturned = cList;
    return true;
}

/// The whole DEVMODE the pointer points to (dmSize + dmDriverExtra; none for
/// a dmSize of 0).
ByteBuffer WholeDevmode(const DEVMODEW* po)
{
    ByteBuffer oBytes;
    if (po != nullptr && po->dmSize != 0)
        oBytes.setWithLpbyte(reinterpret_cast<const BYTE*>(po),
                             static_cast<DWORD>(po->dmSize) + po->dmDriverExtra);
    return oBytes;
}

std::atomic<int>& InstallationWaitMilliseconds()
{
    static std::atomic<int> s_iMilliseconds{1000};
    return s_iMilliseconds;
}

}  // namespace

void VelkorUI::SetInstallationWaitForTesting(int iMilliseconds)
{
    InstallationWaitMilliseconds() = iMilliseconds < 0 ? 1000 : iMilliseconds;
}

int VelkorUI::GetInstallationWaitMilliseconds()
{
    return InstallationWaitMilliseconds();
}

HRESULT VelkorUI::DocumentEvent(HANDLE hPrinter, HANDLE hdc, int iEscape, ULONG cbIn, void* pvIn,
                                ULONG cbOut, void* pvOut, int* piResult) noexcept
{
    platform::PassHop("VelkorUI::DocumentEvent");
    int iIgnored = 0;
    int& riResult = piResult != nullptr ? *piResult : iIgnored;
    const int iEvent = iEscape & 0xFFFF;
    // Reports the failure (quietly for the events of device-context creation
    // and the start of a document, and in a low-permission thread), frees the
    // DEVMODE this event allocated and answers success with E_FAIL.
    auto fnFail = [&](const std::exception* poException, std::int32_t iLine) -> HRESULT
    {
        try
        {
            const bool fQuiet = OperatingSystem::IsThreadWithLowPermissions() ||
                                (iEvent >= 1 && iEvent <= 5) || iEvent == 13;
            VelkorException::DisplayExceptionMessage(
                false, fQuiet, poException, CVString(u"documentevent"), iLine,
                CVString(u"VelkorUI::DocumentEvent"),
                &UtilitiesDllPerThreadStorage::GetExecutionContextStack(), nullptr, CVString(),
                CVString());
        }
        catch (...)
        {
        }
        if (m_pendingDevmode != nullptr)
        {
            platform::LocalFree(m_pendingDevmode);
            m_pendingDevmode = nullptr;
        }
        riResult = platform::DOCUMENTEVENT_SUCCESS;
        return E_FAIL;
    };
    try
    {
        m_pendingDevmode = nullptr;
        if (Printer::TestPrinterHandle(hPrinter) == INVALID_HANDLE_VALUE)
        {
            riResult = platform::DOCUMENTEVENT_FAILURE;
            return E_FAIL;
        }
        // The driver's type cannot change while its printer's handle is
        // open: it is read once for the handle.
        if (hPrinter != m_hTypePrinter)
        {
            m_ullDriverType =
                PrintDriver().GetDriverCapability(hPrinter, PrintDriver::s_ullDriverTypeMask);
            m_hTypePrinter = hPrinter;
        }
        const std::uint64_t ullType = m_ullDriverType;
        if ((ullType & kXpsPipelineTypes) == 0)
            return HandleGdiDocumentEvent(hPrinter, hdc, iEvent, cbIn, pvIn, cbOut, pvOut,
                                          riResult);
        if (hdc == kXpsDeviceContext)
            return OnXpsDocumentEvent(hPrinter, hdc, iEvent, cbIn, pvIn, cbOut, pvOut, riResult);
        return HandleGdiDocumentEventForXpsDriver(hPrinter, hdc, iEvent, cbIn, pvIn, cbOut, pvOut,
                                                  riResult);
    }
    catch (const std::bad_alloc& e)
    {
        return fnFail(&e, __LINE__);
    }
    catch (const std::exception& e)
    {
        return fnFail(&e, __LINE__);
    }
    catch (...)
    {
        return fnFail(nullptr, __LINE__);
    }
}

bool VelkorUI::WaitForInstallation(HANDLE hPrinter)
{
    if ((PrintDriver::GetInstallationStateFromHandle(hPrinter) & 1) != 0)
        return false;
    // An installation in its first phase gets some time to finish; the event
    // then runs whatever state it reached. The wait is only for an
    // installation that runs: one that ended part way (its process killed)
    // moves no further, and the event goes on at once rather than sleeping
    // out every wait of every event of the job.
    PrintDriver::WaitWhileFirstPhaseRuns(hPrinter, kInstallationWaits,
                                         InstallationWaitMilliseconds());
    return true;
}

namespace
{

/// A GDI event's handler in the plug-in.
using GdiEventHandler = int (VelkorUI::*)(WorkflowObjectWithReusableDataModel&, HANDLE, HANDLE,
                                          ULONG, void*, ULONG, void*);

/// The GDI events that both GDI paths (a GDI driver's, an XPS-pipeline
/// driver's) answer alike: by their handler, or with success where there is
/// none; and whether the job's own data ends with the event (the renderer
/// keeps the context's DEVMODE for the next document: an ended or abandoned
/// job's passcodes leave it).
struct GdiEventRow
{
    int iEvent;
    GdiEventHandler pfnHandler;
    bool fEndsJobData;
};

constexpr GdiEventRow kGdiEvents[] = {
    {platform::DOCUMENTEVENT_CREATEDCPRE, &VelkorUI::OnCreateDcPre, false},
    {platform::DOCUMENTEVENT_CREATEDCPOST, &VelkorUI::OnCreateDcPost, false},
    {platform::DOCUMENTEVENT_RESETDCPRE, &VelkorUI::OnResetDcPre, false},
    {platform::DOCUMENTEVENT_RESETDCPOST, &VelkorUI::OnResetDcPost, false},
    {platform::DOCUMENTEVENT_STARTDOC, &VelkorUI::OnStartDoc, false},
    {platform::DOCUMENTEVENT_STARTDOCPOST, &VelkorUI::OnStartDocPost, false},
    {platform::DOCUMENTEVENT_ENDDOC, &VelkorUI::OnEndDoc, false},
    {platform::DOCUMENTEVENT_ENDDOCPOST, &VelkorUI::OnEndDocPost, true},
    {platform::DOCUMENTEVENT_ABORTDOC, nullptr, true},
};

}  // namespace

HRESULT VelkorUI::HandleGdiDocumentEvent(HANDLE hPrinter, HANDLE hdc, int iEvent, ULONG cbIn,
                                         void* pvIn, ULONG cbOut, void* pvOut, int& riResult)
{
    if (!WaitForInstallation(hPrinter))
    {
        riResult = platform::DOCUMENTEVENT_UNSUPPORTED;
        return S_OK;
    }
    WorkflowObjectWithReusableDataModelLock oLock(m_oPerCallWorkflow);
    switch (iEvent)
    {
        case platform::DOCUMENTEVENT_STARTPAGE:
        case platform::DOCUMENTEVENT_ENDPAGE:
        case platform::DOCUMENTEVENT_DELETEDC:
            riResult = platform::DOCUMENTEVENT_SUCCESS;
            break;
        case platform::DOCUMENTEVENT_QUERYFILTER:
            if (pvOut != nullptr && AnswerFilter(pvOut, kGdiFilter))
                riResult = platform::DOCUMENTEVENT_SUCCESS;
            break;
        default:
            return HandleGdiDocumentEventLocked(hPrinter, hdc, iEvent, cbIn, pvIn, cbOut, pvOut,
                                                riResult);
    }
    return S_OK;
}

HRESULT VelkorUI::HandleGdiDocumentEventForXpsDriver(HANDLE hPrinter, HANDLE hdc, int iEvent,
                                                     ULONG cbIn, void* pvIn, ULONG cbOut,
                                                     void* pvOut, int& riResult)
{
    if (!WaitForInstallation(hPrinter))
    {
        riResult = platform::DOCUMENTEVENT_UNSUPPORTED;
        return S_OK;
    }
    WorkflowObjectWithReusableDataModelLock oLock(m_oPerCallWorkflow);
    switch (iEvent)
    {
        case platform::DOCUMENTEVENT_CREATEDCPOST:
        {
            // The job's DEVMODE reaches the shared job data before the
            // handler frees it.
            DEVMODEW* poDevmode = pvIn != nullptr ? *static_cast<DEVMODEW**>(pvIn) : nullptr;
            if (poDevmode != nullptr)
            {
                VirtualizedPDevJobDataMgr(hdc, hPrinter).SendJobDataBlock(WholeDevmode(poDevmode));
            }
            return HandleGdiDocumentEventLocked(hPrinter, hdc, iEvent, cbIn, pvIn, cbOut, pvOut,
                                                riResult);
        }
        case platform::DOCUMENTEVENT_RESETDCPRE:
        {
            const HRESULT hr = HandleGdiDocumentEventLocked(hPrinter, hdc, iEvent, cbIn, pvIn,
                                                            cbOut, pvOut, riResult);
            DEVMODEW* poDevmode = pvOut != nullptr ? *static_cast<DEVMODEW**>(pvOut) : nullptr;
            if (poDevmode != nullptr)
                VirtualizedPDevJobDataMgr(hdc, hPrinter).SendJobDataBlock(WholeDevmode(poDevmode));
            return hr;
        }
        case platform::DOCUMENTEVENT_STARTPAGE:
        case platform::DOCUMENTEVENT_ENDPAGE:
            riResult = platform::DOCUMENTEVENT_UNSUPPORTED;
            break;
        case platform::DOCUMENTEVENT_DELETEDC:
            // The context's items, its DEVMODE among them, end with it.
            riResult = platform::DOCUMENTEVENT_SUCCESS;
            VirtualizedPDevJobDataMgr(hdc, hPrinter).RemoveJobEntry();
            break;
        case platform::DOCUMENTEVENT_QUERYFILTER:
            if (pvOut != nullptr && AnswerFilter(pvOut, kXpsDriverGdiFilter))
                riResult = platform::DOCUMENTEVENT_SUCCESS;
            break;
        default:
            // The rest as on the GDI path, inside the lock already held.
            return HandleGdiDocumentEventLocked(hPrinter, hdc, iEvent, cbIn, pvIn, cbOut, pvOut,
                                                riResult);
    }
    return S_OK;
}

HRESULT VelkorUI::HandleGdiDocumentEventLocked(HANDLE hPrinter, HANDLE hdc, int iEvent, ULONG cbIn,
                                               void* pvIn, ULONG cbOut, void* pvOut, int& riResult)
{
    const auto it = std::find_if(std::begin(kGdiEvents), std::end(kGdiEvents),
                                 [iEvent](const GdiEventRow& o) { return o.iEvent == iEvent; });
    if (it == std::end(kGdiEvents))
    {
        riResult = platform::DOCUMENTEVENT_UNSUPPORTED;
        return S_OK;
    }
    if (it->pfnHandler == nullptr)
    {
        if (it->fEndsJobData)
            documentevents::EndJobData(hPrinter, hdc);
        riResult = platform::DOCUMENTEVENT_SUCCESS;
        return S_OK;
    }
    riResult =
        (this->*(it->pfnHandler))(m_oPerCallWorkflow, hPrinter, hdc, cbIn, pvIn, cbOut, pvOut);
    if (it->fEndsJobData)
        documentevents::EndJobData(hPrinter, hdc);
    return S_OK;
}

HRESULT VelkorUI::OnXpsDocumentEvent(HANDLE hPrinter, HANDLE hdc, int iEvent, ULONG, void* pvIn,
                                     ULONG, void* pvOut, int& riResult)
{
    if ((PrintDriver::GetInstallationStateFromHandle(hPrinter) & 1) != 0)
    {
        riResult = platform::DOCUMENTEVENT_UNSUPPORTED;
        return S_OK;
    }
    // Without an output the filter query answers nothing, not even the result.
    if (iEvent == platform::DOCUMENTEVENT_QUERYFILTER && pvOut == nullptr)
        return S_OK;
    riResult = platform::DOCUMENTEVENT_SUCCESS;
    switch (iEvent)
    {
        case platform::DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTSEQUENCEPRE:
        {
            VirtualizedPDevJobDataMgr oJobData(hdc, hPrinter);
            if (pvIn != nullptr)
                RecordXpsJobProperties(oJobData, pvIn);
            break;
        }
        case platform::DOCUMENTEVENT_XPS_ADDFIXEDPAGEEPRE:
        {
            VirtualizedPDevJobDataMgr oJobData(hdc, hPrinter);
            DWORD dwPending = 0;
            if (oJobData.GetJobDataDword(DocumentJobItem::kXpsStartPending, dwPending) &&
                dwPending == 1)
                RunXpsStartOfDocument(hdc, hPrinter);
            oJobData.RemoveJobEntry();
            break;
        }
        case platform::DOCUMENTEVENT_XPS_CANCELJOB:
            VirtualizedPDevJobDataMgr(hdc, hPrinter).RemoveJobEntry();
            break;
        case platform::DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTSEQUENCEPRINTTICKETPRE:
        {
            VirtualizedPDevJobDataMgr oJobData(hdc, hPrinter);
            if (pvIn != nullptr)
            {
                RecordXpsJobProperties(oJobData, pvIn);
                ApplyXpsPrintTicket(oJobData, iEvent, pvIn);
            }
            break;
        }
        case platform::DOCUMENTEVENT_XPS_ADDFIXEDDOCUMENTPRINTTICKETPRE:
        case platform::DOCUMENTEVENT_XPS_ADDFIXEDPAGEPRINTTICKETPRE:
        {
            VirtualizedPDevJobDataMgr oJobData(hdc, hPrinter);
            if (pvIn != nullptr)
                ApplyXpsPrintTicket(oJobData, iEvent, pvIn);
            break;
        }
        case 2:
        case 4:
        case 5:
        case 10:
        case 11:
        case 12:
        case 13:
            break;
        case platform::DOCUMENTEVENT_QUERYFILTER:
            AnswerFilter(pvOut, kXpsFilter);
            break;
        default:
            riResult = platform::DOCUMENTEVENT_UNSUPPORTED;
            break;
    }
    return S_OK;
}
