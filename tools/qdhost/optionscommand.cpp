// "options [PRINTER] [--rules FILE]": the options installed on the printer as
// auto-configuration finds them, asked of the printer's SNMP agent by the
// mapping rules of its product data (or of FILE), one "feature: value" line
// per rule that has a result.
#include "deviceinterface/autoconfig.h"
#include "environment/printer.h"
#include "environment/productdata.h"
#include "platform/printsystem/printsystem.h"
#include "qdhost/inputfile.h"
#include "qdhost/json.h"
#include "qdhost/qdhost.h"
#include "qdhost/terminaltext.h"

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

namespace qdhost
{

int CommandOptions(const Options& oOptions, const std::vector<std::string>& vsArguments)
{
    std::string sPrinter = kSamplePrinter;
    bool fPrinter = false;
    std::string sRulesFile;
    for (std::size_t i = 0; i < vsArguments.size(); ++i)
    {
        const std::string& s = vsArguments[i];
        if (s == "--rules" && i + 1 < vsArguments.size())
            sRulesFile = vsArguments[++i];
        else if (!s.empty() && s[0] != '-' && !fPrinter)
        {
            sPrinter = s;
            fPrinter = true;
        }
        else
            return ReportUsageError("options", "\"" + TerminalLine(s) +
                                                   "\": expected options [PRINTER] "
                                                   "[--rules FILE]");
    }
    // The rules file is read, and its rules checked, before the device is
    // asked anything.
    std::string sRulesText;
    if (!sRulesFile.empty())
        if (const int iExit = ReadInputFile("options", "--rules", sRulesFile, sRulesText);
            iExit != kExitDone)
            return iExit;
    HANDLE hPrinter = OpenNamedPrinter(sPrinter, "options");
    if (hPrinter == nullptr)
        return kExitNotFound;
    CVString sPort;
    {
        Printer oPrinter;
        oPrinter.GetPrinterPort(hPrinter, sPort);
    }
    int iResult = kExitSuccess;
    {
        // The printer's model names its product data, whose rules say which
        // options to ask the device about.
        ProductData oProduct(hPrinter, CVString(), ProductData::PrinterModelId, CVString());
        std::string sRules;
        if (!sRulesFile.empty())
            sRules = sRulesText;
        else
        {
            ByteBuffer oBytes;
            if (oProduct.LoadFile(ProductData::InfoAutoPath, oBytes))
                sRules.assign(oBytes.begin(), oBytes.end());
        }
        std::vector<AutoConfigInfo> voRules;
        std::string sProblem;
        CVString sModel;
        oProduct.GetInfo(ProductData::InfoModel, sModel);
        if (!AutoConfig::ParseRules(sRules, sModel, false, voRules, sProblem))
        {
            // The user's file that holds no rules is bad input; the product
            // data's own rules that do not read are said and the defaults
            // stand.
            if (!sRulesFile.empty())
                iResult = ReportError(
                    kExitBadInput, "options",
                    "--rules " + PrintableName(sRulesFile) + ": " + TerminalLine(sProblem));
            else
                std::fprintf(stderr, "qdhost: options: the rules are not read: %s\n",
                             TerminalLine(sProblem).c_str());
        }
        std::map<CVString, CVString> mVariables;
        const bool fAnswered =
            iResult == kExitSuccess &&
            AutoConfig::ExecuteRules(sPort, CVString(), nullptr, voRules, mVariables);
        // A rules file that could not be read was said once, with nothing
        // after it.
        if (iResult == kExitSuccess && oOptions.fJson)
        {
            // The device's answers as they are: the writer escapes them.
            JsonWriter oJson;
            oJson.BeginObject()
                .Member("command", "options")
                .Member("printer", sPrinter)
                .Member("port", Text(sPort))
                .Member("rules", sRulesFile.empty() ? std::string("product data") : sRulesFile)
                .Member("answered", fAnswered)
                .Key("options")
                .BeginArray();
            for (const AutoConfigInfo& o : voRules)
                if (!o.bFlag && !o.sResult.IsEmpty())
                    oJson.BeginObject()
                        .Member("feature", Text(o.sSecond))
                        .Member("value", Text(o.sResult))
                        .EndObject();
            std::printf("%s\n", oJson.EndArray().EndObject().Text().c_str());
        }
        else if (iResult == kExitSuccess)
        {
            if (!fAnswered)
                std::printf("(the printer did not answer: the defaults stand)\n");
            bool fAny = false;
            for (const AutoConfigInfo& o : voRules)
                if (!o.bFlag && !o.sResult.IsEmpty())
                {
                    std::printf("%s: %s\n", TerminalText(o.sSecond).c_str(),
                                TerminalText(o.sResult).c_str());
                    fAny = true;
                }
            if (fAnswered && !fAny)
                std::printf("(none reported)\n");
        }
    }
    platform::ClosePrinter(hPrinter);
    return iResult;
}

}  // namespace qdhost
