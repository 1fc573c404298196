// A core-driver helper object for the plug-in's tests: answers
// IPrintOemDriverUI and IPrintCoreHelper as told, and counts its references.
#pragma once

#include "platform/printsystem/printoeminterfaces.h"

#include <functional>

// Offers each of its two interfaces only if the constructor flag for it is set, so a test can
// choose what the plug-in finds. QueryInterface and AddRef raise one shared count, and Release
// lowers it and reports it to fnOnRelease. The driver and core-helper calls do nothing but return
// E_NOTIMPL.
class TestCoreDriverHelper final : public IPrintOemDriverUI, public IPrintCoreHelper
{
public:
    TestCoreDriverHelper(bool fOffersDriverUi, bool fOffersCoreHelper)
        : m_fOffersDriverUi(fOffersDriverUi), m_fOffersCoreHelper(fOffersCoreHelper)
    {
    }
    ~TestCoreDriverHelper() override = default;

    HRESULT QueryInterface(const GUID& riid, void** ppv) override
    {
        // IUnknown is answered whatever the flags say, through the same base as AsUnknown, so both
        // give one identity pointer.
        if ((riid == IID_IPrintOemDriverUI && m_fOffersDriverUi) || riid == IID_IUnknown)
            *ppv = static_cast<IPrintOemDriverUI*>(this);
        else if (riid == IID_IPrintCoreHelper && m_fOffersCoreHelper)
            *ppv = static_cast<IPrintCoreHelper*>(this);
        else
        {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        ++m_uRefs;
        return S_OK;
    }
    ULONG AddRef() override { return ++m_uRefs; }
    // Never deletes the object, even at zero: its creator owns it, and GetReferences stays usable
    // afterwards.
    ULONG Release() override
    {
        --m_uRefs;
        // The hook gets the count after the decrement, so 0 means the last reference has gone. An
        // empty hook is skipped.
        if (fnOnRelease)
            fnOnRelease(m_uRefs);
        return m_uRefs;
    }
    HRESULT DrvGetDriverSetting(void*, const char*, void*, DWORD, DWORD*, DWORD*) override
    {
        return E_NOTIMPL;
    }
    HRESULT DrvUpgradeRegistrySetting(HANDLE, const char*, const char*) override
    {
        return E_NOTIMPL;
    }
    HRESULT DrvUpdateUISetting(void*, void*, DWORD, DWORD) override { return E_NOTIMPL; }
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

    /// The references the plug-in holds (the helper starts with none).
    ULONG GetReferences() const { return m_uRefs; }
    // Goes through one base because a direct conversion to IUnknown would be ambiguous with two
    // COM interfaces. It adds no reference.
    IUnknown* AsUnknown() { return static_cast<IPrintOemDriverUI*>(this); }

    std::function<void(ULONG)> fnOnRelease;

private:
    bool m_fOffersDriverUi;
    bool m_fOffersCoreHelper;
    ULONG m_uRefs = 0;
};
