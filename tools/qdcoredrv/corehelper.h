// The stand-in core driver's own settings: its DEVMODE, its IPrintCoreHelper,
// its property-sheet item list and its string resources. The same sources are
// built as the two core UI modules, one personality each: "unidrvui.dll" (the
// Unidrv layout) and "ps5ui.dll" (the PScript5 layout).
//
// The DEVMODE, every number little-endian:
//
//   offset       size   field
//   0            220    the public DEVMODE (dmSize 220, dmDriverExtra S + 5956)
//   220          S      the core driver's private area; S is its own size:
//                       Unidrv layout S = 64, the WORD S at area offset 8;
//                       PScript5 layout S = 160, the WORD S at area offset 114
//   220 + S      5956   the UI plug-in's block (left zero by the core driver)
//
// Private area, Unidrv layout (16-bit words at byte offsets; any other byte 0):
//   8    WORD  S (64)
//   16   WORD  bit 0x10 set: advanced printing features off;
//              bit 0x2 set: text printed as graphics
//   20   WORD  page order: 0 front to back, 1 back to front
//   24   WORD  pages per sheet: 0 1-up, 1 2-up, 2 4-up, 3 6-up, 4 9-up,
//              5 16-up, 6 booklet
//   28   WORD  quality macro; 30 WORD 0xFFFF with the custom macro
//   48+i WORD  the GPD options by index i: PCL 5 colour: 4 graphics mode,
//              6 TrueType download, 8 edge to edge, 10 colour mode; PCL 5
//              monochrome: 10 halftone instead; PCL XL colour: 4 TrueType
//              download, 6 edge to edge, 8 colour mode; PCL XL monochrome:
//              8 halftone instead
//
// Private area, PScript5 layout:
//   4    WORD  bit 0x2 error handler, 0x4 mirrored output, 0x10 negative
//              output (low byte)
//   5    WORD  bit 0x2 rotated landscape, 0x20 advanced printing features
//              (an unaligned word: its low byte is the high byte of word 4)
//   114  WORD  S (160)
//   124  WORD  output format: 0 speed, 1 portability, 2 EPS, 3 archive
//   128  WORD  TrueType download: 0 automatic, 1 outline, 2 bitmap, 3 native
//   132  WORD  page order, 136 pages per sheet (as above), 140 language level
//
// Public fields used: dmOrientation (Unidrv: 1 portrait, 2 landscape;
// PScript5: 3 rotated landscape is dmOrientation 2 with the bit), dmDuplex
// (1 none, 2 long edge, 3 short edge), dmPrintQuality and dmYResolution.
#pragma once

#include "platform/printsystem/printoeminterfaces.h"
#include "platform/wintypes.h"

/// The personality a module was built with.
inline constexpr DWORD QD_COREDRV_UNIDRV = 1;
inline constexpr DWORD QD_COREDRV_PSCRIPT = 2;

/// The personality of the module: QD_COREDRV_UNIDRV or QD_COREDRV_PSCRIPT.
using PFN_QdCoreDriverGetPersonality = DWORD (*)();
inline constexpr const char* kQdCoreDriverGetPersonality = "QdCoreDriverGetPersonality";

/// Writes the core driver's default DEVMODE for a model (PDL bits 0x40 PCL
/// XL or 0x80 PCL 5 for the Unidrv layout, with colour bit 0x800 or 0x1000)
/// when `cb` holds it; answers the bytes it needs.
using PFN_QdCoreDriverWriteDefaultDevmode = DWORD (*)(DWORD dwModel, BYTE* pb, DWORD cb);
inline constexpr const char* kQdCoreDriverWriteDefaultDevmode = "QdCoreDriverWriteDefaultDevmode";

/// A new IPrintCoreHelper for the model (released with Release). Its
/// current DEVMODE (the one a null DEVMODE stands for) is the default one.
/// It answers the GPD/PPD keywords of its personality, reads and writes the
/// byte positions above, answers E_FAIL for an unknown keyword or option and
/// E_INVALIDARG for a DEVMODE under 220 bytes, one that claims more than the
/// size given, or one without its own private area.
using PFN_QdCoreDriverCreateCoreHelper = IPrintCoreHelper* (*)(DWORD dwModel);
inline constexpr const char* kQdCoreDriverCreateCoreHelper = "QdCoreDriverCreateCoreHelper";

/// The property-sheet items of the core driver, as the common property sheet
/// hands them to a plug-in. Its IPrintOemDriverUI records each
/// DrvUpdateUISetting (the item and the mode, at most kMaxUpdates) and
/// answers S_OK.
struct QdCoreDriverSheet
{
    static constexpr DWORD kMaxUpdates = 64;
    OPTITEM* paItems;
    DWORD cItems;
    IPrintOemDriverUI* poDriverUi;
    DWORD cUpdates;
    const OPTITEM* apUpdated[kMaxUpdates];
    DWORD adwModes[kMaxUpdates];
    void* pvOwner;  ///< the core driver's own
};

/// A new item list for the model (items by DMPUB id and by name, each with
/// the module as the owner of its resource-id name); freed with
/// QdCoreDriverFreeSheet.
using PFN_QdCoreDriverCreateSheet = QdCoreDriverSheet* (*)(DWORD dwModel);
inline constexpr const char* kQdCoreDriverCreateSheet = "QdCoreDriverCreateSheet";
using PFN_QdCoreDriverFreeSheet = void (*)(QdCoreDriverSheet* poSheet);
inline constexpr const char* kQdCoreDriverFreeSheet = "QdCoreDriverFreeSheet";

/// The input bins of the core driver (DC_BINS): ids 15 (automatic), 1
/// (upper), 2 (lower) and 4 (manual); answers the count and writes at most
/// `cMax` ids.
using PFN_QdCoreDriverGetBins = DWORD (*)(WORD* pwBins, DWORD cMax);
inline constexpr const char* kQdCoreDriverGetBins = "QdCoreDriverGetBins";
