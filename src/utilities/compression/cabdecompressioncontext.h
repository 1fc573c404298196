// CabDecompressionContext: one run of the platform cabinet decompressor that
// expands the one file of the cabinet in the input pseudo-file into the
// output pseudo-file.
#pragma once

#include "platform/cabinet/cabinetdecompressor.h"
#include "utilities/compression/cabcontext.h"

#include <memory>

/// Drives the decompressor: OpenCabinetContext, ValidateCabinet,
/// DecompressCabinetFile, CloseCabinetContext. Only an entry named exactly as
/// the output file is expanded, and only once: any other entry stops the
/// expansion (ExceptionCompression), so the expansion writes nothing but its
/// output. Failures of the library throw ExceptionCompression, failures to
/// open or close the input ExceptionFileOperationCompression (empty messages).
/// The destructor closes a context that is still open without throwing.
class CabDecompressionContext final : public CabContext,
                                      private platform::ICabinetFileCallbacks,
                                      private platform::ICabinetNotificationHandler
{
public:
    CabDecompressionContext(CabAbstractFile& oInputFile, CabAbstractFile& oOutputFile);
    ~CabDecompressionContext() override;

    void OpenCabinetContext();
    /// Opens the input (read-only, binary, sequential), asks whether it is a
    /// cabinet and closes it again.
    void ValidateCabinet();
    /// Expands the cabinet of the input file.
    void DecompressCabinetFile();
    void CloseCabinetContext(bool fThrowOnFailure);

    CVString GetErrorCodeName(int iCode) const override;

private:
    platform::CabinetFileHandle Open(std::string_view sName, int iFlags, int iMode,
                                     int& iErrno) override;
    std::int32_t Read(platform::CabinetFileHandle hFile, void* pv, std::uint32_t cb,
                      int& iErrno) override;
    std::int32_t Write(platform::CabinetFileHandle hFile, const void* pv, std::uint32_t cb,
                       int& iErrno) override;
    int Close(platform::CabinetFileHandle hFile, int& iErrno) override;
    std::int32_t Seek(platform::CabinetFileHandle hFile, std::int32_t lOffset, int iOrigin,
                      int& iErrno) override;
    /// Buffer files let the expansion read and write them in place.
    const void* GetReadBuffer(platform::CabinetFileHandle hFile, std::uint32_t cb) override;
    void* GetWriteBuffer(platform::CabinetFileHandle hFile, std::uint32_t cb) override;
    std::int32_t CommitWriteBuffer(platform::CabinetFileHandle hFile, std::uint32_t cbUsed,
                                   int& iErrno) override;
    /// The notification slot.
    platform::CabinetFileHandle Notify(platform::CabinetNotificationEnum eType,
                                       const platform::CabinetNotification& oNotification) override;

    std::unique_ptr<platform::CabinetDecompressor> m_poDecompressor;  ///< empty when closed
    bool m_fOutputWritten = false;  ///< the one entry has been expanded
};
