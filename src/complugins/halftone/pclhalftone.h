// PclHalftone: the threshold matrix and tone reproduction curve (TRC) that a
// monochrome or fax PCL job hands to the renderer, chosen from the printer's
// test values, the product's halftone settings file or the built-in tables.
#pragma once

#include "datamodel/attributes/datamodelids.h"
#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>

class ProductData;
class VDevmode;

/// The core driver's own settings that choose a halftone, as the DEVMODE
/// feature manager reads them: the halftone kind (key 33, 5240 "ms-normal",
/// 5241 "ms-hi-contrast", 5242 "ms-hi-brightness"; 5001 counts as 5240) and
/// the resolution (key 8).
struct PclHalftoneCoreSettings
{
    DataModelIds::tagValueEnum eHalftoneKind = DataModelIds::VAL_UNSPECIFIED;
    DataModelIds::tagValueEnum eResolution = DataModelIds::VAL_UNSPECIFIED;
};

/// Everything of a job that the choice reads, gathered once.
struct PclHalftoneJob
{
    std::uint64_t ullPdlBits = 0;  ///< within 0x807C0: 0x80 PCL 5, 0x40 PCL XL
    short iDmColor = 0;            ///< of the public DEVMODE; 1 is monochrome
    DataModelIds::tagValueEnum eHalftoneKind = DataModelIds::VAL_UNSPECIFIED;
    DataModelIds::tagValueEnum eResolution = DataModelIds::VAL_UNSPECIFIED;
    DataModelIds::tagValueEnum eJobType = DataModelIds::VAL_UNSPECIFIED;       ///< attribute 36
    DataModelIds::tagValueEnum ePrintQuality = DataModelIds::VAL_UNSPECIFIED;  ///< 52
    /// "output-quality" (348) inside "fax-out-col" (332).
    DataModelIds::tagValueEnum eFaxOutputQuality = DataModelIds::VAL_UNSPECIFIED;
    int iRatedSpeed = 0;
    CVString sProductId;
    CVString sApplication;  ///< the file name kept in the private DEVMODE (entry 2)
    int iControllerFamily = DataModelIds::VAL_UNSPECIFIED;
    /// The product's halftone model group (product-data key "HALFTONEGROUP":
    /// "QUORIN", "KESTANE", "MORVANE-A", "MORVANE-B", "MORVANE-E"), which
    /// names the built-in table a product of that family has; empty for none.
    CVString sModelGroup;
    CVString sSettingsFile;  ///< the product's halftone settings file, empty for none
};

/// One choice of built-in tables: the size and six tables of size.cx ×
/// size.cy bytes or more, any of them null: PCL 5 (normal, high brightness,
/// high contrast), then PCL XL (the same three).
struct HalftoneTableSet
{
    std::uint32_t sizeX = 0;
    std::uint32_t sizeY = 0;
    const BYTE* apTables[6] = {};
};

/// The component that chooses. It keeps nothing between calls but the
/// calling thread's cache of what settings files gave (GlobalCaches, bounded
/// as the DEVMODE caches are, keyed with the file's last write time so that a
/// changed file is read again). Nothing here throws: a settings file that
/// cannot be read or has no valid root gives no settings (and is logged).
class QDUI_API PclHalftone
{
public:
    /// Sizes (cells across and down) a halftone may have.
    static constexpr LONG kMinimumCells = 4;
    static constexpr LONG kMaximumCells = 256;
    /// The TRC's length.
    static constexpr std::size_t kTrcBytes = 256;
    /// Printer-data texts written when no halftone or TRC is in force.
    static constexpr const char16_t* kNoHalftoneText =
        u"Unidrv used a default halftone, not a Velkor custom halftone.";
    static constexpr const char16_t* kNoTrcText = u"No TRC will be used";

    PclHalftone() = default;
    virtual ~PclHalftone();
    virtual void Dump() const {}

    /// The job's halftone (one threshold byte a cell, row after row) and its
    /// size (0 × 0 with no halftone), and its TRC (empty or 256 bytes).
    void WriteHalftoneData(ByteBuffer& oHalftone, HANDLE hPrinter, ProductData& oProduct,
                           VDevmode& oDevmode, const PclHalftoneCoreSettings& oSettings,
                           SIZE& oSize, ByteBuffer& oTrc);

    // The steps, for callers that gathered the job themselves and for tests.

    /// Reads the job's facts from the printer, product data and DEVMODE.
    static PclHalftoneJob DescribeJob(HANDLE hPrinter, ProductData& oProduct, VDevmode& oDevmode,
                                      const PclHalftoneCoreSettings& oSettings);
    /// WriteHalftoneData over a described job.
    static void WriteHalftoneDataForJob(const PclHalftoneJob& oJob, HANDLE hPrinter,
                                        ByteBuffer& oHalftone, SIZE& oSize, ByteBuffer& oTrc);
    /// The table of the set that serves the PDL and kind; empty (size 0 × 0)
    /// without a set, a size of 0 or a table.
    static ByteBuffer PickHalftoneTable(std::uint64_t ullPdlBits, DataModelIds::tagValueEnum eKind,
                                        const HalftoneTableSet* poSet, SIZE& oSize);
    // The built-in tables by controller family.
    static ByteBuffer GetQuorinHalftone(const PclHalftoneJob& oJob, SIZE& oSize);
    static ByteBuffer GetMorvaneHalftone(const PclHalftoneJob& oJob, SIZE& oSize);
    static ByteBuffer GetMorvaneFaxHalftone(const PclHalftoneJob& oJob, SIZE& oSize);
    static ByteBuffer GetPendrixHalftone(const PclHalftoneJob& oJob, SIZE& oSize);
    static ByteBuffer GetKestaneHalftone(const PclHalftoneJob& oJob, bool fAlways, SIZE& oSize);

    /// The cache key of the job's halftone (without the file's time).
    static CVString BuildHalftoneCacheKey(const PclHalftoneJob& oJob);
    static CVString BuildTrcCacheKey(const PclHalftoneJob& oJob);
    /// Reads the settings file `sPath` for the job: the first "HalftoneSet" of
    /// the job's PDL and kind that passes the tests the file switches on.
    /// The halftone is empty (size 0 × 0) and the TRC empty when none gives
    /// them. False when the file could not be read (no document, no root
    /// element, a fault while reading): an answer not to keep.
    static bool ReadHalftoneSettings(const CVString& sPath, const PclHalftoneJob& oJob,
                                     ByteBuffer& oHalftone, SIZE& oSize, ByteBuffer& oTrc);
    /// The printer's test values over what was chosen so far; writes what is
    /// then in force back into the printer data.
    static void ApplyHalftoneTestOverrides(HANDLE hPrinter, ByteBuffer& oHalftone, SIZE& oSize,
                                           ByteBuffer& oTrc);
    /// Fills `oBlock` from position 0 with the low 8 bits of each number of
    /// the text (split at blank, comma, CR, LF, tab, "{" and "}"; "0x"
    /// hexadecimal, a leading "0" octal, else decimal); numbers beyond the
    /// block are ignored.
    static void ParseByteList(const CVString& sText, ByteBuffer& oBlock);
};
