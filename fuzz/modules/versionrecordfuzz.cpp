// Any bytes as a library file whose version is asked, as the operating
// system's facade asks it: the record read is the file's own sixteen bytes or
// nothing, and the version and language are those of the record.
#include "environment/operatingsystem.h"
#include "fuzzsupport.h"
#include "platform/modules/versionrecord.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace
{

std::uint32_t Le32(const std::vector<std::uint8_t>& vb, std::size_t uOffset)
{
    return static_cast<std::uint32_t>(vb[uOffset]) |
           (static_cast<std::uint32_t>(vb[uOffset + 1]) << 8) |
           (static_cast<std::uint32_t>(vb[uOffset + 2]) << 16) |
           (static_cast<std::uint32_t>(vb[uOffset + 3]) << 24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pbData, std::size_t cbData)
{
    qdfuzz::EnsureMachineRoot("versionrecord");
    static const std::u16string s_sFile =
        qdfuzz::MachineFile(u"C:\\ProgramData\\versionrecordfuzz", u"fuzz.dll");
    qdfuzz::WriteMachineFile(s_sFile, pbData, cbData);

    std::vector<std::uint8_t> vbRecord{1, 2, 3};
    const LSTATUS lStatus = platform::ReadFileVersionRecord(s_sFile, vbRecord);
    if (lStatus == ERROR_SUCCESS)
    {
        // The record is 16 bytes that the file holds.
        qdfuzz::Check(vbRecord.size() == 16);
        qdfuzz::Check(std::search(pbData, pbData + cbData, vbRecord.begin(), vbRecord.end()) !=
                      pbData + cbData);
    }
    else
    {
        qdfuzz::Check(lStatus == ERROR_BAD_EXE_FORMAT || lStatus == ERROR_RESOURCE_TYPE_NOT_FOUND ||
                      lStatus == ERROR_INVALID_DATA);
        qdfuzz::Check(vbRecord == (std::vector<std::uint8_t>{1, 2, 3}));
    }

    // Through the facade: a version only from a record with the signature.
    OperatingSystem oSystem;
    std::uint64_t uiVersion = 1;
    const bool fVersion = oSystem.GetFileVersion(CVString(s_sFile.c_str()), uiVersion);
    const bool fSigned = lStatus == ERROR_SUCCESS && Le32(vbRecord, 0) == 0xFEEF04BD;
    qdfuzz::Check(fVersion == fSigned);
    qdfuzz::Check(uiVersion ==
                  (fSigned ? (std::uint64_t{Le32(vbRecord, 4)} << 32) | Le32(vbRecord, 8) : 0));
    if (fSigned)
        qdfuzz::Check(oSystem.GetFileLanguage(CVString(s_sFile.c_str())) == Le32(vbRecord, 12));
    return 0;
}
