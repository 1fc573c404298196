// SimpleFileWithCompression: a compressed-buffer state under the CRC header.
#include "utilities/utilitiesdll/simplefilewithcompression.h"

#include "platform/files/fileoperations.h"
#include "utilities/compression/cabcompressedbuffer.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/crc32.h"

#include <gtest/gtest.h>

namespace
{

// Checks the compressed file both from outside and through its own class. A plain SimpleFile on
// the same path reads and writes the raw bytes, so the tests can compare the header and state with
// expected bytes or plant payloads of their own. The class under test then reads the result back
// or must fail with a given exception. The tests share one path, so each writes the content it
// needs before reading.
const CVString kFolder(u"C:\\ProgramData\\SimpleFileWithCompressionTest");

// Goes through the plain base class, so the header comes back with the payload and no CRC is
// checked.
ByteBuffer ReadRaw(const CVString& sPath)
{
    ByteBuffer oOut;
    SimpleFile(sPath, kCharacterEncodingAsStored).ReadTheFile(oOut, 0);
    return oOut;
}

// A file of the CRC header with flag 1 and `oPayload`.
void WriteWithHeader(const CVString& sPath, const ByteBuffer& oPayload)
{
    ByteBuffer oFile;
    // The CRC has to match the payload, or the read would stop with ExceptionReadFile before the
    // payload is tried as a state.
    const DWORD dwCrc = Crc32::GetCrc(oPayload.data(), static_cast<DWORD>(oPayload.size()));
    for (int i = 0; i < 4; ++i)
        oFile.push_back(static_cast<BYTE>(dwCrc >> (8 * i)));
    oFile.insert(oFile.end(), {1, 0, 0, 0});
    oFile.insert(oFile.end(), oPayload.begin(), oPayload.end());
    SimpleFile(sPath, kCharacterEncodingAsStored).WriteTheFile(oFile, kFileAttributeActionNone);
}

class SimpleFileWithCompressionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(platform::CreateDirectoryTree(kFolder.GetView()), ERROR_SUCCESS);
    }
    const CVString m_sPath = kFolder + u"\\data.cmp";
};

TEST_F(SimpleFileWithCompressionTest, RoundTripsAndStoresTheStateBehindTheHeader)
{
    for (const std::size_t cb : {std::size_t{1}, std::size_t{32768}, std::size_t{100000}})
    {
        SCOPED_TRACE(cb);
        ByteBuffer oData(cb);
        // The period 251 is prime, so the pattern does not line up with powers of two: byte 256 is
        // 5, not 0.
        for (std::size_t i = 0; i < cb; ++i)
            oData[i] = static_cast<BYTE>(i % 251);
        SimpleFileWithCompression oFile(m_sPath, kCharacterEncodingAsStored);
        oFile.WriteTheFile(oData, kFileAttributeActionNone);
        const ByteBuffer oRaw = ReadRaw(m_sPath);
        // The header takes 8 bytes and the state of no data 13, so a file that holds data must be
        // longer than 21.
        ASSERT_GT(oRaw.size(), 8u + 13u);
        EXPECT_EQ(ByteBuffer(oRaw.begin() + 4, oRaw.begin() + 8), ByteBuffer({1, 0, 0, 0}));
        const ByteBuffer oState(oRaw.begin() + 8, oRaw.end());
        EXPECT_EQ(
            oState,
            CabCompressedBuffer::CreateWithUncompressedData(oData, -1)->GetCompressedBufferState());
        ByteBuffer oOut;
        oFile.ReadTheFile(oOut, 0);
        EXPECT_EQ(oOut, oData);
    }
}

TEST_F(SimpleFileWithCompressionTest, NoDataIsTheHeaderAndTheEmptyState)
{
    SimpleFileWithCompression oFile(m_sPath, kCharacterEncodingAsStored);
    oFile.WriteTheFile(ByteBuffer(), kFileAttributeActionNone);
    const ByteBuffer oRaw = ReadRaw(m_sPath);
    ASSERT_EQ(oRaw.size(), 21u);
    EXPECT_EQ(
        ByteBuffer(oRaw.begin() + 8, oRaw.end()),
        ByteBuffer({0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 'C', 'O', 'M', '5'}));
    // Starts with three bytes to show that reading an empty payload clears the buffer.
    ByteBuffer oOut(3, 'x');
    oFile.ReadTheFile(oOut, 0);
    EXPECT_TRUE(oOut.empty());
}

TEST_F(SimpleFileWithCompressionTest, PayloadsThatAreNoStatesFailWithTheBuffersExceptions)
{
    SimpleFileWithCompression oFile(m_sPath, kCharacterEncodingAsStored);
    ByteBuffer oOut;
    // The CRC is right but the text does not end in the footer, so the state is refused at its
    // end.
    WriteWithHeader(m_sPath, ByteBuffer({'p', 'l', 'a', 'i', 'n', ' ', 'd', 'a', 't', 'a'}));
    EXPECT_THROW(oFile.ReadTheFile(oOut, 0), ExceptionMissingOrBadCompressedBufferFooter);
    // The footer is in place here, but 0x07 stands where a state written by this class has 0x02.
    WriteWithHeader(m_sPath, ByteBuffer({'M', 'S', 'C', 'F', 0x07, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0,
                                         1, 'C', 'O', 'M', '5'}));
    EXPECT_THROW(oFile.ReadTheFile(oOut, 0), ExceptionIncompatibleCompressionFormat);
    // With 0x02 the state is accepted as far as its format goes; the four bytes in front are only
    // the start of a cabinet, so expanding them fails.
    WriteWithHeader(m_sPath, ByteBuffer({'M', 'S', 'C', 'F', 0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0,
                                         1, 'C', 'O', 'M', '5'}));
    EXPECT_THROW(oFile.ReadTheFile(oOut, 0), ExceptionCompression);
    ByteBuffer oRange;
    EXPECT_THROW(oFile.ReadFromTheFile(0, 0, 1, oRange), ExceptionReadFile);
    EXPECT_THROW(
        oFile.WriteToTheFile(0, 0, 1, reinterpret_cast<const BYTE*>("x"), kFileAttributeActionNone),
        ExceptionWriteFile);
}

TEST_F(SimpleFileWithCompressionTest, TheCrcIsCheckedFirst)
{
    SimpleFileWithCompression oFile(m_sPath, kCharacterEncodingAsStored);
    oFile.WriteTheFile(ByteBuffer(1000, 'c'), kFileAttributeActionNone);
    ByteBuffer oRaw = ReadRaw(m_sPath);
    // A damaged footer alone would raise the compressed buffer's own exception; ExceptionReadFile
    // shows that the CRC stopped the read earlier.
    oRaw[oRaw.size() - 1] ^= 0x01;  // the footer's signature
    SimpleFile(m_sPath, kCharacterEncodingAsStored).WriteTheFile(oRaw, kFileAttributeActionNone);
    ByteBuffer oOut;
    EXPECT_THROW(oFile.ReadTheFile(oOut, 0), ExceptionReadFile);
}

}  // namespace
