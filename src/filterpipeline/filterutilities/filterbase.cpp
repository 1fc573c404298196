// The filter base: pipeline handshake, property bag and output destination.
#include "filterpipeline/filterutilities/filterbase.h"

#include "environment/operatingsystem.h"
#include "environment/printer.h"
#include "platform/printsystem/printsystem.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/utilitiesdllperthreadstorage.h"

namespace
{

/// The longest printer name the print system accepts, and the longest path.
constexpr std::size_t kMaxPrinterName = 260;
constexpr std::size_t kMaxOutputFileName = 32767;

/// A text value of the bag: E_INVALIDARG for a value of another kind, one
/// that holds a NUL or one longer than `nMax`.
HRESULT TextOf(const VARIANT& oValue, std::size_t nMax, CVString& sText)
{
    if (oValue.vt != VT_BSTR || oValue.bstrVal.size() > nMax ||
        oValue.bstrVal.find(u'\0') != std::u16string::npos)
        return E_INVALIDARG;
    sText = CVString(oValue.bstrVal.c_str());
    return S_OK;
}

/// Releases the value when the read left one.
struct ScopedVariant
{
    VARIANT oValue;
    ~ScopedVariant() { VariantClear(&oValue); }
};

}  // namespace

FilterBase::FilterBase() : CUnknown<IPrintPipelineFilter>(IID_IPrintPipelineFilter) {}

FilterBase::~FilterBase()
{
    FilterFinished();
    if (m_poCommunicator != nullptr)
        m_poCommunicator->Release();
    if (m_poManagerControl != nullptr)
        m_poManagerControl->Release();
    if (m_poPropertyBag != nullptr)
        m_poPropertyBag->Release();
}

void FilterBase::ReportException(const std::exception* poException, const char16_t* pszFunction,
                                 int iLine)
{
    VelkorException::DisplayExceptionMessage(
        false, false, poException, CVString(u"" __FILE__), iLine, CVString(pszFunction),
        &UtilitiesDllPerThreadStorage::GetExecutionContextStack(), nullptr, CVString(), CVString());
}

HRESULT FilterBase::InitializeFilter(IInterFilterCommunicator* poCommunicator,
                                     IPrintPipelinePropertyBag* poPropertyBag,
                                     IPrintPipelineManagerControl* poManagerControl)
{
    try
    {
        if (poCommunicator == nullptr || poPropertyBag == nullptr || poManagerControl == nullptr)
        {
            RequestShutdown(E_POINTER);
            return E_POINTER;
        }
        poCommunicator->AddRef();
        poPropertyBag->AddRef();
        poManagerControl->AddRef();
        if (m_poCommunicator != nullptr)
            m_poCommunicator->Release();
        if (m_poPropertyBag != nullptr)
            m_poPropertyBag->Release();
        if (m_poManagerControl != nullptr)
            m_poManagerControl->Release();
        m_poCommunicator = poCommunicator;
        m_poPropertyBag = poPropertyBag;
        m_poManagerControl = poManagerControl;
        return S_OK;
    }
    catch (const std::exception& oError)
    {
        ReportException(&oError, u"FilterBase::InitializeFilter", __LINE__);
        return E_FAIL;
    }
}

HRESULT FilterBase::ShutdownOperation()
{
    try
    {
        FilterFinished();
        return S_OK;
    }
    catch (const std::exception& oError)
    {
        ReportException(&oError, u"FilterBase::ShutdownOperation", __LINE__);
        return E_FAIL;
    }
}

void FilterBase::CloseWriter()
{
    QD_THROW_COM(E_NOTIMPL);
}

void FilterBase::FilterFinished()
{
    if (m_poManagerControl == nullptr)
        return;
    // The finish may be reported from the pipeline's thread and from the
    // filter's own: only the first report reaches the pipeline.
    bool bExpected = false;
    if (m_bFinished.compare_exchange_strong(bExpected, true))
        m_poManagerControl->FilterFinished();
}

void FilterBase::RequestShutdown(HRESULT hr)
{
    if (m_poManagerControl != nullptr)
        m_poManagerControl->RequestShutdown(hr, nullptr);
}

HRESULT FilterBase::SettleOperationResult(HRESULT hr)
{
    if (!FAILED(hr))
        return hr;
    if (m_bFinished)
        return S_OK;
    RequestShutdown(hr);
    return hr;
}

HRESULT FilterBase::GetPrinterHandleFromPropertyBag(HANDLE* phPrinter)
{
    HRESULT hr = S_OK;
    if (m_hPrinter == INVALID_HANDLE_VALUE)
    {
        if (m_poPropertyBag == nullptr)
            return E_POINTER;
        ScopedVariant oValue;
        hr = m_poPropertyBag->GetProperty(u"PrinterHandle", &oValue.oValue);
        if (SUCCEEDED(hr))
        {
            if (oValue.oValue.vt != VT_BYREF)
                return E_INVALIDARG;
            m_hPrinter = oValue.oValue.byref;
        }
    }
    if (phPrinter != nullptr)
        *phPrinter = m_hPrinter;
    return hr;
}

HRESULT FilterBase::GetJobIdFromPropertyBag(std::uint32_t* puJobId)
{
    HRESULT hr = S_OK;
    if (m_uJobId == 0xFFFFFFFF)
    {
        if (m_poPropertyBag == nullptr)
            return E_POINTER;
        ScopedVariant oValue;
        hr = m_poPropertyBag->GetProperty(u"PrintJobId", &oValue.oValue);
        if (SUCCEEDED(hr))
        {
            if (oValue.oValue.vt != VT_UI4)
                return E_INVALIDARG;
            m_uJobId = oValue.oValue.ulVal;
        }
    }
    if (puJobId != nullptr)
        *puJobId = m_uJobId;
    return hr;
}

HRESULT FilterBase::InitializePrintTicketManager()
{
    if (m_poPropertyBag == nullptr)
        return E_PENDING;
    ScopedVariant oTicket;
    ScopedVariant oName;
    ScopedVariant oToken;
    HRESULT hr = m_poPropertyBag->GetProperty(u"PerUserPrintTicket", &oTicket.oValue);
    if (SUCCEEDED(hr))
        hr = m_poPropertyBag->GetProperty(u"PrinterName", &oName.oValue);
    if (SUCCEEDED(hr))
        hr = m_poPropertyBag->GetProperty(u"UserSecurityToken", &oToken.oValue);
    if (FAILED(hr))
        return hr;
    hr = TextOf(oName.oValue, kMaxPrinterName, m_sPrinterName);
    if (FAILED(hr))
        return hr;
    if (oToken.oValue.vt != VT_BYREF)
        return E_INVALIDARG;
    m_hUserToken = oToken.oValue.byref;

    if (oTicket.oValue.vt != VT_UNKNOWN || oTicket.oValue.punkVal == nullptr)
        return E_NOINTERFACE;
    IPrintReadStreamFactory* poFactory = nullptr;
    hr = oTicket.oValue.punkVal->QueryInterface(IID_IPrintReadStreamFactory,
                                                reinterpret_cast<void**>(&poFactory));
    if (FAILED(hr))
        return hr;
    IPrintReadStream* poStream = nullptr;
    hr = poFactory->GetStream(&poStream);
    poFactory->Release();
    if (FAILED(hr))
        return hr;
    hr = m_oPrintTicketManager.Initialise(poStream, m_sPrinterName, m_hUserToken);
    poStream->Release();
    return hr;
}

bool FilterBase::IsJobDefinitelyBeingPrintedToFile()
{
    if (m_eOutputDestination == kDestinationUnknown)
    {
        m_eOutputDestination = kDestinationNoPrinterInfo;
        const bool bWin7 = OperatingSystem::IsOsVersionWin7OrLater();
        if (bWin7 && m_poPropertyBag != nullptr)
        {
            ScopedVariant oValue;
            if (SUCCEEDED(m_poPropertyBag->GetProperty(u"PrintOutputFileName", &oValue.oValue)) &&
                FAILED(TextOf(oValue.oValue, kMaxOutputFileName, m_sOutputFileName)))
                m_sOutputFileName.Empty();
        }
        if (!m_sOutputFileName.IsBlank())
        {
            m_eOutputDestination = kDestinationOutputFile;
        }
        else
        {
            HANDLE hPrinter = m_hPrinter;
            if (hPrinter == INVALID_HANDLE_VALUE || hPrinter == nullptr)
                GetPrinterHandleFromPropertyBag(&hPrinter);
            if (hPrinter != INVALID_HANDLE_VALUE && hPrinter != nullptr)
            {
                Printer oPrinter(hPrinter);
                const auto* poInfo =
                    reinterpret_cast<const platform::PRINTER_INFO_2W*>(oPrinter.GetPrinterInfo(2));
                if (poInfo != nullptr && poInfo->pPortName != nullptr)
                {
                    const CVString sPort(poInfo->pPortName);
                    if (sPort.CompareNoCase(u"FILE:") == 0)
                        m_eOutputDestination = kDestinationFilePort;
                    else if (sPort.CompareNoCase(u"nul:") == 0)
                        m_eOutputDestination = kDestinationNulPort;
                    else if (sPort.GetLength() >= 2 && sPort[1] == u':')
                    {
                        m_eOutputDestination = kDestinationPathPort;
                        if (bWin7)
                            m_sOutputFileName = sPort;
                    }
                    else if (!sPort.IsEmpty())
                        m_eOutputDestination = kDestinationPort;
                }
            }
        }
    }
    return m_eOutputDestination == kDestinationFilePort ||
           m_eOutputDestination == kDestinationPathPort ||
           m_eOutputDestination == kDestinationOutputFile;
}
