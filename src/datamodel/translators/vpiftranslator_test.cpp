/*
 * Tests the job ticket from end to end: settings go out through a translator into a byte buffer,
 * and ticket text comes back through another translator into a fresh store. The expected texts are
 * golden files, bodies spelled out in tables, or the first export of a round trip. Most tests
 * share a fixture that builds a new translator for each export or import, so the settings store is
 * the only state carried from one step to the next. A stub integrator stands in for a printer with
 * client defaults. Failure codes and the PJL line form are checked as well.
 */
#include "datamodel/translators/vpiftranslator.h"

#include "datamodel/attributes/bytesvalue.h"
#include "datamodel/attributes/featurepolicies.h"
#include "datamodel/attributes/integervalue.h"
#include "datamodel/attributes/listoffeaturessettingsreference.h"
#include "datamodel/attributes/listofvaluessettingsreference.h"
#include "datamodel/attributes/optionvalue.h"
#include "datamodel/attributes/rangeofinteger.h"
#include "datamodel/attributes/resolution.h"
#include "datamodel/attributes/sharedfeatureidindexedsets.h"
#include "datamodel/attributes/sharedfeatureidset.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/pagesizes/pagesize.h"
#include "datamodel/settings/settings_testsupport.h"
#include "datamodel/translators/vpifticket_testsupport.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/utctime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace DataModelIds;
using namespace settingstest;
using namespace vpifticket;

namespace
{

/// An integrator whose printer supports "client-default-attributes-col" with
/// the given features; every other answer is empty.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
class ClientDefaultsIntegrator final : public ICapabilitiesIntegrator
{
public:
    // All the features go into one set, which is then wrapped as the indexed sets that the
    // translator asks for. The translator only tests whether a feature is in any of them, so one
    // set is enough.
    explicit ClientDefaultsIntegrator(std::initializer_list<tagFeatureEnum> aeFeatures)
    {
        SharedFeatureIdSet oSet;
        for (const tagFeatureEnum e : aeFeatures)
            oSet.InsertFeatureId(FeatureId(e));
        m_poSets = SharedPtr<SharedFeatureIdIndexedSets>(new SharedFeatureIdIndexedSets(oSet));
    }
    // Gives the same sets for every path and flag. The shared pointer lets a translator keep them
    // alive alongside this object.
    SharedPtr<SharedFeatureIdIndexedSets> GetSupportedFeatureSets(const SettingIdWithContext&,
                                                                  bool) const override
    {
        return m_poSets;
    }
    // Says yes only to the client-default collection itself at the top level, a path of exactly
    // one element. The translator's constructor asks this first and fetches the feature sets only
    // after a yes.
    bool IsFeatureSupported(const SettingIdWithContext& oPath, bool, bool) const override
    {
        return oPath.GetNumberOfElements() == 1 &&
               oPath.GetSetting().GetFeatureEnum() == FEAT_CLIENT_DEFAULT_ATTRIBUTES_COL;
    }
    // Aborts instead of inventing an answer, so a test that came to depend on this query would
    // stop at once and not pass by accident.
    ListOfFeaturesSettingsReference GetListOfFeaturesSupportingUserDefinedValuesCapability(
        const SettingIdWithContext& oCollection) const override
    {
        std::abort();
    }
    // The queries that follow mostly return a value-initialised result: false for a bool, a
    // default-constructed object otherwise. The bounds passed in are left untouched, so a caller
    // learns nothing from them.
    bool GetIntegerRange(const SettingIdWithContext& oPath, int& iMin, int& iMax) const override
    {
        return {};
    }
    bool GetDimensionRange(const SettingIdWithContext& oPath, Dimension& oMin,
                           Dimension& oMax) const override
    {
        return {};
    }
    void GetPageSizes(const SettingIdWithContext& oPath,
                      std::vector<PageSize>& voPageSizes) const override
    {
    }
    bool GetResolutions(const SettingIdWithContext& oPath,
                        std::vector<Resolution>& voResolutions) const override
    {
        return {};
    }
    bool GetListOfRanges(const SettingIdWithContext& oPath,
                         std::vector<RangeOfInteger>& voRanges) const override
    {
        return {};
    }
    bool GetOptions(const SettingIdWithContext& oPath,
                    std::vector<ValueId>& voValues) const override
    {
        return {};
    }
    // pfFound is not written, here or in the other queries that take it, so it keeps whatever the
    // caller put there.
    ListOfValuesSettingsReference GetOptionsReference(const SettingIdWithContext& oPath,
                                                      bool* pfFound) const override
    {
        return {};
    }
    CVString GetSupportedCharacters(const SettingIdWithContext& oPath, bool* pfFound) const override
    {
        return {};
    }
    bool GetIsSupportedCapabilityValue_ThisIsNotATestForIsSupported(
        const SettingIdWithContext& oPath, bool* pfFound) const override
    {
        return {};
    }
    void GetSupportedRootFeatures(std::vector<FeatureId>& voFeatures) const override {}
    void GetAllSupportedContextsForFeature(
        const FeatureId& oFeature, std::vector<FeatureIdWithContext>& voPaths) const override
    {
    }
    bool IsRequired(const SettingIdWithContext& oPath) const override { return {}; }
    bool IsUserDefinableInParent(const SettingIdWithContext& oParent, const FeatureId& oFeature,
                                 bool fFlag) const override
    {
        return {};
    }
    bool IsUserDefinable(const SettingIdWithContext& oPath, bool fFlag) const override
    {
        return {};
    }
    // The functions that add, remove, link or copy capabilities have no effect. What this
    // integrator supports is fixed by its constructor.
    void AddListOfFeaturesSupportedCapability(const SettingIdWithContext& oCollection,
                                              const FeatureId& oFeature, bool fMerge) override
    {
    }
    bool AddListOfFeaturesSupportedCapability(const SettingIdWithContext& oCollection,
                                              const FeatureIdList& oFeatures, bool fMerge) override
    {
        return {};
    }
    void AddListOfFeaturesRequiredCapability(const SettingIdWithContext& oCollection,
                                             const FeatureId& oFeature, bool fMerge) override
    {
    }
    void AddListOfFeaturesRequiredCapability(const SettingIdWithContext& oCollection,
                                             const FeatureIdList& oFeatures, bool fMerge) override
    {
    }
    void AddListOfFeaturesSupportingUserDefinedValuesCapability(
        const SettingIdWithContext& oCollection, const FeatureId& oFeature, bool fMerge) override
    {
    }
    void AddListOfFeaturesSupportingUserDefinedValuesCapability(
        const SettingIdWithContext& oCollection, const FeatureIdList& oFeatures,
        bool fMerge) override
    {
    }
    void AddIntegerRangeCapability(const SettingIdWithContext& oPath, int iMin, int iMax) override
    {
    }
    void AddDimensionRangeCapability(const SettingIdWithContext& oPath, const Dimension& oMin,
                                     const Dimension& oMax) override
    {
    }
    void AddResolutionsCapability(const SettingIdWithContext& oPath,
                                  const std::vector<Resolution>& voResolutions,
                                  bool fMerge) override
    {
    }
    void AddListOfRangesCapability(const SettingIdWithContext& oPath,
                                   const std::vector<RangeOfInteger>& voRanges,
                                   bool fMerge) override
    {
    }
    void AddOptionsCapability(const SettingIdWithContext& oPath,
                              const std::vector<ValueId>& voValues, bool fMerge) override
    {
    }
    void AddSupportedCharactersCapability(const SettingIdWithContext& oPath,
                                          const CVString& sCharacters) override
    {
    }
    void AddIsSupportedCapability(const SettingIdWithContext& oPath, bool fSupported) override {}
    void RemoveOptionsCapability(const SettingIdWithContext& oPath,
                                 const std::vector<ValueId>& voValues) override
    {
    }
    void RemoveResolutionsCapability(const SettingIdWithContext& oPath,
                                     const std::vector<Resolution>& voResolutions) override
    {
    }
    void RemoveListOfRangesCapability(const SettingIdWithContext& oPath,
                                      const std::vector<RangeOfInteger>& voRanges) override
    {
    }
    void RemoveFeatureCapability(const SettingIdWithContext& oPath) override {}
    void LinkCapabilities(const FeatureIdWithContext& oTarget,
                          const FeatureIdWithContext& oSource) override
    {
    }
    void UnlinkCapabilities(const FeatureIdWithContext& oTarget) override {}
    bool GetLinkSource(const SettingIdWithContext& oTarget,
                       FeatureIdWithContext& oSource) const override
    {
        return {};
    }
    void CopyListOfAttributesCapabilities(const SettingIdWithContext& oFrom,
                                          const SettingIdWithContext& oTo) override
    {
    }
    void CopyOptionCapabilities(const SettingIdWithContext& oFrom,
                                const SettingIdWithContext& oTo) override
    {
    }
    void CopyRangeOfIntegerCapabilities(const SettingIdWithContext& oFrom,
                                        const SettingIdWithContext& oTo) override
    {
    }
    void CopyRangeOfDimensionCapabilities(const SettingIdWithContext& oFrom,
                                          const SettingIdWithContext& oTo) override
    {
    }
    void CopySupportedCharactersCapabilities(const SettingIdWithContext& oFrom,
                                             const SettingIdWithContext& oTo) override
    {
    }
    void CopyIsSupportedCapabilities(const SettingIdWithContext& oFrom,
                                     const SettingIdWithContext& oTo) override
    {
    }
    // Nothing is created or registered; the caller gets a default-constructed FeatureId. The other
    // creating functions behave alike.
    FeatureId CreateDeviceFeature(const CVString& sName, AttributeValueEnum eSyntax,
                                  CpssSyntax oCpssSyntax, DataModelIds::DataModelModeEnum eMode,
                                  bool fAddToRoot) override
    {
        return {};
    }
    void CreateIntegerStateFeatures(const std::vector<IntegerStateFeatureRequest>& voFeatures,
                                    DataModelIds::DataModelModeEnum eMode, bool fAddToRoot) override
    {
    }
    FeatureId CreateIntegerStateFeature(const CVString& sName,
                                        DataModelIds::tagFeatureEnum eFeature,
                                        DataModelIds::DataModelModeEnum eMode,
                                        bool fAddToRoot) override
    {
        return {};
    }
    FeatureId CreateFeature(const CVString& sName, DataModelIds::tagFeatureEnum eFeature,
                            AttributeValueEnum eSyntax, DataModelIds::DataModelModeEnum eMode,
                            DataModelIds::RequiredPolicyEnum eRequired,
                            DataModelIds::ImmutablePolicyEnum eImmutable,
                            DataModelIds::CodeDrivenFlagEnum eCodeDriven,
                            DataModelIds::DevmodeParticipationEnum eDevmode,
                            DataModelIds::SavedSettingsParticipationEnum eSavedSettings,
                            DataModelIds::DefaultSettingsParticipationEnum eDefaultSettings,
                            DataModelIds::DriverDefaultsParticipationEnum eDriverDefaults,
                            DataModelIds::StockListParticipateEnum eStockList,
                            DataModelIds::CapabilitiesValidationPolicyEnum eCapabilitiesValidation,
                            DataModelIds::ParentTypeEnum eParentType,
                            DataModelIds::XxxDefaultFlagEnum eDefaultName,
                            const FeatureIdList& oFeaturesWithSameValues, CpssSyntax oCpssSyntax,
                            const CVString* psSecondName) override
    {
        return {};
    }
    ValueId GetOrCreateValue(const FeatureId& oFeature, const CVString& sName,
                             DataModelIds::tagValueEnum eValue,
                             const CVString* psDisplayName) override
    {
        return {};
    }
    ValueId GetValueIdForStringValue(const FeatureId& oFeature, const CVString& sName,
                                     const CVString& sDisplayName) override
    {
        return {};
    }
    ValueId GetValueIdForStringValue(const FeatureId& oFeature, const CVString& sName) override
    {
        return {};
    }
    void ChangeAssociatedDisplayString(const ValueId& oValue, const CVString& sDisplay) override {}
    // Aborts when called, like the other query that returns a list of features.
    ListOfFeaturesSettingsReference GetListOfFeaturesRequiredCapability(
        const SettingIdWithContext& oCollection) const override
    {
        std::abort();
    }
    bool IsFeatureSupportedInParent(const SettingIdWithContext& oParent, const FeatureId& oFeature,
                                    bool fUseCache, bool fFlag) const override
    {
        return {};
    }

private:
    // Set once in the constructor and never replaced, so every query of a test sees the same sets.
    SharedPtr<SharedFeatureIdIndexedSets> m_poSets;
};
#pragma GCC diagnostic pop

class VpifTranslatorTest : public testing::Test
{
protected:
    // The null integrator means no client defaults, so features go to their plain groups. The
    // channel chooses the filter and with it whether secrets are withheld. The translator keeps a
    // reference to oStore, which therefore has to outlive it.
    std::unique_ptr<VpifTranslator> MakeTranslator(Settings& oStore,
                                                   FeaturesParticipatingInFormatEnum eChannel)
    {
        return std::make_unique<VpifTranslator>(
            nullptr, nullptr, m_oPolicies, nullptr, nullptr, CVString(u"C:\\Data"),
            CreateChannelAttributeFilter(m_oPolicies, DM_MODE_DOC_AND_DEVICE, eChannel,
                                         IOECONTEXT_EXCLUSIVE, IOEFE_INCLUSIVE),
            oStore);
    }
    std::string Export(Settings& oStore, FeaturesParticipatingInFormatEnum eChannel,
                       AttributeTranslatorForXml::XmlEncodingEnum eEncoding, bool fPretty)
    {
        ByteBuffer oOut;
        // The translator is a temporary that lives until the end of this statement, by which time
        // oOut is filled. Each export thus starts with a new translator.
        MakeTranslator(oStore, eChannel)->ExportToBuffer(oOut, eEncoding, fPretty);
        return Text(oOut);
    }

    // One set of policies serves the translators and their filters throughout a test.
    TicketPolicies m_oPolicies;
    SettingsFixture m_oFixture{false};
};

/// The document of the ticket template holding `sBody` inside "vpif".
ByteBuffer Ticket(const std::string& sBody)
{
    // The frame is spelled out here instead of being taken from GetTemplateText, so the import
    // tests have an input of their own that does not change along with the template.
    const std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<!DOCTYPE vpif SYSTEM \"vpif-v02082.dtd\">\r\n"
        "<vpif version=\"1.0\" cpss-version=\"2.07\" xml:lang=\"en-US\">" +
        sBody + "</vpif>";
    return ByteBuffer(reinterpret_cast<const BYTE*>(s.data()), static_cast<DWORD>(s.size()));
}

std::string ReadGolden(const char* pszName)
{
    const std::string sPath = std::string(QD_TRANSLATORS_TESTDATA) + "/" + pszName;
    // Binary mode keeps the CR LF pairs as they are in the file. A file that cannot be opened
    // gives an empty string and no error, so callers have to check for that.
    std::ifstream oIn(sPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(oIn), std::istreambuf_iterator<char>());
}

/// Checks the PJL form against the raw form of the same ticket: every line
/// "@PJL VCPT " + line of the raw form + CR LF, nothing else.
void ExpectPjlFormOf(const std::string& sPjl, const std::string& sRaw)
{
    const std::string sPrefix = "@PJL VCPT ";
    std::vector<std::string> vsLines;
    // Splits at CR LF only. Each round moves two characters past the line end, and the rest after
    // the last one is added before the loop stops. A text of one line and its CR LF gives two
    // entries, the line and an empty string.
    for (std::size_t u = 0;;)
    {
        const std::size_t uEnd = sPjl.find("\r\n", u);
        if (uEnd == std::string::npos)
        {
            vsLines.push_back(sPjl.substr(u));
            break;
        }
        vsLines.push_back(sPjl.substr(u, uEnd - u));
        u = uEnd + 2;
    }
    // One ticket line and the empty rest make two entries at least. A failed ASSERT leaves only
    // this helper; the calling test goes on.
    ASSERT_GE(vsLines.size(), 2u);
    EXPECT_EQ(vsLines.back(), "") << "the form ends with CR LF";
    // Drops the empty rest that proves the final CR LF, so that only real lines are checked for
    // the prefix.
    vsLines.pop_back();
    std::string sStripped;
    for (std::size_t u = 0; u < vsLines.size(); ++u)
    {
        const std::string& sLine = vsLines[u];
        ASSERT_EQ(sLine.compare(0, sPrefix.size(), sPrefix), 0) << "line " << u << ": " << sLine;
        // The split consumed every CR LF pair, so a CR or LF found here stands alone within a
        // line, where a printer could take it for a line end. ESC is refused because it starts
        // printer commands.
        EXPECT_EQ(sLine.find_first_of("\r\n\x1B"), std::string::npos) << "line " << u;
        // CR LF goes between the lines and not after the last one, because the raw form stops at
        // the end tag of vpif without a line end.
        if (u > 0)
            sStripped += "\r\n";
        sStripped += sLine.substr(sPrefix.size());
    }
    EXPECT_EQ(sStripped, sRaw);
}

// The four golden tickets of one store (testdata/ticket.md annotates them).
TEST_F(VpifTranslatorTest, WritesTheGoldenTickets)
{
    FillTicketStore(m_oFixture.m_oSettings);
    // Two encodings, each pretty and plain, all written from one store through the print channel,
    // which keeps the job password.
    static const struct
    {
        const char* pszFile;
        AttributeTranslatorForXml::XmlEncodingEnum eEncoding;
        bool fPretty;
    } s_aCases[] = {
        {"ticket-pretty.xml", AttributeTranslatorForXml::E_RAW_XML_OUTPUT, true},
        {"ticket-plain.xml", AttributeTranslatorForXml::E_RAW_XML_OUTPUT, false},
        {"ticket-pretty.pjl", AttributeTranslatorForXml::E_EACH_LINE_STARTS_WITH_VCPT_PJL_COMMENT,
         true},
        {"ticket-plain.pjl", AttributeTranslatorForXml::E_EACH_LINE_STARTS_WITH_VCPT_PJL_COMMENT,
         false},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszFile);
        const std::string sGolden = ReadGolden(oCase.pszFile);
        // A missing golden file reads as an empty string; this stops with a clear failure before
        // the comparison.
        ASSERT_FALSE(sGolden.empty());
        EXPECT_EQ(
            Export(m_oFixture.m_oSettings, FPE_VPIF_PRINT_FEATURES, oCase.eEncoding, oCase.fPretty),
            sGolden);
    }
    // Compares the golden files with each other, not with output of the translator. It fails when
    // only one form of a pair has been brought up to date.
    ExpectPjlFormOf(ReadGolden("ticket-pretty.pjl"), ReadGolden("ticket-pretty.xml"));
    ExpectPjlFormOf(ReadGolden("ticket-plain.pjl"), ReadGolden("ticket-plain.xml"));
}

TEST_F(VpifTranslatorTest, ExportImportExportIsByteIdentical)
{
    FillTicketStore(m_oFixture.m_oSettings);
    for (const bool fPretty : {true, false})
    {
        SCOPED_TRACE(fPretty ? "pretty" : "plain");
        // The first export serves as both the input and the expected text. A value that the export
        // never writes would go unnoticed here; the golden tickets cover that.
        const std::string sFirst = Export(m_oFixture.m_oSettings, FPE_VPIF_PRINT_FEATURES,
                                          AttributeTranslatorForXml::E_RAW_XML_OUTPUT, fPretty);
        // A separate, empty store, so the second export can only contain what the import has read.
        SettingsFixture oOther(false);
        const std::string& s = sFirst;
        MakeTranslator(oOther.m_oSettings, FPE_VPIF_PRINT_FEATURES)
            ->ImportFromBuffer(
                ByteBuffer(reinterpret_cast<const BYTE*>(s.data()), static_cast<DWORD>(s.size())),
                E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, E_ACTION_REPLACE);
        EXPECT_EQ(Export(oOther.m_oSettings, FPE_VPIF_PRINT_FEATURES,
                         AttributeTranslatorForXml::E_RAW_XML_OUTPUT, fPretty),
                  sFirst);
    }
}

TEST_F(VpifTranslatorTest, AnEmptyStoreGivesTheBareRoot)
{
    // Pretty printing is on, yet the root gets no line break, since nothing was appended to it.
    // The template has a start tag and an end tag, while the serialiser writes the empty root in
    // its short form. No group appears, because groups are made only when an attribute needs one.
    EXPECT_EQ(Export(m_oFixture.m_oSettings, FPE_VPIF_PRINT_FEATURES,
                     AttributeTranslatorForXml::E_RAW_XML_OUTPUT, true),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<!DOCTYPE vpif SYSTEM \"vpif-v02082.dtd\">\r\n"
              "<vpif version=\"1.0\" cpss-version=\"2.07\" xml:lang=\"en-US\"/>");
}

// No value can end a PJL line or start printer language: the serialiser
// escapes line ends and drops other controls, and every line keeps its prefix.
TEST_F(VpifTranslatorTest, HostileJobNamesStayInsideTheirLine)
{
    // What is read back differs from the value only where a character cannot be kept: ESC, 0x01
    // and 0x07 disappear, and a lone surrogate becomes U+FFFD. Line ends, tabs and markup
    // characters must come back unchanged. The ESC literal is split in two because a hex escape
    // takes every hex digit that follows, so the letter E would otherwise become part of the
    // character code.
    static const struct
    {
        const char* pszName;
        std::u16string sValue;
        std::u16string sReadBack;  ///< less the dropped controls
    } s_aCases[] = {
        {"LF", u"a\nb", u"a\nb"},
        {"CR", u"a\rb", u"a\rb"},
        {"CR LF", u"a\r\n@PJL SET COPIES=99\r\nb", u"a\r\n@PJL SET COPIES=99\r\nb"},
        {"ESC",
         u"a\x1B"
         u"E b",
         u"aE b"},
        {"universal exit", u"\x1B%-12345X@PJL ENTER LANGUAGE=PCL",
         u"%-12345X@PJL ENTER LANGUAGE=PCL"},
        {"CDATA end", u"a]]>b", u"a]]>b"},
        {"markup", u"&<>\"'", u"&<>\"'"},
        {"NUL and BEL", u"a\x01\x07z", u"az"},
        {"TAB", u"a\tb", u"a\tb"},
        {"unpaired surrogate", u"a\xD800z", u"a\xFFFDz"},  // replaced by the DOM
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        // A new store for each case, holding nothing but the job name under test.
        SettingsFixture oStore(false);
        oStore.m_oSettings.SetStringValue(Path({Feat(FEAT_JOB_NAME)}), CVString(oCase.sValue));
        for (const bool fPretty : {true, false})
        {
            // The same value is written in the raw and in the PJL form, because the raw one is the
            // reference for the line check and the input for reading back.
            const std::string sRaw = Export(oStore.m_oSettings, FPE_VPIF_PRINT_FEATURES,
                                            AttributeTranslatorForXml::E_RAW_XML_OUTPUT, fPretty);
            const std::string sPjl = Export(
                oStore.m_oSettings, FPE_VPIF_PRINT_FEATURES,
                AttributeTranslatorForXml::E_EACH_LINE_STARTS_WITH_VCPT_PJL_COMMENT, fPretty);
            // Catches a bare CR or LF left in the value, which would show up inside a line, and
            // also a lost prefix or a difference between the two forms.
            ExpectPjlFormOf(sPjl, sRaw);
            // A ticket embedded in a CDATA section (a print ticket's parameter)
            // must not end it early.
            EXPECT_EQ(sRaw.find("]]>"), std::string::npos);

            // Reading back shows that the escaping loses nothing: for the CR LF case both line
            // ends and the text between them have to return as one job name.
            SettingsFixture oBack(false);
            MakeTranslator(oBack.m_oSettings, FPE_VPIF_PRINT_FEATURES)
                ->ImportFromBuffer(ByteBuffer(reinterpret_cast<const BYTE*>(sRaw.data()),
                                              static_cast<DWORD>(sRaw.size())),
                                   E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, E_ACTION_REPLACE);
            CVString sRead;
            // Stops the case when no name was read, since comparing the still empty string would
            // say less about the cause.
            ASSERT_EQ(oBack.m_oSettings.GetStringValue(Path({Feat(FEAT_JOB_NAME)}), sRead),
                      SETTING_SPECIFIED);
            EXPECT_TRUE(sRead.GetView() == oCase.sReadBack) << sRead.ToUtf8();
        }
    }
}

TEST_F(VpifTranslatorTest, CategoriesCompareExactly)
{
    // Upper case or a trailing blank is enough to miss the table; names are neither folded nor
    // trimmed. The collection of client defaults has a group of its own like any other attribute,
    // and media-col-database is a name without one.
    static const struct
    {
        const char16_t* pszName;
        eVpifCategory eCategory;
    } s_aCases[] = {
        {u"job-name", VPIF_CATEGORY_OPERATION},
        {u"encrypted-passphrase", VPIF_CATEGORY_OPERATION},
        {u"copies", VPIF_CATEGORY_JOB_TEMPLATE},
        {u"line-weight-adjustment", VPIF_CATEGORY_JOB_TEMPLATE},
        {u"client-default-attributes-col", VPIF_CATEGORY_JOB_TEMPLATE},
        {u"Job-Name", VPIF_CATEGORY_NONE},
        {u"job-name ", VPIF_CATEGORY_NONE},
        {u"", VPIF_CATEGORY_NONE},
        {u"media-col-database", VPIF_CATEGORY_NONE},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(CVString(oCase.pszName).ToUtf8());
        EXPECT_EQ(VpifTranslator::GetVPIFCategory(oCase.pszName), oCase.eCategory);
    }
    // strlen stops at the first NUL, so this also shows that there is none inside the 146 bytes.
    EXPECT_EQ(std::strlen(VpifTranslator::GetTemplateText()), 146u);
}

TEST_F(VpifTranslatorTest, TicketFilesWithholdSecretsThatThePrintStreamCarries)
{
    Settings& o = m_oFixture.m_oSettings;
    FillTicketStore(o);
    // Both texts come from the same store and differ only in the channel, so a difference between
    // them is due to the channel alone.
    const std::string sPrint =
        Export(o, FPE_VPIF_PRINT_FEATURES, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, false);
    const std::string sFile =
        Export(o, FPE_VPIF_FILE_FEATURES, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, false);
    // The search text stops after the element name, because attributes follow it. The job name is
    // looked for as well, to show that one attribute is withheld and not the whole operation group
    // it belongs to.
    EXPECT_NE(sPrint.find("<job-password"), std::string::npos);
    EXPECT_EQ(sFile.find("<job-password"), std::string::npos);
    EXPECT_NE(sFile.find("<job-name"), std::string::npos);

    // An old file that holds a secret still reads.
    SettingsFixture oBack(false);
    // The reader uses the file channel too: withholding applies to the export only, so the
    // password in the file has to arrive in the settings.
    MakeTranslator(oBack.m_oSettings, FPE_VPIF_FILE_FEATURES)
        ->ImportFromBuffer(Ticket("<vpif-operation-attributes><job-password "
                                  "syntax=\"octetString\">12AB</job-password><job-name "
                                  "syntax=\"name\">x</job-name></vpif-operation-attributes>"),
                           E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, E_ACTION_REPLACE);
    SettingStateEnum eState = SETTING_ABSENT;
    // Fetched as a generic value and compared in its ticket form, which for bytes is hexadecimal
    // text: 12AB stands for the two bytes 0x12 and 0xAB.
    const std::unique_ptr<AttributeValue> poSecret =
        oBack.m_oSettings.CloneAttributeValue(Path({Feat(FEAT_JOB_PASSWORD)}), eState);
    ASSERT_NE(poSecret, nullptr);
    EXPECT_EQ(poSecret->GetAsCpssString(), u"12AB");
}

TEST_F(VpifTranslatorTest, FailuresCarryTheirCodes)
{
    // Turns an import into its failure code, with 0 for success. Only VpifParseException is
    // caught; any other exception goes through and fails the test.
    const auto CodeOfImport = [&](const std::string& sText)
    {
        try
        {
            MakeTranslator(m_oFixture.m_oSettings, FPE_VPIF_PRINT_FEATURES)
                ->ImportFromBuffer(ByteBuffer(reinterpret_cast<const BYTE*>(sText.data()),
                                              static_cast<DWORD>(sText.size())),
                                   E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, E_ACTION_REPLACE);
        }
        catch (const VpifParseException& o)
        {
            return static_cast<int>(o.GetCode());
        }
        return 0;
    };
    // Text without any markup and a start tag that is never closed give the same code. Empty input
    // is told apart from both, as a document without content.
    EXPECT_EQ(CodeOfImport("this is no XML"), VpifParseException::ERROR_REPORTED_DURING_PARSE);
    EXPECT_EQ(CodeOfImport("<vpif><unclosed></vpif>"),
              VpifParseException::ERROR_REPORTED_DURING_PARSE);
    EXPECT_EQ(CodeOfImport(""), VpifParseException::PARSE_RESULTED_IN_EMPTY_DOM_DOCUMENT);

    // Builds its own translator, since the fixture's helper fixes the filter and this check needs
    // another one.
    const auto CodeOfExport = [&](std::unique_ptr<AttributeFilter> poFilter)
    {
        VpifTranslator oTranslator(nullptr, nullptr, m_oPolicies, nullptr, nullptr, u"C:\\Data",
                                   std::move(poFilter), m_oFixture.m_oSettings);
        ByteBuffer oOut;
        try
        {
            oTranslator.ExportToBuffer(oOut, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, false);
        }
        catch (const VpifParseException& o)
        {
            // A failed export must leave the buffer empty, so that a caller never holds part of a
            // ticket.
            EXPECT_TRUE(oOut.empty());
            return static_cast<int>(o.GetCode());
        }
        return 0;
    };
    // This filter has to be wide enough for a feature without a group to reach GetParentNode,
    // where the exception is thrown.
    const auto PassAll = [&]
    {
        return CreateChannelAttributeFilter(m_oPolicies, DM_MODE_DOC_AND_DEVICE,
                                            static_cast<FeaturesParticipatingInFormatEnum>(0),
                                            IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    };
    // A feature of no group.
    m_oFixture.m_oSettings.SetBooleanValue(Path({Feat(FEAT_COLOR_SUPPORTED)}), true);
    // The value was put straight into the store. An import would not have let it in, so this is
    // how the export comes to meet a feature that has no group.
    EXPECT_EQ(CodeOfExport(PassAll()), VpifParseException::NO_CATEGORY_FOR_VPIF_ATTRIBUTE);
}

// Each case reads one ticket body into an empty store and writes the store
// back: the plain form shows what was read.
TEST_F(VpifTranslatorTest, ImportConvertsAndSkipsByTheFormsTable)
{
    // These strings only open and close the two groups: sT and sTe the job template, sO and sOe
    // the operation attributes.
    const std::string sT = "<job-template-attributes>";
    const std::string sTe = "</job-template-attributes>";
    const std::string sO = "<vpif-operation-attributes>";
    const std::string sOe = "</vpif-operation-attributes>";
    // The declared syntax decides first. Text is accepted for a name, and an integer for a
    // dimension or an option, while a keyword for an integer and a boolean or collection for a
    // name are skipped. A skipped collection takes its members with it: the copies inside job-name
    // are not read either. An integer setting is trimmed and rounded, so " 3.6 " becomes 4, and
    // 250.4 on a dimension becomes 250.
    const struct
    {
        // Bounds and resolution parts are read more loosely than plain integers: leading white
        // space and a sign are allowed, and reading stops at the first character that is not a
        // digit, so "+12x" gives 12. Results are held to 32 bits: 99999999999 becomes 2147483647.
        // An upper bound of 5 with a lower bound of 9 is put in order as 5 to 9.
        const char* pszName;
        // Only the inside of the vpif element; Ticket adds the declaration and the root. One case
        // leaves the groups out altogether, and its copies are still read and then written back
        // inside the job template.
        std::string sIn;
        // Always in the form the export uses, which can differ from the input: names gain
        // xml:space, hexadecimal digits turn to upper case, and 12:00 at +02:00 becomes 10:00Z. A
        // resolution without a feed direction gets 0, and units of 7 become 3. An empty string
        // means that nothing was stored.
        std::string sOut;  ///< the body written back
    } aCases[] = {
        {"integer rounded", sT + "<copies syntax=\"integer\"> 3.6 </copies>" + sTe,
         sT + "<copies syntax=\"integer\">4</copies>" + sTe},
        {"keyword on an integer setting is skipped",
         sT + "<copies syntax=\"keyword\">5</copies>" + sTe, ""},
        {"boolean on a name setting is skipped",
         sO + "<job-name syntax=\"boolean\">true</job-name>" + sOe, ""},
        {"collection on a name setting is skipped",
         sO + "<job-name syntax=\"collection\"><copies syntax=\"integer\">2</copies></job-name>" +
             sOe,
         ""},
        {"text on a name setting",
         sO + "<job-name syntax=\"text\" xml:space=\"preserve\"> a </job-name>" + sOe,
         sO + "<job-name syntax=\"name\" xml:space=\"preserve\"> a </job-name>" + sOe},
        {"without xml:space the text is trimmed",
         sO + "<job-name syntax=\"name\"> a </job-name>" + sOe,
         sO + "<job-name syntax=\"name\" xml:space=\"preserve\">a</job-name>" + sOe},
        {"unknown keyword becomes a run-time value",
         sT + "<sides syntax=\"keyword\">sideways-only</sides>" + sTe,
         sT + "<sides syntax=\"keyword\">sideways-only</sides>" + sTe},
        {"swapped bounds",
         sT +
             "<page-ranges syntax=\"1setOf\"><value syntax=\"rangeOfInteger\"><upper-bound "
             "syntax=\"integer\">5</upper-bound><lower-bound "
             "syntax=\"integer\">9</lower-bound></value></page-ranges>" +
             sTe,
         sT +
             "<page-ranges syntax=\"1setOf\"><value syntax=\"rangeOfInteger\"><lower-bound "
             "syntax=\"integer\">5</lower-bound><upper-bound "
             "syntax=\"integer\">9</upper-bound></value></page-ranges>" +
             sTe},
        {"bounds read from their digits: white space and a sign before, anything after",
         sT +
             "<page-ranges syntax=\"1setOf\"><value syntax=\"rangeOfInteger\"><lower-bound "
             "syntax=\"integer\"> \t-3 </lower-bound><upper-bound "
             "syntax=\"integer\">\n12\xC3\xA9</upper-bound></value></page-ranges>" +
             sTe,
         sT +
             "<page-ranges syntax=\"1setOf\"><value syntax=\"rangeOfInteger\"><lower-bound "
             "syntax=\"integer\">-3</lower-bound><upper-bound "
             "syntax=\"integer\">12</upper-bound></value></page-ranges>" +
             sTe},
        {"bounds held to 32 bits; a bound given twice keeps its last text",
         sT +
             "<page-ranges syntax=\"1setOf\"><value syntax=\"rangeOfInteger\"><lower-bound "
             "syntax=\"integer\">7</lower-bound><lower-bound "
             "syntax=\"integer\">-99999999999</lower-bound><upper-bound "
             "syntax=\"integer\">99999999999</upper-bound></value></page-ranges>" +
             sTe,
         sT +
             "<page-ranges syntax=\"1setOf\"><value syntax=\"rangeOfInteger\"><lower-bound "
             "syntax=\"integer\">-2147483648</lower-bound><upper-bound "
             "syntax=\"integer\">2147483647</upper-bound></value></page-ranges>" +
             sTe},
        {"units 4 kept",
         sT +
             "<printer-resolution syntax=\"resolution\"><cross-feed "
             "syntax=\"integer\">300</cross-feed><feed-direction "
             "syntax=\"integer\">300</feed-direction><units "
             "syntax=\"integer\">4</units></printer-resolution>" +
             sTe,
         sT +
             "<printer-resolution syntax=\"resolution\"><cross-feed "
             "syntax=\"integer\">300</cross-feed><feed-direction "
             "syntax=\"integer\">300</feed-direction><units "
             "syntax=\"integer\">4</units></printer-resolution>" +
             sTe},
        {"other units become 3",
         sT +
             "<printer-resolution syntax=\"resolution\"><units "
             "syntax=\"integer\">7</units><cross-feed "
             "syntax=\"integer\">+12x</cross-feed></printer-resolution>" +
             sTe,
         sT +
             "<printer-resolution syntax=\"resolution\"><cross-feed "
             "syntax=\"integer\">12</cross-feed><feed-direction "
             "syntax=\"integer\">0</feed-direction><units "
             "syntax=\"integer\">3</units></printer-resolution>" +
             sTe},
        {"integer on a dimension setting",
         sT + "<x-side1-image-shift syntax=\"integer\">250.4</x-side1-image-shift>" + sTe,
         sT + "<x-side1-image-shift syntax=\"integer\">250</x-side1-image-shift>" + sTe},
        {"integer on an option setting", sT + "<media syntax=\"integer\">3</media>" + sTe,
         sT + "<media syntax=\"keyword\">3</media>" + sTe},
        {"no syntax, unknown names and syntaxes are skipped",
         sT +
             "<copies>2</copies><no-such-feature syntax=\"integer\">1</no-such-feature><copies "
             "syntax=\"float\">2</copies>" +
             sTe,
         ""},
        {"elements outside the groups are read", "<copies syntax=\"integer\">2</copies>",
         sT + "<copies syntax=\"integer\">2</copies>" + sTe},
        {"a value directly in a collection is ignored",
         sT +
             "<media-col syntax=\"collection\"><value syntax=\"integer\">1</value><media-size "
             "syntax=\"collection\"><x-dimension "
             "syntax=\"integer\">100</x-dimension></media-size></media-col>" +
             sTe,
         sT +
             "<media-col syntax=\"collection\"><media-size syntax=\"collection\"><x-dimension "
             "syntax=\"integer\">100</x-dimension></media-size></media-col>" +
             sTe},
        {"octet string", sO + "<job-password syntax=\"octetString\">00ff7A</job-password>" + sOe,
         sO + "<job-password syntax=\"octetString\">00FF7A</job-password>" + sOe},
        {"date-time with a zone",
         sT +
             "<job-hold-until-time "
             "syntax=\"dateTime\">2026-06-01T12:00:00+02:00</job-hold-until-time>" +
             sTe,
         sT +
             "<job-hold-until-time syntax=\"dateTime\">2026-06-01T10:00:00Z</job-hold-until-time>" +
             sTe},
    };
    for (const auto& oCase : aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        // Every case starts from an empty store, so the text written back comes from its own input
        // alone.
        SettingsFixture oStore(false);
        MakeTranslator(oStore.m_oSettings, FPE_VPIF_PRINT_FEATURES)
            ->ImportFromBuffer(Ticket(oCase.sIn), E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                               E_ACTION_REPLACE);
        const std::string sOut = Export(oStore.m_oSettings, FPE_VPIF_PRINT_FEATURES,
                                        AttributeTranslatorForXml::E_RAW_XML_OUTPUT, false);
        // The closing bracket is left off on purpose, because the root of an empty ticket goes on
        // with a slash at this point.
        const std::string sRoot = "<vpif version=\"1.0\" cpss-version=\"2.07\" xml:lang=\"en-US\"";
        const std::size_t uBody = sOut.find(sRoot) + sRoot.size();
        // uBody is the position right after the root's last attribute. If the short form ends
        // there, the body is empty. Otherwise one character is skipped for the closing bracket and
        // the 7 of the end tag are cut off: with 12 characters left from uBody, the body has 12 -
        // 1 - 7 = 4.
        const std::string sBody =
            sOut.compare(uBody, 2, "/>") == 0
                ? std::string()
                : sOut.substr(uBody + 1, sOut.size() - uBody - 1 - std::strlen("</vpif>"));
        EXPECT_EQ(sBody, oCase.sOut);
    }
}

// A list's values are stored as they come, repeated ones too: pages-per-subset
// 2, 2, 3 describes three subsets, finishings 3, 7, 3 are three values (as a
// DEVMODE gives them), and a thousand equal items are a thousand. (The export
// writes a list as an ordered set, each value once.)
TEST_F(VpifTranslatorTest, AListKeepsItsRepeatedValues)
{
    // A thousand equal items of 30 characters each, enough to show that neither the repetition nor
    // the number of items makes the import drop any.
    std::string sMany;
    for (int i = 0; i < 1000; ++i)
        sMany += "<value syntax=\"enum\">4</value>";
    // A complete range from 1 to 2; one case holds it twice, so repetition is checked for
    // structured values as well as for simple ones.
    const std::string sRange =
        "<value syntax=\"rangeOfInteger\"><lower-bound syntax=\"integer\">1</lower-bound>"
        "<upper-bound syntax=\"integer\">2</upper-bound></value>";
    // In the second case one syntax attribute has blanks around its word. That item has to count
    // like the others, so the syntax name is trimmed before it is compared.
    const struct
    {
        const char* pszName;  ///< the feature's element name
        tagFeatureEnum eFeature;
        std::string sValues;
        // When this is empty, only the number of items is checked and the loop over the values
        // does not run.
        std::vector<std::int32_t> viItems;  ///< the integers read, when checked
        std::uint32_t uItems;
    } aoCases[] = {
        {"pages-per-subset",
         FEAT_PAGES_PER_SUBSET,
         "<value syntax=\"integer\">2</value><value syntax=\"integer\">2</value>"
         "<value syntax=\"integer\">3</value>",
         {2, 2, 3},
         3},
        {"finishings",
         FEAT_FINISHINGS,
         "<value syntax=\"enum\">3</value><value syntax=\" enum \">7</value>"
         "<value syntax=\"enum\">3</value>",
         {},
         3},
        {"finishings", FEAT_FINISHINGS, sMany, {}, 1000},
        {"page-ranges", FEAT_PAGE_RANGES, sRange + sRange, {}, 2},
    };
    for (const auto& oCase : aoCases)
    {
        // The trace is cut to 80 characters, since the list of a thousand items would otherwise
        // add 30000 characters to a failure message.
        SCOPED_TRACE(oCase.sValues.substr(0, 80));
        const std::string sName = oCase.pszName;
        SettingsFixture oStore(false);
        // The element is built from pszName while the check below uses eFeature, so both columns
        // of a row have to mean the same feature.
        MakeTranslator(oStore.m_oSettings, FPE_VPIF_PRINT_FEATURES)
            ->ImportFromBuffer(Ticket("<job-template-attributes><" + sName + " syntax=\"1setOf\">" +
                                      oCase.sValues + "</" + sName + "></job-template-attributes>"),
                               E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, E_ACTION_REPLACE);
        const FeatureIdWithContext oPath = Path({Feat(oCase.eFeature)});
        // Counted in the store and not in a ticket written back, because the export writes each
        // value once and would hide the repeats. As an ASSERT it also ends the test before the
        // loop uses FindValue on a list that was not read.
        ASSERT_EQ(oStore.m_oSettings.GetNumberOfListItems(oPath), oCase.uItems);
        for (std::size_t u = 0; u < oCase.viItems.size(); ++u)
        {
            // Items are taken by index, so the order is checked along with the repeats: index 0
            // and 1 must both be 2, and index 2 must be 3.
            const Attribute* poItem =
                oStore.m_oSettings.FindValue(oPath)->GetListValue().GetAttributeByIndex(
                    static_cast<std::uint32_t>(u));
            ASSERT_NE(poItem, nullptr);
            // The cast gives null when an item was stored as another kind of value; the ASSERT
            // below stops the test before the pointer is used.
            const auto* poInteger =
                dynamic_cast<const IntegerValue*>(poItem->GetAttributeValuePtr());
            ASSERT_NE(poInteger, nullptr);
            EXPECT_EQ(poInteger->GetValue(), oCase.viItems[u]);
        }
    }
}

// A value is the whole text of its element: comments and processing
// instructions are passed over and the pieces around CDATA sections joined,
// in the block tree and in libxml2's alike; the same for the bounds of a
// range and the parts of a resolution.
TEST_F(VpifTranslatorTest, AValueIsTheWholeTextOfItsElementInEitherTree)
{
    const std::string sT = "<job-template-attributes>";
    const std::string sTe = "</job-template-attributes>";
    const std::string sO = "<vpif-operation-attributes>";
    const std::string sOe = "</vpif-operation-attributes>";
    // The start tag as the export writes it, with xml:space. Inputs that use it keep their blanks,
    // and it also begins the expected text of every job name.
    const std::string sName = "<job-name syntax=\"name\" xml:space=\"preserve\">";
    // The pieces are joined first and interpreted afterwards. An integer made of 1, an instruction
    // and a CDATA section with 2 is 12, neither 1 nor 2. Without xml:space the blanks are cut only
    // from the joined text: " a", "b " and " " give "ab". CDATA is not kept as such; its
    // characters come back escaped.
    const struct
    {
        // With preserved space, a comment between two blanks leaves both of them. A bound that
        // holds nothing but a comment does not count as given, so the earlier 4 stands and is not
        // replaced by 0 or by the 9 inside the comment.
        const char* pszName;
        std::string sIn;
        std::string sOut;  ///< the body written back
    } aCases[] = {
        {"a comment before an integer", sT + "<copies syntax=\"integer\"><!--c-->7</copies>" + sTe,
         sT + "<copies syntax=\"integer\">7</copies>" + sTe},
        {"an instruction before a keyword",
         sT + "<sides syntax=\"keyword\"><?pi x?>one-sided</sides>" + sTe,
         sT + "<sides syntax=\"keyword\">one-sided</sides>" + sTe},
        {"a name split by CDATA", sO + sName + "ab<![CDATA[cd]]>ef</job-name>" + sOe,
         sO + sName + "abcdef</job-name>" + sOe},
        {"a name of CDATA alone", sO + sName + "<![CDATA[<a&b>]]></job-name>" + sOe,
         sO + sName + "&lt;a&amp;b&gt;</job-name>" + sOe},
        {"preserved white space around a comment", sO + sName + " a <!--c--> b </job-name>" + sOe,
         sO + sName + " a  b </job-name>" + sOe},
        {"the joined text trimmed without xml:space",
         sO + "<job-name syntax=\"name\"> a<!--c-->b <![CDATA[ ]]></job-name>" + sOe,
         sO + sName + "ab</job-name>" + sOe},
        {"an integer in pieces",
         sT + "<copies syntax=\"integer\">1<?p?><![CDATA[2]]></copies>" + sTe,
         sT + "<copies syntax=\"integer\">12</copies>" + sTe},
        {"bounds after comments and in pieces",
         sT +
             "<page-ranges syntax=\"1setOf\"><value syntax=\"rangeOfInteger\"><lower-bound "
             "syntax=\"integer\"><!--l-->3</lower-bound><upper-bound "
             "syntax=\"integer\"><?p?>1<![CDATA[2]]></upper-bound></value></page-ranges>" +
             sTe,
         sT +
             "<page-ranges syntax=\"1setOf\"><value syntax=\"rangeOfInteger\"><lower-bound "
             "syntax=\"integer\">3</lower-bound><upper-bound "
             "syntax=\"integer\">12</upper-bound></value></page-ranges>" +
             sTe},
        {"a bound holding only a comment gives no text, the earlier one stands",
         sT +
             "<page-ranges syntax=\"1setOf\"><value syntax=\"rangeOfInteger\"><lower-bound "
             "syntax=\"integer\">4</lower-bound><lower-bound "
             "syntax=\"integer\"><!--9--></lower-bound><upper-bound "
             "syntax=\"integer\">6</upper-bound></value></page-ranges>" +
             sTe,
         sT +
             "<page-ranges syntax=\"1setOf\"><value syntax=\"rangeOfInteger\"><lower-bound "
             "syntax=\"integer\">4</lower-bound><upper-bound "
             "syntax=\"integer\">6</upper-bound></value></page-ranges>" +
             sTe},
        {"a resolution after comments",
         sT +
             "<printer-resolution syntax=\"resolution\"><cross-feed "
             "syntax=\"integer\"><!--x-->600</cross-feed><feed-direction "
             "syntax=\"integer\"><![CDATA[6]]>00</feed-direction><units "
             "syntax=\"integer\"><?u?>4</units></printer-resolution>" +
             sTe,
         sT +
             "<printer-resolution syntax=\"resolution\"><cross-feed "
             "syntax=\"integer\">600</cross-feed><feed-direction "
             "syntax=\"integer\">600</feed-direction><units "
             "syntax=\"integer\">4</units></printer-resolution>" +
             sTe},
    };
    for (const auto& oCase : aCases)
    {
        // Both trees are held to the same expected text, so a difference in how they divide the
        // content of an element shows up as a failure of one of them.
        for (const bool fBlockTree : {true, false})
        {
            SCOPED_TRACE(std::string(oCase.pszName) + (fBlockTree ? ", block tree" : ", libxml2"));
            SettingsFixture oStore(false);
            std::unique_ptr<VpifTranslator> poTranslator =
                MakeTranslator(oStore.m_oSettings, FPE_VPIF_PRINT_FEATURES);
            // The tree is chosen per translator and has to be set before the import that is to use
            // it.
            poTranslator->SetReadsIntoBlockTree(fBlockTree);
            poTranslator->ImportFromBuffer(Ticket(oCase.sIn), E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                           E_ACTION_REPLACE);
            const std::string sOut = Export(oStore.m_oSettings, FPE_VPIF_PRINT_FEATURES,
                                            AttributeTranslatorForXml::E_RAW_XML_OUTPUT, false);
            // This time the closing bracket is included. Every case here writes a body, so the
            // root never takes its short form; if one stored nothing, the search would fail and
            // the whole output would be printed.
            const std::string sRoot =
                "<vpif version=\"1.0\" cpss-version=\"2.07\" xml:lang=\"en-US\">";
            const std::size_t uBody = sOut.find(sRoot);
            ASSERT_NE(uBody, std::string::npos) << sOut;
            const std::size_t uStart = uBody + sRoot.size();
            // The body runs from just after the root's start tag to the 7 characters of its end
            // tag.
            EXPECT_EQ(sOut.substr(uStart, sOut.size() - uStart - std::strlen("</vpif>")),
                      oCase.sOut);
        }
    }
}

// A ticket file that puts a collection member at the top must not leave the
// settings in a state from which no ticket can be written (the next print
// would fail with code 7).
TEST_F(VpifTranslatorTest, TopLevelFeaturesOfNoGroupAreNotRead)
{
    // The input mixes elements that have no place at the top with an ordinary copies at the very
    // end, so the import must pass over the former without stopping. The media key is refused here
    // only because of its position; inside media-col it would be read.
    MakeTranslator(m_oFixture.m_oSettings, FPE_VPIF_FILE_FEATURES)
        ->ImportFromBuffer(Ticket("<media-key syntax=\"keyword\">1</media-key><x-dimension "
                                  "syntax=\"integer\">100</x-dimension><unsupported-attributes>"
                                  "<requested-attributes syntax=\"1setOf\"><value "
                                  "syntax=\"keyword\">copies</value></requested-attributes>"
                                  "</unsupported-attributes><copies "
                                  "syntax=\"integer\">2</copies>"),
                           E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, E_ACTION_REPLACE);
    ValueId oKey;
    // Absent, not merely empty: the top-level path must not have been created at all.
    EXPECT_EQ(m_oFixture.m_oSettings.GetOptionValue(Path({Feat(FEAT_MEDIA_KEY)}), oKey),
              SETTING_ABSENT);
    // An export that met a feature without a group would throw, so reaching the comparison already
    // shows that the settings are writable on both channels. The search then proves that copies
    // was read after the refused elements.
    for (const auto eChannel : {FPE_VPIF_FILE_FEATURES, FPE_VPIF_PRINT_FEATURES})
        EXPECT_NE(Export(m_oFixture.m_oSettings, eChannel,
                         AttributeTranslatorForXml::E_RAW_XML_OUTPUT, false)
                      .find("<copies syntax=\"integer\">2</copies>"),
                  std::string::npos);
}

// With client defaults, the collection's features go into
// "client-default-attributes-col" inside the job-template group, an operation
// attribute included; the prepared group keeps its syntax.
TEST_F(VpifTranslatorTest, ClientDefaultFeaturesGoIntoTheirCollection)
{
    Settings& o = m_oFixture.m_oSettings;
    o.SetStringValue(Path({Feat(FEAT_JOB_NAME)}), u"Report");
    o.SetIntegerValue(Path({Feat(FEAT_COPIES)}), 2);
    o.SetOptionValue(Path({Feat(FEAT_SIDES)}), Value(FEAT_SIDES, u"one-sided"));
    // The collection takes job-name, which belongs to the operation group by its category, and
    // sides. Copies is left out, so it must stay directly in the job template. The integrator is
    // declared before the translators, because they refer to it and it has to outlive them.
    const ClientDefaultsIntegrator oIntegrator{FEAT_JOB_NAME, FEAT_SIDES};
    // Built by hand, since the fixture's helper passes no integrator. Everything else is as for
    // the print channel.
    VpifTranslator oTranslator(
        &oIntegrator, nullptr, m_oPolicies, nullptr, nullptr, u"C:\\Data",
        CreateChannelAttributeFilter(m_oPolicies, DM_MODE_DOC_AND_DEVICE, FPE_VPIF_PRINT_FEATURES,
                                     IOECONTEXT_EXCLUSIVE, IOEFE_INCLUSIVE),
        o);
    // One translator writes both forms, so the second export also shows that nothing is left over
    // from the first, such as the prepared collection element or its members.
    for (const bool fPretty : {true, false})
    {
        ByteBuffer oOut;
        oTranslator.ExportToBuffer(oOut, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, fPretty);
        const std::string s = Text(oOut);
        // The start tag is searched with its bracket and first attribute, so the vpif in the
        // document type line does not match. The body begins after the next closing bracket.
        const std::size_t u = s.find("<vpif version");
        const std::string sBody = s.substr(s.find('>', u) + 1);
        // The job template is at one tab, the collection at two and its members at three. No
        // operation group appears, since its only candidate, job-name, went into the collection.
        if (fPretty)
            EXPECT_EQ(sBody,
                      "\r\n\t<job-template-attributes>"
                      "\r\n\t\t<copies syntax=\"integer\">2</copies>"
                      "\r\n\t\t<client-default-attributes-col syntax=\"collection\">"
                      "\r\n\t\t\t<job-name syntax=\"name\" xml:space=\"preserve\">Report</job-name>"
                      "\r\n\t\t\t<sides syntax=\"keyword\">one-sided</sides>"
                      "\r\n\t\t</client-default-attributes-col>"
                      "\r\n\t</job-template-attributes>\r\n</vpif>");
        else
            EXPECT_EQ(sBody,
                      "<job-template-attributes><copies syntax=\"integer\">2</copies>"
                      "<client-default-attributes-col syntax=\"collection\"><job-name "
                      "syntax=\"name\" xml:space=\"preserve\">Report</job-name><sides "
                      "syntax=\"keyword\">one-sided</sides></client-default-attributes-col>"
                      "</job-template-attributes></vpif>");
        // Read back through the same translator: the groups are transparent.
        SettingsFixture oBack(false);
        // The reader needs a filter of its own, because a translator owns the filter it is given,
        // and it fills another store than the one exported from.
        VpifTranslator oReader(&oIntegrator, nullptr, m_oPolicies, nullptr, nullptr, u"C:\\Data",
                               CreateChannelAttributeFilter(m_oPolicies, DM_MODE_DOC_AND_DEVICE,
                                                            FPE_VPIF_PRINT_FEATURES,
                                                            IOECONTEXT_EXCLUSIVE, IOEFE_INCLUSIVE),
                               oBack.m_oSettings);
        // If the collection counted as a parent here, job-name would be stored as its member and
        // the top-level path asked below would be absent.
        oReader.ImportFromBuffer(oOut, E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, E_ACTION_REPLACE);
        CVString sName;
        EXPECT_EQ(oBack.m_oSettings.GetStringValue(Path({Feat(FEAT_JOB_NAME)}), sName),
                  SETTING_SPECIFIED);
        EXPECT_EQ(sName, u"Report");
    }
}

}  // namespace
