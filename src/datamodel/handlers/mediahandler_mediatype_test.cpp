// The media handler's media-type synchronisation over a real data model:
// the derivation table (weight bands at their edges, glossy, holes, tooth,
// pre-printed, recycled, labels, the second stationery), the spreading of a
// changed effective type back into the user's attributes, convergence in a
// few bundles, an unsupported result of a required effective type, and the
// changes that are not looked at.
#include "datamodel/handlers/handlers_testsupport.h"
#include "datamodel/handlers/mediahandler.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace handlerstest
{
namespace
{

// The keyword is looked up together with its feature, so callers name both, even where the feature
// seems obvious from the value.
ValueId V(const char16_t* pszFeature, const char16_t* pszValue)
{
    return ValueId::GetValueIdForStringValue(Kw(pszFeature), CVString(pszValue));
}

ValueId Type(const char16_t* psz)
{
    return V(u"media-type", psz);
}

// Path of a user attribute at job level: media-col, then the attribute. With media-type it ends in
// the same feature as EffectivePath, so the leading collection alone tells the user's type from
// the effective one.
FeatureIdWithContext MediaColPath(const char16_t* pszAttribute)
{
    FeatureIdWithContext o(Kw(u"media-col"));
    o.PushSetting(Kw(pszAttribute));
    return o;
}

// Path of the derived type: vdrv-effective-col, media-col, media-type. Tests read it to see a
// derivation and write it to trigger the spreading back.
FeatureIdWithContext EffectivePath()
{
    FeatureIdWithContext o(Kw(u"vdrv-effective-col"));
    o.PushSetting(Kw(u"media-col"));
    o.PushSetting(Kw(u"media-type"));
    return o;
}

// Capability rows carry plain enum numbers, so the keywords are resolved here rather than in each
// row.
std::vector<std::int32_t> Values(std::initializer_list<const char16_t*> apsz)
{
    std::vector<std::int32_t> vi;
    for (const char16_t* psz : apsz)
        vi.push_back(Type(psz).GetValueEnum());
    return vi;
}

// Every type the derivation table expects has to be in this list, because it feeds the options of
// both the user's and the effective type. The array behind the list lives as long as the list
// itself, here for the whole program, so the loops may walk it at any time.
const std::initializer_list<const char16_t*> kapszTypes = {u"stationery",
                                                           u"stationery-heavyweight",
                                                           u"cardstock-lightweight",
                                                           u"cardstock",
                                                           u"cardstock-heavyweight",
                                                           u"cardstock-glossy",
                                                           u"cardstock-heavyweight-glossy",
                                                           u"cardstock-lightweight-glossy",
                                                           u"stationery-pre-punched",
                                                           u"stationery-rough-surface",
                                                           u"stationery-pre-printed",
                                                           u"stationery-letterhead",
                                                           u"stationery-recycled",
                                                           u"labels",
                                                           u"labels-heavyweight",
                                                           u"labels-extra-heavyweight",
                                                           u"stationery2",
                                                           u"cardstock-lightweight-reloaded",
                                                           u"cardstock-reloaded",
                                                           u"transparency"};

/// The job's media-col with its attributes, and the effective collection,
/// both supporting the media types above (`fRequiredWithoutCardstock`: the
/// effective type is required and cannot be cardstock).
std::vector<CapabilityRow> MediaScript(bool fRequiredWithoutCardstock = false)
{
    // The attributes the job's media-col offers. media-color and media-order-count are here
    // besides those the derivation table sets; the colour serves as the change that must have no
    // effect.
    std::vector<std::int32_t> viAttributes;
    for (const char16_t* psz : {u"media-type", u"media-weight-metric", u"media-hole-count",
                                u"media-tooth", u"media-front-coating", u"media-pre-printed",
                                u"media-recycled", u"media-order-count", u"media-color"})
        viAttributes.push_back(Kw(psz).GetFeatureEnum());
    std::vector<std::int32_t> viEffective = Values(kapszTypes);
    // Only the effective list loses cardstock. The user's list keeps it, so a weight in the
    // cardstock band leads to a result that the effective type cannot take.
    if (fRequiredWithoutCardstock)
        std::erase(viEffective, Type(u"cardstock").GetValueEnum());
    // Each row is a context, a capability and numbers whose meaning depends on the capability:
    // feature enums for SupportedFeatures, value enums for Options, lower and upper bound for
    // IntegerRange.
    std::vector<CapabilityRow> vo = {
        {FeatureIdWithContext(),
         Capability::SupportedFeatures,
         {Kw(u"media-col").GetFeatureEnum(), Kw(u"vdrv-effective-col").GetFeatureEnum()}},
        {Path({FEAT_MEDIA_COL}), Capability::SupportedFeatures, viAttributes},
        {FeatureIdWithContext(Kw(u"vdrv-effective-col")),
         Capability::SupportedFeatures,
         {Kw(u"media-col").GetFeatureEnum()}},
        {MediaColPath(u"media-type"), Capability::Options, Values(kapszTypes)},
        {EffectivePath(), Capability::Options, viEffective},
        {MediaColPath(u"media-weight-metric"), Capability::IntegerRange, {1, 999}},
        {MediaColPath(u"media-order-count"), Capability::IntegerRange, {0, 999}},
        {MediaColPath(u"media-hole-count"),
         Capability::Options,
         {V(u"media-hole-count", u"3").GetValueEnum()}},
        {MediaColPath(u"media-tooth"),
         Capability::Options,
         {V(u"media-tooth", u"coarse").GetValueEnum()}},
        {MediaColPath(u"media-front-coating"),
         Capability::Options,
         {V(u"media-front-coating", u"glossy").GetValueEnum()}},
        {MediaColPath(u"media-pre-printed"),
         Capability::Options,
         {V(u"media-pre-printed", u"pre-printed").GetValueEnum(),
          V(u"media-pre-printed", u"letter-head").GetValueEnum()}},
        {MediaColPath(u"media-recycled"),
         Capability::Options,
         {V(u"media-recycled", u"standard").GetValueEnum()}},
    };
    if (fRequiredWithoutCardstock)
    {
        // The requirement is a property of the enclosing collection, so the row's context stops at
        // media-col and media-type is named in its values.
        FeatureIdWithContext oEffectiveCol(Kw(u"vdrv-effective-col"));
        oEffectiveCol.PushSetting(Kw(u"media-col"));
        vo.push_back(
            {oEffectiveCol, Capability::RequiredFeatures, {Kw(u"media-type").GetFeatureEnum()}});
    }
    return vo;
}

// Holds one populated model per test. The helpers write the user's attributes through the feature
// objects and read results back from the current settings, so a test sees what the handler left
// there.
class MediaTypeTest : public HandlersTest
{
protected:
    explicit MediaTypeTest(bool fRequiredWithoutCardstock = false)
        : m_oSource(MediaScript(fRequiredWithoutCardstock))
    {
        m_poModel = NewModel();
        std::vector<DataSource*> vpo{&m_oSource};
        m_poModel->PopulateFromSourceData(vpo, true);
        if (fRequiredWithoutCardstock)
        {
            // The effective type takes the job's types during population;
            // the product then narrows it.
            std::vector<ValueId> vo;
            // The comparison goes through a string view because two char16_t pointers would
            // compare by address, not by text. Of the twenty types, nineteen remain.
            for (const char16_t* psz : kapszTypes)
                if (std::u16string_view(psz) != u"cardstock")
                    vo.push_back(Type(psz));
            m_poModel->GetCapabilitiesManagerRef().AddOptionsCapability(EffectivePath(), vo, false);
            m_poModel->NotifyObservers();
        }
    }
    /// Sets the user's attributes in one mass set: option keywords, or a
    /// weight (feature media-weight-metric) as a number.
    void SetUser(const char16_t* pszType, int iWeight,
                 std::initializer_list<std::pair<const char16_t*, const char16_t*>> aoOptions = {})
    {
        // The changes are grouped so that type, weight and options belong to one step. A null type
        // or a weight of 0 skips that attribute; it does not clear it, so a value from an earlier
        // call stays.
        m_poModel->BeginMassSet();
        if (pszType != nullptr)
            m_poModel->GetOptionFeature(MediaColPath(u"media-type"))
                ->SetValue(Type(pszType), true, false);
        // Zero can stand for no weight because the scripted range starts at 1.
        if (iWeight > 0)
            m_poModel->GetIntegerFeature(MediaColPath(u"media-weight-metric"))->SetValue(iWeight);
        for (const auto& [pszFeature, pszValue] : aoOptions)
            m_poModel->GetOptionFeature(MediaColPath(pszFeature))
                ->SetValue(V(pszFeature, pszValue), true, false);
        m_poModel->EndMassSet();
    }
    // Returns VAL_UNSPECIFIED whenever the setting is not specified, so tests can compare one
    // number and need no separate status.
    std::int32_t Effective()
    {
        ValueId o(VAL_UNSPECIFIED);
        if (m_poModel->GetCurrentSettingsRef().GetOptionValue(EffectivePath(), o) !=
            SETTING_SPECIFIED)
            return VAL_UNSPECIFIED;
        return o.GetValueEnum();
    }
    std::int32_t UserOption(const char16_t* pszFeature)
    {
        ValueId o(VAL_UNSPECIFIED);
        if (m_poModel->GetCurrentSettingsRef().GetOptionValue(MediaColPath(pszFeature), o) !=
            SETTING_SPECIFIED)
            return VAL_UNSPECIFIED;
        return o.GetValueEnum();
    }
    // Returns -1 when no weight is specified, which cannot be mistaken for a weight in the
    // scripted range of 1 to 999.
    int Weight()
    {
        std::uint32_t u = 0;
        if (m_poModel->GetCurrentSettingsRef().GetIntegerValue(MediaColPath(u"media-weight-metric"),
                                                               u) != SETTING_SPECIFIED)
            return -1;
        return static_cast<int>(u);
    }

    // Declared before the model so that it is destroyed after it; the model is populated through a
    // pointer to this source.
    ScriptedCapabilitiesSource m_oSource;
    std::unique_ptr<DataModelManager> m_poModel;
};

// The queries are phrased as independence, so false means the attribute takes part. The handler
// has such queries for weight, holes and coating only; tooth, pre-printed and recycled show up
// through their rows in the derivation table.
TEST_F(MediaTypeTest, TheProductsTypesMakeEveryAttributeTakePart)
{
    MediaHandler& o = m_poModel->GetMediaHandler();
    EXPECT_FALSE(o.IsWeightIndependentFromMediaType());
    EXPECT_FALSE(o.IsDrilledIndependentFromMediaType());
    EXPECT_FALSE(o.IsCoatingIndependentFromMediaType());
}

struct DerivationCase
{
    const char16_t* pszType;  ///< null: the user's type stays unspecified
    int iWeight;              ///< 0: none
    // A copy of a case shares these pairs and does not own them; they live as long as the array
    // the case was initialised in.
    std::initializer_list<std::pair<const char16_t*, const char16_t*>> aoOptions;
    const char16_t* pszExpected;
};

// Neighbouring weights pin the bands for stationery: 90 to 104 heavyweight, 105 to 176 lightweight
// cardstock, 177 to 220 cardstock, 221 to 300 heavyweight cardstock, and plain stationery at 89
// and 301. Other rows fix precedence: 250 with three holes gives pre-punched, not heavyweight
// cardstock, and glossy without a weight gives the lightweight glossy type. Transparency keeps its
// type at 150, where stationery would change.
TEST_F(MediaTypeTest, TheDerivationTable)
{
    const DerivationCase aoCases[] = {
        {u"stationery", 89, {}, u"stationery"},
        {u"stationery", 90, {}, u"stationery-heavyweight"},
        {u"stationery", 104, {}, u"stationery-heavyweight"},
        {u"stationery", 105, {}, u"cardstock-lightweight"},
        {u"stationery", 176, {}, u"cardstock-lightweight"},
        {u"stationery", 177, {}, u"cardstock"},
        {u"stationery", 220, {}, u"cardstock"},
        {u"stationery", 221, {}, u"cardstock-heavyweight"},
        {u"stationery", 300, {}, u"cardstock-heavyweight"},
        {u"stationery", 301, {}, u"stationery"},
        {u"stationery", 200, {{u"media-front-coating", u"glossy"}}, u"cardstock-glossy"},
        {u"stationery",
         250,
         {{u"media-front-coating", u"glossy"}},
         u"cardstock-heavyweight-glossy"},
        {u"stationery", 0, {{u"media-front-coating", u"glossy"}}, u"cardstock-lightweight-glossy"},
        {u"stationery", 250, {{u"media-hole-count", u"3"}}, u"stationery-pre-punched"},
        {u"stationery", 0, {{u"media-tooth", u"coarse"}}, u"stationery-rough-surface"},
        {nullptr, 0, {{u"media-pre-printed", u"pre-printed"}}, u"stationery-pre-printed"},
        {nullptr, 0, {{u"media-pre-printed", u"letter-head"}}, u"stationery-letterhead"},
        {nullptr, 0, {{u"media-recycled", u"standard"}}, u"stationery-recycled"},
        {u"labels", 219, {}, u"labels-heavyweight"},
        {u"labels", 229, {}, u"labels-extra-heavyweight"},
        {u"labels", 200, {}, u"labels"},
        {u"stationery2", 100, {}, u"stationery2"},
        {u"stationery2", 150, {}, u"cardstock-lightweight-reloaded"},
        {u"transparency", 150, {}, u"transparency"},
    };
    for (const DerivationCase& o : aoCases)
    {
        // Each case needs a fresh model, since SetUser never clears and holes or coating from one
        // row would colour the next. TearDown therefore runs once per case and again when the test
        // ends, so it has to bear repeated calls.
        MediaTypeTest::TearDown();
        m_poModel = NewModel();
        std::vector<DataSource*> vpo{&m_oSource};
        m_poModel->PopulateFromSourceData(vpo, true);
        SetUser(o.pszType, o.iWeight, o.aoOptions);
        // The expected keyword is converted to UTF-8 for the message, as a char16_t pointer would
        // not print as text.
        EXPECT_EQ(Effective(), Type(o.pszExpected).GetValueEnum())
            << CVString(o.pszExpected).ToUtf8() << " from weight " << o.iWeight;
    }
}

// Traces the full round: 200 lies in the 177 to 220 band and gives cardstock, which is spread back
// as stationery with weight 219. Since 219 is in the same band, deriving again gives cardstock and
// the exchange settles. A written-back weight outside its own band would keep the two sides
// changing.
TEST_F(MediaTypeTest, StationeryOfTwoHundredGramsConvergesToCardstockOf219)
{
    SetUser(u"stationery", 200);
    EXPECT_EQ(Effective(), Type(u"cardstock").GetValueEnum());
    EXPECT_EQ(UserOption(u"media-type"), Type(u"stationery").GetValueEnum());
    EXPECT_EQ(Weight(), 219);
}

TEST_F(MediaTypeTest, AChangedEffectiveTypeIsSpreadIntoTheUsersAttributes)
{
    SetUser(u"stationery", 0, {{u"media-hole-count", u"3"}});
    EXPECT_EQ(Effective(), Type(u"stationery-pre-punched").GetValueEnum());
    // Writes the effective type directly, which drives the opposite direction from SetUser. No
    // mass set surrounds it, so the notification is sent explicitly before the results are read.
    m_poModel->GetOptionFeature(EffectivePath())
        ->SetValue(Type(u"cardstock-heavyweight"), true, false);
    m_poModel->NotifyObservers();
    EXPECT_EQ(UserOption(u"media-type"), Type(u"stationery").GetValueEnum());
    EXPECT_EQ(Weight(), 229);
    // The holes have to go: they outrank weight in the derivation, so leaving them would turn the
    // type back into stationery-pre-punched despite the weight of 229.
    EXPECT_EQ(UserOption(u"media-hole-count"), VAL_UNSPECIFIED);
    EXPECT_EQ(Effective(), Type(u"cardstock-heavyweight").GetValueEnum());
}

TEST_F(MediaTypeTest, AnUnspecifiedUserTypeWithNothingSetLeavesTheEffectiveTypeUnspecified)
{
    SetUser(u"stationery", 150);
    // Proves that a type had been derived first; otherwise the final check would also pass if
    // nothing had ever been set.
    ASSERT_EQ(Effective(), Type(u"cardstock-lightweight").GetValueEnum());
    // Type and weight are cleared together, because a remaining weight is still an attribute to
    // derive from.
    m_poModel->BeginMassSet();
    m_poModel->GetOptionFeature(MediaColPath(u"media-type"))->SetIsSpecified(false, false);
    m_poModel->GetIntegerFeature(MediaColPath(u"media-weight-metric"))
        ->SetIsSpecified(false, false);
    m_poModel->EndMassSet();
    EXPECT_EQ(Effective(), VAL_UNSPECIFIED);
}

TEST_F(MediaTypeTest, ChangesThatAreNotMediaAttributesChangeNothing)
{
    SetUser(u"stationery", 150);
    ASSERT_EQ(Effective(), Type(u"cardstock-lightweight").GetValueEnum());
    // A colour alone, and the weight inside the effective collection.
    m_poModel->GetOptionFeature(MediaColPath(u"media-color"))
        ->SetValue(V(u"media-color", u"blue"), true, false);
    // Same leaf feature as the user's weight but under the effective collection. Taken for the
    // user's weight, 300 would give cardstock-heavyweight.
    FeatureIdWithContext oEffectiveWeight(Kw(u"vdrv-effective-col"));
    oEffectiveWeight.PushSetting(Kw(u"media-col"));
    oEffectiveWeight.PushSetting(Kw(u"media-weight-metric"));
    // Written straight into the current settings; the script has no range row for a weight at this
    // path.
    m_poModel->GetCurrentSettingsRef().SetIntegerValue(oEffectiveWeight, 300);
    m_poModel->NotifyObservers();
    EXPECT_EQ(Effective(), Type(u"cardstock-lightweight").GetValueEnum());
    // 141 is what the first synchronisation wrote back for cardstock-lightweight in place of 150,
    // so the check shows that the later changes left it alone.
    EXPECT_EQ(Weight(), 141);
}

// TEST_F constructs its fixture without arguments, so the variant with a required effective type
// needs a class of its own.
class RequiredEffectiveTypeTest : public MediaTypeTest
{
protected:
    RequiredEffectiveTypeTest() : MediaTypeTest(true) {}
};

// The same input gives cardstock in the unrestricted model. Here the effective type cannot take it
// and cannot be left unspecified either, so the feature's default stands in. The expected value is
// read from the feature, not spelled out, so the test does not depend on which type is the
// default.
TEST_F(RequiredEffectiveTypeTest, AnUnsupportedResultOfARequiredTypeBecomesItsDefault)
{
    SetUser(u"stationery", 200);
    const std::int32_t iEffective = Effective();
    EXPECT_NE(iEffective, Type(u"cardstock").GetValueEnum());
    EXPECT_EQ(ValueId(static_cast<tagValueEnum>(iEffective)),
              m_poModel->GetOptionFeature(EffectivePath())->GetDefaultValue());
}

}  // namespace
}  // namespace handlerstest
