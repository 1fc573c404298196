/*
 * Checks HashData against known digests given as lower-case hex text, then checks that an
 * unsupported algorithm is refused.
 */
#include "platform/hashing/hashing.h"

#include "support/hextext_testsupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(HashingTest, PublishedDigestsOfShortTexts)
{
    const struct
    {
        platform::HashAlgorithmEnum eAlgorithm;
        const char* pszText;
        const char* pszDigest;
    } s_aCases[] = {
        {platform::CALG_MD5, "", "d41d8cd98f00b204e9800998ecf8427e"},
        {platform::CALG_MD5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {platform::CALG_SHA1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {platform::CALG_SHA_256, "abc",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    };
    for (const auto& oCase : s_aCases)
    {
        // Names the expected digest in a failure message, which tells apart the cases sharing the
        // text "abc".
        SCOPED_TRACE(oCase.pszDigest);
        const std::string sText(oCase.pszText);
        std::vector<std::uint8_t> vbDigest;
        ASSERT_EQ(
            platform::HashData(oCase.eAlgorithm,
                               std::vector<std::uint8_t>(sText.begin(), sText.end()), vbDigest),
            TRUE);
        EXPECT_EQ(hextext::HexText(vbDigest), oCase.pszDigest);
    }
    // Starts with one byte in it, so the final check proves that HashData emptied the vector and
    // did not merely leave it alone.
    std::vector<std::uint8_t> vbDigest{1};
    // 7 matches none of the enum's values, so no digest is chosen.
    EXPECT_EQ(platform::HashData(static_cast<platform::HashAlgorithmEnum>(7), {}, vbDigest), FALSE);
    EXPECT_TRUE(vbDigest.empty());
}

}  // namespace
