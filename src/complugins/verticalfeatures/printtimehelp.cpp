/*
 * Finds one help reference text and returns it trimmed. A services object, when given, is the sole
 * source, and the printer handle is used only without one. If neither can be used, the text stays
 * empty.
 */
#include "complugins/verticalfeatures/printtimehelp.h"

#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "datamodel/featureref/stringfeatureref.h"
#include "datamodel/settings/featureservices.h"
#include "environment/devicesettingsmanager.h"
#include "environment/printer.h"
#include "utilities/attributebytes/attributebytesfeatureid.h"

namespace printtimehelp
{

CVString HelpReference(FeatureServices* poServices, HANDLE hPrinter)
{
    CVString sHelp;
    if (poServices != nullptr)
    {
        const FeatureIdWithContext oPath{FeatureId(DataModelIds::FEAT_VDRV_HELP_PATH)};
        // An unsupported feature leaves the text empty; the printer's settings are not tried as a
        // second choice.
        if (poServices->IsFeatureSupported(oPath, true))
            poServices->GetStringFeature(oPath)->GetValue(sHelp,
                                                          FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
    }
    else if (Printer::IsValidHandle(hPrinter))
    {
        Printer oPrinter(hPrinter);
        const DeviceSettingsManager oSettings(oPrinter);
        sHelp = oSettings.GetStringValueFromAttributeBytes(
            AttributeBytesFeatureId(static_cast<WORD>(DataModelIds::FEAT_VDRV_HELP_PATH)));
    }
    // Trimming covers both sources, so a value of blanks alone comes back empty.
    sHelp.TrimLeft();
    sHelp.TrimRight();
    return sHelp;
}

}  // namespace printtimehelp
