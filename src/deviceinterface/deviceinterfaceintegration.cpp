// The device interface's integration of source data: the capabilities
// document, colour modes and constraint file of the device, the product
// identity, the job features it adds and the driver defaults it sets, then
// the steps of each controller family.
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/featureref/listoffeaturesref.h"
#include "datamodel/translators/vcaptranslator.h"
#include "deviceinterface/deviceinterface.h"
#include "deviceinterface/deviceinterface_internal.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/textresourceloader.h"

#include <memory>
#include <string>
#include <vector>

using namespace DataModelIds;
using namespace deviceinterfaceinternal;

namespace
{

/// The common part of the driver's library names: their common prefix,
/// then their common suffix ("qd" and ".dll").
CVString UniqueFileNameCharacters()
{
    static constexpr const char16_t* s_apszNames[] = {
        u"qdsupport.dll", u"qdengine.dll", u"qdticket.dll", u"qdrender.dll", u"qdui.dll"};
    std::u16string sPrefix = s_apszNames[0];
    std::u16string sSuffix = s_apszNames[0];
    for (const char16_t* psz : s_apszNames)
    {
        const std::u16string s = psz;
        std::size_t u = 0;
        while (u < sPrefix.size() && u < s.size() && sPrefix[u] == s[u])
            ++u;
        sPrefix.resize(u);
        std::size_t v = 0;
        while (v < sSuffix.size() && v < s.size() &&
               sSuffix[sSuffix.size() - 1 - v] == s[s.size() - 1 - v])
            ++v;
        sSuffix = sSuffix.substr(sSuffix.size() - v);
    }
    return CVString((sPrefix + sSuffix).c_str());
}

}  // namespace

// --- integration ---------------------------------------------------------------------

/// The integration in progress, shared by the steps of IntegrateSourceData:
/// the capabilities being built, the defaults being set and the identity
/// read from the product data and the printer.
struct DeviceInterface::Integration
{
    Integration(SourceDataIntegratorInterfaces& oInterfaces, HANDLE hPrinter)
        : oInterfaces(oInterfaces),
          oCaps(oInterfaces.GetCapabilitiesIntegrator()),
          oPrinter(hPrinter)
    {
    }

    bool Supported(const FeatureIdWithContext& oPath) const
    {
        return oCaps.IsFeatureSupported(oPath, true, true);
    }
    void SetOption(const FeatureIdWithContext& oPath, const ValueId& oValue) const
    {
        poDefaults->GetOptionFeature(oPath).SetValue(oValue, true, false);
    }

    SourceDataIntegratorInterfaces& oInterfaces;
    ICapabilitiesIntegrator& oCaps;
    Printer oPrinter;
    const FeatureIdWithContext oRoot;
    // The identity.
    CVString sModel;
    CVString sCode;
    int iCompany = 0;
    DWORD dwModelVersion = 0;
    bool bRoamline = false;
    ProductCodes oCodes;
    bool bTrueGray = false;
    ValueId oFamily;
    /// The driver defaults, from the job features' step on.
    std::unique_ptr<ListOfFeaturesRef> poDefaults;
    /// Whether job notification is supported; whether job sheets stay.
    bool bNotification = false;
    bool bJobSheets = false;
};

void DeviceInterface::IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces)
{
    OwnedCriticalResource oLock(m_oLock, __FILE__, __LINE__, false);
    if (Printer::IsValidHandle(m_hPrinter))
        TextResourceLoader::Initialize(m_hPrinter, false);
    m_poIntegrator = &oInterfaces;
    m_vsConstraintSets.clear();
    Integration o(oInterfaces, m_hPrinter);
    m_poCapabilities = &o.oCaps;

    ImportDeviceDocuments(o);
    ReadIdentity(o);
    AddJobFeatures(o);
    AddInstallableOptionFeatures(o);
    AddSupportedValues(o);
    AddJobIdentification(o);
    SetDriverDefaults(o);
    SetIdentityDefaults(o);

    // The effective media paths.
    m_oEffectiveMediaTypePath = P({u"vdrv-effective-col", u"media-col", u"media-type"});
    m_oEffectiveMediaSizePath = P({u"vdrv-effective-col", u"media-col", u"vdrv-media-size-option"});

    AddCommonConstraints(oInterfaces.GetConstraintsIntegrator());
    IntegrateSourceDataCommon(oInterfaces);
    IntegrateControllerFamily(o);
    AddUniversalInstallationConstraints(o);
}

void DeviceInterface::ImportDeviceDocuments(Integration& o)
{
    // The capabilities document of the device.
    m_oDevCapDocument = m_oDevCap.GetFileContent();
    if (!m_oDevCapDocument.empty())
    {
        QD_OPEN_EXECUTION_CONTEXT(ECIE_IMPORT_VCAP, u"DeviceInterface::IntegrateSourceData");
        o.oInterfaces.GetVcapTranslator(EVCAP_DRIVER)
            ->ImportFromBuffer(m_oDevCapDocument, E_INTERNAL_DATA_CURRENT_VERSION,
                               E_ACTION_REPLACE);
    }

    // The downloaded colour modes.
    if (m_iDetectionState != s_iIdentified)
        m_oQuorinVCDs.InitializeWithDefaultNames(m_poProductData, &o.oCaps);
    else if (m_eBidiFlag == BIDI_FULL || m_eBidiFlag == BIDI_REDUCED)
        m_oQuorinVCDs.InitializeWithCapabilities(
            m_eBidiFlag == BIDI_FULL ? TERMINATION_MODE_ONCE : TERMINATION_MODE_ONCE_WHEN_STALE,
            m_sPortName, m_poProductData, &o.oCaps);

    // The product's constraint file.
    CVString sConstraints;
    if (m_poProductData != nullptr &&
        m_poProductData->GetPath(ProductData::InfoXmlConstraintPath, sConstraints) &&
        !sConstraints.IsBlank())
        o.oInterfaces.ImportXmlConstraints(sConstraints);
}

void DeviceInterface::ReadIdentity(Integration& o)
{
    const int iFamily = m_poProductData != nullptr ? m_poProductData->GetControllerFamily(true)
                                                   : static_cast<int>(VAL_UNSPECIFIED);
    o.sModel = m_poProductData != nullptr ? m_poProductData->GetModelName() : CVString();
    o.sCode = ProductCode();
    o.iCompany = m_poProductData != nullptr ? m_poProductData->GetCompanyName()
                                            : static_cast<int>(VAL_UNSPECIFIED);
    if (Printer::IsValidHandle(m_hPrinter))
    {
        try
        {
            o.dwModelVersion = o.oPrinter.GetPrinterModelVersion();
            o.bRoamline = o.oPrinter.IsVelkorRoamlineDriver();
        }
        catch (const VelkorException&)
        {
            o.dwModelVersion = 0;
        }
    }
    o.oCodes = GetProductCodes(m_poProductData);
    o.bTrueGray = IsOneOf(o.sCode, o.oCodes.vsTrueGray);
    o.oFamily = ValueId(static_cast<tagValueEnum>(iFamily));
}

/// The job features, supported and required, and the further features with
/// their values; then the driver defaults are opened for the steps after.
void DeviceInterface::AddJobFeatures(Integration& o)
{
    FeatureIdList oJob;
    oJob.AddFeature(F(u"vdrv-ms-separator"));
    if ((m_poProductData != nullptr && JobStatus::DoesPrinterTrackJobs(*m_poProductData)) ||
        o.bRoamline)
        oJob.AddFeature(F(u"vdrv-job-notification"));
    for (const char16_t* psz :
         {u"vdrv-printpreview", u"vdrv-printer-model-id", u"vdrv-printer-product-uid",
          u"vdrv-printer-model-version", u"vdrv-driver-version-high", u"vdrv-driver-version-low",
          u"vdrv-driver-unique-filename-chars", u"vdrv-printer-controller-family",
          u"vdrv-printer-company-name"})
        oJob.AddFeature(F(psz));
    const bool bBindingEdge =
        (m_poProductData != nullptr && m_poProductData->IsVCPTSupported()) ||
        o.oFamily == ValueId(V(u"vdrv-printer-controller-family", u"vdrv-tullis"));
    if (bBindingEdge)
        oJob.AddFeature(F(u"vdrv-finishing-binding-edge"));
    if (o.bTrueGray)
        oJob.AddFeature(F(u"vdrv-true-gray-graphics"));
    o.oCaps.AddListOfFeaturesSupportedCapability(o.oRoot, oJob, true);
    o.oCaps.AddListOfFeaturesRequiredCapability(o.oRoot, oJob, true);

    FeatureIdList oFurther;
    for (const char16_t* psz :
         {u"vdrv-device-printrate", u"vdrv-device-printrateppm", u"vdrv-device-printrateunit",
          u"vdrv-driver-collate-req", u"vdrv-xps-mirrored-image"})
        oFurther.AddFeature(F(psz));
    o.oCaps.AddListOfFeaturesSupportedCapability(o.oRoot, oFurther, true);
    o.oCaps.AddOptionsCapability(P({u"vdrv-xps-mirrored-image"}),
                                 Values(u"vdrv-xps-mirrored-image", {u"ms-off", u"ms-on"}), true);
    o.oCaps.AddOptionsCapability(P({u"vdrv-device-printrateunit"}),
                                 Values(u"vdrv-device-printrateunit", {u"pages-per-min"}), true);
    o.oCaps.AddOptionsCapability(P({u"vdrv-driver-collate-req"}),
                                 Values(u"vdrv-driver-collate-req", {u"Enabled", u"Disabled"}),
                                 true);

    o.poDefaults = o.oInterfaces.GetDefaultSettings();
}

void DeviceInterface::AddInstallableOptionFeatures(Integration& o)
{
    const FeatureIdWithContext oOptionsCol = P({u"installable-options-actual-col"});
    if (o.Supported(
            P({u"installable-options-actual-col", u"installable-job-accounting-system-actual"})))
    {
        o.oCaps.AddListOfFeaturesSupportedCapability(
            oOptionsCol, F(u"vdrv-dev-job-accounting-system-selection"), true);
        // The selection offers what the device says is possible.
        o.oCaps.LinkCapabilities(
            P({u"installable-options-actual-col", u"vdrv-dev-job-accounting-system-selection"}),
            P({u"installable-options-actual-col", u"installable-job-accounting-system-actual"}));
        o.SetOption(
            P({u"installable-options-actual-col", u"vdrv-dev-job-accounting-system-selection"}),
            V(u"vdrv-dev-job-accounting-system-selection", u"none"));
    }
    if (o.Supported(P(
            {u"installable-options-actual-col", u"installable-job-accounting-fdi-option-actual"})))
    {
        o.oCaps.AddListOfFeaturesSupportedCapability(
            oOptionsCol, F(u"vdrv-dev-job-accounting-fdi-option-selection"), true);
        o.oCaps.LinkCapabilities(
            P({u"installable-options-actual-col", u"vdrv-dev-job-accounting-fdi-option-selection"}),
            P({u"installable-options-actual-col",
               u"installable-job-accounting-fdi-option-actual"}));
        o.SetOption(
            P({u"installable-options-actual-col", u"vdrv-dev-job-accounting-fdi-option-selection"}),
            V(u"vdrv-dev-job-accounting-fdi-option-selection", u"not-installed"));
    }
    if (o.Supported(
            P({u"installable-options-actual-col", u"installable-document-encryption-actual"})))
    {
        o.oCaps.AddListOfFeaturesSupportedCapability(o.oRoot, F(u"vdrv-pdl-encryption-enabled"),
                                                     true);
        o.poDefaults->GetBooleanFeature(F(u"vdrv-pdl-encryption-enabled")).SetValue(false);
        o.SetOption(P({u"document-encryption-col", u"encryption-algorithm"}),
                    V(u"encryption-algorithm", u"none"));
        o.poDefaults
            ->GetIntegerFeature(P({u"document-encryption-col", u"key-generation-iteration"}))
            .SetValue(1);
        o.SetOption(P({u"document-encryption-col", u"hash-algorithm"}),
                    V(u"hash-algorithm", u"sha-256"));
    }
}

void DeviceInterface::AddSupportedValues(Integration& o)
{
    o.bNotification = o.Supported(P({u"vdrv-job-notification"}));
    if (o.bNotification)
        o.oCaps.AddOptionsCapability(
            P({u"vdrv-job-notification"}),
            Values(u"vdrv-job-notification", {u"vdrv-notification-off", u"vdrv-notification-on"}),
            true);
    o.oCaps.AddOptionsCapability(
        P({u"vdrv-printpreview"}),
        Values(u"vdrv-printpreview", {u"vdrv-printpreview-on", u"vdrv-printpreview-off"}), true);
    if (o.Supported(P({u"vdrv-finishing-binding-edge"})))
        o.oCaps.AddOptionsCapability(
            P({u"vdrv-finishing-binding-edge"}),
            Values(u"vdrv-finishing-binding-edge",
                   {u"bind-automatic", u"bind-on-long-edge", u"bind-on-short-edge"}),
            true);
    if (o.bTrueGray)
        o.oCaps.AddOptionsCapability(P({u"vdrv-true-gray-graphics"}),
                                     Values(u"vdrv-true-gray-graphics", {u"Disabled", u"Enabled"}),
                                     true);
}

void DeviceInterface::AddJobIdentification(Integration& o)
{
    o.bJobSheets = o.Supported(P({u"job-sheets"}));
    o.oCaps.AddListOfFeaturesSupportedCapability(o.oRoot, F(u"vdrv-job-identification"), true);
    if (IsOneOf(o.sCode, o.oCodes.vsBannerSheetException) && (m_ullDriverPdl & kPdlPostScript))
    {
        o.oCaps.RemoveFeatureCapability(P({u"job-sheets"}));
        o.bJobSheets = false;
    }
    std::vector<ValueId> voIdentification;
    if (o.bJobSheets)
        voIdentification.push_back(V(u"vdrv-job-identification", u"print-id-banner-sheet"));
    voIdentification.push_back(V(u"vdrv-job-identification", u"print-id-first-page"));
    voIdentification.push_back(V(u"vdrv-job-identification", u"print-id-all-pages"));
    if (o.Supported(P({u"job-sheets-col", u"job-sheet-count"})))
        voIdentification.push_back(V(u"vdrv-job-identification", u"custom-banner-sheet"));
    o.oCaps.AddOptionsCapability(P({u"vdrv-job-identification"}), voIdentification, true);
}

/// The defaults of the job features, the company name and booklet trimming.
void DeviceInterface::SetDriverDefaults(Integration& o)
{
    if (o.bJobSheets)
        o.SetOption(P({u"vdrv-job-identification"}),
                    V(u"vdrv-job-identification", u"print-id-banner-sheet"));
    if (o.Supported(P({u"vdrv-finishing-binding-edge"})))
        o.SetOption(P({u"vdrv-finishing-binding-edge"}),
                    V(u"vdrv-finishing-binding-edge", u"bind-automatic"));
    if (o.Supported(P({u"vdrv-xps-mirrored-image"})))
        o.SetOption(P({u"vdrv-xps-mirrored-image"}), V(u"vdrv-xps-mirrored-image", u"ms-off"));
    if (o.bTrueGray)
        o.SetOption(P({u"vdrv-true-gray-graphics"}), V(u"vdrv-true-gray-graphics", u"Enabled"));
    const bool bQuorin = o.oFamily == ValueId(V(u"vdrv-printer-controller-family", u"vdrv-quorin"));
    if ((bQuorin && (m_ullDriverPdl & kPdlHpgl2) && IsOneOf(o.sCode, o.oCodes.vsQualityA)) ||
        ((m_ullDriverPdl & (kPdlHpgl2 | kPdlPclXl | kPdlXps)) &&
         IsOneOf(o.sCode, o.oCodes.vsQualityB)))
        o.SetOption(P({u"print-quality-level"}), V(u"print-quality-level", u"standard"));
    const ValueId oCompany(static_cast<tagValueEnum>(o.iCompany));
    ValueId oCompanyValue = V(u"vdrv-printer-company-name", u"vdrv-printer-company-name-velkor");
    for (const char16_t* psz :
         {u"vdrv-printer-company-name-tamsor", u"vdrv-printer-company-name-brenlo",
          u"vdrv-printer-company-name-quillet"})
        if (oCompany == V(u"vdrv-printer-company-name", psz))
            oCompanyValue = oCompany;
    o.oCaps.AddOptionsCapability(P({u"vdrv-printer-company-name"}), {oCompanyValue}, true);
    o.SetOption(P({u"vdrv-printer-company-name"}), oCompanyValue);

    // Booklet trimming.
    if (o.Supported(P({u"finishings-col", u"booklet-making", u"booklet-trim-width"})))
    {
        o.oCaps.AddListOfFeaturesSupportedCapability(o.oRoot, F(u"vdrv-enable-booklet-trim"), true);
        o.oCaps.AddOptionsCapability(P({u"vdrv-enable-booklet-trim"}),
                                     Values(u"vdrv-enable-booklet-trim", {u"vdrv-trim"}), true);
    }
}

void DeviceInterface::SetIdentityDefaults(Integration& o)
{
    ListOfFeaturesRef& oDefaults = *o.poDefaults;
    oDefaults.GetStringFeature(F(u"vdrv-printer-model-id")).SetValue(o.sModel);
    oDefaults.GetStringFeature(F(u"vdrv-printer-product-uid")).SetValue(o.sCode);
    oDefaults.GetIntegerFeature(F(u"vdrv-printer-model-version"))
        .SetValue(static_cast<int>(o.dwModelVersion));
    LONG lHigh = 0;
    LONG lLow = 0;
    gkoCurrentBuildDriverVersion.GetLongComponents(lHigh, lLow);
    oDefaults.GetIntegerFeature(F(u"vdrv-driver-version-high")).SetValue(lHigh);
    oDefaults.GetIntegerFeature(F(u"vdrv-driver-version-low")).SetValue(lLow);
    oDefaults.GetStringFeature(F(u"vdrv-driver-unique-filename-chars"))
        .SetValue(UniqueFileNameCharacters());
    oDefaults.GetBooleanFeature(F(u"vdrv-ms-separator")).SetValue(false);
    o.SetOption(P({u"vdrv-device-connection"}),
                V(u"vdrv-device-connection", u"device-connection-none"));
    if (o.bNotification)
        o.SetOption(P({u"vdrv-job-notification"}),
                    V(u"vdrv-job-notification", u"vdrv-notification-on"));
    o.SetOption(P({u"vdrv-printpreview"}), V(u"vdrv-printpreview", u"vdrv-printpreview-on"));
}

/// The controller family's value and its own step; the universal product
/// code's step after it.
void DeviceInterface::IntegrateControllerFamily(Integration& o)
{
    o.oCaps.AddOptionsCapability(P({u"vdrv-printer-controller-family"}), {o.oFamily}, true);
    o.SetOption(P({u"vdrv-printer-controller-family"}), o.oFamily);
    auto fnIsFamily = [&o](const char16_t* psz)
    { return o.oFamily == V(u"vdrv-printer-controller-family", psz); };
    if (fnIsFamily(u"vdrv-quorin"))
        IntegrateSourceDataCorvel(o.oInterfaces);
    else if (fnIsFamily(u"vdrv-morvane"))
        IntegrateSourceDataMorvane(o.oInterfaces);
    else if (fnIsFamily(u"vdrv-kestane") || fnIsFamily(u"vdrv-solgrid"))
        IntegrateSourceDataKestane(o.oInterfaces);
    else if (fnIsFamily(u"vdrv-pendrix"))
        IntegrateSourceDataProduction(o.oInterfaces);
    else if (fnIsFamily(u"vdrv-tullis"))
        IntegrateSourceDataTullisController(o.oInterfaces);
    if (IsOneOf(o.sCode, o.oCodes.vsUniversal))
        IntegrateSourceDataUniversal(o.oInterfaces);
}

/// A printer installed as the universal driver keeps its configuration file
/// features unspecified whatever its product data name.
void DeviceInterface::AddUniversalInstallationConstraints(Integration& o)
{
    CVString sIniCode;
    if (Printer::IsValidHandle(m_hPrinter))
    {
        try
        {
            sIniCode = o.oPrinter.GetPrinterProductUniqueIdFromIniFile();
        }
        catch (const VelkorException&)
        {
            sIniCode.Empty();
        }
    }
    if (IsOneOf(sIniCode, o.oCodes.vsUniversal))
        AddConfigurationFileConstraints(o.oInterfaces.GetConstraintsIntegrator());
}

void DeviceInterface::IntegrateSourceDataCommon(SourceDataIntegratorInterfaces& oInterfaces)
{
    ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
    FeatureIdList oList;
    for (const char16_t* psz :
         {u"vdrv-device-admin-ovr-def", u"vdrv-device-admin-ovr-def-cfg-location",
          u"vdrv-unidrv-changecolormodeondoc"})
        oList.AddFeature(F(psz));
    oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oList, true);
    oCaps.AddOptionsCapability(
        P({u"vdrv-device-admin-ovr-def"}),
        Values(u"vdrv-device-admin-ovr-def",
               {u"admin-ovr-defaults-disabled", u"admin-ovr-defaults-enabled"}),
        true);
    std::unique_ptr<ListOfFeaturesRef> poDefaults = oInterfaces.GetDefaultSettings();
    poDefaults->GetOptionFeature(P({u"vdrv-device-admin-ovr-def"}))
        .SetValue(V(u"vdrv-device-admin-ovr-def", u"admin-ovr-defaults-disabled"), true, false);
    poDefaults->GetStringFeature(F(u"vdrv-device-admin-ovr-def-cfg-location")).SetValue(CVString());
    poDefaults->GetBooleanFeature(F(u"vdrv-unidrv-changecolormodeondoc")).SetValue(true);
    AddCommonGroupConstraints(oInterfaces);
}

void DeviceInterface::IntegrateSourceDataCorvel(SourceDataIntegratorInterfaces& oInterfaces)
{
    AddCorvelConstraints1(oInterfaces);
}

void DeviceInterface::IntegrateSourceDataMorvane(SourceDataIntegratorInterfaces& oInterfaces)
{
    AddCommonMorvaneConstraints(oInterfaces.GetConstraintsIntegrator());
}

void DeviceInterface::IntegrateSourceDataKestane(SourceDataIntegratorInterfaces&) {}
void DeviceInterface::IntegrateSourceDataTullisController(SourceDataIntegratorInterfaces&) {}
void DeviceInterface::IntegrateSourceDataProduction(SourceDataIntegratorInterfaces&) {}
void DeviceInterface::IntegrateSourceDataUniversal(SourceDataIntegratorInterfaces& oInterfaces)
{
    AddUniversalConstraints(oInterfaces.GetConstraintsIntegrator());
}
