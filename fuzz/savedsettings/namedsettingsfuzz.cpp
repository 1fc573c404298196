// Fuzz target of the named and shared saved settings as they are read back
// (SavedSettingsMgr::LoadNamedSetting, ReadShared): the input is stored as
// the named setting "Fuzz" of a printer of the print system whose
// installation is complete, either in the user's registry (the personal
// list) or in the printer's data (the shared list), which the first byte
// chooses; its second byte chooses whether the rest is stored as it is or as
// the attribute list of a well-formed stored set (name space 1), so that the
// import is reached. A set that does not decode is never loaded; one that
// does is loaded or ends in one of the system's exceptions.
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
#include "environment/application.h"
#include "environment/printer.h"
#include "environment/productdata.h"
#include "environment/user.h"
#include "fuzzsupport.h"
#include "platform/printsystem/printsystem.h"
#include "platform/registry/registryapi.h"
#include "platform/testing/printsystemseed.h"
#include "savedsettings/savedsettingsfuzz.h"
#include "utilities/attributebytes/attributebytesnamespaces.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/persistentattributes.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/productstringloader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{

using namespace DataModelIds;
using qdfuzz::Check;

constexpr const char* kSeed = R"([driver "Saved Driver"]
"Driver"="qdui.dll"
"Data File"="saved.gpd"
"Configuration File"="qdui.dll"
"Dependent Files"="qdengine.dll;qdstepa.dll"
[port "Local Port" "SAVED:"]
[printer "Saved"]
"Driver"="Saved Driver"
"Port"="SAVED:"
[printerdata "Saved" "PrinterDriverData"]
"vInstallCompleted"="yes"
)";

constexpr const char16_t* kName = u"Fuzz";

HANDLE OpenSeededPrinter()
{
    std::string sError;
    Check(platform::SeedPrintSystem(kSeed, sError) == 0);
    HANDLE h = nullptr;
    platform::PRINTER_DEFAULTSW oDefaults{nullptr, nullptr, platform::PRINTER_ALL_ACCESS};
    Check(platform::OpenPrinter(u"Saved", &h, &oDefaults) == 0);
    Application::HostContext oHost;
    oHost.sApplication = u"fuzz.exe";
    Application::SetHostContext(oHost);
    return h;
}

/// The printer and one data model over its manager, made once.
qdfuzz::SavedSettingsModel& TheModel()
{
    static qdfuzz::SavedSettingsModel s_oModel(OpenSeededPrinter(), true);
    return s_oModel;
}

/// Stores the bytes as the named setting of the list, as another user or
/// program may have left them.
void Store(qdfuzz::SavedSettingsModel& oModel, bool fShared, const ByteBuffer& oBytes)
{
    const CVString sKey = CVString(u"NamedSettings\\") + oModel.oManager.GetProductKey();
    if (fShared)
    {
        Check(Printer::SetPrinterDataExMandatoryWrapper(
                  oModel.hPrinter, sKey.GetString(), kName, REG_BINARY, oBytes.data(),
                  static_cast<DWORD>(oBytes.size())) == ERROR_SUCCESS);
        return;
    }
    HKEY hUser = nullptr;
    Check(platform::RegistryOpenCurrentUser(platform::KEY_ALL_ACCESS, &hUser) == ERROR_SUCCESS);
    HKEY hKey = nullptr;
    Check(platform::RegistryCreateKey(hUser,
                                      (User::GetUserBasePathFromRegistry(true) + sKey).GetView(), 0,
                                      platform::KEY_ALL_ACCESS, &hKey, nullptr) == ERROR_SUCCESS);
    Check(platform::RegistrySetValue(hKey, kName, REG_BINARY, oBytes.data(),
                                     static_cast<DWORD>(oBytes.size())) == ERROR_SUCCESS);
    platform::RegistryCloseKey(hKey);
    platform::RegistryCloseKey(hUser);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    qdfuzz::EnsureMachineRoot("namedsettings");
    if (nSize < 2)
        return 0;
    qdfuzz::SavedSettingsModel& oModel = TheModel();
    const bool fShared = (pbData[0] & 1) != 0;
    ByteBuffer oBytes(pbData + 2, pbData + nSize);
    if ((pbData[1] & 1) != 0)
    {
        const std::optional<ByteBuffer> oWrapped = qdfuzz::WrapInStoredSet(oBytes);
        if (!oWrapped)
            return 0;
        oBytes = *oWrapped;
    }
    Store(oModel, fShared, oBytes);
    const bool fValid = SavedSettingsMgr::IsStoredFormValid(oBytes);
    try
    {
        Check(!oModel.oManager.LoadNamedSetting(
                  kName, fShared ? FEAT_VDRV_SHARED_SAVED_SETTINGS : FEAT_VDRV_SAVED_SETTINGS) ||
              fValid);
    }
    catch (const VelkorException&)
    {
        Check(fValid);
    }
    return 0;
}
