// The version record of a library, read from the bytes of its file: the ELF
// note that the build writes (platform/modules/versionnote.h). The file is
// never loaded, so none of its code runs.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace platform
{

/// Reads the version record (the 16 bytes of versionnote.h) of the file that
/// `sName` stands for (a module name or path, as MapModuleName maps it; a file
/// below the machine root is opened with the access check of File::Open).
/// `vbRecord` gets the record's bytes on success and is left unchanged
/// otherwise. ERROR_FILE_NOT_FOUND when there is no such file;
/// ERROR_BAD_EXE_FORMAT for a file that is not a little-endian ELF file or
/// whose headers are cut short (a program-header table the file does not hold
/// whole is refused before it is read: no read asks for more than the file
/// holds); ERROR_RESOURCE_TYPE_NOT_FOUND for one without
/// the note; ERROR_INVALID_DATA for a note whose record is shorter than 16
/// bytes or runs past its segment or the file; the file service's codes
/// otherwise.
QDPLATFORM_API LSTATUS ReadFileVersionRecord(std::u16string_view sName,
                                             std::vector<std::uint8_t>& vbRecord);

/// The same for a real file.
QDPLATFORM_API LSTATUS ReadRealFileVersionRecord(const std::filesystem::path& oFile,
                                                 std::vector<std::uint8_t>& vbRecord);

}  // namespace platform
