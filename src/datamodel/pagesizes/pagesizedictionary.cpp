#include "datamodel/pagesizes/pagesizedictionary.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/pagesizes/pagesizeindexes_internal.h"
#include "environment/driverloadedcontext.h"
#include "environment/operatingsystem.h"
#include "environment/user.h"
#include "platform/registry/registryapi.h"
#include "platform/registry/registrypath.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/registry/registrykey.h"
#include "utilities/utilitiesdll/ownedcriticalresource.h"
#include "utilities/utilitiesdll/productstringloader.h"
#include "utilities/utilitiesdll/textresourceloader.h"
#include "utilities/utilitiesdll/utilitiesdllperthreadstorage.h"
#include "utilities/utilitiesdll/velkorutilities.h"
#include "utilities/utilitiesdll/vmutex.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>

namespace
{

constexpr double s_dRounding = 0.499999;
constexpr std::uint64_t s_uiGeneratedNameText = 713;
/// How long a process waits for another that is handing out a paper number.
constexpr DWORD s_dwFormIdLockWaitMs = 30000;

struct BuiltInPageSize
{
    std::int32_t iValue;
    std::int32_t iWidth;   ///< thousandths of a millimetre
    std::int32_t iLength;  ///< thousandths of a millimetre
    DataModelIds::tagValueEnum eUnits;
    std::int32_t iType;
    const char16_t* pszAdobeName;
    const char16_t* pszOptionName;
    bool fPredefined;
    std::int32_t iMsId;
};

constexpr DataModelIds::tagValueEnum s_eINCHES = PageSizeDictionaryEntry::s_eUnitsInches;
constexpr DataModelIds::tagValueEnum s_eMILLIMETERS = PageSizeDictionaryEntry::s_eUnitsMillimeters;

constexpr BuiltInPageSize s_aBuiltInPageSizes[] = {
#define QD_PAGE_SIZE_ROW(value, keyword, width, length, units, type, adobe, option, predefined, \
                         msid)                                                                  \
    {value, width, length, s_e##units, type, u"" adobe, u"" option, (predefined) != 0, msid},
#include "datamodel/pagesizes/builtinpagesizes.def"
#undef QD_PAGE_SIZE_ROW
};

/// The driver's per-user registry data: the hive and the path below it.
struct UserRegistryPlace
{
    HKEY hHive;
    CVString sPath;
};

UserRegistryPlace GetUserRegistryPlace(const char16_t* pszSubKey)
{
    const User oUser(CVString(u"PrinterDriver"));
    return {oUser.GetHKEY(), oUser.GetCurrentUserBasePath(false) + pszSubKey};
}

/// Logs a custom size that could not be taken into the catalogue.
void ReportSkippedCustomSize(const VelkorException& oException, const CVString& sKeyName)
{
    QD_DECLARE_SOURCE_SITE_STRINGS(s_sFile, s_sFunction);
    const ExecutionContextStack* poStack = nullptr;
    try
    {
        poStack = &UtilitiesDllPerThreadStorage::GetExecutionContextStack();
    }
    catch (...)
    {
        // Reported without a stack.
    }
    VelkorException::DisplayExceptionMessage(
        false, true, &oException, s_sFile, __LINE__, s_sFunction, poStack, nullptr, CVString(),
        CVString(u"The custom paper size \"") + sKeyName + u"\" was skipped.");
}

}  // namespace

int GetPageSizeDimensionKey(const Dimension& oWidth, const Dimension& oLength)
{
    const Dimension* poShort = &oWidth;
    const Dimension* poLong = &oLength;
    if (*poLong < *poShort)
        std::swap(poShort, poLong);
    const auto iShort = static_cast<std::int32_t>(
        poShort->GetDoubleValue(Dimension::UNITS_MILLIMETERS, 0, s_dRounding));
    const auto iLong = static_cast<std::int32_t>(
        poLong->GetDoubleValue(Dimension::UNITS_MILLIMETERS, 0, s_dRounding));
    const std::uint32_t uiKey =
        (static_cast<std::uint32_t>(static_cast<std::uint16_t>(iLong)) << 16) |
        (static_cast<std::uint32_t>(iShort) & 0xFFFFu);
    return static_cast<int>(uiKey + 65536u);
}

PageSizeDictionary::PageSizeDictionary(ProductStringLoader* poLoader, bool fFullCatalogue)
    : m_poLoader(poLoader),
      m_poValueEnumIndex(m_oStore.AddIndex(std::make_unique<PageSizeValueEnumIndex>())),
      m_poDimensionIndex(m_oStore.AddIndex(std::make_unique<PageSizeDimensionIndex>())),
      m_poTypeIndex(m_oStore.AddIndex(std::make_unique<PageSizeTypeIndex>())),
      m_oInitialMarginValue(1.0, Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS),
      m_aoDefaultMargins{m_oInitialMarginValue, m_oInitialMarginValue, m_oInitialMarginValue,
                         m_oInitialMarginValue}
{
    const std::size_t nRows = fFullCatalogue ? std::size(s_aBuiltInPageSizes) : 2;
    for (std::size_t i = 0; i < nRows; ++i)
    {
        const BuiltInPageSize& oRow = s_aBuiltInPageSizes[i];
        AddEntry(ValueId(static_cast<DataModelIds::tagValueEnum>(oRow.iValue)), oRow.iWidth,
                 oRow.iLength, ValueId(oRow.eUnits),
                 static_cast<DataModelIds::PageSizeTypeEnum>(oRow.iType),
                 CVString(oRow.pszAdobeName), CVString(oRow.pszOptionName), oRow.fPredefined,
                 oRow.iMsId);
    }
    if (!DriverLoadedContext().IsSpoolerContext())
        LoadCustomSizes();
}

PageSizeDictionary::~PageSizeDictionary() = default;

CVString PageSizeDictionary::GetProductText(DataModelIds::tagValueEnum eValue) const
{
    // The product's name for the size in the calling thread's language; empty
    // (the size shows its default display string) without one.
    return m_poLoader != nullptr ? m_poLoader->GetStringForValue(eValue) : CVString();
}

void PageSizeDictionary::AddEntry(const ValueId& oValue, const int& iWidth, const int& iLength,
                                  const ValueId& oUnits, DataModelIds::PageSizeTypeEnum eType,
                                  const CVString& sAdobeName, const CVString& sOptionName,
                                  bool fPredefined, const int& iMsId)
{
    const CVString sDisplay =
        m_poLoader != nullptr ? GetProductText(oValue.GetValueEnum()) : CVString();
    const Dimension oWidth(static_cast<double>(iWidth),
                           Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS);
    const Dimension oLength(static_cast<double>(iLength),
                            Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS);
    FileEntry(std::make_unique<PageSizeDictionaryEntry>(
        oValue, oWidth, oLength, oUnits, sDisplay, iMsId, CVString(), m_oInitialMarginValue,
        m_oInitialMarginValue, m_oInitialMarginValue, m_oInitialMarginValue, eType, sAdobeName,
        sOptionName, fPredefined, m_poLoader != nullptr));
}

PageSizeDictionaryEntry& PageSizeDictionary::FileEntry(
    std::unique_ptr<PageSizeDictionaryEntry> poEntry)
{
    return *m_oStore.AddEntry(std::move(poEntry));
}

void PageSizeDictionary::LoadCustomSizes()
{
    const UserRegistryPlace oPlace = GetUserRegistryPlace(s_pszCustomPaperSizesKey);
    RegistryKey oHive(oPlace.hHive, false);
    std::unique_ptr<RegistryKey> poSizesKey;
    int iError = 0;
    if (!RegistryKey::OpenRegistryKey(poSizesKey, oHive, oPlace.sPath, platform::KEY_READ, iError))
        return;
    std::vector<CVString> vsKeyNames;
    poSizesKey->EnumKeyNames(vsKeyNames);

    // One size that cannot be read is left out; the others still load.
    for (const CVString& sKeyName : vsKeyNames)
    {
        try
        {
            std::unique_ptr<RegistryKey> poSizeKey;
            if (!RegistryKey::OpenRegistryKey(poSizeKey, *poSizesKey, sKeyName, platform::KEY_READ,
                                              iError))
                QD_THROW(ExceptionRegistryRequest, u"the key of the size does not open");
            const LONG lWidth = poSizeKey->GetLongValue(s_pszWidthValue, 0);
            const LONG lLength = poSizeKey->GetLongValue(s_pszLengthValue, 0);
            if (lWidth <= 0 || lLength <= 0)
                QD_THROW(ExceptionInvalidPaperSizeData, u"width %ld, length %ld", lWidth, lLength);
            const bool fMetric = poSizeKey->GetBooleanValue(s_pszIsMetricUnitsValue, false);
            const CVString sName = GetCustomSizeNameFromKeyName(sKeyName);
            const int iMsId = GetCustomSizeMsId(sName);
            AddCustomSize(
                sName,
                Dimension(static_cast<double>(lWidth), Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS),
                Dimension(static_cast<double>(lLength),
                          Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS),
                fMetric ? PageSizeDictionaryEntry::s_eUnitsMillimeters
                        : PageSizeDictionaryEntry::s_eUnitsInches,
                iMsId);
        }
        catch (const VelkorException& oException)
        {
            ReportSkippedCustomSize(oException, sKeyName);
        }
    }
}

void PageSizeDictionary::GetDefaultMargins(Dimension& oMargin1, Dimension& oMargin2,
                                           Dimension& oMargin3, Dimension& oMargin4) const
{
    oMargin1 = m_aoDefaultMargins[0];
    oMargin2 = m_aoDefaultMargins[1];
    oMargin3 = m_aoDefaultMargins[2];
    oMargin4 = m_aoDefaultMargins[3];
}

void PageSizeDictionary::SetDefaultMargins(const Dimension& oMargin1, const Dimension& oMargin2,
                                           const Dimension& oMargin3, const Dimension& oMargin4)
{
    m_aoDefaultMargins[0] = oMargin1;
    m_aoDefaultMargins[1] = oMargin2;
    m_aoDefaultMargins[2] = oMargin3;
    m_aoDefaultMargins[3] = oMargin4;
}

// Queries.

bool PageSizeDictionary::Exists(const ValueId& oValue) const
{
    return oValue.GetValueEnum() == s_eCustomSizeValue ||
           m_poValueEnumIndex->ContainsKey(oValue.GetValueEnum());
}

bool PageSizeDictionary::AnyExist(const Dimension& oWidth, const Dimension& oLength) const
{
    return m_poDimensionIndex->ContainsKey(GetPageSizeDimensionKey(oWidth, oLength));
}

bool PageSizeDictionary::AnyExist(DataModelIds::PageSizeTypeEnum eType) const
{
    return m_poTypeIndex->ContainsKey(static_cast<int>(eType));
}

bool PageSizeDictionary::AnyExist(int iMsId) const
{
    return iMsId != 0 && GetPageSizeMsIdIndex().ContainsKey(iMsId);
}

bool PageSizeDictionary::AnyExist(const CVString& sName) const
{
    return GetPageSizeVelkorNameIndex().ContainsKey(sName) ||
           GetPageSizeMsFormNameIndex().ContainsKey(sName);
}

const PageSizeDictionaryEntry& PageSizeDictionary::GetLetterEntryRef() const
{
    return m_poValueEnumIndex->GetEntryRef(s_eLetterValue);
}

const PageSizeDictionaryEntry& PageSizeDictionary::GetPageSizeEntryRef(const ValueId& oValue) const
{
    try
    {
        if (oValue.GetValueEnum() == s_eCustomSizeValue)
            return GetCustomPageSizeDictionaryEntryRef();
        const PageSizeDictionaryEntry* poEntry =
            m_poValueEnumIndex->FindEntry(oValue.GetValueEnum());
        if (poEntry != nullptr)
            return *poEntry;
    }
    catch (const VelkorException&)
    {
        // Letter, as for an unknown value.
    }
    return GetLetterEntryRef();
}

namespace
{

std::vector<const PageSizeDictionaryEntry*> AsConst(const std::vector<PageSizeDictionaryEntry*>* p)
{
    if (p == nullptr)
        return {};
    return std::vector<const PageSizeDictionaryEntry*>(p->begin(), p->end());
}

}  // namespace

std::vector<const PageSizeDictionaryEntry*> PageSizeDictionary::GetPageSizeEntryRefs(
    const Dimension& oWidth, const Dimension& oLength) const
{
    return AsConst(m_poDimensionIndex->FindEntries(GetPageSizeDimensionKey(oWidth, oLength)));
}

std::vector<const PageSizeDictionaryEntry*> PageSizeDictionary::GetPageSizeEntryRefs(
    DataModelIds::PageSizeTypeEnum eType) const
{
    return AsConst(m_poTypeIndex->FindEntries(static_cast<int>(eType)));
}

std::vector<const PageSizeDictionaryEntry*> PageSizeDictionary::GetPageSizeEntryRefs(
    int iMsId) const
{
    if (iMsId == 0)
        return {};
    return AsConst(GetPageSizeMsIdIndex().FindEntries(iMsId));
}

std::vector<const PageSizeDictionaryEntry*> PageSizeDictionary::GetPageSizeEntryRefs(
    const CVString& sName) const
{
    std::vector<const PageSizeDictionaryEntry*> vpoEntries =
        AsConst(GetPageSizeVelkorNameIndex().FindEntries(sName));
    const std::vector<const PageSizeDictionaryEntry*> vpoByForm =
        AsConst(GetPageSizeMsFormNameIndex().FindEntries(sName));
    vpoEntries.insert(vpoEntries.end(), vpoByForm.begin(), vpoByForm.end());
    return vpoEntries;
}

PageSizeMsIdIndex& PageSizeDictionary::GetPageSizeMsIdIndex() const
{
    if (m_poMsIdIndex == nullptr)
    {
        const OwnedCriticalResource oLock(m_oStore.GetResource(), __FILE__, __LINE__, false);
        m_poMsIdIndex = m_oStore.AddIndex(std::make_unique<PageSizeMsIdIndex>());
    }
    return *m_poMsIdIndex;
}

PageSizeMsFormNameIndex& PageSizeDictionary::GetPageSizeMsFormNameIndex() const
{
    if (m_poMsFormNameIndex == nullptr)
    {
        const OwnedCriticalResource oLock(m_oStore.GetResource(), __FILE__, __LINE__, false);
        m_poMsFormNameIndex = m_oStore.AddIndex(std::make_unique<PageSizeMsFormNameIndex>());
    }
    return *m_poMsFormNameIndex;
}

PageSizeVelkorNameIndex& PageSizeDictionary::GetPageSizeVelkorNameIndex() const
{
    if (m_poVelkorNameIndex == nullptr)
    {
        const OwnedCriticalResource oLock(m_oStore.GetResource(), __FILE__, __LINE__, false);
        m_poVelkorNameIndex = m_oStore.AddIndex(std::make_unique<PageSizeVelkorNameIndex>());
    }
    return *m_poVelkorNameIndex;
}

// Changes.

const PageSizeDictionaryEntry& PageSizeDictionary::AddNewEntry(const Dimension& oWidth,
                                                               const Dimension& oLength,
                                                               const ValueId& oUnits,
                                                               DataModelIds::PageSizeTypeEnum eType,
                                                               const CVString& sName, int iMsId,
                                                               const CVString& sFormName)
{
    const CVString sBaseName = sName.IsEmpty() ? sFormName : sName;

    // A named size of known dimensions is that size under another name.
    if (!PageSizeType::IsCustomType(eType))
    {
        for (const PageSizeDictionaryEntry* poEntry : GetPageSizeEntryRefs(oWidth, oLength))
        {
            if (PageSizeType::IsCustomType(poEntry->GetType()))
                continue;
            PageSizeDictionaryEntry oCopy(*poEntry);
            if (!sName.IsEmpty())
                oCopy.SetOverrideDisplayString(sName);
            if (!sFormName.IsEmpty())
                oCopy.SetMsFormName(sFormName);
            if (iMsId != 0)
                oCopy.SetMsId(iMsId);
            return UpdateStoredEntry(oCopy);
        }
    }

    const FeatureId oFeature(s_eMediaSizeOptionFeature);
    ValueId oValue;
    for (int n = 1;; ++n)
    {
        CVString sCandidate;
        if (sBaseName.IsEmpty())
            sCandidate = CVString::Format(
                u"%s %d", TextResourceLoader::LoadStringW(s_uiGeneratedNameText), n);
        else if (n == 1)
            sCandidate = sBaseName;
        else
            sCandidate = CVString::Format(u"%s %d", sBaseName, n);
        oValue = ValueId::GetValueIdForStringValue(oFeature, sCandidate);
        if (!Exists(oValue))
            break;
    }
    return FileEntry(std::make_unique<PageSizeDictionaryEntry>(
        oValue, oWidth, oLength, oUnits, sName, iMsId, sFormName, m_oInitialMarginValue,
        m_oInitialMarginValue, m_oInitialMarginValue, m_oInitialMarginValue, eType, CVString(),
        CVString(), false, true));
}

const PageSizeDictionaryEntry& PageSizeDictionary::AddNewEntry(
    const PageSizeDictionaryEntry& oEntry)
{
    const OwnedCriticalResource oLock(m_oStore.GetResource(), __FILE__, __LINE__, false);
    return FileEntry(std::make_unique<PageSizeDictionaryEntry>(oEntry));
}

PageSizeDictionaryEntry& PageSizeDictionary::UpdateStoredEntry(
    const PageSizeDictionaryEntry& oNewContents)
{
    const OwnedCriticalResource oLock(m_oStore.GetResource(), __FILE__, __LINE__, false);
    PageSizeDictionaryEntry& oStored =
        m_poValueEnumIndex->GetNonConstEntryRef(oNewContents.GetValueId().GetValueEnum());
    // Dimensions, kind, paper number and names are keys: the entry leaves
    // every index, changes, and is filed again, the primary index first.
    const std::size_t nIndexes = m_oStore.GetNumberOfIndexes();
    for (std::size_t i = 0; i < nIndexes; ++i)
        m_oStore.GetIndex(i).RemoveIndexEntries(oStored);
    oStored = oNewContents;
    for (std::size_t i = 0; i < nIndexes; ++i)
    {
        bool fMore = false;
        int iKey = 0;
        do
            m_oStore.GetIndex(i).AddIndexEntry(&oStored, iKey++, fMore);
        while (fMore);
    }
    return oStored;
}

const PageSizeDictionaryEntry& PageSizeDictionary::ReplaceEntry(
    const PageSizeDictionaryEntry& /*oStored*/, const PageSizeDictionaryEntry& oNewContents)
{
    return UpdateStoredEntry(oNewContents);
}

const PageSizeDictionaryEntry& PageSizeDictionary::SetDimensions(
    const PageSizeDictionaryEntry& oEntry, const Dimension& oWidth, const Dimension& oLength)
{
    PageSizeDictionaryEntry oCopy(oEntry);
    oCopy.SetDimensions(oWidth, oLength);
    return UpdateStoredEntry(oCopy);
}

const PageSizeDictionaryEntry& PageSizeDictionary::SetDisplayUnits(
    const PageSizeDictionaryEntry& oEntry, const ValueId& oUnits)
{
    PageSizeDictionaryEntry oCopy(oEntry);
    oCopy.SetDisplayUnits(oUnits);
    return UpdateStoredEntry(oCopy);
}

const PageSizeDictionaryEntry& PageSizeDictionary::SetOverrideDisplayString(
    const PageSizeDictionaryEntry& oEntry, const CVString& sText)
{
    PageSizeDictionaryEntry oCopy(oEntry);
    oCopy.SetOverrideDisplayString(sText);
    return UpdateStoredEntry(oCopy);
}

const PageSizeDictionaryEntry& PageSizeDictionary::SetMsId(const PageSizeDictionaryEntry& oEntry,
                                                           int iMsId)
{
    PageSizeDictionaryEntry oCopy(oEntry);
    oCopy.SetMsId(iMsId);
    return UpdateStoredEntry(oCopy);
}

const PageSizeDictionaryEntry& PageSizeDictionary::SetMsFormName(
    const PageSizeDictionaryEntry& oEntry, const CVString& sName)
{
    PageSizeDictionaryEntry oCopy(oEntry);
    oCopy.SetMsFormName(sName);
    return UpdateStoredEntry(oCopy);
}

const PageSizeDictionaryEntry& PageSizeDictionary::SetPageSizeType(
    const PageSizeDictionaryEntry& oEntry, DataModelIds::PageSizeTypeEnum eType)
{
    PageSizeDictionaryEntry oCopy(oEntry);
    oCopy.SetType(eType);
    return UpdateStoredEntry(oCopy);
}

const PageSizeDictionaryEntry& PageSizeDictionary::SetMargins(const PageSizeDictionaryEntry& oEntry,
                                                              const Dimension& oMargin1,
                                                              const Dimension& oMargin2,
                                                              const Dimension& oMargin3,
                                                              const Dimension& oMargin4)
{
    PageSizeDictionaryEntry oCopy(oEntry);
    oCopy.SetMargins(oMargin1, oMargin2, oMargin3, oMargin4);
    const OwnedCriticalResource oLock(m_oStore.GetResource(), __FILE__, __LINE__, false);
    PageSizeDictionaryEntry& oStored =
        m_poValueEnumIndex->GetNonConstEntryRef(oCopy.GetValueId().GetValueEnum());
    oStored = oCopy;
    return oStored;
}

bool PageSizeDictionary::AddCustomSize(CVString sName, const Dimension& oWidth,
                                       const Dimension& oLength, DataModelIds::tagValueEnum eUnits,
                                       int iMsId)
{
    if (sName.IsEmpty())
        return false;
    const ValueId oValue = ValueId::GetValueIdForStringValue(FeatureId(s_eMediaSizeOptionFeature),
                                                             CreateCustomSizeValueString(sName));
    if (Exists(oValue))
        return false;
    AddNewEntry(PageSizeDictionaryEntry(
        oValue, oWidth, oLength, ValueId(eUnits), sName, iMsId, CVString(), m_oInitialMarginValue,
        m_oInitialMarginValue, m_oInitialMarginValue, m_oInitialMarginValue,
        DataModelIds::PST_VELKOR_CUSTOM, CVString(), CVString(), false, true));
    return true;
}

void PageSizeDictionary::DefaultCustomSizeUnitsChanged(const ValueId& oUnits)
{
    const bool fInches = oUnits.GetValueEnum() == PageSizeDictionaryEntry::s_eUnitsInches;
    const Dimension oWidth(fInches ? 215900.0 : 210000.0,
                           Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS);
    const Dimension oLength(fInches ? 279400.0 : 297000.0,
                            Dimension::UNITS_THOUSANDTHS_OF_MILLIMETERS);
    const CVString sDisplay =
        m_poLoader != nullptr ? GetProductText(s_eCustomSizeValue) : CVString();
    m_poCustomEntry = std::make_unique<PageSizeDictionaryEntry>(
        ValueId(s_eCustomSizeValue), oWidth, oLength, oUnits, sDisplay, 0, CVString(),
        m_oInitialMarginValue, m_oInitialMarginValue, m_oInitialMarginValue, m_oInitialMarginValue,
        DataModelIds::PST_PRIVATE, CVString(), CVString(), false, true);
}

const PageSizeDictionaryEntry& PageSizeDictionary::GetCustomPageSizeDictionaryEntryRef() const
{
    if (m_poCustomEntry == nullptr)
    {
        const_cast<PageSizeDictionary*>(this)->DefaultCustomSizeUnitsChanged(
            ValueId(OperatingSystem::IsEnglishPaperSizeLocale()
                        ? PageSizeDictionaryEntry::s_eUnitsInches
                        : PageSizeDictionaryEntry::s_eUnitsMillimeters));
    }
    return *m_poCustomEntry;
}

// The user's custom sizes in the registry.

CVString PageSizeDictionary::CreateCustomSizeValueString(const CVString& sName)
{
    return CVString(u"custom_size[") + sName + u"]";
}

CVString PageSizeDictionary::GetCustomSizeKeyName(const CVString& sName)
{
    if (sName.IsEmpty())
        return CVString();
    if (sName == u".")
        return CVString(u"%2E");
    if (sName == u"..")
        return CVString(u"%2E%2E");
    return CVString(platform::RegistryPath::EscapeKeyName(sName.GetView()));
}

CVString PageSizeDictionary::GetCustomSizeNameFromKeyName(const CVString& sKeyName)
{
    return CVString(platform::RegistryPath::UnescapeKeyName(sKeyName.GetView()));
}

CVString PageSizeDictionary::GetCustomSizeFormIdValueName(const CVString& sName)
{
    CVString sEscaped = GetCustomSizeKeyName(sName);
    // An escaped name never holds '%' followed by anything but two hexadecimal
    // digits, so "%N..." belongs to no other name.
    if (platform::RegistryPath::NamesEqual(sEscaped.GetView(), s_pszNextCustomFormIdValue))
        return CVString(u"%") + sEscaped;
    return sEscaped;
}

int PageSizeDictionary::GetCustomSizeMsId(const CVString& sName)
{
    const CVString sValueName = GetCustomSizeFormIdValueName(sName);
    if (sValueName.IsEmpty())
        return 0;

    // Read and advance the counter as one step for every process of the user.
    VMutex oLock{CVString(s_pszCustomFormIdLockName)};
    const DWORD dwWait = oLock.Wait(s_dwFormIdLockWaitMs);
    if (dwWait != WAIT_OBJECT_0 && dwWait != WAIT_ABANDONED)
        return 0;

    try
    {
        const UserRegistryPlace oPlace = GetUserRegistryPlace(s_pszGeneratedCustomFormIdsKey);
        RegistryKey oHive(oPlace.hHive, false);
        RegistryKey oKey = RegistryKey::CreateRegistryKey(
            oHive, oPlace.sPath, platform::KEY_READ | platform::KEY_WRITE, false);
        const LONG lStored = oKey.GetLongValue(sValueName, 0);
        if (lStored >= s_iFirstCustomFormId)
            return static_cast<int>(lStored);
        const LONG lNext = oKey.GetLongValue(s_pszNextCustomFormIdValue, 0);
        const LONG lId = std::max<LONG>(lNext, s_iFirstCustomFormId);
        if (lId == INT32_MAX)
            return 0;
        oKey.SetLongValue(sValueName, lId);
        oKey.SetLongValue(s_pszNextCustomFormIdValue, lId + 1);
        return static_cast<int>(lId);
    }
    catch (const ExceptionRegistryRequest&)
    {
        // No number when the user's data cannot be written.
    }
    catch (const ExceptionNotEnoughBytesForDesiredDataType&)
    {
        // A damaged value hands out no number rather than a repeated one.
    }
    return 0;
}
