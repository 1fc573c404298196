// The recently used lists in the per-user registry store.
#include "utilities/utilitiesdll/mrureaderwriter.h"

#include "environment/user.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/velkorutilities.h"
#include "utilities/utilitiesdll/vocabularyids.h"

namespace
{

/// The lists, in the order they are searched; the first row of a feature wins.
constexpr MruPersistenceRow s_aRows[] = {
    {DataModelIds::FEAT_MEDIA_DESCRIPTION, 10, u"MediaDescription"},
    {DataModelIds::FEAT_MEDIA_COLOR, 10, u"MediaColor"},
    {DataModelIds::FEAT_MEDIA_TYPE, 10, u"MediaType"},
    {DataModelIds::FEAT_VDRV_PRIV_UI_ORDERED_STOCK, 10, u"OrderedStock"},
    {DataModelIds::FEAT_VDRV_MEDIA_SIZE_CUSTOM_NAME, 10, u"MediaSize"},
    {DataModelIds::FEAT_VDRV_PRIV_UI_JOB_NAME, 10, u"JobName"},
    {DataModelIds::FEAT_VDRV_PRIV_UI_SENDER_NAME, 10, u"SenderName"},
    {DataModelIds::FEAT_VDRV_PRIV_UI_RECIPIENT_NAME, 10, u"RecipientName"},
    {DataModelIds::FEAT_VDRV_UI_SAVE_NAME, 10, u"SaveName"},
    {DataModelIds::FEAT_VDRV_UI_SAVE_LOCATION, 10, u"SaveLocation"},
    {DataModelIds::FEAT_VDRV_UI_FORM_SAVE_NAME, 10, u"SaveBackgroundForm"},
    {DataModelIds::FEAT_VDRV_MEDIA_OR_MEDIA_KEY_NAME, 10, u"MediaName"},
    {DataModelIds::FEAT_TRC_NAME, 10, u"UserTRC"},
    {DataModelIds::FEAT_VDRV_JOB_ACCOUNTING_USER_ID, 10, u"DefaultUserId"},
    {DataModelIds::FEAT_FORM_NAME, 10, u"UseBackgroundForm"},
};

CVString EntryName(std::uint32_t k)
{
    return VelkorUtilities::formatString(u"MRU%u", k);
}

}  // namespace

MRUReaderWriter::MRUReaderWriter()
    : m_uiRows(static_cast<std::uint32_t>(std::size(s_aRows))), m_bInitialized(false)
{
}

void MRUReaderWriter::Initialize(const CVString& sPrinterName, HANDLE hPrinter)
{
    m_sPrinterKey = VelkorUtilities::ConvertPrinterNameToRegistryKey(sPrinterName, hPrinter);
    m_bInitialized = true;
}

const MruPersistenceRow* MRUReaderWriter::findMRUDataByFeature(
    DataModelIds::tagFeatureEnum eFeature) const
{
    for (std::uint32_t i = 0; i < m_uiRows; ++i)
    {
        if (s_aRows[i].m_eFeature == eFeature)
            return &s_aRows[i];
    }
    return nullptr;
}

CVString MRUReaderWriter::ReadEntry(const MruPersistenceRow& oRow, std::uint32_t k) const
{
    try
    {
        return User(CVString(u"PrinterDriver"))
            .GetUserDataBytesFromRegistry(m_sPrinterKey + u"\\" + oRow.m_pszSubKey, EntryName(k),
                                          ByteBuffer(), true, false)
            .getAsStringValue();
    }
    catch (const VelkorException&)
    {
        return CVString();
    }
}

void MRUReaderWriter::StoreEntry(const MruPersistenceRow& oRow, std::uint32_t k,
                                 const CVString& sValue) const
{
    try
    {
        User(CVString(u"PrinterDriver"))
            .StoreUserDataStringInRegistry(m_sPrinterKey + u"\\" + oRow.m_pszSubKey, EntryName(k),
                                           false, sValue, true);
    }
    catch (const VelkorException&)
    {
        // Skipped; the other entries go on.
    }
}

void MRUReaderWriter::GetMostRecentlyUsedStrings(DataModelIds::tagFeatureEnum eFeature,
                                                 std::vector<CVString>& voOut) const
{
    const MruPersistenceRow* poRow = m_bInitialized ? findMRUDataByFeature(eFeature) : nullptr;
    if (poRow == nullptr)
        return;
    for (std::uint32_t k = 0; k < poRow->m_uiEntries; ++k)
    {
        CVString sValue = ReadEntry(*poRow, k);
        if (!sValue.IsEmpty())
            voOut.push_back(std::move(sValue));
    }
}

void MRUReaderWriter::UpdateMostRecentlyUsedValues(DataModelIds::tagFeatureEnum eFeature,
                                                   const CVString& sValue)
{
    const MruPersistenceRow* poRow = m_bInitialized ? findMRUDataByFeature(eFeature) : nullptr;
    if (poRow == nullptr || poRow->m_uiEntries == 0)
        return;
    std::uint32_t p = poRow->m_uiEntries - 1;
    for (std::uint32_t k = 0; k < poRow->m_uiEntries; ++k)
    {
        if (ReadEntry(*poRow, k) == sValue)
        {
            p = k;
            break;
        }
    }
    for (std::uint32_t c = p; c >= 1; --c)
    {
        const CVString sPrevious = ReadEntry(*poRow, c - 1);
        if (!sPrevious.IsEmpty())
            StoreEntry(*poRow, c, sPrevious);
    }
    StoreEntry(*poRow, 0, sValue);
}

void MRUReaderWriter::ClearMostRecentlyUsedValues(DataModelIds::tagFeatureEnum eFeature)
{
    const MruPersistenceRow* poRow = m_bInitialized ? findMRUDataByFeature(eFeature) : nullptr;
    if (poRow == nullptr)
        return;
    try
    {
        User(CVString(u"PrinterDriver"))
            .DeleteUserKeyInRegistry(m_sPrinterKey + u"\\" + poRow->m_pszSubKey, true);
    }
    catch (const VelkorException&)
    {
    }
}
