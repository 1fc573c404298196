// Tests of the application feature services over a fixture printer and a
// device-list reader of the tests' own that counts its reads: Letter and A4
// from the quick dictionary without the device, the device list read once
// for any other size, a paper number known only as a device-capability
// record, device forms and the device's names, the page-size groups with the
// B5 envelope, transient sizes, the best match, resolutions and the tray
// defaults without a printer.
#include "complugins/appfeatures/applicationfeatureservices.h"

#include "complugins/appfeatures/devicecapabilitylists.h"
#include "complugins/appfeatures/trayhandler.h"
#include "complugins/devcaps/msdevicecapabilities.h"
#include "complugins/msdevmode/msfeaturemanager.h"
#include "complugins/vdevmode/vdevmode.h"
#include "complugins/velkorui/workflowobjectwithreusabledatamodel.h"
#include "complugins/workflow/datasourceproviderwithdatasources.h"
#include "complugins/workflow/workflowmerge_testsupport.h"
#include "complugins/workflow/workflowobject.h"
#include "datamodel/attributes/resolution.h"
#include "datamodel/datamodeldll/datamodelmanager.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/handlers/handlers_testsupport.h"
#include "datamodel/handlers/mediahandler.h"
#include "datamodel/pagesizes/pagesize.h"
#include "datamodel/pagesizes/pagesizedictionary.h"
#include "datamodel/settings/idefaultsettings.h"
#include "datamodel/settings/settings.h"
#include "environment/printdriver.h"
#include "environment/printer.h"
#include "platform/modules/moduleloader.h"
#include "platform/printsystem/printsystem.h"
#include "support/printsystemseed_testsupport.h"
#include "utilities/registry/datacache.h"
#include "utilities/utilitiesdll/dimension.h"
#include "utilities/utilitiesdll/privatedevmodeblock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace
{

using Ids = DataModelIds::tagValueEnum;
using Types = DataModelIds::PageSizeTypeEnum;

// Builds one record of the device's paper list. Sizes are in tenths of a millimetre, so Letter's
// 2159 by 2794 stands for 215.9 by 279.4 mm. `iValue` is the page-size value the record claims,
// with 0 for a paper that has none.
DevCapsPaperEntry Paper(WORD wNumber, LONG lWidthTenths, LONG lLengthTenths, int iValue, int iType,
                        const char16_t* pszName)
{
    // Zeroing the record first also terminates the name, because the copy below writes no
    // terminator of its own.
    DevCapsPaperEntry o{};
    o.wPaperNumber = wNumber;
    o.lWidth = lWidthTenths;
    o.lLength = lLengthTenths;
    o.dwSizeValue = static_cast<DWORD>(iValue);
    o.dwUnits = 7491;
    o.dwType = static_cast<DWORD>(iType);
    std::u16string_view s(pszName);
    // A name longer than 63 characters is cut there instead of running on into the record.
    std::copy_n(s.data(), std::min<std::size_t>(s.size(), 63), o.szName);
    return o;
}

// Builds one resolution record. The kind matters: the fixture's only record of kind 0 is the one
// the tests expect as the device's default.
DevCapsResolutionEntry Res(DWORD dwKind, DWORD dwX, DWORD dwY)
{
    DevCapsResolutionEntry o{};
    o.dwKind = dwKind;
    o.dwXdpi = dwX;
    o.dwYdpi = dwY;
    return o;
}

/// Answers fixed lists and counts the reads.
class CountingLists final : public DeviceCapabilityLists
{
public:
    // Ignores the DEVMODE and printer it is given, so a test changes the answer only through
    // `m_voPapers`. The assignment replaces whatever the caller's vector held, and the read is
    // counted even when the list is empty.
    void GetPaperList(VDevmode*, DWORD, HANDLE, std::vector<DevCapsPaperEntry>& vo) override
    {
        ++m_nPaperReads;
        vo = m_voPapers;
    }
    void GetResolutionList(VDevmode*, DWORD, HANDLE,
                           std::vector<DevCapsResolutionEntry>& vo) override
    {
        ++m_nResolutionReads;
        vo = m_voResolutions;
    }
    // The bin list is empty, and clearing the vector keeps entries of the caller's from passing as
    // the device's.
    void GetBinList(VDevmode*, DWORD, HANDLE, std::vector<_tag_InputBinRec>& vo) override
    {
        ++m_nBinReads;
        vo.clear();
    }

    // Each record covers a case. 1 and 11 carry values the dictionary knows, 300 is a custom form
    // without a value, 500 has a type that must not become a page size, and 9 carries a value no
    // dictionary entry has. The tests rely on these numbers, so a changed row changes their
    // expectations.
    std::vector<DevCapsPaperEntry> m_voPapers = {
        Paper(1, 2159, 2794, 6430, 25001, u"Letter"),
        Paper(11, 1480, 2100, 6437, 25001, u"A5 (device)"),
        Paper(300, 1000, 1500, 0, 25005, u"Shop form"),
        Paper(500, 1234, 2345, 0, 25008, u"Device only"),
        Paper(9, 2100, 2970, 99999, 25001, u"A value nobody knows"),
    };
    // The default of 1200 stands second on purpose: code that simply took the first record would
    // answer 300 and fail.
    std::vector<DevCapsResolutionEntry> m_voResolutions = {Res(1, 300, 300), Res(0, 1200, 1200),
                                                           Res(1, 600, 600)};
    // The counters only go up by themselves. A test that wants the reads of one step sets them
    // back to zero or compares with an earlier value.
    int m_nPaperReads = 0;
    int m_nResolutionReads = 0;
    int m_nBinReads = 0;
};

Dimension Mm(double d)
{
    return Dimension(d, Dimension::UNITS_MILLIMETERS);
}

// Fixture for the services without a data model. The services are handed plain pointers to the
// fixture's DEVMODE, capabilities and lists, so these have to outlive them. A test gets its
// services by calling `Services`, since `SetUp` makes none.
class ApplicationFeatureServicesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion inside `Seed` leaves only `Seed`. The wrapper turns it into an end of
        // `SetUp`, so that no printer is opened over half a seed.
        ASSERT_NO_FATAL_FAILURE(seedtest::Seed(R"([driver "Velkor Services Driver"]
"Driver"="qdrender.dll"
[printer "Services"]
"Driver"="Velkor Services Driver"
"Port"="FILE:"
)"));
        ASSERT_EQ(platform::OpenPrinter(u"Services", &m_hPrinter, nullptr), 0u);
        // The rest of the structure is zero, so this DEVMODE has a public part only and no private
        // driver data behind it.
        m_oDevmode.dmSize = sizeof(DEVMODEW);
        m_oDevmode.dmPaperSize = 1;
    }
    void TearDown() override
    {
        // The services were built with the printer handle, so they go before it is closed.
        m_poServices.reset();
        platform::ClosePrinter(m_hPrinter);
    }

    // Makes new services and drops those of an earlier call, so a reference from that call no
    // longer holds. A null printer gives the services their state without a device.
    ApplicationFeatureServices& Services(HANDLE hPrinter)
    {
        m_poServices = std::make_unique<ApplicationFeatureServices>(nullptr, nullptr, &m_oDevmode,
                                                                    hPrinter, &m_oCapabilities);
        // The counting reader has to be in place before the first question, otherwise that
        // question would not be counted.
        m_poServices->SetDeviceCapabilityLists(&m_oLists);
        return *m_poServices;
    }
    ApplicationFeatureServices& Services() { return Services(m_hPrinter); }

    HANDLE m_hPrinter = nullptr;
    DEVMODEW m_oDevmode{};
    MSDeviceCapabilities m_oCapabilities;
    CountingLists m_oLists;
    // Declared last, so it is destroyed first even where `TearDown` did not reset it, while the
    // objects it points to still exist.
    std::unique_ptr<ApplicationFeatureServices> m_poServices;
};

// Follows the two dictionaries: the quick one answers for Letter and A4, and the first question
// beyond it builds the main one from a single read of the device list.
TEST_F(ApplicationFeatureServicesTest, LetterAndA4ComeFromTheQuickDictionary)
{
    ApplicationFeatureServices& o = Services();
    // 1 and 9 are the Windows paper numbers of Letter and A4.
    EXPECT_EQ(o.GetPageSize(ValueId(ApplicationFeatureServices::s_eLetter)).GetMsId(), 1);
    EXPECT_EQ(o.GetPageSize(ValueId(ApplicationFeatureServices::s_eA4)).GetMsId(), 9);
    EXPECT_EQ(o.GetPageSizes(1, false).size(), 1u);
    // 210 by 297 mm is A4, so a question by dimensions can also be settled without the device.
    EXPECT_TRUE(o.AnyExist(Mm(210), Mm(297)));
    EXPECT_EQ(m_oLists.m_nPaperReads, 0);
    // The main dictionary is made on demand. Its absence here shows that the four questions above
    // did not build it on the side.
    EXPECT_FALSE(o.HasMainDictionary());
    EXPECT_TRUE(o.HasQuickDictionary());

    // Any other size reads the device list, once.
    const PageSize oA5 = o.GetPageSize(ValueId(static_cast<Ids>(6437)));
    EXPECT_EQ(m_oLists.m_nPaperReads, 1);
    EXPECT_EQ(oA5.GetMsFormName(), CVString(u"A5 (device)"));  // the device's name
    // A second value and a whole group are now answered from the merged dictionary, so the count
    // stays at 1.
    o.GetPageSize(ValueId(static_cast<Ids>(6432)));
    o.GetPageSizes(DataModelIds::PST_VELKOR_ENVELOPE);
    EXPECT_EQ(m_oLists.m_nPaperReads, 1);

    // A new DEVMODE reads the list again.
    o.RefreshAfterDevmodeChange();
    // No page size has been asked for since the refresh, so the refresh itself does the second
    // read.
    EXPECT_EQ(m_oLists.m_nPaperReads, 2);
}

// An empty list may mean that the device has not answered yet, so it is not kept like a filled
// one. The test checks how long the empty answer holds: not at all outside a `PrinterFactsScope`,
// and inside one until something it may depend on changes.
TEST_F(ApplicationFeatureServicesTest, AnEmptyDeviceListIsAskedForAgainOnlyWhenItMayHaveChanged)
{
    // The buffer owns the memory the `VDevmode` is built over, so it is declared before it and
    // outlives it.
    ByteBuffer oBytes = workflowmergetest::MakeStandInDevmode();
    VDevmode oDevmode(reinterpret_cast<DEVMODEW*>(oBytes.data()), static_cast<DWORD>(oBytes.size()),
                      true);
    // Built over the test's own `VDevmode`, so that the attribute written through it further down
    // is a change to the DEVMODE the services use.
    ApplicationFeatureServices o(&oDevmode, m_hPrinter);
    m_oLists.m_voPapers.clear();
    o.SetDeviceCapabilityLists(&m_oLists);
    const ValueId oA5(static_cast<Ids>(6437));
    // The reads since the last call, after three questions.
    auto fnAsk = [&]
    {
        o.GetPageSize(oA5);
        o.GetPageSizes(300, false);
        o.UpdatePageSizesFromDevice(false, false);
        return std::exchange(m_oLists.m_nPaperReads, 0);
    };
    EXPECT_EQ(fnAsk(), 3) << "outside a task's span every question reads";
    // Held in an `optional` so that the span can be ended and begun anew in the middle of the
    // test.
    std::optional<PrinterFactsScope> oSpan(std::in_place);
    EXPECT_EQ(fnAsk(), 1) << "within it the empty answer is kept";
    EXPECT_EQ(fnAsk(), 0);
    // `emplace` destroys the old scope before it makes the new one, so the spans follow each other
    // and do not nest.
    oSpan.emplace();
    EXPECT_EQ(fnAsk(), 1) << "a new span reads again";

    DataCache oCache(CVString(u"Services\\Test"), 0, false);
    // Changes that must each make the services drop the kept empty answer. The order counts, as
    // the second case removes the value the first one wrote.
    const struct
    {
        const char* pszChange;
        std::function<void()> fnChange;
    } aoCases[] = {
        {"a cache value written",
         [&] { ASSERT_TRUE(oCache.SetCachedValue(u"Value", ByteBuffer::createFromLongValue(1))); }},
        {"a cache value removed", [&] { oCache.DeleteCache(u"Value", false); }},
        {"another entry 1",
         [&]
         {
             ASSERT_TRUE(oDevmode.SetAttributeBytes(PrivateDevmodeBlock::kPersistedAttributes,
                                                    ByteBuffer(CVString(u"other"))));
         }},
        {"a forced update", [&] { o.UpdatePageSizesFromDevice(true, false); }},
    };
    // All cases run in the same span, so a renewed read comes from the change and not from a new
    // scope. The result is 1 and not 3 because the first read's answer is kept again. For the
    // forced update that one read happens in the update, and the three questions add none.
    for (const auto& oCase : aoCases)
    {
        SCOPED_TRACE(oCase.pszChange);
        oCase.fnChange();
        EXPECT_EQ(fnAsk(), 1);
    }

    // A list that is not empty any more is kept as before.
    m_oLists.m_voPapers = CountingLists().m_voPapers;
    // Starts the count afresh, so that the 1 expected below covers the forced update and the
    // question after it together.
    m_oLists.m_nPaperReads = 0;
    o.UpdatePageSizesFromDevice(true, false);
    EXPECT_EQ(o.GetPageSize(oA5).GetMsFormName(), CVString(u"A5 (device)"));
    EXPECT_EQ(m_oLists.m_nPaperReads, 1);
}

// Shows what becomes of each kind of device record when it is asked for by its paper number.
TEST_F(ApplicationFeatureServicesTest, DevicePapersByNumber)
{
    ApplicationFeatureServices& o = Services();
    // Known only as a device-capability size: nothing, and no form asked.
    EXPECT_TRUE(o.GetPageSizes(500, false).empty());
    // A Windows custom form of the device becomes a size of its own.
    const std::vector<PageSize> vo = o.GetPageSizes(300, false);
    // Checked with an assertion that ends the test, since the lines below index the first element.
    ASSERT_EQ(vo.size(), 1u);
    EXPECT_EQ(vo[0].GetType(), DataModelIds::PST_MS_CUSTOM);
    EXPECT_EQ(vo[0].GetMsFormName(), CVString(u"Shop form"));
    // The record's 1000 tenths of a millimetre come back as 100 mm.
    EXPECT_TRUE(Dimension::IsEquivalent(vo[0].GetWidth(), Mm(100), Dimension::UNITS_MILLIMETERS, 0,
                                        0.499999));
    // A record whose value the dictionary does not hold leaves Letter alone.
    EXPECT_NE(o.GetPageSize(ValueId(ApplicationFeatureServices::s_eLetter)).GetMsFormName(),
              CVString(u"A value nobody knows"));
    // The device's record for number 9 has an unknown value. It neither adds a second size under
    // that number nor removes A4.
    EXPECT_EQ(o.GetPageSizes(9, false).size(), 1u);
    // 10000 is in no device record and still counts as custom. Transient sizes get their numbers
    // from that value upwards.
    EXPECT_TRUE(o.IsCustomMsPaperId(10000));
    // 300 is custom because the device lists it as a custom form. 11 is in the same list but
    // belongs to a standard size, so being listed is not enough.
    EXPECT_TRUE(o.IsCustomMsPaperId(300));
    EXPECT_FALSE(o.IsCustomMsPaperId(11));
}

// Checks how sizes fall into type groups. The ISO B5 envelope is the exception: it is a named size
// but does not count as an envelope, and at the head of a list it settles the answer for the whole
// list.
TEST_F(ApplicationFeatureServicesTest, TypesGroupsAndTheB5Envelope)
{
    ApplicationFeatureServices& o = Services();
    const PageSize oB5Envelope =
        o.GetPageSize(ValueId(ApplicationFeatureServices::s_eIsoB5Envelope));
    const PageSize oDl = o.GetPageSize(ValueId(static_cast<Ids>(6442)));
    // Added by hand, not read from the device. The same size must later turn up in the custom
    // group.
    const PageSize oTransient = o.AddTransientPageSize(Mm(111.1), Mm(222.2), CVString(u"Odd size"),
                                                       0, DataModelIds::PST_TRANSIENT, false);
    // Each case picks its page sizes by `iList` and names the group asked for and the expected
    // answer.
    static const struct
    {
        const char* pszName;
        int iList;  // 0 B5 envelope, 1 DL envelope, 2 both, 3 transient, 4 none
        Types eType;
        bool fContains;
    } s_aCases[] = {
        {"the B5 envelope is no envelope", 0, DataModelIds::PST_VELKOR_ENVELOPE, false},
        {"another envelope is", 1, DataModelIds::PST_VELKOR_ENVELOPE, true},
        {"the B5 envelope first decides", 2, DataModelIds::PST_VELKOR_ENVELOPE, false},
        {"the B5 envelope is a named size", 0, DataModelIds::PST_ANY_VELKOR_NAMED, true},
        {"a transient size is a custom one", 3, DataModelIds::PST_ANY_CUSTOM, true},
        {"a transient size is no standard one", 3, DataModelIds::PST_ANY_STANDARD_SIZE, false},
        {"an empty list holds nothing", 4, DataModelIds::PST_ANY_CUSTOM, false},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        std::vector<PageSize> vo;
        // The B5 envelope goes in before the DL envelope. The case with both depends on it: B5
        // first gives false although a real envelope follows.
        if (oCase.iList == 0 || oCase.iList == 2)
            vo.push_back(oB5Envelope);
        if (oCase.iList == 1 || oCase.iList == 2)
            vo.push_back(oDl);
        if (oCase.iList == 3)
            vo.push_back(oTransient);
        EXPECT_EQ(o.ContainsPageSizeOfType(vo, oCase.eType), oCase.fContains);
    }
    // The group question has to include sizes added at run time as well as those of the dictionary
    // and the device.
    const std::vector<PageSize> voCustom = o.GetPageSizes(DataModelIds::PST_ANY_CUSTOM);
    EXPECT_TRUE(std::find(voCustom.begin(), voCustom.end(), oTransient) != voCustom.end());
}

// Unknown dimensions become a size of their own, but only when the last argument allows it, and
// asking twice must not make two.
TEST_F(ApplicationFeatureServicesTest, DimensionsThatMatchNothingMakeATransientSize)
{
    ApplicationFeatureServices& o = Services();
    // 123.4 by 234.5 mm matches no paper of the fixture, so the one size returned has to be a
    // newly made one.
    const std::vector<PageSize> vo = o.GetPageSizes(Mm(123.4), Mm(234.5), true, true);
    ASSERT_EQ(vo.size(), 1u);
    EXPECT_EQ(vo[0].GetType(), DataModelIds::PST_TRANSIENT);
    EXPECT_GE(vo[0].GetMsId(), 10000);
    // The new size is registered with the services and not merely returned, so it can be found by
    // its value from now on.
    EXPECT_TRUE(o.Exists(vo[0].GetValueId()));
    // Asked again, the same size answers.
    const std::vector<PageSize> voAgain = o.GetPageSizes(Mm(123.4), Mm(234.5), true, true);
    ASSERT_EQ(voAgain.size(), 1u);
    // Equal to the first answer, so the second call found the registered size instead of making
    // another.
    EXPECT_EQ(voAgain[0], vo[0]);
    // The height differs by 100 mm from the size made above, so that one cannot match either. With
    // the last argument false nothing is made and the list stays empty.
    EXPECT_TRUE(o.GetPageSizes(Mm(123.4), Mm(334.5), true, false).empty());
}

// The dimensions of 1 by 1 mm match neither candidate, so the first three answers come from the
// preferences and not from the size.
TEST_F(ApplicationFeatureServicesTest, BestMatchAndPreferredDefault)
{
    ApplicationFeatureServices& o = Services();
    const PageSize oLetter = o.GetPageSize(ValueId(ApplicationFeatureServices::s_eLetter));
    const PageSize oDl = o.GetPageSize(ValueId(static_cast<Ids>(6442)));
    // DL stands first, so an answer of Letter cannot come from taking the first entry.
    std::vector<PageSize> vo = {oDl, oLetter};
    // Without the data model the size units are not millimetres: Letter.
    EXPECT_EQ(o.GetBestMatchPageSize(Mm(1), Mm(1), ValueId(), true, &vo), oLetter);
    EXPECT_EQ(o.GetBestMatchPageSize(Mm(1), Mm(1), ValueId(static_cast<Ids>(6806)), false, &vo),
              oDl);
    // Without a preferred value Letter wins over the first entry even when the preferred default
    // is not asked for.
    EXPECT_EQ(o.GetBestMatchPageSize(Mm(1), Mm(1), ValueId(), false, &vo), oLetter);
    // With no candidate list the services search their own sizes, and the exact dimensions of
    // Letter find it.
    EXPECT_EQ(o.GetBestMatchPageSize(Mm(215.9), Mm(279.4), ValueId(), false, nullptr), oLetter);
}

// The resolution list is read once and its mapping kept, until `ClearResolutionMapping` drops it.
TEST_F(ApplicationFeatureServicesTest, ResolutionsFromTheDevice)
{
    ApplicationFeatureServices& o = Services();
    const Resolution oDefault = o.GetDefaultResolution();
    // The record of kind 0 decides, although a record of 300 stands before it.
    EXPECT_EQ(oDefault.GetCrossFeedValue(), 1200);
    EXPECT_EQ(oDefault.GetFeedValue(), 1200);
    EXPECT_TRUE(o.IsResolutionSupported(Resolution(600, 600, 3)));
    // The device has 600 by 600 and 1200 by 1200. Both numbers occur, but the pair has to match
    // one record.
    EXPECT_FALSE(o.IsResolutionSupported(Resolution(600, 1200, 3)));
    // The default and the two support questions share one read.
    EXPECT_EQ(m_oLists.m_nResolutionReads, 1);
    m_oLists.m_voResolutions.clear();
    // Emptying the reader's list alone would change nothing, as the mapping built from the first
    // read would go on answering.
    o.ClearResolutionMapping();
    // With an empty list the default falls back to 600.
    EXPECT_EQ(o.GetDefaultResolution().GetCrossFeedValue(), 600);
}

// Uses the same object through `MsDevmodeServices`, the interface with plain structures and
// numbers instead of the data model's types.
TEST_F(ApplicationFeatureServicesTest, TheDevmodeHelpersFace)
{
    ApplicationFeatureServices& o = Services();
    MsDevmodeServices& r = o;
    const std::vector<DevmodePageSize> vo = r.GetPageSizesByPaperNumber(11);
    ASSERT_EQ(vo.size(), 1u);
    EXPECT_EQ(vo[0].iValueId, 6437);
    EXPECT_EQ(vo[0].sMsFormName, CVString(u"A5 (device)"));
    DevmodePageSize oLetter;
    // The size is returned through the second argument, and the result tells whether it was found.
    ASSERT_TRUE(r.GetPageSizeOfValue(6430, oLetter));
    EXPECT_EQ(oLetter.wMsPaperNumber, 1);
    EXPECT_FALSE(r.GetPageSizeOfValue(0, oLetter));
    // A device record does carry 99999, but a value the dictionary does not know stays unknown
    // here too.
    EXPECT_FALSE(r.GetPageSizeOfValue(99999, oLetter));
    // This interface takes tenths of a millimetre: 1480 by 2100 is the A5 of the device list.
    EXPECT_EQ(r.GetPageSizesByDimensions(1480, 2100, false, false).size(), 1u);

    DevmodeResolution oAsked;
    oAsked.lCrossFeed = 700;
    oAsked.lFeed = 650;
    // Of 300, 600 and 1200 the closest to 700 by 650 is 600, which is off by 100 and 50. 1200
    // would be off by 500 and 550.
    const DevmodeResolution oNearest = r.GetNearestSupportedResolution(oAsked);
    EXPECT_EQ(oNearest.lCrossFeed, 600);
    EXPECT_EQ(oNearest.lFeed, 600);
    EXPECT_TRUE(r.IsResolutionSupported(oNearest));
    EXPECT_TRUE(r.IsTraySupported(static_cast<short>(15)));
    EXPECT_EQ(r.GetTrayValueId(static_cast<short>(15)), static_cast<std::int32_t>(7165));

    // A new DEVMODE: the device list is read again.
    const int nReads = m_oLists.m_nPaperReads;
    DEVMODEW oOther{};
    oOther.dmSize = sizeof(DEVMODEW);
    // Setting the DEVMODE reads the device list at once, without a question in between. The count
    // is compared with the value before it, so earlier questions do not matter.
    r.SetDevmode(&oOther, sizeof(oOther));
    EXPECT_EQ(m_oLists.m_nPaperReads, nReads + 1);
    // Compares the address and not the content: the services work on the caller's DEVMODE itself,
    // not on a copy.
    EXPECT_EQ(o.GetVDevmode(false)->GetPublicDevmode(), &oOther);
}

// With a null printer there is no tray handler. Each tray question then has to answer its fixed
// default instead of going through a null handler.
TEST_F(ApplicationFeatureServicesTest, WithoutAPrinterTraysAnswerTheirDefaults)
{
    ApplicationFeatureServices& o = Services(nullptr);
    EXPECT_EQ(o.GetTrayHandler(false), nullptr);
    EXPECT_EQ(o.GetMappingEntriesDebug(258), CVString(u"No mapping debug entries"));
    EXPECT_EQ(o.GetMsTrayId(ValueId(static_cast<Ids>(7153)), false), 0);
    EXPECT_EQ(o.GetTrayEnum(258), static_cast<std::int32_t>(DataModelIds::VAL_UNSPECIFIED));
    EXPECT_FALSE(o.IsTrayMappingEnabled());
    EXPECT_FALSE(o.IsTraySupported(15u));
    CVString sText(u"x");
    EXPECT_FALSE(o.PersistMappedTrayInformation(sText));
    std::uint32_t uiCount = 0;
    EXPECT_EQ(o.GetCachedDeviceCapabilities(2, nullptr, &uiCount), E_FAIL);
    // Without a printer nothing is read from the device.
    o.GetPageSize(ValueId(static_cast<Ids>(6437)));
    // The value asked for is A5, which does read the list when there is a printer, so the 0 is due
    // to the missing printer alone.
    EXPECT_EQ(m_oLists.m_nPaperReads, 0);
}

// With a printer the same questions are passed on to the tray handler. A tray number stored
// through the services must be found again from both sides.
TEST_F(ApplicationFeatureServicesTest, TraysGoThroughTheTrayHandler)
{
    ApplicationFeatureServices& o = Services();
    ASSERT_NE(o.GetTrayHandler(false), nullptr);
    EXPECT_EQ(o.GetTrayValueId(15u).GetValueEnum(), TrayHandler::s_eAutomaticTray);
    // Ties tray 7154 to the number 259 under the name "Lower". The next lines look it up by tray
    // and by number.
    o.SetMsTrayId(static_cast<std::int32_t>(7154), 259, CVString(u"Lower"));
    EXPECT_EQ(o.GetMsTrayId(ValueId(static_cast<Ids>(7154)), true), 259);
    EXPECT_EQ(o.GetTrayName(259u), CVString(u"Lower"));
    // Storing a tray's number does not make a mapping entry, so the debug text still calls 259
    // unmapped.
    EXPECT_EQ(o.GetMappingEntriesDebug(259), CVString(u"Unmapped (259)"));
}

// ---------------------------------------------------------------------------
// Through the workflow library

/// A data source that asks the data model's media handler for a page size
/// while the model is populated.
class PageSizeProbe final : public DataSource
{
public:
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        MediaHandler& oMedia = oInterfaces.GetMediaHandler();
        // Where the handler cannot answer page sizes the number stays at -1, which no expected
        // paper number equals, so the test notices it.
        if (oMedia.CanGetPageSizes())
            m_iA5Number = oMedia.GetPageSize(ValueId(static_cast<Ids>(6437))).GetMsId();
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
    int m_iA5Number = -1;
};

// Fixture for the services inside a workflow object. It seeds a printer with a workflow library
// and an installation marked as completed, and opens it with full access.
class ApplicationFeatureServicesWorkflowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(seedtest::Seed(R"([driver "Flow A"]
"Driver"="qdui.dll"
"Data File"="flow.gpd"
"Configuration File"="qdui.dll"
"Dependent Files"="qdengine.dll;qdstepa.dll"
[port "Local Port" "FLOW:"]
[printer "Two"]
"Driver"="Flow A"
"Port"="FLOW:"
[printerdata "Two" "PrinterDriverData"]
"VWorkflowDLL"=dword:00000002
"vInstallCompleted"="yes"
)"));
        // This setting is static and outlives the test, so `TearDown` puts back the empty folder.
        WorkflowObject::SetLibraryFolderForTesting(
            CVString(platform::GetLibraryFolder().u16string()));
        platform::PRINTER_DEFAULTSW oDefaults{nullptr, nullptr, platform::PRINTER_ALL_ACCESS};
        ASSERT_EQ(platform::OpenPrinter(u"Two", &m_hPrinter, &oDefaults), 0u);
    }
    void TearDown() override
    {
        WorkflowObject::SetLibraryFolderForTesting(CVString());
        platform::ClosePrinter(m_hPrinter);
    }
    /// The stand-in core driver's settings and a probe of type `T` as data
    /// source 10, which `rpoProbe` then points to.
    template <typename T>
    static void UseProbe(WorkflowObjectWithReusableDataModel& oWorkflow, T*& rpoProbe)
    {
        // The maker uses only the DEVMODE and leaves out the services it is offered. Tests that
        // look at the manager's own services therefore do not call this helper.
        oWorkflow.SetFeatureManagerMaker(
            [](HANDLE, VDevmode& oDevmode, IPrintCoreHelper*, ApplicationFeatureServicesBase*)
            {
                return std::unique_ptr<IWorkflowFeatureManager>(
                    std::make_unique<workflowmergetest::PrinterFeatureManager>(oDevmode));
            });
        // The workflow calls the maker later and owns the object it returns; `rpoProbe` only
        // borrows it and stays null until then. The lambda holds a reference to the caller's
        // pointer, so that variable must still exist when the sources are made.
        oWorkflow.SetDataSourceMaker(DataSourceProviderWithDataSources::DS_SECURE_PRINT,
                                     [&rpoProbe]
                                     {
                                         auto po = std::make_unique<T>();
                                         rpoProbe = po.get();
                                         return po;
                                     });
    }
    HANDLE m_hPrinter = nullptr;
};

// Runs a whole merge with a probe as data source, to show that the media handler takes its page
// sizes from the attached services, and that the services then take their defaults from the data
// model.
TEST_F(ApplicationFeatureServicesWorkflowTest, APopulatedDataModelAsksTheServices)
{
    ByteBuffer oBytes = workflowmergetest::MakeStandInDevmode();
    auto* poDevmode = reinterpret_cast<DEVMODEW*>(oBytes.data());
    CountingLists oLists;
    MSDeviceCapabilities oCapabilities;
    ApplicationFeatureServices oServices(nullptr, nullptr, poDevmode, m_hPrinter, &oCapabilities);
    oServices.SetDeviceCapabilityLists(&oLists);

    WorkflowObjectWithReusableDataModel oWorkflow;
    PageSizeProbe* poProbe = nullptr;
    UseProbe(oWorkflow, poProbe);
    oWorkflow.SetApplicationFeatureServicesPtr(&oServices);
    // Held to the end of the test, so it covers both preparation steps and the checks made on the
    // populated model.
    WorkflowObjectWithReusableDataModelLock oLock(oWorkflow);
    // Prepares the workflow for the printer and DEVMODE. The data sources are made and the model
    // is filled only by the next call, so the probe is still null here.
    ASSERT_TRUE(oWorkflow.PrepareForMode(2, m_hPrinter, poDevmode,
                                         static_cast<DWORD>(oBytes.size()), nullptr));
    ASSERT_TRUE(oWorkflow.PrepDataSourcesInstantiateDataModelAndUpdateDevmode(
        oWorkflow, m_hPrinter, 2, 0, &oServices, true));

    // The media handler's page size came from the services, with the
    // device's papers merged (read once).
    ASSERT_NE(poProbe, nullptr);
    EXPECT_EQ(poProbe->m_iA5Number, 11);
    EXPECT_EQ(oLists.m_nPaperReads, 1);
    // The data model is attached: its capabilities and defaults answer.
    EXPECT_NE(oServices.GetCapabilitiesManager(), nullptr);
    // The reader's list would give 1200. 600, together with no resolution read at all, shows that
    // the data model answered.
    EXPECT_EQ(oServices.GetDefaultResolution().GetCrossFeedValue(), 600);
    EXPECT_EQ(oLists.m_nResolutionReads, 0);
    EXPECT_EQ(oServices.GetTrayValueId(15u).GetValueEnum(), TrayHandler::s_eAutomaticTray);
    // Attached, the device list is read again only when forced.
    oServices.UpdatePageSizesFromDevice(false, false);
    // Without a model an unforced update may read again, but with one attached the merged papers
    // stay in use.
    EXPECT_EQ(oLists.m_nPaperReads, 1);
    oServices.UpdatePageSizesFromDevice(true, false);
    EXPECT_EQ(oLists.m_nPaperReads, 2);
}

// The merge counterpart of the empty-list test above: outside a span each question would read
// again, so a count of 1 shows that the merge keeps the empty answer throughout.
TEST_F(ApplicationFeatureServicesWorkflowTest, AMergeAsksForAnEmptyDeviceListOnce)
{
    ByteBuffer oBytes = workflowmergetest::MakeStandInDevmode();
    auto* poDevmode = reinterpret_cast<DEVMODEW*>(oBytes.data());
    CountingLists oLists;
    oLists.m_voPapers.clear();
    MSDeviceCapabilities oCapabilities;
    ApplicationFeatureServices oServices(nullptr, nullptr, poDevmode, m_hPrinter, &oCapabilities);
    oServices.SetDeviceCapabilityLists(&oLists);
    WorkflowObjectWithReusableDataModel oWorkflow;
    // Only the feature manager is replaced. No probe is needed, as the merge itself asks for the
    // papers.
    oWorkflow.SetFeatureManagerMaker(
        [](HANDLE, VDevmode& oDevmode, IPrintCoreHelper*, ApplicationFeatureServicesBase*)
        {
            return std::unique_ptr<IWorkflowFeatureManager>(
                std::make_unique<workflowmergetest::PrinterFeatureManager>(oDevmode));
        });
    oWorkflow.SetApplicationFeatureServicesPtr(&oServices);
    WorkflowObjectWithReusableDataModelLock oLock(oWorkflow);
    ASSERT_TRUE(oWorkflow.PrepareForMode(2, m_hPrinter, poDevmode,
                                         static_cast<DWORD>(oBytes.size()), nullptr));
    ASSERT_TRUE(oWorkflow.PrepDataSourcesInstantiateDataModelAndUpdateDevmode(
        oWorkflow, m_hPrinter, 2, 0, &oServices, true));
    EXPECT_EQ(oLists.m_nPaperReads, 1);
}

// No maker for the feature manager is set here, so the workflow makes its own. That one has to be
// an `MsFeatureManager` holding the caller's services.
TEST_F(ApplicationFeatureServicesWorkflowTest, TheCoreDriversSettingsManagerGetsTheServices)
{
    ByteBuffer oBytes = workflowmergetest::MakeStandInDevmode();
    auto* poDevmode = reinterpret_cast<DEVMODEW*>(oBytes.data());
    MSDeviceCapabilities oCapabilities;
    ApplicationFeatureServices oServices(nullptr, nullptr, poDevmode, m_hPrinter, &oCapabilities);
    WorkflowObjectWithReusableDataModel oWorkflow;
    oWorkflow.SetApplicationFeatureServicesPtr(&oServices);
    WorkflowObjectWithReusableDataModelLock oLock(oWorkflow);
    ASSERT_TRUE(oWorkflow.PrepareForMode(2, m_hPrinter, poDevmode,
                                         static_cast<DWORD>(oBytes.size()), nullptr));
    auto* poManager = dynamic_cast<MsFeatureManager*>(oWorkflow.GetMsFeatureManager());
    ASSERT_NE(poManager, nullptr);
    // The cast gives the address of the `MsDevmodeServices` part of the object, which is the
    // pointer the manager holds.
    EXPECT_EQ(poManager->GetApplicationFeatureServices(),
              static_cast<MsDevmodeServices*>(&oServices));
}

TEST_F(ApplicationFeatureServicesWorkflowTest, PreparingWithoutServicesMakesThePrintersOwn)
{
    // A printer's installation prepares the data model with no services of
    // a caller's: the object makes its own, so that the data model can ask
    // for page sizes and trays, and the feature manager gets the same ones.
    ByteBuffer oBytes = workflowmergetest::MakeStandInDevmode();
    auto* poDevmode = reinterpret_cast<DEVMODEW*>(oBytes.data());
    WorkflowObjectWithReusableDataModel oWorkflow;
    WorkflowObjectWithReusableDataModelLock oLock(oWorkflow);
    // Makes sure that the services found after the preparation were made by it.
    ASSERT_EQ(oWorkflow.GetApplicationFeatureServicesPtr(), nullptr);
    ASSERT_TRUE(oWorkflow.PrepareForMode(2, m_hPrinter, poDevmode,
                                         static_cast<DWORD>(oBytes.size()), nullptr));
    ApplicationFeatureServicesBase* poServices = oWorkflow.GetApplicationFeatureServicesPtr();
    ASSERT_NE(poServices, nullptr);
    auto* poManager = dynamic_cast<MsFeatureManager*>(oWorkflow.GetMsFeatureManager());
    ASSERT_NE(poManager, nullptr);
    // The workflow hands out a different base class than the manager keeps, so the pointer is
    // converted at run time before the two are compared.
    EXPECT_EQ(poManager->GetApplicationFeatureServices(),
              dynamic_cast<MsDevmodeServices*>(poServices));
    // Prepared again, the same services are brought up to date, not made anew.
    ASSERT_TRUE(oWorkflow.PrepareForMode(2, m_hPrinter, poDevmode,
                                         static_cast<DWORD>(oBytes.size()), nullptr));
    // The same address after the second call means that the manager's pointer to the services was
    // not left behind by a replacement.
    EXPECT_EQ(oWorkflow.GetApplicationFeatureServicesPtr(), poServices);
}

/// A data source that, while the model is populated, makes stored defaults
/// the active ones: millimetres where the standard set says inches.
class StoredDefaultsSource final : public DataSource
{
public:
    // Gives the two sets opposite units and makes the overridden one active, so a test can tell
    // from an answer which set was used.
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        IDefaultSettings& oDefaults = oInterfaces.GetAdvancedDefaultSettingsInterface();
        Settings& oStored = oDefaults.GetSettings(DEFAULT_SETTINGS_OVERRIDDEN);
        oStored.SetOptionValue(handlerstest::Path({DataModelIds::FEAT_MEDIA_COL,
                                                   DataModelIds::FEAT_VDRV_MEDIA_SIZE_UNITS}),
                               ValueId(DataModelIds::VAL_DRV_UNITS_MILLIMETERS));
        Settings& oStandard = oDefaults.GetSettings(DEFAULT_SETTINGS_STANDARD);
        oStandard.SetOptionValue(handlerstest::Path({DataModelIds::FEAT_MEDIA_COL,
                                                     DataModelIds::FEAT_VDRV_MEDIA_SIZE_UNITS}),
                                 ValueId(DataModelIds::VAL_DRV_UNITS_INCHES));
        oDefaults.SetActiveDefaultSettings(DEFAULT_SETTINGS_OVERRIDDEN);
        // Kept for `SetResolutions`, which runs after the population. The pointer is borrowed and
        // must not be used once the data model is gone.
        m_poInterfaces = &oInterfaces;
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
    /// Gives the two sets resolutions of their own once the model is built.
    void SetResolutions() const
    {
        IDefaultSettings& oDefaults = m_poInterfaces->GetAdvancedDefaultSettingsInterface();
        const FeatureIdWithContext oPath =
            handlerstest::Path({DataModelIds::FEAT_PRINTER_RESOLUTION});
        // 300 in the active set and 1200 in the standard one, so the default resolution also shows
        // which set answered.
        oDefaults.GetSettings(DEFAULT_SETTINGS_OVERRIDDEN).SetResolutionValue(oPath, 300, 300, 3);
        oDefaults.GetSettings(DEFAULT_SETTINGS_STANDARD).SetResolutionValue(oPath, 1200, 1200, 3);
    }
    SourceDataIntegratorInterfaces* m_poInterfaces = nullptr;
};

// The preferred page size and the default resolution must follow the active default settings and
// not the standard ones. The fixture test without a data model gets Letter for the same page-size
// question.
TEST_F(ApplicationFeatureServicesWorkflowTest, PreferredDefaultsAreTheActiveDefaults)
{
    ByteBuffer oBytes = workflowmergetest::MakeStandInDevmode();
    auto* poDevmode = reinterpret_cast<DEVMODEW*>(oBytes.data());
    CountingLists oLists;
    MSDeviceCapabilities oCapabilities;
    ApplicationFeatureServices oServices(nullptr, nullptr, poDevmode, m_hPrinter, &oCapabilities);
    oServices.SetDeviceCapabilityLists(&oLists);
    WorkflowObjectWithReusableDataModel oWorkflow;
    StoredDefaultsSource* poSource = nullptr;
    UseProbe(oWorkflow, poSource);
    oWorkflow.SetApplicationFeatureServicesPtr(&oServices);
    WorkflowObjectWithReusableDataModelLock oLock(oWorkflow);
    ASSERT_TRUE(oWorkflow.PrepareForMode(2, m_hPrinter, poDevmode,
                                         static_cast<DWORD>(oBytes.size()), nullptr));
    ASSERT_TRUE(oWorkflow.PrepDataSourcesInstantiateDataModelAndUpdateDevmode(
        oWorkflow, m_hPrinter, 2, 0, &oServices, true));

    // The stored defaults are in force: millimetres prefer A4, and their
    // resolution is the default one.
    const PageSize oLetter = oServices.GetPageSize(ValueId(ApplicationFeatureServices::s_eLetter));
    const PageSize oA4 = oServices.GetPageSize(ValueId(ApplicationFeatureServices::s_eA4));
    const PageSize oDl = oServices.GetPageSize(ValueId(static_cast<Ids>(6442)));
    std::vector<PageSize> vo = {oDl, oLetter};
    // A4 is not among the candidates. The preferred default is returned all the same, because the
    // active units are millimetres; the standard set's inches would not give it.
    EXPECT_EQ(oServices.GetBestMatchPageSize(Mm(1), Mm(1), ValueId(), true, &vo), oA4);
    ASSERT_NE(poSource, nullptr);
    ASSERT_NE(poSource->m_poInterfaces, nullptr);
    // Comes after the merge, so the default below is read from the settings as they are now and
    // not from a value taken while the model was built.
    poSource->SetResolutions();
    const Resolution oDefault = oServices.GetDefaultResolution();
    // Neither the standard set's 1200 nor the 1200 of the device list, but the 300 of the active
    // set.
    EXPECT_EQ(oDefault.GetCrossFeedValue(), 300);
    EXPECT_EQ(oDefault.GetFeedValue(), 300);
}

// ---------------------------------------------------------------------------
// The mapped trays in the device's bin list

class MappedTraysInBinsTest : public handlerstest::HandlersTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(seedtest::Seed(R"([driver "D"]
"Driver"="d.dll"
[printer "Mapped"]
"Driver"="D"
"Port"="FILE:"
)"));
        // The `Printer` object provides the handle used throughout, so the fixture has no closing
        // step of its own.
        m_poPrinter = std::make_unique<Printer>(u"Mapped", true);
        m_hPrinter = m_poPrinter->GetPrinterHandle();
        PrintDriver::SetInstallationState(m_hPrinter, PrintDriver::INSTALLATION_COMPLETED);
        m_oDevmode.dmSize = sizeof(DEVMODEW);
        // The services get the same `m_oHandler` that `Populate` later passes as a data source.
        // Both tests depend on this link between stored mappings and the handler's bins.
        m_poServices = std::make_unique<ApplicationFeatureServices>(nullptr, nullptr, &m_oDevmode,
                                                                    m_hPrinter, &m_oHandler);
        m_poServices->SetDeviceCapabilityLists(&m_oLists);
    }

    /// One mapped tray: bin 300, the "Mapped feeder", tray 7155.
    static std::vector<_tag_InputBinRec> MappedFeeder()
    {
        // The vector's one record starts out zeroed, so the 13 characters copied into its name are
        // followed by a terminator.
        std::vector<_tag_InputBinRec> vo(1);
        vo[0].wBin = 300;
        vo[0].dwTray = 7155;
        std::copy_n(u"Mapped feeder", 13, vo[0].szName);
        return vo;
    }
    /// Stores the mapped feeder with the text "mapping".
    bool StoreFeeder()
    {
        std::vector<_tag_InputBinRec> voMapped = MappedFeeder();
        CVString sText(u"mapping");
        return m_poServices->PersistMappedTrayInformation(sText, voMapped);
    }
    /// Populates a data model over a model whose media collection offers two
    /// trays and the handler.
    void Populate()
    {
        using handlerstest::Capability;
        const auto F = [](int i) { return static_cast<DataModelIds::tagFeatureEnum>(i); };
        // The rows describe the path down to the input tray and its options 7153 and 7154. Tray
        // 7155 of the mapped feeder is left out on purpose, so that it cannot come from here.
        m_poSource = std::make_unique<handlerstest::ScriptedCapabilitiesSource>(
            std::vector<handlerstest::CapabilityRow>{
                {FeatureIdWithContext(), Capability::SupportedFeatures, {210}},
                {handlerstest::Path({F(DataModelIds::FEAT_MEDIA_COL)}),
                 Capability::SupportedFeatures,
                 {193}},
                {handlerstest::Path(
                     {F(DataModelIds::FEAT_MEDIA_COL), F(DataModelIds::FEAT_INPUT_TRAY)}),
                 Capability::Options,
                 {7153, 7154}}});
        m_poModel = NewModel(m_poServices.get());
        // The model gets plain pointers; the fixture keeps both sources as members, so they are
        // still there after this call.
        std::vector<DataSource*> vpo{m_poSource.get(), &m_oHandler};
        m_poModel->PopulateFromSourceData(vpo, true);
    }

    std::unique_ptr<Printer> m_poPrinter;
    HANDLE m_hPrinter = nullptr;
    DEVMODEW m_oDevmode{};
    CountingLists m_oLists;
    MSDeviceCapabilities m_oHandler;
    std::unique_ptr<ApplicationFeatureServices> m_poServices;
    std::unique_ptr<handlerstest::ScriptedCapabilitiesSource> m_poSource;
    // Members are destroyed in reverse order, so the model goes before the source, the services
    // and the handler it was given.
    std::unique_ptr<DataModelManager> m_poModel;
};

// Stores a mapping first and fills the model afterwards, then looks for the mapped tray in the bin
// group the handler built.
TEST_F(MappedTraysInBinsTest, TheTrayHandlersMappingsReachTheBinGroup)
{
    // A tray the model does not list: only the merge brings it.
    ASSERT_TRUE(StoreFeeder());
    Populate();

    const ByteBuffer* poBins = m_oHandler.GetGroupBuffer(DCG_BINS);
    ASSERT_NE(poBins, nullptr);
    // The count comes from the stored group itself, and the loop below needs it to stay within the
    // records.
    const DWORD dwCount = devcaps::GetStoredGroupCount(DCG_BINS, *poBins);
    bool fFound = false;
    for (DWORD i = 0; i < dwCount; ++i)
    {
        _tag_InputBinRec r;
        // Record `i` lies behind the group's header, so record 2 starts at `cbHeader + 2 *
        // sizeof(r)`. Copying it out avoids reading a structure from a byte address that may not
        // be aligned for it.
        std::memcpy(&r, poBins->data() + devcaps::GetGroupInfo(DCG_BINS).cbHeader + i * sizeof(r),
                    sizeof(r));
        if (r.wBin == 300)
        {
            fFound = true;
            EXPECT_EQ(r.dwTray, 7155u);
            EXPECT_EQ(std::u16string(r.szName), u"Mapped feeder");
        }
    }
    // Without this check a group with no record for bin 300 would pass, since the loop would then
    // compare nothing.
    EXPECT_TRUE(fFound);
}

// Binding the handler without writing leaves the caches to the second store. The test then reads
// them as another process would.
TEST_F(MappedTraysInBinsTest, StoringAMappingWritesTheBinCachesOfAHandlerBoundWithoutWriting)
{
    // A first mapping, before the handler is bound as the property sheets
    // bind it: without writing.
    ASSERT_TRUE(StoreFeeder());
    m_oHandler.Initialize(m_hPrinter, nullptr, false, false, 0, 0, true);
    Populate();

    // Storing the mapping again writes the bins with it, so that a process
    // without a data model answers them.
    ASSERT_TRUE(StoreFeeder());
    // A handler of its own, neither bound nor populated, so bin 300 can reach it only through what
    // was stored for the printer.
    MSDeviceCapabilities oReader;
    std::vector<WORD> vwBins;
    // The typed null pointer selects the overload that takes a `VDevmode`.
    ASSERT_EQ(oReader.GetInputBinIdCachedDeviceCapabilitiesVector(
                  m_hPrinter, static_cast<VDevmode*>(nullptr), vwBins),
              devcaps::kPrivateSuccess);
    EXPECT_NE(std::find(vwBins.begin(), vwBins.end(), WORD{300}), vwBins.end());
}

}  // namespace
