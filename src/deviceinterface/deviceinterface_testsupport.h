// A printer for the device readers' tests: a seeded print system, product
// data from a models.map of the test's own (controller family, toner order,
// support values, files), and the port "127.0.0.1" whose configuration names
// the SNMP and HTTP port numbers of the fixture printer.
#pragma once

#include "deviceinterface/deviceendpoints.h"
#include "deviceinterface/statusprinter_testsupport.h"
#include "environment/productdata.h"
#include "environment/user.h"
#include "platform/paths/windowspath.h"
#include "platform/printsystem/printsystem.h"
#include "support/printsystemseed_testsupport.h"
#include "utilities/registry/registrykey.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace deviceinterfacetest
{

/// The port of the printer: its name is the printer's address.
inline constexpr const char16_t* s_pszPort = u"127.0.0.1";

class TestPrinter
{
public:
    TestPrinter() = default;
    ~TestPrinter()
    {
        m_poProduct.reset();
        if (m_hPrinter != nullptr)
            platform::ClosePrinter(m_hPrinter);
    }
    TestPrinter(const TestPrinter&) = delete;
    TestPrinter& operator=(const TestPrinter&) = delete;

    /// `sMapLines`: lines of the models.map ("CONTROLLERFAMILY: M\n..."), and
    /// `voFiles` files beside it (name in the product folder "STAT", content).
    /// Port numbers of 0 leave the defaults.
    void Make(const std::string& sMapLines, int iSnmpPort, int iHttpPort,
              const std::vector<std::pair<std::string, std::string>>& voFiles = {})
    {
        m_poProduct.reset();
        if (m_hPrinter != nullptr)
            platform::ClosePrinter(m_hPrinter);
        m_hPrinter = nullptr;
        ProductData::ResetStaticsForTesting();
        ASSERT_NO_FATAL_FAILURE(seedtest::Seed(s_pszStatusPrinterSeed));
        std::filesystem::path oPath;
        ASSERT_EQ(platform::MapWindowsPath(s_pszStatusProductMap, oPath), 0);
        std::filesystem::create_directories(oPath.parent_path());
        std::ofstream(oPath, std::ios::binary) << s_pszStatusProductLines << sMapLines;
        for (const auto& [sName, sContent] : voFiles)
            std::ofstream(oPath.parent_path() / sName, std::ios::binary) << sContent;
        ASSERT_EQ(platform::OpenPrinter(u"Office", &m_hPrinter, nullptr), 0u);
        {
            ProductData oWriter(m_hPrinter, CVString(), ProductData::Unspecified, CVString());
            oWriter.UpdateRegistryMappings(CVString(), true);
        }
        ProductData::ResetStaticsForTesting();
        m_poProduct = std::make_unique<ProductData>(m_hPrinter, CVString(u"Status 1"),
                                                    ProductData::ModelName, CVString());
        ASSERT_TRUE(m_poProduct->IsValidated());
        std::vector<std::pair<std::u16string, std::u16string>> voValues;
        const auto Add = [&voValues](const char16_t* pszName, int iPort)
        {
            const std::string s = std::to_string(iPort);
            if (iPort != 0)
                voValues.emplace_back(pszName, std::u16string(s.begin(), s.end()));
        };
        Add(DeviceEndpoints::s_pszSnmpPortValue, iSnmpPort);
        Add(DeviceEndpoints::s_pszHttpPortValue, iHttpPort);
        ASSERT_EQ(platform::AddPortWithValues(u"Standard TCP/IP Port", s_pszPort, voValues), 0u);
    }

    ProductData* Product() { return m_poProduct.get(); }

    /// The count of changes to the printer's first-level DEVMODE cache that
    /// the current user's key holds ("1stLevelDmMemCacheDirty"); 0 while unset.
    LONG DevmodeCounter()
    {
        HKEY hRoot = nullptr;
        CVString sKey;
        User::GetCurrentUsersRegKeyNameForPrinter(m_poProduct->GetAssociatedPrinterHandle(),
                                                  nullptr, hRoot, sKey);
        RegistryKey oRoot(hRoot, false);
        RegistryKey oKey(nullptr, false);
        if (!RegistryKey::OpenRegistryKey(oKey, oRoot, sKey, platform::KEY_READ))
            return 0;
        return oKey.GetLongValue(u"1stLevelDmMemCacheDirty", 0);
    }

private:
    HANDLE m_hPrinter = nullptr;
    std::unique_ptr<ProductData> m_poProduct;
};

}  // namespace deviceinterfacetest
