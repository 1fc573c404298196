// The driver package's XPS filter: per job it takes the watermark description
// that the start of the document left in the job's client job data, places
// it on each page by the page's effective ticket, and adds it to the page's
// markup as a text run over an embedded font.
#pragma once

#include "filterpipeline/filterutilities/printschemarecords.h"
#include "filterpipeline/filterutilities/xpsfilterbase.h"
#include "filterpipeline/filterutilities/xpsfilterjobanswers.h"
#include "filterpipeline/filterutilities/xpsfilterprintticket.h"
#include "platform/com/guid.h"
#include "platform/wintypes.h"
#include "platform/xps/xpsinterfaces.h"
#include "utilities/utilitiesdll/clientjobdatareaderwriter.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <string>

/// The class of the filter, as the filter configuration names it.
inline constexpr GUID CLSID_VelkorXpsFilter =
    platform::ParseGuid("{6E1A3C52-9B07-4D3E-8F21-5C0A7D41B9E3}");

/// The markup of a page with the text watermark of `oRecord` added: a canvas
/// with the record's density as opacity, turned by its angle about the
/// centre of the text and moved by its offsets, holding one glyph run in the
/// font part `sFontUri` at the record's size and colour. Drawn over the page
/// (after its content) unless the record asks for the background (before
/// it). The text and the colour are escaped. The markup unchanged when it
/// has no FixedPage element.
std::string AddTextWatermarkToPageMarkup(const std::string& sMarkup,
                                         const PrintSchema::Watermark::WatermarkData& oRecord,
                                         const std::string& sFontUri);

/// A picture of an image watermark as the filter embeds it: its pixels and
/// its natural size in 1/96 inch (by its resolution; 254 dots an inch when it
/// gives none).
struct XpsWatermarkImage
{
    int iPixelWidth = 0;
    int iPixelHeight = 0;
    double dWidth = 0;
    double dHeight = 0;
};

/// Where an image watermark stands before its offsets and angle: 1/96 inch.
struct XpsWatermarkImageBox
{
    double dLeft = 0;
    double dTop = 0;
    double dWidth = 0;
    double dHeight = 0;
};

/// The image's box: its natural size times the record's scale (the
/// description's scale percent over 254, so times 2.54 gives the factor),
/// centred on the record's page.
XpsWatermarkImageBox PlaceImageWatermark(const PrintSchema::Watermark::WatermarkData& oRecord,
                                         const XpsWatermarkImage& oImage);

/// The markup of a page with the image watermark of `oRecord` added: a
/// canvas as for the text (density, angle about the image's centre,
/// offsets) holding a rectangle of the image's box filled by an ImageBrush
/// over the image part `sImageUri`. Unchanged without a FixedPage element or
/// for an image without pixels.
std::string AddImageWatermarkToPageMarkup(const std::string& sMarkup,
                                          const PrintSchema::Watermark::WatermarkData& oRecord,
                                          const XpsWatermarkImage& oImage,
                                          const std::string& sImageUri);

/// The text made safe for an attribute value or element text of XML.
std::string EscapeMarkupText(const CVString& sText);

/// The filter. A page's markup is its resource part whose name ends in
/// ".fpage"; the watermarked markup goes on as a new part of the same name,
/// attached after the original (the later part of a name wins). A page
/// without a watermark passes unchanged. The picture of an image watermark
/// is read as the job's user (a file the user cannot open, or no picture,
/// gives no watermark) and embedded once per job as a PNG part.
///
/// The description is read once per job. A page without a ticket of its own
/// has the effective ticket of the page before it when that page had none
/// either and no document began between them: it takes that page's
/// watermark record as it stands (a time stamp is made again for it). The
/// text's extent per font and text and the margins query's answer per
/// DEVMODE are kept for the job.
class VelkorXpsFilter final : public XpsFilterBase
{
public:
    VelkorXpsFilter();

    HRESULT OnFixedDocumentSequence(IFixedDocumentSequence* poSequence) override;
    HRESULT OnFixedDocument(IFixedDocument* poDocument) override;
    HRESULT OnFixedPage(IFixedPage* poPage) override;

private:
    ~VelkorXpsFilter() override;

    /// Reads the job's watermark description, once.
    void ReadDescription();
    /// The page's effective ticket and, from it, the watermark record of the
    /// page: `m_poPageTicket`, `m_oRecord` and `m_bRecordMarks`.
    HRESULT PlaceWatermark(IFixedPage* poPage);
    /// The page's watermarked markup as a new page part, with the font part.
    HRESULT MarkPage(IFixedPage* poPage, const PrintSchema::Watermark::WatermarkData& oRecord);
    /// The font part of the face, made once per job.
    HRESULT FontPart(const CVString& sFace, IPartBase** ppoPart, std::string* psUri);
    /// The image part of the picture file, made once per job; S_FALSE (and
    /// no part) when the picture cannot be read.
    HRESULT ImagePart(const CVString& sFile, IPartBase** ppoPart, std::string* psUri);

    bool m_bDescriptionRead = false;
    bool m_bHasDescription = false;
    CVString m_sDescription;
    IPartBase* m_poFontPart = nullptr;
    std::string m_sFontUri;
    CVString m_sFontFace;
    int m_iWatermarkedPages = 0;

    bool m_bImageRead = false;
    CVString m_sImageFile;
    IPartBase* m_poImagePart = nullptr;
    std::string m_sImageUri;
    XpsWatermarkImage m_oImage;

    XpsFilterJobAnswers m_oJobAnswers;
    /// The page scope's filter ticket of the last page placed (the ticket
    /// manager's own).
    XpsFilterPrintTicket* m_poPageTicket = nullptr;
    PrintSchema::Watermark::WatermarkData m_oRecord;
    /// Whether `m_oRecord` is a text or image watermark to draw.
    bool m_bRecordMarks = false;
    /// Whether the next page, when it carries no ticket, has the effective
    /// ticket `m_oRecord` was made from.
    bool m_bRecordCurrent = false;
};
