/*
 * Builds the path that leads to one capability and turns such a path back into the path of the
 * capability's feature. The public constructors copy a given path, set its list items to item 0
 * and make sure list-valued parents have an item, so that paths differing only in item numbers
 * come out equal; a separate factory keeps the numbers as they are. On the way back, media member
 * features get "media-col" put before them when the path lacks it. GetFeaturePathEnds gives the
 * two ends of that same path without allocating it, so the two methods must apply the same media
 * rule.
 */
#include "datamodel/attributes/capabilityidwithcontext.h"

#include "datamodel/datamodeldll/coredllperthreadstorage.h"

#include <algorithm>

namespace
{

// The member features of "media-col" (210) whose capabilities name their
// feature inside that collection.
constexpr std::int32_t s_aiMediaMembers[] = {163, 164, 168, 174, 175, 176, 177, 178,
                                             179, 180, 181, 182, 183, 184, 185, 193,
                                             238, 443, 444, 483, 578, 711, 732};

}  // namespace

CapabilityIdWithContext::CapabilityIdWithContext()
    : SettingIdWithContext(AttributeId::ATTRIBUTE_ID_CAPABILITY)
{
}

CapabilityIdWithContext::CapabilityIdWithContext(const FeatureIdWithContext& oFeaturePath,
                                                 DataModelIds::CapabilityTypeEnum eType)
    : CapabilityIdWithContext()
{
    // The copied path still ends in the feature itself; the capability takes that leaf's place in
    // the last step instead of being added after it.
    PushSettingIdWithContext(oFeaturePath);
    ZeroListOfValuesItemIds();
    EnsureParentListOfValuesHaveItemIds();
    SetSettingId(CapabilityId(oFeaturePath.GetSetting().GetFeatureEnum(), eType));
}

CapabilityIdWithContext::CapabilityIdWithContext(const SettingIdWithContext& oPath,
                                                 const CapabilityId& oCapability)
    : CapabilityIdWithContext()
{
    // Every list-valued feature of the path, its last one included, gets item 0
    // in front of what follows it.
    PushSettingIdWithContext(oPath);
    ZeroListOfValuesItemIds();
    // The capability goes on before the item ids are ensured: only then is the last feature of
    // oPath a parent, which gets item 0 if it is list-valued.
    PushSetting(oCapability);
    EnsureParentListOfValuesHaveItemIds();
}

void CapabilityIdWithContext::ZeroListOfValuesItemIds()
{
    // The items of a list share one description, the one of item 0: a
    // capability asked or declared at another item is the one of item 0.
    if (!ContainsNonZeroListOfValuesItemId())
        return;
    // This is a copy of the element list, whose shared pointers keep the elements alive when Clear
    // empties the path.
    const Elements vpoPath = GetPath();
    Clear();
    for (const SharedAttributeIdPtr& poElement : vpoPath)
    {
        if (poElement->GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_LIST_ITEM)
            PushListOfValuesItemId(ListOfValuesItemId(0));
        else
            PushSharedSetting(poElement);
    }
}

CapabilityIdWithContext::CapabilityIdWithContext(const CapabilityIdWithContext& oOther) = default;

CapabilityIdWithContext::CapabilityIdWithContext(CapabilityIdWithContext&& oOther) noexcept =
    default;

CapabilityIdWithContext& CapabilityIdWithContext::operator=(const CapabilityIdWithContext& oOther)
{
    SettingIdWithContext::operator=(oOther);
    return *this;
}

CapabilityIdWithContext::~CapabilityIdWithContext() = default;

CapabilityIdWithContext CapabilityIdWithContext::CreateCapabilityIdWithContextWithNonZeroItemIds(
    const SettingIdWithContext& oPath, const CapabilityId& oCapability)
{
    CapabilityIdWithContext oResult;
    // One element more than the source path, for the capability. Item ids are neither zeroed nor
    // ensured here, so oPath must already hold the ones wanted.
    oResult.ReserveElements(oPath.GetNumberOfElements() + 1);
    oResult.PushSettingIdWithContext(oPath);
    oResult.PushSetting(oCapability);
    return oResult;
}

std::unique_ptr<SettingIdWithContext> CapabilityIdWithContext::Clone() const
{
    return std::make_unique<CapabilityIdWithContext>(*this);
}

std::unique_ptr<SettingIdWithContext> CapabilityIdWithContext::CreateDefaultObject() const
{
    return std::make_unique<CapabilityIdWithContext>();
}

SharedPtr<FeatureIdWithContext, SettingIdWithContextCompare>
CapabilityIdWithContext::GetFeatureIdWithContext() const
{
    // poResult owns the object from the next line on, so an exception in a later push does not
    // leak it; poPath serves only to fill it.
    auto* poPath = new FeatureIdWithContext();
    SharedPtr<FeatureIdWithContext, SettingIdWithContextCompare> poResult(poPath);
    std::unique_ptr<SettingIdWithContext> poParent = GetSettingParent();
    if (poParent != nullptr && !poParent->IsFeatJob())
        poPath->PushSettingIdWithContext(*poParent);
    const DataModelIds::tagFeatureEnum eFeature = GetSetting().GetFeatureEnum();
    const bool fMediaMember =
        std::find(std::begin(s_aiMediaMembers), std::end(s_aiMediaMembers),
                  static_cast<std::int32_t>(eFeature)) != std::end(s_aiMediaMembers);
    // With feature 176 and a parent path that ends elsewhere, 210 and then 176 are pushed; if the
    // parent already ends with 210, only 176 is.
    if (fMediaMember)
    {
        const AttributeId& oLast = poPath->GetLeafAttributeId();
        // The kind of the leaf is tested before the cast, since the leaf may be a list item, which
        // is no FeatureId.
        const bool fEndsWithMediaCol =
            !poPath->IsFeatJob() &&
            oLast.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_FEATURE &&
            static_cast<const FeatureId&>(oLast).GetFeatureEnum() == DataModelIds::FEAT_MEDIA_COL;
        if (!fEndsWithMediaCol)
            poPath->PushSetting(FeatureId(DataModelIds::FEAT_MEDIA_COL));
    }
    poPath->PushSetting(FeatureId(eFeature));
    return poResult;
}

bool CapabilityIdWithContext::GetFeaturePathEnds(const AttributeId*& poFirst, FeatureId& oMediaCol,
                                                 FeatureId& oLast) const
{
    const DataModelIds::tagFeatureEnum eFeature = GetSetting().GetFeatureEnum();
    // The job's own feature is not pushed onto the path: its ends are others.
    if (eFeature == DataModelIds::FEAT_JOB)
        return false;
    oLast = FeatureId(eFeature);
    // The parent path is the elements above the leaf; it comes first whole.
    if (FindLeafSetting() > 0)
    {
        // poFirst points into this path here, and otherwise at one of the caller's two objects, so
        // it is valid only while these live and the path is unchanged.
        poFirst = &GetElement(0);
        return true;
    }
    const bool fMediaMember =
        std::find(std::begin(s_aiMediaMembers), std::end(s_aiMediaMembers),
                  static_cast<std::int32_t>(eFeature)) != std::end(s_aiMediaMembers);
    // Without a parent, feature 176 gives 210 as first and 176 as last, while feature 622 is both
    // first and last.
    if (fMediaMember)
    {
        oMediaCol = FeatureId(DataModelIds::FEAT_MEDIA_COL);
        poFirst = &oMediaCol;
    }
    else
        poFirst = &oLast;
    return true;
}

const CapabilityIdWithContext& CapabilityIdWithContext::GetConstantCapabilityIdWithContext(
    DataModelIds::tagFeatureEnum eFeature, DataModelIds::CapabilityTypeEnum eType)
{
    return CoreDllPerThreadStorage::GetConstantCapabilityIdWithContext(eFeature, eType);
}
