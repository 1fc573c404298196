// Support of the plug-in's tests: a plug-in object made through the
// library's class factory, as the print system makes it, and the fixture of
// the tests that send it document events.
#pragma once

#include "complugins/velkorui/oemcf.h"
#include "complugins/velkorui/velkorui.h"
#include "platform/gdi/gdi.h"
#include "platform/printsystem/printsystem.h"

#include <gtest/gtest.h>

#include <vector>

namespace velkoruitest
{

/// A new plug-in object (one reference, the caller's to release); null, with
/// a test failure, when the factory refuses.
inline VelkorUI* CreatePlugin()
{
    void* pvFactory = nullptr;
    EXPECT_EQ(OemDllGetClassObject(CLSID_OEMUI, IID_IClassFactory, &pvFactory), S_OK);
    if (pvFactory == nullptr)
        return nullptr;
    auto* poFactory = static_cast<IClassFactory*>(pvFactory);
    void* pv = nullptr;
    EXPECT_EQ(poFactory->CreateInstance(nullptr, IID_IPrintOemUI2, &pv), S_OK);
    poFactory->Release();
    return static_cast<VelkorUI*>(static_cast<IPrintOemUI2*>(pv));
}

/// The fixture of the tests that send the plug-in document events: the
/// plug-in object (made by the test's SetUp) and the printers and device
/// contexts the test opens, deleted, closed and released at its end in that
/// order.
class DocumentEventFixture : public testing::Test
{
protected:
    void TearDown() override
    {
        for (HDC hdc : m_vhdc)
            platform::DeleteDC(hdc);
        for (HANDLE h : m_vhPrinters)
            platform::ClosePrinter(h);
        if (m_poPlugin != nullptr)
            m_poPlugin->Release();
    }
    /// The printer, opened with `m_dwOpenAccess` (0: without defaults).
    HANDLE Open(const char16_t* pszName)
    {
        HANDLE h = nullptr;
        platform::PRINTER_DEFAULTSW oDefaults{nullptr, nullptr, m_dwOpenAccess};
        EXPECT_EQ(platform::OpenPrinter(pszName, &h, m_dwOpenAccess == 0 ? nullptr : &oDefaults),
                  0u);
        m_vhPrinters.push_back(h);
        return h;
    }
    /// A device context of the printer, without a DEVMODE.
    HDC Context(const char16_t* pszName)
    {
        HDC hdc = platform::CreateDCW(nullptr, pszName, nullptr, nullptr);
        EXPECT_NE(hdc, nullptr);
        m_vhdc.push_back(hdc);
        return hdc;
    }

    VelkorUI* m_poPlugin = nullptr;
    /// The access the fixture's printers are opened with.
    DWORD m_dwOpenAccess = 0;
    std::vector<HANDLE> m_vhPrinters;
    std::vector<HDC> m_vhdc;
};

}  // namespace velkoruitest
