// The registry store over SQLite: one database per hive, WAL mode, every
// change one transaction, every failure a Windows status code.
#include "platform/registry/sqliteregistrystore.h"

#include "platform/paths/machineroot.h"
#include "platform/registry/hive_internal.h"
#include "platform/registry/registryapi.h"
#include "platform/registry/registrystorechecks.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace platform
{

using namespace sqlitestore;

namespace
{

// Builds the file name of a user's hive. The name is folded first, so spellings that fold alike
// share one file; letters A to Z are then written in lower case, digits, '-' and '_' stay, and any
// other code unit becomes '%' with four hex digits. "S-1-5" gives "s-1-5.db" and a space gives
// "%0020". As '%', '.' and '/' are escaped too, the result is one path component and two different
// folded names never meet in one file. UserOfFileName reads it back.
std::string FileNameOfUser(std::u16string_view sUser)
{
    std::string sName;
    for (char16_t ch : RegistryPath::Fold(sUser))
    {
        if (ch >= u'A' && ch <= u'Z')
        {
            sName.push_back(static_cast<char>(ch - u'A' + 'a'));
        }
        else if ((ch >= u'0' && ch <= u'9') || ch == u'-' || ch == u'_')
        {
            sName.push_back(static_cast<char>(ch));
        }
        else
        {
            char szEscape[8];
            // A char16_t is at most FFFF, so the escape is five characters and a terminator, which
            // fits the eight bytes. The fixed width is what lets UserOfFileName skip exactly four
            // digits.
            std::snprintf(szEscape, sizeof szEscape, "%%%04X", static_cast<unsigned>(ch));
            sName += szEscape;
        }
    }
    return sName + ".db";
}

// Turns a file name made by FileNameOfUser back into the user name, for ListUserHives. Letters
// come back in lower case, as the file has them, not in folded form. On false, sUser may already
// hold a part of the name and must not be used.
bool UserOfFileName(const std::string& sFile, std::u16string& sUser)
{
    // At least one character must stand before ".db". The files SQLite keeps beside a database in
    // WAL mode end in "-wal" and "-shm", so they fail this test and are not taken for users.
    if (sFile.size() < 4 || sFile.compare(sFile.size() - 3, 3, ".db") != 0)
        return false;
    sUser.clear();
    const std::size_t cchStem = sFile.size() - 3;
    for (std::size_t i = 0; i < cchStem; ++i)
    {
        if (sFile[i] == '%')
        {
            // All four digits must lie before ".db". In "a%0020.db" the stem has 6 characters and
            // '%' is at 1, so the last digit is at 5 and passes; in "a%002.db" the stem has 5, and
            // 1 + 4 reaches its end, so the name is refused.
            if (i + 4 >= cchStem)
                return false;
            unsigned uiCode = 0;
            if (std::sscanf(sFile.c_str() + i + 1, "%4x", &uiCode) != 1)
                return false;
            sUser.push_back(static_cast<char16_t>(uiCode));
            // Skips the four digits; the loop's own ++i then steps past the last of them.
            i += 4;
        }
        else
        {
            sUser.push_back(static_cast<char16_t>(static_cast<unsigned char>(sFile[i])));
        }
    }
    return !sUser.empty();
}

}  // namespace

// --- the store ------------------------------------------------------------------

using registrystorechecks::AsksForWriting;

// Settles the boot id once, before any hive exists: FindHive hands the same id to each Hive it
// makes. An id given in the options wins over the system's, so a caller can choose its own.
SqliteRegistryStore::SqliteRegistryStore(Options oOptions) : m_oOptions(std::move(oOptions))
{
    if (m_oOptions.sBootId.empty())
        m_oOptions.sBootId = GetSystemBootId();
}

// Destroying the map's unique_ptr<Hive> entries needs the complete Hive type, which is known here.
// Pointers handed out by FindHive end with the store.
SqliteRegistryStore::~SqliteRegistryStore() = default;

// An empty machine root is passed on as an empty path. Joining it would give the relative path
// "registry", and hives would appear under the current directory; FindHive answers an empty folder
// with ERROR_CANTOPEN instead.
std::filesystem::path SqliteRegistryStore::GetDefaultFolder()
{
    const std::filesystem::path pathRoot = GetMachineRoot();
    return pathRoot.empty() ? pathRoot : pathRoot / "registry";
}

// Takes the first source that gives text: the environment variable QD_BOOT_ID, then the kernel's
// boot_id, then a fixed word. An empty variable counts as unset. With the fixed word the id is the
// same after each boot.
std::string SqliteRegistryStore::GetSystemBootId()
{
    if (const char* psz = std::getenv("QD_BOOT_ID"); psz != nullptr && *psz != '\0')
        return psz;
    std::ifstream oFile("/proc/sys/kernel/random/boot_id");
    std::string sId;
    // When the file can't be opened or read, sId stays empty and the last line's fallback applies.
    std::getline(oFile, sId);
    while (!sId.empty() && (sId.back() == '\n' || sId.back() == ' '))
        sId.pop_back();
    return sId.empty() ? std::string("unknown-boot") : sId;
}

std::filesystem::path SqliteRegistryStore::GetMachineHiveFile() const
{
    return m_oOptions.pathFolder / "machine.db";
}

std::filesystem::path SqliteRegistryStore::GetUserHiveFile(std::u16string_view sUser) const
{
    return m_oOptions.pathFolder / "users" / FileNameOfUser(sUser);
}

// Gives the Hive of a path, making it on first use. The map key is the folded user name, and the
// empty string stands for the machine hive. A path that is HKEY_USERS itself would also end up at
// the machine hive here, so callers must deal with it before: RunOnKey asks fnAnswer first,
// GetWriteMark tests for it. pHive is set only on success.
LSTATUS SqliteRegistryStore::FindHive(const RegistryPath& oPath, Hive*& pHive) const
{
    if (m_oOptions.pathFolder.empty())
        return ERROR_CANTOPEN;  // no machine root: never an empty stand-in hive
    std::u16string sKey;
    std::filesystem::path pathFile;
    if (oPath.GetHive() == RegistryPath::HiveEnum::User)
    {
        sKey = RegistryPath::Fold(oPath.GetUser());
        // An empty user name would have the map key of the machine hive and so reach the wrong
        // database.
        if (sKey.empty())
            return ERROR_BAD_PATHNAME;
    }
    // Lookup and insertion happen under one lock, so two threads asking for the same hive at once
    // get the same object. The lock ends with this method; work on the hive runs without it.
    std::lock_guard<std::mutex> oLock(m_mtxHives);
    auto it = m_mapHives.find(sKey);
    if (it == m_mapHives.end())
    {
        if (oPath.GetHive() == RegistryPath::HiveEnum::User)
        {
            const std::string sFile = FileNameOfUser(oPath.GetUser());
            // The limit counts the bytes of the file name with ".db", after escaping. A name of
            // 197 plain letters just fits; of code units that need an escape, 39 fit (198 bytes)
            // and 40 do not (203 bytes).
            if (sFile.size() > 200)
                return ERROR_INVALID_PARAMETER;
            pathFile = m_oOptions.pathFolder / "users" / sFile;
        }
        else
        {
            pathFile = GetMachineHiveFile();
        }
        // The map owns the Hive through a unique_ptr, so its address stays the same when the map
        // grows. RunOnKey, CopyTree and GetWriteMark rely on that when they use the raw pointer
        // after the lock is gone.
        it = m_mapHives
                 .emplace(sKey, std::make_unique<Hive>(pathFile, m_oOptions.sBootId,
                                                       m_oOptions.iBusyTimeoutMs))
                 .first;
    }
    pHive = it->second.get();
    return ERROR_SUCCESS;
}

// Lists the users from the files in "users", whether or not their hives are in m_mapHives. If that
// folder can't be opened, for instance because no user hive was ever made, the iterator starts at
// its end and the list is empty.
std::vector<std::u16string> SqliteRegistryStore::ListUserHives() const
{
    std::vector<std::u16string> vsUsers;
    std::error_code oError;
    for (const auto& oEntry :
         std::filesystem::directory_iterator(m_oOptions.pathFolder / "users", oError))
    {
        std::u16string sUser;
        if (oEntry.is_regular_file(oError) && UserOfFileName(oEntry.path().filename(), sUser))
            vsUsers.push_back(sUser);
    }
    // Directory order is unspecified. Sorting gives EnumKey the same index for the same user from
    // call to call, as long as the set of files does not change.
    std::sort(vsUsers.begin(), vsUsers.end(),
              [](const auto& s1, const auto& s2)
              { return RegistryPath::CompareNames(s1, s2) < 0; });
    return vsUsers;
}

// Every operation parses its path first; HKEY_USERS itself holds no values and
// lists the user hives as its subkeys.

template <class Answer, class Fn>
LSTATUS SqliteRegistryStore::RunOnKey(std::u16string_view sKeyPath, TransactionEnum eTransaction,
                                      Answer&& fnAnswer, Fn&& fn) const
{
    RegistryPath oPath;
    LSTATUS lResult = RegistryPath::Parse(sKeyPath, oPath);
    if (lResult != ERROR_SUCCESS)
        return lResult;
    // This comes before FindHive because HKEY_USERS has no database of its own, and so that a
    // refused operation makes no Hive.
    if (const std::optional<LSTATUS> olAnswer = fnAnswer(oPath))
        return *olAnswer;
    Hive* pHive = nullptr;
    if ((lResult = FindHive(oPath, pHive)) != ERROR_SUCCESS)
        return lResult;
    // The count covers all components, so the blob names the key itself and not one of its
    // parents.
    const std::string sPath = PathBlob(oPath.GetComponents(), oPath.GetComponents().size());
    return pHive->Run(
        [&](Hive& oHive) -> LSTATUS
        {
            if (eTransaction == TransactionEnum::None)
                return fn(oHive, oPath, sPath);
            return oHive.InTransaction(eTransaction == TransactionEnum::Write,
                                       [&]() -> LSTATUS { return fn(oHive, oPath, sPath); });
        });
}

namespace
{

// The answer of an operation whose path may be HKEY_USERS itself.
template <class Fn>
auto AtUsers(Fn&& fn)
{
    return [fn = std::forward<Fn>(fn)](const RegistryPath& oPath) -> std::optional<LSTATUS>
    {
        if (oPath.GetHive() == RegistryPath::HiveEnum::Users)
            return fn();
        return std::nullopt;
    };
}

}  // namespace

// Looks for the key first and starts a write transaction only when that does not settle the call.
// For this RunOnKey is asked for no transaction. A key found this way keeps the volatility it has:
// fVolatile is not compared with it. *pfCreated is written only on success.
LSTATUS SqliteRegistryStore::CreateKey(std::u16string_view sKeyPath, bool fVolatile,
                                       REGSAM samDesired, bool* pfCreated)
{
    return RunOnKey(
        sKeyPath, TransactionEnum::None,
        AtUsers([&] { return registrystorechecks::CreateKeyAtUsers(samDesired, pfCreated); }),
        [&](Hive& oHive, const RegistryPath& oPath, const std::string& sPath) -> LSTATUS
        {
            sqlite3_int64 iId = 0;
            // Opening an existing key needs no writer's lock.
            LSTATUS lFind = oHive.FindKey(sPath, iId, nullptr, false);
            // A key that exists in a read-only hive, but is asked for with writing rights, does
            // not end here. It goes on to the write transaction below, whose status the caller
            // then gets.
            if (lFind == ERROR_SUCCESS && !(oHive.IsReadOnly() && AsksForWriting(samDesired)))
            {
                if (pfCreated != nullptr)
                    *pfCreated = false;
                return ERROR_SUCCESS;
            }
            // Only "not found" leads on to making the key. Another failure says nothing about
            // whether the key exists, so it is passed on unchanged.
            if (lFind != ERROR_SUCCESS && lFind != ERROR_FILE_NOT_FOUND)
                return lFind;
            bool fKeyVolatile = false;
            bool fCreated = false;
            // Another writer may have made the key since the lookup, so *pfCreated comes from what
            // MakeKey reports inside this transaction and not from the lookup's result.
            const LSTATUS lMake = oHive.InTransaction(
                true,
                [&]
                {
                    return oHive.MakeKey(
                        oPath.GetComponents(),
                        fVolatile ? VolatilityEnum::Volatile : VolatilityEnum::NonVolatile, iId,
                        fKeyVolatile, fCreated);
                });
            if (lMake == ERROR_SUCCESS && pfCreated != nullptr)
                *pfCreated = fCreated;
            return lMake;
        });
}

LSTATUS SqliteRegistryStore::OpenKey(std::u16string_view sKeyPath, REGSAM samDesired) const
{
    std::uint64_t uiSerial = 0;
    return OpenKeySerial(sKeyPath, samDesired, uiSerial);
}

// Opens a key and gives its serial, which SetValuesOfKey takes to make sure it still writes to the
// same key. HKEY_USERS has no row and gets 0, the value WriteValues treats as "no serial to
// compare". uiSerial is left alone on failure.
LSTATUS SqliteRegistryStore::OpenKeySerial(std::u16string_view sKeyPath, REGSAM samDesired,
                                           std::uint64_t& uiSerial) const
{
    return RunOnKey(
        sKeyPath, TransactionEnum::None,
        AtUsers(
            [&]
            {
                const LSTATUS lResult = registrystorechecks::OpenKeyAtUsers(samDesired);
                if (lResult == ERROR_SUCCESS)
                    uiSerial = 0;
                return lResult;
            }),
        [&](Hive& oHive, const RegistryPath&, const std::string& sPath) -> LSTATUS
        {
            // A key's row id: the keys table counts ids up and never gives one twice.
            sqlite3_int64 iId = 0;
            const LSTATUS lFind = oHive.FindKey(sPath, iId, nullptr, false);
            // Tested after the lookup, so a missing key is reported as missing even in a read-only
            // hive. Opening for reading is not affected.
            if (lFind == ERROR_SUCCESS && oHive.IsReadOnly() && AsksForWriting(samDesired))
                return oHive.NoteReadOnly();
            if (lFind == ERROR_SUCCESS)
                uiSerial = static_cast<std::uint64_t>(iId);
            return lFind;
        });
}

// For HKEY_USERS the figures come from the list of user hives: users "ab" and "abcd" give two
// subkeys and a longest name of 4, counted in UTF-16 units. For other keys the lookup and KeyInfo
// share one read transaction. oInfo is replaced only on success.
LSTATUS SqliteRegistryStore::QueryKeyInfo(std::u16string_view sKeyPath,
                                          RegistryKeyInfo& oInfo) const
{
    return RunOnKey(sKeyPath, TransactionEnum::Read,
                    AtUsers(
                        [&]() -> LSTATUS
                        {
                            RegistryKeyInfo oUsers;
                            for (const std::u16string& sUser : ListUserHives())
                            {
                                ++oUsers.dwSubKeys;
                                oUsers.dwMaxSubKeyLen =
                                    std::max<DWORD>(oUsers.dwMaxSubKeyLen, sUser.size());
                            }
                            oInfo = oUsers;
                            return ERROR_SUCCESS;
                        }),
                    [&](Hive& oHive, const RegistryPath&, const std::string& sPath) -> LSTATUS
                    {
                        sqlite3_int64 iId = 0;
                        LSTATUS lStep = oHive.FindKey(sPath, iId, nullptr, false);
                        RegistryKeyInfo oResult;
                        if (lStep == ERROR_SUCCESS)
                            lStep = oHive.KeyInfo(iId, oResult);
                        if (lStep == ERROR_SUCCESS)
                            oInfo = oResult;
                        return lStep;
                    });
}

// Gives the subkey at an index counted from 0. For HKEY_USERS the folder is listed anew on each
// call, so a user hive that appears or goes between two calls can shift the indexes; ListKey takes
// all names at once.
LSTATUS SqliteRegistryStore::EnumKey(std::u16string_view sKeyPath, DWORD dwIndex,
                                     std::u16string& sName) const
{
    return RunOnKey(sKeyPath, TransactionEnum::Read,
                    AtUsers(
                        [&]() -> LSTATUS
                        {
                            const std::vector<std::u16string> vsUsers = ListUserHives();
                            // With three users, indexes 0 to 2 are good and 3 is the end of the
                            // enumeration.
                            if (dwIndex >= vsUsers.size())
                                return ERROR_NO_MORE_ITEMS;
                            sName = vsUsers[dwIndex];
                            return ERROR_SUCCESS;
                        }),
                    [&](Hive& oHive, const RegistryPath&, const std::string& sPath) -> LSTATUS
                    {
                        sqlite3_int64 iId = 0;
                        LSTATUS lStep = oHive.FindKey(sPath, iId, nullptr, false);
                        std::u16string sFound;
                        if (lStep == ERROR_SUCCESS)
                            lStep = oHive.EnumKey(iId, dwIndex, sFound);
                        if (lStep == ERROR_SUCCESS)
                            sName = std::move(sFound);
                        return lStep;
                    });
}

LSTATUS SqliteRegistryStore::EnumValue(std::u16string_view sKeyPath, DWORD dwIndex,
                                       RegistryValue& oValue) const
{
    // HKEY_USERS holds no values, so index 0 is already past the end.
    return RunOnKey(sKeyPath, TransactionEnum::Read, AtUsers([] { return ERROR_NO_MORE_ITEMS; }),
                    [&](Hive& oHive, const RegistryPath&, const std::string& sPath) -> LSTATUS
                    {
                        sqlite3_int64 iId = 0;
                        LSTATUS lStep = oHive.FindKey(sPath, iId, nullptr, false);
                        RegistryValue oFound;
                        if (lStep == ERROR_SUCCESS)
                            lStep = oHive.EnumValue(iId, dwIndex, oFound);
                        if (lStep == ERROR_SUCCESS)
                            oValue = std::move(oFound);
                        return lStep;
                    });
}

// Subkeys and values are read in one read transaction, so both lists show the same state of the
// key. They are gathered in locals and handed over together: when either reading fails, neither
// output changes.
LSTATUS SqliteRegistryStore::ListKey(std::u16string_view sKeyPath,
                                     std::vector<std::u16string>& vsSubKeys,
                                     std::vector<RegistryValue>& voValues) const
{
    return RunOnKey(sKeyPath, TransactionEnum::Read,
                    AtUsers(
                        [&]() -> LSTATUS
                        {
                            vsSubKeys = ListUserHives();
                            voValues.clear();
                            return ERROR_SUCCESS;
                        }),
                    [&](Hive& oHive, const RegistryPath&, const std::string& sPath) -> LSTATUS
                    {
                        sqlite3_int64 iId = 0;
                        std::vector<std::u16string> vsKeys;
                        std::vector<RegistryValue> voFound;
                        LSTATUS lStep = oHive.FindKey(sPath, iId, nullptr, false);
                        if (lStep == ERROR_SUCCESS)
                            lStep = oHive.ListSubKeys(iId, vsKeys);
                        if (lStep == ERROR_SUCCESS)
                            lStep = oHive.ListValues(iId, voFound);
                        if (lStep == ERROR_SUCCESS)
                        {
                            vsSubKeys = std::move(vsKeys);
                            voValues = std::move(voFound);
                        }
                        return lStep;
                    });
}

LSTATUS SqliteRegistryStore::QueryValue(std::u16string_view sKeyPath, std::u16string_view sName,
                                        DWORD& dwType, std::vector<std::uint8_t>& vbData) const
{
    // One statement: no transaction of its own.
    return RunOnKey(sKeyPath, TransactionEnum::None, AtUsers([] { return ERROR_FILE_NOT_FOUND; }),
                    [&](Hive& oHive, const RegistryPath&, const std::string& sPath) -> LSTATUS
                    {
                        DWORD dwFound = 0;
                        std::vector<std::uint8_t> vbFound;
                        const LSTATUS lStep = oHive.QueryValue(sPath, sName, dwFound, vbFound);
                        if (lStep == ERROR_SUCCESS)
                        {
                            dwType = dwFound;
                            vbData = std::move(vbFound);
                        }
                        return lStep;
                    });
}

// Gives the write mark of the hive the path lies in; whether the key exists is not checked. The
// result is 0 for a path that does not parse, for HKEY_USERS and for a hive that can't be had, and
// it stays 0 if Run returns without calling the lambda.
std::uint64_t SqliteRegistryStore::GetWriteMark(std::u16string_view sKeyPath) const
{
    // The machine hive's path asked last is kept with its hive (callers ask
    // for one key again and again, and a hive stays for the store's life);
    // a user's path is parsed each time, as the current user's may differ.
    Hive* pHive = nullptr;
    {
        std::lock_guard<std::mutex> oLock(m_mtxMarkPath);
        // The texts are compared exactly. Another spelling of the same key misses, is parsed and,
        // for the machine hive, takes the kept place.
        if (m_pMarkHive != nullptr && sKeyPath == m_sMarkPath)
            pHive = m_pMarkHive;
    }
    if (pHive == nullptr)
    {
        RegistryPath oPath;
        if (RegistryPath::Parse(sKeyPath, oPath) != ERROR_SUCCESS ||
            oPath.GetHive() == RegistryPath::HiveEnum::Users ||
            FindHive(oPath, pHive) != ERROR_SUCCESS)
            return 0;
        // A user's path leaves the kept pair as it is, so calls that alternate between a user key
        // and a machine key still find the machine one.
        if (oPath.GetHive() == RegistryPath::HiveEnum::Machine)
        {
            // Path and hive change under one lock, so a reader never sees the path of one call
            // with the hive of another. The first lock was released before FindHive, so
            // m_mtxMarkPath and m_mtxHives are not held together here.
            std::lock_guard<std::mutex> oLock(m_mtxMarkPath);
            m_sMarkPath = sKeyPath;
            m_pMarkHive = pHive;
        }
    }
    std::uint64_t uiMark = 0;
    pHive->Run(
        [&](Hive& oHive) -> LSTATUS
        {
            uiMark = oHive.WriteMark();
            return ERROR_SUCCESS;
        });
    return uiMark;
}

// All or nothing: voValues is replaced only when every name was found. With no names, the call on
// a hive key just checks that the key exists and gives an empty list.
LSTATUS SqliteRegistryStore::QueryMultipleValues(std::u16string_view sKeyPath,
                                                 std::span<const std::u16string_view> vsNames,
                                                 std::vector<RegistryValue>& voValues) const
{
    // One read transaction: every value comes from the same state.
    return RunOnKey(
        sKeyPath, TransactionEnum::Read,
        AtUsers([&] { return registrystorechecks::QueryMultipleValuesAtUsers(vsNames); }),
        [&](Hive& oHive, const RegistryPath&, const std::string& sPath) -> LSTATUS
        {
            sqlite3_int64 iId = 0;
            // Finding the key first keeps two cases apart: a missing key gives
            // ERROR_FILE_NOT_FOUND from here, a missing value in an existing key gives
            // ERROR_CANTREAD below.
            LSTATUS lStep = oHive.FindKey(sPath, iId, nullptr, false);
            if (lStep != ERROR_SUCCESS)
                return lStep;
            std::vector<RegistryValue> voFound(vsNames.size());
            for (std::size_t i = 0; i < vsNames.size(); ++i)
            {
                lStep = oHive.QueryValue(sPath, vsNames[i], voFound[i].dwType, voFound[i].vbData);
                if (lStep != ERROR_SUCCESS)
                    return lStep == ERROR_FILE_NOT_FOUND ? ERROR_CANTREAD : lStep;
                // The name is the one the caller asked with, which need not be spelled as the
                // stored one.
                voFound[i].sName.assign(vsNames[i]);
            }
            voValues = std::move(voFound);
            return ERROR_SUCCESS;
        });
}

// Writes one value as a list of one, so it shares the rules of SetMultipleValues, including that a
// missing key is made. The span points at the local oValue, which outlives the call.
LSTATUS SqliteRegistryStore::SetValue(std::u16string_view sKeyPath, std::u16string_view sName,
                                      DWORD dwType, std::span<const std::uint8_t> vbData)
{
    RegistryValue oValue;
    oValue.sName.assign(sName);
    oValue.dwType = dwType;
    oValue.vbData.assign(vbData.begin(), vbData.end());
    return SetMultipleValues(sKeyPath, std::span<const RegistryValue>(&oValue, 1));
}

// The null serial tells WriteValues to make the key when it is missing.
LSTATUS SqliteRegistryStore::SetMultipleValues(std::u16string_view sKeyPath,
                                               std::span<const RegistryValue> voValues)
{
    return WriteValues(sKeyPath, voValues, nullptr);
}

// Writes only into a key that already exists. A uiSerial other than 0 must also match the key's
// row id, as given by OpenKeySerial; with 0 any key now at that path will do.
LSTATUS SqliteRegistryStore::SetValuesOfKey(std::u16string_view sKeyPath, std::uint64_t uiSerial,
                                            std::span<const RegistryValue> voValues)
{
    return WriteValues(sKeyPath, voValues, &uiSerial);
}

// The one way in for writing values. puiSerial chooses the mode: null makes missing keys, with
// their volatility inherited; a pointer demands an existing key. All steps run in one write
// transaction, and the first failure skips the rest.
LSTATUS SqliteRegistryStore::WriteValues(std::u16string_view sKeyPath,
                                         std::span<const RegistryValue> voValues,
                                         const std::uint64_t* puiSerial)
{
    return RunOnKey(
        sKeyPath, TransactionEnum::Write,
        [&](const RegistryPath& oPath)
        { return registrystorechecks::RefuseSetValues(oPath, voValues); },
        [&](Hive& oHive, const RegistryPath& oPath, const std::string& sPath) -> LSTATUS
        {
            sqlite3_int64 iId = 0;
            LSTATUS lStep = ERROR_SUCCESS;
            if (puiSerial != nullptr)
            {
                // Only into the key of that serial, in the transaction of the
                // write: a key deleted meanwhile is never made again.
                lStep = oHive.FindKey(sPath, iId, nullptr, true);
                // If a key was opened with serial 7, then deleted and made again as row 9, the
                // path is found but 9 differs from 7, and the caller learns that its key is gone.
                // Without this the values would land in the new key.
                if (lStep == ERROR_FILE_NOT_FOUND ||
                    (lStep == ERROR_SUCCESS && *puiSerial != 0 &&
                     static_cast<std::uint64_t>(iId) != *puiSerial))
                    return ERROR_KEY_DELETED;
            }
            else
            {
                bool fVolatile = false;
                bool fCreated = false;
                lStep = oHive.MakeKey(oPath.GetComponents(), VolatilityEnum::Inherit, iId,
                                      fVolatile, fCreated);
            }
            for (std::size_t i = 0; lStep == ERROR_SUCCESS && i < voValues.size(); ++i)
                lStep = oHive.UpsertValue(iId, voValues[i].sName, voValues[i].dwType,
                                          voValues[i].vbData);
            // Runs once after the last value, not per value, and also for an empty list.
            if (lStep == ERROR_SUCCESS)
                lStep = oHive.TouchKey(iId);
            return lStep;
        });
}

// TouchKey runs only after the value was deleted; if the key or value is missing, the key is not
// touched.
LSTATUS SqliteRegistryStore::DeleteValue(std::u16string_view sKeyPath, std::u16string_view sName)
{
    return RunOnKey(sKeyPath, TransactionEnum::Write, AtUsers([] { return ERROR_FILE_NOT_FOUND; }),
                    [&](Hive& oHive, const RegistryPath&, const std::string& sPath) -> LSTATUS
                    {
                        sqlite3_int64 iId = 0;
                        LSTATUS lStep = oHive.FindKey(sPath, iId, nullptr, true);
                        if (lStep == ERROR_SUCCESS)
                            lStep = oHive.DeleteValue(iId, sName);
                        if (lStep == ERROR_SUCCESS)
                            lStep = oHive.TouchKey(iId);
                        return lStep;
                    });
}

// Deletes a key that has no subkeys, with its values; DeleteTree is the one for keys with subkeys.
// RefuseHiveRoots looks at the path before a hive is involved.
LSTATUS SqliteRegistryStore::DeleteKey(std::u16string_view sKeyPath)
{
    return RunOnKey(sKeyPath, TransactionEnum::Write, registrystorechecks::RefuseHiveRoots,
                    [&](Hive& oHive, const RegistryPath&, const std::string& sPath) -> LSTATUS
                    {
                        sqlite3_int64 iId = 0;
                        bool fAny = false;
                        LSTATUS lStep = oHive.FindKey(sPath, iId, nullptr, true);
                        if (lStep == ERROR_SUCCESS)
                            lStep = oHive.HasSubKey(iId, fAny, true);
                        // The test and the deletes are in the same write transaction. SQLite
                        // allows one writer at a time, so no other connection can add a subkey in
                        // between and leave it without a parent.
                        if (lStep == ERROR_SUCCESS && fAny)
                            lStep = ERROR_ACCESS_DENIED;
                        // The values go before the key's own row, both by the same id, so no value
                        // is left behind for a key that is gone.
                        if (lStep == ERROR_SUCCESS)
                            lStep = oHive.Step(kDeleteKeyValues, iId);
                        if (lStep == ERROR_SUCCESS)
                            lStep = oHive.Step(kDeleteKey, iId);
                        return lStep;
                    });
}

// FindKey is here for its status: a missing key is reported instead of deleting nothing with
// success. The deletion itself goes by the path blob, not by iId.
LSTATUS SqliteRegistryStore::DeleteTree(std::u16string_view sKeyPath)
{
    return RunOnKey(sKeyPath, TransactionEnum::Write, registrystorechecks::RefuseHiveRoots,
                    [&](Hive& oHive, const RegistryPath&, const std::string& sPath) -> LSTATUS
                    {
                        sqlite3_int64 iId = 0;
                        LSTATUS lStep = oHive.FindKey(sPath, iId, nullptr, true);
                        if (lStep == ERROR_SUCCESS)
                            lStep = oHive.DeleteTreeRows(sPath);
                        return lStep;
                    });
}

// Copies a tree within one hive or between two. Both hives are found before reading starts, so a
// destination that can't be had is reported without touching the source. The tree is held in
// memory as a snapshot between reading and writing.
LSTATUS SqliteRegistryStore::CopyTree(std::u16string_view sSourcePath,
                                      std::u16string_view sDestinationPath)
{
    RegistryPath oSource;
    RegistryPath oDestination;
    LSTATUS lResult =
        registrystorechecks::ParseCopyPaths(sSourcePath, sDestinationPath, oSource, oDestination);
    if (lResult != ERROR_SUCCESS)
        return lResult;
    Hive* pSourceHive = nullptr;
    Hive* pDestinationHive = nullptr;
    if ((lResult = FindHive(oSource, pSourceHive)) != ERROR_SUCCESS ||
        (lResult = FindHive(oDestination, pDestinationHive)) != ERROR_SUCCESS)
        return lResult;
    const std::string sSource = PathBlob(oSource.GetComponents(), oSource.GetComponents().size());

    // The writing half for both cases; it must be called inside a write transaction of the
    // destination hive. The destination key is made first, with inherited volatility, and then the
    // snapshot is written under it.
    auto fnWrite = [&](Hive& oHive, const std::vector<SnapshotKey>& voKeys) -> LSTATUS
    {
        sqlite3_int64 iId = 0;
        bool fVolatile = false;
        bool fCreated = false;
        const LSTATUS lMake = oHive.MakeKey(oDestination.GetComponents(), VolatilityEnum::Inherit,
                                            iId, fVolatile, fCreated);
        return lMake != ERROR_SUCCESS ? lMake
                                      : oHive.WriteSnapshot(oDestination.GetComponents(), voKeys);
    };

    // Comparing pointers is enough, as FindHive keeps one Hive per folded user name: two spellings
    // of a user that fold alike give the same object.
    if (pSourceHive == pDestinationHive)
    {
        // One write transaction reads the tree as it was and writes the copy.
        return pSourceHive->Run(
            [&](Hive& oHive) -> LSTATUS
            {
                return oHive.InTransaction(true,
                                           [&]() -> LSTATUS
                                           {
                                               std::vector<SnapshotKey> voKeys;
                                               LSTATUS lStep = oHive.Snapshot(sSource, voKeys);
                                               // Writing starts only after the whole tree was read,
                                               // so new rows can't feed the reading. If Snapshot
                                               // fails, no destination key is made.
                                               if (lStep == ERROR_SUCCESS)
                                                   lStep = fnWrite(oHive, voKeys);
                                               return lStep;
                                           });
            });
    }

    // Across hives: read the tree in one transaction of the source, then write
    // it in one of the destination; never both locks at once.
    std::vector<SnapshotKey> voKeys;
    // The snapshot is fixed when this transaction ends. Changes made to the source after that are
    // not in the copy, even if the destination has not been written yet.
    lResult = pSourceHive->Run(
        [&](Hive& oHive) -> LSTATUS
        { return oHive.InTransaction(false, [&] { return oHive.Snapshot(sSource, voKeys); }); });
    if (lResult != ERROR_SUCCESS)
        return lResult;
    return pDestinationHive->Run(
        [&](Hive& oHive) -> LSTATUS
        { return oHive.InTransaction(true, [&] { return fnWrite(oHive, voKeys); }); });
}

}  // namespace platform
