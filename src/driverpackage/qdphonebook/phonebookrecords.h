// The records that the phonebook library qdphonebook exchanges with its
// callers: the phonebook headers, the entry records, the filter records, the
// result codes and the signatures of the exported functions. The library and
// its callers in the system are built from this one header; the layouts are
// fixed (callers keep the records in their own objects): never change them.
//
// The phonebook file behind the headers, little-endian, no gaps:
//
//   File header, 32 bytes:
//     0  uint16  signature: 0x5347 text in UTF-16, 0xBB1A text in the ANSI code page
//     2  uint8   format version, major
//     3  uint8   format version, minor (2.2 is the current UTF-16 form)
//     4  uint16  number of entries that follow
//     6  uint16  the id the next new entry is tried with (1..0xFFFE)
//     8  uint16  number of extra fields per entry, 5..16
//    10  uint16  0
//    12  uint32  0
//    16  uint64  stamp: a new random value at every write
//    24  uint64  0
//   Then each entry, in the order they were added:
//     0  uint16  id, 1..0xFFFE, unique in the file
//     2  uint8   type: 1 individual, 2 group
//     3  uint8   0
//     4  uint16  member count: 0 for an individual; for a group at most the
//                entry limit (2500 for version 2.2, else 1000)
//     6  uint16  0
//     8  name        32 units (UTF-16: 64 bytes; ANSI: 32 bytes)
//        fax number  47 units
//        each extra field, 60 units
//        member ids, member count x uint16
//   Every text field holds its text and a terminating 0 unit; the units after
//   the terminator are written as 0 and ignored when read. Nothing follows
//   the last entry. The format version is 2.2 for the current UTF-16 form;
//   older UTF-16 files carry 2.1, ANSI files 1.0: their limit is 1000.
//
// A file that is shorter or longer than its entries say, or whose fields break
// these rules, is refused as damaged (PB_ERROR_DAMAGED).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

/// Signatures of the two forms; also the first two bytes of their files.
inline constexpr std::uint16_t kWidePhonebookSignature = 0x5347;
inline constexpr std::uint16_t kAnsiPhonebookSignature = 0xBB1A;

/// Format version of the current UTF-16 phonebook.
inline constexpr std::uint8_t kLatestVersionMajor = 2;
inline constexpr std::uint8_t kLatestVersionMinor = 2;

/// Entry limits: a current-format phonebook holds 2500 entries, older ones 1000.
inline constexpr int kLatestEntryLimit = 2500;
inline constexpr int kOlderEntryLimit = 1000;

/// Extra fields: at least five are always exchanged, at most 16 stored.
inline constexpr int kMinExtraFields = 5;
inline constexpr int kMaxExtraFields = 16;

/// Field capacities in units, terminator included.
inline constexpr int kNameUnits = 32;
inline constexpr int kFaxNumberUnits = 47;
inline constexpr int kExtraFieldUnits = 60;

/// Entry types of the records.
inline constexpr std::uint8_t kEntryTypeIndividual = 1;
inline constexpr std::uint8_t kEntryTypeGroup = 2;

/// An id that stands for "no id": GetEntry looks up by name and fax number,
/// FindFirstOrNext2 starts from the beginning.
inline constexpr std::uint16_t kNoEntryId = 0xFFFF;

/// Result codes of the library's functions (the final int out-parameter).
enum PhonebookErrorEnum : int
{
    PB_ERROR_NONE = 0,
    PB_ERROR_CANNOT_OPEN = 2,      ///< the file does not exist or cannot be opened
    PB_ERROR_NOT_FOUND = 3,        ///< no entry of that id or name
    PB_ERROR_BAD_ARGUMENT = 4,     ///< a null pointer or a value out of range
    PB_ERROR_ACCESS_DENIED = 5,    ///< writing a phonebook opened read-only
    PB_ERROR_WRITE_FAILED = 6,     ///< the file could not be written
    PB_ERROR_NOT_OPEN = 7,         ///< the header holds no open phonebook
    PB_ERROR_DAMAGED = 13,         ///< the file is not a phonebook or is damaged
    PB_ERROR_NOT_A_GROUP = 14,     ///< a group operation on an individual entry
    PB_ERROR_PHONEBOOK_FULL = 16,  ///< the entry limit is reached
    PB_ERROR_NAME_USED = 18,       ///< another entry has that name
};

/// Header of the ANSI form, 184 bytes.
///   0 signature, 2/3 version, 4 entry count (cleared on close), 8 extra fields;
///   160 the handle's low 32 bits while open, -1 when closed; 168 the platform
///   file handle; 180 non-zero when the file holds UTF-16 text.
struct PBHEADER
{
    std::uint16_t signature;
    std::uint8_t versionMajor;
    std::uint8_t versionMinor;
    std::uint16_t entryCount;
    std::uint16_t reserved6;
    std::uint16_t extraFieldCount;
    std::uint8_t reserved10[150];
    std::int32_t fileHandle;
    std::uint16_t readOnly;
    std::uint16_t reserved166;
    std::uint64_t platformHandle;
    std::uint16_t reserved176;
    std::uint16_t reserved178;
    std::int32_t unicode;
};
static_assert(sizeof(PBHEADER) == 184);
static_assert(offsetof(PBHEADER, extraFieldCount) == 8);
static_assert(offsetof(PBHEADER, fileHandle) == 160);
static_assert(offsetof(PBHEADER, readOnly) == 164);
static_assert(offsetof(PBHEADER, platformHandle) == 168);
static_assert(offsetof(PBHEADER, reserved176) == 176);
static_assert(offsetof(PBHEADER, unicode) == 180);

/// Header of the UTF-16 form, 344 bytes.
///   0 signature, 2/3 version, 4 entry count (cleared on close), 8 extra fields;
///   312 the platform file handle, -1 when closed; 340 non-zero when the file
///   holds UTF-16 text.
struct WPBHEADER
{
    std::uint16_t signature;
    std::uint8_t versionMajor;
    std::uint8_t versionMinor;
    std::uint16_t entryCount;
    std::uint16_t reserved6;
    std::uint16_t extraFieldCount;
    std::uint8_t reserved10[302];
    void* fileHandle;
    std::uint16_t readOnly;
    std::uint16_t reserved322[3];
    std::uint64_t reserved328;
    std::uint16_t reserved336;
    std::uint16_t reserved338;
    std::int32_t unicode;
};
static_assert(sizeof(WPBHEADER) == 344);
static_assert(offsetof(WPBHEADER, fileHandle) == 312);
static_assert(offsetof(WPBHEADER, readOnly) == 320);
static_assert(offsetof(WPBHEADER, reserved328) == 328);
static_assert(offsetof(WPBHEADER, reserved336) == 336);
static_assert(offsetof(WPBHEADER, unicode) == 340);

/// Entry record of the ANSI form, 104 bytes. `extraFields` points to one
/// pointer per extra field (never fewer than five), each to char[60];
/// `memberIds` to as many ids as the phonebook's entry limit.
struct PBE
{
    std::uint16_t id;
    std::uint16_t memberCount;
    std::uint16_t reserved4;
    std::uint8_t type;
    std::uint8_t reserved7;
    char name[kNameUnits];
    char faxNumber[kFaxNumberUnits];
    char reserved87;
    char** extraFields;
    std::uint16_t* memberIds;
};
static_assert(sizeof(PBE) == 104);
static_assert(offsetof(PBE, type) == 6);
static_assert(offsetof(PBE, name) == 8);
static_assert(offsetof(PBE, faxNumber) == 40);
static_assert(offsetof(PBE, extraFields) == 88);
static_assert(offsetof(PBE, memberIds) == 96);

/// Entry record of the UTF-16 form, 184 bytes; fields as in `PBE`.
struct WPBE
{
    std::uint16_t id;
    std::uint16_t memberCount;
    std::uint16_t reserved4;
    std::uint8_t type;
    std::uint8_t reserved7;
    char16_t name[kNameUnits];
    char16_t faxNumber[kFaxNumberUnits];
    char16_t reserved166;
    char16_t** extraFields;
    std::uint16_t* memberIds;
};
static_assert(sizeof(WPBE) == 184);
static_assert(offsetof(WPBE, name) == 8);
static_assert(offsetof(WPBE, faxNumber) == 72);
static_assert(offsetof(WPBE, extraFields) == 168);
static_assert(offsetof(WPBE, memberIds) == 176);

/// One piece of a name filter: lower-case text ending in "*". An entry
/// passes a filter list when, for every piece, a word of its name starts with
/// the piece's text (without regard to case). The list is an array of
/// pointers ended by a null pointer; a list of only the end selects every entry.
struct FILTER
{
    char text[32];
};
struct WFILTER
{
    char16_t text[32];
};

/// The exported functions, one line each, in the order of the callers'
/// tables: X(form prefix, name, return type, parameters), with the form's
/// records as Header, Entry and Filter and its text unit as Char. Each
/// reports through its final int out-parameter (0 success) except the two
/// walks, which return non-zero when the entry holds the next entry.
///
/// The pointer types, the library's prototypes, the callers' tables of bound
/// functions and their binding by name are all expanded from this one list,
/// so that a definition and its callers cannot drift apart across the load.
// The type arguments stand in parameter lists and take no parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define QD_PHONEBOOK_FUNCTIONS(X, P, Header, Entry, Filter, Char)                               \
    X(P, CreatePhonebook, void, (Header*, const Char* pszPath, int* piError))                   \
    X(P, OpenPhonebook, void, (Header*, const Char* pszPath, int iReadOnly, int* piError))      \
    X(P, FreePBE, void, (Header*, Entry*, int* piError))                                        \
    X(P, FindFirstOrNext, int, (Header*, Entry*, std::uint16_t * puPosition, int* piDone))      \
    X(P, FindFirstOrNext2, int,                                                                 \
      (Header*, Entry*, Filter* const* ppFilters, std::uint16_t* puPosition, int* piDone))      \
    X(P, AddEntry, void, (Header*, Entry*, int* piError))                                       \
    X(P, GetEntry, void,                                                                        \
      (Header*, Entry*, const Char* pszName, const Char* pszFaxNumber, std::uint16_t uId,       \
       int* piError))                                                                           \
    X(P, AddToGroup, void, (Header*, std::uint16_t uGroup, std::uint16_t uEntry, int* piError)) \
    X(P, ModifyEntry, void, (Header*, std::uint16_t uId, Entry*, int* piError))                 \
    X(P, RemoveEntry, void, (Header*, std::uint16_t uId, int* piError))                         \
    X(P, RemoveFromGroup, void, (Header*, std::uint16_t uGroup, std::uint16_t uEntry, int* piError))

/// The list of each form: "WPb..." over the UTF-16 records, "Pb..." over the
/// ANSI ones.
#define QD_PHONEBOOK_WIDE_FUNCTIONS(X) \
    QD_PHONEBOOK_FUNCTIONS(X, WPb, WPBHEADER, WPBE, WFILTER, char16_t)
#define QD_PHONEBOOK_ANSI_FUNCTIONS(X) QD_PHONEBOOK_FUNCTIONS(X, Pb, PBHEADER, PBE, FILTER, char)

/// The pointer type of each function: PfnWPbCreatePhonebook, PfnPbOpenPhonebook, ...
#define QD_PHONEBOOK_POINTER_TYPE(P, name, ret, params) using Pfn##P##name = ret(*) params;
// NOLINTEND(bugprone-macro-parentheses)
extern "C"
{
    QD_PHONEBOOK_WIDE_FUNCTIONS(QD_PHONEBOOK_POINTER_TYPE)
    QD_PHONEBOOK_ANSI_FUNCTIONS(QD_PHONEBOOK_POINTER_TYPE)
}
#undef QD_PHONEBOOK_POINTER_TYPE

/// The functions of one form as the callers hold them once bound:
/// pfnCreatePhonebook, pfnOpenPhonebook, ...
#define QD_PHONEBOOK_MEMBER(P, name, ret, params) Pfn##P##name pfn##name = nullptr;
struct PhonebookWideFunctions
{
    QD_PHONEBOOK_WIDE_FUNCTIONS(QD_PHONEBOOK_MEMBER)
};
struct PhonebookAnsiFunctions
{
    QD_PHONEBOOK_ANSI_FUNCTIONS(QD_PHONEBOOK_MEMBER)
};
#undef QD_PHONEBOOK_MEMBER

/// Binds every function of one form through `fnResolve` (exported name to
/// address, null when missing); nothing when any one of them is missing, so
/// that a form is used whole or not at all.
#define QD_PHONEBOOK_BIND(P, name, ret, params)                                 \
    oFunctions.pfn##name = reinterpret_cast<Pfn##P##name>(fnResolve(#P #name)); \
    if (oFunctions.pfn##name == nullptr)                                        \
        return std::nullopt;
template <typename Resolve>
std::optional<PhonebookWideFunctions> BindPhonebookWideFunctions(Resolve fnResolve)
{
    PhonebookWideFunctions oFunctions;
    QD_PHONEBOOK_WIDE_FUNCTIONS(QD_PHONEBOOK_BIND)
    return oFunctions;
}
template <typename Resolve>
std::optional<PhonebookAnsiFunctions> BindPhonebookAnsiFunctions(Resolve fnResolve)
{
    PhonebookAnsiFunctions oFunctions;
    QD_PHONEBOOK_ANSI_FUNCTIONS(QD_PHONEBOOK_BIND)
    return oFunctions;
}
#undef QD_PHONEBOOK_BIND

/// For the libraries that define the functions: the exported prototypes of
/// the list, so that a definition whose signature differs from the list does
/// not compile. Expand with QD_PHONEBOOK_WIDE_FUNCTIONS and ..._ANSI_FUNCTIONS.
#define QD_PHONEBOOK_PROTOTYPE(P, name, ret, params) \
    extern "C" __attribute__((visibility("default"))) ret P##name params;
