// Compatibility packs for tests: the tests' download server (over TLS, with a
// certificate of the tests' own authority), the settings that point the
// update at it and make it trust that authority, packs made by gcab and
// manifests that offer them.
#pragma once

#include "deviceinterface/dcpupdatehandler.h"
#include "environment/user.h"
#include "platform/paths/windowspath.h"
#include "support/fixtureprinter/httpsserver_testsupport.h"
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

/// The certificate authority of the tests' download servers, made once.
inline const fixtureprinter::TestCertificateAuthority& Authority()
{
    static const fixtureprinter::TestCertificateAuthority s_oAuthority;
    return s_oAuthority;
}

/// Where `TrustAuthority` writes an authority's certificate.
constexpr const char16_t* s_pszBundle = u"C:\\ProgramData\\Velkor\\Tests\\dcp-authorities.pem";

/// Writes the certificate of `oAuthority` into `s_pszBundle` and makes the
/// downloads trust it alone.
inline void TrustAuthority(const fixtureprinter::TestCertificateAuthority& oAuthority)
{
    std::filesystem::path oBundle;
    ASSERT_EQ(platform::MapWindowsPath(s_pszBundle, oBundle), 0);
    oAuthority.WriteCertificate(oBundle);
    SetSetting(DCPUpdateHandler::s_pszCABundleValue, s_pszBundle);
}

/// The tests' download server: HTTPS on 127.0.0.1 with a certificate of
/// `Authority` for `sNames`.
class DownloadServer : public fixtureprinter::TestHttpsServer
{
public:
    explicit DownloadServer(const std::string& sNames = "IP:127.0.0.1")
        : TestHttpsServer(Authority(), sNames)
    {
    }
};

/// "https://<address of oServer>".
inline std::u16string Origin(const DownloadServer& oServer)
{
    return u"https://" + oServer.Address();
}

/// Downloads from `oServer` below "/dcp/", trusting `Authority`, giving up
/// after a second without data.
inline void PointAt(const DownloadServer& oServer)
{
    SetSetting(DCPUpdateHandler::s_pszBaseURLValue, Origin(oServer) + u"/dcp/");
    TrustAuthority(Authority());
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

/// A product of the manifest whose pack is at `sPackUrl`.
inline std::string ProductEntryAt(const std::string& sPackUrl, const std::string& sId,
                                  const std::string& sOid, const std::string& sVersion)
{
    return "<Product productId=\"" + sId + "\"><SystemObjectId>" + sOid +
           "</SystemObjectId><Content version=\"" + sVersion + "\"><FileURL>" + sPackUrl +
           "</FileURL></Content></Product>";
}

/// A product of the manifest whose pack is "/packs/<sFile>" on `oServer`.
inline std::string ProductEntry(const DownloadServer& oServer, const std::string& sId,
                                const std::string& sOid, const std::string& sVersion,
                                const std::string& sFile)
{
    const std::u16string sOrigin = Origin(oServer);
    return ProductEntryAt(std::string(sOrigin.begin(), sOrigin.end()) + "/packs/" + sFile, sId,
                          sOid, sVersion);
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
