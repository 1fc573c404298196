// CabFileObjectManager: the registry of pseudo-files.
#include "utilities/compression/cabfileobjectmanager.h"

#include "utilities/compression/cababstractfile.h"
#include "utilities/utilitiesdll/criticalresource.h"
#include "utilities/utilitiesdll/ownedcriticalresource.h"

namespace
{

// Keeps the process-wide list of pseudo-files in which the cabinet callbacks find a file by name
// or by open handle. Entries are borrowed or owned, and when the last registered user leaves, the
// list is emptied and the owned files are deleted. Changes to the list and to the user count are
// made under this one lock.
CriticalResource& RegistryLock()
{
    static CriticalResource s_oLock(u"CabFileObjectManager");
    return s_oLock;
}

}  // namespace

CabFileObjectManager& CabFileObjectManager::GetInstance()
{
    static CabFileObjectManager s_oManager;
    return s_oManager;
}

void CabFileObjectManager::RegisterUser()
{
    OwnedCriticalResource oLock(RegistryLock(), __FILE__, __LINE__, false);
    ++m_cUsers;
}

void CabFileObjectManager::UnregisterUser()
{
    OwnedCriticalResource oLock(RegistryLock(), __FILE__, __LINE__, false);
    if (m_cUsers == 1)
    {
        std::vector<Entry> vEntries;
        // Swapped out first, so the registry is already empty while the destructors of owned files
        // run.
        vEntries.swap(m_vEntries);
        for (const Entry& oEntry : vEntries)
        {
            if (oEntry.fOwned)
                delete oEntry.poFile;
        }
    }
    // An unmatched call leaves the count at 0.
    if (m_cUsers > 0)
        --m_cUsers;
}

void CabFileObjectManager::AddEntry(CabAbstractFile* poFile)
{
    OwnedCriticalResource oLock(RegistryLock(), __FILE__, __LINE__, false);
    // Only borrowed: the caller must keep the file alive until its entry is removed or the last
    // user has left.
    m_vEntries.push_back({poFile, false});
}

void CabFileObjectManager::AddOwnedEntry(std::unique_ptr<CabAbstractFile> poFile)
{
    OwnedCriticalResource oLock(RegistryLock(), __FILE__, __LINE__, false);
    // Added before the release: should push_back throw, the unique_ptr still owns the file and
    // frees it.
    m_vEntries.push_back({poFile.get(), true});
    static_cast<void>(poFile.release());  // the entry owns it now
}

CabAbstractFile* CabFileObjectManager::FindByName(const CVString& sName) const
{
    // Names are not checked for duplicates on adding, so the earliest entry wins.
    for (const Entry& oEntry : m_vEntries)
    {
        if (oEntry.poFile->GetFullName() == sName)
            return oEntry.poFile;
    }
    return nullptr;
}

CabAbstractFile* CabFileObjectManager::FindByHandle(std::int64_t llHandle) const
{
    for (const Entry& oEntry : m_vEntries)
    {
        if (oEntry.poFile->HasOpenInstance(llHandle))
            return oEntry.poFile;
    }
    return nullptr;
}

void CabFileObjectManager::RemoveEntry(const CVString& sName)
{
    OwnedCriticalResource oLock(RegistryLock(), __FILE__, __LINE__, false);
    for (auto it = m_vEntries.begin(); it != m_vEntries.end(); ++it)
    {
        if (it->poFile->GetFullName() == sName)
        {
            // Copied because erase invalidates the iterator, while the file is still needed for
            // the deletion.
            const Entry oEntry = *it;
            m_vEntries.erase(it);
            if (oEntry.fOwned)
                delete oEntry.poFile;
            // Removes one entry per call; an unknown name changes nothing.
            return;
        }
    }
}
