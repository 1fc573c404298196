/*
 * Keeps the cover option and the front and back cover collections of the settings in step with
 * each other. Notifications enter through ProcessNotification, which sorts a bundle into option,
 * cover and support changes and then works in one direction: ApplyOptionsChange derives the covers
 * from the option, ApplyCoverChange derives the option from the covers. Cached support flags, read
 * at construction and refreshed when capabilities change, decide whether covers count at all. An
 * option change that arrives before support is complete is remembered as pending and applied once
 * it is.
 */
#include "datamodel/specialpages/covers.h"

#include "datamodel/attributes/setofsettingids.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/featureref/booleanfeatureref.h"
#include "datamodel/notifications/eventid.h"
#include "datamodel/notifications/eventnotification.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/notificationbundle.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/settings/featureservices.h"
#include "datamodel/settings/featureservicesenums.h"
#include "datamodel/settings/settings.h"
#include "datamodel/specialpages/specialpages.h"

#include <limits>

namespace
{

using DataModelIds::tagFeatureEnum;
using DataModelIds::tagValueEnum;

using DataModelIds::FEAT_COVER_BACK;
using DataModelIds::FEAT_COVER_FRONT;
using DataModelIds::FEAT_COVER_TYPE;
constexpr auto FEAT_COVER_OPTIONS = DataModelIds::FEAT_VDRV_COVER_OPTIONS;
constexpr auto FEAT_IMPORT_ENABLED = DataModelIds::FEAT_VDRV_PRIV_UI_IMPORT_ENABLED;
using DataModelIds::VAL_COVER_BACK_ONLY;
using DataModelIds::VAL_COVER_BOTH_DIFFERENT;
using DataModelIds::VAL_COVER_BOTH_SAME;
using DataModelIds::VAL_COVER_FRONT_ONLY;
using DataModelIds::VAL_COVER_NONE;
using DataModelIds::VAL_PRINT_NONE;

FeatureIdWithContext Path(tagFeatureEnum e)
{
    return FeatureIdWithContext(FeatureId(e));
}

/// The cover with the any-feature below it: every member of the cover.
FeatureIdWithContext AnyMemberOf(tagFeatureEnum e)
{
    FeatureIdWithContext oPath = Path(e);
    oPath.PushSetting(FeatureId());
    return oPath;
}

}  // namespace

// --- CoverItem ---

CoverItem::CoverItem(Settings& oSettings, const FeatureIdWithContext& oPath,
                     Which_Cover_Enum eWhich)
    : SpecialPageItem(oSettings, oPath), m_eWhich(eWhich)
{
}

CoverItem& CoverItem::operator=(const CoverItem& oOther)
{
    SpecialPageItem::operator=(oOther);
    m_eWhich = oOther.m_eWhich;
    return *this;
}

FeatureIdWithContext CoverItem::GetRootFeatureIdWithContext() const
{
    // Derived from the kind of cover, not from the item's own path; anything but FRONT_COVER is
    // taken as the back cover.
    return Path(m_eWhich == FRONT_COVER ? FEAT_COVER_FRONT : FEAT_COVER_BACK);
}

FeatureId CoverItem::GetRootFeatureId() const
{
    return FeatureId(m_eWhich == FRONT_COVER ? FEAT_COVER_FRONT : FEAT_COVER_BACK);
}

CVString CoverItem::GetDumpDisplayString(Which_Cover_Enum eWhich)
{
    return CVString(eWhich == FRONT_COVER ? u"Front Cover" : u"Back Cover");
}

CVString CoverItem::GetDumpDisplayString(bool fVerbose) const
{
    return CVString::Format(u"CoverItem - '%s' for %s", GetDumpDisplayString(m_eWhich),
                            SpecialPageItem::GetDumpDisplayString(fVerbose));
}

// Reads the settings at the time of the call, from the type setting directly below the item's
// path. A cover whose type is not specified counts as blank, just like one whose type is
// VAL_PRINT_NONE.
bool CoverItem::IsCoverBlank() const
{
    FeatureIdWithContext oType(GetFeatureIdWithContext());
    oType.PushSetting(FeatureId(FEAT_COVER_TYPE));
    ValueId oValue;
    if (GetSettings().GetOptionValue(oType, oValue) != SETTING_SPECIFIED)
        return true;
    return oValue.GetValueEnum() == static_cast<tagValueEnum>(VAL_PRINT_NONE);
}

// Compares where the covers are, not what they contain: changing a cover's paper in the settings
// does not make two items unequal.
bool CoverItem::operator==(const CoverItem& oOther) const
{
    return GetFeatureIdWithContext().IsEqual(oOther.GetFeatureIdWithContext()) &&
           m_eWhich == oOther.m_eWhich;
}

bool CoverItem::IsEqual(const SpecialPageItem& oOther) const
{
    // The pointer form of the cast gives null for another kind of item, which is then unequal and,
    // in LessThan, not less.
    const auto* po = dynamic_cast<const CoverItem*>(&oOther);
    return po != nullptr && *this == *po;
}

bool CoverItem::LessThan(const SpecialPageItem& oOther) const
{
    const auto* po = dynamic_cast<const CoverItem*>(&oOther);
    return po != nullptr && *this < *po;
}

// --- CoverSummaryItem ---

std::uint32_t CoverSummaryItem::GetStartingPage() const
{
    // The front cover gets 0 and the back cover 4294967295, the smallest and largest values of the
    // type, so ordering by starting page puts the covers at the two ends.
    return m_poItem->GetWhichCover() == CoverItem::FRONT_COVER
               ? 0
               : std::numeric_limits<std::uint32_t>::max();
}

SpecialPageSummaryItem::OrderEnum CoverSummaryItem::GetSamePageOrderEnum() const
{
    return m_poItem->GetWhichCover() == CoverItem::FRONT_COVER ? ORDER_FRONT_COVER
                                                               : ORDER_BACK_COVER;
}

bool CoverSummaryItem::IsEqual(const SpecialPageSummaryItem& oOther) const
{
    const auto* po = dynamic_cast<const CoverSummaryItem*>(&oOther);
    return po != nullptr && *this == *po;
}

bool CoverSummaryItem::LessThan(const SpecialPageSummaryItem& oOther) const
{
    // Two covers are compared as covers; against any other summary item the comparison of the base
    // type decides.
    if (const auto* po = dynamic_cast<const CoverSummaryItem*>(&oOther))
        return *this < *po;
    return *this < oOther;
}

CVString CoverSummaryItem::GetDumpDisplayString(bool) const
{
    return CVString::Format(u"CoverItem - '%s' for %s",
                            CoverItem::GetDumpDisplayString(m_poItem->GetWhichCover()), CVString());
}

// --- Covers ---

Covers::Covers(FeatureServices& oServices, Settings& oSettings)
    : m_poServices(&oServices),
      m_poSettings(&oSettings),
      m_oFront(oSettings, Path(FEAT_COVER_FRONT), CoverItem::FRONT_COVER),
      m_oBack(oSettings, Path(FEAT_COVER_BACK), CoverItem::BACK_COVER),
      m_oFrontAsBuilt(m_oFront),
      m_oBackAsBuilt(m_oBack)
{
    // The support flags are filled before the observers are registered; from then on capability
    // notifications refresh them.
    RefreshSupport(true, true, true);
    RegisterForSupportChanges();
    RegisterForChangeNotifications();
}

Covers::Covers(const Covers& oOther)
    : IObserver(oOther),
      m_poServices(oOther.m_poServices),
      m_poSettings(oOther.m_poSettings),
      m_fOptionsSupported(oOther.m_fOptionsSupported),
      m_fFrontSupported(oOther.m_fFrontSupported),
      m_fBackSupported(oOther.m_fBackSupported),
      m_fOptionsChangePending(oOther.m_fOptionsChangePending),
      m_oFront(oOther.m_oFront),
      m_oBack(oOther.m_oBack),
      m_oFrontAsBuilt(oOther.m_oFrontAsBuilt),
      m_oBackAsBuilt(oOther.m_oBackAsBuilt)
{
    // Registration is tied to the object's address, so the copy has to register itself to be
    // notified. The support flags are copied, not read again.
    RegisterForSupportChanges();
    RegisterForChangeNotifications();
}

// Member by member: assigning to itself copies each member onto itself.
// NOLINTNEXTLINE(bugprone-unhandled-self-assignment)
Covers& Covers::operator=(const Covers& oOther)
{
    // The services and settings pointers are left alone, and so are the observer registrations:
    // the target goes on working on its own store and only takes over flags and items.
    m_fOptionsSupported = oOther.m_fOptionsSupported;
    m_fFrontSupported = oOther.m_fFrontSupported;
    m_fBackSupported = oOther.m_fBackSupported;
    m_fOptionsChangePending = oOther.m_fOptionsChangePending;
    m_oFront = oOther.m_oFront;
    m_oBack = oOther.m_oBack;
    m_oFrontAsBuilt = oOther.m_oFrontAsBuilt;
    m_oBackAsBuilt = oOther.m_oBackAsBuilt;
    return *this;
}

Covers::~Covers() = default;

void Covers::RegisterForSupportChanges()
{
    // Exact paths, because ProcessNotification compares support changes with IsEqual. A path added
    // here needs a matching test there.
    for (tagFeatureEnum e : {FEAT_COVER_FRONT, FEAT_COVER_BACK, FEAT_COVER_OPTIONS})
        m_poServices->RegisterObserver(
            *this, SettingsInstanceId(DataModelIds::SETTINGS_CAPABILITIES), Path(e),
            FeatureChangeId(DataModelIds::FEAT_CHANGE_SUPPORTED_CHANGED),
            DataModelIds::OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
}

void Covers::RegisterForChangeNotifications()
{
    // The covers are observed through the any-feature below them, so a change to a member such as
    // the cover type is reported; the option is a single setting and observed by its exact path.
    for (const FeatureIdWithContext& oPath :
         {Path(FEAT_COVER_OPTIONS), AnyMemberOf(FEAT_COVER_FRONT), AnyMemberOf(FEAT_COVER_BACK)})
        m_poServices->RegisterObserver(*this, SettingsInstanceId(DataModelIds::SETTINGS_CURRENT),
                                       oPath,
                                       FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED),
                                       DataModelIds::OBSERVER_PRIORITY_PRIVILEGED);
}

void Covers::UnregisterForChangeNotifications()
{
    // Paths, instance, change id and priority repeat those of RegisterForChangeNotifications; a
    // change to one list must be made in the other.
    for (const FeatureIdWithContext& oPath :
         {Path(FEAT_COVER_OPTIONS), AnyMemberOf(FEAT_COVER_FRONT), AnyMemberOf(FEAT_COVER_BACK)})
        m_poServices->UnregisterObserver(*this, SettingsInstanceId(DataModelIds::SETTINGS_CURRENT),
                                         oPath,
                                         FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED),
                                         DataModelIds::OBSERVER_PRIORITY_PRIVILEGED);
}

// Only the requested flags are read again, the others keep their cached value. A bundle that
// reports just front support therefore costs one query.
void Covers::RefreshSupport(bool fOptions, bool fFront, bool fBack)
{
    if (fOptions)
        m_fOptionsSupported = m_poServices->IsFeatureSupported(Path(FEAT_COVER_OPTIONS), true);
    if (fFront)
        m_fFrontSupported = m_poServices->IsFeatureSupported(Path(FEAT_COVER_FRONT), true);
    if (fBack)
        m_fBackSupported = m_poServices->IsFeatureSupported(Path(FEAT_COVER_BACK), true);
}

std::int32_t Covers::GetOption() const
{
    ValueId oValue;
    // An unspecified option is reported as 0, so callers can compare the result without looking at
    // a status.
    if (m_poSettings->GetOptionValue(Path(FEAT_COVER_OPTIONS), oValue) != SETTING_SPECIFIED)
        return 0;
    return oValue.GetValueEnum();
}

void Covers::SetOption(std::int32_t iValue)
{
    m_poSettings->SetOptionValue(Path(FEAT_COVER_OPTIONS),
                                 ValueId(static_cast<tagValueEnum>(iValue)), true);
}

// Needs support for both covers, even though only the front is asked about: if the back is
// unsupported the answer is false whatever the option says. With fUseCachedSupport the flags are
// taken as they are, which suits callers that have just refreshed them.
bool Covers::IsAFrontCover(bool fUseCachedSupport)
{
    if (!fUseCachedSupport)
        RefreshSupport(false, true, true);
    if (!m_fFrontSupported || !m_fBackSupported)
        return false;
    const std::int32_t i = GetOption();
    return i == VAL_COVER_FRONT_ONLY || i == VAL_COVER_BOTH_SAME || i == VAL_COVER_BOTH_DIFFERENT;
}

bool Covers::IsABackCover(bool fUseCachedSupport)
{
    if (!fUseCachedSupport)
        RefreshSupport(false, true, true);
    if (!m_fFrontSupported || !m_fBackSupported)
        return false;
    // The two both-values count here as well as in IsAFrontCover, so for them both methods return
    // true.
    const std::int32_t i = GetOption();
    return i == VAL_COVER_BACK_ONLY || i == VAL_COVER_BOTH_SAME || i == VAL_COVER_BOTH_DIFFERENT;
}

void Covers::RemoveCoverAndSetToDefaults(const FeatureIdWithContext& oCover)
{
    // The mass set brackets the two writes below. Every way out must pass EndMassSet exactly once,
    // hence the catch block that ends it and throws again.
    m_poServices->BeginMassSet();
    try
    {
        SetOfSettingIds oPaths;
        oPaths.InsertSetting(oCover);
        m_poServices->SetToDefaultValues(oPaths, FPE_DRIVER_DEFAULTS_FEATURES, IOECONTEXT_EXCLUSIVE,
                                         IOEFE_INCLUSIVE);
        // Comes after the defaults so that the collection as a whole ends unspecified;
        // AddSummaryItemsToSummaryItemList and ApplyCoverChange take a specified collection to
        // mean that the cover exists.
        m_poSettings->SetIsSpecified(oCover, false);
    }
    catch (...)
    {
        m_poServices->EndMassSet();
        throw;
    }
    m_poServices->EndMassSet();
}

// Resets the cover's settings, then picks the option that describes what is left. Items that are
// not covers are ignored.
void Covers::DeleteItem(const SpecialPageItem& oItem)
{
    const auto* poCover = dynamic_cast<const CoverItem*>(&oItem);
    if (poCover == nullptr)
        return;
    if (poCover->GetWhichCover() == CoverItem::FRONT_COVER)
    {
        RemoveCoverAndSetToDefaults(Path(FEAT_COVER_FRONT));
        // Asks about the other cover. With the option at both-different the back cover remains and
        // the option becomes back-only; at front-only there is no back cover and it becomes none.
        if (IsABackCover(true))
        {
            SetOption(VAL_COVER_BACK_ONLY);
            // Puts back the copy of the item that was kept since construction.
            m_oFront = m_oFrontAsBuilt;
        }
        else
            SetOption(VAL_COVER_NONE);
        return;
    }
    RemoveCoverAndSetToDefaults(Path(FEAT_COVER_BACK));
    // The mirror image of the front case: both-same leaves front-only, back-only leaves none.
    if (IsAFrontCover(true))
    {
        SetOption(VAL_COVER_FRONT_ONLY);
        m_oBack = m_oBackAsBuilt;
    }
    else
        SetOption(VAL_COVER_NONE);
}

bool Covers::DeleteItems(const std::vector<const CoverSummaryItem*>& vpoItems)
{
    // Each deletion sees the option left by the one before. Starting from both-different with
    // front and back listed, the option goes to back-only and then to none. The pointers must not
    // be null; an empty list changes nothing and still returns true.
    for (const CoverSummaryItem* po : vpoItems)
        DeleteItem(po->GetCoverItem());
    return true;
}

void Covers::DeleteAllItems()
{
    {
        // A newly built object supplies freshly read support flags and new items. Its constructor
        // also registers it as an observer, so the block ends its life before the settings are
        // written below.
        const Covers oFresh(*m_poServices, *m_poSettings);
        *this = oFresh;
    }
    RemoveCoverAndSetToDefaults(Path(FEAT_COVER_FRONT));
    RemoveCoverAndSetToDefaults(Path(FEAT_COVER_BACK));
    SetOption(VAL_COVER_NONE);
}

void Covers::EnsurePaperSizeIsSpecified(const Dimension& oWidth, const Dimension& oHeight,
                                        bool fBlankCoversOnly)
{
    // One refresh up front lets both questions below use the cached flags, so the two covers are
    // judged by the same support state.
    RefreshSupport(false, true, true);
    if (!m_fFrontSupported || !m_fBackSupported)
        return;
    // With fBlankCoversOnly set, a printed front cover is skipped while a blank back cover still
    // gets its size; without it every existing cover is handled.
    if (IsAFrontCover(true) && (!fBlankCoversOnly || m_oFront.IsCoverBlank()))
        m_oFront.EnsurePaperSizeIsSpecified(oWidth, oHeight);
    if (IsABackCover(true) && (!fBlankCoversOnly || m_oBack.IsCoverBlank()))
        m_oBack.EnsurePaperSizeIsSpecified(oWidth, oHeight);
}

void Covers::AddSummaryItemsToSummaryItemList(SpecialPagesSummaryItemList& oList) const
{
    // Goes by what is specified in the settings, not by the option or the support flags.
    if (m_poSettings->IsSettingSpecified(Path(FEAT_COVER_FRONT)))
        oList.AddSummaryItem(std::make_unique<CoverSummaryItem>(m_oFront));
    if (m_poSettings->IsSettingSpecified(Path(FEAT_COVER_BACK)))
        oList.AddSummaryItem(std::make_unique<CoverSummaryItem>(m_oBack));
}

void Covers::ApplyOptionsChange()
{
    // Set before the support test, so that leaving early keeps the request alive;
    // ProcessNotification comes back here when the missing support arrives. The last line clears
    // it, after both covers have been written.
    m_fOptionsChangePending = true;
    if (!AllSupported())
        return;
    bool fFront = false;
    bool fBack = false;
    switch (GetOption())
    {
        case VAL_COVER_FRONT_ONLY:
            fFront = true;
            break;
        case VAL_COVER_BACK_ONLY:
            fBack = true;
            break;
        case VAL_COVER_BOTH_DIFFERENT:
            fFront = fBack = true;
            break;
        // Both covers must end up with the same content. The copy is made only when they differ,
        // which avoids needless writes.
        case VAL_COVER_BOTH_SAME:
            fFront = fBack = true;
            if (!m_poSettings->AreValuesEqualExceptFor(Path(FEAT_COVER_FRONT),
                                                       Path(FEAT_COVER_BACK), {}))
            {
                // The front cover is normally the source. Going from back-only to both-same, the
                // front is unspecified and the back specified, so the back is copied forward
                // instead; otherwise the empty front would overwrite it.
                const bool fOnlyBack = !m_poSettings->IsSettingSpecified(Path(FEAT_COVER_FRONT)) &&
                                       m_poSettings->IsSettingSpecified(Path(FEAT_COVER_BACK));
                if (fOnlyBack)
                    m_poSettings->CopyValue(Path(FEAT_COVER_BACK), Path(FEAT_COVER_FRONT));
                else
                    m_poSettings->CopyValue(Path(FEAT_COVER_FRONT), Path(FEAT_COVER_BACK));
            }
            break;
        // No cover, an unspecified option and unknown values all leave both flags false, so both
        // covers become unspecified.
        default:
            break;
    }
    // Must follow the switch: the both-same case looks at which covers were specified before this
    // change.
    m_poSettings->SetIsSpecified(Path(FEAT_COVER_FRONT), fFront);
    m_poSettings->SetIsSpecified(Path(FEAT_COVER_BACK), fBack);
    m_fOptionsChangePending = false;
}

void Covers::ApplyCoverChange(bool fFrontChanged, bool fBackChanged)
{
    // A direct edit of a cover replaces an option change still waiting for support, even if this
    // call then returns for lack of support.
    m_fOptionsChangePending = false;
    if (!AllSupported())
        return;
    const bool fF = m_poSettings->IsSettingSpecified(Path(FEAT_COVER_FRONT));
    const bool fB = m_poSettings->IsSettingSpecified(Path(FEAT_COVER_BACK));
    std::int32_t iOption = GetOption();
    std::int32_t iNew = VAL_COVER_NONE;
    // With at most one cover specified the old option does not matter: neither gives none, back
    // alone gives back-only, front alone gives front-only.
    if (!fF)
        iNew = fB ? VAL_COVER_BACK_ONLY : VAL_COVER_NONE;
    else if (!fB)
        iNew = VAL_COVER_FRONT_ONLY;
    else
    {
        // Stays false when the import feature is unsupported, so the stored option then counts.
        bool fImport = false;
        if (m_poServices->IsFeatureSupported(Path(FEAT_IMPORT_ENABLED), true))
            m_poSettings->GetBooleanValue(Path(FEAT_IMPORT_ENABLED), fImport);
        const bool fEqual = m_poSettings->AreValuesEqualExceptFor(Path(FEAT_COVER_FRONT),
                                                                  Path(FEAT_COVER_BACK), {});
        // During an import the content decides and the stored option is disregarded. Differing
        // covers turn a stored both-same into both-different here, which keeps the branch below
        // from copying one cover over the other.
        if (fImport)
            iOption = fEqual ? VAL_COVER_BOTH_SAME : VAL_COVER_BOTH_DIFFERENT;
        // Covers that differ under any option but both-same are simply recorded as different.
        if (!fEqual && iOption != VAL_COVER_BOTH_SAME)
            iNew = VAL_COVER_BOTH_DIFFERENT;
        else if (!fEqual)
        {
            // The option says both-same but the covers have drifted apart, so the edited side is
            // copied to the other. If only the back changed, the back wins; if both changed, the
            // front does.
            if (fBackChanged && !fFrontChanged)
                m_poSettings->CopyValue(Path(FEAT_COVER_BACK), Path(FEAT_COVER_FRONT));
            else
                m_poSettings->CopyValue(Path(FEAT_COVER_FRONT), Path(FEAT_COVER_BACK));
            iNew = VAL_COVER_BOTH_SAME;
        }
        else if (fFrontChanged && fBackChanged)
        {
            // Both covers changed and are equal: nothing has to be copied, so the event is sent
            // and the option is written back as it stood, or as the import set it.
            m_poServices->ProcessEvent(
                EventNotification(EventId(DataModelIds::EVENT_UI_UPDATE_SUMMERY_EDIT_CONTENTS)));
            iNew = iOption;
        }
        else
            iNew = iOption == VAL_COVER_BOTH_SAME ? VAL_COVER_BOTH_SAME : VAL_COVER_BOTH_DIFFERENT;
    }
    SetOption(iNew);
}

// Collects what a whole bundle touched, refreshes support and then applies at most one of the two
// directions. The second parameter is not used.
void Covers::ProcessNotification(const INotification& oNotification, std::uint32_t)
{
    // The import flag is reset at the end of every call, whatever happened.
    struct ResetImportFlag
    {
        // Created before the first return, so it also runs when the notification is not a bundle.
        // Because it runs last, ApplyCoverChange still sees the import flag.
        FeatureServices& oServices;
        ~ResetImportFlag()
        {
            // A destructor must not let an exception out: it is noexcept by default and may
            // already be running during unwinding, where an escape would end the program.
            try
            {
                oServices.GetBooleanFeature(Path(FEAT_IMPORT_ENABLED))->SetValue(false);
            }
            catch (...)
            {
            }
        }
    } oReset{*m_poServices};

    const auto* poBundle = dynamic_cast<const NotificationBundle*>(&oNotification);
    if (poBundle == nullptr)
        return;
    // Each flag stays set once any notification matches, so five changed members of the front
    // cover lead to one ApplyCoverChange(true, false), not five.
    bool fOptions = false, fFront = false, fBack = false;
    bool fOptionsSupport = false, fFrontSupport = false, fBackSupport = false;
    const FeatureIdWithContext oOptions = Path(FEAT_COVER_OPTIONS);
    const FeatureIdWithContext oFrontAny = AnyMemberOf(FEAT_COVER_FRONT);
    const FeatureIdWithContext oBackAny = AnyMemberOf(FEAT_COVER_BACK);
    NotificationBundleIterator it = poBundle->GetIterator();
    while (it.MoreNotifications())
    {
        const auto* po = dynamic_cast<const FeatureChangeNotification*>(&it.GetNext());
        if (po == nullptr)
            continue;
        const SettingIdWithContext& oPath = po->GetSettingIdWithContext();
        const auto eInstance = po->GetSettingsInstanceId().GetSettingsEnum();
        if (eInstance == DataModelIds::SETTINGS_CURRENT)
        {
            fOptions = fOptions || oPath.IsEqual(oOptions);
            // The wildcard is allowed only in the registered pattern on the right; the reported
            // path is taken literally.
            fFront = fFront || oPath.IsEqualWithWildcardsOnlyOnRight(oFrontAny);
            fBack = fBack || oPath.IsEqualWithWildcardsOnlyOnRight(oBackAny);
        }
        else if (eInstance == DataModelIds::SETTINGS_CAPABILITIES)
        {
            fOptionsSupport = fOptionsSupport || oPath.IsEqual(oOptions);
            fFrontSupport = fFrontSupport || oPath.IsEqual(Path(FEAT_COVER_FRONT));
            fBackSupport = fBackSupport || oPath.IsEqual(Path(FEAT_COVER_BACK));
        }
    }
    // Support is brought up to date before anything is applied, so a bundle carrying both a
    // support and a value change is judged by the new support.
    if (fOptionsSupport || fFrontSupport || fBackSupport)
    {
        RefreshSupport(fOptionsSupport, fFrontSupport, fBackSupport);
        // Picks up the option change that ApplyOptionsChange had to leave pending, as if the
        // option had been reported in this bundle.
        if (AllSupported() && m_fOptionsChangePending)
            fOptions = true;
    }
    // The option takes precedence: if a bundle holds both an option and a cover change, the covers
    // are made to follow the option and ApplyCoverChange is not called.
    if (fOptions)
        ApplyOptionsChange();
    else if (fFront || fBack)
        ApplyCoverChange(fFront, fBack);
}
