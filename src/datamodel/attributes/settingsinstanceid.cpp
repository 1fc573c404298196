/*
 * Turns a settings number into its name for debug output, using a table in the same order as the
 * enum.
 */
#include "datamodel/attributes/settingsinstanceid.h"

CVString SettingsInstanceId::GetDebugDisplayString(DataModelIds::SettingsEnum eSettings)
{
    static constexpr const char16_t* s_apszNames[] = {
        u"SETTINGS_ANY",
        u"SETTINGS_CURRENT",
        u"SETTINGS_DEFAULT",
        u"SETTINGS_CAPABILITIES",
        u"SETTINGS_SUPPLEMENTAL_DEFAULT",
        u"SETTINGS_PRINTER_DEFAULT",
        u"SETTINGS_CBRS",
        u"SETTINGS_TEMP",
    };
    // Checked before indexing, so the offset stays within 0 to 7; 23003 gives 2,
    // "SETTINGS_DEFAULT".
    if (eSettings < DataModelIds::SETTINGS_ANY || eSettings > DataModelIds::SETTINGS_TEMP)
        return CVString(u"UNKNOWN!");
    return CVString(s_apszNames[eSettings - DataModelIds::SETTINGS_ANY]);
}
