// The required-feature handler over a real data model: a collection created
// in the current settings gets its required members specified down a tree
// of three levels, status features are never marked, a plain list gets its
// first item, and an imported list leaves what it holds to the import. The
// population's own validation of the current settings marks the job's
// required members already; the cases that watch the marking take
// cover-front's media-col back to unspecified first.
#include "datamodel/handlers/requiredfeaturehandler.h"

#include "datamodel/attributes/attribute.h"
#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/capabilityidwithcontext.h"
#include "datamodel/attributes/listofattributes.h"
#include "datamodel/attributes/listofvalues.h"
#include "datamodel/handlers/handlers_testsupport.h"

#include <gtest/gtest.h>

namespace handlerstest
{
namespace
{

/// The job requires cover-front, finishings (a plain list) and a status
/// feature; cover-front requires media-col, media-col requires media-size,
/// media-size requires x-dimension; media-type and y-dimension are optional.
class RequiredFeatureHandlerTest : public HandlersTest
{
protected:
    RequiredFeatureHandlerTest()
        : m_oSource({{FeatureIdWithContext(),
                      Capability::SupportedFeatures,
                      {FEAT_COVER_FRONT, FEAT_COPIES, FEAT_FINISHINGS, FEAT_ADMINISTRATOR_NAME}},
                     {FeatureIdWithContext(),
                      Capability::RequiredFeatures,
                      {FEAT_COVER_FRONT, FEAT_FINISHINGS, FEAT_ADMINISTRATOR_NAME}},
                     {Path({FEAT_COPIES}), Capability::IntegerRange, {1, 999}},
                     {Path({FEAT_COVER_FRONT}), Capability::SupportedFeatures, {FEAT_MEDIA_COL}},
                     {Path({FEAT_COVER_FRONT}), Capability::RequiredFeatures, {FEAT_MEDIA_COL}},
                     {Path({FEAT_COVER_FRONT, FEAT_MEDIA_COL}),
                      Capability::SupportedFeatures,
                      {FEAT_MEDIA_SIZE, FEAT_MEDIA_TYPE}},
                     {Path({FEAT_COVER_FRONT, FEAT_MEDIA_COL}),
                      Capability::RequiredFeatures,
                      {FEAT_MEDIA_SIZE}},
                     {Path({FEAT_COVER_FRONT, FEAT_MEDIA_COL, FEAT_MEDIA_SIZE}),
                      Capability::SupportedFeatures,
                      {FEAT_X_DIMENSION, FEAT_Y_DIMENSION}},
                     {Path({FEAT_COVER_FRONT, FEAT_MEDIA_COL, FEAT_MEDIA_SIZE}),
                      Capability::RequiredFeatures,
                      {FEAT_X_DIMENSION}}}),
          m_poModel(PopulatedModel(m_oSource, false))
    {
    }
    /// finishings holds one value, not specified, that marking can specify.
    static void UnspecifiedFinishings(DataModelManager& oModel)
    {
        oModel.GetCurrentSettingsRef().SetOptionValue(Path({FEAT_FINISHINGS, Level::Item(0)}),
                                                      ValueId(DataModelIds::VAL_FINISHINGS_3),
                                                      false);
    }
    /// cover-front's media-col, which the population marks, unspecified again.
    static void UnspecifiedCoverMedia(DataModelManager& oModel)
    {
        oModel.GetCurrentSettingsRef().SetIsSpecified(Path({FEAT_COVER_FRONT, FEAT_MEDIA_COL}),
                                                      false);
    }
    bool Specified(const FeatureIdWithContext& oPath)
    {
        return m_poModel->GetCurrentSettingsRef().IsSettingSpecified(oPath);
    }
    void Validate(const ListOfAttributes* poImported, bool fEnforce)
    {
        RequiredFeatureHandler::RequiredFeaturesSettingsValidation(
            m_poModel->GetCurrentSettingsRef(), m_poModel->GetCapabilitiesManagerRef(),
            FeatureIdWithContext(), FeatureIdWithContext(), fEnforce, poImported);
    }

    ScriptedCapabilitiesSource m_oSource;
    std::unique_ptr<DataModelManager> m_poModel;
};

TEST_F(RequiredFeatureHandlerTest, ACreatedCollectionGetsItsRequiredMembersToAnyDepth)
{
    ASSERT_TRUE(m_poModel->GetRequiredFeatureHandler().IsEnforcingRequiredFeatures());
    const FeatureIdWithContext oCover = Path({FEAT_COVER_FRONT});
    const FeatureIdWithContext oMedia = Path({FEAT_COVER_FRONT, FEAT_MEDIA_COL});
    const FeatureIdWithContext oSize = Path({FEAT_COVER_FRONT, FEAT_MEDIA_COL, FEAT_MEDIA_SIZE});
    auto poCover = std::make_unique<ListOfAttributes>();
    poCover->SetIsSpecified(true);
    m_poModel->GetCurrentSettingsRef().SetValue(oCover, std::move(poCover));
    m_poModel->NotifyObservers();
    EXPECT_TRUE(Specified(oMedia));
    EXPECT_TRUE(Specified(oSize));
    // y-dimension is required by its policy, as x-dimension by the list.
    for (tagFeatureEnum e : {FEAT_X_DIMENSION, FEAT_Y_DIMENSION})
        EXPECT_TRUE(Specified(Path({FEAT_COVER_FRONT, FEAT_MEDIA_COL, FEAT_MEDIA_SIZE, e})));
    EXPECT_FALSE(Specified(Path({FEAT_COVER_FRONT, FEAT_MEDIA_COL, FEAT_MEDIA_TYPE})));
}

TEST_F(RequiredFeatureHandlerTest, ThePopulationMarksTheRequiredMembersOfTheJob)
{
    for (const FeatureIdWithContext& oPath :
         {Path({FEAT_COVER_FRONT}), Path({FEAT_COVER_FRONT, FEAT_MEDIA_COL}),
          Path({FEAT_COVER_FRONT, FEAT_MEDIA_COL, FEAT_MEDIA_SIZE}),
          Path({FEAT_COVER_FRONT, FEAT_MEDIA_COL, FEAT_MEDIA_SIZE, FEAT_X_DIMENSION})})
        EXPECT_TRUE(Specified(oPath)) << oPath.GetSetting().GetFeatureEnum();
    EXPECT_FALSE(Specified(Path({FEAT_COVER_FRONT, FEAT_MEDIA_COL, FEAT_MEDIA_TYPE})));
    EXPECT_FALSE(Specified(Path({FEAT_ADMINISTRATOR_NAME})));
}

TEST_F(RequiredFeatureHandlerTest, AChangeOfAPlainFeatureStartsNoValidation)
{
    UnspecifiedCoverMedia(*m_poModel);
    m_poModel->NotifyObservers();
    m_poModel->GetIntegerFeature(Path({FEAT_COPIES}))->SetValue(3);
    m_poModel->NotifyObservers();
    EXPECT_FALSE(Specified(Path({FEAT_COVER_FRONT, FEAT_MEDIA_COL})));
}

TEST_F(RequiredFeatureHandlerTest, StatusFeaturesAreNeverMarkedAndAPlainListGetsItsFirstItem)
{
    // Once from answers made for the run, once from the answers the
    // capabilities kept of it.
    CapabilitiesManager& oCapabilities = m_poModel->GetCapabilitiesManagerRef();
    for (const bool fKept : {false, true})
    {
        SCOPED_TRACE(fKept ? "kept" : "made");
        if (!fKept)
            oCapabilities.GetCapabilitiesStore();
        ASSERT_EQ(oCapabilities.GetCollectionAnswersCacheSize() != 0, fKept);
        UnspecifiedFinishings(*m_poModel);
        UnspecifiedCoverMedia(*m_poModel);
        Validate(nullptr, true);
        EXPECT_TRUE(Specified(Path({FEAT_COVER_FRONT})));
        EXPECT_TRUE(Specified(Path({FEAT_COVER_FRONT, FEAT_MEDIA_COL})));
        EXPECT_TRUE(Specified(Path({FEAT_COVER_FRONT, FEAT_MEDIA_COL, FEAT_MEDIA_SIZE})));
        EXPECT_TRUE(Specified(Path({FEAT_FINISHINGS, Level::Item(0)})));
        EXPECT_FALSE(Specified(Path({FEAT_ADMINISTRATOR_NAME})));
    }
}

TEST_F(RequiredFeatureHandlerTest, WithoutEnforcementNothingIsMarked)
{
    UnspecifiedFinishings(*m_poModel);
    UnspecifiedCoverMedia(*m_poModel);
    Validate(nullptr, false);
    EXPECT_FALSE(Specified(Path({FEAT_COVER_FRONT, FEAT_MEDIA_COL})));
    EXPECT_FALSE(Specified(Path({FEAT_FINISHINGS, Level::Item(0)})));
}

TEST_F(RequiredFeatureHandlerTest, WhatAnImportHoldsSpecifiedIsLeftToTheImport)
{
    struct Case
    {
        const char* pszName;
        bool fCoverSpecified;    ///< the import holds cover-front specified
        bool fFinishingsEmpty;   ///< the import holds finishings as an empty list
        bool fExpectCover;       ///< cover-front's media-col ends specified
        bool fExpectFinishings;  ///< finishings' first item ends specified
    };
    for (const Case& o : {Case{"cover imported", true, false, false, true},
                          Case{"cover imported unspecified", false, false, true, true},
                          Case{"empty plain list imported", true, true, false, true}})
    {
        std::unique_ptr<DataModelManager> poModel = PopulatedModel(m_oSource, false);
        UnspecifiedFinishings(*poModel);
        UnspecifiedCoverMedia(*poModel);
        ListOfAttributes oImported;
        auto poCover = std::make_unique<ListOfAttributes>();
        poCover->SetIsSpecified(o.fCoverSpecified);
        oImported.AddAttribute(Attribute(FeatureId(FEAT_COVER_FRONT), std::move(poCover)));
        if (o.fFinishingsEmpty)
        {
            auto poList = std::make_unique<ListOfValues>();
            poList->SetIsSpecified(true);
            oImported.AddAttribute(Attribute(FeatureId(FEAT_FINISHINGS), std::move(poList)));
        }
        RequiredFeatureHandler::RequiredFeaturesSettingsValidation(
            poModel->GetCurrentSettingsRef(), poModel->GetCapabilitiesManagerRef(),
            FeatureIdWithContext(), FeatureIdWithContext(), true, &oImported);
        Settings& oCurrent = poModel->GetCurrentSettingsRef();
        EXPECT_EQ(oCurrent.IsSettingSpecified(Path({FEAT_COVER_FRONT, FEAT_MEDIA_COL})),
                  o.fExpectCover)
            << o.pszName;
        EXPECT_EQ(oCurrent.IsSettingSpecified(Path({FEAT_FINISHINGS, Level::Item(0)})),
                  o.fExpectFinishings)
            << o.pszName;
    }
}

// A validation of the current settings that leaves the marking to the
// handler (enforcement 3) reports the job itself newly specified: the job's
// required members are marked then, a plain one like copies too. With
// enforcement 1 nothing is enforced.
TEST_F(RequiredFeatureHandlerTest, AValidationLeftToTheHandlerMarksTheJobsRequiredMembers)
{
    static const struct
    {
        std::int32_t iEnforcement;
        bool fExpectCopies;
    } s_aCases[] = {{3, true}, {1, false}};
    const FeatureIdWithContext oCopies = Path({FEAT_COPIES});
    for (const auto& o : s_aCases)
    {
        SCOPED_TRACE(o.iEnforcement);
        ScriptedCapabilitiesSource oSource(
            {{FeatureIdWithContext(), Capability::SupportedFeatures, {FEAT_COPIES}},
             {FeatureIdWithContext(), Capability::RequiredFeatures, {FEAT_COPIES}},
             {oCopies, Capability::IntegerRange, {1, 999}}});
        std::unique_ptr<DataModelManager> poModel = PopulatedModel(oSource, false);
        Settings& oCurrent = poModel->GetCurrentSettingsRef();
        oCurrent.SetIsSpecified(oCopies, false);
        poModel->NotifyObservers();
        ASSERT_FALSE(oCurrent.IsSettingSpecified(oCopies));
        poModel->ExecuteCapabilitiesValidationOnCurrentSettings(o.iEnforcement);
        poModel->NotifyObservers();
        EXPECT_EQ(oCurrent.IsSettingSpecified(oCopies), o.fExpectCopies);
    }
}

TEST_F(RequiredFeatureHandlerTest, TheValidatorEnforcesNoCollectionThroughItsContextFeature)
{
    // cover-back requires media-col; the store holds only cover-back-context,
    // which the capabilities describe as cover-back, with its media-col
    // unspecified. The validator's enforcement leaves it alone and puts
    // nothing under cover-back.
    using DataModelIds::FEAT_COVER_BACK;
    using DataModelIds::FEAT_COVER_BACK_CONTEXT;
    ScriptedCapabilitiesSource oSource(
        {{FeatureIdWithContext(), Capability::SupportedFeatures, {FEAT_COVER_BACK}},
         {Path({FEAT_COVER_BACK}), Capability::SupportedFeatures, {FEAT_MEDIA_COL}},
         {Path({FEAT_COVER_BACK}), Capability::RequiredFeatures, {FEAT_MEDIA_COL}}});
    std::unique_ptr<DataModelManager> poModel = PopulatedModel(oSource, false);
    Settings& oCurrent = poModel->GetCurrentSettingsRef();
    auto poContext = std::make_unique<ListOfAttributes>();
    poContext->SetIsSpecified(true);
    oCurrent.SetValue(Path({FEAT_COVER_BACK_CONTEXT}), std::move(poContext));
    poModel->NotifyObservers();
    oCurrent.SetIsSpecified(Path({FEAT_COVER_BACK_CONTEXT, FEAT_MEDIA_COL}), false);
    poModel->NotifyObservers();
    ASSERT_TRUE(oCurrent.IsSettingSpecified(Path({FEAT_COVER_BACK_CONTEXT})));
    ASSERT_EQ(oCurrent.FindValue(Path({FEAT_COVER_BACK})), nullptr);
    poModel->ExecuteCapabilitiesValidationOnSettings(oCurrent, 1, 2);
    poModel->NotifyObservers();
    EXPECT_EQ(oCurrent.FindValue(Path({FEAT_COVER_BACK})), nullptr);
    EXPECT_TRUE(oCurrent.IsSettingSpecified(Path({FEAT_COVER_BACK_CONTEXT})));
    EXPECT_FALSE(oCurrent.IsSettingSpecified(Path({FEAT_COVER_BACK_CONTEXT, FEAT_MEDIA_COL})));
}

TEST_F(RequiredFeatureHandlerTest, ARequiredListAddedAfterThePopulationIsEnforced)
{
    // Only the job holds a required list at first (cover-front); cover-front
    // gets one (media-col) after the population, which the marking of
    // cover-front specified afterwards follows, however the list came.
    static const struct
    {
        const char* pszName;
        bool fThroughTheStore;  ///< written into the store, not through an adder
    } s_aCases[] = {{"through the capabilities", false}, {"into the store", true}};
    const FeatureIdWithContext oCover = Path({FEAT_COVER_FRONT});
    const FeatureIdWithContext oMedia = Path({FEAT_COVER_FRONT, FEAT_MEDIA_COL});
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        ScriptedCapabilitiesSource oSource(
            {{FeatureIdWithContext(), Capability::SupportedFeatures, {FEAT_COVER_FRONT}},
             {FeatureIdWithContext(), Capability::RequiredFeatures, {FEAT_COVER_FRONT}},
             {oCover, Capability::SupportedFeatures, {FEAT_MEDIA_COL}},
             {oMedia, Capability::SupportedFeatures, {FEAT_MEDIA_TYPE}}});
        std::unique_ptr<DataModelManager> poModel = PopulatedModel(oSource, false);
        Settings& oCurrent = poModel->GetCurrentSettingsRef();
        // cover-front, which the population made, specified anew.
        const auto fnSpecifyCover = [&]()
        {
            oCurrent.SetIsSpecified(oCover, false);
            poModel->NotifyObservers();
            oCurrent.SetIsSpecified(oCover, true);
            poModel->NotifyObservers();
        };
        fnSpecifyCover();
        ASSERT_TRUE(oCurrent.IsSettingSpecified(oCover));
        EXPECT_FALSE(oCurrent.IsSettingSpecified(oMedia));

        CapabilitiesManager& oCapabilities = poModel->GetCapabilitiesManagerRef();
        if (oCase.fThroughTheStore)
            oCapabilities.GetCapabilitiesStore().SetListOfFeatures(
                CapabilityIdWithContext(
                    oCover,
                    CapabilityId(DataModelIds::FEAT_JOB, DataModelIds::CAPTYPE_REQUIRED_FEATURES)),
                {FeatureId(FEAT_MEDIA_COL)});
        else
            oCapabilities.AddListOfFeaturesRequiredCapability(oCover, FeatureId(FEAT_MEDIA_COL),
                                                              false);
        fnSpecifyCover();
        EXPECT_TRUE(oCurrent.IsSettingSpecified(oMedia));
        EXPECT_FALSE(
            oCurrent.IsSettingSpecified(Path({FEAT_COVER_FRONT, FEAT_MEDIA_COL, FEAT_MEDIA_TYPE})));
    }
}

}  // namespace
}  // namespace handlerstest
