/*
 * Checks the compiled-in capability vocabulary against fixed totals and sample rows. Most tests
 * read the one process-wide instance, which the first use builds, and leave it unchanged, so their
 * order does not matter. The test of a repeated pair fills a dictionary of its own, and the key
 * text test needs only an index. Adding, removing or moving a generated row means updating the
 * numbers expected here, often in more than one test.
 */
#include "datamodel/attributes/capabilityvocabulary.h"

#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/featurevocabulary.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{

using namespace DataModelIds;

// SCOPED_TRACE gets UTF-8 text, so a failure inside a loop names the capability concerned.
std::string Text(const CVString& s)
{
    return s.ToUtf8();
}

const CapabilityVocabulary& Vocabulary()
{
    return CapabilityVocabulary::Get();
}

TEST(CapabilityVocabularyTest, EachTableAddsTheRowsItsPartGives)
{
    // Fifteen tables of 91 rows and a last one of 26 make 15 * 91 + 26 = 1391. Comparing whole
    // vectors also checks that there are sixteen tables and that they come in order.
    std::vector<std::size_t> vnExpected(16, 91);
    vnExpected.back() = 26;
    EXPECT_EQ(Vocabulary().GetRowsPerTable(), vnExpected);
    EXPECT_EQ(Vocabulary().GetNumberOfEntries(), 1391u);
}

TEST(CapabilityVocabularyTest, PairsAndNamesAreUniqueAndEveryFeatureExists)
{
    std::set<std::pair<std::int32_t, std::int32_t>> oPairs;
    std::set<std::u16string> oNames;
    std::set<std::int32_t> oFeatures;
    for (const CapabilityDictionaryEntry* poEntry : Vocabulary().GetEntriesInOrder())
    {
        SCOPED_TRACE(Text(poEntry->GetUniqueName()));
        // The second member of emplace's result is false when the key was already there, so a
        // repeat fails at the row that repeats.
        EXPECT_TRUE(
            oPairs.emplace(poEntry->GetFeatureEnum(), poEntry->GetCapabilityTypeEnum()).second);
        EXPECT_TRUE(oNames.insert(std::u16string(poEntry->GetUniqueName().GetView())).second);
        // A capability must belong to a known feature; later code looks the feature up by this
        // number.
        EXPECT_NE(FeatureVocabulary::Get().FindEntry(poEntry->GetFeatureEnum()), nullptr);
        oFeatures.insert(poEntry->GetFeatureEnum());
        // Both look-ups must lead back to the very same entry object, not just to an equal one.
        EXPECT_EQ(
            Vocabulary().FindEntry(poEntry->GetFeatureEnum(), poEntry->GetCapabilityTypeEnum()),
            poEntry);
        EXPECT_EQ(Vocabulary().FindEntry(poEntry->GetUniqueName().GetView()), poEntry);
    }
    // Fewer features than the 1391 rows, because a feature may have several capabilities of
    // different types.
    EXPECT_EQ(oFeatures.size(), 942u);
    // List rows have "value" as their plain name, but the look-up goes by unique name, so it must
    // find nothing.
    EXPECT_EQ(Vocabulary().FindEntry(u"value"), nullptr);
}

TEST(CapabilityVocabularyTest, TypesShapesAndFlagsAddUpAsTheTablesSay)
{
    std::map<std::int32_t, std::size_t> oTypes;
    std::vector<std::size_t> vnListRows(16, 0);
    std::size_t nCpssInFirstSix = 0;
    // Runs on across the tables and is not reset: the second table starts at row 91. This ties
    // each row to its table only because GetEntriesInOrder keeps table order.
    std::size_t uRow = 0;
    for (std::size_t uTable = 0; uTable < 16; ++uTable)
    {
        for (std::size_t i = 0; i < Vocabulary().GetRowsPerTable()[uTable]; ++i, ++uRow)
        {
            const CapabilityDictionaryEntry& oEntry = *Vocabulary().GetEntriesInOrder()[uRow];
            SCOPED_TRACE(Text(oEntry.GetUniqueName()));
            ++oTypes[oEntry.GetCapabilityTypeEnum()];
            const CapabilityTypeEnum eType = oEntry.GetCapabilityTypeEnum();
            // These five types are the list-shaped ones. A list row has a nested member, the name
            // "value" and the list syntax; other rows use their unique name as name and have an
            // empty nested name.
            const bool fListType =
                eType == CAPTYPE_SUPPORTED_FEATURES || eType == CAPTYPE_SUPPORTED_VALUES ||
                eType == CAPTYPE_REQUIRED_FEATURES || eType == CAPTYPE_USER_DEFINABLE ||
                eType == CAPTYPE_LIST_OF_RANGES;
            // The shape follows the type in every row.
            EXPECT_EQ(oEntry.GetNestedAttributeId().HasNestedMember(), fListType);
            if (fListType)
            {
                ++vnListRows[uTable];
                EXPECT_EQ(oEntry.GetName().GetView(), u"value");
                EXPECT_EQ(oEntry.GetUniqueSyntax(), AVTE_LISTOFVALUES);
            }
            else
            {
                EXPECT_EQ(oEntry.GetName().GetView(), oEntry.GetUniqueName().GetView());
                EXPECT_TRUE(oEntry.GetNestedAttributeId().GetName().IsEmpty());
            }
            // The flag is counted in the first six tables only, to match the total of 540 below.
            if (uTable < 6 && oEntry.GetCpssDefinedFlagEnum() == E_IS_CPSS_DEFINED)
                ++nCpssInFirstSix;
        }
    }
    // The counts add up to 1391, one type for each row. Comparing maps also fails on a type that
    // is not listed, such as 24001 or 24011.
    const std::map<std::int32_t, std::size_t> oExpectedTypes = {
        {24002, 421}, {24003, 29}, {24004, 81}, {24005, 498}, {24006, 275},
        {24007, 1},   {24008, 1},  {24009, 82}, {24010, 3}};
    EXPECT_EQ(oTypes, oExpectedTypes);
    std::size_t nListInFirstSix = 0;
    for (std::size_t u = 0; u < 6; ++u)
        nListInFirstSix += vnListRows[u];
    EXPECT_EQ(nListInFirstSix, 203u);
    EXPECT_EQ(nCpssInFirstSix, 540u);
    // The first six tables are checked by their sum alone, the other ten one by one. These ten add
    // up to 381, which with the 203 above makes 584 list rows.
    const std::vector<std::size_t> vnFromTable7 = {40, 30, 51, 33, 53, 49, 24, 22, 66, 13};
    EXPECT_EQ(std::vector<std::size_t>(vnListRows.begin() + 6, vnListRows.end()), vnFromTable7);
}

TEST(CapabilityVocabularyTest, RowsTheirPartsDescribe)
{
    static const struct
    {
        const char16_t* pszName;
        // A 0 here means that the case does not state the feature, and its check is skipped below.
        std::int32_t iFeature;
        CapabilityTypeEnum eType;
        AttributeValueEnum eSyntax;
        CpssSyntax::CpssSyntaxEnum eCpss;
        CpssDefinedFlagEnum eFlag;
    } s_aCases[] = {
        {u"adjust-bw-darkness-mode-length", 151, CAPTYPE_INT_RANGE, AVTE_RANGEOFINTEGER,
         CpssSyntax::ECPSS_RANGE, E_IS_CPSS_DEFINED},
        {u"adjust-bw-darkness-mode-supported", 151, CAPTYPE_SUPPORTED_VALUES, AVTE_OPTION,
         CpssSyntax::ECPSS_1SETOF_KEYWORD_OR_NAME, E_IS_CPSS_DEFINED},
        {u"printer-uri-supported", 622, CAPTYPE_SUPPORTED_VALUES, AVTE_OPTION,
         CpssSyntax::ECPSS_1SETOF_URI, E_IS_CPSS_DEFINED},
        {u"proof-print-copies-supported", 644, CAPTYPE_INT_RANGE, AVTE_RANGEOFINTEGER,
         CpssSyntax::ECPSS_RANGE, E_IS_CPSS_DEFINED},
        {u"installable-memory-possible", 928, CAPTYPE_SUPPORTED_VALUES, AVTE_OPTION,
         CpssSyntax::ECPSS_1SETOF_INTEGER, E_IS_CPSS_DEFINED},
        {u"media-hole-count-supported", 0, CAPTYPE_SUPPORTED_VALUES, AVTE_OPTION,
         CpssSyntax::ECPSS_1SETOF_RANGE, E_IS_CPSS_DEFINED},
        {u"media-info-priv-supported", 0, CAPTYPE_INT_RANGE, AVTE_RANGEOFINTEGER,
         CpssSyntax::ECPSS_RANGE, E_NOT_CPSS_DEFINED},
        {u"page-ranges-range", 60, CAPTYPE_INT_RANGE, AVTE_RANGEOFINTEGER, CpssSyntax::ECPSS_RANGE,
         E_NOT_CPSS_DEFINED},
        {u"page-ranges-supported", 60, CAPTYPE_IS_SUPPORTED, AVTE_BOOLEAN,
         CpssSyntax::ECPSS_BOOLEAN, E_IS_CPSS_DEFINED},
        {u"media-order-count-supported", 176, CAPTYPE_LIST_OF_RANGES, AVTE_RANGEOFINTEGER,
         CpssSyntax::ECPSS_1SETOF_RANGE, E_IS_CPSS_DEFINED},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(Text(CVString(oCase.pszName)));
        const CapabilityDictionaryEntry* poEntry = Vocabulary().FindEntry(oCase.pszName);
        // ASSERT leaves the whole test, so the cases after a missing name are not tried; going on
        // would dereference null.
        ASSERT_NE(poEntry, nullptr);
        if (oCase.iFeature != 0)
        {
            // Feature 60 occurs in two cases, as INT_RANGE and as IS_SUPPORTED: the same feature
            // with another type is a different pair and is allowed.
            EXPECT_EQ(poEntry->GetFeatureEnum(), oCase.iFeature);
        }
        EXPECT_EQ(poEntry->GetCapabilityTypeEnum(), oCase.eType);
        EXPECT_EQ(poEntry->GetSyntax(), oCase.eSyntax);
        EXPECT_EQ(poEntry->GetCpssSyntax().GetSyntaxEnum(), oCase.eCpss);
        EXPECT_EQ(poEntry->GetCpssDefinedFlagEnum(), oCase.eFlag);
    }
    // "max-recipients-col-supported-supported" is the range of the feature
    // "max-recipients-col-supported".
    const CapabilityDictionaryEntry* poDouble =
        Vocabulary().FindEntry(u"max-recipients-col-supported-supported");
    ASSERT_NE(poDouble, nullptr);
    EXPECT_EQ(poDouble->GetCapabilityTypeEnum(), CAPTYPE_INT_RANGE);
    // The feature's name already ends in "-supported", so the capability's name has that ending
    // twice; looking up the feature shows that the row is tied to the right one.
    EXPECT_EQ(
        FeatureVocabulary::Get().FindEntry(poDouble->GetFeatureEnum())->GetUniqueName().GetView(),
        u"max-recipients-col-supported");
}

TEST(CapabilityVocabularyTest, FeaturesWithRowsInTwoTables)
{
    // The result of the look-up is dereferenced unchecked, so pass only features that have rows.
    // Feature 38 has none and is therefore asked for directly at the end.
    auto fnTypes = [](std::int32_t iFeature)
    {
        std::vector<std::int32_t> viTypes;
        for (const CapabilityDictionaryEntry* po :
             *Vocabulary().FindCapabilitiesOfFeature(static_cast<tagFeatureEnum>(iFeature)))
            viTypes.push_back(po->GetCapabilityTypeEnum());
        return viTypes;
    };
    // The order counts as well: types are listed as their rows were added, so a row of an earlier
    // table comes first.
    EXPECT_EQ(fnTypes(622), (std::vector<std::int32_t>{24002, 24005}));
    EXPECT_EQ(fnTypes(127), (std::vector<std::int32_t>{24002, 24005, 24006}));
    EXPECT_EQ(fnTypes(130), (std::vector<std::int32_t>{24002, 24005, 24006}));
    EXPECT_EQ(fnTypes(642), (std::vector<std::int32_t>{24004}));
    EXPECT_EQ(Vocabulary().FindCapabilitiesOfFeature(static_cast<tagFeatureEnum>(38)), nullptr);
}

TEST(CapabilityVocabularyTest, ARepeatedPairStopsTheTable)
{
    // A separate dictionary, because the shared vocabulary must not change. It has the pair index
    // alone, so a repeated name would not be noticed here.
    Dictionary<CapabilityDictionaryEntry> oDictionary;
    oDictionary.AddIndex(std::make_unique<CapabilityEnumAndTypeIndex>());
    CapDictionary oFiller(&oDictionary);
    CapabilityDictionary::AddGeneratedEntries07(oFiller);
    // The name is new, but the pair 622 and 24005 is already in the seventh table, so the pair
    // alone causes the exception.
    const CapabilityRow oRepeated{u"printer-uri-supported-again", 622, 24005, 2, 422, 161, 1};
    EXPECT_THROW(oFiller.AddRow(oRepeated), ExceptionDuplicateDictionaryIndexEntry);
    // Still the 91 rows of the table: the refused row must leave no entry behind.
    EXPECT_EQ(oDictionary.GetNumberOfEntries(), 91u);
}

TEST(CapabilityVocabularyTest, TheKeyTextHasFiveDigitsForFeatureAndType)
{
    const CapabilityEnumAndTypeIndex oIndex;
    // Feature 622 is padded to 00622 and followed by 24005. The fixed width keeps the two numbers
    // apart without a separator.
    EXPECT_EQ(
        oIndex
            .GetKeyAsText(CapabilityKey{static_cast<tagFeatureEnum>(622), CAPTYPE_SUPPORTED_VALUES})
            .GetView(),
        u"0062224005");
    EXPECT_EQ(
        oIndex.GetKeyAsText(CapabilityKey{static_cast<tagFeatureEnum>(151), CAPTYPE_INT_RANGE})
            .GetView(),
        u"0015124002");
}

}  // namespace
