/*
 * Checks the capability identifiers against the compiled-in vocabulary and against features
 * created during the run. The first tests cover keywords, type words, dump texts and the types
 * listed for known features. The table-driven test then creates a feature per case, has its
 * capabilities derived, and compares them with the expected list, both through CapabilityId and
 * through the dictionary's indexes. Capabilities made here go into the calling thread's
 * dictionary, which later tests on that thread share, so new features need names of their own.
 */
#include "datamodel/attributes/capabilityid.h"

#include "datamodel/attributes/capabilitydictionary.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace DataModelIds;

// C++ does not convert an integer to an enumeration implicitly, so feature numbers pass through
// this cast.
tagFeatureEnum F(std::int32_t i)
{
    return static_cast<tagFeatureEnum>(i);
}

// Only the name, syntax, CPSS flag, CPSS syntax and parent type vary; the other properties are
// fixed. A difference between the capabilities of two features made here therefore comes from
// these five arguments.
FeatureId CreateFeature(const CVString& sName, AttributeValueEnum eSyntax,
                        CpssDefinedFlagEnum eFlag, CpssSyntax::CpssSyntaxEnum eCpss,
                        ParentTypeEnum eParent = E_NOT_A_PARENT)
{
    return FeatureId::CreateNewFeature(
        sName, eSyntax, DM_MODE_DOCUMENT, E_CAPSOURCE_OTHER, eFlag, E_REQUIRED_MAYBE,
        E_IMMUTABLE_NEVER, E_NOT_STATUS, E_VPIF_NO_PARTICIPATION, E_NOT_CODE_DRIVEN,
        E_DEVMODE_NO_PARTICIPATION, E_SAVED_SETTINGS_NO_PARTICIPATION,
        E_DEFAULT_SETTINGS_NO_PARTICIPATION, E_DRIVER_DEFAULTS_NO_PARTICIPATION,
        E_STOCK_LIST_NO_PARTICIPATION, E_CAPABILITIES_FULLY_VALIDATED, E_NOT_STATE_ONLY, eParent,
        E_DOES_NOT_HAVE_XXX_DEFAULT, FeatureIdList(), eCpss, FEAT_ANY, nullptr);
}

TEST(CapabilityIdTest, KeywordsAndTypeWords)
{
    // This constructor finds the entry by name and takes both numbers from it.
    const CapabilityId oUri(CVString(u"printer-uri-supported"));
    EXPECT_EQ(oUri.GetFeatureEnum(), 622);
    EXPECT_EQ(oUri.GetCapabilityTypeEnum(), CAPTYPE_SUPPORTED_VALUES);
    EXPECT_EQ(oUri.GetUniqueName().GetView(), u"printer-uri-supported");
    // The capability is nested in a list item, so its unique syntax is the list kind.
    EXPECT_EQ(oUri.GetUniqueSyntax(), AVTE_LISTOFVALUES);
    // "value" is the entry name of the list types, but they are known by the name of their path,
    // so "value" must not work as a keyword.
    EXPECT_THROW(CapabilityId(CVString(u"value")), ExceptionUnknownKeyRequest);

    // Equality compares feature and type only, so an identifier built without an entry look-up
    // equals one built from the keyword.
    const CapabilityId oByWords(CVString(u"printer-uri"), CVString(u"values"));
    EXPECT_TRUE(oByWords == oUri);
    // Every type that has a word reads back from it; the state types have none.
    int cWords = 0;
    // The loop steps by one from the first type to the last, so it relies on the enumerators being
    // consecutive.
    for (std::int32_t e = CAPTYPE_ANY; e <= CAPTYPE_UNSPECIFIED_STATE; ++e)
    {
        const auto eType = static_cast<CapabilityTypeEnum>(e);
        const CVString sWord = CapabilityId::GetCapabilityTypeString(eType);
        SCOPED_TRACE(sWord.ToUtf8());
        if (sWord.GetView() == u"UNKNOWN!")
            continue;
        ++cWords;
        // The two directions use separate tables in the implementation; this keeps them in step.
        EXPECT_EQ(CapabilityId::GetCapabilityTypeFromString(sWord), eType);
    }
    // Types without a word are skipped above, so a word lost from the table would go unnoticed
    // there. The count catches it: ten types, "any" to "list-of-ranges", must have one.
    EXPECT_EQ(cWords, CAPTYPE_LIST_OF_RANGES - CAPTYPE_ANY + 1);
    // Words are exact: another case, or none, gives the default type.
    for (const char16_t* pszWord : {u"Range", u"VALUES", u""})
        EXPECT_EQ(CapabilityId::GetCapabilityTypeFromString(CVString(pszWord)),
                  CAPTYPE_SUPPORTED_FEATURES);
    EXPECT_EQ(CapabilityId::GetCapabilityTypeString(CAPTYPE_OPTION_STATE).GetView(), u"UNKNOWN!");
    // A state type has no word but does have a debug name.
    EXPECT_EQ(CapabilityId::GetCapTypeDebugDisplayString(CAPTYPE_OPTION_STATE).GetView(),
              u"CAPTYPE_OPTION_STATE");
    // No row of the name table has the number 24014, so the fallback text is expected.
    EXPECT_EQ(CapabilityId::GetCapTypeDebugDisplayString(static_cast<CapabilityTypeEnum>(24014))
                  .GetView(),
              u"UNKNOWN!");
}

TEST(CapabilityIdTest, DumpTexts)
{
    // The short form prints numbers for the feature and needs no dictionary entry: 622 is 0x26e
    // and 24005 is 0x5dc5.
    EXPECT_EQ(CapabilityId(F(FEAT_PRINTER_URI), CAPTYPE_SUPPORTED_VALUES)
                  .GetDumpDisplayString(false)
                  .GetView(),
              u"Cap=622 (0x26e) & CAPTYPE_SUPPORTED_VALUES (24005 / 0x5dc5)");
    // With an entry present, the verbose form puts the capability's unique name in front, not the
    // name of the feature.
    EXPECT_EQ(
        CapabilityId(F(FEAT_PRINTER_URI), CAPTYPE_SUPPORTED_VALUES)
            .GetDumpDisplayString(true)
            .GetView(),
        u"Cap='printer-uri-supported' 622 (0x26e) & CAPTYPE_SUPPORTED_VALUES (24005 / 0x5dc5)");
    // This pair has no entry, so the feature part comes from FeatureId's dump, recognisable by its
    // "Feat=" prefix. Asking for the unique name here would raise.
    EXPECT_EQ(
        CapabilityId(F(FEAT_MEDIA_COL), CAPTYPE_IS_SUPPORTED).GetDumpDisplayString(true).GetView(),
        u"Cap=Feat='media-col' 210 (0xd2) & CAPTYPE_IS_SUPPORTED (24009 / 0x5dc9)");
}

TEST(CapabilityIdTest, TypesOfAFeature)
{
    // Comparing vectors checks the order as well as the contents.
    EXPECT_EQ(CapabilityId::GetCapabilityTypes(F(FEAT_UNDEFINED_SOURCE_CMYK_GRAPHICS)),
              (std::vector<CapabilityTypeEnum>{CAPTYPE_INT_RANGE, CAPTYPE_SUPPORTED_VALUES,
                                               CAPTYPE_SUPPORTED_CHARS}));
    // A feature without capabilities gives an empty list and no exception.
    EXPECT_TRUE(CapabilityId::GetCapabilityTypes(F(FEAT_VDRV_SECURE_SAVED_JOB)).empty());
    // A feature existing is not enough: the range type exists for the copies feature, but not for
    // the proof-print feature itself.
    EXPECT_TRUE(CapabilityId::DoesCapabilityIdExist(FeatureId(F(FEAT_PROOF_PRINT_COPIES)),
                                                    CAPTYPE_INT_RANGE));
    EXPECT_FALSE(
        CapabilityId::DoesCapabilityIdExist(FeatureId(F(FEAT_PROOF_PRINT)), CAPTYPE_INT_RANGE));
}

// One capability a case should produce. The suffix is added to the feature's name to give the
// unique name, and the syntax is the entry's own, not the list kind.
struct DerivedCapability
{
    CapabilityTypeEnum eType;
    const char16_t* pszSuffix;
    AttributeValueEnum eSyntax;
    CpssSyntax::CpssSyntaxEnum eCpss;
};

// The inputs passed to CreateFeature and the capabilities expected from them. The order of
// voExpected matters, because it is compared with the dictionary's list position by position.
struct DerivationCase
{
    const char* pszCase;
    AttributeValueEnum eSyntax;
    CpssSyntax::CpssSyntaxEnum eCpss;
    CpssDefinedFlagEnum eFlag;
    ParentTypeEnum eParent;
    std::vector<DerivedCapability> voExpected;
};

TEST(CapabilityIdTest, CapabilitiesOfAFeatureMadeAtRunTime)
{
    using C = CpssSyntax;
    // Neighbouring rows often differ in one input to show its effect. Text that is not
    // CPSS-defined has its range under "-supported"; for CPSS-defined text a Boolean takes that
    // name and the range moves to "-length". A keyword option and an integer option both give the
    // values type, but the first has a set of keywords and the second a set of ranges. A
    // collection gets a capability only when it is a parent, and the Boolean and list-syntax rows
    // expect none.
    const DerivationCase aCases[] = {
        {"keyword option",
         AVTE_OPTION,
         C::ECPSS_KEYWORD,
         E_NOT_CPSS_DEFINED,
         E_NOT_A_PARENT,
         {{CAPTYPE_SUPPORTED_VALUES, u"-supported", AVTE_OPTION, C::ECPSS_1SETOF_KEYWORD}}},
        {"integer option",
         AVTE_OPTION,
         C::ECPSS_INTEGER,
         E_NOT_CPSS_DEFINED,
         E_NOT_A_PARENT,
         {{CAPTYPE_SUPPORTED_VALUES, u"-supported", AVTE_OPTION, C::ECPSS_1SETOF_RANGE}}},
        {"integer",
         AVTE_INTEGER,
         C::ECPSS_INTEGER,
         E_NOT_CPSS_DEFINED,
         E_NOT_A_PARENT,
         {{CAPTYPE_INT_RANGE, u"-supported", AVTE_RANGEOFINTEGER, C::ECPSS_RANGE}}},
        {"text, not CPSS-defined",
         AVTE_STRING,
         C::ECPSS_TEXT,
         E_NOT_CPSS_DEFINED,
         E_NOT_A_PARENT,
         {{CAPTYPE_SUPPORTED_CHARS, u"-characters-supported", AVTE_STRING, C::ECPSS_TEXT},
          {CAPTYPE_INT_RANGE, u"-supported", AVTE_RANGEOFINTEGER, C::ECPSS_RANGE}}},
        {"text, CPSS-defined",
         AVTE_STRING,
         C::ECPSS_TEXT,
         E_IS_CPSS_DEFINED,
         E_NOT_A_PARENT,
         {{CAPTYPE_IS_SUPPORTED, u"-supported", AVTE_BOOLEAN, C::ECPSS_BOOLEAN},
          {CAPTYPE_SUPPORTED_CHARS, u"-characters-supported", AVTE_STRING, C::ECPSS_TEXT},
          {CAPTYPE_INT_RANGE, u"-length", AVTE_RANGEOFINTEGER, C::ECPSS_RANGE}}},
        {"name option",
         AVTE_OPTION,
         C::ECPSS_NAME,
         E_NOT_CPSS_DEFINED,
         E_NOT_A_PARENT,
         {{CAPTYPE_SUPPORTED_VALUES, u"-supported", AVTE_OPTION, C::ECPSS_1SETOF_NAME},
          {CAPTYPE_SUPPORTED_CHARS, u"-characters-supported", AVTE_STRING, C::ECPSS_TEXT},
          {CAPTYPE_INT_RANGE, u"-length", AVTE_RANGEOFINTEGER, C::ECPSS_RANGE}}},
        {"uri option",
         AVTE_OPTION,
         C::ECPSS_URI,
         E_NOT_CPSS_DEFINED,
         E_NOT_A_PARENT,
         {{CAPTYPE_SUPPORTED_VALUES, u"-supported", AVTE_OPTION, C::ECPSS_1SETOF_URI},
          {CAPTYPE_INT_RANGE, u"-length", AVTE_RANGEOFINTEGER, C::ECPSS_RANGE}}},
        {"keyword or name",
         AVTE_OPTION,
         C::ECPSS_KEYWORD_OR_NAME,
         E_NOT_CPSS_DEFINED,
         E_NOT_A_PARENT,
         {{CAPTYPE_SUPPORTED_VALUES, u"-supported", AVTE_OPTION, C::ECPSS_1SETOF_KEYWORD_OR_NAME},
          {CAPTYPE_SUPPORTED_CHARS, u"-characters-supported", AVTE_STRING, C::ECPSS_TEXT},
          {CAPTYPE_INT_RANGE, u"-length", AVTE_RANGEOFINTEGER, C::ECPSS_RANGE}}},
        {"dimension",
         AVTE_DIMENSION,
         C::ECPSS_DIMENSION,
         E_NOT_CPSS_DEFINED,
         E_NOT_A_PARENT,
         {{CAPTYPE_DIMENSION_RANGE, u"-supported", AVTE_RANGEOFDIMENSION,
           C::ECPSS_RANGEOFDIMENSION}}},
        {"resolution",
         AVTE_RESOLUTION,
         C::ECPSS_RESOLUTION,
         E_NOT_CPSS_DEFINED,
         E_NOT_A_PARENT,
         {{CAPTYPE_SUPPORTED_VALUES, u"-supported", AVTE_RESOLUTION, C::ECPSS_1SETOF_RESOLUTION}}},
        {"bytes",
         AVTE_BYTES,
         C::ECPSS_OCTETSTRING,
         E_NOT_CPSS_DEFINED,
         E_NOT_A_PARENT,
         {{CAPTYPE_SUPPORTED_CHARS, u"-characters-supported", AVTE_STRING, C::ECPSS_TEXT},
          {CAPTYPE_INT_RANGE, u"-length", AVTE_RANGEOFINTEGER, C::ECPSS_RANGE}}},
        {"date-time",
         AVTE_DATETIME,
         C::ECPSS_DATETIME,
         E_NOT_CPSS_DEFINED,
         E_NOT_A_PARENT,
         {{CAPTYPE_INT_RANGE, u"-supported", AVTE_RANGEOFINTEGER, C::ECPSS_RANGE}}},
        {"collection",
         AVTE_LISTOFATTRIBUTES,
         C::ECPSS_COLLECTION,
         E_NOT_CPSS_DEFINED,
         E_UNMANAGED_CONTEXT_PARENT,
         {{CAPTYPE_SUPPORTED_FEATURES, u"-supported", AVTE_OPTION, C::ECPSS_1SETOF_KEYWORD}}},
        {"collection that is no parent",
         AVTE_LISTOFATTRIBUTES,
         C::ECPSS_COLLECTION,
         E_NOT_CPSS_DEFINED,
         E_NOT_A_PARENT,
         {}},
        {"Boolean", AVTE_BOOLEAN, C::ECPSS_BOOLEAN, E_NOT_CPSS_DEFINED, E_NOT_A_PARENT, {}},
        {"list syntax", AVTE_OPTION, C::ECPSS_1SETOF, E_NOT_CPSS_DEFINED, E_NOT_A_PARENT, {}},
    };
    int iCase = 0;
    for (const DerivationCase& oCase : aCases)
    {
        // The loop runs many cases through the same checks, so a failure message needs the case's
        // name to be useful.
        SCOPED_TRACE(oCase.pszCase);
        // The counter gives each feature its own name, "test-derive-0" to "test-derive-15", so no
        // case finds capabilities left by an earlier one.
        const CVString sName = CVString::Format(u"test-derive-%d", iCase++);
        const FeatureId oFeature =
            CreateFeature(sName, oCase.eSyntax, oCase.eFlag, oCase.eCpss, oCase.eParent);
        // The capabilities must exist before the getters below are used, since those raise for a
        // pair without an entry.
        CapabilityId::EnsureCapabilityIdsExistForFeature(oFeature);
        const std::vector<CapabilityTypeEnum> veTypes =
            CapabilityId::GetCapabilityTypes(oFeature.GetFeatureEnum());
        // This has to stop the test on a mismatch: the loop indexes voExpected by positions in
        // veTypes and would otherwise read past its end.
        ASSERT_EQ(veTypes.size(), oCase.voExpected.size());
        for (std::size_t i = 0; i < veTypes.size(); ++i)
        {
            const DerivedCapability& oExpected = oCase.voExpected[i];
            EXPECT_EQ(veTypes[i], oExpected.eType);
            // Building the identifier looks nothing up; the first getter finds the new entry.
            const CapabilityId oCapability(oFeature.GetFeatureEnum(), oExpected.eType);
            // For the first case the name is "test-derive-0" plus "-supported".
            EXPECT_EQ(oCapability.GetUniqueName().GetView(),
                      (sName + oExpected.pszSuffix).GetView());
            EXPECT_EQ(oCapability.GetSyntax(), oExpected.eSyntax);
            EXPECT_EQ(oCapability.GetCpssSyntax().GetSyntaxEnum(), oExpected.eCpss);
            // Each derived capability is expected to carry its feature's CPSS flag unchanged.
            EXPECT_EQ(oCapability.GetCpssDefinedFlagEnum(), oCase.eFlag);
            // Values and features are the list types among these cases. Their unique syntax is the
            // list kind, while GetSyntax above still gives the kind of a single item.
            const bool fList = oExpected.eType == CAPTYPE_SUPPORTED_VALUES ||
                               oExpected.eType == CAPTYPE_SUPPORTED_FEATURES;
            EXPECT_EQ(oCapability.GetUniqueSyntax(), fList ? AVTE_LISTOFVALUES : oExpected.eSyntax);
            // The new name must also work as a keyword, which goes through the look-up by name,
            // not by pair.
            EXPECT_TRUE(CapabilityId::DoesCapabilityIdExist(oCapability.GetUniqueName()));
        }
        // The thread's indexes file each new capability by (feature, type),
        // by name and by feature.
        const CapabilityDictionary& oDictionary = CapabilityId::GetCapabilityDictionaryInstance();
        const auto* pvpoOfFeature =
            oDictionary.GetCapabilityEnumIndex().FindEntries(oFeature.GetFeatureEnum());
        // For a feature without capabilities the index may return null, which counts as zero; the
        // collection that is no parent and the Boolean rely on this.
        EXPECT_EQ(pvpoOfFeature != nullptr ? pvpoOfFeature->size() : 0u, veTypes.size());
        for (const CapabilityTypeEnum eType : veTypes)
        {
            const CapabilityDictionaryEntry* poEntry =
                oDictionary.GetCapabilityEnumAndTypeIndex().FindEntry(
                    CapabilityKey{oFeature.GetFeatureEnum(), eType});
            // Without this check the next comparison could pass with null on both sides.
            ASSERT_NE(poEntry, nullptr);
            // Comparing pointers shows that both indexes lead to the same entry object and not to
            // two equal copies.
            EXPECT_EQ(oDictionary.GetCapabilityNameIndex().FindEntry(
                          CapabilityId(oFeature.GetFeatureEnum(), eType).GetUniqueName()),
                      poEntry);
        }
        // A second time adds nothing.
        CapabilityId::EnsureCapabilityIdsExistForFeature(oFeature);
        // A repeated call must find the existing entries; duplicates would make the list longer.
        EXPECT_EQ(CapabilityId::GetCapabilityTypes(oFeature.GetFeatureEnum()).size(),
                  veTypes.size());
    }
}

// The keyword option case above has the same inputs apart from the name and does get a capability.
// Here the name already ends in "-supported", and no "test-thing-supported-supported" may appear.
TEST(CapabilityIdTest, NoCapabilitiesForASupportedFeature)
{
    const FeatureId oFeature = CreateFeature(CVString(u"test-thing-supported"), AVTE_OPTION,
                                             E_NOT_CPSS_DEFINED, CpssSyntax::ECPSS_KEYWORD);
    CapabilityId::EnsureCapabilityIdsExistForFeature(oFeature);
    EXPECT_TRUE(CapabilityId::GetCapabilityTypes(oFeature.GetFeatureEnum()).empty());
}

// The sets hold pairs of feature and type, so the same feature is tried with a type that belongs
// and, for two of the sets, with one that does not.
TEST(CapabilityIdTest, ExceptionSetsOfTheDerivation)
{
    EXPECT_TRUE(CapabilityDictionary::IsInFlagInvertingSet(F(FEAT_VDRV_MEDIA_WEIGHT_GROUPS),
                                                           CAPTYPE_LIST_OF_RANGES));
    EXPECT_FALSE(CapabilityDictionary::IsInFlagInvertingSet(F(FEAT_VDRV_MEDIA_WEIGHT_GROUPS),
                                                            CAPTYPE_INT_RANGE));
    EXPECT_TRUE(
        CapabilityDictionary::IsInNoSupportedSuffixSet(F(FEAT_PAGE_RANGES), CAPTYPE_INT_RANGE));
    EXPECT_TRUE(CapabilityDictionary::IsInActualToPossibleSet(F(FEAT_INSTALLABLE_MEMORY_ACTUAL),
                                                              CAPTYPE_SUPPORTED_VALUES));
    EXPECT_FALSE(CapabilityDictionary::IsInActualToPossibleSet(F(FEAT_INSTALLABLE_MEMORY_ACTUAL),
                                                               CAPTYPE_INT_RANGE));
    // The compiled-in capabilities already exist: the derivation adds nothing.
    const std::vector<CapabilityTypeEnum> veBefore =
        CapabilityId::GetCapabilityTypes(F(FEAT_VDRV_MEDIA_WEIGHT_GROUPS));
    CapabilityId::EnsureCapabilityIdsExistForFeature(FeatureId(F(FEAT_VDRV_MEDIA_WEIGHT_GROUPS)));
    // Comparing the whole list with the one taken before the call would also show a changed order
    // or a replaced type, not just an added one.
    EXPECT_EQ(CapabilityId::GetCapabilityTypes(F(FEAT_VDRV_MEDIA_WEIGHT_GROUPS)), veBefore);
}

}  // namespace
