// The typed filter ticket: duplex, orientation, page scaling, media size,
// booklet binding, N-up, output paper size and print preview of one scope of
// an XPS job, each read once per generation.
#pragma once

#include "filterpipeline/filterutilities/printschemarecords.h"
#include "filterpipeline/filterutilities/xpsfilterprintticketwatermarkimpl.h"
#include "platform/exports.h"
#include "platform/wintypes.h"

/// Each getter takes an optional found flag and an optional status. A missing
/// feature is no error: found false, status S_FALSE (or no throw without a
/// status pointer), the default returned. A failure is reported through the
/// status pointer, or thrown as `VelkorComException` without one. Results are
/// cached until the next `Initialize`, each getter on its own.
class QDTICKET_API XpsFilterPrintTicket : public XpsFilterPrintTicketWatermarkImpl
{
public:
    XpsFilterPrintTicket();
    ~XpsFilterPrintTicket() override;

    /// The option of "JobDuplexAllDocumentsContiguously"; OneSided for an
    /// option of another name.
    PrintSchema::JobDuplexAllDocumentsContiguously::EDuplexOption GetDuplex(
        bool* pbFound = nullptr, HRESULT* phrStatus = nullptr);
    /// The option of "PageOrientation"; Portrait for another name.
    PrintSchema::PageOrientation::EOrientationOption GetOrientation(bool* pbFound = nullptr,
                                                                    HRESULT* phrStatus = nullptr);
    /// From the driver's settings; defaults and S_FALSE without them.
    const PrintSchema::PageScaling::PageScalingData& GetPageScaling(bool* pbFound = nullptr,
                                                                    HRESULT* phrStatus = nullptr);
    /// The ticket's MediaSizeWidth and MediaSizeHeight; Letter and S_FALSE
    /// when the ticket carries no driver settings.
    const PrintSchema::PageMediaSize::PageMediaSizeData& GetPageMediaSize(
        bool* pbFound = nullptr, HRESULT* phrStatus = nullptr);
    const PrintSchema::Binding::BindingData& GetBookletBinding(bool* pbFound = nullptr,
                                                               HRESULT* phrStatus = nullptr);
    const PrintSchema::NUp::NUpData& GetNUp(bool* pbFound = nullptr, HRESULT* phrStatus = nullptr);
    /// The output size of the driver's settings when it is honoured, else the
    /// page media size.
    const PrintSchema::OutputPaperSize::OutputPaperSizeData& GetOutputPaperSize(
        bool* pbFound = nullptr, HRESULT* phrStatus = nullptr);
    PrintSchema::PrintPreview::EPrintPreviewOption GetPrintPreview(bool* pbFound = nullptr,
                                                                   HRESULT* phrStatus = nullptr);

private:
    /// `XpsFilterGetFeatureOption`, with a thrown failure as the result.
    HRESULT LookUpOption(const CVString& sFeature, CVString& sOption);
    /// Whether a getter with this stamp must read again.
    bool IsStale(int iStamp) const;
    /// The option of the output size, when the output size is honoured and
    /// names one; 5001 otherwise.
    std::int32_t HonouredOutputSizeOption(AttributeBytesIndexedList* poMediaCol);

    int m_iOrientationStamp = -1;
    PrintSchema::PageOrientation::EOrientationOption m_eOrientation =
        PrintSchema::PageOrientation::Portrait;
    int m_iDuplexStamp = -1;
    PrintSchema::JobDuplexAllDocumentsContiguously::EDuplexOption m_eDuplex =
        PrintSchema::JobDuplexAllDocumentsContiguously::OneSided;
    int m_iPageScalingStamp = -1;
    PrintSchema::PageScaling::PageScalingData m_oPageScaling;
    int m_iBindingStamp = -1;
    PrintSchema::Binding::BindingData m_oBinding;
    int m_iNUpStamp = -1;
    PrintSchema::NUp::NUpData m_oNUp;
    int m_iPageMediaSizeStamp = -1;
    PrintSchema::PageMediaSize::PageMediaSizeData m_oPageMediaSize;
    int m_iOutputPaperSizeStamp = -1;
    PrintSchema::OutputPaperSize::OutputPaperSizeData m_oOutputPaperSize;
    int m_iPrintPreviewStamp = -1;
    PrintSchema::PrintPreview::EPrintPreviewOption m_ePrintPreview =
        PrintSchema::PrintPreview::PrintPreviewOn;
};
