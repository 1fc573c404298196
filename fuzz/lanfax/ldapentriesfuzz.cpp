// Fuzz target of the directory phonebook's reading of LDAP entries: a
// directory server of this process on a loopback port answers every search
// from the input (its form: fuzzdirectoryserver.h; the attribute bytes 0 to
// 3 name the phonebook's name, e-mail, telephone and fax attributes). Every recipient the
// phonebook makes has a name and a fax number, all its texts end within
// their fields, and no more are made than entries were answered.
#include "fuzzdirectoryserver.h"
#include "fuzzsupport.h"
#include "lanfax/ldapphonebook/ldapphonebook.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

using qdfuzz::Check;
using qdfuzz::EndsWithin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    qdfuzz::EnsureMachineRoot("ldapentries");
    static qdfuzz::DirectoryServer s_oServer(
        {"cn", "mail", "telephoneNumber", "facsimileTelephoneNumber"});
    s_oServer.SetInput(pbData, nSize);

    LDAPPhonebook oPhonebook;
    LDAPPhonebook::_VLDAPServerData oData{};
    oData.pszPrimaryIP = u"127.0.0.1";
    oData.pszBackupIP = u"";
    oData.pszPrimaryHostName = u"";
    oData.pszBackupHostName = u"";
    oData.dwPrimaryPort = static_cast<DWORD>(s_oServer.Port());
    oData.dwBackupPort = static_cast<DWORD>(s_oServer.Port());
    oData.pszSearchRoot = u"dc=example,dc=com";
    oData.pszLoginNameAttribute = u"uid";
    oData.pszNameAttribute = u"cn";
    oData.pszEmailAttribute = u"mail";
    oData.pszBusinessPhoneAttribute = u"telephoneNumber";
    oData.pszBusinessAddressAttribute = u"postalAddress";
    oData.pszOfficeAttribute = u"physicalDeliveryOfficeName";
    oData.pszCityAttribute = u"l";
    oData.pszStateAttribute = u"st";
    oData.pszZipCodeAttribute = u"postalCode";
    oData.pszCountryAttribute = u"c";
    oData.pszInternetFaxAttribute = u"facsimileTelephoneNumber";
    Check(oPhonebook.SetLDAPServerData(&oData));
    // The server speaks no TLS: the administrator's setting lets the search
    // go unencrypted, so that the entries are read.
    oPhonebook.SetUnencryptedAllowed(true);

    std::vector<SharedPtr<FAX_RECIPIENT>> vpoRecipients;
    oPhonebook.SearchLDAPPhonebook(CVString(u"A"), vpoRecipients);
    Check(vpoRecipients.size() <= s_oServer.Answered());
    for (const SharedPtr<FAX_RECIPIENT>& po : vpoRecipients)
        Check(po->name[0] != 0 && po->faxNumber[0] != 0 && EndsWithin(po->name) &&
              EndsWithin(po->faxNumber) && EndsWithin(po->voicePhoneNumber) &&
              EndsWithin(po->emailAddress));
    std::map<CVString, CVString> oEntry;
    oPhonebook.Search(u"uid", u"eve", {CVString(u"cn"), CVString(u"mail")}, oEntry);
    oPhonebook.CloseConnection();
    return 0;
}
