/*
 * Tests how the fax feature offers, chooses, draws and applies cover-sheet watermarks that are
 * stored as numbered sections of an ini file. The fixture writes that file, builds a model whose
 * feature reads it, and offers helpers that list, find and set choices through the model's
 * services. Most tests follow one path: change the file or the choice, deliver the notifications
 * or raise an event by number, then compare the option values and the count of events heard. The
 * file has to be written before the model is built or the event is raised, because the list is
 * made from what the file holds at that moment. The last tests check the draw flags and the cases
 * in which no watermark object is made.
 */
#include "complugins/lanfax/lanfaxjob_testsupport.h"
#include "complugins/lanfax/lanfaxverticalfeature.h"
#include "datamodel/notifications/eventid.h"
#include "datamodel/notifications/eventnotification.h"
#include "platform/files/fileoperations.h"
#include "platform/gdi/gdi.h"
#include "platform/paths/windowspath.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

using namespace faxtest;

// Sections 1 and 3 hold a Text key and section 2 a BmpFile key, which is what the type test tells
// apart. NextID is one above the highest section, so a test that appends section 4 uses the next
// free number.
constexpr const char* kStore =
    "[General]\r\nNextID=4\r\n"
    "[1]\r\nName=Draft\r\nText=Draft\r\n"
    "[2]\r\nName=Logo\r\nBmpFile=C:\\logo.bmp\r\n"
    "[3]\r\nName=Secret\r\nText=Secret\r\n";

/// Counts one event of the feature services.
class EventCounter final : public IObserver
{
public:
    void ProcessNotification(const INotification&, std::uint32_t) override { ++m_iCount; }
    int m_iCount = 0;
};

// Gives each test a model bound to its own watermark file. The file path is set on the model
// before Build runs, so the first list already comes from kStore.
class CoverSheetWatermarkTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The counter lives across the tests of one process, so each SetUp gets another folder
        // number and a store rewritten by one test is not read by the next.
        static std::atomic<int> s_iCount{0};
        const std::u16string sFolder =
            u"C:\\Users\\faxwmtest\\" +
            std::u16string(CVString::Format(u"%d", s_iCount++).GetView());
        platform::CreateDirectoryTree(sFolder);
        m_sStore = CVString(std::u16string_view(sFolder + u"\\VlkFaxWmV5.ini"));
        Write(kStore);
        m_oModel.m_sFaxWatermarkFile = m_sStore;
    }
    void Write(const std::string& s)
    {
        std::filesystem::path oPath;
        platform::MapWindowsPath(m_sStore.GetView(), oPath);
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before the feature reads it. Truncation matters where a shorter store replaces
        // a longer one: without it, old sections would stay behind the new text.
        std::ofstream(oPath, std::ios::binary | std::ios::trunc) << s;
    }
    LanFaxVerticalFeature& Build()
    {
        // The fax feature is marked as specified after the current settings are in place. The
        // returned reference belongs to m_oModel, so it is of use no longer than the fixture's
        // model.
        LanFaxVerticalFeature& o = m_oModel.Build(true);
        o.UpdateCurrentSettings(m_oModel.Services());
        m_oModel.Services()
            .GetFeature(Path({DataModelIds::FEAT_FAX_OUT_COL}))
            ->SetIsSpecified(true, true);
        return o;
    }
    // Returns the value names in list order. For a stored watermark the name is its section number
    // as text, so section 2 shows up as "2" while its Name key is the display string.
    std::vector<CVString> ChoiceNames()
    {
        std::vector<ValueId> vo;
        m_oModel.Services().GetCapabilitiesManagerRef().GetOptions(
            Path({DataModelIds::FEAT_FAX_OUT_COL, DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_COL,
                  DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_WATERMARK}),
            vo);
        std::vector<CVString> vs;
        vs.reserve(vo.size());
        for (const ValueId& o : vo)
            vs.push_back(o.GetValueName());
        return vs;
    }
    // Finds a choice by its id text, not by its display name. An id that is not in the list gives
    // a default ValueId, so a mistyped id does not stop the test here.
    ValueId Choice(const char16_t* pszName)
    {
        std::vector<ValueId> vo;
        m_oModel.Services().GetCapabilitiesManagerRef().GetOptions(
            Path({DataModelIds::FEAT_FAX_OUT_COL, DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_COL,
                  DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_WATERMARK}),
            vo);
        for (const ValueId& o : vo)
            if (o.GetValueName() == CVString(pszName))
                return o;
        return ValueId();
    }
    // Sets the value and nothing more. The tests call NotifyObservers afterwards, before they
    // check what follows from the choice, such as the watermark type.
    void Choose(const ValueId& o)
    {
        m_oModel.Services()
            .GetOptionFeature(
                Path({DataModelIds::FEAT_FAX_OUT_COL, DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_COL,
                      DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_WATERMARK}))
            ->SetValue(o);
    }

    FaxModel m_oModel;
    CVString m_sStore;
};

TEST_F(CoverSheetWatermarkTest, TheChoicesAreTheFixedTwoThenTheStoredWatermarks)
{
    LanFaxVerticalFeature& o = Build();
    // The fixed entries come first although 65537 is greater than the stored ids, so the list is
    // not sorted by number.
    EXPECT_EQ(ChoiceNames(), (std::vector<CVString>{u"0", u"65537", u"1", u"2", u"3"}));
    EXPECT_EQ(Choice(u"2").GetDisplayString(), CVString(u"Logo"));
    EXPECT_EQ(Choice(u"0").GetDisplayString(), CVString(u"text 1044"));
    EXPECT_EQ(Choice(u"65537").GetDisplayString(), CVString(u"text 1910"));
    // The third argument is the wanted id, and the call returns the entry that matches it as well
    // as rebuilding the list.
    EXPECT_EQ(o.BuildCoverSheetWatermarkList(false, true, 3).GetValueName(), CVString(u"3"));
    // An id the file lacks gives the "none" entry.
    EXPECT_EQ(o.BuildCoverSheetWatermarkList(false, true, 9).GetValueEnum(),
              o.GetNoWatermarkChoice().GetValueEnum());
    // Without reading the file only the fixed two remain.
    o.BuildCoverSheetWatermarkList(false, false, 0);
    EXPECT_EQ(ChoiceNames(), (std::vector<CVString>{u"0", u"65537"}));
}

TEST_F(CoverSheetWatermarkTest, WhichWatermarksExist)
{
    LanFaxVerticalFeature& o = Build();
    const struct
    {
        // 0 and 65537 exist without a section in the file. Of the rest, 1 and 2 are found in
        // kStore, while 9 has no section and -1 is no valid id.
        int iId;
        bool fExists;
    } aCases[] = {{0, true}, {65537, true}, {-1, false}, {1, true}, {2, true}, {9, false}};
    for (const auto& r : aCases)
        EXPECT_EQ(o.CoverSheetWatermarkExists(r.iId), r.fExists) << r.iId;
}

TEST_F(CoverSheetWatermarkTest, TheTypeFollowsTheChoice)
{
    Build();
    const struct
    {
        const char16_t* pszChoice;
        // Sections 1 and 3 have a Text key and give 7202, section 2 has a BmpFile key and gives
        // 7201, and the "none" entry 0 gives 7200.
        int iType;
        // The "new watermark" entry has no section: the library calls it a bitmap.
    } aCases[] = {{u"1", 7202}, {u"2", 7201}, {u"3", 7202}, {u"0", 7200}, {u"65537", 7201}};
    EventCounter oChanged;
    m_oModel.Services().RegisterObserver(oChanged, EventId(static_cast<EventEnum>(21188)),
                                         OBSERVER_PRIORITY_EVENT_DEFAULT);
    // No row repeats the choice of the row before, so each pass is a real change and has to raise
    // the event exactly once. A second event for the dependent type option would break the count.
    int iExpected = 0;
    for (const auto& r : aCases)
    {
        SCOPED_TRACE(CVString(r.pszChoice).ToUtf8());
        Choose(Choice(r.pszChoice));
        m_oModel.Services().NotifyObservers();
        EXPECT_EQ(m_oModel.Option(Path({DataModelIds::FEAT_FAX_OUT_COL,
                                        DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_COL,
                                        DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_WATERMARK_TYPE})),
                  r.iType);
        EXPECT_EQ(oChanged.m_iCount, ++iExpected);
    }
}

TEST_F(CoverSheetWatermarkTest, AVanishedChoiceFallsBackToNoneOnce)
{
    LanFaxVerticalFeature& o = Build();
    // Taken while section 3 is still in the file. After the rewrite below, this value names a
    // watermark that is gone, which is the state under test.
    const ValueId oSecret = Choice(u"3");
    Write("[General]\r\nNextID=4\r\n[1]\r\nName=Draft\r\nText=Draft\r\n");
    EventCounter oChanged;
    m_oModel.Services().RegisterObserver(oChanged, EventId(static_cast<EventEnum>(21188)),
                                         OBSERVER_PRIORITY_EVENT_DEFAULT);
    // The list still offers "3" from the first build, so the loss is noticed when the choice is
    // handled, and the value then goes back to the "none" entry.
    Choose(oSecret);
    m_oModel.Services().NotifyObservers();
    EXPECT_EQ(m_oModel.Option(Path({DataModelIds::FEAT_FAX_OUT_COL,
                                    DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_COL,
                                    DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_WATERMARK})),
              static_cast<int>(o.GetNoWatermarkChoice().GetValueEnum()));
    EXPECT_EQ(m_oModel.Option(Path({DataModelIds::FEAT_FAX_OUT_COL,
                                    DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_COL,
                                    DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_WATERMARK_TYPE})),
              7200);
    // The return to "none" is not heard as a change of its own.
    EXPECT_EQ(oChanged.m_iCount, 1);
    // And the choice is still observed afterwards.
    Choose(Choice(u"1"));
    m_oModel.Services().NotifyObservers();
    EXPECT_EQ(m_oModel.Option(Path({DataModelIds::FEAT_FAX_OUT_COL,
                                    DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_COL,
                                    DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_WATERMARK_TYPE})),
              7202);
}

TEST_F(CoverSheetWatermarkTest, ANewWatermarkIsAddedAndChosen)
{
    Build();
    // The new section has to be in the file before the event is raised, because the event carries
    // just the id and the rest is read from the store.
    Write(std::string(kStore) + "[4]\r\nName=Urgent\r\nText=Urgent\r\n");
    EventCounter oAdded;
    m_oModel.Services().RegisterObserver(oAdded, EventId(static_cast<EventEnum>(21007)),
                                         OBSERVER_PRIORITY_EVENT_DEFAULT);
    // The id 4 travels in the pointer argument itself. It is a number cast to a pointer and must
    // not be dereferenced.
    m_oModel.Services().ProcessEvent(
        EventNotification(EventId(static_cast<EventEnum>(21152)),
                          reinterpret_cast<void*>(static_cast<std::intptr_t>(4))));
    EXPECT_EQ(ChoiceNames(), (std::vector<CVString>{u"0", u"65537", u"1", u"2", u"3", u"4"}));
    EXPECT_EQ(m_oModel.Services()
                  .GetOptionFeature(Path({DataModelIds::FEAT_FAX_OUT_COL,
                                          DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_COL,
                                          DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_WATERMARK}))
                  ->GetValue()
                  .GetValueName(),
              CVString(u"4"));
    EXPECT_EQ(oAdded.m_iCount, 1);
    // An id below 1 is ignored.
    m_oModel.Services().ProcessEvent(EventNotification(EventId(static_cast<EventEnum>(21152))));
    EXPECT_EQ(oAdded.m_iCount, 1);
}

TEST_F(CoverSheetWatermarkTest, AChangedWatermarkRebuildsTheListAndKeepsTheChoice)
{
    Build();
    // The choice is made and delivered first, so that the rebuild has a current value to keep.
    Choose(Choice(u"2"));
    m_oModel.Services().NotifyObservers();
    // Section 2 gets a new name, and sections 1 and 3 disappear. The rebuilt list therefore
    // shrinks from five entries to three, while the choice "2" stays because its id is still
    // there.
    Write("[General]\r\nNextID=4\r\n[2]\r\nName=New logo\r\nBmpFile=C:\\logo.bmp\r\n");
    EventCounter oModified;
    m_oModel.Services().RegisterObserver(oModified, EventId(static_cast<EventEnum>(21011)),
                                         OBSERVER_PRIORITY_EVENT_DEFAULT);
    m_oModel.Services().ProcessEvent(
        EventNotification(EventId(static_cast<EventEnum>(21153)),
                          reinterpret_cast<void*>(static_cast<std::intptr_t>(2))));
    EXPECT_EQ(ChoiceNames(), (std::vector<CVString>{u"0", u"65537", u"2"}));
    EXPECT_EQ(m_oModel.Services()
                  .GetOptionFeature(Path({DataModelIds::FEAT_FAX_OUT_COL,
                                          DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_COL,
                                          DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_WATERMARK}))
                  ->GetValue()
                  .GetValueName(),
              CVString(u"2"));
    EXPECT_EQ(oModified.m_iCount, 1);
}

TEST_F(CoverSheetWatermarkTest, ThePreviewIsDrawnIntoTheRequestedContext)
{
    Build();
    // A stored text watermark is chosen so that there is something to draw.
    Choose(Choice(u"1"));
    m_oModel.Services().NotifyObservers();
    platform::DeviceFacts oScreen;
    oScreen.iTechnology = platform::DT_RASDISPLAY;
    oScreen.iDpiX = oScreen.iDpiY = 96;
    LanFaxPreviewRequest oRequest;
    oRequest.hdc = platform::CreateContextWithFacts(oScreen);
    // The request goes to the event by address and has to stay alive until ProcessEvent returns.
    // The drawing log is read before DeleteDC, as the context is gone after that.
    oRequest.oRect = RECT{10, 10, 110, 140};
    m_oModel.Services().ProcessEvent(
        EventNotification(EventId(static_cast<EventEnum>(21120)), &oRequest));
    EXPECT_FALSE(platform::GetDrawingLog(oRequest.hdc).empty());
    platform::DeleteDC(oRequest.hdc);
}

TEST_F(CoverSheetWatermarkTest, PreviewFlagsFollowTheDrawMode)
{
    LanFaxVerticalFeature& o = Build();
    // Each expected value is the print value of the same mode with bit 0x1 added: for 7170 the
    // flag test below has 0x4830, and the preview has 0x4831.
    const struct
    {
        int iMode;
        int iFlags;
    } aCases[] = {{7170, 0x4831}, {7171, 0x4821}, {7172, 0x4823}};
    for (const auto& r : aCases)
    {
        m_oModel.SetOption(
            Path({DataModelIds::FEAT_FAX_OUT_COL, DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_COL,
                  DataModelIds::FEAT_VDRV_LANFAX_COVERSHEET_WATERMARK_DRAWMODE}),
            r.iMode);
        EXPECT_EQ(o.GetPreviewDrawFlags(), r.iFlags) << r.iMode;
    }
}

TEST(CoverSheetWatermarkFlags, PrintFlagsByModeLanguageAndFamily)
{
    // The mode sets the base: 0x4830 for 7170, 0x4822 for 7172, and 0x4820 for 7171 and 5001.
    // Capability 0x200 adds 0x4. Capability 0x80 adds 0x8, but just with graphics 5230, and not
    // when 0x200 is set too. Family 8430 adds 0x8000 where one of those two bits was added: 7172
    // with 0x200 gives 0x4822 + 0x4 + 0x8000 = 0xC826, while 7170 with 0x80 and 5231 stays at
    // 0x4830.
    const struct
    {
        int iMode;
        std::uint64_t ullCapability;
        int iGraphics;
        int iFamily;
        DWORD dwFlags;
    } aCases[] = {
        {7170, 0x40, 5001, 5001, 0x4830},         {7172, 0x40, 5001, 5001, 0x4822},
        {7171, 0x40, 5001, 5001, 0x4820},         {5001, 0x40, 5001, 8430, 0x4820},
        {7170, 0x200, 5001, 5001, 0x4834},        {7172, 0x200, 5001, 8430, 0xC826},
        {7171, 0x80, 5230, 5001, 0x4828},         {7171, 0x80, 5231, 5001, 0x4820},
        {7170, 0x80, 5230, 8430, 0xC838},         {7170, 0x80, 5231, 8430, 0x4830},
        {7172, 0x200 | 0x80, 5230, 5001, 0x4826},
    };
    for (const auto& r : aCases)
        EXPECT_EQ(LanFaxVerticalFeature::CoverSheetPrintFlags(r.iMode, r.ullCapability, r.iGraphics,
                                                              r.iFamily),
                  r.dwFlags)
            << r.iMode << " " << r.ullCapability << " " << r.iGraphics << " " << r.iFamily;
}

// The missing pieces are supplied one after another, so each null result has a different cause.
// Changing the order of the steps would let one cause hide another.
TEST_F(CoverSheetWatermarkTest, NoWatermarkIsMadeWithoutAChoiceOrALanguage)
{
    LanFaxVerticalFeature& o = Build();
    DEVMODEW oDevmode{};
    oDevmode.dmSize = sizeof(DEVMODEW);
    HDC hdc = platform::CreateContextWithFacts(platform::DeviceFacts());
    // No cover-sheet record yet.
    o.SetDriverCapability(0x200);
    EXPECT_EQ(o.CreateWatermark(hdc, &oDevmode, nullptr), nullptr);
    // The record starts zeroed, so its watermark id is 0, the "none" entry, even after the draw
    // mode is filled in.
    lanfax::CoverSheetRecord ab{};
    lanfax::PutUint32(ab, lanfax::coversheet::kDrawMode, 7172);
    o.SetCoverSheetRecord(ab);
    // The record names no watermark.
    EXPECT_EQ(o.CreateWatermark(hdc, &oDevmode, nullptr), nullptr);
    // Id 1 exists in the store, so from here on the nulls come from the missing context, the
    // missing DEVMODE and the capability value.
    lanfax::PutUint32(ab, lanfax::coversheet::kWatermarkId, 1);
    o.SetCoverSheetRecord(ab);
    EXPECT_EQ(o.CreateWatermark(nullptr, &oDevmode, nullptr), nullptr);
    EXPECT_EQ(o.CreateWatermark(hdc, nullptr, nullptr), nullptr);
    // A printer language the watermark cannot be made for.
    o.SetDriverCapability(0x1);
    EXPECT_EQ(o.CreateWatermark(hdc, &oDevmode, nullptr), nullptr);
    platform::DeleteDC(hdc);
}

}  // namespace
