// What the saved settings' targets share: a small printer for their data
// models, a data model over a manager, and the stored set that wraps an
// attribute list.
#pragma once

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

#include <memory>
#include <optional>
#include <vector>

namespace qdfuzz
{

/// "sides" and "copies" with their standard defaults.
class SidesAndCopiesSource final : public DataSource
{
public:
    void IntegrateSourceData(SourceDataIntegratorInterfaces& oInterfaces) override
    {
        using namespace DataModelIds;
        ICapabilitiesIntegrator& oCaps = oInterfaces.GetCapabilitiesIntegrator();
        FeatureIdList oRoot;
        oRoot.AddFeature(FEAT_SIDES);
        oRoot.AddFeature(FEAT_COPIES);
        oCaps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), oRoot, false);
        oCaps.AddOptionsCapability(FeatureIdWithContext(FeatureId(FEAT_SIDES)),
                                   {ValueId(VAL_SIDES_ONE_SIDED), ValueId(VAL_TWO_SIDED_LONG_EDGE)},
                                   false);
        oCaps.AddIntegerRangeCapability(FeatureIdWithContext(FeatureId(FEAT_COPIES)), 1, 999);
        Settings& oDefaults = oInterfaces.GetAdvancedDefaultSettingsInterface().GetSettings(
            DEFAULT_SETTINGS_STANDARD);
        oDefaults.SetOptionValue(FeatureIdWithContext(FeatureId(FEAT_SIDES)),
                                 ValueId(VAL_SIDES_ONE_SIDED));
        oDefaults.SetIntegerValue(FeatureIdWithContext(FeatureId(FEAT_COPIES)), 1);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
};

/// One data model over a manager of the application "fuzz.exe" for the
/// printer `hPrinter` (none: null) and the printer above.
struct SavedSettingsModel
{
    explicit SavedSettingsModel(HANDLE hPrinter, bool fCreatedForPropertySheets)
        : hPrinter(hPrinter),
          oManager(CVString(u"fuzz.exe"), hPrinter, 1, fCreatedForPropertySheets)
    {
        std::vector<DataSource*> vpo = {&oPrinter, &oManager};
        oModel.PopulateFromSourceData(vpo, false);
    }

    HANDLE hPrinter;
    ProductData oProduct;
    ProductStringLoader oStrings{oProduct};
    SidesAndCopiesSource oPrinter;
    SavedSettingsMgr oManager;
    DataModelManager oModel{
        DataModelIds::DM_MODE_DOCUMENT, CVString(), oStrings, nullptr, false, false};
};

/// The well-formed stored set (name space 1) of the attribute list `oList`;
/// none when the bytes are no attribute list.
inline std::optional<ByteBuffer> WrapInStoredSet(const ByteBuffer& oList)
{
    std::unique_ptr<AttributeBytesRawList> poList;
    try
    {
        poList = std::make_unique<AttributeBytesRawList>(oList);
    }
    catch (const VelkorException&)
    {
        return std::nullopt;
    }
    AttributeBytesNameSpaces oNameSpaces;
    oNameSpaces.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(),
                                       *poList);
    ByteBuffer oWrapped = PersistentAttributes(oNameSpaces).GetPersistentAttributesState();
    Check(SavedSettingsMgr::IsStoredFormValid(oWrapped));
    return oWrapped;
}

}  // namespace qdfuzz
