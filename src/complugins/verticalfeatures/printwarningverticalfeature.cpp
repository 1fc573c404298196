// The PDF-reader print warning: the eight conditions, then dialog 8 on the
// calling thread.
#include "complugins/verticalfeatures/printwarningverticalfeature.h"

#include "complugins/jobdata/virtualizedpdevjobdatamgr.h"
#include "complugins/velkorui/printtimedialogs.h"
#include "environment/application.h"
#include "environment/printdriver.h"
#include "environment/productdata.h"
#include "environment/user.h"
#include "platform/modules/moduleloader.h"
#include "platform/registry/registryapi.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/registry/registrykey.h"
#include "utilities/utilitiesdll/textresourceloader.h"

#include <memory>
#include <vector>

namespace
{

constexpr std::int32_t kDriverMadeContextItem = 11;
constexpr std::uint64_t kPdlMask = 526272;

// Both null and the all-ones handle value (-1) count as no printer.
bool IsValidHandle(HANDLE h)
{
    return h != nullptr && h != reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));
}

// Empty parts are kept and the result has at least one element: "10.1.4" gives three parts, "10."
// gives "10" and an empty one, and empty text gives a single empty part. Index 0 can therefore be
// read without a size check.
std::vector<CVString> SplitAtDots(const CVString& sText)
{
    std::vector<CVString> vs(1);
    for (const char16_t ch : sText.GetView())
    {
        if (ch == u'.')
            vs.emplace_back();
        else
            vs.back() += CVString(std::u16string(1, ch).c_str());
    }
    return vs;
}

}  // namespace

PrintWarningVerticalFeature::PrintWarningVerticalFeature()
    : m_fnIsColor(
          [this]
          {
              // The pointer is read when the check runs, so product data set after construction is
              // used. Without product data the printer counts as not colour and the job goes on
              // unwarned.
              if (m_poProductData == nullptr)
                  return false;
              CVString sValue;
              m_poProductData->GetInfo(ProductData::InfoColorCapable, sValue);
              return sValue == CVString(u"Color");
          })
{
}

PrintWarningVerticalFeature::~PrintWarningVerticalFeature() = default;

void PrintWarningVerticalFeature::SetDialogModules(HINSTANCE hModule, HINSTANCE hLanguage)
{
    m_hDialogModule = hModule;
    m_hLanguage = hLanguage;
    // Kept apart from the handles so that modules set to null are still used as given instead of
    // the defaults.
    m_fDialogModulesSet = true;
}

bool PrintWarningVerticalFeature::CheckReaderPrintSettings(HDC hdc,
                                                           const CVString& sApplicationName,
                                                           bool fMayPrompt)
{
    // 1. Only where the user may be asked.
    if (!fMayPrompt)
        return true;
    // 2. A device context of an application, not one the driver made itself.
    {
        VirtualizedPDevJobDataMgr oJobData(hdc, m_hPrinter);
        DWORD dwMark = 1;
        // Only an item that is present and holds 0 lets the checks go on; a missing item is
        // treated like a driver-made context.
        if (!oJobData.GetJobDataDword(kDriverMadeContextItem, dwMark) || dwMark != 0)
            return true;
    }
    // 3. A colour printer.
    if (!m_fnIsColor())
        return true;
    // 4. The reader prints (the name as the job carries it, case-sensitive).
    if (!(sApplicationName == CVString(kReader)))
        return true;
    // 5. A PostScript printer.
    if (!IsValidHandle(m_hPrinter))
        return true;
    // A capability query that throws ends in "go on", so a failing query does not stop the job.
    try
    {
        if ((PrintDriver().GetDriverCapability(m_hPrinter, kPdlMask) & 0x200) == 0)
            return true;
    }
    catch (const VelkorException&)
    {
        return true;
    }
    // 6. Not switched off.
    if (User().GetUserDataLongFromRegistry(m_sSubKey, m_sValueName, 0, true) != 0)
        return true;
    // 7. Versions 9 to 11.
    CVString sVersion;
    if (!Application::GetCallingApplicationOrDllVersionString(sVersion))
        return true;
    const std::vector<CVString> vsParts = SplitAtDots(sVersion);
    // Three parts are required: "10.1.4" passes, "10.1" ends here. This also guards the read of
    // the second part below.
    if (vsParts.size() < 3)
        return true;
    if (!(vsParts[0] == CVString(u"9") || vsParts[0] == CVString(u"10") ||
          vsParts[0] == CVString(u"11")))
        return true;
    // Stored before the last condition, so the version changes even when no dialog follows; a
    // return further up leaves the value of an earlier check. "10.1.4" becomes "10.1", which also
    // names the registry key below.
    m_sReaderVersion = vsParts[0];
    m_sReaderVersion += u".";
    m_sReaderVersion += vsParts[1];
    // 8. The reader's own settings already keep the printer's colour space.
    {
        CVString sPath(u"Software\\Adobe\\Acrobat Reader\\");
        sPath += m_sReaderVersion;
        sPath += u"\\Originals";
        RegistryKey oRoot(HKEY_CURRENT_USER, false);
        std::unique_ptr<RegistryKey> poKey;
        int iError = 0;
        // Only the existence of the value counts, not its content. A key that cannot be opened
        // falls through to the dialog.
        if (RegistryKey::OpenRegistryKey(poKey, oRoot, sPath, platform::KEY_READ, iError) &&
            poKey != nullptr && poKey->DoesValueExist(u"sPrinterSpace"))
            return true;
    }

    // Done before the fallback below asks the loader for its language module.
    TextResourceLoader::Initialize(m_hPrinter, false);
    const HINSTANCE hModule =
        m_fDialogModulesSet ? m_hDialogModule : platform::GetModuleHandle(u"qdui.dll");
    const HINSTANCE hLanguage =
        m_fDialogModulesSet ? m_hLanguage : TextResourceLoader::GetInstance();
    printtimedialogs::ReaderWarningResult oResult;
    oResult.sApplicationVersion = sVersion;
    // Any other way out of the dialog stops the job and stores nothing, so the warning appears
    // again next time.
    if (printtimedialogs::RunReaderWarningDialog(hModule, hLanguage, oResult) != IDOK)
        return false;
    // Stored before the answer is returned and for either choice, so a user who stops the job can
    // switch the warning off too. Condition 6 then finds 1 and lets later jobs pass.
    if (oResult.abResult[1] != 0)
        User().StoreUserDataLongInRegistry(m_sSubKey, m_sValueName, false, 1, true);
    return oResult.abResult[0] == 0;
}
