// PhonebookDB's groups: the current group, its members, and groups added,
// renamed and changed.
#include "environment/printdriver.h"
#include "lanfax/ldapphonebook/phonebookdb_internal.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

using namespace phonebookdbinternal;

// ---- groups -----------------------------------------------------------------------

void PhonebookDB::AllocGroupEntry()
{
    // Gives the current group a fresh, reset buffer of the current form. The old buffer is
    // deleted, so a pointer taken from GetCurrentGroupEntry before this call must not be used
    // after it.
    if (IsWide())
    {
        WideForm::Delete(m_poWideGroupEntry);
        m_poWideGroupEntry = WideForm::Alloc(*this);
        WideForm::Reset(m_poWideGroupEntry);
    }
    else
    {
        AnsiForm::Delete(m_poAnsiGroupEntry);
        m_poAnsiGroupEntry = AnsiForm::Alloc(*this);
        AnsiForm::Reset(m_poAnsiGroupEntry);
    }
}

// The member is set to null after the deletion because the other group methods recognise by null
// that there is no current group.
void PhonebookDB::RemoveGroupEntry()
{
    if (IsWide())
    {
        WideForm::Delete(m_poWideGroupEntry);
        m_poWideGroupEntry = nullptr;
    }
    else
    {
        AnsiForm::Delete(m_poAnsiGroupEntry);
        m_poAnsiGroupEntry = nullptr;
    }
}

// Hands out the member itself and not a copy. The caller must not free it, and it ends with the
// next AllocGroupEntry or RemoveGroupEntry.
void* PhonebookDB::GetCurrentGroupEntry() const
{
    return IsWide() ? static_cast<void*>(m_poWideGroupEntry)
                    : static_cast<void*>(m_poAnsiGroupEntry);
}

// Makes sId the current group by reading its entry into the group buffer, which is allocated on
// first use. The buffer is reset before the lookup, so after a false answer the former group is no
// longer there.
bool PhonebookDB::SetCurrentGroupId(short sId)
{
    if (GetCurrentGroupEntry() == nullptr)
        AllocGroupEntry();
    ResetAllFields(GetCurrentGroupEntry());
    return GetPhonebookEntry(GetCurrentGroupEntry(), CVString(), CVString(), sId) == 0;
}

// Answers 0 when there is no current group. A stored id of 0xFFFE reads as -2, since it widens
// through a signed 16-bit type.
int PhonebookDB::GetGroupId() const
{
    if (IsWide())
        return m_poWideGroupEntry == nullptr ? 0
                                             : static_cast<std::int16_t>(m_poWideGroupEntry->id);
    return m_poAnsiGroupEntry == nullptr ? 0 : static_cast<std::int16_t>(m_poAnsiGroupEntry->id);
}

// Zero means either an empty group or no current group; a caller that must tell them apart also
// tests GetCurrentGroupEntry.
int PhonebookDB::GetGroupMemberCount() const
{
    if (IsWide())
        return m_poWideGroupEntry == nullptr ? 0 : m_poWideGroupEntry->memberCount;
    return m_poAnsiGroupEntry == nullptr ? 0 : m_poAnsiGroupEntry->memberCount;
}

// Copies the member ids into the caller's array, which must have room for GetGroupMemberCount()
// values, as no size is passed. Without a current group the array is left untouched.
void PhonebookDB::GetCurrentGroupMemberIds(short* psIds) const
{
    const std::uint16_t* puIds =
        IsWide() ? (m_poWideGroupEntry ? m_poWideGroupEntry->memberIds : nullptr)
                 : (m_poAnsiGroupEntry ? m_poAnsiGroupEntry->memberIds : nullptr);
    if (psIds == nullptr || puIds == nullptr)
        return;
    for (int i = 0; i < GetGroupMemberCount(); ++i)
        psIds[i] = static_cast<short>(puIds[i]);
}

// Answers -1 without a current group or for an index out of range: with three members, 0 to 2 are
// valid.
int PhonebookDB::GetCurrentGroupEntryMember(int iIndex) const
{
    const std::uint16_t* puIds =
        IsWide() ? (m_poWideGroupEntry ? m_poWideGroupEntry->memberIds : nullptr)
                 : (m_poAnsiGroupEntry ? m_poAnsiGroupEntry->memberIds : nullptr);
    if (puIds == nullptr || iIndex < 0 || iIndex >= GetGroupMemberCount())
        return -1;
    return static_cast<std::int16_t>(puIds[iIndex]);
}

// Lists the individuals of the current group. The ids come from the group buffer, so after a
// change of membership that buffer has to be read again first, as RemoveEntriesFromGroup does.
void PhonebookDB::LoadGroupMembers(std::vector<SharedPtr<FAX_RECIPIENT>>& vpoRecipients)
{
    vpoRecipients.clear();
    vpoRecipients.reserve(200);
    const int cMembers = GetGroupMemberCount();
    if (cMembers == 0 || !LoadPhonebookDll())
        return;
    std::vector<short> vsIds(static_cast<std::size_t>(cMembers));
    GetCurrentGroupMemberIds(vsIds.data());
    // The members are read into a buffer of their own, so the current group stays intact during
    // the walk.
    void* pvEntry = AllocEntry();
    for (short sId : vsIds)
    {
        // Ids that cannot be read are skipped, and so are members that are groups, which is why
        // the list can be shorter than the member count.
        if (GetPhonebookEntry(pvEntry, CVString(), CVString(), sId) != 0)
            continue;
        const std::uint8_t uType =
            IsWide() ? static_cast<WPBE*>(pvEntry)->type : static_cast<PBE*>(pvEntry)->type;
        if (uType == kEntryTypeIndividual)
            AddEntryToVector(vpoRecipients, pvEntry);
    }
    FreeEntry(pvEntry);
}

// Creates a group in the current group's buffer, replacing what was there. A given name is tried
// once; for an empty name, numbered names are tried until one is free. The id starts at 0, so a
// failure leaves no old value in it. sName changes too: it loses its brackets or receives the base
// name.
bool PhonebookDB::AddGroup(CVString& sName, short* psId, bool bShowMessages)
{
    if (psId != nullptr)
        *psId = 0;
    if (!LoadPhonebookDll())
        return false;
    // pvGroup is taken once and used for every try, so nothing below may allocate the group buffer
    // again.
    AllocGroupEntry();
    void* pvGroup = GetCurrentGroupEntry();
    auto fnSetGroup = [&](const CVString& sGroupName)
    {
        // Every try starts from a reset buffer, so nothing of a failed one is carried into the
        // next.
        ResetAllFields(pvGroup);
        if (IsWide())
        {
            m_poWideGroupEntry->type = kEntryTypeGroup;
            WideForm::ToField(m_poWideGroupEntry->name, sGroupName);
        }
        else
        {
            m_poAnsiGroupEntry->type = kEntryTypeGroup;
            AnsiForm::ToField(m_poAnsiGroupEntry->name, sGroupName);
        }
    };
    auto fnStoreId = [&]()
    {
        // The id is read from the group buffer, so this relies on a successful add having put the
        // new id there, and must run after it.
        if (psId != nullptr)
            *psId = static_cast<short>(GetGroupId());
    };
    if (!sName.IsEmpty())
    {
        RemoveBrackets(sName);
        fnSetGroup(sName);
        if (AddEntry(pvGroup, bShowMessages) != 0)
            return false;
        fnStoreId();
        return true;
    }
    sName = Text(kTextNewGroupName);
    std::mt19937 oRandom(
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    // Every name in use answers 18; the number of tries is bounded by the
    // names a phonebook can hold.
    for (int iTry = 0; iTry < 4 * kLatestEntryLimit; ++iTry)
    {
        // The number lies between 0 and 99999 and has no leading zeros: a base name "Team" and a
        // remainder of 42 give "Team42".
        const CVString sTry =
            CVString::Format(u"%s%u", sName.GetString(), static_cast<unsigned>(oRandom() % 100000));
        fnSetGroup(sTry);
        // Messages are off, since a used name is expected here and simply leads to the next try.
        const int iError = AddEntry(pvGroup, false);
        if (iError == 0)
        {
            fnStoreId();
            return true;
        }
        // Another error, such as a full phonebook, does not depend on the name, so further tries
        // would be pointless.
        if (iError != PB_ERROR_NAME_USED)
            return false;
    }
    return false;
}

// Renames the current group in the buffer and in the phonebook. An empty name asks for no change
// and answers true. The name is passed by value, so the caller's string keeps its brackets.
bool PhonebookDB::ModifyGroupName(CVString sName)
{
    if (sName.IsEmpty() || !LoadPhonebookDll())
        return true;
    if (GetCurrentGroupEntry() == nullptr)
        return false;
    RemoveBrackets(sName);
    int iError = 0;
    if (IsWide())
    {
        // The library takes a whole entry, so the new name is written into the group buffer and
        // the rest of that buffer must still hold the group's present data.
        WideForm::ToField(m_poWideGroupEntry->name, sName);
        m_oWideFunctions->pfnModifyEntry(&m_oWideHeader, m_poWideGroupEntry->id, m_poWideGroupEntry,
                                         &iError);
    }
    else
    {
        AnsiForm::ToField(m_poAnsiGroupEntry->name, sName);
        m_oAnsiFunctions->pfnModifyEntry(&m_oAnsiHeader, m_poAnsiGroupEntry->id, m_poAnsiGroupEntry,
                                         &iError);
    }
    if (iError == PB_ERROR_NAME_USED)
    {
        ShowDuplicateNameBox(true, sName, CVString());
        return false;
    }
    return true;
}

// Adds one entry to a group by their ids; the casts keep the bits, so -2 goes out as 0xFFFE. The
// group buffer is not read again here; the overloads that take a name do that.
bool PhonebookDB::AddEntryToGroup(short sGroup, short sEntry)
{
    m_bReady = LoadPhonebookDll();
    if (!m_bReady)
        return false;
    int iError = 0;
    if (IsWide())
        m_oWideFunctions->pfnAddToGroup(&m_oWideHeader, static_cast<std::uint16_t>(sGroup),
                                        static_cast<std::uint16_t>(sEntry), &iError);
    else
        m_oAnsiFunctions->pfnAddToGroup(&m_oAnsiHeader, static_cast<std::uint16_t>(sGroup),
                                        static_cast<std::uint16_t>(sEntry), &iError);
    return iError == 0;
}

// Finds the entry by name and number and adds it when it is an individual, so a group cannot
// become a member this way.
bool PhonebookDB::AddEntryToGroup(short sGroup, const CVString& sName, const CVString& sFaxNumber)
{
    if (sName.IsEmpty() || sFaxNumber.IsEmpty() || !LoadPhonebookDll())
        return false;
    bool bResult = false;
    void* pvEntry = AllocEntry();
    if (GetPhonebookEntry(pvEntry, sName, sFaxNumber, static_cast<short>(kNoEntryId)) == 0)
    {
        const bool bWide = IsWide();
        const std::uint8_t uType =
            bWide ? static_cast<WPBE*>(pvEntry)->type : static_cast<PBE*>(pvEntry)->type;
        const auto sEntry = static_cast<short>(bWide ? static_cast<WPBE*>(pvEntry)->id
                                                     : static_cast<PBE*>(pvEntry)->id);
        if (uType == kEntryTypeIndividual)
            bResult = AddEntryToGroup(sGroup, sEntry);
    }
    FreeEntry(pvEntry);
    // The group is read again whether or not the add succeeded. From here on sGroup is the current
    // group, whichever was current before, and the buffer shows its new members.
    if (GetCurrentGroupEntry() == nullptr)
        AllocGroupEntry();
    GetPhonebookEntry(GetCurrentGroupEntry(), CVString(), CVString(), sGroup);
    return bResult;
}

bool PhonebookDB::AddEntryToGroup(const CVString& sName, const CVString& sFaxNumber)
{
    return AddEntryToGroup(static_cast<short>(GetGroupId()), sName, sFaxNumber);
}

// Adds a person to the current group and first creates the phonebook entry if name and number are
// not found. For an entry that exists already, organization, voice number, email address and
// mailbox are not used.
bool PhonebookDB::AddEntryToGroup(const CVString& sName, const CVString& sFaxNumber,
                                  const CVString& sOrganization, const CVString& sVoicePhoneNumber,
                                  const CVString& sEmailAddress, const CVString& sMailbox,
                                  bool bShowMessages)
{
    if (sName.IsEmpty() || sFaxNumber.IsEmpty() || !LoadPhonebookDll())
        return false;
    const short sGroup = static_cast<short>(GetGroupId());
    void* pvEntry = AllocEntry();
    int iFound = GetPhonebookEntry(pvEntry, sName, sFaxNumber, static_cast<short>(kNoEntryId));
    if (iFound != 0)
    {
        // The result of AddEntry is not needed: the second lookup shows whether the entry is there
        // and also delivers the id that the group needs.
        AddEntry(sName, sFaxNumber, sOrganization, sVoicePhoneNumber, sEmailAddress, sMailbox,
                 bShowMessages);
        iFound = GetPhonebookEntry(pvEntry, sName, sFaxNumber, static_cast<short>(kNoEntryId));
    }
    bool bResult = false;
    if (iFound == 0)
    {
        const bool bWide = IsWide();
        const std::uint8_t uType =
            bWide ? static_cast<WPBE*>(pvEntry)->type : static_cast<PBE*>(pvEntry)->type;
        const auto sEntry = static_cast<short>(bWide ? static_cast<WPBE*>(pvEntry)->id
                                                     : static_cast<PBE*>(pvEntry)->id);
        if (uType == kEntryTypeIndividual)
            bResult = AddEntryToGroup(sGroup, sEntry);
    }
    FreeEntry(pvEntry);
    // An existing group buffer is refreshed, but unlike in the overload that takes a group id,
    // none is allocated.
    if (GetCurrentGroupEntry() != nullptr)
        GetPhonebookEntry(GetCurrentGroupEntry(), CVString(), CVString(), sGroup);
    return bResult;
}

// Adds the members in order and stops at the first failure or null pointer. Those added before it
// stay in the group, so false does not mean that nothing changed.
bool PhonebookDB::AddEntriesToGroup(short sGroup,
                                    const std::vector<SharedPtr<FAX_RECIPIENT>>& vpoMembers)
{
    if (GetCurrentGroupEntry() == nullptr || vpoMembers.empty())
        return false;
    bool bResult = false;
    void* pvEntry = AllocEntry();
    for (const SharedPtr<FAX_RECIPIENT>& poMember : vpoMembers)
    {
        if (poMember.Get() == nullptr)
        {
            bResult = false;
            break;
        }
        ResetAllFields(pvEntry);
        fillEntry(pvEntry, poMember.Get());
        const CVString sName(WideForm::Terminated(poMember->name));
        const CVString sFax(WideForm::Terminated(poMember->faxNumber));
        // This overload looks the member up by name and number, so a recipient that is not yet in
        // the phonebook ends the walk.
        bResult = AddEntryToGroup(sGroup, sName, sFax);
        if (!bResult)
            break;
    }
    FreeEntry(pvEntry);
    return bResult;
}

bool PhonebookDB::AddEntriesToGroup(const std::vector<SharedPtr<FAX_RECIPIENT>>& vpoMembers)
{
    return AddEntriesToGroup(static_cast<short>(GetGroupId()), vpoMembers);
}

// Changes the phonebook but not the group buffer, which keeps its old member list until the group
// is read again.
bool PhonebookDB::RemoveEntryFromGroup(short sGroup, short sEntry)
{
    m_bReady = LoadPhonebookDll();
    if (!m_bReady)
        return false;
    int iError = 0;
    if (IsWide())
        m_oWideFunctions->pfnRemoveFromGroup(&m_oWideHeader, static_cast<std::uint16_t>(sGroup),
                                             static_cast<std::uint16_t>(sEntry), &iError);
    else
        m_oAnsiFunctions->pfnRemoveFromGroup(&m_oAnsiHeader, static_cast<std::uint16_t>(sGroup),
                                             static_cast<std::uint16_t>(sEntry), &iError);
    return iError == 0;
}

// The list is input and output: it names the entries to remove from iGroup and comes back holding
// the members of the current group.
void PhonebookDB::RemoveEntriesFromGroup(std::vector<SharedPtr<FAX_RECIPIENT>>& vpoRecipients,
                                         int iGroup)
{
    if (!LoadPhonebookDll() || vpoRecipients.empty())
        return;
    for (const SharedPtr<FAX_RECIPIENT>& poRecipient : vpoRecipients)
        if (poRecipient.Get() != nullptr)
            RemoveEntryFromGroup(static_cast<short>(iGroup), static_cast<short>(poRecipient->id));
    // The group must be read again before its members are listed, because LoadGroupMembers takes
    // the ids from the buffer and would otherwise list the removed members too.
    if (GetCurrentGroupEntry() != nullptr)
        GetPhonebookEntry(GetCurrentGroupEntry(), CVString(), CVString(),
                          static_cast<short>(GetGroupId()));
    LoadGroupMembers(vpoRecipients);
}

void PhonebookDB::RemoveEntriesFromGroup(std::vector<SharedPtr<FAX_RECIPIENT>>& vpoRecipients)
{
    RemoveEntriesFromGroup(vpoRecipients, GetGroupId());
}

// Removes every member and keeps the group itself. The result counts the successful removals, so
// it can be lower than the member count.
int PhonebookDB::ResetCurrentGroup()
{
    const int cMembers = GetGroupMemberCount();
    if (GetCurrentGroupEntry() == nullptr || cMembers == 0)
        return 0;
    // The ids are copied first, so the walk does not depend on the group buffer while members are
    // being removed.
    std::vector<short> vsIds(static_cast<std::size_t>(cMembers));
    GetCurrentGroupMemberIds(vsIds.data());
    const auto sGroup = static_cast<short>(GetGroupId());
    int cRemoved = 0;
    for (short sId : vsIds)
        if (RemoveEntryFromGroup(sGroup, sId))
            ++cRemoved;
    return cRemoved;
}
