// The plug-in's print-ticket provider: the driver's DEVMODE as a print ticket
// and back, ticket validation and the completion of print capabilities. The
// ticket carries the whole DEVMODE as its private snapshot parameter and the
// public settings that filters read as standard features:
//
//   DEVMODE field    ticket
//   dmPaperSize      psk:PageMediaSize, option by paper (the table in the source)
//   dmOrientation    psk:PageOrientation: 1 psk:Portrait, 2 psk:Landscape
//   dmCopies         psk:JobCopiesAllDocuments, an integer ParameterInit, 1 to the
//                    bound printer's most copies (its DeviceCapabilities
//                    answer), at most 9999
//   dmDuplex         psk:JobDuplexAllDocumentsContiguously: 1 psk:OneSided,
//                    2 psk:TwoSidedLongEdge, 3 psk:TwoSidedShortEdge
//   dmColor          psk:PageOutputColor: 1 psk:Monochrome, 2 psk:Color
//                    (psk:Grayscale reads as 1)
//   dmPrintQuality,  psk:PageResolution, scored properties psk:ResolutionX
//   dmYResolution    and psk:ResolutionY, 1-32767
//   dmScale          psk:PageScaling: 100 (or no DM_SCALE) psk:None, 10-400
//                    psk:CustomSquare with the ParameterInit
//                    psk:PageScalingScale (the per cent)
#pragma once

#include "platform/printsystem/printoeminterfaces.h"
#include "platform/wintypes.h"

#include <atomic>
#include <string>
#include <vector>

class PrintTicketXmlDocument;

/// The public settings a ticket states, each with whether it is there, and
/// the features whose value the DEVMODE cannot hold (an unknown option, a
/// number out of range or no number), by name.
struct TicketPublicSettings
{
    bool fPaperSize = false;
    short iPaperSize = 0;
    bool fOrientation = false;
    short iOrientation = 0;
    bool fCopies = false;
    short iCopies = 0;
    bool fDuplex = false;
    short iDuplex = 0;
    bool fColor = false;
    short iColor = 0;
    bool fResolution = false;
    short iResolutionX = 0;
    short iResolutionY = 0;
    bool fScale = false;
    short iScale = 0;
    std::vector<std::u16string> vsConflicts;
};

/// The public settings of the ticket, each checked against its range.
TicketPublicSettings ReadTicketPublicSettings(PrintTicketXmlDocument& oTicket);
/// Writes the settings present into the DEVMODE's public fields.
void ApplyTicketPublicSettings(const TicketPublicSettings& oSettings, DEVMODEW& roDevmode);

/// Told of each provider made (true) and destroyed (false) by the creator
/// it was given to: the library that hands providers out counts them among
/// its living objects.
using PFN_VelkorPtLifetime = void (*)(bool fConstructed);

/// The creator that the plug-in's class factory calls by name: a new provider
/// with one reference, or null when memory is short. `pfnLifetime` (null:
/// none) is told of the provider's construction and, when its last reference
/// goes, of its destruction.
extern "C" QD_EXPORT IUnknown* CreateVelkorPtProvider(PFN_VelkorPtLifetime pfnLifetime);

/// Default-constructible; one reference at construction.
class VelkorPtProvider final : public IPrintOemPrintTicketProvider
{
public:
    VelkorPtProvider();
    VelkorPtProvider(const VelkorPtProvider&) = delete;
    VelkorPtProvider& operator=(const VelkorPtProvider&) = delete;

    HRESULT QueryInterface(const GUID& riid, void** ppvObject) noexcept override;
    ULONG AddRef() noexcept override;
    ULONG Release() noexcept override;

    HRESULT GetSupportedVersions(HANDLE hPrinter, int** ppVersions, int* pcVersions) override;
    HRESULT BindPrinter(HANDLE hPrinter, int iVersion, DWORD* pdwOptions, int* pcNamespaces,
                        BSTR** ppNamespaces) override;
    HRESULT PublishPrintTicketHelperInterface(IUnknown* poHelper) override;
    HRESULT QueryDeviceDefaultNamespace(BSTR* pbstrNamespace) override;
    HRESULT ConvertPrintTicketToDevMode(const BYTE* pbTicket, DWORD cbTicket, ULONG cbDevmodeIn,
                                        const DEVMODEW* poDevmodeIn, ULONG* pcbDevmodeOut,
                                        DEVMODEW** ppDevmodeOut) override;
    HRESULT ConvertDevModeToPrintTicket(ULONG cbDevmode, const DEVMODEW* poDevmode,
                                        const BYTE* pbTicket, DWORD cbTicket, BYTE** ppbTicketOut,
                                        DWORD* pcbTicketOut) override;
    HRESULT CompletePrintCapabilities(const BYTE* pbTicket, DWORD cbTicket,
                                      const BYTE* pbCapabilities, DWORD cbCapabilities,
                                      BYTE** ppbCapabilitiesOut,
                                      DWORD* pcbCapabilitiesOut) override;
    HRESULT ExpandIntentOptions(const BYTE* pbTicket, DWORD cbTicket, BYTE** ppbTicketOut,
                                DWORD* pcbTicketOut) override;
    HRESULT ValidatePrintTicket(const BYTE* pbTicket, DWORD cbTicket, BYTE** ppbTicketOut,
                                DWORD* pcbTicketOut) override;

    /// The printer of the last successful bind; null before.
    HANDLE GetBoundPrinter() const { return m_hPrinter; }

private:
    friend IUnknown* ::CreateVelkorPtProvider(PFN_VelkorPtLifetime pfnLifetime);

    ~VelkorPtProvider() override;
    /// Withdraws what the publisher was given for the bound printer.
    void Withdraw();

    std::atomic<ULONG> m_uRefCount{1};
    PFN_VelkorPtLifetime m_pfnLifetime = nullptr;  ///< told of the destruction
    HANDLE m_hPrinter = nullptr;
    IUnknown* m_poHelper = nullptr;
    bool m_fPublished = false;  ///< the publisher holds the helper for m_hPrinter
};

/// Where bound providers hand the core driver's helper: called with the
/// bound printer and the helper when a bound provider is given one, and with
/// the printer and null when the provider lets it go (released, bound to
/// another printer or given another helper). The plug-in installs it, so that
/// a settings session of its own process finds the helper.
using PFN_VelkorPtHelperPublisher = void (*)(HANDLE hPrinter, IUnknown* poHelper);
/// Installs the publisher unless one is installed already (the plug-in that
/// loaded first keeps it); null removes it. Providers made before see the
/// change too.
extern "C" QD_EXPORT void SetVelkorPtHelperPublisher(PFN_VelkorPtHelperPublisher pfnPublisher);
