// DeviceSettingsManager: the device settings of one printer (installed options
// and the like) kept in its printer data as a persistent-attributes block
// whose data-model name space holds an attribute-bytes list.
//
// Printer data "PrinterDriverData" \ "VlkDeviceSettings" (REG_BINARY): the
// PersistentAttributes state (header and compressed name spaces). No checksum
// is stored beside it: the checksum of a read is the CRC-32 (seed 0xFFFFFFFF)
// of the whole stored value.
#pragma once

#include "platform/exports.h"
#include "utilities/attributebytes/attributebytesreader.h"
#include "utilities/utilitiesdll/bytebuffer.h"

#include <memory>

class AttributeBytesIndexedList;
class AttributeBytesRawList;
class Printer;

/// Bound to a `Printer` that must outlive it; used by one thread at a time;
/// no lock: two stores of one printer in different processes overwrite each
/// other (the last writer wins). While the attribute list lives, reads of it
/// do not see other processes' changes.
class QDSUPPORT_API DeviceSettingsManager : public AttributeBytesReader
{
public:
    static constexpr const char16_t* s_pszValueName = u"VlkDeviceSettings";

    explicit DeviceSettingsManager(Printer& oPrinter);
    ~DeviceSettingsManager() override;
    DeviceSettingsManager& operator=(const DeviceSettingsManager&) = delete;

    /// Reads the stored value: true with the bytes and their checksum (also
    /// kept in the object); false with oData empty, crc unchanged.
    bool GetDeviceSettingsDataFromStorage(ByteBuffer& oData, unsigned long& ulCrc) const;
    /// The data-model name space's list of the stored value; false (the list
    /// untouched) when there is no value.
    bool GetDeviceSettingsRawListForDataModel(AttributeBytesRawList& oList) const;

    /// The store's attribute list, loaded on first use and kept (changes
    /// included) until SaveUpdatedDeviceSettingsFromDataModel or destruction.
    const AttributeBytesIndexedList& GetAttributeBytesIndexedListRef() const override;
    AttributeBytesIndexedList& GetAttributeBytesIndexedListRef() override;
    void Dump() const override {}

    /// Writes the store's list back; false when no list was loaded or the
    /// printer data could not be written.
    bool SaveUpdatedAttributeBytesIndexedList();
    /// Discards the store's list (the next request reloads it) and writes
    /// oList; false when the printer data could not be written.
    bool SaveUpdatedDeviceSettingsFromDataModel(const AttributeBytesRawList& oList);

    bool WereSettingsRead() const { return m_fRead; }

    /// A copy with its own deep copy of the list (for callers that change one
    /// without the other).
    std::unique_ptr<DeviceSettingsManager> Clone() const;

private:
    DeviceSettingsManager(const DeviceSettingsManager& oOther);
    bool WriteRawList(const AttributeBytesRawList& oList);

    Printer& m_oPrinter;
    mutable std::unique_ptr<AttributeBytesIndexedList> m_poList;
    mutable bool m_fRead = false;
    mutable unsigned long m_ulCrc = 0;
};
