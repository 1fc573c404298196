// ConstraintEngineMkIIHost: the engine's questions answered from the data
// model, its changes carried out, and the cycle driven by the observer
// priorities of the settings' change notifications.
#include "datamodel/datamodeldll/constraintenginemkiihost.h"

#include "constraintengine/constraintenginemkii.h"
#include "datamodel/attributes/attributevalue.h"
#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/listofvalues.h"
#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/attributes/listofvaluessettingsreference.h"
#include "datamodel/attributes/optionvalue.h"
#include "datamodel/attributes/rangeofinteger.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/featureref/featureref.h"
#include "datamodel/notifications/eventnotification.h"
#include "datamodel/notifications/eventwithfeaturenotification.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/observermanager/featurechangeobservermanager.h"
#include "datamodel/settings/datamodelfeatureservices.h"
#include "datamodel/settings/settings.h"
#include "datamodel/settings/settingscontext.h"
#include "platform/core/eventcounters.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"
#include "utilities/utilitiesdll/dimension.h"

#include <algorithm>
#include <limits>
#include <set>

using namespace DataModelIds;

namespace
{

// The host sends itself a state change of this feature to move a cycle along. What such a message
// does depends on the priority at which the host is registered for it.
constexpr tagFeatureEnum kNotifierFeature =
    FEAT_VDRV_PRIV_MKII_NOTIFIER;  // "vdrv-priv-mkii-notifier"

const FeatureIdWithContext& NotifierPath()
{
    // Built on the first call in each thread and kept until that thread ends, so the reference may
    // be held across calls, and no two threads share one object.
    static thread_local const FeatureIdWithContext oPath{FeatureId(kNotifierFeature)};
    return oPath;
}

const FeatureIdWithContext& AnyFeaturePath()
{
    // Registering with this path makes the host hear value changes of whichever feature changes,
    // which is how the first change of a cycle is noticed.
    static thread_local const FeatureIdWithContext oPath{FeatureId(FEAT_ANY)};
    return oPath;
}

}  // namespace

// The capabilities manager is taken here once for the validation questions, while other questions
// go through Capabilities(). No observer is registered yet; that waits for SetConstraintEngine.
ConstraintEngineMkIIHost::ConstraintEngineMkIIHost(DataModelFeatureServices& oServices,
                                                   FeatureChangeObserverManager& oFeatureChanges)
    : m_oServices(oServices),
      m_oCapabilitiesAtConstruction(oServices.GetCapabilitiesManagerRef()),
      m_oFeatureChanges(oFeatureChanges)
{
}

ConstraintEngineMkIIHost::~ConstraintEngineMkIIHost() = default;

CapabilitiesManager& ConstraintEngineMkIIHost::Capabilities()
{
    // Asked of the services on each call and not kept, so the answer follows the manager the
    // services have at that moment. The ForValidation methods and FindSpecialPageContext use the
    // one from construction instead.
    return m_oServices.GetCapabilitiesManagerRef();
}

// Questions.

bool ConstraintEngineMkIIHost::AreConstraintsInvolvingFeatureAllowed(const FeatureIdWithContext& o)
{
    return m_oServices.AreConstraintsInvolvingFeatureAllowed(o);
}

bool ConstraintEngineMkIIHost::IsNotStatusFeature(const FeatureId& oFeature)
{
    // Only E_IS_STATUS gives false; any other flag value counts as not being a status feature.
    return oFeature.GetStatusFlagEnum() != E_IS_STATUS;
}

bool ConstraintEngineMkIIHost::IsFeatureSupported(const FeatureIdWithContext& o)
{
    return Capabilities().IsFeatureSupported(o, true, true);
}

bool ConstraintEngineMkIIHost::IsFeatureRequired(const FeatureIdWithContext& o)
{
    return Capabilities().IsFeatureRequired(o, true);
}

bool ConstraintEngineMkIIHost::SupportsUserDefinedValues(const FeatureIdWithContext& o)
{
    return Capabilities().SupportsUserDefinedValues(o, true);
}

bool ConstraintEngineMkIIHost::IsFeatureValueFixed(const FeatureIdWithContext& o)
{
    return Capabilities().IsFeatureValueFixed(o, false);
}

bool ConstraintEngineMkIIHost::IsFeatureStateOnly(const FeatureIdWithContext& o)
{
    return m_oServices.IsFeatureStateOnly(o);
}

bool ConstraintEngineMkIIHost::IsImmutable(const FeatureIdWithContext& o)
{
    // The cast to FeaturePolicies makes the lookup of IsImmutable start in that base class.
    return static_cast<const FeaturePolicies&>(Capabilities()).IsImmutable(o);
}

bool ConstraintEngineMkIIHost::IsSettingSpecified(const FeatureIdWithContext& o)
{
    return m_oServices.GetCurrentSettingsRef().IsSettingSpecified(o);
}

std::uint32_t ConstraintEngineMkIIHost::GetNumberOfListItems(const FeatureIdWithContext& o)
{
    return m_oServices.GetCurrentSettingsRef().GetNumberOfListItems(o);
}

void ConstraintEngineMkIIHost::GetCurrentValue(SharedPtr<AttributeValue>& poValue,
                                               const FeatureIdWithContext& oPath)
{
    // The result has three forms: null for an absent setting, a copy marked unspecified for an
    // unspecified one, and a plain copy for a specified one. The start value SETTING_ABSENT is
    // what the last line tests for.
    SettingStateEnum eState = SETTING_ABSENT;
    std::unique_ptr<AttributeValue> po =
        m_oServices.GetCurrentSettingsRef().CloneAttributeValue(oPath, eState);
    if (po && eState == SETTING_UNSPECIFIED)
        po->SetIsSpecified(false);
    // Ownership passes to the shared pointer. For an absent setting nothing is released, and a
    // copy that came back all the same is destroyed with the unique pointer.
    poValue = SharedPtr<AttributeValue>(eState == SETTING_ABSENT ? nullptr : po.release());
}

void ConstraintEngineMkIIHost::GetDefaultValue(SharedPtr<AttributeValue>& poValue,
                                               const FeatureIdWithContext& oPath)
{
    // If the services have no feature object for the path, the default is null and not an error.
    std::unique_ptr<FeatureRef> poRef = m_oServices.GetFeature(oPath);
    poValue =
        SharedPtr<AttributeValue>(poRef ? poRef->GetDefaultAttributeValue().release() : nullptr);
}

void ConstraintEngineMkIIHost::GetSupplementalDefaultValue(SharedPtr<AttributeValue>& poValue,
                                                           const FeatureIdWithContext& oPath)
{
    // Supplies the value that stands behind an unspecified default. A default that is already
    // specified needs no supplement and gives null, as does a missing one.
    SharedPtr<AttributeValue> poDefault;
    GetDefaultValue(poDefault, oPath);
    // Emptied before the checks, so each early return leaves the caller with null and not with an
    // earlier value.
    poValue = SharedPtr<AttributeValue>();
    if (!poDefault.Get() || poDefault->IsSpecified())
        return;
    // An option default whose value is itself VAL_UNSPECIFIED has nothing behind the flag. Marking
    // it specified would present "unspecified" as a real choice.
    if (poDefault->GetAttributeValueType() == AVTE_OPTION &&
        static_cast<const OptionValue&>(*poDefault)
                .GetValueIdValueIncludeUnspecified()
                .GetValueEnum() == VAL_UNSPECIFIED)
        return;
    // The flag is set on a copy, so the default object that was fetched keeps its unspecified
    // state.
    std::unique_ptr<AttributeValue> poCopy = poDefault->Clone();
    poCopy->SetIsSpecified(true);
    poValue = SharedPtr<AttributeValue>(poCopy.release());
}

void ConstraintEngineMkIIHost::GetAllContextsForFeature(FeatureId oFeature,
                                                        std::vector<FeatureIdWithContext>& vo)
{
    m_oServices.GetAllContextsForFeature(oFeature, vo);
}

void ConstraintEngineMkIIHost::GetSupportedValues(ListOfValuesSettingsReference& oValues,
                                                  const FeatureIdWithContext& oPath)
{
    Capabilities().GetSupportedValues(oValues, oPath, nullptr);
}

void ConstraintEngineMkIIHost::GetIntegerRanges(const FeatureIdWithContext& oPath,
                                                std::vector<RangeOfInteger>& voRanges)
{
    // The first range kind among the feature's capability types decides.
    for (const CapabilityTypeEnum e :
         CapabilityId::GetCapabilityTypes(oPath.GetSetting().GetFeatureEnum()))
    {
        if (e == CAPTYPE_INT_RANGE)
        {
            // A pair of zeros means that no range was given. The ends may come in either order: 10
            // and 1 become the range 1 to 10, while 0 and 0 add nothing and lead to the full range
            // below.
            int iA = 0, iB = 0;
            Capabilities().GetIntegerRange(oPath, iA, iB);
            if (iA != 0 || iB != 0)
                voRanges.emplace_back(std::min(iA, iB), std::max(iA, iB));
            // Leaves the loop even when no range was added, so a list of ranges later among the
            // types is not consulted.
            break;
        }
        if (e == CAPTYPE_LIST_OF_RANGES)
        {
            Capabilities().GetListOfRanges(oPath, voRanges);
            break;
        }
    }
    // A feature without ranges accepts every 32-bit integer. Ranges are appended to the caller's
    // vector, so it has to come in empty: older entries would remain and keep this fallback from
    // applying.
    if (voRanges.empty())
        voRanges.emplace_back(std::numeric_limits<std::int32_t>::min(),
                              std::numeric_limits<std::int32_t>::max());
}

void ConstraintEngineMkIIHost::GetDimensionRange(const FeatureIdWithContext& oPath,
                                                 Dimension& oLower, Dimension& oUpper)
{
    // When both ends are equivalent to zero millimetres, the range counts as not given and becomes
    // -1000 to 1000 mm. If only one end is zero, as in 0 to 210 mm, the range stays as it is.
    Capabilities().GetDimensionRange(oPath, oLower, oUpper);
    const Dimension oZero(0.0, Dimension::UNITS_MILLIMETERS);
    if (Dimension::IsEquivalent(oLower, oZero, Dimension::UNITS_MILLIMETERS, 0, 0.499999) &&
        Dimension::IsEquivalent(oUpper, oZero, Dimension::UNITS_MILLIMETERS, 0, 0.499999))
    {
        oLower = Dimension(-1000.0, Dimension::UNITS_MILLIMETERS);
        oUpper = Dimension(1000.0, Dimension::UNITS_MILLIMETERS);
    }
}

std::unique_ptr<DeferSettingsNotifications>
ConstraintEngineMkIIHost::GetDeferSettingsNotifications()
{
    return m_oServices.GetDeferSettingsNotificationsAutoPtr(SETTINGS_CURRENT);
}

// Changes.

void ConstraintEngineMkIIHost::SetCurrentValue(const FeatureIdWithContext& oPath,
                                               const AttributeValue& oValue, std::uint32_t)
{
    // Chooses one of several ways to write, by the kind of value and whether it is specified, and
    // then notifies once. The order of the tests matters, because the unspecified option is looked
    // for before the specified flag.
    Settings& oSettings = m_oServices.GetCurrentSettingsRef();
    const bool fUnspecifiedOption = oValue.GetAttributeValueType() == AVTE_OPTION &&
                                    static_cast<const OptionValue&>(oValue)
                                            .GetValueIdValueIncludeUnspecified()
                                            .GetValueEnum() == VAL_UNSPECIFIED;
    // VAL_UNSPECIFIED can be sent to a feature of another syntax, for example an integer, where an
    // option value would not fit. There it only clears the specified flag. For an option feature
    // the later branches decide.
    if (fUnspecifiedOption && oPath.GetSetting().GetSyntax() != AVTE_OPTION)
        oSettings.SetIsSpecified(oPath, false);
    else if (!oValue.IsSpecified())
    {
        // A list is made unspecified by deleting its items; other kinds only lose the specified
        // flag. A specified but empty list ends in the same deletion in the next branch.
        if (oValue.GetAttributeValueType() == AVTE_LISTOFVALUES)
            oSettings.DeleteAllListItems(oPath);
        else
            oSettings.SetIsSpecified(oPath, false);
    }
    else if (oValue.GetAttributeValueType() == AVTE_LISTOFVALUES &&
             static_cast<const ListOfValues&>(oValue).IsEmpty())
        oSettings.DeleteAllListItems(oPath);
    else
        oSettings.SetValue(oPath, oValue.Clone());
    // Comes after the write in every branch, so observers that are called find the new value in
    // the settings.
    m_oServices.NotifyObservers();
}

void ConstraintEngineMkIIHost::SetSpecified(const FeatureIdWithContext& oPath, bool fSpecified,
                                            std::uint32_t, bool fNotify)
{
    // With fNotify false the caller can make further changes before observers are told, as
    // RemoveFeatureCapability does.
    m_oServices.GetCurrentSettingsRef().SetIsSpecified(oPath, fSpecified);
    if (fNotify)
        m_oServices.NotifyObservers();
}

void ConstraintEngineMkIIHost::SetListOfOptionValues(const FeatureIdWithContext& oPath,
                                                     const std::vector<ValueId>& voValues,
                                                     bool fReplace)
{
    Settings& oSettings = m_oServices.GetCurrentSettingsRef();
    // A replacement by exactly one VAL_UNSPECIFIED is a request to clear the setting, not a value
    // to store. When adding, or with two or more values, the list is passed on as given.
    if (fReplace && voValues.size() == 1 && voValues[0].GetValueEnum() == VAL_UNSPECIFIED)
    {
        oSettings.SetIsSpecified(oPath, false);
        m_oServices.NotifyObservers();
        return;
    }
    if (fReplace)
        oSettings.SetListOfOptionValues(oPath, voValues);
    else
        oSettings.AddToListOfOptionValues(oPath, voValues);
    // Set after the values are written and whatever their number, so a setting that was
    // unspecified before counts as specified afterwards.
    oSettings.SetIsSpecified(oPath, true);
    m_oServices.NotifyObservers();
}

void ConstraintEngineMkIIHost::NotifyFeatureChange(const SharedSettingIdWithContextPtr& poPath,
                                                   const FeatureChangeId& oChange)
{
    // Value changes are sent for the current settings and every other change for the capabilities.
    // HandleBundle relies on this split: capability messages reset the caches of a state, current
    // ones go to ProcessChangedFeatures.
    FeatureChangeObserverManager::SendFeatureChangeNotification(
        m_oFeatureChanges,
        oChange.GetFeatureChangeEnum() == FEAT_CHANGE_VALUE_CHANGED ? SETTINGS_CURRENT
                                                                    : SETTINGS_CAPABILITIES,
        poPath, oChange);
}

void ConstraintEngineMkIIHost::RemoveListOfRangesCapability(const FeatureIdWithContext& oPath,
                                                            const std::vector<RangeOfInteger>& vo)
{
    Capabilities().RemoveListOfRangesCapability(oPath, vo);
}

void ConstraintEngineMkIIHost::RemoveOptionsCapability(const FeatureIdWithContext& oPath,
                                                       const std::vector<ValueId>& vo)
{
    Capabilities().RemoveOptionsCapability(oPath, vo);
}

void ConstraintEngineMkIIHost::RemoveFeatureCapability(const FeatureIdWithContext& oPath)
{
    // The setting is made unspecified while the feature still has its capability, and without
    // notifying, so that observers are not called between the two steps.
    SetSpecified(oPath, false, 0, false);
    Capabilities().RemoveFeatureCapability(oPath);
}

void ConstraintEngineMkIIHost::AddRequiredFeatureToParent(const FeatureIdWithContext& oPath)
{
    // A feature with no parent, or with an empty one, has nowhere to be required. The method then
    // returns without a change and without notifying.
    const std::unique_ptr<SettingIdWithContext> poParent = oPath.GetSettingParent();
    if (!poParent || poParent->GetNumberOfElements() == 0)
        return;
    Capabilities().AddRequiredFeature(*poParent, FeatureId(oPath.GetSetting().GetFeatureEnum()),
                                      true);
    m_oServices.NotifyObservers();
}

void ConstraintEngineMkIIHost::AddDimensionRangeCapability(const FeatureIdWithContext& oPath,
                                                           const Dimension& oLower,
                                                           const Dimension& oUpper)
{
    Capabilities().AddDimensionRangeCapability(oPath, oLower, oUpper);
}

void ConstraintEngineMkIIHost::AddIntegerRangeCapability(const FeatureIdWithContext& oPath,
                                                         int iLower, int iUpper)
{
    Capabilities().AddIntegerRangeCapability(oPath, iLower, iUpper);
}

void ConstraintEngineMkIIHost::AppendOrderPath(std::vector<FeatureIdWithContext>& voOrder,
                                               std::initializer_list<const char16_t*> apszKeywords)
{
    // A row naming a feature the dictionary does not hold is left out whole.
    for (const char16_t* psz : apszKeywords)
        if (!FeatureId::DoesFeatureIdExist(CVString(psz)))
            return;
    // A row of one keyword must also pass the check by enum value, after the keyword has been
    // turned into a FeatureId. Rows of several keywords are checked by keyword only.
    if (apszKeywords.size() == 1 &&
        !FeatureId::DoesFeatureIdExist(FeatureId(CVString(*apszKeywords.begin())).GetFeatureEnum()))
        return;
    FeatureIdWithContext oPath;
    // The keywords are pushed in row order, outermost first, so a row of two keywords gives a path
    // of two levels with the second as the leaf.
    for (const char16_t* psz : apszKeywords)
        oPath.PushFeature(FeatureId(CVString(psz)));
    voOrder.push_back(oPath);
}

void ConstraintEngineMkIIHost::BuildFeatureOrder(std::vector<FeatureIdWithContext>& voOrder)
{
// Each row of the included file becomes one AppendOrderPath call, so the order of the rows is the
// order of the features. The macro is undefined right after, which keeps it out of the rest of the
// code.
#define QD_FEATURE_ORDER_ROW(...) AppendOrderPath(voOrder, {__VA_ARGS__});
#include "datamodel/datamodeldll/featureorder.def"
#undef QD_FEATURE_ORDER_ROW
}

void ConstraintEngineMkIIHost::FillFeatureOrder(ConstraintEngineMkII& oEngine)
{
    // The order is built afresh on each call and handed over as a whole. The test fixture does
    // this before it initializes the engine.
    std::vector<FeatureIdWithContext> voOrder;
    BuildFeatureOrder(voOrder);
    oEngine.SetFeatureOrder(voOrder);
}

void ConstraintEngineMkIIHost::FindSpecialPageContext(FeatureIdWithContext& oResult,
                                                      const FeatureIdWithContext& oKey,
                                                      const FeatureIdWithContext& oPath,
                                                      bool& fSkipped, bool fAcceptUnsupported)
{
    // Finds the path that oPath stands for when seen from oKey, by trying the context roots around
    // the key from the nearest outward. Both outputs are reset first: an empty oResult at the end
    // means that none fitted, and fSkipped tells whether a nearer root was passed over.
    fSkipped = false;
    oResult = FeatureIdWithContext();
    const std::vector<FeatureIdWithContext> voLevels = AllLevels(oPath);
    if (!voLevels.empty() && voLevels.front().GetSetting().GetFeatureEnum() == FEAT_JOB)
    {
        // A path that starts at the job names its context itself and is taken unchanged. fSkipped
        // is then true only if the key lies in a special page and the path does not, that is for
        // kinds 0 and 1.
        oResult = oPath;
        int iKindP = 0, iKindK = 0;
        GetSpecialPageKind(oPath, iKindP);
        GetSpecialPageKind(oKey, iKindK);
        fSkipped = iKindP < iKindK;
        return;
    }
    // The walk starts at the parent, so the key itself is never tried as a root. It ends at an
    // empty parent, which is not tried either.
    std::unique_ptr<SettingIdWithContext> poWalk = oKey.GetSettingParent();
    while (poWalk && poWalk->GetNumberOfElements() > 0)
    {
        const FeatureIdWithContext oAncestor(*poWalk);
        if (poWalk->GetSettingIdWithContextKind() == AttributeId::ATTRIBUTE_ID_FEATURE &&
            ContextRootKind(oAncestor) >= 0)
        {
            // The levels of the path are put under this root: for an ancestor that ends in feature
            // 197 and a path of the single level sides, the candidate is that ancestor followed by
            // sides.
            FeatureIdWithContext oCandidate = BuildOn(oAncestor, voLevels);
            // With fAcceptUnsupported the nearest root wins without a question to the
            // capabilities. Otherwise an unsupported candidate sets fSkipped and the walk goes on
            // outward.
            if (fAcceptUnsupported ||
                m_oCapabilitiesAtConstruction.IsFeatureSupported(oCandidate, true, true))
            {
                oResult = oCandidate;
                return;
            }
            fSkipped = true;
        }
        poWalk = poWalk->GetSettingParent();
    }
}

bool ConstraintEngineMkIIHost::IsFeatureRequiredForValidation(const FeatureIdWithContext& o)
{
    // The validation questions ask the manager taken at construction, so their answers can differ
    // from those of the methods without the suffix if the services have changed managers since.
    return m_oCapabilitiesAtConstruction.IsFeatureRequired(o, true);
}

bool ConstraintEngineMkIIHost::IsFeatureValueFixedForValidation(const FeatureIdWithContext& o)
{
    // Besides the other manager, the last argument differs as well: true here, false in
    // IsFeatureValueFixed.
    return m_oCapabilitiesAtConstruction.IsFeatureValueFixed(o, true);
}

bool ConstraintEngineMkIIHost::IsImmutableForValidation(const FeatureIdWithContext& o)
{
    return static_cast<const FeaturePolicies&>(m_oCapabilitiesAtConstruction).IsImmutable(o);
}

// Sorts a path by its last feature: 0 for the job and feature 597, 1 for 197 to 200, and -1 for
// everything else. So 198 gives 1 and 201 gives -1. Callers test for >= 0 to recognise a context
// root.
int ConstraintEngineMkIIHost::ContextRootKind(const FeatureIdWithContext& oPath)
{
    if (oPath.IsFeatJob())
        return 0;
    const std::int32_t e = oPath.GetSetting().GetFeatureEnum();
    if (e == FEAT_JOB || e == 597)
        return 0;
    return e >= 197 && e <= 200 ? 1 : -1;
}

FeatureIdWithContext ConstraintEngineMkIIHost::ContextRoot(const FeatureIdWithContext& oPath)
{
    // A path that ends in the job feature, without being the job path by IsFeatJob, is its own
    // root. For other paths the search begins at the parent, so a path ending in 197 does not find
    // itself.
    if (!oPath.IsFeatJob() && oPath.GetSetting().GetFeatureEnum() == FEAT_JOB)
        return oPath;
    std::unique_ptr<SettingIdWithContext> poWalk = oPath.GetSettingParent();
    while (poWalk && poWalk->GetNumberOfElements() > 0)
    {
        const FeatureIdWithContext oAncestor(*poWalk);
        if (poWalk->GetSettingIdWithContextKind() == AttributeId::ATTRIBUTE_ID_FEATURE &&
            ContextRootKind(oAncestor) >= 0)
            return oAncestor;
        poWalk = poWalk->GetSettingParent();
    }
    // Without a root among the ancestors the result is the empty path.
    return FeatureIdWithContext();
}

std::vector<FeatureIdWithContext> ConstraintEngineMkIIHost::AllLevels(
    const FeatureIdWithContext& oPath)
{
    std::vector<FeatureIdWithContext> voLevels;
    oPath.GetComponents(voLevels);
    // From the leaf outward, ending before a level of the any-feature wildcard.
    for (std::size_t u = voLevels.size(); u-- > 0;)
        if (voLevels[u].GetSetting().GetFeatureEnum() == FEAT_ANY)
        {
            // Everything up to and including the innermost wildcard goes. With the levels a, any,
            // b, c the match is at index 1, two entries are erased and b, c remain. A wildcard as
            // the leaf leaves an empty list.
            voLevels.erase(voLevels.begin(), voLevels.begin() + static_cast<std::ptrdiff_t>(u) + 1);
            break;
        }
    return voLevels;
}

std::vector<FeatureIdWithContext> ConstraintEngineMkIIHost::LevelsBelowContext(
    const FeatureIdWithContext& oPath)
{
    std::vector<FeatureIdWithContext> voLevels;
    oPath.GetComponents(voLevels);
    // Counts back from the leaf to the first level to keep. For 197, x, sides the path above sides
    // is 197, x, which is no root; the path above x is 197, which is one, so x and sides are
    // returned.
    std::size_t uFirst = voLevels.size();
    while (uFirst > 0)
    {
        --uFirst;
        // The path above this level: a context root ends the walk.
        FeatureIdWithContext oAbove;
        // Rebuilds the path of the levels before uFirst on each pass. At uFirst 0 it is empty and
        // the loop ends in any case, so a path with no root above its levels keeps them all.
        for (std::size_t u = 0; u < uFirst; ++u)
            oAbove.PushSettingIdWithContext(voLevels[u]);
        if (ContextRootKind(oAbove) >= 0)
            break;
    }
    voLevels.erase(voLevels.begin(), voLevels.begin() + static_cast<std::ptrdiff_t>(uFirst));
    return voLevels;
}

FeatureIdWithContext ConstraintEngineMkIIHost::BuildOn(const FeatureIdWithContext& oBase,
                                                       const std::vector<FeatureIdWithContext>& vo)
{
    // Works on a copy, so oBase is unchanged; an empty list of levels gives the base back as it
    // was.
    FeatureIdWithContext oResult(oBase);
    for (const FeatureIdWithContext& oLevel : vo)
        oResult.PushSettingIdWithContext(oLevel);
    return oResult;
}

int ConstraintEngineMkIIHost::GetSpecialPageKind(const FeatureIdWithContext& oPath, int& iKind)
{
    // Gives two answers about the root of the path: the feature number as the return value, and in
    // iKind whether it lies in 197 to 200. Under 199 that is 199 and 1; under 597 it is 597 and 0.
    const FeatureIdWithContext oRoot = ContextRoot(oPath);
    const std::int32_t e = oRoot.IsFeatJob() ? FEAT_JOB : oRoot.GetSetting().GetFeatureEnum();
    iKind = e >= 197 && e <= 200 ? 1 : 0;
    return e;
}

void ConstraintEngineMkIIHost::GetSpecialPageFeature(FeatureIdWithContext& oResult,
                                                     const FeatureIdWithContext& oKey,
                                                     const FeatureIdWithContext& oPath)
{
    // Moves a path to another context: with a key ending in 198 and the path 197, x, sides, the
    // result is the key followed by x and sides. Unlike FindSpecialPageContext it does not ask
    // whether the result is supported.
    oResult = BuildOn(oKey, LevelsBelowContext(oPath));
}

void ConstraintEngineMkIIHost::BeginMassSet()
{
    m_oServices.BeginMassSet();
}

void ConstraintEngineMkIIHost::EndMassSet()
{
    m_oServices.EndMassSet();
}

void ConstraintEngineMkIIHost::GetJobLevelFeatureInfo(SharedPtr<FeatureInfo>& poState,
                                                      const FeatureIdWithContext& oPath)
{
    // Looks for the state of the same feature with its outer context taken off. The result is null
    // from the start and stays so for a path of one level, for an outer feature not handled below,
    // and for an unsupported short path.
    poState = SharedPtr<FeatureInfo>();
    std::vector<FeatureIdWithContext> voLevels;
    oPath.GetComponents(voLevels);
    if (voLevels.size() < 2)
        return;
    // If the outermost element is not a feature, 0 is used. It matches none of the cases below, so
    // the method returns without a state.
    const std::int32_t eOuter =
        oPath.GetElement(0).GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_FEATURE
            ? static_cast<const SettingId&>(oPath.GetElement(0)).GetFeatureEnum()
            : 0;
    std::unique_ptr<SettingIdWithContext> poShort;
    if ((eOuter >= 197 && eOuter <= 200) || eOuter == 804 || eOuter == 805)
        poShort = oPath.GetCopyWithoutFirstParentSettingId();
    else if (eOuter == 739)
    {
        // For 739 a second level is removed too, but only if the path has more than two, since
        // otherwise the leaf itself would go. So 739, x, sides and 739, sides both become sides.
        poShort = oPath.GetCopyWithoutFirstParentSettingId();
        if (voLevels.size() > 2)
            poShort = poShort->GetCopyWithoutFirstParentSettingId();
    }
    else
        return;
    const FeatureIdWithContext oShort(*poShort);
    // Support is checked first because the call creates a missing state; an unsupported feature
    // should not get one here.
    if (IsFeatureSupported(oShort))
        GetFeatureInfo(poState, oShort, true);
}

// Registrations and the cycle.

void ConstraintEngineMkIIHost::SetConstraintEngine(const SharedPtr<ConstraintEngineMkII>& poEngine)
{
    // The base class gets the engine before any observer is registered, so a notification cannot
    // arrive while the engine is still unset.
    IConstraintEngineMkIIHost::SetConstraintEngine(poEngine);
    // This registration is not taken away between cycles. A notifier message delivered at this
    // priority makes HandleBundle end the cycle.
    m_oServices.RegisterObserver(*this, SETTINGS_CURRENT, NotifierPath(),
                                 FeatureChangeId(FEAT_CHANGE_STATE_CHANGED),
                                 OBSERVER_PRIORITY_FEATURE_READ_ONLY);
    // Catches the first value change only: HandleBundle removes this registration when a cycle
    // starts and EndCycle puts it back. The flag below must change together with it.
    m_oServices.RegisterObserver(*this, SETTINGS_CURRENT, AnyFeaturePath(),
                                 FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                 OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
    m_fImmediateRegistered = true;
    for (const EventEnum e :
         {EVENT_SETTINGS_LIST_ITEMS_DELETED, EVENT_SETTINGS_LIST_ITEMS_REORDERED})
        m_oServices.RegisterObserver(*this, EventId(e), OBSERVER_PRIORITY_EVENT_DEFAULT);
    // Loading and resetting to defaults are registered here and again at the delayed priority, so
    // previous values are cleared at both. For the import, the pre event is heard here and the
    // post event there.
    for (const EventEnum e :
         {EVENT_DRIVER_UI_LOAD, EVENT_DRIVER_UI_DEFAULT_ALL, EVENT_PRE_IMPORT_VPIF})
        m_oServices.RegisterObserver(*this, EventId(e), OBSERVER_PRIORITY_EVENT_PRIVILEGED);
    for (const EventEnum e :
         {EVENT_DRIVER_UI_LOAD, EVENT_DRIVER_UI_DEFAULT_ALL, EVENT_POST_IMPORT_VPIF})
        m_oServices.RegisterObserver(*this, EventId(e), OBSERVER_PRIORITY_EVENT_DELAYED);
}

void ConstraintEngineMkIIHost::OnFeatureInfoCreated(FeatureInfo& oState)
{
    const FeatureIdWithContext& oPath = oState.GetFeatureIdWithContext();
    // A state of a list item other than item 0 gets no registration of its own: item 3 returns
    // here, item 0 goes on.
    if (oPath.ContainsNonZeroListOfValuesItemId())
        return;
    // All registrations for states use this one priority, which leads to the branch of
    // HandleBundle that resets capability caches and processes changed features.
    const std::uint32_t uiAt = OBSERVER_PRIORITY_MKII_FEATUREINFO_CACHE_DIRTY;
    if (oPath.ContainsListOfValuesOfListOfAttributes())
    {
        // The state of a list's item 0 hears that item only, and every item
        // of the lists above it: its own item id is kept out of the
        // wildcarding, and parent lists named without an item id get item 0
        // first, which is then wildcarded.
        SharedListOfValuesItemIdPtr poLeafItem;
        const std::unique_ptr<SettingIdWithContext> poParent =
            oPath.GetWithoutLeafListOfValuesItemId(poLeafItem);
        poParent->EnsureParentListOfValuesHaveItemIds();
        FeatureIdWithContext oWild;
        FeatureIdWithContext(*poParent).GetCopyWithWildcardedListOfValueItemIds(oWild);
        // Pushed last, after the wildcarding, so the item id is the leaf again and keeps its exact
        // value.
        if (poLeafItem.Get() != nullptr)
            oWild.PushListOfValuesItemId(poLeafItem);
        // One registration for all settings instances and kinds of change replaces the separate
        // ones below. HandleBundle then sorts the messages by instance and kind.
        m_oServices.RegisterObserver(*this, SETTINGS_ANY, oWild, FeatureChangeId(FEAT_CHANGE_ANY),
                                     uiAt);
        return;
    }
    m_oServices.RegisterObserver(*this, SETTINGS_CURRENT, oPath,
                                 FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), uiAt);
    // The same kinds of change that HandleBundle accepts for the capabilities. A kind added in one
    // place needs the other as well, or it is either never delivered or dropped on arrival.
    for (const FeatureChangeEnum e :
         {FEAT_CHANGE_VALUE_CHANGED, FEAT_CHANGE_SUPPORTED_CHANGED, FEAT_CHANGE_REQUIRED_CHANGED,
          FEAT_CHANGE_USER_DEFINABLE_CHANGED, FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED,
          FEAT_CHANGE_REQUIRED_FEATURES_CHANGED, FEAT_CHANGE_USER_DEFINABLE_FEATURES_CHANGED})
        m_oServices.RegisterObserver(*this, SETTINGS_CAPABILITIES, oPath, FeatureChangeId(e), uiAt);
}

void ConstraintEngineMkIIHost::SendNotifier()
{
    // Goes directly through the observer manager of feature changes and changes no setting. A
    // registration on the notifier path has to exist before the call if it is to hear this
    // message.
    FeatureChangeObserverManager::SendFeatureChangeNotification(
        m_oFeatureChanges, SETTINGS_CURRENT,
        SharedSettingIdWithContextPtr(new FeatureIdWithContext(FeatureId(kNotifierFeature))),
        FeatureChangeId(FEAT_CHANGE_STATE_CHANGED));
}

void ConstraintEngineMkIIHost::ScheduleConstraintRun(ObserverPriorityEnum ePriority, bool fFirst)
{
    // Only the first call registers for the priority; later ones just send, so the host is not
    // registered twice. The message then comes back through HandleBundle, which runs the
    // constraints of that priority.
    if (fFirst)
        m_oServices.RegisterObserver(*this, SETTINGS_CURRENT, NotifierPath(),
                                     FeatureChangeId(FEAT_CHANGE_STATE_CHANGED), ePriority);
    SendNotifier();
}

void ConstraintEngineMkIIHost::EndCycle()
{
    // Completed while the immediate registration is still off, so a value written during
    // completion does not start another cycle.
    CompleteConstraintCycle();
    // The read-only notifier can also arrive when no cycle is open, because the cache branch sends
    // a message each time. The flag prevents a second registration in that case.
    if (!m_fImmediateRegistered)
    {
        m_oServices.RegisterObserver(*this, SETTINGS_CURRENT, AnyFeaturePath(),
                                     FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                     OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
        m_fImmediateRegistered = true;
    }
}

void ConstraintEngineMkIIHost::ProcessNotification(const INotification& oNotification,
                                                   std::uint32_t uiPriority)
{
    // Whatever the branch, its work runs in the constraints' context, which
    // an exception thrown from it carries.
    QD_OPEN_EXECUTION_CONTEXT(ECIE_PROCESS_CONSTRAINTS);
    try
    {
        HandleBundle(oNotification, uiPriority);
    }
    catch (...)
    {
        // A failure inside a cycle must not leave the host deaf: complete
        // the cycle so that the next change is checked, then pass it on.
        if (!m_fImmediateRegistered)
        {
            // A failure before the branch for completed user changes would leave this registration
            // behind, and the next cycle would then add another. EndCycle does not remove it, so
            // it is done here.
            m_oServices.UnregisterObserver(
                *this, SETTINGS_CURRENT, NotifierPath(), FeatureChangeId(FEAT_CHANGE_STATE_CHANGED),
                OBSERVER_PRIORITY_CONSTRAINTS_USER_INTENDED_CHANGES_COMPLETE);
            EndCycle();
        }
        // Passes on the original exception once the host is ready for the next change.
        throw;
    }
}

// One cycle enters here several times, told apart by the priority: the first value change opens
// it, the notifier marks the user's changes as complete, later notifiers run constraints, and the
// read-only one closes it. Events and changes for the state caches have their own branches and can
// also come outside a cycle.
void ConstraintEngineMkIIHost::HandleBundle(const INotification& oNotification,
                                            std::uint32_t uiPriority)
{
    platform::PassHop("ConstraintEngineMkIIHost::HandleBundle");
    if (uiPriority == OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION)
    {
        // A cycle is already open, so a further change delivered at this priority must not open a
        // second one.
        if (!m_fImmediateRegistered)
            return;
        m_oServices.UnregisterObserver(*this, SETTINGS_CURRENT, AnyFeaturePath(),
                                       FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                                       OBSERVER_PRIORITY_IMMEDIATE_NOTIFICATION);
        // Cleared before the notifier is sent, so if sending leads back into this method the check
        // above already holds. It also tells ProcessNotification that a cycle has to be completed
        // after a failure.
        m_fImmediateRegistered = false;
        // Registered before SendNotifier, since the message is meant for this registration.
        m_oServices.RegisterObserver(*this, SETTINGS_CURRENT, NotifierPath(),
                                     FeatureChangeId(FEAT_CHANGE_STATE_CHANGED),
                                     OBSERVER_PRIORITY_CONSTRAINTS_USER_INTENDED_CHANGES_COMPLETE);
        SendNotifier();
        return;
    }
    // The event priorities are tested as a range, which relies on the default one lying between
    // privileged and delayed.
    if (uiPriority >= OBSERVER_PRIORITY_EVENT_PRIVILEGED &&
        uiPriority <= OBSERVER_PRIORITY_EVENT_DELAYED)
    {
        const auto* poEvent = dynamic_cast<const EventNotification*>(&oNotification);
        if (!poEvent)
            return;
        // Null for an event that names no feature. The two list events need the feature path and
        // are ignored without it.
        const auto* poWithFeature = dynamic_cast<const EventWithFeatureNotification*>(poEvent);
        switch (poEvent->GetEventId().GetEventEnum())
        {
            case EVENT_SETTINGS_LIST_ITEMS_DELETED:
                // The parameter is untyped; the cast relies on the sender of this event passing a
                // vector of item ids. Without a parameter nothing is done.
                if (poWithFeature && poEvent->GetParam())
                    ProcessListItemsDeleted(
                        poWithFeature->GetFeatureIdWithContext(),
                        *static_cast<const std::vector<ListOfValuesItemId>*>(poEvent->GetParam()));
                break;
            case EVENT_SETTINGS_LIST_ITEMS_REORDERED:
                // Here the parameter must be a vector of pairs of item ids, unlike the plain ids
                // of the deletion event.
                if (poWithFeature && poEvent->GetParam())
                    ProcessListItemsReordered(
                        poWithFeature->GetFeatureIdWithContext(),
                        *static_cast<
                            const std::vector<std::pair<ListOfValuesItemId, ListOfValuesItemId>>*>(
                            poEvent->GetParam()));
                break;
            case EVENT_DRIVER_UI_DEFAULT_ALL:
            case EVENT_DRIVER_UI_LOAD:
            case EVENT_PRE_IMPORT_VPIF:
            case EVENT_POST_IMPORT_VPIF:
                // These events replace settings on a large scale, so previous values recorded
                // before them no longer apply. Entries of the map without a state are skipped.
                for (const auto& oEntry : GetFeatureInfos())
                    if (oEntry.second.Get())
                        oEntry.second->ClearPreviousValue();
                break;
            default:
                break;
        }
        return;
    }
    const auto* poBundle = dynamic_cast<const NotificationBundle*>(&oNotification);
    if (!poBundle)
        return;
    if (uiPriority == OBSERVER_PRIORITY_MKII_FEATUREINFO_CACHE_DIRTY)
    {
        // The set merges changes of one path: if both the supported and the required state of
        // sides changed, its caches are reset once. Current-value changes are kept in order and
        // without merging.
        std::set<FeatureIdWithContext, PathConceptualLess> oCapabilityPaths;
        std::vector<FeatureIdWithContext> voChanged;
        for (const SharedNotificationPtr& po : poBundle->GetNotifications())
        {
            const auto* poChange = dynamic_cast<const FeatureChangeNotification*>(po.Get());
            if (!poChange)
                continue;
            const SettingIdWithContext& oSetting = poChange->GetSettingIdWithContext();
            const SettingsEnum eInstance = poChange->GetSettingsInstanceId().GetSettingsEnum();
            const FeatureChangeEnum eChange = poChange->GetFeatureChangeId().GetFeatureChangeEnum();
            // The second test relies on the enum order, with all capability kinds between the two
            // named ends. A capability message of another kind, or for a path that does not end in
            // a feature, is dropped, while changes of the current settings are taken whatever
            // their kind.
            if (eInstance == SETTINGS_CAPABILITIES &&
                oSetting.GetSettingIdWithContextKind() == AttributeId::ATTRIBUTE_ID_FEATURE &&
                (eChange == FEAT_CHANGE_VALUE_CHANGED ||
                 (eChange >= FEAT_CHANGE_SUPPORTED_CHANGED &&
                  eChange <= FEAT_CHANGE_USER_DEFINABLE_FEATURES_CHANGED)))
                oCapabilityPaths.insert(FeatureIdWithContext(oSetting));
            else if (eInstance == SETTINGS_CURRENT)
                voChanged.emplace_back(oSetting);
        }
        for (const FeatureIdWithContext& oPath : oCapabilityPaths)
        {
            SharedPtr<FeatureInfo> poState;
            // False means that no state is created: a feature without one has no caches to reset.
            GetFeatureInfo(poState, oPath, false);
            if (poState.Get())
            {
                // The caches are emptied before the feature is marked as changed, so work that
                // follows from the mark does not read old capabilities.
                poState->ResetCapabilityCaches();
                MarkFeatureChanged(*poState);
            }
        }
        if (!voChanged.empty())
        {
            // The pointers refer to elements of voChanged, so they are gathered only after it is
            // full, and it must not grow until ProcessChangedFeatures has returned.
            std::vector<const FeatureIdWithContext*> vpoPaths;
            vpoPaths.reserve(voChanged.size());
            for (const FeatureIdWithContext& o : voChanged)
                vpoPaths.push_back(&o);
            ProcessChangedFeatures(vpoPaths);
        }
        // Sent even if no message in the bundle was of use, so the registrations waiting on the
        // notifier path are still reached.
        SendNotifier();
        return;
    }
    if (uiPriority == OBSERVER_PRIORITY_CONSTRAINTS_USER_INTENDED_CHANGES_COMPLETE)
    {
        // This registration serves one cycle only. It is removed here so that later notifiers of
        // the same cycle do not come back to this branch.
        m_oServices.UnregisterObserver(
            *this, SETTINGS_CURRENT, NotifierPath(), FeatureChangeId(FEAT_CHANGE_STATE_CHANGED),
            OBSERVER_PRIORITY_CONSTRAINTS_USER_INTENDED_CHANGES_COMPLETE);
        // Ends the phase of the user's own changes; no constraints run in this call.
        SetBeforeConstraints(false);
        return;
    }
    for (const SharedNotificationPtr& po : poBundle->GetNotifications())
    {
        const auto* poChange = dynamic_cast<const FeatureChangeNotification*>(po.Get());
        // The test for an empty path comes first because such a path has no setting to ask for its
        // feature.
        if (!poChange || poChange->GetSettingIdWithContext().GetNumberOfElements() == 0 ||
            poChange->GetSettingIdWithContext().GetSetting().GetFeatureEnum() != kNotifierFeature)
            continue;
        // The read-only priority is the end of the cycle. Any other priority that gets this far is
        // one at which constraints were scheduled.
        if (uiPriority == OBSERVER_PRIORITY_FEATURE_READ_ONLY)
            EndCycle();
        else
            RunConstraintsAtPriority(static_cast<ObserverPriorityEnum>(uiPriority));
        // One notifier is enough: several in the same bundle still cause a single run or a single
        // end of the cycle.
        break;
    }
}
