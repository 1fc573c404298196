// Printer: the address of the device behind the printer, from the stored
// device settings or from its port.
#include "environment/devicesettingsmanager.h"
#include "environment/printer.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/utilitiesdll/vocabularyids.h"

namespace
{

constexpr std::int32_t kAddressModeFeature =
    DataModelIds::FEAT_VDRV_DEVICE_BIDI_COMMUNICATION;  ///< how the address is found
constexpr std::int32_t kStoredAddressFeature = DataModelIds::FEAT_VDRV_DEVICE_BIDI_IP_ADDRESS;
constexpr int kAddressModeNone = 7751;    ///< no device address
constexpr int kAddressModeStored = 7752;  ///< the stored address, as given

}  // namespace

bool Printer::GetCurrentPrinterIPOrHost(HANDLE hPrinter, CVString& sAddress,
                                        AttributeBytesIndexedList* poSettings)
{
    std::unique_ptr<DeviceSettingsManager> poStore;
    if (!poSettings)
    {
        poStore = std::make_unique<DeviceSettingsManager>(*this);
        poSettings = &poStore->GetAttributeBytesIndexedListRef();
    }
    const CVString sStored =
        poSettings->GetStringValue(AttributeBytesFeatureId(kStoredAddressFeature));
    const int iMode =
        static_cast<int>(poSettings->GetOptionValue(AttributeBytesFeatureId(kAddressModeFeature)));
    if (iMode == kAddressModeNone)
        return false;
    if (iMode == kAddressModeStored)
    {
        sAddress = sStored;
        return true;
    }
    CVString sPortKind;
    if (GetPrinterIPOrHostFromPort(hPrinter, nullptr, sAddress, sPortKind))
        return true;
    if (!sStored.IsEmpty() &&
        (IsRemotePrinterConnection(hPrinter) || sPortKind.Find(u"Internet Port") >= 0))
    {
        sAddress = sStored;
        return true;
    }
    return false;
}
