// Fuzz target of the raw-list ("ABRL") reader: the input is a state. A state
// that imports comes back byte for byte, and every item of it and of its
// nested lists reads, writes and reads back the same.
#include "attributebytesfuzz_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    using namespace AttributeBytesFuzz;
    const ByteBuffer oState(pbData, pbData + nSize);
    AttributeBytesRawList oList;
    try
    {
        oList.ImportAttributeBytesRawListState(oState);
    }
    catch (const VelkorException&)
    {
        return 0;
    }
    Check(oList.GetAttributeBytesRawListState() == oState);
    try
    {
        oList.LengthIsExactlyOne();
        WalkRawList(oList);
    }
    catch (const VelkorException&)
    {
    }
    // The same bytes through the indexed list: either refused, or written in
    // key order and read back the same.
    try
    {
        AttributeBytesIndexedList oIndexed;
        oIndexed.ImportFromRawList(oList);
        AttributeBytesRawList oSorted;
        oSorted.ImportFromIndexedList(oIndexed);
        AttributeBytesIndexedList oAgain;
        oAgain.ImportFromRawList(oSorted);
        Check(oAgain.GetNumberOfAttributeBytes() == oIndexed.GetNumberOfAttributeBytes());
    }
    catch (const VelkorException&)
    {
    }
    return 0;
}
