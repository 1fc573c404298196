// The base of the driver's XPS print filters: the pipeline handshake, the
// reading of the pipeline's property bag, the print ticket manager and the
// rule that tells whether the job goes to a file.
#pragma once

#include "filterpipeline/filterutilities/cunknown.h"
#include "filterpipeline/filterutilities/printticketmanager.h"
#include "platform/exports.h"
#include "platform/wintypes.h"
#include "platform/xps/xpsinterfaces.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <atomic>
#include <cstdint>

/// Created by the pipeline with a count of 1; `InitializeFilter`, then
/// `StartOperation` on the filter's thread; `ShutdownOperation` at any time.
/// The pipeline hears at most once that the filter finished (at the latest
/// when the object goes). The entry points catch every exception, show it
/// through `VelkorException::DisplayExceptionMessage` and answer E_FAIL.
class QDTICKET_API FilterBase : public CUnknown<IPrintPipelineFilter>
{
public:
    /// Where the job's output goes. Never renumber.
    enum OuputDestinationEnum : std::int32_t
    {
        kDestinationUnknown = -1,  ///< not yet worked out
        kDestinationNoPrinterInfo = 0,
        kDestinationPort = 2,        ///< an ordinary port
        kDestinationNulPort = 3,     ///< "nul:"
        kDestinationFilePort = 4,    ///< "FILE:"
        kDestinationPathPort = 5,    ///< a port whose second character is ":"
        kDestinationOutputFile = 6,  ///< a file named by the pipeline
    };

    FilterBase();
    FilterBase(const FilterBase&) = delete;
    FilterBase& operator=(const FilterBase&) = delete;

    /// Keeps the three pipeline objects (in place of earlier ones). Any null:
    /// E_POINTER, and a manager control held from before is asked to shut the
    /// pipeline down with E_POINTER.
    HRESULT InitializeFilter(IInterFilterCommunicator* poCommunicator,
                             IPrintPipelinePropertyBag* poPropertyBag,
                             IPrintPipelineManagerControl* poManagerControl) override;
    /// Tells the pipeline the filter finished: S_OK.
    HRESULT ShutdownOperation() override;

    /// Throws `VelkorComException` E_NOTIMPL; the derived bases replace it.
    virtual void CloseWriter();

    /// The printer handle of the bag ("PrinterHandle"), read once.
    HRESULT GetPrinterHandleFromPropertyBag(HANDLE* phPrinter);
    /// The job id of the bag ("PrintJobId"), read once.
    HRESULT GetJobIdFromPropertyBag(std::uint32_t* puJobId);
    /// True when the output goes to a file (destinations 4, 5, 6); worked out
    /// on the first call.
    bool IsJobDefinitelyBeingPrintedToFile();
    OuputDestinationEnum GetOutputDestinationEnum() const { return m_eOutputDestination; }
    CVString GetOutputFilenameIfKnown() const { return m_sOutputFileName; }
    const CVString& GetPrinterName() const { return m_sPrinterName; }
    HANDLE GetUserToken() const { return m_hUserToken; }
    PrintTicketManager& GetPrintTicketManager() { return m_oPrintTicketManager; }

protected:
    ~FilterBase() override;

    /// Tells the pipeline, once, that the filter finished.
    void FilterFinished();
    /// Asks the pipeline to shut down with `hr`, when a manager control is held.
    void RequestShutdown(HRESULT hr);
    /// The answer of an operation that ended with `hr`: a failure after the
    /// filter was told to finish is S_OK; any other failure asks the pipeline
    /// to shut down with it and stays the answer.
    HRESULT SettleOperationResult(HRESULT hr);
    /// Reads "PerUserPrintTicket", "PrinterName" and "UserSecurityToken" and
    /// initialises the ticket manager: its result; E_PENDING without a bag;
    /// the first failed read; E_INVALIDARG for a value of the wrong kind.
    HRESULT InitializePrintTicketManager();
    /// Reports an exception caught at an entry point.
    static void ReportException(const std::exception* poException, const char16_t* pszFunction,
                                int iLine);

    IInterFilterCommunicator* m_poCommunicator = nullptr;
    IPrintPipelineManagerControl* m_poManagerControl = nullptr;
    IPrintPipelinePropertyBag* m_poPropertyBag = nullptr;
    PrintTicketManager m_oPrintTicketManager;
    std::atomic<bool> m_bFinished{false};
    CVString m_sPrinterName;
    HANDLE m_hPrinter = INVALID_HANDLE_VALUE;
    HANDLE m_hUserToken = nullptr;
    std::uint32_t m_uJobId = 0xFFFFFFFF;
    CVString m_sOutputFileName;
    OuputDestinationEnum m_eOutputDestination = kDestinationUnknown;
};
