// Fuzz target of the constraint-file readers: every input is read by the
// document reader and, from a file, by the streaming reader. A read that
// fails must have handed nothing to the integrator.
#include "constraintengine/iconditionvalsethandlers.h"
#include "constraintengine/xmlconstraintparser.h"
#include "constraintengine/xmlconstraintrecorder.h"
#include "constraintengine/xmlliteconstraintparser.h"
#include "platform/paths/windowspath.h"
#include "utilities/utilitiesdll/bytebuffer.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{

class InertConditionHandlers final : public IMediaSizeRangeConditionHandler,
                                     public IMediaSizeTypeConditionHandler,
                                     public ITrayMediaTypeHandler
{
public:
    void RegisterMediaSizeRangeCondition(MediaSizeRangeCondition&) override {}
    void RegisterMediaSizeTypeCondition(MediaSizeTypeCondition&) override {}
    void RegisterTrayTypeCondition(TrayTypeCondition&) override {}
};

/// The Windows form of the one input file, in a machine root of the process.
const std::u16string& InputPath()
{
    static const std::u16string s_sPath = []
    {
        const std::filesystem::path oRoot =
            std::filesystem::temp_directory_path() /
            ("qd-constraints-fuzz-" + std::to_string(static_cast<long>(getpid())));
        std::filesystem::create_directories(oRoot);
        setenv("QD_MACHINE_ROOT", oRoot.c_str(), 1);
        std::atexit(
            []
            {
                std::error_code oError;
                std::filesystem::remove_all(
                    std::filesystem::temp_directory_path() /
                        ("qd-constraints-fuzz-" + std::to_string(static_cast<long>(getpid()))),
                    oError);
            });
        return std::u16string(u"C:\\fuzz\\input.xml");
    }();
    return s_sPath;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t cbData)
{
    if (cbData > 1 << 20)
        return 0;
    InertConditionHandlers oHandlers;
    XmlConstraintRecorder oRecorder;
    const XmlConstraintServices oServices{&oRecorder, &oHandlers, &oHandlers, &oHandlers};

    const ByteBuffer oBytes(pbData, static_cast<DWORD>(cbData));
    if (!ImportXmlConstraintsFromBuffer(oServices, oBytes) && !oRecorder.GetLines().empty())
        std::abort();
    oRecorder.Clear();

    std::filesystem::path oFile;
    if (platform::MapWindowsPath(InputPath(), oFile) != ERROR_SUCCESS)
        std::abort();
    std::filesystem::create_directories(oFile.parent_path());
    std::ofstream(oFile, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(pbData), static_cast<std::streamsize>(cbData));
    if (!ImportXmlConstraintsFromFile(oServices, CVString(InputPath())) &&
        !oRecorder.GetLines().empty())
        std::abort();
    return 0;
}
