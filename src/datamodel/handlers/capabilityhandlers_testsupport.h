// The bench of the capability handlers' tests: one handler populated alone
// with a capabilities script over the job's media collection, two covers,
// the inserts and a tray collection, and a text dump of what the
// capabilities then say about a list of features.
#pragma once

#include "datamodel/handlers/sizechain_testsupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace handlerstest
{

/// The contexts of the bench, each holding a media-col.
inline std::vector<FeatureIdWithContext> MediaContexts()
{
    return {FeatureIdWithContext(), KwPath({u"cover-front"}), KwPath({u"cover-back"}),
            KwPath({u"insert-sheet"}), KwPath({u"vdrv-ui-pcl-tray-temp-col"})};
}

/// Every context supports its media-col.
inline std::vector<CapabilityRow> ContextRows()
{
    std::vector<CapabilityRow> vo = {
        {FeatureIdWithContext(),
         Capability::SupportedFeatures,
         {FeatureNumber(u"media-col"), FeatureNumber(u"cover-front"), FeatureNumber(u"cover-back"),
          FeatureNumber(u"insert-sheet"), FeatureNumber(u"vdrv-ui-pcl-tray-temp-col")}}};
    for (const FeatureIdWithContext& o : MediaContexts())
        if (!o.IsFeatJob())
            vo.push_back({o, Capability::SupportedFeatures, {FeatureNumber(u"media-col")}});
    return vo;
}

inline std::vector<std::int32_t> Numbers(std::initializer_list<const char16_t*> apsz)
{
    std::vector<std::int32_t> vi;
    for (const char16_t* psz : apsz)
        vi.push_back(FeatureNumber(psz));
    return vi;
}

inline std::vector<std::int32_t> ValueNumbers(const char16_t* pszFeature,
                                              std::initializer_list<const char16_t*> apsz)
{
    std::vector<std::int32_t> vi;
    for (const char16_t* psz : apsz)
        vi.push_back(KwValue(pszFeature, psz).GetValueEnum());
    return vi;
}

/// A data source that sets current settings when the population updates them.
class CurrentSettingsSource final : public DataSource
{
public:
    explicit CurrentSettingsSource(std::function<void(FeatureServices&)> fn) : m_fn(std::move(fn))
    {
    }
    void IntegrateSourceData(SourceDataIntegratorInterfaces&) override {}
    void UpdateCurrentSettings(FeatureServices& oServices) override { m_fn(oServices); }

private:
    std::function<void(FeatureServices&)> m_fn;
};

/// A model with no handler but the one under test, populated from a script.
template <typename Handler>
class CapabilityHandlerBench : public HandlersTest
{
protected:
    void Populate(std::vector<CapabilityRow> voRows, DataSource* poMore = nullptr,
                  bool fOwnSources = false)
    {
        m_poModel.reset();
        m_voRows = std::move(voRows);
        m_poSource = std::make_unique<ScriptedCapabilitiesSource>(m_voRows);
        m_poModel = NewModel();
        // The product's capabilities integrate first, as the handlers come after
        // the model's sources.
        std::vector<DataSource*> vpo{m_poSource.get(), &m_oHandler};
        if (poMore != nullptr)
            vpo.push_back(poMore);
        m_poModel->PopulateFromSourceData(vpo, fOwnSources);
    }
    /// The same script again, after population.
    void Repeat()
    {
        ApplyCapabilities(m_poModel->GetCapabilitiesManagerRef(), m_voRows);
        m_poModel->NotifyObservers();
    }
    Handler MakeHandler()
    {
        if constexpr (std::is_constructible_v<Handler, ApplicationFeatureServicesBase*>)
            return Handler(&m_oApp);
        else
            return Handler();
    }
    ICapabilitiesIntegrator& Caps() { return m_poModel->GetCapabilitiesManagerRef(); }
    bool Supported(const FeatureIdWithContext& oPath)
    {
        return Caps().IsFeatureSupported(oPath, true, true);
    }
    std::vector<std::string> Offered(const FeatureIdWithContext& oPath)
    {
        std::vector<ValueId> vo;
        Caps().GetOptions(oPath, vo);
        std::vector<std::string> vs;
        vs.reserve(vo.size());
        for (const ValueId& o : vo)
            vs.push_back(Keyword(o));
        return vs;
    }
    /// One line per context and relative path that the capabilities support:
    /// the path, and the offered values of an option.
    std::string Dump(const std::vector<std::vector<const char16_t*>>& vvRelative)
    {
        std::string s;
        for (const FeatureIdWithContext& oContext : MediaContexts())
            for (const std::vector<const char16_t*>& vpsz : vvRelative)
            {
                FeatureIdWithContext oPath(oContext);
                std::string sLine = oContext.IsFeatJob() ? "job" : PathText(oContext);
                for (const char16_t* psz : vpsz)
                {
                    oPath.PushSetting(Kw(psz));
                    sLine += "/" + CVString(psz).ToUtf8();
                }
                if (!Supported(oPath))
                    continue;
                for (const std::string& sValue : Offered(oPath))
                    sLine += " " + sValue;
                s += sLine + "\n";
            }
        return s;
    }

    /// Handed to a handler that takes application services.
    TestApplicationFeatureServices m_oApp;
    Handler m_oHandler = MakeHandler();
    std::vector<CapabilityRow> m_voRows;
    std::unique_ptr<ScriptedCapabilitiesSource> m_poSource;
    std::unique_ptr<DataModelManager> m_poModel;
};

}  // namespace handlerstest
