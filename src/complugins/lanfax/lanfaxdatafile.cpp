// The fax data file: the recipients, cover-sheet note and confirmation
// addresses of a fax job, kept per user and per printer between the fax
// dialog and print time.
#include "complugins/lanfax/lanfaxpaths_internal.h"
#include "complugins/lanfax/lanfaxverticalfeature.h"
#include "datamodel/capabilities/capabilitiesmanager.h"
#include "datamodel/featureref/integerfeatureref.h"
#include "datamodel/featureref/listofvaluesref.h"
#include "datamodel/featureref/optionfeatureref.h"
#include "datamodel/featureref/stringfeatureref.h"
#include "datamodel/settings/featureservices.h"
#include "environment/user.h"
#include "platform/paths/windowspath.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/crc32.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

using namespace DataModelIds;
using namespace lanfax;

namespace
{

constexpr const char16_t* kGeneral = u"General";
constexpr const char16_t* kNote = u"Cover Sheet Note";
constexpr const char16_t* kRecipients = u"Recipients";
constexpr const char16_t* kEmail = u"Confirmation Email";

/// Copies the text into a field of `cch` units, cut so that the NUL stays.
void CopyField(char16_t* pField, std::size_t cch, const CVString& s)
{
    std::fill(pField, pField + cch, u'\0');
    const std::u16string_view v = s.GetView();
    const std::size_t n = std::min(v.size(), cch - 1);
    std::copy_n(v.data(), n, pField);
}

CVString FieldText(const char16_t* pField, std::size_t cch)
{
    std::size_t n = 0;
    while (n < cch && pField[n] != u'\0')
        ++n;
    return CVString(std::u16string(pField, n).c_str());
}

/// The text as UTF-16LE with its NUL, cut to `cbMax` bytes (the last unit a
/// NUL).
std::u16string TextBlock(const CVString& s, unsigned int cbMax)
{
    std::u16string u(s.GetView());
    const std::size_t cchMax = cbMax / 2;
    if (u.size() + 1 > cchMax)
        u.resize(cchMax - 1);
    u.push_back(u'\0');
    return u;
}

/// Reads a text structure of `cb` bytes; empty when it cannot be read.
CVString ReadText(const UTF8Ini& oIni, const char16_t* pszSection, const char16_t* pszKey,
                  unsigned int cb, const CVString& sPath)
{
    std::u16string u((cb + 1) / 2 + 1, u'\0');
    if (!oIni.GetPrivateProfileStructW(pszSection, pszKey, u.data(), cb, sPath.GetString()))
        return CVString();
    u.resize(cb / 2);
    const std::size_t iNul = u.find(u'\0');
    if (iNul != std::u16string::npos)
        u.resize(iNul);
    return CVString(u.c_str());
}

/// The mapped real path of the file, or empty.
std::filesystem::path RealFile(const CVString& sPath)
{
    std::filesystem::path o;
    if (platform::MapWindowsPath(std::u16string_view(sPath.GetView()), o) != ERROR_SUCCESS)
        return {};
    return o;
}

/// The folder of the file made the user's alone, a link at the file's name
/// removed (the file is rewritten whole, never through a link).
void PrepareFile(const CVString& sPath)
{
    const int iSlash = sPath.ReverseFind(u'\\');
    if (iSlash > 0)
        OperatingSystem::CreateDirectoryW(sPath.Left(iSlash));
    const std::filesystem::path oReal = RealFile(sPath);
    if (oReal.empty())
        return;
    std::error_code oError;
    std::filesystem::permissions(oReal.parent_path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, oError);
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(oReal, oError)))
        std::filesystem::remove(oReal, oError);
}

/// The file readable and writable by the user alone (read-only when set so).
void RestrictFile(const CVString& sPath)
{
    const std::filesystem::path oReal = RealFile(sPath);
    std::error_code oError;
    if (oReal.empty() ||
        !std::filesystem::is_regular_file(std::filesystem::symlink_status(oReal, oError)))
        return;
    std::filesystem::permissions(
        oReal, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
        std::filesystem::perm_options::replace, oError);
}

}  // namespace

std::int32_t LanFaxDataFile::IndexOfType(std::int32_t iValue)
{
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(std::size(kTypeTable)); ++i)
        if (kTypeTable[i] == iValue)
            return i;
    return 1;
}

std::int32_t LanFaxDataFile::TypeOfIndex(std::int32_t iIndex)
{
    if (iIndex < 0 || iIndex >= static_cast<std::int32_t>(std::size(kTypeTable)))
        return FAX_RECIPIENT_PERSONAL_ENTRY;
    return kTypeTable[iIndex];
}

void LanFaxVerticalFeature::BuildFaxDataFilePath(const CVString& sPrinterName)
{
    // The checksum is over the exact UTF-16LE units: names that differ only
    // in case are different files.
    std::string sBytes;
    for (char16_t c : sPrinterName.GetView())
    {
        sBytes.push_back(static_cast<char>(c & 0xFF));
        sBytes.push_back(static_cast<char>(c >> 8));
    }
    const DWORD dwCrc = Crc32::GetCrc(reinterpret_cast<const BYTE*>(sBytes.data()),
                                      static_cast<DWORD>(sBytes.size()));
    try
    {
        m_sFaxDataFilePath =
            CVString::Format(u"%s\\Velkor\\vfd%u.fax",
                             User(u"PrinterDriver").GetUserApplicationDirectory().GetString(),
                             static_cast<unsigned int>(dwCrc));
    }
    catch (const ExceptionUserFailure&)
    {
        m_sFaxDataFilePath = CVString::Format(
            u"%s\\vfd%u.fax", User(u"PrinterDriver").GetUserProfileDirectory().GetString(),
            static_cast<unsigned int>(dwCrc));
    }
}

void LanFaxVerticalFeature::FreeFaxData()
{
    m_voRecipients.clear();
    m_voRecipients.shrink_to_fit();
    m_fRecipientsLoaded = false;
    m_sNote.Empty();
    m_sEmail.Empty();
}

bool LanFaxVerticalFeature::WriteFaxDataFile()
{
    if (m_poFeatureServices != nullptr && !m_sFaxDataFilePath.IsEmpty() &&
        IsSupported(P({kFeatFax})) && m_poFeatureServices->GetFeature(P({kFeatFax}))->IsSpecified())
    {
        FeatureServices& oServices = *m_poFeatureServices;
        const CVString& sPath = m_sFaxDataFilePath;
        const WCHAR* pszFile = sPath.GetString();
        PrepareFile(sPath);
        if (OperatingSystem::FileExists(sPath))
            OperatingSystem::SetFileReadonlyHidden(sPath, false);
        const UTF8Ini oIni;
        oIni.WritePrivateProfileInt(kGeneral, u"Version", LanFaxDataFile::kVersion, pszFile);
        RestrictFile(sPath);

        const FeatureIdWithContext oNotePath =
            P({kFeatFax, kFeatCoverSheetCol, kFeatCoverSheetNotes});
        if (IsSupported(oNotePath))
            oServices.GetStringFeature(oNotePath)->GetValue(m_sNote,
                                                            FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
        const std::u16string uNote = TextBlock(m_sNote, LanFaxDataFile::kMaxNoteBytes);
        oIni.WritePrivateProfileInt(kNote, u"Size", static_cast<int>(uNote.size() * 2), pszFile);
        oIni.WritePrivateProfileStructW(kNote, u"Text", uNote.data(),
                                        static_cast<UINT>(uNote.size() * 2), pszFile);

        const FeatureIdWithContext oListPath = P({kFeatFax, kFeatRecipients});
        if (IsSupported(oListPath) && oServices.GetFeature(oListPath)->IsSpecified())
        {
            const std::unique_ptr<ListOfValuesRef> poList = oServices.GetListOfValues(oListPath);
            const unsigned int uCount = poList->GetNumItems();
            oIni.WritePrivateProfileInt(kGeneral, u"Recipients", static_cast<int>(uCount), pszFile);
            for (unsigned int i = 0; i < uCount; ++i)
            {
                FAX_RECIPIENT oRecord{};
                const auto Text = [&](int iFeature)
                {
                    CVString s;
                    const FeatureIdWithContext oPath = RecipientPath(i, iFeature);
                    if (IsSupported(oPath))
                        oServices.GetStringFeature(oPath)->GetValue(
                            s, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
                    return s;
                };
                const auto Integer = [&](int iFeature, int iDefault)
                {
                    int iValue = iDefault;
                    const FeatureIdWithContext oPath = RecipientPath(i, iFeature);
                    if (IsSupported(oPath))
                        oServices.GetIntegerFeature(oPath)->GetValue(
                            iValue, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
                    return iValue;
                };
                oRecord.id = Integer(kFeatRecipientId, 0);
                CopyField(oRecord.name, std::size(oRecord.name), Text(379));
                CopyField(oRecord.faxNumber, std::size(oRecord.faxNumber), Text(380));
                CopyField(oRecord.organization, std::size(oRecord.organization), Text(381));
                CopyField(oRecord.voicePhoneNumber, std::size(oRecord.voicePhoneNumber), Text(382));
                CopyField(oRecord.emailAddress, std::size(oRecord.emailAddress), Text(383));
                oRecord.mailboxNumber = Integer(384, 0);
                std::int32_t iType = FAX_RECIPIENT_PERSONAL_ENTRY;
                const FeatureIdWithContext oTypePath = RecipientPath(i, kFeatRecipientType);
                if (IsSupported(oTypePath))
                    iType = static_cast<std::int32_t>(
                        oServices.GetOptionFeature(oTypePath)->GetValue().GetValueEnum());
                oRecord.recipientType = LanFaxDataFile::IndexOfType(iType);
                const CVString sKey = CVString::Format(u"Recipient_%d", static_cast<int>(i + 1));
                oIni.WritePrivateProfileStructW(kRecipients, sKey.GetString(), &oRecord,
                                                sizeof oRecord, pszFile);
            }
        }

        const FeatureIdWithContext oEmailPath = P({kFeatFax, kFeatConfirmationEmail});
        if (oServices.GetCapabilitiesManagerRef().IsFeatureSupported(oEmailPath, true, false))
            oServices.GetStringFeature(oEmailPath)
                ->GetValue(m_sEmail, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
        const std::u16string uEmail = TextBlock(m_sEmail, LanFaxDataFile::kMaxEmailBytes);
        oIni.WritePrivateProfileInt(kEmail, u"EmailLength", static_cast<int>(uEmail.size() * 2),
                                    pszFile);
        oIni.WritePrivateProfileStructW(kEmail, u"EmailRecipients", uEmail.data(),
                                        static_cast<UINT>(uEmail.size() * 2), pszFile);
        RestrictFile(sPath);
        if (OperatingSystem::FileExists(sPath))
            OperatingSystem::SetFileReadonlyHidden(sPath, true);
    }
    FreeFaxData();
    return false;
}

bool LanFaxVerticalFeature::ReadFaxDataFile(bool fWithRecipients, bool fReplaceCommas)
{
    FreeFaxData();
    const CVString& sPath = m_sFaxDataFilePath;
    const UTF8Ini oIni;
    if (sPath.IsEmpty() || !OperatingSystem::FileExists(sPath) ||
        static_cast<int>(oIni.GetPrivateProfileIntW(kGeneral, u"Version", -1, sPath.GetString())) <
            LanFaxDataFile::kOldestReadableVersion)
    {
        SaveOrDiscardFaxData();
        FreeFaxData();
        return false;
    }
    const WCHAR* pszFile = sPath.GetString();
    const int iVersion =
        static_cast<int>(oIni.GetPrivateProfileIntW(kGeneral, u"Version", -1, pszFile));
    const unsigned int cbNote = oIni.GetPrivateProfileIntW(kNote, u"Size", 0, pszFile);
    if (cbNote != 0 && cbNote <= LanFaxDataFile::kMaxNoteBytes)
        m_sNote = ReadText(oIni, kNote, u"Text", cbNote, sPath);

    if (fWithRecipients)
    {
        // The count comes from a file the filters also read: anything above
        // their limit is refused before a byte is allocated.
        const unsigned int uCount = oIni.GetPrivateProfileIntW(kGeneral, u"Recipients", 0, pszFile);
        if (uCount > 0 && uCount <= LanFaxDataFile::kMaxRecipients)
        {
            m_voRecipients.reserve(uCount);
            for (unsigned int k = 1; k <= uCount; ++k)
            {
                FAX_RECIPIENT oRecord{};
                const CVString sKey = CVString::Format(u"Recipient_%d", static_cast<int>(k));
                if (!oIni.GetPrivateProfileStructW(kRecipients, sKey.GetString(), &oRecord,
                                                   sizeof oRecord, pszFile))
                    continue;
                oRecord.name[std::size(oRecord.name) - 1] = u'\0';
                oRecord.faxNumber[std::size(oRecord.faxNumber) - 1] = u'\0';
                oRecord.organization[std::size(oRecord.organization) - 1] = u'\0';
                oRecord.voicePhoneNumber[std::size(oRecord.voicePhoneNumber) - 1] = u'\0';
                oRecord.emailAddress[std::size(oRecord.emailAddress) - 1] = u'\0';
                if (oRecord.name[0] == u'\0' || oRecord.faxNumber[0] == u'\0')
                    continue;
                oRecord.recipientType = LanFaxDataFile::TypeOfIndex(oRecord.recipientType);
                if (fReplaceCommas && m_oFacts.iControllerFamily == kValueTullis)
                    std::replace(std::begin(oRecord.faxNumber), std::end(oRecord.faxNumber), u',',
                                 u'-');
                m_voRecipients.push_back(oRecord);
            }
            m_voRecipients.shrink_to_fit();
            m_fRecipientsLoaded = !m_voRecipients.empty();
        }
    }
    if (iVersion > 5)
    {
        const unsigned int cbEmail = oIni.GetPrivateProfileIntW(kEmail, u"EmailLength", 0, pszFile);
        if (cbEmail != 0 && cbEmail <= LanFaxDataFile::kMaxEmailBytes)
            m_sEmail = ReadText(oIni, kEmail, u"EmailRecipients", cbEmail, sPath);
    }
    return true;
}

bool LanFaxVerticalFeature::CheckForRecipients()
{
    try
    {
        return !m_sFaxDataFilePath.IsEmpty() && OperatingSystem::FileExists(m_sFaxDataFilePath) &&
               UTF8Ini().GetPrivateProfileIntW(kGeneral, u"Recipients", 0,
                                               m_sFaxDataFilePath.GetString()) != 0;
    }
    catch (const std::exception& o)
    {
        VelkorException::DisplayExceptionMessage(
            false, false, &o, CVString(u"lanfaxverticalfeature"), __LINE__,
            CVString(u"LanFaxVerticalFeature::CheckForRecipients"), nullptr, m_hOwner, CVString(),
            CVString());
        return false;
    }
}

void LanFaxVerticalFeature::ApplyFaxDataToSettings(FeatureServices& oServices)
{
    if (oServices.IsFeatureSupported(P({kFeatFax}), true) &&
        oServices.GetFeature(P({kFeatFax}))->IsSpecified())
    {
        FeatureServices* poSaved = m_poFeatureServices;
        m_poFeatureServices = &oServices;
        oServices.BeginMassSet();
        try
        {
            const FeatureIdWithContext oListPath = P({kFeatFax, kFeatRecipients});
            if (m_fRecipientsLoaded && IsSupported(oListPath))
            {
                const std::unique_ptr<ListOfValuesRef> poList =
                    oServices.GetListOfValues(oListPath);
                poList->DeleteAllItems();
                for (unsigned int i = 0; i < m_voRecipients.size(); ++i)
                {
                    const FAX_RECIPIENT& r = m_voRecipients[i];
                    oServices.GetIntegerFeature(RecipientPath(i, kFeatRecipientId))->SetValue(r.id);
                    const auto SetText = [&](int iFeature, const char16_t* p, std::size_t cch) {
                        oServices.GetStringFeature(RecipientPath(i, iFeature))
                            ->SetValue(FieldText(p, cch));
                    };
                    SetText(379, r.name, std::size(r.name));
                    SetText(380, r.faxNumber, std::size(r.faxNumber));
                    SetText(381, r.organization, std::size(r.organization));
                    SetText(382, r.voicePhoneNumber, std::size(r.voicePhoneNumber));
                    SetText(383, r.emailAddress, std::size(r.emailAddress));
                    const auto poMailbox = oServices.GetIntegerFeature(RecipientPath(i, 384));
                    if (r.mailboxNumber != 0)
                        poMailbox->SetValue(r.mailboxNumber);
                    else
                        poMailbox->SetIsSpecified(false, true);
                    oServices.GetOptionFeature(RecipientPath(i, kFeatRecipientType))
                        ->SetValue(ValueId(V(r.recipientType)), true, false);
                }
            }
            const FeatureIdWithContext oNotePath =
                P({kFeatFax, kFeatCoverSheetCol, kFeatCoverSheetNotes});
            if (IsSupported(oNotePath))
                oServices.GetStringFeature(oNotePath)->SetValue(m_sNote);
            const FeatureIdWithContext oEmailPath = P({kFeatFax, kFeatConfirmationEmail});
            if (IsSupported(oEmailPath))
                oServices.GetStringFeature(oEmailPath)->SetValue(m_sEmail);
        }
        catch (...)
        {
            oServices.EndMassSet();
            m_poFeatureServices = poSaved;
            FreeFaxData();
            throw;
        }
        oServices.EndMassSet();
        m_poFeatureServices = poSaved;
    }
    FreeFaxData();
}

bool LanFaxVerticalFeature::ReadPreferenceFlags(bool& fRecipients, bool& fNote, bool& fEmail) const
{
    fRecipients = false;
    fNote = false;
    fEmail = false;
    GetFaxPreference(kFeatPersistRecipients, fRecipients, false);
    GetFaxPreference(kFeatPersistNotes, fNote, false);
    GetFaxPreference(kFeatPersistEmail, fEmail, false);
    return fRecipients || fNote || fEmail;
}

void LanFaxVerticalFeature::SaveOrDiscardFaxData()
{
    const CVString& sPath = m_sFaxDataFilePath;
    if (sPath.IsEmpty() || !OperatingSystem::FileExists(sPath))
        return;
    bool fRecipients = false;
    bool fNote = false;
    bool fEmail = false;
    ReadPreferenceFlags(fRecipients, fNote, fEmail);
    PrepareFile(sPath);
    OperatingSystem::SetFileReadonlyHidden(sPath, false);
    if (!fRecipients && !fNote && !fEmail)
    {
        OperatingSystem::DeleteFileW(sPath);
        return;
    }
    const UTF8Ini oIni;
    const WCHAR* pszFile = sPath.GetString();
    const char16_t achEmpty[1] = {u'\0'};
    if (!fRecipients)
    {
        oIni.WritePrivateProfileInt(kGeneral, u"Recipients", 0, pszFile);
        oIni.WritePrivateProfileStringW(kRecipients, nullptr, nullptr, pszFile);
    }
    if (!fNote)
    {
        m_sNote.Empty();
        oIni.WritePrivateProfileInt(kNote, u"Size", 2, pszFile);
        oIni.WritePrivateProfileStructW(kNote, u"Text", achEmpty, 2, pszFile);
    }
    if (!fEmail)
    {
        m_sEmail.Empty();
        oIni.WritePrivateProfileInt(kEmail, u"EmailLength", 2, pszFile);
        oIni.WritePrivateProfileStructW(kEmail, u"EmailRecipients", achEmpty, 2, pszFile);
    }
    RestrictFile(sPath);
    OperatingSystem::SetFileReadonlyHidden(sPath, true);
}
