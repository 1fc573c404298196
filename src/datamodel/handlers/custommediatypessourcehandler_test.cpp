// The custom media types handlers over a real data model, a source file and
// the user's registry: the visible types offered first in every media
// collection, the recently used list (a sixth type, a repeat, the values
// that never enter, a name holding "|", another source, a changed source),
// and the names of run-time media types recorded once.
#include "datamodel/handlers/custommediatypessourcehandler.h"

#include "datamodel/featureref/stringfeatureref.h"
#include "datamodel/handlers/custommediatypeshandler.h"
#include "datamodel/handlers/handlers_testsupport.h"
#include "datamodel/notifications/eventwithfeaturenotification.h"
#include "environment/user.h"
#include "platform/paths/windowspath.h"
#include "platform/testing/fixedclock.h"
#include "utilities/utilitiesdll/simplefile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace handlerstest
{
namespace
{

const CVString s_sSource(u"C:\\ProgramData\\Velkor\\MediaTypes.xml");
const CVString s_sOtherSource(u"C:\\ProgramData\\Velkor\\OtherMediaTypes.xml");

// Builds the value from its keyword alone, so a test can compare it with what the model offers or
// stores.
ValueId MediaType(const char16_t* psz)
{
    return ValueId(Kw(u"media-type"), CVString(psz));
}

// The job's own media type: the path with no sheet or cover in front, and the one Choose uses
// unless told otherwise.
const FeatureIdWithContext kMediaType = KwPath({u"media-col", u"media-type"});

// Puts the given type elements into a whole source document and writes it at the place the Windows
// path maps to on the machine running the tests. Directories are made as needed, so the file need
// not exist before.
void WriteSource(const CVString& sPath, const std::string& sTypes)
{
    const std::string sText =
        "<?xml version=\"1.0\"?><custom-media-types>" + sTypes + "</custom-media-types>";
    std::filesystem::path oFile;
    // A fatal assertion leaves this helper only, which is why it must return void; the calling
    // test goes on and fails later at what it expects.
    ASSERT_EQ(platform::MapWindowsPath(sPath.GetView(), oFile), ERROR_SUCCESS);
    std::filesystem::create_directories(oFile.parent_path());
    SimpleFile(sPath, kCharacterEncodingAsStored)
        .WriteTheFile(ByteBuffer(reinterpret_cast<const BYTE*>(sText.data()),
                                 static_cast<DWORD>(sText.size())),
                      kFileAttributeActionNone);
}

/// A printer whose media collections (the job's and the front cover's) offer
/// three media types.
class MediaTypesSource final : public DataSource
{
public:
    // Declares which features exist in which collection, then the values of the media type. Here
    // custom1 stands for the generic names that the handler replaces by types from the source
    // file.
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        FeatureIdList oJob;
        oJob.AddFeature(Kw(u"media-col"));
        oJob.AddFeature(Kw(u"cover-front"));
        oJob.AddFeature(Kw(u"vdrv-printer-name"));
        // The empty path is the job level. The printer name is listed there too, because Populate
        // sets it.
        oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oJob, true);
        FeatureIdList oCol;
        oCol.AddFeature(Kw(u"media-type"));
        oCaps.AddListOfFeaturesSupportedCapability(KwPath({u"media-col"}), oCol, true);
        FeatureIdList oCover;
        oCover.AddFeature(Kw(u"media-col"));
        oCaps.AddListOfFeaturesSupportedCapability(KwPath({u"cover-front"}), oCover, true);
        oCaps.AddListOfFeaturesSupportedCapability(KwPath({u"cover-front", u"media-col"}), oCol,
                                                   true);
        // Values are given for the job's path and not for the front cover's, yet the first test
        // expects stationery, custom1 and bond at the cover as well.
        oCaps.AddOptionsCapability(
            kMediaType, {MediaType(u"stationery"), MediaType(u"custom1"), MediaType(u"bond")},
            false);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
};

class CustomMediaTypesTest : public HandlersTest
{
protected:
    // Type 2 has order 1 and type 1 has order 2, so the expected sequence is 2, 1 and differs from
    // that of the file. Type 3 is hidden and must not turn up. The file has to be there before
    // Populate names it as the source.
    CustomMediaTypesTest()
    {
        WriteSource(s_sSource,
                    "<type number=\"1\" name=\"Blue\" order=\"2\"/>"
                    "<type number=\"2\" name=\"Red|Hot\" order=\"1\"/>"
                    "<type number=\"3\" name=\"Hidden\" visible=\"false\"/>");
        Populate();
    }
    // Builds a new model in place of the one held. What earlier choices put in the registry stays
    // there, so a second call within a test acts like a later start of the driver for the same
    // user.
    void Populate()
    {
        m_poModel = NewModel();
        std::vector<DataSource*> vpo{&m_oSource};
        m_poModel->PopulateFromSourceData(vpo, true);
        // This name is the first part of the registry key that Mru reads,
        // Office\MRUCustomMediaType. It is set together with the source before the observers are
        // told, so both are in place at the first notification.
        m_poModel->GetOptionFeature(KwPath({u"vdrv-printer-name"}))
            ->SetValue(CVString(u"Office"), true);
        m_poModel->GetStringFeature(KwPath({u"vdrv-custom_media-types-source"}))
            ->SetValue(s_sSource);
        m_poModel->NotifyObservers();
    }
    // Lists what the capabilities offer at a path, in their order, so that a comparison checks the
    // sequence as well as the members.
    std::vector<std::string> Offered(const FeatureIdWithContext& oPath)
    {
        std::vector<ValueId> vo;
        m_poModel->GetCapabilitiesManagerRef().GetOptions(oPath, vo);
        std::vector<std::string> vs;
        vs.reserve(vo.size());
        for (const ValueId& o : vo)
            vs.push_back(o.GetAsCpssString().ToUtf8());
        return vs;
    }
    // Notifies after each value, so a loop over several types is seen as that many choices and not
    // as the last one alone.
    void Choose(const ValueId& o, const FeatureIdWithContext& oPath = kMediaType)
    {
        m_poModel->GetOptionFeature(oPath)->SetValue(o, true, false);
        m_poModel->NotifyObservers();
    }
    // Reads MRU0 to MRU4 straight from the registry instead of asking the model, which makes the
    // stored form itself part of what is tested. A value that does not exist gives the empty
    // default.
    std::vector<std::string> Mru()
    {
        std::vector<std::string> vs;
        vs.reserve(5);
        for (int i = 0; i < 5; ++i)
            vs.push_back(User(HKEY_CURRENT_USER, CVString(u"PrinterDriver"))
                             .GetUserDataStringFromRegistry(CVString(u"Office\\MRUCustomMediaType"),
                                                            CVString::Format(u"MRU%d", i),
                                                            CVString(), true)
                             .ToUtf8());
        // Trims unused places at the end only. Three stored entries give three strings, while a
        // gap between entries stays as an empty string and makes the comparison fail.
        while (!vs.empty() && vs.back().empty())
            vs.pop_back();
        return vs;
    }

    platform::FixedClock m_oClock{1800000000};
    // Declared before the model and therefore destroyed after it; Populate hands the model this
    // object's address.
    MediaTypesSource m_oSource;
    std::unique_ptr<DataModelManager> m_poModel;
};

TEST_F(CustomMediaTypesTest, VisibleTypesComeFirstAndReplaceTheGenericOnes)
{
    // At the job, custom1 is gone and the two visible types stand before the printer's own
    // stationery and bond. The front cover also starts with the two types but keeps custom1, hence
    // five values there against four here.
    const std::vector<std::string> vsExpected{"custom-media-type-2", "custom-media-type-1",
                                              "stationery", "bond"};
    EXPECT_EQ(Offered(kMediaType), vsExpected);
    EXPECT_EQ(Offered(KwPath({u"cover-front", u"media-col", u"media-type"})),
              (std::vector<std::string>{"custom-media-type-2", "custom-media-type-1", "stationery",
                                        "custom1", "bond"}));
    // The value is made from the keyword only, so the name must come from what was recorded for
    // that keyword when the source was read.
    EXPECT_EQ(MediaType(u"custom-media-type-2").GetDisplayString(), CVString(u"Red|Hot"));
}

TEST_F(CustomMediaTypesTest, TheRecentlyUsedListKeepsFiveNewestFirst)
{
    // Six choices for five places: stationery, the first, must drop out. The labels, envelope and
    // cardstock types are offered by neither the printer nor the source and enter the list all the
    // same.
    for (const char16_t* psz :
         {u"stationery", u"bond", u"custom-media-type-2", u"labels", u"envelope", u"cardstock"})
        Choose(MediaType(psz));
    // The custom type's entry has two bars: the keyword ends at the first, and the rest, Red|Hot,
    // is the name. The other types have no separate name here, so the keyword stands on both
    // sides.
    EXPECT_EQ(Mru(),
              (std::vector<std::string>{"cardstock|cardstock", "envelope|envelope", "labels|labels",
                                        "custom-media-type-2|Red|Hot", "bond|bond"}));
    // A repeat and the values that never enter leave the order alone.
    const std::vector<std::string> vsBefore = Mru();
    Choose(ValueId(VAL_UNSPECIFIED));
    // The labels type is already third in the list and must stay third; choosing it again does not
    // move it to the front.
    for (const char16_t* psz : {u"labels", u"use-ready", u"system-default"})
        Choose(MediaType(psz));
    EXPECT_EQ(Mru(), vsBefore);
    const FeatureIdWithContext oMru = KwPath({u"vdrv-priv-custom-media-type-mru"});
    // The feature offers the bare keywords in the order of the stored entries.
    EXPECT_EQ(Offered(oMru), (std::vector<std::string>{"cardstock", "envelope", "labels",
                                                       "custom-media-type-2", "bond"}));
    ValueId o;
    m_poModel->GetCurrentSettingsRef().GetOptionValue(oMru, o);
    // The list's own setting reads system-default, which is not among the five values it offers; a
    // choice of media type does not show up as its value.
    EXPECT_EQ(o, MediaType(u"system-default"));
}

TEST_F(CustomMediaTypesTest, ANameWithABarIsReadBackWhole)
{
    // The lambda keeps both output strings next to the call, so a single expectation covers the
    // result, the keyword and the name.
    EXPECT_TRUE(
        []
        {
            CVString sKeyword;
            CVString sName;
            return CustomMediaTypesSourceHandler::SplitMruEntry(
                       CVString(u"custom-media-type-2|Red|Hot"), sKeyword, sName) &&
                   sKeyword == CVString(u"custom-media-type-2") && sName == CVString(u"Red|Hot");
        }());
    Choose(MediaType(u"custom-media-type-2"));
    // This second choice arrives when the list already holds the entry with two bars. A split at
    // the wrong bar would show as a wrong keyword behind bond.
    Choose(MediaType(u"bond"));
    EXPECT_EQ(Offered(KwPath({u"vdrv-priv-custom-media-type-mru"})),
              (std::vector<std::string>{"bond", "custom-media-type-2"}));
}

TEST_F(CustomMediaTypesTest, AnotherSourceStartsAnEmptyListWithItsOwnTypes)
{
    // Although bond is the printer's type and not one of the source's, it has to go as well: the
    // list as a whole belongs to one source.
    Choose(MediaType(u"bond"));
    WriteSource(s_sOtherSource, "<type number=\"9\" name=\"Nine\"/>");
    m_poModel->GetStringFeature(KwPath({u"vdrv-custom_media-types-source"}))
        ->SetValue(s_sOtherSource);
    m_poModel->NotifyObservers();
    EXPECT_TRUE(Mru().empty());
    EXPECT_EQ(Offered(kMediaType).front(), "custom-media-type-9");
    // The new source is recorded even though the list is empty.
    EXPECT_EQ(User(HKEY_CURRENT_USER, CVString(u"PrinterDriver"))
                  .GetUserDataStringFromRegistry(CVString(u"Office\\MRUCustomMediaType"),
                                                 CVString(u"Source"), CVString(), true),
              s_sOtherSource);
}

TEST_F(CustomMediaTypesTest, AChangedSourceRenamesAndRemovesItsEntriesInOnePass)
{
    // Newest first, the list is now labels, type 2, bond, type 1.
    for (const char16_t* psz : {u"custom-media-type-1", u"bond", u"custom-media-type-2", u"labels"})
        Choose(MediaType(psz));
    // Type 2 is hidden now and type 1 renamed; the next data model, a day
    // later, reads the file again.
    WriteSource(s_sSource,
                "<type number=\"1\" name=\"Navy\"/>"
                "<type number=\"2\" name=\"Red|Hot\" visible=\"false\"/>");
    // 1441 minutes are one day and one minute, just past a full day.
    m_oClock.Advance(std::int64_t{1441} * 60);
    Populate();
    // Type 2 is dropped and the gap closed, while type 1 keeps its place at the end under its new
    // name. The entries that are not from the source, labels and bond, are untouched.
    EXPECT_EQ(Mru(),
              (std::vector<std::string>{"labels|labels", "bond|bond", "custom-media-type-1|Navy"}));
}

TEST_F(CustomMediaTypesTest, RunTimeMediaTypeNamesAreRecordedOnce)
{
    // Keyword and name differ on purpose, so the check of Custom1 below shows that the name is
    // what gets recorded.
    const ValueId oRunTime = ValueId::CreateNewValue(Kw(u"media-type"), CVString(u"shop-stock"),
                                                     CVString(u"Shop stock"), VAL_UNSPECIFIED);
    // The event carries a path and no value, so what counts is the value set at that path when the
    // event is sent.
    const auto Send = [this](const FeatureIdWithContext& oPath)
    {
        m_poModel->ProcessEvent(
            EventWithFeatureNotification(EventId(EVENT_CUSTOM_MEDIA_TYPE_UPDATE), oPath));
    };
    const User oUser(HKEY_CURRENT_USER, CVString(u"PrinterDriver"));
    const CVString sKey(u"Office\\CustomMediaType");
    const auto Count = [&]
    { return oUser.GetUserDataLongFromRegistry(sKey, CVString(u"count"), 0, true); };

    Choose(MediaType(u"bond"));
    Send(kMediaType);
    EXPECT_EQ(Count(), 0);  // a vocabulary value

    Choose(oRunTime);
    Send(kMediaType);
    // The second event meets a name already recorded and must add nothing. Entries are numbered
    // from 1, so the first is Custom1.
    Send(kMediaType);
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(oUser.GetUserDataStringFromRegistry(sKey, CVString(u"Custom1"), CVString(), true),
              CVString(u"Shop stock"));

    // Not supported where it is asked.
    const FeatureIdWithContext oElsewhere = KwPath({u"insert-sheet", u"media-col", u"media-type"});
    // None of the feature lists given by MediaTypesSource names insert-sheet, so the media type is
    // not supported on this path.
    m_poModel->GetOptionFeature(oElsewhere)->SetValue(oRunTime, true, false);
    Send(oElsewhere);
    EXPECT_EQ(Count(), 1);
}

TEST_F(CustomMediaTypesTest, ADamagedCountIsBoundedByTheEntriesTheListHolds)
{
    // The list holds two names; its count says otherwise. The new name goes
    // after the entries held and the count says how many there are now; a
    // name already held is found, whatever the count.
    const User oUser(HKEY_CURRENT_USER, CVString(u"PrinterDriver"));
    const CVString sKey(u"Office\\CustomMediaType");
    const auto Entry = [&](int i)
    {
        return oUser
            .GetUserDataStringFromRegistry(sKey, CVString::Format(u"Custom%d", i), CVString(), true)
            .ToUtf8();
    };
    // One damaged list and its expected state: the count found, the name arriving, then the count
    // and the first three entries afterwards. An empty string in vsAfter means that the entry does
    // not exist.
    struct Case
    {
        const char* pszName;
        LONG lCount;
        const char16_t* pszNew;
        LONG lCountAfter;
        std::vector<std::string> vsAfter;
    };
    // With A and B held and a count of -5, Shop stock goes to Custom3 and the count becomes 3.
    // When B arrives it is found, nothing is written, and even the wrong count stays. Adding one
    // to 0x7FFFFFFF would overflow a LONG, so the first case also covers the arithmetic.
    const Case aoCases[] = {
        {"near the largest long", LONG{0x7FFFFFFF}, u"Shop stock", 3, {"A", "B", "Shop stock"}},
        {"larger than held, name held", LONG{0x7FFFFFFE}, u"B", 0x7FFFFFFE, {"A", "B", ""}},
        {"negative", -5, u"Shop stock", 3, {"A", "B", "Shop stock"}},
        {"zero beside held entries", 0, u"Shop stock", 3, {"A", "B", "Shop stock"}},
        {"negative, name held", -1, u"A", -1, {"A", "B", ""}},
        {"right", 2, u"Shop stock", 3, {"A", "B", "Shop stock"}},
    };
    // Numbers the keywords: several cases use the same name, but each gets a value of its own.
    int iValue = 0;
    for (const Case& o : aoCases)
    {
        SCOPED_TRACE(o.pszName);
        // Clears a Custom3 left by the case before; otherwise Shop stock would count as held in
        // the next one.
        oUser.DeleteUserKeyInRegistry(sKey, true);
        oUser.StoreUserDataStringInRegistry(sKey, CVString(u"Custom1"), false, CVString(u"A"),
                                            true);
        oUser.StoreUserDataStringInRegistry(sKey, CVString(u"Custom2"), false, CVString(u"B"),
                                            true);
        oUser.StoreUserDataLongInRegistry(sKey, CVString(u"count"), false, o.lCount, true);
        const ValueId oRunTime =
            ValueId::CreateNewValue(Kw(u"media-type"), CVString::Format(u"tampered-%d", ++iValue),
                                    CVString(o.pszNew), VAL_UNSPECIFIED);
        Choose(oRunTime);
        m_poModel->ProcessEvent(
            EventWithFeatureNotification(EventId(EVENT_CUSTOM_MEDIA_TYPE_UPDATE), kMediaType));
        EXPECT_EQ(oUser.GetUserDataLongFromRegistry(sKey, CVString(u"count"), 0, true),
                  o.lCountAfter);
        EXPECT_EQ((std::vector<std::string>{Entry(1), Entry(2), Entry(3)}), o.vsAfter);
    }
}

}  // namespace
}  // namespace handlerstest
