/*
 * Checks the parts of the phonebook that need no directory server: reading settings, mapping
 * server types, the search limit, trace logging, result names, filter escaping and the digest. The
 * settings tests write values with StoreSetting and then build a phonebook with the same printer
 * and port, because both names together choose the registry key. Stored values are not removed
 * afterwards, so each of these tests uses a printer and port of its own. The search limit and
 * trace tests depend instead on whether a file exists in the user's personal or temporary folder.
 */
#include "lanfax/ldapphonebook/ldapphonebook.h"

#include "environment/user.h"
#include "platform/files/fileoperations.h"
#include "platform/paths/windowspath.h"
#include "utilities/utilitiesdll/textresourceloader.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{

std::u16string Text(const CVString& s)
{
    // Built from the stored length, not up to a terminator, so a text with an embedded NUL is
    // compared whole.
    return std::u16string(s.GetString(), static_cast<std::size_t>(s.GetLength()));
}

// Writes a printer's directory settings where the device communication puts them.
void StoreSetting(const CVString& sPrinter, const CVString& sPort, const char16_t* pszName,
                  const CVString& sValue)
{
    const User oUser(u"PrinterDriver");
    oUser.StoreUserDataStringInRegistry(
        VelkorUtilities::CombinePrinterNameAndPortIntoRegistryKey(sPrinter, sPort, nullptr),
        pszName, false, sValue, true);
}

// A plain literal such as 636 or 0 picks this overload, since an integer conversion ranks above a
// conversion to CVString.
void StoreSetting(const CVString& sPrinter, const CVString& sPort, const char16_t* pszName,
                  LONG lValue)
{
    const User oUser(u"PrinterDriver");
    oUser.StoreUserDataLongInRegistry(
        VelkorUtilities::CombinePrinterNameAndPortIntoRegistryKey(sPrinter, sPort, nullptr),
        pszName, false, lValue, true);
}

TEST(LDAPPhonebookTest, APrinterWithoutDirectoryValuesHasTheDefaults)
{
    // Nothing may be stored for this printer and port, or the defaults below no longer show.
    const LDAPPhonebook oPhonebook(nullptr, u"Empty Printer", u"IP_10.0.0.9");
    EXPECT_EQ(oPhonebook.GetHostPort(), 389u);
    EXPECT_EQ(oPhonebook.GetBackupPort(), 389u);
    EXPECT_TRUE(oPhonebook.GetNameField().IsEmpty());
    EXPECT_TRUE(oPhonebook.GetSearchDirectoryRoot().IsEmpty());
    EXPECT_EQ(oPhonebook.GetLDAPServerType(), 8255);
    // With neither host name nor IP address, the display form falls back to a text resource and
    // still gets the port.
    EXPECT_EQ(Text(oPhonebook.GetHostDisplayName()),
              Text(TextResourceLoader::LoadStringW(4555)) + u":389");
    EXPECT_EQ(oPhonebook.GetFaxMemory(), 0u);
}

TEST(LDAPPhonebookTest, SettingsComeFromThePrintersKeyWhateverTheCaseOfTheirNames)
{
    const CVString sPrinter(u"Office Printer");
    const CVString sPort(u"IP_10.1.2.3");
    // No primary host name is stored, so GetHost has to fall back to this address.
    StoreSetting(sPrinter, sPort, u"VLDAPPriIP", CVString(u"10.1.2.3"));
    StoreSetting(sPrinter, sPort, u"VLDAPPriPort", 636);
    StoreSetting(sPrinter, sPort, u"VLDAPBackHostName", CVString(u"backup.example.test"));
    // A stored 0 differs from an absent value, which would leave 389.
    StoreSetting(sPrinter, sPort, u"VLDAPBackPort", 0);
    StoreSetting(sPrinter, sPort, u"VLDAPServerType", 4);
    StoreSetting(sPrinter, sPort, u"VLDAPDirRoot", CVString(u"dc=example,dc=test"));
    StoreSetting(sPrinter, sPort, u"VLDAPAttribEmail",
                 CVString(u"mail"));  // spelled so by the writer
    StoreSetting(sPrinter, sPort, u"VLDAPAttribFax", CVString(u"facsimileTelephoneNumber"));
    StoreSetting(sPrinter, sPort, u"VLANFaxMem", 2);

    const LDAPPhonebook oPhonebook(nullptr, sPrinter, sPort);
    EXPECT_EQ(Text(oPhonebook.GetHost()), u"10.1.2.3");
    EXPECT_EQ(Text(oPhonebook.GetHostDisplayName()), u"10.1.2.3:636");
    EXPECT_EQ(Text(oPhonebook.GetBackupHostDisplayName()), u"backup.example.test")
        << "a port of 0 adds no colon";
    EXPECT_EQ(oPhonebook.GetLDAPServerType(), 8250);
    EXPECT_EQ(Text(oPhonebook.GetEmailAddressField()), u"mail");
    EXPECT_EQ(Text(oPhonebook.GetInternetFaxField()), u"facsimileTelephoneNumber");
    EXPECT_EQ(Text(oPhonebook.GetSearchDirectoryRoot()), u"dc=example,dc=test");
    EXPECT_EQ(oPhonebook.GetFaxMemory(), 2u);
}

TEST(LDAPPhonebookTest, ServerTypesAndTheirValues)
{
    const struct
    {
        DWORD dwCode;
        std::int32_t iValue;
        // The values do not follow the order of the codes (0 gives 8252, 4 gives 8250), so they
        // cannot be computed by an offset. Code 7 stands for an unknown type and shares the result
        // of code 5.
        std::uint64_t uiTextId;
    } s_aTypes[] = {{0, 8252, 3219}, {1, 8253, 359}, {2, 8251, 2778}, {3, 8254, 4131},
                    {4, 8250, 1090}, {5, 8255, 559}, {7, 8255, 559}};
    for (const auto& oType : s_aTypes)
    {
        SCOPED_TRACE(oType.dwCode);
        LDAPPhonebook oPhonebook;
        LDAPPhonebook::_VLDAPServerData oData = {};
        oData.dwServerType = oType.dwCode;
        ASSERT_TRUE(oPhonebook.SetLDAPServerData(&oData));
        EXPECT_EQ(oPhonebook.GetLDAPServerType(), oType.iValue);
        EXPECT_EQ(Text(oPhonebook.GetLDAPServerTypeDisplay()),
                  Text(TextResourceLoader::LoadStringW(oType.uiTextId)));
    }
}

TEST(LDAPPhonebookTest, ServerDataFromTheCallerReplacesEveryField)
{
    const CVString sPrinter(u"Data Printer");
    const CVString sPort(u"IP_10.9.9.9");
    // Stored first so that the phonebook starts with a backup address and a fax memory; the record
    // must then clear the one and leave the other.
    StoreSetting(sPrinter, sPort, u"VLDAPBackIP", CVString(u"10.9.9.8"));
    StoreSetting(sPrinter, sPort, u"VLANFaxMem", 5);
    LDAPPhonebook oPhonebook(nullptr, sPrinter, sPort);
    LDAPPhonebook::_VLDAPServerData oData = {};
    oData.pszPrimaryHostName = u"ldap.example.test";
    oData.dwPrimaryPort = 3268;
    ASSERT_TRUE(oPhonebook.SetLDAPServerData(&oData));
    EXPECT_EQ(Text(oPhonebook.GetHostDisplayName()), u"ldap.example.test:3268");
    EXPECT_TRUE(oPhonebook.GetBackupIP().IsEmpty());
    EXPECT_TRUE(oPhonebook.GetBackupHostName().IsEmpty());
    EXPECT_TRUE(oPhonebook.GetLoginNameField().IsEmpty());
    // The zeroed record's port is taken as it is; 389 is not put back.
    EXPECT_EQ(oPhonebook.GetBackupPort(), 0u);
    EXPECT_EQ(oPhonebook.GetLDAPServerType(), 8252) << "code 0 is the first server type";
    EXPECT_EQ(oPhonebook.GetFaxMemory(), 5u) << "the fax memory is not part of the record";
    EXPECT_FALSE(oPhonebook.SetLDAPServerData(nullptr));
}

TEST(LDAPPhonebookTest, TheSearchLimitFollowsTheLocalPhonebook)
{
    // Holds only while the personal folder has no default.vpb2. Each expectation builds a new
    // phonebook because the limit is looked up during construction.
    EXPECT_EQ(LDAPPhonebook().GetMaxLDAPSearchResults(), 1000);
    const User oUser(u"PrinterDriver");
    const CVString sFolder = oUser.GetPersonalFolder();
    // The stream below creates a file but no missing folders.
    ASSERT_EQ(platform::CreateDirectoryTree(Text(sFolder)), ERROR_SUCCESS);
    std::filesystem::path oReal;
    ASSERT_EQ(platform::MapWindowsPath(Text(sFolder) + u"\\default.vpb2", oReal), ERROR_SUCCESS);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the next phonebook looks for it.
    std::ofstream(oReal) << "phonebook";
    EXPECT_EQ(LDAPPhonebook().GetMaxLDAPSearchResults(), 2500);
    // Left behind, the file would raise the limit to 2500 for later phonebooks of this user.
    std::filesystem::remove(oReal);
}

TEST(LDAPPhonebookTest, WithTracingOffNoTraceLogIsMade)
{
    {
        // The inner scope destroys the phonebook, and so closes its log, before the file is looked
        // for.
        LDAPPhonebook oPhonebook;
        LDAPPhonebook::_VLDAPServerData oData = {};
        oData.pszPrimaryIP = u"127.0.0.1";
        oData.dwPrimaryPort = 1;  // nothing listens there
        oPhonebook.SetLDAPServerData(&oData);
        EXPECT_FALSE(oPhonebook.IsLDAPConnectionUp());
    }
    std::filesystem::path oReal;
    ASSERT_EQ(platform::MapWindowsPath(platform::GetTempPath() + u"LDAPTraceLog.txt", oReal),
              ERROR_SUCCESS);
    // A file left in the temporary folder by an earlier traced run would also fail this.
    EXPECT_FALSE(std::filesystem::exists(oReal));
}

TEST(LDAPPhonebookTest, ResultNames)
{
    // The unnamed codes include 15, inside the range, and 77 and 98, each just after a named code;
    // their text carries the number in decimal.
    const struct
    {
        DWORD dwCode;
        const char16_t* pszName;
    } s_aNames[] = {
        {0, u"LDAP_SUCCESS"},
        {9, u"LDAP_PARTIAL_RESULTS"},
        {15, u"Unknown LDAP return value of 15"},
        {49, u"LDAP_INVALID_CREDENTIALS"},
        {76, u"LDAP_VIRTUAL_LIST_VIEW_ERROR"},
        {77, u"Unknown LDAP return value of 77"},
        {94, u"LDAP_NO_RESULTS_RETURNED"},
        {97, u"LDAP_REFERRAL_LIMIT_EXCEEDED"},
        {98, u"Unknown LDAP return value of 98"},
    };
    for (const auto& oName : s_aNames)
        EXPECT_EQ(Text(LDAPPhonebook::GetLDAPResult(oName.dwCode)), oName.pszName);
}

TEST(LDAPPhonebookTest, FilterValuesAreEscapedAsTheFilterGrammarRequires)
{
    // Unescaped, the last value would end its own condition and open a second one. The backslash
    // needs escaping too, because it introduces the escapes.
    const struct
    {
        const char16_t* pszValue;
        const char16_t* pszEscaped;
    } s_aCases[] = {
        {u"Smith", u"Smith"},
        {u"a*b", u"a\\2ab"},
        {u"(x)", u"\\28x\\29"},
        {u"back\\slash", u"back\\5cslash"},
        {u"*)(uid=*", u"\\2a\\29\\28uid=\\2a"},
    };
    for (const auto& oCase : s_aCases)
        EXPECT_EQ(Text(LDAPPhonebook::EscapeFilterValue(CVString(oCase.pszValue))),
                  oCase.pszEscaped);
    // The array has no terminator, so the length 3 is passed; the NUL inside must come out as the
    // three characters \00.
    const char16_t achWithNul[] = {u'a', 0, u'b'};
    EXPECT_EQ(Text(LDAPPhonebook::EscapeFilterValue(CVString(achWithNul, 3))), u"a\\00b");
}

TEST(LDAPPhonebookTest, TheRememberedProtocolIsNamedByTheDigestOfTheServerText)
{
    // The 21 characters are hashed as 42 bytes, two for each character; hashing them as single
    // bytes would give another name.
    CVString sName;
    ASSERT_TRUE(LDAPPhonebook::MakeMD5(CVString(u"ldap.example.test:389"), sName));
    // md5 of the text's UTF-16LE bytes, computed independently.
    EXPECT_EQ(Text(sName), u"F8B27E3B0B091530A19507A118589172");
}

}  // namespace
