// What the size, name, coating and capability handlers share: paths built
// from keywords (each resolved to its feature when compiled), the tests on a
// path's last feature and its levels, the ordered set of changed paths a
// handler takes apart collection by collection, and the option reads and
// writes they all make.
#pragma once

#include "datamodel/attributes/featuredictionary.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/featurekeyword.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/featureref/dimensionfeatureref.h"
#include "datamodel/featureref/featureref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/featurechanges.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/settings/datamodelobserverinterfaces.h"
#include "datamodel/settings/featureservices.h"
#include "datamodel/settings/masssetscope.h"
#include "datamodel/settings/settings.h"
#include "utilities/utilitiesdll/dimension.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <initializer_list>
#include <memory>
#include <set>
#include <string>

namespace handlerpaths
{

constexpr auto kAccept = FeatureRef::UNSUPPORTED_FEATURE_ACCEPT;

/// A list of features named by keyword, each resolved when compiled.
using Keywords = std::initializer_list<FeatureKeyword>;

/// The feature of a keyword of the compiled-in vocabulary, or of a number:
/// the handlers name their features in the source by keyword, and each
/// keyword is resolved to its number when the handler is compiled.
inline FeatureId Feature(FeatureKeyword oKeyword)
{
    return FeatureId(oKeyword.eFeature);
}

/// The value of a keyword of a feature of the vocabulary.
inline ValueId Value(FeatureKeyword oFeature, const char16_t* pszKeyword)
{
    return ValueId::GetValueIdForStringValue(Feature(oFeature), CVString(pszKeyword));
}

inline FeatureIdWithContext Below(const SettingIdWithContext& oContext,
                                  std::initializer_list<FeatureKeyword> aoKeywords)
{
    FeatureIdWithContext oPath(oContext);
    for (const FeatureKeyword o : aoKeywords)
        oPath.PushSetting(Feature(o));
    return oPath;
}

/// The keywords from the job level down.
inline FeatureIdWithContext AtJob(std::initializer_list<FeatureKeyword> aoKeywords)
{
    return Below(FeatureIdWithContext(), aoKeywords);
}

/// The wildcard feature followed by the keywords: the path in every context.
inline FeatureIdWithContext Anywhere(std::initializer_list<FeatureKeyword> aoKeywords)
{
    return Below(FeatureIdWithContext(FeatureId(DataModelIds::FEAT_ANY)), aoKeywords);
}

inline const FeatureId* LeafFeature(const SettingIdWithContext& oPath)
{
    if (oPath.IsFeatJob())
        return nullptr;
    // A setting of the feature kind is a feature (its one class).
    const SettingId& oSetting = oPath.GetSetting();
    return oSetting.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_FEATURE
               ? static_cast<const FeatureId*>(&oSetting)
               : nullptr;
}

inline bool LeafIs(const SettingIdWithContext& oPath, FeatureKeyword oKeyword)
{
    const FeatureId* po = LeafFeature(oPath);
    return po != nullptr && po->GetFeatureEnum() == oKeyword.eFeature;
}

inline bool LeafIsOneOf(const SettingIdWithContext& oPath,
                        std::initializer_list<FeatureKeyword> aoKeywords)
{
    // The leaf is looked at once for all the keywords.
    const FeatureId* po = LeafFeature(oPath);
    if (po == nullptr)
        return false;
    const DataModelIds::tagFeatureEnum eLeaf = po->GetFeatureEnum();
    for (const FeatureKeyword o : aoKeywords)
        if (eLeaf == o.eFeature)
            return true;
    return false;
}

/// Whether any level of the path is the feature.
inline bool Contains(const SettingIdWithContext& oPath, FeatureKeyword oKeyword)
{
    return oPath.Contains(Feature(oKeyword));
}

/// The path without its last setting (the job level for a top feature).
inline FeatureIdWithContext ContextOf(const FeatureIdWithContext& oPath)
{
    if (oPath.IsFeatJob())
        return oPath;
    return FeatureIdWithContext(*oPath.GetContext());
}

/// The collection that holds the media collection of a path: for a path
/// that ends in `media` or `media-col` (or a top feature), its context;
/// otherwise the context of its context.
inline FeatureIdWithContext MediaColContext(const FeatureIdWithContext& oPath)
{
    if (oPath.IsFeatJob())
        return oPath;
    FeatureIdWithContext oContext(*oPath.GetContext());
    if (LeafIsOneOf(oPath, {u"media", u"media-col"}) || oContext.IsFeatJob())
        return oContext;
    return FeatureIdWithContext(*oContext.GetContext());
}

/// Whether the path lies in an effective or an application collection.
inline bool InEffectiveOrApplicationCollection(const SettingIdWithContext& oPath)
{
    return Contains(oPath, u"vdrv-effective-col") || Contains(oPath, u"vdrv-application-col");
}

/// The path with its last feature replaced.
inline FeatureIdWithContext WithLeaf(const FeatureIdWithContext& oPath, FeatureKeyword oKeyword)
{
    FeatureIdWithContext o(oPath);
    o.SetSettingId(Feature(oKeyword));
    return o;
}

/// A path of the user's media or of the size and type of an effective
/// collection: no media database entry, and inside an effective collection
/// only its size and type.
inline bool PassesEffectiveCollectionFilter(const FeatureIdWithContext& oPath)
{
    return !Contains(oPath, u"media-col-database") &&
           (!Contains(oPath, u"vdrv-effective-col") ||
            LeafIsOneOf(oPath, {u"media-size", u"vdrv-media-size-option", u"x-dimension",
                                u"y-dimension", u"media-type", u"media-col"}));
}

/// Orders paths as the settings store does; each path once.
struct PathLess
{
    bool operator()(const FeatureIdWithContext& a, const FeatureIdWithContext& b) const
    {
        return a.LessThan(b);
    }
};
using PathSet = std::set<FeatureIdWithContext, PathLess>;

/// Calls `fn(const FeatureChangeNotification&, const FeatureIdWithContext&)`
/// with each feature change of a bundle whose path is a feature path;
/// anything else that arrives is passed over.
template <class Visit>
void ForEachFeatureChange(const INotification& oNotification, Visit&& fn)
{
    for (const FeatureChangeNotification* poChange : FeatureChangesOf(oNotification))
        if (const FeatureIdWithContext* poPath =
                FeatureIdWithContext::FromPath(poChange->GetSettingIdWithContext()))
            fn(*poChange, *poPath);
}

inline void RegisterValueChanges(DataModelObserverInterfaces& oInterfaces, IObserver& oObserver,
                                 SettingsInstanceId oInstance, const FeatureIdWithContext& oPath,
                                 std::uint32_t uiPriority)
{
    oInterfaces.RegisterObserver(oObserver, oInstance, oPath,
                                 FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED),
                                 uiPriority);
}

/// The option's value: its own or its default; without either its first
/// supported value, `unspecified` when it has none.
inline ValueId OptionValue(FeatureServices& oServices, const FeatureIdWithContext& oPath)
{
    ValueId o(DataModelIds::VAL_UNSPECIFIED);
    oServices.GetOptionFeature(oPath)->GetValue(o, kAccept);
    return o;
}

/// The option's value where a handler asks whether it was set: the value it
/// holds, specified or not, else its default, else `unspecified`; never the
/// first supported value that `OptionValue` falls back to.
inline ValueId HeldOrDefaultValue(FeatureServices& oServices, const FeatureIdWithContext& oPath)
{
    return oServices.GetOptionFeature(oPath)->GetOwnOrDefaultValue();
}

/// The option's own value; `unspecified` when it holds none of its own (a
/// setting made not specified keeps its old value underneath).
inline ValueId OwnOptionValue(FeatureServices& oServices, const FeatureIdWithContext& oPath)
{
    ValueId o(DataModelIds::VAL_UNSPECIFIED);
    if (!oServices.GetOptionFeature(oPath)->GetValue(o, kAccept))
        return ValueId(DataModelIds::VAL_UNSPECIFIED);
    return o;
}

// The store reports a write of the value it already holds as a change: the
// handlers write only what differs, so that the answer to a handler's own
// change ends the exchange instead of starting another round.

/// Sets an option, specified, unless it holds that value already.
inline void SetOption(FeatureServices& oServices, const FeatureIdWithContext& oPath,
                      const ValueId& oValue)
{
    std::unique_ptr<OptionFeatureRef> po = oServices.GetOptionFeature(oPath);
    ValueId oHeld(DataModelIds::VAL_UNSPECIFIED);
    if (po->GetValue(oHeld, kAccept) && oHeld == oValue)
        return;
    // Nothing over nothing: an option that holds `unspecified`, specified or
    // not, already holds what would be written.
    if (oValue == ValueId(DataModelIds::VAL_UNSPECIFIED) && po->GetOwnOrDefaultValue() == oValue &&
        oServices.GetCurrentSettingsRef().FindValue(oPath) != nullptr)
        return;
    po->SetValue(oValue, true, false);
}

/// Sets a length unless it holds that length already.
inline void SetDimension(FeatureServices& oServices, const FeatureIdWithContext& oPath,
                         const Dimension& oValue)
{
    std::unique_ptr<DimensionFeatureRef> po = oServices.GetDimensionFeature(oPath);
    Dimension oHeld;
    if (po->GetValue(oHeld, kAccept) && oHeld == oValue)
        return;
    po->SetValue(oValue);
}

/// Marks a setting specified or not specified, unless it is so already.
inline void SetSpecified(FeatureServices& oServices, const FeatureIdWithContext& oPath,
                         bool fSpecified)
{
    std::unique_ptr<FeatureRef> po = oServices.GetFeature(oPath);
    if (po->IsSpecified() != fSpecified)
        po->SetIsSpecified(fSpecified, false);
}

inline bool IsSpecified(FeatureServices& oServices, const FeatureIdWithContext& oPath)
{
    return oServices.GetFeature(oPath)->IsSpecified();
}

}  // namespace handlerpaths
