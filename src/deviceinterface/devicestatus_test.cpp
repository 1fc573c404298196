// The device status object against a real data model: what one poll writes
// into the current settings (connection, alerts, toners, trays, disk space,
// location), what a second poll with the same answer writes (nothing), how
// lists shrink, and a printer that never answers.
#include "deviceinterface/devicestatus.h"

#include "datamodel/datamodeldll/applicationfeatureservices_testsupport.h"
#include "datamodel/handlers/handlers_testsupport.h"
#include "datamodel/notifications/eventid.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/observerpriority.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using namespace handlerstest;

constexpr auto FEAT_DEVICE_CONNECTION = DataModelIds::FEAT_VDRV_DEVICE_CONNECTION;
using DataModelIds::FEAT_ALERT_STATUS_COL;
constexpr auto FEAT_ALERT_TEXT = DataModelIds::FEAT_ALERT_TEXT_DETAILED;
constexpr auto FEAT_ALERT_SEVERITY = DataModelIds::FEAT_ALERT_SEVERITY_LEVEL;
using DataModelIds::FEAT_ALERT_URI;
using DataModelIds::FEAT_COLORANT;
using DataModelIds::FEAT_COLORANT_HOUSING_COL;
using DataModelIds::FEAT_COLORANT_LEVEL;
using DataModelIds::FEAT_INPUT_TRAYS_COL;
using DataModelIds::FEAT_TRAY_LEVEL;
using DataModelIds::FEAT_TRAY_NAME;
using DataModelIds::FEAT_TRAY_STATUS;
constexpr auto FEAT_EFFECTIVE_COL = DataModelIds::FEAT_VDRV_EFFECTIVE_COL;
using DataModelIds::FEAT_MEDIA_COL;
using DataModelIds::FEAT_PRINTER_LOCATION;
constexpr auto FEAT_SAVED_JOB_DISK = DataModelIds::FEAT_VDRV_SAVED_JOB_DISK_AVAIL;
constexpr auto FEAT_MEDIA_SIZE_OPTION = DataModelIds::FEAT_VDRV_MEDIA_SIZE_OPTION;

constexpr DWORD VAL_TRAY_1 = DataModelIds::VAL_MEDIA_TRAY_1;
constexpr DWORD VAL_TRAY_2 = DataModelIds::VAL_MEDIA_TRAY_2;
constexpr DWORD VAL_TRAY_3 = DataModelIds::VAL_MEDIA_TRAY_3;
using DataModelIds::VAL_TRAY_5;
constexpr DWORD VAL_STATIONERY = DataModelIds::VAL_MEDIA_TYPE_STATIONERY;
constexpr DWORD VAL_READY = DataModelIds::VAL_TRAY_STATUS_READY;
using DataModelIds::VAL_LOW;
constexpr DWORD VAL_BLUE = DataModelIds::VAL_MEDIA_COLOR_BLUE;

/// A reader of the tests' own: each poll serves the record it is given.
class ScriptedStatus final : public DeviceStatus
{
public:
    ScriptedStatus() : DeviceStatus(0) {}
    ~ScriptedStatus() override { ShutDownThreads(); }

    bool Update() override
    {
        if (m_bAnswer)
            StoreRecord(m_oNext);
        return m_bAnswer;
    }
    bool GetLDAPServerData() override { return false; }

    /// One download on its own thread, waited for.
    void Download(const DeviceStatusRecord& oRecord, bool bAnswer = true)
    {
        m_oNext = oRecord;
        m_bAnswer = bAnswer;
        std::shared_ptr<BidiDownload> po = RunDownloadThread();
        ASSERT_NE(po, nullptr);
        po->Wait(INFINITE);
    }
    /// The data-model update that the hand-over runs.
    bool HandOver() { return UpdateDataModelWithBidiInfo(); }
    /// One download, then the hand-over.
    bool Poll(const DeviceStatusRecord& oRecord, bool bAnswer = true)
    {
        Download(oRecord, bAnswer);
        return HandOver();
    }

private:
    DeviceStatusRecord m_oNext;
    bool m_bAnswer = true;
};

_TrayState Tray(DWORD dwTray, DWORD dwType, const char16_t* pszName, LONG lLevel, DWORD dwStatus)
{
    _TrayState o;
    o.dwTray = dwTray;
    o.dwMediaType = dwType;
    o.sMediaName = pszName;
    o.lLevel = lLevel;
    o.dwTrayStatus = dwStatus;
    return o;
}

DeviceStatusRecord FullRecord()
{
    DeviceStatusRecord o;
    o.voAlerts = {
        {DEVICE_STATUS_SEVERITY_CRITICAL, CVString(u"Jam in tray 2"), CVString(u"tray-2")},
        {DEVICE_STATUS_SEVERITY_WARNING, CVString(u"Toner low"), CVString()}};
    o.lCyanLevel = 50;
    o.lMagentaLevel = -2;
    o.lYellowLevel = -3;
    o.lBlackLevel = -1;
    o.voTrays = {Tray(VAL_TRAY_1, VAL_STATIONERY, u"", 80, VAL_READY),
                 Tray(VAL_TRAY_2, DEVICE_STATUS_VALUE_UNSPECIFIED, u"Plain Paper", -3, VAL_LOW),
                 Tray(VAL_TRAY_3, DEVICE_STATUS_VALUE_UNSPECIFIED, u"", 0, VAL_READY)};
    // Letter in ten-thousandths of an inch, A4 in micrometres.
    o.voTrays[0].lWidth = 85000;
    o.voTrays[0].lHeight = 110000;
    o.voTrays[0].dwUnit = 1;
    o.voTrays[1].lWidth = 210000;
    o.voTrays[1].lHeight = 297000;
    o.voTrays[1].dwUnit = 0;
    o.voTrays[0].dwMediaColor = VAL_BLUE;
    o.voTrays[0].dwMediaWeight = 90;
    o.voTrays[2].dwMediaSize = DEVICE_STATUS_VALUE_UNSPECIFIED;
    o.dwSavedJobDiskSpace = DEVICE_STATUS_DISK_SPACE_AMPLE;
    o.sPrinterLocation = u"Hall 3";
    return o;
}

class DeviceStatusTest : public HandlersTest
{
protected:
    DeviceStatusTest()
        : m_oSource({{FeatureIdWithContext(), Capability::SupportedFeatures, {FEAT_COPIES}}}),
          m_poModel(NewModel(&m_oApp))
    {
        std::vector<DataSource*> vpo{&m_oSource, &m_oStatus};
        m_poModel->PopulateFromSourceData(vpo, false);
        m_oStatus.UpdateDataModel(m_poModel.get(), m_poModel.get(),
                                  &m_poModel->GetCapabilitiesIntegrator());
        m_poModel->RegisterObserver(m_oEventSpy, EventId(EVENT_DEVICE_DATA_MODEL_UPDATE_COMPLETE),
                                    OBSERVER_PRIORITY_EVENT_DEFAULT);
        for (tagFeatureEnum e :
             {FEAT_DEVICE_CONNECTION, FEAT_ALERT_STATUS_COL, FEAT_COLORANT_HOUSING_COL,
              FEAT_INPUT_TRAYS_COL, FEAT_PRINTER_LOCATION})
            m_poModel->RegisterObserver(m_oSettingsSpy, SETTINGS_CURRENT, Path({e}),
                                        FeatureChangeId(FEAT_CHANGE_ANY),
                                        OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
    }

    Settings& Current() { return m_poModel->GetCurrentSettingsRef(); }
    std::int32_t Option(const FeatureIdWithContext& oPath)
    {
        ValueId o;
        return Current().GetOptionValue(oPath, o) == SETTING_SPECIFIED ? o.GetValueEnum() : 0;
    }
    std::int32_t Integer(const FeatureIdWithContext& oPath)
    {
        std::uint32_t u = 0;
        return Current().GetIntegerValue(oPath, u) == SETTING_SPECIFIED
                   ? static_cast<std::int32_t>(u)
                   : -9999;
    }
    std::string Text(const FeatureIdWithContext& oPath)
    {
        CVString s;
        return Current().GetStringValue(oPath, s) == SETTING_SPECIFIED ? s.ToUtf8() : "<none>";
    }
    std::uint32_t Items(tagFeatureEnum e)
    {
        return Current().IsSettingSpecified(Path({e})) ? Current().GetNumberOfListItems(Path({e}))
                                                       : 0;
    }
    std::vector<std::int32_t> TrayNames()
    {
        std::vector<std::int32_t> vi;
        for (std::uint32_t u = 0; u < Items(FEAT_INPUT_TRAYS_COL); ++u)
            vi.push_back(Option(Path({FEAT_INPUT_TRAYS_COL, Level::Item(u), FEAT_TRAY_NAME})));
        return vi;
    }
    int Completions() const
    {
        int i = 0;
        for (const SpyCall& o : m_voEvents)
            i += o.sSpy == "complete" ? 1 : 0;
        return i;
    }

    TestApplicationFeatureServices m_oApp{&m_oProduct};
    ScriptedCapabilitiesSource m_oSource;
    std::unique_ptr<DataModelManager> m_poModel;
    ScriptedStatus m_oStatus;
    std::vector<SpyCall> m_voEvents;
    std::vector<SpyCall> m_voChanges;
    Spy m_oEventSpy{"complete", m_voEvents};
    Spy m_oSettingsSpy{"settings", m_voChanges};
};

TEST_F(DeviceStatusTest, APollWritesTheRecordInOneTransactionEndedByTheCompletionEvent)
{
    ASSERT_TRUE(m_oStatus.Poll(FullRecord()));
    EXPECT_EQ(Option(Path({FEAT_DEVICE_CONNECTION})), 8202);
    // Alerts, in order.
    ASSERT_EQ(Items(FEAT_ALERT_STATUS_COL), 2u);
    EXPECT_EQ(Option(Path({FEAT_ALERT_STATUS_COL, Level::Item(0), FEAT_ALERT_SEVERITY})), 9940);
    EXPECT_EQ(Text(Path({FEAT_ALERT_STATUS_COL, Level::Item(0), FEAT_ALERT_TEXT})),
              "Jam in tray 2");
    EXPECT_EQ(Text(Path({FEAT_ALERT_STATUS_COL, Level::Item(0), FEAT_ALERT_URI})), "tray-2");
    EXPECT_EQ(Option(Path({FEAT_ALERT_STATUS_COL, Level::Item(1), FEAT_ALERT_SEVERITY})), 9941);
    // Toners: cyan, magenta and yellow; black's -1 is not written, -2 and -3 are.
    ASSERT_EQ(Items(FEAT_COLORANT_HOUSING_COL), 3u);
    const std::pair<std::int32_t, std::int32_t> aToners[] = {{9966, 50}, {9968, -2}, {9975, -3}};
    for (std::uint32_t u = 0; u < 3; ++u)
    {
        EXPECT_EQ(Option(Path({FEAT_COLORANT_HOUSING_COL, Level::Item(u), FEAT_COLORANT})),
                  aToners[u].first);
        EXPECT_EQ(Integer(Path({FEAT_COLORANT_HOUSING_COL, Level::Item(u), FEAT_COLORANT_LEVEL})),
                  aToners[u].second);
    }
    // Trays.
    EXPECT_EQ(TrayNames(), (std::vector<std::int32_t>{7153, 7154, 7155}));
    const auto TrayPath = [](std::uint32_t u, std::initializer_list<tagFeatureEnum> ae)
    {
        FeatureIdWithContext o = Path({FEAT_INPUT_TRAYS_COL, Level::Item(u)});
        for (tagFeatureEnum e : ae)
            o.PushSetting(FeatureId(e));
        return o;
    };
    EXPECT_EQ(Integer(TrayPath(0, {FEAT_TRAY_LEVEL})), 80);
    EXPECT_EQ(Option(TrayPath(0, {FEAT_TRAY_STATUS})), 7569);
    EXPECT_EQ(Option(TrayPath(0, {FEAT_EFFECTIVE_COL, FEAT_MEDIA_COL, FEAT_MEDIA_TYPE})), 6800);
    EXPECT_EQ(Option(TrayPath(0, {FEAT_MEDIA_COL, FEAT_MEDIA_COLOR})), 6754);
    EXPECT_EQ(Integer(TrayPath(0, {FEAT_MEDIA_COL, FEAT_MEDIA_WEIGHT_METRIC})), 90);
    EXPECT_EQ(Integer(TrayPath(1, {FEAT_TRAY_LEVEL})), -3);
    EXPECT_EQ(Option(TrayPath(1, {FEAT_TRAY_STATUS})), 7564);
    // The media name of an unsupported type becomes a value of that name.
    ValueId oNamed;
    ASSERT_EQ(Current().GetOptionValue(
                  TrayPath(1, {FEAT_EFFECTIVE_COL, FEAT_MEDIA_COL, FEAT_MEDIA_TYPE}), oNamed),
              SETTING_SPECIFIED);
    EXPECT_EQ(oNamed.GetAsCpssString().ToUtf8(), "Plain Paper");
    // The sizes are the application's best matches for the dimensions.
    EXPECT_EQ(Option(TrayPath(0, {FEAT_EFFECTIVE_COL, FEAT_MEDIA_COL, FEAT_MEDIA_SIZE_OPTION})),
              6430);
    EXPECT_EQ(Option(TrayPath(1, {FEAT_EFFECTIVE_COL, FEAT_MEDIA_COL, FEAT_MEDIA_SIZE_OPTION})),
              6436);
    EXPECT_EQ(Option(TrayPath(2, {FEAT_EFFECTIVE_COL, FEAT_MEDIA_COL, FEAT_MEDIA_SIZE_OPTION})), 0)
        << "unknown dimensions leave the size unspecified";
    // No colour, no weight and no type: nothing specified.
    EXPECT_EQ(Option(TrayPath(2, {FEAT_EFFECTIVE_COL, FEAT_MEDIA_COL, FEAT_MEDIA_TYPE})), 0);
    EXPECT_EQ(Option(TrayPath(2, {FEAT_MEDIA_COL, FEAT_MEDIA_COLOR})), 0);
    // The disk space goes only to a supported feature; this printer has none.
    EXPECT_EQ(Option(Path({FEAT_SAVED_JOB_DISK})), 0);
    EXPECT_EQ(Text(Path({FEAT_PRINTER_LOCATION})), "Hall 3");
    EXPECT_EQ(Completions(), 1);
    EXPECT_FALSE(m_oStatus.IsChanged());

    // The same answer again writes nothing and tells nobody.
    m_voChanges.clear();
    ASSERT_TRUE(m_oStatus.Poll(FullRecord()));
    EXPECT_TRUE(m_voChanges.empty());
    EXPECT_EQ(Completions(), 1);
}

TEST_F(DeviceStatusTest, ListsShrinkButTonersAndTraysAreNotAddedToListsThatHaveItems)
{
    ASSERT_TRUE(m_oStatus.Poll(FullRecord()));
    DeviceStatusRecord oNext = FullRecord();
    oNext.voAlerts.clear();
    oNext.lCyanLevel = 10;
    oNext.voTrays.pop_back();  // trays 1 and 2 of 1, 2 and 3: tray 3 goes
    ASSERT_TRUE(m_oStatus.Poll(oNext));
    EXPECT_EQ(Items(FEAT_ALERT_STATUS_COL), 0u);
    EXPECT_EQ(Integer(Path({FEAT_COLORANT_HOUSING_COL, Level::Item(0), FEAT_COLORANT_LEVEL})), 50)
        << "the first levels stay";
    EXPECT_EQ(TrayNames(), (std::vector<std::int32_t>{7153, 7154}));

    // Trays 2 and 5 against a list of 1 and 2: as many as items, so nothing
    // is deleted or added, and only tray 2 is updated.
    oNext.voTrays = {Tray(VAL_TRAY_2, VAL_STATIONERY, u"", 33, VAL_READY),
                     Tray(VAL_TRAY_5, VAL_STATIONERY, u"", 44, VAL_READY)};
    ASSERT_TRUE(m_oStatus.Poll(oNext));
    EXPECT_EQ(TrayNames(), (std::vector<std::int32_t>{7153, 7154}));
    EXPECT_EQ(Integer(Path({FEAT_INPUT_TRAYS_COL, Level::Item(0), FEAT_TRAY_LEVEL})), 80);
    EXPECT_EQ(Integer(Path({FEAT_INPUT_TRAYS_COL, Level::Item(1), FEAT_TRAY_LEVEL})), 33);
    EXPECT_EQ(Completions(), 3);
}

TEST_F(DeviceStatusTest, APrinterThatNeverAnsweredSetsOnlyTheDisconnectedState)
{
    ASSERT_TRUE(m_oStatus.Poll(FullRecord(), false));
    EXPECT_EQ(Option(Path({FEAT_DEVICE_CONNECTION})), 8203);
    EXPECT_EQ(Items(FEAT_ALERT_STATUS_COL), 0u);
    EXPECT_EQ(Items(FEAT_INPUT_TRAYS_COL), 0u);
    EXPECT_EQ(Text(Path({FEAT_PRINTER_LOCATION})), "<none>");
    EXPECT_EQ(Completions(), 0);
    EXPECT_TRUE(m_oStatus.IsChanged());
    // Silent again: the settings hear nothing more.
    m_voChanges.clear();
    ASSERT_TRUE(m_oStatus.Poll(FullRecord(), false));
    EXPECT_TRUE(m_voChanges.empty());
    // And the printer answering afterwards is written whole.
    ASSERT_TRUE(m_oStatus.Poll(FullRecord()));
    EXPECT_EQ(Option(Path({FEAT_DEVICE_CONNECTION})), 8202);
    EXPECT_EQ(Items(FEAT_INPUT_TRAYS_COL), 3u);
    EXPECT_EQ(Completions(), 1);
}

TEST_F(DeviceStatusTest, ARecordHandedOverWhileTheSettingsAreWrittenIsWrittenByTheNextUpdate)
{
    DeviceStatusRecord oRecord = FullRecord();
    oRecord.sPrinterLocation = u"Hall 1";
    ASSERT_TRUE(m_oStatus.Poll(oRecord));
    ASSERT_EQ(Text(Path({FEAT_PRINTER_LOCATION})), "Hall 1");

    // "Hall 2" is handed over; while its location is written, an observer of
    // the settings runs the next download, which brings "Hall 3".
    oRecord.sPrinterLocation = u"Hall 2";
    m_oStatus.Download(oRecord);
    DeviceStatusRecord oNewer = FullRecord();
    oNewer.sPrinterLocation = u"Hall 3";
    bool bDownloaded = false;
    m_oSettingsSpy.m_fnOnCall = [&]
    {
        if (bDownloaded)
            return;
        bDownloaded = true;
        m_oStatus.Download(oNewer);
    };
    ASSERT_TRUE(m_oStatus.HandOver());
    m_oSettingsSpy.m_fnOnCall = nullptr;
    ASSERT_TRUE(bDownloaded);
    EXPECT_EQ(m_oStatus.GetRecord().sPrinterLocation.ToUtf8(), "Hall 3");
    EXPECT_TRUE(m_oStatus.IsChanged()) << "the newer record is not yet in the settings";

    ASSERT_TRUE(m_oStatus.HandOver());
    EXPECT_EQ(Text(Path({FEAT_PRINTER_LOCATION})), "Hall 3");
    EXPECT_FALSE(m_oStatus.IsChanged());
    // An identical poll afterwards changes nothing more.
    ASSERT_TRUE(m_oStatus.Poll(oNewer));
    EXPECT_EQ(Text(Path({FEAT_PRINTER_LOCATION})), "Hall 3");
}

TEST_F(DeviceStatusTest, AWriteThatFailsLeavesTheRecordMarkedChanged)
{
    DeviceStatusRecord oRecord = FullRecord();
    oRecord.sPrinterLocation = u"Hall 1";
    ASSERT_TRUE(m_oStatus.Poll(oRecord));
    oRecord.sPrinterLocation = u"Hall 2";
    m_oStatus.Download(oRecord);
    m_oSettingsSpy.m_fnOnCall = [] { throw std::runtime_error("observer failed"); };
    EXPECT_ANY_THROW(m_oStatus.HandOver());
    m_oSettingsSpy.m_fnOnCall = nullptr;
    EXPECT_TRUE(m_oStatus.IsChanged());
    ASSERT_TRUE(m_oStatus.HandOver());
    EXPECT_EQ(Text(Path({FEAT_PRINTER_LOCATION})), "Hall 2");
    EXPECT_FALSE(m_oStatus.IsChanged());
}

}  // namespace
