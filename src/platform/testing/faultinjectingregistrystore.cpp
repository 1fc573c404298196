// A registry store that fails on request.
#include "platform/testing/faultinjectingregistrystore.h"

#include "platform/registry/registrypath.h"

namespace platform
{

namespace
{

using OperationEnum = FaultInjectingRegistryStore::OperationEnum;

// An operation missing from both this list and s_aeWrites would not be reached by the group
// functions, so a new enumerator needs an entry in one of them. OpenKeySerial is covered through
// OpenKey.
constexpr OperationEnum s_aeReads[] = {
    OperationEnum::OpenKey,
    OperationEnum::QueryKeyInfo,
    OperationEnum::EnumKey,
    OperationEnum::EnumValue,
    OperationEnum::ListKey,
    OperationEnum::QueryValue,
    OperationEnum::QueryMultipleValues,
};

// CreateKey belongs here even when the key exists already. SetValuesOfKey is covered through
// SetValue and SetMultipleValues.
constexpr OperationEnum s_aeWrites[] = {
    OperationEnum::CreateKey,   OperationEnum::SetValue,  OperationEnum::SetMultipleValues,
    OperationEnum::DeleteValue, OperationEnum::DeleteKey, OperationEnum::DeleteTree,
    OperationEnum::CopyTree,
};

// Fault prefixes and the paths of calls both pass through here, so that they are compared in one
// form. Text that does not parse is kept as it is: it can still match a fault, and without one the
// inner store judges it.
std::u16string CanonicalOrText(std::u16string_view sPath)
{
    RegistryPath oPath;
    return RegistryPath::Parse(sPath, oPath) == ERROR_SUCCESS ? oPath.ToString()
                                                              : std::u16string(sPath);
}

// Whether sPath is sPrefix or a key below it.
bool IsAtOrBelow(const std::u16string& sPath, const std::u16string& sPrefix)
{
    if (sPrefix.empty())
        return true;
    // The length is tested first, so that the prefix comparison and the index below stay within
    // sPath.
    if (sPath.size() < sPrefix.size() ||
        !RegistryPath::NamesEqual(std::u16string_view(sPath).substr(0, sPrefix.size()), sPrefix))
        return false;
    // The character after the prefix must be a separator: the prefix A\B matches A\B and A\B\C,
    // but not A\BC, where index 3 holds C.
    return sPath.size() == sPrefix.size() || sPath[sPrefix.size()] == u'\\';
}

}  // namespace

FaultInjectingRegistryStore::FaultInjectingRegistryStore(IRegistryStore& oInner) : m_oInner(oInner)
{
}

FaultInjectingRegistryStore::~FaultInjectingRegistryStore() = default;

// Faults are kept in the order of injection, and Check takes the first that matches, so an earlier
// fault hides a later one for the same calls until it is used up.
void FaultInjectingRegistryStore::InjectFault(OperationEnum eOperation, LSTATUS lCode,
                                              std::u16string_view sPathPrefix, int iSkip,
                                              int iTimes)
{
    std::lock_guard<std::mutex> oLock(m_mtx);
    // An empty prefix is stored without parsing, because IsAtOrBelow takes the empty string for
    // every key.
    m_voFaults.push_back(Fault{
        eOperation, lCode, sPathPrefix.empty() ? std::u16string() : CanonicalOrText(sPathPrefix),
        iSkip, iTimes});
}

// Adds one independent fault for each operation, with no calls skipped and no limit on times. The
// lock is taken anew for each, so a call from another thread may meet only part of them.
void FaultInjectingRegistryStore::InjectReadFaults(LSTATUS lCode, std::u16string_view sPathPrefix)
{
    for (OperationEnum eOperation : s_aeReads)
        InjectFault(eOperation, lCode, sPathPrefix);
}

void FaultInjectingRegistryStore::InjectWriteFaults(LSTATUS lCode, std::u16string_view sPathPrefix)
{
    for (OperationEnum eOperation : s_aeWrites)
        InjectFault(eOperation, lCode, sPathPrefix);
}

// The call counts are kept; GetWriteMark goes back to the inner store's mark.
void FaultInjectingRegistryStore::ClearFaults()
{
    std::lock_guard<std::mutex> oLock(m_mtx);
    m_voFaults.clear();
}

// The enumerator indexes the array unchecked, so Count itself must not be passed.
int FaultInjectingRegistryStore::GetCallCount(OperationEnum eOperation) const
{
    std::lock_guard<std::mutex> oLock(m_mtx);
    return m_aiCalls[static_cast<std::size_t>(eOperation)];
}

// Const, since the reading operations call it too; the counters and faults it changes are mutable.
// The lock ends on return, so it is not held while the inner store works.
LSTATUS FaultInjectingRegistryStore::Check(OperationEnum eOperation,
                                           std::u16string_view sKeyPath) const
{
    const std::u16string sPath = CanonicalOrText(sKeyPath);
    std::lock_guard<std::mutex> oLock(m_mtx);
    // Counted before the faults are looked at, so a call that is made to fail counts as well.
    ++m_aiCalls[static_cast<std::size_t>(eOperation)];
    for (Fault& oFault : m_voFaults)
    {
        // A fault whose times have run down to 0 stays in the list but matches nothing.
        if (oFault.eOperation != eOperation || oFault.iTimes == 0 ||
            !IsAtOrBelow(sPath, oFault.sPrefix))
            continue;
        // With iSkip 2 and iTimes 1, the first two matching calls pass, the third fails and the
        // fourth passes. A skipped fault does not end the search: a later fault may still answer
        // the same call.
        if (oFault.iSkip > 0)
        {
            --oFault.iSkip;
            continue;
        }
        // A negative count is left alone, which makes the fault last until ClearFaults.
        if (oFault.iTimes > 0)
            --oFault.iTimes;
        return oFault.lCode;
    }
    return ERROR_SUCCESS;
}

// The pattern of the operations below: Check decides first, and on a fault the inner store is not
// called, so pfCreated keeps its value.
LSTATUS FaultInjectingRegistryStore::CreateKey(std::u16string_view sKeyPath, bool fVolatile,
                                               REGSAM samDesired, bool* pfCreated)
{
    const LSTATUS lFault = Check(OperationEnum::CreateKey, sKeyPath);
    return lFault != ERROR_SUCCESS ? lFault
                                   : m_oInner.CreateKey(sKeyPath, fVolatile, samDesired, pfCreated);
}

LSTATUS FaultInjectingRegistryStore::OpenKey(std::u16string_view sKeyPath, REGSAM samDesired) const
{
    const LSTATUS lFault = Check(OperationEnum::OpenKey, sKeyPath);
    return lFault != ERROR_SUCCESS ? lFault : m_oInner.OpenKey(sKeyPath, samDesired);
}

LSTATUS FaultInjectingRegistryStore::OpenKeySerial(std::u16string_view sKeyPath, REGSAM samDesired,
                                                   std::uint64_t& uiSerial) const
{
    // Counted as the opening of the key that it is.
    const LSTATUS lFault = Check(OperationEnum::OpenKey, sKeyPath);
    return lFault != ERROR_SUCCESS ? lFault
                                   : m_oInner.OpenKeySerial(sKeyPath, samDesired, uiSerial);
}

LSTATUS FaultInjectingRegistryStore::QueryKeyInfo(std::u16string_view sKeyPath,
                                                  RegistryKeyInfo& oInfo) const
{
    const LSTATUS lFault = Check(OperationEnum::QueryKeyInfo, sKeyPath);
    return lFault != ERROR_SUCCESS ? lFault : m_oInner.QueryKeyInfo(sKeyPath, oInfo);
}

// Each index asked for is a call of its own: a caller that reads three sub keys and then meets the
// end has made four.
LSTATUS FaultInjectingRegistryStore::EnumKey(std::u16string_view sKeyPath, DWORD dwIndex,
                                             std::u16string& sName) const
{
    const LSTATUS lFault = Check(OperationEnum::EnumKey, sKeyPath);
    return lFault != ERROR_SUCCESS ? lFault : m_oInner.EnumKey(sKeyPath, dwIndex, sName);
}

LSTATUS FaultInjectingRegistryStore::EnumValue(std::u16string_view sKeyPath, DWORD dwIndex,
                                               RegistryValue& oValue) const
{
    const LSTATUS lFault = Check(OperationEnum::EnumValue, sKeyPath);
    return lFault != ERROR_SUCCESS ? lFault : m_oInner.EnumValue(sKeyPath, dwIndex, oValue);
}

LSTATUS FaultInjectingRegistryStore::ListKey(std::u16string_view sKeyPath,
                                             std::vector<std::u16string>& vsSubKeys,
                                             std::vector<RegistryValue>& voValues) const
{
    const LSTATUS lFault = Check(OperationEnum::ListKey, sKeyPath);
    return lFault != ERROR_SUCCESS ? lFault : m_oInner.ListKey(sKeyPath, vsSubKeys, voValues);
}

// Faults match by key path alone; sName plays no part, so one value of a key cannot be singled
// out.
LSTATUS FaultInjectingRegistryStore::QueryValue(std::u16string_view sKeyPath,
                                                std::u16string_view sName, DWORD& dwType,
                                                std::vector<std::uint8_t>& vbData) const
{
    const LSTATUS lFault = Check(OperationEnum::QueryValue, sKeyPath);
    return lFault != ERROR_SUCCESS ? lFault : m_oInner.QueryValue(sKeyPath, sName, dwType, vbData);
}

// One call is counted, however many names it asks for.
LSTATUS FaultInjectingRegistryStore::QueryMultipleValues(
    std::u16string_view sKeyPath, std::span<const std::u16string_view> vsNames,
    std::vector<RegistryValue>& voValues) const
{
    const LSTATUS lFault = Check(OperationEnum::QueryMultipleValues, sKeyPath);
    return lFault != ERROR_SUCCESS ? lFault
                                   : m_oInner.QueryMultipleValues(sKeyPath, vsNames, voValues);
}

LSTATUS FaultInjectingRegistryStore::SetValue(std::u16string_view sKeyPath,
                                              std::u16string_view sName, DWORD dwType,
                                              std::span<const std::uint8_t> vbData)
{
    const LSTATUS lFault = Check(OperationEnum::SetValue, sKeyPath);
    return lFault != ERROR_SUCCESS ? lFault : m_oInner.SetValue(sKeyPath, sName, dwType, vbData);
}

LSTATUS FaultInjectingRegistryStore::SetMultipleValues(std::u16string_view sKeyPath,
                                                       std::span<const RegistryValue> voValues)
{
    const LSTATUS lFault = Check(OperationEnum::SetMultipleValues, sKeyPath);
    return lFault != ERROR_SUCCESS ? lFault : m_oInner.SetMultipleValues(sKeyPath, voValues);
}

LSTATUS FaultInjectingRegistryStore::SetValuesOfKey(std::u16string_view sKeyPath,
                                                    std::uint64_t uiSerial,
                                                    std::span<const RegistryValue> voValues)
{
    // Counted as the write it stands for: one value or several.
    const LSTATUS lFault =
        Check(voValues.size() == 1 ? OperationEnum::SetValue : OperationEnum::SetMultipleValues,
              sKeyPath);
    return lFault != ERROR_SUCCESS ? lFault : m_oInner.SetValuesOfKey(sKeyPath, uiSerial, voValues);
}

LSTATUS FaultInjectingRegistryStore::DeleteValue(std::u16string_view sKeyPath,
                                                 std::u16string_view sName)
{
    const LSTATUS lFault = Check(OperationEnum::DeleteValue, sKeyPath);
    return lFault != ERROR_SUCCESS ? lFault : m_oInner.DeleteValue(sKeyPath, sName);
}

LSTATUS FaultInjectingRegistryStore::DeleteKey(std::u16string_view sKeyPath)
{
    const LSTATUS lFault = Check(OperationEnum::DeleteKey, sKeyPath);
    return lFault != ERROR_SUCCESS ? lFault : m_oInner.DeleteKey(sKeyPath);
}

// Only the path given is matched. A fault set on a sub key does not stop the deletion of a tree
// that starts above it.
LSTATUS FaultInjectingRegistryStore::DeleteTree(std::u16string_view sKeyPath)
{
    const LSTATUS lFault = Check(OperationEnum::DeleteTree, sKeyPath);
    return lFault != ERROR_SUCCESS ? lFault : m_oInner.DeleteTree(sKeyPath);
}

// The source path is not looked at, so a fault on the source key lets the copy through.
LSTATUS FaultInjectingRegistryStore::CopyTree(std::u16string_view sSourcePath,
                                              std::u16string_view sDestinationPath)
{
    const LSTATUS lFault = Check(OperationEnum::CopyTree, sDestinationPath);
    return lFault != ERROR_SUCCESS ? lFault : m_oInner.CopyTree(sSourcePath, sDestinationPath);
}

std::uint64_t FaultInjectingRegistryStore::GetWriteMark(std::u16string_view sKeyPath) const
{
    {
        std::lock_guard<std::mutex> oLock(m_mtx);
        // Faults that are used up are still in the list, so the mark stays 0 until ClearFaults.
        // This call is not counted.
        if (!m_voFaults.empty())
            return 0;
    }
    // The inner block has released m_mtx by now.
    return m_oInner.GetWriteMark(sKeyPath);
}

}  // namespace platform
