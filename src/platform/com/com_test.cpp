/*
 * Tests the text forms of identifiers and status codes, and the memory functions. Identifier
 * parsing is checked both by static_assert during compilation and by tests at run time, as the
 * same parser serves both. The memory tests give each block back through the function that pairs
 * with its allocator.
 */
#include "platform/com/commemory.h"
#include "platform/com/guid.h"
#include "platform/com/unknown.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using platform::TryParseGuid;

// The parser runs at compile time.
static_assert(IID_IUnknown.Data1 == 0 && IID_IUnknown.Data4[0] == 0xC0 &&
              IID_IUnknown.Data4[7] == 0x46);
// Hex digits of either case must give the same identifier.
static_assert(platform::ParseGuid("{292515f9-b54b-489b-9275-bab56821395e}") ==
              platform::ParseGuid("{292515F9-B54B-489B-9275-BAB56821395E}"));

TEST(GuidText, ParsesEveryFieldInMemoryOrder)
{
    const GUID o = platform::ParseGuid("{ABCE80D7-9F46-11D1-882A-00C04FB961EC}");
    EXPECT_EQ(o.Data1, 0xABCE80D7u);
    EXPECT_EQ(o.Data2, 0x9F46u);
    EXPECT_EQ(o.Data3, 0x11D1u);
    // The last two groups are stored byte by byte in written order, so "882A" becomes 0x88, 0x2A
    // on any byte order.
    const std::uint8_t abData4[8] = {0x88, 0x2A, 0x00, 0xC0, 0x4F, 0xB9, 0x61, 0xEC};
    EXPECT_EQ(std::memcmp(o.Data4, abData4, 8), 0);
    EXPECT_EQ(platform::GuidToString(o), "{ABCE80D7-9F46-11D1-882A-00C04FB961EC}");
}

TEST(GuidText, RefusesMalformedTexts)
{
    // After the empty text come missing braces, a digit too few, a digit too many, a wrong
    // separator, a non-hex digit and round brackets.
    for (const char* psz :
         {"", "ABCE80D7-9F46-11D1-882A-00C04FB961EC", "{ABCE80D7-9F46-11D1-882A-00C04FB961E}",
          "{ABCE80D7-9F46-11D1-882A-00C04FB961ECC}", "{ABCE80D7X9F46-11D1-882A-00C04FB961EC}",
          "{ABCE80D7-9F46-11D1-882A-00C04FB961EG}", "(ABCE80D7-9F46-11D1-882A-00C04FB961EC)"})
        EXPECT_FALSE(TryParseGuid(psz).has_value()) << psz;
}

TEST(HResultName, NamesKnownCodesAndSystemErrors)
{
    EXPECT_EQ(platform::GetHResultName(E_NOINTERFACE), "E_NOINTERFACE");
    EXPECT_EQ(platform::GetHResultName(CLASS_E_CLASSNOTAVAILABLE), "CLASS_E_CLASSNOTAVAILABLE");
    // The code is not in the name table, so it takes the Win32 branch and shows its number.
    EXPECT_EQ(platform::GetHResultName(HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)),
              "HRESULT_FROM_WIN32(126)");
    // Neither in the table nor of the Win32 facility, so the name is empty.
    EXPECT_EQ(platform::GetHResultName(static_cast<HRESULT>(0x80990001)), "");
}

TEST(ComMemory, CountedStringsKeepTheirLengthAndTerminator)
{
    BSTR b = platform::SysAllocString(u"Velkor");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(platform::SysStringLen(b), 6u);
    EXPECT_EQ(std::u16string(b), u"Velkor");
    // The 32-bit word before the first character holds the byte length, 6 characters of 2 bytes.
    EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(b)[-1], 12u);
    platform::SysFreeString(b);

    // The length comes from the count given; a scan for the first zero would find 1 instead of 3.
    BSTR bEmbedded = platform::SysAllocStringLen(u"a\0b", 3);
    EXPECT_EQ(platform::SysStringLen(bEmbedded), 3u);
    EXPECT_EQ(bEmbedded[3], 0);
    platform::SysFreeString(bEmbedded);

    EXPECT_EQ(platform::SysAllocString(nullptr), nullptr);
    EXPECT_EQ(platform::SysStringLen(nullptr), 0u);
    platform::SysFreeString(nullptr);
}

TEST(ComMemory, LocalMemoryIsZeroFilledOnRequest)
{
    auto* pb = static_cast<unsigned char*>(platform::LocalAlloc(LMEM_ZEROINIT, 64));
    ASSERT_NE(pb, nullptr);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(pb[i], 0);
    EXPECT_EQ(platform::LocalFree(pb), nullptr);
    platform::CoTaskMemFree(platform::CoTaskMemAlloc(16));
    platform::CoTaskMemFree(nullptr);
}

}  // namespace
