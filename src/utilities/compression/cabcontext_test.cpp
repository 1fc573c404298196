// The cabinet contexts: the names they hand to the library, the registry of
// pseudo-files, and their runs over buffer files.
#include "utilities/compression/cabcontext.h"

#include "utilities/compression/cabbufferasfile.h"
#include "utilities/compression/cabcompressioncontext.h"
#include "utilities/compression/cabdecompressioncontext.h"
#include "utilities/compression/cabfileobjectmanager.h"
#include "utilities/debuggingandexceptions/velkorexception.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Tests the contexts one level below CabCompressedBuffer, calling the library steps one by one
// over buffer files. The name tests need no context, as those functions are static. The others
// build a context over two files, which must outlive it, and watch the shared registry fill and
// empty with the context's lifetime. The cabinet made by the compression context is fed to a
// decompression context to close the circle.
TEST(CabContextTest, SplitsNamesIntoPathAndName)
{
    static const struct
    {
        const char16_t* pszFull;
        const char* pszPath;
        const char* pszName;
    } s_aCases[] = {
        {u"//Uncompressed-Data//", "", "//Uncompressed-Data//"},
        {u"C:\\dir\\file.cab", "C:\\dir\\", "file.cab"},
        {u"trailing\\", "trailing\\", ""},
        {u"caf\u00E9", "", "caf\xE9"},  // in the ANSI code page
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.pszName);
        const ByteBuffer oEmpty;
        // Without data, because only the name is looked at.
        const CabBufferAsFile oFile(oCase.pszFull, nullptr, 0);
        char achBuffer[CabContext::kcbNameBuffer];
        CabContext::GetPathFromFileObject(oFile, achBuffer);
        EXPECT_STREQ(achBuffer, oCase.pszPath);
        CabContext::GetNameWithoutPathFromFileObject(oFile, achBuffer);
        EXPECT_STREQ(achBuffer, oCase.pszName);
        CabContext::GetPathAndNameFromFileObject(oFile, achBuffer);
        // Path and name put together must give the full name again, as the library rebuilds it
        // that way to open a file.
        EXPECT_EQ(std::string(achBuffer), std::string(oCase.pszPath) + oCase.pszName);
    }
}

TEST(CabContextTest, NamesThatDoNotFitOrConvertAreFileOperationFailures)
{
    char achBuffer[CabContext::kcbNameBuffer];
    // 256 characters leave no room for the terminating zero in the 256-byte buffer; the 255 below
    // fill it exactly.
    const CabBufferAsFile oLong(CVString(u'n', 256), nullptr, 0);
    EXPECT_THROW(CabContext::GetNameWithoutPathFromFileObject(oLong, achBuffer),
                 ExceptionFileOperationCompression);
    const CabBufferAsFile oFits(CVString(u'n', 255), nullptr, 0);
    EXPECT_NO_THROW(CabContext::GetNameWithoutPathFromFileObject(oFits, achBuffer));
    // This character has no byte in the ANSI code page, so the conversion throws instead of
    // putting in a replacement.
    const CabBufferAsFile oChinese(u"\u4E2D", nullptr, 0);
    EXPECT_THROW(CabContext::GetPathAndNameFromFileObject(oChinese, achBuffer),
                 ExceptionFileOperationCompression);
}

TEST(CabContextTest, ContextsRegisterTheirFilesForTheirLifetime)
{
    CabFileObjectManager& oManager = CabFileObjectManager::GetInstance();
    const BYTE abData[] = {'x'};
    CabBufferAsFile oInput(u"//Uncompressed-Data//", abData, 1);
    ByteBuffer oCabinet;
    CabBufferAsFile oOutput(u"//Compressed-Data//", oCabinet);
    {
        // The inner block ends the context's life before the registry is checked for being empty;
        // the files and the cabinet buffer stay outside because they are used by it or after it.
        CabCompressionContext oContext(oInput, oOutput);
        EXPECT_EQ(oManager.GetUserCount(), 1);
        EXPECT_EQ(oManager.FindByName(u"//Uncompressed-Data//"), &oInput);
        EXPECT_EQ(oManager.FindByName(u"//uncompressed-data//"), nullptr);  // case counts
        oContext.OpenCabinetContext();
        // Two entries come from the constructor, and the third is the temporary file that
        // GetTempFile registers while the library works.
        oContext.AddFile();
        // The compressor keeps its blocks in a temporary buffer file of the registry.
        EXPECT_EQ(oManager.GetEntryCount(), 3u);
        oContext.FlushFolder();
        oContext.FlushCabinet();
        // Destroying the library context makes it delete its temporary file, and the Delete
        // callback takes that entry out. The two files of the context stay registered until the
        // context itself is gone.
        oContext.CloseCabinetContext(true);
        EXPECT_EQ(oManager.GetEntryCount(), 2u);  // the temporary file is gone
        EXPECT_TRUE(oContext.GetErrorText().IsEmpty());
    }
    EXPECT_EQ(oManager.GetUserCount(), 0);
    EXPECT_EQ(oManager.GetEntryCount(), 0u);

    ByteBuffer oExpanded;
    // Reads straight from the vector's memory, so oCabinet must not change while this file is in
    // use. The names are the same as before with the roles swapped, which works because the first
    // context's entries are gone.
    CabBufferAsFile oCabinetFile(u"//Compressed-Data//", oCabinet.data(),
                                 static_cast<std::int32_t>(oCabinet.size()));
    CabBufferAsFile oExpandedFile(u"//Uncompressed-Data//", oExpanded);
    {
        CabDecompressionContext oContext(oCabinetFile, oExpandedFile);
        oContext.OpenCabinetContext();
        oContext.ValidateCabinet();
        oContext.DecompressCabinetFile();
        // A context destroyed while open closes itself without throwing.
    }
    EXPECT_EQ(oExpanded, ByteBuffer({'x'}));
    EXPECT_EQ(oManager.GetUserCount(), 0);
}

TEST(CabContextTest, ValidationRefusesWhatIsNoCabinet)
{
    // The signature is wrong in its fourth byte alone: a cabinet starts with "MSCF". Opening the
    // context still succeeds, as the input is first judged by ValidateCabinet.
    const BYTE abNoCabinet[] = {'M', 'S', 'C', 'X', 0, 0, 0, 0};
    CabBufferAsFile oInput(u"//Compressed-Data//", abNoCabinet, sizeof(abNoCabinet));
    ByteBuffer oOut;
    CabBufferAsFile oOutput(u"//Uncompressed-Data//", oOut);
    CabDecompressionContext oContext(oInput, oOutput);
    oContext.OpenCabinetContext();
    EXPECT_THROW(oContext.ValidateCabinet(), ExceptionCompression);

    // The cast picks the constructor that takes an error text, here none, and gives a file without
    // content.
    CabBufferAsFile oNothing(u"nothing", static_cast<CVString*>(nullptr));
    ByteBuffer oOut2;
    CabBufferAsFile oOutput2(u"//Uncompressed-Data//", oOut2);
    CabDecompressionContext oContext2(oNothing, oOutput2);
    oContext2.OpenCabinetContext();
    EXPECT_THROW(oContext2.ValidateCabinet(), ExceptionCompression);  // an empty file
}

TEST(CabContextTest, NamesTheLibrarysErrorCodes)
{
    const BYTE ab[] = {0};
    CabBufferAsFile oInput(u"in", ab, 1);
    ByteBuffer oOut;
    CabBufferAsFile oOutput(u"out", oOut);
    // Neither context is opened, since naming a code needs no library context and the destructor
    // copes with one that was never created.
    const CabCompressionContext oCompression(oInput, oOutput);
    // 7 is a position in the compressor's table, while 99 lies beyond its end and is written as a
    // number. The decompressor has names of its own, so the same code means something else there.
    EXPECT_EQ(oCompression.GetErrorCodeName(7), u"FCIERR_USER_ABORT");
    EXPECT_EQ(oCompression.GetErrorCodeName(99), u"FCIERR_99");
    const CabDecompressionContext oDecompression(oInput, oOutput);
    EXPECT_EQ(oDecompression.GetErrorCodeName(2), u"FDIERROR_NOT_A_CABINET");
}

}  // namespace
