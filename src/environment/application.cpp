// The calling application, as the host describes it or as the process is.
#include "environment/application.h"

#include "environment/operatingsystem.h"

#include <mutex>
#include <string>

namespace
{

std::mutex& ContextLock()
{
    static std::mutex s_oLock;
    return s_oLock;
}

Application::HostContext& HeldContext()
{
    static Application::HostContext s_oContext;
    return s_oContext;
}

Application::HostContext CopyContext()
{
    std::lock_guard<std::mutex> oGuard(ContextLock());
    return HeldContext();
}

}  // namespace

void Application::SetHostContext(const HostContext& oContext)
{
    std::lock_guard<std::mutex> oGuard(ContextLock());
    HeldContext() = oContext;
}

void Application::ClearHostContext()
{
    SetHostContext(HostContext());
}

bool Application::GetCallingApplicationFilename(CVString& sName)
{
    const HostContext oContext = CopyContext();
    if (!oContext.sApplication.IsEmpty())
    {
        sName = oContext.sApplication;
        return true;
    }
    sName = OperatingSystem().GetNameOfModule(false);
    return !sName.IsEmpty();
}

bool Application::GetCallingApplicationOrDllVersionString(CVString& sVersion)
{
    sVersion = CopyContext().sVersion;
    return !sVersion.IsEmpty();
}

CVString Application::GetCallingApplicationFilenameWithoutExtensionOrSpaces()
{
    CVString sName;
    if (!GetCallingApplicationFilename(sName))
        return CVString();
    std::u16string s(sName.GetView());
    const std::size_t uSlash = s.find_last_of(u"\\/");
    if (uSlash != std::u16string::npos)
        s.erase(0, uSlash + 1);
    const std::size_t uDot = s.rfind(u'.');
    if (uDot != std::u16string::npos)
        s.erase(uDot);
    std::erase(s, u' ');
    return CVString(std::u16string_view(s));
}

CVString Application::GetCallingApplicationDescription(const CVString& sName)
{
    const HostContext oContext = CopyContext();
    if (!oContext.sApplication.IsEmpty() &&
        sName.CompareNoCase(oContext.sApplication.GetString()) == 0)
        return oContext.sDescription;
    return CVString();
}

bool Application::IsSystemDefaultsProcess(const CVString& sProcess)
{
    return sProcess == u"explorer.exe" || sProcess == u"printui.exe" || sProcess == u"mmc.exe" ||
           sProcess == u"cpsvc.exe";
}

Application::ExplorerContext Application::GetDriverDefaultsContext(const CVString& sProcess,
                                                                   bool fCreatedForPropertySheets)
{
    if (!IsSystemDefaultsProcess(sProcess))
        return AppDefaultsContext;
    const std::int32_t iDialog = CopyContext().iDialogContext;
    if (iDialog < 0)
        return UserDefaultsContext;
    const bool fMmc = sProcess == u"mmc.exe";
    if (fMmc)
        return iDialog == AdminDefaultsContext && fCreatedForPropertySheets ? AdminDefaultsContext
                                                                            : UserDefaultsContext;
    if (iDialog == ExplorerAppDefaultsContext || iDialog == AdminDefaultsContext)
        return static_cast<ExplorerContext>(iDialog);
    return UserDefaultsContext;
}

bool Application::IsCallingApplicationUsingPhotoWizDll()
{
    return CopyContext().fUsesPhotoWizard;
}

bool Application::GetApplicationNameAndVersionForVpif(CVString& sName, CVString& sVersion)
{
    sName = CVString();
    sVersion = CVString();
    if (!GetCallingApplicationFilename(sName))
        return false;
    GetCallingApplicationOrDllVersionString(sVersion);
    return true;
}
