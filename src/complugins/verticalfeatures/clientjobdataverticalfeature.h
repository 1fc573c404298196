// ClientJobDataVerticalFeature: the numbered values the printer receives with
// a job (passcodes, accounting ids, the authenticated user, job descriptions),
// written both into the spooler job's client job data and into the per-job
// items that the rendering side reads, under the same number.
#pragma once

#include "complugins/jobdata/virtualizedpdevjobdatamgr.h"
#include "platform/exports.h"
#include "platform/gdi/gdi.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/clientjobdatareaderwriter.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>

/// The parameter numbers are the table of clientjobdatareaderwriter.h; this
/// library adds how a dump or trace may show them.
namespace ClientJobParameter
{
/// True for the parameters that carry identifiers or secrets (13, 14, 25,
/// 26, 27, 29, 30, 51): their values are never traced or logged, and a dump
/// shows their length only.
QDUI_API bool IsConfidential(int iId);
/// A parameter as a dump or trace may show it: "<id>=<text>", or for a
/// confidential one "<id>=<N characters>".
QDUI_API CVString DumpText(int iId, const CVString& sValue);
}  // namespace ClientJobParameter

/// One job's client job data and its renderer items, made by a print-time
/// hook for one use. The collected parameters reach the spooler job only with
/// `CommitAdditions`, which callers call once after their parameters; the
/// renderer items are set at once. The printer handle and the device context
/// are the caller's and must stay valid while the object lives. Nothing here
/// throws but the standard out-of-memory exception. One thread.
class QDUI_API ClientJobDataVerticalFeature : public ClientJobDataReaderWriter
{
public:
    ClientJobDataVerticalFeature(HANDLE hPrinter, HDC hdc, DWORD dwJobId);
    ~ClientJobDataVerticalFeature() override;
    ClientJobDataVerticalFeature(const ClientJobDataVerticalFeature&) = delete;
    ClientJobDataVerticalFeature& operator=(const ClientJobDataVerticalFeature&) = delete;

    void Dump() const override {}

    /// Sets renderer item `iId` to the text and makes it the one client job
    /// data entry of `iId` (an earlier entry of the number is removed).
    void SetParameter(int iId, const CVString& sText);
    /// The number form (parameters 15 and 29): renderer item `iId` as a
    /// DWORD and the one number entry of `iId`.
    void SetParameter(int iId, LONG lValue);
    /// The Base64 text of the bytes (default flags: padded, CR LF after
    /// every 76 characters), set as `SetParameter`
    /// does; an empty buffer gives an empty text.
    void SetBase64Parameter(int iId, const ByteBuffer& oBytes);

private:
    VirtualizedPDevJobDataMgr m_oJobData;
};
