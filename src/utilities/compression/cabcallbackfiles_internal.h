// The file callbacks that both cabinet contexts answer from the registry of
// pseudo-files.
#pragma once

#include "platform/cabinet/cabinettypes.h"

#include <cstdint>
#include <string_view>

namespace cabcallbackfiles_internal
{

/// Finds the file by name (an unknown name is a file on disk, which the
/// registry then owns) and opens it.
platform::CabinetFileHandle OpenByName(std::string_view sName, int iFlags, int iMode, int& iErrno);
std::int32_t ReadByHandle(platform::CabinetFileHandle hFile, void* pv, std::uint32_t cb,
                          int& iErrno);
std::int32_t WriteByHandle(platform::CabinetFileHandle hFile, const void* pv, std::uint32_t cb,
                           int& iErrno);
std::int32_t SeekByHandle(platform::CabinetFileHandle hFile, std::int32_t lOffset, int iOrigin,
                          int& iErrno);
/// -1 for handle -1 and for a handle no file lists.
int CloseByHandle(platform::CabinetFileHandle hFile, int& iErrno);

}  // namespace cabcallbackfiles_internal
