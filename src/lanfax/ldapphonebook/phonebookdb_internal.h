// The helpers shared by the local phonebook's source files: the product
// texts of its messages, small text helpers, and the two forms of the
// phonebook library (UTF-16 and ANSI) with the operations written once for
// both. Used only inside this folder.
#pragma once

#include "lanfax/ldapphonebook/phonebookdb.h"
#include "utilities/utilitiesdll/textresourceloader.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace phonebookdbinternal
{

// Product texts of the phonebook's messages.
inline constexpr std::uint64_t kTextDeleteEntry = 314;
inline constexpr std::uint64_t kTextDeleteGroup = 538;
inline constexpr std::uint64_t kTextNewGroupName = 582;
inline constexpr std::uint64_t kTextGroupNameUsed = 1798;
inline constexpr std::uint64_t kTextEntryNameUsed = 1872;
inline constexpr std::uint64_t kTitleDeleteSeveral = 2034;
inline constexpr std::uint64_t kTitleOpenFailed = 2155;
inline constexpr std::uint64_t kTextOpenFailed = 2462;
inline constexpr std::uint64_t kTextWarningButton = 2995;
inline constexpr std::uint64_t kTitleDeleteOne = 3035;
inline constexpr std::uint64_t kTitleEntryNameUsedWide = 3148;
inline constexpr std::uint64_t kTitleGroupNameUsed = 3457;
inline constexpr std::uint64_t kTitlePhonebookFull = 3605;
inline constexpr std::uint64_t kTitleEntryNameUsedAnsi = 3614;
inline constexpr std::uint64_t kTextDeleteSeveral = 4023;
inline constexpr std::uint64_t kTextPhonebookFull = 4324;
inline constexpr std::uint64_t kTitleConvert = 3808;
inline constexpr std::uint64_t kTextConvertReplace = 938;
inline constexpr std::uint64_t kTextConvertReadOnly = 1004;

inline constexpr const char16_t* kPhonebookDllName = u"qdphonebook.dll";

inline CVString Text(std::uint64_t uiId)
{
    return TextResourceLoader::LoadStringW(uiId);
}

/// The decimal value of a text's leading digits; 0 when it starts with none.
inline int DecimalValue(std::u16string_view s)
{
    long lValue = 0;
    for (char16_t c : s)
    {
        // The running value is checked before the multiplication, so the largest result is
        // 100000000 * 10 + 9 = 1000000009, which still fits an int. "012" and "12a" both give 12,
        // and "abc" gives 0.
        if (c < u'0' || c > u'9' || lValue > 100000000)
            break;
        lValue = lValue * 10 + (c - u'0');
    }
    return static_cast<int>(lValue);
}

// Group names are stored without brackets and shown with them: ToRecipient turns "Sales" into
// "[Sales]", and this takes the pair off again.
inline void RemoveBrackets(CVString& sName)
{
    sName.Remove(u'[');
    sName.Remove(u']');
}

}  // namespace phonebookdbinternal

// ---- the two forms ----------------------------------------------------------

/// What differs between the forms, and the operations written once for both.
template <typename Form>
struct PhonebookForm
{
    using Entry = typename Form::Entry;
    using Filter = typename Form::Filter;
    using Char = typename Form::Char;

    /// Text into a fixed field: cut to capacity - 1 units and terminated.
    template <std::size_t N>
    static void ToField(Char (&achField)[N], const CVString& sText)
    {
        Form::CopyCut(achField, N, sText);
    }
    // For the extra fields, which are reached through pointers and so carry no array size; the
    // caller has to pass the true capacity.
    static void ToField(Char* pchField, std::size_t cUnits, const CVString& sText)
    {
        Form::CopyCut(pchField, cUnits, sText);
    }
    /// A fixed field's text, read up to its terminator or its capacity.
    static CVString FromField(const Char* pch, std::size_t cUnits)
    {
        std::size_t c = 0;
        while (c < cUnits && pch[c] != 0)
            ++c;
        return Form::MakeString(pch, c);
    }

    // Brings the header's count into the range kMinExtraFields to kMaxExtraFields. The lower bound
    // lets the code below use slots 0 to 4 even while the header is still zeroed; the upper one
    // limits what a large count can make Alloc reserve.
    static int ExtraFieldCount(const PhonebookDB& o)
    {
        const int c = Form::Header(o).extraFieldCount;
        return c < kMinExtraFields ? kMinExtraFields : (c > kMaxExtraFields ? kMaxExtraFields : c);
    }

    // Overwrites the record without freeing anything, so it is meant for a new or already freed
    // one. What it allocates goes back through Free.
    static void Alloc(const PhonebookDB& o, Entry* po)
    {
        std::memset(po, 0, sizeof *po);
        const int cFields = ExtraFieldCount(o);
        // The additional slot stays null and marks the end of the array: seven fields give eight
        // slots. Free and Reset walk to it instead of asking the header, whose count may have
        // changed since, when another phonebook was opened.
        po->extraFields = new Char*[cFields + 1]();
        for (int i = 0; i < cFields; ++i)
            po->extraFields[i] = new Char[kExtraFieldUnits]();
        // Room for the members of the largest group any phonebook can hold,
        // whatever phonebook the record meets later.
        po->memberIds = new std::uint16_t[kLatestEntryLimit]();
        po->type = kEntryTypeIndividual;
    }

    // Releases the arrays but not the record itself. Both pointers end as null, so a second call
    // does nothing.
    static void Free(Entry* po)
    {
        if (po->extraFields != nullptr)
        {
            for (int i = 0; po->extraFields[i] != nullptr; ++i)
                delete[] po->extraFields[i];
            delete[] po->extraFields;
        }
        delete[] po->memberIds;
        po->extraFields = nullptr;
        po->memberIds = nullptr;
    }

    // Empties the record for reuse and keeps its arrays. Old numbers stay in memberIds; the zero
    // memberCount is what makes them meaningless.
    static void Reset(Entry* po)
    {
        po->type = kEntryTypeIndividual;
        po->id = 0;
        po->memberCount = 0;
        std::memset(po->name, 0, sizeof po->name);
        std::memset(po->faxNumber, 0, sizeof po->faxNumber);
        if (po->extraFields != nullptr)
            for (int i = 0; po->extraFields[i] != nullptr; ++i)
                std::memset(po->extraFields[i], 0, kExtraFieldUnits * sizeof(Char));
    }

    // Slots as this code uses them: 0 organization, 2 mailbox, 3 voice number, 4 e-mail address.
    // Slot 1 and those from 5 on are carried but not interpreted.
    static CVString Extra(const Entry* po, int i)
    {
        return FromField(po->extraFields[i], kExtraFieldUnits);
    }
    static void SetExtra(Entry* po, int i, const CVString& s)
    {
        ToField(po->extraFields[i], kExtraFieldUnits, s);
    }

    // Sets no id, kind, members or further slots, so a reused record keeps its old ones unless
    // Reset ran before.
    static void Fill(Entry* po, const CVString& sName, const CVString& sFax, const CVString& sOrg,
                     const CVString& sVoice, const CVString& sEmail, const CVString& sMailbox)
    {
        ToField(po->name, sName);
        ToField(po->faxNumber, sFax);
        SetExtra(po, 0, sOrg);
        SetExtra(po, 3, sVoice);
        SetExtra(po, 4, sEmail);
        // A mailbox of "0" is stored as an empty field, just as FromRecipient stores the number 0.
        SetExtra(po, 2, sMailbox.IsEmpty() || sMailbox.Compare(u"0") == 0 ? CVString() : sMailbox);
    }

    static void ToRecipient(const PhonebookDB& o, const Entry* po, FAX_RECIPIENT& oRecipient)
    {
        std::memset(&oRecipient, 0, sizeof oRecipient);
        // The cast reads the 16-bit id as signed: 40000 becomes 40000 - 65536 = -25536.
        // FromRecipient masks with 0xFFFF and gets 40000 back.
        oRecipient.id = static_cast<std::int16_t>(po->id);
        if (po->type != kEntryTypeIndividual)
        {
            const CVString sName =
                CVString::Format(u"[%s]", FromField(po->name, kNameUnits).GetString());
            CopyFaxRecipientText(oRecipient.name, sName.GetString());
            oRecipient.recipientType =
                o.m_bShared ? FAX_RECIPIENT_SHARED_GROUP : FAX_RECIPIENT_PERSONAL_GROUP;
            // A group leaves here with its id, bracketed name and kind alone; the other fields
            // stay as cleared above.
            return;
        }
        CopyFaxRecipientText(oRecipient.name, FromField(po->name, kNameUnits).GetString());
        CopyFaxRecipientText(oRecipient.faxNumber,
                             FromField(po->faxNumber, kFaxNumberUnits).GetString());
        CopyFaxRecipientText(oRecipient.organization, Extra(po, 0).GetString());
        CopyFaxRecipientText(oRecipient.voicePhoneNumber, Extra(po, 3).GetString());
        CopyFaxRecipientText(oRecipient.emailAddress, Extra(po, 4).GetString());
        oRecipient.mailboxNumber = phonebookdbinternal::DecimalValue(Extra(po, 2).GetView());
        oRecipient.recipientType =
            o.m_bShared ? FAX_RECIPIENT_SHARED_ENTRY : FAX_RECIPIENT_PERSONAL_ENTRY;
    }

    // Leaves memberIds, memberCount and slot 1 as they are. The name is copied as it stands, so a
    // group's brackets stay in it.
    static void FromRecipient(Entry* po, const FAX_RECIPIENT& oRecipient)
    {
        po->id = static_cast<std::uint16_t>(oRecipient.id & 0xFFFF);
        po->type = IsFaxRecipientGroup(oRecipient) ? kEntryTypeGroup : kEntryTypeIndividual;
        ToField(po->name, CVString(Terminated(oRecipient.name)));
        ToField(po->faxNumber, CVString(Terminated(oRecipient.faxNumber)));
        SetExtra(po, 0, CVString(Terminated(oRecipient.organization)));
        SetExtra(po, 3, CVString(Terminated(oRecipient.voicePhoneNumber)));
        SetExtra(po, 4, CVString(Terminated(oRecipient.emailAddress)));
        // At least three digits, then cut to three: 7 gives "007" and 1234 gives "123". Zero means
        // no mailbox and leaves the field empty.
        SetExtra(po, 2,
                 oRecipient.mailboxNumber != 0
                     ? CVString::Format(u"%03d", oRecipient.mailboxNumber).Left(3)
                     : CVString());
    }

    /// A recipient's text field as a view that stops at its terminator or
    /// at the end of the field.
    template <std::size_t N>
    static std::u16string_view Terminated(const char16_t (&ach)[N])
    {
        std::size_t c = 0;
        while (c < N && ach[c] != 0)
            ++c;
        return std::u16string_view(ach, c);
    }

    static Entry* Alloc(const PhonebookDB& o)
    {
        Entry* po = new Entry;
        Alloc(o, po);
        return po;
    }
    static void Delete(Entry* po)
    {
        if (po != nullptr)
        {
            Free(po);
            delete po;
        }
    }

    /// The filter list as the library takes it: the records, then null.
    static std::vector<Filter*> FilterArray(const PhonebookDB& o)
    {
        // The records stay owned by the filter list, so the array is good only until that list is
        // rebuilt. Nulls already in the list are skipped, which leaves exactly one, at the end,
        // even when no filter was set.
        std::vector<Filter*> vp;
        for (const SharedPtr<Filter>& p : Form::Filters(o))
            if (p.Get() != nullptr)
                vp.push_back(p.Get());
        vp.push_back(nullptr);
        return vp;
    }

    // Appends to the list without emptying it. The form must be bound when this is called; a
    // closed phonebook adds nothing.
    static void Load(PhonebookDB& o, std::vector<SharedPtr<FAX_RECIPIENT>>& vpo,
                     bool bIncludeGroups)
    {
        auto* poFunctions = Form::Functions(o);
        if (Form::GetHandle(Form::Header(o)) == nullptr)
            return;
        Entry* po = Alloc(o);
        std::vector<Filter*> vpFilters = FilterArray(o);
        std::uint16_t uPosition = kNoEntryId;
        int iDone = 0;
        // The return value and the kind decide whether an entry is added, iDone whether the loop
        // ends, so an entry delivered together with iDone still counts. The list's size is a
        // second bound: with a limit of 1000 the loop stops at 1001 records.
        do
        {
            Reset(po);
            if (poFunctions->pfnFindFirstOrNext2(&Form::Header(o), po, vpFilters.data(), &uPosition,
                                                 &iDone) != 0 &&
                (po->type == kEntryTypeIndividual || bIncludeGroups))
                o.AddEntryToVector(vpo, po);
        } while (iDone == 0 && static_cast<int>(vpo.size()) <= o.m_iEntryLimit);
        Delete(po);
    }

    // Returns the library's error, 0 for success. After an error the record is emptied again, so
    // no half-filled one reaches the caller. An sId of -1 goes out as 0xFFFF, which asks for a
    // lookup by name and fax number.
    static int GetEntry(PhonebookDB& o, Entry* po, const CVString& sName, const CVString& sFax,
                        short sId)
    {
        int iError = 0;
        Reset(po);
        // The strings made by Arg live until the end of this statement, so their data pointers
        // hold during the call; pointers taken out beforehand would dangle.
        Form::Functions(o)->pfnGetEntry(&Form::Header(o), po, Form::Arg(sName).data(),
                                        Form::Arg(sFax).data(), static_cast<std::uint16_t>(sId),
                                        &iError);
        if (iError != 0)
            Reset(po);
        return iError;
    }

    static void BuildFilter(std::vector<SharedPtr<Filter>>& vpo, const CVString& sPiece)
    {
        Filter* po = new Filter{};
        ToField(po->text, sPiece);
        vpo.push_back(SharedPtr<Filter>(po));
    }
};

/// The UTF-16 form.
struct WideFormTraits
{
    using Entry = WPBE;
    using Filter = WFILTER;
    using Char = char16_t;
    static WPBHEADER& Header(PhonebookDB& o) { return o.m_oWideHeader; }
    static const WPBHEADER& Header(const PhonebookDB& o) { return o.m_oWideHeader; }
    static PhonebookWideFunctions* Functions(PhonebookDB& o)
    {
        return o.m_oWideFunctions ? &*o.m_oWideFunctions : nullptr;
    }
    static const std::vector<SharedPtr<WFILTER>>& Filters(const PhonebookDB& o)
    {
        return o.m_vpoWideFilters;
    }
    // Turns the invalid handle value into null, so that code shared by both forms has one test for
    // a closed phonebook.
    static HANDLE GetHandle(const WPBHEADER& oHeader)
    {
        return oHeader.fileHandle == INVALID_HANDLE_VALUE ? nullptr : oHeader.fileHandle;
    }
    // cUnits must be at least 1. Zeroing the rest of the field terminates the text and wipes a
    // longer one that stood there before.
    static void CopyCut(char16_t* pch, std::size_t cUnits, const CVString& s)
    {
        std::size_t c = static_cast<std::size_t>(s.GetLength());
        if (c > cUnits - 1)
            c = cUnits - 1;
        std::memcpy(pch, s.GetString(), c * sizeof(char16_t));
        std::memset(pch + c, 0, (cUnits - c) * sizeof(char16_t));
    }
    static CVString MakeString(const char16_t* pch, std::size_t c)
    {
        return CVString(std::u16string_view(pch, c));
    }
    static std::u16string Arg(const CVString& s) { return std::u16string(s.GetView()); }
};

/// The ANSI form: texts in the ANSI code page.
struct AnsiFormTraits
{
    using Entry = PBE;
    using Filter = FILTER;
    using Char = char;
    static PBHEADER& Header(PhonebookDB& o) { return o.m_oAnsiHeader; }
    static const PBHEADER& Header(const PhonebookDB& o) { return o.m_oAnsiHeader; }
    static PhonebookAnsiFunctions* Functions(PhonebookDB& o)
    {
        return o.m_oAnsiFunctions ? &*o.m_oAnsiFunctions : nullptr;
    }
    static const std::vector<SharedPtr<FILTER>>& Filters(const PhonebookDB& o)
    {
        return o.m_vpoAnsiFilters;
    }
    // The closed state is read from fileHandle, but the handle given out is platformHandle.
    static HANDLE GetHandle(const PBHEADER& oHeader)
    {
        return oHeader.fileHandle == -1 ? nullptr
                                        : reinterpret_cast<HANDLE>(oHeader.platformHandle);
    }
    static void CopyCut(char* pch, std::size_t cUnits, const CVString& s)
    {
        const std::vector<char> vch = s.GetAsMultiByte(0);
        // The converted bytes end with a terminator, which is not counted here. The cut below
        // therefore applies to code page bytes, not to characters of the source text.
        std::size_t c = vch.empty() ? 0 : vch.size() - 1;
        if (c > cUnits - 1)
            c = cUnits - 1;
        std::memcpy(pch, vch.data(), c);
        std::memset(pch + c, 0, cUnits - c);
    }
    static CVString MakeString(const char* pch, std::size_t c)
    {
        return CVString(pch, static_cast<int>(c));
    }
    static std::string Arg(const CVString& s)
    {
        const std::vector<char> vch = s.GetAsMultiByte(0);
        return std::string(vch.data(), vch.empty() ? 0 : vch.size() - 1);
    }
};

using WideForm = PhonebookForm<WideFormTraits>;
using AnsiForm = PhonebookForm<AnsiFormTraits>;
