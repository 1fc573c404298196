/*
 * Checks the finished feature tables against counts, names and relations written down here. Most
 * tests read the shared process vocabulary, which the first of them to run builds; two others fill
 * a dictionary or a vocabulary of their own, so the shared one stays unchanged. Many loops go
 * through the entries in table order, and some depend on which table a row came from. Adding,
 * moving or removing a feature therefore means updating the expected totals and rows per table,
 * and often the list in `featureids.inc` as well.
 */
#include "datamodel/attributes/featurevocabulary.h"

#include "datamodel/attributes/featureid.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

#include <cctype>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace
{

using namespace DataModelIds;

std::string Text(const CVString& s)
{
    return s.ToUtf8();
}

const FeatureVocabulary& Vocabulary()
{
    return FeatureVocabulary::Get();
}

// For numbers known to be in the tables. The reference points into the shared vocabulary, so tests
// may compare its address with what a look-up returns.
const FeatureDictionaryEntry& Entry(std::int32_t iFeature)
{
    const FeatureDictionaryEntry* poEntry =
        Vocabulary().FindEntry(static_cast<tagFeatureEnum>(iFeature));
    EXPECT_NE(poEntry, nullptr) << iFeature;
    return *poEntry;
}

/// The keyword as it stands in a name: upper case, "_" for every character
/// other than a letter or a digit.
std::string NamePart(const CVString& sKeyword)
{
    std::string s = Text(sKeyword);
    // Turns "media-col" into "MEDIA_COL". The casts matter because the character functions are
    // undefined for negative values, which a plain `char` may hold.
    for (char& c : s)
        c = std::isalnum(static_cast<unsigned char>(c)) != 0
                ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
                : '_';
    return s;
}

TEST(FeatureVocabularyTest, EachTableAddsTheRowsItsPartGives)
{
    // The first table has 79 rows, the next thirteen 91 each and the last 74: 79 + 13 * 91 + 74 =
    // 1336, the total used in these tests.
    const std::vector<std::size_t> vnExpected = {79, 91, 91, 91, 91, 91, 91, 91,
                                                 91, 91, 91, 91, 91, 91, 74};
    EXPECT_EQ(Vocabulary().GetRowsPerTable(), vnExpected);
    EXPECT_EQ(Vocabulary().GetNumberOfEntries(), 1336u);
}

TEST(FeatureVocabularyTest, NumbersNamesAndDefaultsNamesAreUnique)
{
    std::set<std::int32_t> oNumbers;
    // Unique names and defaults names share one set because they share one look-up map: a defaults
    // name equal to another feature's unique name must fail too.
    std::set<std::u16string> oNames;
    std::size_t nDefaultsNames = 0;
    for (const FeatureDictionaryEntry* poEntry : Vocabulary().GetEntriesInOrder())
    {
        SCOPED_TRACE(Text(poEntry->GetUniqueName()));
        EXPECT_TRUE(oNumbers.insert(poEntry->GetFeatureEnum()).second);
        EXPECT_TRUE(oNames.insert(std::u16string(poEntry->GetUniqueName().GetView())).second);
        if (poEntry->GetPolicyCodes().eDefaultNameFlag == E_HAS_XXX_DEFAULT)
        {
            ++nDefaultsNames;
            EXPECT_TRUE(oNames.insert(std::u16string(poEntry->GetUniqueNameForDefaults().GetView()))
                            .second);
        }
        // Number 1 stays free; another test relies on finding no entry there.
        EXPECT_GE(poEntry->GetFeatureEnum(), 2);
        EXPECT_LT(poEntry->GetFeatureEnum(), FEAT_FIRST_PRIVATE_DYNAMIC);
    }
    EXPECT_EQ(oNumbers.size(), 1336u);
    // Shows that the branch for defaults names ran at all.
    EXPECT_GT(nDefaultsNames, 0u);
}

TEST(FeatureVocabularyTest, EveryNameAndNumberFindsTheSameEntry)
{
    for (const FeatureDictionaryEntry* poEntry : Vocabulary().GetEntriesInOrder())
    {
        SCOPED_TRACE(Text(poEntry->GetUniqueName()));
        // Compares addresses, not contents: number, name and defaults name must all lead to the
        // one entry.
        EXPECT_EQ(Vocabulary().FindEntry(poEntry->GetFeatureEnum()), poEntry);
        EXPECT_EQ(Vocabulary().FindEntry(poEntry->GetUniqueName().GetView()), poEntry);
        if (poEntry->GetPolicyCodes().eDefaultNameFlag == E_HAS_XXX_DEFAULT)
        {
            EXPECT_EQ(Vocabulary().FindEntry(poEntry->GetUniqueNameForDefaults().GetView()),
                      poEntry);
        }
        else
        {
            // This fallback to the unique name is the reason the vocabulary's constructor skips
            // the second key for such entries.
            EXPECT_EQ(poEntry->GetUniqueNameForDefaults().GetView(),
                      poEntry->GetUniqueName().GetView());
        }
    }
    // "value" is the leaf name of list rows such as page-ranges; leaf names are not look-up keys.
    EXPECT_EQ(Vocabulary().FindEntry(u"value"), nullptr);
    // Number 1 lies inside the number table but has no entry, so this reads an empty slot instead
    // of failing the range check.
    EXPECT_EQ(Vocabulary().FindEntry(static_cast<tagFeatureEnum>(1)), nullptr);
}

TEST(FeatureVocabularyTest, EveryFeatureIsNamedForItsKeyword)
{
    struct NameRow
    {
        tagFeatureEnum eFeature;
        const char* pszName;
        const char16_t* pszKeyword;
    };
    // The included list expands to one row per feature. `#name` keeps the enumerator's spelling as
    // text, `u"" keyword` joins into a UTF-16 literal, and the number argument is dropped, so the
    // value comes from the enumerator itself.
    static constexpr NameRow s_aRows[] = {
#define QD_FEATURE_NAME(name, number, keyword) {DataModelIds::name, #name, u"" keyword},
#include "datamodel/vocabulary/featureids.inc"
#undef QD_FEATURE_NAME
    };
    // Equal counts, together with distinct numbers and a successful look-up for each row below,
    // make the list and the vocabulary match one to one.
    EXPECT_EQ(std::size(s_aRows), Vocabulary().GetNumberOfEntries());
    std::set<std::int32_t> oNamed;
    for (const NameRow& oRow : s_aRows)
    {
        SCOPED_TRACE(oRow.pszName);
        EXPECT_TRUE(oNamed.insert(oRow.eFeature).second);
        const FeatureDictionaryEntry* poEntry = Vocabulary().FindEntry(oRow.eFeature);
        ASSERT_NE(poEntry, nullptr);
        EXPECT_EQ(poEntry->GetUniqueName().GetView(), std::u16string_view(oRow.pszKeyword));
        // Derives the enumerator's name from the stored keyword, so "media-col" must belong to
        // `FEAT_MEDIA_COL`. A misspelt enumerator fails here even when its number is right.
        EXPECT_EQ(oRow.pszName, "FEAT_" + NamePart(poEntry->GetUniqueName()));
    }
    EXPECT_EQ(FEAT_MEDIA_COL, 210);
    // Two enumerators with one number. The list can carry just one of them, since a second row
    // would fail the insertion into `oNamed`.
    EXPECT_EQ(FEAT_JOB, FEAT_VDRV_JOB);
}

TEST(FeatureVocabularyTest, EveryFeatureThatSharesValuesExistsAndListsTheOthers)
{
    for (const FeatureDictionaryEntry* poEntry : Vocabulary().GetEntriesInOrder())
    {
        SCOPED_TRACE(Text(poEntry->GetUniqueName()));
        for (const FeatureId& oOther : poEntry->GetFeaturesWithSameValues().GetFeatures())
        {
            // A feature must not name itself among those that share its values.
            EXPECT_NE(oOther.GetFeatureEnum(), poEntry->GetFeatureEnum());
            const FeatureDictionaryEntry* poOther = Vocabulary().FindEntry(oOther.GetFeatureEnum());
            ASSERT_NE(poOther, nullptr) << oOther.GetFeatureEnum();
            // Sharing goes both ways.
            EXPECT_TRUE(
                poOther->GetFeaturesWithSameValues().IsFeatureInList(poEntry->GetFeatureEnum()));
        }
    }
}

TEST(FeatureVocabularyTest, ContextFeaturesAreTheFirstTableAndPairWithTheirParents)
{
    const std::vector<const FeatureDictionaryEntry*>& vpoEntries = Vocabulary().GetEntriesInOrder();
    std::size_t nContext = 0;
    for (std::size_t i = 0; i < vpoEntries.size(); ++i)
    {
        const FeatureDictionaryEntry& oEntry = *vpoEntries[i];
        const bool fContext = oEntry.GetPolicyCodes().eParentType == E_CPSS_XXX_CONTEXT_PARENT;
        // Tests both directions: the first 79 entries must all be context features, and no later
        // entry may be one.
        EXPECT_EQ(fContext, i < 79) << Text(oEntry.GetUniqueName());
        if (!fContext)
            continue;
        ++nContext;
        SCOPED_TRACE(Text(oEntry.GetUniqueName()));
        EXPECT_EQ(oEntry.GetSyntax(), AVTE_LISTOFATTRIBUTES);
        EXPECT_EQ(oEntry.GetUniqueSyntax(), AVTE_LISTOFATTRIBUTES);
        EXPECT_EQ(oEntry.GetCpssSyntax().GetSyntaxEnum(), CpssSyntax::ECPSS_COLLECTION);
        EXPECT_EQ(oEntry.GetMode(), DM_MODE_DOCUMENT);
        const std::u16string_view sName = oEntry.GetUniqueName().GetView();
        // Drops the 8 characters of "-context", so "media-col-context" leads to "media-col". Were
        // a context feature named otherwise, the shortened name would most likely find nothing and
        // stop the test below.
        const FeatureDictionaryEntry* poParent =
            Vocabulary().FindEntry(sName.substr(0, sName.size() - 8));
        ASSERT_NE(poParent, nullptr);
        const ParentTypeEnum eParent = poParent->GetPolicyCodes().eParentType;
        EXPECT_TRUE(eParent == E_UNMANAGED_CONTEXT_PARENT || eParent == E_MANAGED_CONTEXT_PARENT);
        // Capability source and CPSS flag repeat the parent's.
        EXPECT_EQ(oEntry.GetPolicyCodes().eCapabilitySource,
                  poParent->GetPolicyCodes().eCapabilitySource);
        EXPECT_EQ(oEntry.GetPolicyCodes().eCpssDefinedFlag,
                  poParent->GetPolicyCodes().eCpssDefinedFlag);
    }
    // The position check above would also pass on a vocabulary with fewer than 79 entries; this
    // count would not.
    EXPECT_EQ(nContext, 79u);
}

TEST(FeatureVocabularyTest, ListRowsNestTheFeatureUnderItemZero)
{
    // List rows per table: 27 of the context parents are list features, and
    // the tables 5 to 15 hold 14, 1, 0, 1, 2, 1, 0, 0, 0, 1 and 1.
    std::vector<std::size_t> vnListRows(15, 0);
    // Runs on across the tables instead of restarting, because the entries form one sequence:
    // table 1 covers rows 0 to 78, table 2 rows 79 to 169.
    std::size_t uRow = 0;
    for (std::size_t uTable = 0; uTable < 15; ++uTable)
    {
        for (std::size_t i = 0; i < Vocabulary().GetRowsPerTable()[uTable]; ++i, ++uRow)
        {
            const FeatureDictionaryEntry& oEntry = *Vocabulary().GetEntriesInOrder()[uRow];
            // A plain row has no nested member. In a list row the primary id is the list item and
            // the feature itself sits below it.
            if (!oEntry.GetNestedAttributeId().HasNestedMember())
                continue;
            ++vnListRows[uTable];
            SCOPED_TRACE(Text(oEntry.GetUniqueName()));
            EXPECT_EQ(oEntry.GetNestedAttributeId().GetPrimaryId().GetAttributeIdEnum(),
                      AttributeId::ATTRIBUTE_ID_LIST_ITEM);
            EXPECT_EQ(oEntry.GetLeafName().GetView(), u"value");
            EXPECT_EQ(oEntry.GetUniqueSyntax(), AVTE_LISTOFVALUES);
        }
    }
    const std::vector<std::size_t> vnFromTable5 = {14, 1, 0, 1, 2, 1, 0, 0, 0, 1, 1};
    // `begin() + 4` is table 5; the counts of tables 1 to 4 are gathered but not compared.
    EXPECT_EQ(std::vector<std::size_t>(vnListRows.begin() + 4, vnListRows.end()), vnFromTable5);
}

TEST(FeatureVocabularyTest, RowsTheirPartsDescribe)
{
    // page-ranges (60) is a list row; media-tooth (182) plain, outside every group.
    const FeatureDictionaryEntry& oPageRanges = Entry(60);
    EXPECT_EQ(oPageRanges.GetUniqueName().GetView(), u"page-ranges");
    EXPECT_EQ(oPageRanges.GetLeafName().GetView(), u"value");
    EXPECT_EQ(oPageRanges.GetDisplayString().GetView(), u"value");

    const FeatureDictionaryEntry& oMediaTooth = Entry(182);
    EXPECT_EQ(oMediaTooth.GetUniqueName().GetView(), u"media-tooth");
    EXPECT_EQ(oMediaTooth.GetSyntax(), AVTE_OPTION);
    EXPECT_EQ(oMediaTooth.GetCpssSyntax().GetSyntaxEnum(), CpssSyntax::ECPSS_KEYWORD_OR_NAME);
    EXPECT_EQ(oMediaTooth.GetPolicyCodes().eStockList, E_STOCK_LIST_ANY_IF_PARENT);
    EXPECT_TRUE(oMediaTooth.GetFeaturesWithSameValues().IsEmpty());

    const FeatureIdList& oMediaType = Entry(175).GetFeaturesWithSameValues();
    ASSERT_EQ(oMediaType.GetNumberOfFeatures(), 4u);
    // The order counts as well as the content: 2411 comes before 2410, as the row lists them.
    const std::int32_t aiMediaType[] = {859, 2411, 2410, 1065};
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(oMediaType.GetFeatureEnum(i), aiMediaType[i]);
    }

    const FeatureIdList& oRenderingIntentText = Entry(136).GetFeaturesWithSameValues();
    // 18 numbers in the row's own order, not sorted. The feature's own number 136 is absent
    // between its neighbours 135 and 137.
    const std::vector<std::int32_t> viExpected = {123, 125, 124, 131, 130, 129, 693, 694, 293,
                                                  294, 295, 128, 127, 126, 673, 143, 135, 137};
    std::vector<std::int32_t> viActual;
    for (const FeatureId& o : oRenderingIntentText.GetFeatures())
        viActual.push_back(o.GetFeatureEnum());
    EXPECT_EQ(viActual, viExpected);

    // "vdrv-unsupported-requested-attributes" (937), the one list row of table 15.
    const FeatureDictionaryEntry& oUnsupported = Entry(937);
    EXPECT_EQ(oUnsupported.GetUniqueName().GetView(), u"vdrv-unsupported-requested-attributes");
    // For a list row this is the syntax of one item; the unique syntax below describes the list as
    // a whole.
    EXPECT_EQ(oUnsupported.GetSyntax(), AVTE_STRING);
    EXPECT_EQ(oUnsupported.GetUniqueSyntax(), AVTE_LISTOFVALUES);

    // media-col has a defaults name; no context feature has one.
    EXPECT_EQ(Vocabulary().FindEntry(u"media-col-default"), &Entry(210));
    EXPECT_EQ(Vocabulary().FindEntry(u"media-col-context-default"), nullptr);
    // natural-language-adjustment-string (730): a list row with a defaults name.
    EXPECT_EQ(Vocabulary().FindEntry(u"natural-language-adjustment-string-default"), &Entry(730));
}

TEST(FeatureVocabularyTest, DeprecatedFeatures)
{
    // Probes the edges of both ranges, 515 to 526 and 547 to 564, from inside and just outside,
    // then the last number 1025 and the one after it. The 2 falls in the gap between the singles 1
    // and 7, and 1 is deprecated although no entry has that number.
    static const struct
    {
        std::int32_t iFeature;
        bool fDeprecated;
    } s_aCases[] = {{1, true},    {7, true},     {515, true}, {526, true},
                    {527, false}, {547, true},   {564, true}, {565, false},
                    {1025, true}, {1026, false}, {2, false}};
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.iFeature);
        EXPECT_EQ(Vocabulary().IsDeprecatedFeature(static_cast<tagFeatureEnum>(oCase.iFeature)),
                  oCase.fDeprecated);
    }
}

TEST(FeatureVocabularyTest, RunningATableAgainStopsAtItsFirstRow)
{
    Dictionary<FeatureDictionaryEntry> oDictionary;
    // With the number index alone, the exception below can come only from a repeated number, not
    // from a name.
    oDictionary.AddIndex(std::make_unique<FeatureEnumIndex>());
    FeatDictionary oFiller(&oDictionary);
    FeatureDictionary::AddGeneratedEntries05(oFiller);
    ASSERT_EQ(oDictionary.GetNumberOfEntries(), 91u);
    EXPECT_THROW(FeatureDictionary::AddGeneratedEntries05(oFiller),
                 ExceptionDuplicateDictionaryIndexEntry);
    // Still 91 rows: the rejected row must not stay behind in the dictionary.
    EXPECT_EQ(oDictionary.GetNumberOfEntries(), 91u);
}

TEST(FeatureVocabularyTest, AFreshVocabularyEqualsTheProcessOne)
{
    // Lives beside the process vocabulary with pools of its own, and goes at the end of the test
    // without touching the shared entries.
    const FeatureVocabulary oFresh;
    // Has to stop the test on a mismatch, because the loop uses one index for both sequences.
    ASSERT_EQ(oFresh.GetNumberOfEntries(), Vocabulary().GetNumberOfEntries());
    for (std::size_t i = 0; i < oFresh.GetNumberOfEntries(); ++i)
    {
        const FeatureDictionaryEntry& oMine = *oFresh.GetEntriesInOrder()[i];
        const FeatureDictionaryEntry& oShared = *Vocabulary().GetEntriesInOrder()[i];
        // The two hold separate entry objects, so contents are compared here, not addresses.
        EXPECT_EQ(oMine.GetFeatureEnum(), oShared.GetFeatureEnum());
        EXPECT_EQ(oMine.GetUniqueName().GetView(), oShared.GetUniqueName().GetView());
        EXPECT_TRUE(oMine.GetFeaturesWithSameValues() == oShared.GetFeaturesWithSameValues());
    }
}

}  // namespace
