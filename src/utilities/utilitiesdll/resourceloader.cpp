// Resources of one module, read through the platform's module resources.
#include "utilities/utilitiesdll/resourceloader.h"

#include "platform/modules/moduleloader.h"
#include "platform/windows/moduleresources.h"
#include "utilities/utilitiesdll/simplefile.h"

#include <algorithm>
#include <utility>

namespace
{

// A reference of its own on a module that another loader owns.
HINSTANCE AddReference(HINSTANCE hInstance)
{
    // The new reference is obtained by looking the module up again through its file name. When no
    // file name is known the result is null, which the copy constructor takes as having gained no
    // reference.
    const std::u16string sFile = platform::GetModuleFileName(hInstance);
    return sFile.empty() ? nullptr : platform::GetModuleHandleEx(sFile);
}

// A resource type given as text or, below 0x10000, as an integer.
platform::ResourceName NameOf(const WCHAR* pszName)
{
    // For an integer type the pointer's own value is the id and is not an address to read. A
    // pointer value of 10 becomes {nullptr, 10}, and a null pointer becomes id 0.
    const auto uiValue = reinterpret_cast<std::uintptr_t>(pszName);
    if (uiValue < 0x10000)
        return {nullptr, static_cast<std::uint32_t>(uiValue)};
    return {pszName, 0};
}

HRESULT CopyResource(HINSTANCE hInstance, platform::ResourceName oName,
                     platform::ResourceName oType, ByteBuffer& oOut)
{
    // Both failure checks come before the buffer is touched, which is what keeps the caller's old
    // bytes on E_FAIL.
    if (hInstance == nullptr)
        return E_FAIL;
    const platform::ModuleCustomResource* poResource =
        platform::FindCustomResource(hInstance, oName, oType);
    if (poResource == nullptr)
        return E_FAIL;
    oOut.setWithLpbyte(poResource->pbData, poResource->cbData);
    return S_OK;
}

}  // namespace

ResourceLoader::ResourceLoader() : m_hInstance(nullptr), m_bOwned(false) {}

ResourceLoader::ResourceLoader(HINSTANCE hInstance) : m_hInstance(hInstance), m_bOwned(false) {}

ResourceLoader::ResourceLoader(const ResourceLoader& oOther)
    : m_hInstance(oOther.m_hInstance), m_bOwned(false)
{
    // A borrowed handle is simply shared, but an owned one needs a second reference, because the
    // source may free its own first. If that reference cannot be had, the copy ends up empty
    // instead of keeping a handle that could go stale.
    if (oOther.m_bOwned && m_hInstance != nullptr)
    {
        m_hInstance = AddReference(oOther.m_hInstance);
        m_bOwned = m_hInstance != nullptr;
    }
}

ResourceLoader& ResourceLoader::operator=(const ResourceLoader& oOther)
{
    if (this != &oOther)
    {
        // The copy is made before the old module is let go, so when both loaders hold the same
        // library its reference count does not reach zero in between. Emptying the temporary with
        // the exchanges then stops its destructor from freeing the reference that has just moved
        // here.
        ResourceLoader oCopy(oOther);
        Unload();
        m_hInstance = std::exchange(oCopy.m_hInstance, nullptr);
        m_bOwned = std::exchange(oCopy.m_bOwned, false);
    }
    return *this;
}

ResourceLoader::~ResourceLoader()
{
    Unload();
}

bool ResourceLoader::LoadDll(const CVString& sPath)
{
    // Overwriting a held handle would lose track of an owned reference, so a caller that wants to
    // switch libraries calls Unload first.
    if (m_hInstance != nullptr)
        return false;
    const HMODULE hModule = platform::LoadLibrary(sPath.GetView());
    if (hModule == nullptr)
        return false;
    m_hInstance = hModule;
    m_bOwned = true;
    return true;
}

void ResourceLoader::Unload()
{
    // A borrowed handle is forgotten without being freed. Clearing both members makes a further
    // call harmless, as when the destructor runs after an explicit Unload.
    if (m_hInstance != nullptr && m_bOwned)
        platform::FreeLibrary(m_hInstance);
    m_hInstance = nullptr;
    m_bOwned = false;
}

CVString ResourceLoader::LoadStringW(unsigned int uiId) const
{
    if (m_hInstance == nullptr)
        return CVString();
    const auto oText = platform::FindStringResource(m_hInstance, uiId);
    return oText ? CVString(*oText) : CVString();
}

HRESULT ResourceLoader::LoadStringW(unsigned int uiId, WCHAR* pszBuffer,
                                    unsigned long ulBufferBytes) const
{
    // The size comes in bytes and is rounded down to whole characters, so with two-byte characters
    // a 7-byte buffer counts as 3.
    const unsigned long ulChars = ulBufferBytes / sizeof(WCHAR);
    if (pszBuffer == nullptr || ulChars == 0)
        return E_INVALIDARG;
    const CVString sText = LoadStringW(uiId);
    const std::size_t cText = static_cast<std::size_t>(sText.GetLength());
    // One character is kept for the terminator; the check for zero above keeps the subtraction
    // from wrapping. With a 10-byte buffer and the text "Printer", ulChars is 5, so "Prin" and the
    // terminator are written and the text is reported as cut. A four-letter text fits exactly and
    // gives S_OK.
    const std::size_t cCopy = std::min<std::size_t>(cText, ulChars - 1);
    std::copy_n(sText.GetString(), cCopy, pszBuffer);
    pszBuffer[cCopy] = 0;
    return cCopy < cText ? kHresultInsufficientBuffer : S_OK;
}

HRESULT ResourceLoader::LoadCustomResource(const WCHAR* pszName, const WCHAR* pszType,
                                           ByteBuffer& oOut, bool /*fUnused*/) const
{
    return CopyResource(m_hInstance, NameOf(pszName), NameOf(pszType), oOut);
}

HRESULT ResourceLoader::LoadCustomResource(unsigned int uiId, const WCHAR* pszType,
                                           ByteBuffer& oOut, bool /*fUnused*/) const
{
    return CopyResource(m_hInstance, platform::ResourceName{nullptr, uiId & 0xFFFF},
                        NameOf(pszType), oOut);
}

HRESULT ResourceLoader::UnpackCustomResourceToFile(unsigned int uiId, const CVString& sType,
                                                   CVString& sFilePath, bool /*fUnused*/) const
{
    ByteBuffer oBytes;
    // The resource is read into memory first, so a missing one leaves an existing file at the
    // target path untouched.
    if (LoadCustomResource(uiId, sType.GetString(), oBytes, false) != S_OK)
        return E_FAIL;
    SimpleFile(sFilePath, kCharacterEncodingAsStored)
        .WriteTheFile(oBytes, kFileAttributeActionNone);
    return S_OK;
}
