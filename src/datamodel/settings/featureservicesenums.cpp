/*
 * Turns the three filter enumerations into their printable names. The channel names come from a
 * table indexed by number, the two short enumerations from switches, and a number outside an
 * enumeration gives "UNKNOWN!" instead of failing. The functions share no state.
 */
#include "datamodel/settings/featureservicesenums.h"

#include <array>

// The table depends on the channel numbers running from 201 to 229 without a gap. A new channel
// needs its name at the matching place and a larger array size, or later names shift.
CVString GetDebugDisplayStringForParticipatingFeatures(FeaturesParticipatingInFormatEnum eChannel)
{
    // In the order of the numbers from 201.
    static constexpr std::array<const char16_t*, 29> s_apszNames = {
        u"FPE_ALL_FEATURES",
        u"FPE_ALL_SAVED_SETTINGS_FEATURES",
        u"FPE_SAVED_SETTINGS_DOCUMENT_FEATURES",
        u"FPE_SAVED_SETTINGS_DEVICE_FEATURES",
        u"FPE_SAVED_SETTINGS_FEATURES",
        u"FPE_ALL_DEFAULT_SETTINGS_FEATURES",
        u"FPE_DEFAULT_SETTINGS_DOCUMENT_FEATURES",
        u"FPE_DEFAULT_SETTINGS_DEVICE_FEATURES",
        u"FPE_DEFAULT_SETTINGS_FEATURES",
        u"FPE_ALL_DRIVER_DEFAULTS_FEATURES",
        u"FPE_DRIVER_DEFAULTS_DOCUMENT_FEATURES",
        u"FPE_DRIVER_DEFAULTS_DEVICE_FEATURES",
        u"FPE_DRIVER_DEFAULTS_FEATURES",
        u"FPE_DEVCAP_FEATURES",
        u"FPE_DEVDEFAULTS_FEATURES",
        u"FPE_DEVMODE_FEATURES",
        u"FPE_VPIF_FILE_FEATURES",
        u"FPE_VPIF_PRINT_FEATURES",
        u"FPE_CBR_FEATURES",
        u"FPE_GET_JOBS_FEATURES",
        u"FPE_CUSTOM_FEATURES",
        u"FPE_USER_PREFERENCE_FEATURES",
        u"FPE_DEVICE_FEATURES",
        u"FPE_USER_STOCK_LIST_FEATURES",
        u"FPE_PRINTER_STOCK_LIST_FEATURES",
        u"FPE_SETTINGS_VALIDATION_FEATURES",
        u"FPE_USED_BACKGROUND_FORM_FEATURES",
        u"FPE_FAX_PRINT_FEATURES",
        u"FPE_DRIVER_VERSION_FEATURES",
    };
    // For example, FPE_CBR_FEATURES is 219, so 219 - 201 = 18 picks the nineteenth name. The
    // subtraction is signed, so a number below 201 turns negative and is caught by the check that
    // follows.
    const auto iIndex = static_cast<std::int32_t>(eChannel) - FPE_ALL_FEATURES;
    if (iIndex < 0 || iIndex >= static_cast<std::int32_t>(s_apszNames.size()))
        return CVString(u"UNKNOWN!");
    return CVString(s_apszNames[static_cast<std::size_t>(iIndex)]);
}

CVString GetDebugDisplayStringForFilterMeaning(IncludeOrExcludeFeaturesEnum eMeaning)
{
    switch (eMeaning)
    {
        case IOEFE_INCLUSIVE:
            return CVString(u"IOEFE_INCLUSIVE");
        case IOEFE_EXCLUSIVE:
            return CVString(u"IOEFE_EXCLUSIVE");
    }
    // Reached only by a number cast to the enumeration that matches neither case.
    return CVString(u"UNKNOWN!");
}

CVString GetDebugDisplayStringForContextFilter(IncludeOrExcludeContextsEnum eContexts)
{
    switch (eContexts)
    {
        case IOECONTEXT_INCLUSIVE:
            return CVString(u"IOECONTEXT_INCLUSIVE");
        case IOECONTEXT_EXCLUSIVE:
            return CVString(u"IOECONTEXT_EXCLUSIVE");
    }
    return CVString(u"UNKNOWN!");
}
