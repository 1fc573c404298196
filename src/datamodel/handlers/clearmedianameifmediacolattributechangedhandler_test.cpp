// The name-clearing handler populated alone: an attribute change overtakes a
// media name chosen apart from `media`, except for a new named paper being
// edited; the effective size option is marked specified after each pass.
#include "datamodel/handlers/clearmedianameifmediacolattributechangedhandler.h"

#include "datamodel/featureref/integerfeatureref.h"
#include "datamodel/handlers/capabilityhandlers_testsupport.h"

#include <gtest/gtest.h>

namespace handlerstest
{
namespace
{

using ClearMediaNameTest = CapabilityHandlerBench<ClearMediaNameIfMediaColAttributeChangedHandler>;

// Both paths start at the job, the context whose size option the handler marks after a pass.
const FeatureIdWithContext kName = KwPath({u"vdrv-media-or-media-key-name"});
const FeatureIdWithContext kEffectiveSize =
    KwPath({u"vdrv-effective-col", u"media-col", u"vdrv-media-size-option"});

// Builds the capabilities for a job with or without `media`, the one difference that decides
// whether the handler subscribes to attribute changes.
std::vector<CapabilityRow> Script(bool fMedia)
{
    // The name is supported in both variants, so a test without `media` can still choose one and
    // see it survive.
    std::vector<std::int32_t> viJob = {FeatureNumber(u"media-col"),
                                       FeatureNumber(u"vdrv-media-or-media-key-name"),
                                       FeatureNumber(u"vdrv-effective-col")};
    if (fMedia)
        viJob.push_back(FeatureNumber(u"media"));
    // `media-type` is listed although no test sets it: its support notice is what makes the
    // handler subscribe. The name offers values of the `media` feature, which is why Name builds
    // its value under `media`.
    std::vector<CapabilityRow> vo = {
        {FeatureIdWithContext(), Capability::SupportedFeatures, viJob},
        {KwPath({u"media-col"}), Capability::SupportedFeatures,
         Numbers({u"media-type", u"media-color", u"media-weight-metric"})},
        {KwPath({u"vdrv-effective-col"}), Capability::SupportedFeatures, Numbers({u"media-col"})},
        {KwPath({u"vdrv-effective-col", u"media-col"}), Capability::SupportedFeatures,
         Numbers({u"vdrv-media-size-option"})},
        {kName, Capability::Options, ValueNumbers(u"media", {u"1", u"2"})},
        {KwPath({u"media-col", u"media-weight-metric"}), Capability::IntegerRange, {1, 999}},
    };
    return vo;
}

class ClearMediaNameIfMediaColAttributeChangedHandlerTest : public ClearMediaNameTest
{
protected:
    // Sets the name alone and leaves `media` unspecified, which is the condition for a later
    // attribute change to clear it.
    void Name(const char16_t* psz)
    {
        m_poModel->GetOptionFeature(kName)->SetValue(KwValue(u"media", psz), true, false);
        m_poModel->NotifyObservers();
    }
    // Gives "-" for a name that is not specified, so a cleared name and one that was never set
    // read the same.
    std::string NameNow()
    {
        if (!m_poModel->GetFeature(kName)->IsSpecified())
            return "-";
        return Keyword(m_poModel->GetOptionFeature(kName)->GetValue());
    }
    // Changes one watched attribute and delivers the notice at once. The value must lie in the
    // scripted range of 1 to 999.
    void Weight(int i)
    {
        m_poModel->GetIntegerFeature(KwPath({u"media-col", u"media-weight-metric"}))->SetValue(i);
        m_poModel->NotifyObservers();
    }
};

TEST_F(ClearMediaNameIfMediaColAttributeChangedHandlerTest, AnAttributeChangeClearsTheName)
{
    Populate(Script(true));
    m_poModel->GetOptionFeature(kEffectiveSize)
        ->SetValue(KwValue(u"vdrv-media-size-option", u"iso-a4"), true, false);
    // The mark is taken off first, so that finding it set at the end can only be the handler's
    // work.
    m_poModel->GetFeature(kEffectiveSize)->SetIsSpecified(false, false);
    Name(u"1");
    ASSERT_EQ(NameNow(), "1");
    Weight(120);
    EXPECT_EQ(NameNow(), "-");
    EXPECT_TRUE(m_poModel->GetFeature(kEffectiveSize)->IsSpecified());
}

TEST_F(ClearMediaNameIfMediaColAttributeChangedHandlerTest, ANameNeverChosenIsLeftAbsent)
{
    // No name was ever chosen: an attribute change has none to clear, and
    // writes none (not even the unset value).
    Populate(Script(true));
    // Looks in the stored settings directly, because NameNow could not tell a missing entry from
    // one written as unspecified.
    ASSERT_EQ(m_poModel->GetCurrentSettingsRef().FindValue(kName), nullptr);
    Weight(120);
    EXPECT_EQ(m_poModel->GetCurrentSettingsRef().FindValue(kName), nullptr);
}

TEST_F(ClearMediaNameIfMediaColAttributeChangedHandlerTest, WithoutMediaNothingIsWatched)
{
    Populate(Script(false));
    m_poModel->GetOptionFeature(kEffectiveSize)
        ->SetValue(KwValue(u"vdrv-media-size-option", u"iso-a4"), true, false);
    // Starts from the same unmarked state as the clearing test, so the two differ only in the
    // support for `media`.
    m_poModel->GetFeature(kEffectiveSize)->SetIsSpecified(false, false);
    Name(u"1");
    Weight(120);
    EXPECT_EQ(NameNow(), "1");
    EXPECT_FALSE(m_poModel->GetFeature(kEffectiveSize)->IsSpecified());
}

TEST_F(ClearMediaNameIfMediaColAttributeChangedHandlerTest, ANameChangeAloneMarksNothing)
{
    // `media` is supported here, so the handler is subscribed; the name change is filtered out of
    // the set, which stays empty, and the pass returns before the marking step.
    Populate(Script(true));
    Name(u"2");
    EXPECT_EQ(NameNow(), "2");
    EXPECT_FALSE(m_poModel->GetFeature(kEffectiveSize)->IsSpecified());
}

}  // namespace
}  // namespace handlerstest
