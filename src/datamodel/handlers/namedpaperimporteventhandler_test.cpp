// The named-paper import handler over a real data model and the test
// application services: each paper of the imported database gets its
// effective size and media type, weight option and coating summaries; the
// other database is left alone.
#include "datamodel/handlers/namedpaperimporteventhandler.h"

#include "datamodel/attributes/attribute.h"
#include "datamodel/attributes/listofattributes.h"
#include "datamodel/attributes/listofvalues.h"
#include "datamodel/datamodeldll/applicationfeatureservices_testsupport.h"
#include "datamodel/featureref/dimensionfeatureref.h"
#include "datamodel/handlers/handlers_testsupport.h"
#include "datamodel/handlers/mediacoatingsummary.h"
#include "datamodel/handlers/mediahandler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace handlerstest
{
namespace
{

// Pairs the keyword with its feature, as the handler does when it compares or builds values such
// as `stationery-recycled`.
ValueId V(const char16_t* pszFeature, const char16_t* pszKeyword)
{
    return ValueId(Kw(pszFeature), CVString(pszKeyword));
}

// The enum is tested first, so an unspecified value has one fixed word in the expectations.
std::string Keyword(const ValueId& o)
{
    return o.GetValueEnum() == VAL_UNSPECIFIED ? "unspecified" : o.GetAsCpssString().ToUtf8();
}

/// One paper of a database: what the import brought.
struct Paper
{
    double dWidthMm;  ///< 0: no width
    double dLengthMm;
    const char16_t* pszType;  ///< null: none
    // Null here, as in the text fields below, means the feature is never written. That differs
    // from the keyword `none`, which is a value of its own.
    const char16_t* pszPrePrinted;
    const char16_t* pszRecycled;
    int iWeight;  ///< 0: none
    const char16_t* pszFront;
    const char16_t* pszBack;
};

// Runs a whole data model: Store puts papers into a database, Import raises the event, and Read
// looks at the outcome in the current settings.
class NamedPaperImportTest : public HandlersTest
{
protected:
    NamedPaperImportTest() : m_poModel(NewModel(&m_oApp))
    {
        std::vector<DataSource*> vpo;
        // The vector stays empty: the fixture passes no data source of its own.
        m_poModel->PopulateFromSourceData(vpo, true);
    }
    static FeatureIdWithContext Database(bool fUser)
    {
        FeatureIdWithContext o;
        if (fUser)
            o.PushSetting(Kw(u"vdrv-user-paper-col"));
        o.PushSetting(Kw(u"media-col-database"));
        return o;
    }
    // Builds the path without checking that the entry exists, so a test may also ask for a paper
    // that was never stored.
    static FeatureIdWithContext Item(bool fUser, std::uint32_t u)
    {
        FeatureIdWithContext o = Database(fUser);
        o.PushListOfValuesItemId(ListOfValuesItemId(u));
        return o;
    }
    // Works in two passes: the list with its empty entries goes into the settings first, then each
    // feature is written through a path that leads into its entry. Storing again replaces the
    // whole list of that database.
    void Store(bool fUser, const std::vector<Paper>& voPapers)
    {
        auto poList = std::make_unique<ListOfValues>();
        for (std::uint32_t u = 0; u < voPapers.size(); ++u)
        {
            auto poItem = std::make_unique<ListOfAttributes>();
            // The entry holds no attributes yet, so its specified state is set by hand; the same
            // is done for the list below.
            poItem->SetIsSpecified(true);
            poList->AddAttribute(Attribute(ListOfValuesItemId(u), std::move(poItem)));
        }
        poList->SetIsSpecified(true);
        m_poModel->GetCurrentSettingsRef().SetValue(Database(fUser), std::move(poList));
        for (std::uint32_t u = 0; u < voPapers.size(); ++u)
        {
            const Paper& o = voPapers[u];
            const FeatureIdWithContext oCol = KwBelow(Item(fUser, u), {u"media-col"});
            // A width of 0 is not written at all, which makes the handler's width read fail,
            // instead of storing a zero length.
            if (o.dWidthMm > 0)
                m_poModel->GetDimensionFeature(KwBelow(oCol, {u"media-size", u"x-dimension"}))
                    ->SetValue(Dimension(o.dWidthMm, Dimension::UNITS_MILLIMETERS));
            // The length is stored even without a width, so such a paper shows that a length alone
            // gives no page size.
            m_poModel->GetDimensionFeature(KwBelow(oCol, {u"media-size", u"y-dimension"}))
                ->SetValue(Dimension(o.dLengthMm, Dimension::UNITS_MILLIMETERS));
            // The feature name serves twice, as the leaf of the path and as the owner of the
            // value, so the two cannot differ.
            const auto Option = [&](const char16_t* pszFeature, const char16_t* pszValue)
            {
                if (pszValue != nullptr)
                    m_poModel->GetOptionFeature(KwBelow(oCol, {pszFeature}))
                        ->SetValue(V(pszFeature, pszValue), true, false);
            };
            Option(u"media-type", o.pszType);
            Option(u"media-pre-printed", o.pszPrePrinted);
            Option(u"media-recycled", o.pszRecycled);
            Option(u"media-front-coating", o.pszFront);
            Option(u"media-back-coating", o.pszBack);
            if (o.iWeight > 0)
                m_poModel->GetIntegerFeature(KwBelow(oCol, {u"media-weight-metric"}))
                    ->SetValue(o.iWeight);
        }
        m_poModel->NotifyObservers();
    }
    // Expects Store to have run for the database under test; the event carries no paper data, just
    // which database was imported.
    void Import(bool fUser)
    {
        m_poModel->ProcessEvent(EventNotification(
            EventId(fUser ? EVENT_USER_PAPER_IMPORT : EVENT_PRINTER_PAPER_IMPORT)));
        m_poModel->NotifyObservers();
    }
    // Keeps three outcomes apart: a keyword, "unspecified" for a feature set to that, and "-" for
    // any other state, such as a feature nobody wrote. The "-" is what lets a test prove that a
    // database was left alone.
    std::string Read(const FeatureIdWithContext& oPath)
    {
        ValueId o;
        const SettingStateEnum e = m_poModel->GetCurrentSettingsRef().GetOptionValue(oPath, o);
        if (e == SETTING_SPECIFIED)
            return Keyword(o);
        return e == SETTING_UNSPECIFIED ? "unspecified" : "-";
    }

    // Declared before the model because the constructor hands its address to NewModel. Members are
    // built in this order and destroyed in reverse, so the application services outlive the model.
    TestApplicationFeatureServices m_oApp{&m_oProduct};
    std::unique_ptr<DataModelManager> m_poModel;
};

TEST_F(NamedPaperImportTest, EachPaperGetsItsDerivedFeatures)
{
    // The second paper is both pre-printed and recycled and has no width. The third has no type of
    // its own, so its recycled kind names one. The fourth is `letter-head`, which is not a kind
    // that names a type, so `bond` stays.
    Store(false, {
                     {210, 297, u"stationery", nullptr, u"none", 80, u"glossy", nullptr},
                     {0, 297, nullptr, u"pre-printed", u"standard", 0, u"none", u"none"},
                     {215.9, 279.4, nullptr, nullptr, u"standard", 80, u"none", u"matte"},
                     {215.9, 279.4, u"bond", u"letter-head", nullptr, 120, u"glossy", u"glossy"},
                 });
    Import(false);
    // Rows stand in the order of the papers above. The first paper's recycled `none` has become
    // "unspecified", while the fourth never had a value and reads "-". The third is coated on the
    // back alone: one side counts, but the coating shown is the front's `none`.
    const struct
    {
        const char* pszSize;
        const char* pszType;
        const char* pszRecycled;
        const char* pszSides;
        const char* pszCoating;
    } s_aExpected[] = {
        {"iso-a4", "stationery", "unspecified", "one-sided", "glossy"},
        {"unspecified", "stationery-pre-printed", "standard", "uncoated", "unspecified"},
        {"na-letter", "stationery-recycled", "standard", "one-sided", "none"},
        {"na-letter", "bond", "-", "two-sided", "glossy"},
    };
    // The index picks both the paper and its expected row, so the two lists must stay equally long
    // and in step.
    for (std::uint32_t u = 0; u < std::size(s_aExpected); ++u)
    {
        SCOPED_TRACE(u);
        const auto& e = s_aExpected[u];
        const FeatureIdWithContext oEffective =
            KwBelow(Item(false, u), {u"vdrv-effective-col", u"media-col"});
        const FeatureIdWithContext oCol = KwBelow(Item(false, u), {u"media-col"});
        EXPECT_EQ(Read(KwBelow(oEffective, {u"vdrv-media-size-option"})), e.pszSize);
        EXPECT_EQ(Read(KwBelow(oEffective, {u"media-type"})), e.pszType);
        EXPECT_EQ(Read(KwBelow(oCol, {u"media-recycled"})), e.pszRecycled);
        EXPECT_EQ(Read(KwBelow(oCol, {u"vdrv-media-sides-coated"})), e.pszSides);
        EXPECT_EQ(Read(KwBelow(oCol, {u"vdrv-media-coating"})), e.pszCoating);
    }
    // The weight option: none without a weight, one value per weight.
    const auto Weight = [this](std::uint32_t u) {
        return Read(KwBelow(Item(false, u), {u"media-col", u"vdrv-media-weight-option"}));
    };
    EXPECT_EQ(Weight(1), "unspecified");
    EXPECT_EQ(Weight(0), "80");
    EXPECT_EQ(Weight(0), Weight(2));
    EXPECT_EQ(Weight(3), "120");
}

// Both databases hold the same paper, so a handler that filled the wrong one, or both, would leave
// `stationery` where "-" is expected.
TEST_F(NamedPaperImportTest, OnlyTheImportedDatabaseChanges)
{
    const Paper oPaper{210, 297, u"stationery", nullptr, nullptr, 80, nullptr, nullptr};
    Store(false, {oPaper});
    Store(true, {oPaper});
    Import(true);
    EXPECT_EQ(Read(KwBelow(Item(true, 0), {u"vdrv-effective-col", u"media-col", u"media-type"})),
              "stationery");
    EXPECT_EQ(Read(KwBelow(Item(false, 0), {u"vdrv-effective-col", u"media-col", u"media-type"})),
              "-");
}

TEST_F(NamedPaperImportTest, TheMediaHandlerKeepsAPapersOwnTypeFirst)
{
    // The same papers streamlined by the media handler instead of the import
    // event: a paper's own media type wins over its pre-printed or recycled
    // kind, and a recycled `none` is left as it is.
    Store(true, {
                    {210, 297, u"stationery", u"pre-printed", u"none", 80, nullptr, nullptr},
                    {0, 297, nullptr, u"pre-printed", nullptr, 0, nullptr, nullptr},
                    {210, 297, nullptr, u"letter-head", u"standard", 0, nullptr, nullptr},
                    {210, 297, nullptr, u"letter-head", nullptr, 0, nullptr, nullptr},
                });
    // No import event is raised here, so the user's papers are filled by this call. The first
    // paper keeps `stationery` although it is pre-printed, where the import event would give
    // `stationery-pre-printed`.
    m_poModel->GetMediaHandler().StreamlineNamedPaperImport(false);
    m_poModel->NotifyObservers();
    const struct
    {
        const char* pszSize;
        const char* pszType;
        const char* pszRecycled;
    } s_aExpected[] = {
        {"iso-a4", "stationery", "none"},
        {"unspecified", "stationery-pre-printed", "-"},
        {"iso-a4", "stationery-recycled", "standard"},
        {"iso-a4", "unspecified", "-"},  // only pre-printed and recycled paper name a type
    };
    // The second and fourth papers were stored without a recycled value and must still read "-",
    // so this way of filling adds none.
    for (std::uint32_t u = 0; u < std::size(s_aExpected); ++u)
    {
        SCOPED_TRACE(u);
        const FeatureIdWithContext oEffective =
            KwBelow(Item(true, u), {u"vdrv-effective-col", u"media-col"});
        EXPECT_EQ(Read(KwBelow(oEffective, {u"vdrv-media-size-option"})), s_aExpected[u].pszSize);
        EXPECT_EQ(Read(KwBelow(oEffective, {u"media-type"})), s_aExpected[u].pszType);
        EXPECT_EQ(Read(KwBelow(Item(true, u), {u"media-col", u"media-recycled"})),
                  s_aExpected[u].pszRecycled);
    }
    // The printer's database was not touched.
    EXPECT_EQ(Read(KwBelow(Item(false, 0), {u"vdrv-effective-col", u"media-col", u"media-type"})),
              "-");
}

// Calls the two summary functions directly, without a model, on pairs of front and back.
TEST(MediaCoatingSummaryTest, TheSidesCoatedTableAndTheCoatingShown)
{
    const ValueId u(VAL_UNSPECIFIED);
    // These values serve for both sides. The back ones thus belong to the front feature here,
    // whereas the handler passes a back value read from `media-back-coating`.
    const ValueId none = V(u"media-front-coating", u"none");
    const ValueId glossy = V(u"media-front-coating", u"glossy");
    const ValueId matte = V(u"media-front-coating", u"matte");
    // Unspecified and `none` are different inputs: `none` on both sides is "uncoated", but an
    // unspecified front with a `none` back is "one-sided". The coating follows the front, so
    // glossy over matte shows "glossy"; with `none` on both sides it is "unspecified".
    const struct
    {
        ValueId oFront;
        ValueId oBack;
        const char* pszSides;
        const char* pszCoating;
    } s_aCases[] = {
        {u, u, "unspecified", "unspecified"},  {u, glossy, "one-sided", "unspecified"},
        {u, none, "one-sided", "unspecified"}, {none, none, "uncoated", "unspecified"},
        {glossy, u, "one-sided", "glossy"},    {glossy, none, "one-sided", "glossy"},
        {none, matte, "one-sided", "none"},    {glossy, matte, "two-sided", "glossy"},
    };
    for (const auto& c : s_aCases)
    {
        // Names the failing pair in the output, for example "glossy/none".
        SCOPED_TRACE(Keyword(c.oFront) + "/" + Keyword(c.oBack));
        EXPECT_EQ(Keyword(mediacoating::SidesCoated(c.oFront, c.oBack)), c.pszSides);
        EXPECT_EQ(Keyword(mediacoating::Coating(c.oFront, c.oBack)), c.pszCoating);
    }
}

}  // namespace
}  // namespace handlerstest
