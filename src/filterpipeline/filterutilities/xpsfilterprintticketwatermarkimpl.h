// The watermark and fax data of the filter print ticket: the watermark
// description the UI side left in the job's client job data, turned with the
// driver's settings into a record with the text measured and placed; the
// job-identification text; entries of the per-user watermark store; and the
// per-printer LAN fax data file.
#pragma once

#include "filterpipeline/filterutilities/gdiplus.h"
#include "filterpipeline/filterutilities/printschemarecords.h"
#include "filterpipeline/filterutilities/xpsfilterjobanswers.h"
#include "filterpipeline/filterutilities/xpsfilterprintticketbase.h"
#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>

/// The watermark description record (UTF-16; every value between an opening
/// and a closing tag, no nesting): <IniDataType>, <DrawMode>, <Type>,
/// <XOffset>, <YOffset> (hundredths of an inch), <FontHeight> (points),
/// <Density> (percent), <FontEsc> (tenths of a degree), <FontWeight>,
/// <FontItalic>, <FontUnderline>, <FontStrikeOut>, <FontCharSet>,
/// <FontFace>, <Red>, <Green>, <Blue>, <VlkWmText>, <ImageFile>, <Scale>
/// (tenths of a millimetre). Numbers are decimal. An absent tag or an empty
/// value leaves the field as it was. Records longer than
/// `kMaxDescriptionLength` are refused, and every number is held to the
/// range its field can take.
///
/// The LAN fax data file (INI): [General] Version (above 4) and Recipients
/// (a count); [Recipients] Recipient_<i> (a 504-byte recipient record: UTF-16
/// name of 32 units at byte 4, UTF-16 number from byte 68); [Cover Sheet
/// Note] Size (bytes) and Text (a structure of that size, UTF-16).
///
/// Used by one filter thread. Every parse impersonates the ticket's user
/// token for its duration.
class QDTICKET_API XpsFilterPrintTicketWatermarkImpl : public XpsFilterPrintTicketBase
{
public:
    /// The longest description record read, in UTF-16 units.
    static constexpr int kMaxDescriptionLength = 65536;
    /// The most recipients read from a LAN fax data file.
    static constexpr int kMaxRecipients = 10000;
    /// The longest cover-sheet note read, in bytes.
    static constexpr int kMaxNoteBytes = 65536;

    XpsFilterPrintTicketWatermarkImpl();
    ~XpsFilterPrintTicketWatermarkImpl() override;

    /// Parameter `iParameter` of the job's client job data, read as the
    /// user; false for a null out, a printer that does not open or a missing
    /// entry.
    bool GetClientJobDataAsString(std::uint32_t uJobId, int iParameter, CVString* psValue);
    bool GetClientJobDataAsByteBuffer(std::uint32_t uJobId, int iParameter, ByteBuffer* poValue);

    /// Fills the watermark record from the description and the driver's
    /// settings. A failure goes to `*phrStatus` when given (`*pbOk` false),
    /// else is thrown as `VelkorComException`.
    const PrintSchema::Watermark::WatermarkData& ParseWatermarkData(const CVString* psText,
                                                                    bool* pbOk = nullptr,
                                                                    HRESULT* phrStatus = nullptr);
    /// Fills the job-identification record: the text in 9-point Helvetica,
    /// placed in the imageable area by the orientation (flipped when
    /// `bFlip`), turned over when `*pbUpsideDown`.
    const PrintSchema::Watermark::WatermarkData& ParseAnnotationWatermarkData(
        const CVString* psText, const BYTE* pbBuffer, bool* pbOk, HRESULT* phrStatus,
        PrintSchema::PageOrientation::EOrientationOption eOrientation, const bool* pbUpsideDown,
        bool bFlip);
    /// The job's kept answers (not owned; null: none), through which the
    /// watermark's text is measured once for each font and text of the job.
    /// Kept over `Initialize`.
    void SetJobAnswers(XpsFilterJobAnswers* poAnswers) { m_poJobAnswers = poAnswers; }
    /// The page size (1/96 inch) and imageable area of both records.
    void SetPageSize(double dWidth, double dHeight,
                     const PrintSchema::PageImageableSize::PageImageableData& oArea);

    /// The LAN fax data file of the printer, in the user's application data
    /// (the profile folder when that cannot be had).
    CVString GetLanfaxDataINIPath();
    /// The recipients' names ("name; " each, right-trimmed) and the
    /// cover-sheet note of the LAN fax data file; false (outputs untouched)
    /// when the file is missing or older than version 5.
    bool ImportDataFile(CVString* psRecipients, CVString* psNote);

    PrintSchema::PageOrientation::EOrientationOption GetAnnotationOrientation() const
    {
        return m_eAnnotationOrientation;
    }

    /// The text between the first "<Tag>" and the first "</Tag>"; empty when
    /// either is missing or nothing stands between them.
    static CVString ParseStringValue(const CVString& sText, const CVString& sTag);
    /// The current local time in format `iFormat` (1 date, 2 time, 3 day
    /// date time, 4 day date, 5 date time zone, 6 time zone, 7 day date time
    /// zone, any other date time), its parts in the user's short date, time
    /// and abbreviated weekday formats (`platform::FormatUserTime`).
    static CVString GetDateTime(int iFormat);

protected:
    /// The value of the key in section `iId` of the watermark store; the
    /// missing-key marker when the key or the store is missing.
    CVString GetWmIniString(int iId, const CVString& sKey, bool bUnused);
    /// The value as an integer; -1 when the key is missing.
    int GetWmIniInt(int iId, const CVString& sKey, bool bUnused);
    /// The store's path when the file exists, else empty (the path is kept).
    CVString GetWatermarkINIPath();
    static CVString WmIniSectionName(int iId);

private:
    /// Reads a number tag into `iValue`, held to [iMin, iMax]; false (value
    /// untouched) when the tag is absent or empty.
    static bool ReadNumber(const CVString& sText, const char16_t* pszTag, int iMin, int iMax,
                           int& iValue);
    /// Reads the offsets into the record.
    static void ReadOffsets(const CVString& sText, PrintSchema::Watermark::WatermarkData& oRecord);
    HRESULT ParseWatermark(const CVString* psText, int& iIniDataType);
    HRESULT ParseAnnotation(const CVString* psText, const BYTE* pbBuffer,
                            PrintSchema::PageOrientation::EOrientationOption eOrientation,
                            const bool* pbUpsideDown, bool bFlip);
    /// Whether the printer opens under the current token.
    bool CanOpenPrinter() const;

    /// The watermark text's extent, through the job's answers when set.
    bool MeasureWatermarkText(const LOGFONTW& oFont, const CVString& sText, SIZE& oExtent,
                              LONG& lDescent);

    XpsFilterJobAnswers* m_poJobAnswers = nullptr;
    int m_iParsedGeneration = -1;
    PrintSchema::Watermark::WatermarkData m_oWatermark;
    PrintSchema::Watermark::WatermarkData m_oAnnotation;
    PrintSchema::PageOrientation::EOrientationOption m_eAnnotationOrientation =
        PrintSchema::PageOrientation::Portrait;
    GDIPlus m_oGdiPlus;
    CVString m_sWatermarkIniPath;
    CVString m_sLanfaxDataPath;
    CVString m_sMissingKeyMarker = u"!@*^%&$#";
};
