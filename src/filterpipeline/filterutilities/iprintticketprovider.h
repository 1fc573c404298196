// The print ticket API that merges and validates tickets through the driver's
// print-ticket provider: the three operations the print ticket manager calls.
#pragma once

#include "filterpipeline/filterutilities/printschema.h"
#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <string>

/// Opened per printer, used for merges of one job, then closed. None is
/// installed by default: the manager then cannot work in merge mode (opening
/// answers E_NOTIMPL). Tickets travel as their UTF-8 XML text.
class QDTICKET_API IPrintTicketProvider
{
public:
    virtual ~IPrintTicketProvider() = default;

    /// A provider handle for the printer and schema version.
    virtual HRESULT OpenProvider(const CVString& sPrinterName, DWORD dwVersion,
                                 HANDLE* phProvider) = 0;
    /// The effective ticket of `sDelta` over `sBase` for the scope.
    virtual HRESULT MergeAndValidate(HANDLE hProvider, const std::string& sBase,
                                     const std::string& sDelta, EPrintTicketScope eScope,
                                     std::string& sResult, CVString& sErrorMessage) = 0;
    virtual HRESULT CloseProvider(HANDLE hProvider) = 0;

    /// The installed API; null when none is.
    static IPrintTicketProvider* Get();
    /// Installs `poProvider` (not owned; null removes it).
    static void Set(IPrintTicketProvider* poProvider);
};
