// The page size of a print ticket as the XPS filters name, place and
// replace it: the driver's forms list from the UI plug-in, filtered; the form
// of a size; a form's Print Schema option name; writing and reading the
// PageMediaSize feature; and the fix of input bin and media type.
#pragma once

#include "filterpipeline/filterutilities/printschema.h"
#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <vector>

class IXpsFilterPageSizes;
class MediaTypeDataEntry;
class PrintTicketXmlDocument;

/// One form of the driver's forms list, as the UI plug-in's
/// device-capability handler writes it (152 bytes, little-endian):
///
///   0    u16   paper number (DEVMODE dmPaperSize); 256 the custom-size row
///   2    u16   second number; 256 in the custom-size row; not read here
///   4    u32   width, tenths of a millimetre
///   8    u32   height, tenths of a millimetre
///   12   u32   the page size's value id
///   16   u32   value id of its display units; not read here
///   20   u32   kind, 25001 to 25008 (see `PageMediaSizePtPcHelper`)
///   24   64 UTF-16 units: display name, zero-terminated; not read here
struct _tag_FormsInfoRec
{
    std::uint16_t wPaperNumber;
    std::uint16_t wSecondNumber;
    std::uint32_t dwWidth;
    std::uint32_t dwHeight;
    std::uint32_t dwValue;
    std::uint32_t dwDisplayUnits;
    std::uint32_t dwKind;
    char16_t szName[64];
};
static_assert(sizeof(_tag_FormsInfoRec) == 152, "the handler's record layout");

/// Kinds of forms, as the page-size vocabulary numbers them. Never renumber.
enum FormKind : std::uint32_t
{
    kFormKindStandard = 25001,
    kFormKindEnvelope = 25002,
    kFormKindDriverCustom = 25003,
    kFormKindOtherStandard = 25004,
    kFormKindUserForm = 25005,
    kFormKindHidden1 = 25006,
    kFormKindHidden2 = 25007,
    kFormKindCustomRow = 25008,
};

/// The custom-size row's paper number.
inline constexpr std::uint16_t kCustomPaperNumber = 256;
/// The most forms a forms list may hold; a longer answer is cut.
inline constexpr int kMaxForms = 4096;

/// Static operations only; nothing is kept between calls. Sizes are in
/// tenths of a millimetre in the forms and micrometres in tickets.
class QDTICKET_API PageMediaSizePtPcHelper
{
public:
    virtual ~PageMediaSizePtPcHelper() = default;

    /// The forms list under the user's token, filtered for a ticket.
    static std::vector<_tag_FormsInfoRec> GetFilteredPaperInfoForAnXpsFilter(
        const CVString& sPrinterName, HANDLE hUserToken);
    /// The forms list as the UI plug-in gives it; empty unless the calling
    /// thread impersonates, no handler is installed, or the handler answers
    /// a negative count.
    static std::vector<_tag_FormsInfoRec> GetPaperInfoForAnXpsFilter(const CVString& sPrinterName);
    /// Kinds 25001, 25002 and 25008 always, in order; then 25004, 25005 and
    /// 25003 (in that order) when no kept form has their size; others never.
    static std::vector<_tag_FormsInfoRec> FilterPaperSizeListForPrintTicket(
        const std::vector<_tag_FormsInfoRec>& vForms);
    /// The first form of that size (micrometres) whose value is `iValue` (any
    /// value for 5001), else the first form of that size: S_OK. None of that
    /// size: the custom-size row carrying the size, S_FALSE (`*poForm`
    /// unchanged when there is no such row).
    static HRESULT FindFormInfoRect(const std::vector<_tag_FormsInfoRec>& vForms, int iWidth,
                                    int iHeight, std::int32_t iValue, _tag_FormsInfoRec* poForm);
    /// The form's option name and namespace. Throws `VelkorComException`
    /// E_POINTER for null outputs, E_FAIL for a form of a kind that has none.
    static void GetMsPageMediaSizeOptionName(bool bCustom, bool bPostScript,
                                             IXpsFilterPageSizes* poSizes,
                                             const _tag_FormsInfoRec& oForm, CVString* psName,
                                             PrintSchema::MsPrintTicketNamespacesEnum* peNamespace);
    /// The same with the installed dictionary.
    static void GetMsPageMediaSizeOptionName(bool bCustom, bool bPostScript,
                                             const _tag_FormsInfoRec& oForm, CVString* psName,
                                             PrintSchema::MsPrintTicketNamespacesEnum* peNamespace);
    /// PageInputBin AutoSelect and PageMediaType of the entry, in place of
    /// those there.
    static HRESULT FixInputBinMediaType(PrintTicketXmlDocument& oTicket,
                                        const MediaTypeDataEntry& oEntry);
    static HRESULT DeletePageMediaSizeAndItsParameterInitsIfExist(PrintTicketXmlDocument& oTicket);
    /// Writes the form as the ticket's PageMediaSize (with its parameters
    /// for a custom size) in place of the one there.
    static HRESULT AddOrReplacePageMediaSize(PrintTicketXmlDocument& oTicket, bool bPostScript,
                                             IXpsFilterPageSizes* poSizes,
                                             _tag_FormsInfoRec& oForm);
    static HRESULT AddOrReplacePageMediaSize(PrintTicketXmlDocument& oTicket, bool bPostScript,
                                             _tag_FormsInfoRec& oForm);
    /// The ticket's PageMediaSize: option name, its prefix, and the size in
    /// micrometres. E_FAIL without a DOM or without the feature.
    static HRESULT GetPrintTicketPaperSizeInformation(PrintTicketXmlDocument& oTicket,
                                                      IXpsFilterPageSizes* poSizes,
                                                      CVString& sOptionName, CVString& sPrefix,
                                                      int& iWidth, int& iHeight);
};
