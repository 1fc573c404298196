// The constraint sets the device interface writes in code: the common groups
// of every printer (fallback model, identified devices, colour, colour
// change, colour synchronisation), the common set of scaling and preview
// restrictions, the universal installation's set and the family sets.
#include "constraintengine/condition.h"
#include "constraintengine/conditionoptions.h"
#include "constraintengine/constrainablefeature.h"
#include "constraintengine/constraintmkiidefinition.h"
#include "constraintengine/constraintmkiioptions.h"
#include "constraintengine/contextset.h"
#include "constraintengine/disablecondition.h"
#include "constraintengine/featureinfo.h"
#include "constraintengine/iconstraintsintegratormkii.h"
#include "constraintengine/valset.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "deviceinterface/deviceinterface.h"
#include "deviceinterface/deviceinterface_internal.h"
#include "environment/printdriver.h"
#include "environment/printer.h"
#include "utilities/debuggingandexceptions/constraintexecutioncontextlifetime.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/textresourceloader.h"
#include "utilities/utilitiesdll/utilitiesdllperthreadstorage.h"

#include <algorithm>
#include <initializer_list>

using namespace DataModelIds;
using namespace deviceinterfaceinternal;

namespace
{

/// The first value identifier the value dictionary generates at run time.
constexpr auto kFirstGeneratedValue = VAL_FIRST_DYNAMIC;
/// The product texts: a saved-settings value's name, the info-button message.
constexpr std::uint64_t kSavedSettingsValueText = 1337;
constexpr unsigned int kA6DuplexMessage = 2901;
/// The driver's print-processor word: the "vPrintProc" feature says yes.
constexpr std::uint64_t kPrintProcessorFeature = 0x10000;

/// The identification strings of the devices without skip-blank-page, wrap
/// covers, perfect binding and separator sheets.
constexpr const char16_t* kIdentifiedWithoutBinding[] = {
    u"1.3.6.1.4.1.58812.8.62.1.30.2.7.1.1",
    u"1.3.6.1.4.1.58812.8.62.1.30.2.8.1.1",
    u"1.3.6.1.4.1.58812.8.62.1.30.2.9.1.1",
};

/// A feature by its path from the root.
ConstrainableFeature PathFeature(std::initializer_list<const char16_t*> il)
{
    // The first name replaces the empty path and each later one is pushed below it, so
    // {"media-col", "input-tray"} gives the tray inside the media collection and not a root
    // feature called input-tray. The order of the names is therefore the order of nesting.
    FeatureIdWithContext oPath;
    bool bFirst = true;
    for (const char16_t* psz : il)
    {
        if (bFirst)
            oPath = FeatureIdWithContext(F(psz));
        else
            oPath.PushFeature(F(psz));
        bFirst = false;
    }
    return ConstrainableFeature(oPath);
}

// Narrows the feature to the contexts in the set, so that a condition on it looks at those places
// and not just at the plain root feature.
ConstrainableFeature InContexts(const char16_t* psz, const ContextSet& oContexts)
{
    return ConstrainableFeature(F(psz), oContexts, SET_INCLUDE);
}

// Each value name is resolved under the given feature, so the names must be values of that feature
// and the condition using the set must test the same one.
ValSet Set(const char16_t* pszFeature, std::initializer_list<const char16_t*> il)
{
    ValSet o;
    for (const char16_t* psz : il)
        o.Add(V(pszFeature, psz));
    return o;
}

Condition Is(const ConstrainableFeature& oFeature, tagComparisonEnum e, const ValueId& oValue,
             const ConditionOptions& oOptions = ConditionOptions())
{
    return Condition(oFeature, e, oValue, oOptions);
}

// Shorthand for a root feature: the one name serves both for the feature and for resolving its
// value. A nested feature needs the overload above, with a path from PathFeature and a value
// resolved by V under the name of the last path element.
Condition Is(const char16_t* pszFeature, tagComparisonEnum e, const char16_t* pszValue,
             const ConditionOptions& oOptions = ConditionOptions())
{
    return Condition(ConstrainableFeature(F(pszFeature)), e, V(pszFeature, pszValue), oOptions);
}

// Used below as a target: while the trigger holds, the feature may carry no value of its own.
Condition Unspecified(const ConstrainableFeature& oFeature)
{
    return Condition(oFeature, EQUAL_TO, ValueId(VAL_UNSPECIFIED), ConditionOptions());
}

/// A trigger that holds for every setting.
Condition Always()
{
    // The comparison holds for whatever page description language is set. The option covers
    // printers that lack the feature altogether; without it the trigger would depend on that
    // support and the restrictions built on it could lapse.
    return Condition(ConstrainableFeature(F(u"vdrv-driver-pdl")), NOT_EQUAL_TO,
                     ValueId(VAL_UNSPECIFIED),
                     ConditionOptions(ConditionOptions::CONDITION_TRUE_IF_FEATURE_UNSUPPORTED));
}

/// A disable condition on the feature with an empty value set.
Condition DisableAll(const char16_t* psz)
{
    return Condition(DisableCondition(ConstrainableFeature(F(psz)), SET_INCLUDE, ValSet()));
}

// The trigger comes first and the target second; swapping them turns "when A, then B" into "when
// B, then A". A new definition is made for each call and handed over in a shared pointer, so the
// caller has nothing to release.
void Add(IConstraintsIntegratorMkII& oConstraints, const Condition& oTrigger,
         const Condition& oTarget, const ConstraintMkIIOptions& oOptions = ConstraintMkIIOptions())
{
    oConstraints.AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition>(
        new ConstraintMkIIDefinition(oTrigger, oTarget, oOptions)));
}

/// Restrictions whose trigger holds as soon as one of several conditions
/// holds: one definition per condition, each with the same target and options.
/// `operator|` joins conditions that must all hold, so it cannot say "either".
void AddForEither(IConstraintsIntegratorMkII& oConstraints,
                  std::initializer_list<Condition> ilTriggers, const Condition& oTarget,
                  const ConstraintMkIIOptions& oOptions = ConstraintMkIIOptions())
{
    // Triggers A and B with target T become "A requires T" and "B requires T", which together mean
    // "A or B requires T". When both hold, the two definitions ask for the same thing and do not
    // conflict.
    for (const Condition& oTrigger : ilTriggers)
        Add(oConstraints, oTrigger, oTarget, oOptions);
}

const ConstraintMkIIOptions kHide(ConstraintMkIIOptions::DBE_DISABLE_CONTROLS_AND_HIDE);

}  // namespace

// Answers true only if the handle is valid, the driver reports its print processor, that processor
// is installed and the printer uses it. AddCommonConstraints takes false as the cue to write
// C7-C11 as well, so a failed lookup leads to more restrictions, not fewer.
bool DeviceInterface::IsOmbrelPrintProcessorInUse()
{
    if (!Printer::IsValidHandle(m_hPrinter))
        return false;
    try
    {
        // Tests one bit of the driver's word: 0x10001 & 0x10000 is 0x10000 and goes on, while
        // 0x0FFFF & 0x10000 is 0 and ends here, before a Printer object is made.
        if (!(PrintDriver().GetPrintProcessorInstalledFromHandle(m_hPrinter) &
              kPrintProcessorFeature))
            return false;
        Printer oPrinter(m_hPrinter);
        const CVString sProcessor(u"VelkorV5Print");
        // For a remote connection the question is put through the printer object and its handle;
        // for a local printer the static lookup by name is enough.
        const bool bInstalled = oPrinter.IsRemotePrinterConnection()
                                    ? oPrinter.IsPrintProcessorInstalled(sProcessor, m_hPrinter)
                                    : Printer::IsPrintProcessorInstalled(sProcessor);
        // An installed processor is not sufficient, because the printer may be set to use another
        // one. The second query is made only when the first succeeded.
        return bInstalled && oPrinter.IsUsingVelkorOmbrelPrintProcessor(m_hPrinter);
    }
    catch (const VelkorException&)
    {
        // A VelkorException from the queries above counts as "not in use", so building the
        // constraints goes on. Exceptions of other types pass through to the caller.
        return false;
    }
}

// Writes C1-C6 for each printer and C7-C11 only while the print processor is not in use. The
// second group repeats the scaling targets of the first under a trigger on the page description
// language instead of the page layout.
void DeviceInterface::AddCommonConstraints(IConstraintsIntegratorMkII& oConstraints)
{
    const ConstrainableFeature oEffectiveSize =
        PathFeature({u"vdrv-effective-col", u"media-col", u"vdrv-media-size-option"});
    const ConstrainableFeature oApplicationSize =
        PathFeature({u"vdrv-application-col", u"media-col", u"vdrv-media-size-option"});
    // Compares two features with each other, not a feature with a fixed value: the effective size
    // has to follow whatever size the application chose.
    const Condition oSameSize(oEffectiveSize, EQUAL_TO, oApplicationSize, ConditionOptions());

    // The label goes into the list before the definitions it stands for. Labels are written only
    // on paths that reach their group, so the list shows which sets were entered; keep a label's
    // numbers in step with the Add calls below it.
    m_vsConstraintSets.emplace_back(u"C1-C6");
    Add(oConstraints, Always(), Is(u"vdrv-printpreview", EQUAL_TO, u"vdrv-printpreview-off"),
        kHide);
    // The layout value has no name here and is recognised by being the first identifier generated
    // at run time, so this trigger depends on the order in which values are generated. A printer
    // without the page layout feature also meets it, which puts C2-C5 in force there.
    const Condition oLayout(
        ConstrainableFeature(F(u"vdrv-page-layout")), EQUAL_TO, ValueId(kFirstGeneratedValue),
        ConditionOptions(ConditionOptions::CONDITION_TRUE_IF_FEATURE_UNSUPPORTED));
    Add(oConstraints, oLayout, Is(u"vdrv-fit-force-to-page", EQUAL_TO, u"no-scale"));
    Add(oConstraints, oLayout,
        Condition(ConstrainableFeature(F(u"vdrv-scaling-fit-to")), EQUAL_TO, 100,
                  ConditionOptions()));
    Add(oConstraints, oLayout, Is(u"vdrv-anchor-point", EQUAL_TO, u"drv-anchor-point-center"));
    // The sizes are still tied together, but unlike the three restrictions above this one asks for
    // no control to be disabled.
    Add(oConstraints, oLayout, oSameSize, ConstraintMkIIOptions::DBE_DISABLE_NOTHING);
    // Unequal to a set means outside all of its values: pdl-pcl5 clears the image compression,
    // while pdl-pclxl and pdl-ps leave it available.
    Add(oConstraints,
        Condition(ConstrainableFeature(F(u"vdrv-driver-pdl")), NOT_EQUAL_TO,
                  Set(u"vdrv-driver-pdl", {u"pdl-pclxl", u"pdl-ps"}), ConditionOptions()),
        Unspecified(ConstrainableFeature(F(u"vdrv-image-compression"))));
    // This return must stay below C1-C6, which apply in either case. With the processor in use,
    // the language alone no longer fixes size, scaling and anchor point.
    if (IsOmbrelPrintProcessorInUse())
        return;
    m_vsConstraintSets.emplace_back(u"C7-C11");
    // This set differs from the one in C6. pdl-pclxl triggers C7-C11 but not C6, pdl-pdf triggers
    // C6 but not C7-C11, pdl-pcl5 triggers both and pdl-ps neither.
    const Condition oNotPageDescription(
        ConstrainableFeature(F(u"vdrv-driver-pdl")), NOT_EQUAL_TO,
        Set(u"vdrv-driver-pdl", {u"pdl-ps", u"pdl-xps", u"pdl-pdf"}), ConditionOptions());
    const ConstraintMkIIOptions oControls(ConstraintMkIIOptions::DBE_DISABLE_CONTROLS);
    // Joining options adds their flags up: the controls are disabled, and the capability is kept
    // from being removed from the printer's data. C9 and C11 use this pair; C8 and C10 use the
    // plain variant.
    const ConstraintMkIIOptions oControlsKept =
        ConstraintMkIIOptions(ConstraintMkIIOptions::DBE_DISABLE_CONTROLS) |
        ConstraintMkIIOptions(ConstraintMkIIOptions::CRE_PREVENT_CAPABILITY_REMOVAL);
    Add(oConstraints, oNotPageDescription, oSameSize,
        ConstraintMkIIOptions(ConstraintMkIIOptions::DBE_DISABLE_NOTHING) |
            ConstraintMkIIOptions(ConstraintMkIIOptions::CRE_PREVENT_CAPABILITY_REMOVAL));
    Add(oConstraints, oNotPageDescription, Is(u"vdrv-fit-force-to-page", EQUAL_TO, u"no-scale"),
        oControls);
    Add(oConstraints, oNotPageDescription,
        Condition(ConstrainableFeature(F(u"vdrv-scaling-fit-to")), EQUAL_TO, 100,
                  ConditionOptions()),
        oControlsKept);
    Add(oConstraints, oNotPageDescription,
        Is(u"vdrv-anchor-point", EQUAL_TO, u"drv-anchor-point-center"), oControls);
    Add(oConstraints, oNotPageDescription,
        Unspecified(ConstrainableFeature(F(u"vdrv-fit-to-new-size"))), oControlsKept);
}

// Writes nothing, not even a label, unless the product code is one of the universal
// installation's.
void DeviceInterface::AddUniversalConstraints(IConstraintsIntegratorMkII& oConstraints)
{
    if (!IsOneOf(ProductCode(), GetProductCodes(m_poProductData).vsUniversal))
        return;
    m_vsConstraintSets.emplace_back(u"U1-U4");
    const ConstrainableFeature oDarkness(F(u"adjust-bw-darkness-value"));
    Add(oConstraints, Is(u"vdrv-driver-pdl", EQUAL_TO, u"pdl-ps"), Unspecified(oDarkness));
    // Either trigger alone clears the darkness value: one of the two PCL languages, or a colour
    // capability other than mono. Joined with `operator|`, they would have to hold together, and a
    // mono printer under pdl-pcl5 would escape.
    AddForEither(
        oConstraints,
        {Condition(ConstrainableFeature(F(u"vdrv-driver-pdl")), EQUAL_TO,
                   Set(u"vdrv-driver-pdl", {u"pdl-pcl5", u"pdl-pclxl"}), ConditionOptions()),
         Is(u"vdrv-colorcapability", NOT_EQUAL_TO, u"drv-colorcap-mono")},
        Unspecified(oDarkness));
    const FeatureId oModel = F(u"vdrv-printer-model-id");
    ValSet oSmallModels;
    // Model names are resolved from their strings at run time, not through V, because these values
    // are known to the dictionary by text.
    oSmallModels.Add(
        ValueId::GetValueIdForStringValue(oModel, CVString(u"vdrv-upd-family_e_mono")));
    oSmallModels.Add(ValueId::GetValueIdForStringValue(oModel, CVString(u"vdrv-upd-family_e")));
    // The hole punch counts as not installed for both small models whatever their output unit, and
    // for the three listed output units whatever the model. The controls are disabled but stay
    // visible.
    AddForEither(
        oConstraints,
        {Condition(ConstrainableFeature(oModel), EQUAL_TO, oSmallModels, ConditionOptions()),
         Condition(PathFeature({u"installable-options-actual-col",
                                u"installable-output-delivery-unit-actual"}),
                   EQUAL_TO,
                   Set(u"installable-output-delivery-unit-actual",
                       {u"offset-catch-tray", u"basic-office-finisher", u"office-finisher"}),
                   ConditionOptions())},
        Is(PathFeature({u"installable-options-actual-col", u"installable-hole-punch-unit-actual"}),
           EQUAL_TO, V(u"installable-hole-punch-unit-actual", u"not-installed")),
        ConstraintMkIIOptions::DBE_DISABLE_CONTROLS);
    ValSet oModelM;
    oModelM.Add(ValueId::GetValueIdForStringValue(oModel, CVString(u"vdrv-upd-family_m")));
    Add(oConstraints,
        Condition(ConstrainableFeature(oModel), EQUAL_TO, oModelM, ConditionOptions()),
        DisableAll(u"vdrv-ms-resolution"), kHide);
}

// The two checks are independent, so a product code found in both lists gets P1-P3 as well as P4,
// and a code in neither gets nothing.
void DeviceInterface::AddCorvelConstraints1(SourceDataIntegratorInterfaces& oInterfaces)
{
    IConstraintsIntegratorMkII& oConstraints = oInterfaces.GetConstraintsIntegrator();
    const CVString sSavedSettingsName = TextResourceLoader::LoadStringW(kSavedSettingsValueText);
    // The saved-settings value is identified by its loaded product text, not by a fixed name. It
    // has to be looked up through the same text resource that names the value elsewhere, or P4
    // would exclude a value that no setting carries.
    const ValueId oSavedSettings =
        ValueId::GetValueIdForStringValue(F(u"vdrv-saved-settings"), sSavedSettingsName);
    const CVString sCode = ProductCode();
    const ProductCodes oCodes = GetProductCodes(m_poProductData);
    if (IsOneOf(sCode, oCodes.vsUniversal))
    {
        m_vsConstraintSets.emplace_back(u"P1-P3");
        Add(oConstraints,
            Is(PathFeature({u"installable-options-actual-col", u"installable-duplex-unit-actual"}),
               EQUAL_TO, V(u"installable-duplex-unit-actual", u"not-installed")),
            Is(u"sides", EQUAL_TO, u"one-sided"));
        Add(oConstraints,
            Condition(ConstrainableFeature(F(u"color-supported")), EQUAL_TO, false,
                      ConditionOptions()),
            Is(u"color-effects-type", EQUAL_TO, u"monochrome-grayscale"));
        // The size is looked up in the effective media of the job and of covers, so an A6 cover
        // also makes the job one-sided. The message number tells the user why duplex is not
        // available.
        Add(oConstraints,
            Is(InContexts(u"vdrv-media-size-option", ContextSet::AnyJobOrCoverEffectiveMediaCol()),
               EQUAL_TO, V(u"vdrv-media-size-option", u"iso-a6")),
            Is(u"sides", EQUAL_TO, u"one-sided"), ConstraintMkIIOptions(kA6DuplexMessage));
    }
    if (IsOneOf(sCode, oCodes.vsSavedSettings))
    {
        m_vsConstraintSets.emplace_back(u"P4");
        // Excludes a single value: under pdl-ps any other saved setting remains allowed. The value
        // itself stays among the capabilities, so it can be chosen again under another language.
        Add(oConstraints, Is(u"vdrv-driver-pdl", EQUAL_TO, u"pdl-ps"),
            Is(ConstrainableFeature(F(u"vdrv-saved-settings")), NOT_EQUAL_TO, oSavedSettings),
            ConstraintMkIIOptions::CRE_PREVENT_CAPABILITY_REMOVAL);
    }
}

void DeviceInterface::AddCommonMorvaneConstraints(IConstraintsIntegratorMkII& oConstraints)
{
    // The tray restrictions of the two- and three-tray configurations hold
    // for the universal installation only.
    if (!IsOneOf(ProductCode(), GetProductCodes(m_poProductData).vsUniversal))
        return;
    m_vsConstraintSets.emplace_back(u"Morvane");
    const ConstrainableFeature oTrays =
        PathFeature({u"installable-options-actual-col", u"installable-input-paper-trays-actual"});
    // Covers the trays of special pages along with the job's own; a condition on the plain
    // input-tray feature would not reach them.
    const ConstrainableFeature oTray =
        InContexts(u"input-tray", ContextSet::AnyJobOrSpecialPageMediaCol());
    Add(oConstraints, Is(oTrays, EQUAL_TO, V(u"installable-input-paper-trays-actual", u"2-trays")),
        Condition(oTray, NOT_EQUAL_TO, Set(u"input-tray", {u"tray-5"}), ConditionOptions()));
    Add(oConstraints, Is(oTrays, EQUAL_TO, V(u"installable-input-paper-trays-actual", u"3-trays")),
        Condition(oTray, NOT_EQUAL_TO, Set(u"input-tray", {u"tray-4", u"tray-5"}),
                  ConditionOptions()));
}

// This family adds nothing to the common set, so the integrator interfaces are left unnamed and
// unused.
void DeviceInterface::AddMorvaneConstraints(SourceDataIntegratorInterfaces&,
                                            IConstraintsIntegratorMkII& oConstraints)
{
    AddCommonMorvaneConstraints(oConstraints);
}

void DeviceInterface::AddConfigurationFileConstraints(IConstraintsIntegratorMkII& oConstraints)
{
    m_vsConstraintSets.emplace_back(u"configuration file");
    // The target has to hold for every setting, so both features stay without a value. There is no
    // check of the product code here; the caller decides whether the method applies.
    for (const char16_t* psz :
         {u"vdrv-dev-configuration-file", u"vdrv-dev-generate-config-file-button"})
        Add(oConstraints, Always(), Unspecified(ConstrainableFeature(F(psz))));
}

// Gathers the facts about the device first, then lets each group decide for itself whether it
// applies. Several groups can be written for one printer, but MO excludes HT and FC because they
// need opposite answers from the colour test.
void DeviceInterface::AddCommonGroupConstraints(SourceDataIntegratorInterfaces& oInterfaces)
{
    IConstraintsIntegratorMkII& oConstraints = oInterfaces.GetConstraintsIntegrator();
    ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
    const FeatureIdWithContext oEffectsPath(F(u"color-effects-type"));
    const bool bEffects = oCaps.IsFeatureSupported(oEffectsPath, true, true);
    FeatureIdWithContext oForceColorPath(F(u"job-save-disposition"));
    // save-info is a list, so the path has to name an item: the first, with index 0. The same path
    // serves the support query here and the restrictions in FC.
    oForceColorPath.PushFeature(F(u"save-info"), ListOfValuesItemId(0));
    oForceColorPath.PushFeature(F(u"force-color-pdl"));
    const bool bForceColor = oCaps.IsFeatureSupported(oForceColorPath, true, true);
    const bool bColor = IsColorDevice(oInterfaces);
    const CVString sCode = ProductCode();
    const ProductCodes oCodes = GetProductCodes(m_poProductData);

    // FB: the universal driver's fallback model.
    if (IsOneOf(sCode, oCodes.vsFallback))
    {
        m_vsConstraintSets.emplace_back(u"FB");
        ValSet oFallback;
        oFallback.Add(ValueId::GetValueIdForStringValue(F(u"vdrv-printer-model-id"),
                                                        CVString(u"vdrv-upd-fallback-vcpt")));
        // All FB restrictions share this trigger. A universal driver set to another model keeps
        // its full choice, even though the definitions are present.
        const Condition oTrigger(ConstrainableFeature(F(u"vdrv-printer-model-id")), EQUAL_TO,
                                 oFallback, ConditionOptions());
        Add(oConstraints, oTrigger, Is(u"vdrv-ms-true-type-opt", EQUAL_TO, u"ms-download"));
        Add(oConstraints, oTrigger, Is(u"vdrv-ms-ps-true-type-dl-option", EQUAL_TO, u"ms-native"));
        Add(oConstraints, oTrigger,
            Is(u"vdrv-ms-uni-true-type-dl-option", EQUAL_TO, u"ms-true-type"));
        Add(oConstraints, oTrigger, Is(u"color-effects-type", EQUAL_TO, u"color"), kHide);
        Add(oConstraints, oTrigger, Is(u"sides", EQUAL_TO, u"one-sided"), kHide);
        Add(oConstraints, oTrigger,
            Is(PathFeature({u"media-col", u"input-tray"}), EQUAL_TO,
               V(u"input-tray", u"automatic")));
        Add(oConstraints, oTrigger,
            Condition(ConstrainableFeature(F(u"vdrv-booklet")), EQUAL_TO, false,
                      ConditionOptions()));
        // The job's copy count and the driver's own are separate features. Both are held at 1, so
        // neither can ask for more copies than the other.
        for (const char16_t* psz : {u"copies", u"vdrv-ms-copies"})
            Add(oConstraints, oTrigger,
                Condition(ConstrainableFeature(F(psz)), EQUAL_TO, 1, ConditionOptions()), kHide);
        Add(oConstraints, oTrigger, Is(u"sheet-collate", EQUAL_TO, u"uncollated"), kHide);
        Add(oConstraints, oTrigger, Is(u"vdrv-ms-collation", EQUAL_TO, u"uncollated"), kHide);
    }

    // ID: identified devices without these finishing features.
    const CVString& sIdentification = m_oDetection.GetSysObjectID();
    // The whole string has to match, since entries are compared for equality and not as prefixes:
    // a device whose identification merely continues one of them is not in this group.
    if (std::any_of(std::begin(kIdentifiedWithoutBinding), std::end(kIdentifiedWithoutBinding),
                    [&sIdentification](const char16_t* psz) { return sIdentification == psz; }))
    {
        m_vsConstraintSets.emplace_back(u"ID");
        // The group of the caller's constraints, with a comment of its own:
        // the definitions say where they came from.
        QD_OPEN_CONSTRAINT_EXECUTION_CONTEXT(
            UtilitiesDllPerThreadStorage::GetConstraintExecutionContextStack()
                .GetMostRecentContext(),
            u"ID: an identified device without skip-blank-page, wrap covers, perfect binding and "
            u"separator sheets");
        Add(oConstraints, Always(), Unspecified(ConstrainableFeature(F(u"skip-blank-page"))),
            kHide);
        Add(oConstraints, Always(), Unspecified(ConstrainableFeature(F(u"wrap-cover-col"))), kHide);
        Add(oConstraints, Always(),
            Unspecified(PathFeature({u"finishings-col", u"perfect-binding"})), kHide);
        Add(oConstraints, Always(), Unspecified(ConstrainableFeature(F(u"separator-sheets"))),
            kHide);
        // The binder is also reported as not installed, so that the installed options agree with
        // the perfect-binding feature cleared above.
        Add(oConstraints, Always(),
            Is(PathFeature(
                   {u"installable-options-actual-col", u"installable-perfect-binder-actual"}),
               EQUAL_TO, V(u"installable-perfect-binder-actual", u"not-installed")),
            kHide);
    }

    // MO: a monochrome device; HT1 and FC: a colour device.
    if (!bColor && bEffects)
    {
        m_vsConstraintSets.emplace_back(u"MO");
        // Under pdl-ps neither this restriction nor the next holds, and only the third, which is
        // in force for every language, applies to the colour effects.
        Add(oConstraints, Is(u"vdrv-driver-pdl", NOT_EQUAL_TO, u"pdl-ps"),
            Is(u"color-effects-type", EQUAL_TO, u"monochrome-grayscale"));
        Add(oConstraints, Is(u"vdrv-driver-pdl", NOT_EQUAL_TO, u"pdl-ps"),
            Is(u"vdrv-ms-color-mode", EQUAL_TO, u"monochrome-grayscale"));
        Add(oConstraints, Always(), DisableAll(u"color-effects-type"), kHide);
    }
    // The null test must come before the model name is read, since the device interface can be
    // without product data.
    if (bColor && m_poProductData != nullptr &&
        m_poProductData->GetModelName() == CVString(u"vdrv-upd-family_d"))
    {
        m_vsConstraintSets.emplace_back(u"HT");
        Add(oConstraints,
            Condition(ConstrainableFeature(F(u"color-supported")), EQUAL_TO, true,
                      ConditionOptions()),
            Is(u"vdrv-ms-uni-halftone", EQUAL_TO, u"ms-normal"), kHide);
    }
    // All three facts are needed, because the group's conditions refer to the colour effects and
    // to the forced colour of a saved job; without either feature there is nothing to tie
    // together.
    if (bColor && bEffects && bForceColor)
    {
        m_vsConstraintSets.emplace_back(u"FC");
        const ConstrainableFeature oForceColor(oForceColorPath);
        const ConstrainableFeature oEffects =
            InContexts(u"color-effects-type", ContextSet::AnyJobOrException());
        // The saved job's colour conditions must hold together: as
        // alternatives, FC1 and FC3 together would cover every colour effect
        // and FC2 would then never let the driver's colour mode be monochrome.
        const Condition oSaved = Is(u"vdrv-job-type", EQUAL_TO, u"saved-print");
        const Condition oFc1 =
            oSaved | Is(oEffects, EQUAL_TO, V(u"color-effects-type", u"monochrome-grayscale"));
        Add(oConstraints, oFc1,
            Condition(oForceColor, NOT_EQUAL_TO, ValueId(VAL_UNSPECIFIED), ConditionOptions()));
        // Traced for a saved job: monochrome effects require the forced colour to have a value,
        // and if that value is "color" the driver's mode may not be monochrome. With colour
        // effects only the next restriction holds, and it sets the forced colour to "color".
        Add(oConstraints, oFc1 | Is(oForceColor, EQUAL_TO, V(u"force-color-pdl", u"color")),
            Is(u"vdrv-ms-color-mode", NOT_EQUAL_TO, u"monochrome-grayscale"));
        Add(oConstraints,
            oSaved | Is(oEffects, NOT_EQUAL_TO, V(u"color-effects-type", u"monochrome-grayscale")),
            Is(oForceColor, EQUAL_TO, V(u"force-color-pdl", u"color")));
    }

    // CC: the product does not let a document change the colour mode.
    if (m_poProductData != nullptr && !m_poProductData->AllowColorChangeOnDoc())
    {
        m_vsConstraintSets.emplace_back(u"CC");
        Add(oConstraints, Always(),
            Condition(ConstrainableFeature(F(u"vdrv-unidrv-changecolormodeondoc")), EQUAL_TO, false,
                      ConditionOptions()));
    }

    // CS: the driver's colour mode follows the colour effects.
    const int iFamily = m_poProductData != nullptr ? m_poProductData->GetControllerFamily(true)
                                                   : static_cast<int>(VAL_UNSPECIFIED);
    // The controller family arrives as a plain number and is turned into a value identifier to be
    // compared. Without product data it is the unspecified value, so the product code alone then
    // decides whether CS is written.
    const bool bPendrix = ValueId(static_cast<tagValueEnum>(iFamily)) ==
                          V(u"vdrv-printer-controller-family", u"vdrv-pendrix");
    if (!IsOneOf(sCode, oCodes.vsQualityA) && !bPendrix)
    {
        // Missing product data counts as a level that is too low and selects CS3-CS4, which do not
        // look at the synchronisation setting.
        const bool bVcpt =
            m_poProductData != nullptr && m_poProductData->IsAcceptableMinimumVCPTLevel(1.0);
        const Condition oSync =
            Is(u"vdrv-sync-app-and-driver-black-and-white", EQUAL_TO, u"sync-bw-on");
        // Not const, because the synchronisation may be joined to both triggers below before they
        // are used.
        Condition oMono = Is(u"color-effects-type", EQUAL_TO, u"monochrome-grayscale");
        Condition oColour = Is(u"color-effects-type", EQUAL_TO, u"color");
        m_vsConstraintSets.emplace_back(bVcpt ? u"CS1-CS2" : u"CS3-CS4");
        // With the synchronisation on, the driver's colour mode follows the
        // colour effects: both must hold, since the synchronisation alone
        // would ask for both modes at once.
        if (bVcpt)
        {
            // With the synchronisation on, monochrome effects give monochrome mode and colour
            // effects give colour mode. With it off, neither trigger holds and the driver's colour
            // mode is free.
            oMono = oMono | oSync;
            oColour = oColour | oSync;
        }
        Add(oConstraints, oMono, Is(u"vdrv-ms-color-mode", EQUAL_TO, u"monochrome-grayscale"));
        // Only the two named effects are mapped. For any other colour effect this group leaves the
        // driver's colour mode as it is.
        Add(oConstraints, oColour, Is(u"vdrv-ms-color-mode", EQUAL_TO, u"color"));
    }
}
