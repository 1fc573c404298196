// Fuzz target of the constraint-file readers: every input is read by the
// document reader and, from a file, by the streaming reader. A read that
// fails must have handed nothing to the integrator.
#include "constraintengine/iconditionvalsethandlers.h"
#include "constraintengine/xmlconstraintparser.h"
#include "constraintengine/xmlconstraintrecorder.h"
#include "constraintengine/xmlliteconstraintparser.h"
#include "fuzzinputfile.h"
#include "utilities/utilitiesdll/bytebuffer.h"

#include <cstdint>
#include <cstdlib>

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

    if (!ImportXmlConstraintsFromFile(oServices, CVString(fuzzinput::WriteInput(pbData, cbData))) &&
        !oRecorder.GetLines().empty())
        std::abort();
    return 0;
}
