// SimpleFile: whole files and byte ranges of files read and written as byte
// buffers; the file class of every library of the system.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

/// What ReadTheFile of SimpleFile does with the bytes it reads.
enum _CharacterEncodingMode : int
{
    kCharacterEncodingAsStored = 0,              ///< the bytes as they are in the file
    kCharacterEncodingWithoutByteOrderMark = 1,  ///< a leading byte-order mark removed
};

/// What a write or delete does about the read-only attribute first.
enum FileAttributeActionEnum : int
{
    kFileAttributeActionNone = 1,           ///< (and any value but 2) leave the attributes alone
    kFileAttributeActionClearReadOnly = 2,  ///< clear the read-only attribute first
};

/// Share modes of the range operations (Windows numbers). This platform has
/// no sharing modes: other openers are never refused, so the values only
/// document what the caller allows.
inline constexpr DWORD kFileShareRead = 0x00000001;
inline constexpr DWORD kFileShareWrite = 0x00000002;

/// A file named by its full Windows-form name. Reads and writes throw
/// `ExceptionCreateFileForReading`, `ExceptionReadFile`,
/// `ExceptionCreateFileForWriting` or `ExceptionWriteFile` (empty messages) for
/// every failure; the file is closed before an exception leaves. A whole-file
/// write goes to a temporary file in the same folder, is flushed to the disk
/// and then renamed over the target, so a failed write leaves the old file
/// as it was and no partial file. The queries never throw. Sizes, offsets and
/// counts are 32-bit: files of 4 GB or more are not read. An object belongs to
/// one thread at a time.
class QDSUPPORT_API SimpleFile
{
public:
    SimpleFile(const CVString& sFullFileName, _CharacterEncodingMode eMode);
    virtual ~SimpleFile();
    SimpleFile(const SimpleFile&) = default;
    SimpleFile& operator=(const SimpleFile&) = default;

    CVString GetFullFileName() const { return m_sFullFileName; }

    /// The whole file into `oOut` (replaced). With `dwMaximumSize` not 0, a
    /// larger file throws `ExceptionReadFile`. In mode 1 a leading byte-order
    /// mark is removed (00 00 FE FF, FF FE 00 00, FE FF, FF FE, EF BB BF,
    /// tested in this order).
    virtual void ReadTheFile(ByteBuffer& oOut, DWORD dwMaximumSize);

    /// `dwCount` bytes from `dwOffset` into `oOut` (exactly that many, else
    /// `ExceptionReadFile`). No byte-order mark handling.
    virtual void ReadFromTheFile(DWORD dwShareMode, DWORD dwOffset, DWORD dwCount,
                                 ByteBuffer& oOut);

    /// Replaces the whole file by `oData`; the folder must exist.
    virtual void WriteTheFile(const ByteBuffer& oData, FileAttributeActionEnum eAction);

    /// Writes `dwCount` bytes of `pbData` at `dwOffset`, creating the file when
    /// missing and keeping the rest of its content. Not atomic: a failure may
    /// leave part of the bytes written.
    virtual void WriteToTheFile(DWORD dwShareMode, DWORD dwOffset, DWORD dwCount,
                                const BYTE* pbData, FileAttributeActionEnum eAction);

    bool FileExists() const;
    static bool DoesFileExist(const CVString& sFullFileName);

    /// Deletes the file; with action 2 a read-only file is made writable first
    /// (otherwise deleting it fails). False when the delete failed.
    bool DeleteTheFile(FileAttributeActionEnum eAction);
    static bool DeleteTheFile(const CVString& sFullFileName, FileAttributeActionEnum eAction);

    /// Clears the read-only attribute when it is set; false when the file's
    /// attributes cannot be read or changed.
    bool EnsureFileIsWritable();
    static bool EnsureFileIsWritable(const CVString& sFullFileName);

protected:
private:
    CVString m_sFullFileName;
    _CharacterEncodingMode m_eMode;
};
