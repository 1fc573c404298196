// A file of the fuzz process's own machine root (fuzzmachineroot.h) that
// holds an input, written through the platform's files as the system writes
// its own, so that what the platform knows of the machine's files is never
// passed by a write of its own.
#pragma once

#include "fuzzmachineroot.h"
#include "platform/files/file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace qdfuzz
{

/// Replaces the file with the bytes; aborts when it cannot be written whole
/// (a check that then failed would blame the reader for bytes it never got).
inline void WriteMachineFile(std::u16string_view sWindowsPath, const std::uint8_t* pbData,
                             std::size_t cbData)
{
    platform::File oFile;
    DWORD cbWritten = 0;
    if (platform::File::Open(sWindowsPath, platform::GENERIC_WRITE, platform::CREATE_ALWAYS,
                             oFile) != ERROR_SUCCESS ||
        (cbData != 0 &&
         oFile.Write(pbData, static_cast<DWORD>(cbData), cbWritten) != ERROR_SUCCESS) ||
        cbWritten != cbData)
        std::abort();
}

}  // namespace qdfuzz
