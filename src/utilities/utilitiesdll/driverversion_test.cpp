/*
 * Pins the display texts, the two-long form, the byte form, the ordering and the cursor reader of
 * DriverVersion. Expected values are mostly written out as literals instead of being computed by
 * the class, so a change of the stored layout shows up here. Several tests spell out the numbers
 * of the current build and must change together with `gkoCurrentBuildDriverVersion`.
 */
#include "utilities/utilitiesdll/driverversion.h"

#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/bytebuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

std::string Utf8(const CVString& s)
{
    return s.ToUtf8();
}

TEST(DriverVersionTest, CurrentBuildDisplaysAndDumps)
{
    EXPECT_EQ(Utf8(gkoCurrentBuildDriverVersion.GetVersionDisplayString()), "5.433.8.0.0.0.0");
    EXPECT_EQ(Utf8(gkoCurrentBuildDriverVersion.GetDumpDisplayString()),
              "5.433.8.0.0.0.0 [5433, 800, 0, 0 (0x1539, 0x320, 0x0, 0x0)]");
}

// The first part splits at 1000 and the others at 100: 1234 gives 1 and 234, 5678 gives 56 and 78,
// 9012 gives 90 and 12, and 3456 gives only 34. Groups are not padded with zeros, and the row of
// 65535 shows the widest text.
TEST(DriverVersionTest, DisplayStringSplitsThePartsIntoDigitGroups)
{
    static const struct
    {
        DriverVersion oVersion;
        const char* pszDisplay;
    } s_aCases[] = {
        {DriverVersion(), "0.0.0.0.0.0.0"},
        {DriverVersion(1234, 5678, 9012, 3456), "1.234.56.78.90.12.34"},
        {DriverVersion(65535, 65535, 65535, 65535), "65.535.655.35.655.35.655"},
        {DriverVersion(7, 1, 2, 99), "0.7.0.1.0.2.0"},  // the last two digits are not shown
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszDisplay);
        EXPECT_EQ(Utf8(oCase.oVersion.GetVersionDisplayString()), oCase.pszDisplay);
    }
    // The hexadecimal numbers are lower case and unpadded. In the display part 16 shows as 0.16,
    // 255 as 2.55 and 4096 as 40.
    EXPECT_EQ(Utf8(DriverVersion(65535, 16, 255, 4096).GetDumpDisplayString()),
              "65.535.0.16.2.55.40 [65535, 16, 255, 4096 (0xffff, 0x10, 0xff, 0x1000)]");
}

TEST(DriverVersionTest, TwoLongFormHoldsTwoPartsEach)
{
    const DriverVersion oVersion(static_cast<LONG>(1 * 65536 + 2),
                                 static_cast<LONG>(3 * 65536 + 4));
    WORD w1 = 0, w2 = 0, w3 = 0, w4 = 0;
    oVersion.GetWordComponents(w1, w2, w3, w4);
    EXPECT_EQ(std::vector<WORD>({w1, w2, w3, w4}), std::vector<WORD>({1, 2, 3, 4}));
    LONG lHigh = 0, lLow = 0;
    oVersion.GetLongComponents(lHigh, lLow);
    // 1 * 65536 + 2 = 65538, and below 3 * 65536 + 4 = 196612.
    EXPECT_EQ(lHigh, 65538);
    EXPECT_EQ(lLow, 196612);

    // A first part with its top bit set makes a negative long; the parts survive.
    const DriverVersion oHigh(static_cast<WORD>(0xFFFF), 1, 0x8000, 2);
    // The first long becomes 0xFFFF0001, which is -65535 when signed. The constructor goes back
    // through DWORD before it splits the halves, so the sign does not disturb the parts.
    oHigh.GetLongComponents(lHigh, lLow);
    EXPECT_EQ(DriverVersion(lHigh, lLow), oHigh);
}

TEST(DriverVersionTest, ByteFormIsFourLittleEndianWords)
{
    const ByteBuffer oBytes =
        DriverVersion(static_cast<LONG>(1 * 65536 + 2), static_cast<LONG>(3 * 65536 + 4))
            .GetVersionAsByteBuffer();
    EXPECT_EQ(std::vector<BYTE>(oBytes.begin(), oBytes.end()),
              std::vector<BYTE>({0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00}));
    // 5433 is 0x1539 and is stored as 39 15; 800 is 0x0320 and is stored as 20 03.
    const ByteBuffer oCurrent = gkoCurrentBuildDriverVersion.GetVersionAsByteBuffer();
    EXPECT_EQ(std::vector<BYTE>(oCurrent.begin(), oCurrent.end()),
              std::vector<BYTE>({0x39, 0x15, 0x20, 0x03, 0x00, 0x00, 0x00, 0x00}));
}

TEST(DriverVersionTest, ComparesPartByPart)
{
    static const struct
    {
        DriverVersion oA;
        DriverVersion oB;
        bool bLess;
        bool bEqual;
    } s_aCases[] = {
        {DriverVersion(1, 2, 3, 4), DriverVersion(1, 2, 4, 0), true, false},
        {DriverVersion(1, 3, 0, 0), DriverVersion(1, 2, 9, 9), false, false},
        {DriverVersion(1, 2, 3, 4), DriverVersion(1, 2, 3, 4), false, true},
        {DriverVersion(1, 2, 3, 4), DriverVersion(1, 2, 3, 5), true, false},
        {DriverVersion(0, 65535, 65535, 65535), DriverVersion(1, 0, 0, 0), true, false},
        {DriverVersion(5433, 800, 0, 0), gkoCurrentBuildDriverVersion, false, true},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(Utf8(oCase.oA.GetDumpDisplayString()) + " vs " +
                     Utf8(oCase.oB.GetDumpDisplayString()));
        EXPECT_EQ(oCase.oA < oCase.oB, oCase.bLess);
        EXPECT_EQ(oCase.oA == oCase.oB, oCase.bEqual);
        // The table checks only oA < oB, so for equal versions the opposite direction is checked
        // here: neither may be less than the other.
        if (oCase.bEqual)
        {
            EXPECT_FALSE(oCase.oB < oCase.oA);
        }
    }
}

TEST(DriverVersionTest, CursorReadsAndAdvances)
{
    // Nine bytes, one more than a version takes. The last one must stay unread, leaving a count of
    // 1, and 07 00 at offset 6 gives the fourth part 7.
    const BYTE abData[] = {0x39, 0x15, 0x20, 0x03, 0x00, 0x00, 0x07, 0x00, 0xAA};
    const BYTE* pbCursor = abData;
    DWORD dwRemaining = sizeof abData;
    // EXPECT_EQ evaluates its arguments once, so the cursor moves by a single version.
    EXPECT_EQ(DriverVersion::WalkBufferToGetDriverVersion(pbCursor, dwRemaining),
              DriverVersion(5433, 800, 0, 7));
    EXPECT_EQ(pbCursor, abData + 8);
    EXPECT_EQ(dwRemaining, 1u);

    BYTE abWritable[8] = {1, 0, 2, 0, 3, 0, 4, 0};
    // A pointer to non-const bytes selects the writable overload, which must move its cursor and
    // count in the same way.
    BYTE* pbWritable = abWritable;
    DWORD dwWritable = 8;
    EXPECT_EQ(DriverVersion::WalkBufferToGetDriverVersion(pbWritable, dwWritable),
              DriverVersion(1, 2, 3, 4));
    EXPECT_EQ(pbWritable, abWritable + 8);
    EXPECT_EQ(dwWritable, 0u);
}

TEST(DriverVersionTest, ShortBufferThrowsAndLeavesTheCursor)
{
    const BYTE abData[8] = {};
    // Nothing at all, half a word, and one byte short of a version. The array itself has 8 bytes,
    // so it is the count alone that makes the read fail.
    for (DWORD dwAvailable : {0u, 1u, 7u})
    {
        SCOPED_TRACE(dwAvailable);
        const BYTE* pbCursor = abData;
        DWORD dwRemaining = dwAvailable;
        EXPECT_THROW(DriverVersion::WalkBufferToGetDriverVersion(pbCursor, dwRemaining),
                     ExceptionNotEnoughBytesForDesiredDataType);
        EXPECT_EQ(pbCursor, abData);
        EXPECT_EQ(dwRemaining, dwAvailable);

        BYTE abWritable[8] = {};
        BYTE* pbWritable = abWritable;
        DWORD dwWritable = dwAvailable;
        // The writable overload reads through a copy of the cursor, so its own cursor has to be
        // checked separately.
        EXPECT_THROW(DriverVersion::WalkBufferToGetDriverVersion(pbWritable, dwWritable),
                     ExceptionNotEnoughBytesForDesiredDataType);
        EXPECT_EQ(pbWritable, abWritable);
        EXPECT_EQ(dwWritable, dwAvailable);
    }
}

TEST(DriverVersionTest, ShortBufferExceptionNamesTheReader)
{
    const BYTE abData[7] = {};
    const BYTE* pbCursor = abData;
    DWORD dwRemaining = sizeof abData;
    try
    {
        DriverVersion::WalkBufferToGetDriverVersion(pbCursor, dwRemaining);
        // Reached only if the reader returned normally; without it a missing exception would pass
        // unnoticed.
        FAIL() << "no exception";
    }
    catch (const ExceptionNotEnoughBytesForDesiredDataType& oException)
    {
        // The location is that of the throwing function, given with its class but without
        // parameters.
        EXPECT_EQ(Utf8(oException.GetExceptionLocationFunctionName()),
                  "DriverVersion::WalkBufferToGetDriverVersion");
        // Searches for a part of the path without the extension. The recorded file name has to use
        // backslashes for this to match.
        EXPECT_NE(Utf8(oException.GetExceptionLocationFileName())
                      .find("src\\utilities\\utilitiesdll\\driverversion"),
                  std::string::npos);
        // The exception is thrown without a text of its own.
        EXPECT_TRUE(oException.GetExceptionMesage().IsEmpty());
    }
}

}  // namespace
