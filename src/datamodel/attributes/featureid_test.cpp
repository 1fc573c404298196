/*
 * Exercises feature identifiers against the calling thread's dictionary: look-up by keyword and by
 * number, printable texts, pairing of parents with their "-context" features, and creation at run
 * time. The last test covers the plain list that carries same-value groups. Features are made
 * through one helper that fixes the policies the tests do not vary. Whatever a test creates stays
 * in the thread's dictionary for the tests that follow on that thread, so every made-up keyword
 * has to be one that no other test creates.
 */
#include "datamodel/attributes/featureid.h"

#include "datamodel/attributes/capabilitydictionary.h"
#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/featuredictionary.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/valueid.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace DataModelIds;

// Casts without looking at the dictionary, so a number that has no feature, such as 7, can be
// turned into an identifier as well.
tagFeatureEnum F(std::int32_t i)
{
    return static_cast<tagFeatureEnum>(i);
}

// The defaults give a plain feature: FEAT_ANY asks for a fresh run-time number, ECPSS_UNDEFINED
// lets the syntax follow from `eSyntax`, and the empty list joins no value group. A keyword or
// explicit number that is already taken makes the call throw, so a test cannot reuse a name from
// another one.
FeatureId CreateFeature(const CVString& sName, AttributeValueEnum eSyntax,
                        ParentTypeEnum eParent = E_NOT_A_PARENT,
                        const FeatureIdList& oSameValues = FeatureIdList(),
                        tagFeatureEnum eFeature = FEAT_ANY,
                        CpssDefinedFlagEnum eFlag = E_NOT_CPSS_DEFINED,
                        CpssSyntax::CpssSyntaxEnum eCpss = CpssSyntax::ECPSS_UNDEFINED)
{
    // The final null pointer passes no display string. E_DOES_NOT_HAVE_XXX_DEFAULT means the
    // features made here have no defaults name, unlike "media-col".
    return FeatureId::CreateNewFeature(
        sName, eSyntax, DM_MODE_DOCUMENT, E_CAPSOURCE_OTHER, eFlag, E_REQUIRED_MAYBE,
        E_IMMUTABLE_NEVER, E_NOT_STATUS, E_VPIF_NO_PARTICIPATION, E_NOT_CODE_DRIVEN,
        E_DEVMODE_NO_PARTICIPATION, E_SAVED_SETTINGS_NO_PARTICIPATION,
        E_DEFAULT_SETTINGS_NO_PARTICIPATION, E_DRIVER_DEFAULTS_NO_PARTICIPATION,
        E_STOCK_LIST_NO_PARTICIPATION, E_CAPABILITIES_FULLY_VALIDATED, E_NOT_STATE_ONLY, eParent,
        E_DOES_NOT_HAVE_XXX_DEFAULT, oSameValues, eCpss, eFeature, nullptr);
}

TEST(FeatureIdTest, AKeywordFindsItsFeature)
{
    const FeatureId oMediaCol(CVString(u"media-col"));
    EXPECT_EQ(oMediaCol.GetFeatureEnum(), FEAT_MEDIA_COL);
    // The defaults name is an alias: it leads to the same number as the plain keyword, not to a
    // feature of its own.
    EXPECT_EQ(FeatureId(CVString(u"media-col-default")).GetFeatureEnum(), FEAT_MEDIA_COL);
    EXPECT_EQ(oMediaCol.GetUniqueNameForDefaults().GetView(), u"media-col-default");
    EXPECT_THROW(FeatureId(CVString(u"no-such-feature")), ExceptionUnknownKeyRequest);
    // Keywords are matched with their case, so one capital letter is enough to miss.
    EXPECT_THROW(FeatureId(CVString(u"Media-col")), ExceptionUnknownKeyRequest);
    // Constructing from a number does no look-up, so the exception comes from the getter, which is
    // the first call to need the entry.
    EXPECT_THROW(static_cast<void>(FeatureId(F(7)).GetSyntax()), ExceptionUnknownKeyRequest);
}

TEST(FeatureIdTest, NamesGivenAsViewsFindWhatTheirTextsFind)
{
    // Asked first of the compiled-in vocabulary, then, once the thread has
    // a feature of its own, of the thread's dictionary.
    static const char16_t* const s_apszNames[] = {
        u"media-col",       u"media-col-default",  u"sides",
        u"Sides",           u"no-such-feature",    u"",
        u"sides-supported", u"media-col-database", u"view-made-feature"};
    // Captures nothing: the name table is static, which lets the lambda use it directly. The same
    // names are asked at both stages, so a name that misses at first and is found later is covered
    // too.
    const auto Check = [](const char* pszStage)
    {
        for (const char16_t* pszName : s_apszNames)
        {
            SCOPED_TRACE(std::string(pszStage) + " " + CVString(pszName).ToUtf8());
            // Compares entry pointers, not contents: both overloads must reach the very same
            // entry. For an unknown name both must give null, so misses have to agree as well.
            EXPECT_EQ(FeatureDictionary::FindCallingThreadEntryByName(pszName),
                      FeatureDictionary::FindCallingThreadEntry(CVString(pszName)));
            EXPECT_EQ(CapabilityDictionary::FindCallingThreadEntryByName(pszName),
                      CapabilityDictionary::FindCallingThreadEntry(CVString(pszName)));
        }
    };
    // This stage sees the compiled-in vocabulary only while the thread has no feature of its own.
    // The test before this one creates none, and a creating test placed ahead of it would change
    // what is checked here.
    Check("compiled");
    // Two look-ups that both return null would pass the comparison above, so a known feature and a
    // known capability are also checked to be really found.
    EXPECT_EQ(FeatureDictionary::FindCallingThreadEntryByName(u"sides")->GetFeatureEnum(),
              FEAT_SIDES);
    EXPECT_NE(CapabilityDictionary::FindCallingThreadEntryByName(u"sides-supported"), nullptr);
    const FeatureId oMade = CreateFeature(u"view-made-feature", AVTE_INTEGER);
    // Fatal on failure because the next statement dereferences the result.
    ASSERT_NE(FeatureDictionary::FindCallingThreadEntryByName(u"view-made-feature"), nullptr);
    EXPECT_EQ(
        FeatureDictionary::FindCallingThreadEntryByName(u"view-made-feature")->GetFeatureEnum(),
        oMade.GetFeatureEnum());
    Check("own entries");
}

TEST(FeatureIdTest, DynamicNumbersStartAt1096)
{
    // The answer comes from comparing the number with FEAT_FIRST_DYNAMIC, that number included, so
    // no dictionary entry is needed for either side of the boundary.
    EXPECT_FALSE(FeatureId(F(FEAT_VDRV_TAB_IMAGE_SHIFT_UNITS)).IsDynamicallyGeneratedAttributeId());
    EXPECT_TRUE(FeatureId(F(FEAT_FIRST_DYNAMIC)).IsDynamicallyGeneratedAttributeId());
    EXPECT_TRUE(FeatureId().IsWildcard());
    // A capability takes the answer from the number of the feature it is built on.
    EXPECT_TRUE(CapabilityId(F(FEAT_FIRST_DYNAMIC), CAPTYPE_SUPPORTED_VALUES)
                    .IsDynamicallyGeneratedAttributeId());
}

TEST(FeatureIdTest, DumpTexts)
{
    EXPECT_EQ(FeatureId(F(FEAT_ANY)).GetDumpDisplayString(true).GetView(), u"Feat='any' 1 (0x1)");
    EXPECT_EQ(FeatureId(F(FEAT_VDRV_JOB)).GetDumpDisplayString(true).GetView(),
              u"Feat='job-level' 2 (0x2)");
    // The number appears in decimal and then in lower-case hexadecimal: 210 is 13 * 16 + 2, hence
    // 0xd2.
    EXPECT_EQ(FeatureId(F(FEAT_MEDIA_COL)).GetDumpDisplayString(true).GetView(),
              u"Feat='media-col' 210 (0xd2)");
    EXPECT_EQ(FeatureId(F(FEAT_MEDIA_COL)).GetDumpDisplayString(false).GetView(),
              u"Feat=210 (0xd2)");
    // The list uses the short form for each member, so the wildcard shows as 1 and not as 'any',
    // with a comma and a space between members.
    EXPECT_EQ(FeatureId::GetVectorOfFeaturesDumpDisplayString(
                  {FeatureId(F(FEAT_ANY)), FeatureId(F(FEAT_VDRV_MS_PS_SEND_ERROR_HANDLER))})
                  .GetView(),
              u"Feat=1 (0x1), Feat=26 (0x1a)");
    EXPECT_TRUE(FeatureId::GetFeatureEnumDumpString(F(FEAT_MEDIA_COL), true).IsEmpty());
}

TEST(FeatureIdTest, PolicyNames)
{
    EXPECT_EQ(FeatureId::GetDebugDisplayStringForMode(DM_MODE_DOC_AND_DEVICE).GetView(),
              u"DM_MODE_DOC_AND_DEVICE");
    // The cast makes a value outside the named modes, which must still yield a text.
    EXPECT_EQ(FeatureId::GetDebugDisplayStringForMode(static_cast<DataModelModeEnum>(4)).GetView(),
              u"UNKNOWN!");
    EXPECT_EQ(FeatureId::GetDebugDisplayStringForValidateCapabilities(
                  E_CAPABILITIES_FULLY_VALIDATED_IF_IN_EFFECTIVE_COL)
                  .GetView(),
              u"E_CAPABILITIES_FULLY_VALIDATED_IF_IN_EFFECTIVE_COL");
    EXPECT_EQ(FeatureId::GetDebugDisplayStringForParentType(E_CPSS_XXX_CONTEXT_PARENT).GetView(),
              u"E_CPSS_XXX_CONTEXT_PARENT");
    EXPECT_EQ(FeatureId::GetDebugDisplayStringForDefaultName(static_cast<XxxDefaultFlagEnum>(223))
                  .GetView(),
              u"UNKNOWN!");
}

TEST(FeatureIdTest, ContextFeaturesPairByName)
{
    // Each of the 79 compiled-in context features and its parent find each other.
    const FeatureId oContext(CVString(u"context-based-restrictions-context"));
    EXPECT_TRUE(oContext.IsCpssContextFeature());
    const std::unique_ptr<FeatureId> poParent =
        oContext.TryToGetParentFeatureCorrespondingToThisContextFeature();
    ASSERT_NE(poParent, nullptr);
    EXPECT_EQ(poParent->GetFeatureEnum(), 609);
    // The parent found here is a list of values, and its leaf name is "value" although its unique
    // name is "context-based-restrictions".
    EXPECT_EQ(poParent->GetUniqueSyntax(), AVTE_LISTOFVALUES);
    EXPECT_EQ(poParent->GetFeatureLeafName().GetView(), u"value");
    // Going back from the parent must end at the feature the test started from, which shows that
    // the two look-ups are inverse to each other.
    const std::unique_ptr<FeatureId> poBack = poParent->TryToGetCorrespondingContextFeature();
    ASSERT_NE(poBack, nullptr);
    EXPECT_EQ(poBack->GetFeatureEnum(), oContext.GetFeatureEnum());

    // "vdrv-job" has no context feature; "print-with-context" is no context feature.
    EXPECT_EQ(FeatureId(F(FEAT_VDRV_JOB)).TryToGetCorrespondingContextFeature(), nullptr);
    const FeatureId oPrintWith(CVString(u"print-with-context"));
    // Ending in "-context" does not make a feature part of a pair; both look-ups below therefore
    // return empty.
    EXPECT_FALSE(oPrintWith.IsParentFeature());
    EXPECT_EQ(oPrintWith.TryToGetCorrespondingContextFeature(), nullptr);
    EXPECT_EQ(oPrintWith.TryToGetParentFeatureCorrespondingToThisContextFeature(), nullptr);
    // A feature that is no context parent gets its own unique name back, without a second
    // "-context" added.
    EXPECT_EQ(oPrintWith.GetUniqueNameForCpssContextFeatureCorrespondingToThisFeature().GetView(),
              u"print-with-context");
    EXPECT_EQ(oContext.GetUniqueNameForFeatureCorrespondingToThisCpssContextFeature().GetView(),
              u"context-based-restrictions");
}

TEST(FeatureIdTest, AManagedParentMadeAtRunTimeGetsItsContextFeature)
{
    // One call adds two features: the parent itself and "test-abc-context", each with its own
    // number.
    const FeatureId oParent =
        CreateFeature(CVString(u"test-abc"), AVTE_LISTOFATTRIBUTES, E_MANAGED_CONTEXT_PARENT);
    ASSERT_TRUE(FeatureId::DoesFeatureIdExist(CVString(u"test-abc-context")));
    const FeatureId oContext(CVString(u"test-abc-context"));
    EXPECT_EQ(oContext.GetParentTypeEnum(), E_CPSS_XXX_CONTEXT_PARENT);
    EXPECT_EQ(oContext.GetSyntax(), AVTE_LISTOFATTRIBUTES);
    EXPECT_EQ(oContext.GetCpssSyntax().GetSyntaxEnum(), CpssSyntax::ECPSS_COLLECTION);
    // The parent was made with E_NOT_CPSS_DEFINED, so this flag is set for the context feature and
    // not copied from the parent.
    EXPECT_EQ(oContext.GetCpssDefinedFlagEnum(), E_IS_CPSS_DEFINED);
    EXPECT_EQ(oContext.GetDefaultSettingsParticipationEnum(), E_DEFAULT_SETTINGS_NO_PARTICIPATION);
    EXPECT_NE(oContext.GetFeatureEnum(), oParent.GetFeatureEnum());
    EXPECT_EQ(oParent.TryToGetCorrespondingContextFeature()->GetFeatureEnum(),
              oContext.GetFeatureEnum());

    // A context feature made directly makes nothing more.
    CreateFeature(CVString(u"vdrv-test-def-context"), AVTE_LISTOFATTRIBUTES,
                  E_CPSS_XXX_CONTEXT_PARENT);
    // Only managed and unmanaged context parents trigger the extra feature. The context feature
    // has a different parent type, which keeps creation from continuing with "-context-context".
    EXPECT_FALSE(FeatureId::DoesFeatureIdExist(CVString(u"vdrv-test-def-context-context")));
}

TEST(FeatureIdTest, AFeatureMadeAfterItWasAskedForIsFound)
{
    // The answer "none" is kept while the thread already holds run-time
    // features; a feature of that name made afterwards replaces it.
    const FeatureId oContext = CreateFeature(CVString(u"vdrv-test-jkl-context"),
                                             AVTE_LISTOFATTRIBUTES, E_CPSS_XXX_CONTEXT_PARENT);
    // The context feature above had to be made first, since it gives the thread a run-time feature
    // and so makes the "none" answer one that is kept.
    ASSERT_FALSE(FeatureId::DoesFeatureIdExist(CVString(u"vdrv-test-jkl")));
    EXPECT_EQ(oContext.TryToGetParentFeatureCorrespondingToThisContextFeature(), nullptr);
    // Asked twice on purpose, so that the second call meets the answer kept from the first.
    EXPECT_EQ(oContext.TryToGetParentFeatureCorrespondingToThisContextFeature(), nullptr);
    // Made with the default E_NOT_A_PARENT and still found below: the look-up from a context
    // feature to its partner goes by name and does not require a parent type.
    const FeatureId oPlain = CreateFeature(CVString(u"vdrv-test-jkl"), AVTE_LISTOFATTRIBUTES);
    const std::unique_ptr<FeatureId> poPlain =
        oContext.TryToGetParentFeatureCorrespondingToThisContextFeature();
    ASSERT_NE(poPlain, nullptr);
    EXPECT_EQ(poPlain->GetFeatureEnum(), oPlain.GetFeatureEnum());
}

TEST(FeatureIdTest, CreatingAKnownKeywordOrNumberAddsNothing)
{
    FeatureDictionary& oDictionary = FeatureId::GetFeatureDictionaryInstance();
    const std::size_t nBefore = oDictionary.GetNumberOfEntries();
    EXPECT_THROW(CreateFeature(CVString(u"media-col"), AVTE_OPTION),
                 ExceptionDuplicateDictionaryIndexEntry);
    // The defaults name of an existing feature counts as a taken keyword too.
    EXPECT_THROW(CreateFeature(CVString(u"media-col-default"), AVTE_OPTION),
                 ExceptionDuplicateDictionaryIndexEntry);
    // Here the keyword is free and only the number 210 is taken. The call must fail before the
    // keyword is recorded, which the last check of this test confirms.
    EXPECT_THROW(CreateFeature(CVString(u"test-taken-number"), AVTE_OPTION, E_NOT_A_PARENT,
                               FeatureIdList(), F(FEAT_MEDIA_COL)),
                 ExceptionDuplicateDictionaryIndexEntry);
    EXPECT_EQ(oDictionary.GetNumberOfEntries(), nBefore);
    EXPECT_FALSE(FeatureId::DoesFeatureIdExist(CVString(u"test-taken-number")));
}

TEST(FeatureIdTest, TheCpssSyntaxFollowsTheValueKind)
{
    static const struct
    {
        AttributeValueEnum eSyntax;
        CpssSyntax::CpssSyntaxEnum eExpected;
    } s_aCases[] = {
        {AVTE_OPTION, CpssSyntax::ECPSS_KEYWORD},
        {AVTE_INTEGER, CpssSyntax::ECPSS_INTEGER},
        {AVTE_DIMENSION, CpssSyntax::ECPSS_DIMENSION},
        {AVTE_STRING, CpssSyntax::ECPSS_TEXT},
        {AVTE_BOOLEAN, CpssSyntax::ECPSS_BOOLEAN},
        {AVTE_RANGEOFINTEGER, CpssSyntax::ECPSS_RANGE},
        {AVTE_RANGEOFDIMENSION, CpssSyntax::ECPSS_RANGEOFDIMENSION},
        {AVTE_RESOLUTION, CpssSyntax::ECPSS_RESOLUTION},
        {AVTE_LISTOFVALUES, CpssSyntax::ECPSS_1SETOF},
        {AVTE_LISTOFATTRIBUTES, CpssSyntax::ECPSS_COLLECTION},
        {AVTE_BYTES, CpssSyntax::ECPSS_OCTETSTRING},
        {AVTE_DATETIME, CpssSyntax::ECPSS_DATETIME},
        {AVTE_PAGESIZE, CpssSyntax::ECPSS_KEYWORD},
        {AVTE_UNSPECIFIED, CpssSyntax::ECPSS_KEYWORD},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(static_cast<int>(oCase.eSyntax));
        // The number of the value kind goes into the keyword, so each row needs a different kind;
        // a repeated one would throw as a duplicate.
        const FeatureId oFeature = CreateFeature(
            CVString::Format(u"test-syntax-%d", static_cast<int>(oCase.eSyntax)), oCase.eSyntax);
        EXPECT_EQ(oFeature.GetCpssSyntax().GetSyntaxEnum(), oCase.eExpected);
        // Only option and string features accept run-time values. AVTE_PAGESIZE and
        // AVTE_UNSPECIFIED also map to the keyword syntax, yet must answer false.
        EXPECT_EQ(oFeature.AreDynamicallyGeneratedValuesAllowed(),
                  oCase.eSyntax == AVTE_OPTION || oCase.eSyntax == AVTE_STRING);
    }
}

TEST(FeatureIdTest, ANewFeatureJoinsAValueGroup)
{
    // "overlay-save-name" (448) shares its values with 452.
    const FeatureIdList oGroup(F(FEAT_OVERLAY_SAVE_NAME));
    const FeatureId oNew =
        CreateFeature(CVString(u"test-overlay-name-copy"), AVTE_OPTION, E_NOT_A_PARENT, oGroup);
    const FeatureIdList& oList = oNew.GetFeaturesWithSameValues();
    // The list passed in names 448 alone, but the new feature joins the whole group: first 452,
    // which 448 already listed, then 448 itself. The new feature is not in its own list.
    ASSERT_EQ(oList.GetNumberOfFeatures(), 2u);
    EXPECT_EQ(oList.GetFeatureEnum(0), 452);
    EXPECT_EQ(oList.GetFeatureEnum(1), 448);
    // Both old members now list the new feature, on this thread.
    EXPECT_TRUE(
        FeatureId(F(FEAT_OVERLAY_SAVE_NAME)).GetFeaturesWithSameValues().IsFeatureInList(oNew));
    // Joining replaces the entries of the old members. An identifier built afresh has no entry
    // cached yet and so looks up the current one.
    EXPECT_TRUE(FeatureId(F(FEAT_VDRV_UI_IMAGE_OVERLAY_NAME))
                    .GetFeaturesWithSameValues()
                    .IsFeatureInList(oNew));
}

TEST(FeatureIdListTest, AddsWithoutRepeatsAndComparesInOrder)
{
    FeatureIdList oList;
    oList.AddFeature(F(FEAT_VDRV_MS_COPIES));
    oList.AddFeature(FeatureId(F(FEAT_VDRV_MS_COLOR_MODE)));
    // Already present, so this changes neither the count nor the order: the list stays copies,
    // color mode.
    oList.AddFeature(F(FEAT_VDRV_MS_COPIES));
    EXPECT_EQ(oList.GetNumberOfFeatures(), 2u);
    FeatureIdList oOther(F(FEAT_VDRV_MS_COLOR_MODE));
    oOther.AddFeature(F(FEAT_VDRV_MS_COPIES));
    // Same two members in reverse order, which counts as a different list.
    EXPECT_FALSE(oList == oOther);
    FeatureIdList oSame(F(FEAT_VDRV_MS_COPIES));
    oSame.AddFeature(F(FEAT_VDRV_MS_COLOR_MODE));
    EXPECT_TRUE(oList == oSame);
    EXPECT_TRUE(oList.IsFeatureInList(FeatureId(F(FEAT_VDRV_MS_COLOR_MODE))));
    EXPECT_FALSE(oList.IsFeatureInList(F(FEAT_VDRV_MS_COLLATION)));
}

}  // namespace
