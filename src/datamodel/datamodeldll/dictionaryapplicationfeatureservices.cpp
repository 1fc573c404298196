// The application services of a data model without a printer.
#include "datamodel/datamodeldll/dictionaryapplicationfeatureservices.h"

#include "datamodel/attributes/resolution.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/pagesizes/pagesize.h"
#include "datamodel/pagesizes/pagesizedictionary.h"
#include "datamodel/pagesizes/pagesizedictionaryentry.h"
#include "datamodel/pagesizes/pagesizetype.h"
#include "utilities/utilitiesdll/dimension.h"

namespace
{

// Answers page-size, margin, tray and device questions from one in-memory PageSizeDictionary.
// Page-size queries reach it through Dictionary(), which creates it on first use; the entries
// found go through Collect, which drops those flagged for deletion and wraps the rest as PageSize
// objects. New sizes and default margins are written to the same dictionary, so later queries work
// on the changed state. Tray and device methods give fixed "nothing there" answers. Reset drops
// the capabilities pointer but leaves the dictionary and what was added to it.
constexpr auto kMillimeters = DataModelIds::VAL_DRV_UNITS_MILLIMETERS;
/// E_FAIL: no printer to ask.
constexpr auto kNoPrinter = static_cast<HRESULT>(0x80004005);

// Appends without clearing, so a caller that reuses a vector has to empty it first, as the
// CollectPageSizesBy methods do. Entries flagged for deletion are still returned by the
// dictionary's lookups as far as this code is concerned, and this is where they are left out. The
// pointers are dereferenced unchecked, so none may be null.
void Collect(PageSizeDictionary& oDictionary,
             const std::vector<const PageSizeDictionaryEntry*>& vpoEntries,
             std::vector<PageSize>& voSizes)
{
    for (const PageSizeDictionaryEntry* po : vpoEntries)
        if (!po->IsFlaggedForDeletion())
            voSizes.emplace_back(oDictionary, *po);
}

}  // namespace

DictionaryApplicationFeatureServices::DictionaryApplicationFeatureServices(
    ProductData* poProductData)
    : ApplicationFeatureServicesBase(poProductData)
{
}

// Defined here because destroying m_poDictionary needs the complete PageSizeDictionary type, which
// this file includes.
DictionaryApplicationFeatureServices::~DictionaryApplicationFeatureServices() = default;

void DictionaryApplicationFeatureServices::SetDataModelInterfaces(
    FeatureServices*, CapabilitiesManager* poCapabilities, SourceDataIntegratorInterfaces*,
    DataModelFeatureServices*)
{
    // The other three interfaces are not kept. Passing null is allowed and is how Reset forgets
    // the manager.
    m_poCapabilities = poCapabilities;
}

PageSizeDictionary* DictionaryApplicationFeatureServices::GetPageSizeDictionary(bool)
{
    // The check and the creation are not locked, so two threads making the first call could each
    // build a dictionary. Later calls return the same object, whatever flag they pass.
    if (m_poDictionary == nullptr)
        m_poDictionary = std::make_unique<PageSizeDictionary>(nullptr, true);
    return m_poDictionary.get();
}

TrayHandler* DictionaryApplicationFeatureServices::GetTrayHandler(bool)
{
    // There are no trays to handle, so a caller must be ready for null.
    return nullptr;
}

bool DictionaryApplicationFeatureServices::AnyExist(const Dimension& oWidth,
                                                    const Dimension& oLength)
{
    return Dictionary().AnyExist(oWidth, oLength);
}

bool DictionaryApplicationFeatureServices::Exists(const ValueId& oValue)
{
    // The order matters: the entry is fetched only once the dictionary has confirmed the value. An
    // entry flagged for deletion counts as absent, which matches what Collect leaves out of the
    // lists.
    return Dictionary().Exists(oValue) &&
           !Dictionary().GetPageSizeEntryRef(oValue).IsFlaggedForDeletion();
}

void DictionaryApplicationFeatureServices::CollectPageSizesByName(PageSizeDictionary& oDictionary,
                                                                  const CVString& sName,
                                                                  std::vector<PageSize>& voSizes)
{
    voSizes.clear();
    // An empty name gives an empty result without a lookup, so entries stored without a name, such
    // as the transient ones made for unknown dimensions, are not returned for it.
    if (!sName.IsEmpty())
        Collect(oDictionary, oDictionary.GetPageSizeEntryRefs(sName), voSizes);
}

void DictionaryApplicationFeatureServices::CollectPageSizesByMsId(PageSizeDictionary& oDictionary,
                                                                  int iMsId, bool,
                                                                  std::vector<PageSize>& voSizes)
{
    voSizes.clear();
    Collect(oDictionary, oDictionary.GetPageSizeEntryRefs(iMsId), voSizes);
}

void DictionaryApplicationFeatureServices::CollectPageSizesByDimensions(
    PageSizeDictionary& oDictionary, const Dimension& oWidth, const Dimension& oLength, bool,
    bool fMakeIfNone, std::vector<PageSize>& voSizes)
{
    // Clearing first also makes the emptiness test below valid: without it, leftovers from an
    // earlier call would stop a transient size from being made.
    voSizes.clear();
    Collect(oDictionary, oDictionary.GetPageSizeEntryRefs(oWidth, oLength), voSizes);
    // Entries flagged for deletion do not count as a match, since Collect has already skipped
    // them. If the lookup finds one entry and it is flagged, voSizes is empty and a transient size
    // is added when fMakeIfNone is set; otherwise the result stays empty.
    if (voSizes.empty() && fMakeIfNone)
        voSizes.push_back(AddTransientPageSize(oWidth, oLength, CVString(), 0,
                                               DataModelIds::PST_TRANSIENT, false));
}

std::vector<PageSize> DictionaryApplicationFeatureServices::GetPageSizes(const CVString& sName)
{
    std::vector<PageSize> vo;
    CollectPageSizesByName(Dictionary(), sName, vo);
    return vo;
}

std::vector<PageSize> DictionaryApplicationFeatureServices::GetPageSizes(int iMsId, bool fNoForms)
{
    std::vector<PageSize> vo;
    CollectPageSizesByMsId(Dictionary(), iMsId, fNoForms, vo);
    return vo;
}

std::vector<PageSize> DictionaryApplicationFeatureServices::GetPageSizes(
    DataModelIds::PageSizeTypeEnum eType)
{
    // The vector is new, so Collect can append to it directly with no clearing step.
    std::vector<PageSize> vo;
    Collect(Dictionary(), Dictionary().GetPageSizeEntryRefs(eType), vo);
    return vo;
}

std::vector<PageSize> DictionaryApplicationFeatureServices::GetPageSizes(const Dimension& oWidth,
                                                                         const Dimension& oLength,
                                                                         bool fFilter,
                                                                         bool fMakeIfNone)
{
    std::vector<PageSize> vo;
    CollectPageSizesByDimensions(Dictionary(), oWidth, oLength, fFilter, fMakeIfNone, vo);
    return vo;
}

PageSize DictionaryApplicationFeatureServices::GetPageSizeFromDictionary(
    PageSizeDictionary& oDictionary, const ValueId& oValue)
{
    // Unlike Exists and the list queries, this does not look at the deletion flag, so a value for
    // which Exists returns false because of that flag still yields its PageSize here.
    return PageSize(oDictionary, oDictionary.GetPageSizeEntryRef(oValue));
}

PageSize DictionaryApplicationFeatureServices::GetPageSize(const ValueId& oValue)
{
    return GetPageSizeFromDictionary(Dictionary(), oValue);
}

PageSize DictionaryApplicationFeatureServices::GetBestMatchPageSize(
    const Dimension& oWidth, const Dimension& oLength, const ValueId&, bool,
    std::vector<PageSize>* pvoCandidates)
{
    // Passing true for fMakeIfNone guarantees at least one element, which front() below relies on.
    // With false, an unknown size would leave the vector empty and front() would be undefined. The
    // call can therefore add an entry to the dictionary although it reads like a pure query.
    std::vector<PageSize> vo = GetPageSizes(oWidth, oLength, false, true);
    if (pvoCandidates != nullptr)
        *pvoCandidates = vo;
    // The best match is simply the first one in the order the dictionary returned; media type and
    // the preference flag play no part. With three matches, the first is returned and
    // pvoCandidates, if given, receives all three.
    return vo.front();
}

int DictionaryApplicationFeatureServices::GetMsTrayId(const ValueId&, bool)
{
    return 0;
}

ValueId DictionaryApplicationFeatureServices::GetTrayValueId(unsigned int)
{
    return ValueId(DataModelIds::VAL_UNSPECIFIED);
}

std::int32_t DictionaryApplicationFeatureServices::GetTrayMediaType(const ValueId&)
{
    return DataModelIds::VAL_UNSPECIFIED;
}

std::int32_t DictionaryApplicationFeatureServices::GetTrayEnum(unsigned int)
{
    return DataModelIds::VAL_UNSPECIFIED;
}

CVString DictionaryApplicationFeatureServices::GetTrayName(unsigned int)
{
    return CVString();
}

CVString DictionaryApplicationFeatureServices::GetTrayName(const ValueId&, bool)
{
    return CVString();
}

void DictionaryApplicationFeatureServices::GetDefaultMargins(Dimension& oLeft, Dimension& oTop,
                                                             Dimension& oRight, Dimension& oBottom)
{
    // Reads from the same dictionary that SetDefaultMargins writes to, so margins set earlier come
    // back here, even after Reset.
    Dictionary().GetDefaultMargins(oLeft, oTop, oRight, oBottom);
}

Resolution DictionaryApplicationFeatureServices::GetDefaultResolution()
{
    // A fixed answer, as there is no device to ask. IsResolutionSupported accepts it, as it does
    // every other resolution.
    return Resolution(600, 600, 0);
}

ValueId DictionaryApplicationFeatureServices::GetDefaultCustomSizeUnits()
{
    return ValueId(kMillimeters);
}

HRESULT DictionaryApplicationFeatureServices::GetCachedDeviceCapabilities(std::uint16_t, void*,
                                                                          std::uint32_t*)
{
    // The output buffer and the result count are left untouched, so a caller must check the
    // HRESULT before reading either.
    return kNoPrinter;
}

VDevmode* DictionaryApplicationFeatureServices::GetVDevmode(bool)
{
    return nullptr;
}

bool DictionaryApplicationFeatureServices::IsTrayMediaType(const ValueId&)
{
    return false;
}

bool DictionaryApplicationFeatureServices::IsTrayMappingEnabled()
{
    return false;
}

// The vector is left as the caller passed it, neither filled nor cleared.
void DictionaryApplicationFeatureServices::GetMappedTrays(std::vector<_tag_InputBinRec>&) {}

bool DictionaryApplicationFeatureServices::PersistMappedTrayInformation(
    CVString&, std::vector<_tag_InputBinRec>&)
{
    return false;
}

bool DictionaryApplicationFeatureServices::PersistMappedTrayInformation(CVString&)
{
    return false;
}

PageSize DictionaryApplicationFeatureServices::AddNewMsForm(const Dimension& oWidth,
                                                            const Dimension& oLength,
                                                            const ValueId& oUnits, bool, int iMsId,
                                                            CVString& sFormName)
{
    // The form exists only as a dictionary entry of type PST_MS_CUSTOM; nothing is registered with
    // a print system. The units are the caller's, whereas AddTransientPageSize uses the default
    // custom units.
    const PageSizeDictionaryEntry& o = Dictionary().AddNewEntry(
        oWidth, oLength, oUnits, DataModelIds::PST_MS_CUSTOM, sFormName, iMsId, sFormName);
    return PageSize(Dictionary(), o);
}

void DictionaryApplicationFeatureServices::SetMsTrayIdWithProductName(const ValueId&, unsigned int)
{
}

void DictionaryApplicationFeatureServices::SetMsTrayId(const ValueId&, unsigned int,
                                                       const CVString&)
{
}

void DictionaryApplicationFeatureServices::SetMsTrayId(std::int32_t, unsigned int, const CVString&)
{
}

void DictionaryApplicationFeatureServices::SetDefaultMargins(const Dimension& oLeft,
                                                             const Dimension& oTop,
                                                             const Dimension& oRight,
                                                             const Dimension& oBottom)
{
    Dictionary().SetDefaultMargins(oLeft, oTop, oRight, oBottom);
}

PageSize DictionaryApplicationFeatureServices::AddTransientPageSize(
    const Dimension& oWidth, const Dimension& oLength, const CVString& sName, int iMsId,
    DataModelIds::PageSizeTypeEnum eType, bool)
{
    // The type is the caller's choice despite the method's name; CollectPageSizesByDimensions
    // passes PST_TRANSIENT with an empty name and id 0. The last flag is ignored, so the
    // capabilities manager is not told of the new size.
    const PageSizeDictionaryEntry& o = Dictionary().AddNewEntry(
        oWidth, oLength, GetDefaultCustomSizeUnits(), eType, sName, iMsId, sName);
    return PageSize(Dictionary(), o);
}

void DictionaryApplicationFeatureServices::UpdateTraysCapabilities() {}

void DictionaryApplicationFeatureServices::Reset()
{
    // Both calls are virtual, so a derived class that overrides ClearPageSizeData has it run here
    // and in RefreshAfterDevmodeChange. In this class it does nothing.
    ClearPageSizeData();
    SetDataModelInterfaces(nullptr, nullptr, nullptr, nullptr);
}

void DictionaryApplicationFeatureServices::RefreshAfterDevmodeChange()
{
    ClearPageSizeData();
}

void DictionaryApplicationFeatureServices::UpdatePageSizesFromDevice(bool, bool) {}

void DictionaryApplicationFeatureServices::UpdateResolutionsFromDevice() {}

bool DictionaryApplicationFeatureServices::IsResolutionSupported(const Resolution&)
{
    // With no device to set limits, every resolution is accepted, the opposite of the tray
    // questions, which are all refused.
    return true;
}

bool DictionaryApplicationFeatureServices::IsTraySupported(unsigned int)
{
    return false;
}

bool DictionaryApplicationFeatureServices::IsTraySupported(const ValueId&)
{
    return false;
}

bool DictionaryApplicationFeatureServices::ContainsPageSizeOfType(
    const std::vector<PageSize>& voSizes, DataModelIds::PageSizeTypeEnum eType)
{
    // Stops at the first match; an empty list gives false.
    for (const PageSize& o : voSizes)
        if (PageSizeType::IsOfType(o.GetType(), eType))
            return true;
    return false;
}

bool DictionaryApplicationFeatureServices::ContainsCustomPageSize(
    const std::vector<PageSize>& voSizes, int iMsId)
{
    // Ids from 10000 up count as custom whatever the list holds. An empty list also counts as
    // custom, and has to be tested here because ContainsPageSizeOfType would answer false for it.
    if (iMsId > 9999 || voSizes.empty())
        return true;
    return ContainsPageSizeOfType(voSizes, DataModelIds::PST_ANY_CUSTOM);
}

bool DictionaryApplicationFeatureServices::IsCustomMsPaperId(int iMsId)
{
    // The first test saves a dictionary lookup for high ids. For example, 10000 is custom at once,
    // while 9999 is looked up: no entries gives true, and entries give true only if one of them is
    // of a PST_ANY_CUSTOM type.
    return iMsId > 9999 || ContainsCustomPageSize(GetPageSizes(iMsId, false), iMsId);
}

CapabilitiesManager* DictionaryApplicationFeatureServices::GetCapabilitiesManager()
{
    return m_poCapabilities;
}

void DictionaryApplicationFeatureServices::ClearCaches() {}

// Deliberately empty in effect: the dictionary has no device data to reload, and emptying it would
// lose sizes and margins added at run time.
void DictionaryApplicationFeatureServices::ClearPageSizeData() {}

void DictionaryApplicationFeatureServices::ClearResolutionMapping() {}

void DictionaryApplicationFeatureServices::ClearTrayMappings(bool) {}

CVString DictionaryApplicationFeatureServices::GetMappingDriverEmulation()
{
    return CVString();
}

CVString DictionaryApplicationFeatureServices::GetMappingEntriesDebug(unsigned int)
{
    return CVString(u"No mapping debug entries");
}

void DictionaryApplicationFeatureServices::Dump() {}

PageSizeDictionary* DictionaryApplicationFeatureServices::GetQuickPageSizeDictionary(
    bool fUseProductStrings)
{
    // There is no separate quick dictionary; callers get the same object as from
    // GetPageSizeDictionary, so changes made through either are seen by both.
    return GetPageSizeDictionary(fUseProductStrings);
}
