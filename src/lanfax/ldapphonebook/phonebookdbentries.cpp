// PhonebookDB's entries (loaded, read, added, changed and deleted, the
// phonebook's fullness) and its filters.
#include "environment/printdriver.h"
#include "lanfax/ldapphonebook/phonebookdb_internal.h"
#include "platform/presenter/ipresenter.h"
#include "platform/windows/dialogcontrols.h"
#include "platform/windows/windowservices.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

using namespace phonebookdbinternal;

// ---- entries --------------------------------------------------------------------

void PhonebookDB::LoadPhonebook(std::vector<SharedPtr<FAX_RECIPIENT>>& vpoRecipients,
                                bool bIncludeGroups)
{
    // The list is emptied before the library is tried, so a caller gets an empty list and not
    // stale recipients when the library or the phonebook file is unavailable. The reserve of 200
    // saves reallocations and is no limit.
    vpoRecipients.clear();
    vpoRecipients.reserve(200);
    m_bReady = LoadPhonebookDll();
    if (!m_bReady || !IsFileHandleValid())
        return;
    // Each form has its own function table. When the table for the current form was not loaded,
    // the list stays empty and the caller gets no other sign of it.
    if (IsWide() && m_oWideFunctions)
        WideForm::Load(*this, vpoRecipients, bIncludeGroups);
    else if (!IsWide() && m_oAnsiFunctions)
        AnsiForm::Load(*this, vpoRecipients, bIncludeGroups);
}

// Reads one entry into the caller's buffer, which must have the layout of the current form (WPBE
// when IsWide(), PBE otherwise), because the void pointer is cast without a check. Callers search
// by name and number with kNoEntryId, by id with empty strings, or by all three. They take 0 as
// found; -1 means that the library, the buffer or the function table is missing.
int PhonebookDB::GetPhonebookEntry(void* pvEntry, const CVString& sName, const CVString& sFaxNumber,
                                   short sId)
{
    m_bReady = LoadPhonebookDll();
    if (!m_bReady || pvEntry == nullptr)
        return -1;
    if (IsWide())
        return !m_oWideFunctions
                   ? -1
                   : WideForm::GetEntry(*this, static_cast<WPBE*>(pvEntry), sName, sFaxNumber, sId);
    return !m_oAnsiFunctions
               ? -1
               : AnsiForm::GetEntry(*this, static_cast<PBE*>(pvEntry), sName, sFaxNumber, sId);
}

// Looks the entry up by name and number in a temporary buffer and hands back the id found there,
// or -1 when the lookup fails.
int PhonebookDB::GetPhonebookEntryId(const CVString& sName, const CVString& sFaxNumber)
{
    if (!LoadPhonebookDll())
        return -1;
    void* pvEntry = AllocEntry();
    int iId = -1;
    // The id passes through a signed 16-bit type before it widens to int, so a stored 0xFFFE comes
    // out as -2 and not as 65534. DeleteEntryFromPhonebook and ModifySelectedEntry mask it back to
    // 16 bits.
    if (GetPhonebookEntry(pvEntry, sName, sFaxNumber, static_cast<short>(kNoEntryId)) == 0)
        iId = static_cast<std::int16_t>(IsWide() ? static_cast<WPBE*>(pvEntry)->id
                                                 : static_cast<PBE*>(pvEntry)->id);
    FreeEntry(pvEntry);
    return iId;
}

// Adds the caller's filled buffer, which must have the layout of the current form and stays the
// caller's to free. Once the library has been called, the result is the code it left in iError,
// which starts at 0. A used name and a full phonebook can raise a message; other codes are
// returned silently.
int PhonebookDB::AddEntry(void* pvEntry, bool bShowMessages)
{
    m_bReady = LoadPhonebookDll();
    const bool bWide = IsWide();
    if (!m_bReady || pvEntry == nullptr || (bWide ? !m_oWideFunctions : !m_oAnsiFunctions))
        return bWide ? 0 : -1;
    int iError = 0;
    bool bGroup = false;
    CVString sName, sFax;
    if (bWide)
    {
        auto* po = static_cast<WPBE*>(pvEntry);
        m_oWideFunctions->pfnAddEntry(&m_oWideHeader, po, &iError);
        // Kind, name and number are taken from the entry itself, as the messages below quote them
        // and the caller passes nothing but the buffer.
        bGroup = po->type != kEntryTypeIndividual;
        sName = WideForm::FromField(po->name, kNameUnits);
        sFax = WideForm::FromField(po->faxNumber, kFaxNumberUnits);
    }
    else
    {
        auto* po = static_cast<PBE*>(pvEntry);
        m_oAnsiFunctions->pfnAddEntry(&m_oAnsiHeader, po, &iError);
        bGroup = po->type != kEntryTypeIndividual;
        sName = AnsiForm::FromField(po->name, kNameUnits);
        sFax = AnsiForm::FromField(po->faxNumber, kFaxNumberUnits);
    }
    if (bShowMessages && (iError == PB_ERROR_NAME_USED || iError == PB_ERROR_PHONEBOOK_FULL))
    {
        CVString sTitle, sText;
        // For an individual the text quotes name and fax number, for a group just the name.
        if (iError == PB_ERROR_NAME_USED && !bGroup)
        {
            sTitle = Text(bWide ? kTitleEntryNameUsedWide : kTitleEntryNameUsedAnsi);
            sText = CVString::Format(Text(kTextEntryNameUsed).GetString(), sName.GetString(),
                                     sFax.GetString());
        }
        else if (iError == PB_ERROR_NAME_USED)
        {
            sTitle = Text(kTitleGroupNameUsed);
            sText = CVString::Format(Text(kTextGroupNameUsed).GetString(), sName.GetString());
        }
        else
        {
            sTitle = Text(kTitlePhonebookFull);
            sText = CVString::Format(Text(kTextPhonebookFull).GetString(), m_iEntryLimit);
        }
        // The full warning of the older form falls back to nothing.
        const bool bFallBack = iError == PB_ERROR_NAME_USED || bWide;
        // A negative answer is taken as the dialog not having been shown, and the same title and
        // text then go to a plain message box.
        if (ShowWarningDialog(sTitle, sText, Text(kTextWarningButton)) < 0 && bFallBack)
            platform::IPresenter::Default().ShowMessageBox(m_hOwner, sText.GetView(),
                                                           sTitle.GetView(), MB_ICONEXCLAMATION);
    }
    return iError;
}

// Writes the strings into the entry through the helper of the current form. The kind of the entry
// is no parameter here, so the caller sets it in the buffer, as the AddEntry below does.
void PhonebookDB::FillPhonebookEntry(void* pvEntry, const CVString& sName,
                                     const CVString& sFaxNumber, const CVString& sOrganization,
                                     const CVString& sVoicePhoneNumber,
                                     const CVString& sEmailAddress, const CVString& sMailbox)
{
    if (pvEntry == nullptr)
        return;
    if (IsWide())
        WideForm::Fill(static_cast<WPBE*>(pvEntry), sName, sFaxNumber, sOrganization,
                       sVoicePhoneNumber, sEmailAddress, sMailbox);
    else
        AnsiForm::Fill(static_cast<PBE*>(pvEntry), sName, sFaxNumber, sOrganization,
                       sVoicePhoneNumber, sEmailAddress, sMailbox);
}

// Builds an entry from plain strings in a temporary buffer, passes it to the overload that takes a
// buffer and answers true when that returned 0.
bool PhonebookDB::AddEntry(const CVString& sName, const CVString& sFaxNumber,
                           const CVString& sOrganization, const CVString& sVoicePhoneNumber,
                           const CVString& sEmailAddress, const CVString& sMailbox,
                           bool bShowMessages)
{
    if (!LoadPhonebookDll())
        return false;
    void* pvEntry = AllocEntry();
    // The reset has to come before the type and the strings are written, or it would undo them.
    ResetAllFields(pvEntry);
    // The fax number alone decides the kind: with "123" the entry is an individual, with an empty
    // string it becomes a group.
    const std::uint8_t uType = sFaxNumber.IsEmpty() ? kEntryTypeGroup : kEntryTypeIndividual;
    if (IsWide())
        static_cast<WPBE*>(pvEntry)->type = uType;
    else
        static_cast<PBE*>(pvEntry)->type = uType;
    FillPhonebookEntry(pvEntry, sName, sFaxNumber, sOrganization, sVoicePhoneNumber, sEmailAddress,
                       sMailbox);
    const int iError = AddEntry(pvEntry, bShowMessages);
    FreeEntry(pvEntry);
    return iError == 0;
}

// Replaces entry iId with the content of the buffer. *piError is not initialised here, and it is
// read at the end even when no function table was there to write it, so the caller must set it
// beforehand.
void PhonebookDB::ModifySelectedEntry(int iId, void* pvEntry, int* piError)
{
    m_bReady = LoadPhonebookDll();
    if (!m_bReady || pvEntry == nullptr || piError == nullptr)
        return;
    // The library's ids have 16 bits. An id that reached the caller as -2 becomes 0xFFFE again
    // here.
    const auto uId = static_cast<std::uint16_t>(iId & 0xFFFF);
    bool bGroup = false;
    CVString sName, sFax;
    if (IsWide() && m_oWideFunctions)
    {
        auto* po = static_cast<WPBE*>(pvEntry);
        m_oWideFunctions->pfnModifyEntry(&m_oWideHeader, uId, po, piError);
        bGroup = po->type != kEntryTypeIndividual;
        sName = WideForm::FromField(po->name, kNameUnits);
        sFax = WideForm::FromField(po->faxNumber, kFaxNumberUnits);
    }
    else if (!IsWide() && m_oAnsiFunctions)
    {
        auto* po = static_cast<PBE*>(pvEntry);
        m_oAnsiFunctions->pfnModifyEntry(&m_oAnsiHeader, uId, po, piError);
        bGroup = po->type != kEntryTypeIndividual;
        sName = AnsiForm::FromField(po->name, kNameUnits);
        sFax = AnsiForm::FromField(po->faxNumber, kFaxNumberUnits);
    }
    if (*piError == PB_ERROR_NAME_USED)
        ShowDuplicateNameBox(bGroup, sName, sFax);
}

// Removes one entry and returns the library's error code, or -1 when the library or the function
// table of the current form is missing.
int PhonebookDB::DeleteEntryFromPhonebook(int iId)
{
    m_bReady = LoadPhonebookDll();
    if (!m_bReady)
        return -1;
    int iError = 0;
    const auto uId = static_cast<std::uint16_t>(iId & 0xFFFF);
    if (IsWide() && m_oWideFunctions)
        m_oWideFunctions->pfnRemoveEntry(&m_oWideHeader, uId, &iError);
    else if (!IsWide() && m_oAnsiFunctions)
        m_oAnsiFunctions->pfnRemoveEntry(&m_oAnsiHeader, uId, &iError);
    else
        return -1;
    return iError;
}

// Deletes the listed recipients once the user has agreed, and notes each outcome in the second
// half of the pair at the same position in voResults. The recipient list is empty on every way
// out, so the caller learns what happened from voResults.
void PhonebookDB::DeletePhonebookEntries(std::vector<SharedPtr<FAX_RECIPIENT>>& vpoRecipients,
                                         std::vector<std::pair<int, bool>>& voResults)
{
    m_bReady = LoadPhonebookDll();
    if (!m_bReady || vpoRecipients.empty())
    {
        vpoRecipients.clear();
        return;
    }
    // Several entries are confirmed by one question for the whole batch. A single entry is
    // confirmed inside the loop, where its name and number are at hand for the text.
    const bool bSeveral = vpoRecipients.size() > 1;
    if (bSeveral)
        platform::MessageBeep(MB_ICONEXCLAMATION);
    if (bSeveral && AskOkCancel(kTitleDeleteSeveral,
                                CVString::Format(Text(kTextDeleteSeveral).GetString(),
                                                 static_cast<int>(vpoRecipients.size()))) != IDOK)
    {
        vpoRecipients.clear();
        return;
    }
    // The wait cursor appears after the batch question, not behind it, and the former cursor is
    // kept so that it can be put back after the loop.
    const HCURSOR hOldCursor = platform::SetCursor(
        platform::LoadCursor(nullptr, reinterpret_cast<const WCHAR*>(platform::IDC_WAIT)));
    void* pvEntry = AllocEntry();
    // Recipients and results are matched by position, so the shorter list bounds the walk: with 5
    // recipients and 3 results the first 3 are handled.
    const std::size_t cWalk = std::min(vpoRecipients.size(), voResults.size());
    for (std::size_t i = 0; i < cWalk; ++i)
    {
        const FAX_RECIPIENT* poRecipient = vpoRecipients[i].Get();
        if (poRecipient == nullptr)
            continue;
        const CVString sName(WideForm::Terminated(poRecipient->name));
        const CVString sFax(WideForm::Terminated(poRecipient->faxNumber));
        // An entry that the phonebook no longer finds is skipped, and its flag keeps the value the
        // caller gave it.
        if (GetPhonebookEntry(pvEntry, sName, sFax, static_cast<short>(poRecipient->id)) != 0)
            continue;
        if (!bSeveral)
        {
            CVString sText;
            if (IsFaxRecipientGroup(*poRecipient))
            {
                CVString sGroup = sName;
                RemoveBrackets(sGroup);
                sText = CVString::Format(Text(kTextDeleteGroup).GetString(), sGroup.GetString());
            }
            else
                sText = CVString::Format(Text(kTextDeleteEntry).GetString(), sName.GetString(),
                                         sFax.GetString());
            // Leaving the loop, and not the method, makes sure that a refusal still restores the
            // cursor, frees the buffer and empties the list.
            if (AskOkCancel(kTitleDeleteOne, sText) != IDOK)
                break;
        }
        voResults[i].second = DeleteEntryFromPhonebook(poRecipient->id) == 0;
    }
    platform::SetCursor(hOldCursor);
    FreeEntry(pvEntry);
    vpoRecipients.clear();
}

// The count is compared for equality: with a limit of 100, a count of 100 is full and 99 is not.
// The dialog's own result is ignored, so there is no fallback to a message box as in AddEntry.
bool PhonebookDB::isPhonebookFull(int iCount, bool bShowMessage)
{
    const bool bFull = iCount == m_iEntryLimit;
    if (bFull && bShowMessage)
        ShowWarningDialog(Text(kTitlePhonebookFull),
                          CVString::Format(Text(kTextPhonebookFull).GetString(), m_iEntryLimit),
                          Text(kTextWarningButton));
    return bFull;
}

bool PhonebookDB::isPhonebookFull(const std::vector<SharedPtr<FAX_RECIPIENT>>& vpoRecipients,
                                  bool bShowMessage)
{
    return isPhonebookFull(static_cast<int>(vpoRecipients.size()), bShowMessage);
}

// Appends a new recipient converted from the entry. The shared pointer owns the recipient, while
// the entry buffer stays with the caller, who can reuse it for the next entry as LoadGroupMembers
// does.
void PhonebookDB::AddEntryToVector(std::vector<SharedPtr<FAX_RECIPIENT>>& vpoRecipients,
                                   const void* pvEntry)
{
    if (pvEntry == nullptr)
        return;
    auto* poRecipient = new FAX_RECIPIENT;
    if (IsWide())
        WideForm::ToRecipient(*this, static_cast<const WPBE*>(pvEntry), *poRecipient);
    else
        AnsiForm::ToRecipient(*this, static_cast<const PBE*>(pvEntry), *poRecipient);
    vpoRecipients.push_back(SharedPtr<FAX_RECIPIENT>(poRecipient));
}

// The reverse of AddEntryToVector: the recipient's data goes into an entry of the current form. A
// null on either side leaves everything as it was.
void PhonebookDB::fillEntry(void* pvEntry, const FAX_RECIPIENT* poRecipient)
{
    if (pvEntry == nullptr || poRecipient == nullptr)
        return;
    if (IsWide())
        WideForm::FromRecipient(static_cast<WPBE*>(pvEntry), *poRecipient);
    else
        AnsiForm::FromRecipient(static_cast<PBE*>(pvEntry), *poRecipient);
}

// ---- filters --------------------------------------------------------------------

void PhonebookDB::SetPhonebookFilter(const CVString& sFilter)
{
    // The search text becomes lower-case pieces that each end in a star. "  John   Smith " is
    // trimmed and squeezed to "John Smith", then turned into "john*smith*", which gives the pieces
    // "john*" and "smith*".
    CVString sText = sFilter;
    if (!sText.IsEmpty())
    {
        sText.TrimLeft();
        sText.TrimRight();
        // One pass turns four blanks into two, so the replacement repeats until no pair of blanks
        // is left.
        while (sText.Replace(u"  ", u" ") > 0)
        {
        }
        sText.Replace(u" ", u"*");
    }
    // The closing star gives the last piece an end that the loop below can find. An empty text
    // becomes a lone star, which yields no piece. The test for empty must come first, as the index
    // would otherwise be -1.
    if (sText.IsEmpty() || sText[sText.GetLength() - 1] != u'*')
        sText += u"*";
    sText.MakeLower();
    if (IsWide())
        m_vpoWideFilters.clear();
    else
        m_vpoAnsiFilters.clear();
    int iStart = 0;
    while (iStart < sText.GetLength())
    {
        const int iStar = sText.Find(u'*', iStart);
        if (iStar < 0)
            break;
        // A star with nothing before it, from a leading or doubled star, is no piece: "a**b*"
        // gives "a*" and "b*".
        if (iStar - iStart + 1 > 1)
        {
            const CVString sPiece = sText.Mid(iStart, iStar - iStart + 1);
            if (IsWide())
                GetFilter(m_vpoWideFilters, sPiece);
            else
                GetFilter(m_vpoAnsiFilters, sPiece);
        }
        iStart = iStar + 1;
    }
    // A null element closes the list, even when there are no pieces, so code that walks the list
    // must test each element before it uses it.
    if (IsWide())
        m_vpoWideFilters.push_back(SharedPtr<WFILTER>(static_cast<WFILTER*>(nullptr)));
    else
        m_vpoAnsiFilters.push_back(SharedPtr<FILTER>(static_cast<FILTER*>(nullptr)));
}

void PhonebookDB::GetFilter(std::vector<SharedPtr<WFILTER>>& vpoFilters, const CVString& sPiece)
{
    WideForm::BuildFilter(vpoFilters, sPiece);
}

void PhonebookDB::GetFilter(std::vector<SharedPtr<FILTER>>& vpoFilters, const CVString& sPiece)
{
    AnsiForm::BuildFilter(vpoFilters, sPiece);
}
