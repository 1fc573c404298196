// Cursors per thread, the hot-key table and the keys held down, global atoms
// and activation contexts.
#include "platform/windows/windowservices.h"

#include "platform/core/lasterror.h"
#include "platform/core/text.h"
#include "platform/modules/moduleloader.h"
#include "platform/windows/messagewindow.h"
#include "platform/windows/moduleresources.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace platform
{

namespace
{

constexpr LSTATUS s_lHotKeyAlreadyRegistered = 1409;

struct HotKey
{
    HWND hWindow;
    int iId;
    UINT uiModifiers;
    UINT uiKey;
};

struct ServiceState
{
    std::mutex mtx;
    std::vector<HotKey> voHotKeys;
    std::set<WORD> setKeysDown;
    std::map<std::u16string, std::pair<ATOM, int>> mapAtoms;  ///< upper-cased name: atom, count
    ATOM uiNextAtom = 0xC000;
    std::map<std::uintptr_t, HMODULE> mapContexts;  ///< context -> the module it holds
    std::uintptr_t uiNextContext = 0x7A0010;
};

ServiceState& GetServiceState()
{
    static ServiceState* const s_poState = new ServiceState();  // lives through exit
    return *s_poState;
}

HCURSOR& ThreadCursor()
{
    thread_local HCURSOR t_hCursor = nullptr;
    return t_hCursor;
}

UINT ModifiersHeld(const std::set<WORD>& setKeys)
{
    UINT uiModifiers = 0;
    for (const WORD wKey : setKeys)
    {
        if (wKey == VK_MENU || wKey == 0xA4 || wKey == 0xA5)
            uiModifiers |= MOD_ALT;
        else if (wKey == VK_CONTROL || wKey == 0xA2 || wKey == 0xA3)
            uiModifiers |= MOD_CONTROL;
        else if (wKey == VK_SHIFT || wKey == VK_LSHIFT || wKey == 0xA1)
            uiModifiers |= MOD_SHIFT;
        else if (wKey == VK_LWIN || wKey == 0x5C)
            uiModifiers |= MOD_WIN;
    }
    return uiModifiers;
}

}  // namespace

HCURSOR LoadCursor(HINSTANCE hModule, const WCHAR* pszName)
{
    const auto uiName = reinterpret_cast<std::uintptr_t>(pszName);
    if (hModule == nullptr && uiName >= 0x7F00 && uiName <= 0x7F8A)
        return reinterpret_cast<HCURSOR>(uiName);  // system cursors are their names
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
}

HICON LoadIcon(HINSTANCE hModule, const WCHAR* pszName)
{
    const auto uiName = reinterpret_cast<std::uintptr_t>(pszName);
    if (hModule == nullptr && uiName >= 32512 && uiName <= 32518)
        return reinterpret_cast<HICON>(uiName);  // system icons are their names
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
}

int GetSystemMetrics(int iIndex)
{
    switch (iIndex)
    {
        case SM_CXMENUCHECK:
            return 15;
        case SM_CXSCREEN:
            return 1920;
        case SM_CYSCREEN:
            return 1080;
        default:
            return 0;
    }
}

HCURSOR GetCursor()
{
    return ThreadCursor();
}

HCURSOR SetCursor(HCURSOR hCursor)
{
    return std::exchange(ThreadCursor(), hCursor);
}

bool RegisterHotKey(HWND hWindow, int iId, UINT uiModifiers, UINT uiKey)
{
    if (!IsWindow(hWindow))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    ServiceState& oState = GetServiceState();
    std::lock_guard<std::mutex> oLock(oState.mtx);
    for (const HotKey& oKey : oState.voHotKeys)
    {
        if ((oKey.uiModifiers == uiModifiers && oKey.uiKey == uiKey) ||
            (oKey.hWindow == hWindow && oKey.iId == iId))
        {
            SetLastError(s_lHotKeyAlreadyRegistered);
            return false;
        }
    }
    oState.voHotKeys.push_back(HotKey{hWindow, iId, uiModifiers, uiKey});
    return true;
}

bool UnregisterHotKey(HWND hWindow, int iId)
{
    ServiceState& oState = GetServiceState();
    std::lock_guard<std::mutex> oLock(oState.mtx);
    const std::size_t cBefore = oState.voHotKeys.size();
    std::erase_if(oState.voHotKeys,
                  [&](const HotKey& o) { return o.hWindow == hWindow && o.iId == iId; });
    return oState.voHotKeys.size() != cBefore;
}

UINT SendInput(UINT cInputs, const INPUT* paoInputs, int cbSize)
{
    if (paoInputs == nullptr || cbSize != static_cast<int>(sizeof(INPUT)))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::vector<HotKey> voPressed;
    {
        ServiceState& oState = GetServiceState();
        std::lock_guard<std::mutex> oLock(oState.mtx);
        for (UINT i = 0; i < cInputs; ++i)
        {
            if (paoInputs[i].type != INPUT_KEYBOARD)
                continue;
            const WORD wKey = paoInputs[i].ki.wVk;
            if ((paoInputs[i].ki.dwFlags & KEYEVENTF_KEYUP) != 0)
            {
                oState.setKeysDown.erase(wKey);
                continue;
            }
            const UINT uiHeld = ModifiersHeld(oState.setKeysDown);
            oState.setKeysDown.insert(wKey);
            for (const HotKey& oKey : oState.voHotKeys)
            {
                if (oKey.uiKey == wKey && oKey.uiModifiers == uiHeld)
                    voPressed.push_back(oKey);
            }
        }
    }
    for (const HotKey& oKey : voPressed)
        PostMessage(oKey.hWindow, WM_HOTKEY, static_cast<WPARAM>(oKey.iId),
                    static_cast<LPARAM>((oKey.uiKey << 16) | oKey.uiModifiers));
    return cInputs;
}

ATOM GlobalAddAtom(std::u16string_view sName)
{
    if (sName.empty())
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    ServiceState& oState = GetServiceState();
    std::lock_guard<std::mutex> oLock(oState.mtx);
    auto& oEntry = oState.mapAtoms[UpperCase(sName)];
    if (oEntry.second == 0)
        oEntry.first = oState.uiNextAtom++;
    ++oEntry.second;
    return oEntry.first;
}

ATOM GlobalDeleteAtom(ATOM uiAtom)
{
    ServiceState& oState = GetServiceState();
    std::lock_guard<std::mutex> oLock(oState.mtx);
    for (auto it = oState.mapAtoms.begin(); it != oState.mapAtoms.end(); ++it)
    {
        if (it->second.first != uiAtom)
            continue;
        if (--it->second.second == 0)
            oState.mapAtoms.erase(it);
        return 0;
    }
    return uiAtom;
}

HANDLE CreateActCtx(DWORD dwFlags, std::u16string_view sSource, const WCHAR* pszResourceName)
{
    const auto uiName = reinterpret_cast<std::uintptr_t>(pszResourceName);
    if ((dwFlags & ACTCTX_FLAG_RESOURCE_NAME_VALID) == 0 || uiName == 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // The program's own file is not loaded again: its module is taken.
    const HMODULE hModule = !sSource.empty() && sSource == GetModuleFileName(GetModuleHandle(u""))
                                ? GetModuleHandleEx(u"")
                                : LoadLibrary(sSource);
    if (hModule == nullptr)
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const ResourceName oName = uiName < 0x10000
                                   ? ResourceName{nullptr, static_cast<std::uint32_t>(uiName)}
                                   : ResourceName{pszResourceName, 0};
    if (FindCustomResource(hModule, oName, ResourceName{nullptr, 24}) == nullptr)
    {
        FreeLibrary(hModule);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    ServiceState& oState = GetServiceState();
    std::lock_guard<std::mutex> oLock(oState.mtx);
    oState.uiNextContext += 4;
    oState.mapContexts.emplace(oState.uiNextContext, hModule);
    return reinterpret_cast<HANDLE>(oState.uiNextContext);
}

void ReleaseActCtx(HANDLE hContext)
{
    HMODULE hModule = nullptr;
    {
        ServiceState& oState = GetServiceState();
        std::lock_guard<std::mutex> oLock(oState.mtx);
        const auto it = oState.mapContexts.find(reinterpret_cast<std::uintptr_t>(hContext));
        if (it == oState.mapContexts.end())
            return;
        hModule = it->second;
        oState.mapContexts.erase(it);
    }
    FreeLibrary(hModule);
}

namespace
{

/// The calling thread's activations, innermost last: cookie and context.
std::vector<std::pair<ULONG_PTR, HANDLE>>& ThreadActivations()
{
    thread_local std::vector<std::pair<ULONG_PTR, HANDLE>> t_voActivations;
    return t_voActivations;
}

}  // namespace

BOOL ActivateActCtx(HANDLE hContext, ULONG_PTR* pulCookie)
{
    if (pulCookie == nullptr)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    {
        ServiceState& oState = GetServiceState();
        std::lock_guard<std::mutex> oLock(oState.mtx);
        if (oState.mapContexts.find(reinterpret_cast<std::uintptr_t>(hContext)) ==
            oState.mapContexts.end())
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    }
    static std::atomic<ULONG_PTR> s_ulNextCookie{1};
    *pulCookie = s_ulNextCookie.fetch_add(1);
    ThreadActivations().emplace_back(*pulCookie, hContext);
    return TRUE;
}

BOOL DeactivateActCtx(DWORD /*dwFlags*/, ULONG_PTR ulCookie)
{
    auto& vo = ThreadActivations();
    const auto it =
        std::find_if(vo.begin(), vo.end(), [&](const auto& o) { return o.first == ulCookie; });
    if (it == vo.end())
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    vo.erase(it, vo.end());
    return TRUE;
}

BOOL GetCurrentActCtx(HANDLE* phContext)
{
    if (phContext == nullptr)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto& vo = ThreadActivations();
    *phContext = vo.empty() ? nullptr : vo.back().second;
    return TRUE;
}

DWORD GetModuleFileNameToBuffer(HMODULE hModule, WCHAR* pszBuffer, DWORD nSize)
{
    const std::u16string sName = GetModuleFileName(hModule);
    if (sName.empty() || pszBuffer == nullptr || nSize == 0)
        return 0;
    if (sName.size() < nSize)
    {
        std::copy(sName.begin(), sName.end(), pszBuffer);
        pszBuffer[sName.size()] = 0;
        return static_cast<DWORD>(sName.size());
    }
    std::copy_n(sName.begin(), nSize - 1, pszBuffer);
    pszBuffer[nSize - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nSize;
}

}  // namespace platform
