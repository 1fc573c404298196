// The fit-to-new-size handler populated alone: the feature and its eight
// constraints only where layout, booklets and layout outlines are
// supported; the fit size offers the job's page sizes; a chosen fit size and
// the effective page size follow each other.
#include "datamodel/handlers/fittonewsizecapabilitieshandler.h"

#include "constraintengine/constraintmkiidefinition.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/handlers/capabilityhandlers_testsupport.h"

#include <gtest/gtest.h>

namespace handlerstest
{
namespace
{

using FitToNewSizeTest = CapabilityHandlerBench<FitToNewSizeCapabilitiesHandler>;

using Strings = std::vector<std::string>;
using Options = ConstraintMkIIOptions;

const FeatureIdWithContext kFit = KwPath({u"vdrv-fit-to-new-size"});
const FeatureIdWithContext kEffective =
    KwPath({u"vdrv-effective-col", u"media-col", u"vdrv-media-size-option"});

// Only the layout features vary between tests. The job's and the effective size option offer the
// same three sizes, so a size copied across is on offer there too. The fit feature has no row,
// which means that whatever it offers must come from the handler.
std::vector<CapabilityRow> FitScript(std::initializer_list<const char16_t*> apszLayout)
{
    std::vector<std::int32_t> viJob = Numbers(apszLayout);
    for (const char16_t* psz : {u"media-col", u"vdrv-effective-col"})
        viJob.push_back(FeatureNumber(psz));
    return {
        {FeatureIdWithContext(), Capability::SupportedFeatures, viJob},
        {KwPath({u"media-col"}), Capability::SupportedFeatures,
         Numbers({u"vdrv-media-size-option"})},
        {KwPath({u"vdrv-effective-col"}), Capability::SupportedFeatures, Numbers({u"media-col"})},
        {KwPath({u"vdrv-effective-col", u"media-col"}), Capability::SupportedFeatures,
         Numbers({u"vdrv-media-size-option"})},
        {KwPath({u"media-col", u"vdrv-media-size-option"}), Capability::Options,
         ValueNumbers(u"vdrv-media-size-option", {u"na-letter", u"iso-a4", u"Mixed_Sizes"})},
        {kEffective, Capability::Options,
         ValueNumbers(u"vdrv-media-size-option", {u"na-letter", u"iso-a4", u"Mixed_Sizes"})},
    };
}

class FitToNewSizeCapabilitiesHandlerTest : public FitToNewSizeTest
{
protected:
    // Changes a value as a user's choice would and notifies at once, so the handler has already
    // reacted when Set returns. The keyword "unspecified" is turned into its value directly and
    // not passed to SizeValue.
    void Set(const FeatureIdWithContext& oPath, const char16_t* psz)
    {
        m_poModel->GetOptionFeature(oPath)->SetValue(
            std::u16string_view(psz) == u"unspecified" ? ValueId(VAL_UNSPECIFIED) : SizeValue(psz),
            true, false);
        m_poModel->NotifyObservers();
    }
    // Returns "-" for a feature that is not specified, which is also what the tests expect once
    // the handler has put the fit size back to VAL_UNSPECIFIED.
    std::string Now(const FeatureIdWithContext& oPath)
    {
        if (!m_poModel->GetFeature(oPath)->IsSpecified())
            return "-";
        return Keyword(m_poModel->GetOptionFeature(oPath)->GetValue());
    }
};

TEST_F(FitToNewSizeCapabilitiesHandlerTest, ProductsWithoutLayoutAndBookletsGetNothing)
{
    // Each list leaves out a different one of the three required features, which shows that none
    // of them can be missing.
    for (const auto& apsz :
         {std::initializer_list<const char16_t*>{u"vdrv-booklet", u"vdrv-page-layout-outlines"},
          {u"vdrv-page-layout", u"vdrv-page-layout-outlines"},
          {u"vdrv-page-layout", u"vdrv-booklet"}})
    {
        Populate(FitScript(apsz));
        EXPECT_FALSE(m_oHandler.IsFitToNewSizeSupported());
        EXPECT_FALSE(Supported(kFit));
        // The handler has not registered for current settings here, so a new effective size must
        // leave the fit size untouched.
        Set(kEffective, u"iso-a4");
        EXPECT_EQ(Now(kFit), "-");
    }
}

TEST_F(FitToNewSizeCapabilitiesHandlerTest, TheFitSizeAndTheEffectiveSizeFollowEachOther)
{
    Populate(FitScript({u"vdrv-page-layout", u"vdrv-booklet", u"vdrv-page-layout-outlines"}));
    ASSERT_TRUE(Supported(kFit));
    // The script gives the fit feature no options, so these three, in this order, can only come
    // from the link to the job's size option.
    EXPECT_EQ(Offered(kFit), (Strings{"na-letter", "iso-a4", "Mixed_Sizes"}));

    // No fit chosen: the page size leaves it alone.
    Set(kEffective, u"na-letter");
    EXPECT_EQ(Now(kFit), "-");
    // Mixed sizes or nothing as a fit size change nothing.
    Set(kFit, u"Mixed_Sizes");
    // The fit size is now Mixed_Sizes, yet the effective size keeps na-letter because IsNoFit
    // stops the copy.
    EXPECT_EQ(Now(kEffective), "na-letter");
    // From here both directions are tried in turn: the fit size sets the effective size to iso-a4,
    // then the effective size takes the fit size back to na-letter.
    Set(kFit, u"iso-a4");
    EXPECT_EQ(Now(kEffective), "iso-a4");
    Set(kEffective, u"na-letter");
    EXPECT_EQ(Now(kFit), "na-letter");
    Set(kEffective, u"Mixed_Sizes");
    // An effective size of Mixed_Sizes is not copied; it resets the fit size to unspecified.
    EXPECT_EQ(Now(kFit), "-");
}

TEST(FitToNewSizeDefinitionsTest, EightConstraintsWithTheirOptions)
{
    // The function is static and reads no state, so the definitions can be checked without
    // populating a model.
    const auto vo = FitToNewSizeCapabilitiesHandler::MakeConstraintDefinitions();
    ASSERT_EQ(vo.size(), 8u);
    // Rows stand in the order of the Add calls: the fax rule, three restrictions for a chosen fit
    // size, three preferences for none, and the size comparison. The disable behaviour in the last
    // row is never compared.
    const struct
    {
        Options::ConstraintType eType;
        Options::DisableBehaviorEnum eDisable;
    } aoExpected[] = {
        {Options::CT_INTERATTRIBUTE_RESTRICTION, Options::DBE_DISABLE_CONTROLS},
        {Options::CT_INTERATTRIBUTE_RESTRICTION, Options::DBE_DISABLE_NOTHING},
        {Options::CT_INTERATTRIBUTE_RESTRICTION, Options::DBE_DISABLE_NOTHING},
        {Options::CT_INTERATTRIBUTE_RESTRICTION, Options::DBE_DISABLE_NOTHING},
        {Options::CT_INTERATTRIBUTE_PREFERENCE, Options::DBE_DISABLE_NOTHING},
        {Options::CT_INTERATTRIBUTE_PREFERENCE, Options::DBE_DISABLE_NOTHING},
        {Options::CT_INTERATTRIBUTE_PREFERENCE, Options::DBE_DISABLE_NOTHING},
        {Options::CT_INTERATTRIBUTE_PREFERENCE, Options::DBE_DISABLE_NOTHING},
    };
    for (std::size_t u = 0; u < vo.size(); ++u)
    {
        // Counts from one, so a failure names constraints 1 to 8.
        SCOPED_TRACE(u + 1);
        EXPECT_EQ(vo[u]->GetConstraintOptions().GetConstraintType(), aoExpected[u].eType);
        // The last keeps the preference's own disable behaviour.
        if (u + 1 < vo.size())
        {
            EXPECT_EQ(vo[u]->GetConstraintOptions().GetDisableBehaviorEnum(),
                      aoExpected[u].eDisable);
        }
    }
}

}  // namespace
}  // namespace handlerstest
