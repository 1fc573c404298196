// Fuzz target of the driver's DTD and JAR product cabinets as the driver
// unpacks them, and of a cabinet file on disk read through the cabinet
// contexts' file on disk (CabFile::ReadCabFile). The first byte chooses:
//   even  the rest is the cabinet, unpacked as the product cabinets are
//         (CCabFileMpt::ExtractCabFile, every file replaced): every file
//         that appears lies below the destination folder;
//   odd   the rest is a cabinet file on disk expanded by a decompression
//         context over the file (bounded to 1 MiB): what expands is at most
//         that, and a failure is the family's exception.
#include "fuzzmachineroot.h"
#include "fuzzsupport.h"
#include "platform/files/fileoperations.h"
#include "platform/paths/windowspath.h"
#include "utilities/compression/cabbufferasfile.h"
#include "utilities/compression/cabdecompressioncontext.h"
#include "utilities/compression/cabfile.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/ccabfilempt.h"
#include "utilities/utilitiesdll/simplefile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace
{

const CVString kFolder(u"C:\\ProgramData\\ProductCabinetFuzz");

std::filesystem::path Real(const CVString& s)
{
    std::filesystem::path o;
    qdfuzz::Check(platform::MapWindowsPath(s.GetView(), o) == ERROR_SUCCESS);
    return o;
}

void Unpack(const CVString& sCabinet)
{
    const CVString sDestination = kFolder + u"\\DTDs";
    const std::filesystem::path oRoot = Real(kFolder);
    const std::filesystem::path oDestination = Real(sDestination);
    std::error_code oError;
    std::filesystem::remove_all(oDestination, oError);
    platform::CreateDirectoryTree(sDestination.GetView());
    int iResult = 0;
    CCabFileMpt().ExtractCabFile(sCabinet, sDestination, iResult, kCabOverwriteAlways);
    for (auto it = std::filesystem::recursive_directory_iterator(oRoot, oError);
         !oError && it != std::filesystem::recursive_directory_iterator(); it.increment(oError))
    {
        if (!it->is_regular_file() || it->path() == Real(sCabinet))
            continue;
        const std::filesystem::path oRelative = it->path().lexically_relative(oDestination);
        qdfuzz::Check(!oRelative.empty() && *oRelative.begin() != "..");
    }
}

void Expand(const CVString& sCabinet)
{
    CabFile oInput(sCabinet);
    ByteBuffer oOut;
    CabBufferAsFile oOutput(CVString(u"*fuzz output*"), oOut);
    oOutput.SetWriteLimit(1 << 20);
    try
    {
        CabDecompressionContext oContext(oInput, oOutput);
        oContext.OpenCabinetContext();
        oContext.ValidateCabinet();
        oContext.DecompressCabinetFile();
        oContext.CloseCabinetContext(true);
    }
    catch (const VelkorException&)
    {
    }
    qdfuzz::Check(oOut.size() <= (1u << 20));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    qdfuzz::EnsureMachineRoot("productcabinet");
    static const bool s_fReady = platform::CreateDirectoryTree(kFolder.GetView()) == ERROR_SUCCESS;
    qdfuzz::Check(s_fReady);
    if (nSize == 0)
        return 0;
    const CVString sCabinet = kFolder + u"\\qdDTD.cab";
    SimpleFile(sCabinet, kCharacterEncodingAsStored)
        .WriteTheFile(ByteBuffer(pbData + 1, pbData + nSize), kFileAttributeActionNone);
    if ((pbData[0] & 1) == 0)
        Unpack(sCabinet);
    else
        Expand(sCabinet);
    return 0;
}
