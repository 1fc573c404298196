// The "mxdc-area" command: the imageable area of a page on the XPS path, as
// the plug-in's XPS imageable-area object adjusts it for a DEVMODE.
//
//   mxdc-area PRINTER [--devmode FILE] --rect LEFT,TOP,RIGHT,BOTTOM
//
// The object comes from the plug-in's class factory for IPrintOemUIMXDC;
// without a DEVMODE file, the printer's default DEVMODE is adjusted.
// Exit status: 0, 2 usage, 3 the printer or a missing file, 4 a failed
// call, 6 a file that holds no DEVMODE.
#include "platform/com/unknown.h"
#include "platform/core/text.h"
#include "platform/modules/moduleloader.h"
#include "platform/printsystem/documentproperties.h"
#include "platform/printsystem/printoeminterfaces.h"
#include "platform/printsystem/printsystem.h"
#include "qdhost/inputfile.h"
#include "qdhost/numbers.h"
#include "qdhost/qdhost.h"
#include "qdhost/report.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace qdhost
{

namespace
{

// Splits the text at commas and converts each part with ReadWholeNumber, so "0,,10,20" fails on
// its empty second part. `o` is written only once four numbers have been read; a failed parse
// leaves it as it was. The order of the edges is not checked: a left beyond the right is passed on
// as given.
bool ParseRect(const std::string& s, RECT& o)
{
    std::vector<LONG> vl;
    std::stringstream oIn(s);
    std::string sPart;
    while (std::getline(oIn, sPart, ','))
    {
        // The bounds are those of a 32-bit signed integer, so the cast to LONG below loses
        // nothing.
        const std::optional<long long> oll = ReadWholeNumber(sPart, -2147483648LL, 2147483647LL);
        if (!oll)
            return false;
        vl.push_back(static_cast<LONG>(*oll));
    }
    if (vl.size() != 4)
        return false;
    o = {vl[0], vl[1], vl[2], vl[3]};
    return true;
}

std::string RectText(const RECT& o)
{
    return std::to_string(o.left) + "," + std::to_string(o.top) + "," + std::to_string(o.right) +
           "," + std::to_string(o.bottom);
}

}  // namespace

int CommandMxdcArea(const Options& oOptions, const std::vector<std::string>& vsArguments)
{
    if (vsArguments.size() > 5)
        return RefuseOperand(vsArguments[5]);
    // The printer plus one or two option pairs makes three or five words. The loop below relies on
    // this odd count: every option it meets has a value after it.
    if (vsArguments.size() != 3 && vsArguments.size() != 5)
        return kExitUsage;
    std::string sDevmodeFile;
    RECT oArea{};
    bool fRect = false;
    // Word 0 is the printer, so the pairs start at 1 and, with five words, at 3. An option given
    // twice keeps its last value.
    for (std::size_t i = 1; i + 1 < vsArguments.size(); i += 2)
    {
        if (vsArguments[i] == "--devmode")
            sDevmodeFile = vsArguments[i + 1];
        else if (vsArguments[i] == "--rect")
        {
            if (!ParseRect(vsArguments[i + 1], oArea))
                return RefuseOperand("--rect " + vsArguments[i + 1],
                                     "the area is four whole numbers l,t,r,b");
            fRect = true;
        }
        else
            return RefuseOperand(vsArguments[i]);
    }
    // Three words can be "PRINTER --devmode FILE", which passes the count but gives no area.
    if (!fRect)
        return kExitUsage;
    std::vector<BYTE> vbDevmode;
    // The file is read before the printer is opened, so this return has no handle to close. From
    // OpenNamedPrinter on, each way out closes hPrinter.
    if (!sDevmodeFile.empty())
        if (const int iExit = ReadDevmodeFile("mxdc-area", "--devmode", sDevmodeFile, vbDevmode);
            iExit != kExitDone)
            return iExit;
    const std::u16string sPrinter = platform::Utf8ToUtf16(vsArguments[0]);
    HANDLE hPrinter = OpenNamedPrinter(vsArguments[0], "mxdc-area");
    if (hPrinter == nullptr)
        return kExitNotFound;
    if (!vbDevmode.empty())
        if (const int iExit = CheckDevmodeWithDriver("mxdc-area", "--devmode", sDevmodeFile,
                                                     vsArguments[0], vbDevmode);
            iExit != kExitDone)
        {
            platform::ClosePrinter(hPrinter);
            return iExit;
        }
    // Without a DEVMODE file, the printer's default DEVMODE.
    if (vbDevmode.empty())
    {
        vbDevmode = PrinterDefaultDevmode(hPrinter, sPrinter);
        if (vbDevmode.empty())
        {
            platform::ClosePrinter(hPrinter);
            return ReportError(kExitCall, "mxdc-area",
                               "the printer's default DEVMODE cannot be had");
        }
    }
    Report oReport(oOptions, "mxdc-area " + vsArguments[0]);
    HMODULE hPlugin = platform::LoadLibrary(u"qdui.dll");
    // A module that does not load and one without the export both leave fnGet null, and both are
    // reported as ERROR_MOD_NOT_FOUND.
    auto fnGet = hPlugin == nullptr ? nullptr
                                    : reinterpret_cast<PFN_DllGetClassObject>(
                                          platform::GetProcAddress(hPlugin, "DllGetClassObject"));
    if (fnGet == nullptr)
    {
        oReport.Step("LoadLibrary(qdui.dll)", HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND), "");
        platform::ClosePrinter(hPrinter);
        return oReport.Finish(HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND), kExitModule);
    }
    void* pvFactory = nullptr;
    HRESULT hr = fnGet(CLSID_OEMUI, IID_IClassFactory, &pvFactory);
    oReport.Step("DllGetClassObject(CLSID_OEMUI, IClassFactory)", hr, "");
    // Failure is assumed until AdjustImageableArea succeeds. A CreateInstance that reports success
    // but yields no object therefore still ends with kExitCall, although hr holds a success code.
    int iExit = kExitCall;
    if (SUCCEEDED(hr))
    {
        auto* poFactory = static_cast<IClassFactory*>(pvFactory);
        void* pv = nullptr;
        hr = poFactory->CreateInstance(nullptr, IID_IPrintOemUIMXDC, &pv);
        oReport.Step("CreateInstance(IPrintOemUIMXDC)", hr, pv != nullptr ? "object" : "none");
        // The created object holds its own reference, so the factory can go whether or not the
        // creation succeeded.
        poFactory->Release();
        if (SUCCEEDED(hr) && pv != nullptr)
        {
            auto* poArea = static_cast<IPrintOemUIMXDC*>(pv);
            // The call changes oArea in place, so the text of the area given is taken first for
            // the "before -> after" step.
            const std::string sBefore = RectText(oArea);
            // The size is that of the whole buffer, including any driver data behind the public
            // DEVMODE fields. The 0 and the null pointer pass no separate OEM DEVMODE.
            hr = poArea->AdjustImageableArea(hPrinter, static_cast<DWORD>(vbDevmode.size()),
                                             reinterpret_cast<const DEVMODEW*>(vbDevmode.data()), 0,
                                             nullptr, &oArea);
            oReport.Step("AdjustImageableArea", hr, sBefore + " -> " + RectText(oArea));
            poArea->Release();
            if (SUCCEEDED(hr))
                iExit = kExitSuccess;
        }
    }
    // The handle was lent to the plug-in's object, so it is closed only after that object is
    // released.
    platform::ClosePrinter(hPrinter);
    return oReport.Finish(hr, iExit);
}

}  // namespace qdhost
