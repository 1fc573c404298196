// The base of filters that copy a byte stream: the pipeline's read stream to
// its write stream, in blocks of 4096 bytes.
#pragma once

#include "filterpipeline/filterutilities/filterbase.h"
#include "platform/exports.h"
#include "platform/wintypes.h"
#include "platform/xps/xpsinterfaces.h"

/// Derived filters replace `StartOperation` or use the copy loop as it is.
/// The three further interface slots are for derived filters; the object
/// releases what they hold.
class QDTICKET_API VStreamFilterBase : public FilterBase
{
public:
    VStreamFilterBase();

    /// Copies until the end of the input, an empty read or a failure.
    HRESULT StartOperation() override;
    /// Closes the write stream and releases it.
    void CloseWriter() override;
    /// Takes the read and write streams from the communicator: E_PENDING
    /// without one; E_FAIL, with a shutdown request, when they answer other
    /// interfaces.
    virtual HRESULT InitialiseVStreamIO();

protected:
    ~VStreamFilterBase() override;

    IPrintReadStream* m_poReader = nullptr;
    IPrintWriteStream* m_poWriter = nullptr;
    IUnknown* m_poExtra1 = nullptr;
    IUnknown* m_poExtra2 = nullptr;
    IUnknown* m_poExtra3 = nullptr;
};
