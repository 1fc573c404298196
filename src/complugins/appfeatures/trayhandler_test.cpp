// Tests of the tray handler over a fixture printer: the device bins read once
// through a counting reader of the tests' own, bin 15 answered without
// reading, mapped trays stored and read back by a fresh handler (a mapped
// bin hides the device bin of the same number), a keyword that is no tray,
// a changed "TrayMappingCRC" alone, a blob that lies about its count, and
// the two printer-data writes of a store checked one by one.
#include "complugins/appfeatures/trayhandler.h"

#include "complugins/appfeatures/devicecapabilitylists.h"
#include "complugins/appfeatures/traymappingblob.h"
#include "complugins/vdevmode/vdevmode.h"
#include "datamodel/datamodeldll/datamodelmanager.h"
#include "datamodel/handlers/handlers_testsupport.h"
#include "environment/printer.h"
#include "platform/printsystem/printsystem.h"
#include "platform/registry/iregistrystore.h"
#include "platform/testing/faultinjectingregistrystore.h"
#include "platform/testing/scopedregistrystore.h"
#include "support/printsystemseed_testsupport.h"
#include "utilities/utilitiesdll/privatedevmodeblock.h"
#include "utilities/utilitiesdll/productstringloader.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using Ids = DataModelIds::tagValueEnum;
// The numbers 7153 and 7154 appear again as literals in the option list of
// UnsupportedMappedTraysArePruned, while 7151 is left out there on purpose; a change here has to
// be made there too.
constexpr Ids kTray1 = static_cast<Ids>(7153);
constexpr Ids kTray2 = static_cast<Ids>(7154);
constexpr Ids kBypass = static_cast<Ids>(7151);
constexpr Ids kAutomatic = static_cast<Ids>(7165);

// The record is value-initialised, so the name units that are not copied stay zero and end the
// text.
_tag_InputBinRec Bin(WORD wBin, Ids eTray, const char16_t* pszName)
{
    _tag_InputBinRec o{};
    o.wBin = wBin;
    o.dwTray = static_cast<DWORD>(eTray);
    std::u16string_view s(pszName);
    // At most 23 units are copied, the same limit as the name field of the stored blob (24 units
    // with the terminator), so a name given here survives a store unchanged.
    std::copy_n(s.data(), std::min<std::size_t>(s.size(), 23), o.szName);
    return o;
}

/// Answers a fixed bin list and counts the reads.
class CountingLists final : public DeviceCapabilityLists
{
public:
    // Devmode, flags and handle are ignored, and the caller's vector is replaced rather than
    // appended to, so a second read gives the same three bins.
    void GetBinList(VDevmode*, DWORD, HANDLE, std::vector<_tag_InputBinRec>& vo) override
    {
        ++m_nBinReads;
        vo = m_voBins;
    }
    // The tests rely on what is absent here as much as on what is present: 261, 300, 301 and 999
    // are no device bins, so an answer for 300 or 301 can come only from a mapped record.
    std::vector<_tag_InputBinRec> m_voBins = {Bin(258, kTray1, u"Device tray 1"),
                                              Bin(259, kTray2, u"Device tray 2"),
                                              Bin(260, kBypass, u"Device bypass")};
    int m_nBinReads = 0;
};

// Handlers made within one test share the printer handle and the counting reader but no mapped
// records. What one handler stored can therefore reach the next only through the printer data.
class TrayHandlerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure inside a helper returns from that helper alone; this wrapper makes it
        // end SetUp as well.
        ASSERT_NO_FATAL_FAILURE(seedtest::Seed(R"([driver "Velkor Tray Driver"]
"Driver"="qdrender.dll"
[printer "Trays"]
"Driver"="Velkor Tray Driver"
"Port"="FILE:"
)"));
        ASSERT_EQ(platform::OpenPrinter(u"Trays", &m_hOpened, nullptr), 0u);
        // The tests work with the handle that m_oPrinter supplies, not with the one just opened,
        // so m_oPrinter has to live as long as the handlers that borrow it.
        m_oPrinter.CreateAllAccessHandle(m_hOpened);
        m_hPrinter = m_oPrinter.GetPrinterHandle();
        ASSERT_NE(m_hPrinter, nullptr);
    }
    void TearDown() override { platform::ClosePrinter(m_hOpened); }

    // The string loader and the device capabilities are null, so the names these tests expect come
    // from mapped records. The caller owns the handler, which borrows the fixture's devmode and
    // reader.
    std::unique_ptr<TrayHandler> Handler()
    {
        return std::make_unique<TrayHandler>(nullptr, &m_oDevmode, m_hPrinter, nullptr, &m_oLists);
    }

    // The assertion returns from this helper only: after a failed write the test is marked failed
    // but runs on.
    void WriteValue(const char16_t* pszName, DWORD dwType, const ByteBuffer& o)
    {
        ASSERT_EQ(Printer::SetPrinterDataExMandatoryWrapper(m_hPrinter, u"PrinterDriverData",
                                                            pszName, dwType, o.data(),
                                                            static_cast<DWORD>(o.size())),
                  0u);
    }
    void WriteCrc(DWORD dw)
    {
        // The bytes are copied in the machine's own order, which on Windows is the little-endian
        // order of a REG_DWORD.
        BYTE ab[4];
        std::memcpy(ab, &dw, 4);
        WriteValue(TrayMappingBlob::s_pszCrcValue, REG_DWORD, ByteBuffer(ab, 4));
    }
    DWORD StoredCrc()
    {
        DWORD dwType = 0;
        DWORD cb = 0;
        BYTE ab[4] = {};
        // A value that cannot be read is answered as 0, so 0 alone does not tell a missing CRC
        // from a stored zero. AStoreChecksBothWrites therefore first requires a non-zero CRC.
        if (Printer::GetPrinterDataExMandatoryWrapper(m_hPrinter, u"PrinterDriverData",
                                                      TrayMappingBlob::s_pszCrcValue, &dwType, ab,
                                                      4, &cb) != 0)
            return 0;
        DWORD dw = 0;
        std::memcpy(&dw, ab, 4);
        return dw;
    }

    HANDLE m_hOpened = nullptr;
    Printer m_oPrinter;
    HANDLE m_hPrinter = nullptr;
    VDevmode m_oDevmode;
    CountingLists m_oLists;
};

TEST_F(TrayHandlerTest, DeviceBinsAreReadOnceAndBin15NeedsNoData)
{
    auto po = Handler();
    // This question has to come first: the count of 0 below proves something only while no other
    // query has loaded the bins.
    EXPECT_EQ(po->GetTrayValueId(15).GetValueEnum(), kAutomatic);
    EXPECT_EQ(m_oLists.m_nBinReads, 0);

    EXPECT_EQ(po->GetMsTrayId(ValueId(kTray2), false), 259);
    EXPECT_EQ(po->GetTrayValueId(258).GetValueEnum(), kTray1);
    EXPECT_EQ(po->GetTrayEnum(260), static_cast<std::int32_t>(kBypass));
    // An unknown bin gets two different answers: the number query says "unspecified", while the
    // value query falls back to "automatic". Callers that must detect an unknown bin cannot use
    // GetTrayValueId for it.
    EXPECT_EQ(po->GetTrayEnum(999), static_cast<std::int32_t>(DataModelIds::VAL_UNSPECIFIED));
    EXPECT_EQ(po->GetTrayValueId(999).GetValueEnum(), kAutomatic);
    EXPECT_TRUE(po->IsTraySupported(259u));
    EXPECT_TRUE(po->IsTraySupported(15u));
    EXPECT_FALSE(po->IsTraySupported(261u));
    // "Automatic" counts as supported although none of the three device bins stands for it.
    EXPECT_TRUE(po->IsTraySupported(ValueId(kAutomatic)));
    EXPECT_FALSE(po->IsTraySupported(ValueId(static_cast<Ids>(7155))));
    EXPECT_FALSE(po->IsTrayMappingEnabled());
    EXPECT_EQ(po->GetMappingEntriesDebug(258), CVString(u"Unmapped (258)"));
    // All the queries since the first count share one read, including those for bins and trays
    // that were not found: a miss does not trigger another read.
    EXPECT_EQ(m_oLists.m_nBinReads, 1);

    // Cleared, the bins are read again on the next question.
    po->ClearTrayMappings();
    // ClearTrayMappings dropped the loaded flag with the map, so this query reads again and the
    // count goes from 1 to 2.
    EXPECT_EQ(po->GetMsTrayId(ValueId(kTray1), true), 258);
    EXPECT_EQ(m_oLists.m_nBinReads, 2);
}

TEST_F(TrayHandlerTest, StoredMappingsComeBackAndHideTheDeviceBin)
{
    {
        auto po = Handler();
        // Bin 258 is also a device bin, but there it stands for tray 1; here it is mapped to tray
        // 2. Bin 300 is unknown to the device. The two cover replacing a device bin and adding a
        // new one.
        std::vector<_tag_InputBinRec> vo = {Bin(258, kTray2, u"Upper drawer"),
                                            Bin(300, kTray1, u"Big feeder")};
        CVString sText(u"Emulation of the older model");
        ASSERT_TRUE(po->PersistMappedTrayInformation(sText, vo));
        // The handler remembers the CRC it has just written, so its own store does not look like a
        // change made by somebody else.
        EXPECT_EQ(StoredCrc(), po->GetLastAcceptedCrc());
    }
    auto po = Handler();
    EXPECT_TRUE(po->IsTrayMappingEnabled());
    std::vector<_tag_InputBinRec> vo;
    po->GetMappedTrays(vo);
    ASSERT_EQ(vo.size(), 2u);
    EXPECT_EQ(vo[1].wBin, 300);
    EXPECT_EQ(vo[1].dwTray, static_cast<DWORD>(kTray1));
    // Bin 258 is mapped: only the mapped record answers for it.
    EXPECT_EQ(po->GetTrayValueId(258).GetValueEnum(), kTray2);
    // The suffix u selects the overload that takes a bin number. The device's own name for 258,
    // "Device tray 1", must not appear.
    EXPECT_EQ(po->GetTrayName(258u), CVString(u"Upper drawer"));
    // Two bins could claim tray 1: device bin 258 and mapped bin 300. The first is hidden by its
    // mapped record, which leaves 300.
    EXPECT_EQ(po->GetMsTrayId(ValueId(kTray1), false), 300);
    EXPECT_EQ(po->GetMsTrayId(ValueId(kTray1), true), 0);  // the device's 258 is hidden
    // Restricted to the device, the query skips mapped record 258 although it stands for tray 2,
    // and finds device bin 259.
    EXPECT_EQ(po->GetMsTrayId(ValueId(kTray2), true), 259);
    EXPECT_EQ(po->GetTrayName(ValueId(kTray1), false), CVString(u"Big feeder"));
    EXPECT_EQ(po->GetMappingDriverEmulation(), CVString(u"Emulation of the older model"));
    EXPECT_EQ(po->GetMappingEntriesDebug(300),
              CVString(u"\"Big feeder\" (300) is mapped to \"tray-1\""));
}

TEST_F(TrayHandlerTest, AKeywordThatIsNoTrayMapsToAutomatic)
{
    // The blob is built by hand because a handler's record carries a tray number, whereas the
    // stored entry carries keyword text, and only that text can name a tray that does not exist.
    const ByteBuffer oBlob = TrayMappingBlob::Build(
        CVString(u"text"), {{301, CVString(u"no-such-tray"), CVString(u"Odd")}});
    WriteValue(TrayMappingBlob::s_pszMappingsValue, REG_BINARY, TrayMappingBlob::Compress(oBlob));
    WriteCrc(TrayMappingBlob::ComputeCrc(oBlob));
    auto po = Handler();
    // The entry is kept despite its keyword: its tray becomes "automatic", and its name still
    // answers for bin 301.
    EXPECT_EQ(po->GetTrayValueId(301).GetValueEnum(), kAutomatic);
    EXPECT_EQ(po->GetTrayName(301u), CVString(u"Odd"));
}

TEST_F(TrayHandlerTest, RefusedBlobsLeaveNoMappedTrays)
{
    const ByteBuffer oBlob = TrayMappingBlob::Build(
        CVString(u"text"), {{301, CVString(u"tray-1"), CVString(u"Feeder")}});
    WriteValue(TrayMappingBlob::s_pszMappingsValue, REG_BINARY, TrayMappingBlob::Compress(oBlob));
    WriteCrc(TrayMappingBlob::ComputeCrc(oBlob));
    auto po = Handler();
    // This query makes the handler accept the record, so the checks that follow test a reread by a
    // handler that already holds mappings, not a first load.
    ASSERT_TRUE(po->IsTrayMappingEnabled());

    // The CRC value changed alone: the mappings are read again and refused.
    WriteCrc(TrayMappingBlob::ComputeCrc(oBlob) + 1);
    // The blob itself is unchanged, but its computed CRC is now one less than the stored value, so
    // the reread refuses it and the record accepted earlier goes too.
    EXPECT_FALSE(po->IsTrayMappingEnabled());
    // After a refusal the remembered CRC is 0, not the CRC of the last good blob.
    EXPECT_EQ(po->GetLastAcceptedCrc(), 0u);
    EXPECT_EQ(po->GetTrayValueId(301).GetValueEnum(), kAutomatic);

    // A count that claims more entries than the blob holds, its CRC correct.
    ByteBuffer oLying(oBlob);
    // The count sits at offset 4. A thousand entries would need 524 + 178 x 1000 = 178524 bytes,
    // while this blob with one entry has 702.
    PrivateDevmodeBlock::WriteU32(oLying.data() + 4, 1000);
    const DWORD dwLying = TrayMappingBlob::ComputeCrc(oLying);
    // Filling in the CRC field afterwards does not alter the checksum, because ComputeCrc counts
    // those four bytes as 0.
    PrivateDevmodeBlock::WriteU32(oLying.data(), dwLying);
    WriteValue(TrayMappingBlob::s_pszMappingsValue, REG_BINARY, TrayMappingBlob::Compress(oLying));
    WriteCrc(dwLying);
    EXPECT_FALSE(Handler()->IsTrayMappingEnabled());

    // Bytes that do not expand.
    WriteValue(TrayMappingBlob::s_pszMappingsValue, REG_BINARY, ByteBuffer(40, 0x55));
    // Forty bytes of 0x55 lack a cabinet's signature, so expansion fails before the CRC can
    // matter.
    EXPECT_FALSE(Handler()->IsTrayMappingEnabled());
}

TEST_F(TrayHandlerTest, AStoreChecksBothWrites)
{
    auto po = Handler();
    std::vector<_tag_InputBinRec> vo = {Bin(258, kTray2, u"Upper")};
    CVString sText(u"first");
    ASSERT_TRUE(po->PersistMappedTrayInformation(sText, vo));
    const DWORD dwFirst = StoredCrc();
    // Without this check the later comparisons with dwFirst could pass merely because both reads
    // failed and gave 0.
    ASSERT_NE(dwFirst, 0u);

    using Op = platform::FaultInjectingRegistryStore::OperationEnum;
    platform::FaultInjectingRegistryStore oFaulty(platform::IRegistryStore::Default());
    // The second mapping must differ from the first; with equal contents the CRCs would be equal,
    // and an unchanged stored CRC would prove nothing.
    vo = {Bin(259, kTray1, u"Lower")};
    CVString sSecond(u"second");
    {
        // The blob is refused: nothing is stored, the CRC stays.
        oFaulty.InjectFault(Op::SetValue, ERROR_ACCESS_DENIED, {}, 0, 1);
        const platform::ScopedRegistryStore oScope(oFaulty);
        EXPECT_FALSE(po->PersistMappedTrayInformation(sSecond, vo));
    }
    EXPECT_EQ(StoredCrc(), dwFirst);
    {
        // The blob is written, the CRC refused: the store answers false.
        oFaulty.ClearFaults();
        oFaulty.InjectFault(Op::SetValue, ERROR_ACCESS_DENIED, {}, 1, 1);
        const platform::ScopedRegistryStore oScope(oFaulty);
        EXPECT_FALSE(po->PersistMappedTrayInformation(sSecond, vo));
    }
    EXPECT_EQ(StoredCrc(), dwFirst);
    // The new blob beside the old CRC is refused when read.
    EXPECT_FALSE(Handler()->IsTrayMappingEnabled());
    // Without a printer nothing is stored.
    TrayHandler oNoPrinter(nullptr, &m_oDevmode, nullptr, nullptr, &m_oLists);
    // The faulty store is no longer in force here, so the refusal comes from the null printer
    // handle.
    EXPECT_FALSE(oNoPrinter.PersistMappedTrayInformation(sSecond, vo));
}

TEST_F(TrayHandlerTest, UnsupportedMappedTraysArePruned)
{
    {
        auto po = Handler();
        // Tray 1 is among the options the model below offers and the bypass tray is not, so
        // pruning has one record to keep and one to drop.
        std::vector<_tag_InputBinRec> vo = {Bin(300, kTray1, u"Kept"), Bin(301, kBypass, u"Gone")};
        CVString sText(u"two trays");
        ASSERT_TRUE(po->PersistMappedTrayInformation(sText, vo));
    }
    // A data model whose "media-col" / "input-tray" lists tray-1 and tray-2.
    class Capabilities final : public DataSource
    {
    public:
        void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
        {
            using handlerstest::Capability;
            const auto F = [](int i) { return static_cast<DataModelIds::tagFeatureEnum>(i); };
            // The options of the tray feature are 7153 and 7154 alone; 7151, the bypass tray of
            // bin 301, is missing, and that decides its removal.
            handlerstest::ApplyCapabilities(
                oInterfaces.GetCapabilitiesIntegrator(),
                {{FeatureIdWithContext(), Capability::SupportedFeatures, {210}},
                 {handlerstest::Path({F(DataModelIds::FEAT_MEDIA_COL)}),
                  Capability::SupportedFeatures,
                  {193}},
                 {handlerstest::Path(
                      {F(DataModelIds::FEAT_MEDIA_COL), F(DataModelIds::FEAT_INPUT_TRAY)}),
                  Capability::Options,
                  {7153, 7154}}});
        }
        void UpdateCurrentSettings(FeatureServices&) override {}
    } oSource;
    ProductData oProduct;
    ProductStringLoader oStrings(oProduct);
    DataModelManager oModel(DataModelIds::DM_MODE_DOCUMENT, CVString(u"/data"), oStrings, nullptr,
                            false, false);
    std::vector<DataSource*> vpo{&oSource};
    // The model has to be filled before the handler consults it, since its tray options come from
    // this call.
    oModel.PopulateFromSourceData(vpo, false);

    auto po = Handler();
    // The one model object serves as both integrator and model services. It is borrowed, so it is
    // declared before the handler and outlives it.
    po->SetDataModelInterfaces(nullptr, nullptr, &oModel, &oModel);
    // This query loads both records from the printer data, so the single record found later is the
    // result of pruning and not of a failed load.
    ASSERT_TRUE(po->IsTrayMappingEnabled());
    po->UpdateTraysCapabilities();
    std::vector<_tag_InputBinRec> vo;
    po->GetMappedTrays(vo);
    // The stored CRC has not changed, so this query does not reread the printer data; a reread
    // would bring bin 301 back.
    ASSERT_EQ(vo.size(), 1u);
    EXPECT_EQ(vo[0].wBin, 300);
    EXPECT_EQ(po->GetTrayValueId(301u).GetValueEnum(), kAutomatic);
}

}  // namespace
