// "status [PRINTER] [--watch]": what the printer reports about itself, read
// over SNMP as the driver's background poll reads it: location, alerts,
// toners and trays. With --watch it polls every three seconds and prints the
// record again whenever it changed, until interrupted.
#include "datamodel/attributes/valueid.h"
#include "deviceinterface/devicestatussnmp.h"
#include "deviceinterface/devicestatussnmprules.h"
#include "environment/printer.h"
#include "environment/productdata.h"
#include "platform/printsystem/printsystem.h"
#include "qdhost/devicereach.h"
#include "qdhost/json.h"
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

/// A level as the Printer MIB gives it: a percentage, or one of its
/// markers in words.
std::string Level(LONG lLevel)
{
    switch (lLevel)
    {
        case -3:
            return "some remain";
        case -2:
            return "unknown";
        case -1:
            return "no limit";
        default:
            return std::to_string(lLevel);
    }
}

/// A toner level of the status record: a percentage, -3 "some remain", or
/// the record's own -1 for a supply whose level is not known (the reader
/// keeps the Printer MIB's -1 and -2 of a supply as no level), never "no
/// limit".
std::string TonerLevel(LONG lLevel)
{
    return lLevel == DeviceStatusSNMPRules::s_lNoLevel ? "unknown" : Level(lLevel);
}

/// Why a question was not asked of the device: the product data lacks what
/// it needs; empty when every question can be asked.
struct Unasked
{
    std::string sToner;  ///< why the toner levels were not asked
};

Unasked WhatProductDataKeepsFromBeingAsked(ProductData& oProduct)
{
    Unasked o;
    // The printers of the quorin family are asked by their own arc, without
    // the order of toner supplies.
    if (Keyword(static_cast<DWORD>(oProduct.GetControllerFamily())) == "vdrv-quorin")
        return o;
    CVString sOrder;
    oProduct.GetInfo(ProductData::InfoTonerType, sOrder);
    if (DeviceStatusSNMPRules::FindTonerOrder(sOrder) == nullptr)
        o.sToner = sOrder.IsEmpty() ? "the product data names no toner type"
                                    : "the product data's toner type \"" + Text(sOrder) +
                                          "\" is not one the status reader knows";
    return o;
}

/// The reader with its download reachable: one poll on the calling thread.
class StatusReader final : public DeviceStatusSNMP
{
public:
    StatusReader() : DeviceStatusSNMP(nullptr, CVString(), CVString(), s_ullReadStatus) {}
    ~StatusReader() override { ShutDownThreads(); }
    /// One poll of what the command shows: the alerts and location, the
    /// toner levels and the trays, each answered or not.
    struct Answers
    {
        bool fAlerts = false;
        bool fToner = false;
        bool fTrays = false;
    };
    Answers Poll()
    {
        Answers o;
        o.fAlerts = UpdateStatusString();
        o.fToner = UpdateTonerLevels();
        o.fTrays = UpdateTrayStatus();
        return o;
    }
};

// Each item of the record is written by a function of its own, so that the
// text of the device passes through one place for each.
std::string LocationLine(const DeviceStatusRecord& o)
{
    return "location: " + TerminalText(o.sPrinterLocation) + "\n";
}

std::string AlertLine(const _AlertInfo& oAlert)
{
    return "alert: " + Keyword(oAlert.dwSeverity) + " " + TerminalText(oAlert.sText) +
           (oAlert.sLocation.IsEmpty() ? "" : " (" + TerminalText(oAlert.sLocation) + ")") + "\n";
}

std::string TonerLine(const DeviceStatusRecord& o, const Unasked& oUnasked, bool fAnswered)
{
    if (!oUnasked.sToner.empty())
        return "toner: not asked: " + oUnasked.sToner + "\n";
    if (!fAnswered)
        return "toner: the printer did not answer\n";
    return "toner: black " + TonerLevel(o.lBlackLevel) + ", cyan " + TonerLevel(o.lCyanLevel) +
           ", magenta " + TonerLevel(o.lMagentaLevel) + ", yellow " + TonerLevel(o.lYellowLevel) +
           "\n";
}

std::string TrayLine(const _TrayState& oTray)
{
    return "tray: " + Keyword(oTray.dwTray) + " " + Keyword(oTray.dwTrayStatus) + ", level " +
           Level(oTray.lLevel) + ", " + Keyword(oTray.dwMediaType) +
           (oTray.sMediaText.IsEmpty() ? "" : " (" + TerminalText(oTray.sMediaText) + ")") + "\n";
}

/// The questions the device left unanswered, in words; empty when it
/// answered every question it was asked.
std::string Unanswered(const StatusReader::Answers& oAnswers, const Unasked& oUnasked)
{
    std::string s;
    if (!oAnswers.fAlerts)
        s += "alerts and location";
    if (!oAnswers.fToner && oUnasked.sToner.empty())
        s += std::string(s.empty() ? "" : ", ") + "toner levels";
    if (!oAnswers.fTrays)
        s += std::string(s.empty() ? "" : ", ") + "trays";
    return s;
}

std::string Describe(const DeviceStatusRecord& o, const StatusReader::Answers& oAnswers,
                     const Unasked& oUnasked)
{
    // Questions the product data kept back are said where they belong; only
    // the device's own silences make this line.
    const std::string sUnanswered = Unanswered(oAnswers, oUnasked);
    std::string s = sUnanswered.empty()
                        ? ""
                        : "(the printer did not answer every question: " + sUnanswered + ")\n";
    s += LocationLine(o);
    for (const _AlertInfo& oAlert : o.voAlerts)
        s += AlertLine(oAlert);
    s += TonerLine(o, oUnasked, oAnswers.fToner);
    for (const _TrayState& oTray : o.voTrays)
        s += TrayLine(oTray);
    return s;
}

/// A level in the JSON document: the number, or the marker's word.
void JsonLevel(JsonWriter& oJson, const char* pszKey, LONG lLevel, bool fToner = false)
{
    oJson.Key(pszKey);
    if (lLevel >= 0)
        oJson.Number(static_cast<long long>(lLevel));
    else
        oJson.String(fToner ? TonerLevel(lLevel) : Level(lLevel));
}

std::string DescribeJson(const DeviceStatusRecord& o, const StatusReader::Answers& oAnswers,
                         const Unasked& oUnasked, const std::string& sPrinter)
{
    JsonWriter oJson;
    oJson.BeginObject()
        .Member("command", "status")
        .Member("printer", sPrinter)
        .Member("unanswered", Unanswered(oAnswers, oUnasked))
        .Member("location", Text(o.sPrinterLocation))
        .Key("alerts")
        .BeginArray();
    for (const _AlertInfo& oAlert : o.voAlerts)
        oJson.BeginObject()
            .Member("severity", Keyword(oAlert.dwSeverity))
            .Member("text", Text(oAlert.sText))
            .Member("location", Text(oAlert.sLocation))
            .EndObject();
    oJson.EndArray().Key("toner");
    if (!oUnasked.sToner.empty())
        oJson.BeginObject().Member("notAsked", oUnasked.sToner).EndObject();
    else if (!oAnswers.fToner)
        oJson.BeginObject().Member("noAnswer", true).EndObject();
    else
    {
        oJson.BeginObject();
        JsonLevel(oJson, "black", o.lBlackLevel, true);
        JsonLevel(oJson, "cyan", o.lCyanLevel, true);
        JsonLevel(oJson, "magenta", o.lMagentaLevel, true);
        JsonLevel(oJson, "yellow", o.lYellowLevel, true);
        oJson.EndObject();
    }
    oJson.Key("trays").BeginArray();
    for (const _TrayState& oTray : o.voTrays)
    {
        oJson.BeginObject()
            .Member("tray", Keyword(oTray.dwTray))
            .Member("status", Keyword(oTray.dwTrayStatus));
        JsonLevel(oJson, "level", oTray.lLevel);
        oJson.Member("mediaType", Keyword(oTray.dwMediaType))
            .Member("mediaText", Text(oTray.sMediaText))
            .EndObject();
    }
    oJson.EndArray().EndObject();
    return oJson.Text() + "\n";
}

}  // namespace

int CommandStatus(const Options& oOptions, const std::vector<std::string>& vsArguments)
{
    std::string sPrinter = kSamplePrinter;
    bool bWatch = false;
    bool fPrinter = false;
    for (const std::string& s : vsArguments)
    {
        if (s == "--watch")
            bWatch = true;
        else if (!s.empty() && s[0] != '-' && !fPrinter)
        {
            sPrinter = s;
            fPrinter = true;
        }
        else
            return ReportUsageError(
                "status", "\"" + TerminalLine(s) + "\": expected status [PRINTER] [--watch]");
    }
    HANDLE hPrinter = OpenNamedPrinter(sPrinter, "status");
    if (hPrinter == nullptr)
        return kExitPrintSystem;
    CVString sPort;
    {
        Printer oPrinter;
        oPrinter.GetPrinterPort(hPrinter, sPort);
    }
    int iResult = kExitSuccess;
    if (const int iUnreachable = ReportIfUnreachable("status", sPort); iUnreachable != kExitDone)
    {
        platform::ClosePrinter(hPrinter);
        return iUnreachable;
    }
    {
        // The printer's model names its product data, whose toner type says
        // which supplies to ask for.
        ProductData oProduct(hPrinter, CVString(), ProductData::PrinterModelId, CVString());
        const Unasked oUnasked = WhatProductDataKeepsFromBeingAsked(oProduct);
        StatusReader oReader;
        // Started without a download of its own: each poll below is one.
        oReader.Initialize(TERMINATION_MODE_CACHE_ONLY, sPort, &oProduct, false);
        std::signal(SIGINT, &OnInterrupt);
        std::signal(SIGTERM, &OnInterrupt);
        std::string sLast;
        do
        {
            const StatusReader::Answers oAnswers = oReader.Poll();
            const std::string sNow =
                oOptions.fJson ? DescribeJson(oReader.GetRecord(), oAnswers, oUnasked, sPrinter)
                               : Describe(oReader.GetRecord(), oAnswers, oUnasked);
            if (sNow != sLast)
            {
                std::printf("%s%s", sLast.empty() || oOptions.fJson ? "" : "\n", sNow.c_str());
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
