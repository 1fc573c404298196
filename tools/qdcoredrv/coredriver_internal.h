// What the stand-in core driver's sources share: the helper objects it
// publishes to the plug-in, the driver's files and the loading of the
// plug-in, and the settings of its personality.
#pragma once

#include "platform/printsystem/printoeminterfaces.h"
#include "platform/wintypes.h"

#include <string>
#include <vector>

// The personality's own settings (corehelper.cpp), called directly by the
// module's other sources.
extern "C" DWORD QdCoreDriverGetPersonality();
extern "C" DWORD QdCoreDriverWriteDefaultDevmode(DWORD dwModel, BYTE* pb, DWORD cb);
extern "C" IPrintCoreHelper* QdCoreDriverCreateCoreHelper(DWORD dwModel);
extern "C" DWORD QdCoreDriverGetBins(WORD* pwBins, DWORD cMax);

namespace qdcoredrv
{

/// A helper object of the core driver: counts its references, so that the
/// driver sees what the plug-in keeps.
class CountedHelper
{
public:
    ULONG Count() const { return m_uRefs; }

protected:
    ULONG AddRefCounted() { return ++m_uRefs; }
    ULONG ReleaseCounted() { return --m_uRefs; }

private:
    ULONG m_uRefs = 1;  ///< the core driver's own
};

/// Offers IPrintOemDriverUI only.
class DriverUiHelper final : public IPrintOemDriverUI, public CountedHelper
{
public:
    virtual ~DriverUiHelper() = default;
    HRESULT QueryInterface(const GUID& riid, void** ppv) override
    {
        if (riid != IID_IUnknown && riid != IID_IPrintOemDriverUI)
        {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        *ppv = static_cast<IPrintOemDriverUI*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return AddRefCounted(); }
    ULONG Release() override { return ReleaseCounted(); }
    HRESULT DrvGetDriverSetting(void*, const char*, void*, DWORD, DWORD*, DWORD*) override
    {
        return E_NOTIMPL;
    }
    HRESULT DrvUpgradeRegistrySetting(HANDLE, const char*, const char*) override
    {
        return E_NOTIMPL;
    }
    HRESULT DrvUpdateUISetting(void*, void*, DWORD, DWORD) override { return E_NOTIMPL; }
};

/// Offers IPrintCoreHelper only.
class CoreHelper final : public IPrintCoreHelper, public CountedHelper
{
public:
    virtual ~CoreHelper() = default;
    HRESULT QueryInterface(const GUID& riid, void** ppv) override
    {
        if (riid != IID_IUnknown && riid != IID_IPrintCoreHelper)
        {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        *ppv = static_cast<IPrintCoreHelper*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return AddRefCounted(); }
    ULONG Release() override { return ReleaseCounted(); }
    HRESULT GetOption(const DEVMODEW*, DWORD, const char*, const char**) override
    {
        return E_NOTIMPL;
    }
    HRESULT SetOptions(DEVMODEW*, DWORD, BOOL, const PRINT_FEATURE_OPTION*, DWORD, DWORD*,
                       DWORD*) override
    {
        return E_NOTIMPL;
    }
    HRESULT EnumFeatures(const char* const**, DWORD*) override { return E_NOTIMPL; }
};

/// The driver's configuration file and dependent files (full paths).
struct DriverFiles
{
    std::u16string sConfigFile;
    std::vector<std::u16string> vsDependentFiles;
};

/// The printer's driver files (level 3); ERROR_SUCCESS or the print
/// system's code.
DWORD ReadDriverFiles(HANDLE hPrinter, DriverFiles& roFiles);
/// The file name part of a Windows-form path.
std::u16string FileName(const std::u16string& sPath);
/// The first dependent file, other than the core driver itself, that is an
/// in-process server (exports both COM entries); loaded, or null.
HMODULE LoadPlugin(const DriverFiles& roFiles, std::u16string& rsPlugin);

/// One paper of the core driver's list: a form of the print system that it
/// knows by its paper number.
struct Paper
{
    WORD wNumber;
    std::u16string sName;
    LONG lWidth;   ///< tenths of a millimetre
    LONG lLength;  ///< tenths of a millimetre
};

/// The papers of the core driver: the print system's forms that carry a
/// standard paper number, in the order of the forms.
std::vector<Paper> CorePapers(HANDLE hPrinter);

}  // namespace qdcoredrv
