#include "datamodel/translators/settingsimporter.h"

#include "datamodel/attributes/attribute.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/listofattributes.h"
#include "datamodel/attributes/listvalue.h"
#include "datamodel/attributes/listvalueindexwalk.h"
#include "datamodel/attributes/listvalueiterator.h"
#include "datamodel/attributes/pushedsetting.h"
#include "datamodel/settings/settings.h"
#include "datamodel/settings/settingscontext.h"
#include "datamodel/transactions/itransactionrecorder.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"

#include <algorithm>
#include <new>
#include <optional>

namespace
{

/// Whether any member of the list is specified.
bool HasSpecifiedMember(const ListValue& oList)
{
    for (std::uint32_t u = 0; u < oList.GetNumberOfAttributes(); ++u)
    {
        const Attribute* po = oList.FindAttributeByIndex(u);
        if (po != nullptr && po->GetAttributeValuePtr() != nullptr &&
            po->GetAttributeValuePtr()->IsSpecified())
            return true;
    }
    return false;
}

/// Whether a change of the transactor would leave a backup.
bool Records(const Transactor* po)
{
    return po != nullptr && po->GetTransactionManager() != nullptr &&
           po->GetTransactionManager()->IsRecordingTransactions();
}

}  // namespace

SettingsImporter::SettingsImporter(std::unique_ptr<AttributeFilter> poFilter,
                                   Settings& oDestination)
    : AttributeTranslator(std::move(poFilter)),
      m_oDestination(oDestination),
      m_poRootPath(std::make_unique<FeatureIdWithContext>()),
      m_poDestinationList(&oDestination.GetRootListOfAttributes())
{
}

SettingsImporter::SettingsImporter(std::unique_ptr<AttributeFilter> poFilter,
                                   Settings& oDestination, const SettingIdWithContext& oRootPath,
                                   bool fStateFlag, ListValue& oDestinationList)
    : AttributeTranslator(std::move(poFilter)),
      m_oDestination(oDestination),
      m_poRootPath(oRootPath.Clone()),
      m_fStateFlag(fStateFlag),
      m_poDestinationList(&oDestinationList)
{
}

SettingsImporter::~SettingsImporter() = default;

std::unique_ptr<ImportState> SettingsImporter::CreateImportState(
    std::unique_ptr<AttributeFilter> poFilter)
{
    return std::make_unique<SingleSettingsImportState>(
        std::move(poFilter), this, m_oDestination, m_oDestination.GetRootListOfAttributes(),
        *m_poRootPath, m_fStateFlag, *m_poDestinationList);
}

std::unique_ptr<SettingIdWithContext> SettingsImporter::GetUpdatedContextForAttribute(
    const SettingIdWithContext& oParent, const AttributeId& oChild, bool f1, bool /*f2*/)
{
    return m_oDestination.GetSettingIdWithContextForChild(oParent, oChild, f1);
}

void SettingsImporter::ImportSettings(const Settings& oSource)
{
    QD_OPEN_EXECUTION_CONTEXT(ECIE_SETTINGS_IMPORTER);
    if (&oSource == &m_oDestination)
        return;
    ImportSettings(oSource.GetRootListOfAttributes(), false);
}

void SettingsImporter::ImportSettings(const ListValue& oSource, bool fSkipPreparation)
{
    QD_OPEN_EXECUTION_CONTEXT(ECIE_SETTINGS_IMPORTER);
    std::unique_ptr<ImportState> poState = CreateImportState(m_poFilter->Clone());
    auto* poSingle = dynamic_cast<SingleSettingsImportState*>(poState.get());
    if (poSingle == nullptr)
        return;
    struct Forget
    {
        SettingsImporter& oImporter;
        ~Forget()
        {
            oImporter.m_vpoKeptDestination.clear();
            oImporter.m_vfKeptSource.clear();
            oImporter.m_poKeptSourceList = nullptr;
        }
    } oForget{*this};
    CollectUnchangedRootValues(*poSingle, oSource);
    if (!fSkipPreparation)
    {
        if (m_vpoKeptDestination.empty())
            PrepareDestinationForImport(E_INTERNAL_DATA_CURRENT_VERSION, E_ACTION_REPLACE,
                                        *poSingle);
        else
            PrepareRootForImport(*poSingle);
    }
    const bool fUnspecified = poSingle->DestinationCountsAsUnspecified();
    ImportAttributeList(*poSingle, oSource, poSingle->GetContext(), poSingle->GetDestinationList(),
                        fUnspecified, fUnspecified, fSkipPreparation);
    UnspecifyTheseParents(E_INTERNAL_DATA_CURRENT_VERSION, E_ACTION_REPLACE, *poSingle);
    FinishImport(*poSingle);
    ReportImportChanges(*poSingle);
}

// An equal plain value at the root goes through the walks unchanged: its
// flag is cleared and restored, its value replaced by an equal copy, and no
// set keeps a trace of it, provided that
// - the two root lists are specified (the import of the root list compares
//   equal states then, and the root is never reset nor unspecified);
// - its path is the root path and its feature, and no context feature in
//   either list can name the same path;
// - the store records every change (its observers hear changes now), so
//   that the import sees the flag that preparation cleared as restored and
//   counts the value unchanged (else it would count it changed and hand a
//   date-time or the time-zone offset to the time-zone step), and it has a
//   supported-feature notification manager, whose import leaves the values
//   that preparation unspecified unreported (the set of them is never read);
// - no transaction keeps a backup of the change, and no other holder shares
//   the stored attribute's value (which would see its flag cleared), nor is
//   the source's attribute the stored one (a shallow copy of the store).
void SettingsImporter::CollectUnchangedRootValues(SingleSettingsImportState& oState,
                                                  const ListValue& oSource)
{
    ListValue& oDestination = oState.GetDestinationList();
    if (&oDestination != &m_oDestination.GetRootListOfAttributes() ||
        !oState.GetContext().IsFeatJob() || oState.DestinationCountsAsUnspecified() ||
        oSource.GetAttributeValueType() != AVTE_LISTOFATTRIBUTES ||
        oDestination.GetAttributeValueType() != AVTE_LISTOFATTRIBUTES || !oSource.IsSpecified() ||
        !oDestination.IsSpecified())
        return;
    const SettingsContext& oContext = m_oDestination.GetSettingsContext();
    if (!oContext.HasFeatureChangeObservers() || oContext.IsNotificationDisabled() ||
        oContext.GetSupportedFeatureNotificationManager() == nullptr)
        return;
    auto& oRoot = static_cast<ListOfAttributes&>(oDestination);
    m_vfKeptSource.assign(oSource.GetNumberOfAttributes(), false);
    m_vpoKeptDestination.reserve(oSource.GetNumberOfAttributes());
    std::uint32_t u = 0;
    const std::unique_ptr<ListValueIterator> poIt = oSource.GetIterator();
    for (; oSource.IsValid(*poIt); oSource.Increment(*poIt), ++u)
    {
        const Attribute* poFrom = oSource.GetAttribute(*poIt);
        if (poFrom == nullptr || poFrom->GetAttributeValuePtr() == nullptr)
            continue;
        const AttributeId& oId = poFrom->GetAttributeId();
        if (!Settings::NamesFeatureChildDirectly(oState.GetContext(), oId))
        {
            // A context feature of the source may stand for a sibling.
            if (oId.GetAttributeIdEnum() == AttributeId::ATTRIBUTE_ID_FEATURE &&
                static_cast<const FeatureId&>(oId).IsCpssContextFeature())
            {
                m_vpoKeptDestination.clear();
                m_vfKeptSource.clear();
                return;
            }
            continue;
        }
        if (poFrom->GetAttributeValuePtr()->IsList())
            continue;
        const Attribute* poTo = oRoot.GetAttribute(oId);
        if (poTo == nullptr || poTo == poFrom || poTo->GetAttributeValuePtr() == nullptr)
            continue;
        const AttributeValue& oStored = *poTo->GetAttributeValuePtr();
        if (oStored.IsList() || poTo->GetAttributeValueSharedPtr().GetReferenceCount() != 1 ||
            Records(poTo) || Records(oStored.GetTransactor()) ||
            !oStored.IsEqual(*poFrom->GetAttributeValuePtr()))
            continue;
        m_vpoKeptDestination.push_back(poTo);
        m_vfKeptSource[u] = true;
    }
    if (m_vpoKeptDestination.empty())
    {
        m_vfKeptSource.clear();
        return;
    }
    std::sort(m_vpoKeptDestination.begin(), m_vpoKeptDestination.end());
    m_poKeptSourceList = &oSource;
}

// The root's preparation as `PrepareAttributeListForImport` does it: the root
// list is never reset nor a parent to unspecify, so only its attributes are
// prepared, in list order.
void SettingsImporter::PrepareRootForImport(SingleSettingsImportState& oState)
{
    ListValue& oRoot = oState.GetDestinationList();
    std::vector<Attribute*> vpoAttributes;
    const std::unique_ptr<ListValueIterator> poIt = oRoot.GetIterator();
    for (; oRoot.IsValid(*poIt); oRoot.Increment(*poIt))
        vpoAttributes.push_back(oRoot.GetAttribute(*poIt));
    for (Attribute* po : vpoAttributes)
        if (po != nullptr &&
            !std::binary_search(m_vpoKeptDestination.begin(), m_vpoKeptDestination.end(), po))
            PrepareAttributeInstanceForImport(oState.GetFilter(), E_INTERNAL_DATA_CURRENT_VERSION,
                                              E_ACTION_REPLACE, oState, oState.GetContext(), *po,
                                              false, false);
}

void SettingsImporter::ImportAttributeList(SingleSettingsImportState& oState,
                                           const ListValue& oSource,
                                           const SettingIdWithContext& oPath,
                                           ListValue& oDestination, bool fParentWasUnspecified,
                                           bool fParentIsUnspecified, bool fSkipPreparation)
{
    AttributeFilter& oFilter = oState.GetFilter();
    const bool fSkipUnspecified = !oFilter.IsPassAll() && oFilter.GetSpecifiedValuesMode() == 1;
    if (!(fSkipUnspecified && !oSource.IsSpecified()))
    {
        bool fWasUnspecified = false;
        bool fIsUnspecified = false;
        ProcessListValueSpecifiedState(oState, oPath, oDestination, oSource.IsSpecified(),
                                       fParentWasUnspecified, fParentIsUnspecified, fWasUnspecified,
                                       fIsUnspecified);
        const bool fOneItem = oSource.GetNumberOfAttributes() == 1;
        const std::uint32_t uElements = oDestination.GetNumberOfAttributes();
        const bool fKept = &oSource == m_poKeptSourceList;
        // An empty collection takes its buckets for the source's attributes
        // at once instead of splitting them one addition at a time; the ones
        // the import leaves out are merged back at the end.
        struct Additions
        {
            ListOfAttributes* poList = nullptr;
            ~Additions()
            {
                // Also when the walk throws. A merge that cannot get memory
                // leaves the collection whole, in more buckets than needed.
                try
                {
                    if (poList != nullptr)
                        poList->EndAdditions();
                }
                catch (const std::bad_alloc&)
                {
                }
            }
        } oAdditions;
        if (uElements == 0 && oDestination.GetAttributeValueType() == AVTE_LISTOFATTRIBUTES &&
            oSource.GetNumberOfAttributes() > 2)
        {
            oAdditions.poList = &static_cast<ListOfAttributes&>(oDestination);
            oAdditions.poList->PrepareForAdditions(oSource.GetNumberOfAttributes());
        }
        // A collection filled from empty by a collection: its walk adds each
        // member once (the source's ids are unique), so it need not look
        // for a member already there.
        struct FilledFromEmpty
        {
            SingleSettingsImportState& oState;
            const ListValue* poOuter;
            ~FilledFromEmpty() { oState.m_poFilledFromEmpty = poOuter; }
        } oFilled{oState, oState.m_poFilledFromEmpty};
        oState.m_poFilledFromEmpty =
            uElements == 0 && oDestination.GetAttributeValueType() == AVTE_LISTOFATTRIBUTES &&
                    oSource.GetAttributeValueType() == AVTE_LISTOFATTRIBUTES
                ? &oDestination
                : nullptr;
        std::optional<FeatureIdWithContext> oMembers;
        if (oPath.GetSettingIdWithContextKind() == AttributeId::ATTRIBUTE_ID_FEATURE)
            oMembers.emplace(oPath);
        ListValueIndexWalk<const ListValue> oWalk(oSource);
        for (std::uint32_t u = 0; u < oSource.GetNumberOfAttributes(); ++u)
        {
            if (fKept && m_vfKeptSource[u])
            {
                oWalk.Skip(u);
                continue;
            }
            const Attribute* po = oWalk.At(u);
            if (po != nullptr && po->GetAttributeValuePtr() != nullptr)
                ImportAttributeInstance(oState, *po, oPath, oMembers ? &*oMembers : nullptr,
                                        oDestination, fWasUnspecified, fIsUnspecified, fOneItem,
                                        uElements, fSkipPreparation);
        }
    }
    // The source holds this list: it is not a parent to unspecify.
    for (auto it = oState.m_oParentsToUnspecify.begin(); it != oState.m_oParentsToUnspecify.end();
         ++it)
    {
        if ((*it)->IsEqual(oPath))
        {
            oState.m_oParentsToUnspecify.erase(it);
            break;
        }
    }
}

void SettingsImporter::ImportAttributeInstance(SingleSettingsImportState& oState,
                                               const Attribute& oAttribute,
                                               const SettingIdWithContext& oParentPath,
                                               SettingIdWithContext* poMembers,
                                               ListValue& oDestination, bool fParentWasUnspecified,
                                               bool fParentIsUnspecified, bool fSourceHasOneItem,
                                               std::uint32_t uElements, bool fSkipPreparation)
{
    AttributeFilter& oFilter = oState.GetFilter();
    const AttributeValue& oValue = *oAttribute.GetAttributeValuePtr();
    const std::int32_t iMode = oFilter.GetSpecifiedValuesMode();
    if (!oValue.IsSpecified() && !oFilter.IsPassAll() && iMode == 1)
        return;
    const AttributeId* poId = oAttribute.GetAttributeIdPtr();
    if (poId == nullptr)
        return;
    if (!oValue.IsList() && poMembers != nullptr &&
        Settings::NamesFeatureChildDirectly(oParentPath, *poId))
    {
        // The path that `GetUpdatedContextForAttribute` would build, sharing
        // the source's id; the import keeps copies of it, never the object.
        const PushedSetting oMember(*poMembers, oAttribute.GetAttributeIdSharedPtr());
        if (oFilter.IsPassAll() || oFilter.DoesSettingParticipateInImport(*poMembers, false))
            ImportNewAttribute(E_ACTION_REPLACE, oState, oParentPath, oDestination,
                               static_cast<const SettingIdWithContext&>(*poMembers),
                               fParentWasUnspecified, fParentIsUnspecified, poId->Clone(),
                               oValue.Clone());
        return;
    }
    std::unique_ptr<SettingIdWithContext> poPath =
        GetUpdatedContextForAttribute(oParentPath, *poId, true, false);
    if (poPath == nullptr)
        return;
    if (!oFilter.IsPassAll() && !oFilter.DoesSettingParticipateInImport(*poPath, oValue.IsList()))
        return;

    if (!oValue.IsList())
    {
        ImportNewAttribute(E_ACTION_REPLACE, oState, oParentPath, oDestination, std::move(poPath),
                           fParentWasUnspecified, fParentIsUnspecified, poId->Clone(),
                           oValue.Clone());
        return;
    }

    const auto& oSourceList = static_cast<const ListValue&>(oValue);
    if (!oSourceList.IsSpecified() && iMode != 3)
    {
        if (iMode == 1 || !HasSpecifiedMember(oSourceList))
            return;
    }
    bool fFound = false;
    std::unique_ptr<ListValue> poCreated;
    ListValue* poChild = GetOrCreateChildAttributeList(
        oDestination, uElements, *poId, oSourceList.GetAttributeValueType(), E_ACTION_REPLACE,
        fSourceHasOneItem, fFound, poCreated, true);
    if (poChild == nullptr)
        return;
    const bool fListOfFeatures = PrepareToImportListOfFeatures(oState, *poPath, *poChild);
    if (fFound)
    {
        if (poChild->GetAttributeValueType() == AVTE_LISTOFVALUES)
            PrepareToReplaceListOfValues(oState, *poPath, *poChild);
        if (!fSkipPreparation && oFilter.IsParticipatingContextParentSetting(*poPath))
            PrepareAttributeListForImport(oFilter, E_INTERNAL_DATA_CURRENT_VERSION,
                                          E_ACTION_REPLACE, oState, *poPath, *poChild, false, true);
    }
    const bool fItemSpecified = oSourceList.IsSpecified();
    ImportAttributeList(oState, oSourceList, *poPath, *poChild, fParentWasUnspecified,
                        fParentIsUnspecified, fSkipPreparation);
    if (poChild->IsSpecified() != fItemSpecified)
    {
        poChild->SetIsSpecified(fItemSpecified);
        if (ContextRecords(m_oDestination, *poPath))
        {
            oState.m_oValueChanged.InsertSetting(*poPath);
            if (fItemSpecified && !fParentIsUnspecified)
                oState.m_oParentSpecified.InsertSetting(*poPath);
        }
    }
    if (!fFound)
    {
        const bool fParentIsValues = oDestination.GetAttributeValueType() == AVTE_LISTOFVALUES;
        if (!fParentIsUnspecified && poChild->IsSpecified() &&
            ContextRecords(m_oDestination, *poPath))
        {
            if (!fParentIsValues)
                oState.m_oValueChanged.InsertSetting(*poPath);
            oState.m_oParentSpecified.InsertSetting(*poPath);
        }
        oDestination.AddAttribute(std::make_unique<Attribute>(poId->Clone(), std::move(poCreated)));
        if (fParentIsValues && ContextRecords(m_oDestination, oParentPath))
            oState.m_oValueChanged.InsertSetting(oParentPath);
    }
    if (fListOfFeatures)
        DoPostProcessingForImportOfListOfFeatures(oState, *poPath, *poChild);
}
