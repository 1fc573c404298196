// The page size helpers of the filters and the imageable area: the forms
// list from the device-capability handler, its filter, the form of a size,
// option names, PageMediaSize in a ticket, and the margins query.
#include "filterpipeline/filterutilities/pagemediasizeptpchelper.h"

#include "environment/impersonationwrappers.h"
#include "filterpipeline/filterutilities/cpageimageablepchandler.h"
#include "filterpipeline/filterutilities/gdiplus.h"
#include "filterpipeline/filterutilities/ixpsfilterdevicecapabilities.h"
#include "filterpipeline/filterutilities/ixpsfilterpagesizes.h"
#include "filterpipeline/filterutilities/mediatypedataentry.h"
#include "filterpipeline/filterutilities/printschema_testsupport.h"
#include "filterpipeline/filterutilities/printticketxmldocument.h"
#include "filterpipeline/filterutilities/xpsfilterprintticket.h"
#include "platform/identity/identity.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

using namespace printschematest;

namespace
{

_tag_FormsInfoRec Form(std::uint16_t wPaper, std::uint32_t dwWidth, std::uint32_t dwHeight,
                       std::uint32_t dwValue, std::uint32_t dwKind)
{
    _tag_FormsInfoRec o{};
    o.wPaperNumber = wPaper;
    o.dwWidth = dwWidth;
    o.dwHeight = dwHeight;
    o.dwValue = dwValue;
    o.dwKind = dwKind;
    return o;
}

/// Answers the queries from fixed data and keeps what it was given.
class FakeHandler final : public IXpsFilterDeviceCapabilities
{
public:
    int DeviceCapabilities(const char16_t* /*pszPrinter*/, WORD wCapability, void* pvOutput,
                           std::size_t cbOutput, const BYTE* pbDevmode,
                           std::size_t cbDevmode) override
    {
        ++m_iQueries;
        m_wLastCapability = wCapability;
        m_bImpersonating = platform::IsThreadImpersonatingToken();
        m_vbLastDevmode.assign(pbDevmode, pbDevmode + (pbDevmode != nullptr ? cbDevmode : 0));
        if (wCapability == kDeviceCapabilityPageMargins)
        {
            if (m_iMarginsAnswer == 16 && cbOutput >= 16)
                std::memcpy(pvOutput, &m_oMargins, 16);
            return m_iMarginsAnswer;
        }
        if (pvOutput == nullptr)
            return m_iCountAnswer;
        const std::size_t nRoom = cbOutput / sizeof(_tag_FormsInfoRec);
        const std::size_t n = std::min(nRoom, m_vForms.size());
        std::memcpy(pvOutput, m_vForms.data(), n * sizeof(_tag_FormsInfoRec));
        return m_iWrittenAnswer != kCopied ? m_iWrittenAnswer : static_cast<int>(n);
    }

    XpsFilterPageMargins m_oMargins;
    int m_iMarginsAnswer = 16;
    std::vector<_tag_FormsInfoRec> m_vForms;
    int m_iCountAnswer = 0;
    static constexpr int kCopied = INT_MIN;
    int m_iWrittenAnswer = kCopied;  ///< the records copied, or this answer
    int m_iQueries = 0;
    WORD m_wLastCapability = 0;
    bool m_bImpersonating = false;
    std::vector<BYTE> m_vbLastDevmode;
};

/// A4 and Letter filed; A4's name predefined, the value 99 private.
class FakeSizes final : public IXpsFilterPageSizes
{
public:
    std::vector<XpsFilterPageSizeEntry> GetPageSizeEntryRefs(std::int32_t iWidth,
                                                             std::int32_t iHeight) override
    {
        if (iWidth == 210000 && iHeight == 297000)
            return {{5200, u"ISOA4", true}, {99, u"MyA4", false}};
        return {};
    }
};

class PageMediaSizeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        IXpsFilterDeviceCapabilities::Set(&m_oHandler);
        IXpsFilterPageSizes::Set(&m_oSizes);
        m_hToken = platform::CreateTokenHandle(platform::MakeLocalUserToken(u"printing", 1042));
    }
    void TearDown() override
    {
        IXpsFilterDeviceCapabilities::Set(nullptr);
        IXpsFilterPageSizes::Set(nullptr);
        platform::CloseTokenHandle(m_hToken);
    }

    /// A filter ticket with the orientation and the driver's settings.
    void InitializeTicket(const std::string& sOrientation,
                          std::initializer_list<ByteBuffer> aSettings)
    {
        auto poDom =
            Load(Ticket("<psf:Feature name=\"psk:PageOrientation\"><psf:Option name=\"psk:" +
                            sOrientation + "\"/></psf:Feature>",
                        "vk"));
        if (aSettings.size() > 0)
        {
            const ByteBuffer oDevmode = DevmodeWith(aSettings);
            PrintTicketXmlDocument oTicket(poDom);
            EXPECT_EQ(oTicket.AddOrReplacePageDevmodeSnapshotInPrintTicket(
                          reinterpret_cast<const DEVMODEW*>(oDevmode.data())),
                      S_OK);
        }
        m_oTicket.Initialize(kPTJobScope, nullptr, poDom, nullptr, nullptr, nullptr, u"Office",
                             m_hToken);
    }

    FakeHandler m_oHandler;
    FakeSizes m_oSizes;
    HANDLE m_hToken = nullptr;
    XpsFilterPrintTicket m_oTicket;
};

}  // namespace

TEST_F(PageMediaSizeTest, ImageableAreaByOrientationAndMargins)
{
    static const struct
    {
        const char* pszOrientation;
        PrintSchema::PageImageableSize::PageImageableData oExpected;
    } s_aCases[] = {
        // size w, h; origin w, h; extent w, h for A4 with margins 1000, 2000, 3000, 4000
        {"Portrait", {210000, 297000, 1000, 2000, 206000, 291000}},
        {"ReversePortrait", {210000, 297000, 3000, 4000, 206000, 291000}},
        {"Landscape", {297000, 210000, 4000, 1000, 291000, 206000}},
        {"ReverseLandscape", {297000, 210000, 2000, 3000, 291000, 206000}},
        {"SomethingElse", {210000, 297000, 1000, 2000, 206000, 291000}},
    };
    m_oHandler.m_oMargins = {1000, 2000, 3000, 4000};
    const PrintSchema::PageMediaSize::PageMediaSizeData oA4{210000, 297000};
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszOrientation);
        InitializeTicket(oCase.pszOrientation, {Option(311, 8010)});
        PrintSchema::PageImageableSize::PageImageableData oArea;
        CPageImageablePCHandler oHandler(&m_oTicket);
        EXPECT_EQ(oHandler.GetData(u"Office", m_hToken, &oA4, &oArea), S_OK);
        EXPECT_EQ(oArea.iImageableSizeWidth, oCase.oExpected.iImageableSizeWidth);
        EXPECT_EQ(oArea.iImageableSizeHeight, oCase.oExpected.iImageableSizeHeight);
        EXPECT_EQ(oArea.iOriginWidth, oCase.oExpected.iOriginWidth);
        EXPECT_EQ(oArea.iOriginHeight, oCase.oExpected.iOriginHeight);
        EXPECT_EQ(oArea.iExtentWidth, oCase.oExpected.iExtentWidth);
        EXPECT_EQ(oArea.iExtentHeight, oCase.oExpected.iExtentHeight);
        EXPECT_EQ(m_oHandler.m_wLastCapability, kDeviceCapabilityPageMargins);
        EXPECT_TRUE(m_oHandler.m_bImpersonating);
    }
    EXPECT_FALSE(platform::IsThreadImpersonatingToken());
}

TEST_F(PageMediaSizeTest, LandscapeA4WithEqualMargins)
{
    m_oHandler.m_oMargins = {4000, 4000, 4000, 4000};
    InitializeTicket("Landscape", {Option(311, 8010)});
    const PrintSchema::PageMediaSize::PageMediaSizeData oA4{210000, 297000};
    PrintSchema::PageImageableSize::PageImageableData oArea;
    ASSERT_EQ(CPageImageablePCHandler(&m_oTicket).GetData(u"Office", m_hToken, &oA4, &oArea), S_OK);
    EXPECT_EQ(oArea.iImageableSizeWidth, 297000);
    EXPECT_EQ(oArea.iImageableSizeHeight, 210000);
    EXPECT_EQ(oArea.iOriginWidth, 4000);
    EXPECT_EQ(oArea.iOriginHeight, 4000);
    EXPECT_EQ(oArea.iExtentWidth, 289000);
    EXPECT_EQ(oArea.iExtentHeight, 202000);
}

TEST_F(PageMediaSizeTest, NoMarginsMakesNoQueryAndTheAreaIsThePage)
{
    static const struct
    {
        const char* pszCase;
        bool bOverride;
    } s_aCases[] = {{"margins setting", false}, {"override setting", true}};
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        m_oHandler.m_iQueries = 0;
        if (oCase.bOverride)
            InitializeTicket("Landscape",
                             {Boolean(216, true), Option(813, 8011), Option(311, 8010)});
        else
            InitializeTicket("Landscape", {Option(311, 8011)});
        const PrintSchema::PageMediaSize::PageMediaSizeData oLetter{215900, 279400};
        PrintSchema::PageImageableSize::PageImageableData oArea;
        EXPECT_EQ(
            CPageImageablePCHandler(&m_oTicket).GetData(u"Office", m_hToken, &oLetter, &oArea),
            S_OK);
        EXPECT_EQ(m_oHandler.m_iQueries, 0);
        EXPECT_EQ(oArea.iOriginWidth, 0);
        EXPECT_EQ(oArea.iOriginHeight, 0);
        EXPECT_EQ(oArea.iExtentWidth, 279400);
        EXPECT_EQ(oArea.iExtentHeight, 215900);
    }
}

TEST_F(PageMediaSizeTest, TheQueryCarriesADevmodeAndLeavesTheTicketsOwnUnmarked)
{
    // Without driver settings: the built DEVMODE of 256 bytes.
    InitializeTicket("Portrait", {});
    const PrintSchema::PageMediaSize::PageMediaSizeData oA5{148000, 210000};
    PrintSchema::PageImageableSize::PageImageableData oArea;
    CPageImageablePCHandler(&m_oTicket).GetData(u"Office", m_hToken, &oA5, &oArea);
    ASSERT_EQ(m_oHandler.m_vbLastDevmode.size(), 256u);
    DEVMODEW oSent;
    std::memcpy(&oSent, m_oHandler.m_vbLastDevmode.data(), sizeof oSent);
    EXPECT_EQ(oSent.dmSize, 256);
    EXPECT_EQ(oSent.dmFields, 0xCu);
    EXPECT_EQ(oSent.dmPaperWidth, 1480);
    EXPECT_EQ(oSent.dmPaperLength, 2100);
    EXPECT_EQ(oSent.dmMediaType, 0xBAADF00Du);
    EXPECT_TRUE(std::all_of(m_oHandler.m_vbLastDevmode.begin() + sizeof(DEVMODEW),
                            m_oHandler.m_vbLastDevmode.end(), [](BYTE b) { return b == 0; }));

    // With driver settings: the ticket's DEVMODE, marked in the copy only.
    InitializeTicket("Portrait", {Option(311, 8010)});
    CPageImageablePCHandler(&m_oTicket).GetData(u"Office", m_hToken, &oA5, &oArea);
    ASSERT_GT(m_oHandler.m_vbLastDevmode.size(), 256u);
    std::memcpy(&oSent, m_oHandler.m_vbLastDevmode.data(), sizeof oSent);
    EXPECT_EQ(oSent.dmMediaType, 0xBAADF00Du);
    ASSERT_NE(m_oTicket.GetPublicDevmodePtr(), nullptr);
    EXPECT_NE(m_oTicket.GetPublicDevmodePtr()->dmMediaType, 0xBAADF00Du);
}

TEST_F(PageMediaSizeTest, AFailedMarginsQueryIsEFailWithTheMarginsLeft)
{
    m_oHandler.m_iMarginsAnswer = -1;
    InitializeTicket("Portrait", {Option(311, 8010)});
    const PrintSchema::OutputPaperSize::OutputPaperSizeData oOutput;
    PrintSchema::PageImageableSize::PageImageableData oArea;
    EXPECT_EQ(CPageImageablePCHandler(&m_oTicket).GetData(u"Office", m_hToken, &oOutput, &oArea),
              E_FAIL);
    EXPECT_EQ(oArea.iExtentWidth, 215900);
    EXPECT_EQ(oArea.iExtentHeight, 279400);
    IXpsFilterDeviceCapabilities::Set(nullptr);
    EXPECT_EQ(CPageImageablePCHandler(&m_oTicket).GetData(u"Office", m_hToken, &oOutput, &oArea),
              E_FAIL);
}

TEST_F(PageMediaSizeTest, AJobsAnswersAskTheMarginsOncePerDevmode)
{
    // Without driver settings the query's DEVMODE carries the page size.
    InitializeTicket("Portrait", {});
    m_oHandler.m_oMargins = {1000, 2000, 3000, 4000};
    const PrintSchema::PageMediaSize::PageMediaSizeData oA5{148000, 210000};
    const PrintSchema::PageMediaSize::PageMediaSizeData oA4{210000, 297000};
    PrintSchema::PageImageableSize::PageImageableData oAsked;
    ASSERT_EQ(CPageImageablePCHandler(&m_oTicket).GetData(u"Office", m_hToken, &oA5, &oAsked),
              S_OK);

    XpsFilterJobAnswers oAnswers;
    m_oHandler.m_iQueries = 0;
    PrintSchema::PageImageableSize::PageImageableData aoAreas[3];
    const PrintSchema::PageMediaSize::PageMediaSizeData* apoSizes[3] = {&oA5, &oA4, &oA5};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(CPageImageablePCHandler(&m_oTicket, &oAnswers)
                      .GetData(u"Office", m_hToken, apoSizes[i], &aoAreas[i]),
                  S_OK);
    EXPECT_EQ(m_oHandler.m_iQueries, 2) << "one query for each size";
    for (const auto* po : {&aoAreas[0], &aoAreas[2]})
    {
        EXPECT_EQ(po->iOriginWidth, oAsked.iOriginWidth);
        EXPECT_EQ(po->iOriginHeight, oAsked.iOriginHeight);
        EXPECT_EQ(po->iExtentWidth, oAsked.iExtentWidth);
        EXPECT_EQ(po->iExtentHeight, oAsked.iExtentHeight);
    }
    EXPECT_EQ(aoAreas[1].iExtentWidth, 210000 - 4000);

    // A failed query is asked again by the next page; its answer is kept.
    XpsFilterJobAnswers oLater;
    m_oHandler.m_iQueries = 0;
    m_oHandler.m_iMarginsAnswer = -1;
    PrintSchema::PageImageableSize::PageImageableData oArea;
    EXPECT_EQ(
        CPageImageablePCHandler(&m_oTicket, &oLater).GetData(u"Office", m_hToken, &oA5, &oArea),
        E_FAIL);
    m_oHandler.m_iMarginsAnswer = 16;
    EXPECT_EQ(
        CPageImageablePCHandler(&m_oTicket, &oLater).GetData(u"Office", m_hToken, &oA5, &oArea),
        S_OK);
    EXPECT_EQ(oArea.iOriginWidth, 1000);
    m_oHandler.m_iMarginsAnswer = -1;
    EXPECT_EQ(
        CPageImageablePCHandler(&m_oTicket, &oLater).GetData(u"Office", m_hToken, &oA5, &oArea),
        S_OK);
    EXPECT_EQ(m_oHandler.m_iQueries, 2);
}

TEST_F(PageMediaSizeTest, TheFormsListComesUnderTheUsersTokenAndStaysBounded)
{
    m_oHandler.m_vForms = {Form(9, 2100, 2970, 5200, 25001), Form(1, 2159, 2794, 5201, 25001)};
    static const struct
    {
        const char* pszCase;
        int iCount;
        int iWritten;
        std::size_t nExpected;
    } s_aCases[] = {
        {"as answered", 2, FakeHandler::kCopied, 2},
        {"negative count", -1, FakeHandler::kCopied, 0},
        {"negative second answer", 2, -5, 0},
        {"second answer beyond the room", 0, 50, 10},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        m_oHandler.m_iCountAnswer = oCase.iCount;
        m_oHandler.m_iWrittenAnswer = oCase.iWritten;
        SetThreadTokenWrapper oImpersonation(m_hToken);
        ASSERT_TRUE(oImpersonation.HaveAppliedImpersonationToken());
        EXPECT_EQ(PageMediaSizePtPcHelper::GetPaperInfoForAnXpsFilter(u"Office").size(),
                  oCase.nExpected);
    }
    m_oHandler.m_iCountAnswer = 2;
    m_oHandler.m_iWrittenAnswer = FakeHandler::kCopied;
    EXPECT_EQ(
        PageMediaSizePtPcHelper::GetFilteredPaperInfoForAnXpsFilter(u"Office", m_hToken).size(),
        2u);
    EXPECT_TRUE(m_oHandler.m_bImpersonating);
    // Not impersonating: nothing is asked.
    m_oHandler.m_iQueries = 0;
    m_oHandler.m_iCountAnswer = 2;
    EXPECT_TRUE(PageMediaSizePtPcHelper::GetPaperInfoForAnXpsFilter(u"Office").empty());
    EXPECT_EQ(m_oHandler.m_iQueries, 0);
}

TEST(PageMediaSizePtPcHelperTest, FilteringKeepsOneFormPerSizeAmongTheOptionalKinds)
{
    const std::vector<_tag_FormsInfoRec> vForms = {
        Form(1, 100, 200, 1, 25004),     Form(2, 2100, 2970, 2, 25001),
        Form(3, 100, 200, 3, 25005),     Form(4, 300, 400, 4, 25003),
        Form(5, 300, 400, 5, 25005),     Form(6, 2100, 2970, 6, 25002),
        Form(7, 500, 600, 7, 25006),     Form(8, 0, 0, 8, 25008),
        Form(9, 700, 800, 9, 25004),     Form(10, 700, 800, 10, 25004),
        Form(11, 2100, 2970, 11, 25004),
    };
    std::vector<std::uint16_t> vKept;
    for (const auto& o : PageMediaSizePtPcHelper::FilterPaperSizeListForPrintTicket(vForms))
        vKept.push_back(o.wPaperNumber);
    // Pass 1 in order, then 25004, 25005, 25003 with sizes not yet kept.
    EXPECT_EQ(vKept, (std::vector<std::uint16_t>{2, 6, 8, 1, 9, 5}));
}

TEST(PageMediaSizePtPcHelperTest, FindFormInfoRectBySizeAndValue)
{
    const std::vector<_tag_FormsInfoRec> vForms = {
        Form(256, 0, 0, 6730, 25008), Form(9, 2100, 2970, 5200, 25001),
        Form(70, 2100, 2970, 5290, 25004), Form(1, 2159, 2794, 5201, 25001)};
    static const struct
    {
        const char* pszCase;
        int iWidth, iHeight;
        std::int32_t iValue;
        HRESULT hrExpected;
        std::uint16_t wPaper;
        std::uint32_t dwWidth, dwHeight;
    } s_aCases[] = {
        {"unset value: first of the size", 210000, 297000, 5001, S_OK, 9, 2100, 2970},
        {"value of the second", 210099, 297050, 5290, S_OK, 70, 2100, 2970},
        {"value no form has", 210000, 297000, 1234, S_OK, 9, 2100, 2970},
        {"size no form has", 100000, 150000, 5001, S_FALSE, 256, 1000, 1500},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        _tag_FormsInfoRec oForm{};
        EXPECT_EQ(PageMediaSizePtPcHelper::FindFormInfoRect(vForms, oCase.iWidth, oCase.iHeight,
                                                            oCase.iValue, &oForm),
                  oCase.hrExpected);
        EXPECT_EQ(oForm.wPaperNumber, oCase.wPaper);
        EXPECT_EQ(oForm.dwWidth, oCase.dwWidth);
        EXPECT_EQ(oForm.dwHeight, oCase.dwHeight);
    }
    _tag_FormsInfoRec oUntouched = Form(3, 3, 3, 3, 3);
    EXPECT_EQ(PageMediaSizePtPcHelper::FindFormInfoRect({vForms[1]}, 1, 1, 5001, &oUntouched),
              S_FALSE);
    EXPECT_EQ(oUntouched.wPaperNumber, 3);
    EXPECT_EQ(PageMediaSizePtPcHelper::FindFormInfoRect(vForms, 1, 1, 5001, nullptr), E_POINTER);
}

TEST(PageMediaSizePtPcHelperTest, OptionNamesOfForms)
{
    FakeSizes oSizes;
    static const struct
    {
        const char* pszCase;
        bool bCustom, bPostScript;
        _tag_FormsInfoRec oForm;
        const char16_t* pszName;
        PrintSchema::MsPrintTicketNamespacesEnum eNamespace;
    } s_aCases[] = {
        {"custom for PostScript", true, true, Form(256, 1, 1, 1, 25008), u"PSCustomMediaSize",
         PrintSchema::MS_PT_NAMESPACE_KEYWORDS},
        {"custom", true, false, Form(256, 1, 1, 1, 25008), u"CustomMediaSize",
         PrintSchema::MS_PT_NAMESPACE_KEYWORDS},
        {"filed and predefined", false, false, Form(9, 2100, 2970, 5200, 25001), u"ISOA4",
         PrintSchema::MS_PT_NAMESPACE_KEYWORDS},
        {"filed, private name", false, false, Form(9, 2100, 2970, 99, 25004), u"MyA4",
         PrintSchema::MS_PT_NAMESPACE_USER_KEYWORDS},
        {"not filed: name untouched", false, false, Form(9, 2100, 2970, 77, 25002), u"before",
         PrintSchema::MS_PT_NAMESPACE_KEYWORDS},
        {"driver custom size", false, false, Form(300, 2100, 2970, 1, 25003),
         u"DriverCustomSize_300_2100x2970", PrintSchema::MS_PT_NAMESPACE_USER_KEYWORDS},
        {"user form", false, false, Form(301, 1000, 2000, 1, 25005), u"UserForm_301_1000x2000",
         PrintSchema::MS_PT_NAMESPACE_USER_KEYWORDS},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        CVString sName(u"before");
        auto eNamespace = PrintSchema::MS_PT_NAMESPACE_FRAMEWORK;
        PageMediaSizePtPcHelper::GetMsPageMediaSizeOptionName(
            oCase.bCustom, oCase.bPostScript, &oSizes, oCase.oForm, &sName, &eNamespace);
        EXPECT_EQ(sName, CVString(oCase.pszName));
        EXPECT_EQ(eNamespace, oCase.eNamespace);
    }
    CVString sName;
    auto eNamespace = PrintSchema::MS_PT_NAMESPACE_FRAMEWORK;
    EXPECT_EQ(ThrownHresult(
                  [&]
                  {
                      PageMediaSizePtPcHelper::GetMsPageMediaSizeOptionName(
                          false, false, &oSizes, Form(1, 1, 1, 1, 25006), &sName, &eNamespace);
                  }),
              E_FAIL);
    EXPECT_EQ(ThrownHresult(
                  [&]
                  {
                      PageMediaSizePtPcHelper::GetMsPageMediaSizeOptionName(
                          false, false, &oSizes, Form(1, 1, 1, 1, 25001), nullptr, &eNamespace);
                  }),
              E_POINTER);
}

TEST(PageMediaSizePtPcHelperTest, PageMediaSizeWrittenAndReadBack)
{
    FakeSizes oSizes;
    static const struct
    {
        const char* pszCase;
        _tag_FormsInfoRec oForm;
        bool bPostScript;
        int iParameterRefs;
        int iParameterInits;
        const char16_t* pszName;
        const char16_t* pszPrefix;
        int iWidth, iHeight;
    } s_aCases[] = {
        {"custom for PostScript", Form(256, 1000, 2000, 6730, 25008), true, 5, 5,
         u"PSCustomMediaSize", u"psk:", 100000, 200000},
        {"custom", Form(256, 1000, 2000, 6730, 25008), false, 2, 2, u"CustomMediaSize", u"psk:",
         100000, 200000},
        {"filed", Form(9, 2100, 2970, 5200, 25001), false, 0, 0, u"ISOA4", u"psk:", 210000, 297000},
        {"driver custom", Form(300, 2100, 2970, 1, 25003), false, 0, 0,
         u"DriverCustomSize_300_2100x2970", u"vk:", 210000, 297000},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        // A ticket that holds a size and its parameters already: they go.
        PrintTicketXmlDocument oTicket(Load(Ticket(
            "<psf:Feature name=\"psk:PageMediaSize\"><psf:Option name=\"psk:NorthAmericaLetter\"/>"
            "</psf:Feature><psf:ParameterInit name=\"psk:PageMediaSizePSWidth\"><psf:Value "
            "xsi:type=\"xsd:integer\">1</psf:Value></psf:ParameterInit>",
            "vk")));
        _tag_FormsInfoRec oForm = oCase.oForm;
        ASSERT_EQ(PageMediaSizePtPcHelper::AddOrReplacePageMediaSize(oTicket, oCase.bPostScript,
                                                                     &oSizes, oForm),
                  S_OK);
        CVString sXml;
        oTicket.get_xml(&sXml);
        const std::string sText = sXml.ToUtf8();
        auto Count = [&](const std::string& sNeedle)
        {
            int n = 0;
            for (std::size_t i = sText.find(sNeedle); i != std::string::npos;
                 i = sText.find(sNeedle, i + 1))
                ++n;
            return n;
        };
        EXPECT_EQ(Count("<psf:Feature name=\"psk:PageMediaSize\""), 1);
        EXPECT_EQ(Count("NorthAmericaLetter"), 0);
        EXPECT_EQ(Count("<psf:ParameterRef "), oCase.iParameterRefs);
        EXPECT_EQ(Count("<psf:ParameterInit "), oCase.iParameterInits);
        if (oCase.bPostScript)
        {
            EXPECT_NE(sText.find("PageMediaSizePSOrientation\"><psf:Value xsi:type=\"xsd:integer\">"
                                 "1<"),
                      std::string::npos)
                << sText;
        }

        CVString sName;
        CVString sPrefix;
        int iWidth = -1;
        int iHeight = -1;
        EXPECT_EQ(PageMediaSizePtPcHelper::GetPrintTicketPaperSizeInformation(
                      oTicket, &oSizes, sName, sPrefix, iWidth, iHeight),
                  S_OK);
        EXPECT_EQ(sName, CVString(oCase.pszName));
        EXPECT_EQ(sPrefix, CVString(oCase.pszPrefix));
        EXPECT_EQ(iWidth, oCase.iWidth);
        EXPECT_EQ(iHeight, oCase.iHeight);
    }
}

TEST(PageMediaSizePtPcHelperTest, PaperSizeInformationOfTicketsWithoutAnOptionName)
{
    FakeSizes oSizes;
    static const struct
    {
        const char* pszCase;
        std::string sProperties;
        const char16_t* pszName;
        const char16_t* pszPrefix;
    } s_aCases[] = {
        {"PostScript size", "PSWidth|5000|PSHeight|6000", u"PSCustomMediaSize", u"psk:"},
        {"filed size", "MediaSizeWidth|210000|MediaSizeHeight|297000", u"ISOA4", u"psk:"},
        {"size not filed", "MediaSizeWidth|1000|MediaSizeHeight|2000", u"CustomMediaSize", u"psk:"},
        {"zero size", "MediaSizeWidth|0|MediaSizeHeight|2000", u"", u""},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        std::vector<std::string> vs;
        std::size_t nStart = 0;
        for (std::size_t n = oCase.sProperties.find('|'); n != std::string::npos;
             n = oCase.sProperties.find('|', nStart))
        {
            vs.push_back(oCase.sProperties.substr(nStart, n - nStart));
            nStart = n + 1;
        }
        vs.push_back(oCase.sProperties.substr(nStart));
        std::string sOption = "<psf:Option>";
        for (std::size_t i = 0; i + 1 < vs.size(); i += 2)
            sOption += "<psf:ScoredProperty name=\"psk:" + vs[i] +
                       "\"><psf:Value xsi:type=\"xsd:integer\">" + vs[i + 1] +
                       "</psf:Value></psf:ScoredProperty>";
        sOption += "</psf:Option>";
        PrintTicketXmlDocument oTicket(
            Load(Ticket("<psf:Feature name=\"psk:PageMediaSize\">" + sOption + "</psf:Feature>")));
        CVString sName;
        CVString sPrefix;
        int iWidth = 0;
        int iHeight = 0;
        EXPECT_EQ(PageMediaSizePtPcHelper::GetPrintTicketPaperSizeInformation(
                      oTicket, &oSizes, sName, sPrefix, iWidth, iHeight),
                  S_OK);
        EXPECT_EQ(sName, CVString(oCase.pszName));
        EXPECT_EQ(sPrefix, CVString(oCase.pszPrefix));
    }
    PrintTicketXmlDocument oWithout(Load(Ticket("")));
    CVString sName;
    CVString sPrefix;
    int iWidth = 0;
    int iHeight = 0;
    EXPECT_EQ(PageMediaSizePtPcHelper::GetPrintTicketPaperSizeInformation(oWithout, &oSizes, sName,
                                                                          sPrefix, iWidth, iHeight),
              E_FAIL);
}

TEST(PageMediaSizePtPcHelperTest, InputBinAndMediaTypeReplaced)
{
    PrintTicketXmlDocument oTicket(
        Load(Ticket("<psf:Feature name=\"psk:PageInputBin\"><psf:Option name=\"psk:Tray2\"/>"
                    "</psf:Feature><psf:Feature name=\"psk:PageMediaType\"><psf:Option "
                    "name=\"psk:Plain\"/></psf:Feature>",
                    "vk")));
    const std::int32_t iStationery = 6800;
    const MediaTypeDataEntry oEntry =
        MediaTypeDataEntry::GetMediaTypeAndPrintSchemaMappings(&iStationery);
    ASSERT_EQ(PageMediaSizePtPcHelper::FixInputBinMediaType(oTicket, oEntry), S_OK);
    CVString sXml;
    oTicket.get_xml(&sXml);
    EXPECT_EQ(sXml.Find(u"Tray2"), -1);
    // One PageMediaType: the old one went.
    const int iFirst = sXml.Find(u"name=\"psk:PageMediaType\"");
    EXPECT_NE(iFirst, -1);
    EXPECT_EQ(sXml.Find(u"name=\"psk:PageMediaType\"", iFirst + 1), -1);
    EXPECT_NE(sXml.Find(u"<psf:Option name=\"psk:AutoSelect\"/>"), -1);
    EXPECT_NE(sXml.Find(CVString(u"<psf:Option name=\"psk:") + oEntry.m_sOptionName + u"\">"), -1);
    EXPECT_NE(sXml.Find(u"psk:Material"), -1);
    CVString sOption;
    EXPECT_EQ(oTicket.GetFeatureOption(u"PageInputBin", &sOption), S_OK);
    EXPECT_EQ(sOption, CVString(u"AutoSelect"));
}

TEST(GDIPlusTest, EveryObjectsShutdownIsMatched)
{
    const int iBefore = GDIPlus::GetStartedCount();
    {
        GDIPlus oFirst;
        EXPECT_EQ(oFirst.GetGDIPlusStartStatus(), GDIPlus::Ok);
        // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is tested
        GDIPlus oCopy(oFirst);
        GDIPlus oAssigned;
        oAssigned = oFirst;
        EXPECT_EQ(GDIPlus::GetStartedCount(), iBefore + 3);
    }
    EXPECT_EQ(GDIPlus::GetStartedCount(), iBefore);
}
