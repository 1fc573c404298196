// The participation predicates of the channel filters.
#include "datamodel/translators/attributefilters.h"

#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/featurepolicies.h"
#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/attributes/settingidwithcontext.h"
#include "datamodel/settings/driverversionattributes.h"

#include <algorithm>

using namespace DataModelIds;

namespace
{

using Self = AttributeFilter;

// Linear search over a plain list of features. The job-object test below calls it directly with
// its child and top-level lists, and the member function of the same name in FeatureListOfFilter
// forwards to it.
bool Contains(const std::vector<tagFeatureEnum>& ve, tagFeatureEnum e)
{
    return std::find(ve.begin(), ve.end(), e) != ve.end();
}

// The feature of the last setting of the path. A capability leaf also answers here, so a caller
// that means features alone has to ask `IsFeaturePath` as well.
tagFeatureEnum LeafOf(const SettingIdWithContext& oPath)
{
    return oPath.GetSetting().GetFeatureEnum();
}

/// The path of one feature alone; the empty path stands for the job root.
bool IsPathOfFeatureAlone(const SettingIdWithContext& oPath, tagFeatureEnum eFeature)
{
    // The empty path has to be settled first, as it has no element 0 to look at. It matches
    // FEAT_JOB and no other feature.
    if (oPath.IsFeatJob())
        return eFeature == FEAT_JOB;
    // The order of the three conditions matters: the count makes element 0 valid, and the id kind
    // makes the cast to SettingId valid. A path of a feature followed by a list item has two
    // elements and so does not match.
    return oPath.GetNumberOfElements() == 1 &&
           oPath.GetElement(0).GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_FEATURE &&
           static_cast<const SettingId&>(oPath.GetElement(0)).GetFeatureEnum() == eFeature;
}

/// The setting components of a path, top level first (list items left out).
std::vector<const SettingId*> SettingsOf(const SettingIdWithContext& oPath)
{
    // The pointers are borrowed from the path, so the result must not outlive `oPath`. The cast
    // relies on a path component that is not a list item being a SettingId. The empty path and a
    // path of list items alone both give an empty vector.
    std::vector<const SettingId*> vpo;
    for (const SharedAttributeIdPtr& po : oPath.GetPath())
        if (po->GetAttributeIdEnum() != AttributeId::ATTRIBUTE_ID_LIST_ITEM)
            vpo.push_back(static_cast<const SettingId*>(po.Get()));
    return vpo;
}

/// A feature looked up by name, or FEAT_ANY when the vocabulary lacks it.
tagFeatureEnum FeatureNamed(const char16_t* psz)
{
    const CVString sName(psz);
    // Existence is asked before a FeatureId is built from the name, so an unknown name ends as
    // FEAT_ANY rather than reaching the constructor. Callers must compare with FEAT_ANY before
    // they use the result as a feature.
    return FeatureId::DoesFeatureIdExist(sName) ? FeatureId(sName).GetFeatureEnum() : FEAT_ANY;
}

}  // namespace

// Names are resolved once, at construction, so later tests compare enum values and no strings.
FeatureListOfFilter::FeatureListOfFilter(std::initializer_list<const char16_t*> apszNames)
{
    for (const char16_t* psz : apszNames)
    {
        const tagFeatureEnum e = FeatureNamed(psz);
        // A name the vocabulary lacks is left out. If FEAT_ANY were stored, `Contains(FEAT_ANY)`
        // would answer true for a list that names no such feature.
        if (e != FEAT_ANY)
            m_veFeatures.push_back(e);
    }
}

bool FeatureListOfFilter::Contains(tagFeatureEnum eFeature) const
{
    // The leading `::` is needed: inside the class the unqualified name finds this member, which
    // hides the free function that takes a vector.
    return ::Contains(m_veFeatures, eFeature);
}

// ---- AllFeaturesAttributeFilter

bool AllFeaturesAttributeFilter::DoesSettingParticipateInExport(const SettingIdWithContext& oPath,
                                                                bool) const
{
    // The contexts filter alone decides here, for features and capabilities alike. The features
    // filter is not read, so `IOEFE_EXCLUSIVE` does not turn the answer round as it does in the
    // filters built on `CommonTest`.
    return PassesContextFilter(oPath);
}

bool AllFeaturesAttributeFilter::DoesSettingParticipateInImport(const SettingIdWithContext& oPath,
                                                                bool) const
{
    return PassesContextFilter(oPath);
}

std::unique_ptr<AttributeFilter> AllFeaturesAttributeFilter::Clone() const
{
    // Copies the current state, including a specified-values mode or pass-all flag that a caller
    // has set since construction. The copy points to the same policies object, which must
    // therefore outlive the copy too.
    return std::make_unique<AllFeaturesAttributeFilter>(*this);
}

// ---- SavedSettingsAttributeFilter

SavedSettingsAttributeFilter::SavedSettingsAttributeFilter(const FeaturePolicies& oPolicies,
                                                           IncludeOrExcludeContextsEnum eContexts,
                                                           IncludeOrExcludeFeaturesEnum eFeatures,
                                                           DataModelModeEnum eMode)
    : AttributeFilter(oPolicies, eContexts, eFeatures, SPECIFIED_VALUES_AND_PARENTS),
      m_eMode(eMode),
      m_oList({u"vdrv-application-col", u"feed-orientation", u"vdrv-msdevcap-input-tray",
               u"vdrv-print-vpif", u"max-recipients-col-supported",
               u"vdrv-lanfax-remove-recipient-prompt", u"vdrv-lanfax-persist-recipients",
               u"vdrv-lanfax-add-duplicate-recipients-prompt",
               u"vdrv-lanfax-persist-coversheet-notes", u"job-password", u"save-password"})
{
}

bool SavedSettingsAttributeFilter::DoesSettingParticipateInExport(const SettingIdWithContext& oPath,
                                                                  bool fIsList) const
{
    // The pointer names the base class because `TestFunction` is a pointer to a member of
    // AttributeFilter. The function is virtual, so a call through it still lands in this override,
    // and an exclusive climb asks the same predicate of the parents. Example: for a path of two
    // nested features the climb asks about the path, its parent and the empty path; the first of
    // them that does not take part makes the answer true, and if all three do, the answer is
    // false.
    return CommonTest(
        oPath, fIsList,
        [this](const SettingIdWithContext& o)
        { return GetPolicies().IsSavedInSavedSettings(o, m_eMode); },
        &Self::DoesSettingParticipateInExport);
}

// Import has its own policy question, so a feature may be written to saved settings and yet not be
// read back, or the reverse. The climb must go through the import test too, or parents would be
// judged by the export policy.
bool SavedSettingsAttributeFilter::DoesSettingParticipateInImport(const SettingIdWithContext& oPath,
                                                                  bool fIsList) const
{
    return CommonTest(
        oPath, fIsList,
        [this](const SettingIdWithContext& o)
        { return GetPolicies().IsLoadedFromSavedSettings(o, m_eMode); },
        &Self::DoesSettingParticipateInImport);
}

bool SavedSettingsAttributeFilter::IsListedFeature(const SettingIdWithContext& oPath) const
{
    // Compares the leaf alone, so a listed feature is found at whatever depth it stands in the
    // path.
    return m_oList.Contains(LeafOf(oPath));
}

std::unique_ptr<AttributeFilter> SavedSettingsAttributeFilter::Clone() const
{
    return std::make_unique<SavedSettingsAttributeFilter>(*this);
}

// ---- DefaultSettingsAttributeFilter

DefaultSettingsAttributeFilter::DefaultSettingsAttributeFilter(
    const FeaturePolicies& oPolicies, IncludeOrExcludeContextsEnum eContexts,
    IncludeOrExcludeFeaturesEnum eFeatures, DataModelModeEnum eMode)
    : AttributeFilter(oPolicies, eContexts, eFeatures, SPECIFIED_AND_UNSPECIFIED_VALUES),
      m_eMode(eMode),
      m_oList({u"vdrv-application-col", u"feed-orientation", u"vdrv-msdevcap-input-tray",
               u"vdrv-print-vpif", u"max-recipients-col-supported",
               u"vdrv-lanfax-remove-recipient-prompt", u"vdrv-lanfax-persist-recipients",
               u"vdrv-lanfax-add-duplicate-recipients-prompt",
               u"vdrv-lanfax-persist-coversheet-notes", u"job-password", u"save-password",
               u"vdrv-effective-col", u"vdrv-lanfax-firsttime"})
{
}

// The data model's mode is handed to the policy with the path, so two filters made for different
// modes may answer differently for one path. Capability paths never reach the policy: `CommonTest`
// answers them true when the features filter is inclusive and false when it is exclusive.
bool DefaultSettingsAttributeFilter::DoesSettingParticipateInExport(
    const SettingIdWithContext& oPath, bool fIsList) const
{
    return CommonTest(
        oPath, fIsList,
        [this](const SettingIdWithContext& o)
        { return GetPolicies().IsSavedInDefaultSettings(o, m_eMode); },
        &Self::DoesSettingParticipateInExport);
}

bool DefaultSettingsAttributeFilter::DoesSettingParticipateInImport(
    const SettingIdWithContext& oPath, bool fIsList) const
{
    // The loading policy is separate from the saving policy used for export. A change to one
    // direction leaves the other as it was.
    return CommonTest(
        oPath, fIsList,
        [this](const SettingIdWithContext& o)
        { return GetPolicies().IsLoadedFromDefaultSettings(o, m_eMode); },
        &Self::DoesSettingParticipateInImport);
}

bool DefaultSettingsAttributeFilter::IsListedFeature(const SettingIdWithContext& oPath) const
{
    // This list holds the saved-settings names and two more, `vdrv-effective-col` and
    // `vdrv-lanfax-firsttime`. The two lists are kept apart, so a name meant for both must be
    // added to both constructors.
    return m_oList.Contains(LeafOf(oPath));
}

std::unique_ptr<AttributeFilter> DefaultSettingsAttributeFilter::Clone() const
{
    return std::make_unique<DefaultSettingsAttributeFilter>(*this);
}

// ---- DriverDefaultsAttributeFilter

DriverDefaultsAttributeFilter::DriverDefaultsAttributeFilter(const FeaturePolicies& oPolicies,
                                                             IncludeOrExcludeContextsEnum eContexts,
                                                             IncludeOrExcludeFeaturesEnum eFeatures,
                                                             DataModelModeEnum eMode)
    : AttributeFilter(oPolicies, eContexts, eFeatures, SPECIFIED_VALUES_AND_PARENTS), m_eMode(eMode)
{
}

bool DriverDefaultsAttributeFilter::DoesSettingParticipateInExport(
    const SettingIdWithContext& oPath, bool fIsList) const
{
    // Export and import ask the same policy question here, so under equal filter settings a path
    // that is written is also accepted when read. Keep the two predicates alike if that symmetry
    // is to last.
    return CommonTest(
        oPath, fIsList,
        [this](const SettingIdWithContext& o)
        { return GetPolicies().IsAffectedByDriverDefaults(o, m_eMode); },
        &Self::DoesSettingParticipateInExport);
}

bool DriverDefaultsAttributeFilter::DoesSettingParticipateInImport(
    const SettingIdWithContext& oPath, bool fIsList) const
{
    return CommonTest(
        oPath, fIsList,
        [this](const SettingIdWithContext& o)
        { return GetPolicies().IsAffectedByDriverDefaults(o, m_eMode); },
        &Self::DoesSettingParticipateInImport);
}

std::unique_ptr<AttributeFilter> DriverDefaultsAttributeFilter::Clone() const
{
    return std::make_unique<DriverDefaultsAttributeFilter>(*this);
}

// ---- DeviceCapabilitiesAttributeFilter

bool DeviceCapabilitiesAttributeFilter::DoesSettingParticipateInExport(
    const SettingIdWithContext& oPath, bool fIsList) const
{
    // The final `true` sends capability paths to the policy as well, instead of answering them
    // from the features filter alone. They skip the contexts filter, which `CommonTest` applies to
    // feature paths only.
    return CommonTest(
        oPath, fIsList,
        [this](const SettingIdWithContext& o)
        { return GetPolicies().IsSavedInDeviceCapabilties(o); },
        &Self::DoesSettingParticipateInExport, true);
}

bool DeviceCapabilitiesAttributeFilter::DoesSettingParticipateInImport(
    const SettingIdWithContext& oPath, bool fIsList) const
{
    // The capability flag must match the one in the export test; without it an inclusive filter
    // would accept each capability path on import without asking the loading policy.
    return CommonTest(
        oPath, fIsList,
        [this](const SettingIdWithContext& o)
        { return GetPolicies().IsLoadedFromDeviceCapabilties(o); },
        &Self::DoesSettingParticipateInImport, true);
}

bool DeviceCapabilitiesAttributeFilter::DoesNamedFeatureParticipateInExport(
    const SettingIdWithContext&, const SettingIdWithContext&, const FeatureId& oFeature) const
{
    // Comparing the two truth values keeps the policy's answer when the filter is inclusive and
    // inverts it when exclusive: a saved feature gives true == true, so true, in the first case
    // and true == false, so false, in the second. The list and item paths are not read, no parent
    // is climbed to, and the contexts filter is not applied.
    return GetPolicies().IsSavedInDeviceCapabilties(oFeature) ==
           (GetFeaturesFilter() == IOEFE_INCLUSIVE);
}

bool DeviceCapabilitiesAttributeFilter::DoesNamedFeatureParticipateInImport(
    const SettingIdWithContext&, const SettingIdWithContext&, const FeatureId& oFeature) const
{
    // The same comparison with the loading policy, so the name of a feature in a list can pass in
    // one direction and be dropped in the other.
    return GetPolicies().IsLoadedFromDeviceCapabilties(oFeature) ==
           (GetFeaturesFilter() == IOEFE_INCLUSIVE);
}

std::unique_ptr<AttributeFilter> DeviceCapabilitiesAttributeFilter::Clone() const
{
    return std::make_unique<DeviceCapabilitiesAttributeFilter>(*this);
}

// ---- DeviceDefaultsAttributeFilter

bool DeviceDefaultsAttributeFilter::DoesSettingParticipateInExport(
    const SettingIdWithContext& oPath, bool fIsList) const
{
    // Capability paths are not judged by the policy in this filter, unlike in the device
    // capabilities filter: the flag is left at its default, and an inclusive features filter lets
    // them all through.
    return CommonTest(
        oPath, fIsList,
        [this](const SettingIdWithContext& o) { return GetPolicies().IsSavedInDeviceDefaults(o); },
        &Self::DoesSettingParticipateInExport);
}

bool DeviceDefaultsAttributeFilter::DoesSettingParticipateInImport(
    const SettingIdWithContext& oPath, bool fIsList) const
{
    // Import asks the saving policy too, so both directions accept the same paths.
    return CommonTest(
        oPath, fIsList,
        [this](const SettingIdWithContext& o) { return GetPolicies().IsSavedInDeviceDefaults(o); },
        &Self::DoesSettingParticipateInImport);
}

std::unique_ptr<AttributeFilter> DeviceDefaultsAttributeFilter::Clone() const
{
    return std::make_unique<DeviceDefaultsAttributeFilter>(*this);
}

// ---- DevModeAttributeFilter

DevModeAttributeFilter::DevModeAttributeFilter(const FeaturePolicies& oPolicies,
                                               IncludeOrExcludeContextsEnum eContexts,
                                               IncludeOrExcludeFeaturesEnum eFeatures)
    : AttributeFilter(oPolicies, eContexts, eFeatures, SPECIFIED_VALUES_AND_PARENTS),
      m_oList({u"vdrv-recipient-name-preference", u"vdrv-sender-name-preference",
               u"vdrv-job-name-preference", u"vdrv-msdevcap-input-tray", u"vdrv-lanfax-firsttime",
               u"max-recipients-col-supported", u"vdrv-lanfax-remove-recipient-prompt",
               u"vdrv-lanfax-persist-recipients", u"vdrv-lanfax-add-duplicate-recipients-prompt",
               u"vdrv-lanfax-persist-coversheet-notes", u"job-password", u"save-password"})
{
}

bool DevModeAttributeFilter::DoesSettingParticipateInExport(const SettingIdWithContext& oPath,
                                                            bool fIsList) const
{
    // No data model mode is passed on here, in contrast to the saved and default settings filters:
    // the DevMode policy depends on the path alone as far as this filter is concerned.
    return CommonTest(
        oPath, fIsList,
        [this](const SettingIdWithContext& o) { return GetPolicies().IsSavedInDevMode(o); },
        &Self::DoesSettingParticipateInExport);
}

bool DevModeAttributeFilter::DoesSettingParticipateInImport(const SettingIdWithContext& oPath,
                                                            bool fIsList) const
{
    // The loading policy may differ from the saving one, so a setting found in a DevMode can be
    // ignored on reading although this filter would write it, and the other way round.
    return CommonTest(
        oPath, fIsList,
        [this](const SettingIdWithContext& o) { return GetPolicies().IsLoadedFromDevMode(o); },
        &Self::DoesSettingParticipateInImport);
}

bool DevModeAttributeFilter::IsListedFeature(const SettingIdWithContext& oPath) const
{
    return m_oList.Contains(LeafOf(oPath));
}

std::unique_ptr<AttributeFilter> DevModeAttributeFilter::Clone() const
{
    return std::make_unique<DevModeAttributeFilter>(*this);
}

// ---- VpifAttributeFilter

VpifAttributeFilter::VpifAttributeFilter(const FeaturePolicies& oPolicies,
                                         IncludeOrExcludeContextsEnum eContexts,
                                         IncludeOrExcludeFeaturesEnum eFeatures,
                                         FeaturesParticipatingInFormatEnum eChannel)
    : AttributeFilter(oPolicies, eContexts, eFeatures, SPECIFIED_VALUES_ONLY), m_eChannel(eChannel)
{
}

bool VpifAttributeFilter::DoesSettingParticipateInExport(const SettingIdWithContext& oPath,
                                                         bool fIsList) const
{
    return CommonTest(
        oPath, fIsList,
        [this](const SettingIdWithContext& o)
        {
            // The channel is compared with one value, so any code other than
            // `FPE_VPIF_FILE_FEATURES` is treated as the printed channel. A further file-like
            // channel would need its own case here and in the import test.
            return m_eChannel == FPE_VPIF_FILE_FEATURES ? GetPolicies().IsExportVpifCapable(o)
                                                        : GetPolicies().IsPrintedVpifCapable(o);
        },
        &Self::DoesSettingParticipateInExport);
}

bool VpifAttributeFilter::DoesSettingParticipateInImport(const SettingIdWithContext& oPath,
                                                         bool fIsList) const
{
    // Each direction climbs through itself, so an exclusive file channel
    // judges the parents of an imported setting by their import capability.
    return CommonTest(
        oPath, fIsList,
        [this](const SettingIdWithContext& o)
        {
            // Only the file channel tells the directions apart. For the printed channel import
            // asks the same question as export.
            return m_eChannel == FPE_VPIF_FILE_FEATURES ? GetPolicies().IsImportVpifCapable(o)
                                                        : GetPolicies().IsPrintedVpifCapable(o);
        },
        &Self::DoesSettingParticipateInImport);
}

std::unique_ptr<AttributeFilter> VpifAttributeFilter::Clone() const
{
    return std::make_unique<VpifAttributeFilter>(*this);
}

// ---- CbrAttributeFilter

bool CbrAttributeFilter::DoesSettingParticipateInExport(const SettingIdWithContext& oPath,
                                                        bool fIsList) const
{
    // Capabilities are judged by the policy as well, so an inclusive filter does not let a
    // capability path through unasked. For a feature path the contexts filter is applied on top of
    // the policy.
    return CommonTest(
        oPath, fIsList,
        [this](const SettingIdWithContext& o) { return GetPolicies().IsSavedInCbrs(o); },
        &Self::DoesSettingParticipateInExport, true);
}

bool CbrAttributeFilter::DoesSettingParticipateInImport(const SettingIdWithContext& oPath,
                                                        bool fIsList) const
{
    return CommonTest(
        oPath, fIsList,
        [this](const SettingIdWithContext& o) { return GetPolicies().IsLoadedFromCbrs(o); },
        &Self::DoesSettingParticipateInImport, true);
}

std::unique_ptr<AttributeFilter> CbrAttributeFilter::Clone() const
{
    return std::make_unique<CbrAttributeFilter>(*this);
}

// ---- GetJobsAttributeFilter

GetJobsAttributeFilter::GetJobsAttributeFilter(const FeaturePolicies& oPolicies,
                                               IncludeOrExcludeContextsEnum eContexts,
                                               IncludeOrExcludeFeaturesEnum eFeatures)
    : AttributeFilter(oPolicies, eContexts, eFeatures, SPECIFIED_VALUES_ONLY)
{
}

// Three kinds of path are accepted: the job root or the job object alone, a listed top-level
// feature alone, and a setting below a listed child of the job object whose leaf is CPSS defined.
// The two lists come from the caller, which is how export and import share this test while
// accepting different features.
bool GetJobsAttributeFilter::IsJobObjectSetting(const SettingIdWithContext& oPath,
                                                const std::vector<tagFeatureEnum>& veChildren,
                                                const std::vector<tagFeatureEnum>& veTopLevel) const
{
    // Looked up on each call. If the vocabulary lacks the name, the result is FEAT_ANY and the
    // comparisons with it are guarded below, so then just the job root and the listed top-level
    // features can pass.
    const tagFeatureEnum eJobObject = FeatureNamed(u"job-object-attributes");
    // The containers themselves must pass without a look at the lists or the CPSS flag. Under an
    // exclusive filter the climb also ends at the empty path, which is accepted here.
    if (IsPathOfFeatureAlone(oPath, FEAT_JOB) ||
        (eJobObject != FEAT_ANY && IsPathOfFeatureAlone(oPath, eJobObject)))
        return true;
    // The leaf has to be the whole path: a listed top-level feature that has a list item behind it
    // or stands inside another collection is not accepted by this branch.
    if (IsFeaturePath(oPath) && !oPath.IsFeatJob() && Contains(veTopLevel, LeafOf(oPath)) &&
        IsPathOfFeatureAlone(oPath, LeafOf(oPath)))
        return true;
    // Capabilities and list items are left out, so positions count features alone. For job object,
    // item 0, child the vector has two entries, and the child is at index 1 although it is the
    // third element of the path.
    std::vector<tagFeatureEnum> veFeatures;
    for (const SharedAttributeIdPtr& po : oPath.GetPath())
        if (po->GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_FEATURE)
            veFeatures.push_back(static_cast<const SettingId&>(*po).GetFeatureEnum());
    // The size check must stay first, as it guards the accesses to entries 0 and 1. Deeper
    // features are not compared with the child list: for job object, listed child, further member,
    // the member passes on the strength of its parent.
    if (veFeatures.size() < 2 || eJobObject == FEAT_ANY || veFeatures[0] != eJobObject ||
        !Contains(veChildren, veFeatures[1]))
        return false;
    // The flag is read from the leaf, not from the child that was found in the list. A leaf that
    // is not CPSS defined is therefore refused even under a listed child.
    return oPath.GetSetting().GetCpssDefinedFlagEnum() == E_IS_CPSS_DEFINED;
}

bool GetJobsAttributeFilter::DoesSettingParticipateInExport(const SettingIdWithContext& oPath,
                                                            bool fIsList) const
{
    // Capabilities are tested as well, so a capability below a listed child passes when it is CPSS
    // defined itself.
    return CommonTest(
        oPath, fIsList,
        [this](const SettingIdWithContext& o)
        { return IsJobObjectSetting(o, m_veExportChildren, m_veExportTopLevel); },
        &Self::DoesSettingParticipateInExport, true);
}

bool GetJobsAttributeFilter::DoesSettingParticipateInImport(const SettingIdWithContext& oPath,
                                                            bool fIsList) const
{
    return CommonTest(
        oPath, fIsList,
        [this](const SettingIdWithContext& o)
        { return IsJobObjectSetting(o, m_veImportChildren, m_veImportTopLevel); },
        &Self::DoesSettingParticipateInImport, true);
}

std::unique_ptr<AttributeFilter> GetJobsAttributeFilter::Clone() const
{
    return std::make_unique<GetJobsAttributeFilter>(*this);
}

// ---- CustomAttributeFilter

CustomAttributeFilter::CustomAttributeFilter(const FeaturePolicies& oPolicies,
                                             IncludeOrExcludeContextsEnum eContexts,
                                             IncludeOrExcludeFeaturesEnum eFeatures)
    : AttributeFilter(oPolicies, eContexts, eFeatures, SPECIFIED_VALUES_ONLY)
{
}

// The lists hold unique pointers, so the compiler cannot make this copy and `Clone` depends on the
// one written here. The base part carries the policies, filters, mode and pass-all flag.
CustomAttributeFilter::CustomAttributeFilter(const CustomAttributeFilter& oOther)
    : AttributeFilter(oOther)
{
    // Pairs each direction of the copy with its source so that one body serves both. A field added
    // to Direction has to be copied here too, or clones will silently keep its initial value.
    for (auto [poTo, poFrom] :
         {std::pair{&m_oExport, &oOther.m_oExport}, std::pair{&m_oImport, &oOther.m_oImport}})
    {
        poTo->iMode = poFrom->iMode;
        poTo->fCpssLeafRequired = poFrom->fCpssLeafRequired;
        poTo->uDepth = poFrom->uDepth;
        poTo->fJobRootAccepted = poFrom->fJobRootAccepted;
        for (const std::unique_ptr<SettingId>& po : poFrom->vpoSettings)
            poTo->vpoSettings.push_back(po->CloneSettingId());
    }
}

// The settings add up over calls, while the mode and the two flags are replaced. Example: a call
// with A and B followed by one with B and C leaves A, B and C in the list, all judged by the
// second call's mode. There is no way here to take a setting out again.
void CustomAttributeFilter::Set(Direction& oDirection,
                                const std::vector<const SettingId*>& vpoSettings,
                                CustomMatchModeEnum eMode, bool fCpssLeafRequired,
                                bool fJobRootAccepted)
{
    for (const SettingId* po : vpoSettings)
    {
        // Duplicates are found by `IsEqual`, and this also catches a setting given twice in one
        // call, because the list grows while the loop runs. The pointers are dereferenced
        // unchecked, so none may be null.
        const bool fPresent = std::any_of(
            oDirection.vpoSettings.begin(), oDirection.vpoSettings.end(),
            [po](const std::unique_ptr<SettingId>& poListed) { return poListed->IsEqual(*po); });
        // The filter keeps its own clone; the caller's objects stay the caller's and may go away
        // after the call.
        if (!fPresent)
            oDirection.vpoSettings.push_back(po->CloneSettingId());
    }
    oDirection.iMode = eMode;
    oDirection.fCpssLeafRequired = fCpssLeafRequired;
    oDirection.fJobRootAccepted = fJobRootAccepted;
    // Each call puts the depth back to 1, so `CUSTOM_MATCH_FIRST_DEPTH` then compares just the
    // top-level setting.
    oDirection.uDepth = 1;
}

void CustomAttributeFilter::SetExportSettings(const std::vector<const SettingId*>& vpoSettings,
                                              CustomMatchModeEnum eMode, bool fCpssLeafRequired,
                                              bool fJobRootAccepted)
{
    Set(m_oExport, vpoSettings, eMode, fCpssLeafRequired, fJobRootAccepted);
}

void CustomAttributeFilter::SetImportSettings(const std::vector<const SettingId*>& vpoSettings,
                                              CustomMatchModeEnum eMode, bool fCpssLeafRequired,
                                              bool fJobRootAccepted)
{
    Set(m_oImport, vpoSettings, eMode, fCpssLeafRequired, fJobRootAccepted);
}

bool CustomAttributeFilter::DoesSettingMatchList(const SettingIdWithContext& oPath,
                                                 const Direction& oDirection) const
{
    // The accepted job root passes before the list, the mode and the CPSS requirement are looked
    // at, so it need not be in the list.
    if (oDirection.fJobRootAccepted && IsPathOfFeatureAlone(oPath, FEAT_JOB))
        return true;
    auto fnListed = [&oDirection](const SettingId& oSetting)
    {
        return std::any_of(oDirection.vpoSettings.begin(), oDirection.vpoSettings.end(),
                           [&oSetting](const std::unique_ptr<SettingId>& po)
                           { return po->IsEqual(oSetting); });
    };
    const std::vector<const SettingId*> vpoPath = SettingsOf(oPath);
    bool fMatch = false;
    switch (oDirection.iMode)
    {
        case CUSTOM_MATCH_LEAF:
            fMatch = fnListed(oPath.GetSetting());
            break;
        case CUSTOM_MATCH_ROOT:
            // Without settings there is no front element, so the job root is looked up in the list
            // instead. The direct return also means that the CPSS requirement is not applied to
            // this case.
            if (vpoPath.empty())
                return fnListed(FeatureId::GetConstantFeatureId(FEAT_JOB));
            fMatch = fnListed(*vpoPath.front());
            break;
        case CUSTOM_MATCH_EVERY:
            // An empty path matches whatever the list holds, since `all_of` is true for an empty
            // range. The exclusive filter needs this: its climb ends at the empty path, and if
            // that did not match, no path could be refused.
            fMatch = std::all_of(vpoPath.begin(), vpoPath.end(),
                                 [&](const SettingId* po) { return fnListed(*po); });
            break;
        case CUSTOM_MATCH_FIRST_DEPTH:
        {
            // Limits the depth to the settings present, so the end iterator stays inside the
            // vector. With depth 1 and three settings n is 1; with no settings n is 0 and the path
            // matches.
            const std::size_t n = std::min<std::size_t>(oDirection.uDepth, vpoPath.size());
            fMatch = std::all_of(vpoPath.begin(), vpoPath.begin() + static_cast<std::ptrdiff_t>(n),
                                 [&](const SettingId* po) { return fnListed(*po); });
            break;
        }
        default:
            // A mode outside the four cases matches nothing, and the CPSS requirement is not
            // reached. The job root accepted at the top is the one exception.
            return false;
    }
    // The requirement can only take a match away, never add one, and it looks at the leaf
    // whichever settings the mode compared.
    if (fMatch && oDirection.fCpssLeafRequired)
        fMatch = oPath.GetSetting().GetCpssDefinedFlagEnum() == E_IS_CPSS_DEFINED;
    return fMatch;
}

bool CustomAttributeFilter::Test(const SettingIdWithContext& oPath, bool fIsList,
                                 const Direction& oDirection, TestFunction pfnSelf) const
{
    // This mode goes through `CommonTest`, so an exclusive filter climbs to the parents. `pfnSelf`
    // has to be the test of the same direction as `oDirection`, or the parents would be compared
    // with the other list.
    if (oDirection.iMode == CUSTOM_MATCH_EVERY)
        return CommonTest(
            oPath, fIsList,
            [this, &oDirection](const SettingIdWithContext& o)
            { return DoesSettingMatchList(o, oDirection); },
            pfnSelf, true);
    const bool fMatch = DoesSettingMatchList(oPath, oDirection);
    // The other modes are decided from the path itself, without a climb. An inclusive filter needs
    // a match; an exclusive one refuses it: true differs from false, so the result is false.
    if (fMatch != (GetFeaturesFilter() == IOEFE_INCLUSIVE))
        return false;
    // The contexts filter has the last word here and can refuse under an exclusive filter too. In
    // the mode above it is part of taking part, so there a path that fails it is kept by an
    // exclusive filter.
    return !IsFeaturePath(oPath) || PassesContextFilter(oPath);
}

bool CustomAttributeFilter::DoesSettingParticipateInExport(const SettingIdWithContext& oPath,
                                                           bool fIsList) const
{
    // The list and the member pointer must be of the same direction; this pairing is what keeps an
    // exclusive climb on the export list.
    return Test(oPath, fIsList, m_oExport, &Self::DoesSettingParticipateInExport);
}

bool CustomAttributeFilter::DoesSettingParticipateInImport(const SettingIdWithContext& oPath,
                                                           bool fIsList) const
{
    return Test(oPath, fIsList, m_oImport, &Self::DoesSettingParticipateInImport);
}

std::unique_ptr<AttributeFilter> CustomAttributeFilter::Clone() const
{
    return std::make_unique<CustomAttributeFilter>(*this);
}

// ---- DeviceSettingsAttributeFilter

bool DeviceSettingsAttributeFilter::DoesSettingParticipateInExport(
    const SettingIdWithContext& oPath, bool fIsList) const
{
    // Capability paths are answered from the features filter without asking the policy, and
    // feature paths must also pass the contexts filter.
    return CommonTest(
        oPath, fIsList,
        [this](const SettingIdWithContext& o) { return GetPolicies().IsSavedInDeviceSettings(o); },
        &Self::DoesSettingParticipateInExport);
}

bool DeviceSettingsAttributeFilter::DoesSettingParticipateInImport(
    const SettingIdWithContext& oPath, bool fIsList) const
{
    return CommonTest(
        oPath, fIsList,
        [this](const SettingIdWithContext& o)
        { return GetPolicies().IsLoadedFromDeviceSettings(o); },
        &Self::DoesSettingParticipateInImport);
}

std::unique_ptr<AttributeFilter> DeviceSettingsAttributeFilter::Clone() const
{
    return std::make_unique<DeviceSettingsAttributeFilter>(*this);
}

// ---- StockListAttributeFilter

StockListAttributeFilter::StockListAttributeFilter(const FeaturePolicies& oPolicies,
                                                   IncludeOrExcludeContextsEnum eContexts,
                                                   IncludeOrExcludeFeaturesEnum eFeatures,
                                                   StockListParticipateEnum eKind)
    : AttributeFilter(oPolicies, eContexts, eFeatures, SPECIFIED_VALUES_AND_PARENTS), m_eKind(eKind)
{
}

bool StockListAttributeFilter::DoesSettingParticipateInExport(const SettingIdWithContext& oPath,
                                                              bool fIsList) const
{
    // The kind given at construction goes to the policy with each path, so one class serves
    // several stock list variants. Import asks the identical question, which keeps both directions
    // in step.
    return CommonTest(
        oPath, fIsList,
        [this](const SettingIdWithContext& o)
        { return GetPolicies().IsParticipatingInStockList(o, m_eKind); },
        &Self::DoesSettingParticipateInExport);
}

bool StockListAttributeFilter::DoesSettingParticipateInImport(const SettingIdWithContext& oPath,
                                                              bool fIsList) const
{
    return CommonTest(
        oPath, fIsList,
        [this](const SettingIdWithContext& o)
        { return GetPolicies().IsParticipatingInStockList(o, m_eKind); },
        &Self::DoesSettingParticipateInImport);
}

std::unique_ptr<AttributeFilter> StockListAttributeFilter::Clone() const
{
    return std::make_unique<StockListAttributeFilter>(*this);
}

// ---- SettingsValidationAttributeFilter

bool SettingsValidationAttributeFilter::DoesSettingParticipateInExport(
    const SettingIdWithContext& oPath, bool fIsList) const
{
    // Capability paths must be turned away before `CommonTest`, which would answer true for them
    // under an inclusive filter.
    if (!IsFeaturePath(oPath))
        return false;
    return CommonTest(
        oPath, fIsList,
        [](const SettingIdWithContext& o)
        {
            // The answer comes from the leaf feature's own definition, not from the policies
            // object. A feature takes part when its capabilities are not validated, the reverse of
            // what the class name may suggest, so an exclusive filter refuses paths made of such
            // features throughout.
            return FeatureId(o.GetSetting().GetFeatureEnum())
                       .GetCapabilitiesValidationPolicyEnum() == E_CAPABILITIES_NOT_VALIDATED;
        },
        &Self::DoesSettingParticipateInExport);
}

bool SettingsValidationAttributeFilter::DoesSettingParticipateInImport(
    const SettingIdWithContext& oPath, bool fIsList) const
{
    // The qualified name calls this class's export test directly, without virtual dispatch, so
    // import gives the same answer as export even if a derived class were to override the export
    // test.
    return SettingsValidationAttributeFilter::DoesSettingParticipateInExport(oPath, fIsList);
}

// Repeats the exclusive climb by hand, since the common one needs a test that also takes the list
// flag. Example under an exclusive filter: for member B in collection A, B validated and A not,
// the call for B moves on to A, finds false there and returns true.
bool SettingsValidationAttributeFilter::IsSupportValidated(const SettingIdWithContext& oPath) const
{
    const bool f = GetPolicies().IsSupportForFeatureValidated(oPath) && PassesContextFilter(oPath);
    if (GetFeaturesFilter() == IOEFE_INCLUSIVE)
        return f;
    if (!f)
        return true;
    const std::unique_ptr<SettingIdWithContext> poParent = ParentOf(oPath);
    // A null parent ends the recursion: the whole chain was validated, so the exclusive filter
    // answers false.
    return poParent != nullptr && IsSupportValidated(*poParent);
}

// Climbs independently of the support question. A parent that stops one climb need not stop the
// other, so the two answers for a path can differ.
bool SettingsValidationAttributeFilter::AreValuesValidated(const SettingIdWithContext& oPath) const
{
    const bool f = GetPolicies().AreValuesForFeatureValidated(oPath) && PassesContextFilter(oPath);
    if (GetFeaturesFilter() == IOEFE_INCLUSIVE)
        return f;
    if (!f)
        return true;
    const std::unique_ptr<SettingIdWithContext> poParent = ParentOf(oPath);
    return poParent != nullptr && AreValuesValidated(*poParent);
}

void SettingsValidationAttributeFilter::GetValidation(const SettingIdWithContext& oPath,
                                                      bool& fSupport, bool& fValues) const
{
    // Builds the leaf feature from the path for callers that do not have it at hand. Those that
    // already hold it can call the other overload and save this step.
    GetValidation(oPath, FeatureId(oPath.GetSetting().GetFeatureEnum()), fSupport, fValues);
}

void SettingsValidationAttributeFilter::GetValidation(const SettingIdWithContext& oPath,
                                                      const FeatureId& oLeaf, bool& fSupport,
                                                      bool& fValues) const
{
    // An exclusive answer depends on the ancestors as well, so the single policy reading below
    // cannot give it. Both climbs are run instead, and `oLeaf` is not used. For an inclusive
    // filter `oLeaf` must be the leaf feature of `oPath`; nothing here checks that.
    if (GetFeaturesFilter() != IOEFE_INCLUSIVE)
    {
        fSupport = IsSupportValidated(oPath);
        fValues = AreValuesValidated(oPath);
        return;
    }
    // The feature's policy is read once for both answers.
    GetPolicies().GetFeatureValidation(oPath, oLeaf, fSupport, fValues);
    // The contexts filter can only turn answers to false, so it is asked just when at least one is
    // true. The outcome agrees with the two single tests: policy and contexts filter must both
    // agree.
    if ((fSupport || fValues) && !PassesContextFilter(oPath))
    {
        fSupport = false;
        fValues = false;
    }
}

std::unique_ptr<AttributeFilter> SettingsValidationAttributeFilter::Clone() const
{
    return std::make_unique<SettingsValidationAttributeFilter>(*this);
}

// ---- UsedBackgroundFormAttributeFilter

UsedBackgroundFormAttributeFilter::UsedBackgroundFormAttributeFilter(
    const FeaturePolicies& oPolicies, IncludeOrExcludeContextsEnum eContexts,
    IncludeOrExcludeFeaturesEnum eFeatures)
    : AttributeFilter(oPolicies, eContexts, eFeatures, SPECIFIED_VALUES_ONLY)
{
    // Builds one fixed path from feature names, top level first. With `fItemAfterFirst` item 0 is
    // put behind the first feature, so `forms-col` and `form-name` become the three elements
    // forms-col, item 0, form-name.
    auto fnAdd = [this](std::initializer_list<const char16_t*> apsz, bool fItemAfterFirst)
    {
        auto poPath = std::make_unique<FeatureIdWithContext>();
        bool fFirst = true;
        for (const char16_t* psz : apsz)
        {
            const tagFeatureEnum e = FeatureNamed(psz);
            // One unknown name drops the whole path. Skipping just that name would leave a shorter
            // path in the list and let a different setting through. The path is moved into the
            // list at the very end, so nothing half built remains.
            if (e == FEAT_ANY)
                return;
            poPath->PushSetting(FeatureId(e));
            if (fFirst && fItemAfterFirst)
                poPath->PushListOfValuesItemId(ListOfValuesItemId(0));
            fFirst = false;
        }
        m_vpoPaths.push_back(std::move(poPath));
    };
    fnAdd({u"vdrv-apply-form-pages"}, false);
    // The collection and its item 0 are listed separately, here and in the next call, because
    // paths are compared whole: listing a member does not bring in the containers above it.
    fnAdd({u"forms-col"}, false);
    fnAdd({u"forms-col"}, true);
    fnAdd({u"forms-col", u"form-name"}, true);
    fnAdd({u"forms-col", u"form-cycle-start"}, true);
    fnAdd({u"forms-col", u"forms-x-image-shift"}, true);
    fnAdd({u"forms-col", u"forms-y-image-shift"}, true);
    fnAdd({u"vdrv-form-image-shift-units"}, false);
    fnAdd({u"vdrv-job"}, false);
}

// The paths are held by unique pointers, so each is cloned and the copy shares none with the
// source. A member added to the class must be copied here as well.
UsedBackgroundFormAttributeFilter::UsedBackgroundFormAttributeFilter(
    const UsedBackgroundFormAttributeFilter& oOther)
    : AttributeFilter(oOther)
{
    for (const std::unique_ptr<SettingIdWithContext>& po : oOther.m_vpoPaths)
        m_vpoPaths.push_back(po->Clone());
}

bool UsedBackgroundFormAttributeFilter::IsFixedPath(const SettingIdWithContext& oPath) const
{
    // The empty path is the job root, listed as "vdrv-job".
    if (oPath.IsFeatJob())
        return true;
    // Whole paths are compared, not prefixes or leaves, so a member of `forms-col` that is not
    // listed is refused even though the collection itself is accepted.
    return std::any_of(m_vpoPaths.begin(), m_vpoPaths.end(),
                       [&oPath](const std::unique_ptr<SettingIdWithContext>& po)
                       { return po->IsEqual(oPath); });
}

bool UsedBackgroundFormAttributeFilter::DoesSettingParticipateInExport(
    const SettingIdWithContext& oPath, bool fIsList) const
{
    // The policies object plays no part in this filter: the fixed paths and the contexts filter
    // decide, the same way for export and import.
    return CommonTest(
        oPath, fIsList, [this](const SettingIdWithContext& o) { return IsFixedPath(o); },
        &Self::DoesSettingParticipateInExport);
}

bool UsedBackgroundFormAttributeFilter::DoesSettingParticipateInImport(
    const SettingIdWithContext& oPath, bool fIsList) const
{
    return CommonTest(
        oPath, fIsList, [this](const SettingIdWithContext& o) { return IsFixedPath(o); },
        &Self::DoesSettingParticipateInImport);
}

std::unique_ptr<AttributeFilter> UsedBackgroundFormAttributeFilter::Clone() const
{
    return std::make_unique<UsedBackgroundFormAttributeFilter>(*this);
}

// ---- FaxPrintAttributeFilter

FaxPrintAttributeFilter::FaxPrintAttributeFilter(const FeaturePolicies& oPolicies,
                                                 IncludeOrExcludeContextsEnum eContexts,
                                                 IncludeOrExcludeFeaturesEnum eFeatures)
    : AttributeFilter(oPolicies, eContexts, eFeatures, SPECIFIED_VALUES_ONLY),
      m_oList({u"copies",
               u"sheet-collate",
               u"sides",
               u"color-effects-type",
               u"media-col",
               u"input-tray",
               u"media-color",
               u"media-type",
               u"tray-feed",
               u"print-quality-level",
               u"vdrv-page-rotation",
               u"print-settings",
               u"printer-resolution",
               u"output-bin",
               u"output-gloss-col",
               u"output-gloss-level",
               u"print-optimization-mixed-color-bw",
               u"rgb-monochrome-grayline-mapping",
               u"spot-color-mapping",
               u"job-name",
               u"document-format",
               u"requesting-user-name",
               u"job-password",
               u"job-password-encryption",
               u"printer-uri",
               u"creator-name-attributes",
               u"creator-name-pdl",
               u"creator-version-attributes",
               u"creator-version-pdl",
               u"file-name",
               u"job-id-from-client",
               u"job-originating-user-name",
               u"job-originating-user-domain",
               u"host-address-col",
               u"job-account-id",
               u"job-account-general-id",
               u"job-account-group-id",
               u"job-accounting-user-id",
               u"job-accounting-user-passcode",
               u"job-accounting-user-passcode-encryption",
               u"job-billing-id",
               u"job-billing-passcode",
               u"job-billing-passcode-encryption",
               u"job-accounting-data",
               u"fax-out-col",
               u"sender-col",
               u"charge-number",
               u"confirmation-sheet",
               u"notification-email-confirmation",
               u"notification-email-address",
               u"send-speed",
               u"job-hold-until",
               u"job-hold-until-time",
               u"output-quality",
               u"recipients-col",
               u"recipient-name",
               u"destination-uri",
               u"recipient-organization",
               u"recipient-mailbox-number",
               u"recipient-email-address",
               u"recipient-voice-phone-number",
               u"job-originating-user-password",
               u"job-originating-user-password-encryption"})
{
}

bool FaxPrintAttributeFilter::DoesSettingParticipateInExport(const SettingIdWithContext& oPath,
                                                             bool fIsList) const
{
    // Both conditions must hold: the leaf is in the fixed list, and the policy calls the path
    // printable. So `copies` on the list is still refused by an inclusive filter if the policy
    // says no. The list comes first and spares the policy call for other features. It looks at the
    // leaf alone, so a member of a collection must be listed under its own name.
    return CommonTest(
        oPath, fIsList,
        [this](const SettingIdWithContext& o)
        { return m_oList.Contains(LeafOf(o)) && GetPolicies().IsPrintedVpifCapable(o); },
        &Self::DoesSettingParticipateInExport);
}

bool FaxPrintAttributeFilter::DoesSettingParticipateInImport(const SettingIdWithContext& oPath,
                                                             bool fIsList) const
{
    // The predicate is a copy of the export one, so both need the same change if the rule is
    // altered.
    return CommonTest(
        oPath, fIsList,
        [this](const SettingIdWithContext& o)
        { return m_oList.Contains(LeafOf(o)) && GetPolicies().IsPrintedVpifCapable(o); },
        &Self::DoesSettingParticipateInImport);
}

std::unique_ptr<AttributeFilter> FaxPrintAttributeFilter::Clone() const
{
    return std::make_unique<FaxPrintAttributeFilter>(*this);
}

// ---- DriverVersionAttributeFilter

namespace
{
bool IsDriverVersionSetting(const SettingIdWithContext& oPath)
{
    // Any kind of driver data is accepted, and members below a driver version feature count along
    // with the feature itself.
    return DriverVersionAttributes::IsDriverVersionAttributeFeatureOrChildOfOne(
        oPath, KIND_OF_DRIVER_DATA_ANY);
}
}  // namespace

bool DriverVersionAttributeFilter::DoesSettingParticipateInExport(const SettingIdWithContext& oPath,
                                                                  bool fIsList) const
{
    // The test needs no state of the filter, so a plain function serves as the predicate. The flag
    // sends capability paths through it too, instead of letting an inclusive filter accept them
    // all.
    return CommonTest(oPath, fIsList, IsDriverVersionSetting, &Self::DoesSettingParticipateInExport,
                      true);
}

bool DriverVersionAttributeFilter::DoesSettingParticipateInImport(const SettingIdWithContext& oPath,
                                                                  bool fIsList) const
{
    // Same predicate and flag as export; just the climb differs, going through the import test.
    return CommonTest(oPath, fIsList, IsDriverVersionSetting, &Self::DoesSettingParticipateInImport,
                      true);
}

std::unique_ptr<AttributeFilter> DriverVersionAttributeFilter::Clone() const
{
    return std::make_unique<DriverVersionAttributeFilter>(*this);
}
