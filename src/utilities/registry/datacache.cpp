// The per-user data cache.
#include "utilities/registry/datacache.h"

#include "utilities/compression/cabcompressedbuffer.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/crc32.h"

#include <chrono>
#include <memory>

namespace
{

void AppendLittleEndian(ByteBuffer& oOut, DWORD dwValue)
{
    for (int i = 0; i < 4; ++i)
        oOut.push_back(static_cast<BYTE>(dwValue >> (8 * i)));
}

DWORD ReadLittleEndian(const BYTE* pb)
{
    return static_cast<DWORD>(pb[0]) | (static_cast<DWORD>(pb[1]) << 8) |
           (static_cast<DWORD>(pb[2]) << 16) | (static_cast<DWORD>(pb[3]) << 24);
}

FILETIME NowAsFileTime()
{
    const auto iNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    const std::uint64_t uiTicks = static_cast<std::uint64_t>(iNs / 100) + 116444736000000000ull;
    return FILETIME{static_cast<DWORD>(uiTicks), static_cast<DWORD>(uiTicks >> 32)};
}

DWORD PayloadCrc(const ByteBuffer& oPayload, std::size_t cbPayload, DWORD dwCheckValue)
{
    return Crc32::GetCrc(cbPayload == 0 ? nullptr : oPayload.data(), static_cast<DWORD>(cbPayload),
                         dwCheckValue);
}

CVString WithoutTrailingBackslash(const CVString& sPath)
{
    CVString sTrimmed = sPath;
    if (!sTrimmed.IsEmpty() && sTrimmed[sTrimmed.GetLength() - 1] == u'\\')
        sTrimmed = sTrimmed.Left(sTrimmed.GetLength() - 1);
    return sTrimmed;
}

}  // namespace

DataCache::DataCache(const CVString& sRegistryPath, DWORD dwSeed, bool fCompress)
    : m_sCachePath(WithoutTrailingBackslash(sRegistryPath)),
      m_oUser(CVString(u"PrinterDriver")),
      m_fCompress(fCompress)
{
    if (m_sCachePath.IsEmpty())
        QD_THROW(ExceptionDataCacheFailure);
    // The path's units and its terminator.
    ByteBuffer oPath(m_sCachePath);
    oPath.appendNullChar();
    m_dwCheckValue = Crc32::GetCrc(oPath.data(), static_cast<DWORD>(oPath.size()), dwSeed);
}

DataCache::DataCache(HKEY hHive, const CVString& sRegistryPath, DWORD dwSeed, bool fCompress)
    : DataCache(sRegistryPath, dwSeed, fCompress)
{
    m_oUser.SetHKEY(hHive);
}

DataCache::~DataCache() = default;

void DataCache::SetHKEY(HKEY hHive)
{
    m_oUser.SetHKEY(hHive);
}

bool DataCache::SetCachedValue(const char16_t* pszName, const ByteBuffer& oData, bool /*fUnused*/)
{
    if (oData.empty() || m_sCachePath.IsEmpty() || pszName == nullptr)
        return false;
    ByteBuffer oValue;
    if (m_fCompress && oData.size() > s_cbCompressAbove)
    {
        CabCompressedBuffer oCompressed;
        oCompressed.Store(oData);
        oValue = oCompressed.GetCompressedBufferState();
        if (oValue.size() >= oData.size())
            oValue = oData;  // no room saved: stored as it is
    }
    else
    {
        oValue = oData;
    }
    const std::size_t cbPayload = oValue.size();
    const FILETIME ftNow = NowAsFileTime();
    AppendLittleEndian(oValue, ftNow.dwLowDateTime);
    AppendLittleEndian(oValue, ftNow.dwHighDateTime);
    AppendLittleEndian(oValue, PayloadCrc(oValue, cbPayload, m_dwCheckValue));
    // A failed write answers false: the caller must not take the value as cached.
    return m_oUser.StoreUserDataBytesInRegistry(m_sCachePath, pszName, false, oValue, true);
}

bool DataCache::SetCachedValue(const char16_t* pszName, bool fValue, bool fUnused)
{
    return SetCachedValue(pszName, ByteBuffer::createFromBoolValue(fValue), fUnused);
}

bool DataCache::SetCachedValue(const char16_t* pszName, LONG lValue, bool fUnused)
{
    return SetCachedValue(pszName, ByteBuffer::createFromLongValue(lValue), fUnused);
}

bool DataCache::SetCachedValue(const char16_t* pszName, const CVString& sValue, bool fUnused)
{
    return SetCachedValue(pszName, ByteBuffer(sValue), fUnused);
}

void DataCache::GetCachedBytesValue(const char16_t* pszName, ByteBuffer& oData,
                                    FILETIME* pftWritten, bool fSpoolersArea)
{
    if (m_sCachePath.IsEmpty() || pszName == nullptr || !DoesCacheExist(pszName, fSpoolersArea))
        return;
    oData = m_oUser.GetUserDataBytesFromRegistry(m_sCachePath, pszName, ByteBuffer(), true,
                                                 fSpoolersArea);
    // A value too short to hold its trailer was not written here: absent.
    if (oData.size() < s_cbTrailer)
    {
        oData.clear();
        return;
    }
    const std::size_t cbPayload = oData.size() - s_cbTrailer;
    const BYTE* pbTrailer = oData.data() + cbPayload;
    if (pftWritten != nullptr)
        *pftWritten = FILETIME{ReadLittleEndian(pbTrailer), ReadLittleEndian(pbTrailer + 4)};
    const DWORD dwStoredCrc = ReadLittleEndian(pbTrailer + 8);
    oData.resize(cbPayload);
    if (PayloadCrc(oData, cbPayload, m_dwCheckValue) == dwStoredCrc)
        CabCompressedBuffer::TryToUncompressStateData(oData);
    else
        oData.clear();
}

bool DataCache::GetCachedBoolValue(const char16_t* pszName, bool fDefault, FILETIME* pftWritten)
{
    ByteBuffer oData;
    GetCachedBytesValue(pszName, oData, pftWritten, false);
    return oData.empty() ? fDefault : oData[0] != 0;
}

LONG DataCache::GetCachedLongValue(const char16_t* pszName, LONG lDefault, FILETIME* pftWritten)
{
    ByteBuffer oData;
    GetCachedBytesValue(pszName, oData, pftWritten, false);
    return oData.empty() ? lDefault : oData.getAsLongValue();
}

CVString DataCache::GetCachedStringValue(const char16_t* pszName, const CVString& sDefault,
                                         FILETIME* pftWritten)
{
    ByteBuffer oData;
    GetCachedBytesValue(pszName, oData, pftWritten, false);
    return oData.empty() ? sDefault : oData.getAsStringValue();
}

bool DataCache::DoesCacheExist(const char16_t* pszName, bool fSpoolersArea)
{
    if (m_sCachePath.IsEmpty() || pszName == nullptr)
        return false;
    return m_oUser.DoesUserDataExistInRegistry(m_sCachePath, pszName, true, fSpoolersArea);
}

void DataCache::DeleteCache(const char16_t* pszName, bool fDeleteKey)
{
    if (m_sCachePath.IsEmpty() || pszName == nullptr)
        return;
    m_oUser.DeleteUserDataInRegistry(m_sCachePath, pszName, true);
    if (fDeleteKey)
        m_oUser.DeleteUserKeyInRegistry(m_sCachePath, true);
}
