// The print tickets of one XPS print job while a filter runs: the user's
// default ticket and, per scope, the part's ticket and the effective merged
// one; the typed filter tickets handed out per scope; the rewritten part
// tickets by URI; and the conversion of a ticket text to the driver's DEVMODE.
#pragma once

#include "filterpipeline/filterutilities/printschema.h"
#include "filterpipeline/filterutilities/printschemadom.h"
#include "filterpipeline/filterutilities/xpsfilterprintticket.h"
#include "platform/exports.h"
#include "platform/wintypes.h"
#include "platform/xps/xpsinterfaces.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <map>
#include <memory>

/// Every slot holds its own DOM, made by serialising the source and loading
/// the text again: no ticket is shared between two slots. Results are
/// HRESULTs; nothing is logged. Used on the filter's thread only.
///
/// Merge mode (`m_bUsePrintTicketProvider`, off unless a filter sets it
/// before `Initialise`) opens the `IPrintTicketProvider` (the installed one,
/// else the print system's ticket services) for the printer and keeps, per
/// scope, the merge of the scope's ticket over the wider scope's effective
/// ticket; provider calls run impersonating the user's token.
class QDTICKET_API PrintTicketManager
{
public:
    PrintTicketManager();
    PrintTicketManager(const PrintTicketManager&) = delete;
    PrintTicketManager& operator=(const PrintTicketManager&) = delete;
    virtual ~PrintTicketManager();

    /// Stores the printer and token, opens the provider in merge mode and
    /// parses the default ticket from the stream. E_POINTER for no stream,
    /// E_INVALIDARG for an empty printer name, E_FAIL for a ticket that does
    /// not parse.
    HRESULT Initialise(IPrintReadStream* poUserTicket, const CVString& sPrinterName,
                       HANDLE hUserToken);
    /// The scope's tickets from the part's own ticket, or, for a part without
    /// one, freshly copied from the wider scope.
    HRESULT InitializeWithPrintTicket(IFixedDocumentSequence* poSequence);
    HRESULT InitializeWithPrintTicket(IFixedDocument* poDocument);
    HRESULT InitializeWithPrintTicket(IFixedPage* poPage);
    /// Frees the scope (and the narrower ones), fills it from the wider one,
    /// then merges `poTicket` into it when it is not null.
    HRESULT InitializeWithPrintTicket(EPrintTicketScope eScope,
                                      const std::shared_ptr<PrintSchemaDom>& poTicket);
    /// The manager's own filter ticket of the scope, initialised afresh; the
    /// caller does not own it. E_FAIL without tickets.
    HRESULT GetTicket(EPrintTicketScope eScope, XpsFilterPrintTicket** ppoTicket);
    PrintSchemaDom* GetPtrToDefaultPrintTicket() const { return m_poDefaultTicket.get(); }
    HANDLE GetUserToken() const { return m_hUserToken; }
    CVString GetPrinterName() const { return m_sPrinterName; }

    /// Keeps the ticket under its URI (a reference is taken); a URI already
    /// there keeps its first ticket. The result of the URI query.
    HRESULT AddUpdatedPrintTicketToMap(IPartPrintTicket* poTicket);
    /// S_OK and the ticket (no reference added) for that exact URI, S_FALSE
    /// and null otherwise.
    HRESULT GetUpdatedPrintTicketFromMap(const CVString& sUri, IPartPrintTicket** ppoTicket);

    /// Parses a ticket from the whole stream (read from its start) into a new
    /// document: S_OK; E_FAIL for text that does not parse; E_POINTER for null.
    /// A pipeline's read stream is read through `CPrintReadStreamToIStream`.
    static HRESULT SetPTFromStream(IStream* poStream, std::shared_ptr<PrintSchemaDom>* ppoDom);
    /// The driver's DEVMODE from the DEVMODE snapshot of a ticket text: S_OK;
    /// S_FALSE without a snapshot, for text that does not parse and for a
    /// document without a PrintTicket root; E_FAIL when the snapshot carries
    /// no valid private block; the buffer is empty on every result but S_OK.
    static HRESULT GetDevmodeFromPrintTicketString(const CVString& sTicket, ByteBuffer& oDevmode);
    /// The same for a null text: E_POINTER.
    static HRESULT GetDevmodeFromPrintTicketString(const char16_t* pszTicket, ByteBuffer& oDevmode);
    /// The same for a ticket as the bytes of its XML, which the XML layer
    /// reads in the encoding their byte-order mark or declaration names
    /// (UTF-8 otherwise), never through a code page of the thread; E_POINTER
    /// for null bytes.
    static HRESULT GetDevmodeFromPrintTicketBytes(const BYTE* pbTicket, std::size_t cbTicket,
                                                  ByteBuffer& oDevmode);

    /// Read at `Initialise`, at each merge and when tickets are handed out.
    bool m_bUsePrintTicketProvider = false;

private:
    /// The DEVMODE of a parsed ticket (null: text that did not parse).
    static HRESULT GetDevmodeFromTicketDom(const std::shared_ptr<PrintSchemaDom>& poDom,
                                           ByteBuffer& oDevmode);

    struct ScopeSlots
    {
        std::shared_ptr<PrintSchemaDom> poTicket;
        std::shared_ptr<PrintSchemaDom> poMerged;
        XpsFilterPrintTicket oFilterTicket;
    };

    HRESULT InitialisePrintTickets(IStream* poStream);
    /// Parses a ticket from the stream as it reads on, to its end.
    static HRESULT LoadTicket(ISequentialStream* poStream, std::shared_ptr<PrintSchemaDom>* ppoDom);
    static HRESULT SetPTFromDOMDoc(const std::shared_ptr<PrintSchemaDom>& poSource,
                                   std::shared_ptr<PrintSchemaDom>* ppoCopy);
    HRESULT InitializeWithPart(EPrintTicketScope eScope, IXpsPartWithPrintTicket* poPart);
    HRESULT MergeTicket(EPrintTicketScope eScope, IPartPrintTicket* poTicket);
    HRESULT MergeTicket(EPrintTicketScope eScope, const std::shared_ptr<PrintSchemaDom>& poTicket);
    HRESULT GetMergedTicket(EPrintTicketScope eScope,
                            const std::shared_ptr<PrintSchemaDom>& poDelta,
                            const std::shared_ptr<PrintSchemaDom>& poBase,
                            std::shared_ptr<PrintSchemaDom>* ppoMerged);
    HRESULT CloseProvider();
    HRESULT UpdateDefaultPTs(EPrintTicketScope eScope);
    void FreePrintTickets(EPrintTicketScope eScope);
    /// The slots of a scope; null outside 0 to 2.
    ScopeSlots* Slots(EPrintTicketScope eScope);

    std::shared_ptr<PrintSchemaDom> m_poDefaultTicket;
    ScopeSlots m_oJob;
    ScopeSlots m_oDocument;
    ScopeSlots m_oPage;
    HANDLE m_hProvider = nullptr;
    HANDLE m_hUserToken = INVALID_HANDLE_VALUE;
    CVString m_sPrinterName;
    /// Rewritten part tickets by URI, each holding a reference; ordered by
    /// UTF-16 code unit.
    std::map<std::u16string, IPartPrintTicket*> m_oUpdatedTickets;
};
