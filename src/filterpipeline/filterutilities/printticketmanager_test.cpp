// The tickets of an XPS job per scope, the merge through the provider, the
// map of rewritten part tickets and the print-time DEVMODE conversion.
#include "filterpipeline/filterutilities/printticketmanager.h"

#include "filterpipeline/filterutilities/cprintreadstreamtoistream.h"
#include "filterpipeline/filterutilities/iprintticketprovider.h"
#include "filterpipeline/filterutilities/printschema_testsupport.h"
#include "platform/printsystem/printsystem.h"
#include "platform/testing/memoryxpspipeline.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace platform;
using namespace printschematest;

namespace
{

std::string Orientation(const std::string& sOption)
{
    return Ticket("<psf:Feature name=\"psk:PageOrientation\"><psf:Option name=\"psk:" + sOption +
                  "\"/></psf:Feature>");
}

// A failed GetTicket is recorded by the EXPECT; the Portrait returned then is a mere fallback.
// ASSERT_EQ cannot be used here, as it needs a function that returns void.
PrintSchema::PageOrientation::EOrientationOption OrientationOf(PrintTicketManager& oManager,
                                                               EPrintTicketScope eScope)
{
    XpsFilterPrintTicket* poTicket = nullptr;
    EXPECT_EQ(oManager.GetTicket(eScope, &poTicket), S_OK);
    return poTicket != nullptr ? poTicket->GetOrientation()
                               : PrintSchema::PageOrientation::Portrait;
}

}  // namespace

TEST(PrintTicketManagerTest, PartsWithoutTicketsGetCopiesOfTheDefault)
{
    PrintTicketManager oManager;
    MemoryReadStream oDefault(Orientation("Landscape"));
    ASSERT_EQ(oManager.Initialise(&oDefault, u"Printer", INVALID_HANDLE_VALUE), S_OK);
    // No part is initialised in this test: GetTicket itself fills the empty slots. Going from job
    // to page, each round adds one more copy.
    for (const EPrintTicketScope eScope : {kPTJobScope, kPTDocumentScope, kPTPageScope})
    {
        SCOPED_TRACE(eScope);
        XpsFilterPrintTicket* poTicket = nullptr;
        ASSERT_EQ(oManager.GetTicket(eScope, &poTicket), S_OK);
        EXPECT_EQ(poTicket->GetOrientation(), PrintSchema::PageOrientation::Landscape);
        // Each slot is a copy of its own, not the default document.
        auto* poJob = poTicket->GetCopyOfOriginalPrintTicketXmlDocumentPtr(
            XpsFilterPrintTicketBase::kFilterPtJob);
        // Stops the test before the pointer is used in the next check.
        ASSERT_NE(poJob, nullptr);
        EXPECT_NE(poJob->GetDomDocPtr(), oManager.GetPtrToDefaultPrintTicket());
    }
    EXPECT_EQ(oManager.GetPrinterName(), CVString(u"Printer"));
}

TEST(PrintTicketManagerTest, APageWithoutATicketFollowsTheDocumentNotThePreviousPage)
{
    PrintTicketManager oManager;
    MemoryReadStream oDefault(Orientation("Landscape"));
    ASSERT_EQ(oManager.Initialise(&oDefault, u"Printer", INVALID_HANDLE_VALUE), S_OK);
    auto* poTicket =
        new MemoryPart(u"/page1.ticket", IID_IPartPrintTicket, Orientation("ReversePortrait"));
    auto* poFirst = new MemoryFixedPage(poTicket);
    auto* poSecond = new MemoryFixedPage();
    // The page's ticket goes into the page slot while the job and document slots are still empty;
    // GetTicket fills those two from the default and keeps the page's.
    ASSERT_EQ(oManager.InitializeWithPrintTicket(poFirst), S_OK);
    EXPECT_EQ(OrientationOf(oManager, kPTPageScope), PrintSchema::PageOrientation::ReversePortrait);
    // The page slot is freed and copied again from the document, which holds the default's
    // Landscape. A slot kept from the first page would give ReversePortrait.
    ASSERT_EQ(oManager.InitializeWithPrintTicket(poSecond), S_OK);
    EXPECT_EQ(OrientationOf(oManager, kPTPageScope), PrintSchema::PageOrientation::Landscape);
    // Setting the document frees the page slot as well, so the page shows Portrait without being
    // initialised again.
    ASSERT_EQ(oManager.InitializeWithPrintTicket(kPTDocumentScope, Load(Orientation("Portrait"))),
              S_OK);
    EXPECT_EQ(OrientationOf(oManager, kPTPageScope), PrintSchema::PageOrientation::Portrait);
    poSecond->Release();
    poFirst->Release();
    poTicket->Release();
}

TEST(PrintTicketManagerTest, FailuresBeforeAndDuringInitialisation)
{
    PrintTicketManager oManager;
    XpsFilterPrintTicket* poTicket = nullptr;
    // There is no default ticket yet, which is E_PENDING inside; it comes out as E_FAIL because
    // poTicket is null.
    EXPECT_EQ(oManager.GetTicket(kPTJobScope, &poTicket), E_FAIL);
    EXPECT_EQ(oManager.GetTicket(kPTJobScope, nullptr), E_POINTER);
    MemoryReadStream oNotXml("this is no ticket");
    // These calls pin the order of the checks: the stream first, then the printer name, then the
    // text, which is bad in both later calls but matters in the last one alone.
    EXPECT_EQ(oManager.Initialise(nullptr, u"Printer", nullptr), E_POINTER);
    EXPECT_EQ(oManager.Initialise(&oNotXml, CVString(), nullptr), E_INVALIDARG);
    EXPECT_EQ(oManager.Initialise(&oNotXml, u"Printer", nullptr), E_FAIL);
    // Starts with a valid document, so that the null found below shows that a failed parse clears
    // the result.
    std::shared_ptr<PrintSchemaDom> poDom = Load("<a/>");
    auto* poNotXml = new CPrintReadStreamToIStream(&oNotXml);
    EXPECT_EQ(PrintTicketManager::SetPTFromStream(poNotXml, &poDom), E_FAIL);
    poNotXml->Release();
    EXPECT_EQ(poDom, nullptr);
    // The cast picks the page overload; a bare nullptr would fit several of them.
    EXPECT_EQ(oManager.InitializeWithPrintTicket(static_cast<IFixedPage*>(nullptr)), E_POINTER);

    // XML that is no print ticket is refused when a ticket is asked for, as a
    // result, not an exception.
    MemoryReadStream oOtherXml("<Settings/>");
    // Well-formed XML is enough for Initialise, because the root is not looked at until GetTicket
    // binds the ticket.
    ASSERT_EQ(oManager.Initialise(&oOtherXml, u"Printer", nullptr), S_OK);
    EXPECT_EQ(oManager.GetTicket(kPTJobScope, &poTicket), E_FAIL);
    EXPECT_EQ(poTicket, nullptr);
}

TEST(PrintTicketManagerTest, UpdatedTicketsByExactUri)
{
    PrintTicketManager oManager;
    // Two parts with the same URI, to show which one the map keeps.
    auto* poFirst = new MemoryPart(u"/Documents/1/Page1.xml", IID_IPartPrintTicket, Ticket(""));
    auto* poSecond = new MemoryPart(u"/Documents/1/Page1.xml", IID_IPartPrintTicket, Ticket(""));
    EXPECT_EQ(oManager.AddUpdatedPrintTicketToMap(poFirst), S_OK);
    // S_OK although nothing is stored: the result reports the URI query, not the insertion.
    EXPECT_EQ(oManager.AddUpdatedPrintTicketToMap(poSecond), S_OK);
    IPartPrintTicket* poFound = nullptr;
    EXPECT_EQ(oManager.GetUpdatedPrintTicketFromMap(u"/Documents/1/Page1.xml", &poFound), S_OK);
    EXPECT_EQ(poFound, poFirst);
    // Differs in case only and is not found. The pointer still holds poFirst from the call before,
    // so the null below shows that a miss overwrites it.
    EXPECT_EQ(oManager.GetUpdatedPrintTicketFromMap(u"/documents/1/page1.xml", &poFound), S_FALSE);
    EXPECT_EQ(poFound, nullptr);
    EXPECT_EQ(oManager.AddUpdatedPrintTicketToMap(nullptr), E_POINTER);
    // The map holds a reference of its own until the manager goes.
    EXPECT_EQ(poFirst->Release(), 1u);
    // Zero at once, since the map took no reference to the duplicate.
    EXPECT_EQ(poSecond->Release(), 0u);
}

namespace
{

// A provider whose merge keeps the delta when it names an orientation, else
// the base; it records the calls.
class FakeProvider final : public IPrintTicketProvider
{
public:
    // Any non-null handle would do: the manager reads null as "no provider open" and would then
    // neither merge nor close.
    HRESULT OpenProvider(const CVString& sPrinter, DWORD dwVersion, HANDLE* phProvider) override
    {
        m_sPrinter = sPrinter;
        m_dwVersion = dwVersion;
        *phProvider = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(42));
        return S_OK;
    }
    HRESULT MergeAndValidate(HANDLE, const std::string& sBase, const std::string& sDelta,
                             EPrintTicketScope, std::string& sResult, CVString&) override
    {
        ++m_iMerges;
        // A plain text search stands in for a merge: an empty ticket as delta gives the base back,
        // one with an orientation replaces the base entirely.
        sResult = sDelta.find("PageOrientation") != std::string::npos ? sDelta : sBase;
        return S_OK;
    }
    HRESULT CloseProvider(HANDLE) override
    {
        // Counts the closes that reach the provider, so a missing or a double one shows.
        ++m_iCloses;
        return S_OK;
    }
    CVString m_sPrinter;
    DWORD m_dwVersion = 0;
    int m_iMerges = 0;
    int m_iCloses = 0;
};

}  // namespace

TEST(PrintTicketManagerTest, MergeModeKeepsEffectiveTickets)
{
    // Declared outside the inner block because the manager's destructor still calls the provider.
    FakeProvider oProvider;
    IPrintTicketProvider::Set(&oProvider);
    {
        PrintTicketManager oManager;
        // Must be set before Initialise, which opens the provider only in this mode.
        oManager.m_bUsePrintTicketProvider = true;
        MemoryReadStream oDefault(Orientation("Landscape"));
        ASSERT_EQ(oManager.Initialise(&oDefault, u"Queue", INVALID_HANDLE_VALUE), S_OK);
        EXPECT_EQ(oProvider.m_sPrinter, CVString(u"Queue"));
        EXPECT_EQ(oProvider.m_dwVersion, 1u);
        // One merge, not two: the job's effective ticket is a copy of the default, and the
        // document's is first copied and then merged. The delta names no orientation, so the
        // document stays Landscape.
        ASSERT_EQ(oManager.InitializeWithPrintTicket(kPTDocumentScope, Load(Ticket(""))), S_OK);
        EXPECT_EQ(oProvider.m_iMerges, 1);
        // Merged over the document's Landscape; the delta names an orientation and wins, which
        // gives Portrait.
        ASSERT_EQ(oManager.InitializeWithPrintTicket(kPTPageScope, Load(Orientation("Portrait"))),
                  S_OK);
        XpsFilterPrintTicket* poTicket = nullptr;
        ASSERT_EQ(oManager.GetTicket(kPTPageScope, &poTicket), S_OK);
        EXPECT_EQ(poTicket->GetOrientation(), PrintSchema::PageOrientation::Portrait);
    }
    // Read after the block, when the manager is gone. Initialise also calls CloseProvider, but
    // with no handle open that does not reach the provider.
    EXPECT_EQ(oProvider.m_iCloses, 1);
    // The provider is set for the whole process and points to a local object, so it must be taken
    // out before the test ends.
    IPrintTicketProvider::Set(nullptr);

    // Without one installed, the print system's services answer: a queue it
    // does not know cannot be opened.
    PrintTicketManager oWithoutApi;
    oWithoutApi.m_bUsePrintTicketProvider = true;
    MemoryReadStream oDefault(Orientation("Landscape"));
    // The failed open returns before the ticket is read and leaves no handle for the destructor to
    // close.
    EXPECT_EQ(oWithoutApi.Initialise(&oDefault, u"Queue", nullptr),
              HRESULT_FROM_WIN32(static_cast<LSTATUS>(platform::ERROR_INVALID_PRINTER_NAME)));
}

TEST(PrintTicketManagerTest, DevmodeFromATicketText)
{
    // Filled with three bytes beforehand, so that an empty buffer afterwards proves that the call
    // cleared it.
    ByteBuffer oDevmode(3, 1);
    static const struct
    {
        const char* pszCase;
        const char16_t* pszText;
        HRESULT hr;
    } s_aCases[] = {
        {"not XML", u"no ticket", S_FALSE},
        {"another root", u"<a/>", S_FALSE},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        EXPECT_EQ(PrintTicketManager::GetDevmodeFromPrintTicketString(oCase.pszText, oDevmode),
                  oCase.hr);
        EXPECT_TRUE(oDevmode.empty());
    }
    oDevmode.assign(3, 1);
    // Picks the pointer overload, which refuses null but clears the buffer first.
    EXPECT_EQ(PrintTicketManager::GetDevmodeFromPrintTicketString(nullptr, oDevmode), E_POINTER);
    EXPECT_TRUE(oDevmode.empty());
    // A proper ticket without a snapshot is no error, just S_FALSE.
    EXPECT_EQ(PrintTicketManager::GetDevmodeFromPrintTicketString(
                  CVString::FromUtf8(Ticket("<psf:Feature name=\"psk:A\"/>")), oDevmode),
              S_FALSE);
    // A snapshot without a valid private block.
    EXPECT_EQ(PrintTicketManager::GetDevmodeFromPrintTicketString(
                  CVString::FromUtf8(Ticket("<psf:ParameterInit name=\"vk:PageDevmodeSnapshot\">"
                                            "<psf:Value>AAAAAAAA</psf:Value></psf:ParameterInit>",
                                            "vk")),
                  oDevmode),
              E_FAIL);
    EXPECT_TRUE(oDevmode.empty());

    // A valid snapshot, as the driver writes it, comes back whole.
    ByteBuffer oWritten(220 + 5980, 0);
    DEVMODEW oPublic{};
    oPublic.dmSize = 220;
    oPublic.dmDriverExtra = 5980;
    std::memcpy(oWritten.data(), &oPublic, sizeof oPublic);
    // The offset counts from the start of the driver data: 220 + 24 = 244, where the block header
    // is copied below. The offset itself lies 8 bytes into that data, at 228.
    const std::uint16_t wOffset = 24;
    std::memcpy(oWritten.data() + 228, &wOffset, 2);
    // The first value is what remains of the driver data from the block on: 5,980 - 24 = 5,956. It
    // must change together with the offset or dmDriverExtra.
    const std::uint32_t auiHeader[4] = {5956, 0x564C4E31, 1, 5900};
    std::memcpy(oWritten.data() + 244, auiHeader, sizeof auiHeader);
    PrintTicketXmlDocument oTicket(Load(Ticket("")));
    ASSERT_EQ(oTicket.AddOrReplacePageDevmodeSnapshotInPrintTicket(
                  reinterpret_cast<const DEVMODEW*>(oWritten.data())),
              S_OK);
    CVString sText;
    oTicket.get_xml(&sText);
    EXPECT_EQ(PrintTicketManager::GetDevmodeFromPrintTicketString(sText, oDevmode), S_OK);
    // Compares all 6,200 bytes, the zeros between the fields included.
    EXPECT_EQ(oDevmode, oWritten);

    // The same snapshot whose dmDriverExtra claims 4,000 bytes more than it
    // carries, the block still whole in its bytes.
    ByteBuffer oClaimsMore = oWritten;
    // The header now promises 220 + 9,980 = 10,200 bytes, while the snapshot still carries 6,200.
    reinterpret_cast<DEVMODEW*>(oClaimsMore.data())->dmDriverExtra += 4000;
    // The snapshot is encoded by hand here, because AddOrReplacePageDevmodeSnapshotInPrintTicket
    // takes a pointer without a length and this header overstates its size.
    EXPECT_EQ(
        PrintTicketManager::GetDevmodeFromPrintTicketString(
            CVString::FromUtf8(Ticket("<psf:ParameterInit name=\"vk:PageDevmodeSnapshot\">"
                                      "<psf:Value>" +
                                          CVString::Base64EncodeBinaryData(oClaimsMore).ToUtf8() +
                                          "</psf:Value></psf:ParameterInit>",
                                      "vk")),
            oDevmode),
        E_FAIL);
    EXPECT_TRUE(oDevmode.empty());
}

TEST(PrintTicketManagerTest, DevmodeFromTheBytesOfATicketInTheirOwnEncoding)
{
    // A DEVMODE as the driver writes it, in a ticket's snapshot.
    ByteBuffer oWritten(220 + 5980, 0);
    DEVMODEW oPublic{};
    oPublic.dmSize = 220;
    oPublic.dmDriverExtra = 5980;
    std::memcpy(oWritten.data(), &oPublic, sizeof oPublic);
    const std::uint16_t wOffset = 24;
    std::memcpy(oWritten.data() + 228, &wOffset, 2);
    const std::uint32_t auiHeader[4] = {5956, 0x564C4E31, 1, 5900};
    std::memcpy(oWritten.data() + 244, auiHeader, sizeof auiHeader);
    // The accented letter makes the encodings differ in their bytes; with plain ASCII text, UTF-8
    // and Latin-1 would be the same.
    PrintTicketXmlDocument oTicket(Load(Ticket("<!-- caf\xc3\xa9 -->")));
    ASSERT_EQ(oTicket.AddOrReplacePageDevmodeSnapshotInPrintTicket(
                  reinterpret_cast<const DEVMODEW*>(oWritten.data())),
              S_OK);
    const std::string sUtf8 = oTicket.GetDomDocPtr()->GetXmlUtf8();
    const std::string sDeclared = "encoding=\"UTF-8\"";
    // The lambda below replaces this text; if it were not found, std::string::replace would throw.
    ASSERT_NE(sUtf8.find(sDeclared), std::string::npos);

    // The same text as UTF-16 with its byte-order mark, and as Latin-1: the
    // bytes of the comment differ, the DEVMODE does not.
    auto with = [&](const char* pszEncoding)
    {
        // Changes the declared name only; the bytes are still UTF-8 and are converted separately
        // below.
        std::string s = sUtf8;
        s.replace(s.find(sDeclared), sDeclared.size(),
                  std::string("encoding=\"") + pszEncoding + "\"");
        return s;
    };
    // The mark for little-endian order, so the loop writes the low byte first: U+00E9 becomes E9
    // 00.
    std::string sUtf16("\xFF\xFE", 2);
    const CVString sText = CVString::FromUtf8(with("UTF-16"));
    for (const char16_t ch : sText.GetView())
    {
        sUtf16.push_back(static_cast<char>(ch & 0xFF));
        sUtf16.push_back(static_cast<char>(ch >> 8));
    }
    std::string sLatin1 = with("ISO-8859-1");
    // Five bytes become four, as the letter takes two bytes in UTF-8 and one in Latin-1.
    sLatin1.replace(sLatin1.find("caf\xc3\xa9"), 5, "caf\xe9");
    static const struct
    {
        const char* pszName;
        const std::string* ps;
    } s_aCases[] = {{"UTF-8", &sUtf8}, {"UTF-16", &sUtf16}, {"ISO-8859-1", &sLatin1}};
    for (const auto& o : s_aCases)
    {
        SCOPED_TRACE(o.pszName);
        ByteBuffer oDevmode(3, 1);
        EXPECT_EQ(PrintTicketManager::GetDevmodeFromPrintTicketBytes(
                      reinterpret_cast<const BYTE*>(o.ps->data()), o.ps->size(), oDevmode),
                  S_OK);
        EXPECT_EQ(oDevmode, oWritten);
    }
    // The Latin-1 bytes read as UTF-8 are no text at all.
    const std::string sUndeclared = sLatin1.substr(sLatin1.find("?>") + 2);
    ByteBuffer oDevmode(3, 1);
    EXPECT_EQ(PrintTicketManager::GetDevmodeFromPrintTicketBytes(
                  reinterpret_cast<const BYTE*>(sUndeclared.data()), sUndeclared.size(), oDevmode),
              S_FALSE);
    EXPECT_TRUE(oDevmode.empty());
    oDevmode.assign(3, 1);
    EXPECT_EQ(PrintTicketManager::GetDevmodeFromPrintTicketBytes(nullptr, 0, oDevmode), E_POINTER);
    EXPECT_TRUE(oDevmode.empty());
}

TEST(PrintReadStreamAdapterTest, StatMeasuresWithoutMovingAndNamesTheStream)
{
    auto* poStream = new MemoryReadStream("0123456789");
    auto* poAdapter = new CPrintReadStreamToIStream(poStream);
    char achBuffer[4] = {};
    ULONG cbRead = 0;
    // Moves the position to 3, so that a Stat which seeks to measure the size has something to
    // restore.
    ASSERT_EQ(poAdapter->Read(achBuffer, 3, &cbRead), S_OK);
    EXPECT_EQ(cbRead, 3u);
    STATSTG oStat;
    // With 1 the name is left out, with 0 further down it is supplied.
    ASSERT_EQ(poAdapter->Stat(&oStat, 1), S_OK);
    EXPECT_EQ(oStat.pwcsName, nullptr);
    // The whole length, not the 7 bytes that are left.
    EXPECT_EQ(oStat.cbSize, 10u);
    EXPECT_EQ(oStat.type, 2u);
    EXPECT_EQ(oStat.grfMode, 0x20u);
    EXPECT_EQ(oStat.grfLocksSupported, 1u);
    // The position did not move: the next read goes on at 3.
    ASSERT_EQ(poAdapter->Read(achBuffer, 2, &cbRead), S_OK);
    EXPECT_EQ(std::string(achBuffer, 2), "34");
    ASSERT_EQ(poAdapter->Stat(&oStat, 0), S_OK);
    ASSERT_NE(oStat.pwcsName, nullptr);
    EXPECT_EQ(std::u16string(oStat.pwcsName), u"PrintReadStream");
    // The caller owns the name and frees it with delete[].
    delete[] oStat.pwcsName;
    // Starts at 99 so that the zero must come from Seek.
    std::uint64_t ullPosition = 99;
    EXPECT_EQ(poAdapter->Seek(0, 0, &ullPosition), S_OK);
    EXPECT_EQ(ullPosition, 0u);
    EXPECT_EQ(poAdapter->Read(nullptr, 1, &cbRead), E_POINTER);
    EXPECT_EQ(poAdapter->Write("x", 1, nullptr), E_NOTIMPL);
    EXPECT_EQ(poAdapter->Clone(nullptr), E_NOTIMPL);
    void* pvObject = nullptr;
    // This adapter refuses the query although IStream derives from ISequentialStream; the other
    // adapter grants it.
    EXPECT_EQ(poAdapter->QueryInterface(IID_ISequentialStream, &pvObject), E_NOINTERFACE);
    EXPECT_EQ(poAdapter->Release(), 0u);
    EXPECT_EQ(poStream->Release(), 0u);  // the adapter gave its reference back
    // Initialise relies on its own null check to keep this exception away, as it catches
    // std::bad_alloc alone.
    EXPECT_THROW((void)new CPrintReadStreamToIStream(nullptr), VelkorComException);
}

TEST(PrintReadStreamAdapterTest, SequentialStreamReadsOnly)
{
    auto* poStream = new MemoryReadStream("abc");
    auto* poAdapter = new pfp::PrintReadStreamToSeqStream(poStream);
    char achBuffer[8] = {};
    ULONG cbRead = 0;
    // Asks for 8 bytes and gets 3 with S_OK, so the count, not the result, tells how much was
    // read; LoadTicket's loop depends on that.
    EXPECT_EQ(poAdapter->Read(achBuffer, sizeof achBuffer, &cbRead), S_OK);
    EXPECT_EQ(std::string(achBuffer, cbRead), "abc");
    EXPECT_EQ(poAdapter->Write("x", 1, nullptr), E_NOTIMPL);
    void* pvObject = nullptr;
    // A granted query adds a reference, hence the two releases below, giving 1 and then 0. The
    // refused ones add none.
    EXPECT_EQ(poAdapter->QueryInterface(IID_ISequentialStream, &pvObject), S_OK);
    EXPECT_EQ(poAdapter->QueryInterface(IID_IStream, &pvObject), E_NOINTERFACE);
    EXPECT_EQ(poAdapter->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    EXPECT_EQ(poAdapter->Release(), 1u);
    EXPECT_EQ(poAdapter->Release(), 0u);
    // Reaches zero only if the adapter gave its reference to the stream back.
    EXPECT_EQ(poStream->Release(), 0u);
}
