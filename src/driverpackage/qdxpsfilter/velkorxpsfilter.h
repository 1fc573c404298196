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
#include "utilities/utilitiesdll/cvstring.h"

#include <string>

/// The class of the filter, as the filter configuration names it.
inline constexpr GUID CLSID_VelkorXpsFilter =
    platform::ParseGuid("{6E1A3C52-9B07-4D3E-8F21-5C0A7D41B9E3}");

/// The parameter of the client job data that holds the watermark description.
inline constexpr int kWatermarkJobDataParameter = 37;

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

/// The text made safe for an attribute value or element text of XML.
std::string EscapeMarkupText(const CVString& sText);

/// The filter. A page's markup is its resource part whose name ends in
/// ".fpage"; the watermarked markup goes on as a new part of the same name,
/// attached after the original (the later part of a name wins). A page
/// without a text watermark passes unchanged.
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

    /// The pages that received a watermark.
    int GetWatermarkedPageCount() const { return m_iWatermarkedPages; }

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

    bool m_bDescriptionRead = false;
    bool m_bHasDescription = false;
    CVString m_sDescription;
    IPartBase* m_poFontPart = nullptr;
    std::string m_sFontUri;
    CVString m_sFontFace;
    int m_iWatermarkedPages = 0;

    XpsFilterJobAnswers m_oJobAnswers;
    /// The page scope's filter ticket of the last page placed (the ticket
    /// manager's own).
    XpsFilterPrintTicket* m_poPageTicket = nullptr;
    PrintSchema::Watermark::WatermarkData m_oRecord;
    /// Whether `m_oRecord` is a text watermark to draw.
    bool m_bRecordMarks = false;
    /// Whether the next page, when it carries no ticket, has the effective
    /// ticket `m_oRecord` was made from.
    bool m_bRecordCurrent = false;
};
