// CabCompressionContext: one run of the platform cabinet compressor that
// turns the input pseudo-file into a cabinet in the output pseudo-file.
#pragma once

#include "platform/cabinet/cabinetcompressor.h"
#include "utilities/compression/cabcontext.h"

#include <memory>

/// Drives the compressor: OpenCabinetContext, AddFile, FlushFolder,
/// FlushCabinet, CloseCabinetContext, each one library call that throws
/// ExceptionCompression when it fails (empty message; the reason is in the
/// error record and the error text). Answers the library's callbacks from the
/// registry of pseudo-files; the library's temporary files are buffer files,
/// so nothing touches the disk. The destructor closes a context that is
/// still open without throwing.
class CabCompressionContext final : public CabContext,
                                    private platform::ICabinetCompressionCallbacks
{
public:
    CabCompressionContext(CabAbstractFile& oInputFile, CabAbstractFile& oOutputFile);
    ~CabCompressionContext() override;

    /// Creates the library context: one cabinet named after the output file
    /// (its name part; its path part as the cabinet path), at most 0x7FFFFFFF
    /// bytes, no reserved areas, set identifier 12345.
    void OpenCabinetContext();
    /// Adds the input file (its full name as source, its name part as the name
    /// in the cabinet), MSZIP-compressed.
    void AddFile();
    void FlushFolder();
    /// Writes the cabinet, without asking for a further one.
    void FlushCabinet();
    /// Destroys the library context; a failure throws only with `fThrowOnFailure`.
    void CloseCabinetContext(bool fThrowOnFailure);

    CVString GetErrorCodeName(int iCode) const override;

private:
    // The library's callbacks.
    platform::CabinetFileHandle Open(std::string_view sName, int iFlags, int iMode,
                                     int& iErrno) override;
    std::int32_t Read(platform::CabinetFileHandle hFile, void* pv, std::uint32_t cb,
                      int& iErrno) override;
    std::int32_t Write(platform::CabinetFileHandle hFile, const void* pv, std::uint32_t cb,
                       int& iErrno) override;
    int Close(platform::CabinetFileHandle hFile, int& iErrno) override;
    std::int32_t Seek(platform::CabinetFileHandle hFile, std::int32_t lOffset, int iOrigin,
                      int& iErrno) override;
    int Delete(std::string_view sName, int& iErrno) override;
    bool GetTempFile(char* pszName, int cbName) override;
    platform::CabinetFileHandle GetOpenInfo(std::string_view sName, std::uint16_t& wDate,
                                            std::uint16_t& wTime, std::uint16_t& wAttributes,
                                            int& iErrno) override;
    int FilePlaced(const platform::CabinetParameters& oParameters, std::string_view sFile,
                   std::uint32_t cbFile, bool fContinuation) override;
    std::int32_t Status(platform::CabinetStatusEnum eStatus, std::uint32_t cb1,
                        std::uint32_t cb2) override;
    /// The status callback's work.
    std::int32_t DoFciGetStatus(platform::CabinetStatusEnum eStatus, std::uint32_t cb1,
                                std::uint32_t cb2);

    void ThrowUnlessDone(bool fDone);

    std::unique_ptr<platform::CabinetCompressor> m_poCompressor;  ///< empty when closed
};
