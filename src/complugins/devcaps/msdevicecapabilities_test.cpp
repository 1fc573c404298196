/*
 * Checks device-capability answers end to end: groups are written to a seeded printer's registry
 * caches or packed into a DEVMODE, then a newly bound handler is queried as an application or as
 * the spooler. The fixture supplies the printer and both of these routes. A table gives the
 * expected status, value and first output bytes for each index, and further tests cover damaged
 * values, staleness, deletion, publishing and rebinding. Order matters: stored values are arranged
 * first and a new handler is bound afterwards, because a handler goes on answering from the groups
 * it holds. The last tests call static helpers and need no printer.
 */
#include "complugins/devcaps/msdevicecapabilities.h"

#include "complugins/devcaps/devicecapabilitiesformssource.h"
#include "complugins/devcaps/devicecapabilitygroups_testsupport.h"
#include "complugins/devcaps/mscacheddevicecapabilities.h"
#include "complugins/vdevmode/vdevmode.h"
#include "complugins/vdevmode/vdevmodetestdevmodes_testsupport.h"
#include "environment/cforms.h"
#include "environment/printdriver.h"
#include "environment/printer.h"
#include "platform/identity/scopedprintexecutioncontext.h"
#include "platform/modules/moduleloader.h"
#include "platform/paths/windowspath.h"
#include "support/printsystemseed_testsupport.h"
#include "utilities/attributebytes/attributebytesdatablobvalue.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesnamespaces.h"
#include "utilities/attributebytes/attributebytesnamespacesid.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/persistentattributes.h"
#include "utilities/registry/datacache.h"
#include "utilities/utilitiesdll/crc32.h"
#include "utilities/utilitiesdll/textresourceloader.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace devcaps;
using namespace devcapstest;

namespace
{

// The two values handed to ScopedPrintExecutionContext. They decide whether a handler reads the
// registry caches (0) or takes groups from the DEVMODE of the query and pads its counts (1).
constexpr DWORD kApplicationContext = 0;
constexpr DWORD kSpoolerContext = 1;

// Gives each test a seeded printer "Office" whose driver counts as installed, and two ways to feed
// groups to a handler: through the registry caches, or as copies inside a DEVMODE.
class MSDeviceCapabilitiesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure inside a called function leaves just that function. The wrapper ends
        // SetUp as well, so no printer is opened on a seed that failed.
        ASSERT_NO_FATAL_FAILURE(seedtest::Seed(R"([driver "D"]
"Driver"="d.dll"
[port "Standard TCP/IP Port" "IP_10.0.0.5"]
"IPAddress"="10.0.0.5"
[printer "Office"]
"Driver"="D"
"Port"="IP_10.0.0.5"
)"));
        m_poPrinter = std::make_unique<Printer>(u"Office", true);
        // The handle is taken from the Printer object, so that object is kept as a member until
        // TearDown and the tests must not use the handle after it.
        m_hPrinter = m_poPrinter->GetPrinterHandle();
        // The process keeps each printer name's port once read: an earlier
        // test's printer "Office" may have had another port, whose key the
        // caches would be read under. The seeded port is taken as a change
        // of port is.
        ASSERT_TRUE(m_poPrinter->UpdatePortCacheAsPortChanged());
        // The set-up of a handler looks at the installation state: with it completed, bit 0x80 of
        // the set-up record is set, which a later test checks on this same printer.
        PrintDriver::SetInstallationState(m_hPrinter, PrintDriver::INSTALLATION_COMPLETED);
    }
    void TearDown() override { m_poPrinter.reset(); }

    /// Writes every group of `vo` to the printer's caches.
    void StoreGroups(const std::vector<ByteBuffer>& vo)
    {
        // This writer is bound with the no-writing choice off, unlike most handlers here, since
        // WriteChangedCaches has to reach the registry. The list must hold one value for each
        // group in enum order, because the loop index is used both as group number and as
        // position.
        MSDeviceCapabilities oWriter;
        oWriter.Initialize(m_hPrinter, nullptr, false, false, 0, 0, false);
        for (int i = 0; i < DCG_COUNT; ++i)
            oWriter.SetGroupBuffer(static_cast<DevCapsGroupEnum>(i),
                                   std::make_unique<ByteBuffer>(vo[i]));
        // A failure here ends the helper but not the test that called it, so later expectations
        // may fail as a consequence.
        ASSERT_TRUE(oWriter.WriteChangedCaches());
    }

    void DeleteCaches()
    {
        // An object of kind 3 deletes the printer's caches as a side effect of being asked for a
        // list. The list itself is of no interest and is dropped.
        MsCachedDeviceCapabilities oDelete(nullptr, 3);
        std::vector<DevCapsPaperEntry> vo;
        oDelete.GetPaperList(vo, m_hPrinter);
    }

    /// The cache the handler reads, for writing values as they stand.
    DataCache PortCache()
    {
        // Opens the key by the port's name, not the printer's, with the hive of the current
        // context. A test must therefore call this in a context that leads to the hive its handler
        // reads.
        return DataCache(m_hPrinter, VelkorUtilities::GetRegistryHiveByContext(),
                         VelkorUtilities::ConvertPortNameToRegistryKey(CVString(u"IP_10.0.0.5")),
                         kChecksumSeed, true);
    }

    /// A DEVMODE that carries the group copies of `vo` (papers, bins, media
    /// types, device values, resolutions).
    ByteBuffer DevmodeWithCopies(const std::vector<ByteBuffer>& vo)
    {
        // This handler serves to pack the groups and is bound with writing forbidden, so making a
        // DEVMODE leaves the caches as they were. That lets the spooler cases run with no caches
        // present.
        MSDeviceCapabilities oExporter;
        oExporter.Initialize(m_hPrinter, nullptr, false, false, 0, 0, true);
        for (int i = 0; i < DCG_COUNT; ++i)
            oExporter.SetGroupBuffer(static_cast<DevCapsGroupEnum>(i),
                                     std::make_unique<ByteBuffer>(vo[i]));
        AttributeBytesNameSpacesId oNameSpace;
        AttributeBytesRawList oList;
        // The result is true when the resolutions copy was added, so this also proves that the
        // last listed kind of copy reached the list.
        EXPECT_TRUE(oExporter.ExportSettings(oNameSpace, oList));
        return DevmodeWithList(oNameSpace, oList);
    }

    // Wraps one name space with its attributes into the persistent-attributes state and stores
    // that as entry 1 of a fresh DEVMODE. It takes the list as given, so tests can pass hand-made
    // blobs that ExportSettings would not produce.
    static ByteBuffer DevmodeWithList(const AttributeBytesNameSpacesId& oNameSpace,
                                      const AttributeBytesRawList& oList)
    {
        AttributeBytesNameSpaces oNameSpaces;
        oNameSpaces.SetNameSpaceAttributes(oNameSpace, oList);
        ByteBuffer oDevmode = vdevmodetest::MakeDevmode();
        vdevmodetest::WriteEntries(
            oDevmode,
            {{WORD{1}, PersistentAttributes(oNameSpaces).GetPersistentAttributesState()}});
        return oDevmode;
    }

    std::unique_ptr<Printer> m_poPrinter;
    HANDLE m_hPrinter = nullptr;
};

// One query and what it must give in four situations. There is no value column for the spooler
// without a DEVMODE: the old result is expected when that query fails, and the value of the
// application without caches when it succeeds.
struct IndexCase
{
    WORD wIndex;
    DWORD dwOld;
    // Null output: application with caches, application without, spooler
    // with a DEVMODE that carries copies, spooler without a DEVMODE.
    HRESULT hrCached;
    // Expected value of the count or scalar query. The fill query that follows it on the same
    // handler must give the same number.
    DWORD dwCached;
    HRESULT hrNoCache;
    DWORD dwNoCache;
    HRESULT hrSpooler;
    DWORD dwSpooler;
    // A missing DEVMODE leaves the spooler no copies to take groups from, so in the table just
    // DC_FIELDS and DC_COLLATE still succeed here.
    HRESULT hrSpoolerBare;
    // With an output: the first four bytes written (application, caches).
    DWORD dwFirstBytes;
};

// Short names keep the table readable. In the rows that succeed, the DC_ indexes answer S_OK and
// the VLK_DC_ indexes answer P, so the status also tells the two families apart.
constexpr HRESULT P = kPrivateSuccess;
constexpr HRESULT F = E_FAIL;
constexpr DWORD O = 77;  // the old result; above the padding of bins, media types, resolutions

// Counts are exact in an application and padded in the spooler: 4 papers give 4 and 374, while 3
// bins give 3 and then the old 77, which exceeds their padded count. Extents pack width in the low
// word and length in the high word, in tenths of a millimetre: 762 and 1270 are 76.2 x 127.0 mm.
// First bytes are little-endian: 0x00090001 is paper 1 followed by paper 9, and 0x0065004C is the
// "Le" of "Letter". Scalar rows expect 0 there, because their answer goes to the result and not to
// the buffer.
const IndexCase s_aIndexCases[] = {
    {DC_FIELDS, 1, S_OK, 0x0201990F, S_OK, 0x0201990F, S_OK, 0x0201990F, S_OK, 0},
    {DC_PAPERS, O, S_OK, 4, F, O, S_OK, 374, F, 0x00090001},
    {DC_PAPERSIZE, O, S_OK, 4, F, O, S_OK, 374, F, 2159},
    {DC_PAPERNAMES, O, S_OK, 4, F, O, S_OK, 374, F, 0x0065004C},
    {VLK_DC_PAPER_DATABASE, O, P, 4, F, O, P, 374, F, 0x00000001},
    {VLK_DC_PAPERNAMES_MULTI_SZ, O, P, 4, F, O, P, 374, F, 0x0065004C},
    {DC_MINEXTENT, O, S_OK, 762u | (1270u << 16), F, O, S_OK, 762u | (1270u << 16), F, 0},
    {DC_MAXEXTENT, O, S_OK, 3048u | (4572u << 16), F, O, S_OK, 3048u | (4572u << 16), F, 0},
    {DC_DUPLEX, O, S_OK, 1, F, O, S_OK, 1, F, 0},
    {DC_COPIES, O, S_OK, 999, F, O, S_OK, 999, F, 0},
    {DC_PRINTRATE, O, S_OK, 41, F, O, S_OK, 41, F, 0},
    {DC_PRINTRATEUNIT, O, S_OK, 1, F, O, S_OK, 1, F, 0},
    {DC_PRINTERMEM, O, S_OK, 512, F, O, S_OK, 512, F, 0},
    {DC_PRINTRATEPPM, O, S_OK, 40, F, O, S_OK, 40, F, 0},
    {DC_COLORDEVICE, 1, S_OK, 1, F, 1, S_OK, 1, F, 0},
    {DC_COLORDEVICE, 0, S_OK, 0, F, 0, S_OK, 0, F, 0},
    {VLK_DC_BINS_MAPPING_STATUS, O, P, 1, F, O, P, 1, F, 0},
    {VLK_DC_COLORDEVICE, O, P, 1, F, O, P, 1, F, 0},
    {VLK_DC_DEVICECOLLATE, O, P, 1, F, O, P, 1, F, 0},
    {DC_BINS, O, S_OK, 3, F, O, S_OK, O, F, 0x0001000F},
    {DC_BINNAMES, O, S_OK, 3, F, O, S_OK, O, F, 0x00750041},
    {VLK_DC_BINNAMES_MULTI_SZ, O, P, 3, F, O, P, O, F, 0x00750041},
    {VLK_DC_BINVALUEENUMPAIRS, O, P, 3, F, O, P, O, F, 0x0000000F},
    {VLK_DC_BINVALUEENUMS, O, P, 3, F, O, P, O, F, 6600},
    {DC_ENUMRESOLUTIONS, O, S_OK, 2, F, O, S_OK, O, F, 600},
    {VLK_DC_ENUMRESOLUTIONS, O, P, 3, F, O, P, O, F, 0},
    {DC_FILEDEPENDENCIES, O, S_OK, 2, F, O, F, O, F, 0x00640071},
    {DC_COLLATE, O, S_OK, 1, S_OK, 1, S_OK, 1, S_OK, 0},
    {DC_MEDIAREADY, O, S_OK, 2, S_OK, O, F, O, F, 0x0065004C},
    {VLK_DC_MEDIAREADY_MULTI_SZ, O, P, 2, F, O, F, O, F, 0x0065004C},
    {DC_STAPLE, O, S_OK, 1, S_OK, O, F, O, F, 0},
    {DC_MEDIATYPENAMES, O, S_OK, 3, F, O, S_OK, O, F, 0x006E0055},
    {DC_MEDIATYPES, O, S_OK, 3, F, O, S_OK, O, F, 5001},
    {8, O, F, O, F, O, F, O, F, 0},
    {VLK_DC_BINS_INTERNAL, O, F, O, F, O, F, O, F, 0},
    {VLK_DC_BINNAMES_INTERNAL, O, F, O, F, O, F, O, F, 0},
    {VLK_DC_FORMSDATABASE, O, F, O, F, O, F, O, F, 0},
};

}  // namespace

// Runs the whole table in four configurations. Dependent files, media ready and staple fail in the
// spooler even with a DEVMODE, because the copies it carries do not include those groups.
TEST_F(MSDeviceCapabilitiesTest, EveryIndexInEveryContext)
{
    const std::vector<ByteBuffer> vo = MakeAllGroups();
    // The DEVMODE is made once, before any caches are stored or deleted, and carries the same
    // groups as the caches. Differences between the columns therefore come from the context and
    // not from the data.
    ByteBuffer oDevmode = DevmodeWithCopies(vo);
    struct Config
    {
        const char* pszName;
        DWORD dwContext;
        bool fCaches;
        bool fDevmode;
    };
    const Config s_aConfigs[] = {{"application, caches", kApplicationContext, true, false},
                                 {"application, no caches", kApplicationContext, false, false},
                                 {"spooler, DEVMODE copies", kSpoolerContext, false, true},
                                 {"spooler, no DEVMODE", kSpoolerContext, false, false}};
    // The loop must bind by reference: the columns are chosen below by comparing the address of
    // the configuration with the array elements, and a copy would match none of them.
    for (const Config& oConfig : s_aConfigs)
    {
        SCOPED_TRACE(oConfig.pszName);
        if (oConfig.fCaches)
            StoreGroups(vo);
        else
            DeleteCaches();
        // The context is entered after the caches are arranged and ends with the pass, so the next
        // configuration stores or deletes its caches outside it.
        const platform::ScopedPrintExecutionContext oContext(oConfig.dwContext);
        for (const IndexCase& c : s_aIndexCases)
        {
            SCOPED_TRACE(testing::Message() << "index " << c.wIndex << " old " << c.dwOld);
            HRESULT hrExpected = c.hrCached;
            DWORD dwExpected = c.dwCached;
            if (&oConfig == &s_aConfigs[1])
            {
                hrExpected = c.hrNoCache;
                dwExpected = c.dwNoCache;
            }
            else if (&oConfig == &s_aConfigs[2])
            {
                hrExpected = c.hrSpooler;
                dwExpected = c.dwSpooler;
            }
            else if (&oConfig == &s_aConfigs[3])
            {
                hrExpected = c.hrSpoolerBare;
                // For example, DC_PAPERS fails and must hand back the old 77, while DC_COLLATE
                // succeeds and must give 1, as it does for an application without caches.
                dwExpected = c.hrSpoolerBare == E_FAIL ? c.dwOld : c.dwNoCache;
            }
            // A new handler for each index, because groups and last counts kept from an earlier
            // query would influence the next one and hide a group that cannot be loaded by itself.
            MSDeviceCapabilities oHandler;
            oHandler.Initialize(m_hPrinter, nullptr, false, false, 0, 0, true);
            DWORD dwResult = 0;
            DEVMODEW* poPublic = oConfig.fDevmode ? vdevmodetest::AsDevmode(oDevmode) : nullptr;
            EXPECT_EQ(
                oHandler.DeviceCapabilitiesHandler(nullptr, m_hPrinter, u"Office", c.wIndex,
                                                   nullptr, poPublic, nullptr, c.dwOld, &dwResult),
                hrExpected);
            EXPECT_EQ(dwResult, dwExpected);
            if (!oConfig.fCaches || oConfig.dwContext != kApplicationContext)
                continue;
            // The fill call after the count call.
            std::vector<BYTE> vbOut(std::size_t{64} * 1024, 0);
            DWORD dwFill = 0;
            EXPECT_EQ(oHandler.DeviceCapabilitiesHandler(nullptr, m_hPrinter, u"Office", c.wIndex,
                                                         vbOut.data(), nullptr, nullptr, c.dwOld,
                                                         &dwFill),
                      hrExpected);
            EXPECT_EQ(dwFill, dwExpected);
            DWORD dwFirst = 0;
            std::memcpy(&dwFirst, vbOut.data(), 4);
            EXPECT_EQ(dwFirst, c.dwFirstBytes);
        }
    }
}

// The VDevmode form is asked without caches and without a DEVMODE. The two forms differ most for
// DC_MEDIAREADY and DC_STAPLE: the table has the handler answer S_OK with the old result, while
// this form says E_NOTIMPL. DC_COLLATE needs no group and succeeds in both.
TEST_F(MSDeviceCapabilitiesTest, TheTwinAnswersNotImplementedWhereTheHandlerFails)
{
    DeleteCaches();
    const platform::ScopedPrintExecutionContext oContext(kApplicationContext);
    MSDeviceCapabilities oHandler;
    oHandler.Initialize(m_hPrinter, nullptr, false, false, 0, 0, true);
    const struct
    {
        WORD wIndex;
        HRESULT hr;
    } s_aCases[] = {{DC_PAPERS, E_NOTIMPL},
                    {DC_MEDIAREADY, E_NOTIMPL},
                    {DC_STAPLE, E_NOTIMPL},
                    {8, E_NOTIMPL},
                    {DC_COLLATE, S_OK}};
    for (const auto& c : s_aCases)
    {
        SCOPED_TRACE(c.wIndex);
        DWORD dwResult = 0;
        EXPECT_EQ(oHandler.DeviceCapabilitiesHandlerForVDevmode(m_hPrinter, u"Office", c.wIndex,
                                                                nullptr, nullptr, 5, &dwResult),
                  c.hr);
    }
}

// Two limits apply to a fill: the count last answered for the index, and the buffer size when the
// caller gives one. Each is tried on its own handler.
TEST_F(MSDeviceCapabilitiesTest, FillNeverPassesTheLastCountNorTheBuffer)
{
    StoreGroups(MakeAllGroups());
    const platform::ScopedPrintExecutionContext oContext(kApplicationContext);
    MSDeviceCapabilities oHandler;
    oHandler.Initialize(m_hPrinter, nullptr, false, false, 0, 0, true);
    DWORD dwCount = 0;
    ASSERT_EQ(oHandler.DeviceCapabilitiesHandler(nullptr, m_hPrinter, u"Office", DC_PAPERS, nullptr,
                                                 nullptr, nullptr, kNoCount, &dwCount),
              S_OK);
    ASSERT_EQ(dwCount, 4u);
    // Another process rewrites the cache with more papers between the calls.
    StoreGroups(
        []
        {
            std::vector<ByteBuffer> v = MakeAllGroups();
            v[DCG_PAPERS] = MakeManyPapers(30);
            return v;
        }());
    MSDeviceCapabilities oFresh;
    oFresh.Initialize(m_hPrinter, nullptr, false, false, 0, 0, true);
    // The marker 0xAAAA shows how far a fill wrote. With 40 words there is room for the 30 papers
    // now stored, so a fill that ignored its limit would overwrite a marker and not run past the
    // vector.
    std::vector<WORD> vw(40, 0xAAAA);
    DWORD dwFilled = 0;
    // The first object keeps what it read; a fresh one with a small buffer
    // writes only what the buffer holds.
    oHandler.DeviceCapabilitiesHandler(nullptr, m_hPrinter, u"Office", DC_PAPERS, vw.data(),
                                       nullptr, nullptr, kNoCount, &dwFilled);
    EXPECT_LE(dwFilled, dwCount);
    // Word 4 is the first one beyond the 4 papers that were counted.
    EXPECT_EQ(vw[4], 0xAAAA);
    std::fill(vw.begin(), vw.end(), 0xAAAA);
    // This handler has answered no count, so the size alone limits it: 20 bytes hold 10 paper
    // numbers out of 30, and word 10 must keep its marker.
    oFresh.DeviceCapabilitiesHandler(nullptr, m_hPrinter, u"Office", DC_PAPERS, vw.data(), nullptr,
                                     nullptr, kNoCount, &dwFilled, 10 * sizeof(WORD));
    EXPECT_EQ(dwFilled, 10u);
    EXPECT_EQ(vw[10], 0xAAAA);
}

// A group is read once and then held by the handler, so a changed registry value is seen by a
// newly bound handler and not by this one.
TEST_F(MSDeviceCapabilitiesTest, ASecondQueryDoesNotReadTheRegistryAgain)
{
    StoreGroups(MakeAllGroups());
    const platform::ScopedPrintExecutionContext oContext(kApplicationContext);
    MSDeviceCapabilities oHandler;
    oHandler.Initialize(m_hPrinter, nullptr, false, false, 0, 0, true);
    DWORD dwResult = 0;
    oHandler.DeviceCapabilitiesHandler(nullptr, m_hPrinter, u"Office", DC_COPIES, nullptr, nullptr,
                                       nullptr, 0, &dwResult);
    ASSERT_EQ(dwResult, 999u);
    // The value changes underneath; the buffer held still answers.
    DataCache oCache = PortCache();
    DevCapsDeviceValues d{};
    d.dwValid = DEVCAPS_VALID_COPIES;
    d.dwCopies = 5;
    ASSERT_TRUE(oCache.SetCachedValue(u"VDevCaps", MakeDeviceValues(d)));
    // The old result is 0, so any second read would show: 5 if the new value were accepted, 0 if
    // it were refused. Just the held buffer gives 999.
    oHandler.DeviceCapabilitiesHandler(nullptr, m_hPrinter, u"Office", DC_COPIES, nullptr, nullptr,
                                       nullptr, 0, &dwResult);
    EXPECT_EQ(dwResult, 999u);
}

// Two kinds of damage are covered: a value that no longer matches its checksum, and one whose
// checksum is right but whose record count is not. Both must count as missing.
TEST_F(MSDeviceCapabilitiesTest, RegistryValuesThatLieAreRefused)
{
    const std::vector<ByteBuffer> vo = MakeAllGroups();
    StoreGroups(vo);
    ByteBuffer oBadCrc = vo[DCG_BINS];
    // One bit is flipped and the checksum is left as it was, so the checksum test has to catch
    // this value.
    oBadCrc[12] ^= 0x40;
    ByteBuffer oLying = vo[DCG_PAPERS];
    oLying[12] = 200;  // 200 papers claimed, 4 held
    // The checksum is stamped again after the change. Without this the value would be refused for
    // its checksum, and the comparison of the claimed count with the size held would not be
    // exercised.
    StampGroupChecksum(DCG_PAPERS, oLying);
    DataCache oCache = PortCache();
    ASSERT_TRUE(oCache.SetCachedValue(u"VBinCaps", oBadCrc));
    ASSERT_TRUE(oCache.SetCachedValue(u"VPaperCaps", oLying));
    const platform::ScopedPrintExecutionContext oContext(kApplicationContext);
    MSDeviceCapabilities oHandler;
    oHandler.Initialize(m_hPrinter, nullptr, false, false, 0, 0, true);
    EXPECT_EQ(oHandler.LoadCapabilityGroup(DC_BINS, false, false), E_FAIL);
    // The forms check is off, so E_FAIL here means an unsound value and cannot come from
    // staleness. The media types that follow still load: one damaged group does not affect
    // another.
    EXPECT_EQ(oHandler.LoadCapabilityGroup(DC_PAPERS, false, false), E_FAIL);
    EXPECT_EQ(oHandler.LoadCapabilityGroup(DC_MEDIATYPES, false, false), S_OK);
    DWORD dwResult = 0;
    // With 400 words the buffer could take the 200 papers claimed, so a handler that believed the
    // count would fail the expectation and not damage the test's memory.
    std::vector<WORD> vw(400);
    EXPECT_EQ(oHandler.DeviceCapabilitiesHandler(nullptr, m_hPrinter, u"Office", DC_PAPERS,
                                                 vw.data(), nullptr, nullptr, kNoCount, &dwResult),
              E_FAIL);
}

// A copy in a DEVMODE is guarded twice: by a checksum in front of it, seeded with the driver
// checksum, and by the group's own tests. The papers break the first, the bins the second, and the
// media types pass both.
TEST_F(MSDeviceCapabilitiesTest, DevmodeCopiesThatLieAreRefused)
{
    const std::vector<ByteBuffer> vo = MakeAllGroups();
    MSDeviceCapabilities oSeed;
    oSeed.Initialize(m_hPrinter, nullptr, false, false, 0, 0, true);
    AttributeBytesNameSpacesId oNameSpace;
    AttributeBytesRawList oIgnored;
    oSeed.ExportSettings(oNameSpace, oIgnored);
    // The seed of the copies is the driver checksum of the printer.
    const DWORD dwDriverCrc =
        DataCache(m_hPrinter, VelkorUtilities::GetRegistryHiveByContext(), kChecksumSeed, true)
            .GetCurrentCRC();
    // Builds a copy as the DEVMODE holds it: four bytes of checksum, then the unchanged group
    // value. The checksum starts from the printer's driver checksum, so a copy made under another
    // driver checksum does not match. Flipping its lowest bit spoils the guard and leaves the
    // group sound.
    auto Blob = [dwDriverCrc](const ByteBuffer& oValue, bool fGoodCrc)
    {
        DWORD dwCrc = Crc32::GetCrc(oValue.data(), static_cast<DWORD>(oValue.size()), dwDriverCrc);
        if (!fGoodCrc)
            dwCrc ^= 1;
        ByteBuffer o = ByteBuffer::createFromLongValue(static_cast<LONG>(dwCrc));
        o.append(oValue);
        return AttributeBytesDataBlobValue(o);
    };
    ByteBuffer oLying = vo[DCG_BINS];
    oLying[4] = 60;  // 60 bins claimed, 3 held
    // The group's own checksum is renewed and the outer one is computed over the changed bytes, so
    // both match. What remains to refuse this copy is the count, 60 bins against 3 held.
    StampGroupChecksum(DCG_BINS, oLying);
    AttributeBytesIndexedList oList;
    // Each copy is filed under the number of the query it answers, which is how the handler finds
    // the copy for a group.
    oList.SetAttributeBytes(AttributeBytesFeatureId(DC_PAPERS), Blob(vo[DCG_PAPERS], false));
    oList.SetAttributeBytes(AttributeBytesFeatureId(DC_BINS), Blob(oLying, true));
    oList.SetAttributeBytes(AttributeBytesFeatureId(DC_MEDIATYPES),
                            Blob(vo[DCG_MEDIA_TYPES], true));
    AttributeBytesRawList oRaw;
    oRaw.ImportFromIndexedList(oList);
    ByteBuffer oDevmode =
        DevmodeWithList(PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId(), oRaw);

    const platform::ScopedPrintExecutionContext oContext(kSpoolerContext);
    MSDeviceCapabilities oHandler;
    oHandler.Initialize(m_hPrinter, nullptr, false, false, 0, 0, true);
    const struct
    {
        WORD wIndex;
        HRESULT hr;
    } s_aCases[] = {{DC_PAPERS, E_FAIL}, {DC_BINS, E_FAIL}, {DC_MEDIATYPES, S_OK}};
    for (const auto& c : s_aCases)
    {
        SCOPED_TRACE(c.wIndex);
        DWORD dwResult = 0;
        std::vector<BYTE> vb(std::size_t{64} * 1024);
        EXPECT_EQ(oHandler.DeviceCapabilitiesHandler(nullptr, m_hPrinter, u"Office", c.wIndex,
                                                     vb.data(), vdevmodetest::AsDevmode(oDevmode),
                                                     nullptr, kNoCount, &dwResult),
                  c.hr);
    }
}

// The flags must be exactly 4 bytes. With every group stored they read 0x3FFFF, the low 18 bits
// set; 3 or 5 bytes read as 0, with no use made of a part. The same handler sees each change
// because ReadCapsFlags goes to the registry on every call.
TEST_F(MSDeviceCapabilitiesTest, CapsFlagsOfAnotherSizeReadAsZero)
{
    StoreGroups(MakeAllGroups());
    MSDeviceCapabilities oHandler;
    oHandler.Initialize(m_hPrinter, nullptr, false, false, 0, 0, true);
    EXPECT_EQ(oHandler.ReadCapsFlags(), 0x3FFFFu);
    DataCache oCache = PortCache();
    ASSERT_TRUE(oCache.SetCachedValue(u"VCapsFlags", ByteBuffer{1, 2, 3}));
    EXPECT_EQ(oHandler.ReadCapsFlags(), 0u);
    ASSERT_TRUE(oCache.SetCachedValue(u"VCapsFlags", ByteBuffer{1, 2, 3, 4, 5}));
    EXPECT_EQ(oHandler.ReadCapsFlags(), 0u);
}

// The papers group records the checksums of the forms database and of the custom sizes it was
// built from. Staleness is found by comparing them with the present ones, and only when the caller
// asks for the forms check.
TEST_F(MSDeviceCapabilitiesTest, PapersAreStaleAfterAFormIsAdded)
{
    const platform::ScopedPrintExecutionContext oContext(kApplicationContext);
    MSDeviceCapabilities oWriter;
    oWriter.Initialize(m_hPrinter, nullptr, false, false, 0, 0, false);
    // Both checksums are taken in the application context in which the readers run. In the spooler
    // the custom sizes give the bare seed, which need not match what an application computes.
    const DWORD dwForms = oWriter.GetFormsCRC();
    const DWORD dwCustom = oWriter.GetCustomFormsCRC();
    oWriter.SetGroupBuffer(
        DCG_PAPERS, std::make_unique<ByteBuffer>(
                        MakePapers({{1, 2159, 2794, 6430, 25001, u"Letter"}}, dwForms, dwCustom)));
    ASSERT_TRUE(oWriter.WriteChangedCaches());
    {
        MSDeviceCapabilities oReader;
        oReader.Initialize(m_hPrinter, nullptr, false, false, 0, 0, true);
        EXPECT_EQ(oReader.LoadCapabilityGroup(DC_PAPERS, true, false), S_OK);
    }
    std::u16string sName = u"Ticket";
    // Form sizes are in thousandths of a millimetre, so this is a form of 80 x 150 mm. The name is
    // a separate string because the structure holds a pointer to writable text, which must outlive
    // the call.
    CForms::FORM_INFO_1W oForm{0, sName.data(), {80000, 150000}, {0, 0, 80000, 150000}};
    ASSERT_TRUE(CForms(m_hPrinter, true).AddFormW(m_hPrinter, &oForm));
    MSDeviceCapabilities oReader;
    oReader.Initialize(m_hPrinter, nullptr, false, false, 0, 0, true);
    EXPECT_EQ(oReader.LoadCapabilityGroup(DC_PAPERS, true, false), E_FAIL);
    // The stored bytes are still sound, so without the forms check the same value loads. Staleness
    // is a separate question from validity.
    EXPECT_EQ(oReader.LoadCapabilityGroup(DC_PAPERS, false, false), S_OK);
}

// The same list call is made with two kinds: kind 1 reads the 4 papers and leaves the caches, kind
// 3 returns nothing and removes the groups together with the flags and the set-up record.
TEST_F(MSDeviceCapabilitiesTest, KindThreeDeletesTheCachesUnlessWritingIsForbidden)
{
    StoreGroups(MakeAllGroups());
    {
        MsCachedDeviceCapabilities oKeep(nullptr, 1);
        std::vector<DevCapsPaperEntry> vo;
        oKeep.GetPaperList(vo, m_hPrinter);
        EXPECT_EQ(vo.size(), 4u);
    }
    MsCachedDeviceCapabilities oDelete(nullptr, 3);
    std::vector<DevCapsPaperEntry> vo;
    oDelete.GetPaperList(vo, m_hPrinter);
    EXPECT_TRUE(vo.empty());
    DataCache oCache = PortCache();
    for (const char16_t* psz : {u"VCapsFlags", u"VPaperCaps", u"VResolutions", u"VFormsDatabase"})
        EXPECT_FALSE(oCache.DoesCacheExist(psz, false)) << std::u16string(psz).size();
}

// The no-writing choice also covers deletion: DeleteAllCaches returns without touching the
// registry when the handler was bound with it.
TEST_F(MSDeviceCapabilitiesTest, DeletingWhileWritingIsForbiddenChangesNothing)
{
    StoreGroups(MakeAllGroups());
    MSDeviceCapabilities oHandler;
    oHandler.Initialize(m_hPrinter, nullptr, false, false, 0, 0, true);
    oHandler.DeleteAllCaches();
    DataCache oCache = PortCache();
    EXPECT_TRUE(oCache.DoesCacheExist(u"VPaperCaps", false));
    EXPECT_TRUE(oCache.DoesCacheExist(u"VCapsFlags", false));
}

TEST_F(MSDeviceCapabilitiesTest, CachedListsGiveTheRecords)
{
    StoreGroups(MakeAllGroups());
    MsCachedDeviceCapabilities oLists(nullptr, 1);
    std::vector<DevCapsResolutionEntry> voRes;
    oLists.GetResolutionList(voRes, m_hPrinter);
    ASSERT_EQ(voRes.size(), 3u);
    EXPECT_EQ(voRes[1].dwXdpi, 1200u);
    std::vector<_tag_InputBinRec> voBins;
    oLists.GetBinList(voBins, m_hPrinter);
    ASSERT_EQ(voBins.size(), 3u);
    EXPECT_EQ(NameOf(voBins[2].szName, 24), CVString(u"Tray 2"));
    ByteBuffer oNames;
    EXPECT_EQ(oLists.GetHandler().GetInputBinNamesMultiSZCachedDeviceCapabilitiesByteBuffer(
                  m_hPrinter, nullptr, oNames),
              kPrivateSuccess);
    // The text contains null characters, so its length has to be given: 10 + 7 + 7 units for the
    // three names with their terminators, plus the one that ends the list, make 25. Without it the
    // string would stop after "Automatic".
    const std::u16string sExpected(u"Automatic\0Tray 1\0Tray 2\0\0", 25);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(oNames.data()), oNames.size() / 2),
              sExpected);
}

// The forms source opens the printer by name and turns the cached paper entries into records with
// sizes in tenths of a millimetre, so A4 is 2100 x 2970. An unknown printer name gives an empty
// list and no exception.
TEST_F(MSDeviceCapabilitiesTest, TheWatermarkCaptureGetsThePaperEntries)
{
    StoreGroups(MakeAllGroups());
    const platform::ScopedPrintExecutionContext oContext(kApplicationContext);
    DeviceCapabilitiesFormsSource oSource;
    const std::vector<WatermarkFormRecord> vo = oSource.GetForms(u"Office", nullptr);
    ASSERT_EQ(vo.size(), 4u);
    EXPECT_EQ(vo[1].wPaperCode, 9);
    EXPECT_EQ(vo[1].lWidth, 2100);
    EXPECT_EQ(vo[1].lHeight, 2970);
    EXPECT_EQ(vo[1].sName, u"A4");
    EXPECT_TRUE(oSource.GetForms(u"Nobody", nullptr).empty());
}

// Publishing writes the directory values under "DsDriver" from the cached groups. The handlers
// here are bound with writing forbidden, which holds back cache writes but not these values.
TEST_F(MSDeviceCapabilitiesTest, PublishingWritesTheDirectoryValues)
{
    StoreGroups(MakeAllGroups());
    // Shared and published: the directory is given the loaded papers.
    {
        Printer oInfo(m_hPrinter);
        auto* po = reinterpret_cast<platform::PRINTER_INFO_2W*>(oInfo.GetPrinterInfo(2));
        ASSERT_NE(po, nullptr);
        // The attribute is changed inside the buffer that the Printer object filled, so that
        // object has to stay alive until SetPrinter has read it. Both calls report success as 0.
        po->Attributes |= platform::PRINTER_ATTRIBUTE_SHARED;
        ASSERT_EQ(platform::SetPrinter(m_hPrinter, 2, reinterpret_cast<BYTE*>(po), 0), 0u);
        platform::PRINTER_INFO_7W oPublish{nullptr, platform::DSPRINT_PUBLISH};
        ASSERT_EQ(platform::SetPrinter(m_hPrinter, 7, reinterpret_cast<BYTE*>(&oPublish), 0), 0u);
    }
    const platform::ScopedPrintExecutionContext oContext(kApplicationContext);
    MSDeviceCapabilities oHandler;
    oHandler.Initialize(m_hPrinter, nullptr, false, false, 0, 0, true);
    oHandler.PublishCapabilities();
    // Gives a value in a form that can be compared as text: a binary value becomes one character
    // made from its first byte, others are taken as UTF-16 with the nulls kept, and a value that
    // cannot be read becomes an empty string.
    auto Read = [this](const char16_t* pszName)
    {
        std::vector<BYTE> vb(4096);
        DWORD dwType = 0;
        DWORD cbNeeded = 0;
        if (Printer::GetPrinterDataExMandatoryWrapper(m_hPrinter, u"DsDriver", pszName, &dwType,
                                                      vb.data(), static_cast<DWORD>(vb.size()),
                                                      &cbNeeded) != 0)
            return std::u16string();
        vb.resize(cbNeeded);
        if (dwType == REG_BINARY)
            return std::u16string(1, static_cast<char16_t>(vb.at(0)));
        return std::u16string(reinterpret_cast<const char16_t*>(vb.data()), vb.size() / 2);
    };
    EXPECT_EQ(Read(u"printBinNames"), std::u16string(u"Automatic\0Tray 1\0Tray 2\0\0", 25));
    EXPECT_EQ(Read(u"printMediaReady"), std::u16string(u"Letter, Plain\0A4\0\0", 18));
    EXPECT_EQ(Read(u"printStaplingSupported"), std::u16string(1, u'\1'));

    // Without loaded papers: the papers of the locale's default size, taken
    // without the DEVMODE.
    PortCache().DeleteCache(u"VMediaReady", false);
    // The first handler still holds the media-ready group it loaded, so deleting the cache would
    // not change its answer. A new one has to look for the value and falls back to the default
    // paper.
    MSDeviceCapabilities oFresh;
    oFresh.Initialize(m_hPrinter, nullptr, false, false, 0, 0, true);
    oFresh.PublishCapabilities();
    EXPECT_EQ(Read(u"printMediaReady"), OperatingSystem().UseEnglishPaperSizes()
                                            ? std::u16string(u"Letter\0\0", 8)
                                            : std::u16string(u"A4\0\0", 4));
}

// The language texts load under two conditions, being in the spooler and having a completed
// installation. Each of the two later cases breaks one of them and expects no language to be set.
TEST_F(MSDeviceCapabilitiesTest, TheSpoolersThreadTakesThePrintersTextsOnceInstalled)
{
    // A printer whose product line names the language library, and that
    // library in its language data folder.
    ASSERT_NO_FATAL_FAILURE(seedtest::Seed(R"([driver "D"]
"Driver"="d.dll"
[printer "Texts"]
"Driver"="D"
"Port"="IP_10.0.0.5"
[printerdata "Texts" "PrinterDriverData"]
"vResDll"="V"
)"));
    Printer oPrinter(u"Texts", true);
    const HANDLE h = oPrinter.GetPrinterHandle();
    const CVString sLibrary = TextResourceLoader::GetLanguageDataFolder(h) + u"\\en-us\\qdlang.dll";
    std::filesystem::path oReal;
    ASSERT_EQ(platform::MapWindowsPath(sLibrary.GetView(), oReal), ERROR_SUCCESS);
    std::filesystem::create_directories(oReal.parent_path());
    // The copy is skipped when the file is there already, so a library left by an earlier run does
    // not make the call throw.
    std::filesystem::copy_file(platform::GetLibraryFolder() / "libqdlang.so", oReal,
                               std::filesystem::copy_options::skip_existing);

    const struct
    {
        DWORD dwContext;  ///< 1: the spooler
        PrintDriver::InstallationStateEnum eState;
        bool fTexts;
    } ao[] = {{1, PrintDriver::INSTALLATION_COMPLETED, true},
              {1, PrintDriver::INSTALLATION_PHASE1_STARTED, false},
              {0, PrintDriver::INSTALLATION_COMPLETED, false}};
    for (const auto& o : ao)
    {
        SCOPED_TRACE(std::to_string(o.dwContext) + " " + std::to_string(o.eState));
        PrintDriver::SetInstallationState(h, o.eState);
        const platform::ScopedPrintExecutionContext oContext(o.dwContext);
        // A thread of its own: the texts belong to the thread that loads them.
        std::thread(
            [&]
            {
                MSDeviceCapabilities oHandler;
                oHandler.Initialize(h, nullptr, false, false, 0, 0, true);
                DWORD dwResult = 0;
                // DC_FIELDS is enough to trigger the set-up, and it is answered even when there
                // are no caches.
                oHandler.DeviceCapabilitiesHandler(nullptr, h, nullptr, DC_FIELDS, nullptr, nullptr,
                                                   nullptr, 0, &dwResult);
                EXPECT_EQ(TextResourceLoader::GetCurrentLanguage().ToUtf8(),
                          o.fTexts ? "en-us" : "");
            })
            .join();
    }
}

// Binding throws for a null handle and for one with every bit set. The query that binds by itself
// turns the same exception into E_FAIL, so its callers need no handler for it.
TEST_F(MSDeviceCapabilitiesTest, InitializeRefusesInvalidHandles)
{
    MSDeviceCapabilities oHandler;
    EXPECT_ANY_THROW(oHandler.Initialize(nullptr, nullptr, false, false, 0, 0, true));
    EXPECT_ANY_THROW(oHandler.Initialize(reinterpret_cast<HANDLE>(~std::uintptr_t{0}), nullptr,
                                         false, false, 0, 0, true));
    DWORD dwResult = 0;
    EXPECT_EQ(oHandler.GetCachedDeviceCapabilities(nullptr, DC_COPIES, nullptr, 3, &dwResult),
              E_FAIL);
}

TEST_F(MSDeviceCapabilitiesTest, TheSamePrinterWithoutForceKeepsTheGroupsAndTheRecord)
{
    MSDeviceCapabilities oHandler;
    oHandler.Initialize(m_hPrinter, nullptr, false, false, 0, 0, true);
    const DWORD dwSetup = oHandler.GetSetupRecord();
    EXPECT_NE(dwSetup & 0x80, 0u);  // the driver is installed
    oHandler.SetGroupBuffer(DCG_STAPLE, std::make_unique<ByteBuffer>(MakeStaple(1)));
    // The second call changes the mode to 2 and nothing else, since the handle is the same and
    // force is off. A new run of the set-up would show in the record, and a cleared group as null.
    oHandler.Initialize(m_hPrinter, nullptr, false, false, 2, 0, true);
    EXPECT_EQ(oHandler.GetSetupRecord(), dwSetup);
    EXPECT_NE(oHandler.GetGroupBuffer(DCG_STAPLE), nullptr);
    EXPECT_EQ(oHandler.GetMode(), 2u);
}

TEST_F(MSDeviceCapabilitiesTest, CustomSizesChecksumIsTheSeedInTheSpooler)
{
    const platform::ScopedPrintExecutionContext oContext(kSpoolerContext);
    MSDeviceCapabilities oHandler;
    oHandler.Initialize(m_hPrinter, nullptr, false, false, 0, 0, true);
    EXPECT_EQ(oHandler.GetCustomFormsCRC(), kChecksumSeed);
}

// The suffix replaces the end of a name, so "Tray" becomes "Tr~1" and keeps its 4 characters. It
// follows the order of the list and not the bin numbers: bin 3 comes first and keeps its name. A
// number already in use is passed over, as when an existing "Tr~1" makes the next one "Tr~2". A
// name of 23 characters keeps 21 and gains two, so it still fits the field of 24 with its
// terminator.
TEST(MSDeviceCapabilitiesBinsTest, NamesAreMadeUnique)
{
    struct Case
    {
        const char* pszName;
        std::vector<Bin> voIn;
        std::vector<std::u16string> vsOut;
    };
    const Case s_aCases[] = {
        {"three of four characters",
         {{3, 1, u"Tray"}, {1, 1, u"Tray"}, {2, 1, u"Tray"}},
         {u"Tray", u"Tr~1", u"Tr~2"}},
        {"names shorter than the suffix",
         {{1, 1, u"A"}, {2, 1, u"A"}, {4, 1, u""}, {5, 1, u""}},
         {u"A", u"~1", u"", u"~2"}},
        {"a candidate already taken",
         {{1, 1, u"Tr~1"}, {2, 1, u"Tray"}, {3, 1, u"Tray"}},
         {u"Tr~1", u"Tray", u"Tr~2"}},
        {"a long name stays within the field",
         {{1, 1, u"ABCDEFGHIJKLMNOPQRSTUVW"}, {2, 1, u"ABCDEFGHIJKLMNOPQRSTUVW"}},
         {u"ABCDEFGHIJKLMNOPQRSTUVW", u"ABCDEFGHIJKLMNOPQRSTU~1"}},
    };
    for (const Case& c : s_aCases)
    {
        SCOPED_TRACE(c.pszName);
        std::vector<_tag_InputBinRec> vo;
        for (const Bin& b : c.voIn)
            vo.push_back(BinRec(b));
        MSDeviceCapabilities::MakeBinNamesUnique(vo);
        std::vector<std::u16string> vs;
        vs.reserve(vo.size());
        for (const _tag_InputBinRec& r : vo)
            vs.emplace_back(NameOf(r.szName, 24).GetString());
        EXPECT_EQ(vs, c.vsOut);
    }
}

// Matching goes by bin number. The mapped record for bin 1 replaces both tray value and name in
// place, while bin 260 matches none and is appended, so existing positions do not move.
TEST(MSDeviceCapabilitiesBinsTest, MappedTraysTakeOverTheirBins)
{
    std::vector<_tag_InputBinRec> vo = {BinRec({15, 5001, u"Auto"}), BinRec({1, 6601, u"Tray 1"})};
    MSDeviceCapabilities::MergeMappedTrays(
        vo, {BinRec({1, 6700, u"Letterhead"}), BinRec({260, 6701, u"Envelopes"})});
    ASSERT_EQ(vo.size(), 3u);
    EXPECT_EQ(vo[1].dwTray, 6700u);
    EXPECT_EQ(NameOf(vo[1].szName, 24), CVString(u"Letterhead"));
    EXPECT_EQ(vo[2].wBin, 260);
}

TEST(MSDeviceCapabilitiesPapersTest, EntriesAreSortedByTypeUnitsAndNumber)
{
    auto E = [](WORD w, DWORD dwType, DWORD dwUnits)
    {
        DevCapsPaperEntry e{};
        e.wPaperNumber = w;
        e.dwType = dwType;
        e.dwUnits = dwUnits;
        return e;
    };
    std::vector<DevCapsPaperEntry> vo = {
        E(300, 25005, 7492), E(20, 25002, 7492), E(7, 25001, 7491),   E(8, 25001, 7492),
        E(2, 25001, 7492),   E(1, 25001, 7492),  E(256, 25008, 7492), E(9, 25001, 7492),
        E(50, 25004, 7492),  E(60, 25007, 7492), E(70, 25003, 7492),  E(80, 25100, 7492)};
    // English sizes make 7492 the preferred unit. Type 25001 comes first with 1, 9, 8 and then 2,
    // and its entry 7, in the other unit, closes it. The types 25002, 25003, 25007, 25004, 25005
    // and 25008 follow as 20, 70, 60, 50, 300 and 256, and the unlisted type 25100 ends the list
    // with 80.
    MSDeviceCapabilities::SortPaperEntries(vo, true);
    std::vector<WORD> vw;
    vw.reserve(vo.size());
    for (const auto& e : vo)
        vw.push_back(e.wPaperNumber);
    EXPECT_EQ(vw, (std::vector<WORD>{1, 9, 8, 2, 7, 20, 70, 60, 50, 300, 256, 80}));
}

// An explicit unit outweighs the locale flag: 7492 gives inches although the flag is off, and
// 215.9 / 25.4 is 8.50; 7491 gives millimetres although it is on. With 5001 the flag decides.
// Millimetres are rounded to one decimal, so 297.06 becomes 297.1.
TEST(MSDeviceCapabilitiesTextTest, SizeTextsAndTheMarginsQuery)
{
    EXPECT_EQ(MSDeviceCapabilities::FormatSizeText(215.9, 279.4, 7492, false),
              CVString(u"8.50 x 11.00 inches"));
    EXPECT_EQ(MSDeviceCapabilities::FormatSizeText(210.0, 297.0, 7491, true),
              CVString(u"210.0 x 297.0 mm"));
    EXPECT_EQ(MSDeviceCapabilities::FormatSizeText(210.04, 297.06, 5001, false),
              CVString(u"210.0 x 297.1 mm"));
    ByteBuffer o;
    MSDeviceCapabilities::MakeMarginsQueryDevmode(o);
    ASSERT_EQ(o.size(), 220u);
    const auto* po = reinterpret_cast<const DEVMODEW*>(o.data());
    EXPECT_EQ(po->dmSpecVersion, 0x401);
    EXPECT_EQ(po->dmSize, 220);
    // This is the DM_MEDIATYPE bit alone, so the media type is the one member the query marks as
    // set.
    EXPECT_EQ(po->dmFields, 0x2000000u);
    EXPECT_EQ(po->dmMediaType, 0xBAADF00Du);
}
