// The page rules of an XPS filter: when a page must be turned by 180 degrees
// (intelligent and subsequent rotation, short-edge-feed papers, duplex second
// sides) and the N-up and orientation values that go with turning by 90.
#pragma once

#include "filterpipeline/filterutilities/ixpsfilterdevicequeries.h"
#include "filterpipeline/filterutilities/printschemarecords.h"
#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <vector>

class XpsFilterPrintTicket;

/// One object per filter ticket; the page functions are called once per page
/// in page order, page 1 first, because the first page's orientation, the
/// binding edge and the second-side flag carry from page to page. Value
/// numbers are those of the core library's value vocabulary. Sizes are in
/// tenths of a millimetre. Printer queries go through the installed
/// `IXpsFilterDeviceQueries` under the given user token. No locks.
class QDTICKET_API MediaUtilities
{
public:
    /// `poTicket` is not owned and must outlive the object.
    explicit MediaUtilities(XpsFilterPrintTicket* poTicket);
    MediaUtilities(const MediaUtilities& oOther) = default;
    MediaUtilities& operator=(const MediaUtilities& oOther) = default;
    virtual ~MediaUtilities();

    /// Reads the rotation settings, sizes and printer from the ticket, and the
    /// printer's papers when some sizes are to be rotated.
    void InitializeRotationData();
    /// 5010 for Portrait, 5011 for any other orientation.
    void Set1stpageOrientation(PrintSchema::PageOrientation::EOrientationOption eOrientation);

    bool IsInternalRotate180NeededForNormalJob(unsigned uPageNumber, HANDLE hUserToken);
    bool IsInternalRotate180Needed(
        unsigned uPageNumber, HANDLE hUserToken, std::int32_t iSides,
        std::int32_t iReferenceOrientation, std::int32_t iPageOrientation,
        std::int32_t iReferenceFeedEdge, std::int32_t iPageFeedEdge,
        const PrintSchema::PageMediaSize::PageMediaSizeData& oPageSize,
        const PrintSchema::PageMediaSize::PageMediaSizeData& oReferenceSize);
    static bool Is180RotationNeeded(std::int32_t iBindingEdge, std::int32_t iSides,
                                    std::int32_t iReferenceOrientation,
                                    std::int32_t iPageOrientation, std::int32_t iReferenceFeedEdge,
                                    std::int32_t iPageFeedEdge, bool bSecondSide);

    /// Whether the paper can only be fed short edge first.
    bool IsSefOnlyPaperSize(const SIZE& oSize, HANDLE hUserToken);
    static bool IsSefOnlyPaperSizeHelper(const SIZE& oSize, int iMinWidth, int iMaxWidth,
                                         int iMinLength, int iMaxLength);
    /// Whether the printer's paper of exactly that size is an envelope.
    bool IsEnvelopeSize(const SIZE& oSize) const;

    bool GetProcessing2ndSideFlag() const { return m_bSecondSide; }
    void SetProcessing2ndSideFlag(bool bSecondSide) { m_bSecondSide = bSecondSide; }
    std::int32_t GetBindingEdge() const { return m_iBindingEdge; }

    static std::int32_t GetValueEnumFromNUpCount(int iCount);
    /// 5010 for exactly "Portrait", 5011 for exactly "Landscape", else 5010.
    static std::int32_t GetValueEnumFromPageOrientation(const char16_t* pszOrientation);
    static bool DoesNupNeedInternalRotate90(std::int32_t iNUp, int iWidth, int iHeight);
    static std::int32_t GetEffectiveOrientation(std::int32_t iOrientation, std::int32_t iNUp,
                                                std::int32_t iLayoutValue, int iWidth, int iHeight);

private:
    /// The paper value of the paper of exactly that size; 5001 when none.
    std::int32_t PaperValueOfSize(const SIZE& oSize) const;
    /// The output size when it is enabled, else `oPageSize`, in tenths of a
    /// millimetre.
    SIZE EffectiveSize(const PrintSchema::PageMediaSize::PageMediaSizeData& oPageSize) const;
    /// Whether the rotation orientation setting applies to a page that is
    /// portrait (or not).
    bool OrientationSettingMatches(bool bPortrait) const;

    PrintSchema::OutputPaperSize::OutputPaperSizeData m_oOutputPaperSize;
    PrintSchema::PageMediaSize::PageMediaSizeData m_oPageMediaSize;
    PrintSchema::PageOrientation::EOrientationOption m_eTicketOrientation =
        PrintSchema::PageOrientation::Portrait;
    std::int32_t m_iControllerFamily = 5001;
    std::int32_t m_iIntelligentRotation = 10238;
    std::int32_t m_iSubsequentRotation = 10241;
    std::int32_t m_iRotationOrientation = 10237;
    std::int32_t m_iSizesToRotate = 5001;
    std::int32_t m_iFeedOrientation = 5440;
    std::int32_t m_iFirstPageOrientation = 5010;
    std::int32_t m_iBindingEdge = 9841;
    bool m_bSecondSide = false;
    std::vector<XpsFilterPaperInfo> m_vPapers;
    unsigned m_uPageNumber = 1;
    CVString m_sPrinterName;
    XpsFilterPrintTicket* m_poTicket;
};
