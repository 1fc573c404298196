// The part print ticket editor.
#include "filterpipeline/filterutilities/printticketeditor.h"

#include "filterpipeline/filterutilities/cprintreadstreamtoistream.h"
#include "filterpipeline/filterutilities/packagepartname_internal.h"
#include "filterpipeline/filterutilities/printschemahelpers_internal.h"
#include "filterpipeline/filterutilities/printticketmanager.h"
#include "filterpipeline/filterutilities/printticketxmldocument.h"
#include "utilities/debuggingandexceptions/velkorcomexception.h"

#include <algorithm>
#include <chrono>
#include <string>

namespace
{

/// Milliseconds since an arbitrary start, wrapping at 2^32 as the system tick
/// count does.
DWORD TickCount()
{
    // The cast keeps the low 32 bits of the count: 4294967301 ms comes out as 5. The clock counts
    // from no calendar date, so the value only varies generated part names and must not be read as
    // a time.
    const auto oNow = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(oNow).count());
}

// Upper limit of one WriteBytes call in CommitChanges: a ticket of 20000 bytes goes out as 8192,
// 8192 and 3616.
constexpr std::size_t kCopyChunk = 8192;

}  // namespace

// The overload chosen fixes the scope and the one part pointer that is set. The other two keep the
// null from their declarations, and AskForExistingTicket and SetTicketOnPart tell the kind of part
// by that.
PrintTicketEditor::PrintTicketEditor(IXpsDocumentConsumer* poWriter,
                                     IFixedDocumentSequence* poSequence,
                                     PrintTicketManager& oManager)
    : m_eScope(kPTJobScope), m_poSequence(poSequence), m_oManager(oManager), m_poWriter(poWriter)
{
    // Each AddRef here is paired with a Release in the destructor, so the caller may give up its
    // own references once the editor exists. A null part or writer is accepted and shows up later
    // in the results of the methods.
    if (m_poSequence != nullptr)
        m_poSequence->AddRef();
    if (m_poWriter != nullptr)
        m_poWriter->AddRef();
    // Comes last because it reads the part pointer and, for the suffix, the scope.
    AskForExistingTicket();
}

// The document number does not identify the ticket. It only enters generated names: those of a new
// empty ticket and of the unique URI form.
PrintTicketEditor::PrintTicketEditor(IXpsDocumentConsumer* poWriter, IFixedDocument* poDocument,
                                     std::uint32_t uDocumentNumber, PrintTicketManager& oManager)
    : m_eScope(kPTDocumentScope),
      m_poDocument(poDocument),
      m_oManager(oManager),
      m_uDocumentNumber(uDocumentNumber),
      m_poWriter(poWriter)
{
    if (m_poDocument != nullptr)
        m_poDocument->AddRef();
    if (m_poWriter != nullptr)
        m_poWriter->AddRef();
    AskForExistingTicket();
}

PrintTicketEditor::PrintTicketEditor(IXpsDocumentConsumer* poWriter, IFixedPage* poPage,
                                     std::uint32_t uPageNumber, PrintTicketManager& oManager)
    : m_eScope(kPTPageScope),
      m_poPage(poPage),
      m_oManager(oManager),
      m_uPageNumber(uPageNumber),
      m_poWriter(poWriter)
{
    if (m_poPage != nullptr)
        m_poPage->AddRef();
    if (m_poWriter != nullptr)
        m_poWriter->AddRef();
    AskForExistingTicket();
}

PrintTicketEditor::~PrintTicketEditor()
{
    // The editable document goes before the editor's own reference to the DOM it was built on.
    m_poEditable.reset();
    m_poTicketDom.reset();
    // CommitChanges clears this pointer after its own Release, so a stream found here was not
    // closed by a commit and is released only once.
    if (m_poNewTicketStream != nullptr)
        m_poNewTicketStream->Release();
    if (m_poNewTicket != nullptr)
        m_poNewTicket->Release();
    if (m_poExistingTicket != nullptr)
        m_poExistingTicket->Release();
    if (m_poWriter != nullptr)
        m_poWriter->Release();
    if (m_poPage != nullptr)
        m_poPage->Release();
    if (m_poDocument != nullptr)
        m_poDocument->Release();
    if (m_poSequence != nullptr)
        m_poSequence->Release();
}

void PrintTicketEditor::AskForExistingTicket()
{
    // The casts give the three branches one common type. A null page pointer stays null through
    // the cast, so an editor made with a null part leaves at the next test and counts as having no
    // ticket.
    IXpsPartWithPrintTicket* poPart =
        m_poSequence != nullptr   ? static_cast<IXpsPartWithPrintTicket*>(m_poSequence)
        : m_poDocument != nullptr ? static_cast<IXpsPartWithPrintTicket*>(m_poDocument)
                                  : static_cast<IXpsPartWithPrintTicket*>(m_poPage);
    if (poPart == nullptr)
        return;
    IPartPrintTicket* poTicket = nullptr;
    // Only S_OK together with a pointer counts as a ticket; S_FALSE does not. The reference
    // received is kept until the destructor.
    if (poPart->GetPrintTicket(&poTicket) == S_OK && poTicket != nullptr)
    {
        m_poExistingTicket = poTicket;
        m_bHasExistingTicket = true;
        // The plain form is asked for, not the unique one, because this URI is the look-up key in
        // the manager's map. Parts of one scope that share a ticket must arrive at the same key,
        // which a tick count would prevent.
        GetUriWithScopeSuffixAdded(m_poExistingTicket, m_sTicketUri, false);
    }
}

HRESULT PrintTicketEditor::GetUriWithScopeSuffixAdded(IPartPrintTicket* poTicket, CVString& sUri,
                                                      bool bUnique)
{
    sUri.Empty();
    if (poTicket == nullptr)
        return E_POINTER;
    std::u16string sTicketUri;
    const HRESULT hr = poTicket->GetUri(&sTicketUri);
    if (FAILED(hr))
        return hr;

    // The job suffix keeps two scopes apart: for "/Page1_p.xml" a page editor keeps the name,
    // while a job editor gets "/Page1_p_j.xml", so their rewritten tickets do not share a map key.
    // The dot in the search matters: "/Job_data.xml" holds "_d" but not "_d." and stays as it is.
    std::u16string sSuffix;
    if (m_eScope == kPTPageScope)
        sSuffix = u"_p";
    else if (m_eScope == kPTDocumentScope)
        sSuffix = u"_d";
    else if (sTicketUri.find(u"_d.") != std::u16string::npos ||
             sTicketUri.find(u"_p.") != std::u16string::npos)
        sSuffix = u"_j";

    // The dot stays with the extension: "/Documents/1/Page1_PT.xml" splits into
    // "/Documents/1/Page1_PT" and ".xml". A name without a dot is all base, and nothing is put
    // back at the end.
    const std::size_t nDot = sTicketUri.rfind(u'.');
    std::u16string sBase = nDot == std::u16string::npos ? sTicketUri : sTicketUri.substr(0, nDot);
    const std::u16string sExtension =
        nDot == std::u16string::npos ? std::u16string() : sTicketUri.substr(nDot);
    // The size test must precede the subtraction, which is unsigned and would wrap for a base
    // shorter than the suffix. For "/Page1_p", 8 characters long, the last 2 are compared from
    // index 6.
    const bool bEndsWithSuffix =
        !sSuffix.empty() && sBase.size() >= sSuffix.size() &&
        sBase.compare(sBase.size() - sSuffix.size(), sSuffix.size(), sSuffix) == 0;
    if (!bEndsWithSuffix)
        sBase += sSuffix;
    CVString sResult(sBase.c_str());
    if (bUnique)
    {
        CVString sUnique;
        // A job has no number, so only the decimal tick count follows. Elsewhere the number is
        // decimal and the tick count hexadecimal: page 7 at tick 255 gives "_7_ff".
        if (m_eScope == kPTJobScope)
            sUnique = CVString::Format(u"_%u", static_cast<unsigned>(TickCount()));
        else
            sUnique = CVString::Format(
                u"_%u_%x",
                static_cast<unsigned>(m_eScope == kPTDocumentScope ? m_uDocumentNumber
                                                                   : m_uPageNumber),
                static_cast<unsigned>(TickCount()));
        sResult += sUnique;
    }
    sResult += CVString(sExtension.c_str());
    sUri = sResult;
    return hr;
}

bool PrintTicketEditor::HasPrintTicketAlreadyBeenUpdatedForThisUri()
{
    // Without a ticket m_sTicketUri was not filled in, so there is no key to look up.
    if (!m_bHasExistingTicket)
        return false;
    IPartPrintTicket* poFound = nullptr;
    return m_oManager.GetUpdatedPrintTicketFromMap(m_sTicketUri, &poFound) == S_OK;
}

// A sequence editor holds neither a document nor a page, so with `bSequenceAllowed` false it runs
// through to E_INVALIDARG.
HRESULT PrintTicketEditor::SetTicketOnPart(IPartPrintTicket* poTicket, bool bSequenceAllowed)
{
    if (bSequenceAllowed && m_poSequence != nullptr)
        return m_poSequence->SetPrintTicket(poTicket);
    if (m_poDocument != nullptr)
        return m_poDocument->SetPrintTicket(poTicket);
    if (m_poPage != nullptr)
        return m_poPage->SetPrintTicket(poTicket);
    return E_INVALIDARG;
}

HRESULT PrintTicketEditor::TryToSynchAndCommitThisPrintTicketWithMatchFromMap()
{
    IPartPrintTicket* poFound = nullptr;
    const HRESULT hr = m_oManager.GetUpdatedPrintTicketFromMap(m_sTicketUri, &poFound);
    // The test is against S_OK and not FAILED, because S_FALSE is a success code and would let an
    // unset pointer through.
    if (hr != S_OK)
        return hr;
    return SetTicketOnPart(poFound, false);
}

HRESULT PrintTicketEditor::MakeNewTicketPart(const CVString& sUri)
{
    // The name comes from the incoming package: it must name a part of it.
    if (!IsPackagePartName(sUri))
        return E_INVALIDARG;
    void* pvPart = nullptr;
    IPrintWriteStream* poStream = nullptr;
    // The results go into locals first, so a failed call leaves the part and stream held so far
    // untouched.
    const HRESULT hr = m_poWriter->GetNewEmptyPart(std::u16string(sUri.GetString()),
                                                   IID_IPartPrintTicket, &pvPart, &poStream);
    if (FAILED(hr))
        return hr;
    // An earlier part can be here when a previous attempt failed after making its part but before
    // m_poEditable was set.
    if (m_poNewTicket != nullptr)
        m_poNewTicket->Release();
    if (m_poNewTicketStream != nullptr)
        m_poNewTicketStream->Release();
    m_poNewTicket = static_cast<IPartPrintTicket*>(pvPart);
    m_poNewTicketStream = poStream;
    return hr;
}

HRESULT PrintTicketEditor::TryToGetPointerToPrintTicketXmlDocument(
    PrintTicketXmlDocument** ppoDocument)
{
    try
    {
        // These tests come before those of the writer and the out pointer, so a part with nothing
        // to edit answers S_FALSE whatever else is absent. `*ppoDocument` is then left as it was:
        // callers must compare with S_OK, since SUCCEEDED also accepts S_FALSE.
        if (!m_bHasExistingTicket || HasPrintTicketAlreadyBeenUpdatedForThisUri())
            return S_FALSE;
        if (m_poWriter == nullptr)
            return E_PENDING;
        if (ppoDocument == nullptr)
            return E_POINTER;
        // A repeated call before the commit returns the same document with its changes and makes
        // no second part. After a commit the map holds the ticket, and the test above answers
        // first.
        if (m_poEditable)
        {
            *ppoDocument = m_poEditable.get();
            return S_OK;
        }
        HRESULT hr = MakeNewTicketPart(m_sTicketUri);
        if (FAILED(hr))
            return hr;

        IPrintReadStream* poStream = nullptr;
        hr = m_poExistingTicket->GetStream(&poStream);
        if (FAILED(hr))
            return hr;
        std::shared_ptr<PrintSchemaDom> poDom;
        auto* poAdapter = new CPrintReadStreamToIStream(poStream);
        // Both local references are given back before the result is tested, so the early return
        // below has nothing to release.
        poStream->Release();
        hr = PrintTicketManager::SetPTFromStream(poAdapter, &poDom);
        poAdapter->Release();
        if (FAILED(hr))
            return hr;

        // The private keywords namespace is declared on the root before the
        // document learns its prefixes, so that private names can be written.
        PrintSchemaDomNode oRoot = poDom->GetDocumentElement();
        if (oRoot)
        {
            // The match is on the namespace URI, so a ticket that binds it to another prefix keeps
            // that prefix. The "xmlns:" test at position 0 leaves out ordinary attributes that
            // merely have the same value.
            bool bDeclared = false;
            for (const auto& oAttribute : poDom->GetAttributes(oRoot))
                if (oAttribute.second == CVString(PrintSchema::PrivateKeywordsNamespaceUri) &&
                    oAttribute.first.Find(u"xmlns:") == 0)
                    bDeclared = true;
            if (!bDeclared)
            {
                // The constant ends with the colon used in qualified names, which a declaration
                // must not have: "vk:" becomes "vk" and is declared as "xmlns:vk".
                CVString sPrefix(PrintSchema::PrivateKeywordsPrefix);
                sPrefix = sPrefix.Left(sPrefix.GetLength() - 1);
                hr = poDom->SetAttribute(oRoot, CVString(u"xmlns:") + sPrefix, CVString(),
                                         CVString(PrintSchema::PrivateKeywordsNamespaceUri));
                if (FAILED(hr))
                    return hr;
            }
        }
        // Built in a local, so that m_poEditable stays empty if the constructor throws. The
        // document and m_poTicketDom must refer to the same DOM, because CommitChanges takes its
        // text from m_poTicketDom.
        auto poEditable = std::make_unique<PrintTicketXmlDocument>(poDom);
        m_poTicketDom = poDom;
        m_poEditable = std::move(poEditable);
        *ppoDocument = m_poEditable.get();
        return hr;
    }
    catch (const VelkorComException& oError)
    {
        return oError.GetHresult();
    }
}

HRESULT PrintTicketEditor::GetPointerToNewEmptyPrintTicketXmlDocument(
    PrintTicketXmlDocument** ppoDocument)
{
    try
    {
        if (m_bHasExistingTicket)
            return E_FAIL;
        if (m_poWriter == nullptr)
            return E_PENDING;
        if (ppoDocument == nullptr)
            return E_POINTER;
        if (m_poEditable)
        {
            *ppoDocument = m_poEditable.get();
            return S_OK;
        }
        CVString sUri;
        // The name is made up because there is no old ticket to derive it from: document 3 at tick
        // 5000 gives "/METADATA/Doc_3_PT_5000.xml".
        if (m_eScope == kPTJobScope)
            sUri = CVString::Format(u"/METADATA/Job_PT_%u.xml", static_cast<unsigned>(TickCount()));
        else if (m_eScope == kPTDocumentScope)
            sUri =
                CVString::Format(u"/METADATA/Doc_%d_PT_%u.xml", static_cast<int>(m_uDocumentNumber),
                                 static_cast<unsigned>(TickCount()));
        else
            sUri = CVString::Format(u"/METADATA/Page_%d_PT_%u.xml", static_cast<int>(m_uPageNumber),
                                    static_cast<unsigned>(TickCount()));
        HRESULT hr = MakeNewTicketPart(sUri);
        if (FAILED(hr))
            return hr;

        PrintSchemaDom* poDefault = m_oManager.GetPtrToDefaultPrintTicket();
        if (poDefault == nullptr)
            return E_PENDING;
        // Writing the default out and parsing it again gives a separate DOM. Removing the children
        // below would otherwise empty the default ticket that the manager hands to other editors.
        const std::string sXml = poDefault->GetXmlUtf8();
        std::shared_ptr<PrintSchemaDom> poDom =
            PrintSchemaDom::Load(reinterpret_cast<const BYTE*>(sXml.data()), sXml.size());
        if (!poDom)
            return E_FAIL;
        auto poEditable = std::make_unique<PrintTicketXmlDocument>(poDom);
        const PrintSchemaDomNode oRoot = poEditable->GetRootNode();
        // Every child of the root goes; the root and its declarations stay.
        // The loop ends with the children: each pass removes one.
        for (PrintSchemaDomNode oChild = poDom->GetFirstChild(oRoot); oChild;
             oChild = poDom->GetFirstChild(oRoot))
            QD_THROW_IF_FAILED(poDom->RemoveChild(oRoot, oChild));
        m_poTicketDom = poDom;
        m_poEditable = std::move(poEditable);
        *ppoDocument = m_poEditable.get();
        return hr;
    }
    catch (const VelkorComException& oError)
    {
        return oError.GetHresult();
    }
}

HRESULT PrintTicketEditor::CommitChanges()
{
    if (m_poNewTicketStream != nullptr)
    {
        const std::string sXml = m_poTicketDom ? m_poTicketDom->GetXmlUtf8() : std::string();
        for (std::size_t nOffset = 0; nOffset < sXml.size();)
        {
            const std::size_t cb = std::min(kCopyChunk, sXml.size() - nOffset);
            ULONG cbWritten = 0;
            if (FAILED(m_poNewTicketStream->WriteBytes(sXml.data() + nOffset,
                                                       static_cast<ULONG>(cb), &cbWritten)))
                break;
            nOffset += cb;
        }
        // The stream is closed before the ticket is attached. Clearing the pointer keeps the
        // destructor from a second Release and makes a repeated commit skip the writing.
        m_poNewTicketStream->Close();
        m_poNewTicketStream->Release();
        m_poNewTicketStream = nullptr;
    }
    if (m_poNewTicket == nullptr)
        return E_FAIL;
    // The sequence is allowed here because this ticket was made for this very part, unlike one
    // found in the map.
    const HRESULT hr = SetTicketOnPart(m_poNewTicket, true);
    // From here on, an editor whose suffixed URI equals that of this part finds it in the map and
    // attaches it instead of writing another.
    m_oManager.AddUpdatedPrintTicketToMap(m_poNewTicket);
    return hr;
}
