// Compatibility packs for tests: the settings that point the update at the
// tests' download server, packs made by gcab and manifests that offer them.
#pragma once

#include "deviceinterface/dcpupdatehandler.h"
#include "environment/user.h"
#include "support/fixtureprinter/httpserver_testsupport.h"
#include "support/toolrunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace dcptest
{

inline void SetSetting(const char16_t* pszName, const std::u16string& sValue)
{
    User().StoreDataStringInHklmRegistry(CVString(DCPUpdateHandler::s_pszSettingsKey),
                                         CVString(pszName), false, CVString(sValue), true);
}

/// Downloads from `oServer` below "/dcp/", giving up after a second without
/// data.
inline void PointAt(const fixtureprinter::TestHttpServer& oServer)
{
    SetSetting(DCPUpdateHandler::s_pszBaseURLValue, u"http://" + oServer.Address() + u"/dcp/");
    const User oUser;
    const CVString sKey(DCPUpdateHandler::s_pszSettingsKey);
    oUser.StoreDataLongInHklmRegistry(sKey, CVString(DCPUpdateHandler::s_pszConnectTimeoutValue),
                                      false, 2000, true);
    oUser.StoreDataLongInHklmRegistry(sKey, CVString(DCPUpdateHandler::s_pszLowSpeedTimeValue),
                                      false, 1000, true);
}

inline std::string ReadAll(const std::filesystem::path& o)
{
    std::ifstream oFile(o, std::ios::binary);
    std::ostringstream oText;
    oText << oFile.rdbuf();
    return oText.str();
}

/// gcab's cabinet holding `vFiles` (names below the public DCP folder), made
/// in `oFolder`.
inline std::string MakeGcabPack(const std::filesystem::path& oFolder,
                                const std::vector<std::pair<std::string, std::string>>& vFiles)
{
    const auto oInputs = oFolder / "in";
    std::filesystem::remove_all(oInputs);
    std::string sNames;
    for (const auto& [sName, sData] : vFiles)
    {
        std::filesystem::create_directories((oInputs / sName).parent_path());
        std::ofstream(oInputs / sName, std::ios::binary) << sData;
        sNames += " " + sName;
    }
    const auto oCabinet = oFolder / "pack.cab";
    std::filesystem::remove(oCabinet);
    EXPECT_EQ(toolrunner::RunTool("cd " + toolrunner::Quoted(oInputs) + " && gcab -c -z " +
                                  toolrunner::Quoted(oCabinet) + sNames)
                  .iExitCode,
              0);
    return ReadAll(oCabinet);
}

/// A pack of the product "STAT" whose content version is `sVersion`.
inline std::string StatPack(const std::filesystem::path& oFolder, const std::string& sVersion)
{
    return MakeGcabPack(oFolder, {{"V5.0/STAT/DCPVersion.txt", sVersion}});
}

inline std::string Manifest(const std::string& sProducts)
{
    return "<?xml version=\"1.0\"?><DCPManifest>" + sProducts + "</DCPManifest>";
}

/// A product of the manifest whose pack is "/packs/<sFile>" on `oServer`.
inline std::string ProductEntry(const fixtureprinter::TestHttpServer& oServer,
                                const std::string& sId, const std::string& sOid,
                                const std::string& sVersion, const std::string& sFile)
{
    const std::u16string sAddress = oServer.Address();
    return "<Product productId=\"" + sId + "\"><SystemObjectId>" + sOid +
           "</SystemObjectId><Content version=\"" + sVersion + "\"><FileURL>http://" +
           std::string(sAddress.begin(), sAddress.end()) + "/packs/" + sFile +
           "</FileURL></Content></Product>";
}

inline void OfferManifest(fixtureprinter::TestHttpServer& oServer, const std::string& sBody)
{
    oServer.SetRoute("/dcp/3.6_manifest.xml", fixtureprinter::Route{200, sBody});
}

/// The public DCP folder of the tests' product "STAT".
inline std::u16string StatContentFolder()
{
    return u"C:\\Windows\\System32\\spool\\DRIVERS\\x64\\3\\Velkor\\Product "
           u"Data\\Public\\DCPs\\qdSTATTZ";
}

}  // namespace dcptest
