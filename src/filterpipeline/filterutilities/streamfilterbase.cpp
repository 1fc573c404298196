// The byte-copy filter.
#include "filterpipeline/filterutilities/streamfilterbase.h"

#include "filterpipeline/filterutilities/filterstartoperation_internal.h"

#include <new>
#include <vector>

namespace
{

constexpr ULONG kCopyBlock = 4096;

// Takes the pointer by reference and nulls it, so a second call on the same slot does nothing and
// no reference is given back twice.
template <typename T>
void ReleaseAndClear(T*& po)
{
    if (po != nullptr)
        po->Release();
    po = nullptr;
}

}  // namespace

VStreamFilterBase::VStreamFilterBase() = default;

VStreamFilterBase::~VStreamFilterBase()
{
    ReleaseAndClear(m_poReader);
    ReleaseAndClear(m_poWriter);
    ReleaseAndClear(m_poExtra1);
    ReleaseAndClear(m_poExtra2);
    ReleaseAndClear(m_poExtra3);
}

// Close has to come before the release, while the reference still keeps the stream alive. The slot
// is null afterwards, so repeated calls and the destructor skip it.
void VStreamFilterBase::CloseWriter()
{
    if (m_poWriter != nullptr)
    {
        m_poWriter->Close();
        ReleaseAndClear(m_poWriter);
    }
}

// Asks for both ends as IUnknown, then queries each for its stream interface. The members keep the
// references that QueryInterface added.
HRESULT VStreamFilterBase::InitialiseVStreamIO()
{
    // Drops streams left from an earlier call, whose references would be lost when the members are
    // assigned again.
    ReleaseAndClear(m_poReader);
    ReleaseAndClear(m_poWriter);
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
        void* pvReader = nullptr;
        void* pvWriter = nullptr;
        if (SUCCEEDED(poReader->QueryInterface(IID_IPrintReadStream, &pvReader)))
            m_poReader = static_cast<IPrintReadStream*>(pvReader);
        if (SUCCEEDED(poWriter->QueryInterface(IID_IPrintWriteStream, &pvWriter)))
            m_poWriter = static_cast<IPrintWriteStream*>(pvWriter);
        // Both streams or neither: if one query fails, the other stream is released too.
        if (m_poReader == nullptr || m_poWriter == nullptr)
        {
            ReleaseAndClear(m_poReader);
            ReleaseAndClear(m_poWriter);
            RequestShutdown(E_FAIL);
            hr = E_FAIL;
        }
    }
    // Reached on failure as well, so a reader obtained before RequestWriter failed is also
    // released.
    ReleaseAndClear(poReader);
    ReleaseAndClear(poWriter);
    return hr;
}

HRESULT VStreamFilterBase::StartOperation()
{
    HRESULT hr = S_OK;
    try
    {
        ExecutionContextLifetime oContext(
            MakeStartOperationContext(u"VStreamFilterBase::StartOperation", __LINE__));
        ScopedApartment oApartment;
        hr = InitialiseVStreamIO();
        if (SUCCEEDED(hr))
            hr = InitializePrintTicketManager();
        if (SUCCEEDED(hr))
        {
            // InitialiseVStreamIO is virtual, so an override may succeed without filling both
            // slots.
            if (m_poReader == nullptr || m_poWriter == nullptr)
                hr = E_POINTER;
        }
        if (SUCCEEDED(hr))
        {
            // A failed allocation is caught right here and becomes a result, so that the writer is
            // still closed and the operation settled below.
            std::vector<BYTE> vbBuffer;
            try
            {
                vbBuffer.resize(kCopyBlock);
            }
            catch (const std::bad_alloc&)
            {
                hr = E_OUTOFMEMORY;
            }
            if (SUCCEEDED(hr))
            {
                BOOL bEndOfFile = FALSE;
                ULONG cbRead = 0;
                do
                {
                    // Both outputs are reset in each round: a reader that succeeds without setting
                    // them then counts as an empty read and ends the loop.
                    cbRead = 0;
                    bEndOfFile = FALSE;
                    hr = m_poReader->ReadBytes(vbBuffer.data(), kCopyBlock, &cbRead, &bEndOfFile);
                    if (FAILED(hr))
                        break;
                    // A reader may claim more than the buffer holds: never
                    // write beyond it.
                    if (cbRead > kCopyBlock)
                        cbRead = kCopyBlock;
                    ULONG cbWritten = 0;
                    // The end flag is tested after the write, so bytes that arrive together with
                    // it are still copied. An input of 10000 bytes can pass as 4096, 4096 and
                    // 1808.
                    if (cbRead > 0)
                        hr = m_poWriter->WriteBytes(vbBuffer.data(), cbRead, &cbWritten);
                    if (FAILED(hr))
                        break;
                } while (!bEndOfFile && cbRead > 0);
            }
            // Runs after a failed read or write too, not just at the end of the input.
            CloseWriter();
        }
        // The settled value replaces the raw one and is what the caller gets.
        hr = SettleOperationResult(hr);
        oApartment.Leave();
        FilterFinished();
        return hr;
    }
    catch (const std::exception& oError)
    {
        ReportException(&oError, u"VStreamFilterBase::StartOperation", __LINE__);
    }
    return E_FAIL;
}
