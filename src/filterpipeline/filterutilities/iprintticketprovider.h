// The print ticket API that merges and validates tickets through the driver's
// print-ticket provider: the three operations the print ticket manager calls.
#pragma once

#include "filterpipeline/filterutilities/printschema.h"
#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <string>

/// Opened per printer, used for merges of one job, then closed. Without one
/// installed, the print system's ticket services answer: they reach the
/// printer's driver and through it the plug-in's print-ticket provider.
/// Tickets travel as their UTF-8 XML text.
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

    /// The installed API, else the print system's; never null.
    static IPrintTicketProvider* Get();
    /// Installs `poProvider` (not owned; null removes it).
    static void Set(IPrintTicketProvider* poProvider);
};
