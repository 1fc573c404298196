// The imageable area of a page: its size, origin and extent from the page
// size of the filter print ticket and the unprintable margins that the UI
// plug-in's device-capability handler reports for that page.
#pragma once

#include "filterpipeline/filterutilities/printschemarecords.h"
#include "platform/exports.h"
#include "platform/wintypes.h"

#include <cstdint>
#include <vector>

class XpsFilterPrintTicket;

/// The margins record of the handler's answer (16 bytes): left, top, right
/// and bottom, signed 32-bit micrometres.
struct XpsFilterPageMargins
{
    std::int32_t iLeft = 0;
    std::int32_t iTop = 0;
    std::int32_t iRight = 0;
    std::int32_t iBottom = 0;
};
static_assert(sizeof(XpsFilterPageMargins) == 16, "the handler's record layout");

/// Holds the ticket (not owned; it must outlive the handler). Used on the
/// filter's thread.
class QDTICKET_API CPageImageablePCHandler
{
public:
    explicit CPageImageablePCHandler(XpsFilterPrintTicket* poTicket) : m_poTicket(poTicket) {}
    CPageImageablePCHandler(const CPageImageablePCHandler&) = default;
    CPageImageablePCHandler& operator=(const CPageImageablePCHandler&) = default;
    virtual ~CPageImageablePCHandler() = default;

    /// Fills `poArea` (micrometres) for the page of size `poSize` in the
    /// ticket's orientation: S_OK; E_FAIL when the margins query failed (the
    /// area is then filled from the margins the query left); E_POINTER for a
    /// null record. With the margin option "vdrv-margins-none" no query is
    /// made and the area is the page. Lets a throw of the ticket's getters
    /// pass.
    HRESULT GetData(const char16_t* pszPrinterName, void* pvUserToken,
                    const PrintSchema::PageMediaSize::PageMediaSizeData* poSize,
                    PrintSchema::PageImageableSize::PageImageableData* poArea);
    /// The same for the output paper size.
    HRESULT GetData(const char16_t* pszPrinterName, void* pvUserToken,
                    const PrintSchema::OutputPaperSize::OutputPaperSizeData* poSize,
                    PrintSchema::PageImageableSize::PageImageableData* poArea);

    /// The DEVMODE the margins query carries for a ticket without one: 256
    /// zeroed bytes, dmSize 256, the paper size (tenths of a millimetre) with
    /// its field bits, and the query's marker as media type.
    static std::vector<BYTE> MakeQueryDevmode(
        const PrintSchema::PageMediaSize::PageMediaSizeData& oSize);

private:
    XpsFilterPrintTicket* m_poTicket;
};
