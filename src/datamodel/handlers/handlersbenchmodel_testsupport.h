// The model of the handlers' benchmark (used by it and by the tests of its
// population): the job's media collection, insert sheets with a media
// collection each and the effective collection, over the model's own sources
// and handlers or without them.
#pragma once

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/datamodeldll/datamodelmanager.h"
#include "datamodel/settings/defaultsettings.h"
#include "datamodel/settings/settings.h"
#include "environment/productdata.h"
#include "utilities/utilitiesdll/productstringloader.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace handlersbench
{

inline FeatureId F(const char16_t* psz)
{
    return FeatureId(CVString(psz));
}

inline FeatureIdWithContext P(std::initializer_list<const char16_t*> apsz)
{
    FeatureIdWithContext o;
    for (const char16_t* psz : apsz)
        o.PushSetting(F(psz));
    return o;
}

/// The media collection of insert-sheet item `u`, extended by `apsz`.
inline FeatureIdWithContext ItemPath(std::uint32_t u, std::initializer_list<const char16_t*> apsz)
{
    FeatureIdWithContext o(F(u"insert-sheet"));
    o.PushListOfValuesItemId(ListOfValuesItemId(u));
    o.PushSetting(F(u"media-col"));
    for (const char16_t* psz : apsz)
        o.PushSetting(F(psz));
    return o;
}

/// The job's media-col and `uItems` insert sheets, each with a media-col of
/// stationery at 80 g/m2, and the effective collection.
class MediaBenchSource final : public InertDataSource
{
public:
    explicit MediaBenchSource(std::uint32_t uItems) : m_uItems(uItems) {}
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        FeatureIdList oRoot;
        for (const char16_t* psz : {u"media-col", u"vdrv-effective-col", u"insert-sheet"})
            oRoot.AddFeature(F(psz));
        oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oRoot, false);
        FeatureIdList oMedia;
        for (const char16_t* psz :
             {u"media-type", u"media-weight-metric", u"media-hole-count", u"media-front-coating"})
            oMedia.AddFeature(F(psz));
        oCaps.AddListOfFeaturesSupportedCapability(P({u"media-col"}), oMedia, false);
        oCaps.AddListOfFeaturesSupportedCapability(P({u"vdrv-effective-col"}), F(u"media-col"),
                                                   false);
        oCaps.AddListOfFeaturesSupportedCapability(P({u"insert-sheet"}), F(u"media-col"), false);
        oCaps.AddListOfFeaturesSupportedCapability(ItemPath(0, {}), oMedia, false);
        std::vector<ValueId> voTypes;
        for (const char16_t* psz :
             {u"stationery", u"stationery-heavyweight", u"cardstock-lightweight", u"cardstock",
              u"cardstock-heavyweight"})
            voTypes.emplace_back(F(u"media-type"), CVString(psz));
        oCaps.AddOptionsCapability(P({u"media-col", u"media-type"}), voTypes, false);
        oCaps.AddOptionsCapability(P({u"vdrv-effective-col", u"media-col", u"media-type"}), voTypes,
                                   false);
        oCaps.AddIntegerRangeCapability(P({u"media-col", u"media-weight-metric"}), 60, 350);
        Settings& oDefaults = oInterfaces.GetAdvancedDefaultSettingsInterface().GetSettings(
            DEFAULT_SETTINGS_STANDARD);
        oDefaults.SetOptionValue(P({u"media-col", u"media-type"}), voTypes.front());
        oDefaults.SetIntegerValue(P({u"media-col", u"media-weight-metric"}), 80);
        for (std::uint32_t u = 0; u < m_uItems; ++u)
        {
            oDefaults.SetOptionValue(ItemPath(u, {u"media-type"}), voTypes.front());
            oDefaults.SetIntegerValue(ItemPath(u, {u"media-weight-metric"}), 80);
        }
    }

private:
    std::uint32_t m_uItems;
};

struct Environment
{
    ProductData oProduct;
    ProductStringLoader oStrings{oProduct};
};

inline Environment& Env()
{
    static Environment s_o;
    return s_o;
}

/// The bench model with `uItems` insert sheets, populated with the model's
/// own sources and handlers (`fOwnSources`) or without them.
inline std::unique_ptr<DataModelManager> Model(std::uint32_t uItems, bool fOwnSources)
{
    auto po = std::make_unique<DataModelManager>(DataModelIds::DM_MODE_DOCUMENT, CVString(),
                                                 Env().oStrings, nullptr, false, false);
    MediaBenchSource oSource(uItems);
    std::vector<DataSource*> vpo{&oSource};
    po->PopulateFromSourceData(vpo, fOwnSources);
    return po;
}

}  // namespace handlersbench
