// The helpers shared by the saved-settings keeper's source files: the
// features and values it reads and writes, the paths of its features, the
// precedence of the stored sets by context, its printer-data reads and
// writes, and the pieces of the constraints it adds. Used only inside this folder.
#pragma once

#include "complugins/savedsettings/savedsettingsmgr.h"
#include "constraintengine/condition.h"
#include "constraintengine/conditionoptions.h"
#include "constraintengine/constrainablefeature.h"
#include "constraintengine/constraintmkiidefinition.h"
#include "constraintengine/constraintmkiioptions.h"
#include "constraintengine/iconstraintsintegratormkii.h"
#include "datamodel/attributes/featureid.h"
#include "datamodel/attributes/featureidwithcontext.h"
#include "environment/printer.h"
#include "utilities/debuggingandexceptions/basicexecutioncontext.h"
#include "utilities/debuggingandexceptions/executioncontextlifetime.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <memory>

namespace savedsettingsinternal
{

using namespace DataModelIds;

template <typename E>
constexpr E As(int i)
{
    return static_cast<E>(i);
}

/// The execution context an operation of the manager runs in: its id and
/// "SavedSettingsMgr::" with the operation's name, in the source file
/// "savedsettingsmgr".
inline ExecutionContextLifetime Context(std::int32_t iId, const char16_t* pszOperation)
{
    return ExecutionContextLifetime(std::make_unique<BasicExecutionContext>(
        iId, CVString(u"savedsettingsmgr"), CVString(u"SavedSettingsMgr::") + pszOperation,
        __LINE__, false, CVString()));
}

/// The contexts of the notifications: OK and Apply, restoring the defaults,
/// the data model's initialisation events, the named-settings requests and
/// the changes of a bundle.
inline constexpr std::int32_t kContextMainOkOrApply = 31589;
inline constexpr std::int32_t kContextDefaultAll = 31590;
inline constexpr std::int32_t kContextInitialisation = 31591;
inline constexpr std::int32_t kContextNamedSettings = 31592;
inline constexpr std::int32_t kContextChanges = 31594;

inline constexpr auto kFeatJobType = FEAT_VDRV_JOB_TYPE;
inline constexpr auto kFeatSavedSettings = FEAT_VDRV_SAVED_SETTINGS;
inline constexpr auto kFeatApplicationName = FEAT_VDRV_APPLICATION_NAME;
inline constexpr auto kFeatAppSavedSettingsAllowed = FEAT_VDRV_APPLICATION_SAVED_SETTINGS_ALLOWED;
inline constexpr auto kFeatSharedSavedSettings = FEAT_VDRV_SHARED_SAVED_SETTINGS;
inline constexpr auto kFeatPermissions = FEAT_VDRV_SAVED_SETTINGS_PERMISSIONS;
inline constexpr auto kFeatSettingsMode = FEAT_VDRV_SETTINGS_MODE;
inline constexpr auto kFeatConfigureSavedSettings = FEAT_VDRV_DEVICE_CONFIGURE_SAVED_SETTINGS;

inline constexpr auto kValDefaultSettings = VAL_DRV_SAVED_SETTINGS_DEFAULT_SETTINGS;
inline constexpr auto kValAppSettings = VAL_DRV_SAVED_SETTINGS_APP_SETTINGS;
inline constexpr auto kValPermissionsFull = VAL_DRV_SAVED_SETTINGS_PERMISSIONS_FULL;
inline constexpr auto kValPermissionsNone = VAL_DRV_SAVED_SETTINGS_PERMISSIONS_NONE;

inline constexpr std::int32_t kInstallComplete = 32;
inline constexpr std::int32_t kEcoPreset = 1817;
/// The preset that sets the saved watermark setting.
inline constexpr std::int32_t kWatermarkPreset = 4651;
inline constexpr std::int32_t kPresets[] = {kEcoPreset,       4649, 1337, 4650, 3632,
                                            kWatermarkPreset, 4652, 4653};
inline constexpr const char16_t* kMarker = u"Think Fennick";
inline constexpr const char16_t* kNotFound = u"Not Found";

inline FeatureIdWithContext Path(tagFeatureEnum e)
{
    return FeatureIdWithContext(FeatureId(e));
}

/// The saved-settings features are members of the job (the empty path).
inline FeatureIdWithContext JobPath(tagFeatureEnum e)
{
    return Path(e);
}

inline FeatureIdWithContext EntryPath(const ConfigurationEntry& o)
{
    return o.fPathForm ? o.oPath : Path(As<tagFeatureEnum>(o.iFeature));
}

inline bool IsAppContext(std::int32_t iContext)
{
    return iContext == Application::AppDefaultsContext ||
           iContext == Application::ExplorerAppDefaultsContext;
}

inline bool UserDefaultsStored(std::int32_t iStored)
{
    return iStored == SavedSettingsMgr::STORED_USER || iStored == SavedSettingsMgr::STORED_BOTH;
}

/// The stored set that becomes the data model's defaults in an
/// application's context: the user defaults, else the administrator's.
inline SavedSettingsMgr::WinnerEnum StoredDefaultsWinner(std::int32_t iContext, std::int32_t iMode,
                                                         std::int32_t iStored)
{
    if (!IsAppContext(iContext) || iMode == 2)
        return SavedSettingsMgr::WIN_FACTORY;
    if (UserDefaultsStored(iStored))
        return SavedSettingsMgr::WIN_USER;
    if (iStored == SavedSettingsMgr::STORED_ADMIN)
        return SavedSettingsMgr::WIN_ADMIN;
    return SavedSettingsMgr::WIN_FACTORY;
}

/// The bytes of a printer-data value; false when it is missing or unreadable.
inline bool ReadPrinterData(HANDLE hPrinter, const char16_t* pszKey, const CVString& sName,
                            ByteBuffer& oOut)
{
    DWORD dwType = 0;
    DWORD cbNeeded = 0;
    const char16_t* pszName = sName.GetString();
    DWORD dw = Printer::GetPrinterDataExMandatoryWrapper(hPrinter, pszKey, pszName, &dwType,
                                                         nullptr, 0, &cbNeeded);
    if (dw != ERROR_SUCCESS && dw != ERROR_MORE_DATA)
        return false;
    oOut.assign(cbNeeded, 0);
    if (cbNeeded == 0)
        return true;
    dw = Printer::GetPrinterDataExMandatoryWrapper(hPrinter, pszKey, pszName, &dwType, oOut.data(),
                                                   cbNeeded, &cbNeeded);
    if (dw != ERROR_SUCCESS)
    {
        oOut.clear();
        return false;
    }
    oOut.resize(cbNeeded);
    return true;
}

inline DWORD WritePrinterData(HANDLE hPrinter, const char16_t* pszKey, const CVString& sName,
                              const ByteBuffer& oBytes)
{
    return Printer::SetPrinterDataExMandatoryWrapper(hPrinter, pszKey, sName.GetString(),
                                                     REG_BINARY, oBytes.data(),
                                                     static_cast<DWORD>(oBytes.size()));
}

/// The value of a keyword of the feature, or "no value" when the vocabulary
/// has none.
inline ValueId Val(tagFeatureEnum eFeature, const char16_t* pszKeyword)
{
    if (!ValueId::DoesValueIdExist(FeatureId(eFeature), CVString(pszKeyword)))
        return ValueId(VAL_UNSPECIFIED);
    return ValueId::GetValueIdForStringValue(FeatureId(eFeature), CVString(pszKeyword));
}

using Options = ConstraintMkIIOptions;

inline void AddConstraint(IConstraintsIntegratorMkII& oConstraints, const Condition& oCondition,
                          const Condition& oConsequence, const Options& oOptions)
{
    oConstraints.AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition>(
        new ConstraintMkIIDefinition(oCondition, oConsequence, oOptions)));
}

/// The condition every constraint of the saved settings starts from: the
/// driver's PDL is known.
inline Condition PdlKnown()
{
    return Condition(ConstrainableFeature(FEAT_VDRV_DRIVER_PDL), NOT_EQUAL_TO, VAL_UNSPECIFIED,
                     ConditionOptions());
}

inline Options PreventRemoval()
{
    return Options(Options::CRE_PREVENT_CAPABILITY_REMOVAL) |
           Options(static_cast<ObserverPriorityEnum>(4128));
}

inline Options DefaultRestriction()
{
    return Options(Options::CT_INTERATTRIBUTE_DEFAULT_RESTRICTION) | PreventRemoval();
}

inline Options DisableControls()
{
    return Options(Options::DBE_DISABLE_CONTROLS) | PreventRemoval();
}

}  // namespace savedsettingsinternal
