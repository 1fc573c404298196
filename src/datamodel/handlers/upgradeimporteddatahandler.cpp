#include "datamodel/handlers/upgradeimporteddatahandler.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/featurekeyword.h"
#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/datamodeldll/upgradeservices.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/featurechanges.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/settings/datamodelobserverinterfaces.h"
#include "datamodel/settings/driverversionattributes.h"
#include "datamodel/settings/featureservices.h"
#include "utilities/utilitiesdll/driverversion.h"

#include <initializer_list>
#include <memory>

namespace
{

using namespace DataModelIds;
constexpr auto kAccept = FeatureRef::UNSUPPORTED_FEATURE_ACCEPT;
/// The first driver version whose colour settings need no conversion.
constexpr DriverVersion s_oFirstVersionWithColorAdjustment(5092, 0, 0, 0);

FeatureId F(FeatureKeyword oKeyword)
{
    return FeatureId(oKeyword.eFeature);
}

FeatureIdWithContext P(std::initializer_list<FeatureKeyword> aoKeywords)
{
    FeatureIdWithContext o;
    for (const FeatureKeyword oKeyword : aoKeywords)
        o.PushSetting(F(oKeyword));
    return o;
}

FeatureIdWithContext Anywhere(std::initializer_list<FeatureKeyword> aoKeywords)
{
    FeatureIdWithContext o{FeatureId(FEAT_ANY)};
    for (const FeatureKeyword oKeyword : aoKeywords)
        o.PushSetting(F(oKeyword));
    return o;
}

ValueId V(FeatureKeyword oFeature, const char16_t* pszKeyword)
{
    return ValueId(F(oFeature), CVString(pszKeyword));
}

bool Is(const FeatureId& oFeature, FeatureKeyword oKeyword)
{
    return oFeature.GetFeatureEnum() == F(oKeyword).GetFeatureEnum();
}

/// The seventeen settings an import of older data is watched for, built
/// once for the thread: every registration clones its path. The ids are made
/// from the features' numbers, so that they keep no dictionary entry of their
/// own and each clone reads the thread's entry when it needs it, as a path
/// built for the registration would.
const std::vector<FeatureIdWithContext>& WatchedSettings()
{
    thread_local const std::vector<FeatureIdWithContext> t_voPaths = []
    {
        const auto Lazy = [](const FeatureIdWithContext& oPath)
        {
            FeatureIdWithContext o;
            for (std::size_t u = 0; u < oPath.GetNumberOfElements(); ++u)
                o.PushSetting(
                    FeatureId(static_cast<const FeatureId&>(oPath.GetElement(u)).GetFeatureEnum()));
            return o;
        };
        std::vector<FeatureIdWithContext> vo;
        for (const FeatureIdWithContext& o :
             {Anywhere({u"vdrv-input-tray-no-parent-deprecated"}),
              Anywhere({u"media-col", u"input-tray"}), P({u"vdrv-ms-color-mode"}),
              P({u"color-effects-type"}), P({u"vdrv-color-output-correction"}),
              P({u"color-adjustment-set"}), P({u"vdrv-banner-sheet"}), P({u"vdrv-draft-mode"}),
              P({u"vdrv-personal-saved-and-print"}),
              P({u"vdrv-black-enhancement-col-deprecated", u"black-enhancement-level"}),
              P({u"vdrv-edge-enhancement-col-deprecated", u"enhancement-level"}),
              P({u"vdrv-color-trapping"}), P({u"vdrv-finishing-binding-edge"}),
              P({u"feed-orientation"}), P({u"vdrv-fit-force-to-page"}),
              P({u"vdrv-honor-output-size"}), P({u"vdrv-fit-to-new-size"})})
            vo.push_back(Lazy(o));
        return vo;
    }();
    return t_voPaths;
}

/// One row of a one-option conversion: the value read, the value written.
struct ValueRow
{
    const char16_t* pszOld;
    const char16_t* pszNew;
};

/// Reads `oOld`; when its value is one of the rows, writes the row's new
/// value of `oNew`, specified as the old one was.
void ConvertOption(ListOfFeaturesRef& oSettings, const FeatureIdWithContext& oOld,
                   const FeatureIdWithContext& oNew, std::initializer_list<ValueRow> aoRows)
{
    const FeatureId oOldFeature = dynamic_cast<const FeatureId&>(oOld.GetSetting());
    const FeatureId oNewFeature = dynamic_cast<const FeatureId&>(oNew.GetSetting());
    ValueId v;
    const bool fSpecified = oSettings.GetOptionFeature(oOld).GetValue(v, kAccept);
    for (const ValueRow& o : aoRows)
        if (v == ValueId(oOldFeature, CVString(o.pszOld)))
        {
            oSettings.GetOptionFeature(oNew).SetValue(ValueId(oNewFeature, CVString(o.pszNew)),
                                                      fSpecified, false);
            return;
        }
}

/// Copies the value of `oOld` into `oNew`, specified as it was.
void CopyOption(ListOfFeaturesRef& oSettings, const FeatureIdWithContext& oOld,
                const FeatureIdWithContext& oNew)
{
    ValueId v;
    const bool fSpecified = oSettings.GetOptionFeature(oOld).GetValue(v, kAccept);
    oSettings.GetOptionFeature(oNew).SetValue(v, fSpecified, false);
}

/// `eFeature` at list item 0, then `eMember`.
FeatureIdWithContext FirstItem(FeatureKeyword oList, FeatureKeyword oMember)
{
    FeatureIdWithContext o;
    o.PushFeature(F(oList), ListOfValuesItemId(0));
    o.PushSetting(F(oMember));
    return o;
}

}  // namespace

bool UpgradeImportedDataHandler::FeatureLess::operator()(const FeatureId& a,
                                                         const FeatureId& b) const
{
    return a.GetFeatureEnum() < b.GetFeatureEnum();
}

void UpgradeImportedDataHandler::Register(DataModelObserverInterfaces& oInterfaces, bool fCurrent)
{
    for (const FeatureIdWithContext& o : WatchedSettings())
        oInterfaces.RegisterUpgradeObserver(*this, fCurrent ? SETTINGS_CURRENT : SETTINGS_DEFAULT,
                                            o, OBSERVER_PRIORITY_FEATURE_SYNC);
}

void UpgradeImportedDataHandler::RegisterForIntegrateSourceDataChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    Register(oInterfaces, false);
}

void UpgradeImportedDataHandler::SaveSourceDataIntegratorInterfacesReferenceForUpgradeHandling(
    SourceDataIntegratorInterfaces& oInterfaces)
{
    m_poSourceDataIntegratorInterfaces = &oInterfaces;
}

void UpgradeImportedDataHandler::IntegrateSourceData(
    SourceDataIntegratorInterfaces& /*oInterfaces*/)
{
}

void UpgradeImportedDataHandler::RegisterForCurrentSettingsChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    Register(oInterfaces, true);
}

void UpgradeImportedDataHandler::SaveFeatureServicesReferenceForUpgradeHandling(
    FeatureServices& oServices)
{
    m_poFeatureServices = &oServices;
}

void UpgradeImportedDataHandler::UpdateCurrentSettings(FeatureServices& /*oServices*/) {}

void UpgradeImportedDataHandler::ProcessNotification(const INotification& oNotification,
                                                     std::uint32_t /*uiPriority*/)
{
    // [current, default]
    std::vector<FeatureIdWithContext> avoTrays[2];
    avoTrays[0].reserve(8);
    avoTrays[1].reserve(8);
    FeatureSet aoColor[2];
    bool afForceFit[2] = {};
    bool afHonor[2] = {};
    bool afNewSize[2] = {};
    bool fTray = false;

    const auto Settings = [this](int i) -> std::unique_ptr<ListOfFeaturesRef>
    {
        return i == 0 ? m_poFeatureServices->GetFeatures()
                      : m_poSourceDataIntegratorInterfaces->GetDefaultSettings();
    };

    const FeatureChangesOf oFeatureChanges(oNotification);
    if (oFeatureChanges.IsBundle())
    {
        for (const FeatureChangeNotification* poChange : oFeatureChanges)
        {
            const auto* poPath =
                dynamic_cast<const FeatureIdWithContext*>(&poChange->GetSettingIdWithContext());
            if (poPath == nullptr || poPath->IsFeatJob())
                continue;
            const auto* poFeature = dynamic_cast<const FeatureId*>(&poPath->GetSetting());
            if (poFeature == nullptr)
                continue;
            const FeatureId& f = *poFeature;
            const SettingsEnum eSettings = poChange->GetSettingsInstanceId().GetSettingsEnum();
            // -1: an instance whose settings are not converted.
            const int i = eSettings == SETTINGS_CURRENT   ? 0
                          : eSettings == SETTINGS_DEFAULT ? 1
                                                          : -1;

            if (Is(f, u"vdrv-input-tray-no-parent-deprecated"))
            {
                fTray = true;
                if (i >= 0)
                    avoTrays[i].push_back(*poPath);
                continue;
            }
            if (i < 0)
                continue;
            if (Is(f, u"vdrv-fit-force-to-page"))
                afForceFit[i] = true;
            else if (Is(f, u"vdrv-honor-output-size"))
                afHonor[i] = true;
            else if (Is(f, u"vdrv-fit-to-new-size"))
                afNewSize[i] = true;
            else if (Is(f, u"vdrv-ms-color-mode") || Is(f, u"color-effects-type") ||
                     Is(f, u"vdrv-color-output-correction") || Is(f, u"color-adjustment-set"))
            {
                const std::unique_ptr<SettingIdWithContext> poContext = poPath->GetContext();
                const auto* poLast = poContext->IsFeatJob()
                                         ? nullptr
                                         : dynamic_cast<const FeatureId*>(&poContext->GetSetting());
                if (poContext->IsFeatJob() || (poLast != nullptr && Is(*poLast, u"vdrv-job")))
                    aoColor[i].insert(f);
            }
            else if (Is(f, u"vdrv-banner-sheet"))
                ProcessJobSheetUpgradeInParticularSettings(*Settings(i));
            else if (Is(f, u"vdrv-draft-mode"))
                ProcessDraftModeUpgradeInParticularSettings(*Settings(i));
            else if (Is(f, u"vdrv-personal-saved-and-print"))
                ProcessPersonalSavedAndPrintUpgradeInParticularSettings(*Settings(i));
            else if (Is(f, u"black-enhancement-level"))
                ProcessBlackEnhancementUpgradeInParticularSettings(*Settings(i));
            else if (Is(f, u"enhancement-level"))
                ProcessEdgeEnhancementUpgradeInParticularSettings(*Settings(i));
            else if (Is(f, u"vdrv-color-trapping"))
                ProcessColorTrappingUpgradeInParticularSettings(*Settings(i));
            else if (Is(f, u"vdrv-finishing-binding-edge"))
                ProcessFinishingBindingEdgeUpgradeInParticularSettings(*Settings(i));
            else if (Is(f, u"feed-orientation"))
                ProcessFeedEdgeUpgradeInParticularSettings(*Settings(i));
        }
    }

    if (!aoColor[0].empty() && m_poFeatureServices != nullptr)
        ProcessColorUpgradeInParticularSettings(m_poFeatureServices->GetUpgradeServicesRef(),
                                                aoColor[0], *Settings(0));
    if (!aoColor[1].empty() && m_poSourceDataIntegratorInterfaces != nullptr)
        ProcessColorUpgradeInParticularSettings(
            m_poSourceDataIntegratorInterfaces->GetUpgradeServices(), aoColor[1], *Settings(1));
    if (fTray)
    {
        if (!avoTrays[0].empty() && m_poFeatureServices != nullptr)
            ProcessInputTrayUpgradeInParticularSettings(avoTrays[0], *Settings(0));
        if (!avoTrays[1].empty() && m_poSourceDataIntegratorInterfaces != nullptr)
            ProcessInputTrayUpgradeInParticularSettings(avoTrays[1], *Settings(1));
    }
    const FeatureIdWithContext oNewSize = P({u"vdrv-fit-to-new-size"});
    if (afForceFit[0] && afHonor[0] && !afNewSize[0] &&
        m_poFeatureServices->IsFeatureSupported(oNewSize, true))
        ProcessScalingAndFitToSizeInParticularSettings(*Settings(0));
    if (afForceFit[1] && afHonor[1] && !afNewSize[1] &&
        m_poSourceDataIntegratorInterfaces->GetCapabilitiesIntegrator().IsFeatureSupported(
            oNewSize, true, true))
        ProcessScalingAndFitToSizeInParticularSettings(*Settings(1));
}

void UpgradeImportedDataHandler::ProcessColorUpgradeInParticularSettings(
    UpgradeServices& oUpgrades, const FeatureSet& oColorFeatures, ListOfFeaturesRef& oSettings)
{
    const SharedPtr<DriverVersionAttributes> poImported =
        oUpgrades.GetImportedDriverVersionAttributes();
    if (poImported.Get() == nullptr)
        return;
    bool fVersion = false;
    const DriverVersion oVersion = poImported->GetDriverVersion(fVersion);
    if (poImported->GetPrinterControllerFamily() ==
            V(u"vdrv-printer-controller-family", u"vdrv-pendrix") ||
        !fVersion || !(oVersion < s_oFirstVersionWithColorAdjustment))
        return;
    if (oColorFeatures.count(F(u"color-effects-type")) == 0 ||
        oColorFeatures.count(F(u"color-adjustment-set")) != 0)
        return;

    ValueId e;
    ValueId m;
    ValueId c;
    oSettings.GetOptionFeature(P({u"color-effects-type"})).GetValue(e, kAccept);
    oSettings.GetOptionFeature(P({u"vdrv-ms-color-mode"})).GetValue(m, kAccept);
    oSettings.GetOptionFeature(P({u"vdrv-color-output-correction"})).GetValue(c, kAccept);
    const ValueId oUnspecified(VAL_UNSPECIFIED);
    const bool fCorrectionOpen =
        c == V(u"vdrv-color-output-correction", u"automatic") || c == oUnspecified;
    const char16_t* pszWrite = nullptr;
    if ((m == V(u"vdrv-ms-color-mode", u"monochrome-grayscale") || m == oUnspecified) &&
        e == V(u"color-effects-type", u"monochrome-grayscale") && fCorrectionOpen)
        pszWrite = u"monochrome-grayscale";
    else if ((m == V(u"vdrv-ms-color-mode", u"color") || m == oUnspecified) &&
             e == V(u"color-effects-type", u"color") && fCorrectionOpen)
        pszWrite = u"automatic";
    if (pszWrite == nullptr)
        return;
    for (const FeatureKeyword oFeature : std::initializer_list<FeatureKeyword>{
             u"vdrv-color-output-correction", u"color-adjustment-set"})
        oSettings.GetOptionFeature(P({oFeature})).SetValue(V(oFeature, pszWrite), true, false);
}

void UpgradeImportedDataHandler::ProcessInputTrayUpgradeInParticularSettings(
    const std::vector<FeatureIdWithContext>& voTrays, ListOfFeaturesRef& oSettings)
{
    for (const FeatureIdWithContext& oOld : voTrays)
    {
        const auto* poLeaf = dynamic_cast<const FeatureId*>(&oOld.GetSetting());
        if (poLeaf == nullptr || !Is(*poLeaf, u"vdrv-input-tray-no-parent-deprecated"))
            continue;
        FeatureIdWithContext oNew(oOld);
        oNew.SetSettingId(F(u"media-col"));
        oNew.PushSetting(F(u"input-tray"));
        CopyOption(oSettings, oOld, oNew);
    }
}

void UpgradeImportedDataHandler::ProcessJobSheetUpgradeInParticularSettings(
    ListOfFeaturesRef& oSettings)
{
    ConvertOption(oSettings, P({u"vdrv-banner-sheet"}), P({u"job-sheets"}),
                  {{u"Enabled", u"job-start-sheet"}, {u"Disabled", u"none"}});
}

void UpgradeImportedDataHandler::ProcessDraftModeUpgradeInParticularSettings(
    ListOfFeaturesRef& oSettings)
{
    ConvertOption(oSettings, P({u"vdrv-draft-mode"}), P({u"toner-saver"}),
                  {{u"Enabled", u"standard"}, {u"Disabled", u"none"}});
}

void UpgradeImportedDataHandler::ProcessPersonalSavedAndPrintUpgradeInParticularSettings(
    ListOfFeaturesRef& oSettings)
{
    const FeatureIdWithContext oOld = P({u"vdrv-personal-saved-and-print"});
    const FeatureIdWithContext oContext =
        P({u"job-save-disposition", u"save-info", u"save-context"});
    const FeatureIdWithContext oDisposition = P({u"job-save-disposition", u"save-disposition"});
    ConvertOption(oSettings, oOld, oContext, {{u"personal-saved-job", u"private"}});
    ConvertOption(oSettings, oOld, oDisposition, {{u"saved-and-print", u"print-save"}});
    ValueId v;
    const bool fSpecified = oSettings.GetOptionFeature(oOld).GetValue(v, kAccept);
    if (v != V(u"vdrv-personal-saved-and-print", u"saved-job") ||
        m_poSourceDataIntegratorInterfaces == nullptr)
        return;
    ICapabilitiesIntegrator& oCaps =
        m_poSourceDataIntegratorInterfaces->GetCapabilitiesIntegrator();
    if (oCaps.IsFeatureSupported(oContext, true, true))
        oSettings.GetOptionFeature(oContext).SetValue(V(u"save-context", u"public"), fSpecified,
                                                      false);
    if (oCaps.IsFeatureSupported(oDisposition, true, true))
        oSettings.GetOptionFeature(oDisposition)
            .SetValue(V(u"save-disposition", u"save-only"), fSpecified, false);
}

void UpgradeImportedDataHandler::ProcessBlackEnhancementUpgradeInParticularSettings(
    ListOfFeaturesRef& oSettings)
{
    CopyOption(oSettings, P({u"vdrv-black-enhancement-col-deprecated", u"black-enhancement-level"}),
               FirstItem(u"black-enhancement-col", u"black-enhancement-level"));
}

void UpgradeImportedDataHandler::ProcessEdgeEnhancementUpgradeInParticularSettings(
    ListOfFeaturesRef& oSettings)
{
    CopyOption(oSettings, P({u"vdrv-edge-enhancement-col-deprecated", u"enhancement-level"}),
               FirstItem(u"edge-enhancement-col", u"enhancement-level"));
}

void UpgradeImportedDataHandler::ProcessColorTrappingUpgradeInParticularSettings(
    ListOfFeaturesRef& oSettings)
{
    ConvertOption(oSettings, P({u"vdrv-color-trapping"}), P({u"trapping"}), {{u"Enabled", u"all"}});
}

void UpgradeImportedDataHandler::ProcessFinishingBindingEdgeUpgradeInParticularSettings(
    ListOfFeaturesRef& oSettings)
{
    const FeatureIdWithContext o = P({u"vdrv-finishing-binding-edge"});
    ConvertOption(oSettings, o, o,
                  {{u"bind-automatic-deprecated", u"bind-automatic"},
                   {u"bind-on-long-edge-deprecated", u"bind-on-long-edge"},
                   {u"bind-on-short-edge-deprecated", u"bind-on-short-edge"}});
}

void UpgradeImportedDataHandler::ProcessFeedEdgeUpgradeInParticularSettings(
    ListOfFeaturesRef& oSettings)
{
    const FeatureIdWithContext o = P({u"feed-orientation"});
    ConvertOption(oSettings, o, o, {{u"normal-edge-first", u"long-edge-first"}});
}

void UpgradeImportedDataHandler::ProcessScalingAndFitToSizeInParticularSettings(
    ListOfFeaturesRef& oSettings)
{
    const FeatureIdWithContext oForce = P({u"vdrv-fit-force-to-page"});
    const FeatureIdWithContext oNewSize = P({u"vdrv-fit-to-new-size"});
    ValueId f;
    oSettings.GetOptionFeature(oForce).GetValue(f, kAccept);
    ValueId n;
    const bool fNewSizeSpecified = oSettings.GetOptionFeature(oNewSize).GetValue(n, kAccept);
    if (f != V(u"vdrv-fit-force-to-page", u"auto-scale"))
    {
        oSettings.GetOptionFeature(oNewSize).SetValue(ValueId(VAL_UNSPECIFIED), false, false);
        return;
    }
    ValueId h;
    oSettings.GetOptionFeature(P({u"vdrv-honor-output-size"})).GetValue(h, kAccept);
    if (h == V(u"vdrv-honor-output-size", u"honor-last-output-size-true"))
    {
        if (fNewSizeSpecified)
            return;
        CopyOption(oSettings, P({u"vdrv-effective-col", u"media-col", u"vdrv-media-size-option"}),
                   oNewSize);
        return;
    }
    oSettings.GetOptionFeature(oForce).SetValue(V(u"vdrv-fit-force-to-page", u"no-scale"), false,
                                                false);
    oSettings.GetOptionFeature(oNewSize).SetValue(ValueId(VAL_UNSPECIFIED), false, false);
}
