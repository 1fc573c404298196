// Tests of the job items: both transports over one table, the escapes as the
// device context records them (answered by the stand-in core driver's
// renderer, loaded by its module name), and the process's collection with
// its bags, managers and threads.
#include "complugins/jobdata/virtualizedpdevjobdatamgr.h"

#include "platform/gdi/gdi.h"
#include "platform/identity/scopedprintexecutioncontext.h"
#include "platform/modules/moduleloader.h"
#include "platform/printsystem/printsystem.h"
#include "qdcoredrv/renderer.h"
#include "support/printsystemseed_testsupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

// Checks that job items written through one manager come back through another, over escapes on the
// device context and over bags kept in the process. The fixture installs the renderer, seeds a
// printer and opens a context on it. The tests then make managers through Manager(), mostly a new
// one for a call or two, so what they read back must lie in the renderer or the bag and not in the
// manager. Bags outlive their managers, so a test that stores on the shared path removes its entry
// before it ends.
constexpr const char16_t* kDriver = u"Velkor Job Data Driver";
// With these bits a manager on a valid handle takes the shared path; Manager() passes 0x40 for the
// GDI path.
constexpr std::uint64_t kXpsBits = 0x400;

// Takes ints and keeps the low eight bits of each, so 0xFF becomes the byte 255.
std::vector<BYTE> Bytes(std::initializer_list<int> li)
{
    std::vector<BYTE> vb;
    for (int i : li)
        vb.push_back(static_cast<BYTE>(i));
    return vb;
}

// Copies into a plain vector, so that a result can be compared with what Bytes() builds.
std::vector<BYTE> AsVector(const ByteBuffer& o)
{
    return std::vector<BYTE>(o.begin(), o.end());
}

/// The stand-in core driver, loaded once for the test program.
HMODULE CoreDriver()
{
    // The static is set on the first call and kept, so a failed load is kept as null too and is
    // not tried again. SetUp checks for that null before anything uses the module.
    static HMODULE s_h = platform::LoadLibrary(u"qdcoredrv.dll");
    return s_h;
}

// Finds the export by name in the loaded module and registers a renderer for kDriver with the
// given options. A missing export gives E_FAIL, which the callers' checks for S_OK turn into a
// test failure.
HRESULT InstallRenderer(DWORD dwOptions)
{
    // The compiler cannot check this cast: the function type has to match the export's real
    // signature.
    auto fn = reinterpret_cast<PFN_QdCoreDriverInstallRenderer>(
        platform::GetProcAddress(CoreDriver(), kQdCoreDriverInstallRenderer));
    return fn != nullptr ? fn(kDriver, dwOptions) : E_FAIL;
}

// Every test gets its own fixture object and so its own printer handle and context. The module,
// the renderer's options and the bags belong to the process and carry over from test to test.
class JobDataTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(CoreDriver(), nullptr) << platform::GetLastLoadErrorText();
        // Options 0 also undo the failing renderer, should the test that installs it stop at an
        // ASSERT before it puts the normal one back.
        ASSERT_EQ(InstallRenderer(0), S_OK);
        // The seeded driver name must equal kDriver, since the renderer is registered under that
        // name. The macro is needed because a fatal failure inside Seed would otherwise only leave
        // Seed and let the set-up go on. The vPDL value is what the last test relies on when it
        // lets the printer choose the path.
        ASSERT_NO_FATAL_FAILURE(seedtest::Seed(R"([driver "Velkor Job Data Driver"]
"Driver"="qdrender.dll"
"Configuration File"="qdcoredrv.dll"
[printer "Office"]
"Driver"="Velkor Job Data Driver"
"Port"="FILE:"
[printerdata "Office" "PrinterDriverData"]
"vPDL"="pclxl"
)"));
        // Zero is success here, unlike the BOOL of the Win32 function of that name.
        ASSERT_EQ(platform::OpenPrinter(u"Office", &m_hPrinter, nullptr), 0u);
        // Filled in before the context is made: a later test compares item 1 byte for byte with
        // this structure, so it must not change after CreateDCW.
        m_oDevmode.dmSize = sizeof m_oDevmode;
        m_oDevmode.dmColor = 1;
        m_hdc = platform::CreateDCW(nullptr, u"Office", nullptr, &m_oDevmode);
        ASSERT_NE(m_hdc, nullptr);
    }
    void TearDown() override
    {
        platform::DeleteDC(m_hdc);
        platform::ClosePrinter(m_hPrinter);
    }

    /// A manager of the transport: the GDI path on the context, or the
    /// shared path keyed by the context.
    VirtualizedPDevJobDataMgr Manager(bool fShared, DWORD dwNameSpace = 0)
    {
        // A new manager on every call, over the same context and printer. Two calls with equal
        // arguments therefore reach the same data through different objects.
        return VirtualizedPDevJobDataMgr(m_hdc, m_hPrinter, fShared ? kXpsBits : 0x40, dwNameSpace);
    }

    /// The escapes of the context from the `iFrom`-th on.
    std::vector<platform::EscapeRecord> EscapesFrom(std::size_t iFrom) const
    {
        // iFrom must not exceed the number of records, or the start would lie past the end. With 3
        // records at the start and 7 now, iFrom 3 gives the last 4.
        const auto vo = platform::GetEscapes(m_hdc);
        return std::vector<platform::EscapeRecord>(vo.begin() + static_cast<long>(iFrom), vo.end());
    }

    // Also serves as the key of a bag when a manager is given INVALID_HANDLE_VALUE for its
    // context.
    HANDLE m_hPrinter = nullptr;
    DEVMODEW m_oDevmode{};
    HDC m_hdc = nullptr;
};

}  // namespace

TEST_F(JobDataTest, ItemsComeBackOnBothTransports)
{
    // Tells which of the value fields of a row counts: dwValue, pszText or vbBlock.
    enum Kind
    {
        DWORD_ITEM,
        STRING_ITEM,
        BLOCK_ITEM
    };
    // The rows include a DWORD of 0 and a block of odd length that starts with zero bytes, so
    // neither a zero value nor a zero byte may be taken for a missing item or an end.
    const struct
    {
        Kind eKind;
        std::int32_t iItem;
        DWORD dwValue;
        const char16_t* pszText;
        std::vector<BYTE> vbBlock;
    } aCases[] = {
        {DWORD_ITEM, 12, 0x474B5321, nullptr, {}},
        {DWORD_ITEM, 19, 0xB8B4ACDE, nullptr, {}},
        {DWORD_ITEM, 41, 0, nullptr, {}},
        {STRING_ITEM, 7, 0, u"Quarterly report", {}},
        {STRING_ITEM, 3, 0, u"C:\\out\\file.prn", {}},
        {BLOCK_ITEM, 40, 0, nullptr, Bytes({1, 2, 3, 4, 5, 6, 7, 8})},
        {BLOCK_ITEM, 2, 0, nullptr, Bytes({0, 0, 0xFF})},
    };
    for (const bool fShared : {false, true})
    {
        for (const auto& oCase : aCases)
        {
            SCOPED_TRACE(testing::Message() << (fShared ? "shared " : "GDI ") << oCase.iItem);
            VirtualizedPDevJobDataMgr oWriter = Manager(fShared);
            // Without this check a wrong choice of path would let both rounds test the same
            // transport unnoticed.
            ASSERT_EQ(oWriter.IsGdiPath(), !fShared);
            VirtualizedPDevJobDataMgr oReader = Manager(fShared);
            switch (oCase.eKind)
            {
                case DWORD_ITEM:
                {
                    oWriter.SetJobDataDword(oCase.iItem, oCase.dwValue);
                    // Starts at 77, so that the row with value 0 cannot pass on an output that was
                    // never written.
                    DWORD dw = 77;
                    EXPECT_TRUE(oReader.GetJobDataDword(oCase.iItem, dw));
                    EXPECT_EQ(dw, oCase.dwValue);
                    break;
                }
                case STRING_ITEM:
                {
                    oWriter.SetJobDataString(oCase.iItem, CVString(oCase.pszText));
                    CVString s;
                    EXPECT_TRUE(oReader.GetJobDataString(oCase.iItem, s));
                    EXPECT_EQ(std::u16string(s.GetView()), oCase.pszText);
                    // Reads the same string as raw bytes: "Quarterly report" has 16 characters, so
                    // 16 * 2 + 2 = 34 bytes are expected.
                    ByteBuffer oRaw;
                    EXPECT_TRUE(oReader.GetJobDataBlock(oCase.iItem, oRaw));
                    EXPECT_EQ(oRaw.size(),
                              std::char_traits<char16_t>::length(oCase.pszText) * 2 + 2)
                        << "the characters and one NUL";
                    break;
                }
                case BLOCK_ITEM:
                {
                    oWriter.SetJobDataBlock(oCase.iItem,
                                            ByteBuffer(oCase.vbBlock.begin(), oCase.vbBlock.end()));
                    ByteBuffer o;
                    EXPECT_TRUE(oReader.GetJobDataBlock(oCase.iItem, o));
                    EXPECT_EQ(AsVector(o), oCase.vbBlock);
                    break;
                }
            }
        }
        // SendJobDataBlock takes no item number; the read below shows that the bytes land in item
        // 1. On the GDI path they replace the devmode the renderer held there.
        VirtualizedPDevJobDataMgr oSender = Manager(fShared);
        oSender.SendJobDataBlock(ByteBuffer{9, 8, 7});
        ByteBuffer o;
        EXPECT_TRUE(Manager(fShared).GetJobDataBlock(1, o));
        EXPECT_EQ(AsVector(o), Bytes({9, 8, 7})) << "item 1";
    }
    // The bag is still there although the managers that filled it are gone, so it is removed by a
    // new one with the same key.
    EXPECT_TRUE(Manager(true).RemoveJobEntry());
}

TEST_F(JobDataTest, OddItemsAndUnsetItemsByTransport)
{
    // (bytes stored, DWORD read on the GDI path, DWORD read on the shared path)
    const struct
    {
        std::vector<BYTE> vbStored;
        DWORD dwGdi;
        DWORD dwShared;
    } aDwords[] = {
        {Bytes({1, 2, 3}), 0x030201, 0},
        {Bytes({1, 2, 3, 4, 5, 6}), 0x04030201, 0},
        {Bytes({}), 0, 0},
    };
    for (const bool fShared : {false, true})
    {
        SCOPED_TRACE(fShared ? "shared" : "GDI");
        for (const auto& oCase : aDwords)
        {
            // All rows write item 15 without clearing it first. The empty row comes last, so on
            // the GDI path it reads 0 only if the empty block really replaced the six bytes before
            // it.
            Manager(fShared).SetJobDataBlock(
                15, ByteBuffer(oCase.vbStored.begin(), oCase.vbStored.end()));
            DWORD dw = 77;
            // The read succeeds for these sizes too, so a caller cannot tell a block of the wrong
            // size from a stored 0.
            EXPECT_TRUE(Manager(fShared).GetJobDataDword(15, dw));
            // On the GDI path the bytes fill a zeroed DWORD from the low end: 1, 2, 3 read as
            // 0x030201, and of six bytes the first four count, 0x04030201. The shared path gives 0
            // for all three sizes.
            EXPECT_EQ(dw, fShared ? oCase.dwShared : oCase.dwGdi) << oCase.vbStored.size();
        }

        // Strings without and with their NUL read the same.
        Manager(fShared).SetJobDataBlock(7, ByteBuffer{'a', 0, 'b', 0});
        CVString s;
        EXPECT_TRUE(Manager(fShared).GetJobDataString(7, s));
        EXPECT_EQ(std::u16string(s.GetView()), u"ab");
        Manager(fShared).SetJobDataBlock(7, ByteBuffer{'a', 0, 'b', 0, 0, 0});
        EXPECT_TRUE(Manager(fShared).GetJobDataString(7, s));
        EXPECT_EQ(std::u16string(s.GetView()), u"ab");
        Manager(fShared).SetJobDataBlock(7, ByteBuffer{'a'});
        // The old text shows that the read empties the string and does not just leave it alone.
        s = u"kept";
        EXPECT_TRUE(Manager(fShared).GetJobDataString(7, s));
        EXPECT_EQ(std::u16string(s.GetView()), u"") << "a single byte is no character";

        // Unset items: the renderer answers a DWORD with success and 0, and
        // has no size for a block; the shared path answers every read.
        ByteBuffer o{1};
        // The buffer starts with one byte, so the check after it shows that a failed read on the
        // GDI path clears it as well.
        EXPECT_EQ(Manager(fShared).GetJobDataBlock(48, o), fShared);
        EXPECT_TRUE(o.empty());
        DWORD dw = 77;
        EXPECT_TRUE(Manager(fShared).GetJobDataDword(48, dw));
        EXPECT_EQ(dw, 0u);
        s = u"kept";
        // A string read follows the block read: false on the GDI path, true on the shared path,
        // and an emptied string on both.
        EXPECT_EQ(Manager(fShared).GetJobDataString(48, s), fShared);
        EXPECT_EQ(std::u16string(s.GetView()), u"");
    }
    EXPECT_TRUE(Manager(true).RemoveJobEntry());
}

TEST_F(JobDataTest, TheEscapesAsTheContextRecordsThem)
{
    // Counted before the calls, so that records made earlier on this context do not shift the
    // indexes below.
    const std::size_t iFrom = platform::GetEscapes(m_hdc).size();
    VirtualizedPDevJobDataMgr oManager = Manager(false);
    oManager.SetJobDataBlock(40, ByteBuffer{0xA1, 0xA2, 0xA3, 0xA4, 0xA5});
    ByteBuffer o;
    ASSERT_TRUE(oManager.GetJobDataBlock(40, o));
    DWORD dw = 0;
    // The result does not matter here; the call is made for the record it leaves.
    oManager.GetJobDataDword(16, dw);
    const auto vo = EscapesFrom(iFrom);
    // One record for the write, two for the block read, which asks for the size and then fetches,
    // and one for the DWORD.
    ASSERT_EQ(vo.size(), 4u);
    EXPECT_EQ(static_cast<DWORD>(vo[0].iCode), 0xF43574AAu);
    // Item 40 and size 5 as little-endian DWORDs, the five bytes, then three zero bytes: 8 + 5 + 3
    // = 16, which is 5 + 11.
    EXPECT_EQ(vo[0].vbData, Bytes({40, 0, 0, 0, 5, 0, 0, 0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0, 0, 0}))
        << "a block of n bytes goes in n + 11";
    EXPECT_EQ(static_cast<DWORD>(vo[1].iCode), 0xF43574ABu);
    EXPECT_EQ(vo[1].vbData, Bytes({40, 0, 0, 0}));
    EXPECT_EQ(static_cast<DWORD>(vo[2].iCode), 0xF43574ACu);
    EXPECT_EQ(vo[2].vbData, Bytes({40, 0, 0, 0}));
    EXPECT_EQ(static_cast<DWORD>(vo[3].iCode), 0xF43574ACu) << "a DWORD is one fetch";
    EXPECT_EQ(vo[3].vbData, Bytes({16, 0, 0, 0}));
}

TEST_F(JobDataTest, TheRendererKeepsTheContextsDevmodeAndTheJob)
{
    VirtualizedPDevJobDataMgr oManager = Manager(false);
    ByteBuffer o;
    ASSERT_TRUE(oManager.GetJobDataBlock(1, o));
    // Fatal on purpose: memcmp below reads o.size() bytes of m_oDevmode and would run past it if
    // the block were larger.
    ASSERT_EQ(o.size(), sizeof m_oDevmode);
    EXPECT_EQ(std::memcmp(o.data(), &m_oDevmode, o.size()), 0);

    oManager.SetJobDataDword(11, 5);
    const platform::DOCINFOW oInfo{sizeof oInfo, u"doc", nullptr, nullptr, 0};
    const int iJob = platform::StartDocW(m_hdc, &oInfo);
    ASSERT_GT(iJob, 0);
    DWORD dw = 77;
    EXPECT_TRUE(oManager.GetJobDataDword(11, dw));
    EXPECT_EQ(dw, 0u) << "a new document clears the suppression";
    EXPECT_TRUE(oManager.GetJobDataDword(16, dw));
    EXPECT_EQ(dw, static_cast<DWORD>(iJob));

    // A context of another driver has no renderer: escapes are taken, and a
    // block read finds no size.
    HDC hdcOther = platform::CreateDCW(u"Another Driver", u"Office", nullptr, &m_oDevmode);
    VirtualizedPDevJobDataMgr oOther(hdcOther, m_hPrinter, 0, 0);
    // Item 1 is the devmode on a context with a renderer, so a failed read here shows that this
    // context has none.
    EXPECT_FALSE(oOther.GetJobDataBlock(1, o));
    platform::DeleteDC(hdcOther);
}

TEST_F(JobDataTest, ARendererThatFailsFetchesGivesNothing)
{
    // Installed after SetUp made the context, and still in force for it: the new options reach
    // contexts that already exist.
    ASSERT_EQ(InstallRenderer(QD_RENDERER_FAIL_FETCHES), S_OK);
    VirtualizedPDevJobDataMgr oManager = Manager(false);
    oManager.SetJobDataBlock(40, ByteBuffer{1, 2, 3});
    oManager.SetJobDataDword(12, 0x474B5321);
    ByteBuffer o{5};
    EXPECT_FALSE(oManager.GetJobDataBlock(40, o)) << "the size is known, the fetch fails";
    EXPECT_TRUE(o.empty());
    DWORD dw = 77;
    // A DWORD read is a single fetch without a size query, so it fails outright and sets the
    // output to 0.
    EXPECT_FALSE(oManager.GetJobDataDword(12, dw));
    EXPECT_EQ(dw, 0u);
    CVString s = u"kept";
    EXPECT_FALSE(oManager.GetJobDataString(40, s));
    EXPECT_EQ(std::u16string(s.GetView()), u"");
    // The registration belongs to the process, so the normal renderer is put back for the tests
    // that follow.
    ASSERT_EQ(InstallRenderer(0), S_OK);
}

TEST_F(JobDataTest, BagsKeysAndTheLastBag)
{
    // Namespaces of this test alone: collections of the namespaces the
    // libraries use may be left by earlier work in the process.
    constexpr DWORD kOwnNameSpace = 101;
    constexpr DWORD kOtherNameSpace = 102;
    // Counts are compared with this start value and not with 0, as other collections may already
    // exist.
    const std::size_t cBefore = VLACollectionOfPropertyBags::CountCollections();
    // -1 puts the printer handle in the context's place.
    VirtualizedPDevJobDataMgr oXps(INVALID_HANDLE_VALUE, m_hPrinter, kXpsBits, kOwnNameSpace);
    EXPECT_EQ(oXps.GetDeviceHandle(), m_hPrinter);
    EXPECT_FALSE(oXps.IsGdiPath());
    oXps.SetJobDataDword(41, 1234);
    // Same namespace but keyed by the context: a second bag in the same collection, so 99 does not
    // overwrite 1234 and the count rises by one, not two.
    VirtualizedPDevJobDataMgr oJob = Manager(true, kOwnNameSpace);
    oJob.SetJobDataDword(41, 99);
    EXPECT_EQ(VLACollectionOfPropertyBags::CountCollections(), cBefore + 1);
    DWORD dw = 0;
    EXPECT_TRUE(VirtualizedPDevJobDataMgr(INVALID_HANDLE_VALUE, m_hPrinter, kXpsBits, kOwnNameSpace)
                    .GetJobDataDword(41, dw));
    EXPECT_EQ(dw, 1234u) << "the bag of the printer handle";
    EXPECT_FALSE(Manager(false).RemoveJobEntry()) << "the GDI path has no bags";
    EXPECT_TRUE(oXps.RemoveJobEntry());
    EXPECT_FALSE(oXps.RemoveJobEntry()) << "already gone";
    // The collection stays because the bag of oJob is still in it.
    EXPECT_EQ(VLACollectionOfPropertyBags::CountCollections(), cBefore + 1);
    EXPECT_TRUE(oJob.RemoveJobEntry());
    EXPECT_EQ(VLACollectionOfPropertyBags::CountCollections(), cBefore)
        << "the last bag takes the collection";

    // A later manager makes a new, empty collection.
    VirtualizedPDevJobDataMgr oLater = Manager(true, kOwnNameSpace);
    EXPECT_TRUE(oLater.GetJobDataDword(41, dw));
    EXPECT_EQ(dw, 0u);
    oLater.SetJobDataDword(41, 7);
    EXPECT_TRUE(oLater.RemoveJobEntry());
    // A manager whose collection went with another's last bag still stores.
    oJob.SetJobDataDword(41, 8);
    // Read through a new manager, so oJob must have stored into the collection that new managers
    // find, not into one of its own.
    EXPECT_TRUE(Manager(true, kOwnNameSpace).GetJobDataDword(41, dw));
    EXPECT_EQ(dw, 8u);
    EXPECT_TRUE(oJob.RemoveJobEntry());

    // The set-up makes the collection of another namespace, empty.
    EXPECT_TRUE(Manager(true, kOtherNameSpace).GetJobDataDword(41, dw));
    EXPECT_EQ(dw, 0u);
    EXPECT_EQ(VLACollectionOfPropertyBags::CountCollections(), cBefore + 1);
    // A bag stored and removed again takes it, so that a later run of the
    // test in the process finds the job data as this one did.
    VirtualizedPDevJobDataMgr oOther = Manager(true, kOtherNameSpace);
    oOther.SetJobDataDword(41, 1);
    EXPECT_TRUE(oOther.RemoveJobEntry());
    EXPECT_EQ(VLACollectionOfPropertyBags::CountCollections(), cBefore);
}

TEST_F(JobDataTest, ManagersOfOneJobShareTheBagAcrossThreads)
{
    VirtualizedPDevJobDataMgr oFirst = Manager(true);
    oFirst.SetJobDataString(7, u"job");
    VirtualizedPDevJobDataMgr oSecond = Manager(true);
    CVString s;
    EXPECT_TRUE(oSecond.GetJobDataString(7, s));
    EXPECT_EQ(std::u16string(s.GetView()), u"job");

    std::vector<std::thread> vThreads;
    // Each thread writes its own item, 100 to 103, so the last value of an item is certain while
    // all four work on one bag. The lambda takes dwThread by value, as the loop variable moves on
    // while the thread runs.
    for (DWORD dwThread = 0; dwThread < 4; ++dwThread)
        vThreads.emplace_back(
            [this, dwThread]
            {
                for (DWORD i = 0; i < 200; ++i)
                    Manager(true).SetJobDataDword(static_cast<std::int32_t>(100 + dwThread), i + 1);
            });
    // Joined before the items are read; destroying a thread that is still joinable would end the
    // program.
    for (std::thread& o : vThreads)
        o.join();
    for (DWORD dwThread = 0; dwThread < 4; ++dwThread)
    {
        DWORD dw = 0;
        EXPECT_TRUE(oFirst.GetJobDataDword(static_cast<std::int32_t>(100 + dwThread), dw));
        // Read through oFirst, which was made before the threads started: their writes reached the
        // same bag, and the last was 199 + 1.
        EXPECT_EQ(dw, 200u);
    }
    std::thread([this] { EXPECT_TRUE(Manager(true).RemoveJobEntry()); }).join();
    // oFirst outlives the removal: its read still succeeds but finds no text.
    EXPECT_TRUE(oFirst.GetJobDataString(7, s));
    EXPECT_EQ(std::u16string(s.GetView()), u"") << "removed on the other thread";
}

TEST_F(JobDataTest, ThePathAndTheProcessNumber)
{
    // The printer's bits: a PCL XL driver keeps the GDI path.
    VirtualizedPDevJobDataMgr oByPrinter(m_hdc, m_hPrinter);
    EXPECT_TRUE(oByPrinter.IsGdiPath());
    // Outside a print execution context the number is that of the process itself.
    EXPECT_EQ(oByPrinter.GetProcessNumber(), static_cast<DWORD>(getpid()));
    EXPECT_FALSE(VirtualizedPDevJobDataMgr(m_hdc, m_hPrinter, 0x80000, 0).IsGdiPath()) << "PDF";
    // The null handle wins over the bits, which would otherwise choose the shared path.
    VirtualizedPDevJobDataMgr oNull(nullptr, m_hPrinter, kXpsBits, 0);
    EXPECT_TRUE(oNull.IsGdiPath()) << "no set-up without a handle";
    DWORD dw = 0;
    EXPECT_FALSE(oNull.GetJobDataDword(12, dw));

    // The 32-bit host keeps a collection per calling application.
    platform::ScopedPrintExecutionContext oWow(4, 4242);
    // Made after oWow, whose second argument, 4242, it reports as its process number. oWow stays
    // in scope to the end, so the read and the removal below run under the same number.
    VirtualizedPDevJobDataMgr oBridge(m_hdc, m_hPrinter, kXpsBits, 0);
    EXPECT_EQ(oBridge.GetProcessNumber(), 4242u);
    oBridge.SetJobDataDword(12, 3);
    EXPECT_TRUE(VirtualizedPDevJobDataMgr(m_hdc, m_hPrinter, kXpsBits, 0).GetJobDataDword(12, dw));
    EXPECT_EQ(dw, 3u);
    EXPECT_TRUE(oBridge.RemoveJobEntry());
}
