// Security records of files and registry keys, kept in the machine's store.
#include "platform/identity/securityrecords.h"

#include "platform/core/hexdigit.h"
#include "platform/core/text.h"
#include "platform/identity/objectrecords.h"
#include "platform/paths/windowspath.h"
#include "platform/registry/effectiveuser.h"
#include "platform/registry/iregistrystore.h"
#include "platform/registry/registryapi.h"
#include "platform/registry/registrypath.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unordered_map>

namespace platform
{

namespace
{

constexpr char16_t s_szRecordsKey[] = u"HKEY_LOCAL_MACHINE\\SYSTEM\\Security\\Objects\\";
constexpr char16_t s_szLabelSidPrefix[] = u"S-1-16-";

// Standard rights, as the security service numbers them.
constexpr DWORD s_dwReadControl = 0x00020000;
constexpr DWORD s_dwWriteDac = 0x00040000;
constexpr DWORD s_dwWriteOwner = 0x00080000;

std::u16string Ascii(const char* psz)
{
    std::u16string s;
    for (; *psz != '\0'; ++psz)
        s.push_back(static_cast<char16_t>(static_cast<unsigned char>(*psz)));
    return s;
}

std::u16string Hex(DWORD dw)
{
    char sz[16];
    std::snprintf(sz, sizeof(sz), "0x%x", static_cast<unsigned>(dw));
    return Ascii(sz);
}

std::u16string FlagsText(BYTE bFlags)
{
    std::u16string s;
    if (bFlags & OBJECT_INHERIT_ACE)
        s += u"OI";
    if (bFlags & CONTAINER_INHERIT_ACE)
        s += u"CI";
    if (bFlags & INHERITED_ACE)
        s += u"ID";
    return s;
}

bool ParseFlags(std::u16string_view s, BYTE& bFlags)
{
    bFlags = 0;
    for (std::size_t i = 0; i + 1 < s.size() + 1 && i < s.size(); i += 2)
    {
        const std::u16string_view sFlag = s.substr(i, 2);
        if (sFlag == u"OI")
            bFlags |= OBJECT_INHERIT_ACE;
        else if (sFlag == u"CI")
            bFlags |= CONTAINER_INHERIT_ACE;
        else if (sFlag == u"ID")
            bFlags |= INHERITED_ACE;
        else
            return false;
    }
    return true;
}

bool ParseHex(std::u16string_view s, DWORD& dw)
{
    if (s.size() < 3 || s.size() > 10 || s[0] != u'0' || (s[1] != u'x' && s[1] != u'X'))
        return false;
    dw = 0;
    for (char16_t ch : s.substr(2))
    {
        const int iDigit = platform::HexDigitValue(ch);
        if (iDigit < 0)
            return false;
        dw = dw * 16 + static_cast<DWORD>(iDigit);
    }
    return true;
}

// Splits "(a;b;c;d)" at its semicolons; false when it is not of that form.
bool SplitEntry(std::u16string_view sEntry, std::vector<std::u16string_view>& vsFields)
{
    vsFields.clear();
    if (sEntry.size() < 2 || sEntry.front() != u'(' || sEntry.back() != u')')
        return false;
    sEntry = sEntry.substr(1, sEntry.size() - 2);
    std::size_t uStart = 0;
    for (std::size_t i = 0; i <= sEntry.size(); ++i)
        if (i == sEntry.size() || sEntry[i] == u';')
        {
            vsFields.push_back(sEntry.substr(uStart, i - uStart));
            uStart = i + 1;
        }
    return vsFields.size() == 4;
}

bool IsSidText(std::u16string_view s)
{
    if (s.size() < 5 || s.substr(0, 2) != u"S-")
        return false;
    for (char16_t ch : s.substr(2))
        if (!(ch == u'-' || (ch >= u'0' && ch <= u'9')))
            return false;
    return true;
}

// The one name by which the checks, the records and their cache know an
// object, whatever spelling reached it: a file's is the path that the file
// mapping opens (GetCanonicalWindowsPath); a key's is its full path as the
// store reads it ("HKEY_CURRENT_USER" the effective user's hive, "HKLM" and
// "HKEY_CLASSES_ROOT" the machine's), folded as the store compares names
// (RegistryPath::Fold), a '/' being a character of a key's name. False for
// text that names no object.
bool CanonicalName(DWORD dwObjectType, std::u16string_view sPath, std::u16string& sName)
{
    if (sPath.empty())
        return false;
    if (dwObjectType == SE_FILE_OBJECT)
        return GetCanonicalWindowsPath(sPath, sName) == ERROR_SUCCESS;
    RegistryPath oPath;
    if (RegistryPath::Parse(sPath, oPath) != ERROR_SUCCESS)
        return false;
    sName = RegistryPath::Fold(oPath.ToString());
    return true;
}

// The canonical name of the object that holds the object of a canonical
// name: its folder or its parent key; empty for a drive's root, a share and a
// hive's root.
std::u16string ParentName(DWORD dwObjectType, const std::u16string& sName)
{
    if (dwObjectType == SE_FILE_OBJECT)
        return GetResolvedParent(sName);
    const std::size_t uSeparator = sName.find_last_of(u'\\');
    return uSeparator == std::u16string::npos ? std::u16string() : sName.substr(0, uSeparator);
}

// The key of an object's record: a 64-bit FNV-1a hash of its canonical name.
std::u16string RecordKey(DWORD dwObjectType, const std::u16string& sName)
{
    std::uint64_t uiHash = 0xcbf29ce484222325ull;
    for (char16_t ch : sName)
    {
        uiHash ^= ch;
        uiHash *= 0x100000001b3ull;
    }
    char sz[24];
    std::snprintf(sz, sizeof(sz), "%016llx", static_cast<unsigned long long>(uiHash));
    return std::u16string(s_szRecordsKey) +
           (dwObjectType == SE_FILE_OBJECT ? u"Files\\" : u"Keys\\") + Ascii(sz);
}

std::vector<std::uint8_t> StringBytes(std::u16string_view s)
{
    std::vector<std::uint8_t> vb;
    for (char16_t ch : s)
    {
        vb.push_back(static_cast<std::uint8_t>(ch & 0xFF));
        vb.push_back(static_cast<std::uint8_t>(ch >> 8));
    }
    vb.push_back(0);
    vb.push_back(0);
    return vb;
}

std::u16string BytesString(const std::vector<std::uint8_t>& vb)
{
    std::u16string s;
    for (std::size_t i = 0; i + 1 < vb.size(); i += 2)
        s.push_back(static_cast<char16_t>(vb[i] | (vb[i + 1] << 8)));
    while (!s.empty() && s.back() == u'\0')
        s.pop_back();
    return s;
}

// The record stored for exactly this path; fFound false when there is none.
// A record whose key lacks its path or its descriptor, or whose descriptor
// cannot be read, answers ERROR_INVALID_DATA: it cannot be judged.
LSTATUS ReadOwnRecord(DWORD dwObjectType, const std::u16string& sName, SecurityRecord& oRecord,
                      bool& fFound)
{
    fFound = false;
    const std::u16string sKey = RecordKey(dwObjectType, sName);
    static constexpr std::u16string_view s_asNames[] = {u"Path", u"Descriptor"};
    std::vector<RegistryValue> voValues;
    const LSTATUS lStatus =
        IRegistryStore::Default().QueryMultipleValues(sKey, s_asNames, voValues);
    if (lStatus == ERROR_FILE_NOT_FOUND)
        return ERROR_SUCCESS;
    if (lStatus == ERROR_CANTREAD)
        return ERROR_INVALID_DATA;
    if (lStatus != ERROR_SUCCESS)
        return lStatus;
    if (BytesString(voValues[0].vbData) != sName)
        return ERROR_SUCCESS;  // another path of the same hash: not this object's
    SecurityRecord oRead;
    if (!ParseSecurityRecord(BytesString(voValues[1].vbData), oRead))
        return ERROR_INVALID_DATA;
    oRecord = std::move(oRead);
    fFound = true;
    return ERROR_SUCCESS;
}

// The stamp that changes with every change of a record, so that every process
// knows when the records it keeps are stale: a random number, written after
// the record it announces.
constexpr char16_t s_szStampKey[] = u"HKEY_LOCAL_MACHINE\\SYSTEM\\Security\\Objects";
constexpr char16_t s_szStampValue[] = u"Stamp";

LSTATUS WriteNewStamp()
{
    static std::mutex s_mtxRandom;
    static std::mt19937_64 s_oRandom{std::random_device{}()};
    std::uint64_t uiStamp;
    {
        std::lock_guard<std::mutex> oLock(s_mtxRandom);
        uiStamp = s_oRandom();
    }
    std::uint8_t abStamp[8];
    for (int i = 0; i < 8; ++i)
        abStamp[i] = static_cast<std::uint8_t>(uiStamp >> (8 * i));
    return IRegistryStore::Default().SetValue(s_szStampKey, s_szStampValue, REG_QWORD, abStamp);
}

// The records read so far, for the store and the stamp they were read under.
// A check reads the stamp (one point query) and, while it is unchanged, finds
// the records of the path and its ancestors here.
class RecordCache final
{
public:
    struct Entry
    {
        bool fFound = false;
        SecurityRecord oRecord;
    };

    // Makes the cache belong to this store and stamp, emptying it when either
    // changed; the stamp was read under the stamp hive's write mark `uiMark`.
    void Validate(std::uint64_t uiStore, const std::vector<std::uint8_t>& vbStamp,
                  std::uint64_t uiMark)
    {
        std::lock_guard<std::mutex> oLock(m_mtx);
        if (uiStore != m_uiStore || vbStamp != m_vbStamp)
        {
            m_mapEntries.clear();
            m_fKeyRecordsCounted = false;
            m_uiStore = uiStore;
            m_vbStamp = vbStamp;
        }
        m_uiMark = uiMark;
    }

    // The stamp of the store, when it was read under this write mark of its
    // hive: nothing has been committed to the hive since, so it is still the
    // stamp. The mark is read before the stamp, so a stamp is never kept under
    // a mark older than itself.
    bool StampUnder(std::uint64_t uiStore, std::uint64_t uiMark,
                    std::vector<std::uint8_t>& vbStamp) const
    {
        std::lock_guard<std::mutex> oLock(m_mtx);
        if (uiMark == 0 || uiStore != m_uiStore || uiMark != m_uiMark)
            return false;
        vbStamp = m_vbStamp;
        return true;
    }

    bool Find(const std::u16string& sKey, Entry& oEntry) const
    {
        std::lock_guard<std::mutex> oLock(m_mtx);
        const auto it = m_mapEntries.find(sKey);
        if (it == m_mapEntries.end())
            return false;
        oEntry = it->second;
        return true;
    }

    // Keeps what was read under this store and stamp only.
    void Add(std::uint64_t uiStore, const std::vector<std::uint8_t>& vbStamp,
             const std::u16string& sKey, const Entry& oEntry)
    {
        std::lock_guard<std::mutex> oLock(m_mtx);
        if (uiStore != m_uiStore || vbStamp != m_vbStamp)
            return;
        if (m_mapEntries.size() >= s_cMaxEntries)
            m_mapEntries.clear();
        m_mapEntries[sKey] = oEntry;
    }

    // How many keys have records, when counted under this store and stamp.
    bool FindKeyRecordCount(std::uint64_t uiStore, const std::vector<std::uint8_t>& vbStamp,
                            std::size_t& cRecords) const
    {
        std::lock_guard<std::mutex> oLock(m_mtx);
        if (!m_fKeyRecordsCounted || uiStore != m_uiStore || vbStamp != m_vbStamp)
            return false;
        cRecords = m_cKeyRecords;
        return true;
    }

    void AddKeyRecordCount(std::uint64_t uiStore, const std::vector<std::uint8_t>& vbStamp,
                           std::size_t cRecords)
    {
        std::lock_guard<std::mutex> oLock(m_mtx);
        if (uiStore != m_uiStore || vbStamp != m_vbStamp)
            return;
        m_fKeyRecordsCounted = true;
        m_cKeyRecords = cRecords;
    }

    void Clear()
    {
        std::lock_guard<std::mutex> oLock(m_mtx);
        m_mapEntries.clear();
        m_fKeyRecordsCounted = false;
        m_vbStamp.clear();
        m_uiStore = 0;
        m_uiMark = 0;
    }

private:
    static constexpr std::size_t s_cMaxEntries = 4096;
    mutable std::mutex m_mtx;
    std::uint64_t m_uiStore = 0;  ///< IRegistryStore::GetDefaultGeneration, 0 for none
    std::vector<std::uint8_t> m_vbStamp;
    std::uint64_t m_uiMark = 0;  ///< the stamp hive's write mark it was read under, 0 for none
    std::unordered_map<std::u16string, Entry> m_mapEntries;
    bool m_fKeyRecordsCounted = false;
    std::size_t m_cKeyRecords = 0;  ///< the keys with records, when counted
};

RecordCache& Cache()
{
    static RecordCache* const s_poCache = new RecordCache();  // lives through exit
    return *s_poCache;
}

bool HoldsSid(const TokenInfo& oToken, const std::u16string& sSid)
{
    if (oToken.sUserSid == sSid)
        return true;
    for (const std::u16string& sGroup : oToken.vsGroupSids)
        if (sGroup == sSid)
            return true;
    return false;
}

// Generic rights as the object's own: GENERIC_READ, _WRITE, _EXECUTE, _ALL.
DWORD MapGenericRights(DWORD dwObjectType, DWORD dwMask)
{
    struct Mapping
    {
        DWORD dwRead, dwWrite, dwExecute, dwAll;
    };
    static constexpr Mapping s_oFile{0x120089, 0x120116, 0x1200A0, 0x1F01FF};
    static constexpr Mapping s_oKey{0x20019, 0x20006, 0x20019, 0xF003F};
    const Mapping& oMapping = dwObjectType == SE_FILE_OBJECT ? s_oFile : s_oKey;
    DWORD dwMapped = dwMask & 0x0FFFFFFF;
    if (dwMask & 0x80000000)
        dwMapped |= oMapping.dwRead;
    if (dwMask & 0x40000000)
        dwMapped |= oMapping.dwWrite;
    if (dwMask & 0x20000000)
        dwMapped |= oMapping.dwExecute;
    if (dwMask & 0x10000000)
        dwMapped |= oMapping.dwAll;
    return dwMapped;
}

bool IsValidType(DWORD dwObjectType)
{
    return dwObjectType == SE_FILE_OBJECT || dwObjectType == SE_REGISTRY_KEY;
}

constexpr char16_t s_szUsersPrefix[] = u"HKEY_USERS\\";

// A user's hive that has no record of its own is that user's: the user (the
// token's, or the thread's effective user whose "HKEY_CURRENT_USER" it is),
// the local system and the administrators have every right; the default
// user's hive is read by everyone. Names are folded as the store folds them.
bool MayUseHive(std::u16string_view sHive, const TokenInfo& oToken, DWORD dwDesired)
{
    if (HoldsSid(oToken, SID_LOCAL_SYSTEM) || HoldsSid(oToken, SID_BUILTIN_ADMINISTRATORS))
        return true;
    if (sHive == u".DEFAULT")
        return (dwDesired & WRITING_RIGHTS_MASK) == 0;
    return (!oToken.sUserName.empty() && RegistryPath::Fold(oToken.sUserName) == sHive) ||
           RegistryPath::Fold(GetThreadEffectiveUser()) == sHive;
}

}  // namespace

std::u16string FormatSecurityRecord(const SecurityRecord& oRecord)
{
    std::u16string s;
    if (!oRecord.sOwnerSid.empty())
        s += u"O:" + oRecord.sOwnerSid;
    if (oRecord.fHasDacl)
    {
        s += u"D:";
        for (const AccessEntry& oEntry : oRecord.voDacl)
            s += u"(" + std::u16string(oEntry.bType == ACCESS_DENIED_ACE_TYPE ? u"D" : u"A") +
                 u";" + FlagsText(oEntry.bFlags) + u";" + Hex(oEntry.dwMask) + u";" + oEntry.sSid +
                 u")";
    }
    if (oRecord.fHasLabel)
    {
        char sz[16];
        std::snprintf(sz, sizeof(sz), "%u", static_cast<unsigned>(oRecord.dwIntegrityLevel));
        s += u"S:(ML;" + FlagsText(oRecord.bLabelFlags) + u";" + Hex(oRecord.dwLabelPolicy) + u";" +
             s_szLabelSidPrefix + Ascii(sz) + u")";
    }
    return s;
}

bool ParseSecurityRecord(std::u16string_view sText, SecurityRecord& oRecord)
{
    SecurityRecord oRead;
    std::vector<std::u16string_view> vsFields;
    std::size_t uPos = 0;
    // Reads one "(...)" at uPos into vsFields.
    auto fnNextEntry = [&]() -> bool
    {
        const std::size_t uEnd = sText.find(u')', uPos);
        if (uEnd == std::u16string_view::npos)
            return false;
        const bool fOk = SplitEntry(sText.substr(uPos, uEnd - uPos + 1), vsFields);
        uPos = uEnd + 1;
        return fOk;
    };
    if (sText.substr(uPos, 2) == u"O:")
    {
        uPos += 2;
        std::size_t uEnd = uPos;
        if (uEnd < sText.size() && sText[uEnd] == u'S')
            ++uEnd;
        while (uEnd < sText.size() &&
               (sText[uEnd] == u'-' || (sText[uEnd] >= u'0' && sText[uEnd] <= u'9')))
            ++uEnd;
        if (!IsSidText(sText.substr(uPos, uEnd - uPos)))
            return false;
        oRead.sOwnerSid.assign(sText.substr(uPos, uEnd - uPos));
        uPos = uEnd;
    }
    if (sText.substr(uPos, 2) == u"D:")
    {
        oRead.fHasDacl = true;
        uPos += 2;
        while (uPos < sText.size() && sText[uPos] == u'(')
        {
            AccessEntry oEntry;
            if (!fnNextEntry() || (vsFields[0] != u"A" && vsFields[0] != u"D") ||
                !ParseFlags(vsFields[1], oEntry.bFlags) || !ParseHex(vsFields[2], oEntry.dwMask) ||
                !IsSidText(vsFields[3]))
                return false;
            oEntry.bType = vsFields[0] == u"D" ? ACCESS_DENIED_ACE_TYPE : ACCESS_ALLOWED_ACE_TYPE;
            oEntry.sSid.assign(vsFields[3]);
            oRead.voDacl.push_back(std::move(oEntry));
        }
    }
    if (sText.substr(uPos, 2) == u"S:")
    {
        uPos += 2;
        const std::u16string_view sPrefix(s_szLabelSidPrefix);
        if (!fnNextEntry() || vsFields[0] != u"ML" || !ParseFlags(vsFields[1], oRead.bLabelFlags) ||
            !ParseHex(vsFields[2], oRead.dwLabelPolicy) ||
            vsFields[3].substr(0, sPrefix.size()) != sPrefix ||
            vsFields[3].size() == sPrefix.size())
            return false;
        DWORD dwLevel = 0;
        for (char16_t ch : vsFields[3].substr(sPrefix.size()))
        {
            if (ch < u'0' || ch > u'9' || dwLevel > 0x0FFFFFFF)
                return false;
            dwLevel = dwLevel * 10 + static_cast<DWORD>(ch - u'0');
        }
        oRead.fHasLabel = true;
        oRead.dwIntegrityLevel = dwLevel;
    }
    if (uPos != sText.size())
        return false;
    oRecord = std::move(oRead);
    return true;
}

namespace
{

constexpr char16_t s_szRecordsPathUpper[] = u"HKEY_LOCAL_MACHINE\\SYSTEM\\SECURITY";

// The local system and the administrators hold the privileges that take
// ownership of any object and restore any security.
bool IsPrivileged(const TokenInfo& oToken)
{
    return HoldsSid(oToken, SID_LOCAL_SYSTEM) || HoldsSid(oToken, SID_BUILTIN_ADMINISTRATORS);
}

// A record's key in the store and what it holds.
LSTATUS WriteRecordValues(DWORD dwObjectType, const std::u16string& sName,
                          const SecurityRecord& oRecord)
{
    const RegistryValue aoValues[] = {
        {u"Path", REG_SZ, StringBytes(sName)},
        {u"Descriptor", REG_SZ, StringBytes(FormatSecurityRecord(oRecord))},
    };
    return IRegistryStore::Default().SetMultipleValues(RecordKey(dwObjectType, sName), aoValues);
}

// Every process sees the change at its next check.
LSTATUS AnnounceChange()
{
    Cache().Clear();
    return WriteNewStamp();
}

// Announces the records changed by a step that answered `lStatus`; that
// answer stays unless the step succeeded and the announcement failed.
LSTATUS AnnounceIfChanged(bool fChanged, LSTATUS lStatus)
{
    if (!fChanged)
        return lStatus;
    const LSTATUS lAnnounce = AnnounceChange();
    return lStatus != ERROR_SUCCESS ? lStatus : lAnnounce;
}

// The stored record with the parts `dwWhich` names taken from `oRecord`.
LSTATUS MergeAndWrite(DWORD dwObjectType, const std::u16string& sName,
                      const SecurityRecord& oRecord, DWORD dwWhich)
{
    SecurityRecord oStored;
    bool fFound = false;
    LSTATUS lStatus = ReadOwnRecord(dwObjectType, sName, oStored, fFound);
    if (lStatus != ERROR_SUCCESS && lStatus != ERROR_INVALID_DATA)
        return lStatus;
    if (dwWhich & OWNER_SECURITY_INFORMATION)
        oStored.sOwnerSid = oRecord.sOwnerSid;
    if (dwWhich & DACL_SECURITY_INFORMATION)
    {
        oStored.fHasDacl = oRecord.fHasDacl;
        oStored.voDacl = oRecord.voDacl;
    }
    if (dwWhich & LABEL_SECURITY_INFORMATION)
    {
        oStored.fHasLabel = oRecord.fHasLabel;
        oStored.dwIntegrityLevel = oRecord.dwIntegrityLevel;
        oStored.bLabelFlags = oRecord.bLabelFlags;
        oStored.dwLabelPolicy = oRecord.dwLabelPolicy;
    }
    lStatus = WriteRecordValues(dwObjectType, sName, oStored);
    Cache().Clear();
    return lStatus == ERROR_SUCCESS ? WriteNewStamp() : lStatus;
}

// Makes the cache belong to the store's present stamp; false when the stamp
// cannot be read (a check that cannot be made denies).
bool ValidateCache(std::uint64_t& uiStore, std::vector<std::uint8_t>& vbStamp)
{
    IRegistryStore& oStore = IRegistryStore::Default();
    uiStore = IRegistryStore::GetDefaultGeneration();
    RecordCache& oCache = Cache();
    const std::uint64_t uiMark = oStore.GetWriteMark(s_szStampKey);
    if (oCache.StampUnder(uiStore, uiMark, vbStamp))
        return true;
    DWORD dwStampType = 0;
    const LSTATUS lStamp = oStore.QueryValue(s_szStampKey, s_szStampValue, dwStampType, vbStamp);
    if (lStamp != ERROR_SUCCESS && lStamp != ERROR_FILE_NOT_FOUND)
        return false;
    if (lStamp == ERROR_FILE_NOT_FOUND)
        vbStamp.clear();
    oCache.Validate(uiStore, vbStamp, uiMark);
    return true;
}

// The record that judges the object of the canonical name: the access
// list and the label found apart, each on the object or else on its nearest
// ancestor that has one (of which the object inherits the inheritable part,
// marked inherited); a record that sets only a label keeps the list inherited
// from above; the owner is the object's own. With `fInheritedOnly` the
// object's own record is passed over: what it would have without one.
// `sHive` gets the user hive's folded name when the object lies in a
// user's hive that has no list of its own to give. Bounded by the path's
// length. ERROR_ACCESS_DENIED when a record cannot be read.
LSTATUS FindEffectiveRecord(DWORD dwObjectType, std::u16string sName, bool fInheritedOnly,
                            SecurityRecord& oRecord, std::u16string& sHive)
{
    sHive.clear();
    std::uint64_t uiStore = 0;
    std::vector<std::uint8_t> vbStamp;
    if (!ValidateCache(uiStore, vbStamp))
        return ERROR_ACCESS_DENIED;
    RecordCache& oCache = Cache();
    const bool fUserHive = dwObjectType == SE_REGISTRY_KEY && sName.starts_with(s_szUsersPrefix);
    oRecord = SecurityRecord();
    bool fDaclFound = false;
    bool fLabelFound = false;
    bool fOwn = true;
    while (!(fDaclFound && fLabelFound))
    {
        const std::u16string sKey = RecordKey(dwObjectType, sName);
        RecordCache::Entry oEntry;
        if (!(fOwn && fInheritedOnly) && !oCache.Find(sKey, oEntry))
        {
            if (ReadOwnRecord(dwObjectType, sName, oEntry.oRecord, oEntry.fFound) != ERROR_SUCCESS)
                return ERROR_ACCESS_DENIED;
            oCache.Add(uiStore, vbStamp, sKey, oEntry);
        }
        const SecurityRecord& oFound = oEntry.oRecord;
        if (oEntry.fFound && fOwn)
            oRecord.sOwnerSid = oFound.sOwnerSid;
        if (oEntry.fFound && oFound.fHasDacl && !fDaclFound)
        {
            fDaclFound = true;
            oRecord.fHasDacl = true;
            for (AccessEntry oAccess : oFound.voDacl)
                if (fOwn || (oAccess.bFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE)))
                {
                    if (!fOwn)
                        oAccess.bFlags |= INHERITED_ACE;
                    oRecord.voDacl.push_back(std::move(oAccess));
                }
        }
        if (oEntry.fFound && oFound.fHasLabel && !fLabelFound)
        {
            fLabelFound = true;
            if (fOwn || (oFound.bLabelFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE)))
            {
                oRecord.fHasLabel = true;
                oRecord.dwIntegrityLevel = oFound.dwIntegrityLevel;
                oRecord.bLabelFlags = oFound.bLabelFlags | (fOwn ? 0 : INHERITED_ACE);
                oRecord.dwLabelPolicy = oFound.dwLabelPolicy;
            }
        }
        if (fUserHive && sName.find(u'\\', std::size(s_szUsersPrefix) - 1) == std::u16string::npos)
        {
            if (!fDaclFound)  // a user's hive without a list of its own
                sHive = sName.substr(std::size(s_szUsersPrefix) - 1);
            break;
        }
        sName = ParentName(dwObjectType, sName);
        if (sName.empty())
            break;
        fOwn = false;
    }
    return ERROR_SUCCESS;
}

// The integrity level the object has once its label is that of `oNew`: its
// level, or without a label the one it then inherits (medium when none), so
// that taking a label away is judged as setting the level that follows.
DWORD LevelAfterLabelChange(DWORD dwObjectType, const std::u16string& sName,
                            const SecurityRecord& oNew)
{
    if (oNew.fHasLabel)
        return oNew.dwIntegrityLevel;
    SecurityRecord oInherited;
    std::u16string sHive;
    if (FindEffectiveRecord(dwObjectType, sName, true, oInherited, sHive) != ERROR_SUCCESS)
        return SECURITY_MANDATORY_SYSTEM_RID;  // cannot be told: judged as the highest
    return oInherited.fHasLabel ? oInherited.dwIntegrityLevel : SECURITY_MANDATORY_MEDIUM_RID;
}

// Whether the calling thread may make the change of `dwWhich` to the record
// of the canonical name, to the parts of `oNew`.
LSTATUS CheckSecurityChange(DWORD dwObjectType, const std::u16string& sName,
                            const SecurityRecord& oNew, DWORD dwWhich)
{
    if (dwObjectType == SE_REGISTRY_KEY && objectrecords::IsRecordsKeyPath(sName))
        return objectrecords::IsLocalSystemCaller() ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
    const TokenInfo oToken = GetEffectiveTokenInfo();
    if (IsPrivileged(oToken))
        return ERROR_SUCCESS;
    SecurityRecord oStored;
    bool fFound = false;
    if (ReadOwnRecord(dwObjectType, sName, oStored, fFound) != ERROR_SUCCESS)
        return ERROR_ACCESS_DENIED;
    const bool fOwner = fFound && !oStored.sOwnerSid.empty() && HoldsSid(oToken, oStored.sOwnerSid);
    DWORD dwNeeded = 0;
    if (dwWhich & DACL_SECURITY_INFORMATION)
        dwNeeded |= s_dwWriteDac;
    if ((dwWhich & LABEL_SECURITY_INFORMATION) && !fOwner)
        dwNeeded |= s_dwWriteOwner;
    if (dwWhich & OWNER_SECURITY_INFORMATION)
    {
        dwNeeded |= s_dwWriteOwner;
        if (!oNew.sOwnerSid.empty() && !HoldsSid(oToken, oNew.sOwnerSid))
            return ERROR_ACCESS_DENIED;  // ownership is taken, never given
    }
    if ((dwWhich & LABEL_SECURITY_INFORMATION) &&
        LevelAfterLabelChange(dwObjectType, sName, oNew) > oToken.dwIntegrityLevel)
        return ERROR_ACCESS_DENIED;
    return dwNeeded == 0 ? ERROR_SUCCESS : CheckAccess(dwObjectType, sName, dwNeeded);
}

// Whether the object of the canonical name exists: a key in the store (which
// folds names as the canonical name does), a file or folder below the machine
// root (the canonical name maps to the very file). A record is written only
// for an object that exists, so that the records are bounded by the objects.
LSTATUS ObjectExists(DWORD dwObjectType, const std::u16string& sName)
{
    if (dwObjectType == SE_REGISTRY_KEY)
        return IRegistryStore::Default().OpenKey(sName, KEY_QUERY_VALUE);
    std::filesystem::path oPath;
    const LSTATUS lStatus = MapWindowsPath(sName, oPath);
    if (lStatus != ERROR_SUCCESS)
        return lStatus;
    struct stat oStat
    {
    };
    return ::lstat(oPath.c_str(), &oStat) == 0 ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

}  // namespace

LSTATUS GetSecurityRecord(DWORD dwObjectType, std::u16string_view sPath, SecurityRecord& oRecord)
{
    std::u16string sName;
    if (!IsValidType(dwObjectType) || !CanonicalName(dwObjectType, sPath, sName))
        return ERROR_INVALID_PARAMETER;
    bool fFound = false;
    SecurityRecord oRead;
    const LSTATUS lStatus = ReadOwnRecord(dwObjectType, sName, oRead, fFound);
    if (lStatus == ERROR_SUCCESS)
        oRecord = fFound ? oRead : SecurityRecord();
    return lStatus;
}

LSTATUS SetSecurityRecord(DWORD dwObjectType, std::u16string_view sPath,
                          const SecurityRecord& oRecord, DWORD dwWhich)
{
    std::u16string sName;
    if (!IsValidType(dwObjectType) || !CanonicalName(dwObjectType, sPath, sName))
        return ERROR_INVALID_PARAMETER;
    // A record belongs to an object: none is written for a missing one, so
    // that nobody makes records that an object made later would take.
    if (const LSTATUS lExists = ObjectExists(dwObjectType, sName); lExists != ERROR_SUCCESS)
        return lExists == ERROR_PATH_NOT_FOUND ? ERROR_FILE_NOT_FOUND : lExists;
    if (const LSTATUS lCheck = CheckSecurityChange(dwObjectType, sName, oRecord, dwWhich);
        lCheck != ERROR_SUCCESS)
        return lCheck;
    return MergeAndWrite(dwObjectType, sName, oRecord, dwWhich);
}

LSTATUS DeleteSecurityRecord(DWORD dwObjectType, std::u16string_view sPath)
{
    std::u16string sName;
    if (!IsValidType(dwObjectType) || !CanonicalName(dwObjectType, sPath, sName))
        return ERROR_INVALID_PARAMETER;
    SecurityRecord oStored;
    bool fFound = false;
    const LSTATUS lRead = ReadOwnRecord(dwObjectType, sName, oStored, fFound);
    if (lRead == ERROR_SUCCESS && !fFound)
        return ERROR_SUCCESS;
    // Removing a record is changing its list, and its label when it has one.
    const DWORD dwWhich =
        DACL_SECURITY_INFORMATION | (oStored.fHasLabel ? LABEL_SECURITY_INFORMATION : DWORD{0});
    if (const LSTATUS lCheck = CheckSecurityChange(dwObjectType, sName, SecurityRecord(), dwWhich);
        lCheck != ERROR_SUCCESS)
        return lCheck;
    // The owner stays: the object inherits its list and label again.
    if (!oStored.sOwnerSid.empty())
    {
        SecurityRecord oOwnerOnly;
        oOwnerOnly.sOwnerSid = oStored.sOwnerSid;
        const LSTATUS lWrite = WriteRecordValues(dwObjectType, sName, oOwnerOnly);
        return lWrite == ERROR_SUCCESS ? AnnounceChange() : lWrite;
    }
    const LSTATUS lStatus = IRegistryStore::Default().DeleteTree(RecordKey(dwObjectType, sName));
    Cache().Clear();
    if (lStatus == ERROR_FILE_NOT_FOUND)
        return ERROR_SUCCESS;
    return lStatus == ERROR_SUCCESS ? WriteNewStamp() : lStatus;
}

bool IsAccessAllowed(const SecurityRecord& oRecord, const TokenInfo& oToken, DWORD dwDesired)
{
    const DWORD dwLabelLevel =
        oRecord.fHasLabel ? oRecord.dwIntegrityLevel : SECURITY_MANDATORY_MEDIUM_RID;
    const DWORD dwLabelPolicy =
        oRecord.fHasLabel ? oRecord.dwLabelPolicy : SYSTEM_MANDATORY_LABEL_NO_WRITE_UP;
    if (oToken.dwIntegrityLevel < dwLabelLevel &&
        (dwLabelPolicy & SYSTEM_MANDATORY_LABEL_NO_WRITE_UP) &&
        (dwDesired & WRITING_RIGHTS_MASK) != 0)
        return false;
    if (!oRecord.fHasDacl)
        return true;
    // The owner reads and changes the list whatever the list says.
    DWORD dwGranted = !oRecord.sOwnerSid.empty() && HoldsSid(oToken, oRecord.sOwnerSid)
                          ? (s_dwReadControl | s_dwWriteDac)
                          : 0;
    if ((dwGranted & dwDesired) == dwDesired)
        return true;
    for (const AccessEntry& oEntry : oRecord.voDacl)
    {
        if (!HoldsSid(oToken, oEntry.sSid))
            continue;
        if (oEntry.bType == ACCESS_DENIED_ACE_TYPE)
        {
            if ((oEntry.dwMask & dwDesired & ~dwGranted) != 0)
                return false;
        }
        else
        {
            dwGranted |= oEntry.dwMask;
            if ((dwGranted & dwDesired) == dwDesired)
                return true;
        }
    }
    return (dwGranted & dwDesired) == dwDesired;
}

LSTATUS CheckAccess(DWORD dwObjectType, std::u16string_view sPath, DWORD dwDesired)
{
    if (!IsValidType(dwObjectType) || sPath.empty())
        return ERROR_INVALID_PARAMETER;
    // Every check that cannot be made denies: text that names no object, an
    // unreadable stamp or record.
    std::u16string sName;
    SecurityRecord oRecord;
    std::u16string sHive;
    if (!CanonicalName(dwObjectType, sPath, sName) ||
        FindEffectiveRecord(dwObjectType, std::move(sName), false, oRecord, sHive) != ERROR_SUCCESS)
        return ERROR_ACCESS_DENIED;
    const TokenInfo oToken = GetEffectiveTokenInfo();
    if (!sHive.empty() && !MayUseHive(sHive, oToken, MapGenericRights(dwObjectType, dwDesired)))
        return ERROR_ACCESS_DENIED;
    for (AccessEntry& oAccess : oRecord.voDacl)
        oAccess.dwMask = MapGenericRights(dwObjectType, oAccess.dwMask);
    return IsAccessAllowed(oRecord, oToken, MapGenericRights(dwObjectType, dwDesired))
               ? ERROR_SUCCESS
               : ERROR_ACCESS_DENIED;
}

namespace objectrecords
{

namespace
{

// The records of one kind whose paths lie below the canonical name, each
// with its path. Reads every record of that kind: records are few.
LSTATUS FindRecordsBelow(DWORD dwObjectType, const std::u16string& sName,
                         std::vector<std::pair<std::u16string, std::u16string>>& voFound)
{
    voFound.clear();
    IRegistryStore& oStore = IRegistryStore::Default();
    const std::u16string sFolder =
        std::u16string(s_szRecordsKey) + (dwObjectType == SE_FILE_OBJECT ? u"Files" : u"Keys");
    std::vector<std::u16string> vsRecords;
    std::vector<RegistryValue> voValues;
    LSTATUS lStatus = oStore.ListKey(sFolder, vsRecords, voValues);
    if (lStatus == ERROR_FILE_NOT_FOUND)
        return ERROR_SUCCESS;
    if (lStatus != ERROR_SUCCESS)
        return lStatus;
    const std::u16string sPrefix = sName.ends_with(u'\\') ? sName : sName + u"\\";
    for (const std::u16string& sRecord : vsRecords)
    {
        const std::u16string sKey = sFolder + u"\\" + sRecord;
        DWORD dwType = 0;
        std::vector<std::uint8_t> vbPath;
        lStatus = oStore.QueryValue(sKey, u"Path", dwType, vbPath);
        if (lStatus == ERROR_FILE_NOT_FOUND)
            continue;
        if (lStatus != ERROR_SUCCESS)
            return lStatus;
        std::u16string sPath = BytesString(vbPath);
        if (sPath.starts_with(sPrefix))
            voFound.emplace_back(sKey, std::move(sPath));
    }
    return ERROR_SUCCESS;
}

// Removes the record of exactly this path; fRemoved tells whether there was one.
LSTATUS RemoveOwnRecord(DWORD dwObjectType, const std::u16string& sName, bool& fRemoved)
{
    fRemoved = false;
    SecurityRecord oStored;
    bool fFound = false;
    const LSTATUS lRead = ReadOwnRecord(dwObjectType, sName, oStored, fFound);
    if (lRead == ERROR_SUCCESS && !fFound)
        return ERROR_SUCCESS;
    const LSTATUS lStatus = IRegistryStore::Default().DeleteTree(RecordKey(dwObjectType, sName));
    if (lStatus == ERROR_FILE_NOT_FOUND)
        return ERROR_SUCCESS;
    fRemoved = lStatus == ERROR_SUCCESS;
    return lStatus;
}

// The canonical names of the paths; false when one of them names no object.
bool CanonicalNames(DWORD dwObjectType, std::span<const std::u16string> vsPaths,
                    std::vector<std::u16string>& vsNames)
{
    vsNames.resize(vsPaths.size());
    for (std::size_t i = 0; i < vsPaths.size(); ++i)
        if (!CanonicalName(dwObjectType, vsPaths[i], vsNames[i]))
            return false;
    return true;
}

bool SameSecurity(const SecurityRecord& o1, const SecurityRecord& o2)
{
    return o1.fHasDacl == o2.fHasDacl && o1.voDacl == o2.voDacl && o1.fHasLabel == o2.fHasLabel &&
           (!o1.fHasLabel ||
            (o1.dwIntegrityLevel == o2.dwIntegrityLevel && o1.bLabelFlags == o2.bLabelFlags &&
             o1.dwLabelPolicy == o2.dwLabelPolicy));
}

}  // namespace

bool IsRecordsKeyPath(std::u16string_view sKeyPath)
{
    std::u16string sName;
    if (!CanonicalName(SE_REGISTRY_KEY, sKeyPath, sName))
        return false;
    const std::u16string_view sRecords(s_szRecordsPathUpper);
    return sName.starts_with(sRecords) &&
           (sName.size() == sRecords.size() || sName[sRecords.size()] == u'\\');
}

bool IsLocalSystemCaller()
{
    return GetEffectiveTokenInfo().sUserSid == SID_LOCAL_SYSTEM;
}

bool HoldsRestorePrivilege()
{
    return IsPrivileged(GetEffectiveTokenInfo());
}

LSTATUS SetRecordAsPlatform(DWORD dwObjectType, std::u16string_view sPath,
                            const SecurityRecord& oRecord, DWORD dwWhich)
{
    std::u16string sName;
    if (!IsValidType(dwObjectType) || !CanonicalName(dwObjectType, sPath, sName))
        return ERROR_INVALID_PARAMETER;
    return MergeAndWrite(dwObjectType, sName, oRecord, dwWhich);
}

LSTATUS DeleteRecordsOfDeletedObject(DWORD dwObjectType, std::u16string_view sPath, bool fBelow)
{
    std::u16string sName;
    if (!IsValidType(dwObjectType) || !CanonicalName(dwObjectType, sPath, sName))
        return ERROR_INVALID_PARAMETER;
    bool fChanged = false;
    LSTATUS lStatus = RemoveOwnRecord(dwObjectType, sName, fChanged);
    std::vector<std::pair<std::u16string, std::u16string>> voBelow;
    if (lStatus == ERROR_SUCCESS && fBelow)
        lStatus = FindRecordsBelow(dwObjectType, sName, voBelow);
    for (std::size_t i = 0; lStatus == ERROR_SUCCESS && i < voBelow.size(); ++i)
    {
        lStatus = IRegistryStore::Default().DeleteTree(voBelow[i].first);
        if (lStatus == ERROR_FILE_NOT_FOUND)
            lStatus = ERROR_SUCCESS;
        fChanged = true;
    }
    return AnnounceIfChanged(fChanged, lStatus);
}

LSTATUS RecordCreatedObjects(DWORD dwObjectType, std::span<const std::u16string> vsPaths)
{
    std::vector<std::u16string> vsNames;
    if (!IsValidType(dwObjectType) || !CanonicalNames(dwObjectType, vsPaths, vsNames))
        return ERROR_INVALID_PARAMETER;
    if (vsNames.empty())
        return ERROR_SUCCESS;
    const TokenInfo oToken = GetEffectiveTokenInfo();
    const bool fPrivileged = IsPrivileged(oToken);
    SecurityRecord oOwned;
    oOwned.sOwnerSid = oToken.sUserSid;
    bool fChanged = false;
    LSTATUS lStatus = ERROR_SUCCESS;
    for (std::size_t i = 0; lStatus == ERROR_SUCCESS && i < vsNames.size(); ++i)
    {
        const std::u16string& sName = vsNames[i];
        if (!fPrivileged)
        {
            // Her record names her the owner and nothing else: the new object
            // inherits its list and label. It replaces whatever a record of
            // that name said.
            lStatus = WriteRecordValues(dwObjectType, sName, oOwned);
            fChanged = true;
            continue;
        }
        // The administrators' object has no record; one left under its name
        // by an object deleted around the platform is not the new object's.
        bool fRemoved = false;
        lStatus = RemoveOwnRecord(dwObjectType, sName, fRemoved);
        fChanged = fChanged || fRemoved;
    }
    return AnnounceIfChanged(fChanged, lStatus);
}

LSTATUS RecordCreatedObject(DWORD dwObjectType, std::u16string_view sPath)
{
    const std::u16string asMade[] = {std::u16string(sPath)};
    return RecordCreatedObjects(dwObjectType, asMade);
}

LSTATUS DeleteRecordsOfDeletedKeys(std::span<const std::u16string> vsPaths)
{
    if (vsPaths.empty())
        return ERROR_SUCCESS;
    std::uint64_t uiStore = 0;
    std::vector<std::uint8_t> vbStamp;
    if (!ValidateCache(uiStore, vbStamp))
        return ERROR_ACCESS_DENIED;
    RecordCache& oCache = Cache();
    // Whichever is fewer is read: the records of keys (each by its path, for
    // the ones below the tree's root) or the keys deleted (each a look-up).
    // The count is kept under the stamp: it is made once per change of the
    // records.
    std::size_t cRecords = 0;
    if (!oCache.FindKeyRecordCount(uiStore, vbStamp, cRecords))
    {
        RegistryKeyInfo oRecords;
        const LSTATUS lInfo = IRegistryStore::Default().QueryKeyInfo(
            std::u16string(s_szRecordsKey) + u"Keys", oRecords);
        if (lInfo != ERROR_SUCCESS && lInfo != ERROR_FILE_NOT_FOUND)
            return lInfo;
        cRecords = lInfo == ERROR_SUCCESS ? oRecords.dwSubKeys : 0;
        oCache.AddKeyRecordCount(uiStore, vbStamp, cRecords);
    }
    if (cRecords == 0)
        return ERROR_SUCCESS;  // no key has a record
    if (cRecords <= vsPaths.size())
        return DeleteRecordsOfDeletedObject(SE_REGISTRY_KEY, vsPaths.front(), true);
    std::vector<std::u16string> vsNames;
    if (!CanonicalNames(SE_REGISTRY_KEY, vsPaths, vsNames))
        return ERROR_INVALID_PARAMETER;
    bool fChanged = false;
    LSTATUS lStatus = ERROR_SUCCESS;
    for (std::size_t i = 0; lStatus == ERROR_SUCCESS && i < vsNames.size(); ++i)
    {
        const std::u16string& sName = vsNames[i];
        // A key that the deletion's check found without a record of its own
        // under this stamp has none to remove.
        RecordCache::Entry oEntry;
        if (oCache.Find(RecordKey(SE_REGISTRY_KEY, sName), oEntry) && !oEntry.fFound)
            continue;
        bool fRemoved = false;
        lStatus = RemoveOwnRecord(SE_REGISTRY_KEY, sName, fRemoved);
        fChanged = fChanged || fRemoved;
    }
    return AnnounceIfChanged(fChanged, lStatus);
}

LSTATUS MoveRecordsOfMovedFile(std::u16string_view sFrom, std::u16string_view sTo, bool fFolder)
{
    std::u16string sNameFrom;
    std::u16string sNameTo;
    if (!CanonicalName(SE_FILE_OBJECT, sFrom, sNameFrom) ||
        !CanonicalName(SE_FILE_OBJECT, sTo, sNameTo))
        return ERROR_INVALID_PARAMETER;
    if (sNameFrom == sNameTo)
        return ERROR_SUCCESS;
    // What the file had where it was, and what it would inherit where it goes.
    SecurityRecord oOld;
    SecurityRecord oInheritedThere;
    std::u16string sHive;
    if (FindEffectiveRecord(SE_FILE_OBJECT, sNameFrom, false, oOld, sHive) != ERROR_SUCCESS ||
        FindEffectiveRecord(SE_FILE_OBJECT, sNameTo, true, oInheritedThere, sHive) != ERROR_SUCCESS)
        return ERROR_ACCESS_DENIED;
    SecurityRecord oOwn;
    bool fHadOwn = false;
    if (ReadOwnRecord(SE_FILE_OBJECT, sNameFrom, oOwn, fHadOwn) != ERROR_SUCCESS)
        return ERROR_ACCESS_DENIED;
    const bool fKeep =
        fHadOwn || (ParentName(SE_FILE_OBJECT, sNameFrom) != ParentName(SE_FILE_OBJECT, sNameTo) &&
                    !SameSecurity(oOld, oInheritedThere));
    std::vector<std::pair<std::u16string, std::u16string>> voBelow;
    LSTATUS lStatus =
        fFolder ? FindRecordsBelow(SE_FILE_OBJECT, sNameFrom, voBelow) : ERROR_SUCCESS;
    bool fChanged = false;
    bool fRemoved = false;
    if (lStatus == ERROR_SUCCESS)
        lStatus = RemoveOwnRecord(SE_FILE_OBJECT, sNameTo, fRemoved);  // the replaced file's
    fChanged = fChanged || fRemoved;
    if (lStatus == ERROR_SUCCESS && fKeep)
    {
        lStatus = WriteRecordValues(SE_FILE_OBJECT, sNameTo, oOld);
        fChanged = true;
    }
    if (lStatus == ERROR_SUCCESS)
        lStatus = RemoveOwnRecord(SE_FILE_OBJECT, sNameFrom, fRemoved);
    fChanged = fChanged || fRemoved;
    for (std::size_t i = 0; lStatus == ERROR_SUCCESS && i < voBelow.size(); ++i)
    {
        const std::u16string sNewPath = sNameTo + voBelow[i].second.substr(sNameFrom.size());
        SecurityRecord oBelow;
        bool fFound = false;
        lStatus = ReadOwnRecord(SE_FILE_OBJECT, voBelow[i].second, oBelow, fFound);
        if (lStatus == ERROR_SUCCESS && fFound)
            lStatus = WriteRecordValues(SE_FILE_OBJECT, sNewPath, oBelow);
        if (lStatus == ERROR_SUCCESS)
            lStatus = IRegistryStore::Default().DeleteTree(voBelow[i].first);
        fChanged = true;
    }
    return AnnounceIfChanged(fChanged, lStatus);
}

}  // namespace objectrecords

}  // namespace platform
