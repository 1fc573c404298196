// ListOfFeaturesCapability: the supported members of a collection and their
// job-ticket roles, copied when the view is built.
#include "datamodel/featureref/listoffeaturescapability.h"

#include "datamodel/capabilities/capabilitiesmanager.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

// Builds a snapshot of which members of a collection are supported and which of those take part in
// the job ticket, then answers lookups from it. The constructor does all the work: it copies the
// supported sets first, because the role loop walks that copy, and then asks the manager about
// each member. The query methods read only the stored sets, so later changes in the manager show
// up only in a newly built view. Index access and the feature count both run over the supported
// sets, so they have to change together.
ListOfFeaturesCapability::ListOfFeaturesCapability(const FeatureIdWithContext& oPath,
                                                   const FeaturePolicies& oPolicies,
                                                   const CapabilitiesManager& oCapabilities,
                                                   const IStateInfoManager* poStateInfo)
    : CapabilitiesNode(oPath, oPolicies, oCapabilities, poStateInfo)
{
    const FeatureIdWithContext& oList = GetFeatureIdWithContextRef();
    const SharedPtr<SharedFeatureIdIndexedSets> poSets =
        oCapabilities.GetSupportedFeatureSets(oList, true);
    // On null the member keeps its default-constructed value, and the code below works on that.
    if (poSets.Get() != nullptr)
        m_oSupportedFeatures = poSets->CreateDeepCopy();

    const FeatureIdWithContext oPrintVpif{FeatureId(DataModelIds::FEAT_VDRV_PRINT_VPIF)};
    // Leaving here keeps the three role sets empty, while the supported sets are already filled
    // and still answer.
    if (!oCapabilities.IsFeatureSupported(oPrintVpif, true, true))
        return;
    const FeatureId& oLeaf = static_cast<const FeatureId&>(oList.GetSetting());
    // Both the job root and a context parent get the member as a further level below the list; for
    // other collections the member replaces the last feature of the path.
    const bool fContextParent = !oList.IsFeatJob() && oLeaf.IsContextParentFeature();
    for (std::size_t uSet = 0; uSet < m_oSupportedFeatures.GetNumSharedFeatureIdSets(); ++uSet)
    {
        const SharedFeatureIdSet& oSet = m_oSupportedFeatures.GetSharedFeatureIdSetRef(uSet);
        for (const SharedAttributeIdPtr& poMember : oSet.GetSet())
        {
            const FeatureId& oMember = static_cast<const FeatureId&>(*poMember);
            // A fresh copy for each member, so that levels pushed for one don't pile up on the
            // next.
            FeatureIdWithContext oMemberPath(oList);
            if (fContextParent || oList.IsFeatJob())
                oMemberPath.PushFeature(oMember);
            else
                oMemberPath.SetFeatureId(oMember);
            // The job-ticket roles consider capabilities: the manager answers them.
            const FeaturePolicies& oManagerPolicies = oCapabilities;
            // The three roles are tested independently, so a member may end up in none, some or
            // all of the sets.
            if (oManagerPolicies.IsImportVpifCapable(oMemberPath))
                m_oLoadedFromVpif.InsertFeatureId(oMember);
            if (oManagerPolicies.IsExportVpifCapable(oMemberPath))
                m_oSavedInVpif.InsertFeatureId(oMember);
            if (oManagerPolicies.IsPrintedVpifCapable(oMemberPath))
                m_oPrintedInVpif.InsertFeatureId(oMember);
        }
    }
}

bool ListOfFeaturesCapability::IsSupported(const FeatureId& oFeature) const
{
    return m_oSupportedFeatures.IsFeatureIdInAnySet(oFeature);
}

unsigned int ListOfFeaturesCapability::GetNumberOfFeatures() const
{
    return static_cast<unsigned int>(m_oSupportedFeatures.GetTotalSize());
}

// With sets of 2 and 3 members, index 3 skips the first set, leaving 1, and gives the second
// member of the second set. Index 5 leaves 3, then 0, runs out of sets and throws.
const FeatureId& ListOfFeaturesCapability::GetFeatureId(unsigned int uIndex) const
{
    std::size_t uRemaining = uIndex;
    SharedFeatureIdIndexedSets oSets = m_oSupportedFeatures;  // shares the sets
    for (std::size_t uSet = 0; uSet < oSets.GetNumSharedFeatureIdSets(); ++uSet)
    {
        const SharedFeatureIdSet& oSet = oSets.GetSharedFeatureIdSetRef(uSet);
        if (uRemaining < oSet.GetSize())
        {
            auto it = oSet.GetSet().begin();
            std::advance(it, static_cast<std::ptrdiff_t>(uRemaining));
            return static_cast<const FeatureId&>(**it);
        }
        uRemaining -= oSet.GetSize();
    }
    QD_THROW(ExceptionIndexOutOfBounds);
}

bool ListOfFeaturesCapability::IsLoadedFromVpif(const FeatureId& oFeature) const
{
    return m_oLoadedFromVpif.IsFeatureIdInSet(oFeature);
}

bool ListOfFeaturesCapability::IsSavedInVpif(const FeatureId& oFeature) const
{
    return m_oSavedInVpif.IsFeatureIdInSet(oFeature);
}

bool ListOfFeaturesCapability::IsPrintedInVpif(const FeatureId& oFeature) const
{
    return m_oPrintedInVpif.IsFeatureIdInSet(oFeature);
}
