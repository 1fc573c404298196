// Fixtures of the capabilities-document tests, fuzz target and benchmarks (not
// shipped): a data model populated from a small printer, the documents it
// writes, and a printer with many capabilities.
#pragma once

#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/datamodeldll/datamodelmanager.h"
#include "datamodel/settings/defaultsettings.h"
#include "datamodel/settings/settings.h"
#include "datamodel/translators/vcaptranslator.h"
#include "environment/productdata.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/productstringloader.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace vcaptest
{

using namespace DataModelIds;

// Gives tests a real data model that can be filled, exported and imported in a few lines.
// SmallPrinterSource writes its capabilities and defaults through the integrator interfaces, and
// Model hands such a source to its own DataModelManager. Documents then leave through Export and
// come back through Import as plain strings, with Text and Bytes converting at the ByteBuffer
// boundary, while the settings accessors expose the stores directly.
constexpr auto VAL_ONE_SIDED = VAL_SIDES_ONE_SIDED;
constexpr auto VAL_TWO_SIDED_LONG = VAL_TWO_SIDED_LONG_EDGE;
constexpr auto VAL_NA_LETTER = VAL_VDRV_MEDIA_SIZE_OPTION_NA_LETTER;
constexpr auto VAL_ISO_A4 = VAL_VDRV_MEDIA_SIZE_OPTION_ISO_A4;

// Features are pushed outermost first, so {FEAT_MEDIA_COL, FEAT_MEDIA_SIZE_NAME} addresses the
// size name inside the media collection.
inline FeatureIdWithContext Path(std::initializer_list<tagFeatureEnum> aeFeatures)
{
    FeatureIdWithContext oPath;
    for (tagFeatureEnum e : aeFeatures)
        oPath.PushSetting(FeatureId(e));
    return oPath;
}

inline std::string Text(const ByteBuffer& o)
{
    return std::string(o.begin(), o.end());
}

inline ByteBuffer Bytes(const std::string& s)
{
    ByteBuffer o;
    // The length is passed explicitly, so a zero byte inside the string does not end it; it is
    // narrowed to a DWORD, which holds sizes below 4 GiB.
    o.setWithLpbyte(reinterpret_cast<const BYTE*>(s.data()), static_cast<DWORD>(s.size()));
    return o;
}

/// A printer: "copies" 1..999, "sides" two values, "media-col" holding
/// "media-size-name"; the standard defaults two-sided and A4.
class SmallPrinterSource final : public DataSource
{
public:
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        FeatureIdList oRoot;
        for (tagFeatureEnum e : {FEAT_COPIES, FEAT_SIDES, FEAT_MEDIA_COL})
            oRoot.AddFeature(e);
        // The empty context stands for the root, so this list names the top-level features; the
        // size name is listed separately beneath its collection.
        oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oRoot, false);
        oCaps.AddListOfFeaturesSupportedCapability(Path({FEAT_MEDIA_COL}),
                                                   FeatureId(FEAT_MEDIA_SIZE_NAME), false);
        oCaps.AddOptionsCapability(Path({FEAT_SIDES}),
                                   {ValueId(VAL_ONE_SIDED), ValueId(VAL_TWO_SIDED_LONG)}, false);
        oCaps.AddIntegerRangeCapability(Path({FEAT_COPIES}), 1, 999);
        oCaps.AddOptionsCapability(Path({FEAT_MEDIA_COL, FEAT_MEDIA_SIZE_NAME}),
                                   {ValueId(VAL_NA_LETTER), ValueId(VAL_ISO_A4)}, false);
        Settings& oDefaults = oInterfaces.GetAdvancedDefaultSettingsInterface().GetSettings(
            DEFAULT_SETTINGS_STANDARD);
        oDefaults.SetOptionValue(Path({FEAT_SIDES}), ValueId(VAL_TWO_SIDED_LONG));
        oDefaults.SetIntegerValue(Path({FEAT_COPIES}), 1);
        oDefaults.SetOptionValue(Path({FEAT_MEDIA_COL, FEAT_MEDIA_SIZE_NAME}), ValueId(VAL_ISO_A4));
        Settings& oPrinter =
            oInterfaces.GetAdvancedDefaultSettingsInterface().GetSettings(DEFAULT_SETTINGS_PRINTER);
        // The printer set receives only sides, with a value that differs from the standard set's,
        // so that value tells which of the two sets was read.
        oPrinter.SetOptionValue(Path({FEAT_SIDES}), ValueId(VAL_ONE_SIDED));
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
};

/// A data model with no sources of its own.
class Model
{
public:
    /// `fDeferEngine`: the population does not start the constraint engine.
    explicit Model(bool fDeferEngine = false)
        : m_oModel(DM_MODE_DOC_AND_DEVICE, CVString(u"/data"), m_oStrings, nullptr, false,
                   fDeferEngine)
    {
    }
    /// Populated from `oSource`.
    explicit Model(DataSource& oSource) : Model()
    {
        // The vector holds a bare pointer, so the caller keeps ownership of the source. The
        // delegated constructor has already finished, so the destructor still runs if population
        // throws.
        std::vector<DataSource*> vpo{&oSource};
        m_oModel.PopulateFromSourceData(vpo, false);
    }
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    /// The model's document of `eContents`.
    std::string Export(VcapContentsOfInterestEnum eContents, bool fPretty = true)
    {
        ByteBuffer o;
        m_oModel.GetVcapTranslator(eContents)->ExportToBuffer(
            o, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, fPretty);
        return Text(o);
    }
    void Import(VcapContentsOfInterestEnum eContents, const std::string& sDocument,
                VcapFullyPopulateOnImportEnum ePopulate = EVCAP_FULLY_POPULATE_ON_IMPORT)
    {
        // Export uses the translator the model hands out; here one is created for the call, since
        // the population mode is given at creation.
        m_oModel
            .CreateVcapTranslator(eContents, {}, ValueId(VAL_UNSPECIFIED),
                                  DEFAULT_SETTINGS_STANDARD, ePopulate)
            ->ImportFromBuffer(Bytes(sDocument), E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                               E_ACTION_REPLACE);
    }
    Settings& Capabilities() { return m_oModel.GetCapabilitiesManagerRef().GetCapabilitiesStore(); }
    Settings& Defaults(DefaultSettingsEnum e = DEFAULT_SETTINGS_STANDARD)
    {
        return m_oModel.GetDefaultSettingsRef().GetSettings(e);
    }
    Settings& Current() { return m_oModel.GetCurrentSettingsRef(); }

    // The order of these three members matters: they are constructed top to bottom, and the second
    // and third each take the one before. With m_oModel first, it would be handed a string loader
    // that is not yet constructed. Destruction runs in reverse, so the model goes first.
    ProductData m_oProduct;
    ProductStringLoader m_oStrings{m_oProduct};
    DataModelManager m_oModel;
};

}  // namespace vcaptest
