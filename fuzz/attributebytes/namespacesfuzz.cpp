// Fuzz target of the name-spaces ("ABNS") reader: the input is a state. Name
// spaces that import give their lists by number and by index, and write a
// state that reads back to the same bytes.
#include "attributebytesfuzz_internal.h"
#include "utilities/attributebytes/attributebytesnamespaces.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    using namespace AttributeBytesFuzz;
    AttributeBytesNameSpaces oNameSpaces;
    DriverVersion oVersion;
    try
    {
        oVersion =
            oNameSpaces.ImportAttributeBytesNameSpacesState(ByteBuffer(pbData, pbData + nSize));
    }
    catch (const VelkorException&)
    {
        return 0;
    }
    Check(nSize >= 20);
    for (std::uint32_t ui = 0; ui < oNameSpaces.GetNumberOfNameSpaces(); ++ui)
    {
        AttributeBytesRawList oList;
        try
        {
            oNameSpaces.GetNameSpaceByIndex(ui, oList);
            WalkRawList(oList);
            AttributeBytesIndexedList oIndexed;
            oIndexed.ImportFromRawList(oList);
            WalkIndexedList(oIndexed);
        }
        catch (const VelkorException&)
        {
            // A name space that is not a list, or a damaged one.
        }
    }
    for (std::int32_t iNumber : {1, 2, 3})
    {
        AttributeBytesRawList oList;
        const AttributeBytesNameSpacesId oId(iNumber);
        if (!oNameSpaces.Exists(oId))
            continue;
        try
        {
            oNameSpaces.GetNameSpaceAttributes(oId, oList);
        }
        catch (const VelkorException&)
        {
        }
    }
    ByteBuffer oState;
    oNameSpaces.GetAttributeBytesNameSpacesState(oState);
    DriverVersion oWritten;
    const AttributeBytesNameSpaces oAgain(oState, &oWritten);
    Check(oWritten == gkoCurrentBuildDriverVersion);
    ByteBuffer oStateAgain;
    oAgain.GetAttributeBytesNameSpacesState(oStateAgain);
    Check(oStateAgain == oState);
    return 0;
}
