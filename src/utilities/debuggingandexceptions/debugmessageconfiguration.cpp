// The debug-message configuration of one component.
#include "utilities/debuggingandexceptions/debugmessageconfiguration.h"

#include "platform/core/text.h"
#include "utilities/debuggingandexceptions/debugmessagecategoryhelper.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/registry/registrykey.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

constexpr int s_cchMaxProgramName = 47;

// Whether a debugger (a tracer) is attached to the process.
bool IsDebuggerAttached()
{
    std::ifstream oStatus("/proc/self/status");
    std::string sLine;
    while (std::getline(oStatus, sLine))
        if (sLine.rfind("TracerPid:", 0) == 0)
            return std::stol(sLine.substr(10)) != 0;
    return false;
}

}  // namespace

DebugMessageConfiguration::DebugMessageConfiguration(const CVString& sComponent)
    : m_dwMainThreadId(GetCurrentThreadIdentifier())
{
    // The keys: a failure leaves the pointer null (the defaults then stand);
    // the key is created when it does not exist.
    RegistryKey oMachine(HKEY_LOCAL_MACHINE, false);
    const CVString sPath = CVString(u"SOFTWARE\\Velkor\\") + sComponent;
    CVString sReadKeyError;
    m_poReadKey =
        RegistryKey::CreateRegistryKey(oMachine, sPath, platform::KEY_READ, sReadKeyError, false);
    m_poWriteKey = RegistryKey::CreateRegistryKey(oMachine, sPath, platform::KEY_ALL_ACCESS,
                                                  m_sWriteKeyError, false);

    RegisterValues();
    if (m_poWriteKey)
        m_oValueList.WriteMissingValues(*m_poWriteKey);
    GetLatestConfigurationInformation(m_poWriteKey != nullptr);

    // The provider host of the management service never shows messages or
    // measures: its switches are off in memory, whatever the registry says.
    const CVString sProgram = GetProgramNameFromCommandLine(GetProcessCommandLine());
    if (sProgram.Compare(u"wmiprvse") == 0)
    {
        m_fMessagesEnabled = false;
        m_fVMsgMessagesEnabled = false;
        m_fPerfMeasureEnabled = false;
        m_fPerfShowVTimingOutput = false;
        m_fPerfShowReport = false;
    }

    // A session that measures starts afresh: the stored start times go back to
    // 0 in the registry, while the members keep what was read.
    if ((m_fMessagesEnabled || m_fVMsgMessagesEnabled || m_fPerfMeasureEnabled) && m_poWriteKey &&
        (m_llSessionStartBeforeUtilitiesDll != 0 ||
         m_llSessionStartBeforeUtilitiesDllAsSystemTime != 0))
    {
        m_poWriteKey->SetLong64Value(u"PerfSessionStartTimeBeforeUtilitiesDll64", 0);
        m_poWriteKey->SetLong64Value(u"PerfSessionStartTimeBeforeUtilitiesDllAsSystemTime64", 0);
    }
}

DebugMessageConfiguration::~DebugMessageConfiguration() = default;

void DebugMessageConfiguration::RegisterValues()
{
    m_oValueList.AddLong64Value(u"PerfSessionStartTime64", &m_llSessionStartTime);
    m_oValueList.AddLong64Value(u"PerfSessionStartTimeBeforeUtilitiesDll64",
                                &m_llSessionStartBeforeUtilitiesDll);
    m_oValueList.AddLong64Value(u"PerfSessionStartTimeBeforeUtilitiesDllAsSystemTime64",
                                &m_llSessionStartBeforeUtilitiesDllAsSystemTime);
    // Bound to level 0 for the life of the object: the deques keep it in place.
    m_oValueList.AddLong64Value(u"PerfLastOperationTime64", &m_dllLastOperationTime.front());
    m_oValueList.AddLong64Value(u"PerfAccountedForTime64", &m_dllAccountedForTime.front());

#define QD_DEBUG_SETTING_ADD_Bool(member, name) m_oValueList.AddBooleanValue(u"" name, &(member));
#define QD_DEBUG_SETTING_ADD_Dword(member, name) \
    m_oValueList.AddLongValue(u"" name, reinterpret_cast<std::int32_t*>(&(member)));
#define QD_DEBUG_SETTING_ADD_Long(member, name) m_oValueList.AddLongValue(u"" name, &(member));
#define QD_DEBUG_SETTING_ADD_Text(member, name) m_oValueList.AddStringValue(u"" name, &(member));
#define QD_DEBUG_SETTING(kind, member, name, value) QD_DEBUG_SETTING_ADD_##kind(member, name)
#include "utilities/debuggingandexceptions/debugmessageconfigurationsettings.def"
#undef QD_DEBUG_SETTING
#undef QD_DEBUG_SETTING_ADD_Bool
#undef QD_DEBUG_SETTING_ADD_Dword
#undef QD_DEBUG_SETTING_ADD_Long
#undef QD_DEBUG_SETTING_ADD_Text
}

bool DebugMessageConfiguration::GetLatestConfigurationInformation(bool fThrowOnFailure)
{
    bool fResult = false;
    if (m_poReadKey)
    {
        try
        {
            fResult = m_oValueList.IsEmpty() ||
                      m_oValueList.QueryAndUpdate(*m_poReadKey, fThrowOnFailure);
        }
        catch (...)
        {
            // The categories follow the settings also when the query throws.
            UpdateAllowedCategories();
            throw;
        }
    }
    UpdateAllowedCategories();
    return fResult;
}

void DebugMessageConfiguration::SaveConfigurationInformation()
{
    if (m_poWriteKey && !m_oValueList.IsEmpty())
        m_oValueList.WriteAllValues(*m_poWriteKey);
}

void DebugMessageConfiguration::UpdateAllowedCategories()
{
    m_oAllowedCategories = ParseCategoryString(m_sIncludedMsgCategories) &
                           ~ParseCategoryString(m_sExcludedMsgCategories);
}

DebugMessageCategories DebugMessageConfiguration::ParseCategoryString(const CVString& sText)
{
    std::vector<CVString> vsNames;
    VelkorUtilities::parseCharacterSeparatedStrings(vsNames, sText, u',', false, true);
    DebugMessageCategories oCategories;
    for (const CVString& sName : vsNames)
        oCategories |=
            DebugMessageCategories(DebugMessageCategoryHelper::GetCategoryFromString(sName));
    return oCategories;
}

CVString DebugMessageConfiguration::GetProgramNameFromCommandLine(const CVString& sCommandLine)
{
    const int iSlash = sCommandLine.ReverseFind(u'\\');
    int iEnd = iSlash + 1;
    const int iLength = sCommandLine.GetLength();
    while (iEnd < iLength && iEnd - (iSlash + 1) < s_cchMaxProgramName)
    {
        const char16_t ch = sCommandLine[iEnd];
        if (ch == u'.' || ch == u' ' || ch == u'"')
            break;
        ++iEnd;
    }
    return sCommandLine.Mid(iSlash + 1, iEnd - (iSlash + 1));
}

CVString DebugMessageConfiguration::GetProcessCommandLine()
{
    std::ifstream oFile("/proc/self/cmdline", std::ios::binary);
    const std::string sRaw((std::istreambuf_iterator<char>(oFile)),
                           std::istreambuf_iterator<char>());
    std::string sLine;
    bool fFirstArgument = true;
    for (char ch : sRaw)
    {
        if (ch == '\0')
        {
            sLine.push_back(' ');
            fFirstArgument = false;
        }
        else
        {
            sLine.push_back(fFirstArgument && ch == '/' ? '\\' : ch);
        }
    }
    while (!sLine.empty() && sLine.back() == ' ')
        sLine.pop_back();
    return CVString(std::u16string_view(platform::Utf8ToUtf16(sLine)));
}

DWORD DebugMessageConfiguration::GetCurrentThreadIdentifier()
{
    static std::atomic<DWORD> s_dwNext{1};
    thread_local const DWORD t_dwId = s_dwNext.fetch_add(1, std::memory_order_relaxed);
    return t_dwId;
}

// --- per-level bookkeeping ----------------------------------------------------------

void DebugMessageConfiguration::SetLastOperationTimeAndAccountedForTime(std::int64_t llTime,
                                                                        std::int64_t llAccounted,
                                                                        std::int32_t iLevel)
{
    if (!IsMainThread() || iLevel < 0)
        return;
    const std::size_t cLevels = static_cast<std::size_t>(iLevel) + 1;
    m_dllLastOperationTime.resize(cLevels, 0);
    m_dllAccountedForTime.resize(cLevels, 0);
    m_dfAlreadyWarned.resize(cLevels, false);
    m_dllLastOperationTime[iLevel] = llTime;
    m_dllAccountedForTime[iLevel] += llAccounted;
    m_dfAlreadyWarned[iLevel] = false;
}

std::int64_t DebugMessageConfiguration::GetTimeOfLastOperationAtLevel(bool& fAlreadyWarned,
                                                                      std::int32_t iLevel) const
{
    const std::size_t cLevels = m_dllLastOperationTime.size();
    std::size_t iIndex = 0;
    if (iLevel == -1)
        iIndex = cLevels - 1;
    else if (iLevel < 0 || static_cast<std::size_t>(iLevel) >= cLevels)
        return 0;
    else
        iIndex = static_cast<std::size_t>(iLevel);
    fAlreadyWarned = m_dfAlreadyWarned[iIndex];
    return m_dllLastOperationTime[iIndex];
}

void DebugMessageConfiguration::SetAlreadyWarnedForTickCountOfLastOperationAtLevel(
    std::int32_t iLevel)
{
    if (!IsMainThread())
        return;
    if (iLevel == -1)
        m_dfAlreadyWarned.back() = true;
    else if (iLevel >= 0 && static_cast<std::size_t>(iLevel) < m_dfAlreadyWarned.size())
        m_dfAlreadyWarned[iLevel] = true;
}

bool DebugMessageConfiguration::GetMeasuredTimeAtLowerLevels(std::int32_t iLevel,
                                                             std::int64_t& llTime) const
{
    if (iLevel < 0 || static_cast<std::size_t>(iLevel) + 1 >= m_dllAccountedForTime.size())
        return false;
    llTime = m_dllAccountedForTime[iLevel + 1];
    return true;
}

void DebugMessageConfiguration::DebugDisplayMsgIfNewPerformanceSession() const
{
    if (m_fNewSessionPending && !IsDebuggerAttached())
    {
        m_fNewSessionPending = false;
        m_llNewSessionTime = 0;
    }
}
