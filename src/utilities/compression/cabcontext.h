// CabContext: what the compression and the decompression context share: the
// two pseudo-files of one run of the cabinet library, its error record and
// the registry membership.
#pragma once

#include "platform/cabinet/cabinettypes.h"
#include "utilities/compression/cabfileobjectmanager.h"
#include "utilities/utilitiesdll/cvstring.h"

class CabAbstractFile;

/// Binds one input and one output pseudo-file (not owned) to one run of the
/// cabinet library. Construction registers a user of CabFileObjectManager,
/// points both files at the context's error text and adds them to the
/// registry (not owned); destruction undoes the first two, and the registry
/// forgets its entries when its last user leaves. One thread at a time.
class CabContext
{
public:
    CabContext(CabAbstractFile& oInputFile, CabAbstractFile& oOutputFile);
    virtual ~CabContext();
    CabContext(const CabContext&) = delete;
    CabContext& operator=(const CabContext&) = delete;

    /// Does nothing.
    virtual void Dump() const {}
    /// The name of an error code of the library.
    virtual CVString GetErrorCodeName(int iCode) const = 0;

    /// Size of the name buffers of the library.
    static constexpr int kcbNameBuffer = 256;
    /// The file's name part (after the last backslash) into `achBuffer` in the
    /// ANSI code page. A part that does not fit (with its terminating zero) or
    /// cannot be converted throws ExceptionFileOperationCompression.
    static void GetNameWithoutPathFromFileObject(const CabAbstractFile& oFile,
                                                 char (&achBuffer)[kcbNameBuffer]);
    /// The path part, up to and including the last backslash (empty without one).
    static void GetPathFromFileObject(const CabAbstractFile& oFile,
                                      char (&achBuffer)[kcbNameBuffer]);
    /// The full name.
    static void GetPathAndNameFromFileObject(const CabAbstractFile& oFile,
                                             char (&achBuffer)[kcbNameBuffer]);

    const CVString& GetErrorText() const { return m_sErrorText; }
    const platform::CabinetError& GetError() const { return m_oError; }

protected:
    /// Empties the error text (after every successful library call).
    void ClearErrorText() { m_sErrorText.Empty(); }
    void AppendErrorText(const CVString& sLine) { m_sErrorText += sLine; }

    CabFileObjectManager::UserScope
        m_oRegistryUser;  ///< first: registered before the files are added
    CabAbstractFile& m_roInputFile;
    CabAbstractFile& m_roOutputFile;
    platform::CabinetError m_oError;  ///< filled by the library
    CVString m_sErrorText;            ///< what both files append their failures to
};
