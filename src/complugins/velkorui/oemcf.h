// The library's COM entry: the class factory that serves all three classes of
// the library and chooses the object by the interface asked for, the
// library-wide counts that decide whether the library may be unloaded, and the
// registry of living plug-in objects.
#pragma once

#include "platform/com/unknown.h"
#include "platform/sync/criticalsection.h"

#include <atomic>
#include <set>

class VelkorUI;

/// The private class of the settings API.
inline constexpr GUID CLSID_VelkorPrintDriverApi =
    platform::ParseGuid("{4E144300-5B43-4288-932A-5E4DD6D82BED}");
/// The settings API's interface.
inline constexpr GUID IID_IVelkorDriverSettingsHelper =
    platform::ParseGuid("{BEE17DE8-5059-47CA-AD0C-B9A0372F0ED9}");

/// The class factory. Its count starts at 1; it holds no other state.
class IOemCF final : public IClassFactory
{
public:
    IOemCF() = default;

    HRESULT QueryInterface(const GUID& riid, void** ppvObject) noexcept override;
    ULONG AddRef() noexcept override;
    ULONG Release() noexcept override;
    /// See the source for the order in which the objects are tried.
    HRESULT CreateInstance(IUnknown* poOuter, const GUID& riid, void** ppvObject) noexcept override;
    HRESULT LockServer(BOOL fLock) noexcept override;

private:
    ~IOemCF() override = default;

    std::atomic<ULONG> m_uRefCount{1};
};

/// The library-wide counts.
class LibraryCounts
{
public:
    /// Every object the factory hands out counts from its construction to its
    /// destruction.
    static void ObjectConstructed() { ++s_iLiveObjects; }
    static void ObjectDestroyed() { --s_iLiveObjects; }
    static LONG GetLiveObjectCount() { return s_iLiveObjects.load(); }
    static LONG GetServerLockCount() { return s_iServerLocks.load(); }
    static void LockServer(bool fLock) { fLock ? ++s_iServerLocks : --s_iServerLocks; }

private:
    static inline std::atomic<LONG> s_iLiveObjects{0};
    static inline std::atomic<LONG> s_iServerLocks{0};
};

/// The living plug-in objects, ordered by address; closed at process exit,
/// when every object still in it is released once.
class LiveObjectRegistry
{
public:
    static LiveObjectRegistry& Instance();

    /// Inserts a new plug-in object; nothing once closed.
    void Register(VelkorUI* poObject);
    /// Removes an object whose last reference went; nothing once closed.
    void Remove(VelkorUI* poObject);
    bool IsClosed() const { return m_fClosed.load(); }
    std::size_t GetCount();

    /// Process exit: closes the registry and releases each object once.
    void CloseAndReleaseAll();

    LiveObjectRegistry(const LiveObjectRegistry&) = delete;
    LiveObjectRegistry& operator=(const LiveObjectRegistry&) = delete;

private:
    LiveObjectRegistry();
    ~LiveObjectRegistry();

    std::set<VelkorUI*> m_setObjects;
    platform::CriticalSection m_oSection;
    std::atomic<bool> m_fClosed{false};
};

/// The bodies of the library's two exports.
HRESULT OemDllGetClassObject(const GUID& rclsid, const GUID& riid, void** ppv) noexcept;
HRESULT OemDllCanUnloadNow() noexcept;
