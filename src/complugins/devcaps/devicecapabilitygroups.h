// The eight device-capability groups (papers, bins, media types, media ready,
// dependent files, device values, staple, resolutions): the byte layout of
// each group value, as the builders make it, the registry caches store it and
// the DEVMODE carries it, the test that a value is sound, and the readers
// that turn a value into the answer of one DeviceCapabilities index.
//
// Every value starts with its content checksum: CRC-32 (Crc32::GetCrc) from
// the seed 0x534B47B9 over the whole value while the checksum field is zero.
// All numbers little-endian; texts UTF-16LE, NUL-terminated inside their
// fixed fields.
//
// Papers ("VPaperCaps", at least 16 bytes, header then count x 152):
//   0   u32  forms checksum: the printer's forms database when built
//   4   u32  content checksum
//   8   u32  custom-sizes checksum: the user's custom paper sizes when built
//   12  u32  entry count N (at most 374)
//   16  N paper entries (DevCapsPaperEntry, 152 bytes):
//       0   u16  Windows paper number (DEVMODE dmPaperSize; 256 user-defined)
//       2   u16  form number of the entry's name in the forms database (0: none);
//                readers take the low 16 bits at offset 0 as the paper number
//       4   i32  width, tenths of a millimetre
//       8   i32  length, tenths of a millimetre
//       12  u32  page-size value id
//       16  u32  display-units value id (7491 millimetres, 7492 inches)
//       20  u32  page-size type, 25001 to 25008
//       24  64 UTF-16 units: name
// Bins ("VBinCaps", at least 8 bytes): 0 checksum, 4 count N (at most 64),
//   8 N records (_tag_InputBinRec, 56 bytes): 0 u16 bin number, 2 two zero
//   bytes, 4 u32 tray value id, 8 24 UTF-16 units name.
// Media types ("VMediaCaps", at least 8): 0 checksum, 4 count N (at most 65),
//   8 N entries (132 bytes): 0 u32 media-type value id, 4 64 units name.
// Media ready ("VMediaReady", at least 8): 0 checksum, 4 count N,
//   8 N entries (256 bytes): 0 64 units paper name, 128 64 units media-type
//   name (may be empty).
// Dependent files ("VDependentFilesCaps", at least 8): 0 checksum, 4 count N,
//   8 N file names of 64 units.
// Device values ("VDevCaps", 48 bytes, DevCapsDeviceValues):
//   0 checksum, 4 valid bits, 8 collate (0x1), 12 colour (0x2), 16 copies
//   (0x4), 20 duplex (0x8), 24 printer memory (0x10), 28 pages per minute
//   (0x40), 32 print rate (0x20), 36 print-rate unit value id (0x80), 40 u16
//   maximum width, 42 u16 maximum length, 44 u16 minimum width, 46 u16 minimum
//   length (tenths of a millimetre; 0x100). Valid bit 0x40000: tray mapping
//   enabled.
// Staple ("VStaple", 8 bytes): 0 checksum, 4 u32 1 when the device staples.
// Resolutions ("VResolutions", at least 12): 0 checksum, 4 count N (at most
//   9), 8 u8 hidden flag (1: a 200 x 200 entry is present), 9 three zero
//   bytes, 12 N entries (DevCapsResolutionEntry, 76 bytes): 0 u32 kind (0 the
//   default, 1 other, 2 the 200 x 200 entry), 4 u32 cross-feed dpi, 8 u32
//   feed dpi, 12 32 units name.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>

/// One paper entry of the papers group (152 bytes); also the record of the
/// private forms list (index 0xFFF5).
struct DevCapsPaperEntry
{
    WORD wPaperNumber;  ///< Windows paper number; 256 the user-defined size
    WORD wFormNumber;   ///< number of the form of this name; 0 when none
    LONG lWidth;        ///< tenths of a millimetre
    LONG lLength;       ///< tenths of a millimetre
    DWORD dwSizeValue;  ///< page-size value id
    DWORD dwUnits;      ///< display-units value id
    DWORD dwType;       ///< page-size type, 25001 to 25008
    WCHAR szName[64];
};
static_assert(sizeof(DevCapsPaperEntry) == 152, "the paper entry is stored as 152 bytes");

/// Header of the papers group (16 bytes).
struct DevCapsPaperHeader
{
    DWORD dwFormsCrc;        ///< forms database checksum when built
    DWORD dwChecksum;        ///< content checksum
    DWORD dwCustomFormsCrc;  ///< custom-sizes checksum when built
    DWORD dwCount;
};
static_assert(sizeof(DevCapsPaperHeader) == 16, "the papers header is 16 bytes");

/// Header of the bins, media types, media ready and dependent files groups.
struct DevCapsListHeader
{
    DWORD dwChecksum;
    DWORD dwCount;
};
static_assert(sizeof(DevCapsListHeader) == 8, "the list header is 8 bytes");

/// One bin of the bins group (56 bytes); also a tray mapping's record.
struct _tag_InputBinRec
{
    WORD wBin;         ///< Windows bin number (DEVMODE dmDefaultSource)
    WORD wReserved;    ///< always 0
    DWORD dwTray;      ///< tray value id
    WCHAR szName[24];  ///< display name
};
static_assert(sizeof(_tag_InputBinRec) == 56, "the bin record is stored as 56 bytes");

/// One media type of the media types group (132 bytes).
struct DevCapsMediaTypeEntry
{
    DWORD dwMediaType;  ///< media-type value id
    WCHAR szName[64];
};
static_assert(sizeof(DevCapsMediaTypeEntry) == 132, "the media type entry is 132 bytes");

/// One loaded paper of the media ready group (256 bytes).
struct DevCapsMediaReadyEntry
{
    WCHAR szPaper[64];
    WCHAR szMediaType[64];  ///< empty when the tray names no media type
};
static_assert(sizeof(DevCapsMediaReadyEntry) == 256, "the media ready entry is 256 bytes");

/// One file of the dependent files group (128 bytes).
struct DevCapsDependentFileEntry
{
    WCHAR szName[64];
};
static_assert(sizeof(DevCapsDependentFileEntry) == 128, "the file entry is 128 bytes");

/// The device values group (48 bytes).
struct DevCapsDeviceValues
{
    DWORD dwChecksum;
    DWORD dwValid;           ///< DEVCAPS_VALID_... bits
    DWORD dwCollate;         ///< answer of 0xFFFD
    DWORD dwColor;           ///< non-zero: colour; answer of 0xFFFA
    DWORD dwCopies;          ///< index 18
    DWORD dwDuplex;          ///< index 7
    DWORD dwPrinterMemory;   ///< index 28
    DWORD dwPagesPerMinute;  ///< index 31
    DWORD dwPrintRate;       ///< index 26
    DWORD dwPrintRateUnit;   ///< value id, index 27
    WORD wMaxWidth;          ///< index 5, tenths of a millimetre
    WORD wMaxLength;
    WORD wMinWidth;  ///< index 4
    WORD wMinLength;
};
static_assert(sizeof(DevCapsDeviceValues) == 48, "the device values are 48 bytes");

/// The staple group (8 bytes).
struct DevCapsStapleValue
{
    DWORD dwChecksum;
    DWORD dwStaple;  ///< 1 when the device staples
};
static_assert(sizeof(DevCapsStapleValue) == 8, "the staple value is 8 bytes");

/// Header of the resolutions group (12 bytes).
struct DevCapsResolutionHeader
{
    DWORD dwChecksum;
    DWORD dwCount;
    BYTE byHidden;  ///< non-zero: a 200 x 200 entry is present
    BYTE abyReserved[3];
};
static_assert(sizeof(DevCapsResolutionHeader) == 12, "the resolutions header is 12 bytes");

/// One resolution of the resolutions group (76 bytes); also the record of
/// the private index 0xFFF7.
struct DevCapsResolutionEntry
{
    DWORD dwKind;  ///< DEVCAPS_RESOLUTION_...
    DWORD dwXdpi;  ///< cross-feed
    DWORD dwYdpi;  ///< feed
    WCHAR szName[32];
};
static_assert(sizeof(DevCapsResolutionEntry) == 76, "the resolution entry is 76 bytes");

/// The groups, in the order the caches are written. Stored nowhere by
/// number.
enum DevCapsGroupEnum : int
{
    DCG_PAPERS = 0,
    DCG_BINS,
    DCG_MEDIA_TYPES,
    DCG_MEDIA_READY,
    DCG_DEPENDENT_FILES,
    DCG_DEVICE_VALUES,
    DCG_STAPLE,
    DCG_RESOLUTIONS,
    DCG_COUNT,
    DCG_NONE = -1,  ///< an index that belongs to no group
};

/// Group bits of the changed-groups bits, "VCapsFlags" and the rebuild
/// masks; stored in "VCapsFlags", never renumber.
enum DevCapsGroupBitEnum : DWORD
{
    DCB_DEVICE_VALUES = 0x7FF,
    DCB_RESOLUTIONS = 0x800,
    DCB_DEPENDENT_FILES = 0x1000,
    DCB_PAPERS = 0x2000,
    DCB_BINS = 0x4000,
    DCB_MEDIA_TYPES = 0x8000,
    DCB_STAPLE = 0x10000,
    DCB_MEDIA_READY = 0x20000,
};

/// Valid bits of the device values; stored, never renumber.
enum DevCapsValidEnum : DWORD
{
    DEVCAPS_VALID_COLLATE = 0x1,
    DEVCAPS_VALID_COLOR = 0x2,
    DEVCAPS_VALID_COPIES = 0x4,
    DEVCAPS_VALID_DUPLEX = 0x8,
    DEVCAPS_VALID_PRINTER_MEMORY = 0x10,
    DEVCAPS_VALID_PRINT_RATE = 0x20,
    DEVCAPS_VALID_PAGES_PER_MINUTE = 0x40,
    DEVCAPS_VALID_PRINT_RATE_UNIT = 0x80,
    DEVCAPS_VALID_EXTENTS = 0x100,
    DEVCAPS_VALID_TRAY_MAPPING = 0x40000,
};

/// Kinds of resolution entries; stored, never renumber.
enum DevCapsResolutionKindEnum : DWORD
{
    DEVCAPS_RESOLUTION_DEFAULT = 0,
    DEVCAPS_RESOLUTION_OTHER = 1,
    DEVCAPS_RESOLUTION_200 = 2,
};

/// The DeviceCapabilities indexes answered from the groups, and the private
/// ones around them.
enum DevCapsIndexEnum : WORD
{
    DC_FIELDS = 1,
    DC_PAPERS = 2,
    DC_PAPERSIZE = 3,
    DC_MINEXTENT = 4,
    DC_MAXEXTENT = 5,
    DC_BINS = 6,
    DC_DUPLEX = 7,
    DC_BINNAMES = 12,
    DC_ENUMRESOLUTIONS = 13,
    DC_FILEDEPENDENCIES = 14,
    DC_PAPERNAMES = 16,
    DC_COPIES = 18,
    DC_COLLATE = 22,
    DC_PRINTRATE = 26,
    DC_PRINTRATEUNIT = 27,
    DC_PRINTERMEM = 28,
    DC_MEDIAREADY = 29,
    DC_STAPLE = 30,
    DC_PRINTRATEPPM = 31,
    DC_COLORDEVICE = 32,
    DC_MEDIATYPENAMES = 34,
    DC_MEDIATYPES = 35,
    VLK_DC_BINS_MAPPING_STATUS = 0xFFED,
    VLK_DC_BINNAMES_INTERNAL = 0xFFF0,
    VLK_DC_BINS_INTERNAL = 0xFFF1,
    VLK_DC_BINDATA_INTERNAL = 0xFFF3,
    VLK_DC_FORMSDATABASE = 0xFFF4,
    VLK_DC_PAPER_DATABASE = 0xFFF5,
    VLK_DC_BINNAMES_MULTI_SZ = 0xFFF6,
    VLK_DC_ENUMRESOLUTIONS = 0xFFF7,
    VLK_DC_MEDIAREADY_MULTI_SZ = 0xFFF8,
    VLK_DC_PAPERNAMES_MULTI_SZ = 0xFFF9,
    VLK_DC_COLORDEVICE = 0xFFFA,
    VLK_DC_BINVALUEENUMPAIRS = 0xFFFB,
    VLK_DC_BINVALUEENUMS = 0xFFFC,
    VLK_DC_DEVICECOLLATE = 0xFFFD,
};

namespace devcaps
{

/// The seed of every group checksum and of the custom-sizes and forms sums.
inline constexpr DWORD kChecksumSeed = 0x534B47B9;
/// The success code of the private indexes and of answer mode 2.
inline constexpr HRESULT kPrivateSuccess = 0x0004DC01;
/// A caller's count that sets no limit (and a core answer that counts as none).
inline constexpr DWORD kNoCount = 0xFFFFFFFF;
/// An output buffer whose size the caller did not tell.
inline constexpr DWORD kUnknownOutputSize = 0xFFFFFFFF;

/// Most entries a group may hold (the builders' capacities); 0 for no limit.
inline constexpr DWORD kMaxPapers = 374;
inline constexpr DWORD kMaxBins = 64;
inline constexpr DWORD kMaxMediaTypes = 65;
inline constexpr DWORD kMaxResolutions = 9;

/// What one group is: its query number (the DeviceCapabilities index the
/// caches and the DEVMODE copies name it by), registry value, bit, the sizes
/// of its header and entries and its capacity (0: unbounded).
struct DevCapsGroupInfo
{
    DevCapsGroupEnum eGroup;
    WORD wNumber;
    const char16_t* pszCacheName;
    DWORD dwBit;
    DWORD cbHeader;  ///< also the minimum size
    DWORD cbEntry;   ///< 0 for the fixed-size groups
    DWORD dwCapacity;
};

/// The row of a group.
QDUI_API const DevCapsGroupInfo& GetGroupInfo(DevCapsGroupEnum eGroup);
/// The group an index is answered from; DCG_NONE for one of no group.
QDUI_API DevCapsGroupEnum GetGroupOfIndex(WORD wIndex);
/// The group of a query number (2, 6, 35, 29, 14, 32, 30, 13, 0xFFF7).
QDUI_API DevCapsGroupEnum GetGroupOfNumber(WORD wNumber);

/// The content checksum of a value: CRC-32 from kChecksumSeed over the
/// bytes with the group's checksum field read as zero.
QDUI_API DWORD ComputeGroupChecksum(DevCapsGroupEnum eGroup, const ByteBuffer& oValue);
/// Writes the content checksum into its field; nothing for a value shorter
/// than its header.
QDUI_API void StampGroupChecksum(DevCapsGroupEnum eGroup, ByteBuffer& oValue);
/// The checksum field of a value; 0 when it is shorter than its header.
QDUI_API DWORD GetStoredGroupChecksum(DevCapsGroupEnum eGroup, const ByteBuffer& oValue);
/// The entry count a value claims; 0 for a fixed-size group or a short value.
QDUI_API DWORD GetStoredGroupCount(DevCapsGroupEnum eGroup, const ByteBuffer& oValue);

/// Whether the value is sound: at least the group's header, a count within
/// the group's capacity, header + count x entry within the bytes (exactly 48
/// and 8 bytes or more for the fixed groups), and a content checksum that
/// matches.
QDUI_API bool IsGroupValueValid(DevCapsGroupEnum eGroup, const ByteBuffer& oValue);

/// What the readers need of the caller.
struct DevCapsReadContext
{
    bool fSpooler = false;             ///< counts are padded for the spooler
    bool fEnglishPaperSizes = true;    ///< Letter, else A4, fills extra paper slots
    bool fStandardPapersOnly = false;  ///< list only paper types 25001 to 25003
    bool fPrivateSuccess = false;      ///< answer mode 2: every success is 0x4DC01
    /// Most slots the output may take: the count last answered to the
    /// caller for this index and what the caller's buffer holds (kNoCount:
    /// not known).
    DWORD dwSlotLimit = kNoCount;
    CVString sUnspecifiedName;  ///< pads names of bins and media types
    CVString sNoBinName;        ///< pads the bin names list
};

/// The answer of index `wIndex` from the value of `eGroup` (null: missing).
/// With `pvOutput` null only the count (or the scalar) is answered. Returns
/// S_OK (0x4DC01 for an index above 4095 and in answer mode 2) or E_FAIL
/// for a missing or unsound value and an index the group does not answer;
/// `*pdwResult` then stays as the caller set it. `dwCallerCount` is the core
/// driver's answer. The output is never written beyond the slots that
/// `oContext.dwSlotLimit` allows.
QDUI_API HRESULT ReadCapabilityGroup(DevCapsGroupEnum eGroup, const ByteBuffer* poValue,
                                     WORD wIndex, void* pvOutput, DWORD dwCallerCount,
                                     DWORD* pdwResult, const DevCapsReadContext& oContext);

/// The bytes one slot of an index's output takes (the multi-string lists
/// give their room per entry); 0 for a scalar answer.
QDUI_API DWORD GetSlotSize(WORD wIndex);

/// Copies a text into a fixed WCHAR field of `cchField` units, cut to
/// cchField - 1 and terminated; the rest zeroed.
QDUI_API void CopyName(WCHAR* pszField, std::size_t cchField, const CVString& sText);
/// The text of a fixed WCHAR field (up to its first NUL or its end).
QDUI_API CVString NameOf(const WCHAR* pszField, std::size_t cchField);

}  // namespace devcaps
