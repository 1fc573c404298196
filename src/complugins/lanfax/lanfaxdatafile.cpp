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
#include "environment/operatingsystem.h"
#include "lanfax/faxdatafile/faxdatafile.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace DataModelIds;
using namespace lanfax;

namespace
{

/// Copies the text into a field of `cch` units, cut so that the NUL stays.
void CopyField(char16_t* pField, std::size_t cch, const CVString& s)
{
    // The whole field is cleared first, so the units behind the text are zero in the record that
    // is written out. With a field of 4 units, "Fax12" is cut to "Fax" plus the NUL. cch must be
    // at least 1, since cch - 1 would wrap around at 0.
    std::fill(pField, pField + cch, u'\0');
    const std::u16string_view v = s.GetView();
    const std::size_t n = std::min(v.size(), cch - 1);
    std::copy_n(v.data(), n, pField);
}

// The length is bounded by cch, so a field filled to its last unit without a NUL is not read past
// its end.
CVString FieldText(const char16_t* pField, std::size_t cch)
{
    std::size_t n = 0;
    while (n < cch && pField[n] != u'\0')
        ++n;
    return CVString(std::u16string(pField, n).c_str());
}

}  // namespace

// The path depends on the printer name, and the other methods here work on the stored result. Call
// this before reading, writing or trimming.
void LanFaxVerticalFeature::BuildFaxDataFilePath(const CVString& sPrinterName)
{
    m_sFaxDataFilePath = FaxDataFile::BuildPath(sPrinterName);
}

// Drops the loaded copies but keeps m_sFaxDataFilePath, so the file can still be read or trimmed
// afterwards. Clearing a vector keeps its capacity, hence the request to shrink it.
void LanFaxVerticalFeature::FreeFaxData()
{
    m_voRecipients.clear();
    m_voRecipients.shrink_to_fit();
    m_fRecipientsLoaded = false;
    m_sNote.Empty();
    m_sEmail.Empty();
}

// Gathers the fax values from the current settings and hands them to FaxDataFile::Write in one
// piece. Outside a specified fax job no file is written. The result is false on both paths, so it
// does not tell whether there was a write.
bool LanFaxVerticalFeature::WriteFaxDataFile()
{
    // The null test has to stay first, because the last condition goes through the pointer.
    if (m_poFeatureServices != nullptr && !m_sFaxDataFilePath.IsEmpty() &&
        IsSupported(P({kFeatFax})) && m_poFeatureServices->GetFeature(P({kFeatFax}))->IsSpecified())
    {
        FeatureServices& oServices = *m_poFeatureServices;
        FaxDataFile::Contents oContents;
        const FeatureIdWithContext oNotePath =
            P({kFeatFax, kFeatCoverSheetCol, kFeatCoverSheetNotes});
        // If the note feature is not supported, m_sNote keeps what it held before, and that text
        // is what gets written. The e-mail below works the same way.
        if (IsSupported(oNotePath))
            oServices.GetStringFeature(oNotePath)->GetValue(m_sNote,
                                                            FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
        oContents.sNote = m_sNote;
        const FeatureIdWithContext oListPath = P({kFeatFax, kFeatRecipients});
        if (IsSupported(oListPath) && oServices.GetFeature(oListPath)->IsSpecified())
        {
            // Set even when the list has no items, so a specified but empty list differs from a
            // list that was not specified.
            oContents.fRecipients = true;
            const unsigned int uCount = oServices.GetListOfValues(oListPath)->GetNumItems();
            for (unsigned int i = 0; i < uCount; ++i)
            {
                // Starts from zeros. A recipient feature that is not supported leaves its field
                // empty or 0 and does not stop the record from being written.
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
                const auto Integer = [&](int iFeature)
                {
                    int iValue = 0;
                    const FeatureIdWithContext oPath = RecipientPath(i, iFeature);
                    if (IsSupported(oPath))
                        oServices.GetIntegerFeature(oPath)->GetValue(
                            iValue, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
                    return iValue;
                };
                oRecord.id = Integer(kFeatRecipientId);
                CopyField(oRecord.name, std::size(oRecord.name), Text(379));
                CopyField(oRecord.faxNumber, std::size(oRecord.faxNumber), Text(380));
                CopyField(oRecord.organization, std::size(oRecord.organization), Text(381));
                CopyField(oRecord.voicePhoneNumber, std::size(oRecord.voicePhoneNumber), Text(382));
                CopyField(oRecord.emailAddress, std::size(oRecord.emailAddress), Text(383));
                oRecord.mailboxNumber = Integer(384);
                // The default applies unless the type feature is supported. At this point the
                // field holds the option's enum value, such as 10446, whereas the stored file
                // holds a table index for it.
                oRecord.recipientType = FAX_RECIPIENT_PERSONAL_ENTRY;
                const FeatureIdWithContext oTypePath = RecipientPath(i, kFeatRecipientType);
                if (IsSupported(oTypePath))
                    oRecord.recipientType = static_cast<std::int32_t>(
                        oServices.GetOptionFeature(oTypePath)->GetValue().GetValueEnum());
                oContents.voRecipients.push_back(oRecord);
            }
        }
        const FeatureIdWithContext oEmailPath = P({kFeatFax, kFeatConfirmationEmail});
        if (oServices.GetCapabilitiesManagerRef().IsFeatureSupported(oEmailPath, true, false))
            oServices.GetStringFeature(oEmailPath)
                ->GetValue(m_sEmail, FeatureRef::UNSUPPORTED_FEATURE_ACCEPT);
        oContents.sEmail = m_sEmail;
        FaxDataFile::Write(m_sFaxDataFilePath, oContents);
    }
    // The members served as buffers for the write, and they are emptied whether or not a file was
    // written.
    FreeFaxData();
    return false;
}

// Replaces the loaded data with the file's contents, for ApplyFaxDataToSettings to take up. Old
// data is freed first, so a failed read does not leave the recipients of an earlier job behind.
bool LanFaxVerticalFeature::ReadFaxDataFile(bool fWithRecipients, bool fReplaceCommas)
{
    FreeFaxData();
    FaxDataFile::Contents oContents;
    if (!FaxDataFile::Read(m_sFaxDataFilePath, fWithRecipients, oContents))
    {
        // After a failed read, the file on disk is still put through the persistence preferences
        // before the method gives up.
        SaveOrDiscardFaxData();
        FreeFaxData();
        return false;
    }
    m_sNote = oContents.sNote;
    m_sEmail = oContents.sEmail;
    m_voRecipients = std::move(oContents.voRecipients);
    // Both the caller's wish and the controller family are needed. "555,1" then becomes "555-1" in
    // the loaded copy, and the file keeps its comma.
    if (fReplaceCommas && m_oFacts.iControllerFamily == kValueTullis)
        for (FAX_RECIPIENT& o : m_voRecipients)
            std::replace(std::begin(o.faxNumber), std::end(o.faxNumber), u',', u'-');
    // An empty list counts as not loaded, so ApplyFaxDataToSettings leaves the recipients in the
    // settings alone instead of deleting them.
    m_fRecipientsLoaded = !m_voRecipients.empty();
    return true;
}

// A standard exception is reported to the user and turned into false, so the caller sees the same
// answer as for a file without recipients.
bool LanFaxVerticalFeature::CheckForRecipients()
{
    try
    {
        return FaxDataFile::AnnouncesRecipients(m_sFaxDataFilePath);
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

// Moves the data loaded by ReadFaxDataFile into the given settings and uses it up: the members are
// freed on each way out, even when fax is not supported. Note and e-mail are set even if empty, so
// a call without a read before it clears both in the settings.
void LanFaxVerticalFeature::ApplyFaxDataToSettings(FeatureServices& oServices)
{
    if (oServices.IsFeatureSupported(P({kFeatFax}), true) &&
        oServices.GetFeature(P({kFeatFax}))->IsSpecified())
    {
        // The helpers work on the member pointer, so it points to oServices for the duration. It
        // has to be put back on the normal and on the exception path, or later calls would use the
        // wrong settings.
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
                // The old items go first, so that index i in the loop addresses the new recipient
                // i and no longer list leaves extra entries at its end.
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
                    // A mailbox number of 0 stands for none. The feature is marked as not
                    // specified, so the settings do not show a mailbox 0.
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
            // Ends the mass set before the error travels on, so that the begin above has its
            // matching end.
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

// The flags are cleared first, so a preference that cannot be read counts as "do not keep". The
// result is true if at least one kind of data is to be kept.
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

// Cuts the file down to what the user's preferences let outlive the job. The note and e-mail in
// memory follow the same flags, while loaded recipients stay in memory. Without a path or a file
// there is nothing to do.
void LanFaxVerticalFeature::SaveOrDiscardFaxData()
{
    if (m_sFaxDataFilePath.IsEmpty() || !OperatingSystem::FileExists(m_sFaxDataFilePath))
        return;
    bool fRecipients = false;
    bool fNote = false;
    bool fEmail = false;
    ReadPreferenceFlags(fRecipients, fNote, fEmail);
    if (!fNote)
        m_sNote.Empty();
    if (!fEmail)
        m_sEmail.Empty();
    FaxDataFile::Trim(m_sFaxDataFilePath, fRecipients, fNote, fEmail);
}
