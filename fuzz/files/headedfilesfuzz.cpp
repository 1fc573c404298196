// Fuzz target of the readers of whole files under a CRC-32 header: the plain
// CRC file and the compressed file (the compressed-buffer state under the
// same header). The first byte chooses the size limit of the read (0: none,
// else that many times 64 bytes); the rest is the file. Either reader refuses
// the file with one of the system's exceptions or gives data that, written
// by the same reader's class, reads back the same.
#include "fuzzmachineroot.h"
#include "platform/files/fileoperations.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/simplefile.h"
#include "utilities/utilitiesdll/simplefilewithcompression.h"
#include "utilities/utilitiesdll/simplefilewithcrc.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{

void Check(bool bCondition)
{
    if (!bCondition)
        std::abort();
}

const CVString kInput(u"C:\\ProgramData\\HeadedFilesFuzz\\input.bin");
const CVString kAgain(u"C:\\ProgramData\\HeadedFilesFuzz\\again.bin");

template <class Reader>
void ReadAndWriteBack(DWORD dwLimit)
{
    ByteBuffer oData;
    try
    {
        Reader(kInput, kCharacterEncodingAsStored).ReadTheFile(oData, dwLimit);
    }
    catch (const VelkorException&)
    {
        return;
    }
    Reader(kAgain, kCharacterEncodingAsStored).WriteTheFile(oData, kFileAttributeActionNone);
    ByteBuffer oBack;
    try
    {
        Reader(kAgain, kCharacterEncodingAsStored).ReadTheFile(oBack, 0);
    }
    catch (const VelkorException&)
    {
        std::abort();
    }
    Check(oBack == oData);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    qdfuzz::EnsureMachineRoot("headedfiles");
    static const bool s_fFolder =
        platform::CreateDirectoryTree(u"C:\\ProgramData\\HeadedFilesFuzz") == ERROR_SUCCESS;
    Check(s_fFolder);
    if (nSize == 0)
        return 0;
    const DWORD dwLimit = static_cast<DWORD>(pbData[0]) * 64;
    SimpleFile(kInput, kCharacterEncodingAsStored)
        .WriteTheFile(ByteBuffer(pbData + 1, pbData + nSize), kFileAttributeActionNone);
    ReadAndWriteBack<SimpleFileWithCrc>(dwLimit);
    ReadAndWriteBack<SimpleFileWithCompression>(dwLimit);
    return 0;
}
