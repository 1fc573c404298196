/*
 * Drives the named-paper catalogue through a whole data model and checks the outcome in the
 * current settings, the stock folder and the events sent. Papers reach the catalogue in two ways:
 * written straight into the settings, from which its lists are built, or saved through the edit
 * area. The stock folder is shared by the models of a test, so a second model can read what the
 * first one wrote, and the fixture empties it before and after. Order matters around the first use
 * of a list, because the stock files are imported then: a file, an address or an observer has to
 * be in place before it.
 */
#include "datamodel/namedpaper/namedpaperservices.h"

#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/namedpaper/namedpaperservices_testsupport.h"
#include "datamodel/notifications/eventid.h"
#include "datamodel/notifications/eventnotification.h"
#include "datamodel/notifications/observerpriority.h"
#include "platform/paths/windowspath.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace namedpapertest;

namespace
{

// Reads the file byte for byte. A file that cannot be opened gives an empty string rather than an
// error, so a caller that must tell the two apart has to check that the file exists.
std::string ReadAll(const std::filesystem::path& oPath)
{
    std::ifstream oIn(oPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(oIn), std::istreambuf_iterator<char>());
}

/// The user's first paper, named labels, chosen by its name or not.
FeatureIdWithContext WriteLabelsPaper(Settings& oCurrent, bool fNameOnly)
{
    // The helper takes entry 0 of the user list, so it suits a model whose user list is still
    // empty; a paper already there would be overwritten in part.
    const FeatureIdWithContext oPaper = Paper(true, 0);
    oCurrent.SetOptionValue(Below(oPaper, {FEAT_MEDIA_COL, FEAT_MEDIA_KEY}),
                            ValueId(VAL_NAME_LABELS));
    // This flag decides what UseInJob copies: with true the job gets just the name, with false the
    // paper's description.
    oCurrent.SetBooleanValue(Below(oPaper, {FEAT_USE_MEDIA_BY_NAME}), fNameOnly);
    return oPaper;
}

/// Counts the events it hears; on the device's stock-library request it
/// writes `m_sDocument` to the requested path.
class RecordingObserver final : public IObserver
{
public:
    // Plays the part of the device interface. The answer is written while the request is still
    // being delivered, so the file is there when the catalogue goes on to import it.
    void ProcessNotification(const INotification& oNotification, std::uint32_t) override
    {
        const auto* poEvent = dynamic_cast<const EventNotification*>(&oNotification);
        // Notifications of other kinds, such as changed settings, are not recorded, so they cannot
        // disturb the counts.
        if (poEvent == nullptr)
            return;
        // The event is recorded before the conditions below, so a request counts even when no
        // document is written for it.
        m_veEvents.push_back(poEvent->GetEventId().GetEventEnum());
        if (poEvent->GetEventId().GetEventEnum() == EVENT_LOAD_NAMED_PAPER_FROM_DEVICE &&
            poEvent->GetParam() != nullptr && !m_sDocument.empty())
        {
            std::filesystem::path oReal;
            // The requested path has the Windows form with backslashes; the mapping gives the path
            // under which the test's file system knows the same file.
            platform::MapWindowsPath(static_cast<const CVString*>(poEvent->GetParam())->GetView(),
                                     oReal);
            // The stream is a temporary and closes at the end of this statement, so the document
            // is fully on disk before the handler returns.
            std::ofstream(oReal, std::ios::binary) << m_sDocument;
        }
    }
    int Count(EventEnum e) const
    {
        return static_cast<int>(std::count(m_veEvents.begin(), m_veEvents.end(), e));
    }

    // While this is empty the observer just counts, which is how the import test of the user
    // papers uses it.
    std::string m_sDocument;
    std::vector<EventEnum> m_veEvents;
};

// Gives a test one model with a printer that supports media, and an empty stock folder. Tests that
// need a second catalogue or a fresh one per row build further models on the same printer source.
class NamedPaperServicesTest : public testing::Test
{
protected:
    // The body runs after the members are built, so the model already exists when the folder is
    // emptied. That is early enough, because the stock files are read at the first use of a list
    // and not before.
    NamedPaperServicesTest() { ClearStockFolder(); }
    ~NamedPaperServicesTest() override { ClearStockFolder(); }

    Settings& Current() { return m_oModel.Current(); }
    NamedPaperServices& Papers() { return m_oModel.m_oModel.GetNamedPaperServices(); }

    /// A paper of the printer's list, written into the settings.
    void AddPrinterPaper(std::uint32_t u, tagValueEnum eName)
    {
        // Just the name is written, which is enough for the list to count and find the paper. The
        // catalogue is not told directly; it sees the entry when it builds its list from the
        // settings.
        Current().SetOptionValue(Below(Paper(false, u), {FEAT_MEDIA_COL, FEAT_MEDIA_KEY}),
                                 ValueId(eName));
    }
    /// A user paper of a media type, defined in the edit area as the user
    /// interface does.
    NamedPaperItem& AddUserPaper(tagValueEnum eName, tagValueEnum eType)
    {
        const FeatureIdWithContext oEdit = Path({FEAT_NEW_EDIT_COL});
        // The lookup is made for its side effect: it builds the user list, without which saving
        // would have no list to add the new paper to. Its result is not needed.
        Papers().FindUserDefinedPaper(ValueId(eName));
        // Null resets the edit area to its defaults, so values left from an earlier paper do not
        // leak into this one.
        Papers().InitializeNewEditNamedPaper(nullptr);
        Current().SetOptionValue(Below(oEdit, {FEAT_MEDIA_OR_KEY_NAME}), ValueId(eName));
        Current().SetBooleanValue(Below(oEdit, {FEAT_USE_MEDIA_BY_NAME}), false);
        Current().SetOptionValue(Below(oEdit, {FEAT_MEDIA_COL, FEAT_MEDIA_TYPE}), ValueId(eType));
        // The type goes into the effective media as well, since that is where the check against
        // the printer and the copy into the job's effective media take it from.
        Current().SetOptionValue(
            Below(oEdit, {FEAT_EFFECTIVE_COL, FEAT_MEDIA_COL, FEAT_MEDIA_TYPE}), ValueId(eType));
        // Null means that the edit area becomes a new user paper instead of being stored into an
        // existing one.
        Papers().SaveNewEditNamedPaper(nullptr);
        // The paper is looked up again because saving returns nothing. The reference points into
        // the catalogue's own list, so look the paper up anew after the lists have been rebuilt,
        // as the tests below do.
        NamedPaperItem* poFound = Papers().FindUserDefinedPaper(ValueId(eName));
        EXPECT_NE(poFound, nullptr);
        return *poFound;
    }
    ValueId Option(const FeatureIdWithContext& oPath)
    {
        ValueId o;
        Current().GetOptionValue(oPath, o);
        return o;
    }

    // Must stay declared before the model: members are built in this order and destroyed in
    // reverse, so the source exists for as long as the model made from it.
    PaperPrinterSource m_oSource;
    vcaptest::Model m_oModel{m_oSource};
};

// ---- The catalogue

TEST_F(NamedPaperServicesTest, TheNamedPaperCollectionsAreDeclaredOnceMediaIsSupported)
{
    CapabilitiesManager& oCaps = m_oModel.m_oModel.GetCapabilitiesManagerRef();
    EXPECT_FALSE(oCaps.IsFeatureSupported(Path({FEAT_USER_PAPER_COL}), false, true));
    // Called for its effect: making the catalogue declares the collections, which is why the same
    // question has the opposite answer before and after this line.
    Papers();
    // No paper has been written at this point, and index 3 is asked for as well as 0, so the
    // declaration must hold for list entries that do not exist yet.
    for (const FeatureIdWithContext& o :
         {Path({FEAT_USER_PAPER_COL}), Path({FEAT_ACTIVE_LIST}),
          Below(Paper(true, 0), {FEAT_MEDIA_COL, FEAT_MEDIA_KEY}),
          Below(Paper(false, 3), {FEAT_EFFECTIVE_COL, FEAT_MEDIA_COL, FEAT_MEDIA_TYPE})})
        EXPECT_TRUE(oCaps.IsFeatureSupported(o, false, true));
}

TEST_F(NamedPaperServicesTest, APrinterWithoutMediaGetsNoNamedPaperCollections)
{
    vcaptest::SmallPrinterSource oSmall;
    vcaptest::Model oModel(oSmall);
    // The catalogue has to be made first; without this call the collection would be unsupported
    // for any printer and the check would show nothing.
    oModel.m_oModel.GetNamedPaperServices();
    EXPECT_FALSE(oModel.m_oModel.GetCapabilitiesManagerRef().IsFeatureSupported(
        Path({FEAT_USER_PAPER_COL}), false, true));
    // Even without media the catalogue hands out a list, an empty one, and not null.
    EXPECT_EQ(oModel.m_oModel.GetNamedPaperServices().GetNamedPaperItemList()->GetSize(), 0u);
}

TEST_F(NamedPaperServicesTest, TheActiveListFollowsTheSetting)
{
    AddPrinterPaper(0, VAL_NAME_LABELS);
    EXPECT_FALSE(Papers().GetNamedPaperItemList()->IsUserList());
    EXPECT_EQ(Papers().GetNamedPaperItemList()->GetSize(), 1u);
    // The change goes through the feature and is then delivered by NotifyObservers; the catalogue
    // switches lists when the notification reaches it.
    m_oModel.m_oModel.GetOptionFeature(Path({FEAT_ACTIVE_LIST}))->SetValue(ValueId(VAL_USER_LIST));
    m_oModel.m_oModel.NotifyObservers();
    EXPECT_TRUE(Papers().IsUserListActive());
    EXPECT_TRUE(Papers().GetNamedPaperItemList()->IsUserList());
}

// Looking up a user paper builds the user list without changing which list
// is active, whichever that was.
TEST_F(NamedPaperServicesTest, FindingAUserPaperKeepsTheActiveList)
{
    for (const bool fUserActive : {false, true})
    {
        SCOPED_TRACE(fUserActive);
        vcaptest::Model oModel(m_oSource);
        // Both lists and the choice between them are written before the catalogue is first asked
        // for, so it starts from the case's list instead of switching to it later.
        oModel.Current().SetOptionValue(Path({FEAT_ACTIVE_LIST}),
                                        ValueId(fUserActive ? VAL_USER_LIST : VAL_PRINTER_LIST));
        oModel.Current().SetOptionValue(Below(Paper(true, 0), {FEAT_MEDIA_COL, FEAT_MEDIA_KEY}),
                                        ValueId(VAL_NAME_ENVELOPE));
        oModel.Current().SetOptionValue(Below(Paper(false, 0), {FEAT_MEDIA_COL, FEAT_MEDIA_KEY}),
                                        ValueId(VAL_NAME_LABELS));
        NamedPaperServices& oPapers = oModel.m_oModel.GetNamedPaperServices();
        NamedPaperItem* poFound = oPapers.FindUserDefinedPaper(ValueId(VAL_NAME_ENVELOPE));
        ASSERT_NE(poFound, nullptr);
        EXPECT_TRUE(poFound->GetFeatureIdWithContext().IsEqual(Paper(true, 0)));
        // The labels paper stands in the printer list alone, so null shows that the search does
        // not fall back to that list, even while it is the active one.
        EXPECT_EQ(oPapers.FindUserDefinedPaper(ValueId(VAL_NAME_LABELS)), nullptr);
        EXPECT_EQ(oPapers.IsUserListActive(), fUserActive);
        EXPECT_EQ(oPapers.GetNamedPaperItemList()->IsUserList(), fUserActive);
    }
}

TEST_F(NamedPaperServicesTest, PapersAreCreatedCopiedAndDeleted)
{
    AddPrinterPaper(0, VAL_NAME_LABELS);
    AddPrinterPaper(1, VAL_NAME_ENVELOPE);
    // An unnamed temporary paper at the end of the user list value.
    Papers().FindUserDefinedPaper(ValueId(VAL_NAME_LABELS));
    // With an empty selection nothing is copied and the paper starts from defaults. The user list
    // is empty, so the new entry gets index 0.
    const std::shared_ptr<NamedPaperItem> poNew =
        Papers().CreateTemporaryNamedPaperItem(SelectedNamedPaperItems());
    EXPECT_TRUE(poNew->GetFeatureIdWithContext().IsEqual(Paper(true, 0)));
    EXPECT_TRUE(poNew->GetName().IsWildcard());
    // Starts as true so that the false checked below can only have come from the settings.
    bool fByName = true;
    EXPECT_EQ(Current().GetBooleanValue(Below(Paper(true, 0), {FEAT_USE_MEDIA_BY_NAME}), fByName),
              SETTING_SPECIFIED);
    EXPECT_FALSE(fByName);
    // The temporary paper has no name, and a default ValueId finds it for that reason. Deleting it
    // brings the user list back to 0 entries, on which the count of 2 further down relies.
    Papers().DeleteItem(*Papers().FindUserDefinedPaper(ValueId()));
    EXPECT_EQ(Current().GetNumberOfListItems(NamedPaperItem::GetRootPath(true)), 0u);

    // Both printer papers copied to the user list, appended.
    NamedPaperItemList* poPrinter = Papers().GetNamedPaperItemList();
    // The lookups above built the user list, yet the printer list must still be the active one, or
    // the selection below would hold the wrong papers.
    ASSERT_FALSE(poPrinter->IsUserList());
    SelectedNamedPaperItems oSelected;
    for (const NamedPaperItemList::ItemPtr& po : poPrinter->GetItems())
        oSelected.AddSelectedItem(*po);
    Papers().CopyPrinterPapersToUserList(oSelected);
    EXPECT_TRUE(Papers().HaveUserPapersChanged());
    // Two entries are exactly the two printer papers: the temporary paper is gone and the copies
    // were appended without replacing each other.
    EXPECT_EQ(Current().GetNumberOfListItems(NamedPaperItem::GetRootPath(true)), 2u);
    EXPECT_NE(Papers().FindUserDefinedPaper(ValueId(VAL_NAME_ENVELOPE)), nullptr);
    EXPECT_FALSE(Papers().GetNamedPaperItemList()->IsUserList());
}

// The cases of copying a paper into a job: the job's own collection is the
// destination.
TEST_F(NamedPaperServicesTest, APaperIsCopiedIntoTheJob)
{
    // A default path has no feature in it and stands for the job itself, so the paths below start
    // at the job's top level.
    const FeatureIdWithContext oJob;
    const FeatureIdWithContext oJobType = Path({FEAT_MEDIA_COL, FEAT_MEDIA_TYPE});
    const FeatureIdWithContext oJobEffectiveType =
        Path({FEAT_EFFECTIVE_COL, FEAT_MEDIA_COL, FEAT_MEDIA_TYPE});
    const FeatureIdWithContext oJobRecycled = Path({FEAT_MEDIA_COL, FEAT_MEDIA_RECYCLED});
    const ValueId oUserType =
        ValueId::GetValueIdForStringValue(FeatureId(FEAT_MEDIA_TYPE), CVString(u"my-own-stock"));
    // VAL_UNSPECIFIED means "not written" among the inputs and "not specified in the job" among
    // the expected values; an order count of 0 likewise means that none is written.
    struct Row
    {
        const char* pszCase;
        bool fNameOnly;
        tagValueEnum eRecycled;
        bool fUserDefinedType;
        std::uint32_t uOrderCount;
        // Expected in the job.
        tagValueEnum eMedia;
        tagValueEnum eType;
        tagValueEnum eEffectiveType;
        tagValueEnum eRecycledAfter;
    };
    // In the "recycled none" row the job's type stays unspecified and its recycled value stays
    // standard, so the paper's media is not copied, while the effective type still arrives. In the
    // two last rows the count decides: with 5 the effective type becomes VAL_ORDERED_STOCK, with 0
    // the user's own type stays.
    for (const Row& o : {
             Row{"name only", true, VAL_UNSPECIFIED, false, 0, VAL_NAME_LABELS, VAL_UNSPECIFIED,
                 VAL_UNSPECIFIED, VAL_RECYCLED_STANDARD},
             // The paper's unspecified "media-recycled" is copied too.
             Row{"described", false, VAL_UNSPECIFIED, false, 0, VAL_UNSPECIFIED, VAL_TYPE_LABELS,
                 VAL_TYPE_LABELS, VAL_UNSPECIFIED},
             Row{"recycled none", false, VAL_RECYCLED_NONE, false, 0, VAL_UNSPECIFIED,
                 VAL_UNSPECIFIED, VAL_TYPE_LABELS, VAL_RECYCLED_STANDARD},
             Row{"own type, counted", false, VAL_UNSPECIFIED, true, 5, VAL_UNSPECIFIED,
                 VAL_TYPE_LABELS, VAL_ORDERED_STOCK, VAL_UNSPECIFIED},
             Row{"own type, no count", false, VAL_UNSPECIFIED, true, 0, VAL_UNSPECIFIED,
                 VAL_TYPE_LABELS, VAL_UNSPECIFIED, VAL_UNSPECIFIED},
         })
    {
        SCOPED_TRACE(o.pszCase);
        vcaptest::Model oModel(m_oSource);
        Settings& oCurrent = oModel.Current();
        NamedPaperServices& oPapers = oModel.m_oModel.GetNamedPaperServices();
        const FeatureIdWithContext oPaper = WriteLabelsPaper(oCurrent, o.fNameOnly);
        oCurrent.SetOptionValue(Below(oPaper, {FEAT_MEDIA_COL, FEAT_MEDIA_TYPE}),
                                ValueId(VAL_TYPE_LABELS));
        if (o.eRecycled != VAL_UNSPECIFIED)
            oCurrent.SetOptionValue(Below(oPaper, {FEAT_MEDIA_COL, FEAT_MEDIA_RECYCLED}),
                                    ValueId(o.eRecycled));
        if (o.uOrderCount != 0)
            oCurrent.SetIntegerValue(Below(oPaper, {FEAT_MEDIA_COL, FEAT_MEDIA_ORDER_COUNT}),
                                     o.uOrderCount);
        oCurrent.SetOptionValue(
            Below(oPaper, {FEAT_EFFECTIVE_COL, FEAT_MEDIA_COL, FEAT_MEDIA_TYPE}),
            o.fUserDefinedType ? oUserType : ValueId(VAL_TYPE_LABELS));
        // The job starts with a recycled value of its own. A row that ends with it shows that the
        // paper's media left it alone; a row that ends unspecified shows that the paper's missing
        // value replaced it.
        oCurrent.SetOptionValue(oJobRecycled, ValueId(VAL_RECYCLED_STANDARD));

        NamedPaperItem* poItem = oPapers.FindUserDefinedPaper(ValueId(VAL_NAME_LABELS));
        ASSERT_NE(poItem, nullptr);
        oPapers.UseInJob(*poItem, oJob);

        // Folds "not specified" into VAL_UNSPECIFIED, so that one comparison covers both a missing
        // setting and a wrong value.
        const auto Read = [&oCurrent](const FeatureIdWithContext& oPath)
        {
            ValueId oValue;
            return oCurrent.GetOptionValue(oPath, oValue) == SETTING_SPECIFIED
                       ? oValue.GetValueEnum()
                       : VAL_UNSPECIFIED;
        };
        EXPECT_EQ(Read(Path({FEAT_MEDIA})), o.eMedia);
        EXPECT_EQ(Read(oJobType), o.eType);
        // The expected value here is made from a string at run time and does not fit the table's
        // enum constants, so the row's eEffectiveType is not looked at in this case.
        if (o.fUserDefinedType && o.uOrderCount == 0)
            EXPECT_EQ(Read(oJobEffectiveType), oUserType.GetValueEnum());
        else
            EXPECT_EQ(Read(oJobEffectiveType), o.eEffectiveType);
        EXPECT_EQ(Read(oJobRecycled), o.eRecycledAfter);
        EXPECT_EQ(Read(Path({FEAT_LIST_ORIGIN})), VAL_USER_LIST);
        // A paper chosen by name leaves its name in FEAT_MEDIA, checked above, and this setting
        // stays empty; a described paper does it the other way round.
        EXPECT_EQ(Read(Path({FEAT_MEDIA_OR_KEY_NAME})),
                  o.fNameOnly ? VAL_UNSPECIFIED : VAL_NAME_LABELS);
    }
}

// ---- Stock files

TEST_F(NamedPaperServicesTest, TheAddressOfThePrinterNamesItsStockFileInTheFolder)
{
    struct Row
    {
        const char16_t* pszAddress;
        const char16_t* pszFilePart;
    };
    // The replacement goes character by character and nothing is merged: in the row with two
    // parent-folder steps, the four dots and two backslashes give six underscores before the x.
    for (const Row& o : {Row{u"10.0.0.5", u"10_0_0_5"}, Row{u"192.168.0.7", u"192_168_0_7"},
                         Row{u"[fe80::1]", u"_fe80__1_"}, Row{u"a/b c", u"a_b_c"},
                         Row{u"..\\..\\x", u"______x"}, Row{u"Printer-7_b", u"Printer-7_b"}})
        EXPECT_EQ(NamedPaperServices::AddressForFileName(CVString(o.pszAddress)),
                  CVString(o.pszFilePart));

    Current().SetStringValue(Path({FEAT_DEVICE_ADDRESS}), CVString(u"../../etc/x"));
    // The paths are worked out on this first use of the list, so the address has to be in the
    // settings by now.
    Papers().GetNamedPaperItemList();
    const std::u16string sPath(Papers().GetPrinterStocksPath().GetView());
    const std::u16string sFolder = platform::GetRoamingAppDataDirectory() + u"\\Velkor\\";
    // Seven underscores follow "Stocks": one is the separator of the file name, and six come from
    // the dots and slashes at the start of the address. No separator of the address survives, so
    // the file stays in the folder.
    EXPECT_EQ(sPath, sFolder + u"VlkPrinterStocks_______etc_x.vcp");
    EXPECT_EQ(std::u16string(Papers().GetUserStocksPath().GetView()),
              sFolder + u"VlkUserStocks.vcp");
    // No stock library yet: the device is to be asked.
    EXPECT_TRUE(Papers().DeviceNeedsToBeQueried());
}

TEST_F(NamedPaperServicesTest, WithoutAnAddressThereIsNoPrinterStockFile)
{
    Papers().GetNamedPaperItemList();
    EXPECT_TRUE(Papers().GetPrinterStocksPath().GetView().empty());
    // With no address there is no file to miss, so a missing stock library does not ask for a
    // device query here; the user's file does not depend on the address.
    EXPECT_FALSE(Papers().DeviceNeedsToBeQueried());
    EXPECT_FALSE(Papers().GetUserStocksPath().GetView().empty());
}

// The user's papers are written when the user interface ends, also with
// Cancel, and read by the next catalogue. (The effective media is not part of
// the file: the import handler derives it from the paper's media.)
TEST_F(NamedPaperServicesTest, UserPapersSurviveInTheirStockFile)
{
    AddUserPaper(VAL_NAME_TRANSPARENCY, VAL_TYPE_LABELS);
    ASSERT_TRUE(Papers().HaveUserPapersChanged());
    m_oModel.m_oModel.ProcessEvent(EventNotification(EventId(EVENT_DRIVER_UI_MAIN_CANCEL)));
    EXPECT_FALSE(Papers().HaveUserPapersChanged());
    ASSERT_TRUE(std::filesystem::exists(StockFolder() / "VlkUserStocks.vcp"));
    // The new content is first written to this name beside the old file; after a successful export
    // nothing of it may be left behind.
    EXPECT_FALSE(std::filesystem::exists(StockFolder() / "VlkUserStocks.vcp.new"));

    vcaptest::Model oNext(m_oSource);
    RecordingObserver oEvents;
    // Registered before the catalogue of this model is first used, since the import happens during
    // the lookup below and would otherwise go unheard.
    oNext.m_oModel.RegisterObserver(oEvents, EventId(EVENT_USER_PAPER_IMPORT),
                                    OBSERVER_PRIORITY_EVENT_DEFAULT);
    NamedPaperItem* poPaper =
        oNext.m_oModel.GetNamedPaperServices().FindUserDefinedPaper(ValueId(VAL_NAME_TRANSPARENCY));
    ASSERT_NE(poPaper, nullptr);
    ValueId oType;
    EXPECT_EQ(
        oNext.Current().GetOptionValue(
            Below(poPaper->GetFeatureIdWithContext(), {FEAT_MEDIA_COL, FEAT_MEDIA_TYPE}), oType),
        SETTING_SPECIFIED);
    EXPECT_EQ(oType.GetValueEnum(), VAL_TYPE_LABELS);
    // Imported once.
    oNext.m_oModel.GetNamedPaperServices().GetNamedPaperItemList();
    EXPECT_EQ(oEvents.Count(EVENT_USER_PAPER_IMPORT), 1);
}

// A stock file that cannot be replaced stays whole, and the change is
// written at the next end of the user interface.
TEST_F(NamedPaperServicesTest, AFailedExportLeavesTheOldStockFileWhole)
{
    // Makes the catalogue do its one import while the folder is still empty. Otherwise the old
    // file written below would be read as the user's papers.
    Papers().GetNamedPaperItemList();
    std::filesystem::create_directories(StockFolder());
    const std::string sOld = "<?xml version=\"1.0\"?><vcap/>";
    std::ofstream(StockFolder() / "VlkUserStocks.vcp", std::ios::binary) << sOld;
    AddUserPaper(VAL_NAME_TRANSPARENCY, VAL_TYPE_LABELS);
    // The file written beside the old one cannot be made.
    std::filesystem::create_directories(StockFolder() / "VlkUserStocks.vcp.new" / "x");
    // The export fails inside this event without an exception reaching the caller; what remains
    // visible is the old file and the flag that keeps the change pending.
    m_oModel.m_oModel.ProcessEvent(EventNotification(EventId(EVENT_DRIVER_UI_MAIN_OK)));
    EXPECT_EQ(ReadAll(StockFolder() / "VlkUserStocks.vcp"), sOld);
    EXPECT_TRUE(Papers().HaveUserPapersChanged());

    std::filesystem::remove_all(StockFolder() / "VlkUserStocks.vcp.new");
    // No paper is changed between the two events, so this export happens because the failed one
    // left the flag set.
    m_oModel.m_oModel.ProcessEvent(EventNotification(EventId(EVENT_DRIVER_UI_MAIN_APPLY)));
    EXPECT_FALSE(Papers().HaveUserPapersChanged());
    EXPECT_NE(ReadAll(StockFolder() / "VlkUserStocks.vcp").find("media-col-database"),
              std::string::npos);
}

// An entity that names a file outside brings none of its content in.
TEST_F(NamedPaperServicesTest, AStockFileCannotReadOtherFiles)
{
    std::filesystem::create_directories(StockFolder());
    const std::filesystem::path oSecret = StockFolder() / "secret.txt";
    std::ofstream(oSecret) << "top-secret-content";
    // The entity stands inside the text of a paper that is otherwise well formed, so if it were
    // expanded, the other file's content would become the paper's information text.
    std::ofstream(StockFolder() / "VlkUserStocks.vcp", std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<!DOCTYPE vcap [<!ENTITY x SYSTEM \"file://"
        << oSecret.string()
        << "\">]>\n"
           "<vcap cpss-version=\"2.07\" version=\"3.0\"><current-settings>"
           "<vdrv-user-paper-col syntax=\"collection\"><media-col-database syntax=\"1setOf\">"
           "<value syntax=\"collection\"><media-key syntax=\"keyword\">transparency</media-key>"
           "<media-info syntax=\"text\">&x;</media-info></value></media-col-database>"
           "</vdrv-user-paper-col></current-settings></vcap>";
    try
    {
        // The lookup triggers the import. Whether the paper is found is not checked, as the
        // outcome may be either a refusal or a paper without the text.
        Papers().FindUserDefinedPaper(ValueId(VAL_NAME_TRANSPARENCY));
    }
    catch (const VelkorException&)
    {
        // Refusing the document is as good as reading it without the entity.
    }
    // The export shows what actually reached the settings, so the check holds for both outcomes
    // above.
    const std::string sExported = m_oModel.Export(EVCAP_USER_STOCKS);
    EXPECT_EQ(sExported.find("top-secret"), std::string::npos) << sExported;
}

TEST_F(NamedPaperServicesTest, ARefreshAsksTheDeviceAndImportsItsAnswerOnce)
{
    // The printer's stock library as the device interface would store it.
    vcaptest::Model oDevice(m_oSource);
    // Makes the catalogue of the second model, and with it the declared collections, before papers
    // are written and exported there.
    oDevice.m_oModel.GetNamedPaperServices();
    for (std::uint32_t u = 0; u < 2; ++u)
        oDevice.Current().SetOptionValue(Below(Paper(false, u), {FEAT_MEDIA_COL, FEAT_MEDIA_KEY}),
                                         ValueId(u == 0 ? VAL_NAME_LABELS : VAL_NAME_ENVELOPE));
    RecordingObserver oDeviceInterface;
    oDeviceInterface.m_sDocument = oDevice.Export(EVCAP_PRINTER_STOCKS);

    // Set before the first use of the list below, because the name of the file that the device is
    // asked to fill is built from it.
    Current().SetStringValue(Path({FEAT_DEVICE_ADDRESS}), CVString(u"10.0.0.5"));
    for (EventEnum e : {EVENT_LOAD_NAMED_PAPER_FROM_DEVICE, EVENT_PRINTER_PAPER_IMPORT})
        m_oModel.m_oModel.RegisterObserver(oDeviceInterface, EventId(e),
                                           OBSERVER_PRIORITY_EVENT_DEFAULT);
    EXPECT_EQ(Papers().GetNamedPaperItemList()->GetSize(), 0u);
    // The file for this address does not exist yet, which leaves the list empty and the flag set.
    // Both must change through the refresh alone.
    EXPECT_TRUE(Papers().DeviceNeedsToBeQueried());

    // One event runs the whole chain: the catalogue asks the device, the observer writes the
    // document to the requested path, and the catalogue imports it and announces the import.
    m_oModel.m_oModel.ProcessEvent(EventNotification(EventId(EVENT_DRIVER_UI_NAMED_PAPER_REFRESH)));
    EXPECT_EQ(oDeviceInterface.Count(EVENT_LOAD_NAMED_PAPER_FROM_DEVICE), 1);
    EXPECT_EQ(oDeviceInterface.Count(EVENT_PRINTER_PAPER_IMPORT), 1);
    EXPECT_FALSE(Papers().DeviceNeedsToBeQueried());
    EXPECT_TRUE(std::filesystem::exists(StockFolder() / "VlkPrinterStocks_10_0_0_5.vcp"));
    EXPECT_EQ(Papers().GetNamedPaperItemList()->GetSize(), 2u);
}

// ---- Checks against the printer and the job

TEST_F(NamedPaperServicesTest, UserPapersAreCheckedAgainstThePrinter)
{
    const ValueId oOwnType =
        ValueId::GetValueIdForStringValue(FeatureId(FEAT_MEDIA_TYPE), CVString(u"my-own-stock"));
    // The two expected flags differ in kind: a weight of 300 is an unsupported value on a printer
    // that knows weights, but an unsupported feature on one that has none. A weight of 0 means
    // that none is written.
    struct Row
    {
        const char* pszCase;
        bool fPrinterWeighs;
        ValueId oEffectiveType;
        std::uint32_t uWeight;
        bool fUnsupportedValue;
        bool fUnsupportedFeature;
    };
    for (const Row& o : {
             Row{"supported", true, ValueId(VAL_TYPE_LABELS), 200, false, false},
             Row{"weight in the second range", true, ValueId(VAL_TYPE_STATIONERY), 250, false,
                 false},
             Row{"weight above the ranges", true, ValueId(VAL_TYPE_LABELS), 300, true, false},
             Row{"a printer without weights", false, ValueId(VAL_TYPE_LABELS), 300, false, true},
             Row{"type the printer lacks", true, ValueId(VAL_TYPE_TRANSPARENCY), 0, true, false},
             // The printer's types take no values of the user's own.
             Row{"a type of the user's own", true, oOwnType, 0, true, false},
         })
    {
        SCOPED_TRACE(o.pszCase);
        PaperPrinterSource oSource(o.fPrinterWeighs);
        vcaptest::Model oModel(oSource);
        Settings& oCurrent = oModel.Current();
        const FeatureIdWithContext oPaper = Paper(true, 0);
        oCurrent.SetOptionValue(Below(oPaper, {FEAT_MEDIA_COL, FEAT_MEDIA_KEY}),
                                ValueId(VAL_NAME_LABELS));
        // The type is written into the effective media alone, so a row that reports an unsupported
        // type shows that the check reads it there, whereas the weight below is read from the
        // paper's plain media.
        oCurrent.SetOptionValue(
            Below(oPaper, {FEAT_EFFECTIVE_COL, FEAT_MEDIA_COL, FEAT_MEDIA_TYPE}), o.oEffectiveType);
        if (o.uWeight != 0)
            oCurrent.SetIntegerValue(Below(oPaper, {FEAT_MEDIA_COL, FEAT_MEDIA_WEIGHT_METRIC}),
                                     o.uWeight);
        // The papers are checked when the user list is built, which this lookup brings about, so
        // the paper has to be complete in the settings before it.
        NamedPaperItem* poPaper =
            oModel.m_oModel.GetNamedPaperServices().FindUserDefinedPaper(ValueId(VAL_NAME_LABELS));
        ASSERT_NE(poPaper, nullptr);
        EXPECT_EQ(poPaper->ContainsUnsupportedValues(), o.fUnsupportedValue);
        EXPECT_EQ(poPaper->ContainsUnsupportedFeatures(), o.fUnsupportedFeature);
    }
}

// Using a paper in the job specifies the job's effective media collection
// anew, so that its observers recompute the effective media, also when it
// was not specified before (a paper chosen by name writes nothing into it).
TEST_F(NamedPaperServicesTest, UsingAPaperSpecifiesTheJobsEffectiveMediaAnew)
{
    const FeatureIdWithContext oJobEffective = Path({FEAT_EFFECTIVE_COL, FEAT_MEDIA_COL});
    for (const bool fSpecifiedBefore : {false, true})
    {
        SCOPED_TRACE(fSpecifiedBefore);
        vcaptest::Model oModel(m_oSource);
        Settings& oCurrent = oModel.Current();
        NamedPaperServices& oPapers = oModel.m_oModel.GetNamedPaperServices();
        WriteLabelsPaper(oCurrent, true);
        oCurrent.SetOptionValue(Below(oJobEffective, {FEAT_MEDIA_TYPE}), ValueId(VAL_TYPE_LABELS));
        // Set after the type below it has been written, so that the case's own choice stands
        // whatever that write did to the collection.
        oCurrent.SetIsSpecified(oJobEffective, fSpecifiedBefore);
        // Delivers what the setup left pending, so those notifications are not mixed with the ones
        // caused by using the paper.
        oModel.m_oModel.NotifyObservers();
        ASSERT_EQ(oCurrent.IsSettingSpecified(oJobEffective), fSpecifiedBefore);

        NamedPaperItem* poItem = oPapers.FindUserDefinedPaper(ValueId(VAL_NAME_LABELS));
        ASSERT_NE(poItem, nullptr);
        oPapers.UseInJob(*poItem, FeatureIdWithContext());
        EXPECT_TRUE(oCurrent.IsSettingSpecified(oJobEffective));
    }
}

TEST_F(NamedPaperServicesTest, APaperUsedInTheJobIsMarkedInItsOwnListOnly)
{
    AddPrinterPaper(0, VAL_NAME_LABELS);
    // Has the same name as the printer's paper, so the name alone cannot tell which of the two the
    // job uses; the list origin that UseInJob stores in the job does.
    NamedPaperItem& oUser = AddUserPaper(VAL_NAME_LABELS, VAL_TYPE_LABELS);
    Papers().UseInJob(oUser, FeatureIdWithContext());
    // The marks are worked out from the settings when the lists are rebuilt, so a paper is looked
    // at again after this call and not through the earlier reference.
    Papers().ReinitializeFromSettings();
    EXPECT_TRUE(Papers().FindUserDefinedPaper(ValueId(VAL_NAME_LABELS))->IsUsedInJob());
    NamedPaperItemList* poPrinter = Papers().GetNamedPaperItemList();
    ASSERT_FALSE(poPrinter->IsUserList());
    ASSERT_EQ(poPrinter->GetSize(), 1u);
    EXPECT_FALSE(poPrinter->GetItems()[0]->IsUsedInJob());
}

// A paper without a size option is not the paper of a job collection that
// names a size, unless that collection is the job itself.
TEST_F(NamedPaperServicesTest, ASizedCollectionDoesNotUseAPaperWithoutASize)
{
    const auto eCoverFront = DataModelIds::FEAT_COVER_FRONT;
    const ValueId oLetter(DataModelIds::VAL_VDRV_MEDIA_SIZE_OPTION_NA_LETTER);
    CapabilitiesManager& oCaps = m_oModel.m_oModel.GetCapabilitiesManagerRef();
    // The front cover is declared from the top down, the collection first and then what lies below
    // it, with just the features that this test writes or that the comparison needs.
    oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), FeatureId(eCoverFront),
                                               true);
    for (tagFeatureEnum e : {FEAT_MEDIA_OR_KEY_NAME, FEAT_LIST_ORIGIN, FEAT_MEDIA_COL,
                             FEAT_EFFECTIVE_COL, FEAT_USE_MEDIA_BY_NAME})
        oCaps.AddListOfFeaturesSupportedCapability(Path({eCoverFront}), FeatureId(e), true);
    oCaps.AddListOfFeaturesSupportedCapability(Path({eCoverFront, FEAT_MEDIA_COL}),
                                               FeatureId(FEAT_MEDIA_TYPE), true);
    oCaps.AddListOfFeaturesSupportedCapability(Path({eCoverFront, FEAT_EFFECTIVE_COL}),
                                               FeatureId(FEAT_MEDIA_COL), true);
    oCaps.AddListOfFeaturesSupportedCapability(
        Path({eCoverFront, FEAT_EFFECTIVE_COL, FEAT_MEDIA_COL}), FeatureId(FEAT_MEDIA_SIZE_OPTION),
        true);
    m_oModel.m_oModel.NotifyObservers();

    struct Row
    {
        bool fJob;
        bool fSized;
        bool fUsed;
    };
    // Read as job, sized, used: the front cover with a size does not use the paper, the same cover
    // without a size does, and the job with a size still does.
    for (const Row& o : {Row{false, true, false}, Row{false, false, true}, Row{true, true, true}})
    {
        SCOPED_TRACE(testing::Message() << o.fJob << o.fSized);
        const FeatureIdWithContext oCollection =
            o.fJob ? FeatureIdWithContext() : Path({eCoverFront});
        const FeatureIdWithContext oSize =
            Below(oCollection, {FEAT_EFFECTIVE_COL, FEAT_MEDIA_COL, FEAT_MEDIA_SIZE_OPTION});
        NamedPaperItem& oUser = AddUserPaper(VAL_NAME_LABELS, VAL_TYPE_LABELS);
        Papers().UseInJob(oUser, oCollection);
        // The size is written after the paper was used, so copying the paper cannot remove it
        // again.
        if (o.fSized)
            Current().SetOptionValue(oSize, oLetter);
        Papers().ReinitializeFromSettings();
        NamedPaperItem* poPaper = Papers().FindUserDefinedPaper(ValueId(VAL_NAME_LABELS));
        ASSERT_NE(poPaper, nullptr);
        EXPECT_EQ(poPaper->IsUsedInJob(), o.fUsed);
        // The rows share one model. The paper, its name in the collection and the size are taken
        // away again, or the next row would start with a second labels paper and a use left over
        // from this one.
        Papers().DeleteItem(*poPaper);
        Current().SetIsSpecified(Below(oCollection, {FEAT_MEDIA_OR_KEY_NAME}), false);
        if (o.fSized)
            Current().SetIsSpecified(oSize, false);
    }
}

}  // namespace
