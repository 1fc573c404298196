/*
 * Checks value lookup, dump texts, run-time creation, the dictionary's indexes and the sharing of
 * values between features. The tests use compiled-in values with known numbers next to features
 * created on the spot. Created features and values go into dictionary state that outlasts a single
 * test, so each created feature has its own name and run-time numbers are compared with a lower
 * bound or with each other, not with fixed figures. Lookups afterwards confirm both what was added
 * and what a refused call left out.
 */
#include "datamodel/attributes/valueid.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/valuedictionary.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace DataModelIds;

// The cast does not check that the number belongs to a known feature; it only supplies the enum
// type that FeatureId takes.
tagFeatureEnum F(std::int32_t i)
{
    return static_cast<tagFeatureEnum>(i);
}
tagValueEnum V(std::int32_t i)
{
    return static_cast<tagValueEnum>(i);
}

// Only the name, syntax and group of features with the same values vary between tests; the other
// properties are fixed here. The default empty list creates a feature that names no group to join.
FeatureId CreateFeature(const CVString& sName, AttributeValueEnum eSyntax,
                        const FeatureIdList& oSameValues = FeatureIdList())
{
    return FeatureId::CreateNewFeature(
        sName, eSyntax, DM_MODE_DOCUMENT, E_CAPSOURCE_OTHER, E_NOT_CPSS_DEFINED, E_REQUIRED_MAYBE,
        E_IMMUTABLE_NEVER, E_NOT_STATUS, E_VPIF_NO_PARTICIPATION, E_NOT_CODE_DRIVEN,
        E_DEVMODE_NO_PARTICIPATION, E_SAVED_SETTINGS_NO_PARTICIPATION,
        E_DEFAULT_SETTINGS_NO_PARTICIPATION, E_DRIVER_DEFAULTS_NO_PARTICIPATION,
        E_STOCK_LIST_NO_PARTICIPATION, E_CAPABILITIES_FULLY_VALIDATED, E_NOT_STATE_ONLY,
        E_NOT_A_PARENT, E_DOES_NOT_HAVE_XXX_DEFAULT, oSameValues, CpssSyntax::ECPSS_UNDEFINED,
        FEAT_ANY, nullptr);
}

TEST(ValueIdTest, AKeywordUnderAFeatureFindsItsValue)
{
    // The same keyword is looked up under two features and must give two numbers, which shows that
    // the feature is part of the key.
    EXPECT_EQ(
        ValueId(FeatureId(F(FEAT_ADJUST_BW_DARKNESS_MODE)), CVString(u"normal")).GetValueEnum(),
        7070);
    EXPECT_EQ(
        ValueId(FeatureId(F(FEAT_BOOKLET_SQUARE_FOLD_TYPE)), CVString(u"normal")).GetValueEnum(),
        9712);
    EXPECT_THROW(ValueId(FeatureId(F(FEAT_ADJUST_BW_DARKNESS_MODE)), CVString(u"no-such-value")),
                 ExceptionUnknownKeyRequest);
    const ValueId oNormal(V(VAL_ADJUST_BW_DARKNESS_MODE_NORMAL));
    EXPECT_EQ(oNormal.GetValueName().GetView(), u"normal");
    EXPECT_EQ(oNormal.GetSyntax(), AVTE_OPTION);
    EXPECT_TRUE(oNormal.IsAssociatedWithThisFeature(FeatureId(F(FEAT_ADJUST_BW_DARKNESS_MODE))));
    EXPECT_FALSE(oNormal.IsAssociatedWithThisFeature(FeatureId(F(FEAT_BOOKLET_SQUARE_FOLD_TYPE))));
    // A default-constructed id is the wildcard 5001, whose entry is filed under FEAT_ANY.
    EXPECT_TRUE(ValueId().IsAssociatedWithAnyFeature());
    EXPECT_TRUE(ValueId().GetAsCpssString().IsEmpty());
    EXPECT_EQ(oNormal.GetAsCpssString().GetView(), u"normal");
    EXPECT_TRUE(ValueId::DoesValueIdExist(FeatureId(F(FEAT_ANY)), CVString(u"unspecified")));
    // The keyword exists under FEAT_ANY, yet asking under a specific feature finds nothing: a
    // keyword lookup does not fall back to the wildcard feature.
    EXPECT_FALSE(ValueId::DoesValueIdExist(FeatureId(F(FEAT_ADJUST_BW_DARKNESS_MODE)),
                                           CVString(u"unspecified")));
}

TEST(ValueIdTest, DumpTexts)
{
    // 7070 lies below 11166, so the short form omits the name and the verbose form adds it once in
    // quotes.
    EXPECT_EQ(ValueId(V(VAL_ADJUST_BW_DARKNESS_MODE_NORMAL)).GetDumpDisplayString(false).GetView(),
              u"7070 (0x1b9e)");
    EXPECT_EQ(ValueId(V(VAL_ADJUST_BW_DARKNESS_MODE_NORMAL)).GetDumpDisplayString(true).GetView(),
              u"'normal' 7070 (0x1b9e)");
    // The wildcard is printed by number here, 5001 being 0x1389, whereas its keyword text would be
    // empty.
    EXPECT_EQ(ValueId::GetVectorOfValuesDumpDisplayString(
                  {ValueId(V(VAL_UNSPECIFIED)), ValueId(V(VAL_PAGRINR3_ADJUSTABLE))})
                  .GetView(),
              u"5001 (0x1389), 7071 (0x1b9f)");
    EXPECT_EQ(
        ValueId::GetCpssDisplayStringForValueList(
            {ValueId(V(VAL_ADJUST_BW_DARKNESS_MODE_NORMAL)), ValueId(V(VAL_PAGRINR3_ADJUSTABLE))})
            .GetView(),
        u"normal, pagrinr3-adjustable");
}

TEST(ValueIdTest, AFreeKeywordBecomesAValueOfAnOptionOrStringFeatureOnly)
{
    // The three syntaxes cover both outcomes for an unknown keyword: option and string features
    // accept it as a new value, an integer feature refuses it.
    const FeatureId oOption = CreateFeature(CVString(u"test-free-option"), AVTE_OPTION);
    const FeatureId oText = CreateFeature(CVString(u"test-free-text"), AVTE_STRING);
    const FeatureId oNumber = CreateFeature(CVString(u"test-free-number"), AVTE_INTEGER);

    const ValueId oMade = ValueId::GetValueIdForStringValue(oOption, CVString(u"letter-size"));
    EXPECT_TRUE(oMade.IsDynamicallyGeneratedAttributeId());
    EXPECT_EQ(oMade.GetValueName().GetView(), u"letter-size");
    // No display text was given, so the entry keeps the keyword that its constructor copied.
    EXPECT_EQ(oMade.GetDisplayString().GetView(), u"letter-size");
    // Asked again, the same value.
    EXPECT_EQ(ValueId::GetValueIdForStringValue(oOption, CVString(u"letter-size")), oMade);
    EXPECT_TRUE(ValueId::GetValueIdForStringValue(oText, CVString(u"free text"))
                    .IsDynamicallyGeneratedAttributeId());
    // The keyword "12" looks like a number, but no value is filed under it and none may be
    // created, so the closing lookup raises.
    EXPECT_THROW(ValueId::GetValueIdForStringValue(oNumber, CVString(u"12")),
                 ExceptionUnknownKeyRequest);

    // A display string given later replaces the entry's.
    ValueId::GetValueIdForStringValue(oOption, CVString(u"letter-size"), CVString(u"Letter"));
    // oMade was built before the change and still shows the new text, because it stores only the
    // number and reads the entry again.
    EXPECT_EQ(oMade.GetDisplayString().GetView(), u"Letter");
    // The replacement alters just the display string; the keyword has to survive because lookups
    // depend on it.
    EXPECT_EQ(oMade.GetValueName().GetView(), u"letter-size");
}

TEST(ValueIdTest, RunTimeNumbersAreNewAndExplicitOnesAreChecked)
{
    const FeatureId oFeature = CreateFeature(CVString(u"test-numbers"), AVTE_OPTION);
    const ValueId oFirst = ValueId::CreateNewValue(oFeature, CVString(u"one"), VAL_UNSPECIFIED);
    const ValueId oSecond = ValueId::CreateNewValue(oFeature, CVString(u"two"), VAL_UNSPECIFIED);
    // A lower bound is used because the counter belongs to the process and earlier tests may
    // already have taken numbers from it.
    EXPECT_GE(oFirst.GetValueEnum(), VAL_FIRST_DYNAMIC);
    EXPECT_NE(oFirst, oSecond);
    // This call asks for a fresh number, so only the keyword check can refuse it.
    EXPECT_THROW(ValueId::CreateNewValue(oFeature, CVString(u"one"), VAL_UNSPECIFIED),
                 ExceptionDuplicateDictionaryIndexEntry);
    // Here the keyword is new and the number 7070 is taken by a compiled-in value, so it is the
    // second check that refuses.
    EXPECT_THROW(ValueId::CreateNewValue(oFeature, CVString(u"three"),
                                         V(VAL_ADJUST_BW_DARKNESS_MODE_NORMAL)),
                 ExceptionDuplicateDictionaryIndexEntry);
    // The number check comes before the entry is added, so the refused call leaves no trace of
    // "three".
    EXPECT_FALSE(ValueId::DoesValueIdExist(oFeature, CVString(u"three")));
    // The values of the feature list the new ones.
    EXPECT_EQ(
        ValueId::GetValueDictionaryInstance().GetValuesOfFeature(oFeature.GetFeatureEnum()).size(),
        2u);
    // A feature without values has none to list.
    const FeatureId oEmpty = CreateFeature(CVString(u"test-no-values"), AVTE_OPTION);
    // GetValuesOfFeature raises for a feature without values, so code that must accept such a
    // feature needs the Find form, as the sharing code uses.
    EXPECT_THROW(ValueId::GetValueDictionaryInstance().GetValuesOfFeature(oEmpty.GetFeatureEnum()),
                 ExceptionUnknownKeyRequest);
    const std::string sDump = ValueId(oFirst).GetDumpDisplayString(true).ToUtf8();
    // The expected text is built from the actual number, since that depends on what ran before. If
    // it were 11166, the text would be "'one' one 11166 (0x2b9e)".
    EXPECT_EQ(
        sDump, "'one' one " + std::to_string(oFirst.GetValueEnum()) + " (0x" +
                   [&]
                   {
                       char sz[16];
                       // A 32-bit number needs at most eight hexadecimal digits and a terminator,
                       // so sixteen characters are enough.
                       snprintf(sz, sizeof sz, "%x", oFirst.GetValueEnum());
                       return std::string(sz);
                   }() +
                   ")");
}

TEST(ValueIdTest, TheThreadsIndexesFileANewValueUnderEachKey)
{
    const FeatureId oFeature = CreateFeature(CVString(u"test-indexes"), AVTE_OPTION);
    const ValueId oValue = ValueId::CreateNewValue(oFeature, CVString(u"indexed"), VAL_UNSPECIFIED);
    ValueDictionary& oDictionary = ValueId::GetValueDictionaryInstance();
    // The entry found by number is the reference for the other two indexes. Comparing pointers
    // proves that they file the same object, not equal copies.
    const ValueDictionaryEntry* poEntry =
        oDictionary.GetValueEnumIndex().FindEntry(oValue.GetValueEnum());
    ASSERT_NE(poEntry, nullptr);
    // The name index takes the feature and keyword together, the same pair that CreateNewValue
    // checks for duplicates.
    EXPECT_EQ(oDictionary.GetValueNameIndex().FindEntry(
                  ValueKey{oFeature.GetFeatureEnum(), CVString(u"indexed")}),
              poEntry);
    const auto* pvpoOfFeature =
        oDictionary.GetValueFeatureEnumIndex().FindEntries(oFeature.GetFeatureEnum());
    // These two checks are fatal because the lines after them dereference the pointer and read
    // element 0.
    ASSERT_NE(pvpoOfFeature, nullptr);
    ASSERT_EQ(pvpoOfFeature->size(), 1u);
    EXPECT_EQ((*pvpoOfFeature)[0], poEntry);
    // The name index's key text: the feature in five digits, then the keyword.
    EXPECT_EQ(ValueNameIndex::GetKeyText(F(FEAT_PAGES), CVString(u"a4")).GetView(), u"00188a4");
    // A compiled-in value is not the thread's own.
    EXPECT_EQ(oDictionary.GetValueEnumIndex().FindEntry(V(VAL_ADJUST_BW_DARKNESS_MODE_NORMAL)),
              nullptr);
}

TEST(ValueIdTest, SharingValuesGivesEachFeatureTheOthers)
{
    const FeatureId oFirst = CreateFeature(CVString(u"test-share-a"), AVTE_OPTION);
    const FeatureId oSecond = CreateFeature(CVString(u"test-share-b"), AVTE_OPTION);
    const ValueId oA = ValueId::CreateNewValue(oFirst, CVString(u"a-value"), VAL_UNSPECIFIED);
    const ValueId oB = ValueId::CreateNewValue(oSecond, CVString(u"b-value"), VAL_UNSPECIFIED);
    ValueId::ShareValuesBetweenTheseFeatures(oFirst, oSecond);
    // Each keyword is looked up under the feature that did not have it before, and must lead to
    // the original number rather than to a new value.
    EXPECT_EQ(ValueId(oSecond, CVString(u"a-value")), oA);
    EXPECT_EQ(ValueId(oFirst, CVString(u"b-value")), oB);
    EXPECT_TRUE(oA.IsAssociatedWithThisFeature(oSecond));
    // The count is taken after the first sharing and compared after the second, so duplicate
    // filing would show up as a larger number.
    const std::size_t nValues =
        ValueId::GetValueDictionaryInstance().GetValuesOfFeature(oFirst.GetFeatureEnum()).size();
    // A second time changes nothing.
    ValueId::ShareValuesBetweenTheseFeatures(oFirst, oSecond);
    EXPECT_EQ(
        ValueId::GetValueDictionaryInstance().GetValuesOfFeature(oFirst.GetFeatureEnum()).size(),
        nValues);
    // The entry lists its own feature and the one it was shared with; a repeated association must
    // not add a third item.
    EXPECT_EQ(oA.GetAssociatedFeatures().GetNumberOfFeatures(), 2u);
}

TEST(ValueIdTest, ANewMemberOfAGroupOfCompiledInFeaturesGetsTheirValues)
{
    // "vdrv-ms-orientation" (3) shares its values with 2256.
    const FeatureId oNew = CreateFeature(CVString(u"test-orientation"), AVTE_OPTION,
                                         FeatureIdList(F(FEAT_VDRV_MS_ORIENTATION)));
    // The list comes from the compiled-in feature and the lookup goes through the new one, so
    // equal numbers show that existing values were reused, not recreated.
    for (const ValueDictionaryEntry* poEntry :
         ValueId::GetValueDictionaryInstance().GetValuesOfFeature(F(FEAT_VDRV_MS_ORIENTATION)))
    {
        // Adds the keyword to any failure message, since the assertion is the same on each pass of
        // the loop.
        SCOPED_TRACE(poEntry->GetKeyword().ToUtf8());
        EXPECT_EQ(ValueId(oNew, poEntry->GetKeyword()).GetValueEnum(), poEntry->GetValueEnum());
    }
    // A compiled-in value made a member here keeps its number and its old keys.
    const ValueDictionaryEntry* poPortrait = ValueId::GetValueDictionaryInstance()
                                                 .GetValuesOfFeature(F(FEAT_VDRV_MS_ORIENTATION))
                                                 .front();
    // Looking up through the original feature checks that joining the new feature did not remove
    // the value's earlier name key.
    EXPECT_EQ(
        ValueId(FeatureId(F(FEAT_VDRV_MS_ORIENTATION)), poPortrait->GetKeyword()).GetValueEnum(),
        poPortrait->GetValueEnum());
    // A run-time value of the group goes to every member.
    const ValueId oMade =
        ValueId::CreateNewValue(oNew, CVString(u"test-upside-down"), VAL_UNSPECIFIED);
    // The new feature was created naming only FEAT_VDRV_MS_ORIENTATION, yet the watermark feature
    // must receive the value too. CreateNewValue takes the whole group from
    // GetFeaturesWithSameValues, so membership reaches beyond the feature named at creation.
    EXPECT_TRUE(oMade.IsAssociatedWithThisFeature(FeatureId(F(FEAT_VDRV_MS_ORIENTATION))));
    EXPECT_TRUE(
        oMade.IsAssociatedWithThisFeature(FeatureId(F(FEAT_VDRV_PRIV_UI_WATERMARK_ORIENTATION))));
}

}  // namespace
