// Tests of wiping secret texts: the characters of a buffer that the string
// holds alone are overwritten; a buffer that copies share is neither written
// nor copied.
#include "utilities/utilitiesdll/wipetext.h"

#include <gtest/gtest.h>

TEST(WipeTextTest, ABufferHeldAloneIsOverwrittenAndASharedOneIsLeftToItsOtherHolders)
{
    // A locked buffer stays with its string, so that its characters can be
    // looked at after the wipe.
    CVString sLocked(u"73190264");
    const char16_t* pchLocked = sLocked.LockBuffer();
    WipeText(sLocked);
    EXPECT_TRUE(sLocked.IsEmpty());
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(pchLocked[i], u'\0') << i;
    sLocked.UnlockBuffer();

    // A shared buffer: the copy keeps its text in the very buffer the wiped
    // string held (no private copy of the secret was made to be cleared).
    CVString sSecret(u"4711");
    const CVString sCopy = sSecret;
    const char16_t* pchShared = sSecret.GetString();
    WipeText(sSecret);
    EXPECT_TRUE(sSecret.IsEmpty());
    EXPECT_EQ(sCopy, CVString(u"4711"));
    EXPECT_EQ(sCopy.GetString(), pchShared);

    CVString sEmpty;
    WipeText(sEmpty);
    EXPECT_TRUE(sEmpty.IsEmpty());
}
