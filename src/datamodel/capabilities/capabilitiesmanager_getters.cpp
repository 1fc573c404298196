// CapabilitiesManager: typed getters.
#include "datamodel/attributes/attribute.h"
#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/capabilityidwithcontext.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/listofattributes.h"
#include "datamodel/attributes/listoffeaturessettingsreference.h"
#include "datamodel/attributes/setofsettingids.h"
#include "datamodel/attributes/sharedfeatureidset.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/capabilities/capabilitiesmanager_internal.h"
#include "datamodel/capabilities/istatusfeaturemanager.h"
#include "datamodel/handlers/mediahandler.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/notifications/supportedfeaturenotificationmanager.h"
#include "datamodel/pagesizes/pagesize.h"
#include "datamodel/settings/contextfeatureexpansion.h"
#include "datamodel/settings/featureservices.h"
#include "datamodel/settings/iattributefiltercreator.h"
#include "datamodel/settings/settings.h"
#include "datamodel/settings/settingscontext.h"
#include "datamodel/translators/attributebyteslisttranslator.h"
#include "datamodel/translators/attributefilter.h"

#include <algorithm>
#include <optional>

using namespace capabilitiesmanager_internal;

namespace
{

/// The capability of type `eType` of the feature `oPath` names. A top-level
/// feature's capability is the thread's constant path of it, which no look-up
/// has to build; a deeper path gets its own.
class CapabilityPathOf
{
public:
    // Whichever branch runs, `m_poPath` ends up non-null, so `Get` needs no check. Only the
    // feature enum and the type go into the constant look-up, which is why a single element must
    // also be a feature id to take the short way.
    CapabilityPathOf(const SettingIdWithContext& oPath, DataModelIds::CapabilityTypeEnum eType)
    {
        if (oPath.GetNumberOfElements() == 1 &&
            oPath.GetElement(0).GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_FEATURE)
        {
            m_poPath = &CapabilityIdWithContext::GetConstantCapabilityIdWithContext(
                oPath.GetSetting().GetFeatureEnum(), eType);
            return;
        }
        // The pointer is taken after `emplace`, because it has to point at the object living
        // inside this instance's own optional.
        m_oOwn.emplace(AsFeaturePath(oPath), eType);
        m_poPath = &*m_oOwn;
    }
    // A copied `m_poPath` could still point into the source's `m_oOwn` and dangle once the source
    // is gone, so copying is ruled out.
    CapabilityPathOf(const CapabilityPathOf&) = delete;
    CapabilityPathOf& operator=(const CapabilityPathOf&) = delete;

    // The reference may lead into this object, so callers keep the `CapabilityPathOf` as a named
    // local for as long as they use the path.
    const CapabilityIdWithContext& Get() const { return *m_poPath; }

private:
    // Stays empty when the constant path serves; otherwise it owns what `m_poPath` points at.
    std::optional<CapabilityIdWithContext> m_oOwn;
    const CapabilityIdWithContext* m_poPath = nullptr;
};

/// Room made in the kept integer ranges at the first: a store of a few
/// hundred settings has some dozens of top-level integers.
constexpr std::size_t kIntegerRangesKeptAtFirst = 64;

}  // namespace

// ---------------------------------------------------------------------------
// Typed getters.

ListOfFeaturesSettingsReference
CapabilitiesManager::GetListOfFeaturesSupportingUserDefinedValuesCapability(
    const SettingIdWithContext& oCollection) const
{
    // The state and both flags are filled by the call and dropped here. The caller gets only the
    // list and can't learn from this method whether the capability was absent.
    int iState = SETTING_ABSENT;
    bool fFoundInContext = false;
    bool fCopiedBack = false;
    return GetListOfFeaturesCapability(oCollection, DataModelIds::CAPTYPE_USER_DEFINABLE, iState,
                                       fFoundInContext, fCopiedBack, false, true, false);
}

ListOfFeaturesSettingsReference CapabilitiesManager::GetListOfFeaturesRequiredCapability(
    const SettingIdWithContext& oCollection) const
{
    int iState = SETTING_ABSENT;
    bool fFoundInContext = false;
    bool fCopiedBack = false;
    return GetListOfFeaturesCapability(oCollection, DataModelIds::CAPTYPE_REQUIRED_FEATURES, iState,
                                       fFoundInContext, fCopiedBack, false, true, false);
}

// Tries the cheap answers first: a kept entry, then the status features, then the tests that can
// rule a range out, and only then `ResolveCapability`. Each exit after the status test goes
// through `fnAnswer`, so misses are kept as well as finds.
bool CapabilitiesManager::GetIntegerRange(const SettingIdWithContext& oPath, int& iMin,
                                          int& iMax) const
{
    // A top-level feature's answer is kept once it passed the status test,
    // whose answer changes only with a run-time feature (which drops what was
    // kept). A look-up that copies back writes the store: it is never kept.
    const bool fKeep =
        !m_fCopyBack && oPath.GetNumberOfElements() == 1 &&
        oPath.GetElement(0).GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_FEATURE;
    // `FEAT_ANY` is a mere filler: whenever `fKeep` is false, neither `fnPlace` nor
    // `MayHoldTopLevelIntegerRange` is reached with it.
    const DataModelIds::tagFeatureEnum eFeature =
        fKeep ? oPath.GetSetting().GetFeatureEnum() : DataModelIds::FEAT_ANY;
    // The kept ranges are sorted by feature, so one search serves both finding and inserting. With
    // entries for 3 and 8, asking for 5 yields the place of 8: not equal, hence a miss, and a new
    // entry for 5 goes in just before it. It is a lambda and not a stored iterator because the
    // `reserve` and `insert` further down invalidate iterators.
    const auto fnPlace = [this, eFeature]
    {
        return std::lower_bound(m_voIntegerRangeCache.begin(), m_voIntegerRangeCache.end(),
                                eFeature,
                                [](const IntegerRangeCacheEntry& o, DataModelIds::tagFeatureEnum e)
                                { return o.eFeature < e; });
    };
    if (fKeep && !m_voIntegerRangeCache.empty())
    {
        const auto it = fnPlace();
        if (it != m_voIntegerRangeCache.end() && it->eFeature == eFeature)
        {
            // A kept miss returns false and leaves the caller's bounds as they were.
            if (it->fFound)
            {
                iMin = it->iMin;
                iMax = it->iMax;
            }
            return it->fFound;
        }
    }
    // Returns before `fnAnswer`, so an observed range is never kept and is asked for again on each
    // call. Without a status manager the answer is false and the bounds stay untouched.
    if (IsStatus(oPath))
        return m_poStatusFeatures != nullptr &&
               m_poStatusFeatures->GetObservedRange(oPath, iMin, iMax);
    // The bounds are written exactly when the range is found, so a kept
    // answer gives the caller what the look-up would.
    const auto fnAnswer = [&](bool fFound)
    {
        if (fKeep && m_voIntegerRangeCache.empty())
            m_voIntegerRangeCache.reserve(kIntegerRangesKeptAtFirst);
        // On a miss `iMin` and `iMax` still hold whatever the caller passed in, so zeros are
        // stored in their place. Inserting at `fnPlace()` keeps the order the binary search
        // depends on; no duplicate can arise here from an earlier entry, as a hit would have
        // returned above.
        if (fKeep)
            m_voIntegerRangeCache.insert(
                fnPlace(),
                IntegerRangeCacheEntry{eFeature, fFound, fFound ? iMin : 0, fFound ? iMax : 0});
        return fFound;
    };
    // Nothing stored at a top-level path: its collection, the job, has no
    // more general context to look in.
    if ((fKeep && !MayHoldTopLevelIntegerRange(eFeature)) ||
        !CapabilityId::DoesCapabilityIdExist(LeafFeature(oPath), DataModelIds::CAPTYPE_INT_RANGE))
        return fnAnswer(false);
    const CapabilityPathOf oCapabilityPath(oPath, DataModelIds::CAPTYPE_INT_RANGE);
    const CapabilityIdWithContext& oCapability = oCapabilityPath.Get();
    if (IsAbsentWithoutContexts(oCapability))
        return fnAnswer(false);
    // The helper gets the addresses of the caller's bounds. The resolve call is the argument of
    // `fnAnswer` and so is finished before its body runs, which lets `fnAnswer` read the found
    // range through its reference captures.
    RangeValuesCapabilitiesHelper oHelper(&iMin, &iMax);
    bool fFoundInContext = false;
    bool fCopiedBack = false;
    return fnAnswer(ResolveCapability(oPath, oHelper, oCapability, fFoundInContext, fCopiedBack,
                                      false) != SETTING_ABSENT);
}

// A quick exclusion test: false means the root list held no integer range for the feature, true
// means only that the full look-up is worth doing. The first call sums up the root list; once
// `fRead` is set the store is not looked at again, so the answer is as current as that summary.
bool CapabilitiesManager::MayHoldTopLevelIntegerRange(DataModelIds::tagFeatureEnum eFeature) const
{
    TopLevelIntegerRanges& oRanges = m_oTopLevelIntegerRanges;
    if (!oRanges.fRead)
    {
        std::vector<const Attribute*> vpoRoot;
        ReadStore().GetRootListOfAttributes().AppendElements(vpoRoot);
        for (const Attribute* po : vpoRoot)
        {
            // Null elements and elements without an id are passed over. The id type must be tested
            // before the cast below, which does no check of its own.
            const AttributeId* poId = po != nullptr ? po->GetAttributeIdPtr() : nullptr;
            if (poId == nullptr ||
                poId->GetAttributeIdEnum() != AttributeId::ATTRIBUTE_ID_CAPABILITY)
                continue;
            const auto& oCapability = static_cast<const CapabilityId&>(*poId);
            // A wildcard entry may apply to any feature, so a single one makes each later answer
            // true. It is tested before the capability type, so a wildcard of another type counts
            // too; that costs a needless look-up at worst, never a lost range.
            if (oCapability.ContainsWildcard())
                oRanges.fWildcard = true;
            else if (oCapability.GetCapabilityTypeEnum() == DataModelIds::CAPTYPE_INT_RANGE)
                oRanges.veFeatures.push_back(oCapability.GetFeatureEnum());
        }
        // `binary_search` needs sorted input. Sorting once after the scan is enough, since nothing
        // is added once `fRead` is set, and repeated features do no harm.
        std::sort(oRanges.veFeatures.begin(), oRanges.veFeatures.end());
        oRanges.fRead = true;
    }
    // With features 12 and 40 noted and no wildcard, 40 gives true, while 13 gives false and
    // spares `GetIntegerRange` the look-up. With a wildcard, 13 gives true as well.
    return oRanges.fWildcard ||
           std::binary_search(oRanges.veFeatures.begin(), oRanges.veFeatures.end(), eFeature);
}

// Follows the last steps of `GetIntegerRange` but keeps nothing, so each call resolves anew.
// Status features get false here; no observed range is asked for. The early returns leave both
// bounds untouched.
bool CapabilitiesManager::GetDimensionRange(const SettingIdWithContext& oPath, Dimension& oMin,
                                            Dimension& oMax) const
{
    // The existence test stands before the capability path is built, so no path is made for a
    // capability type the leaf feature lacks.
    if (IsStatus(oPath) || !CapabilityId::DoesCapabilityIdExist(
                               LeafFeature(oPath), DataModelIds::CAPTYPE_DIMENSION_RANGE))
        return false;
    const CapabilityPathOf oCapabilityPath(oPath, DataModelIds::CAPTYPE_DIMENSION_RANGE);
    const CapabilityIdWithContext& oCapability = oCapabilityPath.Get();
    if (IsAbsentWithoutContexts(oCapability))
        return false;
    RangeOfDimensionValuesCapabilitiesHelper oHelper(&oMin, &oMax);
    bool fFoundInContext = false;
    bool fCopiedBack = false;
    return ResolveCapability(oPath, oHelper, oCapability, fFoundInContext, fCopiedBack, false) !=
           SETTING_ABSENT;
}

// Builds on `GetOptions` and so profits from the kept answers and the observed options of status
// features. Nothing is returned to tell the cases apart: an empty vector can mean no options, no
// usable media handler, or only values that name no size.
void CapabilitiesManager::GetPageSizes(const SettingIdWithContext& oPath,
                                       std::vector<PageSize>& voPageSizes) const
{
    voPageSizes.clear();
    std::vector<ValueId> voValues;
    GetOptions(oPath, voValues);
    if (m_poMediaHandler == nullptr || !m_poMediaHandler->CanGetPageSizes())
        return;
    // Neither `unspecified` nor mixed sizes name a page size: the catalogue
    // would answer Letter for them.
    constexpr auto kMixedSizes = DataModelIds::VAL_MIXED_SIZES;
    // The order of the options is kept but the skipped ones leave no gap: four options of which
    // one is `unspecified` and one is mixed sizes give two page sizes. Indexes into the result
    // therefore don't match indexes into the options.
    for (const ValueId& oValue : voValues)
        if (oValue.GetValueEnum() != DataModelIds::VAL_UNSPECIFIED &&
            oValue.GetValueEnum() != kMixedSizes)
            voPageSizes.push_back(m_poMediaHandler->GetPageSize(oValue));
}

// Reads the same capability type as `GetOptionsReference`, but through a helper that fills
// resolutions, and without keeping the answer. The vector is cleared first, so old contents don't
// survive a false return.
bool CapabilitiesManager::GetResolutions(const SettingIdWithContext& oPath,
                                         std::vector<Resolution>& voResolutions) const
{
    voResolutions.clear();
    if (IsStatus(oPath) || !CapabilityId::DoesCapabilityIdExist(
                               LeafFeature(oPath), DataModelIds::CAPTYPE_SUPPORTED_VALUES))
        return false;
    ResolutionValuesCapabilitiesHelper oHelper(&voResolutions);
    bool fFoundInContext = false;
    bool fCopiedBack = false;
    const CapabilityIdWithContext oCapability(AsFeaturePath(oPath),
                                              DataModelIds::CAPTYPE_SUPPORTED_VALUES);
    // The result reflects the resolve state alone, not the number of resolutions collected.
    return ResolveCapability(oPath, oHelper, oCapability, fFoundInContext, fCopiedBack, false) !=
           SETTING_ABSENT;
}

// Serves the separate list-of-ranges capability; the single minimum and maximum of
// `GetIntegerRange` play no part in it. Status features and features without this type give false
// and an empty vector.
bool CapabilitiesManager::GetListOfRanges(const SettingIdWithContext& oPath,
                                          std::vector<RangeOfInteger>& voRanges) const
{
    voRanges.clear();
    if (IsStatus(oPath) || !CapabilityId::DoesCapabilityIdExist(
                               LeafFeature(oPath), DataModelIds::CAPTYPE_LIST_OF_RANGES))
        return false;
    RangeOfIntegerValuesCapabilitiesHelper oHelper(&voRanges);
    bool fFoundInContext = false;
    bool fCopiedBack = false;
    const CapabilityIdWithContext oCapability(AsFeaturePath(oPath),
                                              DataModelIds::CAPTYPE_LIST_OF_RANGES);
    const int iState =
        ResolveCapability(oPath, oHelper, oCapability, fFoundInContext, fCopiedBack, false);
    return iState != SETTING_ABSENT;
}

namespace
{

/// The slot where a key's probe starts in a table of `uSize` slots (a power of two).
std::size_t TopLevelOptionsSlot(std::uint32_t uiKey, std::size_t uSize)
{
    // The unsigned product wraps at 32 bits, and the mask replaces a modulo, which works only for
    // a power of two. In a table of 16 slots keys 1 and 17 both start at slot 1, so the one filed
    // second moves on to the next free slot.
    return static_cast<std::size_t>(uiKey * 0x9e3779b1u) & (uSize - 1);
}

// Used both for a hit and for an entry just filed, so the first call and later ones build their
// answer the same way. `fFound` is not part of the view; callers pass it on themselves.
ListOfValuesSettingsReference ViewOf(const TopLevelOptionsEntry& oEntry)
{
    return ListOfValuesSettingsReference(oEntry.poList, oEntry.fFlag, oEntry.aeValues,
                                         oEntry.uCount);
}

}  // namespace

// The result points into the table and holds only until `KeepTopLevelOptions` grows it, so it
// should be turned into a view at once.
const TopLevelOptionsEntry* CapabilitiesManager::FindTopLevelOptions(std::uint32_t uiKey) const
{
    // Also covers the table before its first use: with a size of 0 the mask would be all ones and
    // the index out of range.
    if (m_uTopLevelOptionsCount == 0)
        return nullptr;
    const std::size_t uSize = m_voTopLevelOptions.size();
    // The loop needs no bound because the table is never filled beyond three quarters, so an
    // unused slot is always met. The mask wraps the probe: after slot 15 of 16 comes slot 0.
    for (std::size_t u = TopLevelOptionsSlot(uiKey, uSize);; u = (u + 1) & (uSize - 1))
    {
        const TopLevelOptionsEntry& oEntry = m_voTopLevelOptions[u];
        // A key is filed in the first unused slot of its probe, so reaching one proves the key is
        // not there. This holds only while no single slot is emptied on its own.
        if (!oEntry.fUsed)
            return nullptr;
        if (oEntry.uiKey == uiKey)
            return &oEntry;
    }
}

// Returns null when the answer doesn't fit a slot, and the caller then uses the map. It doesn't
// look for an existing entry, so `FindTopLevelOptions` must have missed the key first.
const TopLevelOptionsEntry* CapabilitiesManager::KeepTopLevelOptions(
    std::uint32_t uiKey, const ListOfValuesSettingsReference& oValues, bool fFound) const
{
    TopLevelOptionsEntry oNew{};
    std::uint32_t uCount = 0;
    if (oValues.HoldsSharedList() ||
        !oValues.GetValueEnums(oNew.aeValues, ListOfValuesSettingsReference::MAX_CARRIED_VALUES,
                               uCount))
        return nullptr;
    oNew.uiKey = uiKey;
    oNew.fUsed = true;
    oNew.fFound = fFound;
    oNew.fFlag = oValues.GetFlag();
    // The narrowing relies on `MAX_CARRIED_VALUES` fitting into eight bits.
    oNew.uCount = static_cast<std::uint8_t>(uCount);
    oNew.poList = oValues.GetListInTree();
    // Grown to twice its size (16 slots at first) before it would be more
    // than three quarters full, every kept answer filed again.
    auto fnFile = [this](const TopLevelOptionsEntry& oEntry)
    {
        const std::size_t uSize = m_voTopLevelOptions.size();
        std::size_t u = TopLevelOptionsSlot(oEntry.uiKey, uSize);
        while (m_voTopLevelOptions[u].fUsed)
            u = (u + 1) & (uSize - 1);
        m_voTopLevelOptions[u] = oEntry;
        ++m_uTopLevelOptionsCount;
        return &m_voTopLevelOptions[u];
    };
    // Counts the entry about to be added. An empty table gives 4 > 0 and gets its 16 slots; the
    // 12th entry gives 48 > 48 and still goes in; the 13th gives 52 > 48 and doubles the table to
    // 32.
    if ((m_uTopLevelOptionsCount + 1) * 4 > m_voTopLevelOptions.size() * 3)
    {
        std::vector<TopLevelOptionsEntry> voOld;
        voOld.swap(m_voTopLevelOptions);
        m_voTopLevelOptions.assign(std::max<std::size_t>(16, voOld.size() * 2),
                                   TopLevelOptionsEntry{});
        m_uTopLevelOptionsCount = 0;
        // Entries can't be copied slot by slot, since the start slot depends on the size: key 1
        // starts at slot 1 of 16 but at slot 17 of 32. The count was reset because `fnFile` counts
        // each entry again.
        for (const TopLevelOptionsEntry& oEntry : voOld)
            if (oEntry.fUsed)
                fnFile(oEntry);
    }
    return fnFile(oNew);
}

ListOfValuesSettingsReference CapabilitiesManager::GetOptionsReference(
    const SettingIdWithContext& oPath, bool* pfFound) const
{
    // A path is kept only once it passed the status and capability-type
    // tests below, whose answers change only with a run-time feature (which
    // drops what was kept). A look-up that copies back writes the store: it
    // is never kept. Paths are told apart by their elements' checksum values
    // (as `SettingIdWithContext::IsEqual` does); a path of one element is
    // kept in the open-addressed table when its answer fits a slot, any
    // other in the map.
    const bool fCache = !m_fCopyBack;
    const SettingIdWithContext::LevelValues& vuiLevels =
        oPath.GetSettingIdWithContextVectorChecksum();
    const bool fTopLevel = vuiLevels.size() == 1;
    if (fCache && fTopLevel)
    {
        if (const TopLevelOptionsEntry* poEntry = FindTopLevelOptions(vuiLevels[0]))
        {
            if (pfFound != nullptr)
                *pfFound = poEntry->fFound;
            return ViewOf(*poEntry);
        }
    }
    // Not limited to deeper paths: a top-level path whose answer didn't fit a slot is kept here.
    if (fCache && !m_oOptionsCache.empty())
    {
        auto it = m_oOptionsCache.find(IsSupportedCacheKey(oPath));
        if (it != m_oOptionsCache.end())
        {
            if (pfFound != nullptr)
                *pfFound = it->second.fFound;
            return it->second.oValues;
        }
    }
    // Hits above have set the flag already. From here on false is the preset, which covers the
    // returns for a missing status manager and a missing capability type.
    if (pfFound != nullptr)
        *pfFound = false;
    if (IsStatus(oPath))
    {
        if (m_poStatusFeatures == nullptr)
            return ListOfValuesSettingsReference();
        return m_poStatusFeatures->GetObservedOptions(oPath, pfFound);
    }
    ListOfValuesSettingsReference oValues;
    if (!CapabilityId::DoesCapabilityIdExist(LeafFeature(oPath),
                                             DataModelIds::CAPTYPE_SUPPORTED_VALUES))
        return oValues;
    ListOfValuesCapabilitiesHelper oHelper(&oValues);
    bool fFoundInContext = false;
    bool fCopiedBack = false;
    const CapabilityIdWithContext oCapability(AsFeaturePath(oPath),
                                              DataModelIds::CAPTYPE_SUPPORTED_VALUES);
    const int iState =
        ResolveCapability(oPath, oHelper, oCapability, fFoundInContext, fCopiedBack, false);
    // An absent capability is kept too, with its flag false, so repeated questions about it are
    // also answered without resolving.
    const bool fFound = iState != SETTING_ABSENT;
    if (pfFound != nullptr)
        *pfFound = fFound;
    if (!fCache)
        return oValues;
    if (fTopLevel)
        if (const TopLevelOptionsEntry* poEntry =
                KeepTopLevelOptions(vuiLevels[0], oValues, fFound))
            return ViewOf(*poEntry);
    // The find above uses a key made directly from the caller's path, whereas the entry that stays
    // in the map gets its key from `MakeStored`.
    m_oOptionsCache.emplace(IsSupportedCacheKey::MakeStored(oPath),
                            OptionsCacheEntry{oValues, fFound});
    return oValues;
}

// Copies the options out of the reference, replacing what the vector held. The return value tells
// whether the capability was found, which an empty vector alone would not.
bool CapabilitiesManager::GetOptions(const SettingIdWithContext& oPath,
                                     std::vector<ValueId>& voValues) const
{
    voValues.clear();
    bool fFound = false;
    GetOptionsReference(oPath, &fFound).GetVectorOfValues(voValues);
    return fFound;
}

// An empty string may mean no capability or an empty stored one; only `pfFound` tells them apart.
// It is preset to false so that the early return needs no further step.
CVString CapabilitiesManager::GetSupportedCharacters(const SettingIdWithContext& oPath,
                                                     bool* pfFound) const
{
    if (pfFound != nullptr)
        *pfFound = false;
    CVString sCharacters;
    if (IsStatus(oPath) || !CapabilityId::DoesCapabilityIdExist(
                               LeafFeature(oPath), DataModelIds::CAPTYPE_SUPPORTED_CHARS))
        return sCharacters;
    CharactersCapabilitiesHelper oHelper(&sCharacters);
    bool fFoundInContext = false;
    bool fCopiedBack = false;
    const CapabilityIdWithContext oCapability(AsFeaturePath(oPath),
                                              DataModelIds::CAPTYPE_SUPPORTED_CHARS);
    const int iState =
        ResolveCapability(oPath, oHelper, oCapability, fFoundInContext, fCopiedBack, false);
    if (pfFound != nullptr)
        *pfFound = iState != SETTING_ABSENT;
    return sCharacters;
}

// False is returned for a stored false as well as for a status feature, a missing capability type
// or an absent capability. A caller who needs the difference must pass `pfFound`.
bool CapabilitiesManager::GetIsSupportedCapabilityValue_ThisIsNotATestForIsSupported(
    const SettingIdWithContext& oPath, bool* pfFound) const
{
    if (pfFound != nullptr)
        *pfFound = false;
    bool fValue = false;
    if (IsStatus(oPath) || !CapabilityId::DoesCapabilityIdExist(LeafFeature(oPath),
                                                                DataModelIds::CAPTYPE_IS_SUPPORTED))
        return fValue;
    IsSupportedCapabilitiesHelper oHelper(&fValue);
    bool fFoundInContext = false;
    bool fCopiedBack = false;
    const CapabilityIdWithContext oCapability(AsFeaturePath(oPath),
                                              DataModelIds::CAPTYPE_IS_SUPPORTED);
    const int iState =
        ResolveCapability(oPath, oHelper, oCapability, fFoundInContext, fCopiedBack, false);
    if (pfFound != nullptr)
        *pfFound = iState != SETTING_ABSENT;
    return fValue;
}
