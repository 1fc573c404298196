// "status [PRINTER] [--watch]": what the printer reports about itself, read
// over SNMP as the driver's background poll reads it: location, alerts,
// toners and trays. With --watch it polls every three seconds and prints the
// record again whenever it changed, until interrupted.
#include "datamodel/attributes/valueid.h"
#include "deviceinterface/devicestatussnmp.h"
#include "environment/printer.h"
#include "environment/productdata.h"
#include "platform/printsystem/printsystem.h"
#include "qdhost/qdhost.h"
#include "qdhost/terminaltext.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

namespace qdhost
{
namespace
{

volatile std::sig_atomic_t g_bInterrupted = 0;

void OnInterrupt(int)
{
    g_bInterrupted = 1;
}

/// A value's keyword; its number when the vocabulary has none.
std::string Keyword(DWORD dwValue)
{
    if (dwValue == DEVICE_STATUS_VALUE_UNSPECIFIED)
        return "unspecified";
    return TerminalText(
        ValueId(static_cast<DataModelIds::tagValueEnum>(dwValue)).GetAsCpssString());
}

std::string Level(LONG lLevel)
{
    return lLevel == -1 ? "unknown" : std::to_string(lLevel);
}

/// The reader with its download reachable: one poll on the calling thread.
class StatusReader final : public DeviceStatusSNMP
{
public:
    StatusReader() : DeviceStatusSNMP(nullptr, CVString(), CVString(), s_ullReadStatus) {}
    ~StatusReader() override { ShutDownThreads(); }
    bool Poll() { return Update(); }
};

std::string Describe(const DeviceStatusRecord& o, bool bAnswered)
{
    std::string s = bAnswered ? "" : "(the printer did not answer every question)\n";
    s += "location: " + TerminalText(o.sPrinterLocation) + "\n";
    for (const _AlertInfo& oAlert : o.voAlerts)
        s += "alert: " + Keyword(oAlert.dwSeverity) + " " + TerminalText(oAlert.sText) +
             (oAlert.sLocation.IsEmpty() ? "" : " (" + TerminalText(oAlert.sLocation) + ")") + "\n";
    s += "toner: black " + Level(o.lBlackLevel) + ", cyan " + Level(o.lCyanLevel) + ", magenta " +
         Level(o.lMagentaLevel) + ", yellow " + Level(o.lYellowLevel) + "\n";
    for (const _TrayState& oTray : o.voTrays)
        s += "tray: " + Keyword(oTray.dwTray) + " " + Keyword(oTray.dwTrayStatus) + ", level " +
             std::to_string(oTray.lLevel) + ", " + Keyword(oTray.dwMediaType) +
             (oTray.sMediaText.IsEmpty() ? "" : " (" + TerminalText(oTray.sMediaText) + ")") + "\n";
    return s;
}

}  // namespace

int CommandStatus(const Options&, const std::vector<std::string>& vsArguments)
{
    std::string sPrinter = kSamplePrinter;
    bool bWatch = false;
    for (const std::string& s : vsArguments)
    {
        if (s == "--watch")
            bWatch = true;
        else if (!s.empty() && s[0] != '-')
            sPrinter = s;
        else
            return kExitUsage;
    }
    HANDLE hPrinter = OpenNamedPrinter(sPrinter);
    if (hPrinter == nullptr)
        return kExitPrintSystem;
    CVString sPort;
    {
        Printer oPrinter;
        oPrinter.GetPrinterPort(hPrinter, sPort);
    }
    int iResult = kExitSuccess;
    {
        // The printer's model names its product data, whose toner type says
        // which supplies to ask for.
        ProductData oProduct(hPrinter, CVString(), ProductData::PrinterModelId, CVString());
        StatusReader oReader;
        // Started without a download of its own: each poll below is one.
        oReader.Initialize(TERMINATION_MODE_CACHE_ONLY, sPort, &oProduct, false);
        std::signal(SIGINT, &OnInterrupt);
        std::signal(SIGTERM, &OnInterrupt);
        std::string sLast;
        do
        {
            const bool bAnswered = oReader.Poll();
            const std::string sNow = Describe(oReader.GetRecord(), bAnswered);
            if (sNow != sLast)
            {
                std::printf("%s%s", sLast.empty() ? "" : "\n", sNow.c_str());
                std::fflush(stdout);
                sLast = sNow;
            }
            for (int i = 0; bWatch && i < 30 && g_bInterrupted == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } while (bWatch && g_bInterrupted == 0);
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
    }
    platform::ClosePrinter(hPrinter);
    return iResult;
}

}  // namespace qdhost
