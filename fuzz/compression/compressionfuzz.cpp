// Fuzz target of the compression readers. The first byte chooses the reader,
// the rest is its input:
//   0  a compressed-buffer state: the trying path must leave a refused value
//      unchanged, and an accepted one must expand to exactly its recorded size;
//   1  a bare in-memory cabinet: what expands must compress and expand again
//      to the same bytes;
//   2  a cabinet file on disk: every entry offered must have passed the name
//      checks, and what is extracted must have the length its entry records.
// Failures of the family are the expected answers; anything else (a crash, a
// sanitizer report, another exception, a broken promise) is a finding.
#include "platform/cabinet/cabinetfilereader.h"
#include "platform/files/fileoperations.h"
#include "utilities/compression/cabcompressedbuffer.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/simplefile.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{

const CVString kFolder(u"C:\\ProgramData\\CompressionFuzz");

// A machine root of the process's own, removed at exit.
void EnsureMachineRoot()
{
    static const bool s_fReady = []
    {
        static const std::filesystem::path s_oRoot =
            std::filesystem::temp_directory_path() /
            ("qd-compression-fuzz-" + std::to_string(static_cast<long>(getpid())));
        std::filesystem::create_directories(s_oRoot);
        setenv("QD_MACHINE_ROOT", s_oRoot.c_str(), 1);
        std::atexit(
            []
            {
                std::error_code oError;
                std::filesystem::remove_all(s_oRoot, oError);
            });
        return platform::CreateDirectoryTree((kFolder + u"\\out").GetView()) == ERROR_SUCCESS;
    }();
    if (!s_fReady)
        std::abort();
}

void FuzzState(const ByteBuffer& oInput)
{
    ByteBuffer oValue = oInput;
    if (!CabCompressedBuffer::TryToUncompressStateData(oValue) && oValue != oInput)
        std::abort();  // a refused value must stay as it was
    try
    {
        const auto poBuffer = CabCompressedBuffer::CreateWithBufferState(oInput);
        ByteBuffer oData;
        poBuffer->GetOriginalData(oData);
        if (oData.size() != poBuffer->GetOriginalDataSize())
            std::abort();
        // The converted state is a current one and reads back the same.
        ByteBuffer oAgain = poBuffer->GetCompressedBufferState();
        if (!CabCompressedBuffer::TryToUncompressStateData(oAgain) || oAgain != oData)
            std::abort();
    }
    catch (const VelkorException&)
    {
    }
}

void FuzzCabinet(const ByteBuffer& oInput)
{
    ByteBuffer oData;
    try
    {
        CabCompressedBuffer::UncompressBuffer(oInput, oData);
    }
    catch (const VelkorException&)
    {
        return;
    }
    ByteBuffer oCabinet;
    CabCompressedBuffer::CompressBuffer(oData.data(), static_cast<DWORD>(oData.size()), oCabinet,
                                        -1);
    ByteBuffer oAgain;
    CabCompressedBuffer::UncompressBuffer(oCabinet, oAgain);
    if (oAgain != oData)
        std::abort();
}

class CheckingVisitor final : public platform::ICabinetFileVisitor
{
public:
    platform::CabinetFileActionEnum OnFile(const platform::CabinetFileEntry& oEntry,
                                           std::u16string& sTarget, LSTATUS&) override
    {
        if (!platform::IsSafeCabinetEntryName(oEntry.sName))
            std::abort();  // offered although its name was refused
        // Large entries are passed over: the fuzzer wants many runs, not
        // long expansions.
        if (oEntry.cbFile > 256 * 1024)
            return platform::kCabinetFileSkip;
        m_cbExpected = oEntry.cbFile;
        sTarget.assign((kFolder + u"\\out\\entry").GetView());
        return platform::kCabinetFileExtract;
    }
    void OnFileExtracted(const platform::CabinetFileEntry&, std::u16string_view sTarget) override
    {
        ByteBuffer oData;
        SimpleFile(CVString(sTarget), kCharacterEncodingAsStored).ReadTheFile(oData, 0);
        if (oData.size() != m_cbExpected)
            std::abort();
    }

private:
    std::uint32_t m_cbExpected = 0;
};

void FuzzCabinetFile(const ByteBuffer& oInput)
{
    const CVString sCabinet = kFolder + u"\\input.cab";
    SimpleFile(sCabinet, kCharacterEncodingAsStored).WriteTheFile(oInput, kFileAttributeActionNone);
    CheckingVisitor oVisitor;
    platform::IterateCabinetFile(sCabinet.GetView(), oVisitor);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t cbData)
{
    EnsureMachineRoot();
    if (cbData == 0)
        return 0;
    const ByteBuffer oInput(pbData + 1, pbData + cbData);
    switch (pbData[0] % 3)
    {
        case 0:
            FuzzState(oInput);
            break;
        case 1:
            FuzzCabinet(oInput);
            break;
        default:
            FuzzCabinetFile(oInput);
            break;
    }
    return 0;
}
