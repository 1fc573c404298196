/*
 * Carries out the add, edit, save and delete commands for custom paper sizes. An event names the
 * path of a size option; its value selects a dictionary entry, and the init events copy that entry
 * into editing features from which a later save reads. Saving and deleting keep four places in
 * agreement: the page-size dictionary, the offered options, the settings that use the size, and
 * the user's registry. Each command holds back notifications until it ends, so observers do not
 * act on a half-made change.
 */
#include "datamodel/handlers/customsizeeventhandler.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/featurekeyword.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/applicationfeatureservicesbase.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/featureref/dimensionfeatureref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/featureref/stringfeatureref.h"
#include "datamodel/notifications/eventid.h"
#include "datamodel/notifications/eventwithfeaturenotification.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/pagesizes/pagesizedictionary.h"
#include "datamodel/pagesizes/pagesizedictionaryentry.h"
#include "datamodel/pagesizes/pagesizetype.h"
#include "datamodel/settings/datamodelobserverinterfaces.h"
#include "datamodel/settings/featureservices.h"
#include "environment/user.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/dimension.h"
#include "utilities/utilitiesdll/number.h"
#include "utilities/utilitiesdll/productstringloader.h"

#include <initializer_list>
#include <vector>

namespace
{

using namespace DataModelIds;
constexpr auto kAccept = FeatureRef::UNSUPPORTED_FEATURE_ACCEPT;
// The value of the dictionary's default custom size. It serves as the starting point when the
// option holds no size that can be edited.
constexpr auto VAL_VELKOR_CUSTOM = PageSizeDictionary::s_eCustomSizeValue;
// The string resource with the base of generated names; a space and a number are appended to it.
constexpr unsigned int s_uiGeneratedNameBase = 713;
constexpr double s_dRounding = 0.499999;

FeatureId F(FeatureKeyword oKeyword)
{
    return FeatureId(oKeyword.eFeature);
}

FeatureIdWithContext P(std::initializer_list<FeatureKeyword> aoKeywords)
{
    FeatureIdWithContext o;
    for (const FeatureKeyword oKeyword : aoKeywords)
        o.PushSetting(F(oKeyword));
    return o;
}

/// `oContext` / the features.
FeatureIdWithContext Below(const FeatureIdWithContext& oContext,
                           std::initializer_list<FeatureKeyword> aoKeywords)
{
    FeatureIdWithContext o(oContext);
    for (const FeatureKeyword oKeyword : aoKeywords)
        o.PushSetting(F(oKeyword));
    return o;
}

// A path component may hold another kind of feature id, which the cast turns into null; the answer
// is then false.
bool IsFeature(const FeatureIdWithContext& oComponent, FeatureKeyword oKeyword)
{
    const auto* po = dynamic_cast<const FeatureId*>(&oComponent.GetFeatureId());
    return po != nullptr && po->GetFeatureEnum() == F(oKeyword).GetFeatureEnum();
}

/// The context of the editing features of the size option at `oOption`:
/// inside pad printing the first two levels, the job level for the
/// effective and application collections and for a job-level option,
/// otherwise the first level.
FeatureIdWithContext CustomSizeContext(const FeatureIdWithContext& oOption)
{
    std::vector<FeatureIdWithContext> voLevels;
    oOption.GetComponents(voLevels);
    // With fewer than two levels there is no collection around the option, so the empty path, the
    // job level, is returned. The check also guards the access to the first two levels below.
    if (voLevels.size() < 2)
        return FeatureIdWithContext();
    const FeatureIdWithContext& oFirst = voLevels[0];
    if (IsFeature(oFirst, u"pad-printing"))
    {
        // Pad printing needs one level more: the size belongs to the part below pad-printing, and
        // the first level alone would make all such parts share one set of editing features.
        FeatureIdWithContext o(oFirst);
        o.PushSettingIdWithContext(voLevels[1]);
        return o;
    }
    if (IsFeature(oFirst, u"vdrv-effective-col") || IsFeature(oFirst, u"vdrv-application-col"))
        return FeatureIdWithContext();
    return oFirst;
}

// Saving accepts both kinds and always stores the result as a custom size, so a transient size can
// become a lasting one. Deleting is stricter and takes custom sizes only.
bool IsCustomOrTransient(const PageSizeDictionaryEntry& oEntry)
{
    return oEntry.GetType() == PST_VELKOR_CUSTOM || oEntry.GetType() == PST_TRANSIENT;
}

/// A length as whole thousandths of a millimetre.
LONG ThousandthsOfAMillimeter(const Dimension& o)
{
    // For example, 215.9 mm gives 215900.
    return o.GetValue(Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS, 0, s_dRounding)
        .GetIntValue(s_dRounding);
}

/// Holds the delivery of notifications for a scope, whatever leaves it.
class MassSetHold
{
public:
    explicit MassSetHold(FeatureServices& oServices) : m_oServices(oServices)
    {
        m_oServices.BeginMassSet();
    }
    // A copy would end the same hold a second time.
    MassSetHold(const MassSetHold&) = delete;
    MassSetHold& operator=(const MassSetHold&) = delete;
    ~MassSetHold() { m_oServices.EndMassSet(); }

private:
    FeatureServices& m_oServices;
};

/// The user's custom-size store in the registry.
class CustomSizeStore
{
public:
    CustomSizeStore() : m_oUser(CVString(u"PrinterDriver")) {}

    // Removes the form id recorded for a name, and does nothing if the dictionary has no value
    // name for it.
    void DeleteFormId(const CVString& sName) const
    {
        const CVString sValue = PageSizeDictionary::GetCustomSizeFormIdValueName(sName);
        if (!sValue.IsEmpty())
            m_oUser.DeleteUserDataInRegistry(PageSizeDictionary::s_pszGeneratedCustomFormIdsKey,
                                             sValue, false);
    }
    /// Deletes the size's subkey (it holds values only).
    void DeleteSize(const CVString& sName) const
    {
        const CVString sKey = SizeKey(sName);
        // Without this check an empty name would lead to a delete that is not aimed at a single
        // size.
        if (!sKey.IsEmpty())
            m_oUser.DeleteUserKeyInRegistry(sKey, false);
    }
    // Width and length are thousandths of a millimetre whatever the user's units; the flag only
    // records which units to show. The key is not checked here as it is in the deletes, so the
    // caller must pass a name that is not empty. The save method refuses an empty one before it
    // gets this far.
    void StoreSize(const CVString& sName, LONG lWidth, LONG lLength, bool fMetric) const
    {
        const CVString sKey = SizeKey(sName);
        m_oUser.StoreUserDataLongInRegistry(sKey, PageSizeDictionary::s_pszWidthValue, false,
                                            lWidth, false);
        m_oUser.StoreUserDataLongInRegistry(sKey, PageSizeDictionary::s_pszLengthValue, false,
                                            lLength, false);
        m_oUser.StoreUserDataBooleanInRegistry(sKey, PageSizeDictionary::s_pszIsMetricUnitsValue,
                                               false, fMetric, false);
    }

private:
    /// Empty for an empty name, which addresses no size.
    static CVString SizeKey(const CVString& sName)
    {
        CVString sKeyName = PageSizeDictionary::GetCustomSizeKeyName(sName);
        if (sKeyName.IsEmpty())
            return sKeyName;
        // Each size has its own subkey below the common key, which lets DeleteSize remove it in
        // one step.
        return CVString(PageSizeDictionary::s_pszCustomPaperSizesKey) + u"\\" + sKeyName;
    }

    User m_oUser;
};

// The events registered for. ProcessNotification needs a case for each, as its default branch
// ignores an event.
const std::initializer_list<EventEnum> s_aeEvents = {
    EVENT_DRIVER_UI_CUSTOM_SIZE_ADD_INIT, EVENT_DRIVER_UI_CUSTOM_SIZE_EDIT_INIT,
    EVENT_DRIVER_UI_CUSTOM_SIZE_SAVE_NEW, EVENT_DRIVER_UI_CUSTOM_SIZE_SAVE_MODIFIED,
    EVENT_DRIVER_UI_CUSTOM_SIZE_DELETE};

}  // namespace

// Neither pointer is owned. The string loader must outlive the handler; the application services
// may be null, in which case notifications are ignored.
CustomSizeEventHandler::CustomSizeEventHandler(ProductStringLoader& oStrings,
                                               ApplicationFeatureServicesBase* poApp)
    : m_poProductStringLoader(&oStrings), m_poApplicationFeatureServices(poApp)
{
}

void CustomSizeEventHandler::RegisterForCurrentSettingsChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    for (EventEnum e : s_aeEvents)
        oInterfaces.RegisterObserver(*this, EventId(e), OBSERVER_PRIORITY_EVENT_DEFAULT);
}

void CustomSizeEventHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    m_poSourceDataIntegratorInterfaces = &oInterfaces;
    // Used long after integration, when a save or delete changes the offered sizes, so the
    // integrator has to stay valid as long as events can arrive.
    m_poCapabilitiesIntegrator = &oInterfaces.GetCapabilitiesIntegrator();
}

void CustomSizeEventHandler::UpdateCurrentSettings(FeatureServices& oServices)
{
    m_poFeatureServices = &oServices;
}

// Needs application services; ProcessNotification has checked for them before any method that
// calls this.
PageSizeDictionary& CustomSizeEventHandler::Dictionary() const
{
    return *m_poApplicationFeatureServices->GetPageSizeDictionary(true);
}

// Finds the value and entry a command works on, then passes both to the method for it. Those
// methods rely on the pointer checks made here.
void CustomSizeEventHandler::ProcessNotification(const INotification& oNotification,
                                                 std::uint32_t /*uiPriority*/)
{
    const auto* poEvent = dynamic_cast<const EventWithFeatureNotification*>(&oNotification);
    if (poEvent == nullptr || m_poFeatureServices == nullptr ||
        m_poCapabilitiesIntegrator == nullptr || m_poApplicationFeatureServices == nullptr)
        return;
    const EventEnum e = poEvent->GetEventId().GetEventEnum();
    const FeatureIdWithContext& oOption = poEvent->GetFeatureIdWithContext();

    ValueId v = m_poFeatureServices->GetOptionFeature(oOption)->GetValue();
    // Adding starts from the default custom size whatever is selected. Unspecified and mixed sizes
    // describe no single size, so they are replaced in the same way.
    if (e == EVENT_DRIVER_UI_CUSTOM_SIZE_ADD_INIT || v.GetValueEnum() == VAL_UNSPECIFIED ||
        v.GetValueEnum() == VAL_MIXED_SIZES)
        v = ValueId(VAL_VELKOR_CUSTOM);
    PageSizeDictionary& oDictionary = Dictionary();
    // A pointer, because the fallback below may have to switch to another entry.
    const PageSizeDictionaryEntry* poEntry = &oDictionary.GetPageSizeEntryRef(v);
    // A named paper size is never edited or stored as a custom size.
    if (!IsCustomOrTransient(*poEntry) && v.GetValueEnum() != VAL_VELKOR_CUSTOM)
    {
        // With Letter selected, for instance, an edit opens with the default custom size and a
        // generated name, and Letter itself stays as it is.
        v = ValueId(VAL_VELKOR_CUSTOM);
        poEntry = &oDictionary.GetPageSizeEntryRef(v);
    }
    switch (e)
    {
        case EVENT_DRIVER_UI_CUSTOM_SIZE_ADD_INIT:
        case EVENT_DRIVER_UI_CUSTOM_SIZE_EDIT_INIT:
            ProcessCustomSizeInitEvent(v, *poEntry, oOption);
            break;
        case EVENT_DRIVER_UI_CUSTOM_SIZE_SAVE_NEW:
        case EVENT_DRIVER_UI_CUSTOM_SIZE_SAVE_MODIFIED:
            ProcessCustomSizeSaveNewOrSaveModifiedEvent(
                v, *poEntry, e == EVENT_DRIVER_UI_CUSTOM_SIZE_SAVE_MODIFIED, oOption);
            break;
        case EVENT_DRIVER_UI_CUSTOM_SIZE_DELETE:
            ProcessCustomSizeDeleteEvent(v, *poEntry);
            break;
        default:
            break;
    }
}

// Tries 1, 2, 3 and so on behind the base string and returns the first free name: with numbers 1
// and 3 in use, the result ends in 2. The loop ends because a finite list of sizes can occupy only
// so many numbers.
CVString CustomSizeEventHandler::GenerateCustomSizeName() const
{
    const std::vector<const PageSizeDictionaryEntry*> vpoSizes =
        Dictionary().GetPageSizeEntryRefs(PST_VELKOR_CUSTOM);
    const CVString sBase = m_poProductStringLoader->LoadStringW(s_uiGeneratedNameBase);
    for (unsigned int n = 1;; ++n)
    {
        CVString sName = sBase + CVString::Format(u" %u", n);
        bool fTaken = false;
        // Sizes flagged for deletion are still in the dictionary but do not block their names.
        for (const PageSizeDictionaryEntry* po : vpoSizes)
            fTaken = fTaken || (!po->IsFlaggedForDeletion() &&
                                po->GetOverrideDisplayString().Compare(sName) == 0);
        if (!fTaken)
            return sName;
    }
}

// Fills the editing features from the entry. The name has a single place at the job level, while
// width, length and units go to the context derived from the option's path. The save method
// derives the same context and so reads back what was filled in here.
void CustomSizeEventHandler::ProcessCustomSizeInitEvent(const ValueId& oValue,
                                                        const PageSizeDictionaryEntry& oEntry,
                                                        const FeatureIdWithContext& oOptionPath)
{
    FeatureServices& oServices = *m_poFeatureServices;
    const MassSetHold oHold(oServices);
    // The default custom size has no name of its own to offer, so a free one is generated; an
    // existing size opens under its present name.
    oServices.GetStringFeature(P({u"vdrv-media-size-custom-name"}))
        ->SetValue(oValue.GetValueEnum() == VAL_VELKOR_CUSTOM ? GenerateCustomSizeName()
                                                              : oEntry.GetOverrideDisplayString());
    const FeatureIdWithContext oContext = CustomSizeContext(oOptionPath);
    oServices.GetDimensionFeature(Below(oContext, {u"vdrv-media-size-custom-width"}))
        ->SetValue(oEntry.GetWidth());
    oServices.GetDimensionFeature(Below(oContext, {u"vdrv-media-size-custom-length"}))
        ->SetValue(oEntry.GetLength());
    oServices.GetOptionFeature(Below(oContext, {u"vdrv-media-size-custom-units"}))
        ->SetValue(oEntry.GetDisplayUnits(), true, false);
}

// Turns the editing features into a dictionary entry and makes it the chosen size. A save of a new
// size adds to what exists; a modified one also moves every setting that used the old value to the
// new one and removes the old registry data. Both failures are thrown before the dictionary, the
// options or the registry have been touched.
void CustomSizeEventHandler::ProcessCustomSizeSaveNewOrSaveModifiedEvent(
    const ValueId& oValue, const PageSizeDictionaryEntry& oEntry, bool fModified,
    const FeatureIdWithContext& oOptionPath)
{
    FeatureServices& oServices = *m_poFeatureServices;
    ICapabilitiesIntegrator& oCaps = *m_poCapabilitiesIntegrator;
    PageSizeDictionary& oDictionary = Dictionary();
    const CustomSizeStore oStore;
    const MassSetHold oHold(oServices);
    const bool fVelkorCustom = oValue.GetValueEnum() == VAL_VELKOR_CUSTOM;
    // The same condition ProcessNotification establishes, checked again before any change is made.
    if (!IsCustomOrTransient(oEntry) && !fVelkorCustom)
        QD_THROW(ExceptionNotAVlkCustomSize, u"");

    CVString sName;
    oServices.GetStringFeature(P({u"vdrv-media-size-custom-name"}))->GetValue(sName, kAccept);
    // An empty name would file the size nowhere and address the whole store.
    if (sName.IsEmpty())
        QD_THROW(ExceptionInvalidPaperSizeData, u"a custom size needs a name");
    const FeatureId oOptionFeature(PageSizeDictionary::s_eMediaSizeOptionFeature);
    // The keyword is derived from the name, so the name decides the identity of a size: the same
    // name leads to the same value, a new name to another.
    const CVString sKeyword = PageSizeDictionary::CreateCustomSizeValueString(sName);
    ValueId nv = oEntry.GetValueId();
    // An unchanged name keeps the entry's value. Otherwise a value that already exists for the
    // keyword is used again, such as that of a deleted size whose name is free, and a new one is
    // created only if there is none.
    if (sKeyword != nv.GetAsCpssString())
        nv = ValueId::DoesValueIdExist(oOptionFeature, sKeyword)
                 ? ValueId(oOptionFeature, sKeyword)
                 : ValueId::CreateNewValue(oOptionFeature, sKeyword, sName, VAL_UNSPECIFIED);

    // The context used when the editor was filled; another one would read width, length and units
    // that belong elsewhere.
    const FeatureIdWithContext oContext = CustomSizeContext(oOptionPath);
    Dimension x;
    Dimension y;
    oServices.GetDimensionFeature(Below(oContext, {u"vdrv-media-size-custom-width"}))
        ->GetValue(x, kAccept);
    oServices.GetDimensionFeature(Below(oContext, {u"vdrv-media-size-custom-length"}))
        ->GetValue(y, kAccept);

    // Each save hands out a fresh form id.
    if (fModified)
        oStore.DeleteFormId(oEntry.GetOverrideDisplayString());
    oStore.DeleteFormId(sName);
    // Has to follow the deletion above, so that an id recorded earlier for this name is not there
    // to be found.
    const int iMsId = PageSizeDictionary::GetCustomSizeMsId(sName);

    const ValueId u =
        oServices.GetOptionFeature(Below(oContext, {u"vdrv-media-size-custom-units"}))->GetValue();
    Dimension aoMargins[4];
    // Margins are the dictionary's defaults and are not taken over from the entry being edited.
    oDictionary.GetDefaultMargins(aoMargins[0], aoMargins[1], aoMargins[2], aoMargins[3]);
    const PageSizeDictionaryEntry oNew(nv, x, y, u, sName, iMsId, CVString(), aoMargins[0],
                                       aoMargins[1], aoMargins[2], aoMargins[3], PST_VELKOR_CUSTOM,
                                       CVString(), CVString(), false, true);
    // Saving under a name that the dictionary holds replaces that entry, so one value does not get
    // two entries.
    if (oDictionary.Exists(nv))
        oDictionary.ReplaceEntry(oDictionary.GetPageSizeEntryRef(nv), oNew);
    else
        oDictionary.AddNewEntry(oNew);

    const FeatureIdWithContext oSizes = P({u"media-col", u"vdrv-media-size-option"});
    // Removal comes before the addition. With an unchanged name the old and the new value are
    // equal, and the other order would take away the option just added. The default custom size is
    // not the user's own entry and keeps its option.
    if (fModified && !fVelkorCustom)
        oCaps.RemoveOptionsCapability(oSizes, {oValue});
    oCaps.AddOptionsCapability(oSizes, {nv}, true);

    if (fModified)
    {
        std::vector<FeatureIdWithContext> voContexts;
        // Looks through the contexts that have a size option, since covers and inserts can use the
        // edited size as well as the job.
        oServices.GetAllContextsForFeature(oOptionFeature, voContexts);
        for (const FeatureIdWithContext& c : voContexts)
        {
            const std::unique_ptr<OptionFeatureRef> poSize =
                oServices.GetOptionFeature(Below(c, {u"vdrv-media-size-option"}));
            // Contexts with a different size are left alone.
            if (poSize->GetValue() != oValue)
                continue;
            poSize->SetValue(nv, true, false);
            // Units and both dimensions are written along with the value: if only the measurements
            // were edited, the value is the same as before and would not by itself express the
            // change.
            oServices.GetOptionFeature(Below(c, {u"vdrv-media-size-units"}))
                ->SetValue(u, true, false);
            oServices.GetDimensionFeature(Below(c, {u"media-size", u"x-dimension"}))->SetValue(x);
            oServices.GetDimensionFeature(Below(c, {u"media-size", u"y-dimension"}))->SetValue(y);
        }
    }

    // True when the option lies within a cover, an insert sheet, pad printing or page overrides,
    // at whatever depth. A size saved there concerns part of the job, so the job-wide fit-to size
    // below is not changed.
    bool fSpecialContext = false;
    for (const FeatureKeyword oKeyword : std::initializer_list<FeatureKeyword>{
             u"wrap-cover-col", u"cover-front", u"cover-back", u"vdrv-ui-insert-sheet-temp-col",
             u"pad-printing", u"vdrv-ui-page-overrides-temp-col"})
        fSpecialContext = fSpecialContext || oOptionPath.Contains(F(oKeyword));
    const FeatureIdWithContext oFit = P({u"vdrv-fit-to-new-size"});
    // Outside those contexts the saved size also becomes the size to fit to, provided the feature
    // is supported.
    if (!fSpecialContext && oCaps.IsFeatureSupported(oFit, true, true))
        oServices.GetOptionFeature(oFit)->SetValue(nv, true, false);

    // The old subkey goes before the new one is written. If the name was kept, both are the same
    // subkey, and the reverse order would delete the size just stored.
    if (fModified)
        oStore.DeleteSize(oEntry.GetOverrideDisplayString());
    // The flag is true for millimetres and false for any other units.
    oStore.StoreSize(sName, ThousandthsOfAMillimeter(x), ThousandthsOfAMillimeter(y),
                     u.GetValueEnum() == PageSizeDictionaryEntry::s_eUnitsMillimeters);

    // The option from which the editor was opened takes the size last, when its entry, its option
    // and its registry data exist. For a new size this is the only size option that is set.
    oServices.GetOptionFeature(oOptionPath)->SetValue(nv, true, false);
}

// Withdraws a size in the order settings, options, dictionary, registry, so that the settings have
// let go of the value before it stops being offered.
void CustomSizeEventHandler::ProcessCustomSizeDeleteEvent(const ValueId& oValue,
                                                          const PageSizeDictionaryEntry& oEntry)
{
    FeatureServices& oServices = *m_poFeatureServices;
    ICapabilitiesIntegrator& oCaps = *m_poCapabilitiesIntegrator;
    const MassSetHold oHold(oServices);
    // A transient size gets past ProcessNotification but is refused here. The throw also ends the
    // hold taken just before.
    if (oEntry.GetType() != PST_VELKOR_CUSTOM)
        QD_THROW(ExceptionNotAVlkCustomSize, u"");

    std::vector<FeatureIdWithContext> voContexts;
    oServices.GetAllContextsForFeature(FeatureId(PageSizeDictionary::s_eMediaSizeOptionFeature),
                                       voContexts);
    for (const FeatureIdWithContext& c : voContexts)
    {
        const std::unique_ptr<OptionFeatureRef> poSize =
            oServices.GetOptionFeature(Below(c, {u"vdrv-media-size-option"}));
        // Goes back to the context's default; contexts with other sizes keep their choice.
        if (poSize->GetValue() == oValue)
            poSize->SetToDefaultValue();
    }
    oCaps.RemoveOptionsCapability(P({u"media-col", u"vdrv-media-size-option"}), {oValue});

    const FeatureIdWithContext oFit = P({u"vdrv-fit-to-new-size"});
    const std::unique_ptr<OptionFeatureRef> poFit = oServices.GetOptionFeature(oFit);
    // The fit-to feature loses the option only if it currently holds this size.
    if (poFit->GetValue() == oValue)
    {
        poFit->SetToDefaultValue();
        oCaps.RemoveOptionsCapability(oFit, {oValue});
    }
    const FeatureIdWithContext oRotate = P({u"vdrv-sizes-to-rotate"});
    if (oCaps.IsFeatureSupported(oRotate, true, true))
    {
        // Reset without comparing its value first, unlike the two features above, and then the
        // size is removed from its options.
        oServices.GetOptionFeature(oRotate)->SetToDefaultValue();
        oCaps.RemoveOptionsCapability(oRotate, {oValue});
    }

    // The entry stays, flagged: its name is free again.
    PageSizeDictionary& oDictionary = Dictionary();
    // The entry passed in is const, so the flag is set on a copy that then replaces it.
    PageSizeDictionaryEntry oFlagged(oEntry);
    oFlagged.SetFlagForDeletion(true);
    // Copied before the replacement, because the parameter refers to the very entry that is
    // replaced, and the name is still needed for the registry.
    const CVString sName = oEntry.GetOverrideDisplayString();
    oDictionary.ReplaceEntry(oEntry, oFlagged);

    const CustomSizeStore oStore;
    // Both are found by name: the subkey with the measurements and the separately kept form id. A
    // size saved later under this name therefore starts with neither.
    oStore.DeleteSize(sName);
    oStore.DeleteFormId(sName);
}
