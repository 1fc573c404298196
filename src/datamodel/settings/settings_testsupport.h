// Fixtures of the settings tests (used by the tests only): a feature-change manager with one
// recording observer, a store of the current settings on it, and short
// names for the features the tests use.
#pragma once

#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/observermanager/featurechangeobservermanager.h"
#include "datamodel/settings/settings.h"
#include "datamodel/settings/settingscontext.h"

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace settingstest
{

// Features of the compiled-in vocabulary, by kind.
using DataModelIds::FEAT_COPIES;                                         // integer
using DataModelIds::FEAT_JOB_NAME;                                       // string
using DataModelIds::FEAT_PAGE_RANGES;                                    // list of ranges
using DataModelIds::FEAT_SIDES;                                          // option
constexpr auto FEAT_RESOLUTION = DataModelIds::FEAT_PRINTER_RESOLUTION;  // resolution
using DataModelIds::FEAT_COLOR_SUPPORTED;                                // boolean
using DataModelIds::FEAT_COVER_FRONT;                                    // collection
using DataModelIds::FEAT_FINISHINGS;                                     // list of options
using DataModelIds::FEAT_INSERT_SHEET;                                   // list of collections
using DataModelIds::FEAT_MEDIA_KEY;                                      // option, in media-col
using DataModelIds::FEAT_X_DIMENSION;                                    // dimension
constexpr auto FEAT_CREATION_TIME = DataModelIds::FEAT_DATE_TIME_AT_CREATION;  // date-time
constexpr auto VAL_ONE_SIDED = DataModelIds::VAL_SIDES_ONE_SIDED;              // of sides
constexpr auto VAL_FINISHING_3 = DataModelIds::VAL_FINISHINGS_3;               // of finishings

/// A path of features and list items, top level first: numbers below 1000
/// are features, `Item(n)` a list item.
struct Element
{
    bool fItem;
    std::int32_t iNumber;
};
inline Element Item(std::int32_t i)
{
    return {true, i};
}
inline Element Feat(DataModelIds::tagFeatureEnum e)
{
    return {false, e};
}

inline FeatureIdWithContext Path(std::initializer_list<Element> aoElements)
{
    FeatureIdWithContext oPath;
    for (const Element& o : aoElements)
    {
        if (o.fItem)
            oPath.PushListOfValuesItemId(ListOfValuesItemId(static_cast<std::uint32_t>(o.iNumber)));
        else
            oPath.PushSetting(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(o.iNumber)));
    }
    return oPath;
}

/// The level values of a path, which stand for the path in a record.
inline std::vector<std::uint32_t> LevelsOf(const SettingIdWithContext& oPath)
{
    const SettingIdWithContext::LevelValues& vui = oPath.GetSettingIdWithContextVectorChecksum();
    return {vui.begin(), vui.end()};
}

/// One delivered change: the path's level values stand for the path.
struct Change
{
    std::vector<std::uint32_t> vuiLevels;
    DataModelIds::FeatureChangeEnum eChange;
};

/// Records every feature change delivered to it.
class RecordingObserver final : public IObserver
{
public:
    void ProcessNotification(const INotification& oNotification, std::uint32_t) override
    {
        if (const auto* poBundle = dynamic_cast<const NotificationBundle*>(&oNotification))
        {
            NotificationBundleIterator it = poBundle->GetIterator();
            while (it.MoreNotifications())
                Record(it.GetNext());
            return;
        }
        Record(oNotification);
    }

    /// How many changes of `eChange` name `oPath`.
    std::size_t Count(
        const SettingIdWithContext& oPath,
        DataModelIds::FeatureChangeEnum eChange = DataModelIds::FEAT_CHANGE_VALUE_CHANGED) const
    {
        std::size_t n = 0;
        for (const Change& o : m_voChanges)
            if (o.eChange == eChange && o.vuiLevels == LevelsOf(oPath))
                ++n;
        return n;
    }
    /// How many changes of `eChange` came, whatever their paths.
    std::size_t CountOfKind(DataModelIds::FeatureChangeEnum eChange) const
    {
        std::size_t n = 0;
        for (const Change& o : m_voChanges)
            if (o.eChange == eChange)
                ++n;
        return n;
    }
    std::size_t Size() const { return m_voChanges.size(); }
    /// Every change in the order of delivery.
    const std::vector<Change>& Changes() const { return m_voChanges; }
    void Clear() { m_voChanges.clear(); }

private:
    void Record(const INotification& oNotification)
    {
        if (const auto* po = dynamic_cast<const FeatureChangeNotification*>(&oNotification))
            m_voChanges.push_back({LevelsOf(po->GetSettingIdWithContext()),
                                   po->GetFeatureChangeId().GetFeatureChangeEnum()});
    }

    std::vector<Change> m_voChanges;
};

/// A current-settings store whose changes reach one recording observer.
class SettingsFixture
{
public:
    explicit SettingsFixture(bool fObserve = true, IDefaultValuesProvider* poDefaults = nullptr)
        : m_oManager(CVString(u"test feature changes"), true),
          m_oSettings(SettingsContext(DataModelIds::SETTINGS_CURRENT, &m_oManager, nullptr, nullptr,
                                      nullptr, poDefaults, nullptr, nullptr, true,
                                      IOECONTEXT_EXCLUSIVE, DEFAULT_SETTINGS_ACTIVE))
    {
        if (fObserve)
        {
            FeatureIdWithContext oAny{FeatureId(DataModelIds::FEAT_ANY)};
            m_oManager.RegisterFeatureChangeObserver(
                m_oObserver, SettingsInstanceId(),
                SharedSettingIdWithContextPtr(oAny.Clone().release()),
                FeatureChangeId(DataModelIds::FEAT_CHANGE_ANY),
                DataModelIds::OBSERVER_PRIORITY_FEATURE_SYNC);
        }
    }
    /// Delivers what is staged and gives the observer.
    RecordingObserver& Delivered()
    {
        m_oManager.NotifyObservers();
        return m_oObserver;
    }

    FeatureChangeObserverManager m_oManager;
    RecordingObserver m_oObserver;
    Settings m_oSettings;
};

}  // namespace settingstest
