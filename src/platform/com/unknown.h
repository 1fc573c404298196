// The counted identity every in-process object starts with, the class
// factory, and the status codes of object creation. Every object lives in the
// calling process: there is no registration, no apartment and no marshalling.
#pragma once

#include "platform/com/guid.h"
#include "platform/exports.h"
#include "platform/wintypes.h"

#include <string>

/// The counted identity.
class IUnknown
{
public:
    /// The object as the interface `riid` with a reference added, or
    /// E_NOINTERFACE (and null); E_POINTER for a null out-pointer.
    virtual HRESULT QueryInterface(const GUID& riid, void** ppvObject) = 0;
    virtual ULONG AddRef() = 0;
    /// The new count; the object deletes itself at 0.
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

/// Makes objects of one or more classes.
class IClassFactory : public IUnknown
{
public:
    /// A new object as the interface `riid`; `poOuter` non-null asks for
    /// aggregation.
    virtual HRESULT CreateInstance(IUnknown* poOuter, const GUID& riid, void** ppvObject) = 0;
    /// Non-zero keeps the server loaded, zero lets it go again.
    virtual HRESULT LockServer(BOOL fLock) = 0;
};

inline constexpr GUID IID_IUnknown = platform::ParseGuid("{00000000-0000-0000-C000-000000000046}");
inline constexpr GUID IID_IClassFactory =
    platform::ParseGuid("{00000001-0000-0000-C000-000000000046}");

// Status codes of object creation.
inline constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111);

/// The entries every in-process server library exports.
using PFN_DllGetClassObject = HRESULT (*)(const GUID& rclsid, const GUID& riid, void** ppv);
using PFN_DllCanUnloadNow = HRESULT (*)();

namespace platform
{

/// The symbolic name of a status code ("E_NOINTERFACE"; a FACILITY_WIN32
/// code "HRESULT_FROM_WIN32(87)"), or empty when the code has none here.
QDPLATFORM_API std::string GetHResultName(HRESULT hr);

}  // namespace platform
