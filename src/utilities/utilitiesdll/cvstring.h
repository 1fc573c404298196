// CVString: the one text type of the system. UTF-16 code units in char16_t,
// one shared reference-counted buffer per text, copied only before a write.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"
#include "utilities/utilitiesdll/cvstringformatarg.h"

#include <array>
#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

class ByteBuffer;

/// The header in front of the characters of every `CVString` buffer. The
/// characters (capacity + 1 units) follow the header immediately; the unit at
/// index length is always 0.
struct CVStringData
{
    /// Strings sharing the buffer (1 or more); -1 for a locked buffer and for
    /// the shared empty buffer. Changed only with atomic operations.
    std::atomic<std::int32_t> nRefs;
    std::int32_t nDataLength;   ///< characters in use, terminator not counted
    std::int32_t nAllocLength;  ///< characters the buffer holds, terminator slot not counted

    char16_t* data() { return reinterpret_cast<char16_t*>(this + 1); }
};

/// The buffer that every empty string points at: count -1, length 0,
/// capacity 0 and one 0 unit. Never counted, never freed.
struct CVStringEmptyBuffer
{
    CVStringData oHeader;
    char16_t chTerminator;
};

/// A text of UTF-16 code units. Copies share the buffer (the count is changed
/// with interlocked operations, so a copy may go to another thread); an
/// operation that changes characters first makes the buffer its own. The
/// object is one pointer wide and has no virtual functions. One object must
/// not be used from two threads at once.
///
/// Allocation failure throws `std::bad_alloc` and leaves the string as it was.
/// Searches, case changes, trimming and tokenising stop at the first 0 unit;
/// `Replace` of one character, `Remove` and `IsContainNumericCharsOnly` look
/// at the whole length.
///
/// Formatting (`Format`, `FormatString`, `FormatV`) takes a printf-style
/// format with the Microsoft meanings of the conversions: %s and %ls are
/// UTF-16 text, %S and %hs 8-bit (ANSI) text, %c a UTF-16 unit and %C an 8-bit
/// character, d i u o x X are 32 bits unless prefixed by I64 (or I, ll, j, z,
/// t), and %ld %lu %lx stay 32 bits. The arguments carry their types, so text
/// given to a text conversion is shown as the text it is; an argument that
/// does not fit its conversion (or a missing one) prints the marker
/// "<!%...!>" with the conversion, and %n prints that marker and writes
/// nothing.
class QDSUPPORT_API CVString
{
public:
    // Construction, assignment and destruction.
    CVString() noexcept : m_pchData(EmptyChars()) {}
    /// Shares the buffer; a locked buffer's text is copied instead.
    CVString(const CVString& sOther) : m_pchData(sOther.m_pchData)
    {
        // Inline, as copies are made everywhere: one interlocked increment.
        CVStringData* pData = sOther.GetData();
        if (pData->nRefs.load(std::memory_order_relaxed) >= 0)
            pData->nRefs.fetch_add(1, std::memory_order_relaxed);
        else
            CopyUnshareable(sOther);
    }
    CVString(CVString&& sOther) noexcept : m_pchData(sOther.m_pchData)
    {
        sOther.m_pchData = EmptyChars();
    }
    /// `chRepeat` `iRepeat` times; empty for a count of 0 or less.
    CVString(char16_t chRepeat, int iRepeat);
    /// Exactly `iCount` units, 0 units included (`iCount` >= 0).
    CVString(const char16_t* pszText, int iCount);
    /// The text up to its terminator; null gives empty.
    CVString(const char16_t* pszText);    // NOLINT(google-explicit-constructor)
    CVString(std::u16string_view sText);  // NOLINT(google-explicit-constructor)
    /// 8-bit text converted from the ANSI code page (Windows-1252); null gives empty.
    CVString(const char* pszText);  // NOLINT(google-explicit-constructor)
    /// Exactly `iCount` bytes converted from the ANSI code page.
    CVString(const char* pszText, int iCount);
    ~CVString() { Release(GetData()); }

    CVString& operator=(const CVString& sOther);
    CVString& operator=(CVString&& sOther) noexcept;
    CVString& operator=(const char16_t* pszText);
    CVString& operator=(std::u16string_view sText);
    CVString& operator=(char16_t ch);
    CVString& operator=(const char* pszText);

    /// Makes the text the `n` units at `pszText`, in the string's own buffer
    /// when that is unshared and large enough.
    void AssignCopy(int n, const char16_t* pszText);
    /// Makes the string empty; a locked buffer stays locked and is emptied in place.
    void Empty();

    // Conversion from and to UTF-8.
    static CVString FromUtf8(std::string_view sUtf8);
    std::string ToUtf8() const;

    // Access and hashing.
    int GetLength() const { return GetData()->nDataLength; }
    int GetAllocLength() const { return GetData()->nAllocLength; }
    bool IsEmpty() const { return GetData()->nDataLength == 0; }
    /// Requires: 0 <= i <= GetLength().
    char16_t GetAt(int i) const { return m_pchData[i]; }
    char16_t operator[](int i) const { return m_pchData[i]; }
    operator const char16_t*() const { return m_pchData; }  // NOLINT
    const char16_t* GetString() const { return m_pchData; }
    const char16_t* GetLpcwstr() const { return m_pchData; }
    /// The character pointer, non-const for platform calls that do not write.
    char16_t* GetLpwstrForReadingOnly() const { return m_pchData; }
    std::u16string_view GetView() const
    {
        return {m_pchData, static_cast<std::size_t>(GetLength())};
    }
    /// Requires: 0 <= i < GetLength().
    void SetAt(int i, char16_t ch);
    /// value * 31 + unit over the units before the first 0 unit, modulo 2^64.
    std::uint64_t GetHashValue() const;
    /// False for an empty string; else whether every unit of the length is 0-9.
    bool IsContainNumericCharsOnly() const;
    /// True when empty or every unit before the first 0 unit is U+0020.
    bool IsBlank() const;

    // Comparison with a terminated text.
    /// The difference of the first unequal units (0 when equal), not -1/0/1.
    int Compare(const char16_t* pszOther) const;
    int compare(const char16_t* pszOther) const { return Compare(pszOther); }
    /// Case-insensitive (A-Z fold to a-z); negative, 0 or positive.
    int CompareNoCase(const char16_t* pszOther) const;

    // Searching; -1 means not found. Requires: iStart >= 0.
    int Find(char16_t ch) const { return Find(ch, 0); }
    int Find(char16_t ch, int iStart) const;
    int ReverseFind(char16_t ch) const;
    int Find(const char16_t* pszSub) const { return Find(pszSub, 0); }
    int Find(const char16_t* pszSub, int iStart) const;
    CVString SpanIncluding(const char16_t* pszSet) const;
    CVString SpanExcluding(const char16_t* pszSet) const;

    // Extraction; asking for the whole text shares this string's buffer.
    CVString Mid(int iFirst) const;
    CVString Mid(int iFirst, int iCount) const;
    CVString Left(int iCount) const;
    CVString Right(int iCount) const;

    // Changing operations.
    CVString& MakeUpper();
    CVString& MakeLower();
    CVString& MakeReverse();
    void TrimRight();
    void TrimRight(char16_t chTarget);
    void TrimRight(const char16_t* pszTargets);
    void TrimLeft();
    void TrimLeft(char16_t chTarget);
    void TrimLeft(const char16_t* pszTargets);
    /// Removes `iCount` units at `iIndex`; returns the length before the call.
    int Delete(int iIndex, int iCount = 1);
    /// Returns the new length.
    int Insert(int iIndex, char16_t ch);
    int Insert(int iIndex, const char16_t* pszText);
    /// Returns the number of replacements.
    int Replace(char16_t chOld, char16_t chNew);
    int Replace(const char16_t* pszOld, const char16_t* pszNew);
    /// Returns the number of units removed.
    int Remove(char16_t ch);
    /// Removes every character that occurs in `sSet`; returns the new length.
    int Filter(const CVString& sSet);
    /// Keeps letters A-Z a-z (when `bLetters`), digits (when `bDigits`) and the
    /// characters of `sAllowed`; returns the new length.
    int Filter(bool bLetters, bool bDigits, const CVString& sAllowed);

    // Direct buffer access.
    char16_t* GetBuffer(int iMinBufLength);
    void ReleaseBuffer(int iNewLength = -1);
    char16_t* GetBufferSetLength(int iNewLength);
    void FreeExtra();
    char16_t* LockBuffer();
    void UnlockBuffer();

    // Formatting.
    /// A new string formatted from `pszFormat` and the arguments.
    template <typename... Args>
    [[nodiscard]] static CVString Format(const char16_t* pszFormat, const Args&... oArgs)
    {
        const std::array<CVStringFormatArg, sizeof...(Args)> aArgs{CVStringFormatArg(oArgs)...};
        CVString sResult;
        sResult.FormatV(pszFormat, CVStringFormatArgs(aArgs));
        return sResult;
    }
    /// The same with an 8-bit format, widened from the ANSI code page first, so
    /// that %s is still UTF-16 text.
    template <typename... Args>
    [[nodiscard]] static CVString Format(const char* pszFormat, const Args&... oArgs)
    {
        const std::array<CVStringFormatArg, sizeof...(Args)> aArgs{CVStringFormatArg(oArgs)...};
        CVString sResult;
        sResult.FormatV(CVString(pszFormat), CVStringFormatArgs(aArgs));
        return sResult;
    }
    template <typename... Args>
    [[nodiscard]] static CVString FormatString(const char16_t* pszFormat, const Args&... oArgs)
    {
        const std::array<CVStringFormatArg, sizeof...(Args)> aArgs{CVStringFormatArg(oArgs)...};
        CVString sResult;
        sResult.FormatV(pszFormat, CVStringFormatArgs(aArgs));
        return sResult;
    }
    /// Replaces the text with the output of `pszFormat`; the format or an
    /// argument may be this string's own text (the old text is read).
    void FormatV(const char16_t* pszFormat, CVStringFormatArgs oArgs);
    /// Formats with string resource `uiId` of `hModule` (empty when missing).
    template <typename... Args>
    void Format(HINSTANCE hModule, UINT uiId, const Args&... oArgs)
    {
        const std::array<CVStringFormatArg, sizeof...(Args)> aArgs{CVStringFormatArg(oArgs)...};
        FormatResourceV(hModule, uiId, CVStringFormatArgs(aArgs));
    }
    void FormatResourceV(HINSTANCE hModule, UINT uiId, CVStringFormatArgs oArgs);
    /// Message formatting with inserts %1 .. %99 (each optionally followed by
    /// !printf-format!, default !s!), %% and %n. Throws a `const char*` text
    /// when an insert names a missing argument or the format is null.
    template <typename... Args>
    void FormatMessageW(const char16_t* pszFormat, const Args&... oArgs)
    {
        const std::array<CVStringFormatArg, sizeof...(Args)> aArgs{CVStringFormatArg(oArgs)...};
        FormatMessageV(
            pszFormat, CVStringFormatArgs(aArgs),
            "CVString::FormatMessage(LPCTSTR...): Failed call to FormatMessage() API!\r\n");
    }
    template <typename... Args>
    void FormatMessageW(HINSTANCE hModule, UINT uiId, const Args&... oArgs)
    {
        const std::array<CVStringFormatArg, sizeof...(Args)> aArgs{CVStringFormatArg(oArgs)...};
        CVString sFormat;
        sFormat.LoadStringW(hModule, uiId);
        FormatMessageV(
            sFormat.IsEmpty() ? nullptr : sFormat.GetString(), CVStringFormatArgs(aArgs),
            "CVString::FormatMessage(HINSTANCE,UINT,...): Failed call to FormatMessage() API!\r\n");
    }
    void FormatMessageV(const char16_t* pszFormat, CVStringFormatArgs oArgs,
                        const char* pszFailure);
    /// Loads string resource `uiId` of `hModule`; true when something was loaded.
    bool LoadStringW(HINSTANCE hModule, UINT uiId);

    // Window text.
    /// Replaces the string by the window's text, up to its first terminator;
    /// returns the length the platform reported (0 for no window).
    int GetWindowTextW(HWND hWindow);
    /// Sets the window's text to the string; the platform's result.
    bool SetWindowTextW(HWND hWindow) const;

    // Conversion to 8-bit text.
    /// The whole string with its terminator in the ANSI code page into `pszOut`
    /// (`nSize` bytes, '?' for what the code page cannot show); returns the
    /// bytes written, terminator included, 0 when they do not fit. With a null
    /// `pszOut` and `nSize` 0 returns the bytes needed.
    int GetAsMultiByte(char* pszOut, std::size_t nSize) const;
    /// The text in code page `uiCodePage` (0 or 1252: ANSI, 65001: UTF-8, 20127:
    /// ASCII), terminating 0 byte included.
    std::vector<char> GetAsMultiByte(UINT uiCodePage) const;

    // Tokenising.
    /// The pieces between separators, empty pieces kept; at least one piece.
    std::vector<CVString> Tokenize(char16_t chSeparator) const;
    /// The words between runs of white space; one empty piece when there is none.
    std::vector<CVString> TokenizeUsingWhitespace() const;

    // Base64.
    CVString Base64EncodeUnicodeString() const;
    CVString Base64DecodeAsUnicodeString() const;
    static CVString Base64EncodeBinaryData(const ByteBuffer& oData);
    ByteBuffer Base64DecodeAsBinaryData() const;

    // Concatenation.
    CVString& operator+=(const CVString& sOther);
    CVString& operator+=(const char16_t* pszText);
    CVString& operator+=(char16_t ch);
    CVString& operator+=(std::u16string_view sText);

    QDSUPPORT_API friend CVString operator+(const CVString& s1, const CVString& s2);
    QDSUPPORT_API friend CVString operator+(const CVString& s1, const char16_t* psz2);
    QDSUPPORT_API friend CVString operator+(const char16_t* psz1, const CVString& s2);
    QDSUPPORT_API friend CVString operator+(const CVString& s1, char16_t ch2);
    QDSUPPORT_API friend CVString operator+(char16_t ch1, const CVString& s2);

    // Comparison operators follow `Compare` (text up to the first 0 unit).
    friend bool operator==(const CVString& s1, const CVString& s2)
    {
        return s1.m_pchData == s2.m_pchData || s1.Compare(s2.m_pchData) == 0;
    }
    friend bool operator==(const CVString& s1, const char16_t* psz2)
    {
        return s1.Compare(psz2 == nullptr ? u"" : psz2) == 0;
    }
    friend std::strong_ordering operator<=>(const CVString& s1, const CVString& s2)
    {
        return s1.Compare(s2.m_pchData) <=> 0;
    }
    friend std::strong_ordering operator<=>(const CVString& s1, const char16_t* psz2)
    {
        return s1.Compare(psz2 == nullptr ? u"" : psz2) <=> 0;
    }

protected:
    /// Points the string at the shared empty buffer.
    void Init() { m_pchData = EmptyChars(); }
    CVStringData* GetData() const { return reinterpret_cast<CVStringData*>(m_pchData) - 1; }
    static int SafeStrlen(const char16_t* psz);
    /// Makes the string own a new buffer for `n` characters (length `n`); the
    /// shared empty buffer for 0.
    void AllocBuffer(int n);
    /// `AssignCopy` without the copy: an unshared buffer of at least `n` characters.
    void AllocBeforeWrite(int n);
    /// `sDest` becomes `iCopyLen` units from `iCopyIndex` plus `iExtraLen` units of room.
    void AllocCopy(CVString& sDest, int iCopyLen, int iCopyIndex, int iExtraLen) const;
    /// This string becomes the two pieces one after the other.
    void ConcatCopy(int n1, const char16_t* psz1, int n2, const char16_t* psz2);
    /// Appends `n` units: in place when the buffer is the string's own and
    /// has room; otherwise into a new buffer, which for a full buffer of the
    /// string's own past 512 characters has twice its capacity.
    void ConcatInPlace(int n, const char16_t* psz);
    void CopyBeforeWrite();
    void Release();
    /// Drops one share of `pData`; the last one frees it.
    static void Release(CVStringData* pData)
    {
        if (pData != &s_oEmptyBuffer.oHeader &&
            pData->nRefs.fetch_sub(1, std::memory_order_acq_rel) <= 1)
            FreeData(pData);
    }
    static void FreeData(CVStringData* pData);

private:
    /// The copy of a locked string (its text) or of the shared empty string.
    void CopyUnshareable(const CVString& sOther);
    int InsertUnits(int iIndex, const char16_t* pchText, int n);
    static char16_t* EmptyChars() noexcept { return s_oEmptyBuffer.oHeader.data(); }

    static CVStringEmptyBuffer s_oEmptyBuffer;

    char16_t* m_pchData;  ///< first character of the buffer; never null
};

static_assert(sizeof(CVString) == sizeof(void*), "CVString is one pointer wide");

/// Shows the text in UTF-8 between quotes, as the test framework prints its
/// values ("Which is: ..."), so that a failed comparison shows the texts
/// rather than the object's bytes.
QDSUPPORT_API void PrintTo(const CVString& s, std::ostream* poStream);

template <>
struct std::hash<CVString>
{
    std::size_t operator()(const CVString& s) const noexcept
    {
        return static_cast<std::size_t>(s.GetHashValue());
    }
};
