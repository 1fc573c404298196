// The bindings of registry values to members.
#include "utilities/registry/registrydatamap.h"

#include "utilities/registry/registrykey.h"
#include "utilities/utilitiesdll/bytebuffer.h"

#include <cstring>

namespace
{

// The queried data of an entry when it has the type and at least cbNeeded
// bytes; an empty buffer otherwise, and fTaken false.
ByteBuffer QueriedData(const platform::VALENTW* poEntry, DWORD dwType, DWORD cbNeeded, bool& fTaken)
{
    // The tests run left to right, so a null entry is never dereferenced. Both type and length
    // must fit: an eight-byte REG_QWORD is long enough for a 32-bit target, yet its type refuses
    // it.
    fTaken = poEntry != nullptr && poEntry->ve_type == dwType && poEntry->ve_valuelen >= cbNeeded;
    // fTaken stays true for data of length 0 when cbNeeded is 0, which lets the caller tell an
    // empty value from a refused one although both return an empty buffer.
    if (!fTaken || poEntry->ve_valuelen == 0)
        return ByteBuffer();
    // The entry holds the address as a number that points into the query's data buffer, so that
    // buffer must still be alive and unmoved here.
    return ByteBuffer(reinterpret_cast<const BYTE*>(poEntry->ve_valueptr), poEntry->ve_valuelen);
}

}  // namespace

// Only the entry's address is kept. If the container of entries reallocates, SetEntry must be
// called before the next update.
RegistryDataMap::RegistryDataMap(const CVString& sValueName, const platform::VALENTW* poEntry)
    : m_sValueName(sValueName), m_poEntry(poEntry)
{
}

RegistryDataMap::~RegistryDataMap() = default;

RegistryBoolDataMap::RegistryBoolDataMap(const CVString& sValueName,
                                         const platform::VALENTW* poEntry, bool* pfTarget)
    : RegistryDataMap(sValueName, poEntry), m_pfTarget(pfTarget)
{
}

void RegistryBoolDataMap::WriteValue(RegistryKey& oKey)
{
    oKey.SetBooleanValue(m_sValueName, *m_pfTarget);
}

void RegistryBoolDataMap::UpdateFromQueriedValue()
{
    bool fTaken = false;
    // One byte is enough, and longer data is accepted too.
    const ByteBuffer oData = QueriedData(m_poEntry, REG_BINARY, 1, fTaken);
    if (fTaken)
        *m_pfTarget = oData.getAsBoolValue();
}

RegistryLongDataMap::RegistryLongDataMap(const CVString& sValueName,
                                         const platform::VALENTW* poEntry, std::int32_t* plTarget)
    : RegistryDataMap(sValueName, poEntry), m_plTarget(plTarget)
{
}

void RegistryLongDataMap::WriteValue(RegistryKey& oKey)
{
    oKey.SetLongValue(m_sValueName, *m_plTarget);
}

void RegistryLongDataMap::UpdateFromQueriedValue()
{
    bool fTaken = false;
    // The minimum of 4 keeps getAsLongValue from meeting data too short for it, so a damaged value
    // leaves the target as it was instead of throwing.
    const ByteBuffer oData = QueriedData(m_poEntry, REG_DWORD, 4, fTaken);
    if (fTaken)
        *m_plTarget = oData.getAsLongValue();
}

RegistryLong64DataMap::RegistryLong64DataMap(const CVString& sValueName,
                                             const platform::VALENTW* poEntry,
                                             std::int64_t* pllTarget)
    : RegistryDataMap(sValueName, poEntry), m_pllTarget(pllTarget)
{
}

void RegistryLong64DataMap::WriteValue(RegistryKey& oKey)
{
    oKey.SetLong64Value(m_sValueName, *m_pllTarget);
}

void RegistryLong64DataMap::UpdateFromQueriedValue()
{
    bool fTaken = false;
    const ByteBuffer oData = QueriedData(m_poEntry, REG_QWORD, 8, fTaken);
    if (fTaken)
        *m_pllTarget = oData.getAsLong64Value();
}

RegistryStringDataMap::RegistryStringDataMap(const CVString& sValueName,
                                             const platform::VALENTW* poEntry, CVString* psTarget)
    : RegistryDataMap(sValueName, poEntry), m_psTarget(psTarget)
{
}

void RegistryStringDataMap::WriteValue(RegistryKey& oKey)
{
    oKey.SetStringValue(m_sValueName, *m_psTarget);
}

void RegistryStringDataMap::UpdateFromQueriedValue()
{
    bool fTaken = false;
    // With a minimum of 0, an empty REG_SZ is taken and sets the target to the empty string; a
    // missing or differently typed entry keeps the old text.
    const ByteBuffer oData = QueriedData(m_poEntry, REG_SZ, 0, fTaken);
    if (!fTaken)
        return;
    // The text up to its terminator (or the end of the data).
    std::u16string sText;
    // Testing i + 1 ignores an odd last byte: five bytes give two units, from offsets 0 and 2.
    for (std::size_t i = 0; i + 1 < oData.size(); i += 2)
    {
        // The low byte comes first, so the bytes 41 00 give 0x0041, the letter A.
        const char16_t ch = static_cast<char16_t>(oData[i] | (oData[i + 1] << 8));
        if (ch == u'\0')
            break;
        sText.push_back(ch);
    }
    *m_psTarget = CVString(std::u16string_view(sText));
}
