// Options, scored properties and parameters of a print ticket, and its two
// private parameters.
#include "filterpipeline/filterutilities/printticketxmldocument.h"

#include "filterpipeline/filterutilities/printschema_testsupport.h"
#include "filterpipeline/filterutilities/printticketattributebytesreaderwriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace printschematest;

namespace
{

constexpr HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);

class TestTicket : public PrintTicketXmlDocument
{
public:
    explicit TestTicket(const std::string& sXml) : PrintTicketXmlDocument(Load(sXml)) {}
    using PrintTicketXmlDocument::DeleteParamInitOrphans;
    using PrintTicketXmlDocument::GetNodes;

    std::string Xml() const { return GetDomDocPtr()->GetXmlUtf8(); }
    PrintSchemaDomNodeList Select(const CVString& sQuery)
    {
        PrintSchemaDomNodeList vNodes;
        EXPECT_EQ(GetDomDocPtr()->SelectNodes(sQuery, PrintSchemaDomNode(), vNodes), S_OK);
        return vNodes;
    }
    CVString Name(const PrintSchemaDomNode& oNode)
    {
        CVString sName;
        GetDomDocPtr()->GetAttribute(oNode, u"name", sName);
        return sName;
    }
};

// A DEVMODE of dmSize 220 and dmDriverExtra 5980 whose driver-extra area
// holds the private block at offset 24, found through the u16 at offset 8.
ByteBuffer MakeDevmode(std::uint32_t uiVersion = 1, std::uint32_t uiPayload = 5900,
                       std::uint16_t wDriverExtra = 5980)
{
    ByteBuffer oBytes(220 + wDriverExtra, 0);
    DEVMODEW oPublic{};
    oPublic.dmSize = 220;
    oPublic.dmDriverExtra = wDriverExtra;
    std::memcpy(oBytes.data(), &oPublic, sizeof oPublic);
    BYTE* pbExtra = oBytes.data() + 220;
    const std::uint16_t wOffset = 24;
    std::memcpy(pbExtra + 8, &wOffset, 2);
    const std::uint32_t auiHeader[4] = {5956, 0x564C4E31, uiVersion, uiPayload};
    if (wDriverExtra >= 24 + 16)
        std::memcpy(pbExtra + 24, auiHeader, sizeof auiHeader);
    for (std::size_t i = 24 + 16; i < wDriverExtra; ++i)
        pbExtra[i] = static_cast<BYTE>(i * 7);
    return oBytes;
}

std::string Base64Text(const std::string& sXml)
{
    const std::size_t iStart =
        sXml.find("PageDevmodeSnapshot\"><psf:Value xsi:type=\"xsd:string\">");
    if (iStart == std::string::npos)
        return std::string();
    const std::size_t iText = sXml.find('>', sXml.find("<psf:Value", iStart)) + 1;
    return sXml.substr(iText, sXml.find('<', iText) - iText);
}

}  // namespace

TEST(PrintTicketXmlDocumentTest, FeatureOptions)
{
    TestTicket oTicket(Ticket(
        "<psf:Feature name=\"psk:JobStaple\"><psf:Option name=\"ns0001:TopLeft\"/></psf:Feature>"
        "<psf:Feature name=\"psk:Unnamed\"><psf:Option/></psf:Feature>"
        "<psf:Feature name=\"psk:NoColon\"><psf:Option name=\"Bare\"/></psf:Feature>"
        "<psf:Feature name=\"psk:ByScore\"><psf:ScoredProperty name=\"psk:OptionName\">"
        "<psf:Value name=\"psk:Scored\"/></psf:ScoredProperty></psf:Feature>"
        "<psf:Feature name=\"psk:Outer\"><psf:Feature name=\"psk:Inner\"><psf:Option/>"
        "</psf:Feature><psf:Feature name=\"psk:Named\"><psf:Option name=\"a:psk:B\"/>"
        "</psf:Feature></psf:Feature>"));
    CVString sName;
    CVString sPrefix;
    EXPECT_EQ(oTicket.GetFeatureOption(u"JobStaple", &sName, &sPrefix), S_OK);
    EXPECT_EQ(sName, CVString(u"TopLeft"));
    EXPECT_EQ(sPrefix, CVString(u"vk:"));
    EXPECT_EQ(oTicket.GetFeatureOption(u"Unnamed", &sName, &sPrefix), S_OK);
    EXPECT_TRUE(sName.IsEmpty());
    EXPECT_TRUE(sPrefix.IsEmpty());
    EXPECT_EQ(ThrownHresult([&] { oTicket.GetFeatureOption(u"NoColon", &sName); }), E_FAIL);
    EXPECT_EQ(oTicket.GetFeatureOption(u"ByScore", &sName), S_OK);
    EXPECT_EQ(sName, CVString(u"Scored"));
    EXPECT_EQ(oTicket.GetFeatureOption(u"Missing", &sName), kNotFound);

    EXPECT_EQ(oTicket.GetSubFeatureOption(u"Outer", u"Inner", &sName), kNotFound);
    EXPECT_EQ(oTicket.GetSubFeatureOption(u"Outer", u"Named", &sName), S_OK);
    EXPECT_EQ(sName, CVString(u"a:B"));  // the first occurrence of psk: goes
    EXPECT_EQ(oTicket.QueryNodeOption(u"//psf:Option[@name = \"vk:TopLeft\"]", &sName), S_OK);
    EXPECT_EQ(sName, CVString(u"vk:TopLeft"));  // private names keep their prefix
    EXPECT_EQ(oTicket.QueryNodeOption(u"//psf:Nothing", &sName), kNotFound);

    PrintSchemaDomNode oFeature;
    EXPECT_EQ(oTicket.FeaturePresent(u"JobStaple", &oFeature), S_OK);
    EXPECT_EQ(oTicket.Name(oFeature), CVString(u"psk:JobStaple"));
    EXPECT_EQ(oTicket.FeaturePresent(u"Missing"), kNotFound);
    EXPECT_EQ(ThrownHresult([&] { oTicket.GetFeatureOption(CVString(), &sName); }), E_INVALIDARG);
    EXPECT_EQ(ThrownHresult([&] { oTicket.GetFeatureOption(u"A", nullptr); }), E_POINTER);
}

TEST(PrintTicketXmlDocumentTest, ScoredPropertyValues)
{
    TestTicket oTicket(Ticket(
        "<psf:Feature name=\"psk:PageScaling\"><psf:Option><psf:ScoredProperty "
        "name=\"psk:Scale\"><psf:Value>75pct</psf:Value></psf:ScoredProperty>"
        "<psf:ScoredProperty name=\"psk:Letters\"><psf:Value>abc</psf:Value></psf:ScoredProperty>"
        "<psf:ScoredProperty name=\"psk:Real\"><psf:Value>0.5</psf:Value></psf:ScoredProperty>"
        "</psf:Option></psf:Feature>"
        "<psf:Feature name=\"ns0001:Private\"><psf:ScoredProperty name=\"psk:Level\">"
        "<psf:Value>1</psf:Value></psf:ScoredProperty></psf:Feature>"));
    int iValue = -1;
    EXPECT_EQ(oTicket.GetScoredPropertyValue(u"PageScaling", u"Scale", &iValue), S_OK);
    EXPECT_EQ(iValue, 75);
    EXPECT_EQ(oTicket.GetScoredPropertyValue(u"PageScaling", u"Letters", &iValue), S_OK);
    EXPECT_EQ(iValue, 0);
    float fValue = 0;
    EXPECT_EQ(oTicket.GetScoredPropertyValue(u"PageScaling", u"Real", &fValue), S_OK);
    EXPECT_FLOAT_EQ(fValue, 0.5f);
    iValue = 9;
    EXPECT_EQ(oTicket.GetScoredPropertyValue(u"PageScaling", u"Missing", &iValue), kNotFound);
    EXPECT_EQ(iValue, 9);

    EXPECT_EQ(oTicket.SetScoredPropertyValue(u"Private", false, u"Level", -1), S_OK);
    CVString sText;
    oTicket.QueryNodeValue(u"//psf:ScoredProperty[@name = \"psk:Level\"]", &sText);
    EXPECT_EQ(sText, CVString(u"4294967295"));
    EXPECT_EQ(oTicket.SetScoredPropertyValue(u"Private", true, u"Level", 3), kNotFound);
}

TEST(PrintTicketXmlDocumentTest, BuildersNumbersAndPlacement)
{
    TestTicket oTicket(Ticket("<psf:Feature name=\"psk:A\"/>"));
    const std::string sBefore = oTicket.Xml();
    PrintSchemaDomNode oFeature;
    PrintSchemaDomNode oOption;
    PrintSchemaDomNode oReference;
    PrintSchemaDomNode oInit;
    oTicket.CreateFeatureOptionPair(true, u"JobDuplex", false, u"Mine", &oFeature, &oOption);
    PrintSchemaDomNode oIntReference;
    PrintSchemaDomNode oIntInit;
    oTicket.CreateParamRefInitPair(u"Copies", -1, &oIntReference, &oIntInit);
    PrintSchemaDomNode oUnsignedInit;
    oTicket.CreateIntegerParameterInit(u"vk:", u"Count", -1, &oUnsignedInit);
    PrintSchemaDomNode oUntyped;
    oTicket.CreateUntypedParameterInitFromString(u"vk:", u"Text", u"t", &oUntyped);
    // Nothing is in the tree until it is appended.
    EXPECT_EQ(oTicket.Xml(), sBefore);

    oTicket.AppendChildToRootNode(oFeature);
    oTicket.AppendChildToRootNode(oIntInit);
    oTicket.AppendChildToRootNode(oUnsignedInit);
    oTicket.AppendChildToRootNode(oUntyped);
    EXPECT_EQ(oTicket.AppendToElement(u"PrintTicket/psf:Feature[@name = \"psk:A\"]", oIntReference),
              S_OK);
    PrintSchemaDomNode oSpare;
    oTicket.CreateParamRefInitPair(u"X", u"string", u"x", &oSpare, &oInit);
    EXPECT_EQ(oTicket.AppendToElement(u"Nothing", oSpare), kNotFound);
    oTicket.AppendStringParameterInit(u"vk:", u"Last", u"end");

    const std::string sXml = oTicket.Xml();
    static const char* const s_apszExpected[] = {
        "<psf:Feature name=\"psk:JobDuplex\"><psf:Option name=\"vk:Mine\"/></psf:Feature>",
        "<psf:ParameterInit name=\"psk:Copies\"><psf:Value xsi:type=\"xsd:integer\">-1<",
        "<psf:ParameterInit name=\"vk:Count\"><psf:Value xsi:type=\"xsd:integer\">4294967295<",
        "<psf:ParameterInit name=\"vk:Text\"><psf:Value>t</psf:Value>",
        "<psf:Feature name=\"psk:A\"><psf:ParameterRef name=\"psk:Copies\"/></psf:Feature>",
        ("<psf:ParameterInit name=\"vk:Last\"><psf:Value xsi:type=\"xsd:string\">end</psf:Value>"
         "</psf:ParameterInit></psf:PrintTicket>"),
    };
    for (const char* pszExpected : s_apszExpected)
        EXPECT_NE(sXml.find(pszExpected), std::string::npos) << pszExpected << "\n" << sXml;
    EXPECT_EQ(sXml.find("psk:X"), std::string::npos);

    static const struct
    {
        const char* pszCase;
        HRESULT hr;
    } s_aExpected[] = {{"pair, empty option", E_INVALIDARG},
                       {"pair, null out", E_POINTER},
                       {"string init, empty value", E_INVALIDARG},
                       {"integer init, empty prefix", E_INVALIDARG},
                       {"ref-init, empty type", E_INVALIDARG}};
    const std::function<void()> afnCalls[] = {
        [&] { oTicket.CreateFeatureOptionPair(true, u"A", true, CVString(), &oFeature, &oOption); },
        [&] { oTicket.CreateFeatureOptionPair(true, u"A", nullptr, &oOption); },
        [&] { oTicket.CreateStringParameterInit(u"vk:", u"A", CVString(), &oInit); },
        [&] { oTicket.CreateIntegerParameterInit(CVString(), u"A", 1, &oInit); },
        [&] { oTicket.CreateParamRefInitPair(u"A", CVString(), u"1", &oReference, &oInit); },
    };
    for (std::size_t i = 0; i < std::size(afnCalls); ++i)
    {
        SCOPED_TRACE(s_aExpected[i].pszCase);
        EXPECT_EQ(ThrownHresult(afnCalls[i]), s_aExpected[i].hr);
    }
}

TEST(PrintTicketXmlDocumentTest, ParameterLookUpsAndRemovals)
{
    TestTicket oTicket(
        Ticket("<psf:ParameterInit name=\"vk:P\"><psf:Value>1</psf:Value>"
               "</psf:ParameterInit><psf:ParameterInit name=\"vk:P\">"
               "<psf:Value>2</psf:Value></psf:ParameterInit>"
               "<psf:Property name=\"psf:Prop\"/>",
               "vk"));
    PrintSchemaDomNode oValue;
    EXPECT_EQ(oTicket.GetParameterInitValueNodeIfExists(u"vk:", u"P", &oValue), S_OK);
    EXPECT_EQ(oTicket.GetDomDocPtr()->GetText(oValue), CVString(u"1"));
    EXPECT_EQ(oTicket.DeleteParameterInitNodeIfExists(u"vk:", u"P"), S_OK);
    EXPECT_EQ(oTicket.GetParameterInitValueNodeIfExists(u"vk:", u"P", &oValue), S_OK);
    EXPECT_EQ(oTicket.GetDomDocPtr()->GetText(oValue), CVString(u"2"));
    EXPECT_EQ(oTicket.DeleteParameterInitNodeIfExists(u"vk:", u"Missing"), S_FALSE);
    EXPECT_EQ(oTicket.DeleteProperty(u"Prop"), S_OK);
    EXPECT_EQ(oTicket.DeleteProperty(u"Prop"), S_FALSE);
}

TEST(PrintTicketXmlDocumentTest, ParameterInitOrphans)
{
    const std::string sXml = Ticket(
        "<psf:ParameterRef name=\"psk:Used\"/><psf:ParameterRef/>"
        "<psf:ParameterInit name=\"psk:Used\"/><psf:ParameterInit name=\"psk:Orphan\"/>"
        "<psf:ParameterInit/>");
    {
        TestTicket oTicket(sXml);
        const PrintSchemaDomNodeList vReferences = oTicket.Select(u"//psf:ParameterRef");
        const PrintSchemaDomNodeList vInits = oTicket.Select(u"//psf:ParameterInit");
        oTicket.DeleteParamInitOrphans(&vReferences, &vInits);
        const PrintSchemaDomNodeList vLeft = oTicket.Select(u"//psf:ParameterInit");
        ASSERT_EQ(vLeft.size(), 2u);
        EXPECT_EQ(oTicket.Name(vLeft[0]), CVString(u"psk:Used"));
        EXPECT_TRUE(oTicket.Name(vLeft[1]).IsEmpty());
    }
    {
        TestTicket oTicket(sXml);
        const PrintSchemaDomNodeList vNoReferences;
        const PrintSchemaDomNodeList vInits = oTicket.Select(u"//psf:ParameterInit");
        oTicket.DeleteParamInitOrphans(&vNoReferences, &vInits);
        EXPECT_TRUE(oTicket.Select(u"//psf:ParameterInit").empty());
        EXPECT_EQ(ThrownHresult([&] { oTicket.DeleteParamInitOrphans(nullptr, &vInits); }),
                  E_POINTER);
    }
}

// The private parameters.

TEST(PrintTicketXmlDocumentTest, SnapshotIsWrittenUnbrokenAndReplaced)
{
    TestTicket oTicket(Ticket("<psf:Feature name=\"psk:A\"/>", "vk"));
    const ByteBuffer oDevmode = MakeDevmode();
    const auto* poDevmode = reinterpret_cast<const DEVMODEW*>(oDevmode.data());
    ASSERT_EQ(oTicket.AddOrReplacePageDevmodeSnapshotInPrintTicket(poDevmode), S_OK);
    ASSERT_EQ(oTicket.AddOrReplacePageDevmodeSnapshotInPrintTicket(poDevmode), S_OK);
    const std::string sXml = oTicket.Xml();
    const std::string sText = Base64Text(sXml);
    EXPECT_EQ(sText.size(), 8268u);
    EXPECT_EQ(sText.find_first_of("\r\n "), std::string::npos);
    EXPECT_EQ(oTicket.Select(u"//psf:ParameterInit[@name = \"vk:PageDevmodeSnapshot\"]").size(),
              1u);
    // The snapshot is the root's last child.
    EXPECT_NE(sXml.find("</psf:Value></psf:ParameterInit></psf:PrintTicket>"), std::string::npos);

    ByteBuffer oRead;
    EXPECT_EQ(oTicket.GetDevmodeFromPrintTicket(oRead), S_OK);
    EXPECT_EQ(oRead, oDevmode);
}

TEST(PrintTicketXmlDocumentTest, OnlyTheFirstOfTwoSnapshotsIsReplaced)
{
    TestTicket oTicket(
        Ticket("<psf:ParameterInit name=\"vk:PageDevmodeSnapshot\"><psf:Value>"
               "AAAA</psf:Value></psf:ParameterInit><psf:ParameterInit "
               "name=\"vk:PageDevmodeSnapshot\"><psf:Value>BBBB</psf:Value>"
               "</psf:ParameterInit><psf:Feature name=\"psk:A\"/>",
               "vk"));
    const ByteBuffer oDevmode = MakeDevmode();
    ASSERT_EQ(oTicket.AddOrReplacePageDevmodeSnapshotInPrintTicket(
                  reinterpret_cast<const DEVMODEW*>(oDevmode.data())),
              S_OK);
    const PrintSchemaDomNodeList vSnapshots =
        oTicket.Select(u"//psf:ParameterInit[@name = \"vk:PageDevmodeSnapshot\"]");
    ASSERT_EQ(vSnapshots.size(), 2u);
    EXPECT_EQ(oTicket.GetDomDocPtr()->GetText(vSnapshots[0]), CVString(u"BBBB"));
    EXPECT_EQ(oTicket.GetDomDocPtr()->GetParent(vSnapshots[1]), oTicket.GetRootNode());
    EXPECT_EQ(oTicket.GetDomDocPtr()->GetText(vSnapshots[1]).GetLength(), 8268);
}

TEST(PrintTicketXmlDocumentTest, WritingFailuresLeaveTheTicketUnchanged)
{
    TestTicket oTicket(Ticket("", "vk"));
    const std::string sBefore = oTicket.Xml();
    EXPECT_EQ(oTicket.AddOrReplacePageDevmodeSnapshotInPrintTicket(nullptr), E_POINTER);
    DEVMODEW oEmpty{};
    EXPECT_EQ(oTicket.AddOrReplacePageDevmodeSnapshotInPrintTicket(&oEmpty), E_FAIL);
    EXPECT_EQ(oTicket.Xml(), sBefore);
}

TEST(PrintTicketXmlDocumentTest, SnapshotWithLineBreaksAndSpacesDecodesTheSame)
{
    const ByteBuffer oDevmode = MakeDevmode();
    TestTicket oWriter(Ticket("", "vk"));
    oWriter.AddOrReplacePageDevmodeSnapshotInPrintTicket(
        reinterpret_cast<const DEVMODEW*>(oDevmode.data()));
    const std::string sText = Base64Text(oWriter.Xml());
    std::string sBroken;
    for (std::size_t i = 0; i < sText.size(); i += 76)
        sBroken += sText.substr(i, 76) + "\r\n  ";
    TestTicket oReader(Ticket("<psf:ParameterInit name=\"vk:PageDevmodeSnapshot\"><psf:Value>" +
                                  sBroken + "</psf:Value></psf:ParameterInit>",
                              "vk"));
    ByteBuffer oRead;
    oReader.GetPageDevmodeSnapshotFromPrintTicket(oRead);
    EXPECT_EQ(oRead, oDevmode);
}

TEST(PrintTicketXmlDocumentTest, DevmodeAcceptanceTest)
{
    ByteBuffer oShort = MakeDevmode();
    oShort.resize(oShort.size() - 1);
    ByteBuffer oTiny(40, 0x11);
    // The block lies whole in the bytes, but dmDriverExtra claims 4,000
    // bytes more than were carried.
    ByteBuffer oClaimsMore = MakeDevmode();
    reinterpret_cast<DEVMODEW*>(oClaimsMore.data())->dmDriverExtra += 4000;
    static const struct
    {
        const char* pszCase;
        ByteBuffer oDevmode;
        HRESULT hr;
    } s_aCases[] = {
        {"valid", MakeDevmode(), S_OK},
        {"version 2", MakeDevmode(2), E_FAIL},
        {"payload 5899", MakeDevmode(1, 5899), E_FAIL},
        {"driver extra too small for the block", MakeDevmode(1, 5900, 116), E_FAIL},
        {"fewer bytes than dmSize + dmDriverExtra", oShort, E_FAIL},
        {"fewer bytes than the public fields", oTiny, E_FAIL},
        {"dmDriverExtra past the bytes, the block whole", oClaimsMore, E_FAIL},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        // The snapshot is written as text directly, so that any bytes can be
        // carried, whatever their DEVMODE fields say.
        const CVString sText = CVString::Base64EncodeBinaryData(oCase.oDevmode);
        TestTicket oTicket(Ticket("<psf:ParameterInit name=\"vk:PageDevmodeSnapshot\"><psf:Value>" +
                                      sText.ToUtf8() + "</psf:Value></psf:ParameterInit>",
                                  "vk"));
        ByteBuffer oRead(3, 0);
        EXPECT_EQ(oTicket.GetDevmodeFromPrintTicket(oRead), oCase.hr);
        if (oCase.hr == S_OK)
            EXPECT_EQ(oRead, oCase.oDevmode);
        else
            EXPECT_TRUE(oRead.empty());
    }
    TestTicket oNone(Ticket("", "vk"));
    ByteBuffer oRead(3, 0);
    EXPECT_EQ(oNone.GetDevmodeFromPrintTicket(oRead), S_FALSE);
    EXPECT_TRUE(oRead.empty());
    TestTicket oEmpty(
        Ticket("<psf:ParameterInit name=\"vk:PageDevmodeSnapshot\"><psf:Value/>"
               "</psf:ParameterInit>",
               "vk"));
    EXPECT_EQ(oEmpty.GetDevmodeFromPrintTicket(oRead), S_FALSE);
}

TEST(PrintTicketXmlDocumentTest, JobTicketParameter)
{
    TestTicket oTicket(Ticket("<psf:Feature name=\"psk:A\"/>"));
    const std::string sFirst = "<Vpif a=\"1\">&</Vpif>";
    ByteBuffer oFirst(reinterpret_cast<const BYTE*>(sFirst.data()),
                      static_cast<DWORD>(sFirst.size()));
    oFirst.appendByte(0);
    oFirst.appendByte('X');  // after the zero byte: not part of the text
    oTicket.CreateVelkorVpifParameterInit(oFirst);
    oTicket.CreateVelkorVpifParameterInit(ByteBuffer());
    const PrintSchemaDomNodeList vInits =
        oTicket.Select(u"//psf:ParameterInit[@name = \"vk:JobVelkorVpifJobTicket\"]");
    ASSERT_EQ(vInits.size(), 2u);
    EXPECT_EQ(oTicket.GetDomDocPtr()->GetFirstChild(oTicket.GetRootNode()), vInits[0]);
    EXPECT_EQ(oTicket.GetDomDocPtr()->GetText(vInits[0]), CVString(u"<![CDATA[\n\n]]>"));
    EXPECT_EQ(oTicket.GetDomDocPtr()->GetText(vInits[1]),
              CVString(u"<![CDATA[\n<Vpif a=\"1\">&</Vpif>\n]]>"));
    const std::string sXml = oTicket.Xml();
    EXPECT_NE(sXml.find("&lt;![CDATA[\n&lt;Vpif a=\"1\"&gt;&amp;&lt;/Vpif&gt;\n]]&gt;"),
              std::string::npos)
        << sXml;

    TestTicket oEmptyRoot(Ticket(""));
    oEmptyRoot.CreateVelkorVpifParameterInit(ByteBuffer());
    EXPECT_EQ(oEmptyRoot.Select(u"/psf:PrintTicket/*").size(), 1u);
}
