// Test support: whether a secret lies anywhere the machine stores bytes, read
// the way an outsider would read them, and the document properties of a
// DEVMODE.
#pragma once

#include "complugins/vdevmode/vdevmode.h"
#include "support/hextext_testsupport.h"
#include "support/toolrunner.h"
#include "utilities/attributebytes/attributebytesrawlist.h"
#include "utilities/attributebytes/persistentattributes.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/privatedevmodeblock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace secretscantest
{

/// The text's bytes in the ANSI code page (the secrets here are ASCII).
inline ByteBuffer Ansi(const char16_t* psz)
{
    ByteBuffer o;
    for (const char16_t* p = psz; *p != 0; ++p)
        o.push_back(static_cast<BYTE>(*p));
    return o;
}

/// The text's UTF-16LE bytes.
inline ByteBuffer Utf16(const char16_t* psz)
{
    ByteBuffer o;
    for (const char16_t* p = psz; *p != 0; ++p)
    {
        o.push_back(static_cast<BYTE>(*p & 0xFF));
        o.push_back(static_cast<BYTE>(*p >> 8));
    }
    return o;
}

inline bool Contains(const ByteBuffer& oHaystack, const ByteBuffer& oNeedle)
{
    return std::search(oHaystack.begin(), oHaystack.end(), oNeedle.begin(), oNeedle.end()) !=
           oHaystack.end();
}

/// Entry 1's document properties of a DEVMODE, decoded; empty without them.
inline AttributeBytesRawList DocumentProperties(ByteBuffer oBytes)
{
    AttributeBytesRawList oList;
    if (oBytes.empty())
        return oList;
    VDevmode oDevmode(reinterpret_cast<DEVMODEW*>(oBytes.data()),
                      static_cast<DWORD>(oBytes.size()));
    oDevmode.SetUsePerThreadCaches(false);
    const ByteBuffer* poState =
        oDevmode.GetAttributeBytes(PrivateDevmodeBlock::kPersistedAttributes);
    if (poState != nullptr)
        PersistentAttributes(*poState, false, nullptr)
            .GetAttributeBytesListForNameSpace(
                PersistentAttributes::GetDataModelDocPropNameSpaceId(), oList);
    return oList;
}

/// Fails when the secret (ASCII) lies in a file of the machine root, in its
/// ANSI or UTF-16 bytes, or in a registry store as sqlite3 dumps it (text
/// and hexadecimal blobs).
inline void ExpectNotStoredOnTheMachine(const char16_t* pszSecret)
{
    const ByteBuffer oAnsi = Ansi(pszSecret);
    const ByteBuffer oUtf16 = Utf16(pszSecret);
    const std::string sText(oAnsi.begin(), oAnsi.end());
    const std::filesystem::path oRoot(std::getenv("QD_MACHINE_ROOT"));
    int iDatabases = 0;
    for (const auto& oEntry : std::filesystem::recursive_directory_iterator(oRoot))
    {
        if (!oEntry.is_regular_file())
            continue;
        SCOPED_TRACE(oEntry.path().string());
        std::ifstream oFile(oEntry.path(), std::ios::binary);
        const ByteBuffer oBytes{std::istreambuf_iterator<char>(oFile),
                                std::istreambuf_iterator<char>()};
        EXPECT_FALSE(Contains(oBytes, oAnsi));
        EXPECT_FALSE(Contains(oBytes, oUtf16));
        if (oEntry.path().extension() != ".db")
            continue;
        ++iDatabases;
        const toolrunner::ToolResult oDump =
            toolrunner::RunTool("sqlite3 -batch " + toolrunner::Quoted(oEntry.path()) + " .dump",
                                toolrunner::ErrorOutputEnum::Capture);
        ASSERT_EQ(oDump.iExitCode, 0) << oDump.sOutput;
        std::string sDump = oDump.sOutput;
        std::transform(sDump.begin(), sDump.end(), sDump.begin(),
                       [](char c)
                       { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
        EXPECT_EQ(sDump.find(hextext::HexText(oAnsi)), std::string::npos);
        EXPECT_EQ(sDump.find(hextext::HexText(oUtf16)), std::string::npos);
        EXPECT_EQ(sDump.find(sText), std::string::npos);
    }
    EXPECT_GE(iDatabases, 2) << "the machine's and the user's registry";
}

}  // namespace secretscantest
