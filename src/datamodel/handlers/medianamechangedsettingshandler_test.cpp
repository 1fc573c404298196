// The media name handler served directly over a model without handlers:
// which of the media collection, media, key, use-by-name and name changed,
// with media supported or not, decides what follows; a changed media key
// inside a collection that itself takes use-by-name ends its pass.
#include "datamodel/handlers/medianamechangedsettingshandler.h"

#include "datamodel/featureref/booleanfeatureref.h"
#include "datamodel/handlers/sizechain_testsupport.h"
#include "datamodel/notifications/observerpriority.h"

#include <gtest/gtest.h>

namespace handlerstest
{
namespace
{

const FeatureIdWithContext kCol = KwPath({u"media-col"});
// The media collection inside the effective collection, which the handler specifies and
// unspecifies together with the user's own.
const FeatureIdWithContext kEffectiveCol = KwPath({u"vdrv-effective-col", u"media-col"});
const FeatureIdWithContext kMedia = KwPath({u"media"});
const FeatureIdWithContext kKey = KwPath({u"media-col", u"media-key"});
const FeatureIdWithContext kUse = KwPath({u"vdrv-use-media-by-name"});
const FeatureIdWithContext kName = KwPath({u"vdrv-media-or-media-key-name"});

// Scripts a job for the handler. Without fMedia the job lacks `media`, which stops the copying to
// and from the media name; with fUseInMediaCol the media collection supports a use-by-name switch
// of its own, which is what lets a changed media key be collected.
std::vector<CapabilityRow> NameScript(bool fMedia, bool fUseInMediaCol = false)
{
    std::vector<std::int32_t> viJob = {
        FeatureNumber(u"media-col"), FeatureNumber(u"vdrv-use-media-by-name"),
        FeatureNumber(u"vdrv-media-or-media-key-name"), FeatureNumber(u"vdrv-effective-col")};
    if (fMedia)
        viJob.push_back(FeatureNumber(u"media"));
    std::vector<std::int32_t> viCol = {FeatureNumber(u"media-key"), FeatureNumber(u"media-type")};
    if (fUseInMediaCol)
        viCol.push_back(FeatureNumber(u"vdrv-use-media-by-name"));
    std::vector<CapabilityRow> vo = {
        {FeatureIdWithContext(), Capability::SupportedFeatures, viJob},
        {kCol, Capability::SupportedFeatures, viCol},
        {KwPath({u"vdrv-effective-col"}),
         Capability::SupportedFeatures,
         {FeatureNumber(u"media-col")}},
        {kEffectiveCol, Capability::SupportedFeatures, {FeatureNumber(u"media-type")}},
    };
    // Media, key and name all get the same three option numbers, so a value copied from one of
    // them is also a supported option of the others.
    std::vector<std::int32_t> viNames;
    for (const char16_t* psz : {u"1", u"2", u"3"})
        viNames.push_back(KwValue(u"media", psz).GetValueEnum());
    for (const FeatureIdWithContext& o : {kMedia, kKey, kName})
        vo.push_back({o, Capability::Options, viNames});
    return vo;
}

// The constructor makes the two hand-overs that processing depends on, but never registers the
// handler. Changes made through the model therefore do not reach it; a test has to pass the
// changed paths with Deliver, and only those paths count as changed.
class MediaNameChangedSettingsHandlerTest : public SizeChainTest
{
protected:
    explicit MediaNameChangedSettingsHandlerTest(bool fMedia = true, bool fUseInMediaCol = false)
        : SizeChainTest(NameScript(fMedia, fUseInMediaCol), false)
    {
        m_oHandler.IntegrateSourceData(*m_poModel);
        m_oHandler.UpdateCurrentSettings(*m_poModel);
    }
    /// A fresh state: a specified media collection with key "1", name "1",
    /// use-by-name false; media not specified.
    void Start()
    {
        SetOptions({{kKey, u"1"}, {kName, u"1"}, {kMedia, u"unspecified"}});
        // The handler skips a collection whose switch is not specified, so the switch needs a
        // value even where that value is false.
        m_poModel->GetBooleanFeature(kUse)->SetValue(false);
        m_poModel->GetFeature(kCol)->SetIsSpecified(true, false);
        m_poModel->GetFeature(kEffectiveCol)->SetIsSpecified(true, false);
        m_poModel->NotifyObservers();
    }
    // Answers "-" when no value can be read, which keeps a missing switch apart from one that is
    // false.
    std::string Use()
    {
        bool f = false;
        if (!m_poModel->GetBooleanFeature(kUse)->GetValue(f,
                                                          FeatureRef::UNSUPPORTED_FEATURE_ACCEPT))
            return "-";
        return f ? "true" : "false";
    }

    // Keeps pointers into the model. The model belongs to a base class, so this member is
    // destroyed before it.
    MediaNameChangedSettingsHandler m_oHandler;
};

class MediaUnsupportedNameTest : public MediaNameChangedSettingsHandlerTest
{
protected:
    MediaUnsupportedNameTest() : MediaNameChangedSettingsHandlerTest(false) {}
};

class UseByNameInMediaColTest : public MediaNameChangedSettingsHandlerTest
{
protected:
    UseByNameInMediaColTest() : MediaNameChangedSettingsHandlerTest(true, true) {}
};

// Only the media is delivered as changed. As it has a value and the collection is specified, the
// switch turns true, both collections become unspecified, and the refresh copies "2" over the
// name's "1".
TEST_F(MediaNameChangedSettingsHandlerTest, ChoosingAMediaSwitchesToChoosingByName)
{
    Start();
    SetOptions({{kMedia, u"2"}});
    Deliver(m_oHandler, {kMedia}, OBSERVER_PRIORITY_FEATURE_SYNC);
    EXPECT_EQ(Use(), "true");
    EXPECT_FALSE(Specified(kCol));
    EXPECT_FALSE(Specified(kEffectiveCol));
    EXPECT_TRUE(Specified(kMedia));
    EXPECT_EQ(State(kName), "2");
}

TEST_F(MediaNameChangedSettingsHandlerTest, ChangingTheMediaCollectionSwitchesBack)
{
    Start();
    SetOptions({{kMedia, u"2"}});
    Deliver(m_oHandler, {kMedia}, OBSERVER_PRIORITY_FEATURE_SYNC);
    ASSERT_EQ(Use(), "true");
    // Specifying the collection again is what counts as changing it; delivered while unspecified,
    // it would leave the switch at true. The key still holds "1" from the start, and the name goes
    // back from "2" to that.
    m_poModel->GetFeature(kCol)->SetIsSpecified(true, false);
    m_poModel->NotifyObservers();
    Deliver(m_oHandler, {kCol}, OBSERVER_PRIORITY_FEATURE_SYNC);
    EXPECT_EQ(Use(), "false");
    EXPECT_FALSE(Specified(kMedia));
    EXPECT_TRUE(Specified(kEffectiveCol));
    EXPECT_EQ(State(kName), "1");  // the key's
}

// The switch is set but not delivered, so no refresh happens and only the copying of the name is
// tested. Name "3" goes to the media in the first case, leaving the key at "1", and to the key in
// the second, leaving the media without a value.
TEST_F(MediaNameChangedSettingsHandlerTest, TheNameGoesToTheOneInUse)
{
    const struct
    {
        const char* pszName;
        bool fUse;
        const char* pszMedia;
        const char* pszKey;
    } aoCases[] = {{"by name: the media", true, "3", "1"},
                   {"by collection: the key", false, "-", "3"}};
    for (const auto& o : aoCases)
    {
        SCOPED_TRACE(o.pszName);
        Start();
        m_poModel->GetBooleanFeature(kUse)->SetValue(o.fUse);
        SetOptions({{kName, u"3"}});
        Deliver(m_oHandler, {kName}, OBSERVER_PRIORITY_FEATURE_SYNC);
        EXPECT_EQ(State(kMedia), o.pszMedia);
        EXPECT_EQ(State(kKey), o.pszKey);
    }
}

TEST_F(MediaNameChangedSettingsHandlerTest, ChoosingByNameWithoutAMediaChoosesNone)
{
    // A fresh model holds no media: switched to choosing by name through the
    // model, the media stays unset (not the first supported name) and the
    // name follows it.
    Repopulate();
    MediaNameChangedSettingsHandler oHandler;
    // From here on the handler gets its changes from the model's own notifications instead of
    // Deliver.
    AttachAlone(oHandler);
    SetOptions({{kKey, u"2"}});
    m_poModel->GetFeature(kCol)->SetIsSpecified(true, false);
    m_poModel->NotifyObservers();
    // Guards the premise: with any media value held, the switch would copy that value and the test
    // would prove nothing.
    ASSERT_EQ(m_poModel->GetCurrentSettingsRef().FindValue(kMedia), nullptr);
    m_poModel->GetBooleanFeature(kUse)->SetValue(true);
    m_poModel->NotifyObservers();
    EXPECT_EQ(Use(), "true");
    EXPECT_FALSE(Specified(kCol));
    EXPECT_EQ(State(kMedia), "-");
    // The key's "2" must not show up here: when choosing by name, the name follows the media even
    // if that is unspecified.
    EXPECT_EQ(OptionOf(kName), ValueId(VAL_UNSPECIFIED));
    // The local handler is attached to the model and is destroyed at the end of this body, before
    // the fixture's model would be, so the model has to go first.
    m_poModel.reset();
}

TEST_F(MediaNameChangedSettingsHandlerTest, AChangedKeyOfASpecifiedCollectionNamesThePaper)
{
    Start();
    SetOptions({{kKey, u"2"}});
    // The delivered path lies in media-col, whose scripted row holds only media-key and
    // media-type.
    Deliver(m_oHandler, {kKey}, OBSERVER_PRIORITY_FEATURE_SYNC);
    // The key's context holds no use-by-name of its own: not collected.
    EXPECT_EQ(State(kName), "1");
}

TEST_F(MediaNameChangedSettingsHandlerTest, ACollectionWithoutUseByNameIsLeftAlone)
{
    Start();
    // An unspecified switch ends the collection's turn before anything is compared, so media "2"
    // neither unspecifies the collection nor reaches the name.
    m_poModel->GetFeature(kUse)->SetIsSpecified(false, false);
    SetOptions({{kMedia, u"2"}});
    Deliver(m_oHandler, {kMedia}, OBSERVER_PRIORITY_FEATURE_SYNC);
    EXPECT_TRUE(Specified(kCol));
    EXPECT_EQ(State(kName), "1");
}

// The refresh still runs and unspecifies the collection, because that part does not depend on
// `media` being supported; only the copying to the name is held back.
TEST_F(MediaUnsupportedNameTest, WithoutMediaTheNameIsNotTouched)
{
    Start();
    m_poModel->GetBooleanFeature(kUse)->SetValue(true);
    m_poModel->NotifyObservers();
    Deliver(m_oHandler, {kUse}, OBSERVER_PRIORITY_FEATURE_SYNC);
    EXPECT_FALSE(Specified(kCol));
    EXPECT_EQ(State(kName), "1");
}

TEST_F(UseByNameInMediaColTest, AChangedMediaKeyEndsItsPass)
{
    // The key's own collection takes use-by-name, so its path is collected;
    // it is none of its siblings and must still leave the set.
    Start();
    // Gives the inner switch a value, so that the pass gets beyond the check for a specified
    // switch.
    m_poModel->GetBooleanFeature(KwPath({u"media-col", u"vdrv-use-media-by-name"}))
        ->SetValue(false);
    SetOptions({{kKey, u"2"}});
    // That this call returns is the main point: a path left in the set would be taken again on
    // every turn and the loop would not end.
    Deliver(m_oHandler, {kKey}, OBSERVER_PRIORITY_FEATURE_SYNC);
    // None of the derived siblings counts as changed, so nothing is copied and the key keeps its
    // new value.
    EXPECT_EQ(State(kKey), "2");
}

}  // namespace
}  // namespace handlerstest
