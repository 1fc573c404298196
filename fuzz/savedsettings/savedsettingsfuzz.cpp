// Fuzz target of the stored saved settings. Each input is used twice: as the
// stored bytes themselves, and as the attribute list of a well-formed
// stored set (name space 1), so that the import is reached. Either way the
// bytes go to the data model's defaults and to its current settings; a set
// that does not decode is refused whole, one that does is imported or ends
// in one of the system's exceptions.
#include "complugins/savedsettings/savedsettingsmgr.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidlist.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/attributes/valueid.h"
#include "datamodel/capabilities/icapabilitiesintegrator.h"
#include "datamodel/datamodeldll/datamodelmanager.h"
#include "datamodel/datamodeldll/sourcedataintegratorinterfaces.h"
#include "datamodel/settings/idefaultsettings.h"
#include "datamodel/settings/settings.h"
#include "environment/productdata.h"
#include "fuzzsupport.h"
#include "utilities/attributebytes/attributebytesnamespaces.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/persistentattributes.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/productstringloader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace
{

using namespace DataModelIds;

constexpr auto kSides = FEAT_SIDES;
constexpr auto kCopies = FEAT_COPIES;

using qdfuzz::Check;

/// "sides" and "copies" with their standard defaults.
class PrinterSource final : public DataSource
{
public:
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        FeatureIdList oRoot;
        oRoot.AddFeature(kSides);
        oRoot.AddFeature(kCopies);
        oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oRoot, false);
        oCaps.AddOptionsCapability(FeatureIdWithContext(FeatureId(kSides)),
                                   {ValueId(VAL_SIDES_ONE_SIDED), ValueId(VAL_TWO_SIDED_LONG_EDGE)},
                                   false);
        oCaps.AddIntegerRangeCapability(FeatureIdWithContext(FeatureId(kCopies)), 1, 999);
        Settings& oDefaults = oInterfaces.GetAdvancedDefaultSettingsInterface().GetSettings(
            DEFAULT_SETTINGS_STANDARD);
        oDefaults.SetOptionValue(FeatureIdWithContext(FeatureId(kSides)),
                                 ValueId(VAL_SIDES_ONE_SIDED));
        oDefaults.SetIntegerValue(FeatureIdWithContext(FeatureId(kCopies)), 1);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
};

/// One data model over a manager without a printer, made once.
struct Model
{
    ProductData oProduct;
    ProductStringLoader oStrings{oProduct};
    PrinterSource oPrinter;
    SavedSettingsMgr oManager{CVString(u"fuzz.exe"), nullptr, 1, false};
    DataModelManager oModel{DM_MODE_DOCUMENT, CVString(), oStrings, nullptr, false, false};

    Model()
    {
        std::vector<DataSource*> vpo = {&oPrinter, &oManager};
        oModel.PopulateFromSourceData(vpo, false);
    }
};

Model& TheModel()
{
    static Model s_oModel;
    return s_oModel;
}

void Exercise(SavedSettingsMgr& oManager, const ByteBuffer& oBytes)
{
    const bool fValid = SavedSettingsMgr::IsStoredFormValid(oBytes);
    try
    {
        Check(oManager.SetDataModelOverriddenDefaultsFromByteBuffer(oBytes) == fValid || fValid);
    }
    catch (const VelkorException&)
    {
        Check(fValid);
    }
    try
    {
        Check(oManager.LoadRequestedSetting(203, oBytes) == fValid || fValid);
    }
    catch (const VelkorException&)
    {
        Check(fValid);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    qdfuzz::EnsureMachineRoot("savedsettings");
    SavedSettingsMgr& oManager = TheModel().oManager;
    const ByteBuffer oInput(pbData, pbData + nSize);
    Exercise(oManager, oInput);

    std::unique_ptr<AttributeBytesRawList> poList;
    try
    {
        poList = std::make_unique<AttributeBytesRawList>(oInput);
    }
    catch (const VelkorException&)
    {
        return 0;
    }
    AttributeBytesNameSpaces oNameSpaces;
    oNameSpaces.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(),
                                       *poList);
    const ByteBuffer oWrapped = PersistentAttributes(oNameSpaces).GetPersistentAttributesState();
    Check(SavedSettingsMgr::IsStoredFormValid(oWrapped));
    Exercise(oManager, oWrapped);
    return 0;
}
