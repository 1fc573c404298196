// Tests of the XPS path's job properties and print tickets: a repeated and a
// new job identifier, tickets just at and over the size that is converted,
// the broadest scope's ticket winning, and tickets of other encodings than
// the ANSI code page.
#include "complugins/jobdata/virtualizedpdevjobdatamgr.h"
#include "complugins/velkorui/oemcf.h"
#include "complugins/velkorui/velkorui.h"
#include "complugins/velkorui/velkorui_testsupport.h"
#include "filterpipeline/filterutilities/printschema.h"
#include "filterpipeline/filterutilities/printschemadom.h"
#include "filterpipeline/filterutilities/printticketxmldocument.h"
#include "platform/printsystem/documentproperties.h"
#include "platform/printsystem/printsystem.h"
#include "platform/testing/printsystemseed.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// The events of these tests pass this value where others pass a device context, and the job data
// is looked up with it too. Both uses have to agree, or a read would miss the entry the event
// wrote.
const HANDLE kXpsContext = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

/// A DEVMODE of this driver (public part and a valid private block header)
/// whose orientation tells tickets apart.
ByteBuffer DriverDevmode(short iOrientation)
{
    // The size has to equal dmSize plus dmDriverExtra, 220 + 5980 = 6200 bytes. Everything not
    // written below stays zero, so two results differ only in their orientation and can be
    // compared byte by byte.
    ByteBuffer oBytes(220 + 5980, 0);
    DEVMODEW oPublic{};
    oPublic.dmSize = 220;
    oPublic.dmDriverExtra = 5980;
    oPublic.dmOrientation = iOrientation;
    std::memcpy(oBytes.data(), &oPublic, sizeof oPublic);
    const std::uint16_t wOffset = 24;
    // The offset is counted from the start of the private part: 220 + 24 = 244, where the header
    // is copied below. The header's first number fits it, since 5980 - 24 = 5956 bytes remain from
    // there to the end.
    std::memcpy(oBytes.data() + 228, &wOffset, 2);
    const std::uint32_t auiHeader[4] = {5956, 0x564C4E31, 1, 5900};
    std::memcpy(oBytes.data() + 244, auiHeader, sizeof auiHeader);
    return oBytes;
}

/// A print ticket (UTF-8) carrying the DEVMODE as its snapshot, padded with a
/// comment (holding `sComment`) to `cbTotal` bytes when that is larger.
std::string TicketOf(const ByteBuffer& oDevmode, std::size_t cbTotal,
                     const std::string& sComment = "")
{
    const std::string sEmpty = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") +
                               "<psf:PrintTicket version=\"1\" xmlns:psf=\"http://schemas."
                               "microsoft.com/windows/2003/08/printing/printschemaframework\" "
                               "xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/"
                               "printschemakeywords\"></psf:PrintTicket>";
    auto poDom = PrintSchemaDom::Load(reinterpret_cast<const BYTE*>(sEmpty.data()), sEmpty.size());
    PrintTicketXmlDocument oTicket(poDom);
    EXPECT_EQ(oTicket.AddOrReplacePageDevmodeSnapshotInPrintTicket(
                  reinterpret_cast<const DEVMODEW*>(oDevmode.data())),
              S_OK);
    CVString sText;
    oTicket.get_xml(&sText);
    std::string s = sText.ToUtf8();
    // The comment goes right after the root's start tag.
    const std::size_t iRoot = s.find('>', s.find("<psf:PrintTicket")) + 1;
    std::string sPad = "<!--" + sComment + "-->";
    // The padding goes in at position 4, right behind the opening "<!--", so the given text stays
    // whole after it. Sizes are counted in bytes, not characters. The comparison also keeps the
    // unsigned subtraction from wrapping; with a total of 0, only the comment is added.
    if (s.size() + sPad.size() < cbTotal)
        sPad.insert(4, cbTotal - s.size() - sPad.size(), 'x');
    s.insert(iRoot, sPad);
    return s;
}

/// A property collection of named properties; strings and blobs point into
/// the caller's storage.
struct Collection
{
    std::vector<std::u16string> vsNames;
    std::vector<platform::PrintNamedProperty> voProperties;
    platform::PrintPropertiesCollection oCollection{};

    void AddInt(const char16_t* pszName, LONG l)
    {
        platform::PrintNamedProperty o{};
        o.propertyValue.ePropertyType = platform::kPropertyTypeInt32;
        o.propertyValue.value.propertyInt32 = l;
        Add(pszName, o);
    }
    void AddString(const char16_t* pszName, const char16_t* pszValue)
    {
        platform::PrintNamedProperty o{};
        o.propertyValue.ePropertyType = platform::kPropertyTypeString;
        // The structure's field is not const, hence the cast. Only the pointer is stored, so the
        // text has to outlive each use of the collection.
        o.propertyValue.value.propertyString = const_cast<WCHAR*>(pszValue);
        Add(pszName, o);
    }
    void AddBlob(const char16_t* pszName, const void* pv, std::size_t cb)
    {
        platform::PrintNamedProperty o{};
        o.propertyValue.ePropertyType = platform::kPropertyTypeBuffer;
        o.propertyValue.value.propertyBlob.cbBuf = static_cast<DWORD>(cb);
        o.propertyValue.value.propertyBlob.pBuf = const_cast<void*>(pv);
        Add(pszName, o);
    }
    platform::PrintPropertiesCollection* Get()
    {
        // The name pointers are set here and not in Add(), because a growing vector moves its
        // strings, and short ones hold their characters inside the string object. After another
        // Add the earlier result is out of date and Get() has to be called again.
        for (std::size_t i = 0; i < voProperties.size(); ++i)
            voProperties[i].propertyName = vsNames[i].data();
        oCollection.ulNumberOfProperties = static_cast<ULONG>(voProperties.size());
        oCollection.propertiesCollection = voProperties.data();
        return &oCollection;
    }

private:
    void Add(const char16_t* pszName, const platform::PrintNamedProperty& o)
    {
        // Both vectors grow together, so the same index gives a property and its name; Get()
        // relies on that pairing.
        vsNames.emplace_back(pszName);
        voProperties.push_back(o);
    }
};

class XpsDocumentEventTest : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string sError;
        ASSERT_EQ(platform::SeedPrintSystem(R"([driver "Xps Pipeline Driver"]
"Driver"="qdrender.dll"
"Configuration File"="d.dll"
[printer "Xps"]
"Driver"="Xps Pipeline Driver"
"Port"="FILE:"
[printerdata "Xps" "PrinterDriverData"]
"vInstallCompleted"="yes"
"vPDL"="xps"
"vBaseDriverCaps"=hex:08,04,00,00,00,00,00,00
)",
                                            sError),
                  0u)
            << sError;
        ASSERT_EQ(platform::OpenPrinter(u"Xps", &m_hPrinter, nullptr), 0u);
        m_poPlugin = velkoruitest::CreatePlugin();
    }
    void TearDown() override
    {
        // The printer handle is part of the key of the job data, so the entry is removed while the
        // handle is still open.
        VirtualizedPDevJobDataMgr(kXpsContext, m_hPrinter).RemoveJobEntry();
        // googletest runs TearDown even when an assertion has ended SetUp early, and then there
        // may be no plug-in to release.
        if (m_poPlugin != nullptr)
            m_poPlugin->Release();
        platform::ClosePrinter(m_hPrinter);
    }
    // The collection is passed as the event's input with a size of 0. The call's HRESULT is
    // checked here, while the event's own result goes back to the test, which may ignore it.
    int Event(int iEvent, Collection& roProperties)
    {
        int iResult = -99;
        EXPECT_EQ(m_poPlugin->DocumentEvent(m_hPrinter, kXpsContext, iEvent, 0, roProperties.Get(),
                                            0, nullptr, &iResult),
                  S_OK);
        return iResult;
    }
    DWORD Item(std::int32_t iItem)
    {
        // An item that is not in the job data reads as 0, which the test of a cancelled job uses
        // to see that its entry is gone. Each call builds a new manager, so the value comes from
        // the stored data.
        DWORD dw = 0;
        VirtualizedPDevJobDataMgr(kXpsContext, m_hPrinter).GetJobDataDword(iItem, dw);
        return dw;
    }

    HANDLE m_hPrinter = nullptr;
    IPrintOemUI2* m_poPlugin = nullptr;
};

}  // namespace

TEST_F(XpsDocumentEventTest, ARepeatedJobIdentifierKeepsTheJobDataAndANewOneClearsIt)
{
    Collection oFirst;
    oFirst.AddInt(u"JobIdentifier", 7);
    oFirst.AddInt(u"jobidentifier", 9);  // the last one wins, in any case
    oFirst.AddString(u"JobName", u"quarterly report");
    EXPECT_EQ(Event(1, oFirst), 1);
    EXPECT_EQ(Item(DocumentJobItem::kXpsJobId), 9u);
    EXPECT_EQ(Item(DocumentJobItem::kXpsStartPending), 1u);
    // A job that has taken no ticket yet starts at 15. This is above the scopes 8 and 9 of the
    // ticket events, so the first ticket of either kind is accepted.
    EXPECT_EQ(Item(DocumentJobItem::kXpsTicketScope), 15u);
    CVString sName;
    VirtualizedPDevJobDataMgr(kXpsContext, m_hPrinter)
        .GetJobDataString(DocumentJobItem::kDeviceJobName, sName);
    EXPECT_EQ(sName, CVString(u"quarterly report"));

    // The 8 is a marker: had the next event started the job afresh, the scope would read 15 again.
    VirtualizedPDevJobDataMgr(kXpsContext, m_hPrinter)
        .SetJobDataDword(DocumentJobItem::kXpsTicketScope, 8);
    Collection oSame;
    oSame.AddInt(u"JobIdentifier", 9);
    Event(1, oSame);
    EXPECT_EQ(Item(DocumentJobItem::kXpsTicketScope), 8u) << "the same job keeps its data";

    Collection oNew;
    oNew.AddInt(u"JobIdentifier", 10);
    Event(1, oNew);
    EXPECT_EQ(Item(DocumentJobItem::kXpsJobId), 10u);
    EXPECT_EQ(Item(DocumentJobItem::kXpsTicketScope), 15u) << "a new job starts afresh";
    // The string still holds the first job's name. It is emptied so that a lookup which finds
    // nothing cannot pass off the old text as stored data.
    sName = CVString();
    VirtualizedPDevJobDataMgr(kXpsContext, m_hPrinter)
        .GetJobDataString(DocumentJobItem::kDeviceJobName, sName);
    EXPECT_TRUE(sName.IsEmpty());

    // Cancelling the job removes its data.
    Collection oNone;
    EXPECT_EQ(Event(6, oNone), 1);
    EXPECT_EQ(Item(DocumentJobItem::kXpsJobId), 0u);
}

TEST_F(XpsDocumentEventTest, OnlyTicketsOverTwoThousandBytesAreConverted)
{
    // A ticket whose snapshot holds no valid private block: converted, it
    // fails; ignored, it gives no DEVMODE.
    const std::string sHead =
        std::string(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><psf:PrintTicket version=\"1\" "
            "xmlns:psf=\"") +
        CVString(PrintSchema::FrameworkNamespaceUri).ToUtf8() + "\" xmlns:vk=\"" +
        CVString(PrintSchema::PrivateKeywordsNamespaceUri).ToUtf8() +
        "\"><psf:ParameterInit name=\"vk:PageDevmodeSnapshot\"><psf:Value>AAAAAAAA</psf:Value>"
        "</psf:ParameterInit><!--";
    const std::string sTail = "--></psf:PrintTicket>";
    for (std::size_t cb : {std::size_t{2000}, std::size_t{2001}})
    {
        SCOPED_TRACE(cb);
        std::string sTicket = sHead;
        // The filler makes up exactly what the head and the tail leave of the wanted size, so the
        // two tickets differ by one byte. Both parts together have to stay under 2000 bytes, or
        // the unsigned subtraction wraps.
        sTicket.append(cb - sHead.size() - sTail.size(), 'x');
        sTicket += sTail;
        ASSERT_EQ(sTicket.size(), cb);
        Collection o;
        o.AddBlob(u"PrintTicket", sTicket.data(), sTicket.size());
        ByteBuffer oOut;
        // The two results tell the cases apart: at 2000 bytes the ticket is passed over with
        // S_FALSE, and at 2001 bytes it is tried and fails with E_FAIL. The output is empty in
        // both.
        EXPECT_EQ(VelkorUI::GetDevmodeFromXpsPrintTicket(o.Get(), oOut),
                  cb > 2000 ? E_FAIL : S_FALSE);
        EXPECT_TRUE(oOut.empty());
    }
    // A valid one is converted whole.
    const ByteBuffer oDevmode = DriverDevmode(1);
    // No padding is asked for because the snapshot is long enough: 6,200 bytes take 4 x 2,067 =
    // 8,268 characters in base64, well over the limit.
    const std::string sValid = TicketOf(oDevmode, 0);
    Collection oValid;
    oValid.AddBlob(u"PrintTicket", sValid.data(), sValid.size());
    ByteBuffer oOut;
    EXPECT_EQ(VelkorUI::GetDevmodeFromXpsPrintTicket(oValid.Get(), oOut), S_OK);
    EXPECT_EQ(oOut, oDevmode);
    // A missing collection gives the same result as one whose ticket is too small.
    EXPECT_EQ(VelkorUI::GetDevmodeFromXpsPrintTicket(nullptr, oOut), S_FALSE);

    // The valid one with dmDriverExtra raised by 4,000 and no bytes added:
    // its block is whole, its size claim is not.
    ByteBuffer oClaimsMore = oDevmode;
    // dmDriverExtra goes from 5980 to 9980, so the DEVMODE claims 220 + 9980 = 10,200 bytes while
    // the buffer still has 6,200.
    reinterpret_cast<DEVMODEW*>(oClaimsMore.data())->dmDriverExtra += 4000;
    std::string sClaimsMore = sValid;
    const std::size_t iValue = sClaimsMore.find("PageDevmodeSnapshot");
    ASSERT_NE(iValue, std::string::npos);
    // The search starts at the snapshot's name so that it finds this parameter's value, and then
    // goes on to the ">" because the start tag may carry attributes. Only the text between the
    // tags is replaced.
    const std::size_t iStart = sClaimsMore.find('>', sClaimsMore.find("<psf:Value", iValue)) + 1;
    const std::size_t iEnd = sClaimsMore.find("</psf:Value>", iStart);
    sClaimsMore.replace(iStart, iEnd - iStart,
                        CVString::Base64EncodeBinaryData(oClaimsMore).ToUtf8());
    Collection oLong;
    oLong.AddBlob(u"PrintTicket", sClaimsMore.data(), sClaimsMore.size());
    // Three bytes are put in beforehand, so the check for an empty buffer shows that the failing
    // call clears what it was given.
    oOut.assign(3, 1);
    EXPECT_EQ(VelkorUI::GetDevmodeFromXpsPrintTicket(oLong.Get(), oOut), E_FAIL);
    EXPECT_TRUE(oOut.empty());
}

TEST_F(XpsDocumentEventTest, TicketsOfOtherEncodingsThanTheAnsiCodePageAreRead)
{
    const ByteBuffer oDevmode = DriverDevmode(2);
    // UTF-8 with text beyond the ANSI code page, after a few bytes before
    // the first "<".
    const std::string sUtf8 = "  \n" + TicketOf(oDevmode, 2400, "Grüße – 印刷 ✓");
    // UTF-16 with its byte-order mark.
    std::string sUtf16Bytes = "\xFF\xFE";
    std::string sAsUtf16 = TicketOf(oDevmode, 2400, "Grüße");
    // The declaration has to name the encoding the bytes are really in. It stands at the front of
    // the text, so the first match is the one to replace.
    const size_t iDeclaration = sAsUtf16.find("UTF-8");
    sAsUtf16.replace(iDeclaration, 5, "UTF-16");
    const std::u16string s16(CVString::FromUtf8(sAsUtf16).GetView());
    for (char16_t c : s16)
    {
        // The low byte goes first, as the mark FF FE announces: "ü", U+00FC, becomes FC 00.
        sUtf16Bytes.push_back(static_cast<char>(c & 0xFF));
        sUtf16Bytes.push_back(static_cast<char>(c >> 8));
    }
    const std::string sUtf16 = sUtf16Bytes;
    for (const std::string* ps : {&sUtf8, &sUtf16})
    {
        Collection o;
        // The property's name is in lower case here and in mixed case in the other tests, so both
        // spellings have to be found. The size is passed on its own because the UTF-16 text is
        // full of zero bytes.
        o.AddBlob(u"printticket", ps->data(), ps->size());
        ByteBuffer oOut;
        EXPECT_EQ(VelkorUI::GetDevmodeFromXpsPrintTicket(o.Get(), oOut), S_OK);
        EXPECT_EQ(oOut, oDevmode);
    }
}

TEST_F(XpsDocumentEventTest, TheTicketOfTheBroadestScopeWins)
{
    Collection oJob;
    oJob.AddInt(u"JobIdentifier", 21);
    // Starting a job puts the scope at 15, so the page's ticket below is taken as the first one.
    Event(1, oJob);
    const ByteBuffer oPage = DriverDevmode(1);
    const ByteBuffer oDocument = DriverDevmode(2);
    const std::string sPage = TicketOf(oPage, 2100);
    const std::string sDocument = TicketOf(oDocument, 2100);
    Collection oPageTicket;
    oPageTicket.AddBlob(u"PrintTicket", sPage.data(), sPage.size());
    Collection oDocumentTicket;
    oDocumentTicket.AddBlob(u"PrintTicket", sDocument.data(), sDocument.size());
    // The block is read from the job data again at each call, so each check sees what the last
    // event stored.
    auto fnBlock = [&]
    {
        ByteBuffer o;
        VirtualizedPDevJobDataMgr(kXpsContext, m_hPrinter)
            .GetJobDataBlock(DocumentJobItem::kJobDevmode, o);
        return o;
    };
    // The event's number is also the scope that gets stored, and the lower number is the broader
    // scope. The scope goes from 15 to 9 and then to 8; the second page ticket, 9 against 8,
    // changes nothing, though its event still returns 1.
    EXPECT_EQ(Event(9, oPageTicket), 1);
    EXPECT_EQ(fnBlock(), oPage);
    EXPECT_EQ(Item(DocumentJobItem::kXpsTicketScope), 9u);
    EXPECT_EQ(Event(8, oDocumentTicket), 1);
    EXPECT_EQ(fnBlock(), oDocument) << "the document's ticket is broader";
    EXPECT_EQ(Event(9, oPageTicket), 1);
    EXPECT_EQ(fnBlock(), oDocument) << "a page's ticket no longer";
    EXPECT_EQ(Item(DocumentJobItem::kXpsTicketScope), 8u);
}
