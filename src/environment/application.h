// Application: what the driver asks about the application that prints: its
// file name and description, which saved defaults its dialogs stand for, and
// whether it has the photo printing wizard loaded.
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>

/// Without windows to look at, the dialog a process shows is told by its host
/// (`SetHostContext`): the application it prints for, that application's
/// description, the saved defaults its dialog stands for and whether it uses
/// the photo printing wizard. Without a host context the process's own file
/// name is the application and no dialog is in front. Safe from any thread.
class QDSUPPORT_API Application
{
public:
    /// Which saved set a property sheet writes and which wins; stored as
    /// numbers, never renumber.
    enum ExplorerContext : std::int32_t
    {
        AdminDefaultsContext = 0,
        UserDefaultsContext = 1,
        AppDefaultsContext = 2,
        ExplorerAppDefaultsContext = 3,
    };

    /// What the host tells about the calling application; an empty
    /// application leaves the process's own name, a negative dialog context
    /// means no dialog in front.
    struct HostContext
    {
        CVString sApplication;
        CVString sDescription;
        std::int32_t iDialogContext = -1;
        bool fUsesPhotoWizard = false;
        CVString sVersion;  ///< the application's file version ("10.1.4")
    };

    static void SetHostContext(const HostContext& oContext);
    static void ClearHostContext();

    /// The calling application's file name ("winword.exe"); false when it
    /// cannot be had.
    static bool GetCallingApplicationFilename(CVString& sName);
    /// The calling application's file version as dotted numbers; false when
    /// the host did not tell it.
    static bool GetCallingApplicationOrDllVersionString(CVString& sVersion);
    /// The calling application's file name and version as the job's client
    /// data carries them; false (both empty) when the name cannot be had.
    static bool GetApplicationNameAndVersionForVpif(CVString& sName, CVString& sVersion);
    /// That name without its folder, its extension and its spaces ("Word
    /// Pad.exe" gives "WordPad"); empty when the name cannot be had.
    static CVString GetCallingApplicationFilenameWithoutExtensionOrSpaces();
    /// The description of the named application; empty when there is none.
    static CVString GetCallingApplicationDescription(const CVString& sName);
    /// 2 for any process other than "explorer.exe", "printui.exe", "mmc.exe"
    /// and "cpsvc.exe" (exact names); for those the dialog in front says: 1
    /// without one; the dialog's own context otherwise, where "mmc.exe" has
    /// no explorer-application dialog and stands for the administrator's
    /// defaults only when made for the property sheets.
    static ExplorerContext GetDriverDefaultsContext(const CVString& sProcess,
                                                    bool fCreatedForPropertySheets);
    /// True when the calling process has the photo printing wizard loaded.
    static bool IsCallingApplicationUsingPhotoWizDll();
    /// True for the four system processes whose dialogs edit defaults.
    static bool IsSystemDefaultsProcess(const CVString& sProcess);
};
