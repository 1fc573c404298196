/*
 * Draws a job's watermark into the XPS pages that pass through, by rewriting each page's markup
 * text and attaching the result to the page as a further part. OnFixedPage drives the work:
 * PlaceWatermark turns the page's ticket and the job's description into a record, and MarkPage
 * reads the markup, gets a font or picture part, has the canvas inserted and sends the new parts
 * to the writer. The record, the ticket it came from and the embedded parts stay in members
 * between pages, so a page's outcome can depend on the pages before it. The document and sequence
 * handlers end the reuse of the record. Expected gaps, such as no description or no readable
 * picture, let the page through unmarked, while failed part or stream calls are returned as
 * errors.
 */
#include "driverpackage/qdxpsfilter/velkorxpsfilter.h"

#include "environment/impersonationwrappers.h"
#include "filterpipeline/filterutilities/cpageimageablepchandler.h"
#include "filterpipeline/filterutilities/printschema.h"
#include "filterpipeline/filterutilities/saxhandler.h"
#include "filterpipeline/filterutilities/xpsfilterprintticket.h"
#include "platform/core/eventcounters.h"
#include "platform/gdi/bitmapfile.h"
#include "platform/gdi/gdi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <vector>

namespace
{

/// Reaches the XML escaping of the SAX handlers without making one.
struct MarkupEscaper : CSaxHandler
{
    using CSaxHandler::EscapeEntity;
};

/// Micrometres as 1/96 inch.
double ToPageUnits(std::int32_t iMicrometres)
{
    // An inch is 25400 micrometres, so a width of 210000 gives 210000 * 96 / 25400 = 793.701. The
    // factor 96.0 makes the product a double, so a large size does not overflow the integer.
    return iMicrometres * 96.0 / 25400.0;
}

std::string Decimal(double d)
{
    char szBuffer[32];
    // Values that would round to zero are made a plain 0.0 first. Without this, -sin(0) would
    // print as "-0.000"; cos of 90 degrees, about 6e-17, also comes out as "0.000".
    std::snprintf(szBuffer, sizeof szBuffer, "%.3f", std::fabs(d) < 0.0005 ? 0.0 : d);
    return szBuffer;
}

/// The index just past the end of the start tag that begins at `iStart`
/// (quotes respected), or npos.
std::size_t EndOfTag(const std::string& s, std::size_t iStart)
{
    // Holds the quote character that opened the current attribute value, or 0 outside one. Only
    // the same character closes it, so in Name="it's > that" neither the apostrophe nor the ">"
    // ends anything.
    char cQuote = 0;
    for (std::size_t i = iStart; i < s.size(); ++i)
    {
        const char c = s[i];
        if (cQuote != 0)
        {
            if (c == cQuote)
                cQuote = 0;
        }
        else if (c == '"' || c == '\'')
            cQuote = c;
        else if (c == '>')
            return i + 1;
    }
    return std::string::npos;
}

/// The start of the FixedPage element's start tag, or npos.
std::size_t StartOfPageTag(const std::string& s)
{
    for (std::size_t i = s.find("<FixedPage"); i != std::string::npos;
         i = s.find("<FixedPage", i + 1))
    {
        // "<FixedPage" is 10 characters long, and the character after it must end the element
        // name. This passes over property elements such as "<FixedPage.Resources>", which begin
        // with the same text.
        const std::size_t iNext = i + 10;
        if (iNext < s.size() && (s[iNext] == ' ' || s[iNext] == '>' || s[iNext] == '/' ||
                                 s[iNext] == '\t' || s[iNext] == '\r' || s[iNext] == '\n'))
            return i;
    }
    return std::string::npos;
}

// Accepts exactly "#" and six hex digits. Any other form, a named colour or one with an alpha pair
// included, is refused, and the text watermark then falls back to black. It also means that the
// colour can go into the attribute without escaping.
bool IsHexColour(const std::string& s)
{
    if (s.size() != 7 || s[0] != '#')
        return false;
    for (std::size_t i = 1; i < s.size(); ++i)
    {
        const char c = s[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

/// All the bytes of a read stream, from its start.
HRESULT ReadAll(IPrintReadStream* poStream, std::string& sBytes)
{
    // The stream may have been read before, so it is wound back first. The bytes are appended to
    // what the caller's string already holds, so callers pass an empty one.
    HRESULT hr = poStream->Seek(0, 0, nullptr);
    char aBuffer[16384];
    BOOL bEnd = FALSE;
    int iEmptyReads = 0;
    while (SUCCEEDED(hr) && !bEnd)
    {
        ULONG cbRead = 0;
        hr = poStream->ReadBytes(aBuffer, sizeof aBuffer, &cbRead, &bEnd);
        // Appended before the end flag is looked at, because the read that reports the end may
        // also bring the last bytes.
        if (SUCCEEDED(hr))
            sBytes.append(aBuffer, cbRead);
        // A stream that keeps answering nothing without its end is given up.
        iEmptyReads = cbRead == 0 ? iEmptyReads + 1 : 0;
        // The count starts again with each read that brings data, so only 65 empty reads in a row
        // fail the call.
        if (iEmptyReads > 64)
            hr = E_FAIL;
    }
    return hr;
}

/// Writes the bytes into a new part of the consumer.
HRESULT NewPart(IXpsDocumentConsumer* poWriter, const std::string& sUri, const GUID& riid,
                const std::string& sBytes, IPartBase** ppoPart)
{
    IPrintWriteStream* poStream = nullptr;
    void* pvPart = nullptr;
    HRESULT hr = poWriter->GetNewEmptyPart(std::u16string(CVString::FromUtf8(sUri).GetView()), riid,
                                           &pvPart, &poStream);
    // Both the part and its stream are needed, so a call that succeeds but leaves one of them null
    // counts as a failure. The clean-up below still releases the other one.
    if (SUCCEEDED(hr) && (pvPart == nullptr || poStream == nullptr))
        hr = E_FAIL;
    std::size_t iDone = 0;
    while (SUCCEEDED(hr) && iDone < sBytes.size())
    {
        // At most 1 MiB is offered at a time, which also keeps the size within a ULONG. The loop
        // goes on from the count really written, so a short write is continued and not lost.
        const ULONG cbChunk =
            static_cast<ULONG>(std::min<std::size_t>(sBytes.size() - iDone, 1 << 20));
        ULONG cbWritten = 0;
        hr = poStream->WriteBytes(sBytes.data() + iDone, cbChunk, &cbWritten);
        // A write that succeeds without taking a byte would make this loop run for ever, so it is
        // turned into a failure.
        if (SUCCEEDED(hr) && cbWritten == 0)
            hr = E_FAIL;
        iDone += cbWritten;
    }
    // The stream is closed and released on failure too. The part is handed out only when all bytes
    // are written: the caller then owns one reference, and on failure the output pointer is left
    // as it was.
    if (poStream != nullptr)
    {
        poStream->Close();
        poStream->Release();
    }
    auto* poPart = static_cast<IPartBase*>(pvPart);
    if (FAILED(hr))
    {
        if (poPart != nullptr)
            poPart->Release();
        return hr;
    }
    *ppoPart = poPart;
    return S_OK;
}

/// The bytes of a font file, read once for the process: a filter is made for
/// each job, and the jobs of a printer use the same few faces.
std::shared_ptr<const std::string> FontBytes(const std::string& sFile)
{
    static std::mutex s_oLock;
    static std::map<std::string, std::shared_ptr<const std::string>> s_mFonts;
    // The lock is held through the file read, so filters on other threads that ask for the same
    // face at once wait and then find it in the map. Failures are not stored, so a later call
    // tries the file again.
    std::lock_guard<std::mutex> oGuard(s_oLock);
    const auto it = s_mFonts.find(sFile);
    if (it != s_mFonts.end())
        return it->second;
    std::ifstream oFile(sFile, std::ios::binary | std::ios::ate);
    if (!oFile.is_open())
        return nullptr;
    // The file was opened at its end, so the position is its size. An empty file, or a failed
    // query (-1), is refused together with one that is too large.
    const std::streamoff cbFile = oFile.tellg();
    // A face file beyond 64 MiB is no font this filter embeds.
    if (cbFile <= 0 || cbFile > (std::streamoff{64} << 20))
        return nullptr;
    auto poBytes = std::make_shared<std::string>(static_cast<std::size_t>(cbFile), '\0');
    oFile.seekg(0);
    if (!oFile.read(poBytes->data(), cbFile))
        return nullptr;
    s_mFonts[sFile] = poBytes;
    return poBytes;
}

}  // namespace

std::string EscapeMarkupText(const CVString& sText)
{
    // Characters XML cannot carry even as references go; the rest is escaped.
    CVString sKept;
    for (int i = 0; i < sText.GetLength(); ++i)
    {
        const char16_t c = sText[i];
        if (c >= 0x20 || c == u'\t' || c == u'\n' || c == u'\r')
            sKept += c;
    }
    if (!sKept.IsEmpty())
        MarkupEscaper::EscapeEntity(&sKept);
    return sKept.ToUtf8();
}

namespace
{

/// The page's markup with the canvas drawn over its content, or under it for
/// the background draw mode; unchanged without a FixedPage element.
std::string InsertIntoPage(const std::string& sMarkup, const std::string& sCanvas, int iDrawMode)
{
    const std::size_t iStart = StartOfPageTag(sMarkup);
    if (iStart == std::string::npos)
        return sMarkup;
    // Both searches run before anything is changed, so markup with an unfinished start tag is
    // returned as it came.
    const std::size_t iEndOfStart = EndOfTag(sMarkup, iStart);
    if (iEndOfStart == std::string::npos)
        return sMarkup;
    std::string sOut = sMarkup;
    // The index is just past ">", so an empty element has its "/" two characters back. In
    // "<FixedPage/>" the index is 12 and the slash stands at 10; the two characters "/>" are then
    // replaced. The draw mode does not matter here, as there is no content to be over or under.
    const bool bEmpty = iEndOfStart >= 2 && sMarkup[iEndOfStart - 2] == '/';
    if (bEmpty)
    {
        // <FixedPage .../> becomes an element with the watermark inside.
        sOut.replace(iEndOfStart - 2, 2, ">" + sCanvas + "</FixedPage>");
        return sOut;
    }
    // Elements are painted in document order, so a canvas straight after the start tag lies under
    // the page's content. Each mode other than 0 puts it before the closing tag, on top.
    if (iDrawMode == 0)
    {
        sOut.insert(iEndOfStart, sCanvas);
        return sOut;
    }
    // Searched from the back to get the element's own closing tag. One that stands before the end
    // of the start tag cannot belong to it, and the markup is then left alone.
    const std::size_t iClose = sOut.rfind("</FixedPage>");
    if (iClose == std::string::npos || iClose < iEndOfStart)
        return sMarkup;
    sOut.insert(iClose, sCanvas);
    return sOut;
}

/// The start tag of the canvas that holds a watermark: the record's density
/// as opacity, turned by its angle about the centre (x, y) and moved by its
/// offsets. The record's y offset is stored negated, in the page's downward
/// sense, so it is added as it stands.
std::string CanvasStart(const PrintSchema::Watermark::WatermarkData& oRecord, double dCentreX,
                        double dCentreY)
{
    // The transform turns about the page's origin, so the move has to bring the centre back before
    // the offsets count. For centre (400, 500), 90 degrees and no offsets, the turn takes the
    // centre to (-500, 400); the move is 400 + 500 = 900 and 500 - 400 = 100, which puts it at
    // (400, 500) again. As y runs downward, positive angles turn clockwise.
    const double dAngle = oRecord.iRotation * std::numbers::pi / 180.0;
    const double dCos = std::cos(dAngle);
    const double dSin = std::sin(dAngle);
    const double dMoveX = dCentreX + oRecord.dOffsetX - (dCentreX * dCos - dCentreY * dSin);
    const double dMoveY = dCentreY + oRecord.dOffsetY - (dCentreX * dSin + dCentreY * dCos);
    // Densities outside 0 to 100 are pulled to the nearest end: 30 gives 0.300 and 150 gives
    // 1.000.
    const double dOpacity = std::clamp(oRecord.iDensity, 0, 100) / 100.0;
    return "<Canvas Opacity=\"" + Decimal(dOpacity) + "\" RenderTransform=\"" + Decimal(dCos) +
           "," + Decimal(dSin) + "," + Decimal(-dSin) + "," + Decimal(dCos) + "," +
           Decimal(dMoveX) + "," + Decimal(dMoveY) + "\">";
}

}  // namespace

std::string AddTextWatermarkToPageMarkup(const std::string& sMarkup,
                                         const PrintSchema::Watermark::WatermarkData& oRecord,
                                         const std::string& sFontUri)
{
    std::string sText = EscapeMarkupText(oRecord.oText.sText);
    // A value that begins with "{" is read as markup unless "{}" comes first.
    if (!sText.empty() && sText[0] == '{')
        sText.insert(0, "{}");
    std::string sColour = oRecord.oText.sColour.ToUtf8();
    if (!IsHexColour(sColour))
        sColour = "#000000";
    // Points are 1/72 inch, so 72 points give an em size of 96. A size of zero or less is taken as
    // one point, so the run never gets an empty or negative em size.
    const double dEmSize = std::max(1, oRecord.oText.iFontSizeInPoints) * 96.0 / 72.0;

    // Turned about the centre of the placed text.
    const std::string sCanvas =
        CanvasStart(oRecord, oRecord.fTextX + oRecord.fTextWidth / 2.0,
                    oRecord.fTextY - oRecord.fTextHeight / 2.0) +
        "<Glyphs FontUri=\"" + EscapeMarkupText(CVString::FromUtf8(sFontUri)) +
        "\" FontRenderingEmSize=\"" + Decimal(dEmSize) + "\" OriginX=\"" + Decimal(oRecord.fTextX) +
        "\" OriginY=\"" + Decimal(oRecord.fTextY) + "\" Fill=\"" + sColour + "\" UnicodeString=\"" +
        sText + "\"/></Canvas>";
    // The text's y is the baseline on which the glyph run starts, so the centre used above lies
    // half a height higher, not lower. For x 100, width 200, y 500 and height 40 the canvas turns
    // about (200, 480).
    return InsertIntoPage(sMarkup, sCanvas, oRecord.iDrawMode);
}

XpsWatermarkImageBox PlaceImageWatermark(const PrintSchema::Watermark::WatermarkData& oRecord,
                                         const XpsWatermarkImage& oImage)
{
    // The record keeps the description's scale percent over 254.
    const double dFactor = oRecord.fImageScale * 2.54;
    XpsWatermarkImageBox oBox;
    oBox.dWidth = oImage.dWidth * dFactor;
    oBox.dHeight = oImage.dHeight * dFactor;
    // Centred on the full page, not on its imageable area. A natural size of 200 by 100 at 50
    // percent has the factor 0.5, so on a page of 800 by 1000 it is 100 by 50 with its corner at
    // (350, 475). A picture larger than the page gets a negative corner and overhangs evenly on
    // both sides.
    oBox.dLeft = (oRecord.dPageWidth - oBox.dWidth) / 2.0;
    oBox.dTop = (oRecord.dPageHeight - oBox.dHeight) / 2.0;
    return oBox;
}

std::string AddImageWatermarkToPageMarkup(const std::string& sMarkup,
                                          const PrintSchema::Watermark::WatermarkData& oRecord,
                                          const XpsWatermarkImage& oImage,
                                          const std::string& sImageUri)
{
    // Without pixels the brush would have an empty viewbox. MarkPage sees the unchanged markup and
    // attaches nothing.
    if (oImage.iPixelWidth <= 0 || oImage.iPixelHeight <= 0)
        return sMarkup;
    const XpsWatermarkImageBox oBox = PlaceImageWatermark(oRecord, oImage);
    // The edges are made into text once and used for both the path and the viewport, so the filled
    // rectangle and the brush begin at the same rounded corner.
    const std::string sLeft = Decimal(oBox.dLeft);
    const std::string sTop = Decimal(oBox.dTop);
    const std::string sRight = Decimal(oBox.dLeft + oBox.dWidth);
    const std::string sBottom = Decimal(oBox.dTop + oBox.dHeight);
    // The image part carries no resolution: its box is its pixels at 96 an
    // inch, drawn into the placed rectangle.
    const std::string sCanvas =
        CanvasStart(oRecord, oBox.dLeft + oBox.dWidth / 2.0, oBox.dTop + oBox.dHeight / 2.0) +
        "<Path Data=\"M " + sLeft + "," + sTop + " L " + sRight + "," + sTop + " " + sRight + "," +
        sBottom + " " + sLeft + "," + sBottom + " Z\"><Path.Fill><ImageBrush ImageSource=\"" +
        EscapeMarkupText(CVString::FromUtf8(sImageUri)) + "\" Viewbox=\"0,0," +
        std::to_string(oImage.iPixelWidth) + "," + std::to_string(oImage.iPixelHeight) +
        "\" ViewboxUnits=\"Absolute\" Viewport=\"" + sLeft + "," + sTop + "," +
        Decimal(oBox.dWidth) + "," + Decimal(oBox.dHeight) +
        "\" ViewportUnits=\"Absolute\" TileMode=\"None\"/></Path.Fill></Path></Canvas>";
    return InsertIntoPage(sMarkup, sCanvas, oRecord.iDrawMode);
}

VelkorXpsFilter::VelkorXpsFilter()
{
    SetCLSID(CLSID_VelkorXpsFilter);
}

// Gives up the references kept for reuse across pages. The page ticket is not released here
// because it belongs to the ticket manager.
VelkorXpsFilter::~VelkorXpsFilter()
{
    if (m_poFontPart != nullptr)
        m_poFontPart->Release();
    if (m_poImagePart != nullptr)
        m_poImagePart->Release();
}

// Takes the job ticket from the ticket manager, so PlaceWatermark initializes that manager with
// the page before it calls this.
void VelkorXpsFilter::ReadDescription()
{
    if (m_bDescriptionRead)
        return;
    // Set before the attempt, so a job whose description cannot be read is not asked again on each
    // page. The flag for a description then stays false and its pages go through unmarked.
    m_bDescriptionRead = true;
    platform::PassHop("VelkorXpsFilter::ReadDescription");
    std::uint32_t uJobId = 0;
    if (FAILED(GetJobIdFromPropertyBag(&uJobId)))
        return;
    XpsFilterPrintTicket* poTicket = nullptr;
    if (FAILED(m_oPrintTicketManager.GetTicket(kPTJobScope, &poTicket)) || poTicket == nullptr)
        return;
    // Read under the job's user token: the print system answers the client job
    // data only to the job's owner.
    m_bHasDescription = poTicket->GetClientJobDataAsString(
        uJobId, ClientJobParameter::kJobWatermark, &m_sDescription);
}

HRESULT VelkorXpsFilter::OnFixedDocumentSequence(IFixedDocumentSequence* poSequence)
{
    // A new sequence can bring another ticket, which changes the effective ticket of pages without
    // their own. The kept record must not be carried over to them.
    m_bRecordCurrent = false;
    return XpsFilterBase::OnFixedDocumentSequence(poSequence);
}

HRESULT VelkorXpsFilter::OnFixedDocument(IFixedDocument* poDocument)
{
    // The same holds for a document's ticket: the first page after this is placed anew, even when
    // it has no ticket.
    m_bRecordCurrent = false;
    return XpsFilterBase::OnFixedDocument(poDocument);
}

HRESULT VelkorXpsFilter::PlaceWatermark(IFixedPage* poPage)
{
    // Cleared first, so that an early return below leaves nothing to draw and no ticket from the
    // page before.
    m_bRecordMarks = false;
    m_poPageTicket = nullptr;
    HRESULT hr = m_oPrintTicketManager.InitializeWithPrintTicket(poPage);
    ReadDescription();
    if (FAILED(hr) || !m_bHasDescription)
        return hr;
    XpsFilterPrintTicket* poTicket = nullptr;
    hr = m_oPrintTicketManager.GetTicket(kPTPageScope, &poTicket);
    if (FAILED(hr) || poTicket == nullptr)
        return hr;
    // Kept so that a following page with the same effective ticket can renew a time stamp without
    // placing the watermark again.
    m_poPageTicket = poTicket;
    poTicket->SetJobAnswers(&m_oJobAnswers);
    // The page's own size and imageable area place the watermark.
    HRESULT hrSize = S_OK;
    const PrintSchema::PageMediaSize::PageMediaSizeData oSize =
        poTicket->GetPageMediaSize(nullptr, &hrSize);
    PrintSchema::PageImageableSize::PageImageableData oArea;
    CPageImageablePCHandler oHandler(poTicket, &m_oJobAnswers);
    // When the margins cannot be had, the whole sheet counts as imageable with its origin at 0, 0,
    // so the watermark is still placed.
    if (FAILED(oHandler.GetData(GetPrinterName().GetString(), GetUserToken(), &oSize, &oArea)))
        oArea = {oSize.iWidth, oSize.iHeight, 0, 0, oSize.iWidth, oSize.iHeight};
    // The size must be set before the description is parsed, since the parse places the watermark
    // by it.
    poTicket->SetPageSize(ToPageUnits(oSize.iWidth), ToPageUnits(oSize.iHeight), oArea);
    bool bOk = false;
    HRESULT hrParse = S_OK;
    m_oRecord = poTicket->ParseWatermarkData(&m_sDescription, &bOk, &hrParse);
    const bool bText = m_oRecord.iKind == PrintSchema::Watermark::WatermarkData::kText ||
                       m_oRecord.iKind == PrintSchema::Watermark::WatermarkData::kTimeStamp;
    const bool bImage = m_oRecord.iKind == PrintSchema::Watermark::WatermarkData::kImage;
    // A description that does not parse, or a record without text or picture file, only turns the
    // mark off. The value returned is still that of the ticket calls, so the page is passed on.
    m_bRecordMarks = SUCCEEDED(hrParse) && ((bText && !m_oRecord.oText.sText.IsEmpty()) ||
                                            (bImage && !m_oRecord.oImage.sImageFile.IsEmpty()));
    return hr;
}

HRESULT VelkorXpsFilter::OnFixedPage(IFixedPage* poPage)
{
    if (poPage == nullptr)
        return E_POINTER;
    // The ticket is fetched only to learn whether the page has one of its own, so its reference is
    // given back at once.
    const int iPage = static_cast<int>(GetFixedPageCount());
    IPartPrintTicket* poOwnTicket = nullptr;
    const bool bOwnTicket =
        SUCCEEDED(poPage->GetPrintTicket(&poOwnTicket)) && poOwnTicket != nullptr;
    if (poOwnTicket != nullptr)
        poOwnTicket->Release();

    HRESULT hr = S_OK;
    // Take four pages in one document, of which only the third has a ticket. The first is placed
    // and leaves its record, the second reuses it, the third is placed but leaves nothing, and so
    // the fourth is placed again.
    if (bOwnTicket || !m_bRecordCurrent)
    {
        m_bRecordCurrent = false;
        hr = PlaceWatermark(poPage);
        // Only a page that took the document's ticket leaves it for the next.
        m_bRecordCurrent = SUCCEEDED(hr) && !bOwnTicket;
    }
    else if (m_poPageTicket != nullptr &&
             m_oRecord.iKind == PrintSchema::Watermark::WatermarkData::kTimeStamp)
    {
        // The same ticket, placed as before; only the time is new.
        bool bOk = false;
        HRESULT hrParse = S_OK;
        m_oRecord = m_poPageTicket->ParseWatermarkData(&m_sDescription, &bOk, &hrParse);
        m_bRecordMarks = SUCCEEDED(hrParse) && !m_oRecord.oText.sText.IsEmpty();
    }
    // Marking comes before the base handler, so that the base gets the page with its new parts
    // already attached. A failure to mark returns before that call.
    if (SUCCEEDED(hr) && m_bRecordMarks && !(m_oRecord.bFirstPageOnly && iPage > 1))
        hr = MarkPage(poPage, m_oRecord);
    if (FAILED(hr))
        return hr;
    return XpsFilterBase::OnFixedPage(poPage);
}

HRESULT VelkorXpsFilter::FontPart(const CVString& sFace, IPartBase** ppoPart, std::string* psUri)
{
    // The part is kept until another face is asked for, so pages with the same face share one
    // embedded font. The pointer handed out is the filter's own reference, and the caller must not
    // release it.
    if (m_poFontPart == nullptr || !(m_sFontFace == sFace))
    {
        const std::string sFile = platform::FindFontFile(sFace.GetView());
        const std::shared_ptr<const std::string> poBytes = FontBytes(sFile);
        // A missing font is an error and fails the page, unlike a missing picture, which only
        // leaves out the watermark.
        if (poBytes == nullptr || poBytes->empty())
            return E_FAIL;
        const std::string& sBytes = *poBytes;
        // The part keeps the extension of the font file, dot included; a name without a dot gets
        // ".ttf".
        const std::size_t iDot = sFile.rfind('.');
        const std::string sExtension = iDot == std::string::npos ? ".ttf" : sFile.substr(iDot);
        // The number follows the pages marked so far. The first face gets Watermark1, and a new
        // face after two marked pages gets Watermark3.
        const std::string sUri =
            "/Resources/Fonts/Watermark" + std::to_string(m_iWatermarkedPages + 1) + sExtension;
        IPartBase* poPart = nullptr;
        const HRESULT hr = NewPart(m_poWriter, sUri, IID_IPartFont, sBytes, &poPart);
        if (FAILED(hr))
            return hr;
        // The old part is given up only once the new one exists, so a failure leaves part, name
        // and face matching each other.
        if (m_poFontPart != nullptr)
            m_poFontPart->Release();
        m_poFontPart = poPart;
        m_sFontUri = sUri;
        m_sFontFace = sFace;
    }
    *ppoPart = m_poFontPart;
    *psUri = m_sFontUri;
    return S_OK;
}

HRESULT VelkorXpsFilter::ImagePart(const CVString& sFile, IPartBase** ppoPart, std::string* psUri)
{
    if (!m_bImageRead || !(m_sImageFile == sFile))
    {
        // The state is set for the new file before it is read, so a failure is remembered too. The
        // next page with the same path skips this block, finds no part and gets S_FALSE without
        // opening the file again.
        if (m_poImagePart != nullptr)
            m_poImagePart->Release();
        m_poImagePart = nullptr;
        m_bImageRead = true;
        m_sImageFile = sFile;
        m_oImage = {};
        // The path is the user's: the picture is opened with the user's
        // token, so the filter reads no file the user could not.
        platform::PackedDib oDib;
        bool bRead = false;
        {
            // The file is opened only if the thread has really taken the user's token; otherwise
            // the filter's own rights would decide. The inner block ends the wrapper's life before
            // the PNG is encoded and the part is written.
            SetThreadTokenWrapper oImpersonation(GetUserToken());
            bRead = SetThreadTokenWrapper::IsThisThreadImpersonating() &&
                    platform::LoadPictureFile(sFile.GetView(), oDib);
        }
        std::vector<std::uint8_t> vbPng;
        if (!bRead || !platform::WritePngFile(oDib, vbPng))
            return S_FALSE;
        // Pixels a metre; the bitmap watermarks take 10000 when none is given.
        const auto Natural = [](LONG lPixels, LONG lPerMetre)
        { return lPixels * 96.0 * 10000.0 / 254.0 / (lPerMetre > 0 ? lPerMetre : 10000); };
        XpsWatermarkImage oImage;
        oImage.iPixelWidth = oDib.oHeader.biWidth;
        oImage.iPixelHeight = oDib.oHeader.biHeight;
        // Width and height are worked out apart, as their resolutions may differ. 600 pixels at
        // 11811 a metre come to about 192, or two inches; with no resolution given they come to
        // 226.772.
        oImage.dWidth = Natural(oDib.oHeader.biWidth, oDib.oHeader.biXPelsPerMeter);
        oImage.dHeight = Natural(oDib.oHeader.biHeight, oDib.oHeader.biYPelsPerMeter);
        const std::string sUri = "/Resources/Images/Watermark1.png";
        IPartBase* poPart = nullptr;
        const HRESULT hr = NewPart(m_poWriter, sUri, IID_IPartImage,
                                   std::string(vbPng.begin(), vbPng.end()), &poPart);
        if (FAILED(hr))
            return hr;
        m_poImagePart = poPart;
        m_sImageUri = sUri;
        m_oImage = oImage;
    }
    if (m_poImagePart == nullptr)
        return S_FALSE;
    *ppoPart = m_poImagePart;
    *psUri = m_sImageUri;
    return S_OK;
}

HRESULT VelkorXpsFilter::MarkPage(IFixedPage* poPage,
                                  const PrintSchema::Watermark::WatermarkData& oRecord)
{
    // Parts can only be made through the writer, so without one the page cannot be marked.
    if (m_poWriter == nullptr)
        return E_PENDING;
    // The page's markup: the last of its parts named "*.fpage".
    IXpsPartIterator* poIterator = nullptr;
    HRESULT hr = poPage->GetXpsPartIterator(&poIterator);
    if (FAILED(hr))
        return hr;
    IPartBase* poMarkup = nullptr;
    std::u16string sMarkupUri;
    for (poIterator->Reset(); !poIterator->IsDone(); poIterator->Next())
    {
        std::u16string sUri;
        IPartBase* poPart = nullptr;
        if (FAILED(poIterator->Current(&sUri, &poPart)) || poPart == nullptr)
            continue;
        // The name must be longer than the extension itself. Each match replaces the one before
        // and releases it, so one reference at most is held after the loop, and a page marked up
        // earlier is read in its latest form.
        if (sUri.size() > 6 && sUri.compare(sUri.size() - 6, 6, u".fpage") == 0)
        {
            if (poMarkup != nullptr)
                poMarkup->Release();
            poMarkup = poPart;
            sMarkupUri = sUri;
        }
        else
            poPart->Release();
    }
    poIterator->Release();
    // Without a markup part there is nothing to draw into, and the page goes on as it is.
    if (poMarkup == nullptr)
        return S_OK;

    std::string sMarkup;
    IPrintReadStream* poStream = nullptr;
    hr = poMarkup->GetStream(&poStream);
    poMarkup->Release();
    if (SUCCEEDED(hr) && poStream != nullptr)
    {
        hr = ReadAll(poStream, sMarkup);
        poStream->Release();
    }
    if (FAILED(hr))
        return hr;

    // The resource the watermark draws with: the font of the text, or the
    // image part.
    IPartBase* poResource = nullptr;
    std::string sResourceUri;
    std::string sMarked;
    if (oRecord.iKind == PrintSchema::Watermark::WatermarkData::kImage)
    {
        hr = ImagePart(oRecord.oImage.sImageFile, &poResource, &sResourceUri);
        // S_FALSE means that the picture could not be used. It becomes S_OK here, so the page
        // prints without its watermark and the job goes on.
        if (hr != S_OK)
            return FAILED(hr) ? hr : S_OK;
        sMarked = AddImageWatermarkToPageMarkup(sMarkup, oRecord, m_oImage, sResourceUri);
    }
    else
    {
        hr = FontPart(CVString(oRecord.oText.oFont.lfFaceName), &poResource, &sResourceUri);
        if (FAILED(hr))
            return hr;
        sMarked = AddTextWatermarkToPageMarkup(sMarkup, oRecord, sResourceUri);
    }
    // Unchanged text means that no place for the canvas was found or the image had no pixels, so
    // neither the resource nor new markup is attached.
    if (sMarked == sMarkup)
        return S_OK;
    IPartBase* poNewMarkup = nullptr;
    hr = NewPart(m_poWriter, CVString(sMarkupUri).ToUtf8(), IID_IPartBase, sMarked, &poNewMarkup);
    if (FAILED(hr))
        return hr;
    // The resource is attached before the markup that names it. It is not released here, because
    // the filter keeps that reference for later pages.
    hr = poPage->SetPagePart(poResource);
    if (SUCCEEDED(hr))
        hr = poPage->SetPagePart(poNewMarkup);
    // The new markup belongs to this page alone, so the local reference is dropped whether or not
    // it was attached.
    poNewMarkup->Release();
    // Counted only after both parts are on the page, as the count also numbers the next font part.
    if (SUCCEEDED(hr))
        ++m_iWatermarkedPages;
    return hr;
}
