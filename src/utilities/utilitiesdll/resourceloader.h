// One module from which string and custom resources are read: a language
// library that the loader loaded itself, or a module that is loaded already.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

/// HRESULT of a copy that was cut to fit its buffer.
inline constexpr HRESULT kHresultInsufficientBuffer = static_cast<HRESULT>(0x8007007A);

/// Wraps one module handle. A loader that loaded its library (`LoadDll`) owns
/// one reference on it and drops it when destroyed or unloaded; a loader made
/// from a handle never frees it. A copy of an owning loader takes a reference
/// of its own, so each copy may be destroyed independently. Not thread-safe:
/// loaders are shared through `SharedPtr` under the caller's lock. Nothing
/// throws except the standard out-of-memory exception.
class QDSUPPORT_API ResourceLoader
{
public:
    /// Empty, owning nothing.
    ResourceLoader();
    /// Wraps `hInstance` without owning it.
    explicit ResourceLoader(HINSTANCE hInstance);
    ResourceLoader(const ResourceLoader& oOther);
    ResourceLoader& operator=(const ResourceLoader& oOther);
    virtual ~ResourceLoader();

    /// Loads the library at `sPath` (a Windows-form path). False, keeping the
    /// old handle, when a handle is held already; false when the load fails.
    bool LoadDll(const CVString& sPath);
    /// Frees a library that this loader loaded; afterwards no handle is held.
    void Unload();
    HINSTANCE GetInstance() const { return m_hInstance; }

    /// String resource `uiId`, whole; empty when the module has none.
    CVString LoadStringW(unsigned int uiId) const;
    /// Copies string resource `uiId` into `pszBuffer` of `ulBufferBytes`
    /// bytes, cut to fit and always terminated: E_INVALIDARG when the buffer
    /// holds no character, kHresultInsufficientBuffer when the text was cut,
    /// else S_OK (a missing string copies the empty text).
    HRESULT LoadStringW(unsigned int uiId, WCHAR* pszBuffer, unsigned long ulBufferBytes) const;

    /// A copy of the custom resource `pszName` of type `pszType` into `oOut`;
    /// E_FAIL (`oOut` unchanged) when the module has none. The flag is unused.
    HRESULT LoadCustomResource(const WCHAR* pszName, const WCHAR* pszType, ByteBuffer& oOut,
                               bool fUnused) const;
    /// The same with the integer name (the low 16 bits of `uiId`).
    HRESULT LoadCustomResource(unsigned int uiId, const WCHAR* pszType, ByteBuffer& oOut,
                               bool fUnused) const;
    /// Writes the custom resource of integer name `uiId` to `sFilePath`
    /// (replacing the file); E_FAIL when there is no such resource. A failed
    /// write throws as `SimpleFile::WriteTheFile` does.
    HRESULT UnpackCustomResourceToFile(unsigned int uiId, const CVString& sType,
                                       CVString& sFilePath, bool fUnused) const;

private:
    HINSTANCE m_hInstance;
    bool m_bOwned;  ///< this loader holds a reference on the library
};
