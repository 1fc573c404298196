// DCPUpdateHandler: compatibility-pack updates of one printer. Packs are
// found in a repository folder (a setting, or the caller's path) or through a
// manifest on the maker's download server, downloaded, unpacked into the
// public DCP folder through `ProductData`, and recorded in the printer's
// version map; the printer is then flagged ("DCP_Updates_Present") so that the
// user interface applies the new product data.
//
// Settings, machine key below "Software\Velkor\PrinterDriver\V5.0",
// subkey "DeviceCompatibilityPack":
//   "RepositoryUNCPath"      repository folder; missing or "NO_DATA": none
//   "DownloadBaseURL"        download base URL, ending in "/" (https default);
//                            the manifest and the packs are downloaded over
//                            https only, with the server's certificate and
//                            host name verified
//   "DownloadCABundle"       a PEM file (Windows-form path) of the certificate
//                            authorities that the downloads trust in place of
//                            the system's store (missing or empty: the
//                            system's store)
//   "DownloadConnectTimeout" milliseconds to connect (REG_DWORD, 10000)
//   "DownloadLowSpeedTime"   milliseconds with less than a byte a second
//                            after which a download ends (REG_DWORD, 15000)
//   "DCPFolderGroup"         the group that may write the public DCP folder
//                            (empty: the folder's own group)
//
// Pack file name: product id, platform and version separated by "_", with
// ".cab" ("VKSP_3.6_1.2.0.0.cab").
//
// Version map, printer data "VDCPVersionData" (key "PrinterDriverData",
// REG_BINARY): a compressed buffer (`CabCompressedBuffer`) whose bytes are
//   u32 little-endian   format, 100
//   u32 little-endian   count N
//   N entries           key (product id) then value (installed pack
//                       version), each a u16 little-endian byte length and
//                       that many bytes of UTF-16LE text without terminator
// in ascending key order (ordinal). A reader drops one trailing NUL of a key
// or value.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <map>
#include <vector>

class Printer;
class ProductData;

/// Lives for one operation on its creator's thread; copying copies every
/// field. Network and file failures are answers (false), never exceptions.
class QDENGINE_API DCPUpdateHandler
{
public:
    /// The machine key of the settings below "Software\Velkor\PrinterDriver".
    static constexpr const char16_t* s_pszSettingsKey = u"DeviceCompatibilityPack";
    static constexpr const char16_t* s_pszRepositoryValue = u"RepositoryUNCPath";
    static constexpr const char16_t* s_pszBaseURLValue = u"DownloadBaseURL";
    static constexpr const char16_t* s_pszCABundleValue = u"DownloadCABundle";
    static constexpr const char16_t* s_pszConnectTimeoutValue = u"DownloadConnectTimeout";
    static constexpr const char16_t* s_pszLowSpeedTimeValue = u"DownloadLowSpeedTime";
    static constexpr const char16_t* s_pszFolderGroupValue = u"DCPFolderGroup";
    /// The download base URL without a setting: the maker's server over
    /// https; an installation names its real host in the setting.
    static constexpr const char16_t* s_pszDefaultBaseURL =
        u"https://download.velkor.example/pub/drivers/WAYFELLPRINTDRIVER/dcp/win7/en/";
    static constexpr DWORD s_dwDefaultConnectTimeout = 10000;
    static constexpr DWORD s_dwDefaultLowSpeedTime = 15000;
    /// The follow-up flag of the printer data.
    static constexpr const char16_t* s_pszUpdatesPresentValue = u"DCP_Updates_Present";
    /// The product-mapping file of a repository folder.
    static constexpr const char16_t* s_pszMappingFile = u"Velkor_Product_Mapping.xml";

    /// `sIdentification`: the printer's identification text (empty when
    /// unknown); `pszRepositoryPath`: a repository folder, or null for the
    /// setting. Reads the settings and nothing else.
    DCPUpdateHandler(const CVString& sIdentification, ProductData& oProductData,
                     const WCHAR* pszRepositoryPath);

    /// The whole update: true when packs were installed or copied, or a
    /// current pack was found. Without `fForce` it runs once per user,
    /// printer and identification, and not when the content is current.
    /// `hWnd` (may be null) owns the progress window and the messages.
    bool CheckForAndInstallDCPUpdates(bool fForce, HWND hWnd);
    /// Creates the public DCP folder with its version subfolder, writable by
    /// the users (and on disk by the configured group, never by everybody).
    bool CreateLowPermissionsDCPFolder();
    /// Downloads the manifest; an address that is not https is refused
    /// before any traffic, with a line of the "ProductData" trace naming it.
    bool DownloadDCPManifest();
    /// Lists the packs of the manifest that are new for the printer; an
    /// unreadable manifest lists none.
    bool ParseDCPManifest(bool& fFound, const CVString& sIdentification);
    /// Downloads the listed packs into the temporary folder; a pack whose
    /// address is not https is refused as the manifest's is.
    bool DownloadDCP();
    bool InstallDCPs(bool fAsk, HWND hWnd);
    /// Lists the new packs of `sFolder` (and its subfolders, never through a
    /// link) for the mapped product, or for any product.
    bool RecursiveDCPSearch(bool& fFound, const CVString& sFolder, bool fAnyProduct);
    bool RecursiveDCPSearch(bool& fFound, bool fAnyProduct);
    bool HasDCPsToInstall() const { return !m_vsPacks.empty(); }
    bool IsDCPContentCurrent();
    /// Copies the content of a print server's DCP root that is missing or
    /// older in `sLocalFolder`; true when anything was copied.
    bool CopyMissingOrNewDCPContent(const CVString& sServer, const CVString& sLocalFolder);
    /// The same from the server's DCP root folder `sServerRoot`.
    static bool CopyMissingOrNewDCPContentFromRoot(const CVString& sServerRoot,
                                                   const CVString& sLocalFolder);

    bool IsRepositoryMode() const { return m_fRepositoryMode; }
    const CVString& GetRepositoryFolder() const { return m_sRepositoryFolder; }
    const CVString& GetManifestURL() const { return m_sManifestURL; }
    const std::vector<CVString>& GetPackList() const { return m_vsPacks; }
    /// Whether the last part of a pack URL can be a file of the temporary
    /// folder: letters, digits, ".", "_" and "-", not starting with ".", and
    /// no query or fragment.
    static bool IsSafePackFileName(const CVString& sName);
    /// The part of a URL after its last "/".
    static CVString GetFileNameFromURL(const CVString& sURL);

    /// The version map's format word.
    static constexpr std::uint32_t s_uiVersionMapFormat = 100;
    /// The printer-data value of the version map.
    static constexpr const char16_t* s_pszVersionMapValue = u"VDCPVersionData";

    /// The parts of a pack file name: the first (the whole name without
    /// "_"), the second (empty when missing), the third without ".cab"
    /// (empty when missing).
    static CVString GetProdIdFromFileName(const CVString& sFileName);
    static CVString GetPlatformFromFileName(const CVString& sFileName);
    static CVString GetDCPVersionFromFileName(const CVString& sFileName);

    /// Whether `sSecond` is newer than `sFirst`: each of the first four
    /// "."-separated parts (read as numbers, rounded) of the second is at
    /// least the first's, and not all are equal. False when either is empty.
    static bool IsVersionNewer(const CVString& sFirst, const CVString& sSecond);

    /// The decompressed version map: the format word and the entries (keys
    /// as stored); false when the bytes are too short for the header.
    static bool ReadVersionMap(const ByteBuffer& oBytes, std::uint32_t& uiFormat,
                               std::map<CVString, CVString>& mapEntries);
    /// The decompressed bytes of a version map of format 100.
    static ByteBuffer WriteVersionMap(const std::map<CVString, CVString>& mapEntries);
    /// The new decompressed map from the stored one (empty: none) and the
    /// packs present (product id to content version): entries of a format
    /// 100 map are kept, each present pack replacing an entry whose product
    /// id is the same ignoring case, so that no product stands twice. A
    /// stored map of another format gives a buffer of its format word alone.
    static ByteBuffer MergeVersionMap(const ByteBuffer& oStored,
                                      const std::map<CVString, CVString>& mapPresent);
    /// Stores the merged version map of the printer from the packs of its
    /// public DCP folder (`ProductData::GetDCPMap`); the store's result.
    static bool UpdateVersionMapping(Printer& oPrinter, ProductData& oProductData);

private:
    bool IsDCPNew(const CVString& sProductId, const CVString& sVersion);
    void GetCFSDirectory(const WCHAR* pszRepositoryPath);
    CVString GetProdIdFromMapFile();
    void SetPlatform();
    bool SearchFolder(bool& fFound, const CVString& sFolder, bool fAnyProduct,
                      const CVString& sProductId, int iDepth);
    bool RunUpdate(bool fForce, HWND hWnd, bool& fShowMessage, unsigned int& uiMessage);
    CVString GetPackCabinetPath(const CVString& sPack) const;
    static CVString GenerateRegKeyPath(const CVString& sKeyName);

    ByteBuffer m_oManifest;
    bool m_fRepositoryMode = false;
    CVString m_sRepositoryFolder;
    CVString m_sManifestURL;
    CVString m_sPlatform;
    CVString m_sIdentification;
    ProductData* m_poProductData;  ///< not owned
    std::vector<CVString> m_vsPacks;
    CVString m_sCABundle;  ///< empty: the system's certificate store
    DWORD m_dwConnectTimeout = s_dwDefaultConnectTimeout;
    DWORD m_dwLowSpeedTime = s_dwDefaultLowSpeedTime;
};
