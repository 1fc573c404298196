// Fuzz target over the descriptor text of security records: any bytes, read
// as UTF-16 text, either are refused (the record unchanged) or give a record
// that writes back to a text reading the same record again.
#include "platform/identity/securityrecords.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pbData, size_t cbData)
{
    std::u16string sText;
    for (size_t i = 0; i + 1 < cbData; i += 2)
        sText.push_back(static_cast<char16_t>(pbData[i] | (pbData[i + 1] << 8)));
    platform::SecurityRecord oRecord;
    oRecord.fHasDacl = true;
    oRecord.voDacl.push_back({platform::ACCESS_ALLOWED_ACE_TYPE, 0, 1, u"S-1-1-0"});
    const platform::SecurityRecord oBefore = oRecord;
    if (!platform::ParseSecurityRecord(sText, oRecord))
    {
        if (!(oRecord == oBefore))
            std::abort();
        return 0;
    }
    platform::SecurityRecord oAgain;
    if (!platform::ParseSecurityRecord(platform::FormatSecurityRecord(oRecord), oAgain) ||
        !(oAgain == oRecord))
        std::abort();
    // Judging a token against what was read never fails.
    platform::IsAccessAllowed(oRecord, platform::MakeLocalUserToken(u"fuzz", 1234), 0x40000000);
    return 0;
}
