/*
 * Turns a setting path into a place in the attribute tree and, for writes, builds the collections
 * and list items that the path lacks. Reads go through `FindValue` or `FindAttribute` to
 * `Resolve`, which walks from the root without changing the tree. Writes go through
 * `ResolveForWrite`: a plain walk, then the dry run `CanCreate`, and only then a walk that creates
 * and reports each new parent. `Resolve` and `CanCreate` must therefore agree on what can be made,
 * or a failed write would leave half a path behind. Assignment and import hand over to
 * `SettingsImporter` when there is a filter and otherwise merge the trees with `ImportElements`.
 */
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
#include "datamodel/attributes/nestedattributeid.h"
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
#include "datamodel/settings/settings_internal.h"
#include "datamodel/translators/attributefilters.h"
#include "datamodel/translators/settingsimporter.h"
#include "datamodel/translators/settingsintersecter.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <algorithm>
#include <limits>
#include <utility>

using namespace settings_internal;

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
    // The filter creator comes first; the policies are tried only when there is no creator or it
    // gives no filter.
    if (IAttributeFilterCreator* poCreator = oContext.GetAttributeFilterCreator())
    {
        std::unique_ptr<AttributeFilter> poFilter = poCreator->CreateAttributeFilter(
            FPE_ALL_FEATURES, oContext.GetContextFilter(), IOEFE_INCLUSIVE);
        if (auto* poChannel = dynamic_cast<AttributeFilter*>(poFilter.get()))
        {
            poFilter.release();  // NOLINT(bugprone-unused-return-value): owned by the result
            return std::unique_ptr<AttributeFilter>(poChannel);
        }
    }
    if (const FeaturePolicies* poPolicies = oContext.GetFeaturePolicies())
        return CreateChannelAttributeFilter(*poPolicies, poPolicies->GetMode(), FPE_ALL_FEATURES,
                                            oContext.GetContextFilter(), IOEFE_INCLUSIVE);
    return nullptr;
}

/// The list of values that holds the items of the leaf of a path ending in
/// a list item: the leaf's nested list in `oContainer`, made there when
/// `fCreate` is set (`fCreated` then tells whether it is new and to be
/// reported); null when there is none. Only a setting whose entry nests it
/// in a list holds items: for any other the nested list would be the
/// container itself.
ListValue* LeafItemList(const SettingIdWithContext& oId, const LeafInfo& oLeaf,
                        ListValue& oContainer, bool fCreate, bool& fCreated, bool& fPathUnspecified)
{
    // Set before the early returns, so that the caller can test it whatever the outcome.
    fCreated = false;
    const NestedAttributeId& oNested = oLeaf.poSetting->GetNestedAttributeId();
    if (!oNested.HasNestedMember())
        return nullptr;
    // In such a path the item stands directly after the leaf setting: with the leaf at element 2,
    // the item is element 3. The caller must have checked that the leaf has an item, since this
    // element is read without a test.
    SharedListOfValuesItemIdPtr poItem =
        oId.GetPath()[oLeaf.uLeaf + 1].StaticCast<ListOfValuesItemId, SharedPtrCompare>();
    if (!fCreate)
        return oNested.GetNestedList(oContainer, poItem, true, fPathUnspecified);
    SharedAttributeIdPtr poContainerId;
    return oNested.FindOrCreateNestedList(oContainer, poItem, true, true, fCreated, poContainerId,
                                          fPathUnspecified);
}

}  // namespace

// A store without filter creator and policies (one built outside a data
// model) takes the other's tree as it stands: with no policies there is
// nothing to filter by.
Settings& Settings::operator=(const Settings& oOther)
{
    // An import from itself would read the tree while changing it.
    if (&oOther == this)
        return *this;
    if (std::unique_ptr<AttributeFilter> poFilter = AllFeaturesFilterFor(m_oContext))
    {
        SettingsImporter oImporter(std::move(poFilter), *this);
        oImporter.ImportSettings(oOther);
        return *this;
    }
    // The default-constructed path stands for the root, so the merge starts at the top of both
    // trees.
    const FeatureIdWithContext oRoot;
    ImportElements(oRoot, GetRootListOfAttributes(), oOther.GetRootListOfAttributes(), false,
                   nullptr);
    return *this;
}

Settings::~Settings() = default;

// Works on a filter of its own: a clone of the one given, or the filter of all features when none
// is given. The tree merge at the end is reached only if neither exists.
void Settings::ImportSettings(const Settings& oSource, const AttributeFilter* poFilter,
                              bool fKeepUnspecified)
{
    // Source and target would be the same tree, so there is nothing to import.
    if (&oSource == this)
        return;
    std::unique_ptr<AttributeFilter> poChannel;
    if (const auto* po = dynamic_cast<const AttributeFilter*>(poFilter))
        poChannel = po->Clone();
    else if (poFilter == nullptr)
        poChannel = AllFeaturesFilterFor(m_oContext);
    if (poChannel != nullptr)
    {
        // The mode is set on the store's own copy, which leaves the caller's filter as it was.
        // Values that the source holds as unspecified then do not take part in the import.
        if (fKeepUnspecified)
            poChannel->SetSpecifiedValuesMode(SPECIFIED_VALUES_ONLY);
        SettingsImporter oImporter(std::move(poChannel), *this);
        oImporter.ImportSettings(oSource);
        return;
    }
    // The filter is kept in a member for the length of the merge and the earlier one is
    // remembered, so that a nested import gives the outer one its filter back.
    const AttributeFilter* poPrevious = m_poImportFilter;
    m_poImportFilter = poFilter;
    // Restores through a destructor, so the member is also put back when the merge throws and does
    // not go on pointing at a filter that the caller may have destroyed.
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

// The cast holds because the constructor gives the root attribute a `ListOfAttributes` and a
// copied store clones it.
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
    // Only the leaf information is reset here; the other fields must come in fresh, as the path
    // flag is only ever raised during the walk.
    oOut.oLeaf = LeafInfo();
    FillLeafInfo(oId, oOut.oLeaf);
    if (!oOut.oLeaf.fValid)
        return false;
    // A valid path without a setting names the job itself. It has no container, which is why
    // callers test `fRoot` as well as `poContainer`.
    if (oOut.oLeaf.poSetting == nullptr)
    {
        oOut.fRoot = true;
        oOut.poAttribute = m_poRoot.get();
        return true;
    }

    const auto& vpoPath = oId.GetPath();
    // The path keeps each element's hash: a collection's bucket is found
    // from it while the element itself is still being read.
    const SettingIdWithContext::LevelValues& vuiHashes =
        oId.GetSettingIdWithContextVectorChecksum();
    // The hash is taken by position, so `i` must be the index of `oElement` in this same path.
    // Only collections use it; other lists are searched by the element alone.
    auto fnFindIn = [&vuiHashes](ListValue& oList, const AttributeId& oElement, std::size_t i)
    {
        if (oList.GetAttributeValueType() == AVTE_LISTOFATTRIBUTES)
            return static_cast<ListOfAttributes&>(oList).GetAttribute(oElement, vuiHashes[i]);
        return oList.GetAttribute(oElement);
    };
    auto* poCurrent = static_cast<ListValue*>(m_poRoot->GetAttributeValuePtr());
    // Steps down one level, and fails on a value that cannot hold children. The unspecified flag
    // is sticky: one unspecified collection makes everything below it count as unspecified, even
    // where the deeper values are specified themselves.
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
        // A completed path is not completed again, which limits the recursion to one extra walk.
        if (oOut.poNormalised != nullptr)
            return false;
        // The completion is done on a clone, so the caller's path stays as it is. For example, a
        // path list, member becomes list, item 0, member.
        std::unique_ptr<SettingIdWithContext> poPath = oId.Clone();
        if (poPath->EnsureParentListOfValuesHaveItemIds())
            return false;  // nothing to complete: the path does not fit the tree
        Resolved oAgain;
        oAgain.poNormalised = std::move(poPath);
        const SettingIdWithContext& oPath = *oAgain.poNormalised;
        const bool fResult = Resolve(oPath, fCreate, oAgain);
        // The completed path is taken out before the result is moved and put back afterwards, so
        // it lives as long as the result that was resolved from it.
        std::unique_ptr<SettingIdWithContext> poKeep = std::move(oAgain.poNormalised);
        oOut = std::move(oAgain);
        oOut.poNormalised = std::move(poKeep);
        return fResult;
    };

    // Handles the elements above the leaf only. After each round `poCurrent` is the container in
    // which the next element is looked up.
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
                // The new item is appended at the end, whatever index the path names. That matches
                // the path only because `CanCreate` has already refused an index other than the
                // list's length.
                poAttribute = oSelf.CreateListItem(oId, i, *poCurrent, oOut.fPathUnspecified);
            }
        }
        else
        {
            // Named members live in collections, so a name met in a list of values lacks its item.
            if (poCurrent->GetAttributeValueType() == AVTE_LISTOFVALUES)
                return fnNormalise();
            poAttribute = fnFindIn(*poCurrent, oElement, i);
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
    // The leaf may itself stand in a list of values, which the loop has not checked for it.
    if (poCurrent->GetAttributeValueType() == AVTE_LISTOFVALUES)
        return fnNormalise();
    if (oOut.oLeaf.poItem != nullptr)
    {
        bool fCreated = false;
        ListValue* poList =
            LeafItemList(oId, oOut.oLeaf, *poCurrent, fCreate, fCreated, oOut.fPathUnspecified);
        // A list made on the way is reported under the path that ends in its setting, before the
        // item exists. The first `uLeaf + 1` elements give that path.
        if (fCreated)
        {
            std::unique_ptr<SettingIdWithContext> poPrefix = MakePrefix(oId, oOut.oLeaf.uLeaf + 1);
            oSelf.ReportValueChanged(*poPrefix);
            oSelf.ReportNewlySpecifiedParentAndLogicalSpecifiedStateChangesForChildren(
                *poPrefix, *poList, true, true);
        }
        if (poList == nullptr || poList->GetAttributeValueType() != AVTE_LISTOFVALUES)
            return false;
        oOut.poContainer = poList;
        // The attribute may be null while the walk still succeeds: the list is there but the item
        // is not. A read then sees no value, while a write knows where to put one.
        oOut.poAttribute = poList->FindAttributeByIndex(oOut.oLeaf.poItem->GetItemIndex());
        return true;
    }
    // Without an item the leaf's nested list is the container itself.
    oOut.poContainer = poCurrent;
    // As with an item, a missing leaf leaves the attribute null and the result true.
    oOut.poAttribute = fnFindIn(*poCurrent, oLeaf, oOut.oLeaf.uLeaf);
    return true;
}

// Follows the walk of `Resolve` without touching the tree. Existing parts are checked against what
// is stored; from the first missing part on, only the kinds that the settings declare can be
// checked.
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
    // Inserted items shift the leaf to a higher position, so the leaf information is read again
    // from the completed path.
    const LeafInfo oNormalLeaf = GetLeafInfo(*poPath);

    const AttributeValue* poCurrent = m_poRoot->GetAttributeValuePtr();
    bool fMissing = false;  // from here on everything is new
    // The kind that the last missing element would have once made; it has meaning only while
    // `fMissing` is set.
    AttributeValueEnum eNewKind = AVTE_LISTOFATTRIBUTES;
    for (std::size_t i = 0; i < oNormalLeaf.uLeaf; ++i)
    {
        const AttributeId& oElement = *vpoPath[i];
        if (IsItem(oElement))
        {
            const std::uint32_t uIndex = ItemIndex(oElement);
            if (fMissing)
            {
                // A list that is yet to be made is empty, so item 0 is the only one that can
                // follow.
                if (eNewKind != AVTE_LISTOFVALUES || uIndex != 0)
                    return false;
                const auto& oList = static_cast<const SettingId&>(*vpoPath[i - 1]);
                // `GetSyntax` of the list's setting gives the kind of its items, and
                // `GetUniqueSyntax` the kind of the setting itself. `CreateListItem` and
                // `CreateParentAttribute` make their values by the same two calls.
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
                // A list grows by one item at its end. With items 0 and 1 stored, item 2 can be
                // made, but item 3 would leave a gap and is refused.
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
                // The element sits above the leaf, so it must be of a kind that can hold others.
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
    // The leaf's container would be new as well. It has to be a collection, and an item in the
    // leaf's own new list can only be the first.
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
    // The collection exists but the list does not, so the same rule as for a new parent applies:
    // item 0 of a list of values.
    if (poList == nullptr)
        return oNormalLeaf.poItem->GetItemIndex() == 0 &&
               oNormalLeaf.poSetting->GetUniqueSyntax() == AVTE_LISTOFVALUES;
    const AttributeValue* poValue = poList->GetAttributeValuePtr();
    if (poValue == nullptr || poValue->GetAttributeValueType() != AVTE_LISTOFVALUES)
        return false;
    // Equality is allowed because it means appending: with three items, indexes 0 to 2 name stored
    // ones and 3 the next free one.
    return oNormalLeaf.poItem->GetItemIndex() <=
           static_cast<const ListValue&>(*poValue).GetNumberOfAttributes();
}

bool Settings::ResolveForWrite(const SettingIdWithContext& oId, Resolved& oOut)
{
    // Most writes find their container: only a path that lacks parts is
    // checked for whether it can be made before anything is created.
    if (Resolve(oId, false, oOut) && (oOut.fRoot || oOut.poContainer != nullptr))
        return true;
    // The failed walk may have left flags and pointers behind, so the second one starts from an
    // empty result.
    oOut = Resolved();
    // With the creation switch off, only paths whose container already exists can be written.
    if (!m_oContext.GetCreationSwitch() || !CanCreate(oId))
        return false;
    return Resolve(oId, true, oOut) && (oOut.fRoot || oOut.poContainer != nullptr);
}

// The throwing form of `ResolveForWrite`. Since that method checks before it creates, the tree is
// unchanged when the path is found impossible.
void Settings::CreateParentLists(const SettingIdWithContext& oId, Resolved& oOut)
{
    if (!ResolveForWrite(oId, oOut))
        QD_THROW(ExceptionFeatureNotFound);
}

Attribute* Settings::CreateParentAttribute(const SettingIdWithContext& oId, std::size_t uIndex,
                                           ListValue& oContainer, const SettingId& oSetting,
                                           bool fPathUnspecified)
{
    std::unique_ptr<AttributeId> poId = oSetting.Clone();
    ListValue& oNew = oContainer.AddListAttribute(*poId, oSetting.GetUniqueSyntax());
    // Adding returns the new list value, but the walk needs the attribute that holds it, so it is
    // looked up again.
    Attribute* poAttribute = oContainer.GetAttribute(oSetting);
    // Below an unspecified collection the new parent is not reported. Otherwise the change of the
    // parent goes out first, then the change of specified state.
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
    // The item takes the current length as its index, so a list of three gets item 3.
    ListOfValuesItemId oItem(oList.GetNumberOfAttributes());
    ListValue& oNew = oList.AddListAttribute(oItem, oSetting.GetSyntax());
    Attribute* poAttribute = oList.FindAttributeByIndex(oItem.GetItemIndex());
    // The two prefixes differ by one element: the first ends in the list's setting, the second in
    // the new item.
    std::unique_ptr<SettingIdWithContext> poListPath = MakePrefix(oId, uIndex);
    std::unique_ptr<SettingIdWithContext> poItemPath = MakePrefix(oId, uIndex + 1);
    ReportValueChanged(*poListPath);
    // An item that is a collection starts with the values the context supplies for it; an item of
    // another kind stays empty.
    if (oNew.GetAttributeValueType() == AVTE_LISTOFATTRIBUTES)
    {
        std::unique_ptr<AttributeValue> poInitial =
            m_oContext.CreateInitialAttributeValue(*poItemPath, oSetting, &oItem, true);
        if (poInitial != nullptr && poInitial->GetAttributeValueType() == AVTE_LISTOFATTRIBUTES)
        {
            // Notifications are deferred only for the import of the starting values. The block
            // ends before the item itself is reported below.
            const DeferSettingsNotifications oDefer(m_oContext);
            ImportElements(*poItemPath, oNew, static_cast<const ListValue&>(*poInitial), false,
                           nullptr);
        }
    }
    ReportValueChanged(*poItemPath);
    // The list and the item are reported as changed in either case; only the report on specified
    // state depends on the collections above being specified.
    if (!fPathUnspecified)
        ReportNewlySpecifiedParentAndLogicalSpecifiedStateChangesForChildren(*poItemPath, oNew,
                                                                             true, true);
    return poAttribute;
}

// Null covers both a path that cannot be walked and one whose container exists without the leaf.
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
    // On this return `fPathUnspecified` keeps the value the caller gave it, so it should be
    // initialised before the call.
    if (!Resolve(oId, false, oResolved))
        return nullptr;
    fPathUnspecified = oResolved.fPathUnspecified;
    return oResolved.GetValue();
}
