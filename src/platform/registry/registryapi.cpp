// Key handles over the registry store: a handle table of open keys with their
// access rights, and the size-probe protocol of value reads.
#include "platform/registry/registryapi.h"

#include "platform/identity/objectrecords.h"
#include "platform/identity/securityrecords.h"
#include "platform/registry/effectiveuser.h"
#include "platform/registry/iregistrystore.h"
#include "platform/registry/registrypath.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform
{

namespace
{

// One open key: its canonical store path and the rights it was opened with.
struct KeyHandle
{
    std::u16string sPath;
    REGSAM samGranted = 0;
    bool fPredefined = false;
    // The store and its hive's write mark, read before the key was found:
    // while both stay, nothing was committed since and the key still exists.
    // A mark of 0 tells nothing.
    std::uint64_t uiGeneration = 0;
    std::uint64_t uiMark = 0;
    // The key's creation serial in that store: a key made again at the same
    // path is another key, which the handle does not reach.
    std::uint64_t uiSerial = 0;
};

class HandleTable final
{
public:
    HKEY Add(KeyHandle oHandle)
    {
        std::lock_guard<std::mutex> oLock(m_mtx);
        m_uiNext += 4;
        const HKEY hKey = HandleFromValue<HKEY>(static_cast<std::intptr_t>(m_uiNext));
        m_mapHandles.emplace(m_uiNext, std::move(oHandle));
        return hKey;
    }

    bool Find(HKEY hKey, KeyHandle& oHandle) const
    {
        std::lock_guard<std::mutex> oLock(m_mtx);
        const auto it = m_mapHandles.find(reinterpret_cast<std::uintptr_t>(hKey));
        if (it == m_mapHandles.end())
            return false;
        oHandle = it->second;
        return true;
    }

    // Keeps a newer write mark under which the handle's key was found to be
    // still the same.
    void Remark(HKEY hKey, std::uint64_t uiMark)
    {
        std::lock_guard<std::mutex> oLock(m_mtx);
        const auto it = m_mapHandles.find(reinterpret_cast<std::uintptr_t>(hKey));
        if (it != m_mapHandles.end())
            it->second.uiMark = uiMark;
    }

    bool Remove(HKEY hKey)
    {
        std::lock_guard<std::mutex> oLock(m_mtx);
        return m_mapHandles.erase(reinterpret_cast<std::uintptr_t>(hKey)) != 0;
    }

    std::size_t Count() const
    {
        std::lock_guard<std::mutex> oLock(m_mtx);
        return m_mapHandles.size();
    }

private:
    mutable std::mutex m_mtx;
    std::uintptr_t m_uiNext = 0x10000;  ///< handle numbers are never reused
    std::unordered_map<std::uintptr_t, KeyHandle> m_mapHandles;
};

HandleTable& Handles()
{
    static HandleTable* const s_poTable = new HandleTable();  // lives through exit
    return *s_poTable;
}

// Counts the changes made through this process's handles, so that a probe
// answer kept for the next read is never used after a change.
std::atomic<std::uint64_t> s_uiChangeCount{0};

void NoteChange()
{
    s_uiChangeCount.fetch_add(1, std::memory_order_acq_rel);
}

// The value read by the last size probe of this thread, kept for the read that
// follows it.
struct ValueProbe
{
    bool fValid = false;
    HKEY hKey = nullptr;
    std::u16string sFoldedName;
    std::uint64_t uiChangeCount = 0;
    DWORD dwType = 0;
    std::vector<std::uint8_t> vbData;
};

struct MultipleValuesProbe
{
    bool fValid = false;
    HKEY hKey = nullptr;
    std::vector<std::u16string> vsFoldedNames;
    std::uint64_t uiChangeCount = 0;
    std::vector<RegistryValue> voValues;
};

thread_local ValueProbe t_oValueProbe;
thread_local MultipleValuesProbe t_oMultipleProbe;

void ForgetProbes()
{
    t_oValueProbe.fValid = false;
    t_oMultipleProbe.fValid = false;
}

bool IsPredefined(HKEY hKey)
{
    return hKey == HKEY_LOCAL_MACHINE || hKey == HKEY_CURRENT_USER || hKey == HKEY_USERS ||
           hKey == HKEY_CLASSES_ROOT;
}

LSTATUS Resolve(HKEY hKey, KeyHandle& oHandle)
{
    if (hKey == nullptr)
        return ERROR_INVALID_HANDLE;
    if (IsPredefined(hKey))
    {
        oHandle.fPredefined = true;
        oHandle.samGranted = KEY_ALL_ACCESS;
        if (hKey == HKEY_LOCAL_MACHINE)
            oHandle.sPath = u"HKEY_LOCAL_MACHINE";
        else if (hKey == HKEY_CURRENT_USER)
            oHandle.sPath = u"HKEY_CURRENT_USER";  // the effective user at each call
        else if (hKey == HKEY_USERS)
            oHandle.sPath = u"HKEY_USERS";
        else
            oHandle.sPath = u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes";
        return ERROR_SUCCESS;
    }
    return Handles().Find(hKey, oHandle) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

bool Grants(const KeyHandle& oHandle, REGSAM samNeeded)
{
    return (oHandle.samGranted & samNeeded) == samNeeded;
}

std::u16string Join(const std::u16string& sPath, std::u16string_view sSubKey)
{
    if (sSubKey.empty())
        return sPath;
    std::u16string sJoined = sPath;
    sJoined.push_back(u'\\');
    sJoined.append(sSubKey);
    return sJoined;
}

// The canonical path of a key below a handle: HKEY_CURRENT_USER becomes the
// effective user's hive now, so that the new handle stays on that hive.
LSTATUS Canonical(const std::u16string& sPath, std::u16string& sCanonical)
{
    RegistryPath oPath;
    const LSTATUS lResult = RegistryPath::Parse(sPath, oPath);
    if (lResult == ERROR_SUCCESS)
        sCanonical = oPath.ToString();
    return lResult;
}

// A handle for a key found to exist after `MarkedHandle` was called.
KeyHandle MarkedHandle(const std::u16string& sPath)
{
    KeyHandle oHandle{sPath};
    oHandle.uiGeneration = IRegistryStore::GetDefaultGeneration();
    oHandle.uiMark = IRegistryStore::Default().GetWriteMark(sPath);
    return oHandle;
}

// Whether the key of an opened handle was deleted since: it is missing, or
// the key at its path is another one (made again after a deletion). The
// mark is read before the key is looked for, and kept for the handle when the
// key is still its own.
bool IsDeleted(HKEY hKey, KeyHandle& oHandle)
{
    if (oHandle.fPredefined)
        return false;
    IRegistryStore& oStore = IRegistryStore::Default();
    const bool fSameStore = oHandle.uiGeneration == IRegistryStore::GetDefaultGeneration();
    const std::uint64_t uiMark = oStore.GetWriteMark(oHandle.sPath);
    if (oHandle.uiMark != 0 && fSameStore && uiMark == oHandle.uiMark)
        return false;
    std::uint64_t uiSerial = 0;
    const LSTATUS lResult = oStore.OpenKeySerial(oHandle.sPath, KEY_QUERY_VALUE, uiSerial);
    if (lResult == ERROR_FILE_NOT_FOUND)
        return true;
    // A serial of another store tells nothing (a test replaced the store).
    if (lResult == ERROR_SUCCESS && fSameStore && oHandle.uiSerial != 0 &&
        uiSerial != oHandle.uiSerial)
        return true;
    if (lResult == ERROR_SUCCESS && fSameStore && uiMark != 0)
    {
        oHandle.uiMark = uiMark;
        Handles().Remark(hKey, uiMark);
    }
    return false;
}

// A handle's key that is gone answers ERROR_KEY_DELETED.
LSTATUS KeyDeletedOr(HKEY hKey, KeyHandle& oHandle, LSTATUS lResult)
{
    if (lResult == ERROR_FILE_NOT_FOUND && IsDeleted(hKey, oHandle))
        return ERROR_KEY_DELETED;
    return lResult;
}

// The handle of hKey when it grants the rights needed and its key is still
// there.
LSTATUS ResolveGranting(HKEY hKey, REGSAM samNeeded, KeyHandle& oHandle)
{
    const LSTATUS lResult = Resolve(hKey, oHandle);
    if (lResult == ERROR_SUCCESS && !Grants(oHandle, samNeeded))
        return ERROR_ACCESS_DENIED;
    if (lResult == ERROR_SUCCESS && IsDeleted(hKey, oHandle))
        return ERROR_KEY_DELETED;
    return lResult;
}

// The parent's handle, while its key is still there, and the canonical path
// of its subkey.
LSTATUS ResolveSubKey(HKEY hParent, std::u16string_view sSubKey, KeyHandle& oParent,
                      std::u16string& sPath)
{
    const LSTATUS lResult = Resolve(hParent, oParent);
    if (lResult != ERROR_SUCCESS)
        return lResult;
    if (IsDeleted(hParent, oParent))
        return ERROR_KEY_DELETED;
    return Canonical(Join(oParent.sPath, sSubKey), sPath);
}

// The keys that hold the security records are the platform's: only the local
// system reaches them through handles, whatever their lists say.
bool IsRefusedRecordsKey(const std::u16string& sPath)
{
    return objectrecords::IsRecordsKeyPath(sPath) && !objectrecords::IsLocalSystemCaller();
}

// The access check of the thread's effective token on an existing key.
LSTATUS CheckKeyAccess(const std::u16string& sPath, REGSAM samGranted)
{
    if (IsRefusedRecordsKey(sPath))
        return ERROR_ACCESS_DENIED;
    return CheckAccess(SE_REGISTRY_KEY, sPath, samGranted);
}

// Opens an existing key for a new handle, checking the effective token's
// access; MAXIMUM_ALLOWED gets every right the hive and the key allow, at
// least reading.
LSTATUS OpenForHandle(const std::u16string& sPath, REGSAM samDesired, REGSAM& samGranted,
                      std::uint64_t& uiSerial)
{
    IRegistryStore& oStore = IRegistryStore::Default();
    samGranted = RegistryMapAccess(samDesired);
    LSTATUS lResult = oStore.OpenKeySerial(sPath, samGranted, uiSerial);
    if (lResult == ERROR_SUCCESS)
        lResult = CheckKeyAccess(sPath, samGranted);
    if (lResult == ERROR_ACCESS_DENIED && (samDesired & MAXIMUM_ALLOWED) != 0)
    {
        samGranted = KEY_READ;
        lResult = oStore.OpenKeySerial(sPath, samGranted, uiSerial);
        if (lResult == ERROR_SUCCESS)
            lResult = CheckKeyAccess(sPath, samGranted);
    }
    return lResult;
}

// Whether the effective token may create a key at sPath: the nearest key
// above it that exists must grant KEY_CREATE_SUB_KEY. `pvsMade`, when given,
// gets the keys that making it makes: sPath and the missing keys above it.
LSTATUS CheckCreateAccess(const std::u16string& sPath, std::vector<std::u16string>* pvsMade)
{
    IRegistryStore& oStore = IRegistryStore::Default();
    if (pvsMade != nullptr)
        pvsMade->assign(1, sPath);
    std::u16string sParent = sPath;
    while (true)
    {
        const std::size_t uSeparator = sParent.find_last_of(u'\\');
        if (uSeparator == std::u16string::npos)
            return ERROR_ACCESS_DENIED;
        sParent.resize(uSeparator);
        const LSTATUS lResult = oStore.OpenKey(sParent, KEY_QUERY_VALUE);
        if (lResult == ERROR_SUCCESS)
            return CheckKeyAccess(sParent, KEY_CREATE_SUB_KEY);
        if (lResult != ERROR_FILE_NOT_FOUND)
            return lResult;
        if (pvsMade != nullptr)
            pvsMade->push_back(sParent);
    }
}

void CopyName(const std::u16string& sName, WCHAR* pszName)
{
    std::memcpy(pszName, sName.data(), sName.size() * sizeof(WCHAR));
    pszName[sName.size()] = u'\0';
}

}  // namespace

REGSAM RegistryMapAccess(REGSAM samDesired)
{
    REGSAM samMapped = samDesired & (KEY_ALL_ACCESS | WRITE_DAC | WRITE_OWNER);
    if ((samDesired & GENERIC_READ) != 0 || (samDesired & GENERIC_EXECUTE) != 0)
        samMapped |= KEY_READ;
    if ((samDesired & GENERIC_WRITE) != 0)
        samMapped |= KEY_WRITE;
    if ((samDesired & (GENERIC_ALL | MAXIMUM_ALLOWED)) != 0)
        samMapped |= KEY_ALL_ACCESS;
    return samMapped;
}

LSTATUS RegistryCreateKey(HKEY hParent, std::u16string_view sSubKey, DWORD dwOptions,
                          REGSAM samDesired, HKEY* phResult, DWORD* pdwDisposition)
{
    ForgetProbes();
    if (phResult == nullptr)
        return ERROR_INVALID_PARAMETER;
    KeyHandle oParent;
    std::u16string sPath;
    LSTATUS lResult = ResolveSubKey(hParent, sSubKey, oParent, sPath);
    if (lResult != ERROR_SUCCESS)
        return lResult;

    IRegistryStore& oStore = IRegistryStore::Default();
    KeyHandle oHandle = MarkedHandle(sPath);
    REGSAM samGranted = 0;
    lResult = OpenForHandle(sPath, samDesired, samGranted, oHandle.uiSerial);
    DWORD dwDisposition = REG_OPENED_EXISTING_KEY;
    if (lResult == ERROR_FILE_NOT_FOUND)
    {
        if (!Grants(oParent, KEY_CREATE_SUB_KEY) || IsRefusedRecordsKey(sPath))
            return ERROR_ACCESS_DENIED;
        std::vector<std::u16string> vsMade;
        if ((lResult = CheckCreateAccess(sPath, &vsMade)) != ERROR_SUCCESS)
            return lResult;
        bool fCreated = false;
        samGranted = RegistryMapAccess(samDesired);
        lResult =
            oStore.CreateKey(sPath, (dwOptions & REG_OPTION_VOLATILE) != 0, samGranted, &fCreated);
        if (lResult == ERROR_SUCCESS)
        {
            NoteChange();
            if (fCreated)
            {
                // The creator owns the keys it made.
                dwDisposition = REG_CREATED_NEW_KEY;
                objectrecords::RecordCreatedObjects(SE_REGISTRY_KEY, vsMade);
            }
            // The key made, or the one another process made at the same moment.
            lResult = oStore.OpenKeySerial(sPath, KEY_QUERY_VALUE, oHandle.uiSerial);
        }
    }
    if (lResult != ERROR_SUCCESS)
        return lResult;
    oHandle.samGranted = samGranted;
    *phResult = Handles().Add(std::move(oHandle));
    if (pdwDisposition != nullptr)
        *pdwDisposition = dwDisposition;
    return ERROR_SUCCESS;
}

LSTATUS RegistryOpenKey(HKEY hParent, std::u16string_view sSubKey, REGSAM samDesired,
                        HKEY* phResult)
{
    ForgetProbes();
    if (phResult == nullptr)
        return ERROR_INVALID_PARAMETER;
    KeyHandle oParent;
    std::u16string sPath;
    LSTATUS lResult = ResolveSubKey(hParent, sSubKey, oParent, sPath);
    if (lResult != ERROR_SUCCESS)
        return lResult;
    KeyHandle oHandle = MarkedHandle(sPath);
    if ((lResult = OpenForHandle(sPath, samDesired, oHandle.samGranted, oHandle.uiSerial)) !=
        ERROR_SUCCESS)
        return lResult;
    *phResult = Handles().Add(std::move(oHandle));
    return ERROR_SUCCESS;
}

LSTATUS RegistryOpenCurrentUser(REGSAM samDesired, HKEY* phResult)
{
    ForgetProbes();
    if (phResult == nullptr)
        return ERROR_INVALID_PARAMETER;
    std::u16string sPath;
    LSTATUS lResult = Canonical(u"HKEY_CURRENT_USER", sPath);
    if (lResult != ERROR_SUCCESS)
        return lResult;
    KeyHandle oHandle = MarkedHandle(sPath);
    if ((lResult = OpenForHandle(sPath, samDesired, oHandle.samGranted, oHandle.uiSerial)) !=
        ERROR_SUCCESS)
        return lResult;
    *phResult = Handles().Add(std::move(oHandle));
    return ERROR_SUCCESS;
}

LSTATUS RegistryCloseKey(HKEY hKey)
{
    ForgetProbes();
    if (IsPredefined(hKey))
        return ERROR_SUCCESS;
    return Handles().Remove(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegistryQueryValue(HKEY hKey, std::u16string_view sName, DWORD* pdwType, BYTE* pbData,
                           DWORD* pcbData)
{
    const bool fProbe = pbData == nullptr;
    ValueProbe& oProbe = t_oValueProbe;
    t_oMultipleProbe.fValid = false;
    if (pbData != nullptr && pcbData == nullptr)
    {
        oProbe.fValid = false;
        return ERROR_INVALID_PARAMETER;
    }
    KeyHandle oHandle;
    LSTATUS lResult = ResolveGranting(hKey, KEY_QUERY_VALUE, oHandle);
    if (lResult != ERROR_SUCCESS)
    {
        oProbe.fValid = false;
        return lResult;
    }

    const std::uint64_t uiChangeCount = s_uiChangeCount.load(std::memory_order_acquire);
    std::u16string sFolded = RegistryPath::Fold(sName);
    const bool fFromProbe = oProbe.fValid && oProbe.hKey == hKey &&
                            oProbe.uiChangeCount == uiChangeCount && oProbe.sFoldedName == sFolded;
    if (!fFromProbe)
    {
        oProbe.fValid = false;
        lResult = IRegistryStore::Default().QueryValue(oHandle.sPath, sName, oProbe.dwType,
                                                       oProbe.vbData);
        if (lResult != ERROR_SUCCESS)
            return KeyDeletedOr(hKey, oHandle, lResult);
    }

    const DWORD cbValue = static_cast<DWORD>(oProbe.vbData.size());
    if (pdwType != nullptr)
        *pdwType = oProbe.dwType;
    if (fProbe || *pcbData < cbValue)
    {
        // Kept for the read that follows a probe or a too small buffer.
        if (pcbData != nullptr)
            *pcbData = cbValue;
        oProbe.fValid = true;
        oProbe.hKey = hKey;
        oProbe.sFoldedName = std::move(sFolded);
        oProbe.uiChangeCount = uiChangeCount;
        return fProbe ? ERROR_SUCCESS : ERROR_MORE_DATA;
    }
    if (cbValue != 0)
        std::memcpy(pbData, oProbe.vbData.data(), cbValue);
    *pcbData = cbValue;
    oProbe.fValid = false;
    return ERROR_SUCCESS;
}

namespace
{

/// Writes values of the key of `hKey` through `fnWrite(store, path, serial)`
/// once the handle is granted KEY_SET_VALUE.
template <typename Write>
LSTATUS WriteValuesOfKey(HKEY hKey, Write&& fnWrite)
{
    KeyHandle oHandle;
    LSTATUS lResult = ResolveGranting(hKey, KEY_SET_VALUE, oHandle);
    if (lResult != ERROR_SUCCESS)
        return lResult;
    // Written only into the handle's own key, in one step with the test that
    // it is still there: a deleted key stays gone, a key made again at its
    // path is another key. (A serial of another store tells nothing.)
    const bool fOwnSerial =
        !oHandle.fPredefined && oHandle.uiGeneration == IRegistryStore::GetDefaultGeneration();
    lResult = fnWrite(IRegistryStore::Default(), oHandle.sPath, fOwnSerial ? oHandle.uiSerial : 0);
    NoteChange();
    return lResult;
}

}  // namespace

LSTATUS RegistrySetValue(HKEY hKey, std::u16string_view sName, DWORD dwType, const BYTE* pbData,
                         DWORD cbData)
{
    ForgetProbes();
    if (pbData == nullptr && cbData != 0)
        return ERROR_INVALID_PARAMETER;
    RegistryValue oValue{std::u16string(sName), dwType,
                         std::vector<std::uint8_t>(pbData, pbData + (pbData ? cbData : 0))};
    return WriteValuesOfKey(
        hKey,
        [&](IRegistryStore& oStore, const std::u16string& sPath, std::uint64_t uiSerial) {
            return oStore.SetValuesOfKey(sPath, uiSerial,
                                         std::span<const RegistryValue>(&oValue, 1));
        });
}

LSTATUS RegistrySetValues(HKEY hKey, std::span<const RegistryValue> voValues)
{
    ForgetProbes();
    return WriteValuesOfKey(
        hKey, [&](IRegistryStore& oStore, const std::u16string& sPath, std::uint64_t uiSerial)
        { return oStore.SetValuesOfKey(sPath, uiSerial, voValues); });
}

LSTATUS RegistryDeleteValue(HKEY hKey, std::u16string_view sName)
{
    ForgetProbes();
    KeyHandle oHandle;
    LSTATUS lResult = ResolveGranting(hKey, KEY_SET_VALUE, oHandle);
    if (lResult != ERROR_SUCCESS)
        return lResult;
    lResult = IRegistryStore::Default().DeleteValue(oHandle.sPath, sName);
    NoteChange();
    return KeyDeletedOr(hKey, oHandle, lResult);
}

namespace
{

// The key of sPath and, with fTree, every key below it, each before its
// subkeys; ERROR_FILE_NOT_FOUND when the key is missing. `pvfValues`, when
// given, tells of each key whether it holds values. Bounded by the tree's
// size.
LSTATUS ListTree(const std::u16string& sPath, bool fTree, std::vector<std::u16string>& vsKeys,
                 std::vector<bool>* pvfValues = nullptr)
{
    IRegistryStore& oStore = IRegistryStore::Default();
    vsKeys.assign(1, sPath);
    if (pvfValues != nullptr)
        pvfValues->assign(1, false);
    for (std::size_t i = 0; i < vsKeys.size(); ++i)
    {
        std::vector<std::u16string> vsSubKeys;
        std::vector<RegistryValue> voValues;
        const LSTATUS lResult = oStore.ListKey(vsKeys[i], vsSubKeys, voValues);
        if (lResult == ERROR_FILE_NOT_FOUND && i > 0)
            continue;  // deleted meanwhile
        if (lResult != ERROR_SUCCESS)
            return lResult;
        if (pvfValues != nullptr)
        {
            (*pvfValues)[i] = !voValues.empty();
            pvfValues->resize(vsKeys.size() + (fTree ? vsSubKeys.size() : 0), false);
        }
        if (!fTree)
            break;
        const std::u16string sParent = vsKeys[i];
        for (const std::u16string& sName : vsSubKeys)
            vsKeys.push_back(sParent + u"\\" + sName);
    }
    return ERROR_SUCCESS;
}

// The access check of the thread's effective token on every key of a tree;
// with fRestore, the holders of the restore privilege pass (the records'
// keys stay the local system's).
LSTATUS CheckTreeAccess(const std::vector<std::u16string>& vsKeys, REGSAM samNeeded, bool fRestore)
{
    const bool fPrivileged = fRestore && objectrecords::HoldsRestorePrivilege();
    for (const std::u16string& sKey : vsKeys)
    {
        if (IsRefusedRecordsKey(sKey))
            return ERROR_ACCESS_DENIED;
        if (fPrivileged)
            continue;
        if (const LSTATUS lResult = CheckKeyAccess(sKey, samNeeded); lResult != ERROR_SUCCESS)
            return lResult;
    }
    return ERROR_SUCCESS;
}

// Deletes a subkey of a handle's key, or its tree: as the security service
// opens each key for deleting, every key deleted must grant DELETE (and, in a
// tree, the reading of its subkeys and values) to the thread's effective
// token, unless it holds the restore privilege. The records of the keys
// deleted go with them.
LSTATUS DeleteBelow(HKEY hKey, std::u16string_view sSubKey, bool fTree)
{
    ForgetProbes();
    KeyHandle oHandle;
    std::u16string sPath;
    LSTATUS lResult = ResolveSubKey(hKey, sSubKey, oHandle, sPath);
    if (lResult != ERROR_SUCCESS)
        return lResult;
    std::vector<std::u16string> vsKeys;
    lResult = ListTree(sPath, fTree, vsKeys);
    if (lResult == ERROR_SUCCESS)
        lResult = CheckTreeAccess(
            vsKeys, fTree ? DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE : DELETE, true);
    if (lResult != ERROR_SUCCESS && lResult != ERROR_FILE_NOT_FOUND)
        return lResult;
    IRegistryStore& oStore = IRegistryStore::Default();
    lResult = fTree ? oStore.DeleteTree(sPath) : oStore.DeleteKey(sPath);
    NoteChange();
    if (lResult == ERROR_SUCCESS)  // by the keys listed: the work grows with the tree alone
        objectrecords::DeleteRecordsOfDeletedKeys(vsKeys);
    return lResult;
}

}  // namespace

LSTATUS RegistryDeleteKey(HKEY hKey, std::u16string_view sSubKey)
{
    return DeleteBelow(hKey, sSubKey, false);
}

LSTATUS RegistryDeleteTree(HKEY hKey, std::u16string_view sSubKey)
{
    return DeleteBelow(hKey, sSubKey, true);
}

LSTATUS RegistryCopyTree(HKEY hSource, std::u16string_view sSubKey, HKEY hDestination)
{
    ForgetProbes();
    // Both handles must still reach their own keys, as for every call through
    // a handle.
    KeyHandle oSource;
    KeyHandle oDestination;
    std::u16string sSourcePath;
    LSTATUS lResult = ResolveSubKey(hSource, sSubKey, oSource, sSourcePath);
    if (lResult == ERROR_SUCCESS)
        lResult = ResolveGranting(hDestination, KEY_CREATE_SUB_KEY | KEY_SET_VALUE, oDestination);
    std::u16string sDestinationPath;
    if (lResult == ERROR_SUCCESS)
        lResult = Canonical(oDestination.sPath, sDestinationPath);
    if (lResult != ERROR_SUCCESS)
        return lResult;
    // Every key copied is read as the thread's effective token may read it.
    std::vector<std::u16string> vsKeys;
    std::vector<bool> vfValues;
    lResult = ListTree(sSourcePath, true, vsKeys, &vfValues);
    if (lResult == ERROR_SUCCESS)
        lResult = CheckTreeAccess(vsKeys, KEY_READ, false);
    if (lResult != ERROR_SUCCESS)
        return lResult;
    // Every key written is judged as the calls that write it one by one
    // would judge it: values into the destination's own key by the handle's
    // rights (RegistrySetValue); into a key below it that exists by
    // KEY_SET_VALUE on that key; a key made by KEY_CREATE_SUB_KEY on the
    // nearest key above it that exists (RegistryCreateKey). The records'
    // keys stay the local system's.
    IRegistryStore& oStore = IRegistryStore::Default();
    std::vector<std::u16string> vsMade;
    std::unordered_set<std::u16string> setMade;  // the keys made, by their folded names
    for (std::size_t i = 1; i < vsKeys.size(); ++i)
    {
        const std::u16string sTarget = sDestinationPath + vsKeys[i].substr(sSourcePath.size());
        if (IsRefusedRecordsKey(sTarget))
            return ERROR_ACCESS_DENIED;
        const std::u16string sTargetParent = sTarget.substr(0, sTarget.find_last_of(u'\\'));
        if (setMade.contains(RegistryPath::Fold(sTargetParent)))
        {
            // Below a key the copy makes: judged with it.
            setMade.insert(RegistryPath::Fold(sTarget));
            vsMade.push_back(sTarget);
            continue;
        }
        lResult = oStore.OpenKey(sTarget, KEY_QUERY_VALUE);
        if (lResult == ERROR_SUCCESS)
        {
            if (vfValues[i] && (lResult = CheckKeyAccess(sTarget, KEY_SET_VALUE)) != ERROR_SUCCESS)
                return lResult;
            continue;
        }
        if (lResult != ERROR_FILE_NOT_FOUND)
            return lResult;
        if ((lResult = CheckCreateAccess(sTarget, nullptr)) != ERROR_SUCCESS)
            return lResult;
        setMade.insert(RegistryPath::Fold(sTarget));
        vsMade.push_back(sTarget);
    }
    lResult = oStore.CopyTree(sSourcePath, sDestinationPath);
    NoteChange();
    if (lResult == ERROR_SUCCESS)  // the copier owns the keys it made
        objectrecords::RecordCreatedObjects(SE_REGISTRY_KEY, vsMade);
    return lResult;
}

LSTATUS RegistryEnumKey(HKEY hKey, DWORD dwIndex, WCHAR* pszName, DWORD* pcchName)
{
    ForgetProbes();
    if (pszName == nullptr || pcchName == nullptr)
        return ERROR_INVALID_PARAMETER;
    KeyHandle oHandle;
    LSTATUS lResult = ResolveGranting(hKey, KEY_ENUMERATE_SUB_KEYS, oHandle);
    if (lResult != ERROR_SUCCESS)
        return lResult;
    std::u16string sName;
    lResult = IRegistryStore::Default().EnumKey(oHandle.sPath, dwIndex, sName);
    if (lResult != ERROR_SUCCESS)
        return KeyDeletedOr(hKey, oHandle, lResult);
    if (sName.size() + 1 > *pcchName)
        return ERROR_MORE_DATA;
    CopyName(sName, pszName);
    *pcchName = static_cast<DWORD>(sName.size());
    return ERROR_SUCCESS;
}

LSTATUS RegistryListSubKeys(HKEY hKey, std::vector<std::u16string>& vsNames)
{
    ForgetProbes();
    KeyHandle oHandle;
    LSTATUS lResult = ResolveGranting(hKey, KEY_ENUMERATE_SUB_KEYS, oHandle);
    if (lResult != ERROR_SUCCESS)
        return lResult;
    std::vector<std::u16string> vsSubKeys;
    std::vector<RegistryValue> voValues;
    lResult = IRegistryStore::Default().ListKey(oHandle.sPath, vsSubKeys, voValues);
    if (lResult != ERROR_SUCCESS)
        return KeyDeletedOr(hKey, oHandle, lResult);
    vsNames = std::move(vsSubKeys);
    return ERROR_SUCCESS;
}

LSTATUS RegistryEnumValue(HKEY hKey, DWORD dwIndex, WCHAR* pszName, DWORD* pcchName, DWORD* pdwType,
                          BYTE* pbData, DWORD* pcbData)
{
    ForgetProbes();
    if (pszName == nullptr || pcchName == nullptr || (pbData != nullptr && pcbData == nullptr))
        return ERROR_INVALID_PARAMETER;
    KeyHandle oHandle;
    LSTATUS lResult = ResolveGranting(hKey, KEY_QUERY_VALUE, oHandle);
    if (lResult != ERROR_SUCCESS)
        return lResult;
    RegistryValue oValue;
    lResult = IRegistryStore::Default().EnumValue(oHandle.sPath, dwIndex, oValue);
    if (lResult != ERROR_SUCCESS)
        return KeyDeletedOr(hKey, oHandle, lResult);
    const DWORD cbValue = static_cast<DWORD>(oValue.vbData.size());
    const bool fNameFits = oValue.sName.size() + 1 <= *pcchName;
    const bool fDataFits = pbData == nullptr || *pcbData >= cbValue;
    if (pdwType != nullptr)
        *pdwType = oValue.dwType;
    if (pcbData != nullptr)
        *pcbData = cbValue;
    if (!fNameFits || !fDataFits)
        return ERROR_MORE_DATA;
    CopyName(oValue.sName, pszName);
    *pcchName = static_cast<DWORD>(oValue.sName.size());
    if (pbData != nullptr && cbValue != 0)
        std::memcpy(pbData, oValue.vbData.data(), cbValue);
    return ERROR_SUCCESS;
}

LSTATUS RegistryQueryInfoKey(HKEY hKey, DWORD* pcSubKeys, DWORD* pcchMaxSubKeyLen, DWORD* pcValues,
                             DWORD* pcchMaxValueNameLen, DWORD* pcbMaxValueLen,
                             std::uint64_t* puiLastWriteTime)
{
    ForgetProbes();
    KeyHandle oHandle;
    LSTATUS lResult = ResolveGranting(hKey, KEY_QUERY_VALUE, oHandle);
    if (lResult != ERROR_SUCCESS)
        return lResult;
    RegistryKeyInfo oInfo;
    lResult = IRegistryStore::Default().QueryKeyInfo(oHandle.sPath, oInfo);
    if (lResult != ERROR_SUCCESS)
        return KeyDeletedOr(hKey, oHandle, lResult);
    if (pcSubKeys != nullptr)
        *pcSubKeys = oInfo.dwSubKeys;
    if (pcchMaxSubKeyLen != nullptr)
        *pcchMaxSubKeyLen = oInfo.dwMaxSubKeyLen;
    if (pcValues != nullptr)
        *pcValues = oInfo.dwValues;
    if (pcchMaxValueNameLen != nullptr)
        *pcchMaxValueNameLen = oInfo.dwMaxValueNameLen;
    if (pcbMaxValueLen != nullptr)
        *pcbMaxValueLen = oInfo.dwMaxValueLen;
    if (puiLastWriteTime != nullptr)
        *puiLastWriteTime = oInfo.uiLastWriteTime;
    return ERROR_SUCCESS;
}

LSTATUS RegistryQueryMultipleValues(HKEY hKey, VALENTW* aoValues, DWORD nValues, WCHAR* pBuffer,
                                    DWORD* pcbTotal)
{
    MultipleValuesProbe& oProbe = t_oMultipleProbe;
    t_oValueProbe.fValid = false;
    if (pcbTotal == nullptr || (aoValues == nullptr && nValues != 0))
    {
        oProbe.fValid = false;
        return ERROR_INVALID_PARAMETER;
    }
    KeyHandle oHandle;
    LSTATUS lResult = ResolveGranting(hKey, KEY_QUERY_VALUE, oHandle);
    if (lResult != ERROR_SUCCESS)
    {
        oProbe.fValid = false;
        return lResult;
    }

    std::vector<std::u16string_view> vsNames;
    std::vector<std::u16string> vsFolded;
    vsNames.reserve(nValues);
    vsFolded.reserve(nValues);
    for (DWORD i = 0; i < nValues; ++i)
    {
        const WCHAR* pszName = aoValues[i].ve_valuename;
        vsNames.push_back(pszName == nullptr ? std::u16string_view()
                                             : std::u16string_view(pszName));
        vsFolded.push_back(RegistryPath::Fold(vsNames.back()));
    }
    const std::uint64_t uiChangeCount = s_uiChangeCount.load(std::memory_order_acquire);
    const bool fFromProbe = oProbe.fValid && oProbe.hKey == hKey &&
                            oProbe.uiChangeCount == uiChangeCount &&
                            oProbe.vsFoldedNames == vsFolded;
    if (!fFromProbe)
    {
        oProbe.fValid = false;
        lResult =
            IRegistryStore::Default().QueryMultipleValues(oHandle.sPath, vsNames, oProbe.voValues);
        if (lResult != ERROR_SUCCESS)
            return KeyDeletedOr(hKey, oHandle, lResult);
    }

    std::size_t cbTotal = 0;
    for (const RegistryValue& oValue : oProbe.voValues)
        cbTotal += oValue.vbData.size();
    if (cbTotal > 0xFFFFFFFFu)
    {
        oProbe.fValid = false;
        return ERROR_INVALID_PARAMETER;
    }
    if (cbTotal > 0 && (pBuffer == nullptr || *pcbTotal < cbTotal))
    {
        // Kept for the read with a buffer of the size named here.
        *pcbTotal = static_cast<DWORD>(cbTotal);
        oProbe.fValid = true;
        oProbe.hKey = hKey;
        oProbe.vsFoldedNames = std::move(vsFolded);
        oProbe.uiChangeCount = uiChangeCount;
        return ERROR_MORE_DATA;
    }
    auto* pbBuffer = reinterpret_cast<BYTE*>(pBuffer);
    std::size_t iOffset = 0;
    for (DWORD i = 0; i < nValues; ++i)
    {
        const RegistryValue& oValue = oProbe.voValues[i];
        aoValues[i].ve_type = oValue.dwType;
        aoValues[i].ve_valuelen = static_cast<DWORD>(oValue.vbData.size());
        aoValues[i].ve_valueptr = reinterpret_cast<DWORD_PTR>(pbBuffer + iOffset);
        if (!oValue.vbData.empty())
            std::memcpy(pbBuffer + iOffset, oValue.vbData.data(), oValue.vbData.size());
        iOffset += oValue.vbData.size();
    }
    *pcbTotal = static_cast<DWORD>(cbTotal);
    oProbe.fValid = false;
    return ERROR_SUCCESS;
}

std::u16string RegistryGetKeyPath(HKEY hKey)
{
    KeyHandle oHandle;
    if (Resolve(hKey, oHandle) != ERROR_SUCCESS)
        return std::u16string();
    if (hKey == HKEY_CURRENT_USER)
        Canonical(oHandle.sPath, oHandle.sPath);
    return oHandle.sPath;
}

std::size_t RegistryGetOpenHandleCount()
{
    return Handles().Count();
}

}  // namespace platform
