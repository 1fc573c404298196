// The recently used lists in the per-user registry store.
#include "utilities/utilitiesdll/mrureaderwriter.h"

#include "environment/user.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/velkorutilities.h"

namespace
{

/// The lists, in the order they are searched; the first row of a feature wins.
constexpr MruPersistenceRow s_aRows[] = {
    {static_cast<DataModelIds::tagFeatureEnum>(177), 10, u"MediaDescription"},
    {static_cast<DataModelIds::tagFeatureEnum>(174), 10, u"MediaColor"},
    {static_cast<DataModelIds::tagFeatureEnum>(175), 10, u"MediaType"},
    {static_cast<DataModelIds::tagFeatureEnum>(2196), 10, u"OrderedStock"},
    {static_cast<DataModelIds::tagFeatureEnum>(437), 10, u"MediaSize"},
    {static_cast<DataModelIds::tagFeatureEnum>(2178), 10, u"JobName"},
    {static_cast<DataModelIds::tagFeatureEnum>(2177), 10, u"SenderName"},
    {static_cast<DataModelIds::tagFeatureEnum>(2176), 10, u"RecipientName"},
    {static_cast<DataModelIds::tagFeatureEnum>(467), 10, u"SaveName"},
    {static_cast<DataModelIds::tagFeatureEnum>(721), 10, u"SaveLocation"},
    {static_cast<DataModelIds::tagFeatureEnum>(541), 10, u"SaveBackgroundForm"},
    {static_cast<DataModelIds::tagFeatureEnum>(573), 10, u"MediaName"},
    {static_cast<DataModelIds::tagFeatureEnum>(138), 10, u"UserTRC"},
    {static_cast<DataModelIds::tagFeatureEnum>(244), 10, u"DefaultUserId"},
    {static_cast<DataModelIds::tagFeatureEnum>(71), 10, u"UseBackgroundForm"},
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
