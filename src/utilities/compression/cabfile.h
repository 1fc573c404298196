// CabFile: a file on disk seen as a file by the cabinet contexts.
#pragma once

#include "platform/files/file.h"
#include "utilities/compression/cababstractfile.h"

#include <cstdint>
#include <memory>

/// A pseudo-file over the file on disk of its full (Windows-form) name,
/// through the platform's file service. The contexts use one only for names
/// that no registered pseudo-file has. Open flags and modes are those of the
/// Windows run-time library (platform/cabinet/cabinettypes.h). Handles come
/// from a counter of their own, below the buffer handles. The name is taken in
/// the ANSI code page, at most 260 characters.
class CabFile final : public CabAbstractFile
{
public:
    explicit CabFile(const CVString& sFullName);
    ~CabFile() override;

    std::int32_t ReadCabFile(std::int64_t llHandle, void* pv, std::uint32_t cb,
                             int& iError) override;
    std::int32_t WriteCabFile(std::int64_t llHandle, const void* pv, std::uint32_t cb,
                              int& iError) override;
    std::int32_t SeekCabFile(std::int64_t llHandle, std::int32_t lOffset, int iOrigin,
                             int& iError) override;
    /// Closes every open instance, then removes the file.
    int DeleteCabFile(int& iError) override;
    /// A new file name in the user's temporary folder (prefix "FCI"), whose
    /// file is created to reserve the name and removed again.
    std::unique_ptr<CabAbstractFile> GetTempCabFile(char* pszBuffer, int cbBuffer) override;
    /// Opens for reading; the last-write time in local time as DOS date and
    /// time; the read-only attribute (the only one this platform keeps).
    std::int64_t GetOpenInfo(WORD& wDate, WORD& wTime, WORD& wAttributes, int& iError) override;
    std::unique_ptr<CabAbstractOpenFileInstance> DoOpenCabFile(int iFlags, int iMode,
                                                               int& iError) override;
    int DoCloseCabFile(std::int64_t llHandle, int& iError) override;

private:
    // The open platform file of the handle, or null.
    platform::File* GetOpenFile(std::int64_t llHandle) const;
};
