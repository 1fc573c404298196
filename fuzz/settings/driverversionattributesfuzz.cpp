// Fuzz target of the driver-version attributes: the input is an
// indexed-list state. Whatever the list holds (unknown value numbers, values
// of the wrong type, missing parts), reading the attributes and dumping them
// in every layout never throws.
#include "datamodel/settings/driverversionattributes.h"
#include "utilities/attributebytes/attributebytesindexedlist.h"
#include "utilities/debuggingandexceptions/velkorexception.h"
#include "utilities/utilitiesdll/bytebuffer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    AttributeBytesIndexedList oList;
    try
    {
        oList.ImportAttributeBytesIndexedListState(ByteBuffer(pbData, pbData + nSize));
    }
    catch (const VelkorException&)
    {
        return 0;
    }
    const DriverVersionAttributes oAttributes(oList);
    for (std::int32_t i = 0; i <= 7; ++i)
        (void)oAttributes.GetMultiLineDisplayString(DISPLAY_STRING_OUTPUT_TRACE,
                                                    static_cast<KindOfDriverDataEnum>(i));
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization): the copy is exercised
    const DriverVersionAttributes oCopy(oAttributes);
    bool fExists = false;
    (void)oCopy.GetDriverVersion(fExists);
    return 0;
}
