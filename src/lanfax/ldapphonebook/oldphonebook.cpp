// OldPhonebook: finding and copying the phonebooks of earlier fax set-ups.
#include "lanfax/ldapphonebook/oldphonebook.h"

#include "environment/operatingsystem.h"
#include "environment/user.h"
#include "platform/files/file.h"
#include "platform/profile/privateprofile.h"

#include <vector>

OldPhonebook::OldPhonebook()
{
    GetVPDPhonebook();
    if (!OperatingSystem::FileExists(m_sVPDPhonebook))
    {
        m_sVPDPhonebook.Empty();
        if (!GetOldPhonebookFile().IsEmpty())
            GetOldPhonebookInNewLocation();
    }
    GetOldVPBPhonebook();
    GetNewPhonebook();
}

CVString OldPhonebook::InDocuments(const char16_t* pszName)
{
    const User oUser(u"PrinterDriver");
    return CVString::Format(u"%s\\%s", oUser.GetPersonalFolder().GetString(), pszName);
}

CVString OldPhonebook::GetOldPhonebookFile()
{
    if (!m_sOldPhonebookFile.IsEmpty())
        return m_sOldPhonebookFile;
    CVString sPath;
    const CVString sWindows = OperatingSystem::GetWindowsDirectoryW();
    if (!sWindows.IsEmpty())
    {
        const CVString sIni = sWindows + u"\\faxsetup.ini";
        char16_t achValue[261] = {};
        platform::GetPrivateProfileStringW(u"Fax Setup", u"Phonebook", u"", achValue, 260,
                                           sIni.GetString());
        sPath = achValue;
    }
    if (!sPath.IsEmpty() && !OperatingSystem::FileExists(sPath))
        sPath.Empty();
    if (sPath.IsEmpty())
    {
        sPath = OperatingSystem::GetTempPathW() + u"default.pb";
        if (!OperatingSystem::FileExists(sPath))
            sPath.Empty();
    }
    m_sOldPhonebookFile = sPath;
    return m_sOldPhonebookFile;
}

CVString OldPhonebook::GetOldPhonebookInNewLocation()
{
    if (!m_sOldPhonebookInNewLocation.IsEmpty())
        return m_sOldPhonebookInNewLocation;
    const CVString sOld = GetOldPhonebookFile();
    const int iSlash = sOld.ReverseFind(u'\\');
    if (sOld.IsEmpty() || iSlash < 0)
        return m_sOldPhonebookInNewLocation;
    // The part from the last backslash on, after the documents folder.
    const User oUser(u"PrinterDriver");
    m_sOldPhonebookInNewLocation = oUser.GetPersonalFolder() + sOld.Mid(iSlash);
    return m_sOldPhonebookInNewLocation;
}

CVString OldPhonebook::GetNewPhonebook()
{
    if (m_sNewPhonebook.IsEmpty())
        m_sNewPhonebook = InDocuments(u"default.vpb2");
    return m_sNewPhonebook;
}

CVString OldPhonebook::GetVPDPhonebook()
{
    if (m_sVPDPhonebook.IsEmpty())
        m_sVPDPhonebook = InDocuments(u"default.pb");
    return m_sVPDPhonebook;
}

CVString OldPhonebook::GetOldVPBPhonebook()
{
    if (m_sOldVPBPhonebook.IsEmpty())
    {
        m_sOldVPBPhonebook = InDocuments(u"default.vpb");
        if (!OperatingSystem::FileExists(m_sOldVPBPhonebook))
            m_sOldVPBPhonebook.Empty();
    }
    return m_sOldVPBPhonebook;
}

CVString OldPhonebook::MoveOldFileToNewLocation()
{
    const CVString sFrom = GetOldPhonebookFile();
    CVString sTo = GetOldPhonebookInNewLocation();
    if (sFrom.IsEmpty() || sTo.IsEmpty())
        return GetNewPhonebook();
    // A copy that never replaces a file already there.
    platform::File oSource, oTarget;
    if (platform::File::Open(sFrom.GetView(), platform::GENERIC_READ, platform::OPEN_EXISTING,
                             oSource) != ERROR_SUCCESS ||
        platform::File::Open(sTo.GetView(), platform::GENERIC_WRITE, platform::CREATE_NEW,
                             oTarget) != ERROR_SUCCESS)
        return GetNewPhonebook();
    std::vector<std::uint8_t> ab(std::size_t{64} * 1024);
    for (;;)
    {
        DWORD cbRead = 0, cbWritten = 0;
        if (oSource.Read(ab.data(), static_cast<DWORD>(ab.size()), cbRead) != ERROR_SUCCESS)
            break;
        if (cbRead == 0)
            return sTo;
        if (oTarget.Write(ab.data(), cbRead, cbWritten) != ERROR_SUCCESS || cbWritten != cbRead)
            break;
    }
    oTarget = platform::File();
    OperatingSystem::DeleteFileW(sTo);
    return GetNewPhonebook();
}
