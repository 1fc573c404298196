// The custom size event handler over a real data model, the test
// application services and the user's registry store: the editing features
// filled when the dialog opens, a size saved, renamed and deleted with the
// store's text after each step (also for names that look like paths, like
// the counter or like nothing), fresh form ids from 10000, the front cover's
// save that leaves fit-to-new-size alone, and the hold released when a save
// is refused.
#include "datamodel/handlers/customsizeeventhandler.h"

#include "datamodel/datamodeldll/applicationfeatureservices_testsupport.h"
#include "datamodel/featureref/dimensionfeatureref.h"
#include "datamodel/featureref/stringfeatureref.h"
#include "datamodel/handlers/handlers_testsupport.h"
#include "datamodel/notifications/eventwithfeaturenotification.h"
#include "environment/user.h"
#include "platform/registry/iregistrystore.h"
#include "platform/registry/registrytext.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace handlerstest
{
namespace
{

constexpr auto VAL_NA_LETTER = DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_NA_LETTER;
constexpr auto VAL_ISO_A4 = DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_ISO_A4;
constexpr auto VAL_VELKOR_CUSTOM = DataModelIds::VAL_VELKORCUSTOM;
constexpr auto VAL_MILLIMETERS = DataModelIds::VAL_DRV_UNITS_MILLIMETERS;
constexpr auto VAL_INCHES = DataModelIds::VAL_DRV_UNITS_INCHES;

// Serves as the default path of Send and Option, so a test that names no path works on the
// job-level media collection.
const FeatureIdWithContext kOption = KwPath({u"media-col", u"vdrv-media-size-option"});
// Holds the same option inside the front cover. The tests use it to show which effects of an event
// reach beyond the collection the event names, and which stay out.
const FeatureIdWithContext kCoverOption =
    KwPath({u"cover-front", u"media-col", u"vdrv-media-size-option"});
// The name lies outside both media collections, so a save for the job and a save for the cover
// read the same typed name.
const FeatureIdWithContext kName = KwPath({u"vdrv-media-size-custom-name"});

/// A printer that offers Letter and A4 in its media collections and at job
/// level a fit-to-new-size choice.
class SizesSource final : public DataSource
{
public:
    // Builds the capability tree by path: the features at the root, then the members of each media
    // collection, then the choices. Values are offered for the job-level option and for
    // fit-to-new-size. The cover's option gets no list here, so the tests judge the cover by its
    // current setting.
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        const auto List = [](std::initializer_list<const char16_t*> apsz)
        {
            FeatureIdList o;
            for (const char16_t* psz : apsz)
                o.AddFeature(Kw(psz));
            return o;
        };
        oCaps.AddListOfFeaturesSupportedCapability(
            FeatureIdWithContext(),
            List({u"media-col", u"cover-front", u"vdrv-fit-to-new-size",
                  u"vdrv-media-size-custom-name", u"vdrv-media-size-custom-width",
                  u"vdrv-media-size-custom-length", u"vdrv-media-size-custom-units"}),
            true);
        // Both collections get the same members, so that a renamed size can replace the old one in
        // the front cover as well as at job level.
        for (const FeatureIdWithContext& o :
             {KwPath({u"media-col"}), KwPath({u"cover-front", u"media-col"})})
            oCaps.AddListOfFeaturesSupportedCapability(
                o, List({u"vdrv-media-size-option", u"vdrv-media-size-units", u"media-size"}),
                true);
        oCaps.AddListOfFeaturesSupportedCapability(KwPath({u"cover-front"}), List({u"media-col"}),
                                                   true);
        oCaps.AddOptionsCapability(kOption, {ValueId(VAL_NA_LETTER), ValueId(VAL_ISO_A4)}, false);
        oCaps.AddOptionsCapability(KwPath({u"vdrv-fit-to-new-size"}),
                                   {ValueId(VAL_NA_LETTER), ValueId(VAL_ISO_A4)}, false);
    }
    // Contributes no settings; a test that needs a certain starting value, such as A4, sets it
    // itself.
    void UpdateCurrentSettings(FeatureServices&) override {}
};

class CustomSizeEventHandlerTest : public HandlersTest
{
protected:
    CustomSizeEventHandlerTest() : m_poModel(NewModel(&m_oApp))
    {
        // The vector holds a plain pointer to the fixture's own source, so nothing is handed over
        // and the source lives as long as the fixture.
        std::vector<DataSource*> vpo{&m_oSource};
        m_poModel->PopulateFromSourceData(vpo, true);
        // Loads the base text from the product's strings instead of spelling it out, so the
        // expected names, this text followed by a space and a number, do not depend on its
        // wording.
        m_sBase = m_oStrings.LoadStringW(713);
    }

    // Delivers the event and then the changes it caused. If ProcessEvent throws, NotifyObservers
    // is not reached, so a test of a refused save has to trigger the next delivery itself, as Type
    // does.
    void Send(DataModelIds::EventEnum e, const FeatureIdWithContext& oOption = kOption)
    {
        m_poModel->ProcessEvent(EventWithFeatureNotification(EventId(e), oOption));
        m_poModel->NotifyObservers();
    }
    /// Fills the dialog's features: name, width and length in mm, units.
    void Type(const CVString& sName, double dWidth, double dLength, tagValueEnum eUnits)
    {
        // The name goes to the top-level feature, the other three to the job-level media
        // collection. A test of the cover therefore sets its width and length itself.
        m_poModel->GetStringFeature(kName)->SetValue(sName);
        m_poModel->GetDimensionFeature(KwPath({u"media-col", u"vdrv-media-size-custom-width"}))
            ->SetValue(Mm(dWidth));
        m_poModel->GetDimensionFeature(KwPath({u"media-col", u"vdrv-media-size-custom-length"}))
            ->SetValue(Mm(dLength));
        m_poModel->GetOptionFeature(KwPath({u"media-col", u"vdrv-media-size-custom-units"}))
            ->SetValue(ValueId(eUnits), true, false);
        // Delivers the typed values before the caller sends its event.
        m_poModel->NotifyObservers();
    }
    CVString Name()
    {
        CVString s;
        m_poModel->GetCurrentSettingsRef().GetStringValue(kName, s);
        return s;
    }
    // Gives a default ValueId for any state other than specified. A check that the option differs
    // from a deleted size thus holds both when another value took its place and when none is set.
    ValueId Option(const FeatureIdWithContext& oPath = kOption)
    {
        ValueId o;
        if (m_poModel->GetCurrentSettingsRef().GetOptionValue(oPath, o) != SETTING_SPECIFIED)
            return ValueId();
        return o;
    }
    std::vector<ValueId> Offered(const FeatureIdWithContext& oPath = kOption)
    {
        std::vector<ValueId> vo;
        m_poModel->GetCapabilitiesManagerRef().GetOptions(oPath, vo);
        return vo;
    }
    // Asks about the job-level option, the one media option to which SizesSource gives a list of
    // values.
    bool IsOffered(const ValueId& o) const
    {
        std::vector<ValueId> vo;
        m_poModel->GetCapabilitiesManagerRef().GetOptions(kOption, vo);
        return std::find(vo.begin(), vo.end(), o) != vo.end();
    }
    /// The driver's user key as registry text, without its first line.
    static std::string Store()
    {
        // Reads the registry store itself and not the dictionary, so a test sees what was really
        // written. Any failure to dump gives "(no key)", which keeps a missing key apart from an
        // empty one. The text starts after the first blank line.
        std::string s;
        const LSTATUS l = platform::RegistryText::Dump(platform::IRegistryStore::Default(),
                                                       u"HKCU\\Software\\Velkor\\PrinterDriver", s);
        if (l != ERROR_SUCCESS)
            return "(no key)";
        const std::size_t u = s.find("\n\n");
        return u == std::string::npos ? s : s.substr(u + 2);
    }
    PageSizeDictionary& Dictionary() { return *m_oApp.GetPageSizeDictionary(true); }

    // The order of these members matters: the model is built from the address of m_oApp and so
    // must follow it. Destruction runs backwards, so the model goes before the source and the
    // application services it was given.
    TestApplicationFeatureServices m_oApp{&m_oProduct};
    SizesSource m_oSource;
    std::unique_ptr<DataModelManager> m_poModel;
    CVString m_sBase;
};

TEST_F(CustomSizeEventHandlerTest, AddInitGeneratesTheSmallestFreeNameAndTheCustomSizeDefaults)
{
    Send(EVENT_DRIVER_UI_CUSTOM_SIZE_ADD_INIT);
    EXPECT_EQ(Name(), m_sBase + u" 1");
    // The predefined custom entry is the expected origin of the width and units shown for a new
    // size.
    const PageSizeDictionaryEntry& oCustom =
        Dictionary().GetPageSizeEntryRef(ValueId(VAL_VELKOR_CUSTOM));
    Dimension o;
    m_poModel->GetCurrentSettingsRef().GetDimensionValue(
        KwPath({u"media-col", u"vdrv-media-size-custom-width"}), o);
    EXPECT_EQ(o, oCustom.GetWidth());
    EXPECT_EQ(Option(KwPath({u"media-col", u"vdrv-media-size-custom-units"})),
              oCustom.GetDisplayUnits());

    // Sizes named "1" and "3": the next one is "2"; once "1" is deleted it is free again.
    Dictionary().AddCustomSize(m_sBase + u" 1", Mm(100), Mm(150), VAL_MILLIMETERS, 0);
    Dictionary().AddCustomSize(m_sBase + u" 3", Mm(100), Mm(160), VAL_MILLIMETERS, 0);
    Send(EVENT_DRIVER_UI_CUSTOM_SIZE_ADD_INIT);
    // With 1 and 3 taken the gap is filled: the result is 2, not 3 as from counting the sizes nor
    // 4 as from the highest number.
    EXPECT_EQ(Name(), m_sBase + u" 2");
    // The dictionary hands out const entries, so the flag is set on a copy that then replaces the
    // entry. The index 0 relies on the size having been added above.
    const PageSizeDictionaryEntry& oFirst = *Dictionary().GetPageSizeEntryRefs(m_sBase + u" 1")[0];
    PageSizeDictionaryEntry oFlagged(oFirst);
    oFlagged.SetFlagForDeletion(true);
    Dictionary().ReplaceEntry(oFirst, oFlagged);
    Send(EVENT_DRIVER_UI_CUSTOM_SIZE_ADD_INIT);
    // The flagged entry was replaced, not removed, yet its name no longer counts as taken, so the
    // search stops at 1 before it comes to the free 2.
    EXPECT_EQ(Name(), m_sBase + u" 1");
}

// A4 is not one of the user's sizes and cannot be edited in place, so the dialog gets a generated
// name, as when adding. No custom size exists yet, hence number 1.
TEST_F(CustomSizeEventHandlerTest, EditInitOfANamedPaperSizeEditsANewCustomSize)
{
    m_poModel->GetOptionFeature(kOption)->SetValue(ValueId(VAL_ISO_A4), true, false);
    m_poModel->NotifyObservers();
    Send(EVENT_DRIVER_UI_CUSTOM_SIZE_EDIT_INIT);
    EXPECT_EQ(Name(), m_sBase + u" 1");
}

/// One run of the dialog through its five steps, with the names typed.
struct StoreCase
{
    // The expected spellings are written out instead of being asked from PageSizeDictionary, so a
    // change in how names are encoded fails the test rather than changing both sides alike.
    const char16_t* pszFirst;
    const char16_t* pszSecond;
    const char* pszFirstKey;      ///< the subkey as the store's text spells it
    const char* pszFirstIdValue;  ///< the form-id value name
    const char* pszSecondKey;
    const char* pszSecondIdValue;
};

TEST_F(CustomSizeEventHandlerTest, TheRegistryFollowsEachStepAndTypedNamesAddressOnlyTheirOwnSize)
{
    // In the second row the backslash, hex 5C, becomes %5C in the value name; in the key line the
    // percent sign, hex 25, appears as %0025, giving x%00255Cy. Otherwise x\y would address a
    // subkey y below x. In the third row the key needs no change, as size keys lie apart from the
    // counter, but the value name gets a leading % because it would otherwise overwrite the
    // counter.
    const StoreCase s_aCases[] = {
        {u"A", u"B", "A", "A", "B", "B"},
        {u"x\\y", u"../z", "x%00255Cy", "x%5Cy", "../z", "../z"},
        {u"Next Custom Form Id", u"B", "Next Custom Form Id", "%Next Custom Form Id", "B", "B"},
    };
    const std::string sRoot = "\\Software\\Velkor\\PrinterDriver";
    // Runs on through the rows, as the store is not cleared between them. Each row saves twice, so
    // the rows use 10000 and 10001, 10002 and 10003, 10004 and 10005, and the counter ends at
    // 10006. The first number assumes a store without a counter.
    int iNextId = 10000;
    for (const StoreCase& c : s_aCases)
    {
        SCOPED_TRACE(c.pszFirstKey);
        // Add: the dialog opens; the store is untouched.
        const std::string sBefore = Store();
        Send(EVENT_DRIVER_UI_CUSTOM_SIZE_ADD_INIT);
        EXPECT_EQ(Store(), sBefore);

        // Save new: the size and its form id.
        Type(CVString(c.pszFirst), 215.9, 279.4, VAL_MILLIMETERS);
        Send(EVENT_DRIVER_UI_CUSTOM_SIZE_SAVE_NEW);
        const ValueId oFirst = Option();
        // The value carries the name as typed, for example custom_size[x\y]; the encoding is for
        // registry names alone.
        EXPECT_EQ(oFirst.GetAsCpssString(), CVString(u"custom_size[") + c.pszFirst + u"]");
        EXPECT_TRUE(IsOffered(oFirst));
        // A save at job level also moves fit-to-new-size to the new size; a save inside the cover
        // must not.
        EXPECT_EQ(Option(KwPath({u"vdrv-fit-to-new-size"})), oFirst);
        // Sizes are stored in thousandths of a millimeter: 215.9 mm is 215900, hex 34b5c, and
        // 279.4 mm is 279400, hex 44368. The closing bracket after the key name keeps a longer
        // name from matching.
        const std::string sFirst = sRoot + "\\Velkor Custom Paper Sizes\\" + c.pszFirstKey +
                                   "]\n\"WidthInThousandthsOfAMillimeter\"=dword:00034b5c\n"
                                   "\"LengthInThousandthsOfAMillimeter\"=dword:00044368\n"
                                   "\"IsMetricUnits\"=hex:01\n";
        const std::string sStore = Store();
        EXPECT_NE(sStore.find(sFirst), std::string::npos) << sStore;
        char acId[16];
        // The store's text writes a dword as eight hex digits: 10000 appears as 00002710 and the
        // counter after it as 00002711.
        std::snprintf(acId, sizeof acId, "%08x", iNextId);
        char acNext[16];
        std::snprintf(acNext, sizeof acNext, "%08x", iNextId + 1);
        // The opening quote is part of the search, so in the third row the size's value, which
        // starts with %, cannot be mistaken for the counter.
        EXPECT_NE(sStore.find(std::string("\"") + c.pszFirstIdValue + "\"=dword:" + acId),
                  std::string::npos)
            << sStore;
        EXPECT_NE(sStore.find(std::string("\"Next Custom Form Id\"=dword:") + acNext),
                  std::string::npos)
            << sStore;
        ++iNextId;
        // The next run's catalogue reads the size back under the typed name.
        const PageSizeDictionary oNextRun(nullptr, false);
        // This dictionary is built afresh, so in the second row it must have turned the encoded
        // key back into x\y to find the size.
        EXPECT_EQ(oNextRun.GetPageSizeEntryRefs(CVString(c.pszFirst)).size(), 1u);

        // Edit: the dialog shows the size.
        Send(EVENT_DRIVER_UI_CUSTOM_SIZE_EDIT_INIT);
        EXPECT_EQ(Name(), CVString(c.pszFirst));

        // Save modified under the second name, in inches: the first is gone,
        // also from the front cover that held it.
        m_poModel->GetOptionFeature(kCoverOption)->SetValue(oFirst, true, false);
        Type(CVString(c.pszSecond), 100, 200, VAL_INCHES);
        Send(EVENT_DRIVER_UI_CUSTOM_SIZE_SAVE_MODIFIED);
        const ValueId oSecond = Option();
        EXPECT_EQ(oSecond.GetAsCpssString(), CVString(u"custom_size[") + c.pszSecond + u"]");
        EXPECT_FALSE(IsOffered(oFirst));
        EXPECT_TRUE(IsOffered(oSecond));
        // The event named the job-level option, yet the cover held the old size and must follow
        // the rename, or it would keep a size that is no longer offered.
        EXPECT_EQ(Option(kCoverOption), oSecond);
        EXPECT_EQ(Option(KwPath({u"cover-front", u"media-col", u"vdrv-media-size-units"})),
                  ValueId(VAL_INCHES));
        const std::string sModified = Store();
        EXPECT_EQ(sModified.find(sFirst), std::string::npos) << sModified;
        // The unit choice does not scale the numbers: 100 mm is still 100000, hex 186a0, and 200
        // mm is 200000, hex 30d40. Inches show up just as the metric flag being 00.
        EXPECT_NE(sModified.find(sRoot + "\\Velkor Custom Paper Sizes\\" + c.pszSecondKey +
                                 "]\n\"WidthInThousandthsOfAMillimeter\"=dword:000186a0\n"
                                 "\"LengthInThousandthsOfAMillimeter\"=dword:00030d40\n"
                                 "\"IsMetricUnits\"=hex:00\n"),
                  std::string::npos)
            << sModified;
        // A rename takes a fresh form id instead of keeping the old one: in the first row A had
        // 10000 and B gets 10001.
        std::snprintf(acId, sizeof acId, "%08x", iNextId);
        EXPECT_NE(sModified.find(std::string("\"") + c.pszSecondIdValue + "\"=dword:" + acId),
                  std::string::npos)
            << sModified;
        ++iNextId;

        // Delete: the size leaves the settings, the offered sizes and the store.
        Send(EVENT_DRIVER_UI_CUSTOM_SIZE_DELETE);
        EXPECT_NE(Option(), oSecond);
        EXPECT_NE(Option(kCoverOption), oSecond);
        EXPECT_FALSE(IsOffered(oSecond));
        const std::string sDeleted = Store();
        EXPECT_EQ(sDeleted.find(std::string("Velkor Custom Paper Sizes\\") + c.pszSecondKey),
                  std::string::npos)
            << sDeleted;
        EXPECT_EQ(sDeleted.find(std::string("\"") + c.pszSecondIdValue + "\"=dword"),
                  std::string::npos)
            << sDeleted;
        // The counter went on and was never reset by a size's name.
        std::snprintf(acNext, sizeof acNext, "%08x", iNextId);
        EXPECT_NE(sDeleted.find(std::string("\"Next Custom Form Id\"=dword:") + acNext),
                  std::string::npos)
            << sDeleted;
    }
}

TEST_F(CustomSizeEventHandlerTest, AnEmptyNameIsRefusedAndTheStoreAndTheHoldSurvive)
{
    // Stores a valid size first, so the later comparison has a size, a form id and a counter that
    // a refused save could have disturbed.
    Type(CVString(u"Kept"), 100, 100, VAL_MILLIMETERS);
    Send(EVENT_DRIVER_UI_CUSTOM_SIZE_SAVE_NEW);
    const std::string sBefore = Store();
    ASSERT_NE(sBefore.find("Velkor Custom Paper Sizes\\Kept]"), std::string::npos);

    Type(CVString(), 120, 120, VAL_MILLIMETERS);
    EXPECT_THROW(Send(EVENT_DRIVER_UI_CUSTOM_SIZE_SAVE_NEW), ExceptionInvalidPaperSizeData);
    // Comparing the whole text covers the counter too: a refused save must not use up a form id.
    EXPECT_EQ(Store(), sBefore);

    // The hold was released: a change is delivered again.
    std::vector<SpyCall> voLog;
    Spy oSpy("spy", voLog);
    // The spy watches the name alone, so the four features that Type sets lead to one call. Were
    // the hold still in place, the log would stay empty.
    m_poModel->RegisterObserver(oSpy, SETTINGS_CURRENT, kName,
                                FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                OBSERVER_PRIORITY_FEATURE_SYNC);
    Type(CVString(u"Again"), 120, 120, VAL_MILLIMETERS);
    EXPECT_EQ(voLog.size(), 1u);
    // The spy is a local object registered by reference, so it has to be taken out before it goes
    // out of scope while the model lives on.
    m_poModel->UnregisterObserver(oSpy, SETTINGS_CURRENT, kName,
                                  FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                  OBSERVER_PRIORITY_FEATURE_SYNC);
}

TEST_F(CustomSizeEventHandlerTest, DeletingANamedPaperSizeIsRefused)
{
    m_poModel->GetOptionFeature(kOption)->SetValue(ValueId(VAL_ISO_A4), true, false);
    m_poModel->NotifyObservers();
    EXPECT_THROW(Send(EVENT_DRIVER_UI_CUSTOM_SIZE_DELETE), ExceptionNotAVlkCustomSize);
    // The refusal must come before the settings are touched: A4 stays selected.
    EXPECT_EQ(Option(), ValueId(VAL_ISO_A4));
}

TEST_F(CustomSizeEventHandlerTest, SavingUnderAnExistingNameReusesItsValue)
{
    Type(CVString(u"Same"), 100, 150, VAL_MILLIMETERS);
    Send(EVENT_DRIVER_UI_CUSTOM_SIZE_SAVE_NEW);
    const ValueId oFirst = Option();
    // Moves the option away from the saved size, so that finding the first value again proves the
    // second save selected it. Type delivers this change along with its own.
    m_poModel->GetOptionFeature(kOption)->SetValue(ValueId(VAL_NA_LETTER), true, false);
    Type(CVString(u"Same"), 110, 160, VAL_MILLIMETERS);
    Send(EVENT_DRIVER_UI_CUSTOM_SIZE_SAVE_NEW);
    EXPECT_EQ(Option(), oFirst);
    // The value is the same but its entry is new: the width went from 100 to 110 mm.
    EXPECT_NEAR(Dictionary().GetPageSizeEntryRef(oFirst).GetWidth().GetDoubleValue(
                    Dimension::UNITS_MILLIMETERS),
                110.0, 1e-6);
    // The second save replaced the entry; a second one under the same name would make this 2.
    EXPECT_EQ(Dictionary().GetPageSizeEntryRefs(PST_VELKOR_CUSTOM).size(), 1u);
}

TEST_F(CustomSizeEventHandlerTest, ASaveInsideAFrontCoverLeavesFitToNewSizeAlone)
{
    // A4 differs from the size about to be saved, so a save that wrongly moved fit-to-new-size
    // would show.
    m_poModel->GetOptionFeature(KwPath({u"vdrv-fit-to-new-size"}))
        ->SetValue(ValueId(VAL_ISO_A4), true, false);
    m_poModel->GetStringFeature(kName)->SetValue(CVString(u"Cover"));
    m_poModel->GetDimensionFeature(KwPath({u"cover-front", u"vdrv-media-size-custom-width"}))
        ->SetValue(Mm(150));
    m_poModel->GetDimensionFeature(KwPath({u"cover-front", u"vdrv-media-size-custom-length"}))
        ->SetValue(Mm(250));
    m_poModel->NotifyObservers();
    Send(EVENT_DRIVER_UI_CUSTOM_SIZE_SAVE_NEW, kCoverOption);
    EXPECT_EQ(Option(kCoverOption).GetAsCpssString(), CVString(u"custom_size[Cover]"));
    EXPECT_EQ(Option(KwPath({u"vdrv-fit-to-new-size"})), ValueId(VAL_ISO_A4));
    // The width set below the cover arrives in the entry, so the save takes its measurements from
    // the place named by the event's path.
    EXPECT_NEAR(Dictionary()
                    .GetPageSizeEntryRef(Option(kCoverOption))
                    .GetWidth()
                    .GetDoubleValue(Dimension::UNITS_MILLIMETERS),
                150.0, 1e-6);
}

TEST_F(CustomSizeEventHandlerTest, EventsBeforeTheModelIsPopulatedAreIgnored)
{
    // This handler stands alone: it has application services, but no model has called its
    // registration or integration methods, so its feature services are still null. That alone must
    // make it ignore the event, without an exception.
    CustomSizeEventHandler oHandler(m_oStrings, &m_oApp);
    oHandler.ProcessNotification(
        EventWithFeatureNotification(EventId(EVENT_DRIVER_UI_CUSTOM_SIZE_DELETE), kOption),
        OBSERVER_PRIORITY_EVENT_DEFAULT);
    // Nothing was written, not even the driver's key, which also shows that populating the
    // fixture's own model leaves the store untouched.
    EXPECT_EQ(Store(), "(no key)");
}

}  // namespace
}  // namespace handlerstest
