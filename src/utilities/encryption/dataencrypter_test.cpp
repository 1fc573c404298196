/*
 * Checks that DataEncrypter gives back what one user encrypted, that it throws for another user's
 * data or data with a changed bit, and that the simple mappings can be undone. The encryption
 * tests keep a DataEncrypter alive while they call its static functions. Each test builds its own
 * data, so their order does not matter. One test switches to another user through the platform
 * identity calls and switches back before it decrypts.
 */
#include "utilities/encryption/dataencrypter.h"

#include "platform/identity/identity.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(DataEncrypterTest, StringsRoundTripForTheSameUser)
{
    const DataEncrypter oEncrypter;
    for (const char16_t* pszText : {u"", u"1", u"passcode 0042", u"Größe €"})
    {
        SCOPED_TRACE(std::u16string(pszText).size());
        const ByteBuffer vbProtected = DataEncrypter::EncryptString(CVString(pszText));
        EXPECT_EQ(std::u16string(DataEncrypter::DecryptString(vbProtected)), pszText);
    }
    // Zero and 255 are among the raw bytes, so a path that treated the data as text and stopped at
    // a zero would fail here.
    const ByteBuffer vbBytes = {0, 1, 2, 255};
    EXPECT_EQ(DataEncrypter::DecryptBytes(DataEncrypter::EncryptBytes(vbBytes)), vbBytes);
}

TEST(DataEncrypterTest, AnotherUsersDataOrDamagedDataIsAFailure)
{
    const DataEncrypter oEncrypter;
    ByteBuffer vbTheirs;
    HANDLE hToken = platform::CreateTokenHandle(platform::MakeLocalUserToken(u"someoneelse", 1099));
    ASSERT_EQ(platform::ImpersonateLoggedOnUser(hToken), TRUE);
    vbTheirs = DataEncrypter::EncryptString(CVString(u"their passcode"));
    // The switch back comes before the decryption, so vbTheirs is read as the original user and
    // must be refused.
    platform::RevertToSelf();
    platform::CloseTokenHandle(hToken);
    EXPECT_THROW(DataEncrypter::DecryptString(vbTheirs), ExceptionDataEncrypterFailure);

    ByteBuffer vbMine = DataEncrypter::EncryptString(CVString(u"mine"));
    // Flipping the top bit of the last byte keeps the length and alters only the content.
    vbMine.back() ^= 0x80;
    try
    {
        DataEncrypter::DecryptBytes(vbMine);
        ADD_FAILURE() << "no exception";
    }
    catch (const ExceptionDataEncrypterFailure& oException)
    {
        EXPECT_TRUE(oException.GetExceptionMesage().IsEmpty());
        EXPECT_EQ(oException.GetExceptionLocationFunctionName(),
                  CVString(u"DataEncrypter::DecryptBytes"));
    }
}

TEST(DataEncrypterTest, SimpleObscuringIsItsOwnInverseOnTheLowBytes)
{
    const CVString sText(u"A\u0142b9\u00FF");  // one unit with a high byte
    const ByteBuffer vbObscured = DataEncrypter::EncryptStringWithVelkorSimple1(sText);
    ASSERT_EQ(vbObscured.size(), 5u);
    std::u16string sAsUnits;
    // DecryptStringWithVelkorSimple1 takes a string, so each byte becomes one unit with a zero
    // high byte.
    for (BYTE b : vbObscured)
        sAsUnits.push_back(b);
    const ByteBuffer vbBack = DataEncrypter::DecryptStringWithVelkorSimple1(CVString(sAsUnits));
    // U+0142 comes back as 0x42, because its high byte 0x01 is dropped on the way in.
    EXPECT_EQ(vbBack, (ByteBuffer{'A', 0x42, 'b', '9', 0xFF}));
    // Longer texts stop at the key table.
    EXPECT_EQ(
        DataEncrypter::EncryptStringWithVelkorSimple1(CVString(std::u16string(50, u'x'))).size(),
        DataEncrypter::kSimpleKeyLength);
}

TEST(DataObscurerTest, TheMappingIsSelfInverseAndNeverMakesNulOrQuote)
{
    for (std::int32_t iPosition : {0, 1, 7, 15, 16, 1000})
    {
        SCOPED_TRACE(iPosition);
        // A 32-bit counter is needed: a 16-bit one would wrap from 0xFFFF to 0 and the loop would
        // not end.
        for (std::uint32_t u = 0; u <= 0xFFFF; ++u)
        {
            const auto ch = static_cast<char16_t>(u);
            const char16_t chMapped = DataObscurer::ObscureUnobscureWchar(ch, iPosition);
            if (ch == 0 || ch == u'"')
            {
                ASSERT_EQ(chMapped, ch);
            }
            else
            {
                ASSERT_TRUE(chMapped != 0 && chMapped != u'"');
            }
            ASSERT_EQ(DataObscurer::ObscureUnobscureWchar(chMapped, iPosition), ch);
        }
        for (int i = 0; i < 256; ++i)
        {
            const char ch = static_cast<char>(i);
            const char chMapped = DataObscurer::ObscureUnobscureChar(ch, iPosition);
            ASSERT_EQ(DataObscurer::ObscureUnobscureChar(chMapped, iPosition), ch);
            if (ch != 0 && ch != '"')
            {
                ASSERT_TRUE(chMapped != 0 && chMapped != '"');
            }
        }
    }
    const CVString sText(u"obscure \"me\" please");
    const CVString sObscured = DataObscurer::ObscureUnobscureCVString(sText);
    EXPECT_EQ(sObscured.GetLength(), sText.GetLength());
    EXPECT_NE(std::u16string(sObscured), std::u16string(sText));
    EXPECT_EQ(std::u16string(DataObscurer::ObscureUnobscureCVString(sObscured)),
              std::u16string(sText));
}

}  // namespace
