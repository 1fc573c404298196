// A printer and DEVMODEs for the tests of the merged-DEVMODE caches: a seeded
// print system with one printer, its handle with the right to write printer
// data, and DEVMODEs whose private block holds entries.
#pragma once

#include "complugins/vdevmode/vdevmodetestdevmodes_testsupport.h"
#include "complugins/velkorui/devmode1stlevelcache.h"
#include "datamodel/attributes/datamodelids.h"
#include "environment/devicesettingsmanager.h"
#include "environment/printer.h"
#include "environment/user.h"
#include "platform/registry/iregistrystore.h"
#include "platform/registry/registryapi.h"
#include "platform/testing/printsystemseed.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/attributebytes/attributebytesoptionvalue.h"
#include "utilities/attributebytes/attributebytesstringvalue.h"
#include "utilities/attributebytes/attributebytesvalueid.h"
#include "utilities/registry/registrykey.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace devmodecachetest
{

/// A DEVMODE with a private block whose bag holds the application name
/// `sApplication`, and `sPaper` as dmPaperSize.
inline ByteBuffer MakeMergedDevmode(const std::u16string& sApplication, short sPaper = 9)
{
    ByteBuffer oBytes = vdevmodetest::MakeDevmode();
    vdevmodetest::AsDevmode(oBytes)->dmPaperSize = sPaper;
    ByteBuffer oName(reinterpret_cast<const BYTE*>(sApplication.data()),
                     reinterpret_cast<const BYTE*>(sApplication.data() + sApplication.size()));
    vdevmodetest::WriteEntries(oBytes, {{WORD{2}, oName}});
    return oBytes;
}

inline const DEVMODEW* AsConstDevmode(const ByteBuffer& oBytes)
{
    return reinterpret_cast<const DEVMODEW*>(oBytes.data());
}

inline DWORD Size(const ByteBuffer& oBytes)
{
    return static_cast<DWORD>(oBytes.size());
}

/// Runs `fn` in a child process on its own connection to the registry
/// store; its answer is the child's exit code (0 for true).
inline pid_t StartChild(const std::function<bool()>& fn)
{
    const pid_t pid = fork();
    if (pid == 0)
    {
        platform::IRegistryStore::ReopenForTesting();
        bool fOk = false;
        try
        {
            fOk = fn();
        }
        catch (...)
        {
            fOk = false;
        }
        _exit(fOk ? 0 : 1);
    }
    return pid;
}

/// The exit code of a child from StartChild; -1 when it did not exit.
inline int WaitChild(pid_t pid)
{
    int iStatus = 0;
    if (waitpid(pid, &iStatus, 0) != pid || !WIFEXITED(iStatus))
        return -1;
    return WEXITSTATUS(iStatus);
}

/// A one-byte signal between processes.
struct Signal
{
    int aiFd[2] = {-1, -1};
    Signal() { EXPECT_EQ(pipe(aiFd), 0); }
    ~Signal()
    {
        for (int fd : aiFd)
            if (fd >= 0)
                close(fd);
    }
    void Raise() const
    {
        const char c = 1;
        EXPECT_EQ(write(aiFd[1], &c, 1), 1);
    }
    bool Wait() const
    {
        char c = 0;
        return read(aiFd[0], &c, 1) == 1;
    }
};

/// The seeded printer "Office" and its handle.
class PrinterFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string sError;
        ASSERT_EQ(platform::SeedPrintSystem(R"([driver "D"]
"Driver"="d.dll"
[printer "Office"]
"Driver"="D"
"Port"="FILE:"
)",
                                            sError),
                  0u)
            << sError;
        m_poPrinter = std::make_unique<Printer>(u"Office", true);
        m_hPrinter = m_poPrinter->GetPrinterHandle();
        DevmodeInMemoryCache::GetInstance().ResetForTesting();
    }
    void TearDown() override
    {
        DevmodeInMemoryCache::GetInstance().ResetForTesting();
        m_poPrinter.reset();
    }

    /// Stores device settings with the feature `iFeature` set to the option
    /// `iValue` (and the colour group list, when given).
    void SetDeviceSettings(int iFeature, int iValue, const char16_t* pszGroups = nullptr)
    {
        DeviceSettingsManager oSettings(*m_poPrinter);
        oSettings.GetAttributeBytesIndexedListRef().SetAttributeBytes(
            AttributeBytesFeatureId(iFeature),
            AttributeBytesOptionValue(AttributeBytesValueId(iValue)));
        if (pszGroups)
            oSettings.GetAttributeBytesIndexedListRef().SetAttributeBytes(
                AttributeBytesFeatureId(DataModelIds::FEAT_VDRV_AD_COLOR_GROUP_LIST),
                AttributeBytesStringValue(CVString(pszGroups)));
        ASSERT_TRUE(oSettings.SaveUpdatedAttributeBytesIndexedList());
    }

    void SetInstallTime(DWORD dwTime)
    {
        BYTE ab[4];
        PrivateDevmodeBlock::WriteU32(ab, dwTime);
        ASSERT_EQ(Printer::SetPrinterDataExMandatoryWrapper(m_hPrinter, u"PrinterDriverData",
                                                            u"txInstallTimeLo", REG_DWORD, ab, 4),
                  0u);
    }

    /// A DWORD of the user's per-printer key (`fCacheKey`: of its "\MergedDms").
    LONG ReadUserValue(const char16_t* pszName, bool fCacheKey, LONG lDefault = -1) const
    {
        HKEY hRoot = nullptr;
        CVString sKey;
        if (fCacheKey)
            User::GetCurrentUsersRegKeyForDevmode1stLevelCache(m_hPrinter, nullptr, hRoot, sKey);
        else
            User::GetCurrentUsersRegKeyNameForPrinter(m_hPrinter, nullptr, hRoot, sKey);
        RegistryKey oRoot(hRoot, false);
        RegistryKey oKey(nullptr, false);
        if (!RegistryKey::OpenRegistryKey(oKey, oRoot, sKey, platform::KEY_READ))
            return lDefault;
        return oKey.GetLongValue(pszName, lDefault);
    }

    void WriteUserValue(const char16_t* pszName, bool fCacheKey, LONG lValue) const
    {
        HKEY hRoot = nullptr;
        CVString sKey;
        if (fCacheKey)
            User::GetCurrentUsersRegKeyForDevmode1stLevelCache(m_hPrinter, nullptr, hRoot, sKey);
        else
            User::GetCurrentUsersRegKeyNameForPrinter(m_hPrinter, nullptr, hRoot, sKey);
        RegistryKey oRoot(hRoot, false);
        RegistryKey oKey = RegistryKey::CreateRegistryKey(oRoot, sKey, platform::KEY_WRITE, false);
        oKey.SetLongValue(pszName, lValue);
    }

    std::unique_ptr<Printer> m_poPrinter;
    HANDLE m_hPrinter = nullptr;
};

}  // namespace devmodecachetest
