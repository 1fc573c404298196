// The compressor of the platform's cabinet library: builds a cabinet from
// files that it reads, and writes, only through the caller's callbacks.
#pragma once

#include "platform/cabinet/cabinettypes.h"
#include "platform/exports.h"

#include <memory>
#include <string_view>

namespace platform
{

/// Builds one cabinet at a time. Files are added one after another into the
/// current folder (a new folder starts when the compression changes or the
/// folder's compressed size passes the threshold); FlushFolder ends the
/// folder, FlushCabinet writes the cabinet through the Open and Write
/// callbacks under CabinetParameters::sCabinetPath + sCabinetName. The data
/// blocks wait in a temporary file of the callbacks (GetTempFile, Open, Write,
/// Seek, Read, Delete) until the cabinet is written.
///
/// MSZIP blocks hold at most 32768 bytes each, carry the published checksum,
/// and may refer back into the block before them. Cabinet sets (a cabinet that
/// continues in another) are not written: data that does not fit one cabinet
/// fails with kCompressorErrorFormatLimit.
///
/// Throws nothing of its own: every call answers false on failure and fills
/// the error record given to Create; after a failure only Destroy may follow.
/// An exception thrown by a callback passes through, the source file closed;
/// the destructor still deletes the temporary file. One thread at a time.
class QDPLATFORM_API CabinetCompressor
{
public:
    /// A compressor that writes the cabinet described by `oParameters`; it
    /// keeps references to `oError` and `oCallbacks`, which must outlive it.
    /// Null on failure (kCompressorErrorTemporaryFile, kCompressorErrorBadArgument
    /// for a name longer than 255 bytes, kCompressorErrorAllocation).
    static std::unique_ptr<CabinetCompressor> Create(CabinetError& oError,
                                                     ICabinetCompressionCallbacks& oCallbacks,
                                                     const CabinetParameters& oParameters);

    /// Calls Destroy when it has not been called.
    virtual ~CabinetCompressor() = default;
    CabinetCompressor(const CabinetCompressor&) = delete;
    CabinetCompressor& operator=(const CabinetCompressor&) = delete;

    /// Reads the file `sSourceFile` (opened through GetOpenInfo) to its end and
    /// adds it to the current folder under the name `sNameInCabinet` (1 to 255
    /// bytes). `eCompression` is kCabinetCompressionMszip or
    /// kCabinetCompressionNone; others fail with kCompressorErrorBadCompressionType.
    virtual bool AddFile(std::string_view sSourceFile, std::string_view sNameInCabinet,
                         bool fRunAfterExtraction, CabinetCompressionEnum eCompression) = 0;

    /// Ends the current folder; true when there is none.
    virtual bool FlushFolder() = 0;

    /// Ends the current folder and writes the cabinet of every file added
    /// since the last FlushCabinet. The next file starts a new cabinet whose
    /// number is one higher.
    virtual bool FlushCabinet() = 0;

    /// Closes and deletes the temporary file. False when a callback fails;
    /// the compressor is unusable afterwards either way.
    virtual bool Destroy() = 0;

protected:
    CabinetCompressor() = default;
};

}  // namespace platform
