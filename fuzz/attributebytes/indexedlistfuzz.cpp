// Fuzz target of the indexed-list ("ABIL") reader: the input is a state. A
// list that imports answers every typed getter without throwing, walks its
// collections, and writes a state that reads back to the same bytes.
#include "attributebytesfuzz_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    using namespace AttributeBytesFuzz;
    AttributeBytesIndexedList oList;
    try
    {
        oList.ImportAttributeBytesIndexedListState(ByteBuffer(pbData, pbData + nSize));
    }
    catch (const VelkorException&)
    {
        return 0;
    }
    WalkIndexedList(oList);
    ByteBuffer oState;
    oList.GetAttributeBytesIndexedListState(oState);
    const AttributeBytesIndexedList oAgain(oState);
    ByteBuffer oStateAgain;
    oAgain.GetAttributeBytesIndexedListState(oStateAgain);
    Check(oStateAgain == oState);
    Check(oAgain.GetNumberOfAttributeBytes() == oList.GetNumberOfAttributeBytes());
    return 0;
}
