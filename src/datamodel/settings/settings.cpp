#include "datamodel/settings/settings.h"

#include "datamodel/attributes/attributevaluefactory.h"
#include "datamodel/attributes/booleanvalue.h"
#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/capabilityidwithcontext.h"
#include "datamodel/attributes/datetimevalue.h"
#include "datamodel/attributes/dimensionvalue.h"
#include "datamodel/attributes/featurepolicies.h"
#include "datamodel/attributes/integervalue.h"
#include "datamodel/attributes/listoffeaturessettingsreference.h"
#include "datamodel/attributes/optionvalue.h"
#include "datamodel/attributes/rangeofdimensionvalue.h"
#include "datamodel/attributes/rangeofintegervalue.h"
#include "datamodel/attributes/resolutionvalue.h"
#include "datamodel/attributes/setofsettingids.h"
#include "datamodel/attributes/stringvalue.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/supportedfeaturenotificationmanager.h"
#include "datamodel/settings/iattributefiltercreator.h"
#include "datamodel/settings/ilistoffeaturesnotifier.h"
#include "datamodel/translators/attributefilters.h"
#include "datamodel/translators/settingsimporter.h"
#include "datamodel/translators/settingsintersecter.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace
{

const FeatureChangeId s_oValueChanged(DataModelIds::FEAT_CHANGE_VALUE_CHANGED);
const FeatureChangeId s_oParentSpecified(DataModelIds::FEAT_CHANGE_PARENT_SPECIFIED_OR_CREATED);

bool IsSetting(const AttributeId& oId)
{
    const AttributeId::AttributeIdEnum e = oId.GetAttributeIdEnum();
    return e == AttributeId::ATTRIBUTE_ID_FEATURE || e == AttributeId::ATTRIBUTE_ID_CAPABILITY;
}

bool IsItem(const AttributeId& oId)
{
    return oId.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_LIST_ITEM;
}

std::uint32_t ItemIndex(const AttributeId& oId)
{
    return static_cast<const ListOfValuesItemId&>(oId).GetItemIndex();
}

bool IsListKind(AttributeValueEnum e)
{
    return e == AVTE_LISTOFVALUES || e == AVTE_LISTOFATTRIBUTES;
}

/// The feature a setting belongs to: the feature itself, or a capability's.
DataModelIds::tagFeatureEnum FeatureOf(const SettingId& oSetting)
{
    return oSetting.GetFeatureEnum();
}

/// The members of "media-col" that a path names without it.
bool IsMediaFeature(DataModelIds::tagFeatureEnum eFeature)
{
    switch (static_cast<std::int32_t>(eFeature))
    {
        case 163:
        case 164:
        case 168:
        case 193:
        case 238:
        case 443:
        case 444:
        case 483:
        case 578:
        case 711:
        case 732:
            return true;
        default:
            return eFeature >= 174 && eFeature <= 185;
    }
}

bool EndsInMediaCol(const SettingIdWithContext& oPath)
{
    if (oPath.GetNumberOfElements() == 0)
        return false;
    const AttributeId& oLast = oPath.GetLeafAttributeId();
    return oLast.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_FEATURE &&
           static_cast<const FeatureId&>(oLast).GetFeatureEnum() == DataModelIds::FEAT_MEDIA_COL;
}

/// The first `uCount` elements of a path, as a capability path when the last
/// setting among them is a capability, else as a feature path.
std::unique_ptr<SettingIdWithContext> MakePrefix(const SettingIdWithContext& oPath,
                                                 std::size_t uCount)
{
    const auto& vpoPath = oPath.GetPath();
    bool fCapability = false;
    for (std::size_t i = uCount; i-- > 0;)
    {
        if (IsSetting(*vpoPath[i]))
        {
            fCapability = vpoPath[i]->GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_CAPABILITY;
            break;
        }
    }
    std::unique_ptr<SettingIdWithContext> poPrefix;
    if (fCapability)
        poPrefix = std::make_unique<CapabilityIdWithContext>();
    else
        poPrefix = std::make_unique<FeatureIdWithContext>();
    for (std::size_t i = 0; i < uCount; ++i)
    {
        if (IsItem(*vpoPath[i]))
            poPrefix->PushListOfValuesItemId(static_cast<const ListOfValuesItemId&>(*vpoPath[i]));
        else
            poPrefix->PushSetting(static_cast<const SettingId&>(*vpoPath[i]));
    }
    return poPrefix;
}

/// The leaf of a path: its last setting and the list item right after it.
struct LeafInfo
{
    bool fValid = false;
    std::size_t uLeaf = 0;                       ///< index of the leaf setting
    const SettingId* poSetting = nullptr;        ///< null for the job
    const ListOfValuesItemId* poItem = nullptr;  ///< the item after the leaf, if any
};

/// Fills `oLeaf` (as it was default-made) in place. Filling a returned copy
/// cost a stalled load on every read: the copy was read back in wider words
/// than it had just been written in.
void FillLeafInfo(const SettingIdWithContext& oPath, LeafInfo& oLeaf)
{
    const auto& vpoPath = oPath.GetPath();
    const std::size_t n = vpoPath.size();
    if (n == 0)
    {
        oLeaf.fValid = true;
        return;
    }
    if (IsSetting(*vpoPath[n - 1]))
    {
        oLeaf.uLeaf = n - 1;
    }
    else if (IsItem(*vpoPath[n - 1]) && n >= 2 && IsSetting(*vpoPath[n - 2]))
    {
        oLeaf.uLeaf = n - 2;
        oLeaf.poItem = static_cast<const ListOfValuesItemId*>(vpoPath[n - 1].Get());
    }
    else
    {
        return;
    }
    oLeaf.poSetting = static_cast<const SettingId*>(vpoPath[oLeaf.uLeaf].Get());
    oLeaf.fValid = true;
    // A path of the job-level feature alone names the root, as the empty path does.
    if (n == 1 && oLeaf.poSetting->GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_FEATURE &&
        oLeaf.poSetting->GetFeatureEnum() == DataModelIds::FEAT_JOB)
        oLeaf.poSetting = nullptr;
}

LeafInfo GetLeafInfo(const SettingIdWithContext& oPath)
{
    LeafInfo oLeaf;
    FillLeafInfo(oPath, oLeaf);
    return oLeaf;
}

/// The path without its trailing list item.
std::unique_ptr<SettingIdWithContext> WithoutLeafItem(const SettingIdWithContext& oPath)
{
    SharedListOfValuesItemIdPtr poItem;
    return oPath.GetWithoutLeafListOfValuesItemId(poItem);
}

bool SameValues(const ListOfValues& oList,
                const std::vector<std::unique_ptr<AttributeValue>>& vpoValues)
{
    if (oList.GetNumberOfAttributes() != vpoValues.size())
        return false;
    for (std::uint32_t u = 0; u < oList.GetNumberOfAttributes(); ++u)
    {
        const AttributeValue* poOld = oList.GetAttributeValueByIndex(u);
        if (poOld == nullptr || !poOld->IsEqual(*vpoValues[u]))
            return false;
    }
    return true;
}

}  // namespace

/// The outcome of a path walk.
struct Settings::Resolved
{
    LeafInfo oLeaf;
    bool fRoot = false;                ///< the path names the root collection
    ListValue* poContainer = nullptr;  ///< holds the leaf attribute
    Attribute* poAttribute = nullptr;  ///< the leaf attribute; null when absent
    bool fPathUnspecified = false;     ///< a list value above the leaf is unspecified
    /// The normalised path when the walk had to complete parent list items.
    std::unique_ptr<SettingIdWithContext> poNormalised;

    AttributeValue* GetValue() const
    {
        return poAttribute != nullptr ? poAttribute->GetAttributeValuePtr() : nullptr;
    }
};

// ----------------------------------------------------------------------------
// Construction

Settings::Settings(const SettingsContext& oContext)
    : m_oContext(oContext),
      m_poRoot(std::make_unique<Attribute>(FeatureId(DataModelIds::FEAT_JOB),
                                           std::make_unique<ListOfAttributes>())),
      m_oFeatureListCaches(CVString(u"Feature List Caches"))
{
}

// The feature-list cache starts empty: every miss is rebuilt from its list,
// so an empty cache is always consistent with the copied tree.
Settings::Settings(const Settings& oOther)
    : m_oContext(oOther.m_oContext),
      m_poRoot(std::make_unique<Attribute>(*oOther.m_poRoot)),
      m_oFeatureListCaches(CVString(u"Feature List Caches"))
{
}

namespace
{

/// The filter of every feature (channel 201) for an import into a store:
/// made by the context's filter creator, or from its feature policies; null
/// for a store that has neither.
std::unique_ptr<AttributeFilter> AllFeaturesFilterFor(const SettingsContext& oContext)
{
    if (IAttributeFilterCreator* poCreator = oContext.GetAttributeFilterCreator())
    {
        std::unique_ptr<AttributeFilter> poFilter = poCreator->CreateAttributeFilter(
            FPE_ALL_FEATURES, oContext.GetContextFilter(), IOEFE_INCLUSIVE);
        if (auto* poChannel = dynamic_cast<AttributeFilter*>(poFilter.get()))
        {
            poFilter.release();
            return std::unique_ptr<AttributeFilter>(poChannel);
        }
    }
    if (const FeaturePolicies* poPolicies = oContext.GetFeaturePolicies())
        return CreateChannelAttributeFilter(*poPolicies, poPolicies->GetMode(), FPE_ALL_FEATURES,
                                            oContext.GetContextFilter(), IOEFE_INCLUSIVE);
    return nullptr;
}

}  // namespace

// A store without filter creator and policies (one built outside a data
// model) takes the other's tree as it stands: with no policies there is
// nothing to filter by.
Settings& Settings::operator=(const Settings& oOther)
{
    if (&oOther == this)
        return *this;
    if (std::unique_ptr<AttributeFilter> poFilter = AllFeaturesFilterFor(m_oContext))
    {
        SettingsImporter oImporter(std::move(poFilter), *this);
        oImporter.ImportSettings(oOther);
        return *this;
    }
    const FeatureIdWithContext oRoot;
    ImportElements(oRoot, GetRootListOfAttributes(), oOther.GetRootListOfAttributes(), false,
                   nullptr);
    return *this;
}

Settings::~Settings() = default;

void Settings::ImportSettings(const Settings& oSource, const AttributeFilter* poFilter,
                              bool fKeepUnspecified)
{
    if (&oSource == this)
        return;
    std::unique_ptr<AttributeFilter> poChannel;
    if (const auto* po = dynamic_cast<const AttributeFilter*>(poFilter))
        poChannel = po->Clone();
    else if (poFilter == nullptr)
        poChannel = AllFeaturesFilterFor(m_oContext);
    if (poChannel != nullptr)
    {
        if (fKeepUnspecified)
            poChannel->SetSpecifiedValuesMode(SPECIFIED_VALUES_ONLY);
        SettingsImporter oImporter(std::move(poChannel), *this);
        oImporter.ImportSettings(oSource);
        return;
    }
    const AttributeFilter* poPrevious = m_poImportFilter;
    m_poImportFilter = poFilter;
    struct Restore
    {
        Settings* poSettings;
        const AttributeFilter* poFilter;
        ~Restore() { poSettings->m_poImportFilter = poFilter; }
    } oRestore{this, poPrevious};
    const FeatureIdWithContext oRoot;
    ImportElements(oRoot, GetRootListOfAttributes(), oSource.GetRootListOfAttributes(),
                   fKeepUnspecified, nullptr);
}

const ListOfAttributes& Settings::GetRootListOfAttributes() const
{
    return static_cast<const ListOfAttributes&>(*m_poRoot->GetAttributeValuePtr());
}

ListOfAttributes& Settings::GetRootListOfAttributes()
{
    return static_cast<ListOfAttributes&>(*m_poRoot->GetAttributeValuePtr());
}

// ----------------------------------------------------------------------------
// Path resolution

bool Settings::Resolve(const SettingIdWithContext& oId, bool fCreate, Resolved& oOut) const
{
    // Only a walk with creation changes the tree, and only through a
    // non-const store (`ResolveForWrite`).
    auto& oSelf = const_cast<Settings&>(*this);
    oOut.oLeaf = LeafInfo();
    FillLeafInfo(oId, oOut.oLeaf);
    if (!oOut.oLeaf.fValid)
        return false;
    if (oOut.oLeaf.poSetting == nullptr)
    {
        oOut.fRoot = true;
        oOut.poAttribute = m_poRoot.get();
        return true;
    }

    const auto& vpoPath = oId.GetPath();
    auto* poCurrent = static_cast<ListValue*>(m_poRoot->GetAttributeValuePtr());
    auto fnEnter = [&](AttributeValue* poValue) -> bool
    {
        if (poValue == nullptr || !poValue->IsList())
            return false;
        poCurrent = static_cast<ListValue*>(poValue);
        if (!poCurrent->IsSpecified())
            oOut.fPathUnspecified = true;
        return true;
    };
    // A setting met inside a list of values means item 0 of that list: walk
    // again with the parent lists completed.
    auto fnNormalise = [&]() -> bool
    {
        if (oOut.poNormalised != nullptr)
            return false;
        std::unique_ptr<SettingIdWithContext> poPath = oId.Clone();
        if (poPath->EnsureParentListOfValuesHaveItemIds())
            return false;  // nothing to complete: the path does not fit the tree
        Resolved oAgain;
        oAgain.poNormalised = std::move(poPath);
        const SettingIdWithContext& oPath = *oAgain.poNormalised;
        const bool fResult = Resolve(oPath, fCreate, oAgain);
        std::unique_ptr<SettingIdWithContext> poKeep = std::move(oAgain.poNormalised);
        oOut = std::move(oAgain);
        oOut.poNormalised = std::move(poKeep);
        return fResult;
    };

    for (std::size_t i = 0; i < oOut.oLeaf.uLeaf; ++i)
    {
        const AttributeId& oElement = *vpoPath[i];
        Attribute* poAttribute = nullptr;
        if (IsItem(oElement))
        {
            if (poCurrent->GetAttributeValueType() != AVTE_LISTOFVALUES)
                return false;
            poAttribute = poCurrent->FindAttributeByIndex(ItemIndex(oElement));
            if (poAttribute == nullptr)
            {
                if (!fCreate)
                    return false;
                poAttribute = oSelf.CreateListItem(oId, i, *poCurrent, oOut.fPathUnspecified);
            }
        }
        else
        {
            if (poCurrent->GetAttributeValueType() == AVTE_LISTOFVALUES)
                return fnNormalise();
            poAttribute = poCurrent->GetAttribute(oElement);
            if (poAttribute == nullptr)
            {
                if (!fCreate)
                    return false;
                poAttribute = oSelf.CreateParentAttribute(oId, i, *poCurrent,
                                                          static_cast<const SettingId&>(oElement),
                                                          oOut.fPathUnspecified);
            }
        }
        if (!fnEnter(poAttribute->GetAttributeValuePtr()))
            return false;
    }

    const SettingId& oLeaf = *oOut.oLeaf.poSetting;
    if (poCurrent->GetAttributeValueType() == AVTE_LISTOFVALUES)
        return fnNormalise();
    if (oOut.oLeaf.poItem != nullptr)
    {
        // The items of a list-valued leaf lie in its own list of values.
        Attribute* poList = poCurrent->GetAttribute(oLeaf);
        if (poList == nullptr)
        {
            if (!fCreate)
                return false;
            poList = oSelf.CreateParentAttribute(oId, oOut.oLeaf.uLeaf, *poCurrent, oLeaf,
                                                 oOut.fPathUnspecified);
        }
        AttributeValue* poValue = poList->GetAttributeValuePtr();
        if (poValue == nullptr || poValue->GetAttributeValueType() != AVTE_LISTOFVALUES)
            return false;
        fnEnter(poValue);
        oOut.poContainer = poCurrent;
        oOut.poAttribute = poCurrent->FindAttributeByIndex(oOut.oLeaf.poItem->GetItemIndex());
        return true;
    }
    oOut.poContainer = poCurrent;
    oOut.poAttribute = poCurrent->GetAttribute(oLeaf);
    return true;
}

bool Settings::CanCreate(const SettingIdWithContext& oId) const
{
    const LeafInfo oLeaf = GetLeafInfo(oId);
    if (!oLeaf.fValid)
        return false;
    if (oLeaf.poSetting == nullptr)
        return true;
    std::unique_ptr<SettingIdWithContext> poPath = oId.Clone();
    poPath->EnsureParentListOfValuesHaveItemIds();
    const auto& vpoPath = poPath->GetPath();
    const LeafInfo oNormalLeaf = GetLeafInfo(*poPath);

    const AttributeValue* poCurrent = m_poRoot->GetAttributeValuePtr();
    bool fMissing = false;  // from here on everything is new
    AttributeValueEnum eNewKind = AVTE_LISTOFATTRIBUTES;
    for (std::size_t i = 0; i < oNormalLeaf.uLeaf; ++i)
    {
        const AttributeId& oElement = *vpoPath[i];
        if (IsItem(oElement))
        {
            const std::uint32_t uIndex = ItemIndex(oElement);
            if (fMissing)
            {
                if (eNewKind != AVTE_LISTOFVALUES || uIndex != 0)
                    return false;
                const auto& oList = static_cast<const SettingId&>(*vpoPath[i - 1]);
                eNewKind = oList.GetSyntax();
                if (!IsListKind(eNewKind))
                    return false;
                continue;
            }
            if (poCurrent->GetAttributeValueType() != AVTE_LISTOFVALUES)
                return false;
            const auto& oList = static_cast<const ListValue&>(*poCurrent);
            const Attribute* poAttribute = oList.FindAttributeByIndex(uIndex);
            if (poAttribute == nullptr)
            {
                if (uIndex != oList.GetNumberOfAttributes())
                    return false;
                eNewKind = static_cast<const SettingId&>(*vpoPath[i - 1]).GetSyntax();
                if (!IsListKind(eNewKind))
                    return false;
                fMissing = true;
                continue;
            }
            poCurrent = poAttribute->GetAttributeValuePtr();
        }
        else
        {
            const auto& oSetting = static_cast<const SettingId&>(oElement);
            if (fMissing)
            {
                if (eNewKind != AVTE_LISTOFATTRIBUTES)
                    return false;
                eNewKind = oSetting.GetUniqueSyntax();
                if (!IsListKind(eNewKind))
                    return false;
                continue;
            }
            if (poCurrent->GetAttributeValueType() != AVTE_LISTOFATTRIBUTES)
                return false;
            const Attribute* poAttribute =
                static_cast<const ListValue&>(*poCurrent).GetAttribute(oSetting);
            if (poAttribute == nullptr)
            {
                eNewKind = oSetting.GetUniqueSyntax();
                if (!IsListKind(eNewKind))
                    return false;
                fMissing = true;
                continue;
            }
            poCurrent = poAttribute->GetAttributeValuePtr();
        }
        if (poCurrent == nullptr || !poCurrent->IsList())
            return false;
    }
    if (fMissing)
    {
        if (eNewKind != AVTE_LISTOFATTRIBUTES)
            return false;
        if (oNormalLeaf.poItem != nullptr)
            return oNormalLeaf.poItem->GetItemIndex() == 0 &&
                   oNormalLeaf.poSetting->GetUniqueSyntax() == AVTE_LISTOFVALUES;
        return true;
    }
    if (poCurrent->GetAttributeValueType() != AVTE_LISTOFATTRIBUTES)
        return false;
    if (oNormalLeaf.poItem == nullptr)
        return true;
    const Attribute* poList =
        static_cast<const ListValue&>(*poCurrent).GetAttribute(*oNormalLeaf.poSetting);
    if (poList == nullptr)
        return oNormalLeaf.poItem->GetItemIndex() == 0 &&
               oNormalLeaf.poSetting->GetUniqueSyntax() == AVTE_LISTOFVALUES;
    const AttributeValue* poValue = poList->GetAttributeValuePtr();
    if (poValue == nullptr || poValue->GetAttributeValueType() != AVTE_LISTOFVALUES)
        return false;
    return oNormalLeaf.poItem->GetItemIndex() <=
           static_cast<const ListValue&>(*poValue).GetNumberOfAttributes();
}

bool Settings::ResolveForWrite(const SettingIdWithContext& oId, Resolved& oOut)
{
    // Most writes find their container: only a path that lacks parts is
    // checked for whether it can be made before anything is created.
    if (Resolve(oId, false, oOut) && (oOut.fRoot || oOut.poContainer != nullptr))
        return true;
    oOut = Resolved();
    if (!m_oContext.GetCreationSwitch() || !CanCreate(oId))
        return false;
    return Resolve(oId, true, oOut) && (oOut.fRoot || oOut.poContainer != nullptr);
}

ListValue& Settings::CreateParentLists(const SettingIdWithContext& oId, bool& fPathUnspecified,
                                       const char16_t* /*pszFunction*/)
{
    Resolved oResolved;
    if (!ResolveForWrite(oId, oResolved) || oResolved.fRoot)
        QD_THROW(ExceptionFeatureNotFound);
    fPathUnspecified = oResolved.fPathUnspecified;
    return *oResolved.poContainer;
}

Attribute* Settings::CreateParentAttribute(const SettingIdWithContext& oId, std::size_t uIndex,
                                           ListValue& oContainer, const SettingId& oSetting,
                                           bool fPathUnspecified)
{
    std::unique_ptr<AttributeId> poId = oSetting.Clone();
    ListValue& oNew = oContainer.AddListAttribute(*poId, oSetting.GetUniqueSyntax());
    Attribute* poAttribute = oContainer.GetAttribute(oSetting);
    if (!fPathUnspecified)
    {
        std::unique_ptr<SettingIdWithContext> poPrefix = MakePrefix(oId, uIndex + 1);
        ReportValueChanged(*poPrefix);
        ReportNewlySpecifiedParentAndLogicalSpecifiedStateChangesForChildren(*poPrefix, oNew, true,
                                                                             true);
    }
    return poAttribute;
}

Attribute* Settings::CreateListItem(const SettingIdWithContext& oId, std::size_t uIndex,
                                    ListValue& oList, bool fPathUnspecified)
{
    // The element before an item is the list's setting.
    const auto& oSetting = static_cast<const SettingId&>(*oId.GetPath()[uIndex - 1]);
    ListOfValuesItemId oItem(oList.GetNumberOfAttributes());
    ListValue& oNew = oList.AddListAttribute(oItem, oSetting.GetSyntax());
    Attribute* poAttribute = oList.FindAttributeByIndex(oItem.GetItemIndex());
    std::unique_ptr<SettingIdWithContext> poListPath = MakePrefix(oId, uIndex);
    std::unique_ptr<SettingIdWithContext> poItemPath = MakePrefix(oId, uIndex + 1);
    ReportValueChanged(*poListPath);
    if (oNew.GetAttributeValueType() == AVTE_LISTOFATTRIBUTES)
    {
        std::unique_ptr<AttributeValue> poInitial =
            m_oContext.CreateInitialAttributeValue(*poItemPath, oSetting, &oItem, true);
        if (poInitial != nullptr && poInitial->GetAttributeValueType() == AVTE_LISTOFATTRIBUTES)
        {
            const DeferSettingsNotifications oDefer(m_oContext);
            ImportElements(*poItemPath, oNew, static_cast<const ListValue&>(*poInitial), false,
                           nullptr);
        }
    }
    ReportValueChanged(*poItemPath);
    if (!fPathUnspecified)
        ReportNewlySpecifiedParentAndLogicalSpecifiedStateChangesForChildren(*poItemPath, oNew,
                                                                             true, true);
    return poAttribute;
}

const Attribute* Settings::FindAttribute(const SettingIdWithContext& oId) const
{
    Resolved oResolved;
    return Resolve(oId, false, oResolved) ? oResolved.poAttribute : nullptr;
}

const AttributeValue* Settings::FindValue(const SettingIdWithContext& oId) const
{
    bool fPathUnspecified = false;
    return FindValue(oId, fPathUnspecified);
}

const AttributeValue* Settings::FindValue(const SettingIdWithContext& oId,
                                          bool& fPathUnspecified) const
{
    Resolved oResolved;
    if (!Resolve(oId, false, oResolved))
        return nullptr;
    fPathUnspecified = oResolved.fPathUnspecified;
    return oResolved.GetValue();
}

// ----------------------------------------------------------------------------
// Reading

template <class ValueClass, AttributeValueEnum eKind>
const ValueClass* Settings::FindTyped(const SettingIdWithContext& oId,
                                      SettingStateEnum& eState) const
{
    Resolved oResolved;
    const AttributeValue* poValue = Resolve(oId, false, oResolved) ? oResolved.GetValue() : nullptr;
    if (poValue == nullptr || poValue->GetAttributeValueType() != eKind)
    {
        eState = SETTING_ABSENT;
        return nullptr;
    }
    eState = poValue->IsSpecified() && !oResolved.fPathUnspecified ? SETTING_SPECIFIED
                                                                   : SETTING_UNSPECIFIED;
    return static_cast<const ValueClass*>(poValue);
}

bool Settings::IsSettingSpecified(const SettingIdWithContext& oId) const
{
    bool fPathUnspecified = false;
    const AttributeValue* poValue = FindValue(oId, fPathUnspecified);
    return poValue != nullptr && poValue->IsSpecified() && !fPathUnspecified;
}

std::uint32_t Settings::GetNumberOfListItems(const SettingIdWithContext& oId) const
{
    const AttributeValue* poValue = FindValue(oId);
    if (poValue == nullptr || !poValue->IsList())
        return 0;
    return static_cast<const ListValue&>(*poValue).GetNumberOfAttributes();
}

ContextSet Settings::GetContextSetOfListItems(const SettingIdWithContext& oId) const
{
    ContextSet oSet;
    const AttributeValue* poValue = FindValue(oId);
    if (poValue == nullptr || !poValue->IsList())
        return oSet;
    const auto& oList = static_cast<const ListValue&>(*poValue);
    for (std::unique_ptr<ListValueIterator> poIt = oList.GetIterator(); oList.IsValid(*poIt);
         oList.Increment(*poIt))
    {
        const Attribute* poElement = oList.GetAttribute(*poIt);
        if (poElement == nullptr)
            continue;
        std::unique_ptr<SettingIdWithContext> poChild =
            GetSettingIdWithContextForChild(oId, poElement->GetAttributeId(), false);
        if (poChild != nullptr &&
            poChild->GetSettingIdWithContextKind() == AttributeId::ATTRIBUTE_ID_FEATURE)
            oSet.Add(FeatureIdWithContext(*poChild));
    }
    return oSet;
}

bool Settings::IsListOfFeaturesCapabilityId(const SettingIdWithContext& oId)
{
    const LeafInfo oLeaf = GetLeafInfo(oId);
    if (oLeaf.poSetting == nullptr ||
        oLeaf.poSetting->GetAttributeIdEnum() != AttributeId::ATTRIBUTE_ID_CAPABILITY)
        return false;
    const auto& oCapability = static_cast<const CapabilityId&>(*oLeaf.poSetting);
    const DataModelIds::CapabilityTypeEnum eType = oCapability.GetCapabilityTypeEnum();
    if (eType != DataModelIds::CAPTYPE_SUPPORTED_FEATURES &&
        eType != DataModelIds::CAPTYPE_REQUIRED_FEATURES &&
        eType != DataModelIds::CAPTYPE_USER_DEFINABLE)
        return false;
    return oCapability.GetUniqueSyntax() == AVTE_LISTOFVALUES &&
           oCapability.GetSyntax() == AVTE_OPTION &&
           oCapability.GetCpssSyntax().GetSyntaxEnum() == CpssSyntax::ECPSS_1SETOF_KEYWORD;
}

std::unique_ptr<AttributeId> Settings::GetOptionAttributeId(const SettingIdWithContext& oId,
                                                            SettingStateEnum& eState) const
{
    const OptionValue* poOption = FindTyped<OptionValue, AVTE_OPTION>(oId, eState);
    if (poOption == nullptr)
        return nullptr;
    return poOption->GetValue().Clone();
}

SettingStateEnum Settings::GetOptionValue(const SettingIdWithContext& oId, ValueId& oValue) const
{
    SettingStateEnum eState = SETTING_ABSENT;
    const OptionValue* poOption = FindTyped<OptionValue, AVTE_OPTION>(oId, eState);
    if (poOption == nullptr ||
        poOption->GetValue().GetAttributeIdEnum() != AttributeId::ATTRIBUTE_ID_VALUE)
        return SETTING_ABSENT;
    oValue = poOption->GetValueIdValueStaticCast();
    return eState;
}

SettingStateEnum Settings::GetIntegerValue(const SettingIdWithContext& oId,
                                           std::uint32_t& uValue) const
{
    SettingStateEnum eState = SETTING_ABSENT;
    if (const auto* po = FindTyped<IntegerValue, AVTE_INTEGER>(oId, eState))
        uValue = static_cast<std::uint32_t>(po->GetValue());
    return eState;
}

SettingStateEnum Settings::GetBooleanValue(const SettingIdWithContext& oId, bool& fValue) const
{
    SettingStateEnum eState = SETTING_ABSENT;
    if (const auto* po = FindTyped<BooleanValue, AVTE_BOOLEAN>(oId, eState))
        fValue = po->GetValue();
    return eState;
}

SettingStateEnum Settings::GetDimensionValue(const SettingIdWithContext& oId,
                                             Dimension& oValue) const
{
    SettingStateEnum eState = SETTING_ABSENT;
    if (const auto* po = FindTyped<DimensionValue, AVTE_DIMENSION>(oId, eState))
        oValue = po->GetDimensionValue();
    return eState;
}

SettingStateEnum Settings::GetStringValue(const SettingIdWithContext& oId, CVString& sValue) const
{
    SettingStateEnum eState = SETTING_ABSENT;
    if (const auto* po = FindTyped<StringValue, AVTE_STRING>(oId, eState))
        sValue = po->GetValue();
    return eState;
}

SettingStateEnum Settings::GetDateTimeValue(const SettingIdWithContext& oId, UtcTime& oValue) const
{
    SettingStateEnum eState = SETTING_ABSENT;
    if (const auto* po = FindTyped<DateTimeValue, AVTE_DATETIME>(oId, eState))
        oValue = po->GetDateTimeValue();
    return eState;
}

SettingStateEnum Settings::GetRangeValue(const SettingIdWithContext& oId, std::int32_t& iLower,
                                         std::int32_t& iUpper) const
{
    SettingStateEnum eState = SETTING_ABSENT;
    if (const auto* po = FindTyped<RangeOfIntegerValue, AVTE_RANGEOFINTEGER>(oId, eState))
    {
        iLower = po->GetLowerBound();
        iUpper = po->GetUpperBound();
    }
    return eState;
}

SettingStateEnum Settings::GetRangeOfDimensionValue(const SettingIdWithContext& oId,
                                                    Dimension& oLower, Dimension& oUpper) const
{
    SettingStateEnum eState = SETTING_ABSENT;
    if (const auto* po = FindTyped<RangeOfDimensionValue, AVTE_RANGEOFDIMENSION>(oId, eState))
    {
        oLower = po->GetLowerBound();
        oUpper = po->GetUpperBound();
    }
    return eState;
}

SettingStateEnum Settings::GetResolutionValue(const SettingIdWithContext& oId,
                                              Resolution& oValue) const
{
    SettingStateEnum eState = SETTING_ABSENT;
    if (const auto* po = FindTyped<ResolutionValue, AVTE_RESOLUTION>(oId, eState))
        oValue = Resolution(po->GetCrossFeed(), po->GetFeedDirection(), po->GetUnits());
    return eState;
}

ListOfValuesSettingsReference Settings::GetListOfValuesReference(const SettingIdWithContext& oId,
                                                                 SettingStateEnum& eState) const
{
    const ListOfValues* poList = FindTyped<ListOfValues, AVTE_LISTOFVALUES>(oId, eState);
    if (poList == nullptr ||
        (poList->GetElementKind() != AVTE_OPTION && poList->GetElementKind() != AVTE_UNSPECIFIED))
    {
        eState = SETTING_ABSENT;
        return ListOfValuesSettingsReference();
    }
    return ListOfValuesSettingsReference(poList, false);
}

SettingStateEnum Settings::GetListOfOptionValues(const SettingIdWithContext& oId,
                                                 std::vector<ValueId>& voValues) const
{
    SettingStateEnum eState = SETTING_ABSENT;
    const ListOfValuesSettingsReference oReference = GetListOfValuesReference(oId, eState);
    if (eState != SETTING_ABSENT)
    {
        voValues.clear();
        oReference.GetVectorOfValues(voValues);
    }
    return eState;
}

ListOfFeaturesSettingsReference Settings::GetListOfFeaturesReference(
    const SettingIdWithContext& oId, SettingStateEnum& eState)
{
    const ListOfValues* poList = FindTyped<ListOfValues, AVTE_LISTOFVALUES>(oId, eState);
    if (poList != nullptr && poList->GetElementKind() != AVTE_OPTION &&
        poList->GetElementKind() != AVTE_UNSPECIFIED)
    {
        eState = SETTING_ABSENT;
        poList = nullptr;
    }
    return ListOfFeaturesSettingsReference(*this, oId, const_cast<ListOfValues*>(poList), false);
}

namespace
{

template <class ValueClass, class Out, class Make>
SettingStateEnum ReadList(const ListOfValues* poList, SettingStateEnum eState,
                          AttributeValueEnum eElementKind, std::vector<Out>& voOut, Make fnMake)
{
    if (poList == nullptr ||
        (poList->GetElementKind() != eElementKind && poList->GetElementKind() != AVTE_UNSPECIFIED))
        return SETTING_ABSENT;
    voOut.clear();
    for (std::uint32_t u = 0; u < poList->GetNumberOfAttributes(); ++u)
    {
        const AttributeValue* poValue = poList->GetAttributeValueByIndex(u);
        if (poValue != nullptr && poValue->GetAttributeValueType() == eElementKind)
            voOut.push_back(fnMake(static_cast<const ValueClass&>(*poValue)));
    }
    return eState;
}

}  // namespace

SettingStateEnum Settings::GetListOfStringValues(const SettingIdWithContext& oId,
                                                 std::vector<CVString>& vsValues) const
{
    SettingStateEnum eState = SETTING_ABSENT;
    const ListOfValues* poList = FindTyped<ListOfValues, AVTE_LISTOFVALUES>(oId, eState);
    return ReadList<StringValue>(poList, eState, AVTE_STRING, vsValues,
                                 [](const StringValue& o) { return o.GetValue(); });
}

SettingStateEnum Settings::GetListOfResolutionValues(const SettingIdWithContext& oId,
                                                     std::vector<Resolution>& voValues) const
{
    SettingStateEnum eState = SETTING_ABSENT;
    const ListOfValues* poList = FindTyped<ListOfValues, AVTE_LISTOFVALUES>(oId, eState);
    return ReadList<ResolutionValue>(
        poList, eState, AVTE_RESOLUTION, voValues,
        [](const ResolutionValue& o)
        { return Resolution(o.GetCrossFeed(), o.GetFeedDirection(), o.GetUnits()); });
}

SettingStateEnum Settings::GetListOfIntegerRangesValue(const SettingIdWithContext& oId,
                                                       std::vector<RangeOfInteger>& voValues) const
{
    SettingStateEnum eState = SETTING_ABSENT;
    const ListOfValues* poList = FindTyped<ListOfValues, AVTE_LISTOFVALUES>(oId, eState);
    return ReadList<RangeOfIntegerValue>(
        poList, eState, AVTE_RANGEOFINTEGER, voValues,
        [](const RangeOfIntegerValue& o)
        { return RangeOfInteger(o.GetLowerBound(), o.GetUpperBound()); });
}

SettingStateEnum Settings::GetListOfRangesValue(const SettingIdWithContext& oId,
                                                std::vector<PageRange>& voValues) const
{
    SettingStateEnum eState = SETTING_ABSENT;
    const ListOfValues* poList = FindTyped<ListOfValues, AVTE_LISTOFVALUES>(oId, eState);
    return ReadList<RangeOfIntegerValue>(
        poList, eState, AVTE_RANGEOFINTEGER, voValues,
        [](const RangeOfIntegerValue& o)
        {
            const auto ToPage = [](std::int32_t i)
            { return static_cast<std::uint32_t>(std::max(i, 0)); };
            const RangeOfInteger oOrdered(o.GetLowerBound(), o.GetUpperBound());
            return PageRange(ToPage(oOrdered.GetLowerBound()), ToPage(oOrdered.GetUpperBound()));
        });
}

std::unique_ptr<AttributeValue> Settings::CloneAttributeValue(const SettingIdWithContext& oId,
                                                              SettingStateEnum& eState) const
{
    bool fPathUnspecified = false;
    const AttributeValue* poValue = FindValue(oId, fPathUnspecified);
    if (poValue == nullptr)
    {
        eState = SETTING_ABSENT;
        return nullptr;
    }
    eState = poValue->IsSpecified() && !fPathUnspecified ? SETTING_SPECIFIED : SETTING_UNSPECIFIED;
    return poValue->Clone();
}

// ----------------------------------------------------------------------------
// Writing

void Settings::SetIsSpecified(const SettingIdWithContext& oId, bool fSpecified)
{
    SetValueHelper(oId, nullptr, &fSpecified, false, false, nullptr);
}

void Settings::SetOptionValue(const SettingIdWithContext& oId, const AttributeId& oValue,
                              bool fSpecified)
{
    auto poValue = std::make_unique<OptionValue>(oValue);
    if (!fSpecified)
        poValue->SetIsSpecified(false);
    SetValue(oId, std::move(poValue));
}

void Settings::SetIntegerValue(const SettingIdWithContext& oId, std::uint32_t uValue)
{
    SetValue(oId, std::make_unique<IntegerValue>(static_cast<std::int32_t>(uValue)));
}

void Settings::SetBooleanValue(const SettingIdWithContext& oId, bool fValue)
{
    SetValue(oId, std::make_unique<BooleanValue>(fValue));
}

void Settings::SetDimensionValue(const SettingIdWithContext& oId, const Dimension& oValue)
{
    SetValue(oId, std::make_unique<DimensionValue>(oValue));
}

void Settings::SetStringValue(const SettingIdWithContext& oId, const CVString& sValue)
{
    SetValue(oId, std::make_unique<StringValue>(sValue));
}

void Settings::SetDateTimeValue(const SettingIdWithContext& oId, const UtcTime& oValue)
{
    SetValue(oId, std::make_unique<DateTimeValue>(oValue));
}

void Settings::SetRangeValue(const SettingIdWithContext& oId, std::int32_t iLower,
                             std::int32_t iUpper)
{
    SetValue(oId, std::make_unique<RangeOfIntegerValue>(iLower, iUpper));
}

void Settings::SetRangeOfDimensionValue(const SettingIdWithContext& oId, const Dimension& oLower,
                                        const Dimension& oUpper)
{
    SetValue(oId, std::make_unique<RangeOfDimensionValue>(oLower, oUpper));
}

void Settings::SetResolutionValue(const SettingIdWithContext& oId, std::int32_t iCrossFeed,
                                  std::int32_t iFeedDirection, std::int32_t iUnits)
{
    SetValue(oId, std::make_unique<ResolutionValue>(iCrossFeed, iFeedDirection, iUnits));
}

void Settings::SetValueFromCopy(const SettingIdWithContext& oId, const AttributeValue& oValue)
{
    SetValue(oId, oValue.Clone());
}

void Settings::SetValue(const SettingIdWithContext& oId, std::unique_ptr<AttributeValue> poValue)
{
    if (poValue == nullptr)
        return;
    const LeafInfo oLeaf = GetLeafInfo(oId);
    if (!oLeaf.fValid)
        return;
    if (poValue->GetAttributeValueType() == AVTE_OPTION && oLeaf.poSetting != nullptr)
    {
        const AttributeId& oHeld = static_cast<const OptionValue&>(*poValue).GetValue();
        if (oHeld.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_VALUE && !oHeld.IsWildcard())
        {
            // A value the vocabulary does not know belongs to no feature.
            const auto& oValue = static_cast<const ValueId&>(oHeld);
            const FeatureId oFeature(FeatureOf(*oLeaf.poSetting));
            if (!ValueId::DoesValueIdExist(oValue.GetValueEnum()) ||
                (!oValue.IsAssociatedWithAnyFeature() &&
                 !oValue.IsAssociatedWithThisFeature(oFeature)))
                return;
        }
    }
    if (poValue->GetAttributeValueType() == AVTE_LISTOFVALUES && oLeaf.poSetting != nullptr)
    {
        const AttributeValueEnum eSyntax = oLeaf.poSetting->GetSyntax();
        auto& oList = static_cast<ListOfValues&>(*poValue);
        const AttributeValue* poFirst =
            oList.IsEmpty() ? nullptr : oList.GetAttributeValueByIndex(0);
        if (!IsListKind(eSyntax) && (poFirst == nullptr || !poFirst->IsList()))
        {
            const bool fSpecified = oList.IsSpecified();
            if (IsListOfFeaturesCapabilityId(oId))
            {
                SharedFeatureIdSet oFeatures = SharedFeatureIdSetMap::BuildSetFromList(oList);
                ReplaceListOfFeatures(oId, oFeatures, false, &fSpecified);
                return;
            }
            std::vector<std::unique_ptr<AttributeValue>> vpoValues;
            for (std::uint32_t u = 0; u < oList.GetNumberOfAttributes(); ++u)
                vpoValues.push_back(oList.GetAttributeValueByIndex(u)->Clone());
            ReplaceListOfValues(oId, std::move(vpoValues), false, &fSpecified);
            return;
        }
    }
    const bool fCheckSyntax = poValue->GetAttributeValueType() != AVTE_LISTOFVALUES;
    SetValueHelper(oId, std::move(poValue), nullptr, fCheckSyntax, false, nullptr);
}

void Settings::SetValueHelper(const SettingIdWithContext& oId,
                              std::unique_ptr<AttributeValue> poValue, const bool* pfSpecified,
                              bool /*fCheckSyntax*/, bool fKeepUnspecified,
                              const std::vector<FeatureId>* pvoExcluded)
{
    const LeafInfo oLeaf = GetLeafInfo(oId);
    if (!oLeaf.fValid)
        return;

    // The whole job: only a collection can be imported into the root.
    if (oLeaf.poSetting == nullptr)
    {
        // The members of the root are named from the empty path.
        const FeatureIdWithContext oRoot;
        if (poValue != nullptr && poValue->GetAttributeValueType() == AVTE_LISTOFATTRIBUTES &&
            ImportElements(oRoot, GetRootListOfAttributes(), static_cast<ListValue&>(*poValue),
                           fKeepUnspecified, pvoExcluded))
            ReportValueChanged(oId);
        return;
    }

    // A value of another kind than the setting's is dropped silently. A list
    // setting named without an item takes a list; its items take elements.
    const SettingId& oSetting = *oLeaf.poSetting;
    const AttributeValueEnum eExpected =
        oLeaf.poItem != nullptr ? oSetting.GetSyntax() : oSetting.GetUniqueSyntax();
    if (poValue != nullptr && poValue->GetAttributeValueType() != eExpected)
        return;

    Resolved oResolved;
    if (!ResolveForWrite(oId, oResolved))
        QD_THROW(ExceptionFeatureNotFound);
    const SettingIdWithContext& oPath =
        oResolved.poNormalised != nullptr ? *oResolved.poNormalised : oId;
    ListValue& oContainer = *oResolved.poContainer;
    Attribute* poAttribute = oResolved.poAttribute;

    bool fChanged = false;
    if (poAttribute != nullptr)
    {
        AttributeValue* poStored = poAttribute->GetAttributeValuePtr();
        if (poValue != nullptr)
        {
            if (poStored != nullptr && poStored->IsList())
            {
                fChanged = ImportElements(oPath, static_cast<ListValue&>(*poStored),
                                          static_cast<ListValue&>(*poValue), fKeepUnspecified,
                                          pvoExcluded);
            }
            else if (poStored == nullptr || !poStored->IsEqual(*poValue))
            {
                if (!(fKeepUnspecified && !poValue->IsSpecified()))
                {
                    poAttribute->SetAttributeValue(std::move(poValue));
                    fChanged = true;
                }
            }
        }
        else if (poStored != nullptr && poStored->IsSpecified() != *pfSpecified)
        {
            if (*pfSpecified && poStored->GetAttributeValueType() == AVTE_OPTION &&
                static_cast<const OptionValue&>(*poStored).GetValue().IsWildcard())
            {
                std::unique_ptr<AttributeValue> poInitial =
                    m_oContext.CreateInitialAttributeValue(oPath, oSetting, oLeaf.poItem, false);
                if (poInitial != nullptr)
                    poStored->Assign(*poInitial);
            }
            poStored->SetIsSpecified(*pfSpecified);
            fChanged = poStored->IsSpecified() == *pfSpecified;
            if (fChanged && !oResolved.fPathUnspecified && poStored->IsList())
                ReportNewlySpecifiedParentAndLogicalSpecifiedStateChangesForChildren(
                    oPath, static_cast<const ListValue&>(*poStored), false, false);
        }
    }
    else
    {
        if (!m_oContext.GetCreationSwitch())
            QD_THROW(ExceptionFeatureNotFound);
        std::unique_ptr<AttributeValue> poNew;
        if (poValue == nullptr)
        {
            poNew = m_oContext.CreateInitialAttributeValue(oPath, oSetting, oLeaf.poItem, false);
            poNew->SetIsSpecified(*pfSpecified);
        }
        else if (poValue->IsList())
        {
            poNew = AttributeValueFactory::CreateAttributeValue(poValue->GetAttributeValueType());
        }
        else
        {
            poNew = std::move(poValue);
        }
        if (!(fKeepUnspecified && !poNew->IsSpecified()))
        {
            std::unique_ptr<AttributeId> poLeafId =
                oLeaf.poItem != nullptr ? oLeaf.poItem->Clone() : oSetting.Clone();
            Attribute* poAdded = oContainer.AddAttribute(
                std::make_unique<Attribute>(std::move(poLeafId), std::move(poNew)));
            AttributeValue* poAddedValue = poAdded->GetAttributeValuePtr();
            if (poValue != nullptr && poValue->IsList())
                ImportElements(oPath, static_cast<ListValue&>(*poAddedValue),
                               static_cast<ListValue&>(*poValue), fKeepUnspecified, pvoExcluded);
            if (poAddedValue->IsList())
                ReportNewlySpecifiedParentAndLogicalSpecifiedStateChangesForChildren(
                    oPath, static_cast<const ListValue&>(*poAddedValue), true, true);
            if (oContainer.GetAttributeValueType() == AVTE_LISTOFVALUES)
                ReportValueChanged(*WithoutLeafItem(oPath));
            fChanged = true;
        }
    }

    if (fChanged)
    {
        if (IsListOfFeaturesCapabilityId(oPath) || oLeaf.poItem != nullptr)
            m_oFeatureListCaches.RemoveFeatureIdSet(*WithoutLeafItem(oPath));
        ReportValueChanged(oPath);
    }
    else if (m_oContext.HasFeatureChangeObservers() && !m_oContext.IsDeferring() &&
             m_oContext.IsChangeStaged(oPath, s_oValueChanged))
    {
        ReportValueChanged(oPath);
    }
    if (fChanged && oLeaf.poItem != nullptr && oSetting.GetUniqueSyntax() == AVTE_LISTOFVALUES &&
        !IsListKind(oSetting.GetSyntax()))
        ReportValueChanged(*WithoutLeafItem(oPath));
}

bool Settings::ImportElements(const SettingIdWithContext& oId, ListValue& oTarget,
                              const ListValue& oSource, bool fKeepUnspecified,
                              const std::vector<FeatureId>* pvoExcluded)
{
    std::unique_ptr<AttributeFilter> poOwnFilter;
    const AttributeFilter* poFilter = m_poImportFilter;
    IAttributeFilterCreator* poCreator = m_oContext.GetAttributeFilterCreator();
    if (poFilter == nullptr && poCreator != nullptr)
    {
        std::unique_ptr<AttributeFilter>& poFilter = poOwnFilter;
        const bool fExclusions = pvoExcluded != nullptr && !pvoExcluded->empty();
        poFilter = poCreator->CreateAttributeFilter(
            fExclusions ? FPE_CUSTOM_FEATURES : FPE_ALL_FEATURES, m_oContext.GetContextFilter(),
            fExclusions ? IOEFE_EXCLUSIVE : IOEFE_INCLUSIVE);
        if (fExclusions)
        {
            if (auto* poCustom = dynamic_cast<CustomAttributeFilter*>(poFilter.get()))
            {
                // The excluded features are matched as leaves; the filter is
                // exclusive, so what matches is left out both ways.
                std::vector<const SettingId*> vpoExcluded;
                vpoExcluded.reserve(pvoExcluded->size());
                for (const FeatureId& oFeature : *pvoExcluded)
                    vpoExcluded.push_back(&oFeature);
                poCustom->SetImportSettings(vpoExcluded, CUSTOM_MATCH_LEAF, false, false);
                poCustom->SetExportSettings(vpoExcluded, CUSTOM_MATCH_LEAF, false, false);
            }
        }
        if (poFilter != nullptr)
            poFilter->SetSpecifiedValuesMode(fKeepUnspecified ? 1 : 3);
    }
    if (poFilter == nullptr)
        poFilter = poOwnFilter.get();
    // A filter that passes every feature is not asked.
    if (poFilter != nullptr && poFilter->IsPassAll())
        poFilter = nullptr;
    auto fnExcluded = [&](const AttributeId& oElement)
    {
        if (pvoExcluded == nullptr ||
            oElement.GetAttributeIdEnum() != AttributeId::ATTRIBUTE_ID_FEATURE)
            return false;
        const DataModelIds::tagFeatureEnum e =
            static_cast<const FeatureId&>(oElement).GetFeatureEnum();
        return std::any_of(pvoExcluded->begin(), pvoExcluded->end(),
                           [e](const FeatureId& o) { return o.GetFeatureEnum() == e; });
    };

    bool fChanged = false;
    if (oTarget.IsSpecified() != oSource.IsSpecified() &&
        !(fKeepUnspecified && !oSource.IsSpecified()))
    {
        oTarget.SetIsSpecified(oSource.IsSpecified());
        fChanged = true;
    }

    if (oTarget.GetAttributeValueType() == AVTE_LISTOFVALUES)
    {
        // The items take the source's items, position by position; items
        // past the source's length go.
        const std::uint32_t uOld = oTarget.GetNumberOfAttributes();
        const std::uint32_t uNew = oSource.GetNumberOfAttributes();
        for (std::uint32_t u = 0; u < uNew; ++u)
        {
            const Attribute* poElement = oSource.FindAttributeByIndex(u);
            if (poElement == nullptr || poElement->GetAttributeValuePtr() == nullptr)
                continue;
            std::unique_ptr<SettingIdWithContext> poChild = oId.Clone();
            poChild->PushListOfValuesItemId(ListOfValuesItemId(u));
            if (poFilter != nullptr && !poFilter->IsIncluded(*poChild, true))
                continue;
            const AttributeValue* poBefore =
                u < oTarget.GetNumberOfAttributes()
                    ? oTarget.FindAttributeByIndex(u)->GetAttributeValuePtr()
                    : nullptr;
            const bool fWasEqual = poBefore != nullptr && !poBefore->IsList() &&
                                   poBefore->IsEqual(*poElement->GetAttributeValuePtr());
            if (fWasEqual)
                continue;
            if (u > oTarget.GetNumberOfAttributes())
                break;
            SetValueHelper(*poChild, poElement->GetAttributeValuePtr()->Clone(), nullptr, true,
                           fKeepUnspecified, pvoExcluded);
            fChanged = true;
        }
        if (uNew < uOld && !fKeepUnspecified)
        {
            auto& oList = static_cast<ListOfValues&>(oTarget);
            std::vector<ListOfValuesItemId> voDeleted;
            for (std::uint32_t u = uOld; u-- > uNew;)
            {
                oList.DeleteAttributeByIndex(u);
                voDeleted.emplace_back(u);
            }
            std::reverse(voDeleted.begin(), voDeleted.end());
            ReportDeletedListItems(oId, voDeleted, uOld);
            fChanged = true;
        }
        m_oFeatureListCaches.RemoveFeatureIdSet(oId);
        return fChanged;
    }

    for (std::unique_ptr<ListValueIterator> poIt = oSource.GetIterator(); oSource.IsValid(*poIt);
         oSource.Increment(*poIt))
    {
        const Attribute* poElement = oSource.GetAttribute(*poIt);
        if (poElement == nullptr || poElement->GetAttributeValuePtr() == nullptr)
            continue;
        const AttributeId& oElementId = poElement->GetAttributeId();
        if (!IsSetting(oElementId) || fnExcluded(oElementId))
            continue;
        std::unique_ptr<SettingIdWithContext> poChild = oId.Clone();
        if (!oId.IsFeatJob() &&
            oId.GetLeafAttributeId().GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_CAPABILITY)
            continue;
        poChild->PushSetting(static_cast<const SettingId&>(oElementId));
        if (poFilter != nullptr && !poFilter->IsIncluded(*poChild, true))
            continue;
        const AttributeValue& oValue = *poElement->GetAttributeValuePtr();
        if (fKeepUnspecified && !oValue.IsSpecified() && !oValue.IsList())
            continue;
        const Attribute* poBefore = oTarget.GetAttribute(oElementId);
        if (poBefore != nullptr && poBefore->GetAttributeValuePtr() != nullptr &&
            !oValue.IsList() && poBefore->GetAttributeValuePtr()->IsEqual(oValue))
            continue;
        SetValueHelper(*poChild, oValue.Clone(), nullptr, true, fKeepUnspecified, pvoExcluded);
        fChanged = true;
    }
    return fChanged;
}

// ----------------------------------------------------------------------------
// Lists

ListOfValues* Settings::ListForReplacement(const SettingId& oSetting, Resolved& oResolved,
                                           AttributeValueEnum eElementKind, const bool* pfSpecified,
                                           bool& fChanged)
{
    Attribute* poAttribute = oResolved.poAttribute;
    if (poAttribute == nullptr)
    {
        poAttribute = oResolved.poContainer->AddAttribute(
            std::make_unique<Attribute>(oSetting, std::make_unique<ListOfValues>()));
        fChanged = true;
    }
    AttributeValue* poStored = poAttribute->GetAttributeValuePtr();
    if (poStored == nullptr || poStored->GetAttributeValueType() != AVTE_LISTOFVALUES)
        return nullptr;
    auto& oList = static_cast<ListOfValues&>(*poStored);
    if (oList.GetElementKind() != AVTE_UNSPECIFIED && oList.GetElementKind() != eElementKind)
        return nullptr;
    if (pfSpecified != nullptr && oList.IsSpecified() != *pfSpecified)
    {
        oList.SetIsSpecified(*pfSpecified);
        fChanged = fChanged || !oResolved.fPathUnspecified;
    }
    return &oList;
}

bool Settings::ReplaceListOfValues(const SettingIdWithContext& oId,
                                   std::vector<std::unique_ptr<AttributeValue>> vpoValues,
                                   bool fMerge, const bool* pfSpecified)
{
    const LeafInfo oLeaf = GetLeafInfo(oId);
    if (oLeaf.poSetting == nullptr || oLeaf.poItem != nullptr ||
        oLeaf.poSetting->GetUniqueSyntax() != AVTE_LISTOFVALUES)
        return false;
    const AttributeValueEnum eSyntax = oLeaf.poSetting->GetSyntax();
    for (const auto& poValue : vpoValues)
    {
        if (poValue == nullptr || poValue->GetAttributeValueType() != eSyntax || poValue->IsList())
            return false;
    }

    Resolved oResolved;
    if (!ResolveForWrite(oId, oResolved))
        QD_THROW(ExceptionFeatureNotFound);
    const SettingIdWithContext& oPath =
        oResolved.poNormalised != nullptr ? *oResolved.poNormalised : oId;
    bool fChanged = false;
    ListOfValues* poList =
        ListForReplacement(*oLeaf.poSetting, oResolved, eSyntax, pfSpecified, fChanged);
    if (poList == nullptr)
        return false;
    ListOfValues& oList = *poList;
    if (fMerge)
    {
        std::vector<SharedPtr<AttributeValue>> vpoShared;
        for (auto& poValue : vpoValues)
            vpoShared.emplace_back(poValue.release());
        fChanged = oList.MergeValues(vpoShared) || fChanged;
    }
    else if (!SameValues(oList, vpoValues))
    {
        const std::uint32_t uOld = oList.GetNumberOfAttributes();
        const auto uNew = static_cast<std::uint32_t>(vpoValues.size());
        if (uOld != 0)
            oList.DeleteAllAttributes();
        if (uNew < uOld)
        {
            std::vector<ListOfValuesItemId> voDeleted;
            for (std::uint32_t u = uNew; u < uOld; ++u)
                voDeleted.emplace_back(u);
            ReportDeletedListItems(oPath, voDeleted, uOld);
        }
        for (auto& poValue : vpoValues)
            oList.AddAttributeValue(std::move(poValue));
        fChanged = true;
    }
    if (fChanged)
    {
        m_oFeatureListCaches.RemoveFeatureIdSet(oPath);
        ReportValueChanged(oPath);
    }
    return fChanged;
}

bool Settings::ReplaceListOfFeatures(const SettingIdWithContext& oId,
                                     const SharedFeatureIdSet& oFeatures, bool fMerge,
                                     const bool* pfSpecified)
{
    const LeafInfo oLeaf = GetLeafInfo(oId);
    if (oLeaf.poSetting == nullptr || oLeaf.poItem != nullptr ||
        oLeaf.poSetting->GetUniqueSyntax() != AVTE_LISTOFVALUES ||
        oLeaf.poSetting->GetSyntax() != AVTE_OPTION)
        return false;
    Resolved oResolved;
    if (!ResolveForWrite(oId, oResolved))
        QD_THROW(ExceptionFeatureNotFound);
    const SettingIdWithContext& oPath =
        oResolved.poNormalised != nullptr ? *oResolved.poNormalised : oId;
    bool fChanged = false;
    ListOfValues* poList =
        ListForReplacement(*oLeaf.poSetting, oResolved, AVTE_OPTION, pfSpecified, fChanged);
    if (poList == nullptr)
        return false;
    ListOfValues& oList = *poList;

    const SharedFeatureIdSet oCached = m_oFeatureListCaches.GetFeatureIdSet(oPath, oList);
    SharedFeatureIdSet oNew;
    for (const auto& po : oFeatures.GetSet())
        oNew.InsertFeatureId(po);
    if (fMerge)
    {
        for (const auto& po : oCached.GetSet())
            oNew.InsertFeatureId(po);
    }
    SharedFeatureIdSet oAdded;
    SharedFeatureIdSet oRemoved;
    for (const auto& po : oNew.GetSet())
        if (!oCached.IsFeatureIdInSet(po))
            oAdded.InsertFeatureId(po);
    for (const auto& po : oCached.GetSet())
        if (!oNew.IsFeatureIdInSet(po))
            oRemoved.InsertFeatureId(po);

    if (!oAdded.IsEmpty() || !oRemoved.IsEmpty())
    {
        if (!oList.IsEmpty())
            oList.DeleteAllAttributes();
        std::vector<SharedPtr<AttributeValue>> vpoValues;
        for (const auto& po : oNew.GetSet())
            vpoValues.emplace_back(new OptionValue(*po));
        oList.AddSharedAttributeValues(vpoValues);
        m_oFeatureListCaches.ReplaceFeatureIdSet(oPath, oList);
        fChanged = true;
    }
    if (!fChanged)
    {
        if (!m_oContext.IsDeferring() && m_oContext.IsChangeStaged(oPath, s_oValueChanged))
            ReportValueChanged(oPath);
        return false;
    }
    ReportValueChanged(oPath);
    if (IListOfFeaturesNotifier* poNotifier = m_oContext.GetListOfFeaturesNotifier())
        poNotifier->ListOfFeaturesChanged(oPath, oAdded, oRemoved, false);
    return true;
}

bool Settings::SetListOfOptionValues(const SettingIdWithContext& oId,
                                     const std::vector<ValueId>& voValues)
{
    std::vector<std::unique_ptr<AttributeValue>> vpoValues;
    for (const ValueId& oValue : voValues)
        vpoValues.push_back(std::make_unique<OptionValue>(oValue));
    return ReplaceListOfValues(oId, std::move(vpoValues), false, nullptr);
}

bool Settings::SetListOfResolutionValues(const SettingIdWithContext& oId,
                                         const std::vector<Resolution>& voValues)
{
    std::vector<std::unique_ptr<AttributeValue>> vpoValues;
    for (const Resolution& o : voValues)
        vpoValues.push_back(std::make_unique<ResolutionValue>(o.GetCrossFeedValue(),
                                                              o.GetFeedValue(), o.GetUnits()));
    return ReplaceListOfValues(oId, std::move(vpoValues), false, nullptr);
}

bool Settings::SetListOfIntegerRangeValues(const SettingIdWithContext& oId,
                                           const std::vector<RangeOfInteger>& voValues)
{
    std::vector<std::unique_ptr<AttributeValue>> vpoValues;
    for (const RangeOfInteger& o : voValues)
        vpoValues.push_back(
            std::make_unique<RangeOfIntegerValue>(o.GetLowerBound(), o.GetUpperBound()));
    return ReplaceListOfValues(oId, std::move(vpoValues), false, nullptr);
}

bool Settings::SetListOfRangeValues(const SettingIdWithContext& oId,
                                    const std::vector<PageRange>& voValues)
{
    const auto ToStored = [](std::uint32_t u)
    {
        return static_cast<std::int32_t>(
            std::min<std::uint32_t>(u, std::numeric_limits<std::int32_t>::max()));
    };
    std::vector<std::unique_ptr<AttributeValue>> vpoValues;
    for (const PageRange& o : voValues)
        vpoValues.push_back(
            std::make_unique<RangeOfIntegerValue>(ToStored(o.GetFrom()), ToStored(o.GetTo())));
    return ReplaceListOfValues(oId, std::move(vpoValues), false, nullptr);
}

bool Settings::SetListOfStringValues(const SettingIdWithContext& oId,
                                     const std::vector<CVString>& vsValues)
{
    std::vector<std::unique_ptr<AttributeValue>> vpoValues;
    for (const CVString& s : vsValues)
        vpoValues.push_back(std::make_unique<StringValue>(s));
    return ReplaceListOfValues(oId, std::move(vpoValues), false, nullptr);
}

bool Settings::AddToListOfOptionValues(const SettingIdWithContext& oId,
                                       const std::vector<ValueId>& voValues)
{
    std::vector<std::unique_ptr<AttributeValue>> vpoValues;
    for (const ValueId& oValue : voValues)
        vpoValues.push_back(std::make_unique<OptionValue>(oValue));
    return ReplaceListOfValues(oId, std::move(vpoValues), true, nullptr);
}

bool Settings::SetListOfFeatures(const SettingIdWithContext& oId,
                                 const std::vector<FeatureId>& voFeatures)
{
    SharedFeatureIdSet oSet;
    for (const FeatureId& o : voFeatures)
        oSet.InsertFeatureId(o);
    return ReplaceListOfFeatures(oId, oSet, false, nullptr);
}

bool Settings::AddToListOfFeatures(const SettingIdWithContext& oId,
                                   const std::vector<FeatureId>& voFeatures)
{
    SharedFeatureIdSet oSet;
    for (const FeatureId& o : voFeatures)
        oSet.InsertFeatureId(o);
    return ReplaceListOfFeatures(oId, oSet, true, nullptr);
}

bool Settings::RemoveFeatureFromListOfFeatures(const SettingIdWithContext& oId,
                                               const FeatureId& oFeature,
                                               ListOfFeaturesSettingsReference& oReference)
{
    if (!oReference.RemoveFeatureIdFromList(oFeature))
        return false;
    ReportValueChanged(oId);
    if (IListOfFeaturesNotifier* poNotifier = m_oContext.GetListOfFeaturesNotifier())
    {
        SharedFeatureIdSet oRemoved;
        oRemoved.InsertFeatureId(oFeature);
        poNotifier->ListOfFeaturesChanged(oId, SharedFeatureIdSet(), oRemoved, false);
    }
    return true;
}

void Settings::SetOrClearValue(std::unique_ptr<AttributeValue> poValue,
                               const SettingIdWithContext& oId)
{
    if (poValue != nullptr)
    {
        SetValue(oId, std::move(poValue));
        return;
    }
    const LeafInfo oLeaf = GetLeafInfo(oId);
    if (!oLeaf.fValid || oLeaf.poSetting == nullptr)
        return;
    const AttributeValueEnum eUnique = oLeaf.poSetting->GetUniqueSyntax();
    if (eUnique == AVTE_LISTOFVALUES && oLeaf.poItem == nullptr)
    {
        if (IsListOfFeaturesCapabilityId(oId))
            ReplaceListOfFeatures(oId, SharedFeatureIdSet(), false, nullptr);
        else
            ReplaceListOfValues(oId, {}, false, nullptr);
        return;
    }
    if (eUnique == AVTE_LISTOFATTRIBUTES ||
        (oLeaf.poItem != nullptr && oLeaf.poSetting->GetSyntax() == AVTE_LISTOFATTRIBUTES))
    {
        Resolved oResolved;
        if (!Resolve(oId, false, oResolved) || oResolved.poAttribute == nullptr)
            return;
        AttributeValue* poStored = oResolved.GetValue();
        if (poStored != nullptr && poStored->GetAttributeValueType() == AVTE_LISTOFATTRIBUTES &&
            static_cast<ListValue&>(*poStored).IsEmpty() && poStored->IsSpecified())
            return;
        oResolved.poAttribute->SetAttributeValue(std::make_unique<ListOfAttributes>());
        ReportValueChanged(oResolved.poNormalised != nullptr ? *oResolved.poNormalised : oId);
        return;
    }
    if (oId.GetSettingIdWithContextKind() == AttributeId::ATTRIBUTE_ID_CAPABILITY)
        return;
    if (FindValue(oId) != nullptr)
        SetIsSpecified(oId, false);
}

void Settings::CopyValue(const SettingIdWithContext& oFrom, const SettingIdWithContext& oTo)
{
    const AttributeValue* poValue = FindValue(oFrom);
    SetOrClearValue(poValue != nullptr ? poValue->Clone() : nullptr, oTo);
}

void Settings::CopyCollectionValue(const SettingIdWithContext& oFrom,
                                   const SettingIdWithContext& oTo,
                                   const std::vector<FeatureId>& voExcluded)
{
    auto fnNamesCollection = [](const SettingIdWithContext& oPath)
    {
        const LeafInfo oLeaf = GetLeafInfo(oPath);
        if (oLeaf.poSetting == nullptr)
            return oLeaf.fValid;
        if (oLeaf.poItem != nullptr)
            return oLeaf.poSetting->GetSyntax() == AVTE_LISTOFATTRIBUTES;
        return oLeaf.poSetting->GetUniqueSyntax() == AVTE_LISTOFATTRIBUTES;
    };
    if (!fnNamesCollection(oFrom) || !fnNamesCollection(oTo))
        return;
    const AttributeValue* poValue = FindValue(oFrom);
    std::unique_ptr<AttributeValue> poCopy;
    if (poValue == nullptr)
        poCopy = std::make_unique<ListOfAttributes>();
    else if (poValue->GetAttributeValueType() == AVTE_LISTOFATTRIBUTES)
        poCopy = poValue->Clone();
    else
        return;
    SetValueHelper(oTo, std::move(poCopy), nullptr, true, false,
                   voExcluded.empty() ? nullptr : &voExcluded);
}

void Settings::CopySettingValue(const SettingIdWithContext& oFrom, const SettingIdWithContext& oTo,
                                const std::vector<FeatureId>& voExcluded)
{
    const AttributeValue* poValue = FindValue(oFrom);
    if (poValue == nullptr)
        return;
    if (poValue->GetAttributeValueType() == AVTE_LISTOFATTRIBUTES)
        SetValueHelper(oTo, poValue->Clone(), nullptr, true, true,
                       voExcluded.empty() ? nullptr : &voExcluded);
    else if (poValue->IsSpecified())
        SetValueFromCopy(oTo, *poValue);
}

void Settings::IntersectCollectionValue(const SettingIdWithContext& oFrom,
                                        const SettingIdWithContext& oTo)
{
    Resolved oResolved;
    AttributeValue* poTarget = Resolve(oTo, false, oResolved) ? oResolved.GetValue() : nullptr;
    if (poTarget == nullptr)
        return;
    if (!poTarget->IsList())
    {
        if (poTarget->IsSpecified())
            SetIsSpecified(oTo, false);
        return;
    }
    const FeaturePolicies* poPolicies = m_oContext.GetFeaturePolicies();
    const AttributeValue* poSource = FindValue(oFrom);
    if (poPolicies == nullptr || poSource == nullptr || !poSource->IsList())
        return;
    // The source is cloned: both paths may name the same store's lists.
    std::unique_ptr<AttributeValue> poClone = poSource->Clone();
    std::unique_ptr<AttributeFilter> poFilter =
        CreateChannelAttributeFilter(*poPolicies, poPolicies->GetMode(), FPE_ALL_FEATURES,
                                     m_oContext.GetContextFilter(), IOEFE_INCLUSIVE);
    if (poFilter == nullptr)
        return;
    poFilter->SetSpecifiedValuesMode(SPECIFIED_AND_UNSPECIFIED_VALUES);
    SettingsIntersecter oIntersecter(std::move(poFilter), *poPolicies, *this, oTo, false,
                                     poTarget->GetListValue());
    oIntersecter.IntersectSettings(poClone->GetListValue());
}

void Settings::DeleteListItem(const SettingIdWithContext& oItemId)
{
    const LeafInfo oLeaf = GetLeafInfo(oItemId);
    if (oLeaf.poItem == nullptr)
        return;
    std::unique_ptr<SettingIdWithContext> poList = WithoutLeafItem(oItemId);
    DeleteListItems(*poList, {*oLeaf.poItem});
}

void Settings::DeleteListItems(const SettingIdWithContext& oListId,
                               const std::vector<ListOfValuesItemId>& voItems)
{
    Resolved oResolved;
    AttributeValue* poValue = Resolve(oListId, false, oResolved) ? oResolved.GetValue() : nullptr;
    if (poValue == nullptr || poValue->GetAttributeValueType() != AVTE_LISTOFVALUES)
        return;
    auto& oList = static_cast<ListOfValues&>(*poValue);
    const std::uint32_t uOld = oList.GetNumberOfAttributes();
    std::vector<std::uint32_t> vuIndexes;
    for (const ListOfValuesItemId& o : voItems)
        if (o.GetItemIndex() < uOld)
            vuIndexes.push_back(o.GetItemIndex());
    std::sort(vuIndexes.begin(), vuIndexes.end());
    vuIndexes.erase(std::unique(vuIndexes.begin(), vuIndexes.end()), vuIndexes.end());
    if (vuIndexes.empty())
        return;
    // The highest first, so that the indexes still to go keep their places.
    for (auto it = vuIndexes.rbegin(); it != vuIndexes.rend(); ++it)
        oList.DeleteAttributeByIndex(*it);
    std::vector<ListOfValuesItemId> voDeleted;
    for (std::uint32_t u : vuIndexes)
        voDeleted.emplace_back(u);
    const SettingIdWithContext& oPath =
        oResolved.poNormalised != nullptr ? *oResolved.poNormalised : oListId;
    m_oFeatureListCaches.RemoveFeatureIdSet(oPath);
    ReportDeletedListItems(oPath, voDeleted, uOld);
    ReportValueChanged(oPath);
}

void Settings::DeleteAllListItems(const SettingIdWithContext& oListId)
{
    const std::uint32_t uCount = GetNumberOfListItems(oListId);
    std::vector<ListOfValuesItemId> voItems;
    for (std::uint32_t u = 0; u < uCount; ++u)
        voItems.emplace_back(u);
    DeleteListItems(oListId, voItems);
}

void Settings::MoveListItem(const SettingIdWithContext& oListId, std::uint32_t uFrom,
                            std::uint32_t uTo)
{
    Resolved oResolved;
    AttributeValue* poValue = Resolve(oListId, false, oResolved) ? oResolved.GetValue() : nullptr;
    if (poValue == nullptr || poValue->GetAttributeValueType() != AVTE_LISTOFVALUES)
        return;
    auto& oList = static_cast<ListOfValues&>(*poValue);
    const std::uint32_t uCount = oList.GetNumberOfAttributes();
    if (uFrom >= uCount || uTo >= uCount || uFrom == uTo)
        return;
    oList.SwapAttributesByIndex(uFrom, uTo);
    const SettingIdWithContext& oPath =
        oResolved.poNormalised != nullptr ? *oResolved.poNormalised : oListId;
    m_oFeatureListCaches.RemoveFeatureIdSet(oPath);
    if (ReportGateOpen(oPath))
    {
        m_oContext.HandleMovedListItems(oPath,
                                        {{ListOfValuesItemId(uFrom), ListOfValuesItemId(uTo)},
                                         {ListOfValuesItemId(uTo), ListOfValuesItemId(uFrom)}});
    }
    ReportValueChanged(oPath);
}

// ----------------------------------------------------------------------------
// Queries

bool Settings::AreValuesEqualExceptFor(const SettingIdWithContext& oFirst,
                                       const SettingIdWithContext& oSecond,
                                       const std::vector<FeatureId>& voExcluded) const
{
    bool fFirstPathUnspecified = false;
    bool fSecondPathUnspecified = false;
    const AttributeValue* po1 = FindValue(oFirst, fFirstPathUnspecified);
    const AttributeValue* po2 = FindValue(oSecond, fSecondPathUnspecified);
    const bool f1 = po1 != nullptr && po1->IsSpecified();
    const bool f2 = po2 != nullptr && po2->IsSpecified();
    if (!f1 && !f2)
        return true;
    if (f1 != f2)
        return false;
    if (po1->GetAttributeValueType() != po2->GetAttributeValueType())
        return false;
    if (po1->IsList())
    {
        AttributeIdIgnoreList voIgnore;
        for (const FeatureId& o : voExcluded)
            voIgnore.emplace_back(o.Clone().release());
        return static_cast<const ListValue&>(*po1).IsEqualIgnoringIds(
            static_cast<const ListValue&>(*po2), voIgnore, true);
    }
    return po1->IsEqual(*po2);
}

void Settings::CollectSettingIdsUnder(const SettingIdWithContext& oParent, const ListValue& oList,
                                      SetOfSettingIds& oSet) const
{
    for (std::unique_ptr<ListValueIterator> poIt = oList.GetIterator(); oList.IsValid(*poIt);
         oList.Increment(*poIt))
    {
        const Attribute* poElement = oList.GetAttribute(*poIt);
        if (poElement == nullptr)
            continue;
        std::unique_ptr<SettingIdWithContext> poChild =
            GetSettingIdWithContextForChild(oParent, poElement->GetAttributeId(), false);
        if (poChild == nullptr)
            continue;
        oSet.InsertSetting(*poChild);
        const AttributeValue* poValue = poElement->GetAttributeValuePtr();
        if (poValue != nullptr && poValue->IsList())
            CollectSettingIdsUnder(*poChild, static_cast<const ListValue&>(*poValue), oSet);
    }
}

namespace
{

void WalkAcrossItems(const AttributeValue& oValue, const std::vector<SharedAttributeIdPtr>& vpoPath,
                     std::size_t uIndex, SetOfSharedAttributeValues& oValues)
{
    if (!oValue.IsSpecified())
        return;
    if (uIndex == vpoPath.size())
    {
        oValues.insert(SharedPtr<AttributeValue>(oValue.Clone().release()));
        return;
    }
    if (!oValue.IsList())
        return;
    const auto& oList = static_cast<const ListValue&>(oValue);
    const AttributeId& oElement = *vpoPath[uIndex];
    if (oValue.GetAttributeValueType() == AVTE_LISTOFVALUES)
    {
        // Every item continues with the rest of the path.
        const std::size_t uNext = IsItem(oElement) ? uIndex + 1 : uIndex;
        for (std::uint32_t u = 0; u < oList.GetNumberOfAttributes(); ++u)
        {
            const Attribute* poItem = oList.FindAttributeByIndex(u);
            if (poItem != nullptr && poItem->GetAttributeValuePtr() != nullptr)
                WalkAcrossItems(*poItem->GetAttributeValuePtr(), vpoPath, uNext, oValues);
        }
        return;
    }
    if (IsItem(oElement))
        return;
    const Attribute* poChild = oList.GetAttribute(oElement);
    if (poChild != nullptr && poChild->GetAttributeValuePtr() != nullptr)
        WalkAcrossItems(*poChild->GetAttributeValuePtr(), vpoPath, uIndex + 1, oValues);
}

}  // namespace

void Settings::GetSetOfValuesAcrossListItems(const SettingIdWithContext& oId,
                                             SetOfSharedAttributeValues& oValues) const
{
    oValues.clear();
    std::unique_ptr<SettingIdWithContext> poPath = oId.Clone();
    const LeafInfo oLeaf = GetLeafInfo(*poPath);
    if (!oLeaf.fValid)
        return;
    if (oLeaf.poSetting != nullptr && oLeaf.poItem == nullptr &&
        oLeaf.poSetting->GetUniqueSyntax() == AVTE_LISTOFVALUES)
        poPath->PushListOfValuesItemId(ListOfValuesItemId(0));
    const AttributeValue& oRoot = *m_poRoot->GetAttributeValuePtr();
    WalkAcrossItems(oRoot, poPath->GetPath(), 0, oValues);
}

void Settings::CollectSpecifiedStatusFeatures(const SettingIdWithContext& oId,
                                              SharedFeatureIdSet& oSet) const
{
    const FeaturePolicies* poPolicies = m_oContext.GetFeaturePolicies();
    if (poPolicies == nullptr)
        return;
    std::unique_ptr<SettingIdWithContext> poPath = oId.Clone();
    const LeafInfo oLeaf = GetLeafInfo(*poPath);
    if (oLeaf.poSetting != nullptr && oLeaf.poItem == nullptr &&
        oLeaf.poSetting->GetUniqueSyntax() == AVTE_LISTOFVALUES)
        poPath->PushListOfValuesItemId(ListOfValuesItemId(0));
    bool fPathUnspecified = false;
    const AttributeValue* poValue = FindValue(*poPath, fPathUnspecified);
    if (poValue == nullptr || poValue->GetAttributeValueType() != AVTE_LISTOFATTRIBUTES ||
        !poValue->IsSpecified() || fPathUnspecified)
        return;
    const auto& oList = static_cast<const ListValue&>(*poValue);
    for (std::unique_ptr<ListValueIterator> poIt = oList.GetIterator(); oList.IsValid(*poIt);
         oList.Increment(*poIt))
    {
        const Attribute* poElement = oList.GetAttribute(*poIt);
        if (poElement == nullptr || poElement->GetAttributeValuePtr() == nullptr ||
            !poElement->GetAttributeValuePtr()->IsSpecified() ||
            poElement->GetAttributeId().GetAttributeIdEnum() != AttributeId::ATTRIBUTE_ID_FEATURE)
            continue;
        const auto& oFeature = static_cast<const FeatureId&>(poElement->GetAttributeId());
        const FeatureIdWithContext oChild(*poPath, oFeature);
        if (poPolicies->IsStatusFeature(oChild))
            oSet.InsertFeatureId(oFeature);
    }
}

void Settings::AddFeatureIdsOfListToSet(const ListValue& oList, SharedFeatureIdSet& oSet)
{
    for (std::unique_ptr<ListValueIterator> poIt = oList.GetIterator(); oList.IsValid(*poIt);
         oList.Increment(*poIt))
    {
        const Attribute* poElement = oList.GetAttribute(*poIt);
        const AttributeValue* poValue =
            poElement != nullptr ? poElement->GetAttributeValuePtr() : nullptr;
        if (poValue == nullptr || poValue->GetAttributeValueType() != AVTE_OPTION)
            continue;
        const AttributeId& oHeld = static_cast<const OptionValue&>(*poValue).GetValue();
        if (oHeld.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_FEATURE)
            oSet.InsertFeatureId(static_cast<const FeatureId&>(oHeld));
    }
}

std::unique_ptr<SettingIdWithContext> Settings::GetSettingIdWithContextForChild(
    const SettingIdWithContext& oParent, const AttributeId& oChild, bool fMapContextFeatures) const
{
    switch (oChild.GetAttributeIdEnum())
    {
        case AttributeId::ATTRIBUTE_ID_FEATURE:
        {
            auto poPath = std::make_unique<FeatureIdWithContext>(oParent);
            std::unique_ptr<FeatureId> poMapped;
            const FeatureId* poFeature = &static_cast<const FeatureId&>(oChild);
            if (fMapContextFeatures && poFeature->IsCpssContextFeature())
            {
                poMapped = poFeature->TryToGetParentFeatureCorrespondingToThisContextFeature();
                if (poMapped != nullptr)
                    poFeature = poMapped.get();
            }
            const bool fEndsInMediaCol = EndsInMediaCol(*poPath);
            if (IsMediaFeature(poFeature->GetFeatureEnum()) && !fEndsInMediaCol)
                poPath->PushSetting(FeatureId(DataModelIds::FEAT_MEDIA_COL));
            if (!(poFeature->GetFeatureEnum() == DataModelIds::FEAT_MEDIA_COL && fEndsInMediaCol))
                poPath->PushSetting(*poFeature);
            return poPath;
        }
        case AttributeId::ATTRIBUTE_ID_CAPABILITY:
        {
            if (oParent.GetSettingIdWithContextKind() != AttributeId::ATTRIBUTE_ID_FEATURE &&
                oParent.GetSettingIdWithContextKind() != AttributeId::ATTRIBUTE_ID_CAPABILITY)
                return nullptr;
            const auto& oCapability = static_cast<const CapabilityId&>(oChild);
            if (m_oContext.GetSettingsInstance() == DataModelIds::SETTINGS_CBRS &&
                oParent.GetSettingIdWithContextKind() == AttributeId::ATTRIBUTE_ID_FEATURE)
                return std::make_unique<CapabilityIdWithContext>(
                    CapabilityIdWithContext::CreateCapabilityIdWithContextWithNonZeroItemIds(
                        oParent, oCapability));
            return std::make_unique<CapabilityIdWithContext>(oParent, oCapability);
        }
        case AttributeId::ATTRIBUTE_ID_LIST_ITEM:
        {
            std::unique_ptr<SettingIdWithContext> poPath = oParent.Clone();
            poPath->PushListOfValuesItemId(static_cast<const ListOfValuesItemId&>(oChild));
            return poPath;
        }
        default:
            return nullptr;
    }
}

// ----------------------------------------------------------------------------
// Reports

bool Settings::ReportGateOpen(const SettingIdWithContext& oId) const
{
    if (!m_oContext.HasFeatureChangeObservers())
        return false;
    if (!m_oContext.IsNotificationDisabled())
        return true;
    return m_oContext.ReportsCollectionItemsWhileDisabled() &&
           oId.IsListOfValuesOfListOfAttributes();
}

void Settings::ReportValueChanged(const SettingIdWithContext& oId)
{
    if (ReportGateOpen(oId))
        m_oContext.AddChangedSetting(oId, s_oValueChanged);
}

void Settings::ReportValuesChanged(const SetOfSettingIds& oSet)
{
    if (oSet.IsEmpty() || !m_oContext.HasFeatureChangeObservers())
        return;
    if (m_oContext.IsNotificationDisabled() && !m_oContext.ReportsCollectionItemsWhileDisabled())
        return;
    m_oContext.ReportSettingChange(oSet, s_oValueChanged);
}

void Settings::ReportDeletedListItems(const SettingIdWithContext& oListId,
                                      const std::vector<ListOfValuesItemId>& voItems,
                                      std::uint32_t uOldLength)
{
    if (ReportGateOpen(oListId))
        m_oContext.HandleDeletedListItems(oListId, voItems, uOldLength);
}

void Settings::CollectSpecifiedChildren(const SettingIdWithContext& oParent, const ListValue& oList,
                                        bool fListSpecified, SetOfSettingIds& oSetA,
                                        SetOfSettingIds& oSetB) const
{
    for (std::unique_ptr<ListValueIterator> poIt = oList.GetIterator(); oList.IsValid(*poIt);
         oList.Increment(*poIt))
    {
        const Attribute* poElement = oList.GetAttribute(*poIt);
        const AttributeValue* poValue =
            poElement != nullptr ? poElement->GetAttributeValuePtr() : nullptr;
        if (poValue == nullptr || !poValue->IsSpecified())
            continue;
        std::unique_ptr<SettingIdWithContext> poChild =
            GetSettingIdWithContextForChild(oParent, poElement->GetAttributeId(), false);
        if (poChild == nullptr)
            continue;
        const bool fSupportedFeatures =
            m_oContext.GetSupportedFeatureNotificationManager() != nullptr;
        if (!fSupportedFeatures || !fListSpecified)
            oSetA.InsertSetting(*poChild);
        if (poValue->IsList())
        {
            if (fListSpecified)
                oSetB.InsertSetting(*poChild);
            CollectSpecifiedChildren(*poChild, static_cast<const ListValue&>(*poValue), true, oSetA,
                                     oSetB);
        }
    }
}

void Settings::ReportNewlySpecifiedParentAndLogicalSpecifiedStateChangesForChildren(
    const SettingIdWithContext& oParent, const ListValue& oList, bool fNewlyCreated,
    bool fReportParent)
{
    // Nothing is gathered for nobody.
    if (!m_oContext.HasFeatureChangeObservers())
        return;
    QD_OPEN_EXECUTION_CONTEXT(ECIE_SETTINGS_REPORT_CHANGES_DUE_TO_NEWLY_SPECIFIED_PARENT);
    SetOfSettingIds oSetA;
    SetOfSettingIds oSetB;
    SupportedFeatureNotificationManager* poSupported =
        m_oContext.GetSupportedFeatureNotificationManager();
    const bool fSupportedFeatures = poSupported != nullptr;
    if (!oList.IsEmpty() || fSupportedFeatures)
        CollectSpecifiedChildren(oParent, oList, oList.IsSpecified(), oSetA, oSetB);
    // The supported features of a newly specified parent that have no setting
    // yet are reported as well, when the channel of all features takes the parent.
    IAttributeFilterCreator* poCreator = m_oContext.GetAttributeFilterCreator();
    if (fSupportedFeatures && oList.IsSpecified() && poCreator != nullptr)
    {
        const std::unique_ptr<AttributeFilter> poFilter = poCreator->CreateAttributeFilter(
            FPE_ALL_FEATURES, m_oContext.GetContextFilter(), IOEFE_INCLUSIVE);
        if (poFilter != nullptr &&
            !(poFilter->GetSpecifiedValuesMode() == 0 && !poFilter->IsIncluded(oParent, false)))
        {
            SetOfSettingIds oSupported;
            bool fParentIsList = false;
            poSupported->ProcessParticipatingParentLists(oParent, oList.IsSpecified(), oList,
                                                         *poFilter, oSupported, fParentIsList);
            oSetA.InsertSettings(oSupported);
        }
    }
    std::unique_ptr<DeferSettingsNotifications> poDefer;
    if (fReportParent && fSupportedFeatures)
    {
        poDefer = std::make_unique<DeferSettingsNotifications>(m_oContext);
        if (ReportGateOpen(oParent))
            m_oContext.AddChangedSetting(oParent, s_oParentSpecified);
    }
    else if (fNewlyCreated || oList.IsSpecified())
    {
        oSetB.InsertSetting(oParent);
    }
    ReportValuesChanged(oSetA);
    if (!oSetB.IsEmpty() && !m_oContext.IsNotificationDisabled() &&
        m_oContext.HasFeatureChangeObservers())
        m_oContext.ReportSettingChange(oSetB, s_oParentSpecified);
}
