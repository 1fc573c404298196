// Support of the plug-in's tests: a plug-in object made through the
// library's class factory, as the print system makes it.
#pragma once

#include "complugins/velkorui/oemcf.h"
#include "complugins/velkorui/velkorui.h"

#include <gtest/gtest.h>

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

}  // namespace velkoruitest
