// CapabilitiesManager: adders.
#include "datamodel/attributes/capabilityid.h"
#include "datamodel/attributes/capabilityidwithcontext.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/listoffeaturessettingsreference.h"
#include "datamodel/attributes/setofsettingids.h"
#include "datamodel/attributes/sharedfeatureidset.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/capabilities/capabilitiesmanager_internal.h"
#include "datamodel/capabilities/istatusfeaturemanager.h"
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

using namespace capabilitiesmanager_internal;

// ---------------------------------------------------------------------------
// Adders.

void CapabilitiesManager::AddListOfFeaturesSupportedCapability(
    const SettingIdWithContext& oCollection, const FeatureId& oFeature, bool fMerge)
{
    // The one feature is wrapped in a list so that the status test, the merge and the cache
    // clearing stay in the list overload, whose bool result is dropped here.
    AddListOfFeaturesSupportedCapability(oCollection, FeatureIdList(oFeature), fMerge);
    NotifyObservers();
}

// Extends the collection's supported list when fMerge is set and replaces it otherwise. The result
// is true when the store reports a change or an inherited list was copied in, so a caller can tell
// a real edit from a repeated one.
bool CapabilitiesManager::AddListOfFeaturesSupportedCapability(
    const SettingIdWithContext& oCollection, const FeatureIdList& oFeatures, bool fMerge)
{
    // An empty list ends the call before the store is touched, so passing no features with fMerge
    // false leaves the present list in place and does not clear it.
    if (oFeatures.IsEmpty() || IsStatus(oCollection))
        return false;
    // The collection is translated once, and poEdit serves both the merge look-up and the written
    // id, so both steps address the same place.
    const std::unique_ptr<SettingIdWithContext> poEdit = GetEditPath(oCollection);
    const std::unique_ptr<CapabilityIdWithContext> poCapability =
        MakeListOfFeaturesCapabilityId(*poEdit, DataModelIds::CAPTYPE_SUPPORTED_FEATURES);
    Settings& oStore = GetCapabilitiesStore();
    bool fCopiedBack = false;
    if (fMerge)
    {
        // An inherited list is first stored under the collection, then extended.
        int iState = SETTING_ABSENT;
        bool fFoundInContext = false;
        // The returned list is dropped: the call is made for its copy into the store, which
        // fCopiedBack reports. Without that step, a collection that inherits A and B and is given
        // C would get a list of its own holding only C.
        GetListOfFeaturesCapability(*poEdit, DataModelIds::CAPTYPE_SUPPORTED_FEATURES, iState,
                                    fFoundInContext, fCopiedBack, false, true, true);
    }
    const bool fChanged = fMerge ? oStore.AddToListOfFeatures(*poCapability, ToVector(oFeatures))
                                 : oStore.SetListOfFeatures(*poCapability, ToVector(oFeatures));
    // A copied-back list counts as a change even when the addition brings nothing new. Inheriting
    // A and B and adding B can leave fChanged false, yet fCopiedBack is true because the store was
    // written.
    const bool fResult = fChanged || fCopiedBack;
    // Cached is-supported answers may rest on the old list, so they are dropped before the
    // observers are told. An observer that asks during the notification would otherwise get an
    // outdated answer.
    if (fResult)
        ClearIsSupportedCache();
    NotifyObservers();
    return fResult;
}

void CapabilitiesManager::AddListOfFeaturesRequiredCapability(
    const SettingIdWithContext& oCollection, const FeatureId& oFeature, bool fMerge)
{
    AddListOfFeaturesRequiredCapability(oCollection, FeatureIdList(oFeature), fMerge);
}

// Edits the list that IsRequired consults for features whose policy is neither always nor never.
// Listing a feature with one of those two fixed policies does not alter its answer.
void CapabilitiesManager::AddListOfFeaturesRequiredCapability(
    const SettingIdWithContext& oCollection, const FeatureIdList& oFeatures, bool fMerge)
{
    // Only a status collection is turned away here. An empty oFeatures goes through, and with
    // fMerge false it replaces the list with an empty one, which the look-ups still count as a
    // list.
    if (IsStatus(oCollection))
        return;
    const std::unique_ptr<SettingIdWithContext> poEdit = GetEditPath(oCollection);
    const std::unique_ptr<CapabilityIdWithContext> poCapability =
        MakeListOfFeaturesCapabilityId(*poEdit, DataModelIds::CAPTYPE_REQUIRED_FEATURES);
    Settings& oStore = GetCapabilitiesStore();
    bool fCopiedBack = false;
    if (fMerge)
    {
        int iState = SETTING_ABSENT;
        bool fFoundInContext = false;
        // Called for the copy of the inherited list, as for the supported features; the addition
        // below then extends that copy.
        GetListOfFeaturesCapability(*poEdit, DataModelIds::CAPTYPE_REQUIRED_FEATURES, iState,
                                    fFoundInContext, fCopiedBack, false, true, false);
    }
    const bool fChanged = fMerge ? oStore.AddToListOfFeatures(*poCapability, ToVector(oFeatures))
                                 : oStore.SetListOfFeatures(*poCapability, ToVector(oFeatures));
    if (fChanged)
        NotifyObservers();
}

void CapabilitiesManager::AddListOfFeaturesSupportingUserDefinedValuesCapability(
    const SettingIdWithContext& oCollection, const FeatureId& oFeature, bool fMerge)
{
    AddListOfFeaturesSupportingUserDefinedValuesCapability(oCollection, FeatureIdList(oFeature),
                                                           fMerge);
}

// Edits the list read by IsUserDefinableInParent. It also bears on HasOneChoice: an option feature
// with a single value does not count as having one choice while it is user-definable.
void CapabilitiesManager::AddListOfFeaturesSupportingUserDefinedValuesCapability(
    const SettingIdWithContext& oCollection, const FeatureIdList& oFeatures, bool fMerge)
{
    if (IsStatus(oCollection))
        return;
    const std::unique_ptr<SettingIdWithContext> poEdit = GetEditPath(oCollection);
    const std::unique_ptr<CapabilityIdWithContext> poCapability =
        MakeListOfFeaturesCapabilityId(*poEdit, DataModelIds::CAPTYPE_USER_DEFINABLE);
    Settings& oStore = GetCapabilitiesStore();
    if (fMerge)
    {
        int iState = SETTING_ABSENT;
        bool fFoundInContext = false;
        bool fCopiedBack = false;
        // The three output arguments are needed for the call alone; nothing reads them afterwards,
        // since this method returns no result and notifies in both branches.
        GetListOfFeaturesCapability(*poEdit, DataModelIds::CAPTYPE_USER_DEFINABLE, iState,
                                    fFoundInContext, fCopiedBack, false, true, false);
        oStore.AddToListOfFeatures(*poCapability, ToVector(oFeatures));
    }
    else
    {
        // A replacement needs no look-up first, because inherited entries are not carried over.
        oStore.SetListOfFeatures(*poCapability, ToVector(oFeatures));
    }
    NotifyObservers();
}

void CapabilitiesManager::AddIntegerRangeCapability(const SettingIdWithContext& oPath, int iMin,
                                                    int iMax)
{
    // HasCapability is asked of the caller's path, while the write below goes to the edit path. A
    // feature without an integer range is passed over silently, with no write and no notification.
    if (IsStatus(oPath) || !HasCapability(oPath, DataModelIds::CAPTYPE_INT_RANGE))
        return;
    const std::unique_ptr<SettingIdWithContext> poEdit = GetEditPath(oPath);
    // Both bounds are set together. Equal bounds, such as 5 to 5, make HasOneChoice true once
    // GetIntegerRange returns them, and IsReadOnly then reports a required integer feature as
    // read-only.
    GetCapabilitiesStore().SetRangeValue(
        CapabilityIdWithContext(AsFeaturePath(*poEdit), DataModelIds::CAPTYPE_INT_RANGE), iMin,
        iMax);
    NotifyObservers();
}

void CapabilitiesManager::AddDimensionRangeCapability(const SettingIdWithContext& oPath,
                                                      const Dimension& oMin, const Dimension& oMax)
{
    if (IsStatus(oPath) || !HasCapability(oPath, DataModelIds::CAPTYPE_DIMENSION_RANGE))
        return;
    const std::unique_ptr<SettingIdWithContext> poEdit = GetEditPath(oPath);
    // As with integers, an equal minimum and maximum leave one choice, which HasOneChoice tests by
    // comparing the two dimensions.
    GetCapabilitiesStore().SetRangeOfDimensionValue(
        CapabilityIdWithContext(AsFeaturePath(*poEdit), DataModelIds::CAPTYPE_DIMENSION_RANGE),
        oMin, oMax);
    NotifyObservers();
}

void CapabilitiesManager::AddResolutionsCapability(const SettingIdWithContext& oPath,
                                                   const std::vector<Resolution>& voResolutions,
                                                   bool fMerge)
{
    // Resolutions share the supported-values capability type with options, so this test does not
    // tell the two kinds of feature apart.
    if (IsStatus(oPath) || !HasCapability(oPath, DataModelIds::CAPTYPE_SUPPORTED_VALUES))
        return;
    const std::unique_ptr<SettingIdWithContext> poEdit = GetEditPath(oPath);
    const CapabilityIdWithContext oCapability(AsFeaturePath(*poEdit),
                                              DataModelIds::CAPTYPE_SUPPORTED_VALUES);
    std::vector<Resolution> voNew;
    // The current values are read from the edit path, the same one that is written below, so the
    // merge starts from the list it is about to replace.
    if (fMerge)
        GetResolutions(*poEdit, voNew);
    // With fMerge, the search covers the growing voNew, so repeats inside voResolutions are
    // dropped too: A, B merged with B, C, C gives A, B, C. Without it, the input is copied as it
    // is, repeats included.
    for (const Resolution& oResolution : voResolutions)
        if (!fMerge || std::find(voNew.begin(), voNew.end(), oResolution) == voNew.end())
            voNew.push_back(oResolution);
    // The store call sets the whole list, so voNew must already hold the old values when merging.
    GetCapabilitiesStore().SetListOfResolutionValues(oCapability, voNew);
    NotifyObservers();
}

void CapabilitiesManager::AddListOfRangesCapability(const SettingIdWithContext& oPath,
                                                    const std::vector<RangeOfInteger>& voRanges,
                                                    bool fMerge)
{
    if (IsStatus(oPath) || !HasCapability(oPath, DataModelIds::CAPTYPE_LIST_OF_RANGES))
        return;
    const std::unique_ptr<SettingIdWithContext> poEdit = GetEditPath(oPath);
    const CapabilityIdWithContext oCapability(AsFeaturePath(*poEdit),
                                              DataModelIds::CAPTYPE_LIST_OF_RANGES);
    std::vector<RangeOfInteger> voNew;
    if (fMerge)
        GetListOfRanges(*poEdit, voNew);
    // Only equal ranges are treated as repeats; overlapping ones are not joined. Merging 1-5 and
    // 3-8 into a list holding 1-5 gives 1-5, 3-8.
    for (const RangeOfInteger& oRange : voRanges)
        if (!fMerge || std::find(voNew.begin(), voNew.end(), oRange) == voNew.end())
            voNew.push_back(oRange);
    GetCapabilitiesStore().SetListOfIntegerRangeValues(oCapability, voNew);
    NotifyObservers();
}

void CapabilitiesManager::AddOptionsCapability(const SettingIdWithContext& oPath,
                                               const std::vector<ValueId>& voValues, bool fMerge)
{
    if (IsStatus(oPath) || !HasCapability(oPath, DataModelIds::CAPTYPE_SUPPORTED_VALUES))
        return;
    const std::unique_ptr<SettingIdWithContext> poEdit = GetEditPath(oPath);
    const CapabilityIdWithContext oCapability(AsFeaturePath(*poEdit),
                                              DataModelIds::CAPTYPE_SUPPORTED_VALUES);
    // Here the store does the merging, so no current list is read first, unlike for resolutions
    // and ranges.
    if (fMerge)
        GetCapabilitiesStore().AddToListOfOptionValues(oCapability, voValues);
    else
        GetCapabilitiesStore().SetListOfOptionValues(oCapability, voValues);
    NotifyObservers();
}

void CapabilitiesManager::AddSupportedCharactersCapability(const SettingIdWithContext& oPath,
                                                           const CVString& sCharacters)
{
    if (IsStatus(oPath) || !HasCapability(oPath, DataModelIds::CAPTYPE_SUPPORTED_CHARS))
        return;
    const std::unique_ptr<SettingIdWithContext> poEdit = GetEditPath(oPath);
    // The string is set as a whole. There is no merge flag, so a caller that wants to extend the
    // set must pass the old characters as well.
    GetCapabilitiesStore().SetStringValue(
        CapabilityIdWithContext(AsFeaturePath(*poEdit), DataModelIds::CAPTYPE_SUPPORTED_CHARS),
        sCharacters);
    NotifyObservers();
}

void CapabilitiesManager::AddIsSupportedCapability(const SettingIdWithContext& oPath,
                                                   bool fSupported)
{
    if (IsStatus(oPath) || !HasCapability(oPath, DataModelIds::CAPTYPE_IS_SUPPORTED))
        return;
    const std::unique_ptr<SettingIdWithContext> poEdit = GetEditPath(oPath);
    // False is stored as an explicit value; it does not remove the capability.
    GetCapabilitiesStore().SetBooleanValue(
        CapabilityIdWithContext(AsFeaturePath(*poEdit), DataModelIds::CAPTYPE_IS_SUPPORTED),
        fSupported);
    NotifyObservers();
}
