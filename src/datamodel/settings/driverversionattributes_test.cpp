/*
 * Builds DriverVersionAttributes in each way the tests need: from nothing, from a kind alone, from
 * a Settings store plus a kind, and from an attribute-bytes list. An object built this way is read
 * back through its getters, through its multi-line dump, or through both, so a value and its
 * printed form are checked against the same source. The kind of data decides which features are
 * read and which layout is printed. The last two tests need no object and call static functions
 * that sort requested names and tell which features belong to a kind.
 */
#include "datamodel/settings/driverversionattributes.h"

#include "datamodel/attributes/bytesvalue.h"
#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/settings/settings_testsupport.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesintegervalue.h"
#include "utilities/attributebytes/attributebytesoptionvalue.h"
#include "utilities/attributebytes/attributebytesstringvalue.h"
#include "utilities/attributebytes/attributebytesvalueid.h"

#include <gtest/gtest.h>

#include <string>

using namespace settingstest;

namespace
{

// The version is stored as two separate integer features, so one half can be present without the
// other.
constexpr auto FEAT_DRIVER_VERSION_HIGH = DataModelIds::FEAT_VDRV_DRIVER_VERSION_HIGH;
constexpr auto FEAT_DRIVER_VERSION_LOW = DataModelIds::FEAT_VDRV_DRIVER_VERSION_LOW;
using DataModelIds::FEAT_PRINTER_NAME;
constexpr auto FEAT_MODEL_VERSION = DataModelIds::FEAT_VDRV_PRINTER_MODEL_VERSION;
constexpr auto FEAT_MODEL_ID = DataModelIds::FEAT_VDRV_PRINTER_MODEL_ID;
using DataModelIds::FEAT_CREATOR_NAME_ATTRIBUTES;
using DataModelIds::FEAT_DOCUMENT_FORMAT;
using DataModelIds::FEAT_JOB_PASSWORD;
using DataModelIds::FEAT_USER_NAME;

// Counts CR LF pairs, not pieces of text: a last line without its ending is not counted, and text
// without a pair gives 0.
std::size_t CountLines(const CVString& s)
{
    const std::u16string sText(s.GetString());
    std::size_t n = 0;
    // The search resumes two characters on, past the pair just found, so that each pair counts
    // once and the loop moves forward.
    for (std::size_t u = sText.find(u"\r\n"); u != std::u16string::npos;
         u = sText.find(u"\r\n", u + 2))
        ++n;
    return n;
}

// Plain substring match, exact in case and in tabs. The layout checks rely on this, since the dump
// separates its columns with tabs.
bool Contains(const CVString& s, const char16_t* pszPart)
{
    return std::u16string(s.GetString()).find(pszPart) != std::u16string::npos;
}

/// The running driver's version as the two stored parts.
void CurrentVersionParts(std::uint32_t& uHigh, std::uint32_t& uLow)
{
    LONG lHigh = 0;
    LONG lLow = 0;
    // The components come back as signed LONGs. The casts to unsigned keep the bits, so a part
    // with its top bit set goes into the store unchanged.
    gkoCurrentBuildDriverVersion.GetLongComponents(lHigh, lLow);
    uHigh = static_cast<std::uint32_t>(lHigh);
    uLow = static_cast<std::uint32_t>(lLow);
}

}  // namespace

// With only a kind given, each value prints as <Unspecified>, and the missing version is reported
// as different from the running one. The whole text is compared, so a changed label, tab or
// version number in the dump needs the same change here.
TEST(DriverVersionAttributesTest, AnEmptyObjectPrintsTheVpifLayoutExactly)
{
    const DriverVersionAttributes oAttributes(KIND_OF_DRIVER_DATA_VPIF);
    const CVString sExpected(
        u"VPIF created by:\r\n"
        u"\tDriver Version:\t<Unspecified>\r\n"
        u"\t\t(Note: Importing into driver version 5.433.8.0.0.0.0) <-- *DIFFERENT*\r\n"
        u"\tAttributes Creator:\t<Unspecified>\t\tVersion:\t<Unspecified>\r\n"
        u"\tPDL Creator:\t<Unspecified>\t\tVersion:\t<Unspecified>\r\n");
    // KIND_OF_DRIVER_DATA_ANY asks for the layout of the object's own kind, which is why the VPIF
    // heading is expected although VPIF is not passed here.
    EXPECT_EQ(
        oAttributes.GetMultiLineDisplayString(DISPLAY_STRING_OUTPUT_TRACE, KIND_OF_DRIVER_DATA_ANY),
        sExpected);
}

// Runs the four combinations of stored halves. One half alone counts as no version at all, in the
// getter and in the dump alike.
TEST(DriverVersionAttributesTest, TheDriverVersionNeedsBothParts)
{
    std::uint32_t uHigh = 0;
    std::uint32_t uLow = 0;
    CurrentVersionParts(uHigh, uLow);
    struct Case
    {
        const char* pszName;
        bool fHigh;
        bool fLow;
        bool fExists;
    };
    const Case aoCases[] = {{"both", true, true, true},
                            {"no low part", true, false, false},
                            {"no high part", false, true, false},
                            {"neither", false, false, false}};
    for (const Case& oCase : aoCases)
    {
        SCOPED_TRACE(oCase.pszName);
        // A new store for each row, so a half written by an earlier row cannot complete a later
        // one.
        SettingsFixture oFixture(false);
        if (oCase.fHigh)
            oFixture.m_oSettings.SetIntegerValue(Path({Feat(FEAT_DRIVER_VERSION_HIGH)}), uHigh);
        if (oCase.fLow)
            oFixture.m_oSettings.SetIntegerValue(Path({Feat(FEAT_DRIVER_VERSION_LOW)}), uLow);
        const DriverVersionAttributes oAttributes(oFixture.m_oSettings,
                                                  KIND_OF_DRIVER_DATA_ATTRIBUTE_BYTES);
        // Starts as the opposite of the expected answer, so a getter that left the flag untouched
        // would fail the row.
        bool fExists = !oCase.fExists;
        const DriverVersion oVersion = oAttributes.GetDriverVersion(fExists);
        EXPECT_EQ(fExists, oCase.fExists);
        const CVString sDump = oAttributes.GetMultiLineDisplayString(DISPLAY_STRING_OUTPUT_TRACE,
                                                                     KIND_OF_DRIVER_DATA_ANY);
        // The same condition drives both marks: without a complete version the dump shows
        // <Unspecified> and also flags the version as different. With both halves equal to the
        // running version neither mark appears.
        EXPECT_EQ(Contains(sDump, u"Driver Version:\t<Unspecified>"), !oCase.fExists);
        EXPECT_EQ(Contains(sDump, u"*DIFFERENT*"), !oCase.fExists);
        // The version is compared only where it exists; what the getter returns beside a false
        // flag is left open.
        if (oCase.fExists)
        {
            EXPECT_EQ(oVersion, gkoCurrentBuildDriverVersion);
        }
    }
}

TEST(DriverVersionAttributesTest, OnlySpecifiedSettingsAreTaken)
{
    SettingsFixture oFixture(false);
    Settings& oSettings = oFixture.m_oSettings;
    oSettings.SetStringValue(Path({Feat(FEAT_PRINTER_NAME)}), CVString(u"Office"));
    oSettings.SetStringValue(Path({Feat(FEAT_MODEL_ID)}), CVString(u"m-42"));
    // The model ID keeps its stored text but loses its specified mark, so the getter must come
    // back empty although a value was set.
    oSettings.SetIsSpecified(Path({Feat(FEAT_MODEL_ID)}), false);
    oSettings.SetIntegerValue(Path({Feat(FEAT_MODEL_VERSION)}), 3);
    // The user name lies one level down, under the context feature, while the other settings here
    // sit at the top level.
    oSettings.SetStringValue(Path({Feat(DataModelIds::FEAT_CONTEXT), Feat(FEAT_USER_NAME)}),
                             CVString(u"ann"));
    const DriverVersionAttributes oAttributes(oSettings, KIND_OF_DRIVER_DATA_CBRS);
    EXPECT_EQ(oAttributes.GetPrinterName(), CVString(u"Office"));
    EXPECT_TRUE(oAttributes.GetPrinterModelId().IsEmpty());
    EXPECT_EQ(oAttributes.GetUserNameW(), CVString(u"ann"));
    bool fExists = false;
    EXPECT_EQ(oAttributes.GetPrinterModelVersion(fExists), 3);
    EXPECT_TRUE(fExists);
    // The flag is still true from the call before, so this shows that an absent integer gives 0
    // and also clears the flag. Callers need the flag to tell a stored 0 from no value.
    EXPECT_EQ(oAttributes.GetTimeZoneOffset(fExists), 0);
    EXPECT_FALSE(fExists);
    const CVString sDump =
        oAttributes.GetMultiLineDisplayString(DISPLAY_STRING_OUTPUT_TRACE, KIND_OF_DRIVER_DATA_ANY);
    EXPECT_TRUE(Contains(sDump, u"CBRs created by:\r\n"));
    // A missing domain is printed in place after the name, so the line keeps its shape when only
    // half of the pair is known.
    EXPECT_TRUE(Contains(sDump, u"\tContext:\r\n\t\tUser Name|Domain:\t\tann @ <Unspecified>\r\n"));
    EXPECT_TRUE(Contains(sDump, u"\t\tApplications:\t\tNone\r\n"));
    EXPECT_TRUE(Contains(sDump, u"Printer Name:\tOffice\t\tURI:\t\t<Unspecified>"));
}

// Feeds the list one entry of the wrong type, one unknown option number and one feature that this
// kind does not read, beside good ones. None of them may disturb the others.
TEST(DriverVersionAttributesTest, AnAttributeBytesListGivesKindSixAndItsTwelveLines)
{
    AttributeBytesIndexedList oList;
    oList.SetAttributeBytes(AttributeBytesFeatureId(FEAT_MODEL_ID),
                            AttributeBytesStringValue(CVString(u"m-7")));
    // A string where an integer belongs leaves the member absent.
    oList.SetAttributeBytes(AttributeBytesFeatureId(FEAT_MODEL_VERSION),
                            AttributeBytesStringValue(CVString(u"12")));
    oList.SetAttributeBytes(AttributeBytesFeatureId(DataModelIds::FEAT_VDRV_DEVICE_PRINTRATEPPM),
                            AttributeBytesIntegerValue(45));
    oList.SetAttributeBytes(
        AttributeBytesFeatureId(DataModelIds::FEAT_VDRV_DRIVER_PDL),
        AttributeBytesOptionValue(AttributeBytesValueId(DataModelIds::VAL_PDL_PCL5)));
    // A value number this vocabulary does not know.
    oList.SetAttributeBytes(AttributeBytesFeatureId(DataModelIds::FEAT_VDRV_INBOX),
                            AttributeBytesOptionValue(AttributeBytesValueId(99999)));
    oList.SetAttributeBytes(AttributeBytesFeatureId(FEAT_PRINTER_NAME),
                            AttributeBytesStringValue(CVString(u"never read")));
    // The list constructor takes no kind and sets the list kind itself.
    const DriverVersionAttributes oAttributes(oList);
    EXPECT_EQ(oAttributes.GetKindOfDriverData(), KIND_OF_DRIVER_DATA_ATTRIBUTE_BYTES_LIST);
    EXPECT_EQ(oAttributes.GetPrinterModelId(), CVString(u"m-7"));
    // The name was in the list, yet stays empty, in line with the FEAT_PRINTER_NAME row for this
    // kind in the table of FeaturesBelongToTheKindsOfData.
    EXPECT_TRUE(oAttributes.GetPrinterName().IsEmpty());
    EXPECT_EQ(oAttributes.GetDriverPdl().GetValueEnum(), 7361);
    // An unknown option number is kept as it came, not dropped or replaced.
    EXPECT_EQ(oAttributes.GetDriverInBox().GetValueEnum(), 99999);
    bool fExists = true;
    oAttributes.GetPrinterModelVersion(fExists);
    EXPECT_FALSE(fExists);
    EXPECT_EQ(oAttributes.GetDevCapabilityPrintRatePpm(fExists), 45);
    EXPECT_TRUE(fExists);

    const CVString sDump =
        oAttributes.GetMultiLineDisplayString(DISPLAY_STRING_OUTPUT_TRACE, KIND_OF_DRIVER_DATA_ANY);
    // One heading line plus the twelve lines of the short list layout.
    EXPECT_EQ(CountLines(sDump), 1u + 12u);
    EXPECT_FALSE(Contains(sDump, u"Printer Name:"));
    EXPECT_TRUE(Contains(sDump, u"\tPDL:\t\t'pdl-pcl5'"));
    // With no name to show, the dump falls back to the number in decimal and hexadecimal: 99999 is
    // 0x1869f. The known PDL value above prints its quoted name instead.
    EXPECT_TRUE(Contains(sDump, u"\tIn-Box:\t\t99999 (0x1869f)\r\n"));
    EXPECT_TRUE(Contains(sDump, u"\tPrint Rate:\t45\tModel Version:\t0 <Unspecified>\r\n"));
    EXPECT_TRUE(Contains(sDump, u"\tModel ID:\t\tm-7\tProduct UID:\t<Unspecified>\r\n"));
    // The same object in the full layout.
    EXPECT_EQ(CountLines(oAttributes.GetMultiLineDisplayString(
                  DISPLAY_STRING_OUTPUT_TRACE, KIND_OF_DRIVER_DATA_ATTRIBUTE_BYTES)),
              1u + 15u);
}

// A kind without a layout gives an empty string, without even a heading. A default-made object
// asked for its own kind falls back to the full attribute-bytes layout of fifteen lines.
TEST(DriverVersionAttributesTest, KindsOutsideTheLayoutsPrintNothing)
{
    const DriverVersionAttributes oAny;
    EXPECT_TRUE(oAny.GetMultiLineDisplayString(DISPLAY_STRING_OUTPUT_TRACE,
                                               static_cast<KindOfDriverDataEnum>(7))
                    .IsEmpty());
    const CVString sDump =
        oAny.GetMultiLineDisplayString(DISPLAY_STRING_OUTPUT_TRACE, KIND_OF_DRIVER_DATA_ANY);
    EXPECT_TRUE(Contains(sDump, u"AttributeBytes created by:\r\n"));
    EXPECT_EQ(CountLines(sDump), 1u + 15u);
}

// Being specified is what counts for the password, not its bytes: the getter sets its flag and the
// dump prints only the word <Specified>.
TEST(DriverVersionAttributesTest, AGivenJobPasswordPrintsAsSpecifiedWhateverItHolds)
{
    SettingsFixture oFixture(false);
    oFixture.m_oSettings.SetValue(Path({Feat(FEAT_JOB_PASSWORD)}),
                                  std::make_unique<BytesValue>(ByteBuffer()));
    const DriverVersionAttributes oAttributes(oFixture.m_oSettings, KIND_OF_DRIVER_DATA_VSDF);
    bool fExists = false;
    oAttributes.GetJobPasswordSupplied(fExists);
    EXPECT_TRUE(fExists);
    const CVString sDump =
        oAttributes.GetMultiLineDisplayString(DISPLAY_STRING_OUTPUT_TRACE, KIND_OF_DRIVER_DATA_ANY);
    EXPECT_TRUE(Contains(sDump, u"\tJob Password:\t<Specified> Encryption: <Unspecified>\r\n"));
    EXPECT_TRUE(Contains(sDump, u"\tMy Jobs:\t\t <Unspecified>"));
    EXPECT_TRUE(Contains(sDump, u"Requested Attributes (0 items)):\t\r\n"));
}

// The requested names are both input and output. "copies" yields an ID; "no-such-thing" is unknown
// and is erased from the names; "all" and the unsupported "sides" yield no ID but stay in the
// names.
TEST(DriverVersionAttributesTest, RequestedNamesBecomeFeaturesOrCapabilitiesOrGo)
{
    std::vector<CVString> vsRequested{CVString(u"copies"), CVString(u"no-such-thing"),
                                      CVString(u"all"), CVString(u"sides")};
    const std::vector<CVString> vsUnsupported{CVString(u"sides")};
    const std::vector<SharedAttributeIdPtr> vpoIds =
        DriverVersionAttributes::ProcessRequestedAttributeStringsToGetIds(vsRequested,
                                                                          vsUnsupported);
    // An assertion that stops the test, because the next line reads element 0.
    ASSERT_EQ(vpoIds.size(), 1u);
    EXPECT_TRUE(vpoIds[0]->IsEqual(FeatureId(FEAT_COPIES)));
    EXPECT_EQ(vsRequested,
              (std::vector<CVString>{CVString(u"copies"), CVString(u"all"), CVString(u"sides")}));
}

// Each row asks whether a feature belongs to a kind. The document format shows that the answer
// depends on the kind, and ANY still refuses a feature such as FEAT_COPIES.
TEST(DriverVersionAttributesTest, FeaturesBelongToTheKindsOfData)
{
    struct Case
    {
        DataModelIds::tagFeatureEnum eFeature;
        KindOfDriverDataEnum eKind;
        bool fExpected;
    };
    const Case aoCases[] = {
        {FEAT_DOCUMENT_FORMAT, KIND_OF_DRIVER_DATA_ATTRIBUTE_BYTES, false},
        {FEAT_DOCUMENT_FORMAT, KIND_OF_DRIVER_DATA_VSDF, true},
        {FEAT_DOCUMENT_FORMAT, KIND_OF_DRIVER_DATA_ANY, true},
        {FEAT_CREATOR_NAME_ATTRIBUTES, KIND_OF_DRIVER_DATA_VPIF, true},
        {FEAT_PRINTER_NAME, KIND_OF_DRIVER_DATA_ATTRIBUTE_BYTES_LIST, false},
        {FEAT_PRINTER_NAME, KIND_OF_DRIVER_DATA_CBRS, true},
        {FEAT_DRIVER_VERSION_LOW, KIND_OF_DRIVER_DATA_ATTRIBUTE_BYTES_LIST, true},
        {FEAT_USER_NAME, KIND_OF_DRIVER_DATA_VSDF, false},
        {FEAT_COPIES, KIND_OF_DRIVER_DATA_ANY, false},
    };
    for (const Case& oCase : aoCases)
    {
        SCOPED_TRACE(testing::Message() << oCase.eFeature << " kind " << oCase.eKind);
        EXPECT_EQ(DriverVersionAttributes::IsDriverVersionAttributeFeature(
                      FeatureId(oCase.eFeature), oCase.eKind),
                  oCase.fExpected);
    }
    // A capability of a feature that was accepted above is refused: only feature IDs qualify.
    EXPECT_FALSE(DriverVersionAttributes::IsDriverVersionAttributeFeature(
        CapabilityId(FEAT_DOCUMENT_FORMAT, DataModelIds::CAPTYPE_SUPPORTED_VALUES),
        KIND_OF_DRIVER_DATA_ANY));
    // FEAT_COPIES fails by itself in the table, but passes here because its parent in the path,
    // the context feature, belongs to the kind.
    EXPECT_TRUE(DriverVersionAttributes::IsDriverVersionAttributeFeatureOrChildOfOne(
        Path({Feat(DataModelIds::FEAT_CONTEXT), Feat(FEAT_COPIES)}), KIND_OF_DRIVER_DATA_CBRS));
}
