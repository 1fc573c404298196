// ProductData: what the system knows about the printer model behind a printer
// handle: its product identity, the mapping data of its model, the folders of
// its product data and compatibility-pack content, the capability answers read
// from its info keys, and the PDL commands of its instruction file.
//
// "VProductData" printer-data value (key "PrinterDriverData", REG_BINARY): a
// CabCompressedBuffer state whose uncompressed payload is
//   u32 little-endian  count
//   count pairs        model line, then data string; each a u16 byte length
//                      followed by that many bytes of UTF-16LE text
#pragma once

#include "environment/mappingdata.h"
#include "environment/printer.h"
#include "platform/exports.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/criticalresource.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/vocabularyids.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

/// Created by its users once per printer handle (or without one, "transient",
/// for a cabinet unpacked to a caller's folder) and asked many times. The
/// mapping tables are process-wide and guarded by `m_CriticalStaticResource`
/// (re-entrant); an object is otherwise used by one thread at a time. Never
/// throws for a missing model or file: the answers are false or empty.
class QDSUPPORT_API ProductData
{
public:
    /// How `Initialize` identifies the model; passed by callers, never renumber.
    enum ModelTypeEnum : std::int32_t
    {
        ProductIdGiven = 0,
        ModelName = 1,
        SysObjectId = 2,
        Unspecified = 3,
        PrinterModelId = 4,
        PrinterProductId = 5,
        ModelNameOnly = 6,
        SysObjectIdOnly = 7,
        UsbProductId = 8,
    };

    /// The info keys (see GetInfo and GetPath); never renumber.
    enum InfoType : std::int32_t
    {
        InfoAutoPath = 0,
        InfoControllerFamily = 1,
        InfoControllerFamilyAlt = 2,
        InfoHlkPath = 3,
        InfoModel = 4,
        InfoPdlPath = 5,
        InfoPmmPath = 6,
        InfoFamPath = 7,
        InfoProductUniqueId = 8,
        InfoPsCoutPath = 9,
        InfoVcapPath = 10,
        InfoCompanyName = 11,
        InfoSefProduct = 12,
        InfoPlatformVersion = 13,
        InfoColorCapable = 14,
        InfoRatedSpeed = 15,
        InfoMargPath = 16,
        InfoPrinterLang = 17,
        InfoTonerType = 18,
        InfoProductName = 19,
        InfoPcl6LangLevelLow = 20,
        InfoPcl6LangLevelHigh = 21,
        InfoAllowColorChangeOnDoc = 22,
        InfoHalftonesPath = 24,
        InfoAllowMediaTypeInTrays = 25,
        InfoXmlConstraintPath = 26,
        InfoUsesSamsungApi = 27,
        InfoVcptSupport = 28,
        InfoFdbPath = 29,
        InfoCustomHalftoning = 30,
        InfoAccountingPrompts = 31,
        InfoDeviceFonts = 32,
        InfoSmartUsb = 33,
        InfoLanFax = 34,
        InfoPcl4MmMargins = 35,
        InfoCloudPrinting = 36,
        InfoDeviceAddressBook = 37,
        InfoVcptPartialSupport = 38,
        InfoSupportsProductionFinisher = 39,
        InfoSupportsJobTrackerTroubleshooting = 40,
        InfoModelReqDrvCollate = 41,
        InfoPcl5VcptCmdReorder = 42,
        InfoDriverCollation = 43,
    };

    /// The printer language of a PDL instruction.
    enum PdlType : std::int32_t
    {
        PdlPcl = 0,  ///< "PCL" and "PJL"
        PdlPcl5 = 1,
        PdlPcl6 = 2,
        PdlPs = 3,
        PdlOther = 5,
    };

    /// The kind of job-ticket-in-PDL support.
    enum PrintVcptAttributesEnum : std::int32_t
    {
        VcptFullSupport = 1,
        VcptInsertsExceptions = 2,
        VcptCoversInsertsExceptions = 3,
        VcptCoversInsertsExceptionsJobOrderCount = 4,
        VcptInsertsExceptionsJobOrderCount = 5,
        VcptCoversInsertsExceptionsCac = 6,
        VcptOther = 7,
    };

    /// One amp command of the PDL instruction texts (see ConvertAmpCommands).
    struct AMPCMD
    {
        char16_t szName[33];  ///< with the leading "&" and trailing ";"
        std::int32_t lValue;
        bool fNumericEscape;  ///< only "&amp;"
        std::uint32_t
            uiKind;  ///< 0 number from the context, 1..3 bytes of lValue, 4 origin, 5 area
    };

    /// One parsed entry of the PDL instruction file.
    struct PdlInstruction
    {
        CVString sFeature;
        CVString sOption;
        PdlType eType;
        CVString sQualifier;
        CVString sInstruction;
    };

    // PDL bits of the supported-PDL masks.
    static constexpr std::uint64_t s_uiPdlPcl6 = 0x40;
    static constexpr std::uint64_t s_uiPdlPcl5 = 0x80;
    static constexpr std::uint64_t s_uiPdlVraster = 0x100;
    static constexpr std::uint64_t s_uiPdlPscript = 0x200;
    static constexpr std::uint64_t s_uiPdlXps = 0x400;
    static constexpr std::uint64_t s_uiPdlPdf = 0x80000;

    // Values of the shared vocabulary answered here.
    static constexpr int s_iNoValue = DataModelIds::VAL_UNSPECIFIED;
    static constexpr int s_iColorModeColor = 5970;
    static constexpr int s_iColorModeMonochrome = 5971;

    /// The content version stored for a content folder without "DCPVersion.txt".
    static constexpr const char16_t* s_pszDefaultDcpVersion = u"5.433.8.1";
    /// The product code of the maker's universal driver.
    static constexpr const char16_t* s_pszUniversalDriverProductCode = u"VUPD";

    ProductData();
    ProductData(void* hPrinter, const CVString& sModel, ModelTypeEnum eType,
                const CVString& sFallbackModel);
    virtual ~ProductData();
    ProductData(const ProductData&) = delete;
    ProductData& operator=(const ProductData& oOther);

    // --- identity, initialisation and folders ----------------------------------
    bool Initialize(void* hPrinter, const CVString& sModel, ModelTypeEnum eType,
                    const CVString& sFallbackModel);
    bool IsInitialized() const { return m_fInitialized; }
    bool IsValidated() const { return m_fValidated; }
    void CopyFromAnother(ProductData& oOther, bool fOpenOwnHandle, bool fGreatestAccess);
    void* GetAssociatedPrinterHandle();
    CVString GetPrinterName();
    CVString GetServerName();
    bool GetIsPrinterLocal() const { return m_fPrinterIsLocal; }
    bool IsPrinterLocalPrinter();
    bool AllowMonochromeDevmode() const { return true; }
    bool IsTransient() const { return m_fTransient; }
    const CVString& GetProductDataFolderName() const { return m_sProductDataFolderName; }
    void EnumerateInstalledDriverModels(std::set<CVString>& setModels, std::uint64_t uiPdl);
    void UpdateCachedMapData(bool fForce);
    CVString GetPublicDCPFolderPath(bool fWithVersion);
    CVString GetPrinterModelProductDataFolder();
    CVString GetVelkorAppDataFolderPath();

    // --- info keys, paths and files ---------------------------------------------
    bool GetInfo(InfoType eType, CVString& sValue);
    bool GetInfo(int iType, CVString& sValue)
    {
        return GetInfo(static_cast<InfoType>(iType), sValue);
    }
    CVString GetInfo(const CVString& sKey);
    /// Whether the info entry `sKey`, a comma-separated list of product
    /// codes, names `sProductCode` (compared without case, blanks around
    /// each code ignored). An empty code is never listed.
    bool IsProductCodeListed(const CVString& sKey, const CVString& sProductCode);
    bool GetPath(InfoType eType, CVString& sPath);
    bool GetPath(const CVString& sKey, CVString& sPath);
    bool LoadFile(InfoType eType, ByteBuffer& oContents);
    CVString GetModelName();
    CVString GetPrinterProductUniqueId();
    CVString GetUserFriendlyProductName();
    double GetPlatformVersion();
    bool ValidateModelInfo(const CVString& sModel, bool fByModelName);
    bool ValidateUsbProductId(const CVString& sId);
    void UpdateRegistryWithProductDataValues();

    // --- model mapping --------------------------------------------------------------
    void UpdateRegistryMappings(const CVString& sFolder, bool fWriteToPrinter);
    static int GetControllerFamilyValue(const CVString& sValue);
    int GetControllerFamily(bool fUnused = true);
    /// The most a map file may hold. A model line or data string is stored
    /// in "VProductData" as a counted string of at most 65,535 bytes of
    /// UTF-16, so neither passes 32,767 characters.
    static constexpr int kMostMappingChars = 0xFFFF / 2;
    /// Bytes of a map file that is read at all.
    static constexpr std::uint64_t kMostMapFileBytes = 16u << 20;
    /// Lines of a map file that are read; the rest is not.
    static constexpr std::size_t kMostMapFileLines = 100000;
    /// Model lines in the table of one map file.
    static constexpr std::size_t kMostMapFileModels = 10000;
    /// Characters of all data strings of one map file's table together,
    /// which bounds what the "ALL_MODELS" groups multiply.
    static constexpr std::size_t kMostMapFileChars = 4u << 20;
    /// Parses the text of a model mapping file into model line -> data string.
    /// What is over the bounds above is skipped: a record over
    /// `kMostMappingChars` (a model line, or a data record that would take its
    /// group's data string over it), a new model past `kMostMapFileModels`,
    /// data that would take a model's data string over `kMostMappingChars`
    /// or the table over `kMostMapFileChars` (an "ALL_MODELS" group's data
    /// joins every model or none), and every line past `kMostMapFileLines`.
    /// `pvsSkipped`, when given, receives one text for each kind of thing
    /// skipped, with its count.
    static void ParseMapFileText(const CVString& sText, std::map<CVString, CVString>& mapTable,
                                 std::vector<CVString>* pvsSkipped = nullptr);
    /// Reads the (uncompressed) "VProductData" payload into entries; a record
    /// cut short keeps the entries before it.
    static void ParseProductMappingsRecord(const ByteBuffer& oRecord,
                                           std::vector<MappingData>& voEntries);
    /// The "VProductData" payload of every mapping record parsed so far.
    static ByteBuffer SerialiseProductMappings();

    // --- capability queries ----------------------------------------------------------
    int GetRatedSpeed();
    int GetCompanyName();
    bool IsSEFOnlyProduct();
    bool IsModelRequireDriverCollation();
    bool GetFinisherType();
    bool IsJobTrackerTroubleshootingSupported();
    bool IsDriverCollationSupported();
    bool UsesSamsungAPI();
    bool IsVCPTSupported();
    bool IsAcceptableMinimumVCPTLevel(double dLevel);
    bool DoesPCLSupport4MMMargins();
    bool SupportsDeviceFonts();
    bool SupportsSmartUsbPrinting();
    bool IsFaxCapable();
    bool IsPcl5VcptCmdReorderRequired();
    bool SupportsCloudPrinting();
    bool SupportsDeviceAddressBook();
    bool IsColorCapable();
    std::uint64_t GetSupportedPDLS();
    bool AllowColorChangeOnDoc();
    bool IsMediaTypeInTraysAllowed();
    bool DoesDriverSupportPCL5CustomHalftoning();
    bool IsFaxAccountingPromptAllowed();
    bool IsColorAccountingPromptAllowed();
    bool IsVSACode9Allowed();
    bool IsVNACode9Allowed();
    bool IsCode9Allowed();
    bool IsVBDSPromptingAllowed();
    bool IsAnyCode9Allowed();
    static PrintVcptAttributesEnum GetPrintVcptAttributesType(const CVString& sText);
    bool GetSysObjectIdsFromModel(const CVString& sModel, std::vector<CVString>& vsIds);
    CVString GetModelFromSysObjectId(const CVString& sOid);
    int GetPrinterControllerFromModel(const CVString& sModel);
    int GetPrinterColorModeSupportedFromModel(const CVString& sModel);
    std::uint64_t GetPrinterPDLsSupportedFromModel(const CVString& sModel);
    int GetPrinterControllerFromSysObjectId(const CVString& sOid);
    int GetPrinterColorModeSupportedFromSysObjectId(const CVString& sOid);
    std::uint64_t GetPrinterPDLsSupportedFromSysObjectId(const CVString& sOid);
    bool GetSupportedModelsFromController(int iController, std::vector<CVString>& vsModels);

    // --- compatibility-pack content -------------------------------------------------
    bool UnpackProductCabFile(const CVString& sCabPath, const CVString& sDestFolder);
    bool UnpackProductCabFile(int iReason, const CVString& sCabPath, const CVString& sDestFolder);
    bool UnpackDtdCabFile(int iUnused);
    bool UnpackJarCabFile(int iUnused);
    bool HasProductCabBeenExtracted();
    static bool HasProductCabBeenExtracted(void* hPrinter);
    /// Removes the product-data folders ("qd<product id>TZ" below the driver
    /// data folder's "Product Data") that no installed printer uses any more.
    /// Folders of other names are kept, and nothing is removed while the
    /// product of any installed printer cannot be read. The number removed.
    static int DeleteOrphanedProductDataFolders();
    /// Whether a printer's registry key name can name one key below a base
    /// key or one folder below a base folder: not empty, not "." or "..",
    /// no backslash, slash or null character.
    static bool IsPrinterKeyName(const CVString& sKeyName);
    /// Removes one printer's caches from the current user's low-integrity
    /// area: the key `sKeyName` below the user's low-integrity key and the
    /// folder `sKeyName` (the cache files) below the user's low-integrity
    /// folder, the latter only once the caches' mutex
    /// "Velkor_PrintDriver_V5.0_PtPcCache" is held (at most 101 waits of
    /// 100 ms; the folder stays when the wait fails). A name that
    /// `IsPrinterKeyName` refuses removes nothing. The number of the two that
    /// were there and are removed.
    static int GarbageCollectSharedLowIntegrityKeyRegKeysAndFilesForOnePrinter(
        const CVString& sKeyName);
    /// Removes, for every printer an earlier sweep of this user saw installed
    /// and the print system no longer has (local printers and the user's
    /// connections), its key below the user's base key and its low-integrity
    /// key and folder; then records the installed printers in the value
    /// "GC_Printers" of the user's base key. Keys that no sweep saw as a
    /// printer's are never removed, nor anything while the print system
    /// cannot be asked. `iEvent` is the printer event that asks (every event
    /// sweeps alike). The number of keys and folders removed.
    static int GarbageCollectOrphanedPerPrinterRegKeysAndTempFiles(int iEvent);
    /// The same sweep, run when a remote-application session starts: the
    /// session printers of the earlier session are gone.
    static int GarbageCollectOrphanedPerPrinterRegKeysAndFilesForCitrix();
    std::map<CVString, CVString> GetDCPMap() const { return m_mapDcp; }
    CVString GetDCPContentVersion(const CVString& sContentName);
    static CVString GetDCPContentVersionFromPath(const CVString& sFolder);
    CVString GetDCPServerRootPath(const CVString& sServer);
    bool CopyDCPContentFromPrintServer(const CVString& sServer);
    bool PushDCPContentToPrintServer(const CVString& sServer, const CVString& sContentName);
    static bool CopyDCPContentFromServerPath(const CVString& sSource, const CVString& sDestination);
    /// Whether a relative path read from product data stays inside its folder:
    /// not empty, not absolute, no drive, no ".." or "." component.
    static bool IsContainedRelativePath(const CVString& sPath);
    /// Whether no component of sPath below sFolder is a symbolic link (a
    /// missing file is no link).
    static bool HasNoLinkBelow(const CVString& sFolder, const CVString& sPath);
    /// Whether a name that a folder lists stands for that folder or its
    /// parent: a name made only of dots and spaces (".", "..", " .", ". ."),
    /// as Windows drops a name's trailing dots and spaces. A walk of a folder
    /// tree skips these, or it would list the same folder again at each level.
    static bool NamesTheFolderOrItsParent(const CVString& sName);

    // --- PDL instruction file and amp commands ------------------------------------
    bool GetPDLCommand(const CVString& sFeature, const CVString& sOption, PdlType eType,
                       ByteBuffer& oOut, void* pvContext, const CVString& sQualifier,
                       bool fAppendLineEnd);
    bool FindPDLInstruction(const CVString& sFeature, const CVString& sOption, PdlType eType,
                            const CVString& sQualifier, ByteBuffer& oOut, void* pvContext);
    static bool GetPDLXMLFeature(CVString& sText, CVString& sFeature);
    static bool GetPDLLine(CVString& sText, CVString& sLine);
    static PdlType GetPDLType(const CVString& sText);
    static bool ConvertAmpCommands(const CVString& sText, ByteBuffer& oOut, void* pvContext);
    static void OutputPDLCommand(ByteBuffer& oOut, const CVString& sText);
    static void OutputAMPValue(ByteBuffer& oOut, const AMPCMD* pCommand, void* pvContext);
    /// The command table, in ordinal order of the names.
    static const AMPCMD* GetAmpCommandTable(std::size_t& cCommands);
    /// Parses the instruction file text into entries (the cache's filling).
    static void ParsePDLInstructions(const CVString& sText, bool fAppendLineEnd,
                                     std::vector<PdlInstruction>& voEntries);

    /// The process-wide lock of the mapping tables.
    static CriticalResource& GetCriticalStaticResource();
    /// Empties the process-wide tables (tests start from a clean process state).
    static void ResetStaticsForTesting();

private:
    CVString GetProductDataFolderWithoutVersion(bool fUseDriverFolder);
    CVString GetMappingFromRegistry(const char16_t* pszKey);
    bool GetMapFilePathFromRegistry(const char16_t* pszKey, CVString& sPath, bool fUnused);
    void ParseMapFile(const CVString& sPath);
    CVString MappingKey();
    std::vector<MappingData>& MappingList();
    /// As `UpdateCachedMapData(bool)` for the list `MappingList` gave.
    void UpdateCachedMapData(std::vector<MappingData>& voList, bool fForce);
    bool LookUp(const CVString& sModel, int iHow);  ///< 1 name, 2 sysObjectId, 8 USB id
    void TakeFamPath();
    bool GetTypeOfAccountingPromptsAllowed(const CVString& sType);
    static int GetControllerFromMappingData(const MappingData& oEntry);
    static int GetColorModeFromMappingData(const MappingData& oEntry);
    static std::uint64_t GetSupportedPDLS(const CVString& sLowerText);
    bool FindEntry(const CVString& sText, bool fBySysObjectId, MappingData& oEntry);
    bool UnpackCabFilesInAllDirectoriesRecursively(const CVString& sFolder, bool fDeleteCabinets,
                                                   int iDepth = 0);
    bool MoveIccAndIcmProfilesToColorFolderRecursively(const CVString& sFolder, int iDepth = 0);
    /// The driver's files and folders from the print system.
    CVString GetDriverDataFolder();
    CVString GetDriverFolder();
    CVString GetDriverCabinet(int iFileType);
    std::uint64_t GetDriverPdlCapability();

    std::vector<PdlInstruction> m_voPdlInstructions;  ///< never copied
    Printer m_oPrinter;
    CVString m_sProductUniqueId;
    CVString m_sProductDataFolderName;
    ModelTypeEnum m_eModelType = ProductIdGiven;
    bool m_fPrinterIsLocal = false;
    bool m_fInitialized = false;
    bool m_fValidated = false;
    MappingData m_oCurrentMapping;
    CVString m_sLastInfoKey;
    std::map<CVString, CVString> m_mapDcp;   ///< content folder name to content version
    std::uint64_t m_uiSupportedPdlMask = 0;  ///< never copied
    bool m_fTransient = false;

    static CVString& TransientPath();
    static std::map<CVString, CVString>& ProductMappings();
    static std::map<CVString, std::vector<MappingData>>& PrinterMappings();
};
