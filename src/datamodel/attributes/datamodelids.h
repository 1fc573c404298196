// The numbering of the data model's vocabulary: feature, value and capability
// numbers and the policy enumerations that every feature entry carries.
#pragma once

#include "utilities/utilitiesdll/vocabularyids.h"

#include <cstdint>

namespace DataModelIds
{

/// Which capability of a feature an identifier names. Stored; never renumber.
enum CapabilityTypeEnum : std::int32_t
{
    CAPTYPE_ANY = 24001,  ///< the wildcard type
    CAPTYPE_INT_RANGE = 24002,
    CAPTYPE_DIMENSION_RANGE = 24003,
    CAPTYPE_SUPPORTED_FEATURES = 24004,
    CAPTYPE_SUPPORTED_VALUES = 24005,
    CAPTYPE_SUPPORTED_CHARS = 24006,
    CAPTYPE_REQUIRED_FEATURES = 24007,
    CAPTYPE_USER_DEFINABLE = 24008,
    CAPTYPE_IS_SUPPORTED = 24009,
    CAPTYPE_LIST_OF_RANGES = 24010,
    CAPTYPE_FEATURE_STATE = 24011,
    CAPTYPE_OPTION_STATE = 24012,
    CAPTYPE_UNSPECIFIED_STATE = 24013,
};

/// The data model a feature lives in.
enum DataModelModeEnum : std::int32_t
{
    DM_MODE_DOCUMENT = 1,
    DM_MODE_DEVICE = 2,
    DM_MODE_DOC_AND_DEVICE = 3,
};

// The sixteen policies of a feature entry, in entry order. Each enumeration has
// a decimal range of its own, so that a code names its policy by itself.

/// Where the feature's capabilities come from.
enum CapabilitySourceEnum : std::int32_t
{
    E_CAPSOURCE_DEVICE = 110,
    E_CAPSOURCE_OTHER = 111,
};

/// Whether the feature or capability is one of the publicly defined attributes.
enum CpssDefinedFlagEnum : std::int32_t
{
    E_IS_CPSS_DEFINED = 161,
    E_NOT_CPSS_DEFINED = 162,
};

enum RequiredPolicyEnum : std::int32_t
{
    E_REQUIRED_ALWAYS = 21,
    E_REQUIRED_NEVER = 22,
    E_REQUIRED_MAYBE = 23,
};

enum ImmutablePolicyEnum : std::int32_t
{
    E_IMMUTABLE_NEVER = 11,
    E_IMMUTABLE_ALWAYS = 12,
    E_IMMUTABLE_MAYBE = 13,
};

enum StatusFlagEnum : std::int32_t
{
    E_IS_STATUS = 31,
    E_NOT_STATUS = 32,
};

/// Which uses of the job ticket (printing, export, import) take the feature.
enum VpifParticipationEnum : std::int32_t
{
    E_VPIF_NO_PARTICIPATION = 41,
    E_VPIF_PRINT_ONLY = 42,
    E_VPIF_EXPORT_ONLY = 43,
    E_VPIF_IMPORT_ONLY = 44,
    E_VPIF_PRINT_AND_EXPORT_ONLY = 45,
    E_VPIF_PRINT_AND_IMPORT_ONLY = 46,
    E_VPIF_EXPORT_AND_IMPORT_ONLY = 47,
    E_VPIF_PRINT_EXPORT_AND_IMPORT = 48,
};

enum CodeDrivenFlagEnum : std::int32_t
{
    E_IS_CODE_DRIVEN = 51,
    E_NOT_CODE_DRIVEN = 52,
};

enum DevmodeParticipationEnum : std::int32_t
{
    E_DEVMODE_SAVE_AND_LOAD = 61,
    E_DEVMODE_NO_PARTICIPATION = 62,
    E_DEVMODE_SAVE_ONLY = 63,
    E_DEVMODE_LOAD_ONLY = 64,
};

enum SavedSettingsParticipationEnum : std::int32_t
{
    E_SAVED_SETTINGS_SAVE_AND_LOAD = 81,
    E_SAVED_SETTINGS_NO_PARTICIPATION = 82,
    E_SAVED_SETTINGS_SAVE_ONLY = 83,
    E_SAVED_SETTINGS_LOAD_ONLY = 84,
};

enum DefaultSettingsParticipationEnum : std::int32_t
{
    E_DEFAULT_SETTINGS_SAVE_AND_LOAD = 91,
    E_DEFAULT_SETTINGS_NO_PARTICIPATION = 92,
    E_DEFAULT_SETTINGS_SAVE_ONLY = 93,
    E_DEFAULT_SETTINGS_LOAD_ONLY = 94,
};

enum DriverDefaultsParticipationEnum : std::int32_t
{
    E_DRIVER_DEFAULTS_FULL_PARTICIPATION = 171,
    E_DRIVER_DEFAULTS_NO_PARTICIPATION = 172,
};

enum StockListParticipateEnum : std::int32_t
{
    E_STOCK_LIST_NO_PARTICIPATION = 181,
    E_STOCK_LIST_USER_ONLY = 182,
    E_STOCK_LIST_PRINTER_ONLY = 183,
    E_STOCK_LIST_ANY = 184,
    E_STOCK_LIST_ANY_IF_PARENT = 185,
    E_STOCK_LIST_ANY_IF_PARENT_OR_PRINTER = 186,
};

enum CapabilitiesValidationPolicyEnum : std::int32_t
{
    E_CAPABILITIES_NOT_VALIDATED = 191,
    E_CAPABILITIES_FULLY_VALIDATED = 192,
    E_CAPABILITIES_FULLY_VALIDATED_IF_IN_EFFECTIVE_COL = 193,
    E_CAPABILITIES_ONLY_CHILDREN_VALIDATED = 194,
    E_CAPABILITIES_ALL_BUT_VALUE_VALIDATED = 195,
};

enum StateOnlyFlagEnum : std::int32_t
{
    E_NOT_STATE_ONLY = 101,
    E_IS_STATE_ONLY = 102,
};

/// Whether the feature is a context parent (132, 133) or a context feature (134).
enum ParentTypeEnum : std::int32_t
{
    E_NOT_A_PARENT = 131,
    E_UNMANAGED_CONTEXT_PARENT = 132,
    E_MANAGED_CONTEXT_PARENT = 133,
    E_CPSS_XXX_CONTEXT_PARENT = 134,
};

/// Whether the feature is also known by its name followed by "-default".
enum XxxDefaultFlagEnum : std::int32_t
{
    E_DOES_NOT_HAVE_XXX_DEFAULT = 221,
    E_HAS_XXX_DEFAULT = 222,
};
using DefaultNameFlagEnum = XxxDefaultFlagEnum;

}  // namespace DataModelIds
