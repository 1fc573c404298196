// The enumerations that name an attribute filter's channel and meaning, and
// the importer's options, shared by the feature services, the settings store
// and the filter creator.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>

/// The persistence or exchange channel a filter chooses features for.
/// Stored with saved defaults; never renumber.
enum FeaturesParticipatingInFormatEnum : std::int32_t
{
    FPE_ALL_FEATURES = 201,
    FPE_ALL_SAVED_SETTINGS_FEATURES = 202,
    FPE_SAVED_SETTINGS_DOCUMENT_FEATURES = 203,
    FPE_SAVED_SETTINGS_DEVICE_FEATURES = 204,
    FPE_SAVED_SETTINGS_FEATURES = 205,
    FPE_ALL_DEFAULT_SETTINGS_FEATURES = 206,
    FPE_DEFAULT_SETTINGS_DOCUMENT_FEATURES = 207,
    FPE_DEFAULT_SETTINGS_DEVICE_FEATURES = 208,
    FPE_DEFAULT_SETTINGS_FEATURES = 209,
    FPE_ALL_DRIVER_DEFAULTS_FEATURES = 210,
    FPE_DRIVER_DEFAULTS_DOCUMENT_FEATURES = 211,
    FPE_DRIVER_DEFAULTS_DEVICE_FEATURES = 212,
    FPE_DRIVER_DEFAULTS_FEATURES = 213,
    FPE_DEVCAP_FEATURES = 214,
    FPE_DEVDEFAULTS_FEATURES = 215,
    FPE_DEVMODE_FEATURES = 216,
    FPE_VPIF_FILE_FEATURES = 217,
    FPE_VPIF_PRINT_FEATURES = 218,
    FPE_CBR_FEATURES = 219,
    FPE_GET_JOBS_FEATURES = 220,
    FPE_CUSTOM_FEATURES = 221,
    FPE_USER_PREFERENCE_FEATURES = 222,
    FPE_DEVICE_FEATURES = 223,
    FPE_USER_STOCK_LIST_FEATURES = 224,
    FPE_PRINTER_STOCK_LIST_FEATURES = 225,
    FPE_SETTINGS_VALIDATION_FEATURES = 226,
    FPE_USED_BACKGROUND_FORM_FEATURES = 227,
    FPE_FAX_PRINT_FEATURES = 228,
    FPE_DRIVER_VERSION_FEATURES = 229,
};

/// Whether a filter's features are the ones it takes (301) or leaves out (302).
enum IncludeOrExcludeFeaturesEnum : std::int32_t
{
    IOEFE_INCLUSIVE = 301,
    IOEFE_EXCLUSIVE = 302,
};

/// Whether a filter takes the context features (401) or leaves them out (402).
enum IncludeOrExcludeContextsEnum : std::int32_t
{
    IOECONTEXT_INCLUSIVE = 401,
    IOECONTEXT_EXCLUSIVE = 402,
};

/// Where imported data comes from; the store's own copies and imports use 5.
enum SourceOfTranslatorDataEnum : std::int32_t
{
    SOURCE_OF_TRANSLATOR_DATA_SETTINGS = 5,
};

/// What an import does with a list of values it finds in the source; the
/// store's own imports use 1.
enum ImportListOfValuesActionEnum : std::int32_t
{
    IMPORT_LIST_OF_VALUES_REPLACE = 1,
};

/// Printable names of the three filter enumerations; "UNKNOWN!" for others.
QDENGINE_API CVString
GetDebugDisplayStringForParticipatingFeatures(FeaturesParticipatingInFormatEnum eChannel);
QDENGINE_API CVString GetDebugDisplayStringForFilterMeaning(IncludeOrExcludeFeaturesEnum eMeaning);
QDENGINE_API CVString GetDebugDisplayStringForContextFilter(IncludeOrExcludeContextsEnum eContexts);
