// Fuzz target of the device status cache: the input is a cache payload. Both
// readings (with and without the device status service) either refuse it or
// give a record that writes a payload which reads back to the same record.
#include "deviceinterface/devicestatusrecord.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t nSize)
{
    const ByteBuffer oPayload(pbData, pbData + nSize);
    for (const bool bService : {false, true})
    {
        DeviceStatusRecord oRecord;
        if (!oRecord.UnpackCachedDataBytes(oPayload, bService))
            continue;
        oRecord.dwLDAPDataFlag = 1;
        ByteBuffer oAgain;
        if (!oRecord.ProvideCacheDataBytes(oAgain, true, bService))
            std::abort();
        DeviceStatusRecord oSecond;
        oSecond.dwLDAPDataFlag = 1;
        if (!oSecond.UnpackCachedDataBytes(oAgain, bService))
            std::abort();
        ByteBuffer oThird;
        if (!oSecond.ProvideCacheDataBytes(oThird, true, bService) || oThird != oAgain)
            std::abort();
    }
    return 0;
}
