// The XPS part loop and the part handlers.
#include "filterpipeline/filterutilities/xpsfilterbase.h"

#include "filterpipeline/filterutilities/filterstartoperation_internal.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <memory>
#include <new>

namespace
{

template <typename T>
void ReleaseAndClear(T*& po)
{
    if (po != nullptr)
        po->Release();
    po = nullptr;
}

/// The part as `riid` (a reference), or null.
template <typename T>
T* As(IUnknown* poPart, const GUID& riid)
{
    void* pv = nullptr;
    if (FAILED(poPart->QueryInterface(riid, &pv)))
        return nullptr;
    return static_cast<T*>(pv);
}

}  // namespace

XpsFilterBase::XpsFilterBase() = default;

XpsFilterBase::~XpsFilterBase()
{
    ReleaseDeferredParts();
    ReleaseReaderAndWriter();
}

void XpsFilterBase::ReleaseReaderAndWriter()
{
    ReleaseAndClear(m_poReader);
    ReleaseAndClear(m_poWriter);
}

void XpsFilterBase::ReleaseDeferredParts()
{
    ReleaseAndClear(m_poDeferredDocument);
    ReleaseAndClear(m_poDeferredSequence);
    ReleaseAndClear(m_poDeferredFixedDocument);
}

HRESULT XpsFilterBase::InitialiseXDIO()
{
    ReleaseReaderAndWriter();
    if (m_poCommunicator == nullptr)
        return E_PENDING;
    IUnknown* poReader = nullptr;
    IUnknown* poWriter = nullptr;
    HRESULT hr = m_poCommunicator->RequestReader(reinterpret_cast<void**>(&poReader));
    if (SUCCEEDED(hr))
        hr = m_poCommunicator->RequestWriter(reinterpret_cast<void**>(&poWriter));
    if (SUCCEEDED(hr) && (poReader == nullptr || poWriter == nullptr))
        hr = E_POINTER;
    if (SUCCEEDED(hr))
    {
        m_poReader = As<IXpsDocumentProvider>(poReader, IID_IXpsDocumentProvider);
        m_poWriter = As<IXpsDocumentConsumer>(poWriter, IID_IXpsDocumentConsumer);
        if (m_poReader == nullptr || m_poWriter == nullptr)
        {
            ReleaseReaderAndWriter();
            RequestShutdown(E_FAIL);
            hr = E_FAIL;
        }
    }
    ReleaseAndClear(poReader);
    ReleaseAndClear(poWriter);
    return hr;
}

void XpsFilterBase::CloseWriter()
{
    if (m_poWriter != nullptr)
    {
        m_poWriter->CloseSender();
        ReleaseAndClear(m_poWriter);
    }
}

HRESULT XpsFilterBase::OnXpsDocument(IXpsDocument* poDocument)
{
    if (poDocument == nullptr)
        return E_POINTER;
    return m_poWriter != nullptr ? m_poWriter->SendXpsDocument(poDocument) : E_PENDING;
}

HRESULT XpsFilterBase::OnFixedDocumentSequence(IFixedDocumentSequence* poSequence)
{
    if (poSequence == nullptr)
        return E_POINTER;
    const HRESULT hr = m_oPrintTicketManager.InitializeWithPrintTicket(poSequence);
    if (FAILED(hr))
        return hr;
    return m_poWriter != nullptr ? m_poWriter->SendFixedDocumentSequence(poSequence) : E_PENDING;
}

HRESULT XpsFilterBase::OnFixedDocument(IFixedDocument* poDocument)
{
    if (poDocument == nullptr)
        return E_POINTER;
    const HRESULT hr = m_oPrintTicketManager.InitializeWithPrintTicket(poDocument);
    if (FAILED(hr))
        return hr;
    return m_poWriter != nullptr ? m_poWriter->SendFixedDocument(poDocument) : E_PENDING;
}

HRESULT XpsFilterBase::OnFixedPage(IFixedPage* poPage)
{
    if (poPage == nullptr)
        return E_POINTER;
    return m_poWriter != nullptr ? m_poWriter->SendFixedPage(poPage) : E_PENDING;
}

HRESULT XpsFilterBase::OnFinalize()
{
    return S_OK;
}

HRESULT XpsFilterBase::HandlePart(IUnknown* poPart)
{
    if (auto* poDocument = As<IXpsDocument>(poPart, IID_IXpsDocument))
    {
        if (!m_bDeferDocumentParts)
        {
            const HRESULT hr = OnXpsDocument(poDocument);
            poDocument->Release();
            return hr;
        }
        ReleaseAndClear(m_poDeferredDocument);
        m_poDeferredDocument = poDocument;
        return S_OK;
    }
    if (auto* poSequence = As<IFixedDocumentSequence>(poPart, IID_IFixedDocumentSequence))
    {
        if (!m_bDeferDocumentParts)
        {
            const HRESULT hr = OnFixedDocumentSequence(poSequence);
            poSequence->Release();
            return hr;
        }
        ReleaseAndClear(m_poDeferredSequence);
        m_poDeferredSequence = poSequence;
        return S_OK;
    }
    if (auto* poFixedDocument = As<IFixedDocument>(poPart, IID_IFixedDocument))
    {
        ++m_uFixedDocuments;
        if (!m_bDeferDocumentParts)
        {
            const HRESULT hr = OnFixedDocument(poFixedDocument);
            poFixedDocument->Release();
            return hr;
        }
        ReleaseAndClear(m_poDeferredFixedDocument);
        m_poDeferredFixedDocument = poFixedDocument;
        return S_OK;
    }
    if (auto* poPage = As<IFixedPage>(poPart, IID_IFixedPage))
    {
        // The page's reference goes also when a handler throws.
        const std::unique_ptr<IFixedPage, void (*)(IFixedPage*)> oPageReference(
            poPage, [](IFixedPage* po) { po->Release(); });
        if (m_bDeferDocumentParts)
        {
            // The parts held back go first, in document order; a part that
            // never came is handed over as null and its answer is not used.
            OnXpsDocument(m_poDeferredDocument);
            OnFixedDocumentSequence(m_poDeferredSequence);
            OnFixedDocument(m_poDeferredFixedDocument);
            ReleaseDeferredParts();
            m_bDeferDocumentParts = false;
        }
        ++m_uFixedPages;
        return OnFixedPage(poPage);
    }
    return m_poWriter != nullptr ? m_poWriter->SendXpsUnknown(poPart) : S_OK;
}

HRESULT XpsFilterBase::StartOperation()
{
    HRESULT hr = S_OK;
    try
    {
        ExecutionContextLifetime oContext(
            MakeStartOperationContext(u"XpsFilterBase::StartOperation", __LINE__));
        ScopedApartment oApartment;
        m_uFixedDocuments = 0;
        m_uFixedPages = 0;
        m_bDeferDocumentParts = true;
        ReleaseDeferredParts();

        hr = InitialiseXDIO();
        if (SUCCEEDED(hr))
            hr = InitializePrintTicketManager();
        if (SUCCEEDED(hr))
        {
            while (SUCCEEDED(hr))
            {
                IUnknown* poPart = nullptr;
                hr = m_poReader->GetXpsPart(&poPart);
                if (FAILED(hr))
                    break;
                if (poPart == nullptr || hr == S_FALSE || m_bFinished)
                {
                    ReleaseAndClear(poPart);
                    hr = OnFinalize();
                    break;
                }
                try
                {
                    hr = HandlePart(poPart);
                }
                catch (const VelkorException& oError)
                {
                    ReportException(&oError, u"XpsFilterBase::StartOperation", __LINE__);
                    hr = E_FAIL;
                }
                poPart->Release();
            }
            ReleaseDeferredParts();
            CloseWriter();
        }
        hr = SettleOperationResult(hr);
        oApartment.Leave();
        FilterFinished();
        return hr;
    }
    catch (const std::bad_alloc& oError)
    {
        ReportException(&oError, u"XpsFilterBase::StartOperation", __LINE__);
    }
    catch (const std::exception& oError)
    {
        ReportException(&oError, u"XpsFilterBase::StartOperation", __LINE__);
    }
    return E_FAIL;
}

// The stream-out form.

XpsInStreamOutFilterBase::~XpsInStreamOutFilterBase()
{
    ReleaseAndClear(m_poStreamWriter);
}

void XpsInStreamOutFilterBase::CloseWriter()
{
    if (m_poStreamWriter != nullptr)
    {
        m_poStreamWriter->Close();
        ReleaseAndClear(m_poStreamWriter);
    }
}

HRESULT XpsInStreamOutFilterBase::OnXpsDocument(IXpsDocument* /*poDocument*/)
{
    return S_OK;
}

HRESULT XpsInStreamOutFilterBase::OnFixedDocumentSequence(IFixedDocumentSequence* /*poSequence*/)
{
    return S_OK;
}

HRESULT XpsInStreamOutFilterBase::OnFixedDocument(IFixedDocument* /*poDocument*/)
{
    return S_OK;
}

HRESULT XpsInStreamOutFilterBase::OnFixedPage(IFixedPage* /*poPage*/)
{
    return S_OK;
}

HRESULT XpsInStreamOutFilterBase::OnFinalize()
{
    return S_OK;
}

HRESULT XpsInStreamOutFilterBase::InitialiseXDIO()
{
    ReleaseReaderAndWriter();
    ReleaseAndClear(m_poStreamWriter);
    if (m_poCommunicator == nullptr)
        return E_PENDING;
    IUnknown* poReader = nullptr;
    IUnknown* poWriter = nullptr;
    HRESULT hr = m_poCommunicator->RequestReader(reinterpret_cast<void**>(&poReader));
    if (SUCCEEDED(hr))
        hr = m_poCommunicator->RequestWriter(reinterpret_cast<void**>(&poWriter));
    if (SUCCEEDED(hr) && (poReader == nullptr || poWriter == nullptr))
        hr = E_POINTER;
    if (SUCCEEDED(hr))
    {
        m_poReader = As<IXpsDocumentProvider>(poReader, IID_IXpsDocumentProvider);
        m_poStreamWriter = As<IPrintWriteStream>(poWriter, IID_IPrintWriteStream);
        if (m_poReader == nullptr || m_poStreamWriter == nullptr)
        {
            ReleaseReaderAndWriter();
            ReleaseAndClear(m_poStreamWriter);
            RequestShutdown(E_FAIL);
            hr = E_FAIL;
        }
    }
    ReleaseAndClear(poReader);
    ReleaseAndClear(poWriter);
    return hr;
}
