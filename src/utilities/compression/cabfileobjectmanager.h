// CabFileObjectManager: the process-wide registry through which the cabinet
// library's callbacks find the pseudo-files by name or by handle.
#pragma once

#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <memory>
#include <vector>

class CabAbstractFile;

/// The list of pseudo-files that the cabinet contexts use, each entry with a
/// flag that says whether the registry destroys the file. Users (the contexts,
/// and each library callback for its length) register and unregister; when the
/// last user leaves, the owned files are destroyed and the list is emptied, so
/// no run sees the files of an earlier one. Additions and the user count are
/// guarded by the named lock "CabFileObjectManager"; searches are not: only one
/// compression or expansion runs at a time in the process (the lock
/// "CabCompressedBuffer"). Never throws but for `std::bad_alloc`.
class CabFileObjectManager final
{
public:
    /// The registry of the process.
    static CabFileObjectManager& GetInstance();

    CabFileObjectManager(const CabFileObjectManager&) = delete;
    CabFileObjectManager& operator=(const CabFileObjectManager&) = delete;

    void RegisterUser();
    void UnregisterUser();

    /// Adds a file that the registry does not own.
    void AddEntry(CabAbstractFile* poFile);
    /// Adds a file that the registry destroys.
    void AddOwnedEntry(std::unique_ptr<CabAbstractFile> poFile);
    /// The first file whose full name equals `sName` (case-sensitive), or null.
    CabAbstractFile* FindByName(const CVString& sName) const;
    /// The first file that lists an open instance of `llHandle`, or null.
    CabAbstractFile* FindByHandle(std::int64_t llHandle) const;
    /// Removes the first entry of that name, destroying the file when owned.
    void RemoveEntry(const CVString& sName);

    int GetUserCount() const { return m_cUsers; }
    std::size_t GetEntryCount() const { return m_vEntries.size(); }

    /// Registers a user for the length of a scope.
    class UserScope final
    {
    public:
        UserScope() { CabFileObjectManager::GetInstance().RegisterUser(); }
        ~UserScope() { CabFileObjectManager::GetInstance().UnregisterUser(); }
        UserScope(const UserScope&) = delete;
        UserScope& operator=(const UserScope&) = delete;
    };

private:
    CabFileObjectManager() = default;

    struct Entry
    {
        CabAbstractFile* poFile;
        bool fOwned;
    };
    std::vector<Entry> m_vEntries;
    int m_cUsers = 0;
};
