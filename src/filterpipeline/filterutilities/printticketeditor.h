// The editor of one XPS part's print ticket: an editable copy of the part's
// ticket (or an empty one), written as a new ticket part under a name with
// the scope's suffix and shared by every part that carried the same ticket.
#pragma once

#include "filterpipeline/filterutilities/printschema.h"
#include "filterpipeline/filterutilities/printschemadom.h"
#include "platform/exports.h"
#include "platform/wintypes.h"
#include "platform/xps/xpsinterfaces.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <memory>

class PrintTicketManager;
class PrintTicketXmlDocument;

/// A filter makes one editor per part: when
/// `HasPrintTicketAlreadyBeenUpdatedForThisUri`, it calls
/// `TryToSynchAndCommitThisPrintTicketWithMatchFromMap`; otherwise it takes
/// the editable document (`TryToGetPointerToPrintTicketXmlDocument` for a part
/// with a ticket, `GetPointerToNewEmptyPrintTicketXmlDocument` for one
/// without), changes it and calls `CommitChanges`. Results are HRESULTs; a
/// `VelkorComException` inside becomes its code. The editor holds references
/// to the part, the writer and the tickets it touches; the manager must
/// outlive it. Used on the filter's thread.
class QDTICKET_API PrintTicketEditor
{
public:
    PrintTicketEditor(IXpsDocumentConsumer* poWriter, IFixedDocumentSequence* poSequence,
                      PrintTicketManager& oManager);
    PrintTicketEditor(IXpsDocumentConsumer* poWriter, IFixedDocument* poDocument,
                      std::uint32_t uDocumentNumber, PrintTicketManager& oManager);
    PrintTicketEditor(IXpsDocumentConsumer* poWriter, IFixedPage* poPage, std::uint32_t uPageNumber,
                      PrintTicketManager& oManager);
    PrintTicketEditor(const PrintTicketEditor&) = delete;
    PrintTicketEditor& operator=(const PrintTicketEditor&) = delete;
    virtual ~PrintTicketEditor();

    /// Does nothing.
    virtual void Dump() const {}

    bool DoesPartHaveExistingPrintTicket() const { return m_bHasExistingTicket; }
    /// The ticket's URI with the scope's suffix before its extension ("_p"
    /// page, "_d" document; "_j" for the job only when the URI holds "_d." or
    /// "_p."), not repeated when the name already ends with it; with
    /// `bUnique` the number and tick count follow. The result of the URI
    /// query; `sUri` is empty on failure.
    HRESULT GetUriWithScopeSuffixAdded(IPartPrintTicket* poTicket, CVString& sUri, bool bUnique);
    /// True when the part has a ticket whose rewritten form the manager holds.
    bool HasPrintTicketAlreadyBeenUpdatedForThisUri();
    /// Attaches the rewritten ticket of the map to the document or page: S_OK;
    /// S_FALSE when the map has none; E_INVALIDARG for a sequence editor.
    HRESULT TryToSynchAndCommitThisPrintTicketWithMatchFromMap();
    /// An editable copy of the part's ticket (owned by the editor), its new
    /// part made at the suffixed URI: S_OK; S_FALSE for a part without a
    /// ticket or one already rewritten; E_PENDING without a writer.
    HRESULT TryToGetPointerToPrintTicketXmlDocument(PrintTicketXmlDocument** ppoDocument);
    /// An editable copy of the default ticket with every child of the root
    /// removed, its new part made under "/METADATA/": S_OK; E_FAIL for a part
    /// that has a ticket.
    HRESULT GetPointerToNewEmptyPrintTicketXmlDocument(PrintTicketXmlDocument** ppoDocument);
    /// Writes the edited ticket into its part, attaches it to the part and
    /// records it in the manager: the result of the attach; E_FAIL when no
    /// new part was made.
    HRESULT CommitChanges();

    const CVString& GetTicketUri() const { return m_sTicketUri; }

private:
    void AskForExistingTicket();
    /// The new ticket part at `sUri` and its stream.
    HRESULT MakeNewTicketPart(const CVString& sUri);
    /// Sets the ticket on the sequence, document or page held.
    HRESULT SetTicketOnPart(IPartPrintTicket* poTicket, bool bSequenceAllowed);

    EPrintTicketScope m_eScope;
    IFixedDocumentSequence* m_poSequence = nullptr;
    IFixedDocument* m_poDocument = nullptr;
    IFixedPage* m_poPage = nullptr;
    bool m_bHasExistingTicket = false;
    PrintTicketManager& m_oManager;
    std::uint32_t m_uDocumentNumber = 0;
    std::uint32_t m_uPageNumber = 0;
    IXpsDocumentConsumer* m_poWriter;
    CVString m_sTicketUri;
    IPartPrintTicket* m_poExistingTicket = nullptr;
    IPartPrintTicket* m_poNewTicket = nullptr;
    IPrintWriteStream* m_poNewTicketStream = nullptr;
    std::shared_ptr<PrintSchemaDom> m_poTicketDom;
    std::unique_ptr<PrintTicketXmlDocument> m_poEditable;
};
