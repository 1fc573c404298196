// XPS filters driven through an in-memory pipeline from initialisation to
// shutdown: the part loop and its held-back document parts, the handshake,
// the output destination, and the byte-copy filter.
#include "filterpipeline/filterutilities/xpsfilterbase.h"

#include "filterpipeline/filterutilities/printschema_testsupport.h"
#include "filterpipeline/filterutilities/streamfilterbase.h"
#include "platform/printsystem/printsystem.h"
#include "platform/testing/memoryxpspipeline.h"
#include "support/printsystemseed_testsupport.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;
using namespace printschematest;

namespace
{

/// A filter that records which handler saw which part, and hands every part
/// on through the base.
class RecordingFilter final : public XpsFilterBase
{
public:
    struct Call
    {
        std::string sHandler;
        IUnknown* poPart;  ///< not a reference; compared only
    };

    HRESULT OnXpsDocument(IXpsDocument* po) override
    {
        m_voCalls.push_back({"document", po});
        return XpsFilterBase::OnXpsDocument(po);
    }
    HRESULT OnFixedDocumentSequence(IFixedDocumentSequence* po) override
    {
        m_voCalls.push_back({"sequence", po});
        return XpsFilterBase::OnFixedDocumentSequence(po);
    }
    HRESULT OnFixedDocument(IFixedDocument* po) override
    {
        m_voCalls.push_back({"fixeddocument", po});
        return XpsFilterBase::OnFixedDocument(po);
    }
    HRESULT OnFixedPage(IFixedPage* po) override
    {
        m_voCalls.push_back({"page", po});
        if (m_bThrowOnPage)
            QD_THROW_COM(E_UNEXPECTED);
        return XpsFilterBase::OnFixedPage(po);
    }
    HRESULT OnFinalize() override
    {
        m_voCalls.push_back({"finalize", nullptr});
        return XpsFilterBase::OnFinalize();
    }

    std::vector<Call> m_voCalls;
    bool m_bThrowOnPage = false;
};

/// The pipeline around one filter: the bag with a printer, a user token and
/// the per-user ticket, the manager control, the reader and the writer.
struct Pipeline
{
    Pipeline()
    {
        poBag->SetString(u"PrinterName", u"Office");
        poBag->SetHandle(u"UserSecurityToken", nullptr);
        auto* poTicket = new MemoryReadStreamFactory(Ticket(""));
        poBag->SetUnknown(u"PerUserPrintTicket", poTicket);
        poTicket->Release();
    }
    ~Pipeline()
    {
        if (poCommunicator != nullptr)
            poCommunicator->Release();
        poConsumer->Release();
        poProvider->Release();
        poControl->Release();
        poBag->Release();
    }
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    /// Connects the reader and writer as the interfaces given.
    /// Connects the reader and writer, or an object of no known kind in
    /// place of either.
    void Connect(FilterBase* poFilter, bool bReaderKnown = true, bool bWriterKnown = true)
    {
        auto* poStranger = new MemoryUnknownPart();
        poCommunicator = new MemoryCommunicator(
            bReaderKnown ? static_cast<IUnknown*>(poProvider) : poStranger, IID_IUnknown,
            bWriterKnown ? static_cast<IUnknown*>(poConsumer) : poStranger, IID_IUnknown);
        poStranger->Release();
        ASSERT_EQ(poFilter->InitializeFilter(poCommunicator, poBag, poControl), S_OK);
    }
    /// Hands the part to the provider and returns it (not a reference).
    template <typename T>
    T* Add(T* poPart)
    {
        poProvider->AddPart(poPart);
        return poPart;
    }
    std::vector<std::string> SentKinds() const
    {
        std::vector<std::string> vs;
        for (const auto& o : poConsumer->GetSent())
            vs.push_back(o.sKind);
        return vs;
    }

    MemoryPropertyBag* poBag = new MemoryPropertyBag();
    MemoryManagerControl* poControl = new MemoryManagerControl();
    MemoryDocumentProvider* poProvider = new MemoryDocumentProvider();
    MemoryDocumentConsumer* poConsumer = new MemoryDocumentConsumer();
    MemoryCommunicator* poCommunicator = nullptr;
};

std::vector<std::string> Handlers(const RecordingFilter& oFilter)
{
    std::vector<std::string> vs;
    for (const auto& o : oFilter.m_voCalls)
        vs.push_back(o.sHandler);
    return vs;
}

}  // namespace

TEST(XpsFilterBaseTest, DocumentPartsHeldBackUntilTheFirstPageThenHandledAtOnce)
{
    Pipeline oPipeline;
    auto* poFilter = new RecordingFilter();
    oPipeline.Connect(poFilter);
    auto* poDocument = oPipeline.Add(new MemoryXpsDocument());
    auto* poSequence = oPipeline.Add(new MemoryFixedDocumentSequence());
    auto* poFirst = oPipeline.Add(new MemoryFixedDocument());
    auto* poPage1 = oPipeline.Add(new MemoryFixedPage());
    auto* poSecond = oPipeline.Add(new MemoryFixedDocument());
    auto* poPage2 = oPipeline.Add(new MemoryFixedPage());
    auto* poOther = oPipeline.Add(new MemoryUnknownPart());

    EXPECT_EQ(poFilter->StartOperation(), S_OK);

    const std::vector<std::string> vsExpected = {
        "document", "sequence", "fixeddocument", "page", "fixeddocument", "page", "finalize"};
    EXPECT_EQ(Handlers(*poFilter), vsExpected);
    ASSERT_EQ(poFilter->m_voCalls.size(), vsExpected.size());
    EXPECT_EQ(poFilter->m_voCalls[0].poPart, static_cast<IXpsDocument*>(poDocument));
    EXPECT_EQ(poFilter->m_voCalls[1].poPart, static_cast<IFixedDocumentSequence*>(poSequence));
    EXPECT_EQ(poFilter->m_voCalls[2].poPart, static_cast<IFixedDocument*>(poFirst));
    EXPECT_EQ(poFilter->m_voCalls[3].poPart, static_cast<IFixedPage*>(poPage1));
    EXPECT_EQ(poFilter->m_voCalls[4].poPart, static_cast<IFixedDocument*>(poSecond));
    EXPECT_EQ(poFilter->m_voCalls[5].poPart, static_cast<IFixedPage*>(poPage2));

    // The unknown part goes to the writer unchanged; the writer is closed.
    const std::vector<std::string> vsSent = {"document",      "sequence", "fixeddocument", "page",
                                             "fixeddocument", "page",     "unknown"};
    EXPECT_EQ(oPipeline.SentKinds(), vsSent);
    EXPECT_EQ(oPipeline.poConsumer->GetSent().back().poPart, static_cast<IUnknown*>(poOther));
    EXPECT_TRUE(oPipeline.poConsumer->IsClosed());
    EXPECT_EQ(poFilter->GetFixedDocumentCount(), 2u);
    EXPECT_EQ(poFilter->GetFixedPageCount(), 2u);
    EXPECT_EQ(oPipeline.poControl->GetFinishedCount(), 1);
    EXPECT_TRUE(oPipeline.poControl->GetShutdownRequests().empty());
    EXPECT_EQ(GetApartmentDepth(), 0);

    // Shutting down after the finish does not report it again, nor does the
    // destruction.
    EXPECT_EQ(poFilter->ShutdownOperation(), S_OK);
    poFilter->Release();
    EXPECT_EQ(oPipeline.poControl->GetFinishedCount(), 1);
}

TEST(XpsFilterBaseTest, ADocumentWithoutItsXpsDocumentPartHandsNullAtTheFirstPage)
{
    Pipeline oPipeline;
    auto* poFilter = new RecordingFilter();
    oPipeline.Connect(poFilter);
    oPipeline.Add(new MemoryFixedDocumentSequence());
    oPipeline.Add(new MemoryFixedDocument());
    oPipeline.Add(new MemoryFixedPage());

    EXPECT_EQ(poFilter->StartOperation(), S_OK);
    ASSERT_FALSE(poFilter->m_voCalls.empty());
    EXPECT_EQ(poFilter->m_voCalls[0].sHandler, "document");
    EXPECT_EQ(poFilter->m_voCalls[0].poPart, nullptr);
    const std::vector<std::string> vsSent = {"sequence", "fixeddocument", "page"};
    EXPECT_EQ(oPipeline.SentKinds(), vsSent);
    poFilter->Release();
}

TEST(XpsFilterBaseTest, PartTicketsReachTheTicketManagerByScope)
{
    Pipeline oPipeline;
    auto* poFilter = new RecordingFilter();
    oPipeline.Connect(poFilter);
    auto* poTicket = new MemoryPart(
        u"/Documents/1/Doc_PT.xml", IID_IPartPrintTicket,
        Ticket("<psf:Feature name=\"psk:PageOrientation\"><psf:Option name=\"psk:Landscape\"/>"
               "</psf:Feature>"));
    oPipeline.Add(new MemoryFixedDocumentSequence());
    oPipeline.Add(new MemoryFixedDocument(poTicket));
    oPipeline.Add(new MemoryFixedPage());
    poTicket->Release();

    ASSERT_EQ(poFilter->StartOperation(), S_OK);
    // The document's ticket holds the orientation; the job's (a copy of the
    // default, the sequence carrying none) does not.
    XpsFilterPrintTicket* poFilterTicket = nullptr;
    ASSERT_EQ(poFilter->GetPrintTicketManager().GetTicket(kPTDocumentScope, &poFilterTicket), S_OK);
    EXPECT_EQ(poFilterTicket->GetOrientation(), PrintSchema::PageOrientation::Landscape);
    CVString sJob;
    CVString sDocument;
    poFilterTicket
        ->GetCopyOfOriginalPrintTicketXmlDocumentPtr(XpsFilterPrintTicketBase::kFilterPtJob)
        ->get_xml(&sJob);
    poFilterTicket
        ->GetCopyOfOriginalPrintTicketXmlDocumentPtr(XpsFilterPrintTicketBase::kFilterPtDocument)
        ->get_xml(&sDocument);
    EXPECT_EQ(sJob.Find(u"Landscape"), -1);
    EXPECT_NE(sDocument.Find(u"Landscape"), -1);
    EXPECT_EQ(poFilter->GetPrinterName(), CVString(u"Office"));
    poFilter->Release();
}

TEST(XpsFilterBaseTest, InitializeFilterRefusesNullsAndAsksAnEarlierControlToShutDown)
{
    Pipeline oPipeline;
    auto* poFilter = new RecordingFilter();
    auto* poCommunicator = new MemoryCommunicator(nullptr, IID_IUnknown, nullptr, IID_IUnknown);
    // Nothing stored yet: no one to ask.
    EXPECT_EQ(poFilter->InitializeFilter(poCommunicator, nullptr, oPipeline.poControl), E_POINTER);
    EXPECT_TRUE(oPipeline.poControl->GetShutdownRequests().empty());
    ASSERT_EQ(poFilter->InitializeFilter(poCommunicator, oPipeline.poBag, oPipeline.poControl),
              S_OK);
    EXPECT_EQ(poFilter->InitializeFilter(poCommunicator, nullptr, oPipeline.poControl), E_POINTER);
    EXPECT_EQ(poFilter->InitializeFilter(nullptr, oPipeline.poBag, oPipeline.poControl), E_POINTER);
    EXPECT_EQ(oPipeline.poControl->GetShutdownRequests(),
              (std::vector<HRESULT>{E_POINTER, E_POINTER}));
    poCommunicator->Release();
    poFilter->Release();
    // The destruction reports the finish of a filter that never ran.
    EXPECT_EQ(oPipeline.poControl->GetFinishedCount(), 1);
}

TEST(XpsFilterBaseTest, FailuresOfTheSetUpShutThePipelineDown)
{
    static const struct
    {
        const char* pszCase;
        bool bReaderKnown;
        bool bWriterKnown;
        const char16_t* pszDropProperty;  ///< a bag value taken away, or null
        HRESULT hrExpected;
    } s_aCases[] = {
        {"reader is no document provider", false, true, nullptr, E_FAIL},
        {"writer is no document consumer", true, false, nullptr, E_FAIL},
        {"no per-user ticket", true, true, u"PerUserPrintTicket",
         HRESULT_FROM_WIN32(ERROR_NOT_FOUND)},
        {"no printer name", true, true, u"PrinterName", HRESULT_FROM_WIN32(ERROR_NOT_FOUND)},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        Pipeline oPipeline;
        if (oCase.pszDropProperty != nullptr)
            oPipeline.poBag->DeleteProperty(oCase.pszDropProperty);
        auto* poFilter = new RecordingFilter();
        oPipeline.Connect(poFilter, oCase.bReaderKnown, oCase.bWriterKnown);
        oPipeline.Add(new MemoryFixedPage());
        EXPECT_EQ(poFilter->StartOperation(), oCase.hrExpected);
        EXPECT_TRUE(poFilter->m_voCalls.empty());
        ASSERT_FALSE(oPipeline.poControl->GetShutdownRequests().empty());
        EXPECT_EQ(oPipeline.poControl->GetShutdownRequests().back(), oCase.hrExpected);
        EXPECT_EQ(oPipeline.poControl->GetFinishedCount(), 1);
        EXPECT_EQ(GetApartmentDepth(), 0);
        poFilter->Release();
    }
}

TEST(XpsFilterBaseTest, BagValuesOfTheWrongKindOrSizeAreRefused)
{
    static const struct
    {
        const char* pszCase;
        std::u16string sPrinterName;
        bool bNameAsNumber;
    } s_aCases[] = {
        {"name as a number", u"Office", true},
        {"name beyond the print system's limit", std::u16string(261, u'x'), false},
        {"name with a NUL inside", std::u16string(u"Off\0ice", 7), false},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        Pipeline oPipeline;
        if (oCase.bNameAsNumber)
            oPipeline.poBag->SetUInt32(u"PrinterName", 7);
        else
            oPipeline.poBag->SetString(u"PrinterName", oCase.sPrinterName);
        auto* poFilter = new RecordingFilter();
        oPipeline.Connect(poFilter);
        EXPECT_EQ(poFilter->StartOperation(), E_INVALIDARG);
        poFilter->Release();
    }
}

TEST(XpsFilterBaseTest, AnExceptionWhileAPartIsHandledFailsTheOperation)
{
    Pipeline oPipeline;
    auto* poFilter = new RecordingFilter();
    poFilter->m_bThrowOnPage = true;
    oPipeline.Connect(poFilter);
    oPipeline.Add(new MemoryFixedPage());
    oPipeline.Add(new MemoryFixedPage());
    EXPECT_EQ(poFilter->StartOperation(), E_FAIL);
    // The loop ends at the failing page.
    EXPECT_EQ(poFilter->GetFixedPageCount(), 1u);
    EXPECT_EQ(oPipeline.poControl->GetShutdownRequests(), std::vector<HRESULT>{E_FAIL});
    EXPECT_TRUE(oPipeline.poConsumer->IsClosed());
    poFilter->Release();
}

TEST(XpsFilterBaseTest, AFinishedFilterStopsAtTheNextPartAndSucceedsAfterAReadFailure)
{
    Pipeline oPipeline;
    auto* poFilter = new RecordingFilter();
    oPipeline.Connect(poFilter);
    oPipeline.Add(new MemoryFixedPage());
    EXPECT_EQ(poFilter->ShutdownOperation(), S_OK);
    EXPECT_EQ(poFilter->StartOperation(), S_OK);
    EXPECT_EQ(Handlers(*poFilter), std::vector<std::string>{"finalize"});
    EXPECT_EQ(oPipeline.poControl->GetFinishedCount(), 1);
    poFilter->Release();

    Pipeline oFailing;
    auto* poSecond = new RecordingFilter();
    oFailing.Connect(poSecond);
    oFailing.poProvider->FailAfter(0, E_ABORT);
    EXPECT_EQ(poSecond->ShutdownOperation(), S_OK);
    // The failure after the filter's own finish is no failure of the job.
    EXPECT_EQ(poSecond->StartOperation(), S_OK);
    EXPECT_TRUE(oFailing.poControl->GetShutdownRequests().empty());
    poSecond->Release();
}

TEST(XpsFilterBaseTest, OutputDestinationFromTheOutputFileNameOrThePort)
{
    ASSERT_NO_FATAL_FAILURE(seedtest::Seed(R"([driver "D"]
"Driver"="d.dll"
"Data File"="d.gpd"
"Configuration File"="d.dll"
[port "Local Port" "LPT1:"]
[port "Local Port" "NUL:"]
[port "Local Port" "C:\out\job.prn"]
[printer "ToFile"]
"Driver"="D"
"Port"="file:"
[printer "ToNul"]
"Driver"="D"
"Port"="NUL:"
[printer "ToPath"]
"Driver"="D"
"Port"="C:\\out\\job.prn"
[printer "ToPort"]
"Driver"="D"
"Port"="LPT1:"
)"));
    static const struct
    {
        const char* pszCase;
        const char16_t* pszOutputFile;  ///< null: no such bag value
        const char16_t* pszPrinter;     ///< null: no printer handle in the bag
        FilterBase::OuputDestinationEnum eExpected;
        bool bToFile;
        const char16_t* pszFileName;
    } s_aCases[] = {
        {"output file named", u"C:\\Users\\u\\a.xps", u"ToPort", FilterBase::kDestinationOutputFile,
         true, u"C:\\Users\\u\\a.xps"},
        {"blank output file name", u"   ", u"ToPort", FilterBase::kDestinationPort, false, u"   "},
        {"FILE: port", nullptr, u"ToFile", FilterBase::kDestinationFilePort, true, u""},
        {"nul: port", nullptr, u"ToNul", FilterBase::kDestinationNulPort, false, u""},
        {"path port", u"", u"ToPath", FilterBase::kDestinationPathPort, true, u"C:\\out\\job.prn"},
        {"no printer", nullptr, nullptr, FilterBase::kDestinationNoPrinterInfo, false, u""},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        Pipeline oPipeline;
        HANDLE hPrinter = nullptr;
        if (oCase.pszPrinter != nullptr)
        {
            ASSERT_EQ(OpenPrinter(oCase.pszPrinter, &hPrinter, nullptr), 0u);
            oPipeline.poBag->SetHandle(u"PrinterHandle", hPrinter);
        }
        if (oCase.pszOutputFile != nullptr)
            oPipeline.poBag->SetString(u"PrintOutputFileName", oCase.pszOutputFile);
        auto* poFilter = new RecordingFilter();
        oPipeline.Connect(poFilter);
        EXPECT_EQ(poFilter->GetOutputDestinationEnum(), FilterBase::kDestinationUnknown);
        EXPECT_EQ(poFilter->IsJobDefinitelyBeingPrintedToFile(), oCase.bToFile);
        EXPECT_EQ(poFilter->GetOutputDestinationEnum(), oCase.eExpected);
        EXPECT_EQ(poFilter->GetOutputFilenameIfKnown(), CVString(oCase.pszFileName));
        // Worked out once: the bag is not asked again.
        const int iReads = oPipeline.poBag->GetReadCount(u"PrintOutputFileName");
        poFilter->IsJobDefinitelyBeingPrintedToFile();
        EXPECT_EQ(oPipeline.poBag->GetReadCount(u"PrintOutputFileName"), iReads);
        poFilter->Release();
        if (hPrinter != nullptr)
            ClosePrinter(hPrinter);
    }
}

TEST(XpsFilterBaseTest, PrinterHandleAndJobIdAreReadOnce)
{
    Pipeline oPipeline;
    oPipeline.poBag->SetUInt32(u"PrintJobId", 42);
    auto* poFilter = new RecordingFilter();
    std::uint32_t uJob = 0;
    HANDLE hPrinter = nullptr;
    EXPECT_EQ(poFilter->GetJobIdFromPropertyBag(&uJob), E_POINTER);  // no bag yet
    oPipeline.Connect(poFilter);
    EXPECT_EQ(poFilter->GetPrinterHandleFromPropertyBag(&hPrinter),
              HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
    EXPECT_EQ(hPrinter, INVALID_HANDLE_VALUE);
    ASSERT_EQ(poFilter->GetJobIdFromPropertyBag(&uJob), S_OK);
    EXPECT_EQ(uJob, 42u);
    oPipeline.poBag->SetUInt32(u"PrintJobId", 43);
    ASSERT_EQ(poFilter->GetJobIdFromPropertyBag(&uJob), S_OK);
    EXPECT_EQ(uJob, 42u);
    EXPECT_EQ(oPipeline.poBag->GetReadCount(u"PrintJobId"), 1);
    poFilter->Release();
}

namespace
{

class CopyFilter final : public VStreamFilterBase
{
};

struct StreamPipeline
{
    explicit StreamPipeline(std::string sInput) : poReader(new MemoryReadStream(std::move(sInput)))
    {
        poBag->SetString(u"PrinterName", u"Office");
        poBag->SetHandle(u"UserSecurityToken", nullptr);
        auto* poTicket = new MemoryReadStreamFactory(Ticket(""));
        poBag->SetUnknown(u"PerUserPrintTicket", poTicket);
        poTicket->Release();
        poCommunicator =
            new MemoryCommunicator(poReader, IID_IPrintReadStream, poWriter, IID_IPrintWriteStream);
    }
    ~StreamPipeline()
    {
        poCommunicator->Release();
        poReader->Release();
        poWriter->Release();
        poControl->Release();
        poBag->Release();
    }
    StreamPipeline(const StreamPipeline&) = delete;
    StreamPipeline& operator=(const StreamPipeline&) = delete;

    MemoryReadStream* poReader;
    MemoryWriteStream* poWriter = new MemoryWriteStream();
    MemoryPropertyBag* poBag = new MemoryPropertyBag();
    MemoryManagerControl* poControl = new MemoryManagerControl();
    MemoryCommunicator* poCommunicator;
};

}  // namespace

TEST(VStreamFilterBaseTest, CopiesTheStreamInBlocksAndStopsAtAnEmptyRead)
{
    static const struct
    {
        const char* pszCase;
        std::size_t cbInput;
        ULONG cbReadLimit;
        bool bStall;
        std::size_t cbExpected;
        int iWrites;
    } s_aCases[] = {
        {"empty input", 0, 0xFFFFFFFF, false, 0, 0},
        {"one block and a bit", 4097, 0xFFFFFFFF, false, 4097, 2},
        {"exactly two blocks", 8192, 0xFFFFFFFF, false, 8192, 2},
        {"short reads", 1000, 300, false, 1000, 4},
        {"a read of 0 bytes before the end", 5000, 0xFFFFFFFF, true, 0, 0},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszCase);
        std::string sInput;
        for (std::size_t i = 0; i < oCase.cbInput; ++i)
            sInput.push_back(static_cast<char>('a' + i % 26));
        StreamPipeline oPipeline(sInput);
        oPipeline.poReader->SetReadLimit(oCase.cbReadLimit);
        if (oCase.bStall)
            oPipeline.poReader->StallNextRead();
        auto* poFilter = new CopyFilter();
        ASSERT_EQ(poFilter->InitializeFilter(oPipeline.poCommunicator, oPipeline.poBag,
                                             oPipeline.poControl),
                  S_OK);
        EXPECT_EQ(poFilter->StartOperation(), S_OK);
        EXPECT_EQ(oPipeline.poWriter->GetBytes(), sInput.substr(0, oCase.cbExpected));
        EXPECT_EQ(oPipeline.poWriter->GetWriteCount(), oCase.iWrites);
        EXPECT_TRUE(oPipeline.poWriter->IsClosed());
        EXPECT_EQ(oPipeline.poControl->GetFinishedCount(), 1);
        EXPECT_TRUE(oPipeline.poControl->GetShutdownRequests().empty());
        poFilter->Release();
    }
}

TEST(VStreamFilterBaseTest, AFailedReadOrWriteShutsThePipelineDown)
{
    for (const bool bFailRead : {true, false})
    {
        SCOPED_TRACE(bFailRead ? "read" : "write");
        StreamPipeline oPipeline(std::string(100, 'x'));
        if (bFailRead)
            oPipeline.poReader->FailReadsWith(E_ABORT);
        else
            oPipeline.poWriter->FailWritesWith(E_ABORT);
        auto* poFilter = new CopyFilter();
        ASSERT_EQ(poFilter->InitializeFilter(oPipeline.poCommunicator, oPipeline.poBag,
                                             oPipeline.poControl),
                  S_OK);
        EXPECT_EQ(poFilter->StartOperation(), E_ABORT);
        EXPECT_EQ(oPipeline.poControl->GetShutdownRequests(), std::vector<HRESULT>{E_ABORT});
        EXPECT_TRUE(oPipeline.poWriter->IsClosed());
        poFilter->Release();
    }
}

TEST(FilterBaseTest, CloseWriterOfTheBaseIsNotImplemented)
{
    class BareFilter final : public FilterBase
    {
    public:
        HRESULT StartOperation() override { return S_OK; }
    };
    auto* poFilter = new BareFilter();
    try
    {
        poFilter->CloseWriter();
        ADD_FAILURE() << "no exception";
    }
    catch (const VelkorComException& oError)
    {
        EXPECT_EQ(oError.GetHresult(), E_NOTIMPL);
    }
    poFilter->Release();
}
