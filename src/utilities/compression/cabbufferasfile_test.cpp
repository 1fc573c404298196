// CabBufferAsFile: reads, writes and seeks over bytes in memory as the cabinet
// callbacks use them.
#include "utilities/compression/cabbufferasfile.h"

#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace
{

TEST(CabBufferAsFileTest, ReadsUpToTheEndAndThenNothing)
{
    const BYTE abData[] = {'a', 'b', 'c', 'd'};
    CabBufferAsFile oFile(u"input", abData, 4);
    int iError = 0;
    const std::int64_t llHandle = oFile.OpenCabFile(0, 0, iError);
    ASSERT_NE(llHandle, -1);
    EXPECT_GT(llHandle, 0x40000000);  // far above any descriptor
    BYTE abOut[8] = {};
    // Position 3 of 4 leaves one byte, so the read of 8 below must come back short instead of
    // failing.
    EXPECT_EQ(oFile.SeekCabFile(llHandle, 3, 0, iError), 3);
    EXPECT_EQ(oFile.ReadCabFile(llHandle, abOut, 8, iError), 1);  // the last byte
    EXPECT_EQ(abOut[0], 'd');
    EXPECT_EQ(oFile.ReadCabFile(llHandle, abOut, 8, iError), 0);  // at the end
    EXPECT_EQ(oFile.SeekCabFile(llHandle, 10, 0, iError), 10);    // past the end is allowed
    EXPECT_EQ(oFile.ReadCabFile(llHandle, abOut, 8, iError), 0);
    EXPECT_EQ(oFile.CloseCabFile(llHandle, iError), 0);
    EXPECT_FALSE(oFile.HasOpenInstance(llHandle));
}

// The write is tried at position 0, where it would fit within the 3 bytes, and again at the end,
// where it would lengthen them. Both must fail, since what counts is the kind of file and not the
// room left.
TEST(CabBufferAsFileTest, ReadOnlyBytesAreNeverWritten)
{
    const BYTE abData[] = {1, 2, 3};
    CabBufferAsFile oFile(u"input", abData, 3);
    int iError = 0;
    const std::int64_t llHandle = oFile.OpenCabFile(0, 0, iError);
    EXPECT_EQ(oFile.WriteCabFile(llHandle, "xy", 2, iError), -1);
    EXPECT_EQ(oFile.SeekCabFile(llHandle, 0, 2, iError), 3);
    EXPECT_EQ(oFile.WriteCabFile(llHandle, "xy", 2, iError), -1);
    EXPECT_EQ(abData[0], 1);
}

TEST(CabBufferAsFileTest, WritesGrowTheCallersBufferUpToItsLimit)
{
    ByteBuffer oBuffer;
    CabBufferAsFile oFile(u"output", oBuffer);
    int iError = 0;
    const std::int64_t llHandle = oFile.OpenCabFile(0, 0, iError);
    EXPECT_EQ(oFile.WriteCabFile(llHandle, "hello", 5, iError), 5);
    EXPECT_EQ(oBuffer, ByteBuffer({'h', 'e', 'l', 'l', 'o'}));
    // Moving to 7 while 5 bytes are held changes nothing yet; only the write of one byte extends
    // the buffer to 8 and fills positions 5 and 6.
    EXPECT_EQ(oFile.SeekCabFile(llHandle, 7, 0, iError), 7);
    EXPECT_EQ(oFile.WriteCabFile(llHandle, "!", 1, iError), 1);
    EXPECT_EQ(oBuffer, ByteBuffer({'h', 'e', 'l', 'l', 'o', 0, 0, '!'}));  // the gap is zeros
    EXPECT_EQ(oFile.GetCapacity(), 8);

    // The position is 8 here, so two bytes end exactly on the limit and are accepted, while one
    // more would end at 11.
    oFile.SetWriteLimit(10);
    EXPECT_EQ(oFile.WriteCabFile(llHandle, "ab", 2, iError), 2);
    EXPECT_EQ(oFile.WriteCabFile(llHandle, "c", 1, iError), -1);
    EXPECT_EQ(iError, EFBIG);
    // The refused byte must not have lengthened the buffer.
    EXPECT_EQ(oBuffer.size(), 10u);
}

TEST(CabBufferAsFileTest, SeeksFromEachOriginAndRefusesBadOnes)
{
    ByteBuffer oBuffer(20, 'z');
    CabBufferAsFile oFile(u"output", oBuffer);
    CVString sErrors;
    // The constructor over a caller's buffer takes no error text, so it is attached here for the
    // check at the end of the test.
    oFile.SetSharedErrorText(&sErrors);
    int iError = 0;
    const std::int64_t llHandle = oFile.OpenCabFile(0, 0, iError);
    // The order of the cases matters, because they share one handle and origin 1 counts from where
    // the previous case ended: 5, then 5 + 3 = 8, then 8 - 2 = 6. Origin 2 counts from the
    // capacity of 20, so -21 falls one below the start. Origin 3 does not exist.
    static const struct
    {
        std::int32_t lOffset;
        int iOrigin;
        std::int32_t lExpected;
    } s_aCases[] = {
        {5, 0, 5},  {3, 1, 8},    {-2, 1, 6},  {-4, 2, 16},
        {0, 2, 20}, {-21, 2, -1}, {-1, 0, -1}, {0, 3, -1},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(std::to_string(oCase.lOffset) + " from " + std::to_string(oCase.iOrigin));
        // Cleared for each case, so an error left by an earlier one cannot satisfy the check
        // below.
        iError = 0;
        EXPECT_EQ(oFile.SeekCabFile(llHandle, oCase.lOffset, oCase.iOrigin, iError),
                  oCase.lExpected);
        if (oCase.lExpected == -1)
        {
            EXPECT_EQ(iError, 9);  // bad descriptor
        }
    }
    EXPECT_NE(sErrors.Find(u"illegal seek position results!"), -1);
}

TEST(CabBufferAsFileTest, AHandleItDoesNotListIsAFileOperationFailure)
{
    ByteBuffer oBuffer;
    CabBufferAsFile oFile(u"output", oBuffer);
    BYTE ab[1];
    int iError = 0;
    // Nothing was opened, so no instance matches. The failure must be an exception, not the -1
    // that a refused write or seek returns.
    EXPECT_THROW(oFile.ReadCabFile(12345, ab, 1, iError), ExceptionFileOperationCompression);
}

TEST(CabBufferAsFileTest, TemporaryFilesHaveUniqueNamesThatFitTheBuffer)
{
    CVString sErrors;
    CabBufferAsFile oDummy(u"dummyfile", &sErrors);
    char achFirst[256];
    char achSecond[256];
    const auto poFirst = oDummy.GetTempCabFile(achFirst, sizeof(achFirst));
    const auto poSecond = oDummy.GetTempCabFile(achSecond, sizeof(achSecond));
    ASSERT_TRUE(poFirst && poSecond);
    EXPECT_EQ(std::string(achFirst).rfind("cbaf0x", 0), 0u);
    EXPECT_NE(std::string(achFirst), std::string(achSecond));
    // The name in the buffer must convert back to the file's own name, as a lookup by name depends
    // on the two being equal.
    EXPECT_EQ(poFirst->GetFullName(), CVString(achFirst));

    // Four characters cannot hold even the name's fixed beginning, so no file is made and the
    // reason goes to the shared text.
    char achSmall[4];
    EXPECT_FALSE(oDummy.GetTempCabFile(achSmall, sizeof(achSmall)));
    EXPECT_NE(sErrors.Find(u"Failed to copy the temporary file name"), -1);
}

}  // namespace
