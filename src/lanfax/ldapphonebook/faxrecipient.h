// FAX_RECIPIENT: the record in which a fax recipient travels through the
// system: a phonebook entry or group, a person found in the directory, or a
// recipient of a fax job. Stored whole in the fax data file: never change the
// layout.
#pragma once

#include "platform/exports.h"

#include <cstddef>
#include <cstdint>

/// 504 bytes, little-endian, no gaps. Text fields hold NUL-terminated UTF-16
/// text; a field's capacity counts the terminator. A new record is zero-filled
/// before any field is set.
///   offset   0  id                int32   entry id, or the 1-based position in a directory result
///   offset   4  name              UTF-16 [32]
///   offset  68  faxNumber         UTF-16 [47]
///   offset 162  organization      UTF-16 [60]
///   offset 282  voicePhoneNumber  UTF-16 [47]
///   offset 376  emailAddress      UTF-16 [60]
///   offset 496  mailboxNumber     int32   0 for none
///   offset 500  recipientType     int32   a value identifier (table below)
struct FAX_RECIPIENT
{
    std::int32_t id;
    char16_t name[32];
    char16_t faxNumber[47];
    char16_t organization[60];
    char16_t voicePhoneNumber[47];
    char16_t emailAddress[60];
    std::int32_t mailboxNumber;
    std::int32_t recipientType;
};

static_assert(sizeof(FAX_RECIPIENT) == 504);
static_assert(offsetof(FAX_RECIPIENT, name) == 4);
static_assert(offsetof(FAX_RECIPIENT, faxNumber) == 68);
static_assert(offsetof(FAX_RECIPIENT, organization) == 162);
static_assert(offsetof(FAX_RECIPIENT, voicePhoneNumber) == 282);
static_assert(offsetof(FAX_RECIPIENT, emailAddress) == 376);
static_assert(offsetof(FAX_RECIPIENT, mailboxNumber) == 496);
static_assert(offsetof(FAX_RECIPIENT, recipientType) == 500);

/// The recipient types: value identifiers of the value vocabulary.
enum FaxRecipientTypeEnum : std::int32_t
{
    FAX_RECIPIENT_PERSONAL_GROUP = 10443,  ///< "vdrv-priv-ui-lanfax-recipient-personal-group"
    FAX_RECIPIENT_PERSONAL_ENTRY = 10444,  ///< "vdrv-priv-ui-lanfax-recipient-personal-entry"
    FAX_RECIPIENT_SHARED_GROUP = 10445,    ///< "vdrv-priv-ui-lanfax-recipient-shared-group"
    FAX_RECIPIENT_SHARED_ENTRY = 10446,    ///< "vdrv-priv-ui-lanfax-recipient-shared-entry"
    FAX_RECIPIENT_LDAP_ENTRY = 10447,      ///< "vdrv-priv-ui-lanfax-recipient-ldap-entry"
    FAX_RECIPIENT_DEVICE_ENTRY = 10645,    ///< "vdrv-priv-ui-lanfax-recipient-device-entry"
};

/// A record is a group exactly when its type is one of the two group types.
inline bool IsFaxRecipientGroup(const FAX_RECIPIENT& oRecipient)
{
    return oRecipient.recipientType == FAX_RECIPIENT_PERSONAL_GROUP ||
           oRecipient.recipientType == FAX_RECIPIENT_SHARED_GROUP;
}

/// Copies units of `pszSource` until its terminator or until `N` - 1 units are
/// copied, then terminates: longer text is cut, never refused.
template <std::size_t N>
void CopyFaxRecipientText(char16_t (&achField)[N], const char16_t* pszSource)
{
    std::size_t i = 0;
    if (pszSource != nullptr)
    {
        for (; i + 1 < N && pszSource[i] != 0; ++i)
            achField[i] = pszSource[i];
    }
    achField[i] = 0;
}
