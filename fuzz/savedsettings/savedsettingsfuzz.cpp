// Fuzz target of the stored saved settings. Each input is used twice: as the
// stored bytes themselves, and as the attribute list of a well-formed
// stored set (name space 1), so that the import is reached. Either way the
// bytes go to the data model's defaults and to its current settings; a set
// that does not decode is refused whole, one that does is imported or ends
// in one of the system's exceptions.
#include "savedsettings/savedsettingsfuzz.h"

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
#include <optional>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace
{

using namespace DataModelIds;

using qdfuzz::Check;

/// One data model over a manager without a printer, made once.
qdfuzz::SavedSettingsModel& TheModel()
{
    static qdfuzz::SavedSettingsModel s_oModel(nullptr, false);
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

    const std::optional<ByteBuffer> oWrapped = qdfuzz::WrapInStoredSet(oInput);
    if (oWrapped)
        Exercise(oManager, *oWrapped);
    return 0;
}
