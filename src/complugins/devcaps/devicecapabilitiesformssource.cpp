/*
 * Turns a printer name and an optional DEVMODE into watermark form records. GetForms opens the
 * printer, wraps a private DEVMODE copy, asks a fresh handler for the paper entries and keeps
 * number, size and name of each. Install must run before the capture can reach this source.
 */
#include "complugins/devcaps/devicecapabilitiesformssource.h"

#include "complugins/devcaps/msdevicecapabilities.h"
#include "complugins/vdevmode/vdevmode.h"
#include "environment/printer.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <memory>
#include <vector>

std::vector<WatermarkFormRecord> DeviceCapabilitiesFormsSource::GetForms(const WCHAR* pszPrinter,
                                                                         const DEVMODEW* pDevMode)
{
    std::vector<WatermarkFormRecord> vo;
    if (pszPrinter == nullptr)
        return vo;
    try
    {
        Printer oPrinter(pszPrinter, false);
        const HANDLE hPrinter = oPrinter.GetPrinterHandle();
        if (!Printer::IsValidHandle(hPrinter))
            return vo;
        // The DEVMODE is only read: the copy keeps the caller's bytes as
        // they are.
        std::vector<BYTE> vbDevmode;
        // Declared after the byte buffer it wraps, so it is destroyed first.
        std::unique_ptr<VDevmode> poDevmode;
        if (pDevMode != nullptr)
        {
            // The private driver part follows the public one, so both sizes make up the copy.
            const DWORD cb = static_cast<DWORD>(pDevMode->dmSize) + pDevMode->dmDriverExtra;
            const auto* pb = reinterpret_cast<const BYTE*>(pDevMode);
            vbDevmode.assign(pb, pb + cb);
            poDevmode =
                std::make_unique<VDevmode>(reinterpret_cast<DEVMODEW*>(vbDevmode.data()), cb);
        }
        MSDeviceCapabilities oHandler;
        std::vector<DevCapsPaperEntry> voPapers;
        if (oHandler.GetPaperDatabaseCachedDeviceCapabilitiesVector(
                hPrinter, poDevmode.get(), voPapers) != devcaps::kPrivateSuccess)
            return vo;
        for (const DevCapsPaperEntry& e : voPapers)
            vo.push_back({e.wPaperNumber, e.lWidth, e.lLength,
                          std::u16string(devcaps::NameOf(e.szName, 64).GetString())});
    }
    catch (const VelkorException&)
    {
        // A throw midway through the copy loop could leave some forms; callers get a full list or
        // none.
        vo.clear();
    }
    return vo;
}

void DeviceCapabilitiesFormsSource::Install()
{
    // Static storage keeps the registered pointer valid after Install returns.
    static DeviceCapabilitiesFormsSource s_oSource;
    IWatermarkFormsSource::SetSource(&s_oSource);
}
