/*
 * Keeps the integer media-weight-metric and the option vdrv-media-weight-option in step in every
 * media collection, and publishes the weights that the product offers. CheckProduct chooses
 * between plain and grouped weights, stores the choice in m_fGroupedWeights, writes the matching
 * capabilities and has the weights already set reported anew. ProcessNotification gathers the
 * changes of a bundle and hands them to CheckProduct or SynchroniseWeight, which translates by the
 * rules of m_fGroupedWeights. Capabilities must arrive through IntegrateSourceData before the
 * feature services do, or UpdateCurrentSettings skips the first set-up.
 */
#include "datamodel/handlers/mediaweighthandler.h"

#include "datamodel/attributes/attribute.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/listofvaluesitemid.h"
#include "datamodel/attributes/listvalue.h"
#include "datamodel/attributes/listvalueindexwalk.h"
#include "datamodel/attributes/rangeofinteger.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/integerfeatureref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/featureref/stringfeatureref.h"
#include "datamodel/handlers/handlerpaths_internal.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/featurechanges.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/settings/datamodelobserverinterfaces.h"
#include "datamodel/settings/featureservices.h"
#include "datamodel/settings/settings.h"
#include "environment/productdata.h"
#include "utilities/utilitiesdll/productstringloader.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>

namespace
{

using namespace DataModelIds;
constexpr auto kAccept = FeatureRef::UNSUPPORTED_FEATURE_ACCEPT;

/// The display text of an ungrouped weight value: one string argument.
constexpr unsigned int kuiWeightTextId = 1687;
// Last resort of GetWeightForOptionValue, when neither the option value nor a positive default
// gives a weight.
constexpr std::int32_t kiFallbackWeight = 75;
/// The product data entry that names the product codes of grouped weights.
constexpr const char16_t* kpszGroupedProductsKey = u"MEDIAWEIGHTGROUPPRODUCTS";

// The keyword paths and tests that the handlers share (the keyword features
// are kept per thread there).
using handlerpaths::Anywhere;
using handlerpaths::AtJob;
using handlerpaths::Below;
using handlerpaths::Feature;
using handlerpaths::LeafIs;

/// The value of a keyword, or unspecified when the vocabulary has none.
ValueId Value(FeatureKeyword oFeature, const char16_t* pszKeyword)
{
    // An unknown keyword becomes an unspecified entry and is not dropped, so the depiction list
    // that CheckProduct builds keeps its positions in line with the weights and groups.
    if (!ValueId::DoesValueIdExist(Feature(oFeature), CVString(pszKeyword)))
        return ValueId(VAL_UNSPECIFIED);
    return ValueId::GetValueIdForStringValue(Feature(oFeature), CVString(pszKeyword));
}

/// The context of a setting: its path without the last level, of its
/// features and list items.
FeatureIdWithContext ContextOf(const FeatureIdWithContext& oPath)
{
    const auto IsFeatureOrItem = [](const SharedAttributeIdPtr& po)
    {
        return po->GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_FEATURE ||
               po->GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_LIST_ITEM;
    };
    const SettingIdWithContext::Elements& vpoPath = oPath.GetPath();
    // The usual path holds nothing but features and list items and needs just its last level
    // removed; other paths are rebuilt below.
    if (std::all_of(vpoPath.begin(), vpoPath.end(), IsFeatureOrItem))
    {
        // The copy shares the elements.
        FeatureIdWithContext oContext(oPath);
        oContext.PopElement();
        return oContext;
    }
    FeatureIdWithContext oContext;
    // Leaves out the last element and skips those that are neither feature nor list item:
    // media-col, some other element, media-weight-metric gives the context media-col.
    for (std::size_t u = 0; u + 1 < vpoPath.size(); ++u)
    {
        const AttributeId& oElement = *vpoPath[u];
        if (oElement.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_FEATURE)
            oContext.PushSetting(static_cast<const FeatureId&>(oElement));
        else if (oElement.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_LIST_ITEM)
            oContext.PushListOfValuesItemId(static_cast<const ListOfValuesItemId&>(oElement));
    }
    return oContext;
}

// The store reports a write of the value it already holds as a change: only
// what differs is written, so that the answer to the handler's own change
// ends the exchange.
void SetWeight(IntegerFeatureRef& o, std::int32_t iWeight)
{
    int iHeld = 0;
    // A failed read counts as a difference, so a weight without a value is written. If 75 is held
    // and 75 is asked for, nothing is written and no further change is reported.
    if (o.GetValue(iHeld, kAccept) && iHeld == iWeight)
        return;
    o.SetValue(iWeight);
}

void SetOption(OptionFeatureRef& o, const ValueId& oValue)
{
    ValueId oHeld(VAL_UNSPECIFIED);
    if (o.GetValue(oHeld, kAccept) && oHeld == oValue)
        return;
    o.SetValue(oValue, true, false);
}

/// Whether the option holds a value with that keyword. Installed options
/// may be values the device reported at run time, so the keyword decides.
bool KeywordIs(OptionFeatureRef* po, const char* pszKeyword)
{
    ValueId oValue(VAL_UNSPECIFIED);
    // A missing reference, a failed read and an unspecified value all answer false, so callers can
    // pass the result of a feature lookup unchecked.
    return po != nullptr && po->GetValue(oValue, kAccept) && oValue != ValueId(VAL_UNSPECIFIED) &&
           oValue.GetAsCpssString().ToUtf8() == pszKeyword;
}

/// Appends a copy of one element of another path.
void PushElement(FeatureIdWithContext& oPath, const AttributeId& oElement)
{
    // Whatever is not a list item is cast to SettingId, so the element must come from a path made
    // of settings and list items.
    if (oElement.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_LIST_ITEM)
        oPath.PushListOfValuesItemId(static_cast<const ListOfValuesItemId&>(oElement));
    else
        oPath.PushSetting(static_cast<const SettingId&>(oElement));
}

/// Whether the option holds that value.
bool SameValue(OptionFeatureRef& o, const ValueId& oValue)
{
    ValueId oHeld(VAL_UNSPECIFIED);
    return o.GetValue(oHeld, kAccept) && oHeld == oValue;
}

void Unspecify(FeatureRef& o)
{
    // The test keeps an already unspecified feature from being written again and reported as one
    // more change.
    if (o.IsSpecified())
        o.SetIsSpecified(false, false);
}

}  // namespace

// The string loader is not owned and must outlive the handler.
MediaWeightHandler::MediaWeightHandler(ProductStringLoader& oStrings)
    : m_poProductStringLoader(&oStrings)
{
}

ICapabilitiesIntegrator& MediaWeightHandler::Capabilities()
{
    // Requires IntegrateSourceData to have run; the pointer is not tested here.
    // ProcessNotification and UpdateCurrentSettings test it before they start any work that ends
    // up here.
    return *m_poCapabilitiesIntegrator;
}

void MediaWeightHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    m_poSourceDataIntegratorInterfaces = &oInterfaces;
    m_poCapabilitiesIntegrator = &oInterfaces.GetCapabilitiesIntegrator();
    // Ties the weight of every media collection to the job's, which is the one place where
    // CheckProduct reads and writes the weight ranges.
    Capabilities().LinkCapabilities(Anywhere({u"media-col", u"media-weight-metric"}),
                                    AtJob({u"media-col", u"media-weight-metric"}));
}

void MediaWeightHandler::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces)
{
    // Just the product code is watched from here. The weight and its option get their observers in
    // CheckProduct, once some context supports the weight.
    oInterfaces.RegisterObserver(*this, SETTINGS_CURRENT, AtJob({u"vdrv-printer-product-uid"}),
                                 FeatureChangeId(FEAT_CHANGE_ANY_BUT_PARENT_SPECIFIED_OR_CREATED),
                                 OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
}

void MediaWeightHandler::UpdateCurrentSettings(FeatureServices& oServices)
{
    // Stored before CheckProduct runs, because that method uses the feature services without
    // testing them.
    m_poFeatureServices = &oServices;
    // A printer that names no product code never changes it: its weights
    // are set up now, and again by each change of the code.
    if (m_poCapabilitiesIntegrator != nullptr)
        CheckProduct();
}

bool MediaWeightHandler::IsGroupedWeightsProduct()
{
    // Whatever is missing on the way (feature services, product code, product data) makes the
    // product count as one without grouped weights.
    if (m_poFeatureServices == nullptr)
        return false;
    CVString sUid;
    const std::unique_ptr<StringFeatureRef> poUid =
        m_poFeatureServices->GetStringFeature(AtJob({u"vdrv-printer-product-uid"}));
    if (poUid == nullptr || !poUid->GetValue(sUid, kAccept) || sUid.IsEmpty())
        return false;
    ProductData* poProduct = m_poProductStringLoader->GetProductDataPointer();
    if (poProduct == nullptr)
        return false;
    return poProduct->IsProductCodeListed(CVString(kpszGroupedProductsKey), sUid);
}

void MediaWeightHandler::ProcessNotification(const INotification& oNotification,
                                             std::uint32_t /*uiPriority*/)
{
    const FeatureChangesOf oFeatureChanges(oNotification);
    // A notification that is not a bundle is ignored, as is everything that arrives before the
    // capabilities are known.
    if (!oFeatureChanges.IsBundle() || m_poCapabilitiesIntegrator == nullptr)
        return;
    const FeatureId oOptionFeature = Feature(u"vdrv-media-weight-option");
    // The work set in the bundle's order: -1 stands for the product, any
    // other entry for the context at that index, whose weight and whose
    // option changed as the pair says.
    std::vector<std::ptrdiff_t> viWork;
    // voContexts and vfChanged run in parallel: the same index names a context and its pair of
    // flags, and viWork refers to both by that index.
    std::vector<FeatureIdWithContext> voContexts;
    std::vector<std::pair<bool, bool>> vfChanged;
    const auto NoteProduct = [&viWork]()
    {
        // Several changes of the product code in one bundle still lead to a single check.
        if (std::find(viWork.begin(), viWork.end(), -1) == viWork.end())
            viWork.push_back(-1);
    };
    const auto Note =
        [&viWork, &voContexts, &vfChanged](const FeatureIdWithContext& oContext, bool fWeight)
    {
        // Changes in the same context are merged. A bundle with the job's weight, the job's option
        // and then the product code gives one context flagged (true, true) and the work list 0,
        // -1, so the weight and option are settled in one step and not against each other.
        std::size_t u = 0;
        while (u < voContexts.size() && !voContexts[u].IsEqual(oContext))
            ++u;
        if (u == voContexts.size())
        {
            voContexts.push_back(oContext);
            vfChanged.emplace_back(false, false);
            viWork.push_back(static_cast<std::ptrdiff_t>(u));
        }
        (fWeight ? vfChanged[u].first : vfChanged[u].second) = true;
    };
    for (const FeatureChangeNotification* poChange : oFeatureChanges)
    {
        // Changes whose path cannot be taken as a feature path are skipped.
        const auto* poPath = FeatureIdWithContext::FromPath(poChange->GetSettingIdWithContext());
        if (poPath == nullptr)
            continue;
        const SettingsEnum eSettings = poChange->GetSettingsInstanceId().GetSettingsEnum();
        if (eSettings == SETTINGS_CURRENT)
        {
            // The current settings are not the handler's before the model
            // handed over its feature services; the update follows.
            if (m_poFeatureServices == nullptr)
                continue;
            if (LeafIs(*poPath, u"vdrv-printer-product-uid"))
                NoteProduct();
            else if (LeafIs(*poPath, u"media-weight-metric"))
                Note(ContextOf(*poPath), true);
            else if (LeafIs(*poPath, u"vdrv-media-weight-option"))
                Note(ContextOf(*poPath), false);
        }
        else if (eSettings == SETTINGS_CAPABILITIES &&
                 poChange->GetFeatureChangeId().GetFeatureChangeEnum() ==
                     FEAT_CHANGE_SUPPORTED_CHANGED)
        {
            const FeatureIdWithContext oContext = ContextOf(*poPath);
            ICapabilitiesIntegrator& oCaps = Capabilities();
            // Goes on just when the weight is supported at this path and its option is not yet
            // supported beside it, so a context that is already set up is left alone.
            if (!oCaps.IsFeatureSupported(*poPath, true, true) ||
                oCaps.IsFeatureSupportedInParent(oContext, oOptionFeature, true, true))
                continue;
            oCaps.AddListOfFeaturesSupportedCapability(oContext, oOptionFeature, true);
            bool fUserDefined = true;
            if (m_poFeatureServices != nullptr && IsGroupedWeightsProduct())
            {
                // For a product on the grouped list the pack decides whether the option accepts
                // user-defined values here; other products keep the true set above.
                fUserDefined = KeywordIs(
                    m_poFeatureServices
                        ->GetOptionFeature(AtJob({u"installable-options-actual-col",
                                                  u"installable-productivity-pack-actual"}))
                        .get(),
                    "corvel");
            }
            if (fUserDefined)
                oCaps.AddListOfFeaturesSupportingUserDefinedValuesCapability(oContext,
                                                                             oOptionFeature, true);
            // Noted as a weight change, so that the newly supported option takes its value from
            // the weight and not the other way round.
            if (m_poFeatureServices != nullptr)
                Note(oContext, true);
        }
    }
    // Work starts after the whole bundle has been read, when the flags of each context are
    // complete. It follows the order in which the entries were first noted.
    for (const std::ptrdiff_t i : viWork)
    {
        if (i < 0)
            CheckProduct();
        else
        {
            const auto u = static_cast<std::size_t>(i);
            SynchroniseWeight(voContexts[u], vfChanged[u].first, vfChanged[u].second);
        }
    }
}

// Decides the weight rules for the current product, publishes the options and sends the weights
// already set through synchronisation again. Needs both the capabilities and the feature services.
// It runs at start-up and after each change of the product code, so each step has to bear
// repetition.
void MediaWeightHandler::CheckProduct()
{
    // Reset first, so that a change to a product without grouped weights returns to plain ones.
    // The translation in both directions reads this flag.
    m_fGroupedWeights = false;
    ICapabilitiesIntegrator& oCaps = Capabilities();
    const FeatureIdWithContext oWeight = AtJob({u"media-col", u"media-weight-metric"});
    const FeatureIdWithContext oDepiction = AtJob({u"vdrv-media-weight-depiction"});
    const FeatureIdWithContext oGroups = AtJob({u"vdrv-media-weight-groups"});
    if (IsGroupedWeightsProduct())
    {
        const std::unique_ptr<OptionFeatureRef> poPack = m_poFeatureServices->GetOptionFeature(
            AtJob({u"installable-options-actual-col", u"installable-productivity-pack-actual"}));
        const std::unique_ptr<OptionFeatureRef> poUnit = m_poFeatureServices->GetOptionFeature(
            AtJob({u"installable-options-actual-col", u"installable-output-delivery-unit-actual"}));
        // Weights, depictions and groups are three lists joined by position: index 1 means weight
        // 100, weight-medium and the range 85 to 105. SynchroniseWeight and
        // GetWeightForOptionValue depend on this, so an entry must be added to or removed from all
        // three together.
        if (KeywordIs(poPack.get(), "corvel"))
        {
            m_fGroupedWeights = true;
            FeatureIdList oList;
            oList.AddFeature(Feature(u"vdrv-media-weight-depiction"));
            oList.AddFeature(Feature(u"vdrv-media-weight-groups"));
            oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oList, true);
            oCaps.AddListOfRangesCapability(
                oWeight,
                {RangeOfInteger(75, 75), RangeOfInteger(100, 100), RangeOfInteger(199, 199)},
                false);
            oCaps.AddOptionsCapability(oDepiction,
                                       {Value(u"vdrv-media-weight-depiction", u"weight-light"),
                                        Value(u"vdrv-media-weight-depiction", u"weight-medium"),
                                        Value(u"vdrv-media-weight-depiction", u"weight-heavy")},
                                       false);
            oCaps.AddListOfRangesCapability(
                oGroups,
                {RangeOfInteger(52, 84), RangeOfInteger(85, 105), RangeOfInteger(106, 200)}, false);
        }
        else if (KeywordIs(poUnit.get(), "professional-mff") ||
                 KeywordIs(poUnit.get(), "professional-plus-mff"))
        {
            // Widens the first range that is more than a single value and leaves the rest: 75 to
            // 75 and 60 to 200 become 75 to 75 and 52 to 220.
            std::vector<RangeOfInteger> voRanges;
            oCaps.GetListOfRanges(oWeight, voRanges);
            for (RangeOfInteger& o : voRanges)
                if (o.GetLowerBound() != o.GetUpperBound())
                {
                    o = RangeOfInteger(52, 220);
                    break;
                }
            oCaps.AddListOfRangesCapability(oWeight, voRanges, false);
        }
    }
    std::vector<FeatureIdWithContext> voSupported;
    oCaps.GetAllSupportedContextsForFeature(Feature(u"media-weight-metric"), voSupported);
    // With no context that supports the weight there is nothing to attach the option to. The
    // observers below stay unregistered too, until a later check finds a context.
    if (voSupported.empty())
        return;
    const FeatureId oOptionFeature = Feature(u"vdrv-media-weight-option");
    std::vector<ValueId> voValues;
    if (!m_fGroupedWeights)
    {
        // Read after the product branch above, so that a range widened there is seen here.
        std::vector<RangeOfInteger> voRanges;
        oCaps.GetListOfRanges(oWeight, voRanges);
        bool fAnyTrueRange = false;
        for (const RangeOfInteger& o : voRanges)
        {
            // A single-value range becomes one selectable option, while a true range opens the
            // option to user-defined values. From 75 to 75 and 52 to 220 come the option 75 and
            // free entry.
            if (o.GetLowerBound() == o.GetUpperBound())
                voValues.push_back(MakeWeightOptionValue(o.GetLowerBound()));
            else
                fAnyTrueRange = true;
        }
        if (fAnyTrueRange)
            for (const FeatureIdWithContext& o : voSupported)
                oCaps.AddListOfFeaturesSupportingUserDefinedValuesCapability(o, oOptionFeature,
                                                                             true);
    }
    else
    {
        std::vector<ValueId> voOptions;
        oCaps.GetOptions(oDepiction, voOptions);
        std::vector<RangeOfInteger> voGroups;
        oCaps.GetListOfRanges(oGroups, voGroups);
        // Stops at the shorter list, so a depiction without a group is not offered.
        for (std::size_t u = 0; u < voOptions.size() && u < voGroups.size(); ++u)
        {
            const tagValueEnum eValue = voOptions[u].GetValueEnum();
            // The loader answers with the filled text once it was set: the
            // format is the text first read, kept for every later check.
            auto it = m_mapGroupTemplates.find(eValue);
            if (it == m_mapGroupTemplates.end())
                it = m_mapGroupTemplates
                         .emplace(eValue, m_poProductStringLoader->GetStringForValue(eValue))
                         .first;
            // The first group puts its bounds 52 and 84 into the text of its depiction value, and
            // the next ones follow with theirs.
            m_poProductStringLoader->SetStringForValue(
                eValue, VelkorUtilities::SafeFormatString(it->second.GetString(),
                                                          voGroups[u].GetLowerBound(),
                                                          voGroups[u].GetUpperBound()));
            // The option offers the depiction values themselves in the same order, which is how
            // GetWeightForOptionValue finds the weight by position.
            voValues.push_back(voOptions[u]);
        }
    }
    for (const FeatureIdWithContext& o : voSupported)
        oCaps.AddListOfFeaturesSupportedCapability(o, oOptionFeature, true);
    // Written once at the job and then linked, so the option in every media collection draws on
    // the same values.
    oCaps.AddOptionsCapability(AtJob({u"media-col", u"vdrv-media-weight-option"}), voValues, false);
    oCaps.LinkCapabilities(Anywhere({u"media-col", u"vdrv-media-weight-option"}),
                           AtJob({u"media-col", u"vdrv-media-weight-option"}));

    {
        m_poFeatureServices->BeginMassSet();
        struct MassSet
        {
            FeatureServices* po;
            // The destructor ends the mass set on every way out of the block, an exception
            // included, so that Begin and End stay paired.
            ~MassSet() { po->EndMassSet(); }
        } oMassSet{m_poFeatureServices};
        // These observers have to exist before the weights are reported anew below, or nobody
        // would receive those changes. The flag is raised after the block and keeps later checks
        // from registering twice.
        if (!m_fWeightsRegistered)
        {
            for (const FeatureKeyword oKeyword :
                 handlerpaths::Keywords{u"media-weight-metric", u"vdrv-media-weight-option"})
                m_poFeatureServices->RegisterObserver(
                    *this, SETTINGS_CURRENT, Anywhere({u"media-col", oKeyword}),
                    FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_FEATURE_SYNC);
        }
        // Every weight that is set is reported anew, made unspecified and at
        // once specified again, so that the registrations synchronise it
        // under the new rules, in the items of lists too.
        std::vector<FeatureIdWithContext> voContexts;
        m_poFeatureServices->GetAllContextsForFeature(Feature(u"media-weight-metric"), voContexts);
        ExpandListItemContexts(voContexts);
        for (const FeatureIdWithContext& oContext : voContexts)
        {
            const std::unique_ptr<IntegerFeatureRef> poWeight =
                m_poFeatureServices->GetIntegerFeature(Below(oContext, {u"media-weight-metric"}));
            // A weight that is not set must stay so; specifying it here would give the job a
            // weight that nobody chose.
            if (!poWeight->IsSpecified())
                continue;
            poWeight->SetIsSpecified(false, false);
            poWeight->SetIsSpecified(true, false);
        }
    }
    if (!m_fWeightsRegistered)
    {
        m_fWeightsRegistered = true;
        // From now on a context whose weight becomes supported later receives its option through
        // ProcessNotification, without another product check.
        m_poFeatureServices->RegisterObserver(*this, SETTINGS_CAPABILITIES,
                                              Anywhere({u"media-weight-metric"}),
                                              FeatureChangeId(FEAT_CHANGE_SUPPORTED_CHANGED),
                                              OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
    }
}

// Adds, for each context that lies inside a list item, the same place in the other items of that
// list. Given a context in item 0 of a list with items 0, 1 and 2, it appends those of items 1 and
// 2, provided the weight is supported there.
void MediaWeightHandler::ExpandListItemContexts(std::vector<FeatureIdWithContext>& voContexts)
{
    const Settings& oCurrent = m_poFeatureServices->GetCurrentSettingsRef();
    std::vector<FeatureIdWithContext> voAdded;
    const auto Known = [&voContexts, &voAdded](const FeatureIdWithContext& o)
    {
        // Looks in both vectors, because two given contexts of the same list would otherwise add
        // the same neighbours twice.
        const auto Same = [&o](const FeatureIdWithContext& oOther) { return oOther.IsEqual(o); };
        return std::any_of(voContexts.begin(), voContexts.end(), Same) ||
               std::any_of(voAdded.begin(), voAdded.end(), Same);
    };
    for (const FeatureIdWithContext& oContext : voContexts)
    {
        // The last list item of the context: the list is what lies above it.
        std::size_t uItem = oContext.GetNumberOfElements();
        // The loop runs on after a hit, so with nested lists the innermost item wins and just its
        // list is expanded. If no item is found, uItem keeps the element count as its mark.
        for (std::size_t u = 0; u < oContext.GetNumberOfElements(); ++u)
            if (oContext.GetElement(u).GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_LIST_ITEM)
                uItem = u;
        if (uItem == oContext.GetNumberOfElements())
            continue;
        FeatureIdWithContext oList;
        for (std::size_t u = 0; u < uItem; ++u)
            PushElement(oList, oContext.GetElement(u));
        // The items are read from the current settings; a path without a value there, or with one
        // that is not a list, adds nothing.
        const AttributeValue* poList = oCurrent.FindValue(oList);
        if (poList == nullptr || !poList->IsList())
            continue;
        const ListValue& oItems = poList->GetListValue();
        // The cast holds because uItem was set where the element's kind had been checked.
        const auto& oOwnItem = static_cast<const ListOfValuesItemId&>(oContext.GetElement(uItem));
        ListValueIndexWalk<const ListValue> oWalk(oItems);
        for (std::uint32_t u = 0; u < oItems.GetNumberOfAttributes(); ++u)
        {
            const Attribute* poItem = oWalk.At(u);
            if (poItem == nullptr || poItem->GetAttributeIdPtr() == nullptr ||
                poItem->GetAttributeId().GetAttributeIdEnum() !=
                    AttributeId::ATTRIBUTE_ID_LIST_ITEM)
                continue;
            const auto& oItem = static_cast<const ListOfValuesItemId&>(poItem->GetAttributeId());
            // The item that the context came from is already in the list.
            if (oItem.GetItemIndex() == oOwnItem.GetItemIndex())
                continue;
            FeatureIdWithContext oOther(oList);
            oOther.PushListOfValuesItemId(oItem);
            // Repeats the levels below the item, so the new context points to the same depth as
            // the given one.
            for (std::size_t v = uItem + 1; v < oContext.GetNumberOfElements(); ++v)
                PushElement(oOther, oContext.GetElement(v));
            if (!Known(oOther) && Capabilities().IsFeatureSupported(
                                      Below(oOther, {u"media-weight-metric"}), true, true))
                voAdded.push_back(oOther);
        }
    }
    // Appended after the loop, since growing voContexts while it is being iterated would
    // invalidate the iteration.
    voContexts.insert(voContexts.end(), voAdded.begin(), voAdded.end());
}

// Brings weight and option of one context into line. The weight leads whenever it changed, even if
// the option changed too; the option leads only when it changed alone.
void MediaWeightHandler::SynchroniseWeight(const FeatureIdWithContext& oContext,
                                           bool fWeightChanged, bool fOptionChanged)
{
    if (m_poFeatureServices == nullptr || (!fWeightChanged && !fOptionChanged))
        return;
    const std::unique_ptr<IntegerFeatureRef> poWeight =
        m_poFeatureServices->GetIntegerFeature(Below(oContext, {u"media-weight-metric"}));
    const std::unique_ptr<OptionFeatureRef> poOption =
        m_poFeatureServices->GetOptionFeature(Below(oContext, {u"vdrv-media-weight-option"}));
    if (!fWeightChanged)
    {
        ValueId oValue(VAL_UNSPECIFIED);
        // An option without a usable value takes the weight's value away as well.
        if (poOption->GetValue(oValue, kAccept) && oValue != ValueId(VAL_UNSPECIFIED))
            SetWeight(*poWeight, GetWeightForOptionValue(oValue));
        else
            Unspecify(*poWeight);
        return;
    }
    int iWeight = 0;
    // A weight without a value unspecifies the option only when both are
    // specified; an unspecified weight leaves the option as it is (so the
    // default that the grouped fallback gives the option stays).
    if (!poWeight->GetValue(iWeight, kAccept))
    {
        if (poWeight->IsSpecified() && poOption->IsSpecified())
            Unspecify(*poOption);
        return;
    }
    if (!m_fGroupedWeights)
    {
        // With plain weights the option is the weight written as a keyword, so 90 becomes the
        // value 90.
        SetOption(*poOption, MakeWeightOptionValue(iWeight));
        return;
    }
    ICapabilitiesIntegrator& oCaps = Capabilities();
    std::vector<ValueId> voDepictions;
    std::vector<RangeOfInteger> voGroups;
    std::vector<RangeOfInteger> voWeights;
    const bool fDepictions =
        oCaps.GetOptions(AtJob({u"vdrv-media-weight-depiction"}), voDepictions);
    const bool fGroups = oCaps.GetListOfRanges(AtJob({u"vdrv-media-weight-groups"}), voGroups);
    oCaps.GetListOfRanges(AtJob({u"media-col", u"media-weight-metric"}), voWeights);
    if (fDepictions && fGroups)
    {
        for (std::size_t u = 0; u < voGroups.size(); ++u)
        {
            // The bounds are inclusive, and the first group that contains the weight decides.
            if (voGroups[u].GetLowerBound() > iWeight || voGroups[u].GetUpperBound() < iWeight)
                continue;
            if (u < voWeights.size() && u < voDepictions.size())
            {
                // The weight snaps to the one that stands for its group: 90 lies in 85 to 105, so
                // the weight becomes 100 and the option weight-medium. The change to 100 comes
                // back here, falls into the same group and finds both values already held, which
                // ends the exchange.
                SetWeight(*poWeight, voWeights[u].GetLowerBound());
                SetOption(*poOption, voDepictions[u]);
                return;
            }
            // A group without a matching weight or depiction is treated like a weight outside all
            // groups and falls through to the defaults.
            break;
        }
    }
    // Reached by weights that no group covers, such as 40 or 250 with the ranges set in
    // CheckProduct, and when the depictions or groups cannot be read.
    int iDefault = 0;
    if (poWeight->GetDefaultValue(iDefault, kAccept))
        SetWeight(*poWeight, iDefault);
    else
        Unspecify(*poWeight);
    // The option takes its default value, specified: the feature's own
    // default, else its first supported value.
    ValueId oDefault(VAL_UNSPECIFIED);
    poOption->GetDefaultValue(oDefault, kAccept);
    // Written also when the option holds the default without being specified, because the value
    // alone would not make it count as set.
    if (!poOption->IsSpecified() || !SameValue(*poOption, oDefault))
        poOption->SetValue(oDefault, true, false);
}

ValueId MediaWeightHandler::MakeWeightOptionValue(std::int32_t iWeight)
{
    const FeatureId oFeature = Feature(u"vdrv-media-weight-option");
    const CVString sKeyword = CVString::FromUtf8(std::to_string(iWeight));
    // A weight already in the vocabulary keeps its value; just a new one needs a display text and
    // goes through the capabilities.
    if (ValueId::DoesValueIdExist(oFeature, sKeyword))
        return ValueId(oFeature, sKeyword);
    // If the text cannot be loaded or formats to nothing, the digits themselves serve as display
    // text, so the value is never shown blank.
    const CVString sFormat = m_poProductStringLoader->LoadStringW(kuiWeightTextId);
    CVString sText = sFormat.IsEmpty()
                         ? sKeyword
                         : VelkorUtilities::SafeFormatString(sFormat.GetString(), sKeyword);
    if (sText.IsEmpty())
        sText = sKeyword;
    return Capabilities().GetValueIdForStringValue(oFeature, sKeyword, sText);
}

// Reverse of the option choice in SynchroniseWeight: plain weights are read from the keyword,
// grouped ones are found by position. Whatever cannot be translated gets a default, so the result
// is always positive for plain weights.
std::int32_t MediaWeightHandler::GetWeightForOptionValue(const ValueId& oValue)
{
    if (!m_fGroupedWeights)
    {
        const std::string s = oValue.GetAsCpssString().ToUtf8();
        char* pszEnd = nullptr;
        const double d = std::strtod(s.c_str(), &pszEnd);
        // The whole keyword must be a number, and the limits keep the rounded result within 32
        // bits. 90 gives 90, 90.5 rounds to 91, and a keyword with trailing letters goes on to the
        // default.
        if (!s.empty() && pszEnd != nullptr && *pszEnd == '\0' && d >= 1 && d < 1e9)
            return static_cast<std::int32_t>(std::lround(d));
    }
    else
    {
        std::vector<ValueId> voOptions;
        Capabilities().GetOptions(AtJob({u"media-col", u"vdrv-media-weight-option"}), voOptions);
        std::vector<RangeOfInteger> voWeights;
        Capabilities().GetListOfRanges(AtJob({u"media-col", u"media-weight-metric"}), voWeights);
        const auto it = std::find(voOptions.begin(), voOptions.end(), oValue);
        const auto u = static_cast<std::size_t>(it - voOptions.begin());
        // The end test comes first, since a value that was not found gives the list's length as
        // its index. With the lists from CheckProduct, weight-heavy sits at index 2 and gives 199.
        if (it != voOptions.end() && u < voWeights.size())
            return voWeights[u].GetLowerBound();
    }
    if (m_poFeatureServices != nullptr)
    {
        int iDefault = 0;
        // The default is the job's, whatever context the option belongs to; a default of zero or
        // less is passed over.
        if (m_poFeatureServices->GetIntegerFeature(AtJob({u"media-col", u"media-weight-metric"}))
                ->GetDefaultValue(iDefault, kAccept) &&
            iDefault > 0)
            return iDefault;
    }
    return kiFallbackWeight;
}
