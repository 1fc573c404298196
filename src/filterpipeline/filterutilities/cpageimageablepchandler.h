// The imageable area of a page: its size, origin and extent from the page
// size of the filter print ticket and the unprintable margins that the UI
// plug-in's device-capability handler reports for that page.
#pragma once

#include "filterpipeline/filterutilities/printschemarecords.h"
#include "filterpipeline/filterutilities/xpsfilterjobanswers.h"
#include "platform/exports.h"
#include "platform/wintypes.h"

#include <cstdint>
#include <vector>

class XpsFilterPrintTicket;

/// Holds the ticket and, when given, the job's kept answers (neither owned;
/// both must outlive the handler). Used on the filter's thread.
class QDTICKET_API CPageImageablePCHandler
{
public:
    explicit CPageImageablePCHandler(XpsFilterPrintTicket* poTicket,
                                     XpsFilterJobAnswers* poAnswers = nullptr)
        : m_poTicket(poTicket), m_poAnswers(poAnswers)
    {
    }
    CPageImageablePCHandler(const CPageImageablePCHandler&) = default;
    CPageImageablePCHandler& operator=(const CPageImageablePCHandler&) = default;
    virtual ~CPageImageablePCHandler() = default;

    /// Fills `poArea` (micrometres) for the page of size `poSize` in the
    /// ticket's orientation: S_OK; E_FAIL when the margins query failed (the
    /// area is then filled from the margins the query left); E_POINTER for a
    /// null record. With the job's answers a query already answered for the
    /// same DEVMODE is not asked again. With the margin option "vdrv-margins-none" no query is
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
    XpsFilterJobAnswers* m_poAnswers;
};
