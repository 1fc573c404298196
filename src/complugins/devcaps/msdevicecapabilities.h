// MSDeviceCapabilities: the answers to the print system's device-capability
// queries for one printer, from eight capability groups that are computed
// from the data model (in the spooler) or read from the printer's registry
// caches (in an application), and the data source that computes them.
// The byte layouts of the groups are in devicecapabilitygroups.h.
#pragma once

#include "complugins/devcaps/devicecapabilitygroups.h"
#include "environment/operatingsystem.h"
#include "environment/productdata.h"
#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CForms;
class DataCache;
class FeatureServices;
class SourceDataIntegratorInterfaces;
class ValueId;
class VDevmode;

/// The answers of one printer binding. Made unbound; `Initialize` binds a
/// printer. Two contexts are told apart once: inside the spooler a missing
/// group is computed from the DEVMODE of the query (its group copies) and
/// counts are padded; in any other process groups are read from the
/// registry caches. Every group value, from the registry or from a DEVMODE,
/// is tested (`devcaps::IsGroupValueValid`) before it is used: an unsound
/// value counts as missing.
///
/// As data source 4 of the data model it builds the groups from the model
/// while the model is populated, rebuilds them on notifications and writes
/// the changed ones to the caches. One object answers one query at a time,
/// on the calling thread; no lock. Only `Initialize` throws (an invalid
/// handle); registry, printer and driver failures make answers fail.
class QDUI_API MSDeviceCapabilities : public IObserver, public DataSource
{
public:
    /// Tells, when tray mapping is enabled, the user's mapped trays; false
    /// (and no trays) when it is not. The tray handler supplies it.
    using MappedTraysSource = std::function<bool(std::vector<_tag_InputBinRec>& voTrays)>;

    MSDeviceCapabilities();
    ~MSDeviceCapabilities() override;
    MSDeviceCapabilities(const MSDeviceCapabilities&) = delete;
    MSDeviceCapabilities& operator=(const MSDeviceCapabilities&) = delete;

    // ---- binding -----------------------------------------------------------
    /// Binds the printer: a null or all-bits handle throws
    /// `ExceptionInvalidPrinterHandle`. Stores the mode (2: every answer is
    /// 0x4DC01), the second value when non-zero and the no-writing choice
    /// (forced on when the current user's hive may not be written). The same
    /// handle without `fForce` changes nothing else; another one clears the
    /// names and the set-up record and runs the set-up again.
    void Initialize(HANDLE hPrinter, VDevmode* poDevmode, bool fForce, bool fUseMachineHive,
                    DWORD dwMode, DWORD dwSecond, bool fNoWriting);
    /// Takes a copy of the product data, then `Initialize`.
    void InitializeWithProductData(HANDLE hPrinter, VDevmode* poDevmode, bool fForce,
                                   bool fUseMachineHive, DWORD dwMode, DWORD dwSecond,
                                   bool fNoWriting, ProductData& oProductData);
    /// The kind of the handler (1: the getters may compute a group from a
    /// `VDevmode` when no cache exists).
    void SetObjectKind(DWORD dwKind) { m_dwObjectKind = dwKind; }
    DWORD GetMode() const { return m_dwMode; }
    /// The second value `Initialize` kept for the workflow library (0 until
    /// one is given).
    DWORD GetSecondValue() const { return m_dwSecond; }
    HANDLE GetPrinterHandle() const { return m_hPrinter; }

    // ---- queries -------------------------------------------------------------
    /// The print system's query as the UI plug-in received it. `pvOutput`
    /// null asks for the count (or the scalar). `cbOutput` is the size of
    /// the output buffer when the caller knows it; nothing is written beyond
    /// it, nor beyond the count last answered for that index. Returns S_OK,
    /// 0x4DC01 or E_FAIL; `*pdwResult` holds the answer, or `dwOld`.
    HRESULT DeviceCapabilitiesHandler(void* pvDevObj, HANDLE hPrinter, const WCHAR* pszDeviceName,
                                      WORD wIndex, void* pvOutput, DEVMODEW* poPublic,
                                      void* pvPluginDevmode, DWORD dwOld, DWORD* pdwResult,
                                      DWORD cbOutput = devcaps::kUnknownOutputSize);
    /// The same for a caller that holds a `VDevmode`; E_NOTIMPL where the
    /// handler gives E_FAIL for closed caches, a missing group and an index
    /// it does not know.
    HRESULT DeviceCapabilitiesHandlerForVDevmode(HANDLE hPrinter, const WCHAR* pszDeviceName,
                                                 WORD wIndex, void* pvOutput, VDevmode* poDevmode,
                                                 DWORD dwOld, DWORD* pdwResult,
                                                 DWORD cbOutput = devcaps::kUnknownOutputSize);
    /// Binds the printer and answers a scalar or a count; exceptions are
    /// shown and give E_FAIL.
    HRESULT GetCachedDeviceCapabilities(HANDLE hPrinter, WORD wIndex, DEVMODEW* poPublic,
                                        DWORD dwOld, DWORD* pdwResult);
    /// Binds the printer and answers through the `VDevmode` form.
    HRESULT GetCachedDeviceCapabilities(HANDLE hPrinter, WORD wIndex, void* pvOutput,
                                        VDevmode* poDevmode, DWORD dwOld, DWORD* pdwResult,
                                        DWORD cbOutput = devcaps::kUnknownOutputSize);

    // ---- group getters (0x4DC01 on success, E_FAIL otherwise) ----------------
    HRESULT GetPaperDatabaseCachedDeviceCapabilitiesVector(HANDLE hPrinter, VDevmode* poDevmode,
                                                           std::vector<DevCapsPaperEntry>& voOut);
    HRESULT GetInputBinIdCachedDeviceCapabilitiesVector(HANDLE hPrinter, VDevmode* poDevmode,
                                                        std::vector<WORD>& vwOut);
    HRESULT GetInputBinIdCachedDeviceCapabilitiesVector(HANDLE hPrinter, DEVMODEW* poPublic,
                                                        std::vector<WORD>& vwOut);
    HRESULT GetInputBinDataCachedDeviceCapabilitiesVector(HANDLE hPrinter, VDevmode* poDevmode,
                                                          std::vector<_tag_InputBinRec>& voOut);
    HRESULT GetResolutionEnumsCachedDeviceCapabilitiesVector(
        HANDLE hPrinter, VDevmode* poDevmode, std::vector<DevCapsResolutionEntry>& voOut);
    HRESULT GetInputBinNamesMultiSZCachedDeviceCapabilitiesByteBuffer(HANDLE hPrinter,
                                                                      VDevmode* poDevmode,
                                                                      ByteBuffer& oOut);
    HRESULT GetPaperNamesMultiSZCachedDeviceCapabilitiesByteBuffer(HANDLE hPrinter,
                                                                   VDevmode* poDevmode,
                                                                   ByteBuffer& oOut);
    HRESULT GetMediaReadyMultiSZCachedDeviceCapabilitiesByteBuffer(HANDLE hPrinter,
                                                                   VDevmode* poDevmode,
                                                                   ByteBuffer& oOut);
    HRESULT GetDefaultMediaReadyMultiSZByteBuffer(HANDLE hPrinter, VDevmode* poDevmode,
                                                  ByteBuffer& oOut);

    // ---- data source and observer --------------------------------------------
    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    /// The feature services the data model handed over; null before.
    FeatureServices* GetFeatureServices() const { return m_poFeatureServices; }
    /// Names the device-capabilities name space and adds the group copies;
    /// true when the resolutions copy was added.
    bool ExportSettings(AttributeBytesNameSpacesId& oNameSpace,
                        AttributeBytesRawList& oList) override;
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

    // ---- groups ---------------------------------------------------------------
    /// Runs the builders of the groups named by the bits (papers, bins, media
    /// types, media ready, dependent files, device values, resolutions,
    /// staple); nothing without a data model.
    void RebuildCapabilityGroups(DWORD dwMask);
    /// The group's value now held; null when none.
    const ByteBuffer* GetGroupBuffer(DevCapsGroupEnum eGroup) const;
    /// Replaces the group's value (null: none), as a builder or a load does.
    void SetGroupBuffer(DevCapsGroupEnum eGroup, std::unique_ptr<ByteBuffer> poValue);
    void SetMappedTraysSource(MappedTraysSource fnSource) { m_fnMappedTrays = std::move(fnSource); }

    // ---- caches -----------------------------------------------------------------
    /// Runs the set-up steps not yet done; true when answers may be given.
    bool OpenCapabilityCaches(bool fUseMachineHive, bool fAllowWithoutInstall);
    /// False without a cache object; true for an index of no group.
    bool DoesGroupCacheExist(WORD wIndex);
    /// Reads the group of a query number from the registry: S_OK, E_FAIL
    /// (missing, unsound or, with the forms check, stale) or E_NOTIMPL.
    HRESULT LoadCapabilityGroup(WORD wNumber, bool fCheckForms, bool fUseMachineHive);
    HRESULT ComputeCapsFlags(bool fCheckForms, bool fUseMachineHive, bool fWithMediaReady);
    /// "VCapsFlags" when it is exactly 4 bytes, else 0.
    DWORD ReadCapsFlags();
    /// ReadCapsFlags, kept as the flags last read.
    DWORD LoadCapsFlags() { return m_dwStoredCapsFlags = ReadCapsFlags(); }
    bool WriteChangedCaches();
    void StoreCapsFlags();
    void DeleteAllCaches();
    void InvalidateCaches();
    /// InvalidateCaches with writing allowed for the call whatever the
    /// no-writing choice (the hive's own refusal still holds): a stored tray
    /// mapping changes what the caches answer. The choice is kept afterwards.
    void InvalidateCachesAllowingWrites();
    /// CRC-32 from 0x534B47B9 over the 292-byte records of the printer's
    /// forms database; the seed itself when there are none.
    DWORD GetFormsCRC();
    /// CRC-32 from 0x534B47B9 over the user's custom sizes (152-byte
    /// records); the seed inside the spooler.
    DWORD GetCustomFormsCRC();
    DWORD GetSetupRecord() const { return m_dwSetup; }
    /// Takes the group copies of a DEVMODE (sound ones only) for the groups
    /// not held.
    void ImportGroupsFromDevmode(VDevmode& oDevmode);

    // ---- set-up and publishing ----------------------------------------------------
    bool UpdateFormsDatabase();
    bool MapFormsToPageSizes();
    bool MapCachedPapersToPageSizes();
    void PublishCapabilities();
    static CVString FormatSizeText(double dWidthMm, double dLengthMm, DWORD dwUnits,
                                   bool fEnglishPaperSizes);
    /// The 220-byte DEVMODE of the margins query (media type 0xBAADF00D).
    static ByteBuffer& MakeMarginsQueryDevmode(ByteBuffer& oBuffer);

    // ---- feature queries of the data model ------------------------------------------
    /// Whether the data model supports the feature (the media features 163,
    /// 164, 174 to 185, 443, 444, 483, 578, 711 and 732 inside "media-col");
    /// false without a data model.
    bool IsFeatureSupported(int iFeature);
    /// Whether the feature's supported values hold the value.
    bool HasOptionValue(int iFeature, std::int32_t iValue);
    /// The feature's current integer value; 0 without settings.
    int GetIntegerFeatureValue(int iFeature);
    /// "vdrv-device-printrateunit"; 5001 ("unspecified") without settings.
    std::int32_t GetPrintRateUnit();
    /// The range of a dimension setting, in tenths of a millimetre; both 0
    /// when the model has none.
    void GetDimensionRange(std::initializer_list<int> aiPath, double& dMinTenths,
                           double& dMaxTenths);

    // ---- bins ---------------------------------------------------------------------
    /// Appends the data model's input bins (with `fAddAll`, every bin; else
    /// only those given a new number) and records their numbers with the
    /// media handler.
    void CollectInputBins(std::vector<_tag_InputBinRec>& voBins, bool fAddAll);
    /// Mapped trays take over the records of their bin number; new bin
    /// numbers are appended.
    static void MergeMappedTrays(std::vector<_tag_InputBinRec>& voBins,
                                 const std::vector<_tag_InputBinRec>& voMapped);
    /// Later records of a name already seen get "~n" suffixes.
    static void MakeBinNamesUnique(std::vector<_tag_InputBinRec>& voBins);
    /// Sorts paper entries: by type (25001, 25002, 25003, 25007, 25004,
    /// 25005, 25008, then others), preferred units first, then paper numbers
    /// 1, 5, 9, 8 and the rest ascending.
    static void SortPaperEntries(std::vector<DevCapsPaperEntry>& voEntries, bool fEnglish);

private:
    struct GroupState
    {
        std::unique_ptr<ByteBuffer> poBuffer;
        DWORD dwBuiltCrc = 0;   ///< checksum of the value now held
        DWORD dwStoredCrc = 0;  ///< checksum last loaded or written
    };

    bool IsSpooler();
    bool IsInvalidPrinter() const;
    /// Adds page sizes made from forms to the options of "media-col"'s
    /// "vdrv-media-size-option".
    void AddNewPageSizeValues(const std::vector<ValueId>& voNew);
    devcaps::DevCapsReadContext MakeReadContext(WORD wIndex, DWORD cbOutput);
    HRESULT Answer(WORD wIndex, void* pvOutput, VDevmode* poDevmode, DWORD dwOld, DWORD* pdwResult,
                   DWORD cbOutput, bool fForVDevmode);
    HRESULT AnswerGroupIndex(DevCapsGroupEnum eGroup, WORD wIndex, void* pvOutput,
                             VDevmode* poDevmode, DWORD dwOld, DWORD* pdwResult, DWORD cbOutput,
                             bool fForVDevmode);
    const ByteBuffer* ObtainGroup(DevCapsGroupEnum eGroup, VDevmode* poDevmode);
    HRESULT PrepareGetter(HANDLE hPrinter, DevCapsGroupEnum eGroup, VDevmode* poDevmode,
                          const ByteBuffer*& poValue);
    void RememberBuilt(DevCapsGroupEnum eGroup, std::unique_ptr<ByteBuffer> poValue);
    bool IsWritingAllowed() const { return !m_fNoWriting; }
    bool IsFeatureSupportedPath(std::initializer_list<int> aiPath);

    // Builders.
    void BuildPaperCaps();
    void BuildBinCaps();
    void BuildMediaTypeCaps();
    void BuildMediaReadyCaps();
    void BuildDependentFilesCaps();
    void BuildDevCaps();
    void BuildStapleCaps();
    void BuildResolutionCaps();

    HANDLE m_hPrinter;
    CVString m_sPrinterName;
    CVString m_sPortName;
    VDevmode* m_poDevmode = nullptr;                           ///< not owned
    SourceDataIntegratorInterfaces* m_poIntegrator = nullptr;  ///< not owned
    FeatureServices* m_poFeatureServices = nullptr;            ///< not owned
    std::unique_ptr<CForms> m_poForms;
    std::array<GroupState, DCG_COUNT> m_aoGroups;
    std::unique_ptr<DataCache> m_poCache;
    DWORD m_dwChangedGroups = 0;    ///< groups rebuilt since the last write
    DWORD m_dwStoredCapsFlags = 0;  ///< "VCapsFlags" as last read or written
    DWORD m_dwPresentGroups = 0;    ///< groups found by ComputeCapsFlags
    DWORD m_dwFormsCrc = 0xFFFFFFFF;
    DWORD m_dwDriverCrc = 0;  ///< seed of the DEVMODE copies
    DWORD m_dwCustomFormsCrc = 0;
    std::uint64_t m_ullDriverCapabilities = 0;
    OperatingSystem m_oOperatingSystem;
    ProductData m_oProductData;
    bool m_fSpooler = false;
    DWORD m_dwSetup = 0;               ///< the set-up record ("VFormsDatabase")
    DWORD m_dwSetupWritten = 0;        ///< the record as last written
    DWORD m_dwFormsDatabaseValue = 0;  ///< "VFormsDatabase" as last read
    HKEY m_hHive;
    bool m_fPaperGroupStale = true;
    bool m_fInvalidatedOnce = false;
    bool m_fSheetCollateSupported = false;
    bool m_fPaperSourceColSupported = false;
    bool m_fNoWriting = false;
    DWORD m_dwRebuildMask = 0x6800;
    DWORD m_dwMode = 0;
    DWORD m_dwSecond = 0;
    DWORD m_dwObjectKind = 0xFFFFFFFF;
    /// Count last answered to a count query, per index (kNoCount: none).
    std::vector<std::pair<WORD, DWORD>> m_vLastCounts;
    MappedTraysSource m_fnMappedTrays;
    int m_iEnglishPaperSizes = -1;       ///< the locale's paper sizes once asked (-1: not yet)
    bool m_fStandardPapersOnly = false;  ///< the calling program lists standard papers only
};
