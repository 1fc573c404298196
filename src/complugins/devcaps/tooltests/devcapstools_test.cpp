// The capability caches as outside tools read them: each group value taken
// from the registry's SQLite file with sqlite3 and decoded by a Python script
// of the layouts, which also recomputes the group checksum with zlib; and the
// custom-sizes and forms checksums chained again in Python.
#include "complugins/devcaps/devicecapabilitygroups_testsupport.h"
#include "complugins/devcaps/msdevicecapabilities.h"
#include "datamodel/pagesizes/pagesizedictionary.h"
#include "environment/cforms.h"
#include "environment/printdriver.h"
#include "environment/printer.h"
#include "environment/user.h"
#include "platform/identity/scopedprintexecutioncontext.h"
#include "support/printsystemseed_testsupport.h"
#include "support/toolrunner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

using namespace devcapstest;

// Reads "name hexdata" lines (the registry's values with their 12-byte
// trailer), checks each group's seeded checksum and prints its fields.
constexpr const char* kDecodeScript = R"(import sys, zlib
SEED = 0x534B47B9
u16 = lambda b, o: int.from_bytes(b[o:o + 2], 'little')
u32 = lambda b, o: int.from_bytes(b[o:o + 4], 'little')
def text(b, o, n):
    s = b[o:o + 2 * n].decode('utf-16-le')
    return s.split('\0')[0]
def checked(b, at):
    z = bytearray(b); z[at:at + 4] = b'\0\0\0\0'
    return zlib.crc32(bytes(z), SEED ^ 0xFFFFFFFF) == u32(b, at)
for line in sys.stdin:
    name, hexdata = line.strip().split('|')
    b = bytes.fromhex(hexdata)[:-12]
    if name == 'VPaperCaps':
        out = ['ok' if checked(b, 4) else 'bad', str(u32(b, 12))]
        for i in range(u32(b, 12)):
            e = 16 + 152 * i
            out.append('%d,%d,%d,%d,%d,%s' % (u16(b, e), u32(b, e + 4), u32(b, e + 8), u32(b, e + 12), u32(b, e + 20), text(b, e + 24, 64)))
    elif name == 'VBinCaps':
        out = ['ok' if checked(b, 0) else 'bad', str(u32(b, 4))]
        for i in range(u32(b, 4)):
            e = 8 + 56 * i
            out.append('%d,%d,%s' % (u16(b, e), u32(b, e + 4), text(b, e + 8, 24)))
    elif name == 'VResolutions':
        out = ['ok' if checked(b, 0) else 'bad', str(u32(b, 4)), str(b[8])]
        for i in range(u32(b, 4)):
            e = 12 + 76 * i
            out.append('%d,%d,%d' % (u32(b, e), u32(b, e + 4), u32(b, e + 8)))
    elif name == 'VDevCaps':
        out = ['ok' if checked(b, 0) else 'bad', hex(u32(b, 4)), str(u32(b, 16)), str(u16(b, 40)), str(u16(b, 46))]
    elif name == 'VStaple':
        out = ['ok' if checked(b, 0) else 'bad', str(u32(b, 4))]
    else:
        continue
    print(name + ' ' + ' '.join(out))
)";

// Chains CRC-32 from the seed over records made from the arguments: "c" for
// a custom size (number, width, length, metric 0/1, name), "f" for a form
// (number, flags, width, length, left, top, right, bottom, name).
constexpr const char* kChainScript = R"(import sys, zlib, struct
c = 0x534B47B9 ^ 0xFFFFFFFF
args = sys.argv[1:]
while args:
    kind = args.pop(0)
    if kind == 'c':
        n, w, l, metric, name = int(args[0]), int(args[1]), int(args[2]), int(args[3]), args[4]; args = args[5:]
        rec = struct.pack('<6I', n, w, l, 0, 7491 if metric else 7492, 25003) + name.encode('utf-16-le')[:126].ljust(128, b'\0')
    else:
        n, flags, w, l, a, t, r, bt, name = [int(x) for x in args[:8]] + [args[8]]; args = args[9:]
        rec = struct.pack('<HHI', n, 0, flags) + name.encode('utf-16-le')[:258].ljust(260, b'\0') + struct.pack('<6i', w, l, a, t, r, bt)
    c = zlib.crc32(rec, c)
print('%08x' % (c & 0xFFFFFFFF))
)";

// Each test starts from a freshly seeded store with the printer "Office" opened and marked as
// fully installed. The tests then write through the project's own classes and check the result
// with sqlite3 or Python, so an error shared by the C++ writer and reader still shows up.
class DevCapsToolTest : public testing::Test
{
protected:
    // Seeding has to come first, because the Printer opened next is looked up by name among the
    // seeded ones. A fatal failure in the seeding leaves SetUp at once, so no Printer is built on
    // a half-filled store.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(seedtest::Seed(seedtest::s_pszOfficePrinter));
        m_poPrinter = std::make_unique<Printer>(u"Office", true);
        m_hPrinter = m_poPrinter->GetPrinterHandle();
        PrintDriver::SetInstallationState(m_hPrinter, PrintDriver::INSTALLATION_COMPLETED);
    }
    // Gives the command's output without its trailing line ends, so callers can compare it with a
    // plain literal. A non-zero exit code is only an EXPECT failure: the test goes on, and the
    // message carries the command and what it printed.
    static std::string Run(const std::string& sCommand)
    {
        const toolrunner::ToolResult o =
            toolrunner::RunTool(sCommand, toolrunner::ErrorOutputEnum::Capture);
        EXPECT_EQ(o.iExitCode, 0) << sCommand << "\n" << o.sOutput;
        std::string s = o.sOutput;
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        return s;
    }
    // The temporary stream is destroyed at the end of its statement, which flushes and closes the
    // script before the path is handed out and Python opens it. QD_MACHINE_ROOT must be set, since
    // the result of getenv goes straight into the path.
    static std::filesystem::path Script(const char* pszName, const char* pszText)
    {
        std::filesystem::path o = std::filesystem::path(std::getenv("QD_MACHINE_ROOT")) / pszName;
        std::ofstream(o) << pszText;
        return o;
    }

    // The handle below is taken from this Printer, so the object stays alive for the whole test.
    std::unique_ptr<Printer> m_poPrinter;
    HANDLE m_hPrinter = nullptr;
};

// Takes five groups along the whole path: buffers set on a writer, written to the registry's
// store, selected as hex by sqlite3 and decoded field by field by the script.
TEST_F(DevCapsToolTest, GroupValuesDecodeFromTheRegistryStore)
{
    ASSERT_TRUE(toolrunner::IsToolInstalled("sqlite3")) << "install sqlite3";
    ASSERT_TRUE(toolrunner::IsToolInstalled("python3")) << "install python3";
    // The vector is indexed by the group enum, so a single group can be replaced before the loop
    // hands each buffer to the writer.
    std::vector<ByteBuffer> vo = MakeAllGroups();
    // Small values, stored as they stand (larger ones may be compressed).
    vo[DCG_PAPERS] = MakePapers({{9, 2100, 2970, 6436, 25001, u"A4"}}, 0x1234, 0x5678);
    MSDeviceCapabilities oWriter;
    oWriter.Initialize(m_hPrinter, nullptr, false, false, 0, 0, false);
    for (const DevCapsGroupEnum e :
         {DCG_PAPERS, DCG_BINS, DCG_RESOLUTIONS, DCG_DEVICE_VALUES, DCG_STAPLE})
        oWriter.SetGroupBuffer(e, std::make_unique<ByteBuffer>(vo[e]));
    // The write must have succeeded before the database is opened from outside. Stopping here
    // keeps a failed write from showing up as a puzzling mismatch in the decoded text.
    ASSERT_TRUE(oWriter.WriteChangedCaches());

    const std::filesystem::path oDb =
        std::filesystem::path(std::getenv("QD_MACHINE_ROOT")) / "registry" / "machine.db";
    // sqlite3 separates columns with '|' by default, which is what the script splits each line on.
    // ORDER BY fixes the order of the rows, so the whole output can be compared as one string.
    const std::string sRows =
        Run("sqlite3 -batch " + toolrunner::Quoted(oDb) +
            " \"SELECT name, hex(data) FROM vals WHERE name IN ('VPaperCaps', 'VBinCaps', "
            "'VResolutions', 'VDevCaps', 'VStaple') ORDER BY name;\" | python3 " +
            toolrunner::Quoted(Script("decode.py", kDecodeScript)));
    // Each line is the group name, the checksum verdict and then the fields. For VPaperCaps that
    // is one entry, 9,2100,2970,6436,25001,A4, just as given to MakePapers above; 0x1234 and
    // 0x5678 are not printed by the script.
    EXPECT_EQ(sRows,
              "VBinCaps ok 3 15,6600,Automatic 1,6601,Tray 1 2,6602,Tray 2\n"
              "VDevCaps ok 0x401ff 999 3048 1270\n"
              "VPaperCaps ok 1 9,2100,2970,6436,25001,A4\n"
              "VResolutions ok 3 1 0,600,600 1,1200,1200 2,200,200\n"
              "VStaple ok 1");
}

// Stores two custom sizes for the user, then has Python chain the same records and compares its
// CRC with the handler's. The second half does the same for the printer's forms.
TEST_F(DevCapsToolTest, CustomSizesAndFormsChecksumsAsZlibChainsThem)
{
    ASSERT_TRUE(toolrunner::IsToolInstalled("python3")) << "install python3";
    const User oUser;
    const CVString sKey(u"Velkor Custom Paper Sizes");
    struct Size
    {
        const char16_t* pszName;
        LONG lWidth;
        LONG lLength;
        bool fMetric;
    };
    // One size is metric and one is not, so both unit codes of the script's record, 7491 and 7492,
    // enter the checksum.
    const Size s_aSizes[] = {{u"Label", 100000, 150000, true}, {u"Receipt", 80000, 300000, false}};
    std::string sArgs;
    std::vector<CVString> vsNames;
    for (const Size& o : s_aSizes)
    {
        const CVString sSub = sKey + u"\\" + o.pszName;
        ASSERT_TRUE(oUser.StoreUserDataLongInRegistry(
            sSub, CVString(u"WidthInThousandthsOfAMillimeter"), false, o.lWidth, true));
        ASSERT_TRUE(oUser.StoreUserDataLongInRegistry(
            sSub, CVString(u"LengthInThousandthsOfAMillimeter"), false, o.lLength, true));
        ASSERT_TRUE(oUser.StoreUserDataBooleanInRegistry(sSub, CVString(u"IsMetricUnits"), false,
                                                         o.fMetric, true));
    }
    // The order the user key enumerates them in is the order of the chain.
    oUser.EnumUserKeyNames(sKey, vsNames, true);
    // The lookup below takes every name other than "Label" for "Receipt", which holds only while
    // these two are the sole sizes under the key.
    ASSERT_EQ(vsNames.size(), 2u);
    for (const CVString& sName : vsNames)
    {
        const Size& o = sName == CVString(u"Label") ? s_aSizes[0] : s_aSizes[1];
        // The five values follow the order in which the script pops them for "c". The name goes in
        // unquoted, which works because neither name has a space.
        sArgs += " c " + std::to_string(PageSizeDictionary::GetCustomSizeMsId(sName)) + " " +
                 std::to_string(o.lWidth) + " " + std::to_string(o.lLength) + " " +
                 (o.fMetric ? "1" : "0") + " " + sName.ToUtf8();
    }
    const platform::ScopedPrintExecutionContext oContext(0);
    MSDeviceCapabilities oHandler;
    // The handler is set up only after both sizes are stored, so they are in place whenever it
    // reads them.
    oHandler.Initialize(m_hPrinter, nullptr, false, false, 0, 0, true);
    // Eight hex digits and the terminator fit easily. The format is the script's own, lower case
    // with leading zeros, so the comparison can be made on text.
    char achCrc[16];
    std::snprintf(achCrc, sizeof achCrc, "%08x", oHandler.GetCustomFormsCRC());
    EXPECT_EQ(Run("python3 " + toolrunner::Quoted(Script("chain.py", kChainScript)) + sArgs),
              achCrc);

    std::string sForms;
    CForms oForms(m_hPrinter, true);
    // Forms are numbered from 1, so the loop includes the count itself. Their order is the order
    // of the chain, and a CRC over the same records in another order would differ.
    for (DWORD i = 1; i <= oForms.GetNumberOfForms(); ++i)
    {
        const CFormRecord* po = oForms.GetFormW(i);
        ASSERT_NE(po, nullptr);
        // Nine values in the order the script unpacks for "f". The name is quoted because form
        // names may contain spaces, which would otherwise shift all later arguments.
        sForms +=
            " f " + std::to_string(po->wFormNumber) + " " + std::to_string(po->dwFlags) + " " +
            std::to_string(po->Size.cx) + " " + std::to_string(po->Size.cy) + " " +
            std::to_string(po->ImageableArea.left) + " " + std::to_string(po->ImageableArea.top) +
            " " + std::to_string(po->ImageableArea.right) + " " +
            std::to_string(po->ImageableArea.bottom) + " " + toolrunner::Quoted(po->sName.ToUtf8());
    }
    // Each run of the script starts again from the seed, so the forms checksum does not continue
    // the one of the custom sizes.
    std::snprintf(achCrc, sizeof achCrc, "%08x", oHandler.GetFormsCRC());
    EXPECT_EQ(Run("python3 " + toolrunner::Quoted(Script("chain.py", kChainScript)) + sForms),
              achCrc);
}

}  // namespace
