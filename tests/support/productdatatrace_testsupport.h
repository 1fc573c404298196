// The product data's trace switched on for the current user, as a user does
// with the "ProductData" logging value.
#pragma once

#include "platform/registry/registryapi.h"

#include <gtest/gtest.h>

namespace productdatatrace
{

inline void SwitchOn()
{
    HKEY hUser = nullptr;
    HKEY hLogging = nullptr;
    EXPECT_EQ(platform::RegistryOpenCurrentUser(platform::KEY_ALL_ACCESS, &hUser), 0);
    EXPECT_EQ(platform::RegistryCreateKey(hUser, u"Software\\Velkor\\PrinterDriver\\V5.0\\Logging",
                                          0, platform::KEY_ALL_ACCESS, &hLogging, nullptr),
              0);
    const BYTE bOn = 1;
    EXPECT_EQ(platform::RegistrySetValue(hLogging, u"ProductData", REG_BINARY, &bOn, 1), 0);
    platform::RegistryCloseKey(hLogging);
    platform::RegistryCloseKey(hUser);
}

}  // namespace productdatatrace
