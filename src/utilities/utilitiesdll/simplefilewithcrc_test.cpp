// SimpleFileWithCrc: the header's layout, the CRC check, empty payloads and
// the refused range operations.
#include "utilities/utilitiesdll/simplefilewithcrc.h"

#include "platform/files/fileoperations.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

namespace
{

// Checks the CRC file against bytes and checksums worked out independently of it. Plain SimpleFile
// objects on the same path show the stored bytes and plant damaged ones, while SimpleFileWithCrc
// does the guarded reads and writes. The expected CRCs come from the standard check value and from
// zlib, so an error shared by the class's own read and write would still show.
const CVString kFolder(u"C:\\ProgramData\\SimpleFileWithCrcTest");

// Copies by the string's length, so zero bytes inside it are kept.
ByteBuffer Bytes(const std::string& s)
{
    return ByteBuffer(s.begin(), s.end());
}

class SimpleFileWithCrcTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(platform::CreateDirectoryTree(kFolder.GetView()), ERROR_SUCCESS);
    }

    // Returns the header along with the payload, with no CRC check, which lets a test look at a
    // file the class itself would refuse.
    static ByteBuffer ReadRaw(const CVString& sPath)
    {
        ByteBuffer oOut;
        SimpleFile(sPath, kCharacterEncodingAsStored).ReadTheFile(oOut, 0);
        return oOut;
    }
    static void WriteRaw(const CVString& sPath, const ByteBuffer& oBytes)
    {
        SimpleFile(sPath, kCharacterEncodingAsStored)
            .WriteTheFile(oBytes, kFileAttributeActionNone);
    }

    // One path serves every test of the fixture, so a test must write its own content before it
    // reads.
    const CVString m_sPath = kFolder + u"\\data.crc";
};

TEST_F(SimpleFileWithCrcTest, WritesTheHeaderThenThePayload)
{
    // The expected string below is given its length, 17 = 4 + 4 + 9, because a C string would end
    // at its first zero byte. Its literal is split because a \x escape takes in all the hex digits
    // that follow it.
    SimpleFileWithCrc(m_sPath, kCharacterEncodingAsStored)
        .WriteTheFile(Bytes("123456789"), kFileAttributeActionClearReadOnly);
    // CRC-32 of "123456789" is CBF43926 (the standard check value), stored
    // little-endian, then the word 0, then the payload.
    EXPECT_EQ(ReadRaw(m_sPath), Bytes(std::string("\x26\x39\xF4\xCB\x00\x00\x00\x00"
                                                  "123456789",
                                                  17)));
    ByteBuffer oOut;
    SimpleFileWithCrc(m_sPath, kCharacterEncodingAsStored).ReadTheFile(oOut, 0);
    EXPECT_EQ(oOut, Bytes("123456789"));
}

TEST_F(SimpleFileWithCrcTest, AgreesWithZlibsCrc)
{
    // 70000 bytes need a length of more than 16 bits. Adding i >> 8 keeps the pattern from
    // repeating every 256 bytes: byte 0 is 0 and byte 256 is 1.
    ByteBuffer oPayload(70000);
    for (std::size_t i = 0; i < oPayload.size(); ++i)
        oPayload[i] = static_cast<BYTE>(i * 31 + (i >> 8));
    SimpleFileWithCrc(m_sPath, kCharacterEncodingAsStored)
        .WriteTheFile(oPayload, kFileAttributeActionNone);
    const ByteBuffer oRaw = ReadRaw(m_sPath);
    ASSERT_EQ(oRaw.size(), oPayload.size() + 8);
    // zlib's start value 0 stands for the same CRC that the class computes with start 0xFFFFFFFF,
    // as zlib inverts the value itself on the way in and out.
    const uLong ulZlib = crc32(0, oPayload.data(), static_cast<uInt>(oPayload.size()));
    // The top byte is widened to an unsigned type first; as an int, a value of 0x80 or more would
    // shift into the sign bit.
    EXPECT_EQ(oRaw[0] | (oRaw[1] << 8) | (oRaw[2] << 16) | (static_cast<uLong>(oRaw[3]) << 24),
              ulZlib);
}

TEST_F(SimpleFileWithCrcTest, AFileWrittenFromNoDataReadsBackEmpty)
{
    SimpleFileWithCrc oFile(m_sPath, kCharacterEncodingAsStored);
    oFile.WriteTheFile(ByteBuffer(), kFileAttributeActionNone);
    EXPECT_EQ(ReadRaw(m_sPath).size(), 8u);
    // Old content shows that an empty payload replaces what the buffer held.
    ByteBuffer oOut = Bytes("stale");
    oFile.ReadTheFile(oOut, 0);
    EXPECT_TRUE(oOut.empty());
}

TEST_F(SimpleFileWithCrcTest, RefusesChangedAndShortFiles)
{
    SimpleFileWithCrc oFile(m_sPath, kCharacterEncodingAsStored);
    oFile.WriteTheFile(Bytes("payload bytes"), kFileAttributeActionNone);
    const ByteBuffer oGood = ReadRaw(m_sPath);
    ByteBuffer oOut;
    for (std::size_t i = 0; i < oGood.size(); ++i)
    {
        SCOPED_TRACE(i);
        ByteBuffer oChanged = oGood;
        // Flips one bit at each offset in turn. Offsets 0 to 3 spoil the stored CRC and offsets
        // from 8 on spoil the payload; a CRC-32 detects every single-bit change.
        oChanged[i] ^= 0x01;
        WriteRaw(m_sPath, oChanged);
        if (i >= 4 && i < 8)
            EXPECT_NO_THROW(oFile.ReadTheFile(oOut, 0));  // the flag word is not read
        else
            EXPECT_THROW(oFile.ReadTheFile(oOut, 0), ExceptionReadFile);
    }
    // Covers each length from 0 to 7, all too short to hold the header.
    for (std::size_t cb = 0; cb < 8; ++cb)
    {
        SCOPED_TRACE(cb);
        WriteRaw(m_sPath,
                 ByteBuffer(oGood.begin(), oGood.begin() + static_cast<std::ptrdiff_t>(cb)));
        EXPECT_THROW(oFile.ReadTheFile(oOut, 0), ExceptionReadFile);
    }
}

TEST_F(SimpleFileWithCrcTest, TheMaximumSizeIsThePayloads)
{
    SimpleFileWithCrc oFile(m_sPath, kCharacterEncodingAsStored);
    ByteBuffer oOut;
    // The file is 108 bytes long, so reading it with a limit of 100 passes only if the header is
    // not counted.
    oFile.WriteTheFile(ByteBuffer(100, 'p'), kFileAttributeActionNone);
    oFile.ReadTheFile(oOut, 100);
    EXPECT_EQ(oOut.size(), 100u);
    oFile.WriteTheFile(ByteBuffer(101, 'p'), kFileAttributeActionNone);
    EXPECT_THROW(oFile.ReadTheFile(oOut, 100), ExceptionReadFile);
    oFile.ReadTheFile(oOut, 0);
    EXPECT_EQ(oOut.size(), 101u);
    oFile.ReadTheFile(oOut, 0xFFFFFFFF);  // no overflow of the maximum
    EXPECT_EQ(oOut.size(), 101u);
}

TEST_F(SimpleFileWithCrcTest, RangesAreRefused)
{
    SimpleFileWithCrc oFile(m_sPath, kCharacterEncodingAsStored);
    oFile.WriteTheFile(Bytes("x"), kFileAttributeActionNone);
    ByteBuffer oOut;
    EXPECT_THROW(oFile.ReadFromTheFile(kFileShareRead, 0, 1, oOut), ExceptionReadFile);
    EXPECT_THROW(oFile.WriteToTheFile(kFileShareRead, 0, 1, reinterpret_cast<const BYTE*>("y"),
                                      kFileAttributeActionNone),
                 ExceptionWriteFile);
    // Still 8 + 1 bytes: the refused range write has left the file's length as it was.
    EXPECT_EQ(ReadRaw(m_sPath).size(), 9u);
}

}  // namespace
