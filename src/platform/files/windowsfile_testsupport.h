// Whole files at Windows paths, written and read back through the platform's
// File, for tests that look at what lands on disk.
#pragma once

#include "platform/files/file.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace windowsfile
{

/// Writes `oData` (text or bytes: anything with data() and size()) as the
/// whole of file `sPath`, replacing what was there; the test fails where the
/// file cannot be created or written.
template <class Data>
void WriteWhole(const std::u16string& sPath, const Data& oData)
{
    platform::File oFile;
    ASSERT_EQ(platform::File::Open(sPath, platform::GENERIC_WRITE, platform::CREATE_ALWAYS, oFile),
              ERROR_SUCCESS);
    DWORD cbWritten = 0;
    ASSERT_EQ(oFile.Write(oData.data(), static_cast<DWORD>(oData.size()), cbWritten),
              ERROR_SUCCESS);
    ASSERT_EQ(cbWritten, oData.size());
}

/// The whole of file `sPath` as `Data` (std::string or a vector of bytes);
/// `oMissing` when the file cannot be opened or read.
template <class Data>
Data ReadWhole(const std::u16string& sPath, const Data& oMissing = {})
{
    platform::File oFile;
    std::uint64_t cbSize = 0;
    if (platform::File::Open(sPath, platform::GENERIC_READ, platform::OPEN_EXISTING, oFile) !=
            ERROR_SUCCESS ||
        oFile.GetSize(cbSize) != ERROR_SUCCESS)
        return oMissing;
    Data oData(static_cast<std::size_t>(cbSize), {});
    DWORD cbRead = 0;
    if (oFile.Read(oData.data(), static_cast<DWORD>(oData.size()), cbRead) != ERROR_SUCCESS)
        return oMissing;
    oData.resize(cbRead);
    return oData;
}

}  // namespace windowsfile
