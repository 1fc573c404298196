// The fax feature's part of the start of a document: whether the job is a
// fax job the user may send, its fax data handed to the renderer, and the
// fax data file's end when the job is refused.
#pragma once

#include "complugins/velkorui/workflowobjectwithreusabledatamodel.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/bytebuffer.h"

class LanFaxVerticalFeature;

namespace documentevents
{

/// The holder's fax feature for the print-time hooks of a fax-capable
/// printer (the product has LAN fax or the workflow type is 2), made when
/// missing and bound to the printer for print time; null otherwise.
LanFaxVerticalFeature* PrepareFaxAtStartDocPost(WorkflowObjectWithReusableDataModel& roHolder,
                                                HANDLE hPrinter);
/// The fax kind of the job for the workflow library: 0 (`kNoFaxJob`) unless
/// the holder has a fax feature (`poFax`), there is a device context and the
/// job is a fax job; then 1 with its recipients, 2 without.
inline constexpr int kNoFaxJob = 0;
int FaxKindOf(LanFaxVerticalFeature* poFax, HANDLE hdc, ByteBuffer& oJobDevmode);
/// For a fax job (`FaxKindOf` not 0): S_OK unless it may not go, from a
/// process that cannot ask the user, or without recipients (the user is
/// told).
HRESULT CheckFaxJob(LanFaxVerticalFeature* poFax, HANDLE hdc, ByteBuffer& oJobDevmode,
                    bool fInteractive);
/// Hands the fax data of the job to the renderer (the holder's fax
/// feature, when it has one), with the holder's application feature services
/// of the job's DEVMODE for the cover sheet's paper.
void ProcessFaxJobAtStart(WorkflowObjectWithReusableDataModel& roHolder, HANDLE hPrinter,
                          HANDLE hdc, DEVMODEW* poJobDevmode);
/// The refused job's fax data file is kept or deleted by the preferences.
void AbortFaxJob(LanFaxVerticalFeature* poFax, ByteBuffer& oJobDevmode);

}  // namespace documentevents
