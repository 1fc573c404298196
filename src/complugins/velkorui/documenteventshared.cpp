// What the document-event handlers share (documentevents_internal.h).
#include "complugins/devcaps/msdevicecapabilities.h"
#include "complugins/jobdata/virtualizedpdevjobdatamgr.h"
#include "complugins/lanfax/lanfaxverticalfeature.h"
#include "complugins/userpreferences/jobpasscodeattributes.h"
#include "complugins/vdevmode/vdevmode.h"
#include "complugins/velkorui/documentevents_internal.h"
#include "complugins/velkorui/velkorui.h"
#include "complugins/watermark/watermarkverticalfeature.h"
#include "environment/printer.h"
#include "environment/productdata.h"
#include "platform/core/text.h"
#include "platform/printsystem/printsystem.h"
#include "utilities/utilitiesdll/wipetext.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace documentevents
{

// Helpers that the event handlers call on a data-model holder and on a context's job data.
// PrepareHolder comes first: a failed binding is not reported, so later steps test IsBound
// themselves, and an unbound holder gets no new LAN fax feature and sends nothing to the workflow
// library. The watermark and LAN fax features live in the holder's data-source slots, where later
// events find them again. EndJobData works on the job data of the context instead and needs no
// holder.
void PrepareHolder(WorkflowObjectWithReusableDataModel& roHolder, HANDLE hPrinter)
{
    if (!roHolder.IsBound() && !roHolder.BindToPrinter(hPrinter))
        return;
    ProductData* poProduct = roHolder.GetProductDataObj();
    if (poProduct != nullptr)
        roHolder.GetMSDeviceCapabilities()->InitializeWithProductData(
            hPrinter, nullptr, false, false, 0, 0, false, *poProduct);
}

WatermarkVerticalFeature& EnsureWatermarkFeature(WorkflowObjectWithReusableDataModel& roHolder)
{
    // The cast gives null for an empty slot and also for an object of another type; in both cases
    // a new feature is put into the slot.
    auto* po = dynamic_cast<WatermarkVerticalFeature*>(
        roHolder.GetDataSource(DataSourceProviderWithDataSources::DS_WATERMARK));
    if (po != nullptr)
        return *po;
    auto poNew = std::make_unique<WatermarkVerticalFeature>();
    // The pointer is taken before the move, because poNew is null once the holder has the feature.
    po = poNew.get();
    roHolder.SetDataSource(DataSourceProviderWithDataSources::DS_WATERMARK, std::move(poNew));
    return *po;
}

LanFaxVerticalFeature* EnsureLanFaxFeature(WorkflowObjectWithReusableDataModel& roHolder,
                                           HANDLE hPrinter)
{
    auto* po = dynamic_cast<LanFaxVerticalFeature*>(
        roHolder.GetDataSource(DataSourceProviderWithDataSources::DS_LAN_FAX));
    ProductData* poProduct = roHolder.IsBound() ? roHolder.GetProductDataObj() : nullptr;
    CVString sLanFax;
    // An unbound holder, a missing entry and an empty value all end here. The feature returned is
    // not initialised again and may be null, so callers must test it.
    if (poProduct == nullptr || !poProduct->GetInfo(ProductData::InfoLanFax, sLanFax) ||
        sLanFax.IsEmpty())
        return po;
    if (po == nullptr)
    {
        auto poNew = std::make_unique<LanFaxVerticalFeature>();
        po = poNew.get();
        roHolder.SetDataSource(DataSourceProviderWithDataSources::DS_LAN_FAX, std::move(poNew));
    }
    // A feature left from an earlier job, or made at print time, is set up
    // for this printer and outside print time again.
    po->InitializeForPrinter(hPrinter, poProduct, true, false);
    return po;
}

HRESULT SendToWorkflowLibrary(WorkflowObjectWithReusableDataModel& roHolder, HANDLE hPrinter,
                              int iEvent, void* pvIn)
{
    WorkflowDocumentEvent oEvent;
    oEvent.hPrinter = hPrinter;
    oEvent.iEscape = iEvent;
    oEvent.pvIn = pvIn;
    // Only the printer, the event and its input are set here; a handler that has a context, sizes
    // or an output uses WholeDocumentEvent.
    return SendToWorkflowLibrary(roHolder, oEvent);
}

WorkflowDocumentEvent WholeDocumentEvent(HANDLE hPrinter, HANDLE hdc, int iEvent, ULONG cbIn,
                                         void* pvIn, ULONG cbOut, void* pvOut,
                                         const ByteBuffer* poJobDevmode)
{
    WorkflowDocumentEvent oEvent;
    oEvent.hPrinter = hPrinter;
    oEvent.iEscape = iEvent;
    oEvent.pvIn = pvIn;
    oEvent.cbIn = cbIn;
    oEvent.pvOut = pvOut;
    oEvent.cbOut = cbOut;
    oEvent.hdc = hdc;
    // The event keeps a pointer, not a copy, so the caller's buffer must outlive it.
    oEvent.poJobDevmode =
        poJobDevmode != nullptr && !poJobDevmode->empty() ? poJobDevmode : nullptr;
    return oEvent;
}

HRESULT SendToWorkflowLibrary(WorkflowObjectWithReusableDataModel& roHolder,
                              const WorkflowDocumentEvent& oEvent)
{
    // S_OK lets the job go on: OnStartDocPost deletes the job on any other answer.
    if (!roHolder.IsBound())
        return S_OK;
    IWorkflowLibraryObject* poLibrary = roHolder.GetWorkflowPtr();
    if (poLibrary == nullptr)
        return S_OK;
    return poLibrary->DocumentEvent(oEvent, roHolder.GetApplicationFeatureServicesPtr());
}

CVString PrinterNameOf(HANDLE hPrinter)
{
    CVString sName;
    Printer oPrinter(hPrinter);
    oPrinter.GetPrinterName(hPrinter, sName);
    return sName;
}

bool IsPrintToFile(HANDLE hPrinter, const WCHAR* pszOutput)
{
    if (pszOutput == nullptr || *pszOutput == 0 || hPrinter == nullptr)
        return false;
    // An output that names one of the print system's ports is that port.
    DWORD cbNeeded = 0;
    DWORD cPorts = 0;
    // Called without a buffer just to learn the size, so its result is not checked.
    platform::EnumPorts(nullptr, 1, nullptr, 0, &cbNeeded, &cPorts);
    // The extra byte keeps the buffer from being empty when cbNeeded is 0.
    std::vector<BYTE> vb(cbNeeded + 1);
    // If the ports cannot be read, a non-empty output counts as a file.
    if (platform::EnumPorts(nullptr, 1, vb.data(), cbNeeded, &cbNeeded, &cPorts) == ERROR_SUCCESS)
    {
        const auto* po = reinterpret_cast<const platform::PORT_INFO_1W*>(vb.data());
        // Whole names are compared without regard to case: "lpt1:" matches a port "LPT1:", while
        // "C:\out.prn" matches no such port and gives true.
        const std::u16string sOutput = platform::UpperCase(pszOutput);
        for (DWORD i = 0; i < cPorts; ++i)
            if (po[i].pName != nullptr && platform::UpperCase(po[i].pName) == sOutput)
                return false;
    }
    return true;
}

void EndJobData(HANDLE hPrinter, HANDLE hdc)
{
    // The items of the context rather than of one of its jobs.
    static constexpr std::array<std::int32_t, 4> s_aiContextItems = {
        DocumentJobItem::kJobDevmode, DocumentJobItem::kDriverMadeContext,
        DocumentJobItem::kWatermarkState, DocumentJobItem::kLanFaxState};
    VirtualizedPDevJobDataMgr oJobData(hdc, hPrinter);
    ByteBuffer oJobDevmode;
    oJobData.GetJobDataBlock(DocumentJobItem::kJobDevmode, oJobDevmode);
    VDevmode oDevmode;
    // The DEVMODE is attached to the buffer's own bytes, so removing the passcodes changes
    // oJobDevmode itself. It is sent back only when RemoveFromDevmode answers true.
    if (!oJobDevmode.empty() &&
        oDevmode.AttachToDevmode(reinterpret_cast<DEVMODEW*>(oJobDevmode.data()),
                                 static_cast<DWORD>(oJobDevmode.size()), true) &&
        JobPasscodeAttributes::RemoveFromDevmode(oDevmode))
        oJobData.SendJobDataBlock(oJobDevmode);
    // Wiped only after the send, which still needs the bytes, and on every path, since a buffer
    // that could not be attached may hold passcodes too.
    WipeBytes(oJobDevmode);
    // The list has to name kJobDevmode, or the DEVMODE just sent back would go as well. Marks of a
    // refused job, such as the "NUL" output port set by DeleteJobOnFailure, are not in it, so they
    // are not kept for the next document.
    oJobData.RemoveJobItemsExcept(s_aiContextItems);
}

}  // namespace documentevents
