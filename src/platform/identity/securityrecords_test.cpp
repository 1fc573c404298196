// Tests of the security records: their text, their storage and the access check.
#include "platform/identity/securityrecords.h"

#include "platform/files/fileoperations.h"
#include "platform/testing/memoryregistrystore.h"
#include "platform/testing/scopedregistrystore.h"

#include <gtest/gtest.h>

namespace
{

using namespace platform;

constexpr DWORD kRead = 0x80000000;   // GENERIC_READ
constexpr DWORD kWrite = 0x40000000;  // GENERIC_WRITE

// Differs from an ordinary local user's token in its integrity level alone, so a refusal that this
// token meets and the plain one does not must come from the label check.
TokenInfo LowToken()
{
    TokenInfo oToken = MakeLocalUserToken(u"browser", 1200);
    oToken.dwIntegrityLevel = SECURITY_MANDATORY_LOW_RID;
    return oToken;
}

}  // namespace

TEST(SecurityRecordsTest, TextRoundTripsAndBadTextIsRefused)
{
    // One record carries both a list and a label, so a single text covers the D: and the S:
    // section and the joint between them.
    SecurityRecord oRecord;
    oRecord.fHasDacl = true;
    oRecord.voDacl = {{ACCESS_ALLOWED_ACE_TYPE, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE,
                       0x1301DF, SID_BUILTIN_USERS},
                      {ACCESS_DENIED_ACE_TYPE, INHERITED_ACE, 0x2, SID_ANONYMOUS}};
    oRecord.fHasLabel = true;
    // The low level is 0x1000, which is 4096 in decimal; that is the last part of the SID
    // S-1-16-4096 in the expected text.
    oRecord.dwIntegrityLevel = SECURITY_MANDATORY_LOW_RID;
    oRecord.bLabelFlags = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
    const std::u16string sText = FormatSecurityRecord(oRecord);
    EXPECT_EQ(sText,
              u"D:(A;OICI;0x1301df;S-1-5-32-545)(D;ID;0x2;S-1-5-7)S:(ML;OICI;0x1;S-1-16-4096)");
    SecurityRecord oRead;
    ASSERT_TRUE(ParseSecurityRecord(sText, oRead));
    EXPECT_EQ(oRead, oRecord);

    // Each text breaks one rule: the closing bracket, the entry type, the flags, the 0x before the
    // mask, the SID of an entry, the SID of a label, the end of the text, the level number, the
    // count of fields.
    static const char16_t* const s_apszBad[] = {
        u"D:(A;OICI;0x1;S-1-5-32-545", u"D:(X;;0x1;S-1-1-0)",  u"D:(A;ZZ;0x1;S-1-1-0)",
        u"D:(A;;12;S-1-1-0)",          u"D:(A;;0x1;nobody)",   u"S:(ML;;0x1;S-1-5-18)",
        u"D:(A;;0x1;S-1-1-0)trailing", u"S:(ML;;0x1;S-1-16-)", u"D:(A;;0x1;S-1-1-0;extra)",
    };
    for (const char16_t* pszBad : s_apszBad)
    {
        // The target starts out filled, so a parser that wrote some fields before it found the
        // error would be caught: a refused text must leave the record as it was.
        SecurityRecord oUnchanged = oRecord;
        EXPECT_FALSE(ParseSecurityRecord(pszBad, oUnchanged));
        EXPECT_EQ(oUnchanged, oRecord);
    }
    // oRead still holds the record parsed above, so the cleared flag shows that a successful parse
    // replaces the old content and does not merge into it.
    ASSERT_TRUE(ParseSecurityRecord(u"", oRead));
    EXPECT_FALSE(oRead.fHasDacl);
    // A list that is present but empty must stay distinct from no list: the access check refuses
    // everything for the first and grants everything for the second.
    ASSERT_TRUE(ParseSecurityRecord(u"D:", oRead));
    EXPECT_TRUE(oRead.fHasDacl);
    EXPECT_TRUE(oRead.voDacl.empty());
}

TEST(SecurityRecordsTest, TheAccessCheckTable)
{
    const TokenInfo oUser = MakeLocalUserToken(u"alice", 1001);
    SecurityRecord oNoDacl;
    SecurityRecord oEmptyDacl;
    oEmptyDacl.fHasDacl = true;
    SecurityRecord oUsersRead = oEmptyDacl;
    oUsersRead.voDacl = {{ACCESS_ALLOWED_ACE_TYPE, 0, kRead, SID_BUILTIN_USERS}};
    // The next two records hold the same entries in opposite order. Entries are judged from the
    // front: here a write meets the denial first and is refused, while below the grant of read and
    // write settles it before the denial is reached.
    SecurityRecord oDenyFirst = oEmptyDacl;
    oDenyFirst.voDacl = {{ACCESS_DENIED_ACE_TYPE, 0, kWrite, oUser.sUserSid},
                         {ACCESS_ALLOWED_ACE_TYPE, 0, kRead | kWrite, SID_EVERYONE}};
    SecurityRecord oAllowFirst = oEmptyDacl;
    oAllowFirst.voDacl = {{ACCESS_ALLOWED_ACE_TYPE, 0, kRead | kWrite, SID_EVERYONE},
                          {ACCESS_DENIED_ACE_TYPE, 0, kWrite, oUser.sUserSid}};
    // Without a list nothing but the label can refuse, which isolates the integrity check in the
    // rows that use the low token.
    SecurityRecord oLowLabel = oNoDacl;
    oLowLabel.fHasLabel = true;
    oLowLabel.dwIntegrityLevel = SECURITY_MANDATORY_LOW_RID;

    static const struct
    {
        const char* pszName;
        const SecurityRecord* poRecord;
        bool fLowToken;
        DWORD dwDesired;
        bool fAllowed;
    } s_aCases[] = {
        {"no list: everything", &oNoDacl, false, kRead | kWrite, true},
        {"empty list: nothing", &oEmptyDacl, false, kRead, false},
        {"group grants read", &oUsersRead, false, kRead, true},
        {"group grants no write", &oUsersRead, false, kWrite, false},
        {"deny before allow", &oDenyFirst, false, kWrite, false},
        {"deny does not touch read", &oDenyFirst, false, kRead, true},
        {"allow before deny wins", &oAllowFirst, false, kWrite, true},
        {"low token writes no medium object", &oNoDacl, true, kWrite, false},
        {"low token reads a medium object", &oNoDacl, true, kRead, true},
        {"low token writes a low object", &oLowLabel, true, kWrite, true},
    };
    // A record without a label counts as medium: on oNoDacl the low token may read but not write,
    // and the low label alone turns the write into a success.
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        EXPECT_EQ(
            IsAccessAllowed(*oCase.poRecord, oCase.fLowToken ? LowToken() : oUser, oCase.dwDesired),
            oCase.fAllowed);
    }
}

TEST(SecurityRecordsTest, RecordsAreStoredPerObjectAndInherited)
{
    // The scope is declared after the store and so is destroyed before it; in the other order it
    // would outlive the store it refers to.
    MemoryRegistryStore oStore;
    ScopedRegistryStore oScope(oStore);
    const std::u16string sFolder = u"C:\\ProgramData\\Velkor\\Low";

    SecurityRecord oRecord;
    // An object without a record is no error: the call succeeds and yields a default record, with
    // neither list nor label.
    EXPECT_EQ(GetSecurityRecord(SE_FILE_OBJECT, sFolder, oRecord), ERROR_SUCCESS);
    EXPECT_EQ(oRecord, SecurityRecord());
    EXPECT_EQ(GetSecurityRecord(7, sFolder, oRecord), ERROR_INVALID_PARAMETER);

    SecurityRecord oLow;
    oLow.fHasLabel = true;
    oLow.dwIntegrityLevel = SECURITY_MANDATORY_LOW_RID;
    oLow.bLabelFlags = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
    oLow.fHasDacl = true;                                    // ignored: only the label is written
    ASSERT_EQ(CreateDirectoryTree(sFolder), ERROR_SUCCESS);  // records are for objects that exist
    ASSERT_EQ(SetSecurityRecord(SE_FILE_OBJECT, sFolder + u"\\", oLow, LABEL_SECURITY_INFORMATION),
              ERROR_SUCCESS);
    // The spelling and a trailing backslash do not matter; a file's path names no key.
    ASSERT_EQ(GetSecurityRecord(SE_FILE_OBJECT, u"c:\\programdata\\VELKOR\\low", oRecord),
              ERROR_SUCCESS);
    // The label came back and the list did not, although oLow had both flags set: the information
    // mask decides what is stored.
    EXPECT_TRUE(oRecord.fHasLabel);
    EXPECT_FALSE(oRecord.fHasDacl);
    EXPECT_EQ(GetSecurityRecord(SE_REGISTRY_KEY, sFolder, oRecord), ERROR_INVALID_PARAMETER);

    // A file below the folder inherits its label; a file beside it does not.
    TokenInfo oLowToken = LowToken();
    HANDLE hToken = CreateTokenHandle(oLowToken);
    // CheckAccess takes no token, so the low one has to be set on the thread for the next two
    // checks.
    ASSERT_TRUE(SetThreadToken(hToken));
    // Neither `a` nor `b.dat` was created, so the label that permits this write has to come from
    // the record of the folder above them.
    EXPECT_EQ(CheckAccess(SE_FILE_OBJECT, sFolder + u"\\a\\b.dat", kWrite), ERROR_SUCCESS);
    EXPECT_EQ(CheckAccess(SE_FILE_OBJECT, u"C:\\ProgramData\\Velkor\\other.dat", kWrite),
              ERROR_ACCESS_DENIED);
    // The thread drops the token before its handle is closed. The same write to other.dat then
    // succeeds, which shows that the low token caused the refusal.
    RevertToSelf();
    CloseTokenHandle(hToken);
    EXPECT_EQ(CheckAccess(SE_FILE_OBJECT, u"C:\\ProgramData\\Velkor\\other.dat", kWrite),
              ERROR_SUCCESS);

    ASSERT_EQ(DeleteSecurityRecord(SE_FILE_OBJECT, sFolder), ERROR_SUCCESS);
    ASSERT_EQ(GetSecurityRecord(SE_FILE_OBJECT, sFolder, oRecord), ERROR_SUCCESS);
    EXPECT_FALSE(oRecord.fHasLabel);
    // Deleting a record that is already gone succeeds too, so callers need not check first.
    EXPECT_EQ(DeleteSecurityRecord(SE_FILE_OBJECT, sFolder), ERROR_SUCCESS);
}
