// The per-job data that the UI plug-in leaves for the code that runs later in
// the job's life (print filters, renderer), kept in the print system's own
// record of the job: the parameters string of the job's level-2 information.
//
// Record (UTF-16, no white space anywhere; other text may stand among the
// entries and is left in place):
//   string entry   "S" <index, unsigned decimal> "=" <encoded value> ";"
//   number entry   "L" <index> "=" <value, signed 32-bit decimal> ";"
// A new entry goes in front of the record; a read takes the first entry of
// its key from the front, so the newest wins. A string value is stored unit
// by unit: e = ((c & 0xFF00) + 0x3000) mod 0x10000 + (c's low byte with its
// nibbles swapped), so "abc" is U+3016 U+3026 U+3036 and no separator or
// white space stays in a value. Byte buffers are string entries holding their
// Base64 text (CR LF after every 76 characters).
//
// Indexes in use by the writers (one index, at most one live entry of each
// kind): 13, 14, 25, 26, 27 strings and 15, 29 numbers (job accounting);
// 30 (secure print, document events); 31, 33, 34, 45, 46, 47 (start of
// document); 37, 38, 39, 42 strings and 43, 44 byte buffers (LAN fax); 51
// (directory-authenticated printing).
#pragma once

#include "environment/printjob.h"
#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/cvstring.h"

/// The parameter numbers that more than one library writes or reads, one
/// table for the writers and the readers; the document events write further
/// ones (31, 33, 34, 38 to 47). Sent to the device; never renumber.
namespace ClientJobParameter
{
inline constexpr int kAccountingUserId = 13;
inline constexpr int kAccountId = 14;
inline constexpr int kAccountTypeIndex = 15;  ///< number
inline constexpr int kBillingId = 25;
inline constexpr int kUserIdPasscode = 26;
inline constexpr int kBillingIdPasscode = 27;
inline constexpr int kEnterAtDevice = 29;  ///< number
inline constexpr int kSecurePrintPasscode = 30;
/// The job's watermark description, written by the start of the document
/// and read back by the XPS filter.
inline constexpr int kJobWatermark = 37;
inline constexpr int kSmartCardIdentity = 45;
inline constexpr int kDirectoryUserName = 51;
}  // namespace ClientJobParameter

/// Reads and changes the client job data record of one job. The record is
/// read once at construction and written whole by `CommitAdditions`: changes
/// another process makes in between are overwritten. Nothing throws except
/// the standard out-of-memory exception: a job that cannot be read, or whose
/// information from the print system is malformed (a buffer shorter than the
/// record, a parameters string that does not end inside the buffer), gives an
/// empty record, reads that answer false and a commit that writes nothing.
/// One object belongs to one thread. The printer handle is the caller's and
/// must stay open while the object lives.
class QDSUPPORT_API ClientJobDataReaderWriter
{
public:
    ClientJobDataReaderWriter(HANDLE hPrinter, DWORD dwJobId);
    virtual ~ClientJobDataReaderWriter();
    ClientJobDataReaderWriter(const ClientJobDataReaderWriter&) = delete;
    ClientJobDataReaderWriter& operator=(const ClientJobDataReaderWriter&) = delete;

    virtual void Dump() const {}

    /// The newest string entry of `iIndex`, restored; false (and `sValue`
    /// empty) when there is none or it is malformed. An empty value is a
    /// success.
    bool GetStringFromParameterList(int iIndex, CVString& sValue) const;
    /// The newest number entry of `iIndex` (its leading decimal integer; 0 when
    /// it has none); false (and 0) when there is none.
    bool GetLongFromParameterList(int iIndex, LONG& lValue) const;
    /// The newest string entry of `iIndex` decoded from Base64 (characters
    /// outside the alphabet skipped); false when there is none or the decoder
    /// fails.
    bool GetByteBufferFromParameterList(int iIndex, ByteBuffer& oBytes) const;

    /// Puts a string entry in front of the record (an older entry of the
    /// index stays: remove it first). UTF-16 units whose stored form would be
    /// a separator, white space or a zero (U+D000, U+D002, U+D00A, U+D058,
    /// U+D090 to U+D0D0 in steps of 16, U+D0B3, U+D0D3) are stored as U+FFFD.
    void AddToParameterList(int iIndex, const CVString& sValue);
    /// Puts a number entry in front of the record.
    void AddToParameterList(int iIndex, LONG lValue);
    /// Removes the first entry of `iIndex`, string or number, found by its
    /// whole key; false, with the record unchanged, when there is none or no
    /// ";" ends it.
    bool RemoveFromParameterList(int iIndex);
    /// Writes the whole record into the job (read again first, so that its
    /// other fields are current; its place in the queue is kept). Does
    /// nothing when the job was not read at construction or cannot be read
    /// now; a failed write is not reported.
    void CommitAdditions();

    /// The record as read and changed so far.
    const CVString& GetRecord() const { return m_sRecord; }

    /// The parameters string of a level-2 job record of `cbBuffer` bytes at
    /// `pbBuffer`, as the print system answered it; false when the buffer is
    /// shorter than the record or the string does not lie, with its
    /// terminator, inside the buffer.
    static bool ReadParametersFromJobInfo(const BYTE* pbBuffer, DWORD cbBuffer,
                                          CVString& sParameters);

protected:
    static CVString EncodeCharsDisallowedInValues(const CVString& sValue);
    static CVString RestoreCharsDisallowedInValues(const CVString& sValue);

private:
    /// The text between "=" and ";" of the first entry with key
    /// `chType` + index + "="; false when there is none or it is malformed.
    bool FindEntryText(char16_t chType, int iIndex, CVString& sText) const;

    HANDLE m_hPrinter;  ///< not owned
    DWORD m_dwJobId;
    PrintJob m_oPrintJob;     ///< owns the buffer of the job's level-2 information
    const BYTE* m_pbJobInfo;  ///< that information; null when not read or refused
    CVString m_sRecord;
};
