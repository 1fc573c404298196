// Rewriting part print tickets under scope-suffixed names, the page
// resource cache and the resource copier, over in-memory XPS parts.
#include "filterpipeline/filterutilities/printticketeditor.h"

#include "filterpipeline/filterutilities/cfileresourcecache.h"
#include "filterpipeline/filterutilities/cresourcecopier.h"
#include "filterpipeline/filterutilities/ireswriter.h"
#include "filterpipeline/filterutilities/packagepartname_internal.h"
#include "filterpipeline/filterutilities/printschema_testsupport.h"
#include "filterpipeline/filterutilities/printticketmanager.h"
#include "filterpipeline/filterutilities/printticketxmldocument.h"
#include "platform/testing/memoryxpspipeline.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;
using namespace printschematest;

namespace
{

// Serves both as the body of the default ticket and as that of the parts' tickets. The tests look
// for its names in the output to see whether content was kept or removed.
const std::string kOrientation =
    "<psf:Feature name=\"psk:PageOrientation\"><psf:Option name=\"psk:Landscape\"/></psf:Feature>";

/// A manager with a default ticket, the writer, and a ticket part at a URI.
class PrintTicketEditorTest : public testing::Test
{
protected:
    // The default ticket is needed by GetPointerToNewEmptyPrintTicketXmlDocument, which answers
    // E_PENDING without one. ASSERT ends the set-up at a failure, so that the test bodies do not
    // run on a half-made manager.
    void SetUp() override
    {
        auto* poDefault = new MemoryReadStream(Ticket(kOrientation));
        ASSERT_EQ(m_oManager.Initialise(poDefault, u"Office", nullptr), S_OK);
        poDefault->Release();
    }
    // Gives back the fixture's own reference. The editors hold theirs and are destroyed inside the
    // test bodies, before this runs.
    void TearDown() override { m_poWriter->Release(); }

    // The part comes back with the reference of its creation, which each test releases itself.
    MemoryPart* TicketPart(const std::u16string& sUri, const std::string& sBody = kOrientation)
    {
        return new MemoryPart(sUri, IID_IPartPrintTicket, Ticket(sBody, ""));
    }

    PrintTicketManager m_oManager;
    // GoogleTest builds a new fixture for each test, so the list of new parts starts empty and the
    // tests can check exact counts.
    MemoryDocumentConsumer* m_poWriter = new MemoryDocumentConsumer();
};

}  // namespace

// The URIs are computed in the editor's constructor, so building an editor over a part with the
// ticket is enough to check them.
TEST_F(PrintTicketEditorTest, TicketUrisGetTheSuffixOfTheirScope)
{
    // In the row "job over a page ticket" the name holds "_p.", so "_j" is added. "/Job_PT.xml"
    // holds neither "_p." nor "_d." and stays unchanged.
    static const struct
    {
        const char* pszCase;
        EPrintTicketScope eScope;
        const char16_t* pszUri;
        const char16_t* pszExpected;
    } s_aCases[] = {
        {"page", kPTPageScope, u"/Documents/1/Page1_PT.xml", u"/Documents/1/Page1_PT_p.xml"},
        {"page already suffixed", kPTPageScope, u"/Documents/1/Page1_p.xml",
         u"/Documents/1/Page1_p.xml"},
        {"document", kPTDocumentScope, u"/Documents/1/Doc_PT.xml", u"/Documents/1/Doc_PT_d.xml"},
        {"job without a narrower suffix", kPTJobScope, u"/Job_PT.xml", u"/Job_PT.xml"},
        {"job over a page ticket", kPTJobScope, u"/Page1_p.xml", u"/Page1_p_j.xml"},
        {"no extension", kPTPageScope, u"/Metadata/ticket", u"/Metadata/ticket_p"},
    };
    for (const auto& oCase : s_aCases)
    {
        // Adds the name of the row to a failure message, since all rows share the same checks.
        SCOPED_TRACE(oCase.pszCase);
        MemoryPart* poTicket = TicketPart(oCase.pszUri);
        CVString sUri;
        if (oCase.eScope == kPTPageScope)
        {
            auto* poPage = new MemoryFixedPage(poTicket);
            PrintTicketEditor oEditor(m_poWriter, poPage, 1, m_oManager);
            EXPECT_TRUE(oEditor.DoesPartHaveExistingPrintTicket());
            EXPECT_EQ(oEditor.GetTicketUri(), CVString(oCase.pszExpected));
            // The editor is still alive here and holds its own reference, so the page lasts until
            // the editor's destructor has run.
            poPage->Release();
        }
        else if (oCase.eScope == kPTDocumentScope)
        {
            auto* poDocument = new MemoryFixedDocument(poTicket);
            PrintTicketEditor oEditor(m_poWriter, poDocument, 1, m_oManager);
            EXPECT_EQ(oEditor.GetTicketUri(), CVString(oCase.pszExpected));
            poDocument->Release();
        }
        else
        {
            auto* poSequence = new MemoryFixedDocumentSequence(poTicket);
            PrintTicketEditor oEditor(m_poWriter, poSequence, m_oManager);
            EXPECT_EQ(oEditor.GetTicketUri(), CVString(oCase.pszExpected));
            // The unique form puts the numbers before the extension.
            ASSERT_EQ(oEditor.GetUriWithScopeSuffixAdded(poTicket, sUri, true), S_OK);
            // The tick count is not known in advance, so only the frame is checked: the extension
            // is still last and the name has grown, as from "/Job_PT.xml" to "/Job_PT_5000.xml".
            EXPECT_EQ(sUri.Right(4), CVString(u".xml"));
            EXPECT_GT(sUri.GetLength(), CVString(oCase.pszExpected).GetLength());
            poSequence->Release();
        }
        poTicket->Release();
    }
}

// Follows the whole path of a shared ticket: the first editor rewrites and records it, the second
// finds it by its URI and only attaches it.
TEST_F(PrintTicketEditorTest, TwoPagesSharingATicketWriteItOnce)
{
    MemoryPart* poShared = TicketPart(u"/Documents/1/Page1_PT.xml");
    auto* poPage1 = new MemoryFixedPage(poShared);
    auto* poPage2 = new MemoryFixedPage(poShared);
    {
        // The block destroys the first editor before the second is made, so the second page can
        // learn of the rewritten ticket only through the manager.
        PrintTicketEditor oEditor(m_poWriter, poPage1, 1, m_oManager);
        ASSERT_FALSE(oEditor.HasPrintTicketAlreadyBeenUpdatedForThisUri());
        PrintTicketXmlDocument* poDocument = nullptr;
        ASSERT_EQ(oEditor.TryToGetPointerToPrintTicketXmlDocument(&poDocument), S_OK);
        ASSERT_NE(poDocument, nullptr);
        // The private namespace is declared for the filter's changes.
        EXPECT_EQ(poDocument->GetUserKeywordsNsPrefix(), CVString(u"vk:"));
        // Adds something that the original ticket lacks, so that the written part can be told from
        // a plain copy.
        poDocument->AppendIntegerParameterInit(poDocument->GetKeywordsNsPrefix(),
                                               u"PageMediaSizeMediaSizeWidth", 210000);
        EXPECT_EQ(oEditor.CommitChanges(), S_OK);
    }
    // ASSERT and not EXPECT, because front() on an empty list is undefined.
    ASSERT_EQ(m_poWriter->GetNewParts().size(), 1u);
    MemoryPart* poNew = m_poWriter->GetNewParts().front();
    std::u16string sNewUri;
    poNew->GetUri(&sNewUri);
    EXPECT_EQ(sNewUri, u"/Documents/1/Page1_PT_p.xml");
    EXPECT_TRUE(poNew->GetWriteStream()->IsClosed());
    // What was written parses as the edited ticket.
    auto poWritten = Load(poNew->GetBytes());
    ASSERT_NE(poWritten, nullptr);
    // Three sources are checked: the feature from the original ticket, the parameter added through
    // the editable document, and the namespace declared on the root by the editor.
    EXPECT_NE(poWritten->GetXml().Find(u"psk:Landscape"), -1);
    EXPECT_NE(poWritten->GetXml().Find(u"psk:PageMediaSizeMediaSizeWidth"), -1);
    EXPECT_NE(poWritten->GetXml().Find(u"xmlns:vk="), -1);
    // Compared by pointer: the page must carry the very part the writer made, not one with equal
    // content. The cast brings both sides to the interface type.
    EXPECT_EQ(poPage1->GetTicket(), static_cast<IPartPrintTicket*>(poNew));

    {
        // The page number 2 plays no role in the look-up, as the key is the plain suffixed URI:
        // both editors arrive at "/Documents/1/Page1_PT_p.xml".
        PrintTicketEditor oEditor(m_poWriter, poPage2, 2, m_oManager);
        ASSERT_TRUE(oEditor.HasPrintTicketAlreadyBeenUpdatedForThisUri());
        PrintTicketXmlDocument* poDocument = nullptr;
        // S_FALSE is returned before a part is made, which is why the count of new parts is still
        // 1 after the block.
        EXPECT_EQ(oEditor.TryToGetPointerToPrintTicketXmlDocument(&poDocument), S_FALSE);
        EXPECT_EQ(oEditor.TryToSynchAndCommitThisPrintTicketWithMatchFromMap(), S_OK);
    }
    EXPECT_EQ(m_poWriter->GetNewParts().size(), 1u);
    EXPECT_EQ(poPage2->GetTicket(), static_cast<IPartPrintTicket*>(poNew));
    poPage1->Release();
    poPage2->Release();
    poShared->Release();
}

// Uses a document editor, so the generated name carries the document number, 3, given to the
// constructor.
TEST_F(PrintTicketEditorTest, APartWithoutATicketGetsAnEmptyCopyOfTheDefault)
{
    auto* poDocument = new MemoryFixedDocument();
    PrintTicketEditor oEditor(m_poWriter, poDocument, 3, m_oManager);
    EXPECT_FALSE(oEditor.DoesPartHaveExistingPrintTicket());
    EXPECT_FALSE(oEditor.HasPrintTicketAlreadyBeenUpdatedForThisUri());
    PrintTicketXmlDocument* poEditable = nullptr;
    // S_FALSE is how a caller learns that it has to ask for the new empty document instead.
    EXPECT_EQ(oEditor.TryToGetPointerToPrintTicketXmlDocument(&poEditable), S_FALSE);
    ASSERT_EQ(oEditor.GetPointerToNewEmptyPrintTicketXmlDocument(&poEditable), S_OK);
    // The root stays with its declarations; the default's feature is gone.
    CVString sXml;
    poEditable->get_xml(&sXml);
    // Find returns -1 when the text is absent. Together the two checks show that the children were
    // removed but not the root that declares the prefixes.
    EXPECT_EQ(sXml.Find(u"PageOrientation"), -1);
    EXPECT_NE(sXml.Find(u"xmlns:psk="), -1);
    ASSERT_EQ(m_poWriter->GetNewParts().size(), 1u);
    std::u16string sUri;
    m_poWriter->GetNewParts().front()->GetUri(&sUri);
    // rfind with start position 0 can match only at the very beginning, so this is a test for the
    // prefix. The tick count after it differs from run to run.
    EXPECT_EQ(sUri.rfind(u"/METADATA/Doc_3_PT_", 0), 0u);
    // Asked again: the same document, no second part.
    PrintTicketXmlDocument* poAgain = nullptr;
    ASSERT_EQ(oEditor.GetPointerToNewEmptyPrintTicketXmlDocument(&poAgain), S_OK);
    EXPECT_EQ(poAgain, poEditable);
    EXPECT_EQ(m_poWriter->GetNewParts().size(), 1u);
    EXPECT_EQ(oEditor.CommitChanges(), S_OK);
    // The document had no ticket at all, so this one can only come from the commit.
    EXPECT_EQ(poDocument->GetTicket(),
              static_cast<IPartPrintTicket*>(m_poWriter->GetNewParts().front()));
    poDocument->Release();
}

TEST_F(PrintTicketEditorTest, FailuresOfTheEditor)
{
    MemoryPart* poTicket = TicketPart(u"/Documents/1/Page1_PT.xml");
    auto* poPage = new MemoryFixedPage(poTicket);
    PrintTicketXmlDocument* poEditable = nullptr;
    {
        PrintTicketEditor oEditor(m_poWriter, poPage, 1, m_oManager);
        // The editor refuses an empty ticket for a part that already has one, so the existing
        // settings cannot be dropped by calling the wrong method.
        EXPECT_EQ(oEditor.GetPointerToNewEmptyPrintTicketXmlDocument(&poEditable), E_FAIL);
        // The null pointer is noticed before MakeNewTicketPart is called, so the commit below
        // still finds no new part.
        EXPECT_EQ(oEditor.TryToGetPointerToPrintTicketXmlDocument(nullptr), E_POINTER);
        // Nothing made yet: nothing to commit, nothing in the map.
        EXPECT_EQ(oEditor.CommitChanges(), E_FAIL);
        EXPECT_EQ(oEditor.TryToSynchAndCommitThisPrintTicketWithMatchFromMap(), S_FALSE);
    }
    {
        // The constructor accepts a null writer, and E_PENDING appears only when a part has to be
        // made. The map must still be empty here, or S_FALSE would come first.
        PrintTicketEditor oEditor(nullptr, poPage, 1, m_oManager);
        EXPECT_EQ(oEditor.TryToGetPointerToPrintTicketXmlDocument(&poEditable), E_PENDING);
    }
    {
        // A sequence's ticket cannot be taken from the map.
        auto* poSequence = new MemoryFixedDocumentSequence(poTicket);
        // In job scope this URI gets no suffix, so the editor's key equals the URI of the ticket
        // added below. The look-up therefore succeeds, and E_INVALIDARG comes from the attaching
        // step.
        PrintTicketEditor oEditor(m_poWriter, poSequence, m_oManager);
        auto* poRewritten = TicketPart(u"/Documents/1/Page1_PT.xml");
        m_oManager.AddUpdatedPrintTicketToMap(poRewritten);
        poRewritten->Release();
        EXPECT_EQ(oEditor.TryToSynchAndCommitThisPrintTicketWithMatchFromMap(), E_INVALIDARG);
        poSequence->Release();
    }
    poPage->Release();
    poTicket->Release();
}

// The suffix is added before the name is checked, so "/a//b.xml" is tested as "/a//b_p.xml". The
// suffix does not hide what is wrong with it, here an empty segment.
TEST_F(PrintTicketEditorTest, ATicketNameOutsideThePackageIsRefused)
{
    static const char16_t* s_apszUris[] = {u"../../etc/ticket.xml", u"/Documents/../../x.xml",
                                           u"C:\\temp\\ticket.xml", u"/a//b.xml"};
    for (const char16_t* pszUri : s_apszUris)
    {
        SCOPED_TRACE(CVString(pszUri).ToUtf8());
        MemoryPart* poTicket = TicketPart(pszUri);
        auto* poPage = new MemoryFixedPage(poTicket);
        PrintTicketEditor oEditor(m_poWriter, poPage, 1, m_oManager);
        PrintTicketXmlDocument* poEditable = nullptr;
        EXPECT_EQ(oEditor.TryToGetPointerToPrintTicketXmlDocument(&poEditable), E_INVALIDARG);
        poPage->Release();
        poTicket->Release();
    }
    // The name is checked before the writer is called, so a refused name leaves no part behind.
    EXPECT_TRUE(m_poWriter->GetNewParts().empty());
}

namespace
{

/// Writes a fixed text as a font resource and counts its writes.
class FontWriter final : public IResWriter
{
public:
    FontWriter(const char16_t* pszKey, const char16_t* pszUri) : m_sKey(pszKey), m_sUri(pszUri) {}
    HRESULT WriteResourceData(IPartBase* poNewPart, IPrintWriteStream* poStream) override
    {
        // The count shows whether the cache had the data written or reused a part it already had.
        ++m_iWrites;
        m_poLastPart = poNewPart;
        ULONG cb = 0;
        // The 10 is the length of "font bytes" without its terminating NUL.
        return poStream->WriteBytes("font bytes", 10, &cb);
    }
    HRESULT GetResourceKey(CVString* psKey) override
    {
        *psKey = m_sKey;
        return S_OK;
    }
    HRESULT GetResourceUri(CVString* psUri) override
    {
        *psUri = m_sUri;
        return S_OK;
    }
    // The writer names the interface of the part to create; the test checks that the new part was
    // made with it.
    const GUID& GetResourcePartIid() override { return IID_IPartFont; }

    int m_iWrites = 0;
    IPartBase* m_poLastPart = nullptr;

private:
    CVString m_sKey;
    CVString m_sUri;
};

}  // namespace

// The key is what makes two writes the same resource: the writer's count, the new parts and the
// lists of both pages show that the second call reuses the first part.
TEST(CFileResourceCacheTest, AResourceIsWrittenOnceAndAttachedToEveryPage)
{
    auto* poWriter = new MemoryDocumentConsumer();
    auto* poPage1 = new MemoryFixedPage();
    auto* poPage2 = new MemoryFixedPage();
    CFileResourceCache oCache;
    FontWriter oFont(u"Arial", u"/Resources/Fonts/arial.odttf");
    ASSERT_EQ(oCache.WriteResource(poWriter, poPage1, &oFont), S_OK);
    ASSERT_EQ(oCache.WriteResource(poWriter, poPage2, &oFont), S_OK);
    EXPECT_EQ(oFont.m_iWrites, 1);
    ASSERT_EQ(poWriter->GetNewParts().size(), 1u);
    EXPECT_EQ(poWriter->GetNewParts().front()->GetPartIid(), IID_IPartFont);
    EXPECT_EQ(poWriter->GetNewParts().front()->GetBytes(), "font bytes");
    ASSERT_EQ(poPage2->GetPageParts().size(), 1u);
    // The lists hold pointers, so equality means that both pages share one part rather than two
    // with equal bytes.
    EXPECT_EQ(poPage1->GetPageParts(), poPage2->GetPageParts());

    CVString sUri;
    EXPECT_EQ(oCache.GetURI(u"Arial", &sUri), S_OK);
    EXPECT_EQ(sUri, CVString(u"/Resources/Fonts/arial.odttf"));
    EXPECT_EQ(oCache.GetURI(u"arial", &sUri), E_FAIL);  // keys keep their case
    // The variable held the URI of the earlier successful look-up, so this shows that a failed one
    // clears it.
    EXPECT_TRUE(sUri.IsEmpty());
    EXPECT_EQ(oCache.GetURI(CVString(), &sUri), E_INVALIDARG);
    EXPECT_EQ(oCache.GetURI(u"Arial", nullptr), E_POINTER);

    // A look-up of an unknown key leaves nothing behind: the next write of
    // that key still writes.
    FontWriter oOther(u"Courier", u"/Resources/Fonts/cour.odttf");
    EXPECT_EQ(oCache.GetURI(u"Courier", &sUri), E_FAIL);
    ASSERT_EQ(oCache.WriteResource(poWriter, poPage1, &oOther), S_OK);
    EXPECT_EQ(oOther.m_iWrites, 1);
    EXPECT_EQ(poPage1->GetPageParts().size(), 2u);

    // A copy holds the entries on its own.
    CFileResourceCache oCopy(oCache);
    // The copy was taken after "Courier" had been written, so it knows the key, and the writer's
    // count stays at 1.
    ASSERT_EQ(oCopy.WriteResource(poWriter, poPage2, &oOther), S_OK);
    EXPECT_EQ(oOther.m_iWrites, 1);

    EXPECT_EQ(oCache.WriteResource(nullptr, poPage1, &oFont), E_POINTER);
    // The ".." segments climb above the package root. The count of 0 shows that the refusal comes
    // before the writer is asked for data.
    FontWriter oOutside(u"Evil", u"/Resources/../../evil.odttf");
    EXPECT_EQ(oCache.WriteResource(poWriter, poPage1, &oOutside), E_INVALIDARG);
    EXPECT_EQ(oOutside.m_iWrites, 0);
    poPage1->Release();
    poPage2->Release();
    poWriter->Release();
}

TEST(CResourceCopierTest, CopiesEveryResourceInOrder)
{
    auto* poSource = new MemoryFixedPage();
    auto* poTarget = new MemoryFixedPage();
    auto* poEmpty = new MemoryFixedPage();
    auto* poFont = new MemoryPart(u"/f.odttf", IID_IPartFont);
    auto* poImage = new MemoryPart(u"/i.png", IID_IPartImage);
    // The font is set before the image, so comparing the two lists below also checks the order.
    poSource->SetPagePart(poFont);
    poSource->SetPagePart(poImage);
    CResourceCopier oCopier;
    EXPECT_EQ(oCopier.CopyPageResources(poSource, poTarget), S_OK);
    EXPECT_EQ(poTarget->GetPageParts(), poSource->GetPageParts());
    EXPECT_EQ(oCopier.CopyPageResources(poEmpty, poTarget), S_OK);
    // Both calls come from the first copy; copying the empty page succeeded and added none.
    EXPECT_EQ(poTarget->GetSetPagePartCount(), 2);
    EXPECT_EQ(oCopier.CopyPageResources(nullptr, poTarget), E_POINTER);
    EXPECT_EQ(oCopier.CopyPageResources(poSource, nullptr), E_POINTER);
    poFont->Release();
    poImage->Release();
    poSource->Release();
    poTarget->Release();
    poEmpty->Release();
}

// A name must start with a slash and consist of non-empty segments, without backslash or NUL. Only
// whole segments of "." or ".." are refused, so "/a..b/.c" passes.
TEST(PackagePartNameTest, OnlyAbsoluteNamesInsideThePackage)
{
    static const struct
    {
        // A string object and not a pointer, because one row holds a NUL. That row gives its
        // length, 11, as a constructor taking only the pointer would stop after "/Docu".
        std::u16string sName;
        bool bPart;
    } s_aCases[] = {
        {u"/Documents/1/Pages/1.fpage", true},
        {u"/METADATA/Job_PT_12.xml", true},
        {u"/a..b/.c", true},
        {u"", false},
        {u"/", false},
        {u"Documents/1.fpage", false},
        {u"/Documents/", false},
        {u"/Documents//1.fpage", false},
        {u"/Documents/./1.fpage", false},
        {u"/Documents/../../1.fpage", false},
        {u"/..", false},
        {u"/Documents\\1.fpage", false},
        {std::u16string(u"/Docu\0ments", 11), false},
    };
    for (const auto& oCase : s_aCases)
    {
        // The trace is built from the pointer and ends at a NUL, so the row with the NUL inside is
        // reported as "/Docu".
        SCOPED_TRACE(CVString(oCase.sName.c_str()).ToUtf8());
        // From the view, so that a NUL inside stays part of the name.
        EXPECT_EQ(IsPackagePartName(CVString(std::u16string_view(oCase.sName))), oCase.bPart);
    }
}
