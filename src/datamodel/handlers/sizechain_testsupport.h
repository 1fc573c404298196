// The bench of the page-size handlers' tests: a data model with its own
// sources and the tests' application services (the full built-in page-size
// catalogue), whose job media collection offers Letter, A4, A3 and mixed
// sizes beside the effective and the application collections.
#pragma once

#include "datamodel/datamodeldll/applicationfeatureservices_testsupport.h"
#include "datamodel/featureref/dimensionfeatureref.h"
#include "datamodel/handlers/handlers_testsupport.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace handlerstest
{

inline std::int32_t FeatureNumber(const char16_t* psz)
{
    return Kw(psz).GetFeatureEnum();
}

inline ValueId SizeValue(const char16_t* psz)
{
    return KwValue(u"vdrv-media-size-option", psz);
}

inline std::string Keyword(const ValueId& o)
{
    return o.GetAsCpssString().ToUtf8();
}

/// A media collection that supports its size (option, dimensions, units)
/// and its type, and the size collection with its two dimensions.
inline void AddMediaCol(std::vector<CapabilityRow>& vo, const FeatureIdWithContext& oMediaCol)
{
    vo.push_back({oMediaCol,
                  Capability::SupportedFeatures,
                  {FeatureNumber(u"media-size"), FeatureNumber(u"vdrv-media-size-option"),
                   FeatureNumber(u"vdrv-media-size-units"), FeatureNumber(u"media-type")}});
    vo.push_back({KwBelow(oMediaCol, {u"media-size"}),
                  Capability::SupportedFeatures,
                  {FeatureNumber(u"x-dimension"), FeatureNumber(u"y-dimension")}});
}

/// The job's media collection offering Letter, A4, A3 and mixed sizes; the
/// effective and application collections beside it.
inline std::vector<CapabilityRow> SizeChainScript()
{
    std::vector<CapabilityRow> vo = {
        {FeatureIdWithContext(),
         Capability::SupportedFeatures,
         {FeatureNumber(u"media-col"), FeatureNumber(u"vdrv-effective-col"),
          FeatureNumber(u"vdrv-application-col"), FeatureNumber(u"vdrv-fit-force-to-page"),
          FeatureNumber(u"vdrv-scaling-fit-to"), FeatureNumber(u"vdrv-honor-output-size"),
          FeatureNumber(u"vdrv-last-ui-app-media-size-option"),
          FeatureNumber(u"vdrv-fit-to-new-size"), FeatureNumber(u"vdrv-media-size-custom-width"),
          FeatureNumber(u"vdrv-media-size-custom-length"),
          FeatureNumber(u"vdrv-media-size-custom-units")}},
        {KwPath({u"vdrv-effective-col"}),
         Capability::SupportedFeatures,
         {FeatureNumber(u"media-col")}},
        {KwPath({u"vdrv-application-col"}),
         Capability::SupportedFeatures,
         {FeatureNumber(u"media-col")}},
    };
    for (const FeatureIdWithContext& o :
         {KwPath({u"media-col"}), KwPath({u"vdrv-effective-col", u"media-col"}),
          KwPath({u"vdrv-application-col", u"media-col"})})
        AddMediaCol(vo, o);
    std::vector<std::int32_t> viSizes;
    for (const char16_t* psz : {u"na-letter", u"iso-a4", u"iso-a3", u"Mixed_Sizes"})
        viSizes.push_back(SizeValue(psz).GetValueEnum());
    for (const FeatureIdWithContext& o :
         {KwPath({u"media-col", u"vdrv-media-size-option"}),
          KwPath({u"vdrv-effective-col", u"media-col", u"vdrv-media-size-option"}),
          KwPath({u"vdrv-application-col", u"media-col", u"vdrv-media-size-option"}),
          KwPath({u"vdrv-last-ui-app-media-size-option"})})
        vo.push_back({o, Capability::Options, viSizes});
    vo.push_back({KwPath({u"vdrv-fit-force-to-page"}),
                  Capability::Options,
                  {KwValue(u"vdrv-fit-force-to-page", u"no-scale").GetValueEnum(),
                   KwValue(u"vdrv-fit-force-to-page", u"auto-scale").GetValueEnum(),
                   KwValue(u"vdrv-fit-force-to-page", u"manual-scale").GetValueEnum()}});
    vo.push_back(
        {KwPath({u"vdrv-honor-output-size"}),
         Capability::Options,
         {KwValue(u"vdrv-honor-output-size", u"honor-last-output-size-true").GetValueEnum(),
          KwValue(u"vdrv-honor-output-size", u"honor-last-output-size-false").GetValueEnum()}});
    return vo;
}

/// The script with the client's default media size supported.
inline std::vector<CapabilityRow> WithClientDefaultSize(std::vector<CapabilityRow> vo)
{
    vo.push_back({FeatureIdWithContext(),
                  Capability::SupportedFeatures,
                  {FeatureNumber(u"client-default-attributes-col")}});
    vo.push_back({KwPath({u"client-default-attributes-col"}),
                  Capability::SupportedFeatures,
                  {FeatureNumber(u"media-col")}});
    AddMediaCol(vo, KwPath({u"client-default-attributes-col", u"media-col"}));
    return vo;
}

/// A populated model over the size-chain script and fresh services.
class SizeChainTest : public HandlersTest
{
protected:
    explicit SizeChainTest(std::vector<CapabilityRow> voScript = SizeChainScript(),
                           bool fOwnSources = true)
        : m_oSource(std::move(voScript)), m_fOwnSources(fOwnSources)
    {
        Repopulate();
    }
    /// A new model and new services; without its own sources the model has
    /// no handlers, and a test serves one handler itself (`Deliver`).
    void Repopulate()
    {
        m_poModel.reset();
        m_poApp = std::make_unique<TestApplicationFeatureServices>();
        m_poModel = NewModel(m_poApp.get());
        std::vector<DataSource*> vpo{&m_oSource};
        m_poModel->PopulateFromSourceData(vpo, m_fOwnSources);
    }
    /// Makes a handler the model's only one: it takes the phases of a
    /// population now, its registrations included.
    template <typename Handler>
    void AttachAlone(Handler& oHandler)
    {
        oHandler.RegisterForIntegrateSourceDataChanges(*m_poModel);
        oHandler.IntegrateSourceData(*m_poModel);
        oHandler.RegisterForCurrentSettingsChanges(*m_poModel);
        oHandler.UpdateCurrentSettings(*m_poModel);
    }
    /// Serves the observer one bundle of value changes of the current settings.
    static void Deliver(IObserver& oObserver, const std::vector<FeatureIdWithContext>& voPaths,
                        std::uint32_t uiPriority)
    {
        NotificationBundle oBundle;
        for (const FeatureIdWithContext& o : voPaths)
            oBundle.AddNotification(
                FeatureChangeNotification(SettingsInstanceId(SETTINGS_CURRENT),
                                          SharedSettingIdWithContextPtr(o.Clone().release()),
                                          FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED)));
        oObserver.ProcessNotification(oBundle, uiPriority);
    }
    /// Sets options by keyword in one mass set; an empty keyword leaves the
    /// option alone, "-" makes it not specified.
    void SetOptions(std::initializer_list<std::pair<FeatureIdWithContext, const char16_t*>> ao)
    {
        m_poModel->BeginMassSet();
        for (const auto& [oPath, psz] : ao)
        {
            if (psz == nullptr || *psz == 0)
                continue;
            if (std::u16string_view(psz) == u"-")
                m_poModel->GetFeature(oPath)->SetIsSpecified(false, false);
            else if (std::u16string_view(psz) == u"unspecified")
                m_poModel->GetOptionFeature(oPath)->SetValue(ValueId(VAL_UNSPECIFIED), true, false);
            else
                m_poModel->GetOptionFeature(oPath)->SetValue(
                    ValueId::GetValueIdForStringValue(
                        dynamic_cast<const FeatureId&>(oPath.GetSetting()), CVString(psz)),
                    true, false);
        }
        m_poModel->EndMassSet();
    }
    /// The option's own keyword, "-" when it holds none.
    std::string State(const FeatureIdWithContext& oPath)
    {
        if (!Specified(oPath))
            return "-";
        return SizeOf(oPath);
    }

    /// The option's own value, `unspecified` when it holds none.
    ValueId OptionOf(const FeatureIdWithContext& oPath)
    {
        ValueId o(VAL_UNSPECIFIED);
        if (!m_poModel->GetOptionFeature(oPath)->GetValue(o,
                                                          FeatureRef::UNSUPPORTED_FEATURE_ACCEPT))
            return ValueId(VAL_UNSPECIFIED);
        return o;
    }
    std::string SizeOf(const FeatureIdWithContext& oPath) { return Keyword(OptionOf(oPath)); }
    void SetSize(const FeatureIdWithContext& oPath, const char16_t* psz)
    {
        m_poModel->GetOptionFeature(oPath)->SetValue(SizeValue(psz), true, false);
        m_poModel->NotifyObservers();
    }
    bool Specified(const FeatureIdWithContext& oPath)
    {
        return m_poModel->GetFeature(oPath)->IsSpecified();
    }
    /// The dimension in tenths of a millimetre, -1 when it holds none of its own.
    int TenthMmOf(const FeatureIdWithContext& oPath)
    {
        Dimension o;
        if (!m_poModel->GetDimensionFeature(oPath)->GetValue(
                o, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT))
            return -1;
        return static_cast<int>(
            o.GetValue(Dimension::UNITS_TENTHS_OF_MILLIMETERS).GetIntValue(0.499999));
    }
    /// Width and length of the media-size collection in tenths of a millimetre.
    std::pair<int, int> DimsOf(const FeatureIdWithContext& oMediaCol)
    {
        return {TenthMmOf(KwBelow(oMediaCol, {u"media-size", u"x-dimension"})),
                TenthMmOf(KwBelow(oMediaCol, {u"media-size", u"y-dimension"}))};
    }
    void SetDims(const FeatureIdWithContext& oMediaCol, double dWidthMm, double dLengthMm)
    {
        m_poModel->BeginMassSet();
        m_poModel->GetDimensionFeature(KwBelow(oMediaCol, {u"media-size", u"x-dimension"}))
            ->SetValue(Mm(dWidthMm));
        m_poModel->GetDimensionFeature(KwBelow(oMediaCol, {u"media-size", u"y-dimension"}))
            ->SetValue(Mm(dLengthMm));
        m_poModel->EndMassSet();
    }
    std::vector<std::string> Offered(const FeatureIdWithContext& oPath)
    {
        std::vector<ValueId> vo;
        m_poModel->GetCapabilitiesManagerRef().GetOptions(oPath, vo);
        std::vector<std::string> vs;
        vs.reserve(vo.size());
        for (const ValueId& o : vo)
            vs.push_back(Keyword(o));
        return vs;
    }

    ScriptedCapabilitiesSource m_oSource;
    bool m_fOwnSources;
    std::unique_ptr<TestApplicationFeatureServices> m_poApp;
    std::unique_ptr<DataModelManager> m_poModel;
};

}  // namespace handlerstest
