// Tests of the value mapper: the settings hash, the colour settings kept in
// step and the paper of the public DEVMODE.
#include "complugins/msdevmode/msdevmodevaluemapper.h"

#include "complugins/msdevmode/coredriverstandin_testsupport.h"
#include "complugins/msdevmode/msdevmodeservices.h"
#include "complugins/msdevmode/msdevmodeusingreverseengineering.h"
#include "complugins/vdevmode/vdevmode.h"
#include "datamodel/attributes/datamodelids.h"
#include "environment/user.h"
#include "platform/modules/moduleloader.h"
#include "utilities/attributebytes/attributebytesdatablobvalue.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesintegervalue.h"
#include "utilities/attributebytes/attributebytesnamespaces.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/attributebytesstringvalue.h"
#include "utilities/attributebytes/persistentattributes.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/debuggingandexceptions/velkorexceptionclasses.h"
#include "utilities/utilitiesdll/bytebuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

using namespace MsFeatureKey;
using coredriverstandin::AsDevmode;
using coredriverstandin::CoreDriver;
using coredriverstandin::SizeOf;

// Each driver kind is given twice: as one number for DefaultDevmode (0x200 | 0x800 = 0xA00) and as
// MsDriverBits for the strategy, which takes the same two bits as separate members. The pair must
// change together, or the strategy would work on a DEVMODE built for other bits than its own.
constexpr DWORD kPostScriptColour = 0x200 | 0x800;
constexpr MsDriverBits kPostScriptColourBits{0x200, 0x800, 2};
constexpr DWORD kPcl5Colour = 0x80 | 0x800;
constexpr MsDriverBits kPcl5ColourBits{0x80, 0x800, 1};

/// A stand-in DEVMODE with its strategy, private DEVMODE and mapper.
struct Mapped
{
    // The strategy, the private DEVMODE and the mapper all work on the bytes of vb, so a change
    // through one shows in the others. The mapper starts without services; a test that needs them
    // calls SetApplicationFeatureServices.
    Mapped(const CoreDriver& rDriver, DWORD dwModel, const MsDriverBits& oBits)
        : vb(rDriver.DefaultDevmode(dwModel)),
          oStrategy(nullptr, AsDevmode(vb), SizeOf(vb), oBits),
          oDevmode(AsDevmode(vb), SizeOf(vb), true),
          oMapper(&oStrategy, &oDevmode, nullptr)
    {
    }
    // Writes through this reference go straight into the bytes and bypass the mapper, so they
    // neither check the paper nor keep the colour settings in step.
    DEVMODEW& Public() { return *AsDevmode(vb); }

    // Must stay the first member: members are built in the order of declaration, and the three
    // below take pointers to these bytes or to each other. Never resize it after construction, as
    // a new buffer would leave those pointers dangling. The mapper cannot be copied, so neither
    // can Mapped, and no copy can point into another one's bytes.
    std::vector<BYTE> vb;
    MsDevmodeUsingReverseEngineering oStrategy;
    VDevmode oDevmode;
    MsDevmodeValueMapper oMapper;
};

// Each row applies one change to a fresh default DEVMODE and compares its hash with that of an
// untouched one. Rows with false name settings the key leaves out, rows with true settings or
// private entries it must cover. A setting added to the hash, or taken from it, needs its row
// here.
TEST(MsDevmodeValueMapperTest, HashIgnoresOnlyTheSettingsOutsideTheKey)
{
    CoreDriver oDriver(u"ps5ui.dll");
    ASSERT_TRUE(oDriver.IsLoaded());
    static const struct
    {
        const char* pszName;
        std::function<void(Mapped&)> fnChange;
        // True when the change must give another hash than the untouched DEVMODE, false when it
        // must give the same one.
        bool fChangesHash;
    } s_aCases[] = {
        {"orientation", [](Mapped& r) { r.Public().dmOrientation = 2; }, false},
        {"scale", [](Mapped& r) { r.Public().dmScale = 50; }, false},
        {"TrueType option", [](Mapped& r) { r.Public().dmTTOption = 3; }, false},
        {"collation with one copy", [](Mapped& r) { r.Public().dmCollate = 0; }, false},
        {"duplex", [](Mapped& r) { r.oMapper.SetMsOptionFeatureValue(kSides, 5421); }, true},
        {"N-up", [](Mapped& r) { r.oMapper.SetMsOptionFeatureValue(kNup, 7241); }, true},
        {"resolution", [](Mapped& r) { r.oMapper.SetMsOptionFeatureValue(kResolution, 5026); },
         true},
        {"language level",
         [](Mapped& r) { r.oMapper.SetMsOptionFeatureValue(kPsLanguageLevel, 5171); }, true},
        {"paper", [](Mapped& r) { r.Public().dmPaperSize = 1; }, true},
        {"saved settings hash", [](Mapped& r) { r.oDevmode.SetAttributeDword(12, 0x1234); }, true},
        {"saved settings state", [](Mapped& r) { r.oDevmode.SetAttributeDword(24, 1); }, true},
        {"collation with two copies",
         [](Mapped& r)
         {
             // With a second copy the collation enters the key. The copy count cannot cause the
             // difference by itself, as the comparison of two and three copies after the loop
             // shows.
             r.Public().dmCopies = 2;
             r.Public().dmCollate = 0;
         },
         true},
    };
    // No product data is passed in this test, so the row for collation with one copy expects the
    // rule for controllers outside family 8432.
    Mapped oBase(oDriver, kPostScriptColour, kPostScriptColourBits);
    const DWORD dwBase = oBase.oMapper.ComputeDevSettingsHash(nullptr);
    EXPECT_NE(dwBase, 0u);
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        // Built anew for each row so that changes do not add up; after a row such as duplex, every
        // later row expecting the base hash would fail.
        Mapped o(oDriver, kPostScriptColour, kPostScriptColourBits);
        oCase.fnChange(o);
        // Compares two booleans, so one line checks both directions: a hash that should move and
        // one that should stay.
        EXPECT_EQ(o.oMapper.ComputeDevSettingsHash(nullptr) != dwBase, oCase.fChangesHash);
    }
    // Copies never count themselves; from two copies on the collation does.
    Mapped oTwo(oDriver, kPostScriptColour, kPostScriptColourBits);
    oTwo.Public().dmCopies = 2;
    const DWORD dwTwo = oTwo.oMapper.ComputeDevSettingsHash(nullptr);
    // Three copies are compared with two, not with one: the step from one to two also brings the
    // collation into the key and would change the hash for that reason.
    oTwo.Public().dmCopies = 3;
    EXPECT_EQ(oTwo.oMapper.ComputeDevSettingsHash(nullptr), dwTwo);
    const auto voSettings = oTwo.oMapper.CollectMsSettings(nullptr);
    // Looks at the list behind the hash, which finds an excluded key directly and names it on
    // failure. Collation is not among the forbidden keys, because with three copies it belongs in
    // the list.
    for (const auto& [dwKey, dwValue] : voSettings)
        EXPECT_TRUE(dwKey != kOrientation && dwKey != kScale && dwKey != kCopies &&
                    dwKey != kTrueTypeOption)
            << dwKey;
}

// Three DEVMODEs are compared: one with entry 23 as stored, one whose entry 23 cannot be read as a
// DWORD, and one with neither entry 1 nor 23. The first two must agree and the third must differ.
TEST(MsDevmodeValueMapperTest, HashOfEntry23EqualsTheOneComputedFromEntry1)
{
    CoreDriver oDriver(u"unidrvui.dll");
    ASSERT_TRUE(oDriver.IsLoaded());
    // A persisted-attributes entry: setting it also stores entry 23.
    const ByteBuffer oState(40, 0x5A);
    Mapped oWith(oDriver, kPcl5Colour, kPcl5ColourBits);
    ASSERT_TRUE(oWith.oDevmode.SetAttributeBytes(1, oState));
    // Makes sure that dwWith rests on a stored entry 23. Without it both sides would compute the
    // value from entry 1 and their equality would say nothing about the stored one.
    ASSERT_TRUE(oWith.oDevmode.HasAttribute(23));
    const DWORD dwWith = oWith.oMapper.ComputeDevSettingsHash(nullptr);

    Mapped oWithout(oDriver, kPcl5Colour, kPcl5ColourBits);
    ASSERT_TRUE(oWithout.oDevmode.SetAttributeBytes(1, oState));
    DWORD dwStored = 0;
    ASSERT_TRUE(oWithout.oDevmode.GetAttributeDword(23, dwStored));
    // Has to follow the setting of entry 1, which stores entry 23 again. Three bytes leave the
    // entry present but too short for a DWORD, so the mapper has to treat it like a missing one
    // and compute the value from entry 1.
    ASSERT_TRUE(oWithout.oDevmode.SetAttributeBytes(23, ByteBuffer(3, 0)));  // not a DWORD
    EXPECT_EQ(oWithout.oMapper.ComputeDevSettingsHash(nullptr), dwWith);

    Mapped oNone(oDriver, kPcl5Colour, kPcl5ColourBits);
    // Shows that the state takes part in the hash at all; if it did not, the equality above would
    // hold for any entry 23.
    EXPECT_NE(oNone.oMapper.ComputeDevSettingsHash(nullptr), dwWith);
}

// Two checks in one: the child process shows that the value does not depend on the process, and
// the constant at the end shows that it does not drift between builds, which two processes of the
// same build could not reveal.
TEST(MsDevmodeValueMapperTest, HashIsTheSameInAnotherProcessAndPinned)
{
    CoreDriver oDriver(u"unidrvui.dll");
    ASSERT_TRUE(oDriver.IsLoaded());
    Mapped o(oDriver, kPcl5Colour, kPcl5ColourBits);
    const DWORD dwHere = o.oMapper.ComputeDevSettingsHash(nullptr);
    int aiPipe[2];
    ASSERT_EQ(pipe(aiPipe), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        Mapped oChild(oDriver, kPcl5Colour, kPcl5ColourBits);
        // The child uses no test assertions, as their failures would be recorded only in its own
        // copy of the test state. It hands the raw value to the parent, which does the comparing.
        const DWORD dw = oChild.oMapper.ComputeDevSettingsHash(nullptr);
        const bool fWritten = write(aiPipe[1], &dw, sizeof dw) == static_cast<ssize_t>(sizeof dw);
        // Leaves without running the exit handlers and static destructors inherited from the
        // parent, and without flushing its buffered output a second time.
        _exit(fWritten ? 0 : 1);
    }
    // Needed before the read: while the parent holds the write end open, a child that ends without
    // writing would leave the read waiting forever. With it closed, the read returns 0 and the
    // size check fails.
    close(aiPipe[1]);
    DWORD dwThere = 0;
    EXPECT_EQ(read(aiPipe[0], &dwThere, sizeof dwThere), static_cast<ssize_t>(sizeof dwThere));
    close(aiPipe[0]);
    int iStatus = 0;
    // Collects the ended child so that it does not stay behind as a zombie for the rest of the
    // test run.
    waitpid(pid, &iStatus, 0);
    EXPECT_EQ(dwThere, dwHere);
    // The key names cache entries that other builds read: it never changes
    // for the same settings.
    // (The stand-in's default PCL 5 colour DEVMODE.)
    EXPECT_EQ(dwHere, 0x9A5C4E1Eu) << std::hex << dwHere;
}

// The two settings do not map one to one: 5972 of the printing mode becomes 5971 of the colour
// mode, while 5970 and 5971 carry over unchanged from the colour mode to the printing mode.
TEST(MsDevmodeValueMapperTest, ColourSettingsFollowEachOther)
{
    CoreDriver oDriver(u"unidrvui.dll");
    ASSERT_TRUE(oDriver.IsLoaded());
    Mapped o(oDriver, kPcl5Colour, kPcl5ColourBits);
    o.oMapper.SetMsOptionFeatureValue(kUniColorPrintingMode, 5972);
    EXPECT_EQ(o.oMapper.GetMsOptionFeatureValue(kColorMode), 5971u);
    // The public field moves too: 1 is DMCOLOR_MONOCHROME, so the value 5971 reaches applications
    // that read only dmColor.
    EXPECT_EQ(o.Public().dmColor, 1);
    o.oMapper.SetMsOptionFeatureValue(kColorMode, 5970);
    EXPECT_EQ(o.oMapper.GetMsOptionFeatureValue(kUniColorPrintingMode), 5970u);
    // The step before left both settings at 5970, so the 5971 read next must come from this call.
    // It arrives as 5971, not as the 5972 used at the start.
    o.oMapper.SetMsOptionFeatureValue(kColorMode, 5971);
    EXPECT_EQ(o.oMapper.GetMsOptionFeatureValue(kUniColorPrintingMode), 5971u);
}

// The calls build on each other, since the DEVMODE keeps the paper of the call before: refused
// papers first, then a named paper, the same paper again, a transient size and a named size after
// it. All pass false for resolving, so only the placement itself is tested.
TEST(MsDevmodeValueMapperTest, PaperSizeChecksAndPlacement)
{
    CoreDriver oDriver(u"unidrvui.dll");
    ASSERT_TRUE(oDriver.IsLoaded());
    Mapped o(oDriver, kPcl5Colour, kPcl5ColourBits);
    // Copies the whole buffer, so the comparison after the refused calls covers the private part
    // as well as the public fields.
    const std::vector<BYTE> vbBefore = o.vb;
    // Paper 9 has a length but no width. The next call has the other refused form: paper size 0
    // with a width of 2100 but no length.
    EXPECT_THROW(
        o.oMapper.SetMsPaperSizeFeaturesCurrentValues(0, 9, 0, 2970, CVString(u"A4"), false),
        ExceptionInvalidPaperSizeData);
    EXPECT_THROW(
        o.oMapper.SetMsPaperSizeFeaturesCurrentValues(0, 0, 2100, 0, CVString(u"A4"), false),
        ExceptionInvalidPaperSizeData);
    // 26 letters and 6 digits make 32 characters. dmFormName has room for 32 including the closing
    // zero, so 31 is the longest name that fits, which s31 tests below.
    const CVString s32(u"abcdefghijklmnopqrstuvwxyz012345");
    // A paper number with both sizes 0 is valid, so only the name can cause this exception.
    EXPECT_THROW(o.oMapper.SetMsPaperSizeFeaturesCurrentValues(0, 1, 0, 0, s32, false),
                 ExceptionInvalidFormName);
    EXPECT_EQ(o.vb, vbBefore);

    const CVString s31(u"abcdefghijklmnopqrstuvwxyz01234");
    o.oMapper.SetMsPaperSizeFeaturesCurrentValues(0, 1, 2159, 2794, s31, false);
    EXPECT_EQ(o.Public().dmPaperSize, 1);
    EXPECT_EQ(o.Public().dmPaperWidth, 2159);
    EXPECT_EQ(std::u16string_view(o.Public().dmFormName), s31.GetView());
    EXPECT_TRUE(o.Public().dmFields & 0x10000);
    // The width is stored, as checked above, but its flag and that of the length stay off: for a
    // named paper the number and the form name (flag 0x10000, DM_FORMNAME) define the paper.
    EXPECT_FALSE(o.Public().dmFields & (DM_PAPERWIDTH | DM_PAPERLENGTH));
    // The same paper again keeps the form name.
    o.oMapper.SetMsPaperSizeFeaturesCurrentValues(0, 1, 2159, 2794, CVString(u"Other"), false);
    EXPECT_EQ(std::u16string_view(o.Public().dmFormName), s31.GetView());
    // A transient size makes a user-sized DEVMODE without a form name.
    o.oMapper.SetMsPaperSizeFeaturesCurrentValues(25007, 0, 1000, 1500, CVString(u"X"), false);
    // 256 is DMPAPER_USER. The paper number passed was 0, so the mapper chose this value itself
    // from the two sizes, 100 by 150 millimetres.
    EXPECT_EQ(o.Public().dmPaperSize, 256);
    EXPECT_EQ(o.Public().dmFormName[0], 0);
    // Masks all four paper flags and expects exactly two, so a flag left over from the named paper
    // before would fail here.
    EXPECT_EQ(o.Public().dmFields & (DM_PAPERSIZE | 0x10000 | DM_PAPERWIDTH | DM_PAPERLENGTH),
              DM_PAPERWIDTH | DM_PAPERLENGTH);
    // ... and stays one for the next named size.
    o.oMapper.SetMsPaperSizeFeaturesCurrentValues(0, 9, 2100, 2970, CVString(u"A4"), false);
    // The call asks for paper 9, yet the number stays 256 and only the sizes follow, here to 2100.
    EXPECT_EQ(o.Public().dmPaperSize, 256);
    EXPECT_EQ(o.Public().dmPaperWidth, 2100);
}

/// Services that take only the bins given.
class TrayServices final : public MsDevmodeServices
{
public:
    // The page size lookups of this class find nothing, so no paper can come from the services.
    std::vector<DevmodePageSize> GetPageSizesByPaperNumber(short) override { return {}; }
    std::vector<DevmodePageSize> GetPageSizesByFormName(const CVString&) override { return {}; }
    std::vector<DevmodePageSize> GetPageSizesByDimensions(LONG, LONG, bool, bool) override
    {
        return {};
    }
    std::int32_t GetPaperUnits() override { return 0; }
    bool GetPageSizeOfValue(std::int32_t, DevmodePageSize&) override { return false; }
    bool IsResolutionSupported(const DevmodeResolution&) override { return true; }
    DevmodeResolution GetNearestSupportedResolution(const DevmodeResolution& o) override
    {
        return o;
    }
    ProductData* GetProductData() override { return nullptr; }
    // Takes bins 1 and 2 only. It refuses 15, yet the test expects 15 to be taken, so the mapper
    // must accept the forms source without relying on this answer.
    bool IsTraySupported(short sBin) override { return sBin == 1 || sBin == 2; }
    // Counts the calls, which lets the test see that the mapper passes a new DEVMODE on to its
    // services.
    void SetDevmode(DEVMODEW*, DWORD) override { ++cDevmodes; }
    short GetMsTrayId(std::int32_t) override { return 0; }
    std::int32_t GetTrayValueId(short) override { return 5001; }
    DevmodePageSize GetBestMatchPageSize(const Dimension&, const Dimension&, std::int32_t, bool,
                                         const std::vector<DevmodePageSize>&) override
    {
        return {};
    }
    int cDevmodes = 0;
};

TEST(MsDevmodeValueMapperTest, UnknownBinBecomesTheFormsSource)
{
    CoreDriver oDriver(u"unidrvui.dll");
    ASSERT_TRUE(oDriver.IsLoaded());
    Mapped o(oDriver, kPcl5Colour, kPcl5ColourBits);
    TrayServices oServices;
    o.oMapper.SetApplicationFeatureServices(&oServices);
    static const struct
    {
        short sBin;
        bool fTaken;
        short sAfter;
    } s_aCases[] = {{15, true, 15}, {2, true, 2}, {7, false, 15}, {-3, false, 15}};
    // The rows share one mapper, which is fine because each sets the bin before the check. Bin 7,
    // for example, is refused, so the answer is false and the field then holds 15.
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.sBin);
        o.Public().dmDefaultSource = oCase.sBin;
        EXPECT_EQ(o.oMapper.CheckPublicDevmodeField(), oCase.fTaken);
        EXPECT_EQ(o.Public().dmDefaultSource, oCase.sAfter);
    }
    // Another DEVMODE: strategy, services and private DEVMODE move along.
    Mapped oOther(oDriver, kPcl5Colour, kPcl5ColourBits);
    // Set directly in the other DEVMODE's bytes before the move. 3 is DMDUP_HORIZONTAL, which the
    // strategy reads as 5422 at the end of the test.
    oOther.Public().dmDuplex = 3;
    ASSERT_TRUE(oOther.oDevmode.SetAttributeDword(12, 1));
    EXPECT_TRUE(o.oMapper.SetDevmode(AsDevmode(oOther.vb), SizeOf(oOther.vb)));
    // Exactly one call in the whole test: SetDevmode tells the services of the new DEVMODE, while
    // handing the services to the mapper did not.
    EXPECT_EQ(oServices.cDevmodes, 1);
    // This duplex value was written only into oOther, so reading it through o shows that the
    // strategy now works on the other bytes.
    EXPECT_EQ(o.oMapper.GetMsOptionFeatureValue(kSides), 5422u);
}

// The source gets changes of three kinds: settings through the mapper, paper fields that are
// copied apart from the settings, and the orientation, which must stay behind.
TEST(MsDevmodeValueMapperTest, CopyTakesTheOtherSettingsAndPaper)
{
    CoreDriver oDriver(u"ps5ui.dll");
    ASSERT_TRUE(oDriver.IsLoaded());
    Mapped oSource(oDriver, kPostScriptColour, kPostScriptColourBits);
    oSource.oMapper.SetMsOptionFeatureValue(kPsOutputFormat, 5162);
    oSource.oMapper.SetMsOptionFeatureValue(kSides, 5422);
    oSource.Public().dmPaperSize = 1;
    oSource.Public().dmPaperWidth = 2159;
    oSource.Public().dmOrientation = 2;
    Mapped oTarget(oDriver, kPostScriptColour, kPostScriptColourBits);
    EXPECT_TRUE(oTarget.oMapper.CopyPublicDevmodeSettings(oSource.oMapper, nullptr));
    EXPECT_EQ(oTarget.oMapper.GetMsOptionFeatureValue(kPsOutputFormat), 5162u);
    EXPECT_EQ(oTarget.oMapper.GetMsOptionFeatureValue(kSides), 5422u);
    EXPECT_EQ(oTarget.Public().dmPaperSize, 1);
    EXPECT_EQ(oTarget.Public().dmPaperWidth, 2159);
    EXPECT_EQ(oTarget.Public().dmOrientation, 1);  // not a hashed setting: not copied
    // Covers the hashed settings this test does not name one by one. The differing orientation
    // does not disturb it, as it lies outside the key.
    EXPECT_EQ(oTarget.oMapper.ComputeDevSettingsHash(nullptr),
              oSource.oMapper.ComputeDevSettingsHash(nullptr));
}

}  // namespace

namespace
{

/// A persisted-attributes state: document property 1000 = 5 and device
/// capability 7 = 9.
ByteBuffer SmallState()
{
    // Builds the state in the order the classes need: typed values go into an indexed list, that
    // becomes a raw list, the raw list is stored under its name space id, and PersistentAttributes
    // turns the name spaces into bytes. Tests that read a state back go the other way.
    AttributeBytesNameSpaces oNameSpaces;
    AttributeBytesIndexedList oDocProps;
    oDocProps.SetAttributeBytes(
        AttributeBytesFeatureId(DataModelIds::FEAT_VDRV_TRIM_SIZE_CUSTOM_UNITS),
        AttributeBytesIntegerValue(5));
    AttributeBytesRawList oRaw;
    oRaw.ImportFromIndexedList(oDocProps);
    oNameSpaces.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(),
                                       oRaw);
    // Present so that the test can see it vanish: a call without device capabilities has to empty
    // this name space, not keep its old content.
    AttributeBytesIndexedList oCaps;
    oCaps.SetAttributeBytes(AttributeBytesFeatureId(7), AttributeBytesIntegerValue(9));
    AttributeBytesRawList oRawCaps;
    oRawCaps.ImportFromIndexedList(oCaps);
    oNameSpaces.SetNameSpaceAttributes(PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId(),
                                       oRawCaps);
    return PersistentAttributes(oNameSpaces).GetPersistentAttributesState();
}

TEST(MsDevmodeValueMapperTest, UserAndMachineEntriesJoinADevmodeWithSettings)
{
    CoreDriver oDriver(u"unidrvui.dll");
    ASSERT_TRUE(oDriver.IsLoaded());
    // Without entry 1 nothing is written.
    Mapped oEmpty(oDriver, kPcl5Colour, kPcl5ColourBits);
    // The presence of entry 1 decides whether the user and machine entries are written, so a
    // DEVMODE without it must come out with neither.
    oEmpty.oMapper.WriteUserAndMachineAttributes(nullptr, nullptr, 0, 0);
    EXPECT_FALSE(oEmpty.oDevmode.HasAttribute(4));
    EXPECT_FALSE(oEmpty.oDevmode.HasAttribute(22));

    Mapped o(oDriver, kPcl5Colour, kPcl5ColourBits);
    ASSERT_TRUE(o.oDevmode.SetAttributeBytes(1, SmallState()));
    ASSERT_TRUE(o.oDevmode.EncodePropertyBag());
    o.oMapper.WriteUserAndMachineAttributes(nullptr, nullptr, 0, 0);
    CVString sUser;
    ASSERT_TRUE(o.oDevmode.GetAttributeString(4, sUser));
    // The expected name is asked for at run time, so the test holds under whichever account runs
    // it.
    EXPECT_EQ(sUser.GetView(), User::GetUserNameW().GetView());
    // The machine text is what the network library answers first.
    HMODULE hLink = platform::LoadLibrary(u"qdlink.dll");
    ASSERT_NE(hLink, nullptr) << platform::GetLastLoadErrorText();
    // The signature is written by hand and has to match the library's export, as neither compiler
    // nor linker can check it through this cast.
    auto fnFirst = reinterpret_cast<DWORD (*)(WCHAR*, DWORD)>(
        platform::GetProcAddress(hLink, "QdLinkGetFirstInterfaceText"));
    ASSERT_NE(fnFirst, nullptr);
    // Zeroed so that it reads as an empty text if the library writes nothing, which matches the
    // empty entry 22 of a machine without a network interface.
    WCHAR aw[128] = {};
    fnFirst(aw, 128);
    // The text is already in the local buffer, so it outlives the library; fnFirst must not be
    // called from here on.
    platform::FreeLibrary(hLink);
    CVString sMachine;
    ASSERT_TRUE(o.oDevmode.GetAttributeString(22, sMachine));
    EXPECT_EQ(sMachine.GetView(), std::u16string_view(aw));

    // Entry 1 keeps its document properties; its device capabilities are
    // the ones given (none here).
    const ByteBuffer* poState = o.oDevmode.GetAttributeBytes(1);
    ASSERT_NE(poState, nullptr);
    const PersistentAttributes oState(*poState, false, nullptr);
    AttributeBytesRawList oDocProps;
    oState.GetAttributeBytesListForNameSpace(PersistentAttributes::GetDataModelDocPropNameSpaceId(),
                                             oDocProps);
    AttributeBytesIndexedList oDocList;
    oDocList.ImportFromRawList(oDocProps);
    // Still the single property of SmallState: without product data and with both numbers 0, no
    // user preference has joined it.
    EXPECT_EQ(oDocList.GetNumberOfAttributeBytes(), 1u);
    AttributeBytesRawList oCaps;
    oState.GetAttributeBytesListForNameSpace(
        PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId(), oCaps);
    // The state went in with capability 7 = 9. The null list replaces the name space with an empty
    // one and is not merged into it.
    EXPECT_TRUE(oCaps.IsEmpty());
    // The block was written back: a fresh look at the DEVMODE sees it.
    VDevmode oAgain(AsDevmode(o.vb), SizeOf(o.vb));
    EXPECT_TRUE(oAgain.HasAttribute(22));
}

// The state holds two passcode features and two ordinary ones. The first two must be gone
// afterwards and the others unchanged, so that neither a missed feature nor a wholesale clearing
// of the list passes.
TEST(MsDevmodeValueMapperTest, TheUserAndMachineEntriesLeaveNoPasscodeInTheDevmode)
{
    CoreDriver oDriver(u"unidrvui.dll");
    ASSERT_TRUE(oDriver.IsLoaded());
    AttributeBytesIndexedList oDocProps;
    oDocProps.SetAttributeBytes(
        AttributeBytesFeatureId(DataModelIds::FEAT_VDRV_TRIM_SIZE_CUSTOM_UNITS),
        AttributeBytesIntegerValue(5));
    oDocProps.SetAttributeBytes(AttributeBytesFeatureId(DataModelIds::FEAT_JOB_NAME),
                                AttributeBytesStringValue(CVString(u"report"), true));
    oDocProps.SetAttributeBytes(AttributeBytesFeatureId(DataModelIds::FEAT_JOB_PASSWORD),
                                AttributeBytesDataBlobValue(ByteBuffer{'1', '2', '3', '4'}, true));
    // The second passcode feature is a string while the first is a data blob, so the removal has
    // to work whatever the value type.
    oDocProps.SetAttributeBytes(
        AttributeBytesFeatureId(DataModelIds::FEAT_VDRV_JOB_PASSWORD_BACKUP),
        AttributeBytesStringValue(CVString(u"1234"), true));
    AttributeBytesRawList oRaw;
    oRaw.ImportFromIndexedList(oDocProps);
    AttributeBytesNameSpaces oNameSpaces;
    oNameSpaces.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(),
                                       oRaw);
    Mapped o(oDriver, kPcl5Colour, kPcl5ColourBits);
    ASSERT_TRUE(o.oDevmode.SetAttributeBytes(
        1, PersistentAttributes(oNameSpaces).GetPersistentAttributesState()));
    ASSERT_TRUE(o.oDevmode.EncodePropertyBag());
    o.oMapper.WriteUserAndMachineAttributes(nullptr, nullptr, 0, 0);

    VDevmode oAgain(AsDevmode(o.vb), SizeOf(o.vb));
    // Has to come before the first read, so that the entries are taken from the DEVMODE's bytes
    // and not from a cache this thread filled through the first object.
    oAgain.SetUsePerThreadCaches(false);
    const ByteBuffer* poState = oAgain.GetAttributeBytes(1);
    ASSERT_NE(poState, nullptr);
    AttributeBytesRawList oAfter;
    PersistentAttributes(*poState, false, nullptr)
        .GetAttributeBytesListForNameSpace(PersistentAttributes::GetDataModelDocPropNameSpaceId(),
                                           oAfter);
    AttributeBytesIndexedList oList;
    oList.ImportFromRawList(oAfter);
    // A null pointer means that the feature is absent from the list, which is stricter than
    // finding it with an empty value.
    EXPECT_EQ(oList.GetAttributeBytesPtr(AttributeBytesFeatureId(DataModelIds::FEAT_JOB_PASSWORD)),
              nullptr);
    EXPECT_EQ(oList.GetAttributeBytesPtr(
                  AttributeBytesFeatureId(DataModelIds::FEAT_VDRV_JOB_PASSWORD_BACKUP)),
              nullptr);
    EXPECT_EQ(oList.GetIntegerValue(
                  AttributeBytesFeatureId(DataModelIds::FEAT_VDRV_TRIM_SIZE_CUSTOM_UNITS)),
              5);
    EXPECT_EQ(oList.GetStringValue(AttributeBytesFeatureId(DataModelIds::FEAT_JOB_NAME)),
              CVString(u"report"))
        << "the name overrides are of one family only";
    CVString sUser;
    // The name entry shows that the call did its writing, and that it reached the bytes the second
    // object reads.
    ASSERT_TRUE(oAgain.GetAttributeString(4, sUser));
    EXPECT_EQ(sUser.GetView(), User::GetUserNameW().GetView());
}

}  // namespace
