// "device [PRINTER] [--bidi 0|1|2]": the printer's data model built with its
// device interface, as the workflow library builds it, and what the device
// interface made of the printer: the identification, the installed options,
// the connection state, the web links and the constraint sets in force.
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/datamodeldll/datamodelmanager.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/featureref/stringfeatureref.h"
#include "deviceinterface/deviceinterface.h"
#include "environment/printer.h"
#include "environment/productdata.h"
#include "platform/printsystem/printsystem.h"
#include "qdhost/devicereach.h"
#include "qdhost/json.h"
#include "qdhost/qdhost.h"
#include "qdhost/terminaltext.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/productstringloader.h"

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qdhost
{
namespace
{

// Builds a data model for one printer from its device interface and prints what came of it, as
// text or as a single JSON document. CommandDevice reads the operands, opens the printer and
// checks that the device can be reached unless communication is off, then sets up product data,
// strings, device interface and model in that order. GatherDeviceReport queries the populated
// model and the device interface through feature paths, which Path makes from one name or from a
// collection and its member. The resulting DeviceReport feeds both output forms, while port, model
// and product identifiers are read directly from their own objects.
FeatureIdWithContext Path(const char16_t* pszFirst, const char16_t* pszSecond = nullptr)
{
    FeatureIdWithContext oPath{FeatureId(CVString(pszFirst))};
    if (pszSecond != nullptr)
        oPath.PushFeature(FeatureId(CVString(pszSecond)));
    return oPath;
}

/// The installable options the interface watches, and the memory it fills.
constexpr const char16_t* kOptions[] = {
    u"installable-duplex-unit-actual",
    u"installable-envelope-tray-actual",
    u"installable-finisher-qfa-actual",
    u"installable-hard-drive-actual",
    u"installable-high-capacity-feeder-actual",
    u"installable-hole-punch-unit-actual",
    u"installable-input-paper-trays-actual",
    u"installable-inserter-unit-actual",
    u"installable-job-storage-actual",
    u"installable-memory-actual",
    u"installable-output-delivery-unit-actual",
    u"installable-booklet-module-actual",
    u"installable-document-encryption-actual",
    u"installable-fax-out-actual",
    u"installable-hold-for-authentication-actual",
    u"installable-perfect-binder-actual",
};

// The order here is the order in which the links are reported; a name the model does not support
// is skipped.
constexpr const char16_t* kWebLinks[] = {
    u"web-link-system",       u"web-link-support",  u"web-link-saved-jobs",
    u"web-link-registration", u"web-link-supplies", u"web-link-documentation",
    u"web-link-homepage",
};

// Any state other than the two named ones reads as not identified, so a state added to the
// interface needs its own case here to be told apart.
std::string DetectionText(std::int32_t i)
{
    switch (i)
    {
        case DeviceInterface::s_iIdentified:
            return "identified";
        case DeviceInterface::s_iIdentifiedWithoutProductData:
            return "identified, no product data for it";
        default:
            return "not identified";
    }
}

}  // namespace

namespace
{

/// What the device interface made of the printer, gathered once and written
/// as text or as one JSON document.
struct DeviceReport
{
    // Feature name first, then the selected value's identifier as a string; unsupported options
    // have no entry.
    std::vector<std::pair<std::string, CVString>> voOptions;
    // Keeps an unsupported connection feature apart from one whose value is an empty string: JSON
    // writes null for the former and a string for the latter.
    bool fConnection = false;
    CVString sConnection;
    std::vector<std::pair<std::string, CVString>> voLinks;
    std::vector<CVString> vsSets;
    std::string sDetection;
};

// Needs a model already populated from oDevice, because options, connection and links are read
// from the model's features. Only the constraint sets and the detection state come from the device
// interface itself. The results are held as strings, so printing needs no further feature lookups.
DeviceReport GatherDeviceReport(FeatureServices& oServices, DeviceInterface& oDevice)
{
    DeviceReport r;
    for (const char16_t* psz : kOptions)
    {
        const FeatureIdWithContext oPath = Path(u"installable-options-actual-col", psz);
        // Support is tested before the option reference is fetched and dereferenced, so an option
        // this printer lacks is left out rather than read.
        if (oServices.IsFeatureSupported(oPath, true))
            r.voOptions.emplace_back(
                Text(CVString(psz)),
                oServices.GetOptionFeature(oPath)->GetValue().GetAsCpssString());
    }
    const FeatureIdWithContext oConnectionPath = Path(u"vdrv-device-connection");
    r.fConnection = oServices.IsFeatureSupported(oConnectionPath, true);
    r.sConnection = r.fConnection
                        ? oServices.GetOptionFeature(oConnectionPath)->GetValue().GetAsCpssString()
                        : CVString();
    for (const char16_t* psz : kWebLinks)
    {
        if (!oServices.IsFeatureSupported(Path(psz), true))
            continue;
        // Declared inside the loop so that each link starts from an empty string and cannot carry
        // over the previous link's text.
        CVString sLink;
        oServices.GetStringFeature(Path(psz))->GetValue(sLink,
                                                        FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
        r.voLinks.emplace_back(Text(CVString(psz)), sLink);
    }
    r.vsSets = oDevice.GetConstraintSetsInForce();
    r.sDetection = DetectionText(oDevice.GetDetectionState());
    return r;
}

}  // namespace

int CommandDevice(const Options& oOptions, const std::vector<std::string>& vsArguments)
{
    std::string sPrinter = kSamplePrinter;
    int iBidi = DeviceInterface::BIDI_FULL;
    bool fPrinter = false;
    // A level may stand before or after the printer name, and a repeated --bidi overrides the
    // earlier one. A second printer name, an empty argument, an unknown switch, or --bidi as the
    // last word with no level after it all end in the refusal below.
    for (std::size_t u = 0; u < vsArguments.size(); ++u)
    {
        const std::string& s = vsArguments[u];
        if (s == "--bidi" && u + 1 < vsArguments.size())
        {
            const std::string& sLevel = vsArguments[++u];
            // Exactly one character is accepted: "10" fails on its length and "3" on its range.
            // This check is what keeps the later cast to the flag type within 0 to 2.
            if (sLevel.size() != 1 || sLevel[0] < '0' || sLevel[0] > '2')
                return RefuseOperand("--bidi " + sLevel, "the level is 0, 1 or 2");
            // The digit's distance from '0' is the level, so "2" gives 2.
            iBidi = sLevel[0] - '0';
        }
        else if (!s.empty() && s[0] != '-' && !fPrinter)
        {
            sPrinter = s;
            fPrinter = true;
        }
        else
            return RefuseOperand(s);
    }
    // From here on the handle belongs to this function, and a return added below has to close it
    // first, as the unreachable case does.
    HANDLE hPrinter = OpenNamedPrinter(sPrinter, "device");
    if (hPrinter == nullptr)
        return kExitPrintSystem;
    const CVString sName(sPrinter.c_str());
    int iResult = kExitSuccess;
    try
    {
        CVString sPort;
        Printer().GetPrinterPort(hPrinter, sPort);
        // Without a device nothing is identified: say that no device
        // answered rather than report an empty identification. Without
        // device communication the device is not asked at all.
        if (iBidi != DeviceInterface::BIDI_NONE)
        {
            // kExitDone means the command may go on; any other value becomes the exit code.
            if (const int iUnreachable = ReportIfUnreachable("device", sPort);
                iUnreachable != kExitDone)
            {
                platform::ClosePrinter(hPrinter);
                return iUnreachable;
            }
        }
        // The strings, the device interface and the model are built on objects declared before
        // them. Leaving the block destroys them in reverse order, so the model goes before the
        // device interface, and both go before the product data and the closing of the printer
        // handle.
        ProductData oProduct;
        oProduct.Initialize(hPrinter, CVString(), ProductData::PrinterModelId, CVString());
        ProductStringLoader oStrings(oProduct);
        DeviceInterface oDevice(sName, sPort, hPrinter,
                                static_cast<DeviceInterface::_BidiFlag>(iBidi), 1, &oProduct,
                                nullptr, CVString(u"public"), CVString(u"public"), false);
        DataModelManager oModel(DataModelIds::DM_MODE_DOCUMENT, CVString(), oStrings, nullptr,
                                false, false);
        // The list holds a plain pointer to the local device interface, which stays alive longer
        // than the model because it is declared earlier.
        std::vector<DataSource*> vpoSources{&oDevice};
        oModel.PopulateFromSourceData(vpoSources, true);
        FeatureServices& oServices = oModel.GetFeatureServices();

        const DeviceReport r = GatherDeviceReport(oServices, oDevice);

        if (oOptions.fJson)
        {
            // Device texts as they are: the writer escapes them.
            JsonWriter oJson;
            oJson.BeginObject()
                .Member("command", "device")
                .Member("printer", sPrinter)
                .Member("port", Text(sPort))
                .Member("bidi", iBidi)
                .Key("identification")
                .BeginObject()
                .Member("state", r.sDetection)
                .Member("model", Text(oDevice.GetModelName()))
                .Member("systemObjectId", Text(oDevice.GetSysObjectID()))
                .EndObject()
                .Key("product")
                .BeginObject()
                .Member("id", Text(oProduct.GetPrinterProductUniqueId()))
                .Member("model", Text(oProduct.GetModelName()))
                .EndObject()
                .Key("installedOptions")
                .BeginArray();
            for (const auto& o : r.voOptions)
                oJson.BeginObject()
                    .Member("option", o.first)
                    .Member("value", Text(o.second))
                    .EndObject();
            oJson.EndArray().Key("connection");
            if (r.fConnection)
                oJson.String(Text(r.sConnection));
            else
                oJson.Null();
            oJson.Key("webLinks").BeginArray();
            for (const auto& o : r.voLinks)
                oJson.BeginObject()
                    .Member("link", o.first)
                    .Member("url", Text(o.second))
                    .EndObject();
            oJson.EndArray().Key("constraintSets").BeginArray();
            for (const CVString& sSet : r.vsSets)
                oJson.String(Text(sSet));
            oJson.EndArray().EndObject();
            // Written in one go after the outer object is closed, so a VelkorException during
            // building leaves no partial document on standard output.
            std::printf("%s\n", oJson.Text().c_str());
        }
        else
        {
            std::printf("printer: %s, port %s, bidi %d\n", TerminalLine(sPrinter).c_str(),
                        TerminalText(sPort.GetView()).c_str(), iBidi);
            std::printf("identification: %s\n", r.sDetection.c_str());
            // The line is left out only when both texts are empty; if one is known, both are
            // shown.
            if (!oDevice.GetModelName().IsEmpty() || !oDevice.GetSysObjectID().IsEmpty())
                std::printf("  model %s, system object %s\n",
                            TerminalText(oDevice.GetModelName()).c_str(),
                            TerminalText(oDevice.GetSysObjectID()).c_str());
            std::printf("  product %s, %s\n", Text(oProduct.GetPrinterProductUniqueId()).c_str(),
                        Text(oProduct.GetModelName()).c_str());
            std::printf("installed options:\n");
            for (const auto& o : r.voOptions)
                std::printf("  %-44s %s\n", o.first.c_str(), TerminalText(o.second).c_str());
            if (r.voOptions.empty())
                std::printf("  (none reported)\n");
            std::printf("connection: %s\n",
                        r.fConnection ? TerminalText(r.sConnection).c_str() : "(not supported)");
            std::printf("web links:\n");
            for (const auto& o : r.voLinks)
                std::printf("  %-24s %s\n", o.first.c_str(), TerminalText(o.second).c_str());
            if (r.voLinks.empty())
                std::printf("  (none supported)\n");
            std::string sSets;
            // The separator goes in front of every set but the first: sets A and B give "A, B",
            // and no sets leave the string empty, which prints as "(none)".
            for (const CVString& sSet : r.vsSets)
                sSets += (sSets.empty() ? "" : ", ") + TerminalText(sSet);
            std::printf("constraint sets: %s\n", sSets.empty() ? "(none)" : sSets.c_str());
        }
    }
    catch (const VelkorException& e)
    {
        // The failure is kept as the result instead of returned, so control still reaches the
        // closing of the printer below.
        iResult = ReportError(kExitCall, "device", Text(e.GetExceptionMesage()));
    }
    platform::ClosePrinter(hPrinter);
    return iResult;
}

}  // namespace qdhost
