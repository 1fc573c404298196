// The registry store in memory.
#include "platform/testing/memoryregistrystore.h"

#include "platform/registry/registryapi.h"
#include "platform/registry/registrystorechecks.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>

namespace platform
{

namespace
{

// Creation serials of the keys of every memory store: counted up, never given twice.
std::atomic<std::uint64_t> s_uiNextSerial{1};

}  // namespace

// One key with its values and, through mapChildren, the whole tree below it. A node has no link to
// its parent, and it is guarded by the mutex of the store that holds it.
struct MemoryRegistryStore::Node
{
    // Taken at construction, so a key deleted and made again has another serial. Counting starts
    // at 1, which leaves 0 free to mean no particular key. Relaxed order is enough, as the numbers
    // need only be distinct.
    std::uint64_t uiSerial = s_uiNextSerial.fetch_add(1, std::memory_order_relaxed);
    std::u16string sName;
    bool fVolatile = false;
    // In the units of NowAsFileTime; 0 for a hive root until values are written to it.
    std::uint64_t uiWritten = 0;
    std::map<std::u16string, std::unique_ptr<Node>> mapChildren;  ///< by upper-cased name
    std::vector<RegistryValue> voValues;                          ///< in order of creation

    // Names compare without case. The pointer leads into voValues, so adding or erasing a value
    // may make it dangle.
    RegistryValue* FindValue(std::u16string_view sValueName)
    {
        for (RegistryValue& oValue : voValues)
            if (RegistryPath::NamesEqual(oValue.sName, sValueName))
                return &oValue;
        return nullptr;
    }

    // Copies the whole tree below as well. The copies get serials of their own, because
    // make_unique constructs each node anew.
    std::unique_ptr<Node> Clone() const
    {
        auto poCopy = std::make_unique<Node>();
        poCopy->sName = sName;
        poCopy->fVolatile = fVolatile;
        poCopy->uiWritten = uiWritten;
        poCopy->voValues = voValues;
        // The map keys are folded already and can be used again as they are.
        for (const auto& [sFolded, poChild] : mapChildren)
            poCopy->mapChildren.emplace(sFolded, poChild->Clone());
        return poCopy;
    }
};

using registrystorechecks::AsksForWriting;

namespace
{

std::uint64_t NowAsFileTime()
{
    const auto iNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    // Nanoseconds divided by 100 give ticks of 100 ns, the unit of a FILETIME, so one second is
    // 10,000,000 ticks; the sum moves the start of the count from system_clock's epoch to that of
    // FILETIME.
    return static_cast<std::uint64_t>(iNs / 100) + 116444736000000000ull;
}

void Upsert(MemoryRegistryStore::Node& oNode, const RegistryValue& oValue)
{
    if (RegistryValue* poExisting = oNode.FindValue(oValue.sName))
    {
        // An existing value keeps its place and the spelling of its name; only type and data
        // change.
        poExisting->dwType = oValue.dwType;
        poExisting->vbData = oValue.vbData;
    }
    else
    {
        oNode.voValues.push_back(oValue);
    }
    oNode.uiWritten = NowAsFileTime();
}

// Creates the missing keys of vsComponents below oRoot. eMode: 0 non-volatile,
// 1 volatile, 2 as the parent.
LSTATUS MakeNode(MemoryRegistryStore::Node& oRoot, const std::vector<std::u16string>& vsComponents,
                 int iMode, MemoryRegistryStore::Node*& poNode, bool& fCreated)
{
    // A first pass checks the volatility rule, so that a failure creates nothing.
    MemoryRegistryStore::Node* poWalk = &oRoot;
    // Ends as the number of components that exist already. For A\B\C with A and B present it is 2,
    // and poWalk stands on B.
    std::size_t iExisting = 0;
    for (; iExisting < vsComponents.size(); ++iExisting)
    {
        const auto it = poWalk->mapChildren.find(RegistryPath::Fold(vsComponents[iExisting]));
        if (it == poWalk->mapChildren.end())
            break;
        poWalk = it->second.get();
    }
    fCreated = iExisting < vsComponents.size();
    // Mode 2 looks at the deepest key that exists, so all keys made in this call share its
    // volatility.
    const bool fNewVolatile = iMode == 2 ? poWalk->fVolatile : iMode == 1;
    // A lasting key below a volatile one would vanish with it in SimulateReboot. Mode 2 cannot be
    // refused here, since it takes the parent's own setting.
    if (fCreated && poWalk->fVolatile && !fNewVolatile)
        return ERROR_CHILD_MUST_BE_VOLATILE;
    for (std::size_t i = iExisting; i < vsComponents.size(); ++i)
    {
        auto poChild = std::make_unique<MemoryRegistryStore::Node>();
        poChild->sName = vsComponents[i];
        poChild->fVolatile = fNewVolatile;
        poChild->uiWritten = NowAsFileTime();
        // Taken before the move, which leaves poChild null. The node itself does not move, so the
        // pointer stays good while the map owns it.
        MemoryRegistryStore::Node* poRaw = poChild.get();
        poWalk->mapChildren.emplace(RegistryPath::Fold(vsComponents[i]), std::move(poChild));
        poWalk = poRaw;
    }
    // With no components, or with all of them present, this is the node reached by the first pass
    // and fCreated is false.
    poNode = poWalk;
    return ERROR_SUCCESS;
}

// Lays oSource over oDestination: values of the same name are replaced, while values and keys that
// only the destination has stay. The two trees must not overlap, as the destination grows during
// the walk; CopyTree passes a clone for that reason.
void Merge(MemoryRegistryStore::Node& oDestination, const MemoryRegistryStore::Node& oSource)
{
    for (const RegistryValue& oValue : oSource.voValues)
        Upsert(oDestination, oValue);
    for (const auto& [sFolded, poChild] : oSource.mapChildren)
    {
        auto it = oDestination.mapChildren.find(sFolded);
        // A key that exists in the destination keeps its serial, spelling and volatility, and is
        // merely merged into.
        if (it == oDestination.mapChildren.end())
        {
            auto poNew = std::make_unique<MemoryRegistryStore::Node>();
            poNew->sName = poChild->sName;
            // Volatility comes from the destination and not from the source, so no lasting key
            // ends up below a volatile one.
            poNew->fVolatile = oDestination.fVolatile;
            poNew->uiWritten = NowAsFileTime();
            it = oDestination.mapChildren.emplace(sFolded, std::move(poNew)).first;
        }
        Merge(*it->second, *poChild);
    }
}

// The entry at dwIndex of a key's listing that answered lList; past the end
// ERROR_NO_MORE_ITEMS.
template <class T>
LSTATUS EntryAt(LSTATUS lList, const std::vector<T>& vEntries, DWORD dwIndex, T& oEntry)
{
    if (lList != ERROR_SUCCESS)
        return lList;
    // With three entries, indexes 0 to 2 are answered and 3 ends the enumeration; oEntry is left
    // alone then.
    if (dwIndex >= vEntries.size())
        return ERROR_NO_MORE_ITEMS;
    oEntry = vEntries[dwIndex];
    return ERROR_SUCCESS;
}

// The name of a path's hive in the set of read-only hives: the upper-cased
// user, "" for the machine.
std::u16string HiveName(const RegistryPath& oPath)
{
    return oPath.GetHive() == RegistryPath::HiveEnum::Machine ? std::u16string()
                                                              : RegistryPath::Fold(oPath.GetUser());
}

// Looks at the children only, so the node passed in stays whatever its own flag says.
void DropVolatile(MemoryRegistryStore::Node& oNode)
{
    for (auto it = oNode.mapChildren.begin(); it != oNode.mapChildren.end();)
    {
        if (it->second->fVolatile)
        {
            // Erasing frees the whole tree below the key and gives the next iterator, hence no
            // increment in this branch.
            it = oNode.mapChildren.erase(it);
        }
        else
        {
            DropVolatile(*it->second);
            ++it;
        }
    }
}

}  // namespace

// The machine's root exists from the start; those of the users are made by HiveRoot when first
// needed.
MemoryRegistryStore::MemoryRegistryStore() : m_poMachine(std::make_unique<Node>()) {}

// Defined here, where Node is complete, because unique_ptr needs the full type to delete it.
MemoryRegistryStore::~MemoryRegistryStore() = default;

// The caller must hold m_mtx: although const, this may add a user's hive to m_mapUsers. The user's
// name is folded for the map key, and the first spelling met is kept as the root's name.
MemoryRegistryStore::Node& MemoryRegistryStore::HiveRoot(const RegistryPath& oPath) const
{
    if (oPath.GetHive() == RegistryPath::HiveEnum::Machine)
        return *m_poMachine;
    // For a new user the subscript inserts a null pointer, which the test below fills.
    auto& poRoot = m_mapUsers[RegistryPath::Fold(oPath.GetUser())];
    if (!poRoot)
    {
        poRoot = std::make_unique<Node>();
        poRoot->sName = oPath.GetUser();
    }
    return *poRoot;
}

// The flag belongs to the whole hive, so any path within it gives the same answer. To be called
// with m_mtx held.
bool MemoryRegistryStore::IsReadOnly(const RegistryPath& oPath) const
{
    return m_setReadOnlyHives.count(HiveName(oPath)) != 0;
}

// Needs m_mtx held, and the node may be used only as long as it is. A path without components
// gives the hive's root; null means that some component is missing.
MemoryRegistryStore::Node* MemoryRegistryStore::Find(const RegistryPath& oPath) const
{
    Node* poNode = &HiveRoot(oPath);
    for (const std::u16string& sComponent : oPath.GetComponents())
    {
        const auto it = poNode->mapChildren.find(RegistryPath::Fold(sComponent));
        if (it == poNode->mapChildren.end())
            return nullptr;
        poNode = it->second.get();
    }
    return poNode;
}

LSTATUS MemoryRegistryStore::CreateKey(std::u16string_view sKeyPath, bool fVolatile,
                                       REGSAM samDesired, bool* pfCreated)
{
    RegistryPath oPath;
    const LSTATUS lResult = RegistryPath::Parse(sKeyPath, oPath);
    if (lResult != ERROR_SUCCESS)
        return lResult;
    std::lock_guard<std::mutex> oLock(m_mtx);
    // The level above the users' hives has no node, so it is answered apart, here and in the other
    // operations.
    if (oPath.GetHive() == RegistryPath::HiveEnum::Users)
        return registrystorechecks::CreateKeyAtUsers(samDesired, pfCreated);
    const bool fReadOnly = IsReadOnly(oPath);
    // An existing key is simply opened and fVolatile is ignored. In a read-only hive this holds
    // only for a request without write access; one with it, or for a missing key, falls through to
    // the refusal below.
    if (Find(oPath) != nullptr && !(fReadOnly && AsksForWriting(samDesired)))
    {
        if (pfCreated != nullptr)
            *pfCreated = false;
        return ERROR_SUCCESS;
    }
    if (fReadOnly)
        return ERROR_ACCESS_DENIED;
    Node* poNode = nullptr;
    bool fCreated = false;
    const LSTATUS lMake =
        MakeNode(HiveRoot(oPath), oPath.GetComponents(), fVolatile ? 1 : 0, poNode, fCreated);
    // MakeNode may set fCreated and then refuse, so the flag is handed on only after success.
    if (lMake == ERROR_SUCCESS && pfCreated != nullptr)
        *pfCreated = fCreated;
    return lMake;
}

LSTATUS MemoryRegistryStore::OpenKey(std::u16string_view sKeyPath, REGSAM samDesired) const
{
    std::uint64_t uiSerial = 0;
    return OpenKeySerial(sKeyPath, samDesired, uiSerial);
}

LSTATUS MemoryRegistryStore::OpenKeySerial(std::u16string_view sKeyPath, REGSAM samDesired,
                                           std::uint64_t& uiSerial) const
{
    RegistryPath oPath;
    const LSTATUS lResult = RegistryPath::Parse(sKeyPath, oPath);
    if (lResult != ERROR_SUCCESS)
        return lResult;
    std::lock_guard<std::mutex> oLock(m_mtx);
    if (oPath.GetHive() == RegistryPath::HiveEnum::Users)
    {
        const LSTATUS lUsers = registrystorechecks::OpenKeyAtUsers(samDesired);
        // 0 stands for no particular key; the output is written on success only.
        if (lUsers == ERROR_SUCCESS)
            uiSerial = 0;
        return lUsers;
    }
    const Node* poNode = Find(oPath);
    // Tested before the access, so a missing key in a read-only hive is reported as not found and
    // not as denied.
    if (poNode == nullptr)
        return ERROR_FILE_NOT_FOUND;
    if (IsReadOnly(oPath) && AsksForWriting(samDesired))
        return ERROR_ACCESS_DENIED;
    uiSerial = poNode->uiSerial;
    return ERROR_SUCCESS;
}

LSTATUS MemoryRegistryStore::QueryKeyInfo(std::u16string_view sKeyPath,
                                          RegistryKeyInfo& oInfo) const
{
    std::vector<std::u16string> vsSubKeys;
    std::vector<RegistryValue> voValues;
    RegistryPath oPath;
    LSTATUS lResult = RegistryPath::Parse(sKeyPath, oPath);
    if (lResult != ERROR_SUCCESS)
        return lResult;
    // ListKey locks m_mtx itself, and std::mutex is not recursive, so the lock must not be held
    // here.
    if ((lResult = ListKey(sKeyPath, vsSubKeys, voValues)) != ERROR_SUCCESS)
        return lResult;
    RegistryKeyInfo oResult;
    oResult.dwSubKeys = static_cast<DWORD>(vsSubKeys.size());
    // Lengths are counted in UTF-16 units without a terminator: sub keys Ab and Printer give 7.
    // Value data below is counted in bytes.
    for (const std::u16string& sSubKey : vsSubKeys)
        oResult.dwMaxSubKeyLen =
            std::max(oResult.dwMaxSubKeyLen, static_cast<DWORD>(sSubKey.size()));
    oResult.dwValues = static_cast<DWORD>(voValues.size());
    for (const RegistryValue& oValue : voValues)
    {
        oResult.dwMaxValueNameLen =
            std::max(oResult.dwMaxValueNameLen, static_cast<DWORD>(oValue.sName.size()));
        oResult.dwMaxValueLen =
            std::max(oResult.dwMaxValueLen, static_cast<DWORD>(oValue.vbData.size()));
    }
    if (oPath.GetHive() != RegistryPath::HiveEnum::Users)
    {
        std::lock_guard<std::mutex> oLock(m_mtx);
        // The lock was free since ListKey, so another thread may have deleted the key; the time
        // and the volatile flag then keep their defaults.
        if (const Node* poNode = Find(oPath))
        {
            oResult.uiLastWriteTime = poNode->uiWritten;
            oResult.fVolatile = poNode->fVolatile;
        }
    }
    oInfo = oResult;
    return ERROR_SUCCESS;
}

LSTATUS MemoryRegistryStore::EnumKey(std::u16string_view sKeyPath, DWORD dwIndex,
                                     std::u16string& sName) const
{
    std::vector<std::u16string> vsSubKeys;
    std::vector<RegistryValue> voValues;
    // EntryAt takes the list by reference, so it sees what ListKey filled in, whatever the order
    // in which the arguments are evaluated. The full listing is copied for each index.
    return EntryAt(ListKey(sKeyPath, vsSubKeys, voValues), vsSubKeys, dwIndex, sName);
}

LSTATUS MemoryRegistryStore::EnumValue(std::u16string_view sKeyPath, DWORD dwIndex,
                                       RegistryValue& oValue) const
{
    std::vector<std::u16string> vsSubKeys;
    std::vector<RegistryValue> voValues;
    // As in EnumKey, the index counts in the listing of this moment: after a deletion between two
    // calls the later entries move down by one.
    return EntryAt(ListKey(sKeyPath, vsSubKeys, voValues), voValues, dwIndex, oValue);
}

// Sub keys come in the order of their folded names, as the map sorts them, and values in order of
// creation. The outputs are changed only once the key has been found.
LSTATUS MemoryRegistryStore::ListKey(std::u16string_view sKeyPath,
                                     std::vector<std::u16string>& vsSubKeys,
                                     std::vector<RegistryValue>& voValues) const
{
    RegistryPath oPath;
    const LSTATUS lResult = RegistryPath::Parse(sKeyPath, oPath);
    if (lResult != ERROR_SUCCESS)
        return lResult;
    std::lock_guard<std::mutex> oLock(m_mtx);
    if (oPath.GetHive() == RegistryPath::HiveEnum::Users)
    {
        // The users' level lists the hives made so far, under their names as first spelled, and
        // has no values.
        vsSubKeys.clear();
        for (const auto& [sFolded, poRoot] : m_mapUsers)
            vsSubKeys.push_back(poRoot->sName);
        voValues.clear();
        return ERROR_SUCCESS;
    }
    const Node* poNode = Find(oPath);
    if (poNode == nullptr)
        return ERROR_FILE_NOT_FOUND;
    vsSubKeys.clear();
    for (const auto& [sFolded, poChild] : poNode->mapChildren)
        vsSubKeys.push_back(poChild->sName);
    voValues = poNode->voValues;
    return ERROR_SUCCESS;
}

LSTATUS MemoryRegistryStore::QueryValue(std::u16string_view sKeyPath, std::u16string_view sName,
                                        DWORD& dwType, std::vector<std::uint8_t>& vbData) const
{
    RegistryPath oPath;
    const LSTATUS lResult = RegistryPath::Parse(sKeyPath, oPath);
    if (lResult != ERROR_SUCCESS)
        return lResult;
    if (oPath.GetHive() == RegistryPath::HiveEnum::Users)
        return ERROR_FILE_NOT_FOUND;
    std::lock_guard<std::mutex> oLock(m_mtx);
    Node* poNode = Find(oPath);
    const RegistryValue* poValue = poNode == nullptr ? nullptr : poNode->FindValue(sName);
    // A missing key and a missing value give the same code.
    if (poValue == nullptr)
        return ERROR_FILE_NOT_FOUND;
    dwType = poValue->dwType;
    vbData = poValue->vbData;
    return ERROR_SUCCESS;
}

LSTATUS MemoryRegistryStore::QueryMultipleValues(std::u16string_view sKeyPath,
                                                 std::span<const std::u16string_view> vsNames,
                                                 std::vector<RegistryValue>& voValues) const
{
    RegistryPath oPath;
    const LSTATUS lResult = RegistryPath::Parse(sKeyPath, oPath);
    if (lResult != ERROR_SUCCESS)
        return lResult;
    if (oPath.GetHive() == RegistryPath::HiveEnum::Users)
        return registrystorechecks::QueryMultipleValuesAtUsers(vsNames);
    std::lock_guard<std::mutex> oLock(m_mtx);
    Node* poNode = Find(oPath);
    if (poNode == nullptr)
        return ERROR_FILE_NOT_FOUND;
    // Collected apart, so that a name missing halfway leaves the caller's list as it was.
    std::vector<RegistryValue> voFound;
    for (std::u16string_view sName : vsNames)
    {
        const RegistryValue* poValue = poNode->FindValue(sName);
        if (poValue == nullptr)
            return ERROR_CANTREAD;
        // The result carries the name as the caller spelled it, in the order asked for; a name
        // given twice is answered twice.
        voFound.push_back(RegistryValue{std::u16string(sName), poValue->dwType, poValue->vbData});
    }
    voValues = std::move(voFound);
    return ERROR_SUCCESS;
}

LSTATUS MemoryRegistryStore::SetValue(std::u16string_view sKeyPath, std::u16string_view sName,
                                      DWORD dwType, std::span<const std::uint8_t> vbData)
{
    const RegistryValue oValue{std::u16string(sName), dwType,
                               std::vector<std::uint8_t>(vbData.begin(), vbData.end())};
    // The span covers the single local value, which outlives the call; so one value obeys the same
    // rules as several.
    return SetMultipleValues(sKeyPath, std::span<const RegistryValue>(&oValue, 1));
}

LSTATUS MemoryRegistryStore::SetMultipleValues(std::u16string_view sKeyPath,
                                               std::span<const RegistryValue> voValues)
{
    // Without a serial, a missing key is created.
    return WriteValues(sKeyPath, voValues, nullptr);
}

LSTATUS MemoryRegistryStore::SetValuesOfKey(std::u16string_view sKeyPath, std::uint64_t uiSerial,
                                            std::span<const RegistryValue> voValues)
{
    // With a serial, even 0, a missing key is an error and is not created.
    return WriteValues(sKeyPath, voValues, &uiSerial);
}

LSTATUS MemoryRegistryStore::WriteValues(std::u16string_view sKeyPath,
                                         std::span<const RegistryValue> voValues,
                                         const std::uint64_t* puiSerial)
{
    RegistryPath oPath;
    const LSTATUS lResult = RegistryPath::Parse(sKeyPath, oPath);
    if (lResult != ERROR_SUCCESS)
        return lResult;
    // Judged from the arguments alone and so before the lock; an empty optional means that the
    // write may go on.
    if (const std::optional<LSTATUS> olRefusal =
            registrystorechecks::RefuseSetValues(oPath, voValues))
        return *olRefusal;
    std::lock_guard<std::mutex> oLock(m_mtx);
    Node* poNode = nullptr;
    if (puiSerial != nullptr)
    {
        // Only into the key of that serial, never made.
        poNode = Find(oPath);
        // A key opened with serial 7, deleted and made again with serial 12 is refused, although
        // its path is the same. Serial 0 accepts whichever key is there now.
        if (poNode == nullptr || (*puiSerial != 0 && poNode->uiSerial != *puiSerial))
            return ERROR_KEY_DELETED;
    }
    // Comes after the serial check, so a deleted key is reported as deleted even in a read-only
    // hive, and before MakeNode, so that nothing is created there.
    if (IsReadOnly(oPath))
        return ERROR_ACCESS_DENIED;
    bool fCreated = false;
    // Null here means a call without a serial whose key is still to be looked up; MakeNode finds
    // it or makes it, volatile if its parent is.
    if (poNode == nullptr)
        if (const LSTATUS lMake =
                MakeNode(HiveRoot(oPath), oPath.GetComponents(), 2, poNode, fCreated);
            lMake != ERROR_SUCCESS)
            return lMake;
    for (const RegistryValue& oValue : voValues)
        Upsert(*poNode, oValue);
    // Stamps the key even when voValues is empty and Upsert was not called.
    poNode->uiWritten = NowAsFileTime();
    return ERROR_SUCCESS;
}

LSTATUS MemoryRegistryStore::DeleteValue(std::u16string_view sKeyPath, std::u16string_view sName)
{
    RegistryPath oPath;
    const LSTATUS lResult = RegistryPath::Parse(sKeyPath, oPath);
    if (lResult != ERROR_SUCCESS)
        return lResult;
    if (oPath.GetHive() == RegistryPath::HiveEnum::Users)
        return ERROR_FILE_NOT_FOUND;
    std::lock_guard<std::mutex> oLock(m_mtx);
    // Tested before the lookup, so a read-only hive answers with denied even for a missing key or
    // value.
    if (IsReadOnly(oPath))
        return ERROR_ACCESS_DENIED;
    Node* poNode = Find(oPath);
    if (poNode == nullptr)
        return ERROR_FILE_NOT_FOUND;
    const auto it = std::find_if(poNode->voValues.begin(), poNode->voValues.end(),
                                 [&](const RegistryValue& oValue)
                                 { return RegistryPath::NamesEqual(oValue.sName, sName); });
    if (it == poNode->voValues.end())
        return ERROR_FILE_NOT_FOUND;
    // Erasing keeps the order of the remaining values, and with it the indexes before the erased
    // one.
    poNode->voValues.erase(it);
    poNode->uiWritten = NowAsFileTime();
    return ERROR_SUCCESS;
}

LSTATUS MemoryRegistryStore::DeleteKey(std::u16string_view sKeyPath)
{
    return RemoveKey(sKeyPath, false);
}

LSTATUS MemoryRegistryStore::DeleteTree(std::u16string_view sKeyPath)
{
    return RemoveKey(sKeyPath, true);
}

// The common part of DeleteKey and DeleteTree, which differ only in whether a key with sub keys
// may go.
LSTATUS MemoryRegistryStore::RemoveKey(std::u16string_view sKeyPath, bool fWithSubKeys)
{
    RegistryPath oPath;
    const LSTATUS lResult = RegistryPath::Parse(sKeyPath, oPath);
    if (lResult != ERROR_SUCCESS)
        return lResult;
    // Hive roots must be turned away here: they have no parent node to be erased from, and back()
    // below needs at least one component.
    if (const std::optional<LSTATUS> olRefusal = registrystorechecks::RefuseHiveRoots(oPath))
        return *olRefusal;
    std::lock_guard<std::mutex> oLock(m_mtx);
    if (IsReadOnly(oPath))
        return ERROR_ACCESS_DENIED;
    const Node* poNode = Find(oPath);
    if (poNode == nullptr)
        return ERROR_FILE_NOT_FOUND;
    // DeleteKey refuses a key that still has sub keys; its values do not hinder it.
    if (!fWithSubKeys && !poNode->mapChildren.empty())
        return ERROR_ACCESS_DENIED;
    Node* poParent = &HiveRoot(oPath);
    const auto& vsComponents = oPath.GetComponents();
    // Walks again to the parent, stopping before the last component: for A\B\C it passes A and B.
    // at() cannot throw, as Find has just followed the same path under the same lock.
    for (std::size_t i = 0; i + 1 < vsComponents.size(); ++i)
        poParent = poParent->mapChildren.at(RegistryPath::Fold(vsComponents[i])).get();
    // Frees the key with everything below it, so poNode must not be used afterwards.
    poParent->mapChildren.erase(RegistryPath::Fold(vsComponents.back()));
    return ERROR_SUCCESS;
}

LSTATUS MemoryRegistryStore::CopyTree(std::u16string_view sSourcePath,
                                      std::u16string_view sDestinationPath)
{
    RegistryPath oSource;
    RegistryPath oDestination;
    LSTATUS lResult =
        registrystorechecks::ParseCopyPaths(sSourcePath, sDestinationPath, oSource, oDestination);
    if (lResult != ERROR_SUCCESS)
        return lResult;
    std::lock_guard<std::mutex> oLock(m_mtx);
    const Node* poSource = Find(oSource);
    if (poSource == nullptr)
        return ERROR_FILE_NOT_FOUND;
    // Only the destination's hive must be writable; the source is just read.
    if (IsReadOnly(oDestination))
        return ERROR_ACCESS_DENIED;
    // Taken before MakeNode, which may add a key inside the source: for a copy from A to A\B, a
    // walk over the live tree would meet its own additions.
    const std::unique_ptr<Node> poSnapshot = poSource->Clone();  // the tree as it was
    Node* poDestination = nullptr;
    bool fCreated = false;
    // Mode 2 makes a missing destination as volatile as its parent, and Merge passes that on to
    // the keys below.
    lResult =
        MakeNode(HiveRoot(oDestination), oDestination.GetComponents(), 2, poDestination, fCreated);
    if (lResult != ERROR_SUCCESS)
        return lResult;
    Merge(*poDestination, *poSnapshot);
    return ERROR_SUCCESS;
}

// Hive roots, lasting keys and the read-only marks stay; a volatile key goes with all that is
// below it.
void MemoryRegistryStore::SimulateReboot()
{
    std::lock_guard<std::mutex> oLock(m_mtx);
    DropVolatile(*m_poMachine);
    for (auto& [sFolded, poRoot] : m_mapUsers)
        DropVolatile(*poRoot);
}

void MemoryRegistryStore::SetHiveReadOnly(std::u16string_view sHivePath, bool fReadOnly)
{
    RegistryPath oPath;
    // A path that does not parse, or the level above the users, is ignored without a word, as
    // there is no single hive to mark.
    if (RegistryPath::Parse(sHivePath, oPath) != ERROR_SUCCESS ||
        oPath.GetHive() == RegistryPath::HiveEnum::Users)
        return;
    // Only the hive part of the path counts, so a path to a key deep inside marks its whole hive.
    const std::u16string sHive = HiveName(oPath);
    std::lock_guard<std::mutex> oLock(m_mtx);
    // Being a set, it takes repeated calls without effect, and clearing a hive that was not marked
    // changes nothing.
    if (fReadOnly)
        m_setReadOnlyHives.insert(sHive);
    else
        m_setReadOnlyHives.erase(sHive);
}

}  // namespace platform
