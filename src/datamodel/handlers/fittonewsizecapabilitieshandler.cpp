/*
 * Decides during population whether the job can offer a fit size, then keeps that size and the
 * effective page size equal. IntegrateSourceData makes the decision and records it in
 * m_fFitToNewSizeSupported, which governs the registration for current settings and the linking of
 * capabilities, so it has to run before RegisterForCurrentSettingsChanges. ProcessNotification
 * tells capability changes from value changes and copies a size from one side to the other only
 * where they differ. The integrator and service pointers are borrowed, and notifications that
 * arrive before they are set are ignored.
 */
#include "datamodel/handlers/fittonewsizecapabilitieshandler.h"

#include "constraintengine/condition.h"
#include "constraintengine/conditionoptions.h"
#include "constraintengine/constrainablefeature.h"
#include "constraintengine/constraintmkiidefinition.h"
#include "constraintengine/constraintmkiioptions.h"
#include "constraintengine/iconstraintsintegratormkii.h"
#include "constraintengine/valset.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/handlers/handlerpaths_internal.h"
#include "datamodel/notifications/observerpriority.h"
#include "utilities/utilitiesdll/sharedptr.h"

using namespace handlerpaths;
using namespace DataModelIds;

namespace
{

FeatureIdWithContext FitSize()
{
    return AtJob({u"vdrv-fit-to-new-size"});
}

// Shares its last element with ApplicationSize and the job's own size option, so code that looks
// only at the leaf cannot tell the three apart.
FeatureIdWithContext EffectiveSize()
{
    return AtJob({u"vdrv-effective-col", u"media-col", u"vdrv-media-size-option"});
}

FeatureIdWithContext ApplicationSize()
{
    return AtJob({u"vdrv-application-col", u"media-col", u"vdrv-media-size-option"});
}

// The two values that name no single page size to fit to. MakeConstraintDefinitions uses the same
// pair in oNoFit, and the two places must agree.
bool IsNoFit(const ValueId& o)
{
    return o == ValueId(VAL_UNSPECIFIED) || o == ValueId(VAL_MIXED_SIZES);
}

tagFeatureEnum FeatureEnum(FeatureKeyword oKeyword)
{
    return oKeyword.eFeature;
}

// The value keyword is looked up within its feature, so the feature has to be passed as well.
tagValueEnum ValueEnum(FeatureKeyword oFeature, const char16_t* pszValue)
{
    return Value(oFeature, pszValue).GetValueEnum();
}

}  // namespace

std::vector<SharedPtr<ConstraintMkIIDefinition>>
FitToNewSizeCapabilitiesHandler::MakeConstraintDefinitions()
{
    using Options = ConstraintMkIIOptions;
    // Each definition pairs a trigger with a target that is to hold when the trigger does. The
    // test reads the definitions by index, so their order matters.
    const ConstrainableFeature oFit(FeatureEnum(u"vdrv-fit-to-new-size"));
    const ValSet oNoFit(VAL_UNSPECIFIED, VAL_MIXED_SIZES);
    const auto Is = [](FeatureKeyword oFeature, const char16_t* pszValue)
    {
        return Condition(ConstrainableFeature(FeatureEnum(oFeature)), EQUAL_TO,
                         ValueEnum(oFeature, pszValue), ConditionOptions());
    };
    // This condition and the next use the same set with opposite operators, so a fit size falls
    // under one of them: iso-a4 under the first, VAL_MIXED_SIZES under the second.
    const Condition oFitChosen(oFit, NOT_EQUAL_TO, oNoFit, ConditionOptions());
    const Condition oNoFitChosen(oFit, EQUAL_TO, oNoFit, ConditionOptions());
    const Options oPreference =
        Options(Options::CT_INTERATTRIBUTE_PREFERENCE) | Options(Options::DBE_DISABLE_NOTHING);
    // Names no constraint type, which leaves the default, CT_INTERATTRIBUTE_RESTRICTION. The three
    // settings that go with a chosen fit size are therefore restrictions, while their counterparts
    // without one are preferences.
    const Options oNothing(Options::DBE_DISABLE_NOTHING);

    std::vector<SharedPtr<ConstraintMkIIDefinition>> vo;
    const auto Add = [&vo](const Condition& oTrigger, const Condition& oTarget, const Options& o)
    { vo.emplace_back(new ConstraintMkIIDefinition(oTrigger, oTarget, o)); };
    // A fax job has to keep the fit size unspecified. This is the one definition that disables
    // controls.
    Add(Is(u"vdrv-job-type", u"fax"),
        Condition(oFit, EQUAL_TO, VAL_UNSPECIFIED, ConditionOptions()),
        Options(Options::DBE_DISABLE_CONTROLS));
    Add(oFitChosen, Is(u"vdrv-anchor-point", u"drv-anchor-point-center"), oNothing);
    Add(oFitChosen, Is(u"vdrv-fit-force-to-page", u"auto-scale"), oNothing);
    Add(oFitChosen, Is(u"vdrv-honor-output-size", u"honor-last-output-size-true"), oNothing);
    Add(oNoFitChosen, Is(u"vdrv-anchor-point", u"drv-anchor-point-center"), oPreference);
    Add(oNoFitChosen, Is(u"vdrv-fit-force-to-page", u"no-scale"), oPreference);
    Add(oNoFitChosen, Is(u"vdrv-honor-output-size", u"honor-last-output-size-false"), oPreference);
    // Compares two features instead of a feature and a value. The order of the operands matters:
    // the option lets only the left one be set, so the effective size follows the application's
    // size and not the reverse.
    Add(oNoFitChosen,
        Condition(ConstrainableFeature(EffectiveSize()), EQUAL_TO,
                  ConstrainableFeature(ApplicationSize()),
                  ConditionOptions(ConditionOptions::FEATURE_RELATION_ONLY_SET_LEFT_FEATURE)),
        Options(Options::CT_INTERATTRIBUTE_PREFERENCE));
    return vo;
}

void FitToNewSizeCapabilitiesHandler::RegisterForIntegrateSourceDataChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    // Registered whether or not the feature is supported; ProcessNotification checks the flag when
    // the change arrives.
    oInterfaces.RegisterObserver(
        *this, SETTINGS_CAPABILITIES, AtJob({u"media-col", u"vdrv-media-size-option"}),
        FeatureChangeId(FEAT_CHANGE_SUPPORTED_CHANGED), OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
}

void FitToNewSizeCapabilitiesHandler::IntegrateSourceData(
    SourceDataIntegratorInterfaces& oInterfaces)
{
    // Both pointers are stored before the early return below, so they are set even where the
    // feature is unsupported.
    m_poSourceDataIntegratorInterfaces = &oInterfaces;
    m_poCapabilitiesIntegrator = &oInterfaces.GetCapabilitiesIntegrator();
    ICapabilitiesIntegrator& oCaps = *m_poCapabilitiesIntegrator;
    // One missing feature is enough to stop: with page layout and booklets but no outlines, the
    // flag stays false and neither the default nor the constraints are added.
    for (const FeatureKeyword oKeyword :
         Keywords{u"vdrv-page-layout", u"vdrv-booklet", u"vdrv-page-layout-outlines"})
        if (!oCaps.IsFeatureSupported(AtJob({oKeyword}), true, true))
            return;
    m_fFitToNewSizeSupported = true;
    oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(),
                                               Feature(u"vdrv-fit-to-new-size"), true);
    oInterfaces.GetDefaultSettings()->GetOptionFeature(FitSize()).SetValue(ValueId(VAL_UNSPECIFIED),
                                                                           true, false);
    // Taken before the constraint engine is initialised.
    IConstraintsIntegratorMkII& oConstraints = oInterfaces.GetConstraintsIntegrator();
    for (const SharedPtr<ConstraintMkIIDefinition>& po : MakeConstraintDefinitions())
        oConstraints.AddConstraintDefinition(po);
}

void FitToNewSizeCapabilitiesHandler::RegisterForCurrentSettingsChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    if (!m_fFitToNewSizeSupported)
        return;
    // One registration for each direction of the copying in ProcessNotification.
    RegisterValueChanges(oInterfaces, *this, SETTINGS_CURRENT, FitSize(),
                         OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
    RegisterValueChanges(oInterfaces, *this, SETTINGS_CURRENT, EffectiveSize(),
                         OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
}

void FitToNewSizeCapabilitiesHandler::UpdateCurrentSettings(FeatureServices& oServices)
{
    m_poFeatureServices = &oServices;
}

void FitToNewSizeCapabilitiesHandler::ProcessNotification(const INotification& oNotification,
                                                          std::uint32_t /*uiPriority*/)
{
    // The capabilities integrator is stored together with this pointer, so the check covers its
    // use below too.
    if (m_poSourceDataIntegratorInterfaces == nullptr)
        return;
    ForEachFeatureChange(
        oNotification,
        [this](const FeatureChangeNotification& oChange, const FeatureIdWithContext& oPath)
        {
            const SettingsEnum eInstance = oChange.GetSettingsInstanceId().GetSettingsEnum();
            const FeatureChangeEnum eKind = oChange.GetFeatureChangeId().GetFeatureChangeEnum();
            if (eInstance == SETTINGS_CAPABILITIES && eKind == FEAT_CHANGE_SUPPORTED_CHANGED)
            {
                // The fit sizes offered are the job's page sizes.
                if (m_fFitToNewSizeSupported)
                    m_poCapabilitiesIntegrator->LinkCapabilities(
                        FitSize(), AtJob({u"media-col", u"vdrv-media-size-option"}));
                return;
            }
            // Value changes need the current settings.
            if (eInstance != SETTINGS_CURRENT || eKind != FEAT_CHANGE_VALUE_CHANGED ||
                m_poFeatureServices == nullptr)
                return;
            FeatureServices& oServices = *m_poFeatureServices;
            const ValueId oValue = OptionValue(oServices, oPath);
            if (LeafIs(oPath, u"vdrv-fit-to-new-size"))
            {
                // The comparison ends the exchange. If the fit size becomes iso-a4 while the
                // effective size is na-letter, the effective size is set to iso-a4; the change
                // this causes reaches the other branch, finds both equal and sets nothing.
                if (!IsNoFit(oValue) && OptionValue(oServices, EffectiveSize()) != oValue)
                    SetOption(oServices, EffectiveSize(), oValue);
            }
            else if (LeafIs(oPath, u"vdrv-media-size-option"))
            {
                const ValueId oFit = OptionValue(oServices, FitSize());
                if (oFit == ValueId(VAL_UNSPECIFIED))
                    return;
                // Mixed sizes give no single size to fit to, so the choice is withdrawn. The
                // resulting change to unspecified is stopped by IsNoFit, which leaves the
                // effective size mixed.
                if (oValue == ValueId(VAL_MIXED_SIZES))
                    SetOption(oServices, FitSize(), ValueId(VAL_UNSPECIFIED));
                else if (oFit != oValue)
                    SetOption(oServices, FitSize(), oValue);
            }
        });
}
