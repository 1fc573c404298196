// The base of filters that walk the parts of an XPS document: the part loop
// with the document parts held back until the first page, the part handlers
// that send the parts on, and the page resource cache.
#pragma once

#include "filterpipeline/filterutilities/cfileresourcecache.h"
#include "filterpipeline/filterutilities/filterbase.h"
#include "platform/exports.h"
#include "platform/wintypes.h"
#include "platform/xps/xpsinterfaces.h"

#include <cstdint>

/// Derived filters override the part handlers. `StartOperation` runs the
/// loop on the filter's thread as a single-threaded apartment; a failure
/// that is not the filter's own finish asks the pipeline to shut down.
class QDTICKET_API XpsFilterBase : public FilterBase
{
public:
    XpsFilterBase();

    HRESULT StartOperation() override;
    /// Closes the XPS writer's sending side and releases it.
    void CloseWriter() override;

    /// Each sends the part on (E_POINTER for null); the sequence and document
    /// handlers first give the part's ticket to the ticket manager.
    virtual HRESULT OnXpsDocument(IXpsDocument* poDocument);
    virtual HRESULT OnFixedDocumentSequence(IFixedDocumentSequence* poSequence);
    virtual HRESULT OnFixedDocument(IFixedDocument* poDocument);
    virtual HRESULT OnFixedPage(IFixedPage* poPage);
    /// After the last part: S_OK.
    virtual HRESULT OnFinalize();
    /// Takes the reader (IXpsDocumentProvider) and writer
    /// (IXpsDocumentConsumer) from the communicator: E_PENDING without one;
    /// E_FAIL, with a shutdown request, when they answer other interfaces.
    virtual HRESULT InitialiseXDIO();

    std::uint32_t GetFixedDocumentCount() const { return m_uFixedDocuments; }
    std::uint32_t GetFixedPageCount() const { return m_uFixedPages; }

protected:
    ~XpsFilterBase() override;

    /// Releases the reader and writer held.
    void ReleaseReaderAndWriter();
    /// Hands one part to its handler (or holds it back); throws what the
    /// handlers throw.
    HRESULT HandlePart(IUnknown* poPart);
    /// Releases the held-back parts.
    void ReleaseDeferredParts();

    IXpsDocumentProvider* m_poReader = nullptr;
    IXpsDocumentConsumer* m_poWriter = nullptr;
    CFileResourceCache m_oResourceCache;
    std::uint32_t m_uFixedDocuments = 0;
    std::uint32_t m_uFixedPages = 0;
    /// Holds the document parts back until the first page arrives.
    bool m_bDeferDocumentParts = true;
    IXpsDocument* m_poDeferredDocument = nullptr;
    IFixedDocumentSequence* m_poDeferredSequence = nullptr;
    IFixedDocument* m_poDeferredFixedDocument = nullptr;
};

/// A filter that reads XPS and writes a byte stream: the part handlers do
/// nothing, the writer is the pipeline's write stream.
class QDTICKET_API XpsInStreamOutFilterBase : public XpsFilterBase
{
public:
    XpsInStreamOutFilterBase() = default;

    /// Closes the write stream and releases it.
    void CloseWriter() override;
    HRESULT OnXpsDocument(IXpsDocument* poDocument) override;
    HRESULT OnFixedDocumentSequence(IFixedDocumentSequence* poSequence) override;
    HRESULT OnFixedDocument(IFixedDocument* poDocument) override;
    HRESULT OnFixedPage(IFixedPage* poPage) override;
    HRESULT OnFinalize() override;
    /// As the base, with the writer taken as IPrintWriteStream.
    HRESULT InitialiseXDIO() override;

protected:
    ~XpsInStreamOutFilterBase() override;

    IPrintWriteStream* m_poStreamWriter = nullptr;
};
