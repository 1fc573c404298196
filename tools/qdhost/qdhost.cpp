// The host program: plays the print system on a machine root of its own. It
// loads the driver's libraries by their Windows module names, as the print
// system would, and reports what it did; the print-system flows join it as the
// libraries gain them.
//
// Commands: "demo" (the default) loads the libraries and lists the sample
// printer's model and its job ticket as the print stream carries it;
// "libraries" only loads the libraries; "model" only lists the model;
// "ticket" prints the model's job ticket, as a document and in its PJL form.
#include "datamodel/attributes/attribute.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/listvalue.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/datamodeldll/datamodelmanager.h"
#include "datamodel/settings/defaultsettings.h"
#include "datamodel/settings/settings.h"
#include "datamodel/translators/vpiftranslator.h"
#include "environment/productdata.h"
#include "platform/core/text.h"
#include "platform/modules/moduleloader.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/idatasource.h"
#include "utilities/utilitiesdll/productstringloader.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

using namespace DataModelIds;

std::string Text(const CVString& s)
{
    return platform::Utf16ToUtf8(s.GetView());
}

FeatureIdWithContext PathOf(std::initializer_list<const char16_t*> apszFeatures)
{
    FeatureIdWithContext oPath;
    for (const char16_t* psz : apszFeatures)
        oPath.PushSetting(FeatureId(CVString(psz)));
    return oPath;
}

std::vector<ValueId> Values(const FeatureIdWithContext& oPath,
                            std::initializer_list<const char16_t*> apszValues)
{
    std::vector<ValueId> vo;
    for (const char16_t* psz : apszValues)
        vo.emplace_back(FeatureId(oPath.GetSetting().GetFeatureEnum()), CVString(psz));
    return vo;
}

/// The sample printer as the host describes it: its job and media features
/// with their supported values and its standard defaults.
class HostDataSource final : public DataSource
{
public:
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        Settings& oDefaults = oInterfaces.GetAdvancedDefaultSettingsInterface().GetSettings(
            DEFAULT_SETTINGS_STANDARD);
        FeatureIdList oRoot;
        for (const char16_t* psz : {u"copies", u"sides", u"media-col"})
            oRoot.AddFeature(FeatureId(CVString(psz)));
        oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oRoot, false);
        oCaps.AddListOfFeaturesSupportedCapability(PathOf({u"media-col"}),
                                                   FeatureId(CVString(u"media-size-name")), false);

        const FeatureIdWithContext oCopies = PathOf({u"copies"});
        oCaps.AddIntegerRangeCapability(oCopies, 1, 999);
        oDefaults.SetIntegerValue(oCopies, 1);
        Option(oCaps, oDefaults, PathOf({u"sides"}),
               {u"one-sided", u"two-sided-long-edge", u"two-sided-short-edge"});
        Option(oCaps, oDefaults, PathOf({u"media-col", u"media-size-name"}),
               {u"iso-a4", u"na-letter"});
    }
    void UpdateCurrentSettings(FeatureServices&) override {}

private:
    static void Option(ICapabilitiesIntegrator& oCaps, Settings& oDefaults,
                       const FeatureIdWithContext& oPath,
                       std::initializer_list<const char16_t*> apszValues)
    {
        const std::vector<ValueId> vo = Values(oPath, apszValues);
        oCaps.AddOptionsCapability(oPath, vo, false);
        oDefaults.SetOptionValue(oPath, vo.front());
    }
};

/// One line per current setting: its path, value and supported values.
void ListSettings(DataModelManager& oModel, const ListValue& oList,
                  const FeatureIdWithContext& oParent, const std::string& sParent)
{
    const Settings& oCurrent = oModel.GetCurrentSettingsRef();
    CapabilitiesManager& oCaps = oModel.GetCapabilitiesManagerRef();
    for (std::uint32_t u = 0; u < oList.GetNumberOfAttributes(); ++u)
    {
        const Attribute* poAttribute = oList.FindAttributeByIndex(u);
        if (poAttribute == nullptr || poAttribute->GetAttributeIdPtr() == nullptr ||
            poAttribute->GetAttributeValuePtr() == nullptr)
            continue;
        const std::unique_ptr<SettingIdWithContext> poPath =
            oCurrent.GetSettingIdWithContextForChild(oParent, *poAttribute->GetAttributeIdPtr(),
                                                     true);
        const auto* poFeaturePath = dynamic_cast<const FeatureIdWithContext*>(poPath.get());
        if (poFeaturePath == nullptr)
            continue;
        const AttributeValue& oValue = *poAttribute->GetAttributeValuePtr();
        const std::string sPath =
            (sParent.empty() ? "" : sParent + "/") +
            Text(FeatureId(poFeaturePath->GetSetting().GetFeatureEnum()).GetUniqueName());
        if (oValue.GetAttributeValueType() == AVTE_LISTOFATTRIBUTES)
        {
            ListSettings(oModel, static_cast<const ListValue&>(oValue), *poFeaturePath, sPath);
            continue;
        }
        std::string sSupported;
        std::vector<ValueId> voValues;
        int iMin = 0;
        int iMax = 0;
        if (oCaps.GetOptions(*poFeaturePath, voValues))
        {
            for (const ValueId& o : voValues)
                sSupported += (sSupported.empty() ? "" : " ") + Text(o.GetAsCpssString());
        }
        else if (oCaps.GetIntegerRange(*poFeaturePath, iMin, iMax))
            sSupported = std::to_string(iMin) + ".." + std::to_string(iMax);
        std::printf("  %-32s %-22s supported: %s\n", sPath.c_str(),
                    Text(oValue.GetAsCpssString()).c_str(), sSupported.c_str());
    }
}

int ListModel()
{
    ProductData oProduct;
    ProductStringLoader oStrings(oProduct);
    DataModelManager oModel(DM_MODE_DOCUMENT, CVString(), oStrings, nullptr, false, false);
    HostDataSource oSource;
    std::vector<DataSource*> vpoSources{&oSource};
    oModel.PopulateFromSourceData(vpoSources, false);
    std::printf("model of Velkor Sample Printer: current settings\n");
    ListSettings(oModel, oModel.GetCurrentSettingsRef().GetRootListOfAttributes(),
                 FeatureIdWithContext(), std::string());
    return 0;
}

/// The job ticket of the sample printer's model, the one the print stream
/// carries: as a document when `fDocumentToo`, then in its PJL form.
int PrintTicket(bool fDocumentToo)
{
    ProductData oProduct;
    ProductStringLoader oStrings(oProduct);
    DataModelManager oModel(DM_MODE_DOCUMENT, CVString(), oStrings, nullptr, false, false);
    HostDataSource oSource;
    std::vector<DataSource*> vpoSources{&oSource};
    oModel.PopulateFromSourceData(vpoSources, false);
    const std::unique_ptr<VpifTranslator> poTicket =
        oModel.GetVpifTranslator(FPE_VPIF_PRINT_FEATURES);
    if (poTicket == nullptr)
    {
        std::fprintf(stderr, "qdhost: no job-ticket translator\n");
        return 1;
    }
    if (fDocumentToo)
    {
        ByteBuffer oDocument;
        poTicket->ExportToBuffer(oDocument, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, true);
        std::printf("job ticket of Velkor Sample Printer:\n%.*s\n",
                    static_cast<int>(oDocument.size()),
                    reinterpret_cast<const char*>(oDocument.data()));
    }
    ByteBuffer oPjl;
    poTicket->ExportToBuffer(
        oPjl, AttributeTranslatorForXml::E_EACH_LINE_STARTS_WITH_VCPT_PJL_COMMENT, true);
    std::printf("job ticket of Velkor Sample Printer in the print stream:\n%.*s",
                static_cast<int>(oPjl.size()), reinterpret_cast<const char*>(oPjl.data()));
    return 0;
}

int LoadLibraries()
{
    int iResult = 0;
    for (const char16_t* pszName :
         {u"qdsupport.dll", u"qdengine.dll", u"qdticket.dll", u"qdrender.dll", u"qdui.dll"})
    {
        HMODULE hModule = platform::LoadLibrary(pszName);
        const std::string sName = platform::Utf16ToUtf8(pszName);
        if (hModule == nullptr)
        {
            std::printf("%-14s %s\n", sName.c_str(), platform::GetLastLoadErrorText().c_str());
            iResult = 1;
            continue;
        }
        std::printf("%-14s loaded as %s\n", sName.c_str(),
                    platform::Utf16ToUtf8(platform::GetModuleFileName(hModule)).c_str());
        platform::FreeLibrary(hModule);
    }
    return iResult;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* pszCommand = argc > 1 ? argv[1] : "demo";
    if (std::strcmp(pszCommand, "libraries") == 0)
        return LoadLibraries();
    if (std::strcmp(pszCommand, "model") == 0)
        return ListModel();
    if (std::strcmp(pszCommand, "ticket") == 0)
        return PrintTicket(true);
    if (std::strcmp(pszCommand, "demo") == 0)
    {
        const int iLibraries = LoadLibraries();
        const int iModel = ListModel();
        if (PrintTicket(false) != 0)
            return 1;
        return iLibraries != 0 ? iLibraries : iModel;
    }
    std::fprintf(stderr, "usage: qdhost [demo|libraries|model|ticket]\n");
    return 2;
}
