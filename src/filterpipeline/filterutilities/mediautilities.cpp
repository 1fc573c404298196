// Page rotation rules of the XPS filters.
#include "filterpipeline/filterutilities/mediautilities.h"

#include "environment/impersonationwrappers.h"
#include "filterpipeline/filterutilities/xpsfilterprintticket.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"

namespace
{

// Feature numbers of the core library's vocabulary.
constexpr std::int32_t kFeedOrientation = 48;
constexpr std::int32_t kMediaColor = 174;
constexpr std::int32_t kMediaType = 175;
constexpr std::int32_t kInputTray = 193;
// The collection from which the media type, media color and input tray are read; those three are
// not looked up on the ticket itself.
constexpr std::int32_t kMediaCol = 210;
constexpr std::int32_t kControllerFamily = 285;
constexpr std::int32_t kBindingEdgeFeature = DataModelIds::FEAT_VDRV_FINISHING_BINDING_EDGE;
// Its option is kSefPaperOnly, kAllPaperSizes or the value number of a single paper, which is
// compared with the printer's paper list.
constexpr std::int32_t kSizesToRotate = 947;
constexpr std::int32_t kRotationOrientation = 948;
constexpr std::int32_t kIntelligentRotation = 949;
constexpr std::int32_t kSubsequentRotation = 950;

// Value numbers.
constexpr std::int32_t kUnspecified = 5001;
constexpr std::int32_t kMsPortrait = 5010;
constexpr std::int32_t kMsLandscape = 5011;
constexpr std::int32_t kOneSided = 5420;
constexpr std::int32_t kTwoSidedLongEdge = 5421;
constexpr std::int32_t kTwoSidedShortEdge = 5422;
constexpr std::int32_t kLongEdgeFirst = 5440;
constexpr std::int32_t kShortEdgeFirst = 5441;
constexpr std::int32_t kLayoutUiRotated = 5111;
constexpr std::int32_t kSefPaperOnly = 6520;
constexpr std::int32_t kAllPaperSizes = 6521;
constexpr std::int32_t k1Up = 7240;
constexpr std::int32_t k2Up = 7241;
constexpr std::int32_t k6Up = 7243;
constexpr std::int32_t kMorvane = 8431;
constexpr std::int32_t kKestane = 8434;
constexpr std::int32_t kSolgrid = 11159;
constexpr std::int32_t kBindAutomatic = 9841;
constexpr std::int32_t kBindOnLongEdge = 9842;
constexpr std::int32_t kBindOnShortEdge = 9843;
constexpr std::int32_t kOrientationPortrait = 10235;
constexpr std::int32_t kOrientationLandscape = 10236;
constexpr std::int32_t kOrientationBoth = 10237;
constexpr std::int32_t kIntelligentRotationEnable = 10238;
constexpr std::int32_t kSubsequentRotationEnable = 10240;
constexpr std::int32_t kSubsequentRotationDisable = 10241;

constexpr std::int32_t kEnvelopeKind = 25002;
constexpr WORD kMinExtent = 4;
constexpr WORD kMaxExtent = 5;
// Extents without a printer to ask: A3 both ways, A6 as the shortest side.
constexpr int kDefaultMaxWidth = 2970;
constexpr int kDefaultMinLength = 1400;
constexpr int kDefaultMinWidth = 1400;
constexpr int kDefaultMaxLength = 2970;

// The default stands in for an absent option. A caller that must tell an absent option from one
// that equals the default passes pbFound.
std::int32_t OptionOf(const XpsFilterPrintTicket& oTicket, std::int32_t iFeature,
                      std::int32_t iDefault, bool* pbFound = nullptr)
{
    return static_cast<std::int32_t>(oTicket.GetOptionValueFromAttributeBytes(
        AttributeBytesFeatureId(iFeature), static_cast<DataModelIds::tagValueEnum>(iDefault),
        pbFound));
}

// The casts to 16 bits keep the sign: 0x0B9A0B9A gives 2970 by 2970, while 0xFFFFFFFF gives -1 by
// -1.
POINT Extent(DWORD dwPacked)
{
    return POINT{static_cast<std::int16_t>(dwPacked & 0xFFFF),
                 static_cast<std::int16_t>(dwPacked >> 16)};
}

// Divides micrometres by 100 and drops the remainder, so 215900 becomes 2159. The paper list is
// searched for exactly these numbers, so a different rounding could miss a paper.
SIZE TenthsOfMillimetres(const PrintSchema::PageMediaSize::PageMediaSizeData& oSize)
{
    return SIZE{oSize.iWidth / 100, oSize.iHeight / 100};
}

}  // namespace

// Reads the rotation settings once, so later changes to the ticket do not reach these members. The
// ticket must still outlive this object, because IsInternalRotate180Needed reads the media
// collection from it for each page that may be a second side.
MediaUtilities::MediaUtilities(XpsFilterPrintTicket* poTicket) : m_poTicket(poTicket)
{
    InitializeRotationData();
}

MediaUtilities::~MediaUtilities() = default;

void MediaUtilities::InitializeRotationData()
{
    // Without a ticket the members keep their initial values and no printer is asked.
    if (m_poTicket == nullptr)
        return;
    XpsFilterPrintTicket& oTicket = *m_poTicket;
    m_iControllerFamily = OptionOf(oTicket, kControllerFamily, kUnspecified);
    m_iFeedOrientation = OptionOf(oTicket, kFeedOrientation, kLongEdgeFirst);
    m_iIntelligentRotation = OptionOf(oTicket, kIntelligentRotation, kIntelligentRotationEnable);
    m_iSubsequentRotation = OptionOf(oTicket, kSubsequentRotation, kSubsequentRotationDisable);
    m_iRotationOrientation = OptionOf(oTicket, kRotationOrientation, kOrientationBoth);
    m_iBindingEdge = OptionOf(oTicket, kBindingEdgeFeature, kBindAutomatic);

    HRESULT hrStatus = S_OK;
    m_eTicketOrientation = oTicket.GetOrientation(nullptr, &hrStatus);
    m_oPageMediaSize = oTicket.GetPageMediaSize(nullptr, &hrStatus);
    m_oOutputPaperSize = oTicket.GetOutputPaperSize(nullptr, &hrStatus);
    m_sPrinterName = oTicket.GetPrinterName();
    m_bSecondSide = false;

    bool bFound = false;
    m_iSizesToRotate = OptionOf(oTicket, kSizesToRotate, kUnspecified, &bFound);
    // The paper list is fetched only when a setting is present that may name a single paper. While
    // the list is empty, PaperValueOfSize answers kUnspecified and IsEnvelopeSize answers false.
    if (bFound && m_iSizesToRotate != kSefPaperOnly)
    {
        // Must stay in scope until the query returns, since the device queries are to be called
        // under the printing user's token.
        const SetThreadTokenWrapper oImpersonation(oTicket.GetUserToken());
        IXpsFilterDeviceQueries* poQueries = IXpsFilterDeviceQueries::Get();
        m_vPapers = poQueries != nullptr ? poQueries->GetPaperInfoForAnXpsFilter(m_sPrinterName)
                                         : std::vector<XpsFilterPaperInfo>();
    }
}

// Sets the orientation that IsInternalRotate180NeededForNormalJob compares later pages with.
// Anything but Portrait counts as landscape, and a call of that method for page 1 overwrites it.
void MediaUtilities::Set1stpageOrientation(
    PrintSchema::PageOrientation::EOrientationOption eOrientation)
{
    m_iFirstPageOrientation =
        eOrientation == PrintSchema::PageOrientation::Portrait ? kMsPortrait : kMsLandscape;
}

// The first paper of exactly this size decides. If a sheet and an envelope share a size, the one
// listed first wins, and width and height are not tried the other way round.
bool MediaUtilities::IsEnvelopeSize(const SIZE& oSize) const
{
    for (const XpsFilterPaperInfo& oPaper : m_vPapers)
    {
        if (oPaper.iWidth == oSize.cx && oPaper.iHeight == oSize.cy)
            return oPaper.iKind == kEnvelopeKind;
    }
    return false;
}

// Returns the first exact match as well, so the order of the printer's forms list matters when two
// papers share a size.
std::int32_t MediaUtilities::PaperValueOfSize(const SIZE& oSize) const
{
    for (const XpsFilterPaperInfo& oPaper : m_vPapers)
    {
        if (oPaper.iWidth == oSize.cx && oPaper.iHeight == oSize.cy)
            return oPaper.iValue;
    }
    return kUnspecified;
}

// Tests the height against the smaller of the two maximum extents and the width against the
// minimum of that same axis. With 2970 and 1400 on both axes, 2100 by 2970 gives false, because
// 2970 is not above the limit. A height of 3556 or a width of 1050 gives true.
bool MediaUtilities::IsSefOnlyPaperSizeHelper(const SIZE& oSize, int iMinWidth, int iMaxWidth,
                                              int iMinLength, int iMaxLength)
{
    const bool bLengthLonger = iMaxLength > iMaxWidth;
    const int iLimit = bLengthLonger ? iMaxWidth : iMaxLength;
    const int iFloor = bLengthLonger ? iMinWidth : iMinLength;
    return oSize.cy > iLimit || oSize.cx < iFloor;
}

bool MediaUtilities::IsSefOnlyPaperSize(const SIZE& oSize, HANDLE hUserToken)
{
    POINT oMax{kDefaultMaxWidth, kDefaultMaxLength};
    POINT oMin{kDefaultMinWidth, kDefaultMinLength};
    IXpsFilterDeviceQueries* poQueries = IXpsFilterDeviceQueries::Get();
    // The defaults hold only when there is no printer name or no query object; otherwise both
    // extents are replaced by the answers.
    if (!m_sPrinterName.IsEmpty() && poQueries != nullptr)
    {
        const SetThreadTokenWrapper oImpersonation(hUserToken);
        oMax = Extent(poQueries->DeviceCapabilities(m_sPrinterName, kMaxExtent));
        oMin = Extent(poQueries->DeviceCapabilities(m_sPrinterName, kMinExtent));
    }
    const bool bEnvelopeFamily = m_iControllerFamily == kMorvane ||
                                 m_iControllerFamily == kKestane || m_iControllerFamily == kSolgrid;
    // For these three controller families a listed envelope is exempt, however narrow or long it
    // is. This must come before the extent test, which could answer true.
    if (bEnvelopeFamily && IsEnvelopeSize(oSize))
        return false;
    return IsSefOnlyPaperSizeHelper(oSize, oMin.x, oMax.x, oMin.y, oMax.y);
}

// An output size set on the ticket takes the place of every page's own size, so pages of different
// sizes are then judged alike.
SIZE MediaUtilities::EffectiveSize(
    const PrintSchema::PageMediaSize::PageMediaSizeData& oPageSize) const
{
    if (m_oOutputPaperSize.bFromOutputSizeSetting)
        return SIZE{m_oOutputPaperSize.iWidth / 100, m_oOutputPaperSize.iHeight / 100};
    return TenthsOfMillimetres(oPageSize);
}

// A setting other than the three listed matches neither orientation.
bool MediaUtilities::OrientationSettingMatches(bool bPortrait) const
{
    return m_iRotationOrientation == kOrientationBoth ||
           (m_iRotationOrientation == kOrientationPortrait && bPortrait) ||
           (m_iRotationOrientation == kOrientationLandscape && !bPortrait);
}

// Page 1 records the orientation that later pages are compared with, so it must be asked first,
// unless Set1stpageOrientation has supplied one. The page's own orientation is the one read from
// the ticket at initialization.
bool MediaUtilities::IsInternalRotate180NeededForNormalJob(unsigned uPageNumber, HANDLE hUserToken)
{
    m_uPageNumber = uPageNumber;
    const bool bPortrait = m_eTicketOrientation == PrintSchema::PageOrientation::Portrait;
    if (uPageNumber == 1)
        m_iFirstPageOrientation = bPortrait ? kMsPortrait : kMsLandscape;
    const SIZE oSize = EffectiveSize(m_oPageMediaSize);
    const bool bSef = IsSefOnlyPaperSize(oSize, hUserToken);
    // Both sides are spelled out, so a first-page orientation that is neither of the two values
    // counts as no difference.
    const bool bOtherOrientation = (m_iFirstPageOrientation == kMsPortrait && !bPortrait) ||
                                   (m_iFirstPageOrientation == kMsLandscape && bPortrait);
    // With portrait recorded for page 1, a landscape page 3 is turned if it feeds short edge first
    // or its size demands it. With long-edge feed and an ordinary size it is not.
    const bool bBase = m_iIntelligentRotation == kIntelligentRotationEnable &&
                       (bSef || m_iFeedOrientation == kShortEdgeFirst) && uPageNumber > 1 &&
                       bOtherOrientation;
    if (m_iSubsequentRotation != kSubsequentRotationEnable)
        return bBase;
    if (m_iSizesToRotate == kAllPaperSizes ||
        (m_iSizesToRotate == kSefPaperOnly && IsSefOnlyPaperSize(oSize, hUserToken)))
    {
        // For all sizes, or for a size that passes the SEF test, the setting forces the turn. It
        // does not invert bBase, so a page that is turned already stays turned.
        if (m_iRotationOrientation == kOrientationBoth ||
            (m_iRotationOrientation == kOrientationPortrait && bPortrait))
            return true;
        // A landscape page is turned, while a portrait page keeps the base answer.
        if (m_iRotationOrientation == kOrientationLandscape)
            return !bPortrait || bBase;
        return bBase;
    }
    // A single named paper is looked up by the page's own size, not by the output size. Here the
    // setting inverts the base answer: a page due to be turned is left alone, and the other way
    // round.
    if (PaperValueOfSize(TenthsOfMillimetres(m_oPageMediaSize)) == m_iSizesToRotate &&
        OrientationSettingMatches(bPortrait))
        return !bBase;
    return bBase;
}

// Keeps state from page to page: the binding edge, once chosen, and the side of the sheet. Call it
// once for each page, in page order, because a second call for the same page would toggle the side
// again.
bool MediaUtilities::IsInternalRotate180Needed(
    unsigned uPageNumber, HANDLE hUserToken, std::int32_t iSides,
    std::int32_t iReferenceOrientation, std::int32_t iPageOrientation,
    std::int32_t iReferenceFeedEdge, std::int32_t iPageFeedEdge,
    const PrintSchema::PageMediaSize::PageMediaSizeData& oPageSize,
    const PrintSchema::PageMediaSize::PageMediaSizeData& oReferenceSize)
{
    m_uPageNumber = uPageNumber;
    const SIZE oSize = EffectiveSize(oPageSize);
    const bool bSef = IsSefOnlyPaperSize(oSize, hUserToken);
    bool bResult = false;
    if (m_iIntelligentRotation == kIntelligentRotationEnable)
    {
        // A page whose size passes the SEF test counts as short-edge fed, whatever feed edge the
        // caller passed.
        const bool bShort = iPageFeedEdge == kShortEdgeFirst || bSef;
        if (bShort)
        {
            iPageFeedEdge = kShortEdgeFirst;
            // Page 1 has no earlier page to differ from, so its reference edge follows the
            // corrected page edge; otherwise the two would seem to differ and could cause a turn.
            if (uPageNumber == 1)
                iReferenceFeedEdge = kShortEdgeFirst;
        }
        // The choice is stored in the member, so it is no longer automatic for later pages. If a
        // one-sided page 1 feeds long edge first, kBindOnLongEdge stays in force even when a later
        // page feeds short edge first.
        if (m_iBindingEdge == kBindAutomatic || m_iBindingEdge == kUnspecified)
        {
            if (iSides == kOneSided || iSides == kTwoSidedLongEdge)
                m_iBindingEdge = bShort ? kBindOnShortEdge : kBindOnLongEdge;
            else if (iSides == kTwoSidedShortEdge)
                m_iBindingEdge = kBindOnShortEdge;
        }
        // Only a page from the second on, in a two-sided job and of exactly the reference size,
        // can be the other side of a sheet.
        const bool bDuplexSameSize =
            uPageNumber >= 2 && (iSides == kTwoSidedLongEdge || iSides == kTwoSidedShortEdge) &&
            oPageSize.iWidth == oReferenceSize.iWidth &&
            oPageSize.iHeight == oReferenceSize.iHeight;
        bool bToggle = false;
        if (bDuplexSameSize && m_poTicket != nullptr)
        {
            AttributeBytesIndexedList oMediaCol;
            if (!m_poTicket->GetCollectionFromAttributeBytes(AttributeBytesFeatureId(kMediaCol),
                                                             oMediaCol))
            {
                bToggle = true;
            }
            else
            {
                // A collection that names a media type, color or tray ends the run of sides, just
                // as a change of size does. A job without the collection toggles freely.
                bToggle =
                    oMediaCol.GetOptionValue(AttributeBytesFeatureId(kMediaType)) == kUnspecified &&
                    oMediaCol.GetOptionValue(AttributeBytesFeatureId(kMediaColor)) ==
                        kUnspecified &&
                    oMediaCol.GetOptionValue(AttributeBytesFeatureId(kInputTray)) == kUnspecified;
            }
        }
        // Pages 1, 2, 3 and 4 of a uniform two-sided job give false, true, false and true. A page
        // that breaks the run gives false, and counting starts again from it.
        m_bSecondSide = bToggle ? !m_bSecondSide : false;
        bResult =
            Is180RotationNeeded(m_iBindingEdge, iSides, iReferenceOrientation, iPageOrientation,
                                iReferenceFeedEdge, iPageFeedEdge, m_bSecondSide);
    }
    if (m_iSubsequentRotation != kSubsequentRotationEnable)
        return bResult;
    // All sizes, or a size that passes the SEF test, force the turn. A single named paper instead
    // inverts the earlier answer, so a page already due to be turned is then left unturned.
    bool bRotate = true;
    if (!(m_iSizesToRotate == kAllPaperSizes ||
          (m_iSizesToRotate == kSefPaperOnly && IsSefOnlyPaperSize(oSize, hUserToken))))
    {
        if (PaperValueOfSize(TenthsOfMillimetres(oPageSize)) != m_iSizesToRotate)
            return bResult;
        bRotate = !bResult;
    }
    // The setting is compared with the orientation passed for this page, not with the ticket's. If
    // it does not match, the answer found before stands.
    if (m_iRotationOrientation == kOrientationBoth ||
        (m_iRotationOrientation == kOrientationPortrait && iPageOrientation == kMsPortrait) ||
        (m_iRotationOrientation == kOrientationLandscape && iPageOrientation == kMsLandscape))
        return bRotate;
    return bResult;
}

// Depends on its arguments alone. Equal feed edges are settled by the orientation, the number of
// sides and the binding edge; bSecondSide counts only when the edges differ.
bool MediaUtilities::Is180RotationNeeded(std::int32_t iBindingEdge, std::int32_t iSides,
                                         std::int32_t iReferenceOrientation,
                                         std::int32_t iPageOrientation,
                                         std::int32_t iReferenceFeedEdge,
                                         std::int32_t iPageFeedEdge, bool bSecondSide)
{
    const bool bSameOrientation = iReferenceOrientation == iPageOrientation;
    if (iReferenceFeedEdge == iPageFeedEdge)
    {
        if (bSameOrientation)
            return false;
        // Equal feed edges with different orientations: short-edge duplex turns the page, and so
        // does one-sided printing bound on the short edge. Long-edge duplex does not.
        if (iSides == kTwoSidedShortEdge)
            return true;
        return iSides == kOneSided && iBindingEdge == kBindOnShortEdge;
    }
    // For short-edge duplex the orientation is ignored: a long-edge page is turned on the second
    // side, a short-edge page on the first.
    if (iSides == kTwoSidedShortEdge)
        return (iPageFeedEdge == kLongEdgeFirst && bSecondSide) ||
               (iPageFeedEdge == kShortEdgeFirst && !bSecondSide);
    if (iSides == kOneSided && iBindingEdge == kBindOnShortEdge)
        return false;
    // A long-edge page with the reference's orientation is turned on the first side and not on the
    // second. A change of orientation reverses that, and the return below mirrors both cases for
    // the other feed edge.
    if (iPageFeedEdge == kLongEdgeFirst)
        return bSameOrientation ? !bSecondSide : bSecondSide;
    return bSameOrientation ? bSecondSide : !bSecondSide;
}

// A count without a value of its own, such as 0, 1 or 3, becomes k1Up.
std::int32_t MediaUtilities::GetValueEnumFromNUpCount(int iCount)
{
    switch (iCount)
    {
        case 2:
            return 7241;
        case 4:
            return 7242;
        case 6:
            return 7243;
        case 9:
            return 7244;
        case 16:
            return 7245;
        default:
            return k1Up;
    }
}

// Null and any text other than "Landscape" give portrait. The null test comes first, so no string
// is built from a null pointer.
std::int32_t MediaUtilities::GetValueEnumFromPageOrientation(const char16_t* pszOrientation)
{
    if (pszOrientation != nullptr && CVString(pszOrientation).Compare(u"Landscape") == 0)
        return kMsLandscape;
    return kMsPortrait;
}

bool MediaUtilities::DoesNupNeedInternalRotate90(std::int32_t iNUp, int iWidth, int iHeight)
{
    if (iNUp == k2Up)
        return true;
    // Compares half the width with a third of the height, so only the proportions matter and not
    // the unit. 2100 by 2970 gives 1050 against 990 and is turned; 1000 by 2000 gives 500 against
    // about 667 and is not.
    if (iNUp == k6Up)
        return static_cast<double>(iWidth) * 0.5 > static_cast<double>(iHeight) / 3.0;
    return false;
}

std::int32_t MediaUtilities::GetEffectiveOrientation(std::int32_t iOrientation, std::int32_t iNUp,
                                                     std::int32_t iLayoutValue, int iWidth,
                                                     int iHeight)
{
    // The two reasons are joined by "or", so a rotated layout that also needs the N-up turn is
    // swapped once, not back again. In a swap, any value other than portrait becomes portrait.
    if (iLayoutValue == kLayoutUiRotated || DoesNupNeedInternalRotate90(iNUp, iWidth, iHeight))
        return iOrientation == kMsPortrait ? kMsLandscape : kMsPortrait;
    return iOrientation;
}
