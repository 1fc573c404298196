/*
 * Checks the compiled-in value vocabulary against fixed counts, numbers and keywords. The tests
 * read the shared instance, built on first use, except for two: the repeated-row test fills a
 * dictionary of its own, and the key-text test calls a static function. The expected figures are
 * tied to the generated tables, so adding, removing or renumbering a row can mean changing them
 * here too.
 */
#include "datamodel/attributes/valuevocabulary.h"

#include "datamodel/attributes/featurevocabulary.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

#include <cctype>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{

using namespace DataModelIds;

std::string Text(const CVString& s)
{
    return s.ToUtf8();
}

const ValueVocabulary& Vocabulary()
{
    return ValueVocabulary::Get();
}

// Lets a test give a feature by its number, without needing the enumerator's name.
tagFeatureEnum F(std::int32_t i)
{
    return static_cast<tagFeatureEnum>(i);
}

/// The keyword as it stands in a name: upper case, "_" for every character
/// other than a letter or a digit.
std::string NamePart(const CVString& sKeyword)
{
    std::string s = Text(sKeyword);
    // The casts are needed because isalnum and toupper take values in the range of unsigned char,
    // and a UTF-8 byte above 127 can be negative as a plain char. The keyword "na-letter" becomes
    // "NA_LETTER".
    for (char& c : s)
        c = std::isalnum(static_cast<unsigned char>(c)) != 0
                ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
                : '_';
    return s;
}

TEST(ValueVocabularyTest, EachTableAddsTheRowsItsPartGives)
{
    // The first sixteen tables give 92 + 15 * 91 = 1457 rows and the last eight give 1481, which
    // makes the 2938 entries expected below.
    std::vector<std::size_t> vnExpected(16, 91);
    vnExpected.front() = 92;
    for (const std::size_t n : {91, 21, 160, 296, 681, 122, 98, 12})
        vnExpected.push_back(n);
    EXPECT_EQ(Vocabulary().GetRowsPerTable(), vnExpected);
    EXPECT_EQ(Vocabulary().GetNumberOfEntries(), 2938u);
}

TEST(ValueVocabularyTest, NumbersAndFeatureKeywordPairsAreUniqueAndEveryFeatureExists)
{
    // Both sets only detect repeats: an insertion that reports false means the number or the pair
    // was seen before.
    std::set<std::int32_t> oNumbers;
    std::set<std::pair<std::int32_t, std::u16string>> oKeys;
    for (const ValueDictionaryEntry* poEntry : Vocabulary().GetEntriesInOrder())
    {
        SCOPED_TRACE(Text(poEntry->GetKeyword()));
        EXPECT_TRUE(oNumbers.insert(poEntry->GetValueEnum()).second);
        // The range spans 6165 numbers for 2938 entries, so gaps are normal and only the two ends
        // are checked.
        EXPECT_GE(poEntry->GetValueEnum(), 5001);
        EXPECT_LE(poEntry->GetValueEnum(), 11165);
        EXPECT_EQ(poEntry->GetSyntax(), AVTE_OPTION);
        EXPECT_EQ(poEntry->GetDisplayString().GetView(), poEntry->GetKeyword().GetView());
        // An entry without features would pass the loop below with nothing checked, so the test
        // stops here instead.
        ASSERT_FALSE(poEntry->GetAssociatedFeatures().IsEmpty());
        for (const FeatureId& oFeature : poEntry->GetAssociatedFeatures().GetFeatures())
        {
            EXPECT_TRUE(
                oKeys.emplace(oFeature.GetFeatureEnum(), poEntry->GetKeyword().GetView()).second);
            // The wildcard feature is exempt from the check against the feature vocabulary.
            if (oFeature.GetFeatureEnum() != FEAT_ANY)
            {
                EXPECT_NE(FeatureVocabulary::Get().FindEntry(oFeature.GetFeatureEnum()), nullptr)
                    << oFeature.GetFeatureEnum();
            }
            // Pointers are compared, so the look-up has to lead to the very entry being walked and
            // not merely to an equal one.
            EXPECT_EQ(
                Vocabulary().FindEntry(oFeature.GetFeatureEnum(), poEntry->GetKeyword().GetView()),
                poEntry);
        }
        EXPECT_EQ(Vocabulary().FindEntry(poEntry->GetValueEnum()), poEntry);
    }
}

// A value is named VAL_ and its keyword; where other values share that, after
// its first feature as well; where that is shared too, its number follows.
TEST(ValueVocabularyTest, EveryValueIsNamedForItsKeywordAndWhereSharedItsFeature)
{
    struct NameRow
    {
        tagValueEnum eValue;
        const char* pszName;
        const char16_t* pszKeyword;
    };
    // Each line of the included list expands to one row. The macro turns the enumerator into text
    // with #name, and the empty u"" literal before the keyword makes the joined literal UTF-16.
    static constexpr NameRow s_aRows[] = {
#define QD_VALUE_NAME(name, number, keyword) {DataModelIds::name, #name, u"" keyword},
#include "datamodel/vocabulary/valueids.inc"
#undef QD_VALUE_NAME
    };
    // Equal counts, together with the check for repeated numbers and the successful look-up of
    // each row, prove that every entry has exactly one name.
    ASSERT_EQ(std::size(s_aRows), Vocabulary().GetNumberOfEntries());
    // The plain and the feature-qualified names, as often as the table holds each.
    auto Qualified = [](const ValueDictionaryEntry& o)
    {
        // Only the first feature can qualify a name, so the order of an entry's features matters
        // here. A feature that the feature vocabulary does not hold adds no prefix.
        const FeatureId oFirst = o.GetAssociatedFeatures().GetFeatures().front();
        const FeatureDictionaryEntry* poFeature =
            FeatureVocabulary::Get().FindEntry(oFirst.GetFeatureEnum());
        return (poFeature != nullptr ? NamePart(poFeature->GetUniqueName()) + "_" : "") +
               NamePart(o.GetKeyword());
    };
    // Both counts have to be complete before any name is checked, because the form of one name
    // depends on all the other entries.
    std::map<std::string, int> oPlain;
    std::map<std::string, int> oQualified;
    for (const ValueDictionaryEntry* poEntry : Vocabulary().GetEntriesInOrder())
    {
        ++oPlain[NamePart(poEntry->GetKeyword())];
        ++oQualified[Qualified(*poEntry)];
    }
    std::set<std::int32_t> oNamed;
    for (const NameRow& oRow : s_aRows)
    {
        SCOPED_TRACE(oRow.pszName);
        EXPECT_TRUE(oNamed.insert(oRow.eValue).second);
        const ValueDictionaryEntry* poEntry = Vocabulary().FindEntry(oRow.eValue);
        ASSERT_NE(poEntry, nullptr);
        EXPECT_EQ(poEntry->GetKeyword().GetView(), std::u16string_view(oRow.pszKeyword));
        const std::string sPlain = NamePart(poEntry->GetKeyword());
        const std::string sQualified = Qualified(*poEntry);
        // The shortest unique form wins. For 6817 both the plain and the qualified form are shared
        // with another entry, so the number is added and the name ends in STATIONERY_S1_6817.
        const std::string sExpected = oPlain[sPlain] == 1 ? sPlain
                                      : oQualified[sQualified] == 1
                                          ? sQualified
                                          : sQualified + "_" + std::to_string(oRow.eValue);
        EXPECT_EQ(oRow.pszName, "VAL_" + sExpected);
    }
    EXPECT_EQ(VAL_UNSPECIFIED, 5001);
    EXPECT_EQ(VAL_MEDIA_TYPE_STATIONERY_S1_6817, 6817);  // "stationery-s1" beside "stationery_s1"
}

TEST(ValueVocabularyTest, OnlyTheFirstRowBelongsToTheWildcardFeature)
{
    const ValueDictionaryEntry* poUnspecified = Vocabulary().FindEntry(VAL_UNSPECIFIED);
    ASSERT_NE(poUnspecified, nullptr);
    EXPECT_EQ(poUnspecified->GetKeyword().GetView(), u"unspecified");
    EXPECT_EQ(Vocabulary().GetEntriesInOrder().front(), poUnspecified);
    const std::vector<const ValueDictionaryEntry*>* pvpoAny =
        Vocabulary().FindValuesOfFeature(FEAT_ANY);
    ASSERT_NE(pvpoAny, nullptr);
    EXPECT_EQ(pvpoAny->size(), 1u);
    // A look-up by keyword does not fall back to the wildcard feature: the value exists, yet
    // feature 151 does not find it.
    EXPECT_EQ(Vocabulary().FindEntry(F(151), u"unspecified"), nullptr);
}

TEST(ValueVocabularyTest, AKeywordNamesOneValuePerFeature)
{
    // The rows cover one keyword with different values ("normal" is 7070 for feature 151 and 9712
    // for 758), one value shared by features ("sef-paper-only" is 6520 for 947 and 732), and exact
    // case ("Normal" is not found for 758). Zero can mark a missing value because numbers start at
    // 5001.
    static const struct
    {
        std::int32_t iFeature;
        const char16_t* pszKeyword;
        std::int32_t iValue;  ///< 0: not a value of the feature
    } s_aCases[] = {
        {151, u"normal", 7070},
        {758, u"normal", 9712},
        {1080, u"normal", 11091},
        {1083, u"green", 11152},
        {1083, u"cyan", 11093},
        {236, u"application/pdf", 8635},
        {236, u"application/octet-stream", 8634},
        {144, u"3", 6250},
        {144, u"1011", 6273},
        {144, u"46", 6297},
        {186, u"print-back", 5952},
        {732, u"na-letter", 6430},
        {162, u"na-letter", 9189},
        {947, u"sef-paper-only", 6520},
        {732, u"sef-paper-only", 6520},
        {947, u"iso-a4", 6436},
        {732, u"custom", 6517},
        {732, u"VelkorCustom", 6730},
        {732, u"pb-trim-custom", 10322},
        {732, u"velkorcustom", 0},
        {758, u"Normal", 0},
        {5, u"normal", 0},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(Text(CVString(oCase.pszKeyword)) + " of " + std::to_string(oCase.iFeature));
        const ValueDictionaryEntry* poEntry =
            Vocabulary().FindEntry(F(oCase.iFeature), oCase.pszKeyword);
        if (oCase.iValue == 0)
        {
            EXPECT_EQ(poEntry, nullptr);
            continue;
        }
        ASSERT_NE(poEntry, nullptr);
        EXPECT_EQ(poEntry->GetValueEnum(), oCase.iValue);
    }
}

TEST(ValueVocabularyTest, NumbersWithoutARow)
{
    // The first five numbers are gaps inside the range and the last two lie just outside it. For
    // 5000 the unsigned subtraction of 5001 wraps to a huge index, which fails the size test in
    // FindEntry.
    for (const std::int32_t iValue : {6465, 6498, 6530, 6600, 6729, 11166, 5000})
    {
        SCOPED_TRACE(iValue);
        EXPECT_EQ(Vocabulary().FindEntry(static_cast<tagValueEnum>(iValue)), nullptr);
    }
}

TEST(ValueVocabularyTest, TheMediaSizeGroupHasSevenFeaturesOnEveryRow)
{
    const ValueDictionaryEntry* poLetter = Vocabulary().FindEntry(static_cast<tagValueEnum>(6430));
    ASSERT_NE(poLetter, nullptr);
    // The order is part of the expectation, since vectors compare element by element: 374 comes
    // after 980.
    const std::vector<std::int32_t> viExpected = {168, 732, 747, 947, 980, 374, 999};
    std::vector<std::int32_t> viActual;
    for (const FeatureId& o : poLetter->GetAssociatedFeatures().GetFeatures())
        viActual.push_back(o.GetFeatureEnum());
    EXPECT_EQ(viActual, viExpected);
    EXPECT_EQ(Vocabulary().FindValuesOfFeature(F(999))->size(), 105u);
}

TEST(ValueVocabularyTest, ARepeatedNumberStopsTheTable)
{
    Dictionary<ValueDictionaryEntry> oDictionary;
    // Only the number index is attached, so a repeated number is the one thing that can raise
    // here.
    oDictionary.AddIndex(std::make_unique<ValueEnumIndex>());
    ValDictionary oFiller(&oDictionary);
    ValueDictionary::AddGeneratedEntries17(oFiller);
    ASSERT_EQ(oDictionary.GetNumberOfEntries(), 91u);
    // The first row of the second run already repeats a number, so the run stops before adding
    // anything and the count stays at 91.
    EXPECT_THROW(ValueDictionary::AddGeneratedEntries17(oFiller),
                 ExceptionDuplicateDictionaryIndexEntry);
    EXPECT_EQ(oDictionary.GetNumberOfEntries(), 91u);
}

TEST(ValueVocabularyTest, TheKeyTextPadsTheFeatureToFiveDigits)
{
    // Five digits are a minimum width: 12 is padded to 00012, while 123456 keeps its six digits.
    EXPECT_EQ(ValueNameIndex::GetKeyText(F(12), CVString(u"a4")).GetView(), u"00012a4");
    EXPECT_EQ(ValueNameIndex::GetKeyText(F(123456), CVString(u"a4")).GetView(), u"123456a4");
    EXPECT_EQ(ValueNameIndex::GetKeyText(F(188), CVString(u"x")).GetView(), u"00188x");
}

}  // namespace
