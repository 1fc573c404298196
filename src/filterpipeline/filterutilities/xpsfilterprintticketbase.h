// The print tickets of one scope of an XPS job as a filter sees them: Print
// Schema look-ups from the feature's own scope down to the user's default
// ticket, and the driver's settings from the first ticket that carries the
// DEVMODE snapshot.
#pragma once

#include "filterpipeline/filterutilities/printschema.h"
#include "filterpipeline/filterutilities/printschemadom.h"
#include "filterpipeline/filterutilities/printticketattributebytesreaderwriter.h"
#include "filterpipeline/filterutilities/printticketxmldocument.h"
#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <array>
#include <memory>

/// Holds the default, job, document and page tickets (and the scope's merged
/// ticket), each its own `PrintTicketXmlDocument` over the DOM given. Every
/// `Initialize` starts a new generation: the DEVMODE is taken from the
/// tickets again on the next read of the settings. Used by one filter thread.
class QDTICKET_API XpsFilterPrintTicketBase : public PrintTicketAttributeBytesReaderWriter
{
public:
    /// A generation counter; -1 means never initialised.
    class PtChangeCounter
    {
    public:
        PtChangeCounter() = default;
        void Reset() { m_iValue = -1; }
        void Increment() { ++m_iValue; }
        int Get() const { return m_iValue; }
        void Set(int iValue) { m_iValue = iValue; }
        bool IsInitialized() const { return m_iValue != -1; }
        bool operator==(const PtChangeCounter& o) const { return m_iValue == o.m_iValue; }
        bool operator!=(const PtChangeCounter& o) const { return m_iValue != o.m_iValue; }

    private:
        int m_iValue = -1;
    };

    /// The filter's scopes; a larger value is a narrower scope. Never renumber.
    enum EFilterPtScope
    {
        kFilterPtDefault = 0,
        kFilterPtJob = 1,
        kFilterPtDocument = 2,
        kFilterPtPage = 3,
    };

    XpsFilterPrintTicketBase();
    XpsFilterPrintTicketBase(const XpsFilterPrintTicketBase&) = delete;
    XpsFilterPrintTicketBase& operator=(const XpsFilterPrintTicketBase&) = delete;
    ~XpsFilterPrintTicketBase() override;

    /// Starts a new generation with these tickets (each may be null). Throws
    /// `VelkorComException` for a DOM that is no print ticket.
    void Initialize(EPrintTicketScope eScope, const std::shared_ptr<PrintSchemaDom>& poDefault,
                    const std::shared_ptr<PrintSchemaDom>& poJob,
                    const std::shared_ptr<PrintSchemaDom>& poDocument,
                    const std::shared_ptr<PrintSchemaDom>& poPage,
                    const std::shared_ptr<PrintSchemaDom>& poScope, const CVString& sPrinterName,
                    HANDLE hUserToken);
    void SetScope(EPrintTicketScope eScope);
    /// Page 3, document 2, job 1, any other 0.
    static EFilterPtScope MsEPrintTicketScopeToEFilterPtScope(EPrintTicketScope eScope);
    /// Page scope for a name that begins with "Page", document scope for one
    /// that begins with "Document", job scope otherwise.
    static EFilterPtScope GetFeatureScopeFromName(const CVString& sFeature);

    /// The first successful answer of the tickets from the feature's scope
    /// down to the default; the last answer (not found without tickets)
    /// otherwise.
    HRESULT XpsFilterGetFeatureOption(const CVString& sFeature, CVString* psOption,
                                      CVString* psPrefix);
    HRESULT XpsFilterGetScoredPropertyValue(const CVString& sFeature, const CVString& sProperty,
                                            int* piValue);
    /// The ticket of that scope (owned by this object; may be null).
    PrintTicketXmlDocument* GetCopyOfOriginalPrintTicketXmlDocumentPtr(EFilterPtScope eScope);
    CVString GetPrinterName() const { return m_sPrinterName; }
    HANDLE GetUserToken() const { return m_hUserToken; }

    /// The driver's settings (document properties) of the first ticket, from
    /// the filter scope down, that carries an accepted DEVMODE snapshot; an
    /// empty list when none does.
    AttributeBytesIndexedList& GetAttributeBytesIndexedListRef() override;
    using PrintTicketAttributeBytesReaderWriter::GetAttributeBytesIndexedListRef;

protected:
    /// Turns a look-up result into what a getter reports: not found gives
    /// found false and status S_FALSE (or the result S_OK without a status
    /// pointer); otherwise found tells success. With a status pointer the
    /// call answers S_OK.
    static HRESULT DoStandardStatusReturnProcessing(HRESULT hr, bool* pbFound, HRESULT* phrStatus);
    /// The same, and a failure that comes back is thrown.
    static void FinishGetter(HRESULT hr, bool* pbFound, HRESULT* phrStatus);
    /// Whether the driver's settings hold any attribute.
    bool HasDriverSettings();

    EPrintTicketScope m_ePrintTicketScope = kPTJobScope;
    EFilterPtScope m_eFilterScope = kFilterPtJob;
    std::unique_ptr<PrintTicketXmlDocument> m_poScopeTicket;
    std::array<std::unique_ptr<PrintTicketXmlDocument>, 4> m_apoTickets;
    PtChangeCounter m_oTicketGeneration;
    PtChangeCounter m_oDevmodeGeneration;
    CVString m_sPrinterName;
    HANDLE m_hUserToken = INVALID_HANDLE_VALUE;
};
