// DeviceSettingsManager: the device settings in the printer's printer data.
#include "environment/devicesettingsmanager.h"

#include "environment/printer.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesnamespaces.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/persistentattributes.h"
#include "utilities/utilitiesdll/crc32.h"

// Reads and writes one printer's device settings as a single printer data value and keeps the
// attribute list decoded from it. A read fetches the bytes, takes their checksum, decodes the
// data-model name space into a raw list and imports that into the indexed list; a save goes the
// other way through WriteRawList. Both accessors share one lazily loaded list, so changes made
// through the reference reach storage only with SaveUpdatedAttributeBytesIndexedList.
DeviceSettingsManager::DeviceSettingsManager(Printer& oPrinter) : m_oPrinter(oPrinter) {}

DeviceSettingsManager::DeviceSettingsManager(const DeviceSettingsManager& oOther)
    : AttributeBytesReader(oOther),
      m_oPrinter(oOther.m_oPrinter),
      m_poList(oOther.m_poList ? std::make_unique<AttributeBytesIndexedList>(*oOther.m_poList)
                               : nullptr),
      m_fRead(oOther.m_fRead),
      m_ulCrc(oOther.m_ulCrc)
{
}

// Defaulted here and not in the header, because the unique_ptr needs the complete
// AttributeBytesIndexedList to delete it and the header only declares that class.
DeviceSettingsManager::~DeviceSettingsManager() = default;

std::unique_ptr<DeviceSettingsManager> DeviceSettingsManager::Clone() const
{
    // make_unique cannot reach the private copy constructor, so new is called from inside the
    // class.
    return std::unique_ptr<DeviceSettingsManager>(new DeviceSettingsManager(*this));
}

bool DeviceSettingsManager::GetDeviceSettingsDataFromStorage(ByteBuffer& oData,
                                                             unsigned long& ulCrc) const
{
    if (!m_oPrinter
             .Ombrel_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
                 s_pszValueName, oData))
    {
        oData.clear();
        m_ulCrc = 0;
        m_fRead = false;
        return false;
    }
    m_ulCrc = Crc32::GetCrc(oData.empty() ? nullptr : oData.data(),
                            static_cast<DWORD>(oData.size()), 0xFFFFFFFF);
    ulCrc = m_ulCrc;
    m_fRead = true;
    return true;
}

bool DeviceSettingsManager::GetDeviceSettingsRawListForDataModel(AttributeBytesRawList& oList) const
{
    ByteBuffer oData;
    unsigned long ulCrc = 0;
    if (!GetDeviceSettingsDataFromStorage(oData, ulCrc))
        return false;
    PersistentAttributes oAttributes(oData, false, nullptr);
    oAttributes.GetAttributeBytesListForNameSpace(
        PersistentAttributes::GetDataModelDocPropNameSpaceId(), oList);
    return true;
}

const AttributeBytesIndexedList& DeviceSettingsManager::GetAttributeBytesIndexedListRef() const
{
    if (!m_poList)
    {
        // Filled as a local and moved in last, so an exception during the import leaves m_poList
        // null and the next call tries again. Without a stored value the empty list is kept too,
        // and later calls do not read storage again.
        auto poList = std::make_unique<AttributeBytesIndexedList>();
        AttributeBytesRawList oRaw;
        if (GetDeviceSettingsRawListForDataModel(oRaw))
            poList->ImportFromRawList(oRaw);
        m_poList = std::move(poList);
    }
    return *m_poList;
}

AttributeBytesIndexedList& DeviceSettingsManager::GetAttributeBytesIndexedListRef()
{
    // The cast selects the const overload, which does the loading; without it this method would
    // call itself without end.
    static_cast<const DeviceSettingsManager&>(*this).GetAttributeBytesIndexedListRef();
    return *m_poList;
}

bool DeviceSettingsManager::WriteRawList(const AttributeBytesRawList& oList)
{
    AttributeBytesNameSpaces oNameSpaces;
    oNameSpaces.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(),
                                       oList);
    const ByteBuffer oState = PersistentAttributes(oNameSpaces).GetPersistentAttributesState();
    // A write that fails is reported: the caller must not take the settings
    // as stored.
    return m_oPrinter
        .Ombrel_cannot_use_SetPrinterDataEx_use_SetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
            Printer::s_pszPrinterDriverData, s_pszValueName, REG_BINARY, oState.data(),
            static_cast<DWORD>(oState.size()));
}

bool DeviceSettingsManager::SaveUpdatedAttributeBytesIndexedList()
{
    if (!m_poList)
        return false;
    AttributeBytesRawList oRaw;
    oRaw.ImportFromIndexedList(*m_poList);
    return WriteRawList(oRaw);
}

bool DeviceSettingsManager::SaveUpdatedDeviceSettingsFromDataModel(
    const AttributeBytesRawList& oList)
{
    // Dropped before the write, so even after a failed write the next access reloads what storage
    // holds. References handed out by GetAttributeBytesIndexedListRef dangle from here on.
    m_poList.reset();
    return WriteRawList(oList);
}
