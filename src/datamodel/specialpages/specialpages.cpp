/*
 * Coordinates covers, exceptions and inserts of one settings object and keeps the features derived
 * from them up to date. Edits fetch the parts they need, write while an ObserversOff guard lives,
 * and send the collected notifications after the guard has ended. For adding or editing, a
 * temporary collection is first filled from the selection, and the later add or edit call marks it
 * unspecified again. The data source at the end declares the helper features once support is
 * known, refreshes their flags when a list changes and starts the merging of duplicates for
 * imported settings. It depends on references saved by earlier calls and does nothing in those
 * steps while they are null.
 */
#include "datamodel/specialpages/specialpages.h"

#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/datamodeldll/upgradeservices.h"
#include "datamodel/featureref/booleanfeatureref.h"
#include "datamodel/featureref/integerfeatureref.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/notifications/featurechangeid.h"
#include "datamodel/notifications/featurechangenotification.h"
#include "datamodel/notifications/featurechanges.h"
#include "datamodel/notifications/observerpriority.h"
#include "datamodel/settings/datamodelfeatureservices.h"
#include "datamodel/settings/datamodelobserverinterfaces.h"
#include "datamodel/settings/featureservices.h"
#include "datamodel/settings/settings.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/dimension.h"
#include "utilities/utilitiesdll/driverversion.h"

#include <algorithm>
#include <functional>

namespace
{

using DataModelIds::tagFeatureEnum;
using DataModelIds::tagValueEnum;

using DataModelIds::FEAT_FINISHINGS;
using DataModelIds::FEAT_MEDIA_SIZE;
constexpr auto FEAT_MEDIA_SIZE_OPTION = DataModelIds::FEAT_VDRV_MEDIA_SIZE_OPTION;
using DataModelIds::FEAT_COVER_FRONT;
using DataModelIds::FEAT_FINISHINGS_COL;
using DataModelIds::FEAT_INSERT_COUNT;
using DataModelIds::FEAT_MEDIA_COL;
using DataModelIds::FEAT_X_DIMENSION;
using DataModelIds::FEAT_Y_DIMENSION;
constexpr auto FEAT_BOOKLET = DataModelIds::FEAT_VDRV_BOOKLET;
constexpr auto FEAT_FIT_FORCE_TO_PAGE = DataModelIds::FEAT_VDRV_FIT_FORCE_TO_PAGE;
constexpr auto FEAT_CONTROLLER_FAMILY = DataModelIds::FEAT_VDRV_PRINTER_CONTROLLER_FAMILY;
constexpr auto FEAT_EFFECTIVE_COL = DataModelIds::FEAT_VDRV_EFFECTIVE_COL;
using DataModelIds::FEAT_BOOKLET_FOLD_TYPE;
using DataModelIds::FEAT_BOOKLET_MAKING;
constexpr auto FEAT_INSERT_PAGES_COL = DataModelIds::FEAT_VDRV_PAGE_INSERTS_PAGES_COL;

constexpr auto VAL_FINISHINGS_110 = DataModelIds::VAL_110;
constexpr auto VAL_FINISHINGS_111 = DataModelIds::VAL_111;
using DataModelIds::VAL_AUTO_SCALE;
constexpr auto VAL_MORVANE = DataModelIds::VAL_VDRV_MORVANE;
using DataModelIds::VAL_MIXED_SIZES;
constexpr auto VAL_SHORT_EDGE_CONVEX = DataModelIds::VAL_SHORT_EDGE_N_SHEET_CONVEX;

// Pushes the features from the outermost to the innermost, so their order in the braces is the
// nesting order in the settings.
FeatureIdWithContext PathOf(std::initializer_list<tagFeatureEnum> le)
{
    FeatureIdWithContext oPath;
    for (tagFeatureEnum e : le)
        oPath.PushSetting(FeatureId(e));
    return oPath;
}

// An unspecified option gives false, just like a different value. A caller that negates the result
// must check separately whether the option is specified, as the paper size step does.
bool OptionIs(const Settings& oSettings, const FeatureIdWithContext& oPath, tagValueEnum eValue)
{
    ValueId oValue;
    return oSettings.GetOptionValue(oPath, oValue) == SETTING_SPECIFIED &&
           oValue.GetValueEnum() == eValue;
}

/// Walks the selected summaries from the start: `fnItem` gives the collection
/// of a summary of the kind walked and null for any other; `fnCopyFirst`
/// writes the first one of the kind onto the temporary collection, every
/// further one's collection is intersected into it, so that it keeps only
/// what all of them share.
void CopyAndIntersectSelected(
    SelectedSpecialPageItems& oSelected, Settings& oSettings,
    const FeatureIdWithContext& oTemporary,
    const std::function<const FeatureIdWithContext*(const SpecialPageSummaryItem&)>& fnItem,
    const std::function<void(const SpecialPageSummaryItem&, const FeatureIdWithContext&)>&
        fnCopyFirst)
{
    // The selection carries its own walk position, which an earlier walk may have left at the end.
    oSelected.ResetIndex();
    bool fFirst = true;
    while (const SpecialPageSummaryItem* po = oSelected.GetNextSelectedItem())
    {
        const FeatureIdWithContext* poItem = fnItem(*po);
        // A summary of another kind does not use up the "first" role. For a selection of insert,
        // exception A and exception B walked for exceptions, the insert is skipped, A is copied
        // and B is intersected. If no summary is of the kind, the temporary collection is not
        // written at all.
        if (poItem == nullptr)
            continue;
        if (fFirst)
            fnCopyFirst(*po, *poItem);
        else
            oSettings.IntersectCollectionValue(*poItem, oTemporary);
        fFirst = false;
    }
}

}  // namespace

// --- SpecialPagesSummaryItemList ---

void SpecialPagesSummaryItemList::AddSummaryItem(std::unique_ptr<SpecialPageSummaryItem> poItem)
{
    // Null is dropped here, which is why the sort can dereference its entries without a check.
    if (poItem != nullptr)
        m_vpoItems.push_back(std::shared_ptr<SpecialPageSummaryItem>(std::move(poItem)));
}

void SpecialPagesSummaryItemList::PopulateFromSpecialPages(SpecialPagesServices& oServices,
                                                           bool fCovers, bool fExceptions,
                                                           bool fInserts)
{
    m_vpoItems.clear();
    if (fCovers)
        oServices.GetCovers().AddSummaryItemsToSummaryItemList(*this);
    if (fExceptions)
        oServices.GetExceptions().AddSummaryItemsToSummaryItemList(*this);
    if (fInserts)
        oServices.GetInserts().AddSummaryItemsToSummaryItemList(*this);
    // The three sources were appended one after the other, so only this sort mixes covers,
    // exceptions and inserts by page. std::sort does not keep the order of equal lines, so
    // LessThan has to decide every tie whose order matters.
    std::sort(m_vpoItems.begin(), m_vpoItems.end(), &SpecialPagesSummaryItemList::LessPage);
}

// Leaves the comparison to the line itself. Whatever LessThan does must remain a strict ordering,
// because std::sort relies on it.
bool SpecialPagesSummaryItemList::LessPage(const std::shared_ptr<SpecialPageSummaryItem>& po1,
                                           const std::shared_ptr<SpecialPageSummaryItem>& po2)
{
    return po1->LessThan(*po2);
}

// Returns the line at the current position and moves on, or null at the end. The list keeps
// ownership, so the pointer must not be deleted.
SpecialPageSummaryItem* SpecialPagesSummaryItemList::GetNextItem()
{
    if (m_uPosition >= m_vpoItems.size())
        return nullptr;
    return m_vpoItems[m_uPosition++].get();
}

// The const overload moves the same position as the other one, so a walk through a const reference
// also uses up the lines.
const SpecialPageSummaryItem* SpecialPagesSummaryItemList::GetNextItem() const
{
    if (m_uPosition >= m_vpoItems.size())
        return nullptr;
    return m_vpoItems[m_uPosition++].get();
}

// --- SpecialPagesServices ---

SpecialPagesServices::SpecialPagesServices(const FeatureRefComponents& oComponents)
    : m_oComponents(oComponents), m_poSettings(oComponents.poSettings)
{
    // All three parts are built at once, because registering for notifications skips parts that do
    // not exist yet.
    GetOrCreateExceptions();
    GetOrCreateInserts();
    GetOrCreateCovers();
}

// Works on settings other than those named in the components and builds nothing up front; each
// part is made and read when first asked for. The upgrade relies on this, as it wants no list read
// before the merge.
SpecialPagesServices::SpecialPagesServices(const FeatureRefComponents& oComponents,
                                           Settings& oSettings)
    : m_oComponents(oComponents), m_poSettings(&oSettings)
{
    // The components are this object's own copy. Redirecting them makes feature references built
    // from them work on the same settings as the lists.
    m_oComponents.poSettings = &oSettings;
}

SpecialPagesServices::~SpecialPagesServices()
{
    // Releases the parts in the reverse of the order in which the first constructor makes them,
    // whatever the order of the members.
    m_poCovers.reset();
    m_poInserts.reset();
    m_poExceptions.reset();
}

FeatureServices& SpecialPagesServices::GetFeatureServices() const
{
    return *m_oComponents.poFeatureServices;
}

ExceptionList& SpecialPagesServices::GetOrCreateExceptions() const
{
    if (m_poExceptions == nullptr)
    {
        // Read in a local first and stored only when that succeeded. If the reading throws, the
        // member stays null and the next call starts again, instead of returning a half-read list.
        auto po = std::make_unique<ExceptionList>(GetFeatureServices(), *m_poSettings);
        po->ReinitializeFromSettings();
        m_poExceptions = std::move(po);
    }
    return *m_poExceptions;
}

InsertList& SpecialPagesServices::GetOrCreateInserts() const
{
    if (m_poInserts == nullptr)
    {
        // As for exceptions, a list whose reading throws is not kept.
        auto po = std::make_unique<InsertList>(GetFeatureServices(), *m_poSettings);
        po->ReinitializeFromSettings();
        m_poInserts = std::move(po);
    }
    return *m_poInserts;
}

Covers& SpecialPagesServices::GetOrCreateCovers() const
{
    // Covers need no separate reading step here; constructing them is enough.
    if (m_poCovers == nullptr)
        m_poCovers = std::make_unique<Covers>(GetFeatureServices(), *m_poSettings);
    return *m_poCovers;
}

void SpecialPagesServices::RegisterForChangeNotifications() const
{
    // Reaches only the parts that exist at this moment and creates none.
    if (m_poExceptions != nullptr)
        m_poExceptions->RegisterForChangeNotifications();
    if (m_poInserts != nullptr)
        m_poInserts->RegisterForChangeNotifications();
    if (m_poCovers != nullptr)
        m_poCovers->RegisterForChangeNotifications();
}

void SpecialPagesServices::UnregisterForChangeNotifications() const
{
    // Also skips parts that were never created, so it can be called on a facade that has built
    // nothing.
    if (m_poExceptions != nullptr)
        m_poExceptions->UnregisterForChangeNotifications();
    if (m_poInserts != nullptr)
        m_poInserts->UnregisterForChangeNotifications();
    if (m_poCovers != nullptr)
        m_poCovers->UnregisterForChangeNotifications();
}

void SpecialPagesServices::NotifySpecialPagesChanges() const
{
    // Delivers through the feature services, so it is not limited to the three parts held here.
    // The editing methods call it after their inner block, when the guard is gone.
    GetFeatureServices().NotifyObservers();
}

ListOfFeaturesRef SpecialPagesServices::GetSpecialPageFeatureRef(const SpecialPageItem& oItem) const
{
    // The reference is built from the item's current path. As that path contains a list index for
    // exceptions and inserts, a deletion in the list can make it name another element.
    return ListOfFeaturesRef(m_oComponents, oItem.GetFeatureIdWithContext());
}

ListOfFeaturesRef SpecialPagesServices::GetSpecialPageFeatureRef(
    const SpecialPageSummaryItem& oItem) const
{
    return GetSpecialPageFeatureRef(oItem.GetSpecialPageItem());
}

// Prepares the collection that an add or edit dialog works on: the values shared by the selected
// exceptions, or the defaults when nothing is selected.
void SpecialPagesServices::InitializeTempExceptionCollectionForAddOrEdit(
    SelectedSpecialPageItems& oSelected)
{
    // Only makes sure that the list exists before the guard is constructed; the result is not
    // needed.
    GetOrCreateExceptions();
    const FeatureIdWithContext oTemporary = ExceptionList::GetTemporaryCollectionId();
    {
        const ObserversOff oOff(*this);
        if (oSelected.AreAnySelected())
            CopyAndIntersectSelected(
                oSelected, *m_poSettings, oTemporary,
                [](const SpecialPageSummaryItem& o) -> const FeatureIdWithContext*
                {
                    // The cast picks out the exceptions; other lines of a mixed selection give
                    // null and are passed over.
                    const auto* po = dynamic_cast<const ExceptionSummaryItem*>(&o);
                    return po != nullptr ? &po->GetExceptionItem().GetFeatureIdWithContext()
                                         : nullptr;
                },
                [&](const SpecialPageSummaryItem&, const FeatureIdWithContext& oItem)
                { m_poSettings->CopyValue(oItem, oTemporary); });
        else
            ListOfFeaturesRef(m_oComponents, oTemporary).RestoreToDefaultValue();
        // Set in both cases, so the collection counts as specified while it is edited. Adding or
        // editing the exceptions sets it back to false.
        m_poSettings->SetIsSpecified(oTemporary, true);
    }
    NotifySpecialPagesChanges();
}

// Does for inserts what the method above does for exceptions, except that the first insert cannot
// be copied as it is: its place does not belong in the shared values and its count comes from the
// summary line.
void SpecialPagesServices::InitializeTempInsertCollectionForAddOrEdit(
    SelectedSpecialPageItems& oSelected)
{
    GetOrCreateInserts();
    const FeatureIdWithContext oTemporary = InsertList::GetTemporaryCollectionId();
    {
        const ObserversOff oOff(*this);
        // The first insert is copied without its pages and with its
        // quantity as the count; every further one is intersected in, as for
        // exceptions.
        if (oSelected.AreAnySelected())
            CopyAndIntersectSelected(
                oSelected, *m_poSettings, oTemporary,
                [](const SpecialPageSummaryItem& o) -> const FeatureIdWithContext*
                {
                    // Selects by class, which is what the cast in the copy step below depends on.
                    const auto* po = dynamic_cast<const InsertSummaryItem*>(&o);
                    return po != nullptr ? &po->GetInsertItem().GetFeatureIdWithContext() : nullptr;
                },
                [&](const SpecialPageSummaryItem& oSummary, const FeatureIdWithContext& oItem)
                {
                    // The static cast holds because this function is called only for a summary for
                    // which the dynamic cast above gave an insert.
                    const auto& oLine = static_cast<const InsertSummaryItem&>(oSummary);
                    // Leaving out the pages collection keeps the position of the first insert from
                    // becoming a proposal for all of them.
                    m_poSettings->CopyCollectionValue(oItem, oTemporary,
                                                      {FeatureId(FEAT_INSERT_PAGES_COL)});
                    FeatureIdWithContext oCount = oTemporary;
                    oCount.PushSetting(FeatureId(FEAT_INSERT_COUNT));
                    // Written after the copy, so the line's quantity replaces a count that came
                    // along with the collection.
                    m_poSettings->SetIntegerValue(oCount, oLine.GetQuantity());
                });
        else
            ListOfFeaturesRef(m_oComponents, oTemporary).RestoreToDefaultValue();
        m_poSettings->SetIsSpecified(oTemporary, true);
    }
    NotifySpecialPagesChanges();
}

void SpecialPagesServices::AddExceptions(const std::vector<PageRange>& voRanges,
                                         std::uint32_t uMaximum)
{
    ExceptionList& oList = GetOrCreateExceptions();
    {
        const ObserversOff oOff(*this);
        // The list adds from the temporary collection's role in the dialog, so that collection is
        // marked unspecified only after this call, not before it.
        oList.AddExceptions(voRanges);
        m_poSettings->SetIsSpecified(ExceptionList::GetTemporaryCollectionId(), false);
    }
    NotifySpecialPagesChanges();
    // The limit is tested when the exceptions are already stored and announced. With a maximum of
    // 10, a total of 11 throws but the list keeps all 11, so a caller that does not want them has
    // to take the change back. A total of exactly 10 passes.
    if (oList.GetTotalPageRanges() > uMaximum)
        QD_THROW(ExceptionMaximumSpecialPageItemsExceeded);
}

void SpecialPagesServices::EditAndCreateExceptions(const SelectedSpecialPageItems& oSelected,
                                                   const std::vector<PageRange>& voRanges,
                                                   std::uint32_t uMaximum)
{
    ExceptionList& oList = GetOrCreateExceptions();
    {
        const ObserversOff oOff(*this);
        // The list gets the selection and the new ranges together, because the result may change
        // existing exceptions as well as create new ones.
        oList.EditAndCreateExceptions(oSelected, voRanges);
        m_poSettings->SetIsSpecified(ExceptionList::GetTemporaryCollectionId(), false);
    }
    NotifySpecialPagesChanges();
    // As when adding, the throw reports a change that has already been made and does not prevent
    // it.
    if (oList.GetTotalPageRanges() > uMaximum)
        QD_THROW(ExceptionMaximumSpecialPageItemsExceeded);
}

void SpecialPagesServices::AddInserts(const std::vector<std::uint32_t>& vuPages,
                                      std::uint32_t uMaximum)
{
    InsertList& oList = GetOrCreateInserts();
    // Tested before anything is written, unlike for exceptions, so a throw leaves settings and
    // list as they were. 98 inserts and 3 new pages make 101 and fail against a maximum of 100.
    // The sum is 64 bits wide, so it cannot wrap to a small number and pass.
    if (std::uint64_t(oList.GetTotalInserts()) + vuPages.size() > uMaximum)
        QD_THROW(ExceptionMaximumSpecialPageItemsExceeded);
    {
        const ObserversOff oOff(*this);
        oList.AddInserts(vuPages);
        m_poSettings->SetIsSpecified(InsertList::GetTemporaryCollectionId(), false);
    }
    NotifySpecialPagesChanges();
}

void SpecialPagesServices::EditAndCreateInserts(const SelectedSpecialPageItems& oSelected,
                                                const std::vector<std::uint32_t>& vuPages,
                                                std::uint32_t uMaximum)
{
    InsertList& oList = GetOrCreateInserts();
    // Computed wide and signed: more selected lines than inserts cannot wrap.
    const std::int64_t iAfter = std::int64_t(oList.GetTotalInserts()) +
                                std::int64_t(vuPages.size()) -
                                std::int64_t(oSelected.GetNumberSelected());
    // The selected lines are counted as replaced: 10 inserts, 3 of them selected, and 2 new pages
    // give 9. With 1 insert, no pages and 2 selected lines the result is -1, which passes because
    // both sides are signed.
    if (std::int64_t(uMaximum) < iAfter)
        QD_THROW(ExceptionMaximumSpecialPageItemsExceeded);
    {
        const ObserversOff oOff(*this);
        oList.EditAndCreateInserts(oSelected, vuPages);
        m_poSettings->SetIsSpecified(InsertList::GetTemporaryCollectionId(), false);
    }
    NotifySpecialPagesChanges();
}

// Deletes one cover and notifies without asking whether anything changed; the method for a
// selection below does ask.
void SpecialPagesServices::DeleteCover(const CoverItem& oCover)
{
    Covers& oCovers = GetOrCreateCovers();
    {
        const ObserversOff oOff(*this);
        oCovers.DeleteItem(oCover);
    }
    NotifySpecialPagesChanges();
}

// Splits a mixed selection by kind, because each part deletes its own items, and notifies once for
// all of them.
void SpecialPagesServices::DeleteItems(SelectedSpecialPageItems& oSelected)
{
    ExceptionList& oExceptions = GetOrCreateExceptions();
    InsertList& oInserts = GetOrCreateInserts();
    Covers& oCovers = GetOrCreateCovers();
    // These pointers refer to lines owned by oSelected, so the selection must stay unchanged until
    // the deletions are done. The inserts go into a selection of their own instead.
    std::vector<const ExceptionSummaryItem*> vpoExceptions;
    SelectedSpecialPageItems oSelectedInserts;
    std::vector<const CoverSummaryItem*> vpoCovers;
    oSelected.ResetIndex();
    while (const SpecialPageSummaryItem* po = oSelected.GetNextSelectedItem())
    {
        // Exceptions and covers are recognized by class, inserts by their order value. A line that
        // fits none of the three is ignored.
        if (const auto* poException = dynamic_cast<const ExceptionSummaryItem*>(po))
            vpoExceptions.push_back(poException);
        else if (po->GetSamePageOrderEnum() == SpecialPageSummaryItem::ORDER_INSERT)
            oSelectedInserts.AddSelectedItem(*po);
        else if (const auto* poCover = dynamic_cast<const CoverSummaryItem*>(po))
            vpoCovers.push_back(poCover);
    }
    bool fDeleted = false;
    {
        const ObserversOff oOff(*this);
        fDeleted = oExceptions.DeleteItems(vpoExceptions);
        // The call stands before the "or" on purpose: with fDeleted first, short-circuiting would
        // skip the inserts as soon as an exception had been deleted. The same holds for the
        // covers.
        fDeleted = oInserts.DeleteItems(oSelectedInserts) || fDeleted;
        fDeleted = oCovers.DeleteItems(vpoCovers) || fDeleted;
    }
    // If no part reports a deletion, observers are not disturbed.
    if (fDeleted)
        NotifySpecialPagesChanges();
}

// Empties all three parts under one guard, so observers are notified once rather than after each
// part.
void SpecialPagesServices::DeleteAllItems()
{
    ExceptionList& oExceptions = GetOrCreateExceptions();
    InsertList& oInserts = GetOrCreateInserts();
    Covers& oCovers = GetOrCreateCovers();
    {
        const ObserversOff oOff(*this);
        oExceptions.DeleteAllItems();
        oInserts.DeleteAllItems();
        oCovers.DeleteAllItems();
    }
    NotifySpecialPagesChanges();
}

bool SpecialPagesServices::IsInsertSelection(const SelectedSpecialPageItems& oSelected)
{
    const SpecialPageSummaryItem* poFirst = oSelected.GetFirstSelectedItem();
    // The null check is needed because an empty selection also counts as being of one type. As all
    // lines share a type, the kind of the first one is enough.
    return poFirst != nullptr && oSelected.AreItemsOfOneType() &&
           poFirst->GetSamePageOrderEnum() == SpecialPageSummaryItem::ORDER_INSERT;
}

bool SpecialPagesServices::AreSelectedInsertsPromotable(
    const SelectedSpecialPageItems& oSelected) const
{
    // The selection is tested first, so the insert list is not created just to refuse a selection
    // of something else.
    return IsInsertSelection(oSelected) &&
           GetOrCreateInserts().AreSelectedInsertsPromotable(oSelected);
}

bool SpecialPagesServices::AreSelectedInsertsDemotable(
    const SelectedSpecialPageItems& oSelected) const
{
    return IsInsertSelection(oSelected) &&
           GetOrCreateInserts().AreSelectedInsertsDemotable(oSelected);
}

void SpecialPagesServices::PromoteInserts(const SelectedSpecialPageItems& oSelected)
{
    // A mixed, empty or other selection is ignored without a notification.
    if (!IsInsertSelection(oSelected))
        return;
    InsertList& oInserts = GetOrCreateInserts();
    {
        const ObserversOff oOff(*this);
        // Whether the move is possible is not asked here; AreSelectedInsertsPromotable is the
        // question to put beforehand.
        oInserts.PromoteInserts(oSelected);
    }
    NotifySpecialPagesChanges();
}

void SpecialPagesServices::DemoteInserts(const SelectedSpecialPageItems& oSelected)
{
    if (!IsInsertSelection(oSelected))
        return;
    InsertList& oInserts = GetOrCreateInserts();
    {
        const ObserversOff oOff(*this);
        // The counterpart of promoting, under the same conditions.
        oInserts.DemoteInserts(oSelected);
    }
    NotifySpecialPagesChanges();
}

void SpecialPagesServices::AddExceptionFeaturesToExcludeFromUICopy(
    const std::vector<FeatureId>& voFeatures)
{
    // Creates the list if there is none yet, so the features can be given before the list is used
    // for anything else.
    GetOrCreateExceptions().AddFeaturesToExcludeFromUICopy(voFeatures);
}

void SpecialPagesServices::AddInsertFeaturesToExcludeFromUICopy(
    const std::vector<FeatureId>& voFeatures)
{
    GetOrCreateInserts().AddFeaturesToExcludeFromUICopy(voFeatures);
}

// Rereads the lists that exist. One that was not created yet reads the settings when it is first
// asked for, so it is not forced into being here.
void SpecialPagesServices::ReinitializeFromSettings()
{
    {
        const ObserversOff oOff(*this);
        if (m_poExceptions != nullptr)
            m_poExceptions->ReinitializeFromSettings();
        if (m_poInserts != nullptr)
            m_poInserts->ReinitializeFromSettings();
    }
    NotifySpecialPagesChanges();
}

void SpecialPagesServices::ProcessUndo()
{
    // Has to come first: the lists would otherwise read the values that are about to be undone. No
    // guard and no explicit notification surround this sequence.
    GetFeatureServices().UndoLastTransaction();
    if (m_poInserts != nullptr)
        m_poInserts->ReinitializeFromSettings();
    if (m_poExceptions != nullptr)
        m_poExceptions->ReinitializeFromSettings();
}

// Merges equal exceptions directly in the settings with a temporary list. The caller gets no
// notification from here, as the name says.
void SpecialPagesServices::UpgradeExceptionsInSettingsAndDoNotNotify()
{
    const ObserversOff oOff(*this);
    // Items of the held list would carry indices from before the merge. With the member null, the
    // next access builds the list from the merged settings.
    m_poExceptions.reset();
    ExceptionList oList(GetFeatureServices(), *m_poSettings);
    // The merge writes to the very feature this list mirrors, and a rebuild in the middle would
    // replace the items it is collecting locations in.
    oList.UnregisterForChangeNotifications();
    oList.UpgradeListDataInSettings();
}

void SpecialPagesServices::UpgradeInsertsInSettingsAndDoNotNotify()
{
    const ObserversOff oOff(*this);
    // The same steps as for exceptions: the held list is dropped so that it is reread after the
    // merge.
    m_poInserts.reset();
    InsertList oList(GetFeatureServices(), *m_poSettings);
    // Keeps the temporary list from reacting to its own changes.
    oList.UnregisterForChangeNotifications();
    oList.UpgradeListDataInSettings();
}

// Fills the list with the lines of one kind, read from the given settings. The facade is returned
// so that the caller can keep it, and the items it owns, alive while the lines are in use. Kinds
// other than exception and insert leave the list as it was.
std::unique_ptr<SpecialPagesServices> SpecialPagesServices::PopulateSummaryList(
    const SpecialPagesServices& oServices, Settings& oSettings,
    SpecialPageSummaryItem::OrderEnum eKind, SpecialPagesSummaryItemList& oList)
{
    // Uses the constructor that builds nothing, so only the kind asked for below is read.
    auto poFacade = std::make_unique<SpecialPagesServices>(oServices.m_oComponents, oSettings);
    if (eKind == SpecialPageSummaryItem::ORDER_EXCEPTION)
        oList.PopulateFromSpecialPages(*poFacade, false, true, false);
    else if (eKind == SpecialPageSummaryItem::ORDER_INSERT)
        oList.PopulateFromSpecialPages(*poFacade, false, false, true);
    return poFacade;
}

// Looks for a booklet in three places, and one hit is enough: the driver's own switch, the
// finishing values and the detailed finishing collection.
bool SpecialPagesServices::IsBooklet() const
{
    bool fBooklet = false;
    // A switch that is specified as off does not settle the question; the finishings are still
    // looked at.
    if (m_poSettings->GetBooleanValue(PathOf({FEAT_BOOKLET}), fBooklet) == SETTING_SPECIFIED &&
        fBooklet)
        return true;
    // "finishings" may hold one value or a list of them.
    const FeatureIdWithContext oFinishings = PathOf({FEAT_FINISHINGS});
    if (OptionIs(*m_poSettings, oFinishings, VAL_FINISHINGS_110) ||
        OptionIs(*m_poSettings, oFinishings, VAL_FINISHINGS_111))
        return true;
    std::vector<ValueId> voFinishings;
    if (m_poSettings->GetListOfOptionValues(oFinishings, voFinishings) == SETTING_SPECIFIED)
        for (const ValueId& o : voFinishings)
            if (o.GetValueEnum() == VAL_FINISHINGS_110 || o.GetValueEnum() == VAL_FINISHINGS_111)
                return true;
    // The fold type counts only when the enclosing collection is itself specified, not when merely
    // its member has a value.
    return m_poSettings->IsSettingSpecified(PathOf({FEAT_FINISHINGS_COL})) &&
           OptionIs(*m_poSettings,
                    PathOf({FEAT_FINISHINGS_COL, FEAT_BOOKLET_MAKING, FEAT_BOOKLET_FOLD_TYPE}),
                    VAL_SHORT_EDGE_CONVEX);
}

bool SpecialPagesServices::IsCoverPaperSizeSupported() const
{
    // The width of the front cover stands for the paper size of both covers; neither the height
    // nor the back cover is asked about.
    return GetFeatureServices().IsFeatureSupported(
        PathOf({FEAT_COVER_FRONT, FEAT_MEDIA_COL, FEAT_MEDIA_SIZE, FEAT_X_DIMENSION}), true);
}

// Adapts the special pages to the job's booklet and paper settings before it is printed. Covers
// come first, so that a back cover dropped for a booklet is not given a paper size afterwards.
void SpecialPagesServices::MakePrintInstructionAdjustments()
{
    // All three parts are fetched ahead of the guard, as in the other editing methods.
    Covers& oCovers = GetOrCreateCovers();
    InsertList& oInserts = GetOrCreateInserts();
    ExceptionList& oExceptions = GetOrCreateExceptions();
    {
        const ObserversOff oOff(*this);
        // A booklet keeps its front cover only.
        if (IsBooklet() && oCovers.IsAFrontCover(false) && oCovers.IsABackCover(false))
            oCovers.DeleteItem(oCovers.GetBackCover());

        // Both tests are needed: OptionIs is false for an unspecified option too, so its negation
        // alone would treat a job without a size as having a single one.
        const bool fSingleSize =
            m_poSettings->IsSettingSpecified(
                PathOf({FEAT_EFFECTIVE_COL, FEAT_MEDIA_COL, FEAT_MEDIA_SIZE_OPTION})) &&
            !OptionIs(*m_poSettings,
                      PathOf({FEAT_EFFECTIVE_COL, FEAT_MEDIA_COL, FEAT_MEDIA_SIZE_OPTION}),
                      VAL_MIXED_SIZES);
        // With mixed sizes there is no one paper to hand out, so every item keeps what it has.
        if (fSingleSize)
        {
            Dimension oWidth;
            Dimension oHeight;
            // Width and height come from the effective media collection, the same one whose size
            // option was tested above.
            m_poSettings->GetDimensionValue(
                PathOf({FEAT_EFFECTIVE_COL, FEAT_MEDIA_COL, FEAT_MEDIA_SIZE, FEAT_X_DIMENSION}),
                oWidth);
            m_poSettings->GetDimensionValue(
                PathOf({FEAT_EFFECTIVE_COL, FEAT_MEDIA_COL, FEAT_MEDIA_SIZE, FEAT_Y_DIMENSION}),
                oHeight);
            // Scaled jobs print every page on the job's paper, so exceptions
            // and printed covers get it too; otherwise only what has no
            // paper of its own to print on (inserts and blank covers).
            const bool fExceptionsToo =
                OptionIs(*m_poSettings, PathOf({FEAT_FIT_FORCE_TO_PAGE}), VAL_AUTO_SCALE);
            // For this controller family the covers are not touched, whatever the scaling. Inserts
            // and exceptions are not affected by it.
            const bool fCoversLeftAlone =
                OptionIs(*m_poSettings, PathOf({FEAT_CONTROLLER_FAMILY}), VAL_MORVANE);
            // Inserts get the size in every job with a single size, scaled or not. One that names
            // its own paper keeps it.
            oInserts.EnsurePaperSizeIsSpecified(oWidth, oHeight);
            const bool fCovers = !fCoversLeftAlone && IsCoverPaperSizeSupported();
            // With automatic scaling, inserts, exceptions and all covers are completed. Without
            // it, exceptions keep an open size and the covers call is limited by its last
            // argument, true instead of false, to the blank ones.
            if (fExceptionsToo)
            {
                oExceptions.EnsurePaperSizeIsSpecified(oWidth, oHeight);
                if (fCovers)
                    oCovers.EnsurePaperSizeIsSpecified(oWidth, oHeight, false);
            }
            else if (fCovers)
                oCovers.EnsurePaperSizeIsSpecified(oWidth, oHeight, true);
        }
    }
    // Sent even when none of the steps above applied.
    NotifySpecialPagesChanges();
}

// --- SpecialPagesDataSource ---

namespace
{

constexpr auto FEAT_INSERT_AFTER_PAGE = DataModelIds::FEAT_INSERT_AFTER_PAGE_NUMBER;
using DataModelIds::FEAT_COVER_BACK;
using DataModelIds::FEAT_INSERT_SHEET;
using DataModelIds::FEAT_PAGE_OVERRIDES;
constexpr auto FEAT_COVER_OPTIONS = DataModelIds::FEAT_VDRV_COVER_OPTIONS;
constexpr auto FEAT_ONE_OR_MORE_EXCEPTIONS = DataModelIds::FEAT_VDRV_ONE_OR_MORE_EXCEPTIONS;
constexpr auto FEAT_ONE_OR_MORE_INSERTS = DataModelIds::FEAT_VDRV_ONE_OR_MORE_INSERTS;
constexpr auto FEAT_CUSTOM_WIDTH = DataModelIds::FEAT_VDRV_MEDIA_SIZE_CUSTOM_WIDTH;
constexpr auto FEAT_CUSTOM_LENGTH = DataModelIds::FEAT_VDRV_MEDIA_SIZE_CUSTOM_LENGTH;
constexpr auto FEAT_CUSTOM_UNITS = DataModelIds::FEAT_VDRV_MEDIA_SIZE_CUSTOM_UNITS;
constexpr auto FEAT_INSERT_AFTER_INDEX = DataModelIds::FEAT_VDRV_PAGE_INSERTS_AFTER_INDEX;
constexpr auto FEAT_INSERT_BEFORE_ONE = DataModelIds::FEAT_VDRV_INSERT_BEFORE_ONE;

using DataModelIds::VAL_COVER_BACK_ONLY;
using DataModelIds::VAL_COVER_BOTH_DIFFERENT;
using DataModelIds::VAL_COVER_BOTH_SAME;
using DataModelIds::VAL_COVER_FRONT_ONLY;
using DataModelIds::VAL_COVER_NONE;

/// The features whose support and upgrades the source watches, in order.
constexpr tagFeatureEnum kaeWatched[] = {FEAT_PAGE_OVERRIDES, FEAT_INSERT_SHEET, FEAT_COVER_FRONT,
                                         FEAT_COVER_BACK};

// The count is asked for only when the list is specified; both an unspecified and an empty list
// give false.
bool IsListWithElements(const Settings& oSettings, tagFeatureEnum e)
{
    const FeatureIdWithContext oPath = PathOf({e});
    return oSettings.IsSettingSpecified(oPath) && oSettings.GetNumberOfListItems(oPath) > 0;
}

}  // namespace

// Subscribes for the phase in which capabilities are being collected: changes of support for the
// four features, and their import into the default settings.
void SpecialPagesDataSource::RegisterForIntegrateSourceDataChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    for (tagFeatureEnum e : kaeWatched)
        oInterfaces.RegisterObserver(*this, DataModelIds::SETTINGS_CAPABILITIES, PathOf({e}),
                                     FeatureChangeId(DataModelIds::FEAT_CHANGE_SUPPORTED_CHANGED),
                                     DataModelIds::OBSERVER_PRIORITY_FEATURE_DEFAULT);
    // An imported feature arrives in ProcessNotification as its own kind of change and leads to
    // the upgrade step.
    for (tagFeatureEnum e : kaeWatched)
        oInterfaces.RegisterUpgradeObserver(*this, DataModelIds::SETTINGS_DEFAULT, PathOf({e}),
                                            DataModelIds::OBSERVER_PRIORITY_FEATURE_SYNC);
}

void SpecialPagesDataSource::SaveSourceDataIntegratorInterfacesReferenceForUpgradeHandling(
    SourceDataIntegratorInterfaces& oInterfaces)
{
    // Only the address is kept. The interfaces belong to the caller and have to live as long as
    // support changes or default upgrades can arrive.
    m_poInterfaces = &oInterfaces;
}

void SpecialPagesDataSource::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    // Saves the same reference as the method above, so it does not matter which of the two was
    // called first. No capability is written here; that waits for the support notifications.
    m_poInterfaces = &oInterfaces;
}

// Moves the subscriptions from collecting capabilities to following the current settings.
void SpecialPagesDataSource::RegisterForCurrentSettingsChanges(
    DataModelObserverInterfaces& oInterfaces)
{
    // The lists' support is known by now; that of the covers may still change.
    for (tagFeatureEnum e : {FEAT_PAGE_OVERRIDES, FEAT_INSERT_SHEET})
        oInterfaces.UnregisterObserver(*this, DataModelIds::SETTINGS_CAPABILITIES, PathOf({e}),
                                       FeatureChangeId(DataModelIds::FEAT_CHANGE_SUPPORTED_CHANGED),
                                       DataModelIds::OBSERVER_PRIORITY_FEATURE_DEFAULT);
    // Changes of these two lists are what the derived flags depend on; covers have no such flag
    // and are not followed here.
    for (tagFeatureEnum e : {FEAT_PAGE_OVERRIDES, FEAT_INSERT_SHEET})
        oInterfaces.RegisterObserver(*this, DataModelIds::SETTINGS_CURRENT, PathOf({e}),
                                     FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED),
                                     DataModelIds::OBSERVER_PRIORITY_FEATURE_SYNC);
    // Import into the current settings is watched for the two lists only, since the upgrade has
    // nothing to do for covers.
    for (tagFeatureEnum e : {FEAT_PAGE_OVERRIDES, FEAT_INSERT_SHEET})
        oInterfaces.RegisterUpgradeObserver(*this, DataModelIds::SETTINGS_CURRENT, PathOf({e}),
                                            DataModelIds::OBSERVER_PRIORITY_FEATURE_SYNC);
}

void SpecialPagesDataSource::SaveFeatureServicesReferenceForUpgradeHandling(
    FeatureServices& oServices)
{
    // Needed when an import reaches the current settings before they were first updated. As with
    // the interfaces, ownership stays with the caller.
    m_poServices = &oServices;
}

void SpecialPagesDataSource::UpdateCurrentSettings(FeatureServices& oServices)
{
    // Stored before the refresh calls below, which dereference it without a check.
    m_poServices = &oServices;
    // The flags get a first value here, since no value change may have arrived yet. A flag whose
    // list is unsupported was never declared by this source and is left alone.
    if (m_fExceptionsSupported)
        RefreshExceptionsFlag();
    if (m_fInsertsSupported)
        RefreshInsertFlags();
}

// Sorts each change by its kind and by the settings it happened in, then hands it to the step for
// support, flags or upgrade.
void SpecialPagesDataSource::ProcessNotification(const INotification& oNotification,
                                                 std::uint32_t /*uiPriority*/)
{
    for (const FeatureChangeNotification* poChange : FeatureChangesOf(oNotification))
    {
        // A path can also name a list element instead of a feature; such a change gives null and
        // is skipped.
        const auto* poFeature =
            dynamic_cast<const FeatureId*>(&poChange->GetSettingIdWithContext().GetSetting());
        if (poFeature == nullptr)
            continue;
        const DataModelIds::SettingsEnum eSettings =
            poChange->GetSettingsInstanceId().GetSettingsEnum();
        const tagFeatureEnum eFeature = poFeature->GetFeatureEnum();
        switch (poChange->GetFeatureChangeId().GetFeatureChangeEnum())
        {
            case DataModelIds::FEAT_CHANGE_SUPPORTED_CHANGED:
                // Support is a matter of the capabilities, so the same kind of change reported for
                // other settings is ignored.
                if (eSettings == DataModelIds::SETTINGS_CAPABILITIES)
                    ProcessSupportChange(*poFeature);
                break;
            case DataModelIds::FEAT_CHANGE_VALUE_CHANGED:
                // Value changes of the default settings do not count for the flags, and until the
                // feature services are saved there is nothing to write the flags to.
                if (eSettings != DataModelIds::SETTINGS_CURRENT || m_poServices == nullptr)
                    break;
                if (eFeature == FEAT_PAGE_OVERRIDES)
                    RefreshExceptionsFlag();
                else if (eFeature == FEAT_INSERT_SHEET)
                    RefreshInsertFlags();
                break;
            case DataModelIds::FEAT_CHANGE_FEATURE_IMPORTED:
                // The settings kind is passed on unchecked, because the upgrade step treats
                // default and current settings differently and ignores others.
                ProcessUpgrade(eSettings, *poFeature);
                break;
            default:
                break;
        }
    }
}

// Declares the helper features that go with a special page feature and sets their defaults. For
// the lists this happens once; for covers it is repeated at each change and therefore compares
// before it writes.
void SpecialPagesDataSource::ProcessSupportChange(const FeatureId& oFeature)
{
    if (m_poInterfaces == nullptr)
        return;
    ICapabilitiesIntegrator& oCaps = m_poInterfaces->GetCapabilitiesIntegrator();
    const auto IsSupported = [&oCaps](tagFeatureEnum e)
    { return oCaps.IsFeatureSupported(PathOf({e}), true, true); };
    // The empty path stands for the job itself, the parent of the features declared at the top
    // level.
    const FeatureIdWithContext oJob;
    const tagFeatureEnum eFeature = oFeature.GetFeatureEnum();
    std::vector<FeatureId> voJobFeatures;
    bool fNewExceptions = false;
    bool fNewInserts = false;
    if (eFeature == FEAT_PAGE_OVERRIDES)
    {
        // The flag only goes from false to true: a second notification does nothing, and a later
        // loss of support does not take the declarations back.
        if (!m_fExceptionsSupported && IsSupported(FEAT_PAGE_OVERRIDES))
        {
            m_fExceptionsSupported = fNewExceptions = true;
            voJobFeatures.emplace_back(FEAT_ONE_OR_MORE_EXCEPTIONS);
        }
    }
    else if (eFeature == FEAT_INSERT_SHEET)
    {
        // Two helper features belong to inserts: one for having any, and one for having some
        // before the first page.
        if (!m_fInsertsSupported && IsSupported(FEAT_INSERT_SHEET))
        {
            m_fInsertsSupported = fNewInserts = true;
            voJobFeatures.emplace_back(FEAT_ONE_OR_MORE_INSERTS);
            voJobFeatures.emplace_back(FEAT_INSERT_BEFORE_ONE);
        }
    }
    else if (eFeature == FEAT_COVER_FRONT || eFeature == FEAT_COVER_BACK)
    {
        // What is already declared is not declared again: every change of a
        // capability is delivered to its observers, the covers among them.
        if (!oCaps.IsFeatureSupportedInParent(oJob, FeatureId(FEAT_COVER_OPTIONS), false, true))
            oCaps.AddListOfFeaturesSupportedCapability(oJob, FeatureId(FEAT_COVER_OPTIONS), true);
        if (!oCaps.IsRequired(PathOf({FEAT_COVER_OPTIONS})))
            oCaps.AddListOfFeaturesRequiredCapability(oJob, FeatureId(FEAT_COVER_OPTIONS), true);
        const bool fFront = IsSupported(FEAT_COVER_FRONT);
        const bool fBack = IsSupported(FEAT_COVER_BACK);
        // The options follow from the covers supported. With the front only, the list is none and
        // front only; with both covers it has five entries, and the two "both" options need front
        // and back together.
        std::vector<ValueId> voOptions = {ValueId(VAL_COVER_NONE)};
        if (fFront)
            voOptions.emplace_back(VAL_COVER_FRONT_ONLY);
        if (fBack)
            voOptions.emplace_back(VAL_COVER_BACK_ONLY);
        if (fFront && fBack)
        {
            voOptions.emplace_back(VAL_COVER_BOTH_SAME);
            voOptions.emplace_back(VAL_COVER_BOTH_DIFFERENT);
        }
        std::vector<ValueId> voDeclared;
        oCaps.GetOptions(PathOf({FEAT_COVER_OPTIONS}), voDeclared);
        // Vectors compare in order, so the options have to be built in the same order each time.
        // Otherwise the capability would be written again although nothing had changed.
        if (voDeclared != voOptions)
            oCaps.AddOptionsCapability(PathOf({FEAT_COVER_OPTIONS}), voOptions, true);
        OptionFeatureRef oDefault =
            m_poInterfaces->GetDefaultSettings()->GetOptionFeature(PathOf({FEAT_COVER_OPTIONS}));
        ValueId oValue;
        // The value is compared only if the read succeeded. An existing default of "none" is not
        // written again, which spares its observers a change.
        if (!oDefault.GetValue(oValue, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT) ||
            oValue != ValueId(VAL_COVER_NONE))
            oDefault.SetValue(ValueId(VAL_COVER_NONE), true, false);
        // Only what is missing is added: a change of a cover's supported
        // members is itself a support change of the cover, which would
        // bring this step back.
        if (fFront || fBack)
            for (tagFeatureEnum eCover : {FEAT_COVER_FRONT, FEAT_COVER_BACK})
                for (tagFeatureEnum eMember :
                     {FEAT_CUSTOM_LENGTH, FEAT_CUSTOM_WIDTH, FEAT_CUSTOM_UNITS})
                    if (!oCaps.IsFeatureSupportedInParent(PathOf({eCover}), FeatureId(eMember),
                                                          false, true))
                        oCaps.AddListOfFeaturesSupportedCapability(PathOf({eCover}),
                                                                   FeatureId(eMember), true);
        // Covers are finished here; the remaining steps belong to the two lists.
        return;
    }
    // Reached without news when the feature is not one of these, is unsupported or was handled
    // before.
    if (!fNewExceptions && !fNewInserts)
        return;
    // Declared before the defaults below are set, so that the features are supported by the time
    // they get a value.
    for (const FeatureId& o : voJobFeatures)
        oCaps.AddListOfFeaturesSupportedCapability(oJob, o, true);
    const std::unique_ptr<ListOfFeaturesRef> poDefaults = m_poInterfaces->GetDefaultSettings();
    if (fNewExceptions)
        poDefaults->GetBooleanFeature(PathOf({FEAT_ONE_OR_MORE_EXCEPTIONS})).SetValue(false);
    if (fNewInserts)
    {
        // Both flags start as false, which fits defaults that hold no inserts;
        // UpdateCurrentSettings computes them for the current settings.
        poDefaults->GetBooleanFeature(PathOf({FEAT_ONE_OR_MORE_INSERTS})).SetValue(false);
        poDefaults->GetBooleanFeature(PathOf({FEAT_INSERT_BEFORE_ONE})).SetValue(false);
        const FeatureIdWithContext oPagesCol = PathOf({FEAT_INSERT_SHEET, FEAT_INSERT_PAGES_COL});
        // The pages collection is declared under the insert first, because the members added next
        // have it as their parent.
        oCaps.AddListOfFeaturesSupportedCapability(PathOf({FEAT_INSERT_SHEET}),
                                                   FeatureId(FEAT_INSERT_PAGES_COL), true);
        // One call: without merging, each call would replace the one before.
        FeatureIdList oMembers;
        for (tagFeatureEnum e :
             {FEAT_INSERT_COUNT, FEAT_INSERT_AFTER_PAGE, FEAT_INSERT_AFTER_INDEX})
            oMembers.AddFeature(e);
        oCaps.AddListOfFeaturesSupportedCapability(oPagesCol, oMembers, false);
        int iMin = 0;
        int iMax = 9999999;
        FeatureIdWithContext oAfter = oPagesCol;
        oAfter.PushSetting(FeatureId(FEAT_INSERT_AFTER_PAGE));
        // The index takes over the range of the page number where one is declared. Otherwise both
        // bounds are set again, as the call takes them by reference, and the range is 0 to
        // 9999999.
        if (!oCaps.GetIntegerRange(oAfter, iMin, iMax))
        {
            iMin = 0;
            iMax = 9999999;
        }
        FeatureIdWithContext oIndex = oPagesCol;
        oIndex.PushSetting(FeatureId(FEAT_INSERT_AFTER_INDEX));
        oCaps.AddIntegerRangeCapability(oIndex, iMin, iMax);
        const std::unique_ptr<FeatureIdWithContext> poEntry =
            poDefaults->GetAppropriateFeatureForDefaults(oPagesCol);
        // Defaults are written below the path that the settings name as appropriate; if they name
        // none, the pages collection's own path serves.
        const FeatureIdWithContext oEntry = poEntry != nullptr ? *poEntry : oPagesCol;
        const auto Member = [&oEntry](tagFeatureEnum e)
        {
            // Works on a copy, so the three members end up beside each other and not nested.
            FeatureIdWithContext o = oEntry;
            o.PushSetting(FeatureId(e));
            return o;
        };
        // Together the three defaults describe one sheet after page 1 with index 0.
        poDefaults->GetIntegerFeature(Member(FEAT_INSERT_COUNT)).SetValue(1);
        poDefaults->GetIntegerFeature(Member(FEAT_INSERT_AFTER_PAGE)).SetValue(1);
        poDefaults->GetIntegerFeature(Member(FEAT_INSERT_AFTER_INDEX)).SetValue(0);
    }
}

// Sets the flag in the current settings from the list itself, so it also goes back to false when
// the last exception is removed. Both callers make sure that m_poServices is set.
void SpecialPagesDataSource::RefreshExceptionsFlag()
{
    const bool fAny =
        IsListWithElements(m_poServices->GetCurrentSettingsRef(), FEAT_PAGE_OVERRIDES);
    m_poServices->GetBooleanFeature(PathOf({FEAT_ONE_OR_MORE_EXCEPTIONS}))->SetValue(fAny);
}

// Derives two flags from the inserts: whether one lies before page 1, which needs the items, and
// whether there are any, which needs only the element count.
void SpecialPagesDataSource::RefreshInsertFlags()
{
    Settings& oCurrent = m_poServices->GetCurrentSettingsRef();
    bool fBeforeOne = false;
    {
        // A list of its own, read now: the facade's list may rebuild after
        // this observer has run.
        InsertList oInserts(*m_poServices, oCurrent);
        // The list lives just for this block and is read by hand, so it must not take part in
        // notifications.
        oInserts.UnregisterForChangeNotifications();
        try
        {
            oInserts.ReinitializeFromSettings();
        }
        catch (const ExceptionFeatureNotFound&)
        {
            // The inserts read before the element without pages count.
        }
        // Asked outside the try block, so it is answered from the items that were read even if the
        // reading broke off. The list is gone before the flags are written.
        fBeforeOne = oInserts.ArePagesInsertedBeforePageOne();
    }
    m_poServices->GetBooleanFeature(PathOf({FEAT_INSERT_BEFORE_ONE}))->SetValue(fBeforeOne);
    // Counts elements in the settings, not items read. An element that made no item therefore
    // still sets this flag.
    m_poServices->GetBooleanFeature(PathOf({FEAT_ONE_OR_MORE_INSERTS}))
        ->SetValue(IsListWithElements(oCurrent, FEAT_INSERT_SHEET));
}

// Decides from the origin of the imported settings whether duplicates have to be merged. Whenever
// the origin cannot be determined, the answer is yes.
bool SpecialPagesDataSource::IsUpgradeNeeded(const DriverVersionAttributes* poImported)
{
    if (poImported == nullptr)
        return true;
    const KindOfDriverDataEnum eKind = poImported->GetKindOfDriverData();
    // For these two kinds of data the version is not consulted at all.
    if (eKind == KIND_OF_DRIVER_DATA_ANY || eKind == KIND_OF_DRIVER_DATA_VPIF)
        return true;
    bool fExists = false;
    const DriverVersion oVersion = poImported->GetDriverVersion(fExists);
    // oVersion means nothing when none was recorded, so this test has to stand before the
    // comparisons.
    if (!fExists)
        return true;
    if (oVersion == gkoCurrentBuildDriverVersion)
        return false;
    // Both ends are excluded. 5125.300.0.0 itself and 5126.0.0.0 fall through to the last line and
    // are upgraded, while versions strictly between them are not.
    if (DriverVersion(5125, 300, 0, 0) < oVersion && oVersion < DriverVersion(5126, 0, 0, 0))
        return false;
    // 5130.0.0.0 and anything later needs no upgrade.
    return oVersion < DriverVersion(5130, 0, 0, 0);
}

// Finds the facade that fits the settings imported into, checks the version the import came from
// and merges the list that the notification names.
void SpecialPagesDataSource::ProcessUpgrade(DataModelIds::SettingsEnum eSettings,
                                            const FeatureId& oFeature)
{
    std::unique_ptr<SpecialPagesServices> poFacade;
    UpgradeServices* poUpgrades = nullptr;
    if (eSettings == DataModelIds::SETTINGS_DEFAULT)
    {
        if (m_poInterfaces == nullptr)
            return;
        poUpgrades = &m_poInterfaces->GetUpgradeServices();
        // Tested before a facade is obtained, so an import that needs no upgrade costs nothing
        // more.
        if (!IsUpgradeNeeded(poUpgrades->GetImportedDriverVersionAttributes().Get()))
            return;
        poFacade = m_poInterfaces->GetTemporarySpecialPagesServicesForDefaultSettings(eSettings);
    }
    else if (eSettings == DataModelIds::SETTINGS_CURRENT)
    {
        // The cast of a null pointer gives null again, so the one check below covers both services
        // that were not saved yet and services of another class.
        auto* poModel = dynamic_cast<DataModelFeatureServices*>(m_poServices);
        if (poModel == nullptr)
            return;
        poUpgrades = &poModel->GetUpgradeServicesRef();
        if (!IsUpgradeNeeded(poUpgrades->GetImportedDriverVersionAttributes().Get()))
            return;
        // This facade has no lists yet, so none is read before the merge. It is used for this one
        // upgrade and released on return.
        poFacade = std::make_unique<SpecialPagesServices>(poModel->GetFeatureRefComponents(),
                                                          poModel->GetCurrentSettingsRef());
    }
    // Null for settings that are neither default nor current, or when no temporary facade was
    // supplied.
    if (poFacade == nullptr)
        return;
    // Covers are watched in the default settings too and can arrive here, but they are not lists
    // and have no duplicates to merge, so neither branch takes them.
    if (oFeature.GetFeatureEnum() == FEAT_PAGE_OVERRIDES)
        poFacade->UpgradeExceptionsInSettingsAndDoNotNotify();
    else if (oFeature.GetFeatureEnum() == FEAT_INSERT_SHEET)
        poFacade->UpgradeInsertsInSettingsAndDoNotNotify();
}
