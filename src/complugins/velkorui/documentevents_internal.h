// What the document-event handlers share: the data-model holder's common
// preparation, the features the events make when they are missing, the
// workflow library's part of an event and small readers.
#pragma once

#include "complugins/velkorui/workflowobjectwithreusabledatamodel.h"
#include "platform/wintypes.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>

class LanFaxVerticalFeature;
class WatermarkVerticalFeature;

namespace documentevents
{

/// The PDL capability mask and its bits of the drivers whose jobs carry
/// their data on the shared path (XPS, PDF).
inline constexpr std::uint64_t kPdlMask = 0x807C0;
inline constexpr std::uint64_t kSharedPathBits = 0x80400;
/// Private attribute 11: the DEVMODE's dmDefaultSource kept across the data
/// model's rewrite.
inline constexpr WORD kAttrDefaultSource = 11;

inline AttributeBytesFeatureId AttrId(int iId)
{
    return AttributeBytesFeatureId(static_cast<WORD>(iId));
}

/// Binds the holder to the printer when it is not bound (a failure leaves
/// it unbound) and readies its device capabilities for the printer.
void PrepareHolder(WorkflowObjectWithReusableDataModel& roHolder, HANDLE hPrinter);
/// The holder's watermark feature, made when it has none.
WatermarkVerticalFeature& EnsureWatermarkFeature(WorkflowObjectWithReusableDataModel& roHolder);
/// The holder's LAN fax feature: when the product has LAN fax, made when
/// missing and initialised for the printer outside print time each time;
/// otherwise the one the holder has, or null.
LanFaxVerticalFeature* EnsureLanFaxFeature(WorkflowObjectWithReusableDataModel& roHolder,
                                           HANDLE hPrinter);
/// The event for the bound workflow library; its answer (S_OK unbound).
HRESULT SendToWorkflowLibrary(WorkflowObjectWithReusableDataModel& roHolder, HANDLE hPrinter,
                              int iEvent, void* pvIn);
/// An event as the workflow library takes it whole: the event's data (its
/// device context, its input and output with their sizes) and the job's
/// DEVMODE (null or empty: none).
WorkflowDocumentEvent WholeDocumentEvent(HANDLE hPrinter, HANDLE hdc, int iEvent, ULONG cbIn,
                                         void* pvIn, ULONG cbOut, void* pvOut,
                                         const ByteBuffer* poJobDevmode = nullptr);
/// The event, as the caller filled it, for the bound workflow library; its
/// answer (S_OK unbound).
HRESULT SendToWorkflowLibrary(WorkflowObjectWithReusableDataModel& roHolder,
                              const WorkflowDocumentEvent& oEvent);
/// The printer's name; empty when it cannot be read.
CVString PrinterNameOf(HANDLE hPrinter);
/// The end of a job on a context (its end or its abandonment): the passcodes
/// that the start of the document wrote into the job's DEVMODE (item 1) are
/// taken out of it again, and on the shared path the job's own items go,
/// while the context's DEVMODE, the driver's-own-context flag and the ended
/// states of the watermark and the LAN fax stay until the context is
/// deleted, so that a later document on the context prints with the
/// application's settings.
void EndJobData(HANDLE hPrinter, HANDLE hdc);
/// Whether a document's output names a file rather than a port of the
/// print system.
bool IsPrintToFile(HANDLE hPrinter, const WCHAR* pszOutput);

}  // namespace documentevents
