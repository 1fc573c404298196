// The bench of the feature handlers' tests: a real data model over the full
// vocabulary, populated from a scripted capabilities source (a table of
// path, capability and values), and a spy that records what it is served.
#pragma once

#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/attributes/resolution.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/datamodeldll/datamodelmanager.h"
#include "datamodel/featureref/integerfeatureref.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/handlers/handlersbenchmodel_testsupport.h"
#include "datamodel/notifications/eventnotification.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/observermanager/notificationstagingarea.h"
#include "datamodel/settings/defaultsettings.h"
#include "datamodel/settings/settings.h"
#include "environment/productdata.h"
#include "utilities/utilitiesdll/dimension.h"
#include "utilities/utilitiesdll/productstringloader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace handlerstest
{
using namespace DataModelIds;

constexpr auto VAL_ONE_SIDED = VAL_SIDES_ONE_SIDED;
constexpr auto VAL_TWO_SIDED_LONG = VAL_TWO_SIDED_LONG_EDGE;

/// One level of a path: a feature, or a list item (`Item`).
struct Level
{
    Level(tagFeatureEnum e) : iFeature(e) {}  // NOLINT(google-explicit-constructor)
    static Level Item(std::uint32_t u)
    {
        Level o(FEAT_ANY);
        o.iFeature = -1;
        o.uItem = u;
        return o;
    }
    std::int32_t iFeature;
    std::uint32_t uItem = 0;
};

inline FeatureIdWithContext Path(std::initializer_list<Level> aoLevels)
{
    FeatureIdWithContext oPath;
    for (const Level& o : aoLevels)
    {
        if (o.iFeature < 0)
            oPath.PushListOfValuesItemId(ListOfValuesItemId(o.uItem));
        else
            oPath.PushSetting(FeatureId(static_cast<tagFeatureEnum>(o.iFeature)));
    }
    return oPath;
}

/// The feature of a keyword of the vocabulary.
inline constexpr auto Kw = &handlersbench::F;

/// A path of keywords from the job level down.
inline constexpr auto KwPath = &handlersbench::P;

inline FeatureIdWithContext KwBelow(const FeatureIdWithContext& oContext,
                                    std::initializer_list<const char16_t*> apsz)
{
    FeatureIdWithContext o(oContext);
    for (const char16_t* psz : apsz)
        o.PushSetting(Kw(psz));
    return o;
}

/// The value of a keyword of a feature of the vocabulary.
inline ValueId KwValue(const char16_t* pszFeature, const char16_t* pszValue)
{
    return ValueId::GetValueIdForStringValue(Kw(pszFeature), CVString(pszValue));
}

/// A length in millimetres.
inline Dimension Mm(double d)
{
    return Dimension(d, Dimension::UNITS_MILLIMETERS);
}

/// A path as text: feature numbers and "[item]" levels, "/" between.
inline std::string PathText(const SettingIdWithContext& oPath)
{
    std::string s;
    for (std::size_t u = 0; u < oPath.GetNumberOfElements(); ++u)
    {
        const AttributeId& oElement = oPath.GetElement(u);
        if (!s.empty())
            s += "/";
        if (const auto* poFeature = dynamic_cast<const FeatureId*>(&oElement))
            s += std::to_string(poFeature->GetFeatureEnum());
        else
            s += "[" + std::to_string(oElement.GetValueForChecksum() >> 12) + "]";
    }
    return s;
}

/// Width and length in millimetres as `paperconf -p NAME -m -s` prints them;
/// false when the tool is missing or knows no such paper.
inline bool PaperConf(const std::string& sName, double& dWidth, double& dLength)
{
    const std::string sCommand = "paperconf -p " + sName + " -m -s 2>/dev/null";
    FILE* pFile = popen(sCommand.c_str(), "r");
    if (pFile == nullptr)
        return false;
    char acLine[128] = {};
    const bool fRead = std::fgets(acLine, sizeof acLine, pFile) != nullptr;
    const int iStatus = pclose(pFile);
    if (!fRead || iStatus != 0)
        return false;
    std::istringstream oLine(acLine);
    std::string sUnit1;
    std::string sUnit2;
    oLine >> dWidth >> sUnit1 >> dLength >> sUnit2;
    return !oLine.fail() && sUnit1 == "mm" && sUnit2 == "mm";
}

/// What a row of the capabilities script adds.
enum class Capability
{
    SupportedFeatures,  ///< the collection's supported features (numbers)
    RequiredFeatures,   ///< the collection's required features (numbers)
    UserDefinable,      ///< the collection's features that take user values (numbers)
    Options,            ///< the feature's supported values (numbers)
    IntegerRange,       ///< the feature's range: two numbers
};

struct CapabilityRow
{
    FeatureIdWithContext oPath;
    Capability eCapability;
    std::vector<std::int32_t> viValues;
};

/// Applies a capabilities script to an integrator, row by row.
inline void ApplyCapabilities(ICapabilitiesIntegrator& oCaps,
                              const std::vector<CapabilityRow>& voRows)
{
    for (const CapabilityRow& o : voRows)
    {
        switch (o.eCapability)
        {
            case Capability::SupportedFeatures:
            case Capability::RequiredFeatures:
            case Capability::UserDefinable:
            {
                FeatureIdList oList;
                for (std::int32_t i : o.viValues)
                    oList.AddFeature(static_cast<tagFeatureEnum>(i));
                if (o.eCapability == Capability::SupportedFeatures)
                    oCaps.AddListOfFeaturesSupportedCapability(o.oPath, oList, true);
                else if (o.eCapability == Capability::UserDefinable)
                    oCaps.AddListOfFeaturesSupportingUserDefinedValuesCapability(o.oPath, oList,
                                                                                 true);
                else
                    oCaps.AddListOfFeaturesRequiredCapability(o.oPath, oList, true);
                break;
            }
            case Capability::Options:
            {
                std::vector<ValueId> voValues;
                for (std::int32_t i : o.viValues)
                    voValues.emplace_back(static_cast<tagValueEnum>(i));
                oCaps.AddOptionsCapability(o.oPath, voValues, false);
                break;
            }
            case Capability::IntegerRange:
                oCaps.AddIntegerRangeCapability(o.oPath, o.viValues.at(0), o.viValues.at(1));
                break;
        }
    }
}

/// A data source that integrates a capabilities script and, optionally,
/// runs a step of its own on the default settings.
class ScriptedCapabilitiesSource final : public DataSource
{
public:
    explicit ScriptedCapabilitiesSource(std::vector<CapabilityRow> voRows)
        : m_voRows(std::move(voRows))
    {
    }
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        ApplyCapabilities(oInterfaces.GetCapabilitiesIntegrator(), m_voRows);
        if (m_fnDefaults)
            m_fnDefaults(oInterfaces.GetAdvancedDefaultSettingsInterface().GetSettings(
                DEFAULT_SETTINGS_STANDARD));
    }
    void UpdateCurrentSettings(FeatureServices&) override {}

    std::function<void(Settings&)> m_fnDefaults;

private:
    std::vector<CapabilityRow> m_voRows;
};

/// One call a spy was served.
struct SpyCall
{
    std::string sSpy;
    std::uint32_t uiPriority;
    std::uint32_t uiObserverId;
    bool fBundle;
    /// The changed features (last level of each path), in bundle order.
    std::vector<std::int32_t> viFeatures;
};

/// Records (priority, observer id, what it was given) into a shared log;
/// `m_fnOnCall` may change settings inside `ProcessNotification`.
class Spy final : public IObserver
{
public:
    Spy(std::string sName, std::vector<SpyCall>& voLog) : m_sName(std::move(sName)), m_poLog(&voLog)
    {
    }
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override
    {
        SpyCall oCall{m_sName, uiPriority, GetObserverId(), false, {}};
        const auto Add = [&oCall](const Notification& o)
        {
            if (const auto* po = dynamic_cast<const FeatureChangeNotification*>(&o))
            {
                const SettingIdWithContext& oPath = po->GetSettingIdWithContext();
                const auto* poFeature = oPath.IsFeatJob()
                                            ? nullptr
                                            : dynamic_cast<const FeatureId*>(&oPath.GetSetting());
                oCall.viFeatures.push_back(poFeature != nullptr ? poFeature->GetFeatureEnum() : 0);
            }
        };
        if (const auto* poBundle = dynamic_cast<const NotificationBundle*>(&oNotification))
        {
            oCall.fBundle = true;
            for (NotificationBundleIterator it = poBundle->GetIterator(); it.MoreNotifications();)
                Add(it.GetNext());
        }
        else if (const auto* po = dynamic_cast<const Notification*>(&oNotification))
            Add(*po);
        m_poLog->push_back(oCall);
        if (m_fnOnCall)
            m_fnOnCall();
    }

    std::function<void()> m_fnOnCall;

private:
    std::string m_sName;
    std::vector<SpyCall>* m_poLog;
};

/// The data model of a test, with its product strings, and the check that
/// the delivery's repeat guard dropped nothing while the test ran.
class HandlersTest : public ::testing::Test
{
protected:
    HandlersTest() : m_uiDropsBefore(NotificationStagingArea::GetLoopGuardDropCount()) {}
    ~HandlersTest() override
    {
        EXPECT_EQ(NotificationStagingArea::GetLoopGuardDropCount(), m_uiDropsBefore)
            << "the repeat guard dropped a delivery";
    }

    std::unique_ptr<DataModelManager> NewModel(ApplicationFeatureServicesBase* poApp = nullptr)
    {
        return std::make_unique<DataModelManager>(DM_MODE_DOCUMENT, CVString(u"/data"), m_oStrings,
                                                  poApp, false, false);
    }
    /// A model populated from the script, with or without its own sources.
    std::unique_ptr<DataModelManager> PopulatedModel(ScriptedCapabilitiesSource& oSource,
                                                     bool fOwnSources)
    {
        std::unique_ptr<DataModelManager> po = NewModel();
        std::vector<DataSource*> vpo{&oSource};
        po->PopulateFromSourceData(vpo, fOwnSources);
        return po;
    }

    ProductData m_oProduct;
    ProductStringLoader m_oStrings{m_oProduct};

private:
    std::uint64_t m_uiDropsBefore;
};

}  // namespace handlerstest
