// PhonebookDB: the local phonebook over the phonebook library: construction
// and the library, opening, creating and closing, messages, entry records and
// the conversion of an older phonebook. Entries and filters are in
// phonebookdbentries.cpp, groups in phonebookdbgroups.cpp.
#include "lanfax/ldapphonebook/phonebookdb.h"

#include "environment/printdriver.h"
#include "environment/printer.h"
#include "lanfax/ldapphonebook/phonebookdb_internal.h"
#include "lanfax/ldapphonebook/phonebookwarning.h"
#include "platform/gdi/filehandles.h"
#include "platform/modules/moduleloader.h"
#include "platform/presenter/ipresenter.h"
#include "platform/windows/dialogcontrols.h"
#include "platform/windows/dialogs.h"
#include "platform/windows/messagewindow.h"
#include "platform/windows/windowservices.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

using namespace phonebookdbinternal;

// ---- construction ---------------------------------------------------------------

PhonebookDB::PhonebookDB()
{
    m_oAnsiHeader.fileHandle = -1;
    m_oWideHeader.fileHandle = INVALID_HANDLE_VALUE;
    m_bRightToLeft = TextResourceLoader::IsRightToLeftLanguage();
}

PhonebookDB::~PhonebookDB()
{
    ClosePhonebook();
    if (m_poAnsiGroupEntry != nullptr)
        AnsiForm::Delete(m_poAnsiGroupEntry);
    if (m_poWideGroupEntry != nullptr)
        WideForm::Delete(m_poWideGroupEntry);
    // The headers are closed above, before the library that filled them goes.
    m_oModuleHolder.UnloadModule();
}

void PhonebookDB::Initialize(HWND hOwner, const CVString& sPrinterName, bool bShared)
{
    m_hOwner = hOwner;
    m_sPrinterName = sPrinterName;
    m_bShared = bShared;
    m_iEntryLimit = 0;
    m_bUnicodePhonebook = true;
    m_bLatestFormat = true;
    IsPhonebookDllPresent();
}

bool PhonebookDB::IsPhonebookDllPresent()
{
    if (m_bDllPresent)
        return true;
    bool bFromDriver = false;
    if (!m_sPrinterName.IsEmpty())
    {
        Printer oPrinter;
        const HANDLE hPrinter = oPrinter.TryToCreateHandle(m_sPrinterName.GetString(), nullptr);
        if (hPrinter != INVALID_HANDLE_VALUE)
        {
            oPrinter.SetPrinterHandle(hPrinter, true);
            try
            {
                PrintDriver oDriver;
                m_sDllPath =
                    oDriver.GetDriverFiles(hPrinter, PrintDriver::FILE_PHONEBOOK, CVString());
                bFromDriver = true;
            }
            catch (const ExceptionPrintDriverFailure&)
            {
            }
        }
    }
    if (!bFromDriver)
        m_sDllPath = VelkorUtilities::getModulePath() + kPhonebookDllName;
    m_bDllPresent = DllFileExists();
    return m_bDllPresent;
}

bool PhonebookDB::DllFileExists() const
{
    // The library file is found where the module loader finds it: the built
    // library stands for the file of that name in the driver's folder.
    std::error_code oError;
    return OperatingSystem::FileExists(m_sDllPath) ||
           std::filesystem::exists(platform::MapModuleName(m_sDllPath.GetView()), oError);
}

void PhonebookDB::SetPhonebookDllPathForTesting(const CVString& sPath)
{
    m_sDllPath = sPath;
    m_bDllPresent = DllFileExists();
}

bool PhonebookDB::LoadPhonebookDll()
{
    if (!m_bDllPresent || m_bDllLoaded)
        return m_bDllLoaded;
    const HINSTANCE hModule = m_oModuleHolder.LoadModule(m_sDllPath, false);
    if (hModule == nullptr)
        return m_bDllLoaded;
    // A form is bound only when every one of its functions resolves.
    auto fnResolve = [&](const char* pszName)
    { return platform::GetProcAddress(hModule, pszName); };
    m_oWideFunctions = BindPhonebookWideFunctions(fnResolve);
    m_oAnsiFunctions = BindPhonebookAnsiFunctions(fnResolve);
    m_bUnicodeAvailable = m_oWideFunctions.has_value();
    m_bAnsiAvailable = m_oAnsiFunctions.has_value();
    m_bDllLoaded = m_bUnicodeAvailable || m_bAnsiAvailable;
    return m_bDllLoaded;
}

bool PhonebookDB::IsReady()
{
    m_bReady = LoadPhonebookDll();
    return m_bReady;
}

// ---- open, create, close ------------------------------------------------------

bool PhonebookDB::IsFileHandleValid() const
{
    return IsWide() ? m_oWideHeader.fileHandle != INVALID_HANDLE_VALUE
                    : m_oAnsiHeader.fileHandle != -1;
}

bool PhonebookDB::isPhonebookOpen() const
{
    return !m_sPhonebookPath.IsEmpty() && IsFileHandleValid();
}

void PhonebookDB::ClearHeaders()
{
    m_oWideHeader.signature = 0;
    m_oWideHeader.entryCount = 0;
    m_oWideHeader.extraFieldCount = 0;
    m_oAnsiHeader.signature = 0;
    m_oAnsiHeader.entryCount = 0;
    m_oAnsiHeader.extraFieldCount = 0;
}

void PhonebookDB::ClosePhonebook()
{
    if (m_oAnsiHeader.fileHandle != -1)
    {
        platform::CloseFileHandle(reinterpret_cast<HANDLE>(m_oAnsiHeader.platformHandle));
        m_oAnsiHeader.fileHandle = -1;
        m_oAnsiHeader.platformHandle = 0;
        m_oAnsiHeader.signature = 0;
        m_oAnsiHeader.entryCount = 0;
        m_oAnsiHeader.extraFieldCount = 0;
    }
    if (m_oWideHeader.fileHandle != INVALID_HANDLE_VALUE)
    {
        platform::CloseFileHandle(m_oWideHeader.fileHandle);
        m_oWideHeader.fileHandle = INVALID_HANDLE_VALUE;
        m_oWideHeader.signature = 0;
        m_oWideHeader.entryCount = 0;
        m_oWideHeader.extraFieldCount = 0;
    }
    if (m_poAnsiGroupEntry != nullptr)
        AnsiForm::Reset(m_poAnsiGroupEntry);
}

bool PhonebookDB::OpenPhonebook(const CVString& sPath, bool bReadOnly)
{
    m_bUnicodePhonebook = true;
    m_bLatestFormat = true;
    return OpenPhonebook(sPath, 0, bReadOnly);
}

bool PhonebookDB::OpenPhonebook(const CVString& sPath, int iAttempt, bool bReadOnly)
{
    // Without the library nothing is tried and nothing is shown.
    if (!LoadPhonebookDll())
        return false;
    bool bResult = false;
    if (!sPath.IsEmpty() && iAttempt <= 2)
    {
        ClosePhonebook();
        m_sPhonebookPath = sPath;
        m_bReadOnly = bReadOnly;
        int iError = 0;
        auto fnVersion = [this](std::uint8_t uMajor, std::uint8_t uMinor)
        {
            m_bLatestFormat = uMajor == kLatestVersionMajor && uMinor == kLatestVersionMinor;
            m_iEntryLimit = m_bLatestFormat ? kLatestEntryLimit : kOlderEntryLimit;
        };
        if (m_bUnicodeAvailable && m_bUnicodePhonebook)
        {
            const std::u16string sArg(sPath.GetView());
            m_oWideFunctions->pfnOpenPhonebook(&m_oWideHeader, sArg.c_str(), bReadOnly ? 1 : 0,
                                               &iError);
            if (iError != 0)
            {
                iError = 0;
                m_oWideFunctions->pfnOpenPhonebook(&m_oWideHeader, sArg.c_str(), 1, &iError);
                if (iError == 0)
                    m_bReadOnly = true;
            }
            if (iError == 0)
            {
                bResult = m_oWideHeader.signature == kWidePhonebookSignature;
                m_bUnicodePhonebook = m_oWideHeader.unicode != 0;
                fnVersion(m_oWideHeader.versionMajor, m_oWideHeader.versionMinor);
                if (!m_bUnicodePhonebook)
                {
                    platform::CloseFileHandle(m_oWideHeader.fileHandle);
                    m_oWideHeader.fileHandle = INVALID_HANDLE_VALUE;
                    ClearHeaders();
                    if (m_bAnsiAvailable)
                        return OpenPhonebook(sPath, iAttempt + 1, bReadOnly);
                    // Nothing is left open: not a success.
                    bResult = false;
                }
            }
        }
        else if (m_bAnsiAvailable)
        {
            const std::string sArg = AnsiFormTraits::Arg(sPath);
            m_oAnsiFunctions->pfnOpenPhonebook(&m_oAnsiHeader, sArg.c_str(), bReadOnly ? 1 : 0,
                                               &iError);
            if (iError != 0)
            {
                iError = 0;
                m_oAnsiFunctions->pfnOpenPhonebook(&m_oAnsiHeader, sArg.c_str(), 1, &iError);
                if (iError == 0)
                    m_bReadOnly = true;
            }
            if (iError == 0)
            {
                bResult = m_oAnsiHeader.signature == kAnsiPhonebookSignature;
                m_bUnicodePhonebook = m_oAnsiHeader.unicode != 0;
                fnVersion(m_oAnsiHeader.versionMajor, m_oAnsiHeader.versionMinor);
                if (m_bUnicodePhonebook)
                {
                    platform::CloseFileHandle(
                        reinterpret_cast<HANDLE>(m_oAnsiHeader.platformHandle));
                    m_oAnsiHeader.fileHandle = -1;
                    m_oAnsiHeader.platformHandle = 0;
                    ClearHeaders();
                    if (m_bUnicodeAvailable)
                        return OpenPhonebook(sPath, iAttempt + 1, bReadOnly);
                    bResult = false;
                }
            }
        }
        if (bResult)
            return true;
    }
    // Failure: nothing stays open and the path is forgotten.
    if (m_oWideHeader.fileHandle != INVALID_HANDLE_VALUE)
        platform::CloseFileHandle(m_oWideHeader.fileHandle);
    if (m_oAnsiHeader.fileHandle != -1)
        platform::CloseFileHandle(reinterpret_cast<HANDLE>(m_oAnsiHeader.platformHandle));
    const CVString sFailedPath = sPath;
    m_sPhonebookPath.Empty();
    m_bReadOnly = true;
    m_oWideHeader.fileHandle = INVALID_HANDLE_VALUE;
    m_oAnsiHeader.fileHandle = -1;
    m_oAnsiHeader.platformHandle = 0;
    ClearHeaders();
    ShowWarningDialog(Text(kTitleOpenFailed),
                      CVString::Format(Text(kTextOpenFailed).GetString(), sFailedPath.GetString()),
                      Text(kTextWarningButton));
    return false;
}

void PhonebookDB::SetFormatOfCreated(std::uint8_t uMajor, std::uint8_t uMinor)
{
    // The new file's own limit: left at what an earlier phonebook had (0
    // before any), it would cut every later listing of the new file short.
    m_bLatestFormat = uMajor == kLatestVersionMajor && uMinor == kLatestVersionMinor;
    m_iEntryLimit = m_bLatestFormat ? kLatestEntryLimit : kOlderEntryLimit;
}

bool PhonebookDB::CreatePhonebook(const CVString& sPath, bool bUnicode)
{
    if (sPath.IsEmpty() || !LoadPhonebookDll())
        return false;
    const CVString sNewPath = sPath;  // `sPath` may be the stored path itself
    ClosePhonebook();
    m_sPhonebookPath = sNewPath;
    m_bUnicodePhonebook = bUnicode;
    m_bReadOnly = false;
    int iError = 0;
    if (bUnicode)
    {
        if (!m_bUnicodeAvailable)
            return false;
        m_oWideHeader = WPBHEADER{};
        m_oWideFunctions->pfnCreatePhonebook(&m_oWideHeader,
                                             std::u16string(sNewPath.GetView()).c_str(), &iError);
        if (iError != 0)
        {
            m_oWideHeader.fileHandle = INVALID_HANDLE_VALUE;
            return false;
        }
        SetFormatOfCreated(m_oWideHeader.versionMajor, m_oWideHeader.versionMinor);
        return m_oWideHeader.signature == kWidePhonebookSignature;
    }
    if (!m_bAnsiAvailable)
        return false;
    m_oAnsiHeader = PBHEADER{};
    m_oAnsiFunctions->pfnCreatePhonebook(&m_oAnsiHeader, AnsiFormTraits::Arg(sNewPath).c_str(),
                                         &iError);
    if (iError != 0)
    {
        m_oAnsiHeader.fileHandle = -1;
        return false;
    }
    SetFormatOfCreated(m_oAnsiHeader.versionMajor, m_oAnsiHeader.versionMinor);
    return m_oAnsiHeader.signature == kAnsiPhonebookSignature;
}

// ---- messages ---------------------------------------------------------------

namespace
{

/// The warning dialog: the warning icon, the kept title, text and button
/// text; its button and its close box end it with 1.
INT_PTR WarningDialogProcedure(HWND hDialog, UINT uiMessage, WPARAM wParam, LPARAM lParam)
{
    switch (uiMessage)
    {
        case WM_INITDIALOG:
            if (const auto* po = reinterpret_cast<const PhonebookDB*>(lParam))
            {
                platform::SendDlgItemMessage(
                    hDialog, phonebookwarning::kIcon, platform::STM_SETICON,
                    reinterpret_cast<WPARAM>(platform::LoadIcon(
                        nullptr, reinterpret_cast<const WCHAR*>(platform::IDI_WARNING))),
                    0);
                platform::SetWindowText(hDialog, po->GetWarningTitle().GetView());
                platform::SetDlgItemText(hDialog, phonebookwarning::kText,
                                         po->GetWarningText().GetString());
                platform::SetDlgItemText(hDialog, phonebookwarning::kButton,
                                         po->GetWarningButton().GetString());
            }
            return FALSE;
        case WM_COMMAND:
            if (LoWord(wParam) == phonebookwarning::kButton)
                platform::EndDialog(hDialog, 1);
            return FALSE;
        case WM_CLOSE:
            platform::EndDialog(hDialog, 1);
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace

int PhonebookDB::ShowWarningDialog(const CVString& sTitle, const CVString& sText,
                                   const CVString& sButton)
{
    m_sWarningTitle = sTitle;
    m_sWarningText = sText;
    m_sWarningButton = sButton;
    // The host program's template; without it nothing is shown here.
    return static_cast<int>(platform::DialogBoxParam(
        platform::GetModuleHandle(std::u16string_view()),
        m_bRightToLeft ? phonebookwarning::kTemplateRightToLeft : phonebookwarning::kTemplate,
        m_hOwner, &WarningDialogProcedure, reinterpret_cast<LPARAM>(this)));
}

void PhonebookDB::ShowDuplicateNameBox(bool bGroup, const CVString& sName,
                                       const CVString& sFaxNumber)
{
    const CVString sTitle = Text(bGroup ? kTitleGroupNameUsed : kTitleEntryNameUsedWide);
    const CVString sText =
        bGroup ? CVString::Format(Text(kTextGroupNameUsed).GetString(), sName.GetString())
               : CVString::Format(Text(kTextEntryNameUsed).GetString(), sName.GetString(),
                                  sFaxNumber.GetString());
    platform::MessageBeep(MB_ICONEXCLAMATION);
    platform::IPresenter::Default().ShowMessageBox(
        m_hOwner, sText.GetView(), sTitle.GetView(),
        MB_ICONEXCLAMATION | (m_bRightToLeft ? MB_RTLREADING : 0));
}

int PhonebookDB::AskOkCancel(UINT uiTitle, const CVString& sText)
{
    const CVString sTitle = Text(uiTitle);
    return platform::IPresenter::Default().ShowMessageBox(
        m_hOwner, sText.GetView(), sTitle.GetView(),
        MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2 | (m_bRightToLeft ? MB_RTLREADING : 0));
}

// ---- entry records ------------------------------------------------------------

void* PhonebookDB::AllocEntry()
{
    if (IsWide())
        return WideForm::Alloc(*this);
    return AnsiForm::Alloc(*this);
}

void PhonebookDB::AllocFieldsMemory(void* pvEntry)
{
    if (IsWide())
        WideForm::Alloc(*this, static_cast<WPBE*>(pvEntry));
    else
        AnsiForm::Alloc(*this, static_cast<PBE*>(pvEntry));
}

void PhonebookDB::ResetAllFields(void* pvEntry)
{
    if (IsWide())
        WideForm::Reset(static_cast<WPBE*>(pvEntry));
    else
        AnsiForm::Reset(static_cast<PBE*>(pvEntry));
}

void PhonebookDB::FreeFieldsMemory(void* pvEntry)
{
    if (IsWide())
        WideForm::Free(static_cast<WPBE*>(pvEntry));
    else
        AnsiForm::Free(static_cast<PBE*>(pvEntry));
}

void PhonebookDB::FreeEntry(void* pvEntry)
{
    if (IsWide())
        WideForm::Delete(static_cast<WPBE*>(pvEntry));
    else
        AnsiForm::Delete(static_cast<PBE*>(pvEntry));
}

// ---- conversion -----------------------------------------------------------------

bool PhonebookDB::ConvertPhonebook(bool)
{
    if (m_sPhonebookPath.IsEmpty())
        return false;
    const CVString sOldPath = m_sPhonebookPath;
    m_bUnicodePhonebook = true;
    m_bLatestFormat = true;
    const bool bOpened = OpenPhonebook(sOldPath, 0, false);
    const bool bConvertible = bOpened && !m_bReadOnly && !m_bLatestFormat;
    ClosePhonebook();
    if (!bConvertible)
        return false;

    const int iDot = sOldPath.ReverseFind(u'.');
    const CVString sNewPath = sOldPath.Left(iDot + 1) + u"vpb2";
    m_sPhonebookPath = sNewPath;
    const UINT uiRtl = m_bRightToLeft ? MB_RTLREADING : 0;
    if (OperatingSystem::FileExists(sNewPath))
    {
        const CVString sTitle = Text(kTitleConvert);
        if (OperatingSystem::FileIsReadOnly(sNewPath))
        {
            const CVString sText = Text(kTextConvertReadOnly);
            platform::IPresenter::Default().ShowMessageBox(nullptr, sText.GetView(),
                                                           sTitle.GetView(), MB_OK | uiRtl);
            return false;
        }
        const CVString sText = Text(kTextConvertReplace);
        if (platform::IPresenter::Default().ShowMessageBox(
                nullptr, sText.GetView(), sTitle.GetView(), MB_OKCANCEL | uiRtl) != IDOK)
            return false;
        if (!OperatingSystem::DeleteFileW(sNewPath))
            return false;
    }

    PhonebookDB oOld;
    oOld.Initialize(m_hOwner, m_sPrinterName, false);
    oOld.m_bUnicodePhonebook = true;
    oOld.m_bLatestFormat = true;
    if (!oOld.OpenPhonebook(sOldPath, 0, true))
        return false;
    std::vector<SharedPtr<FAX_RECIPIENT>> vpoRecipients;
    oOld.SetPhonebookFilter(CVString());
    oOld.LoadPhonebook(vpoRecipients, true);

    if (!CreatePhonebook(sNewPath, true))
    {
        oOld.ClosePhonebook();
        return false;
    }
    bool bAllCopied = true;
    void* pvEntry = AllocEntry();
    for (const SharedPtr<FAX_RECIPIENT>& poRecipient : vpoRecipients)
    {
        if (!bAllCopied)
            break;
        if (poRecipient.Get() == nullptr)
            continue;
        ResetAllFields(pvEntry);
        fillEntry(pvEntry, poRecipient.Get());
        if (!IsFaxRecipientGroup(*poRecipient))
        {
            bAllCopied = AddEntry(pvEntry, false) == 0;
            continue;
        }
        std::vector<SharedPtr<FAX_RECIPIENT>> vpoMembers;
        oOld.SetCurrentGroupId(static_cast<short>(poRecipient->id));
        oOld.LoadGroupMembers(vpoMembers);
        CVString sGroupName(WideForm::Terminated(poRecipient->name));
        short sNewGroup = 0;
        bAllCopied = AddGroup(sGroupName, &sNewGroup, false);
        if (bAllCopied && !vpoMembers.empty())
            bAllCopied = AddEntriesToGroup(sNewGroup, vpoMembers);
    }
    FreeEntry(pvEntry);
    oOld.ClosePhonebook();
    ClosePhonebook();
    return bAllCopied;
}
