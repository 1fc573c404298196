// The device status object, which runs every three seconds:
// - a changed record (10 trays, 4 toners, 20 alerts) written into the current
//   settings in one transaction and one mass set, ending with the
//   update-complete event, against the same values written straight to the
//   settings store (ratio target: at most 3);
// - the change test of a 256 KB answer of the device status service (equal
//   apart from the creation time) against memcmp of the two answers (ratio
//   target: at most 2).
#include "common/benchdatamodel.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/attributes/valueid.h"
#include "deviceinterface/devicestatus.h"
#include "deviceinterface/devicestatusvbds.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <initializer_list>
#include <string>

namespace
{

using namespace DataModelIds;

/// The device status object with its data-model update reachable.
class BenchStatus final : public DeviceStatus
{
public:
    BenchStatus() : DeviceStatus(0) {}
    // Stops the threads while this class's overrides still exist. Once the base destructor runs, a
    // virtual call no longer reaches Update() or GetLDAPServerData() here.
    ~BenchStatus() override { ShutDownThreads(); }
    bool Update() override { return true; }
    bool GetLDAPServerData() override { return false; }
    void Store(const DeviceStatusRecord& o) { StoreRecord(o); }
    bool Apply() { return UpdateDataModelWithCachedBidiInfo(); }
};

// Builds a record in which only the levels depend on lLevel. Record(10) has toners 10 to 13 and
// trays 10 to 19, Record(50) has 50 to 53 and 50 to 59, so the two share no level at the same
// position, while alerts, media and location are equal.
DeviceStatusRecord Record(LONG lLevel)
{
    DeviceStatusRecord o;
    // Severities alternate, giving ten warnings and ten infos. The last letter runs from 'a' to
    // 't', so no two alert texts are equal.
    for (int i = 0; i < 20; ++i)
        o.voAlerts.push_back(
            {i % 2 == 0 ? DWORD{DEVICE_STATUS_SEVERITY_WARNING}
                        : DWORD{DEVICE_STATUS_SEVERITY_INFO},
             CVString(u"Alert text number ") + CVString(std::u16string(1, u'a' + i)),
             CVString(u"http://printer/alert")});
    o.lBlackLevel = lLevel;
    o.lCyanLevel = lLevel + 1;
    o.lMagentaLevel = lLevel + 2;
    o.lYellowLevel = lLevel + 3;
    for (int i = 0; i < 10; ++i)
    {
        _TrayState oTray;
        // The ten trays get the consecutive values 7153 to 7162, so no two of them have the same
        // name value.
        oTray.dwTray = static_cast<DWORD>(7153 + i);
        oTray.dwMediaType = 6800;
        oTray.lLevel = lLevel + i;
        oTray.dwTrayStatus = 7569;
        // The size stays unspecified, and the peer benchmark below accordingly writes no media
        // size.
        oTray.dwMediaSize = DEVICE_STATUS_VALUE_UNSPECIFIED;
        oTray.dwMediaColor = 6751;
        oTray.dwMediaWeight = 80;
        o.voTrays.push_back(oTray);
    }
    o.sPrinterLocation = u"Print room";
    return o;
}

// Builds the path of one setting inside a list entry: the list's name, then the entry's number,
// then the names below it from the outside in. Item(u"input-trays-col", 3, {u"media-col",
// u"media-color"}) addresses the media colour of entry 3, counted from 0.
FeatureIdWithContext Item(const char16_t* pszList, std::uint32_t u,
                          std::initializer_list<const char16_t*> apszBelow)
{
    FeatureIdWithContext o{FeatureId(CVString(pszList))};
    o.PushListOfValuesItemId(ListOfValuesItemId(u));
    for (const char16_t* psz : apszBelow)
        o.PushSetting(FeatureId(CVString(psz)));
    return o;
}

void BM_ChangedRecordInOneTransaction(benchmark::State& oState)
{
    // Declared before oStatus, so it is destroyed after the status object that is handed pointers
    // to it.
    bench::BenchDataModel oModel;
    BenchStatus oStatus;
    oStatus.UpdateDataModel(&oModel, &oModel, nullptr);
    // Both records are built before the loop, so their strings and vectors are not part of the
    // measured time. The loop takes them in turn, 0, 1, 0, 1, so that a pass stores other levels
    // than the pass before it; one repeated record would measure the unchanged case.
    const DeviceStatusRecord aoRecords[2] = {Record(10), Record(50)};
    int i = 0;
    for (auto _ : oState)
    {
        oStatus.Store(aoRecords[i++ & 1]);
        benchmark::DoNotOptimize(oStatus.Apply());
    }
}
BENCHMARK(BM_ChangedRecordInOneTransaction);

// Writes one value at a time, with no transaction around them: the connection state, three values
// for each of 20 alerts, six for each of 10 trays and the location, 1 + 60 + 60 + 1 = 122 sets per
// pass. The paths are built inside the loop, so their cost belongs to the measured time.
void BM_SameWritesStraightToTheStore(benchmark::State& oState)
{
    bench::BenchDataModel oModel;
    Settings& oSettings = oModel.m_oCurrent;
    const DeviceStatusRecord aoRecords[2] = {Record(10), Record(50)};
    int i = 0;
    for (auto _ : oState)
    {
        const DeviceStatusRecord& o = aoRecords[i++ & 1];
        oSettings.SetOptionValue(
            FeatureIdWithContext(FeatureId(CVString(u"vdrv-device-connection"))),
            ValueId(VAL_DEVICE_CONNECTION_CONNECTED_WITH_DATA));
        // The position in the vector becomes the number of the list entry, so alert 0 is written
        // to entry 0 of the list.
        for (std::uint32_t u = 0; u < o.voAlerts.size(); ++u)
        {
            oSettings.SetOptionValue(Item(u"alert-status-col", u, {u"alert-severity-level"}),
                                     ValueId(static_cast<tagValueEnum>(o.voAlerts[u].dwSeverity)));
            oSettings.SetStringValue(Item(u"alert-status-col", u, {u"alert-text-detailed"}),
                                     o.voAlerts[u].sText);
            oSettings.SetStringValue(Item(u"alert-status-col", u, {u"alert-uri"}),
                                     o.voAlerts[u].sLocation);
        }
        for (std::uint32_t u = 0; u < o.voTrays.size(); ++u)
        {
            const _TrayState& t = o.voTrays[u];
            oSettings.SetOptionValue(Item(u"input-trays-col", u, {u"tray-name"}),
                                     ValueId(static_cast<tagValueEnum>(t.dwTray)));
            oSettings.SetOptionValue(
                Item(u"input-trays-col", u, {u"vdrv-effective-col", u"media-col", u"media-type"}),
                ValueId(static_cast<tagValueEnum>(t.dwMediaType)));
            // The cast to unsigned needs a level that is not negative; the two records hold 10 to
            // 59 here.
            oSettings.SetIntegerValue(Item(u"input-trays-col", u, {u"tray-level"}),
                                      static_cast<std::uint32_t>(t.lLevel));
            oSettings.SetOptionValue(Item(u"input-trays-col", u, {u"tray-status"}),
                                     ValueId(static_cast<tagValueEnum>(t.dwTrayStatus)));
            oSettings.SetOptionValue(Item(u"input-trays-col", u, {u"media-col", u"media-color"}),
                                     ValueId(static_cast<tagValueEnum>(t.dwMediaColor)));
            oSettings.SetIntegerValue(
                Item(u"input-trays-col", u, {u"media-col", u"media-weight-metric"}),
                t.dwMediaWeight);
        }
        oSettings.SetStringValue(FeatureIdWithContext(FeatureId(CVString(u"printer-location"))),
                                 o.sPrinterLocation);
    }
}
BENCHMARK(BM_SameWritesStraightToTheStore);

/// Two 256 KB answers that differ only in their creation time.
struct Answers
{
    ByteBuffer oKept;
    ByteBuffer oNew;
    Answers()
    {
        std::string s =
            "<GetPrinterElementsResponse><date-time-at-creation syntax=\"dateTime\">"
            "2026-12-31T10:00:00</date-time-at-creation>";
        // One element is 52 bytes and the closing tag 29, so stopping at 40 bytes below the limit
        // leaves the finished text within 40 bytes of 262,144.
        while (s.size() < 256 * 1024 - 40)
            s += "<input-tray><tray-level>42</tray-level></input-tray>";
        s += "</GetPrinterElementsResponse>";
        oKept.assign(s.begin(), s.end());
        // The first match is the creation time near the start, at offset 80. Changing its last
        // digit makes 10:00:00 into 10:00:03 at offset 87 and keeps the length, so the sizes of
        // the two buffers cannot tell them apart. oKept has to be filled before this change.
        const std::size_t i = s.find("10:00:00");
        s[i + 7] = '3';
        oNew.assign(s.begin(), s.end());
    }
};

void BM_AnswerChangeTest(benchmark::State& oState)
{
    // Built once outside the loop, so that only the comparison is timed.
    const Answers o;
    for (auto _ : oState)
        benchmark::DoNotOptimize(DeviceStatusVBDS::AnswersDiffer(o.oKept, o.oNew));
}
BENCHMARK(BM_AnswerChangeTest);

// The peer compares two equal copies whole, as a change test must when
// nothing changed (two answers that differ early would end memcmp at once).
void BM_AnswerMemcmp(benchmark::State& oState)
{
    const Answers o;
    const ByteBuffer oCopy = o.oKept;
    for (auto _ : oState)
        benchmark::DoNotOptimize(o.oKept.size() == oCopy.size() &&
                                 std::memcmp(o.oKept.data(), oCopy.data(), o.oKept.size()) == 0);
}
BENCHMARK(BM_AnswerMemcmp);

}  // namespace
