/*
 * Carries print settings from a Windows DEVMODE into the driver's data model and declares which of
 * them the driver supports. A strategy object, picked by the factory at the end, reads the
 * DEVMODE, and its list of selected features drives the capability, default and current-value
 * passes alike. Capabilities and defaults come first; two observer registrations, for the copies
 * range and then the input tray, supply what is known later. Interfaces passed by reference are
 * kept as raw pointers, so they must outlive the calls that use them. Paper size has its own path,
 * since a DEVMODE can give it by number, form name or dimensions.
 */
#include "complugins/msdevmode/msfeaturemanager.h"

#include "complugins/msdevmode/msdevmodeservices.h"
#include "complugins/msdevmode/msdevmodeusingiprintcorehelper.h"
#include "complugins/msdevmode/msdevmodeusingreverseengineering.h"
#include "complugins/vdevmode/vdevmode.h"
#include "constraintengine/condition.h"
#include "constraintengine/conditionoptions.h"
#include "constraintengine/constrainablefeature.h"
#include "constraintengine/constraintmkiidefinition.h"
#include "constraintengine/constraintmkiioptions.h"
#include "constraintengine/iconstraintsintegratormkii.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/featurepath.h"
#include "datamodel/attributes/settingsinstanceid.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/booleanfeatureref.h"
#include "datamodel/featureref/dimensionfeatureref.h"
#include "datamodel/featureref/integerfeatureref.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/featureref/rangecapability.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/settings/datamodelobserverinterfaces.h"
#include "datamodel/settings/featureservices.h"
#include "utilities/debuggingandexceptions/basicexecutioncontext.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/debuggingandexceptions/velkorexceptionclasses.h"
#include "utilities/utilitiesdll/dimension.h"

#include <algorithm>

using namespace DataModelIds;

namespace
{

using namespace MsFeatureKey;

constexpr int kFeatureCopies = FEAT_COPIES;
constexpr int kFeatureSides = FEAT_SIDES;
constexpr int kFeatureInputTray = FEAT_INPUT_TRAY;
constexpr int kFeatureMediaCol = FEAT_MEDIA_COL;
constexpr int kFeatureMediaSize = FEAT_MEDIA_SIZE;
constexpr int kFeatureXDimension = FEAT_X_DIMENSION;
constexpr int kFeatureYDimension = FEAT_Y_DIMENSION;
constexpr int kFeatureMediaSizeOption = FEAT_VDRV_MEDIA_SIZE_OPTION;
constexpr int kFeatureBooklet = FEAT_VDRV_BOOKLET;
constexpr int kFeatureFitToPage = FEAT_VDRV_FIT_FORCE_TO_PAGE;
constexpr int kFeatureColorSupported = FEAT_COLOR_SUPPORTED;
constexpr int kFeatureEffectiveCol = FEAT_VDRV_EFFECTIVE_COL;
constexpr int kFeatureApplicationCol = FEAT_VDRV_APPLICATION_COL;

// The 32-bit ids are either cast to tagValueEnum through Value() or compared with GetValueEnum(),
// so they have to keep the enum's own numbers.
constexpr std::int32_t kUnspecified = 5001;
constexpr std::int32_t kNegativeImageOff = 5200;
constexpr std::int32_t kColour = 5970;
constexpr std::int32_t kMonochrome = 5971;
constexpr std::int32_t kMixedSizes = 6732;
constexpr std::int32_t kNoScale = 7261;
constexpr int kMaxCopies = 9999;

using featurepath::Feature;

// Builds the path from the outermost feature inwards, so the order of the list matters:
// {kFeatureMediaCol, kFeatureInputTray} addresses the tray inside the media collection, not a tray
// at the top level.
FeatureIdWithContext Path(std::initializer_list<int> aiFeatures)
{
    FeatureIdWithContext oPath;
    for (int i : aiFeatures)
        oPath.PushSetting(Feature(i));
    return oPath;
}

// The cast does no range check, so the caller has to pass a number that is already a value id.
ValueId Value(std::int32_t i)
{
    return ValueId(static_cast<tagValueEnum>(i));
}

// The comparison is made in millimetres, so a page size from the services and one built from
// DEVMODE tenths can be compared without converting either first.
bool SameDimension(const Dimension& oA, const Dimension& oB)
{
    return Dimension::IsEquivalent(oA, oB, Dimension::UNITS_MILLIMETERS, 0, 0.499999);
}

// Paper lengths are signed 16-bit fields in a DEVMODE but reach this code widened to a DWORD, so
// the low 16 bits are read back as signed. 2970 gives 297 mm, while 0xFFFF gives -1 tenth instead
// of 6553.5 mm.
Dimension TenthsOfMillimetres(DWORD dw)
{
    return Dimension(static_cast<double>(static_cast<std::int16_t>(dw)),
                     Dimension::UNITS_TENTHS_OF_MILLIMETERS);
}

/// Sets an integer ms feature to the number the DEVMODE holds.
void SetIntegerFromDevmode(IntegerFeatureRef& oFeature, int iValue)
{
    // A number the feature's range does not hold (a copy count of 0 or
    // -32768, a scale of 32767) is no setting of the application's: the
    // feature takes its default, as a value mapped through a table does.
    if (const std::unique_ptr<const RangeCapability> poRange = oFeature.GetRangeCapabilities())
    {
        int iMinimum = 0;
        int iMaximum = 0;
        poRange->GetRangeValues(iMinimum, iMaximum);
        if (iValue < iMinimum || iValue > iMaximum)
        {
            int iDefault = 0;
            oFeature.GetDefaultValue(iDefault, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
            iValue = iDefault;
        }
    }
    // A feature that reports no range gets the number as it came. With a range of 10 to 400, both
    // ends are accepted: 400 is written as it is and 401 gives way to the default.
    oFeature.SetValue(iValue);
}

}  // namespace

// The base class is initialised before the members, so it takes the raw pointer while poStrategy
// still owns the object; the move afterwards changes the owner, not the address. On destruction
// the owning member goes first, so the base destructor must not use the strategy.
MsFeatureManager::MsFeatureManager(HANDLE, std::unique_ptr<MsDevmodeBase> poStrategy,
                                   VDevmode* poDevmode, MsDevmodeServices* poServices)
    : MsDevmodeValueMapper(poStrategy.get(), poDevmode, poServices),
      m_poOwnedStrategy(std::move(poStrategy))
{
}

MsFeatureManager::~MsFeatureManager() = default;

// First of two registrations. It watches the model's own copies feature among the capabilities,
// because the range for kCopies is derived from it in ApplyCopiesRange() once a change is
// reported.
void MsFeatureManager::RegisterForIntegrateSourceDataChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    m_poObservers = &oInterfaces;
    oInterfaces.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CAPABILITIES),
                                 Path({kFeatureCopies}), FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                 OBSERVER_PRIORITY_FEATURE_DEFAULT);
}

// Keeps the integrator because ApplyCopiesRange() needs it later, when the copies notification
// arrives. The supported features are declared before the booklet constraint is added, since that
// step asks whether kPsNegativeImage is supported.
void MsFeatureManager::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    m_poIntegrator = &oInterfaces;
    ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
    FeatureIdList oFeatures;
    for (const MsFeatureDescriptor& oRow : GetStrategy().GetSelectedFeatures())
        if (oRow.isDataModelFeature != 0)
            oFeatures.AddFeature(Feature(static_cast<int>(oRow.featureKey)));
    oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oFeatures, true);
    oCaps.AddListOfFeaturesRequiredCapability(FeatureIdWithContext(), oFeatures, true);
    for (const MsFeatureDescriptor& oRow : GetStrategy().GetSelectedFeatures())
    {
        // A feature without a value table is an integer and has no options to list. The ranges for
        // kCopies and kScale are added in ApplyCopiesRange().
        if (oRow.isDataModelFeature == 0 || oRow.valueTable == nullptr)
            continue;
        std::vector<ValueId> voValues;
        for (const MsValueMapping& oValue : MsDevmodeBase::RowsOf(oRow.valueTable))
            voValues.push_back(Value(oValue.valueId));
        oCaps.AddOptionsCapability(Path({static_cast<int>(oRow.featureKey)}), voValues, true);
    }
    SetMsDefaultsInDataModel(oInterfaces);
    AddNegativeImageBookletConstraint(oInterfaces);
}

// Writes a general default for each data model feature in the selection, then refines colour and
// paper size. The refinements must stay after the loop, which would otherwise overwrite the colour
// default with the first row of its table.
void MsFeatureManager::SetMsDefaultsInDataModel(SourceDataIntegratorInterfaces& oInterfaces)
{
    std::unique_ptr<ListOfFeaturesRef> poDefaults = oInterfaces.GetDefaultSettings();
    for (const MsFeatureDescriptor& oRow : GetStrategy().GetSelectedFeatures())
    {
        if (oRow.isDataModelFeature == 0)
            continue;
        const FeatureId oFeature = Feature(static_cast<int>(oRow.featureKey));
        const auto voRows = MsDevmodeBase::RowsOf(oRow.valueTable);
        // The first row of a value table doubles as the feature's default, so reordering a table
        // changes the default. A feature with no rows is taken as an integer: scale starts at 100
        // and the others at 1.
        if (!voRows.empty())
            poDefaults->GetOptionFeature(oFeature).SetValue(Value(voRows.front().valueId));
        else
            poDefaults->GetIntegerFeature(oFeature).SetValue(oRow.featureKey == kScale ? 100 : 1);
    }
    if (GetStrategy().FindSelectedFeature(kColorMode) != nullptr)
    {
        // The colour default follows the model's colour-supported flag instead of the table order.
        // Starting from false means monochrome is chosen if the call leaves the variable
        // unwritten.
        bool fColour = false;
        poDefaults->GetBooleanFeature(Feature(kFeatureColorSupported))
            .GetDefaultValue(fColour, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
        poDefaults->GetOptionFeature(Feature(kColorMode))
            .SetValue(Value(fColour ? kColour : kMonochrome));
    }
    SetPaperSizeInDataModel(*poDefaults, true);
}

// Pairs the condition that booklet is true with the condition that negative image equals
// kNegativeImageOff in a single constraint definition. Nothing is added when negative image is
// unsupported, so the definition does not refer to an absent feature.
void MsFeatureManager::AddNegativeImageBookletConstraint(
    SourceDataIntegratorInterfaces& oInterfaces)
{
    if (!oInterfaces.GetCapabilitiesIntegrator().IsFeatureSupported(Path({kPsNegativeImage}), true,
                                                                    true))
        return;
    const Condition oBooklet(ConstrainableFeature(Feature(kFeatureBooklet)), EQUAL_TO, true,
                             ConditionOptions());
    const Condition oNegative(ConstrainableFeature(Feature(kPsNegativeImage)), EQUAL_TO,
                              Value(kNegativeImageOff), ConditionOptions());
    oInterfaces.GetConstraintsIntegrator().AddConstraintDefinition(
        SharedPtr<ConstraintMkIIDefinition>(
            new ConstraintMkIIDefinition(oBooklet, oNegative, ConstraintMkIIOptions())));
}

// Second registration: the capabilities phase is over, so the copies observer is swapped for one
// on the input tray of the current settings. The unregister call repeats the arguments of the
// earlier registration, and the two must be changed together. m_fTrayPending records that the tray
// observer is in place.
void MsFeatureManager::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces)
{
    m_poObservers = &oInterfaces;
    oInterfaces.UnregisterObserver(
        *this, SettingsInstanceId(SETTINGS_CAPABILITIES), Path({kFeatureCopies}),
        FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_FEATURE_DEFAULT);
    oInterfaces.RegisterObserver(
        *this, SettingsInstanceId(SETTINGS_CURRENT), Path({kFeatureMediaCol, kFeatureInputTray}),
        FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_DELAYED);
    m_fTrayPending = true;
}

// Stores the pointer that GetCopiesRange() and the tray handling in ProcessNotification() depend
// on. Until this method, UpdateCurrentSettings() or the DEVMODE import has run, GetCopiesRange()
// returns false.
void MsFeatureManager::SaveFeatureServicesReferenceForUpgradeHandling(FeatureServices& oServices)
{
    m_poFeatures = &oServices;
}

void MsFeatureManager::UpdateCurrentSettings(FeatureServices& oServices)
{
    m_poFeatures = &oServices;
}

// May be called more than once: the pending flag lets the first call remove the observer and turns
// later ones into no-ops. ProcessNotification() also comes through here, so the tray observer may
// already be gone when the owner calls.
void MsFeatureManager::UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces)
{
    if (!m_fTrayPending)
        return;
    m_fTrayPending = false;
    oInterfaces.UnregisterObserver(
        *this, SettingsInstanceId(SETTINGS_CURRENT), Path({kFeatureMediaCol, kFeatureInputTray}),
        FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_DELAYED);
}

bool MsFeatureManager::ExportSettings(AttributeBytesNameSpacesId&, AttributeBytesRawList&)
{
    return false;
}

// Copies the range of the model's copies feature to kCopies, limited to 1 through kMaxCopies.
// Without an integrator there is nowhere to write, so it returns. When the model has no range for
// copies, the full 1 to 9999 is used.
void MsFeatureManager::ApplyCopiesRange()
{
    if (m_poIntegrator == nullptr)
        return;
    ICapabilitiesIntegrator& oCaps = m_poIntegrator->GetCapabilitiesIntegrator();
    int iMin = 0;
    int iMax = 0;
    if (!oCaps.GetIntegerRange(Path({kFeatureCopies}), iMin, iMax))
    {
        iMin = 1;
        iMax = kMaxCopies;
    }
    // A maximum below 1 is treated as unknown, not as a limit. A reported 0 to 0 therefore becomes
    // 1 to 9999, 1 to 20000 is cut to 1 to 9999, and 1 to 99 passes unchanged.
    iMin = std::max(iMin, 1);
    if (iMax < 1 || iMax > kMaxCopies)
        iMax = kMaxCopies;
    oCaps.AddIntegerRangeCapability(Path({kCopies}), iMin, iMax);
    // The scale range is fixed and does not depend on copies, but it is added in the same pass and
    // so also waits for the copies notification.
    oCaps.AddIntegerRangeCapability(Path({kScale}), 10, 400);
}

// Scans the whole bundle before acting, so several matching changes in it still cause one range
// update and one tray update. Notifications that are not bundles, and entries that are not feature
// changes, are ignored.
void MsFeatureManager::ProcessNotification(const INotification& oNotification, std::uint32_t)
{
    const auto* poBundle = dynamic_cast<const NotificationBundle*>(&oNotification);
    if (poBundle == nullptr)
        return;
    bool fCopies = false;
    bool fTray = false;
    for (NotificationBundleIterator it = poBundle->GetIterator(); it.MoreNotifications();)
    {
        const auto* poChange = dynamic_cast<const FeatureChangeNotification*>(&it.GetNext());
        if (poChange == nullptr)
            continue;
        const SettingsInstanceId& oInstance = poChange->GetSettingsInstanceId();
        if (oInstance == SettingsInstanceId(SETTINGS_CAPABILITIES) &&
            poChange->GetSettingIdWithContext().GetSetting().GetFeatureEnum() ==
                static_cast<tagFeatureEnum>(kFeatureCopies))
            fCopies = true;
        else if (oInstance == SettingsInstanceId(SETTINGS_CURRENT))
            fTray = true;
    }
    if (fCopies)
        ApplyCopiesRange();
    // The observer is removed before the tray is written, because SetInputTrayInDataModel()
    // changes the very feature being observed. The flag is cleared even when m_poFeatures is null,
    // so the services pointer has to be stored before this notification or the one chance is
    // spent.
    if (fTray && m_fTrayPending)
    {
        // Acts once: the tray follows the DEVMODE only as the model starts.
        if (m_poObservers != nullptr)
            UnregisterForCurrentSettingsChanges(*m_poObservers);
        m_fTrayPending = false;
        if (m_poFeatures != nullptr)
            SetInputTrayInDataModel(*m_poFeatures);
    }
}

// The bin number is translated by the services, not by a value table of the strategy. It is
// narrowed to a signed short, the type of the DEVMODE's own bin field. Without services, or when
// the model has no tray feature, the tray stays as it is.
void MsFeatureManager::SetInputTrayInDataModel(FeatureServices& oFeatures)
{
    const FeatureIdWithContext oTray = Path({kFeatureMediaCol, kFeatureInputTray});
    if (GetApplicationFeatureServices() == nullptr || !oFeatures.IsFeatureSupported(oTray, true))
        return;
    const auto sBin = static_cast<short>(GetStrategy().GetMsFeatureValue(kInputTray, false));
    oFeatures.GetOptionFeature(oTray)->SetValue(
        Value(GetApplicationFeatureServices()->GetTrayValueId(sBin)));
}

// A false return means no feature services are known yet, and both outputs are left untouched.
// Otherwise the result is true, with 1 to 9999 as the answer unless kCopies is supported and
// reports a range of its own.
bool MsFeatureManager::GetCopiesRange(int& iLeast, int& iMost) const
{
    if (m_poFeatures == nullptr)
        return false;
    iLeast = 1;
    iMost = kMaxCopies;
    const FeatureIdWithContext oPath = Path({kCopies});
    if (!m_poFeatures->IsFeatureSupported(oPath, true))
        return true;
    if (const std::unique_ptr<const RangeCapability> poRange =
            m_poFeatures->GetIntegerFeature(oPath)->GetRangeCapabilities())
        poRange->GetRangeValues(iLeast, iMost);
    return true;
}

// Writes the DEVMODE's values into the current settings as one mass set. With iKind equal to 1,
// just orientation, scale, resolution and paper size are taken over; tray and sides are left
// alone.
void MsFeatureManager::SetCurrentMsPublicAndPrivateDmSettingsInDataModel(FeatureServices& oFeatures,
                                                                         int iKind)
{
    const ExecutionContextLifetime oContext(std::make_unique<BasicExecutionContext>(
        31557, CVString(u"velkorui"),
        CVString(u"MsFeatureManager::SetCurrentMsPublicAndPrivateDmSettingsInDataModel"), __LINE__,
        false, CVString()));
    m_poFeatures = &oFeatures;
    oFeatures.BeginMassSet();
    // The destructor closes the mass set on each way out, including an exception from one of the
    // setters. The guard is created after BeginMassSet() has returned, so a failed begin is not
    // followed by an end.
    struct EndMassSet
    {
        FeatureServices& r;
        ~EndMassSet() { r.EndMassSet(); }
    } oEnd{oFeatures};
    for (const MsFeatureDescriptor& oRow : GetStrategy().GetSelectedFeatures())
    {
        if (oRow.isDataModelFeature == 0)
            continue;
        if (iKind == 1 && oRow.featureKey != kOrientation && oRow.featureKey != kScale &&
            oRow.featureKey != kResolution)
            continue;
        const FeatureIdWithContext oPath = Path({static_cast<int>(oRow.featureKey)});
        if (!oFeatures.IsFeatureSupported(oPath, true))
            continue;
        // The value table decides the kind of feature: with one, the DEVMODE number is mapped to a
        // value id; without one, it is written as an integer after the range check in
        // SetIntegerFromDevmode().
        if (oRow.valueTable != nullptr)
            oFeatures.GetOptionFeature(oPath)->SetValue(
                Value(static_cast<std::int32_t>(GetMsOptionFeatureValue(oRow.featureKey))));
        else
            SetIntegerFromDevmode(*oFeatures.GetIntegerFeature(oPath),
                                  static_cast<int>(GetMsIntegerFeatureValue(oRow.featureKey)));
    }
    std::unique_ptr<ListOfFeaturesRef> poCurrent = oFeatures.GetFeatures();
    SetPaperSizeInDataModel(*poCurrent, false);
    if (iKind != 1)
    {
        SetInputTrayInDataModel(oFeatures);
        // The value is read under the key kSides but written to kFeatureSides, and just where the
        // model already has sides specified. A dmDuplex of -1 also leaves the model's value in
        // place.
        const FeatureIdWithContext oSides = Path({kFeatureSides});
        const DEVMODEW* po = GetStrategy().GetPublicDevmode();
        // Only a driver whose DEVMODE carries the duplex field has a sides
        // value to read; for the others the data model keeps its own.
        if (GetStrategy().FindSelectedFeature(kSides) != nullptr &&
            oFeatures.IsFeatureSupported(oSides, true) &&
            oFeatures.GetFeature(oSides)->IsSpecified() && po != nullptr && po->dmDuplex != -1)
            oFeatures.GetOptionFeature(oSides)->SetValue(
                Value(static_cast<std::int32_t>(GetMsOptionFeatureValue(kSides))));
    }
}

// Works in three steps: fetch candidate pages by the most telling DEVMODE field, choose one, then
// write its size to the application and, in some cases, the effective media collection. fDefaults
// selects whether the model's own values are read as defaults or as current values. Without
// services or a public DEVMODE nothing is changed.
void MsFeatureManager::SetPaperSizeInDataModel(ListOfFeaturesRef& oSettings, bool fDefaults)
{
    MsDevmodeServices* poServices = GetApplicationFeatureServices();
    const DEVMODEW* po = GetStrategy().GetPublicDevmode();
    if (poServices == nullptr || po == nullptr)
        return;
    const DWORD dwPaper = GetStrategy().GetMsFeatureValue(kPaperSize, false);
    const Dimension oWidth =
        TenthsOfMillimetres(GetStrategy().GetMsFeatureValue(kPaperWidth, false));
    const Dimension oLength =
        TenthsOfMillimetres(GetStrategy().GetMsFeatureValue(kPaperLength, false));
    // dmFormName is a fixed-size array that a name can fill without a terminator. The search stops
    // at the array's end, so the view never runs past it.
    const std::u16string_view sForm(
        po->dmFormName, static_cast<std::size_t>(
                            std::find(std::begin(po->dmFormName), std::end(po->dmFormName), u'\0') -
                            std::begin(po->dmFormName)));
    const CVString sFormName(sForm);
    const auto sPaper = static_cast<short>(dwPaper);
    const bool fSize = (po->dmFields & DM_PAPERSIZE) != 0;
    const bool fForm = (po->dmFields & DM_FORMNAME) != 0;
    // One dimension alone does not describe a page, so both field bits are required.
    const bool fDimensions =
        (po->dmFields & DM_PAPERWIDTH) != 0 && (po->dmFields & DM_PAPERLENGTH) != 0;
    std::vector<DevmodePageSize> voCandidates;
    // A paper number of the table first, then the form name, the
    // dimensions, any other paper number, and the form name when the DEVMODE
    // names none of them.
    const bool fByPaper = fSize && ((sPaper >= 1 && sPaper <= 118) || (!fForm && !fDimensions));
    // Exactly one of the three flags is true. Paper number 9 wins even if a form name is set;
    // number 300 with the form bit goes by form name, with just the two dimension bits by
    // dimensions, and with neither by its number. With no field bits set, the form name is used.
    const bool fByDimensions = !fByPaper && !fForm && fDimensions;
    const bool fByForm = !fByPaper && !fByDimensions;
    if (fByPaper)
        voCandidates = poServices->GetPageSizesByPaperNumber(sPaper);
    else if (fByDimensions)
        voCandidates =
            poServices->GetPageSizesByDimensions(po->dmPaperWidth, po->dmPaperLength, true, true);
    else
        voCandidates = poServices->GetPageSizesByFormName(sFormName);
    // With no candidate, the model keeps the paper size it has. Later code relies on this return
    // when it takes voCandidates.front().
    if (voCandidates.empty())
        return;

    // Scores one point each for paper number, for width and length together, and for form name
    // when the lookup went by form. For paper 9 at 2100 by 2970 tenths, a candidate numbered 9
    // measuring 210 by 297 mm gets 2 and beats one that matches by number alone. The strict
    // comparison keeps the earliest of equals and leaves poChosen null if nobody scores. poChosen
    // points into voCandidates, so the vector must not change from here on.
    const DevmodePageSize* poChosen = nullptr;
    int iBest = 0;
    for (const DevmodePageSize& oCandidate : voCandidates)
    {
        int iPoints = 0;
        if (oCandidate.wMsPaperNumber == static_cast<WORD>(sPaper))
            ++iPoints;
        if (SameDimension(oCandidate.oWidth, oWidth) && SameDimension(oCandidate.oLength, oLength))
            ++iPoints;
        if (fByForm && oCandidate.sMsFormName.GetView() == sForm)
            ++iPoints;
        if (iPoints > iBest)
        {
            iBest = iPoints;
            poChosen = &oCandidate;
        }
    }
    const FeatureIdWithContext oApplicationSize =
        Path({kFeatureApplicationCol, kFeatureMediaCol, kFeatureMediaSize});
    const FeatureIdWithContext oApplicationOption =
        Path({kFeatureApplicationCol, kFeatureMediaCol, kFeatureMediaSizeOption});
    auto fnOwnOption = [&](const FeatureIdWithContext& oPath)
    {
        OptionFeatureRef oRef = oSettings.GetOptionFeature(oPath);
        return (fDefaults ? oRef.GetDefaultValue() : oRef.GetValue()).GetValueEnum();
    };
    auto fnOwnDimension = [&](int iFeature)
    {
        FeatureIdWithContext oPath = oApplicationSize;
        oPath.PushSetting(Feature(iFeature));
        Dimension o;
        DimensionFeatureRef oRef = oSettings.GetDimensionFeature(oPath);
        if (fDefaults)
            oRef.GetDefaultValue(o, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
        else
            oRef.GetValue(o, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
        return o;
    };
    // Declared outside the block below because poChosen may point to it until the end of the
    // method.
    DevmodePageSize oOwnPage;
    if (poChosen == nullptr)
    {
        // No candidate has a point: the model's own size when the DEVMODE
        // still has it, else the services' best match among the candidates
        // (no media type), the default paper when several are left.
        if (SameDimension(fnOwnDimension(kFeatureXDimension), oWidth) &&
            SameDimension(fnOwnDimension(kFeatureYDimension), oLength) &&
            poServices->GetPageSizeOfValue(fnOwnOption(oApplicationOption), oOwnPage))
            poChosen = &oOwnPage;
        else
        {
            oOwnPage =
                poServices->GetBestMatchPageSize(oWidth, oLength, kUnspecified, true, voCandidates);
            // A value id of 0 from the best match means no page was found, so the first candidate
            // is used. From here on poChosen is not null, which fnSetDimensions relies on.
            poChosen = oOwnPage.iValueId != 0 ? &oOwnPage : &voCandidates.front();
        }
    }

    auto fnSetDimensions = [&](const FeatureIdWithContext& oSize)
    {
        FeatureIdWithContext oX = oSize;
        oX.PushSetting(Feature(kFeatureXDimension));
        FeatureIdWithContext oY = oSize;
        oY.PushSetting(Feature(kFeatureYDimension));
        oSettings.GetDimensionFeature(oX).SetValue(poChosen->oWidth);
        oSettings.GetDimensionFeature(oY).SetValue(poChosen->oLength);
    };
    // The dimensions are written first, and the option is read before it can be replaced. For
    // mixed sizes the option stays and the size collection is then marked unspecified, since one
    // width and length cannot describe the job. A page with value id 0 updates the dimensions but
    // not the option.
    fnSetDimensions(oApplicationSize);
    const bool fMixed = fnOwnOption(oApplicationOption) == kMixedSizes;
    if (fMixed)
        oSettings.GetListOfFeatures(oApplicationSize).SetIsSpecified(false);
    else if (poChosen->iValueId != 0)
        oSettings.GetOptionFeature(oApplicationOption).SetValue(Value(poChosen->iValueId));

    const FeatureIdWithContext oEffectiveOption =
        Path({kFeatureEffectiveCol, kFeatureMediaCol, kFeatureMediaSizeOption});
    // The effective page follows the chosen size just when the job is not scaled to fit and no
    // media size was picked for it.
    if (fnOwnOption(Path({kFeatureFitToPage})) == kNoScale &&
        fnOwnOption(Path({kFeatureMediaCol, kFeatureMediaSizeOption})) == kUnspecified)
    {
        // Writes back the option's own default or current value, not the id of the chosen page;
        // the dimensions below are what follow that page.
        oSettings.GetOptionFeature(oEffectiveOption).SetValue(Value(fnOwnOption(oEffectiveOption)));
        const FeatureIdWithContext oEffectiveSize =
            Path({kFeatureEffectiveCol, kFeatureMediaCol, kFeatureMediaSize});
        fnSetDimensions(oEffectiveSize);
        oSettings.GetListOfFeatures(oEffectiveSize).SetIsSpecified(!fMixed);
    }
}

// Selects the strategy: with a print core helper the DEVMODE is accessed through it, otherwise
// through the class that needs no helper. The null check has to come before the public DEVMODE is
// fetched. The returned manager owns the strategy, while poDevmode and poServices are handed on as
// raw pointers.
std::unique_ptr<MsFeatureManager> CreateMsFeatureManager(HANDLE hPrinter, VDevmode* poDevmode,
                                                         IPrintCoreHelper* poHelper,
                                                         MsDevmodeServices* poServices)
{
    if (poDevmode == nullptr)
        QD_THROW(ExceptionInvalidArgumentNullPointer);
    DEVMODEW* poPublic = poDevmode->GetPublicDevmode();
    const DWORD cb = poDevmode->GetPublicDevmodeSize();
    std::unique_ptr<MsDevmodeBase> poStrategy;
    if (poHelper != nullptr)
        poStrategy = std::make_unique<MsDevmodeUsingIPrintCoreHelper>(hPrinter, poHelper, poPublic,
                                                                      poPublic, cb);
    else
        poStrategy = std::make_unique<MsDevmodeUsingReverseEngineering>(hPrinter, poPublic, cb);
    return std::make_unique<MsFeatureManager>(hPrinter, std::move(poStrategy), poDevmode,
                                              poServices);
}
