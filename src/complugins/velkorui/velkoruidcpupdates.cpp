// VelkorUI: applying the compatibility-pack updates that a printer's data
// announce, printer by printer, with a progress window.
#include "complugins/velkorui/velkorui.h"
#include "deviceinterface/dcpupdatehandler.h"
#include "environment/printer.h"
#include "environment/productdata.h"
#include "platform/printsystem/printsystem.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/activityindicator.h"
#include "utilities/utilitiesdll/textresourceloader.h"

#include <exception>
#include <vector>

namespace
{

/// Product strings of the progress window.
constexpr unsigned int kStringTitle = 1177;
constexpr unsigned int kStringUpdatingPrinter = 536;

// Works on a copy, so the caller's string keeps its case. Used to compare printer and server names
// without regard to case.
CVString Upper(CVString s)
{
    s.MakeUpper();
    return s;
}

/// The printers that take the update: the printer itself, and with
/// `fSameDriver` every other local printer of its driver on the same server.
std::vector<CVString> PrintersToUpdate(Printer& oPrinter, bool fSameDriver)
{
    CVString sName;
    CVString sServer;
    CVString sDriver;
    oPrinter.GetPrinterName(sName);
    oPrinter.GetServerName(sServer);
    oPrinter.GetPrintDriverName(sDriver);
    // The printer itself always comes first, so the list is never empty and the caller may use
    // front().
    std::vector<CVString> vsNames{sName};
    if (!fSameDriver || sDriver.IsEmpty())
        return vsNames;
    const bool fConnection = oPrinter.IsRemotePrinterConnection();
    ByteBuffer oData;
    const DWORD c = Printer::EnumLocalPrinters(oData);
    const auto* p = reinterpret_cast<const platform::PRINTER_INFO_2W*>(oData.data());
    for (DWORD i = 0; i < c; ++i)
    {
        // The printer itself is skipped because it is already in the list; otherwise it would be
        // updated twice. Driver names are compared as they are, printer names without regard to
        // case.
        if (p[i].pPrinterName == nullptr || p[i].pDriverName == nullptr ||
            !(sDriver == p[i].pDriverName) || Upper(CVString(p[i].pPrinterName)) == Upper(sName))
            continue;
        // The server only matters when the starting printer is a connection. An entry without a
        // server name counts as having an empty one.
        if (fConnection && !(Upper(CVString(p[i].pServerName != nullptr ? p[i].pServerName
                                                                        : u"")) == Upper(sServer)))
            continue;
        vsNames.emplace_back(p[i].pPrinterName);
    }
    return vsNames;
}

}  // namespace

// The first byte of the printer's announcement value steers the run: 2 includes the other printers
// of the same driver, 3 works without the window, and other values update this printer alone with
// the window shown.
void VelkorUI::ProcessDcpUpdates(HWND hWnd, HANDLE hPrinter)
{
    Printer oPrinter;
    ByteBuffer oFlag;
    try
    {
        oPrinter.CreateAllAccessHandle(hPrinter);
        // A value that is missing or empty means there is nothing to do. The check also guarantees
        // the byte read below.
        if (!oPrinter
                 .Ombrel_cannot_use_GetPrinterData_use_GetPrinterDataMandatoryWrapper_in_Printer_class_instead(
                     DCPUpdateHandler::s_pszUpdatesPresentValue, oFlag) ||
            oFlag.empty())
            return;
    }
    catch (const VelkorException&)
    {
        return;
    }
    const BYTE bFlag = oFlag[0];
    CActivityIndicator oProgress(hWnd, 0);
    const CVString sTitle = TextResourceLoader::LoadStringW(kStringTitle);
    const std::vector<CVString> vsPrinters = PrintersToUpdate(oPrinter, bFlag == 2);
    const bool fShow = bFlag != 3;
    const CVString sMessage = TextResourceLoader::LoadStringW(kStringUpdatingPrinter);
    // Falls back to the bare printer name when formatting throws or yields nothing, so a bad text
    // resource does not stop the updates.
    const auto Message = [&sMessage](const CVString& sName)
    {
        CVString sText;
        try
        {
            sText = CVString::Format(sMessage.GetString(), sName);
        }
        catch (const std::exception&)
        {
        }
        return sText.IsEmpty() ? sName : sText;
    };
    // The window opens with the first printer's message, so that it has the
    // message line that names each printer in turn.
    if (fShow)
        oProgress.StartActivity(sTitle, Message(vsPrinters.front()), 100, 200);
    for (const CVString& sName : vsPrinters)
    {
        // One printer's failure leaves the others to their update.
        try
        {
            if (fShow)
                oProgress.UpdateActivityMessage(Message(sName));
            Printer oEach;
            oEach.CreateAllAccessHandle(sName.GetString());
            // Done before the product data are read and the mappings renewed, so that the steps
            // below do not meet entries cached from before the update.
            Printer::InvalidateAllDevmodeAndPrintTicketProviderCaches(oEach.GetPrinterHandle());
            ProductData oProductData(oEach.GetPrinterHandle(), CVString(),
                                     ProductData::PrinterModelId, CVString());
            oProductData.UpdateRegistryMappings(CVString(), true);
            DCPUpdateHandler::UpdateVersionMapping(oEach, oProductData);
            // Follows the two mapping updates, so that the initialization runs with the new
            // mappings in place.
            PrinterEvent_Phase2Initialization(sName, oEach, 10500);
            // Lets go of the data model before the next round, so that the next printer does not
            // start with this one's.
            m_oReusableWorkflow.ReleaseDataModel();
        }
        catch (const std::exception&)
        {
        }
    }
    if (fShow)
        oProgress.StopActivity();
    // Removed only after the loop, and only from the printer that announced the updates. As the
    // loop swallows the failures of single printers, this point is reached after those too.
    oPrinter
        .Ombrel_cannot_use_DeletePrinterData_use_DeletePrinterDataMandatoryWrapper_in_Printer_class_instead(
            DCPUpdateHandler::s_pszUpdatesPresentValue);
}
