// The low-integrity areas set up by a plain user's process: she makes them,
// so she owns them, and grants their trustees one after the other although
// the first grant leaves her no right to change the list.
#include "environment/user.h"
#include "platform/identity/identity.h"
#include "platform/identity/otherprocess_testsupport.h"
#include "platform/identity/securityrecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(UserLowIntegrityAreasTest, APlainUserSetsThemUpAsTheirCreator)
{
    const platform::TokenInfo oAlice = platform::twousers::Alice();
    platform::twousers::ExpectCodes(
        {{"the low-integrity key", ERROR_SUCCESS}, {"the low-integrity folder", ERROR_SUCCESS}},
        platform::twousers::InAnotherProcess(
            oAlice,
            []() -> std::vector<LSTATUS>
            {
                return {User::CreateBaseLowIntegrityRegSubkeyAndSetAccessControl()
                            ? ERROR_SUCCESS
                            : ERROR_ACCESS_DENIED,
                        User::CreateBaseLowIntegrityFolderPathAndSetAccessControl()
                            ? ERROR_SUCCESS
                            : ERROR_ACCESS_DENIED};
            }));
    static const struct
    {
        DWORD dwType;
        const char16_t* pszPath;
    } s_aAreas[] = {
        {platform::SE_REGISTRY_KEY,
         u"HKEY_LOCAL_MACHINE\\Software\\Velkor\\PrinterDriver\\V5.0\\Low"},
        {platform::SE_FILE_OBJECT, u"C:\\ProgramData\\Velkor\\PrinterDriver\\V5.0\\Low"},
    };
    for (const auto& oArea : s_aAreas)
    {
        platform::SecurityRecord oRecord;
        ASSERT_EQ(platform::GetSecurityRecord(oArea.dwType, oArea.pszPath, oRecord), ERROR_SUCCESS);
        EXPECT_EQ(oRecord.sOwnerSid, oAlice.sUserSid);
        ASSERT_EQ(oRecord.voDacl.size(), 2u);  // both trustees
        EXPECT_EQ(oRecord.voDacl[0].sSid, u"S-1-5-20");
        EXPECT_EQ(oRecord.voDacl[1].sSid, u"S-1-5-32-545");
        EXPECT_TRUE(oRecord.fHasLabel);
        EXPECT_EQ(oRecord.dwIntegrityLevel, platform::SECURITY_MANDATORY_LOW_RID);
    }
}
