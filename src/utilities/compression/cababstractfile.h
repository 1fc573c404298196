// CabAbstractFile: a file as the cabinet contexts' callbacks see it, either a
// byte buffer (CabBufferAsFile) or a file on disk (CabFile).
#pragma once

#include "platform/wintypes.h"
#include "utilities/compression/cababstractopenfileinstance.h"
#include "utilities/utilitiesdll/cvstring.h"

#include <cstdint>
#include <memory>
#include <vector>

/// A named file with its list of open instances. The operations answer the
/// cabinet library's callbacks: they return -1 on failure with an errno value
/// in `iError`, and append one diagnostic line to the shared error text of the
/// context that uses the file (or to the file's own text when none is shared).
/// Nothing reads these texts but a debugger. One thread at a time.
class CabAbstractFile
{
public:
    explicit CabAbstractFile(const CVString& sFullName);
    virtual ~CabAbstractFile();
    CabAbstractFile(const CabAbstractFile&) = delete;
    CabAbstractFile& operator=(const CabAbstractFile&) = delete;

    /// Reads up to `cb` bytes at the position of the instance `llHandle`;
    /// returns the count read (0 at the end) or -1.
    virtual std::int32_t ReadCabFile(std::int64_t llHandle, void* pv, std::uint32_t cb,
                                     int& iError) = 0;
    /// Writes `cb` bytes; returns the count written or -1.
    virtual std::int32_t WriteCabFile(std::int64_t llHandle, const void* pv, std::uint32_t cb,
                                      int& iError) = 0;
    /// Moves the position (origin 0, 1, 2: from the start, the position, the
    /// end); returns the new position or -1.
    virtual std::int32_t SeekCabFile(std::int64_t llHandle, std::int32_t lOffset, int iOrigin,
                                     int& iError) = 0;
    /// Deletes the file; 0 or -1.
    virtual int DeleteCabFile(int& iError) = 0;
    /// A new temporary file of the same kind; its name goes into `pszBuffer`
    /// (`cbBuffer` bytes, the terminating zero included). Null on failure.
    virtual std::unique_ptr<CabAbstractFile> GetTempCabFile(char* pszBuffer, int cbBuffer) = 0;
    /// Opens the file for reading and gives its DOS date, time and attributes;
    /// returns the handle or -1.
    virtual std::int64_t GetOpenInfo(WORD& wDate, WORD& wTime, WORD& wAttributes, int& iError) = 0;
    /// Does nothing.
    virtual void Dump() const {}
    /// A new open instance (handle -1 when the file cannot be opened).
    virtual std::unique_ptr<CabAbstractOpenFileInstance> DoOpenCabFile(int iFlags, int iMode,
                                                                       int& iError) = 0;
    /// Closes the instance's handle; 0 or -1.
    virtual int DoCloseCabFile(std::int64_t llHandle, int& iError) = 0;

    /// DoOpenCabFile, then lists (a clone of) the new instance unless its
    /// handle is -1 or listed already; returns the handle.
    std::int64_t OpenCabFile(int iFlags, int iMode, int& iError);
    /// DoCloseCabFile, then removes and destroys the listed instance.
    int CloseCabFile(std::int64_t llHandle, int& iError);

    const CVString& GetFullName() const { return m_sFullName; }
    /// The listed instance of that handle, or null.
    CabAbstractOpenFileInstance* FindOpenInstance(std::int64_t llHandle) const;
    bool HasOpenInstance(std::int64_t llHandle) const
    {
        return FindOpenInstance(llHandle) != nullptr;
    }
    /// The handles of every listed instance.
    std::vector<std::int64_t> GetOpenHandles() const;

    /// Points the file at the error text of the context that uses it; null
    /// goes back to the file's own text.
    void SetSharedErrorText(CVString* psSharedErrorText)
    {
        m_psSharedErrorText = psSharedErrorText;
    }
    /// The text that failures are appended to.
    const CVString& GetErrorText() const
    {
        return m_psSharedErrorText != nullptr ? *m_psSharedErrorText : m_sErrorText;
    }

protected:
    /// Appends one diagnostic line (failures only).
    void AppendErrorText(const CVString& sLine);
    CVString* GetSharedErrorText() const { return m_psSharedErrorText; }

private:
    CVString m_sFullName;
    std::vector<std::unique_ptr<CabAbstractOpenFileInstance>> m_vpoOpenInstances;
    CVString m_sErrorText;
    CVString* m_psSharedErrorText = nullptr;  ///< the context's text, not owned
};
