// LanFaxVerticalFeature: the fax feature of the data model (data source 6):
// the fax settings with their capabilities, defaults and per-family
// constraints when the job type offers fax, the fax dialog's buttons, the
// per-user, per-printer fax data file, and the user's fax preferences,
// phonebook paths, directory settings and passcode.
#pragma once

#include "complugins/lanfax/lanfaxjobrecords.h"
#include "datamodel/attributes/valueid.h"
#include "environment/operatingsystem.h"
#include "lanfax/faxdatafile/faxdatafile.h"
#include "lanfax/ldapphonebook/faxrecipient.h"
#include "platform/gdi/gdi.h"
#include "platform/wintypes.h"
#include "renderingutilities/watermark/watermarkcapture.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"
#include "utilities/utilitiesdll/utf8ini.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ApplicationFeatureServices;
class FeatureServices;
class FeatureIdWithContext;
class ICapabilitiesIntegrator;
class ListOfFeaturesRef;
class ProductData;
class Settings;

/// What the product data tells the fax feature about the printer.
struct LanFaxProductFacts
{
    int iControllerFamily = 5001;
    CVString sProductId;
    bool fColor = false;
    bool fDeviceAddressBook = false;
    bool fCapabilityVersion = false;
    double dCapabilityVersion = 0.0;
    /// A model without directory look-up (its product id is listed in the
    /// product data's "LANFAXLISTA").
    bool fListA = false;
    /// A "vdrv-morvane" model with nine cover-sheet media sizes (listed in
    /// "LANFAXLISTB").
    bool fListB = false;
};

/// One row of a family constraint table: 16 bytes, little-endian. Feature
/// 4999 ends a table.
struct LanFaxConstraintRow
{
    std::uint32_t uiFeature;
    std::uint32_t uiValue;
    std::uint32_t uiClear;
    std::uint32_t uiMessage;
};
static_assert(sizeof(LanFaxConstraintRow) == 16);

/// A file type registered for the user: the extension (without the dot) and
/// its program class with icon and open commands.
struct FileTypeRegistration
{
    FileTypeRegistration(const CVString& sExtension, const CVString& sProgramCommand,
                         const CVString& sExtensionCommand, const CVString& sProgramClass,
                         const CVString& sIcon);
    bool RegisterExtension() const;
    bool RegisterProgramClass() const;

    CVString sExtension;
    CVString sProgramCommand;
    CVString sProgramClass;
    CVString sDescription;
    CVString sIcon;
    CVString sExtensionCommand;
};

/// The parameter of the cover-sheet watermark preview request: the context
/// and the rectangle (device units) to draw the preview into.
struct LanFaxPreviewRequest
{
    HDC hdc = nullptr;
    RECT oRect{0, 0, 0, 0};
};

/// One text of the cover sheet: its font and where it is drawn (device
/// units).
struct CoverSheetText
{
    bool fBold = false;
    RECT oRect{0, 0, 0, 0};
    std::u16string sText;
};

/// The cover sheet's page: its size in device units and its texts.
struct CoverSheetLayout
{
    int iWidth = 0;
    int iHeight = 0;
    std::vector<CoverSheetText> voTexts;
};

/// Where the PostScript of the cover sheet's texts goes.
struct PassThroughSink
{
    std::function<void(std::string_view)> fnSend;
    void Send(std::string_view s) const { fnSend(s); }
};

/// One thread at a time; no locks. The fax settings exist only while the
/// printer's job-type capability offers fax.
class LanFaxVerticalFeature : public IObserver, public DataSource
{
public:
    LanFaxVerticalFeature();
    ~LanFaxVerticalFeature() override;
    LanFaxVerticalFeature(const LanFaxVerticalFeature&) = delete;
    LanFaxVerticalFeature& operator=(const LanFaxVerticalFeature&) = delete;

    /// Binds the feature to the printer: product facts, printer name, port,
    /// driver, capability word and the fax data file path.
    void InitializeForPrinter(HANDLE hPrinter, ProductData* poProduct, bool fLayoutConstraints,
                              bool fPrintTime);
    /// The product facts in use (read by `InitializeForPrinter`).
    void SetProductFacts(const LanFaxProductFacts& oFacts) { m_oFacts = oFacts; }
    static LanFaxProductFacts ReadProductFacts(ProductData& oProduct);
    /// The printer the preferences and the data file belong to (without a
    /// printer handle).
    void SetPrinterName(const CVString& sName) { m_sPrinterName = sName; }
    const CVString& GetPrinterName() const { return m_sPrinterName; }

    CVString GetFaxWatermarkIniPath();
    /// The fax watermark file used instead of the user's own one.
    void SetFaxWatermarkIniPath(const CVString& sPath) { m_sFaxWatermarkIniPath = sPath; }
    static CVString GetDefaultPhonebookPath();

    // DataSource.
    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;
    void UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces) override;
    bool ExportSettings(AttributeBytesNameSpacesId& oNameSpace,
                        AttributeBytesRawList& oList) override;

    // IObserver.
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

    bool IsFaxJobType() const { return m_fFaxJobType; }
    ValueId GetNoWatermarkChoice() const { return m_oNoWatermark; }
    ValueId GetNewWatermarkChoice() const { return m_oNewWatermark; }

    // The cover-sheet watermark.
    /// Fills the choices of the cover-sheet watermark: the two fixed entries
    /// and, from the fax watermark file, every stored watermark (`fSingle`:
    /// only `iId`, appended to the choices). The value of `iId`, else the
    /// "none" entry.
    ValueId BuildCoverSheetWatermarkList(bool fSingle, bool fFromFile, int iId);
    ValueId MakeCoverSheetWatermarkValueId(int iId, const CVString& sDisplay);
    bool CoverSheetWatermarkExists(int iId);
    /// Sets the watermark type (bitmap, text or none) of the cover sheet in
    /// the settings under `oRoot` from the choice `oValue`.
    void SetCoverSheetWatermarkType(ListOfFeaturesRef& oRoot, const ValueId& oValue);
    /// The current choice; unspecified without feature services.
    ValueId GetSelectedCoverSheetWatermark() const;
    void SelectCoverSheetWatermark(const ValueId& oValue);
    /// The watermark library's preview flags for the current draw mode.
    int GetPreviewDrawFlags() const;
    /// The print flags of a cover-sheet watermark: by draw mode, then the
    /// printer language (and for PCL 5 the graphics mode) and the family.
    static DWORD CoverSheetPrintFlags(int iDrawMode, std::uint64_t ullCapability, int iGraphicsMode,
                                      int iFamily);
    /// The watermark of the cover sheet in the printer's language, for the
    /// cover sheet's context; null when there is none. Free it with
    /// `Gen5vGenerateWmPDLCleanup`.
    PDLMACRO* CreateWatermark(HDC hdc, DEVMODEW* poDevmode, void* pvContext);
    /// The watermark id of a choice (its value name in decimal); 0 when it
    /// names none.
    static int WatermarkIdOfChoice(const ValueId& oValue);

    // Print time: the fax data of a fax job handed to the renderer through
    // escapes on the job's device context (layouts in lanfaxjobrecords.h).
    /// Whether the job of the DEVMODE is a fax job (never on a context the
    /// driver made for itself, job data item 11); `fHasRecipients` from the
    /// fax data file.
    bool IsFaxJob(HDC hdc, DEVMODEW* poDevmode, bool& fHasRecipients);
    /// `FaxJob` on the job's DEVMODE (job data block 1); nothing in the
    /// spooler.
    int ProcessFaxJob(ApplicationFeatureServices* poServices, HANDLE hPrinter, HDC hdc,
                      void* pvContext);
    /// Sends the recipient numbers, the settings, the confirmation addresses
    /// and the cover sheet; a job paused here is resumed on every path.
    int FaxJob(HDC hdc, DEVMODEW* poDevmode, ApplicationFeatureServices* poServices,
               void* pvContext);
    /// The job is given up: the fax data file is kept or deleted by the
    /// preferences.
    void AbortJob(DEVMODEW* poDevmode, void* pvContext);
    /// Reads the job's settings (and with `fFull` the records) from the
    /// DEVMODE; true for a fax job.
    bool ReadFaxJobSettings(DEVMODEW* poDevmode, bool fFull, void* pvContext);
    /// Prints the cover sheet to a file and keeps the page cut out of it
    /// (`GetCoverSheetData`).
    virtual HRESULT CreateCoverSheet(HDC hdc, DEVMODEW* poDevmode,
                                     ApplicationFeatureServices* poServices, void* pvContext);
    const std::vector<BYTE>& GetCoverSheetData() const { return m_vbCoverSheetData; }
    /// The texts of the cover sheet laid out at `iDpi` in the context's fonts
    /// (recipients joined for the PostScript variant or the GDI one).
    CoverSheetLayout LayOutCoverSheet(HDC hdc, int iDpi, bool fPostScript);
    void DrawCoverSheetGdi(HDC hdc, DEVMODEW* poDevmode);
    void DrawCoverSheetPostScript(HDC hdc, DEVMODEW* poDevmode, PDLMACRO* poMacro);
    /// The text in the selected font as PostScript path operators, one
    /// filled path a character.
    void DrawTextAsPostScriptPath(HDC hdc, PassThroughSink& oSink, std::u16string_view sText,
                                  const RECT& oRect);
    /// Cuts the page out of the printed file and joins it with the
    /// watermark's parts by the draw mode (`GetCoverSheetData`); E_FAIL
    /// when the file is empty or the page's start or end is missing.
    HRESULT BuildCoverSheetPages(const PDLMACRO* poMacro, const CVString& sFile, int iDrawMode);
    /// Where `vbPattern` occurs in `vbHaystack` from `iStart` on (or back
    /// from it); a zero byte of the pattern matches any byte. -1 when not.
    static int FindByteSequence(const std::vector<BYTE>& vbHaystack,
                                const std::vector<BYTE>& vbPattern, int iStart, bool fBackwards);
    /// Sets what a read of the job would: the settings record, the note and
    /// the recipients of the fax data file.
    void SetJobSettingsRecord(const lanfax::JobSettingsRecord& ab) { m_abJobSettings = ab; }
    void SetLoadedRecipients(const std::vector<FAX_RECIPIENT>& vo) { m_voRecipients = vo; }

    // The job's records (read from its DEVMODE at print time).
    const lanfax::JobSettingsRecord& GetJobSettingsRecord() const { return m_abJobSettings; }
    const lanfax::CoverSheetRecord& GetCoverSheetRecord() const { return m_abCoverSheet; }
    bool HasCoverSheetRecord() const { return m_fCoverSheetRead; }
    /// Sets the cover-sheet record as a read would.
    void SetCoverSheetRecord(const lanfax::CoverSheetRecord& ab)
    {
        m_abCoverSheet = ab;
        m_fCoverSheetRead = true;
    }
    /// The printer's capability word (its language bits).
    std::uint64_t GetDriverCapability() const { return m_ullDriverCapability; }
    void SetDriverCapability(std::uint64_t ull) { m_ullDriverCapability = ull; }
    /// The public DEVMODE graphics mode of a PCL 5 job (5001 when not read).
    void SetGraphicsMode(int i) { m_iGraphicsMode = i; }

    // Constraints.
    /// The family tables: media sizes (ending with 5001), option, integer and
    /// boolean rows (ending with feature 4999); each may be null.
    void AddCommonConstraints(const std::uint32_t* puiMediaSizes,
                              const LanFaxConstraintRow* poOptions,
                              const LanFaxConstraintRow* poIntegers,
                              const LanFaxConstraintRow* poBooleans);
    void AddKestaneConstraints();
    void AddCapabilityVersionConstraints();
    /// The tables of a family (empty for a family without constraints).
    static std::vector<std::uint32_t> FamilyMediaSizes(int iFamily, bool fListB);
    static std::vector<LanFaxConstraintRow> FamilyOptionRows(int iFamily);
    static std::vector<LanFaxConstraintRow> FamilyIntegerRows(int iFamily);
    /// How many constraint rows the last integration added.
    int GetConstraintRowCount() const { return m_iConstraintRows; }

    /// 0 OK (writes the fax data file for a fax job), 2 Cancel, 5 removes
    /// the chosen cover-sheet watermark after asking; others do nothing.
    void OnUiButton(int iButton);

    // The fax data file (format in `FaxDataFile`).
    void BuildFaxDataFilePath(const CVString& sPrinterName);
    const CVString& GetFaxDataFilePath() const { return m_sFaxDataFilePath; }
    void SetFaxDataFilePath(const CVString& sPath) { m_sFaxDataFilePath = sPath; }
    bool WriteFaxDataFile();
    bool ReadFaxDataFile(bool fWithRecipients, bool fReplaceCommas);
    bool CheckForRecipients();
    void ApplyFaxDataToSettings(FeatureServices& oServices);
    void SaveOrDiscardFaxData();
    /// What the last read loaded (until the next apply, write or read).
    const CVString& GetLoadedNote() const { return m_sNote; }
    const CVString& GetLoadedEmail() const { return m_sEmail; }
    const std::vector<FAX_RECIPIENT>& GetLoadedRecipients() const { return m_voRecipients; }

    // Preferences, phonebooks, directory settings and passcode.
    /// "<printer key>\FaxPreferences" of the printer (its name and handle).
    CVString GetPreferencesKey() const;
    /// Kind 2 option, 5 string, 6 boolean.
    void StoreFaxPreference(int iFeature, int iKind, const FeatureIdWithContext& oParent);
    bool GetFaxPreference(int iFeature, bool& fOut, bool fDefault) const;
    void GetSharedPhonebookPreference(CVString& sOut) const;
    void GetDefaultPhonebookOptionsPreference(int& iOut) const;
    void StorePersonalPhonebookPath();
    void UpdateLDAPSettings(int iStatus);
    void UpdateCoverSheetMediaSize(ListOfFeaturesRef& oRoot);
    /// Width and length of the page size the feature holds, in tenths of a
    /// millimetre; false when its value has no page size.
    bool GetCoverSheetMediaSize(const ValueId& oValue, int& iWidth, int& iLength) const;
    void LoadFaxPasscode();
    void SaveFaxPasscode();
    void OnPrinterEvent(int iEvent);
    /// Forgets the data model's interfaces when the dialog that built it
    /// closes.
    void ForgetDataModel()
    {
        m_poIntegrator = nullptr;
        m_poFeatureServices = nullptr;
    }
    /// Whether the user's hive may be written (asked once when made).
    void SetCanWriteUserRegistry(bool f) { m_fCanWriteUserRegistry = f; }
    /// The phonebook program registered for the phonebook documents, or empty
    /// when the driver does not have it.
    CVString GetPhonebookProgramPath() const;

protected:
    void SetCoverSheetData(std::vector<BYTE> vb) { m_vbCoverSheetData = std::move(vb); }
    /// Removes entry `iId` from the fax watermark file; non-zero on success.
    virtual int DeleteFaxWatermarkEntry(const CVString& sPath, int iId);

private:
    ICapabilitiesIntegrator* Capabilities() const;
    void SetUpFaxCapabilities();
    void OnCoverSheetWatermarkChanged();
    void DrawCoverSheetWatermarkPreview(const LanFaxPreviewRequest* poRequest);
    void SetFaxDefaults();
    void AddFamilyConstraints();
    void OnJobTypeChanged(const ValueId& oValue);
    void OnEvent(int iEvent, void* pvParam);
    void RemoveCoverSheetWatermark();
    void FreeFaxData();
    bool IsSupported(const FeatureIdWithContext& oPath) const;
    bool ReadPreferenceFlags(bool& fRecipients, bool& fNote, bool& fEmail) const;

    bool m_fFaxJobType = false;
    CVString m_asPreferenceNames[8];
    CVString m_sPrinterName;
    CVString m_sDriverName;
    CVString m_sPrinterPort;
    CVString m_sFaxDataFilePath;
    CVString m_sFaxWatermarkIniPath;
    ValueId m_oCurrentJobType;
    HWND m_hOwner = nullptr;
    HANDLE m_hPrinter = nullptr;
    SourceDataIntegratorInterfaces* m_poIntegrator = nullptr;  ///< not owned
    FeatureServices* m_poFeatureServices = nullptr;            ///< not owned
    std::uint64_t m_ullDriverCapability = 0;
    LanFaxProductFacts m_oFacts;
    ValueId m_oNoWatermark;
    ValueId m_oNewWatermark;
    bool m_fLayoutConstraints = true;
    CVString m_sHelpPath;
    UTF8Ini m_oFaxWatermarkIni;
    bool m_fPrintTime = false;
    bool m_fLeftFaxJobType = false;
    bool m_fColorAdjustmentImported = false;
    bool m_fColorCorrectionImported = false;
    bool m_fCanWriteUserRegistry = false;
    int m_iConstraintRows = 0;

    lanfax::JobSettingsRecord m_abJobSettings{};
    lanfax::CoverSheetRecord m_abCoverSheet{};
    bool m_fCoverSheetRead = false;
    int m_iGraphicsMode = 5001;
    bool m_fSettingsRead = false;
    bool m_fJobTicketCapability = false;
    CVString m_sCoverSheetNote;
    std::vector<BYTE> m_vbCoverSheetData;
    int m_iCoverSheetWatermarkType = 7200;

    CVString m_sNote;
    CVString m_sEmail;
    std::vector<FAX_RECIPIENT> m_voRecipients;
    bool m_fRecipientsLoaded = false;
};
