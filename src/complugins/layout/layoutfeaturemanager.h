// LayoutFeatureManager: the page-layout facts of a job (pages per sheet,
// booklet, collation, margins mode, copies selection) that the plug-in needs
// outside the data model, the answer to the print processor's job-attribute
// query, and the imageable-area margins of a paper that the private margins
// query of the device capabilities answers.
//
// Margins file: the product-data file named by the path key "MARG", an
// INI-style file whose section "PostScript" holds one line per paper:
//   <width>x<length>=<left> <bottom> <right> <top>
// all in points, the imageable area given as lower-left x, lower-left y,
// upper-right x and upper-right y. The section is read into 8,192 bytes
// (4,096 UTF-16 characters); what lies beyond is not seen. Numbers are read
// with "." as the decimal mark whatever the locale.
//
// Margins record (`PaperMarginsRecord`, 24 bytes, six signed 32-bit integers,
// thousandths of a millimetre):
//   +0 width, +4 length, +8 left, +12 top, +16 right, +20 bottom.
// Margins answer (16 bytes, four signed 32-bit integers, thousandths of a
// millimetre): +0 left, +4 top, +8 right, +12 bottom.
#pragma once

#include "datamodel/attributes/valueid.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/iobserver.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

class ApplicationFeatureServicesBase;
class AttributeBytesReader;
class FeatureServices;
class MsDevmodeBase;
class ProductData;

/// One line of the margins file, converted.
struct PaperMarginsRecord
{
    std::int32_t iWidth;
    std::int32_t iLength;
    std::int32_t iLeft;
    std::int32_t iTop;
    std::int32_t iRight;
    std::int32_t iBottom;
};
static_assert(sizeof(PaperMarginsRecord) == 24);

/// The answer of the job-attribute query at levels 1 to 4: each level adds
/// fields to the one before (level 1 ends at +28, level 2 at +32, level 3 at
/// +36, level 4 at +56); every field is 32-bit unsigned except the two 16-bit
/// ones of level 3.
///   +0 job pages per side, +4 driver pages per side, +8 n-up border flags,
///   +12 job page-order flags, +16 driver page-order flags, +20 job copies,
///   +24 driver copies; level 2: +28 colour optimisation; level 3: +32 print
///   quality (16-bit), +34 vertical resolution (16-bit); level 4: +36 duplex
///   flags, +40 n-up direction, +44 booklet flags, +48 horizontal and +52
///   vertical scaling percent.
struct JobAttributeRecord
{
    DWORD dwJobPagesPerSide;
    DWORD dwDriverPagesPerSide;
    DWORD dwNupBorderFlags;
    DWORD dwJobPageOrderFlags;
    DWORD dwDriverPageOrderFlags;
    DWORD dwJobCopies;
    DWORD dwDriverCopies;
    DWORD dwColorOptimization;
    std::int16_t iPrintQuality;
    std::int16_t iYResolution;
    DWORD dwDuplexFlags;
    DWORD dwNupDirection;
    DWORD dwBookletFlags;
    DWORD dwScalingPercentX;
    DWORD dwScalingPercentY;
};
static_assert(sizeof(JobAttributeRecord) == 56);

/// Data source 2 of the data model and its observer. Made by the data-source
/// provider, `Initialize`d before use; one thread at a time. The static
/// margins lookup needs no object. Nothing here throws for missing files or
/// sections: they give an empty table.
class LayoutFeatureManager : public DataSource, public IObserver
{
public:
    /// Capability bits of the driver that the layout reads.
    static constexpr std::uint64_t s_ullDriverNupBit = 0x200;  ///< driver lays out n-up itself
    static constexpr std::uint64_t s_ullNoDriverBookletBit = 0x400;  ///< driver makes no booklets
    static constexpr std::uint64_t s_ullNoLayoutMask = 0x80400;      ///< both set: no layout at all
    /// The private capability index whose answer 1 says the device collates.
    static constexpr WORD s_wDeviceCollatesIndex = 0xFFFD;
    /// The section of the margins file and the bytes read of it.
    static constexpr const char16_t* s_pszMarginsSection = u"PostScript";
    static constexpr DWORD s_cbMarginsSection = 8192;

    /// The layout facts of one job.
    struct LayoutInfo
    {
        std::uint64_t ullCapability = 0;  ///< driver capability within 0x807C0
        std::uint64_t ullLowBits = 0;     ///< driver capability within 15
        bool fDriverCollates = false;     ///< bit 14 of the capability within 0x6000
        DataModelIds::tagValueEnum ePagesPerSheet = DataModelIds::VAL_1_UP;
        bool fBooklet = false;
        bool fBookletByDriver = false;
        bool fManualDuplexBooklet = false;
        bool fDeviceCollationNeeded = false;
        bool fScaling = false;
        bool fFitToSize = false;
        DataModelIds::tagValueEnum eMargins = DataModelIds::VAL_UNSPECIFIED;
        DataModelIds::tagValueEnum eCopiesSelection = DataModelIds::VAL_UNSPECIFIED;
        DataModelIds::tagValueEnum ePageLayoutOutlines = DataModelIds::VAL_UNSPECIFIED;
        std::int32_t iCopies = 0;  ///< the "copies" attribute
    };

    LayoutFeatureManager();
    ~LayoutFeatureManager() override;
    LayoutFeatureManager(const LayoutFeatureManager&) = delete;
    LayoutFeatureManager& operator=(const LayoutFeatureManager&) = delete;

    /// Keeps the product data (not owned). With `fEmulate` the driver's
    /// layout is emulated; otherwise it is when the core driver does layout
    /// (neither bit of 0x80400) and lays out n-up itself (bit 9).
    void Initialize(HANDLE hPrinter, bool fEmulate, ProductData* poProductData);
    bool IsInitialized() const { return m_fInitialized; }
    /// The services whose page-size dictionary takes the default margins
    /// (not owned; may be null).
    void SetApplicationFeatureServices(ApplicationFeatureServicesBase* poServices)
    {
        m_poServices = poServices;
    }
    bool IsEmulatingLayout() const { return m_fEmulateLayout; }

    // Layout of a job.
    /// Reads the driver's capability words of the printer, then
    /// `FillLayoutInfo` from the private DEVMODE settings.
    static void LoadLayoutInfoFromAttributeBytes(LayoutInfo& oInfo, HANDLE hPrinter,
                                                 const AttributeBytesReader& oReader,
                                                 ProductData* poProductData);
    /// The layout facts from the settings, with the capability words of
    /// `oInfo` as given; `fModelNeedsDriverCollation` is the product data's
    /// answer.
    static void FillLayoutInfo(LayoutInfo& oInfo, const AttributeBytesReader& oReader,
                               bool fModelNeedsDriverCollation);
    /// The job-attribute answer from layout facts already loaded;
    /// `dwCollatesAnswer` is the device's answer to index 0xFFFD, `poDevmode`
    /// (may be null) the job's public DEVMODE. E_FAIL for a null record or
    /// level 0; the fields beyond the level are not written.
    static HRESULT FillJobAttributes(const LayoutInfo& oInfo, DWORD dwLevel,
                                     JobAttributeRecord* poRecord, DWORD dwCollatesAnswer,
                                     const DEVMODEW* poDevmode);
    /// Loads the layout facts from the reader, then `FillJobAttributes`.
    static HRESULT GetLayoutJobAttributeValue(LayoutInfo& oInfo, HANDLE hPrinter, DWORD dwLevel,
                                              JobAttributeRecord* poRecord,
                                              const AttributeBytesReader& oReader,
                                              DWORD dwCollatesAnswer, const DEVMODEW* poDevmode,
                                              ProductData* poProductData);

    /// The print-time rules over layout facts already loaded. With the
    /// device collating (`dwCollatesAnswer` 1) the copies selection decides
    /// dmCollate and, outside the application and splwow64 processes
    /// (`fApplicationProcess` false), dmCopies. When the core driver does
    /// layout (neither bit of 0x80400) its settings (`poCore`, may be null)
    /// take the pages per sheet, the booklet, duplex, collation, PostScript
    /// output format and advanced printing features the job needs;
    /// `fPhotoWizard` is the photo printing wizard with its private attribute
    /// set. Nothing else of the DEVMODE is written.
    static void AdjustLayout(const LayoutInfo& oInfo, DEVMODEW* poDevmode, MsDevmodeBase* poCore,
                             DWORD dwCollatesAnswer, bool fApplicationProcess, bool fPhotoWizard);
    /// Loads the layout facts from the reader, then `AdjustLayout` in the
    /// calling process's kind.
    static void AdjustJobLayoutAttributes(LayoutInfo& oInfo, HANDLE hPrinter,
                                          const AttributeBytesReader& oReader, DEVMODEW* poDevmode,
                                          MsDevmodeBase* poCore, DWORD dwCollatesAnswer,
                                          ProductData* poProductData, bool fPhotoWizard);

    // Imageable-area margins.
    /// The records of a section as `GetPrivateProfileSectionW` gives it (a
    /// double-NUL list of "key=value" lines), in file order. A line with fewer
    /// than six numbers, a token among the first six that is no number, a
    /// width or length that is not positive, a negative margin, or margins
    /// that leave no imageable area (left + right above the width, top +
    /// bottom above the length) is skipped.
    static std::vector<PaperMarginsRecord> ParseMarginsSection(std::u16string_view sSection);
    /// One line; false when it is skipped.
    static bool ParseMarginsLine(std::u16string_view sLine, PaperMarginsRecord& oRecord);
    /// The table of the product's margins file; empty without product data,
    /// file or section.
    static std::vector<PaperMarginsRecord> ReadMarginsTable(ProductData* poProductData);
    /// The margins (left, top, right, bottom, thousandths of a millimetre) of
    /// the paper whose rectangle (thousandths of a millimetre; only its width
    /// [2] and length [3] are read) is given: the table's record of that size,
    /// else the printer's device custom-size margins. For a 176 x 250 mm paper
    /// two records can match: paper number 34 takes the one with the larger
    /// margin sum, any other number the smaller; equal sums keep the first.
    static void GetImageableAreaMarginsForPaper(ProductData* poProductData, HANDLE hPrinter,
                                                int iMsPaperId,
                                                const std::array<std::int32_t, 4>& aiPaper,
                                                std::array<std::int32_t, 4>& aiMargins);
    /// The same over a table already read (`hPrinter` gives the fallback).
    static void GetImageableAreaMarginsFromTable(const std::vector<PaperMarginsRecord>& voTable,
                                                 HANDLE hPrinter, int iMsPaperId,
                                                 const std::array<std::int32_t, 4>& aiPaper,
                                                 std::array<std::int32_t, 4>& aiMargins);
    /// The 16-byte answer of the margins query for a DEVMODE (its paper
    /// number, and its width and length in tenths of a millimetre): always
    /// 16 into `*pdwNeeded`; with `pvOutput` the 16 bytes are written there.
    /// E_FAIL (nothing written) without a DEVMODE.
    static HRESULT AnswerMarginsQuery(ProductData* poProductData, HANDLE hPrinter,
                                      const DEVMODEW* poDevmode, void* pvOutput, DWORD* pdwNeeded);
    /// Whether two lengths (thousandths of a millimetre) are the same paper
    /// length: each rounded to whole millimetres (a fraction above 0.499999
    /// rounds up), they differ by at most one millimetre.
    static bool IsSameMillimetres(std::int32_t iA, std::int32_t iB);

    // DataSource.
    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& oServices) override;

    // IObserver.
    void ProcessNotification(const INotification& oNotification, std::uint32_t uiPriority) override;

    /// The device custom-size margin (hundredths of a point) for the PDL and
    /// controller family the defaults name: 1500 for "vdrv-quorin" and 1152
    /// for other families with PostScript, XPS or PDF; 0 otherwise.
    static std::int32_t CustomSizeMargin(DataModelIds::tagValueEnum ePdl,
                                         DataModelIds::tagValueEnum eFamily);

private:
    void SetCustomSizeMargins(FeatureServices& oServices, std::int32_t iMargin);
    std::int32_t CurrentCustomSizeMargin() const;

    LayoutInfo m_oInfo;
    ProductData* m_poProductData = nullptr;  ///< not owned; may be null
    bool m_fInitialized = false;
    bool m_fEmulateLayout = false;
    SourceDataIntegratorInterfaces* m_poIntegrator = nullptr;  ///< not owned
    FeatureServices* m_poFeatureServices = nullptr;            ///< not owned
    ApplicationFeatureServicesBase* m_poServices = nullptr;    ///< not owned
    bool m_fSettingMargins = false;                            ///< inside the observer's own writes
};
