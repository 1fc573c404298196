// CVString: buffer management, copy on write, searching, slicing, changing,
// formatting and conversions.
#include "utilities/utilitiesdll/cvstring.h"

#include "platform/core/text.h"
#include "platform/windows/messagewindow.h"
#include "platform/windows/moduleresources.h"
#include "utilities/utilitiesdll/bytebuffer.h"
#include "utilities/utilitiesdll/codepageconversion.h"
#include "utilities/utilitiesdll/cvstringformatter_internal.h"
#include "utilities/utilitiesdll/velkorutilities.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <new>
#include <ostream>

// Implements a UTF-16 string whose object holds one pointer to its characters, with a header just
// before them that keeps the reference count, the length and the capacity. Copies share a buffer
// until one of them is changed: the changing methods first make sure the buffer has one owner and
// enough room, or build a new one, copy into it and then release the old. A count above 1 means
// shared, 1 means one owner, and -1 marks a locked buffer or the static empty buffer set up here,
// which has no room and must not be written. The length is stored, so text may hold 0 units; some
// methods work over the stored length and others stop at the first 0.
constinit CVStringEmptyBuffer CVString::s_oEmptyBuffer = {{{-1}, 0, 0}, 0};

// GetData and data() step between header and characters by the header's size, so padding before
// the terminator would make an empty string read the wrong unit.
static_assert(offsetof(CVStringEmptyBuffer, chTerminator) == sizeof(CVStringData),
              "the characters follow the header immediately");

namespace
{

/// The capacity of a buffer for `n` characters.
int RoundedCapacity(int n)
{
    // The smallest step that holds n wins, so 7 characters get room for 12; past 512 the capacity
    // is n itself.
    static constexpr int s_aSteps[] = {6, 12, 16, 20, 24, 32, 64, 128, 256, 512};
    for (const int iStep : s_aSteps)
    {
        if (n <= iStep)
            return iStep;
    }
    return n;
}

/// The most characters a buffer may hold.
constexpr int s_cchMaxCapacity = INT_MAX / 2 - 16;

/// A new buffer for `n` (> 0) characters: count 1, length `n`, terminated at
/// `n`; its capacity the rounded `n`, or `iMinCapacity` when that is more.
CVStringData* NewData(int n, int iMinCapacity = 0)
{
    // Refusing a length here means callers can size a buffer without checking the limit
    // themselves. A negative n, as an overflowed sum may give, is refused too.
    if (n < 0 || n > s_cchMaxCapacity)
        throw std::bad_alloc();
    // The wished capacity is cut down to the limit, so a generous wish does not fail; a length
    // beyond the limit does.
    const int iCapacity = std::max(RoundedCapacity(n), std::min(iMinCapacity, s_cchMaxCapacity));
    // The extra unit is for the terminator, which the stored capacity leaves out. A full buffer of
    // capacity 6 therefore has 7 units.
    void* pBlock = ::operator new(sizeof(CVStringData) +
                                  (static_cast<std::size_t>(iCapacity) + 1) * sizeof(char16_t));
    // Sets up the header in the raw block. The units before the terminator stay unset, and the
    // caller has to fill them, because the length already says n.
    auto* pData = new (pBlock) CVStringData{{1}, n, iCapacity};
    pData->data()[n] = 0;
    return pData;
}

int StrLen(const char16_t* psz)
{
    // Counts to the first 0 unit, which may come before the stored length when the text holds a 0.
    // The pointer must not be null.
    const char16_t* p = psz;
    while (*p != 0)
        ++p;
    return static_cast<int>(p - psz);
}

void CopyUnits(char16_t* pchTo, const char16_t* pchFrom, int n)
{
    // With n of 0 or less nothing is read, so a null source is fine then. memmove allows the two
    // ranges to overlap, which Delete, InsertUnits and AssignCopy depend on.
    if (n > 0)
        std::memmove(pchTo, pchFrom, static_cast<std::size_t>(n) * sizeof(char16_t));
}

bool IsWhiteSpace(char16_t ch)
{
    // The white space of the classic locale.
    return ch == u' ' || (ch >= 0x09 && ch <= 0x0D);
}

char16_t ToLowerClassic(char16_t ch)
{
    // Only A to Z change, whatever the locale; an accented letter passes through as it is.
    return ch >= u'A' && ch <= u'Z' ? static_cast<char16_t>(ch + (u'a' - u'A')) : ch;
}

char16_t ToUpperClassic(char16_t ch)
{
    return ch >= u'a' && ch <= u'z' ? static_cast<char16_t>(ch - (u'a' - u'A')) : ch;
}

bool InSet(const char16_t* pszSet, char16_t ch)
{
    // The search ends at the set's own terminator, so a 0 unit is never a member of a set.
    for (const char16_t* p = pszSet; *p != 0; ++p)
    {
        if (*p == ch)
            return true;
    }
    return false;
}

/// First occurrence of `pszSub` (non-empty) in the terminated text `psz`.
const char16_t* FindText(const char16_t* psz, const char16_t* pszSub)
{
    const char16_t chFirst = *pszSub;
    for (; *psz != 0; ++psz)
    {
        if (*psz != chFirst)
            continue;
        // Each possible start is compared from its first unit again. Looking for "aab" in "aaab",
        // index 0 fails at the third unit and index 1 then matches.
        const char16_t* a = psz;
        const char16_t* b = pszSub;
        while (*b != 0 && *a == *b)
        {
            ++a;
            ++b;
        }
        if (*b == 0)
            return psz;
        if (*a == 0)
            return nullptr;  // the rest of the text is shorter than the pattern
    }
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Building blocks

int CVString::SafeStrlen(const char16_t* psz)
{
    return psz == nullptr ? 0 : StrLen(psz);
}

void CVString::FreeData(CVStringData* pData)
{
    // The block came from the plain operator new with the header constructed in place, so the
    // header is destroyed by hand and the block is then given back as raw memory.
    pData->~CVStringData();
    ::operator delete(static_cast<void*>(pData));
}

void CVString::Release()
{
    // The old buffer is remembered and the object moved to the empty buffer first, so the object
    // does not point at memory that the release may free.
    CVStringData* pData = GetData();
    Init();
    Release(pData);
}

void CVString::AllocBuffer(int n)
{
    // The buffer the object pointed at is not released, so this suits an object that holds none of
    // its own, as in the constructors. The new length is already n, and the caller fills in the
    // text.
    if (n == 0)
    {
        Init();
        return;
    }
    m_pchData = NewData(n)->data();
}

void CVString::AllocBeforeWrite(int n)
{
    // Prepares for overwriting the whole text: after a change of buffer the old characters are
    // gone, unlike with CopyBeforeWrite. When the buffer is kept, its length is left alone, so the
    // caller sets length and terminator.
    CVStringData* pData = GetData();
    // A locked buffer has count -1 and so is not taken for shared; it is written in place as long
    // as n fits.
    if (pData->nRefs.load(std::memory_order_acquire) > 1 || n > pData->nAllocLength)
    {
        CVStringData* pNew = n == 0 ? &s_oEmptyBuffer.oHeader : NewData(n);
        m_pchData = pNew->data();
        Release(pData);
    }
}

void CVString::AllocCopy(CVString& sDest, int iCopyLen, int iCopyIndex, int iExtraLen) const
{
    // The result's length counts the extra units, which are left for the caller to fill. A length
    // of 0 returns before the source index is used, so Mid may pass a start beyond the end with a
    // count of 0.
    const int iNewLen = iCopyLen + iExtraLen;
    if (iNewLen == 0)
    {
        sDest.Empty();
        return;
    }
    CVStringData* pNew = NewData(iNewLen);
    CopyUnits(pNew->data(), m_pchData + iCopyIndex, iCopyLen);
    CVString sResult;
    sResult.m_pchData = pNew->data();
    // The units are copied before sDest changes, and the move assignment respects a lock on sDest.
    sDest = std::move(sResult);
}

void CVString::ConcatCopy(int n1, const char16_t* psz1, int n2, const char16_t* psz2)
{
    const int iNewLen = n1 + n2;
    if (iNewLen == 0)
    {
        Release();
        return;
    }
    // Joins "ab" and "cde" by placing 2 units at 0 and 3 units at 2 of a buffer of length 5. The
    // old buffer is released last, so either part may lie in it.
    CVStringData* pNew = NewData(iNewLen);
    CopyUnits(pNew->data(), psz1, n1);
    CopyUnits(pNew->data() + n1, psz2, n2);
    CVStringData* pOld = GetData();
    m_pchData = pNew->data();
    Release(pOld);
}

void CVString::ConcatInPlace(int n, const char16_t* psz)
{
    if (n == 0)
        return;
    CVStringData* pData = GetData();
    const int iLength = pData->nDataLength;
    // The empty buffer also carries a count of -1, so it must be ruled out by address before a
    // count of 1 or less can mean that writing is allowed.
    const bool fOwn =
        pData != &s_oEmptyBuffer.oHeader && pData->nRefs.load(std::memory_order_acquire) <= 1;
    // Comparing with the room left, rather than adding the lengths, keeps the sum from
    // overflowing.
    if (fOwn && n <= pData->nAllocLength - iLength)
    {
        // Exactly n units are copied and the terminator is written afterwards, so appending the
        // string to itself works even though the first unit copied overwrites the old terminator.
        CopyUnits(m_pchData + iLength, psz, n);
        pData->nDataLength = iLength + n;
        m_pchData[iLength + n] = 0;
        return;
    }
    if (n > s_cchMaxCapacity - iLength)
        throw std::bad_alloc();
    // A full buffer of the string's own that is past the rounding table is
    // replaced by one of twice its capacity, so that a text built by appending
    // piece by piece costs time in proportion to its length; a shared buffer
    // is replaced by one for the new length. Both parts are copied before the
    // old buffer is let go, so appending a string's own text is safe.
    const int iGrownCapacity = fOwn && pData->nAllocLength > 512
                                   ? std::min(pData->nAllocLength, s_cchMaxCapacity / 2) * 2
                                   : 0;
    // A full buffer of 512 that gains one unit gets room for exactly 513, since only capacities
    // above 512 are doubled; when that one is full, the next gets 1026.
    CVStringData* pNew = NewData(iLength + n, iGrownCapacity);
    CopyUnits(pNew->data(), m_pchData, iLength);
    CopyUnits(pNew->data() + iLength, psz, n);
    m_pchData = pNew->data();
    Release(pData);
}

void CVString::CopyBeforeWrite()
{
    // A buffer with count 1, a locked one and the empty one stay as they are. After this call the
    // pointer and header may be different ones, so callers must fetch them again.
    CVStringData* pData = GetData();
    if (pData->nRefs.load(std::memory_order_acquire) > 1)
    {
        CVStringData* pNew = NewData(pData->nDataLength);
        // The extra unit takes the terminator along. The copy goes by stored length, so text after
        // an inner 0 survives.
        CopyUnits(pNew->data(), m_pchData, pData->nDataLength + 1);
        m_pchData = pNew->data();
        Release(pData);
    }
}

// ---------------------------------------------------------------------------
// Construction, assignment, destruction

void CVString::CopyUnshareable(const CVString& sOther)
{
    // The shared empty buffer is used as it is; a locked buffer is never
    // shared: its text is copied.
    Init();
    if (sOther.GetData() != &s_oEmptyBuffer.oHeader)
    {
        // The length is counted up to the first 0 and not taken from the header, so text written
        // straight into a locked buffer is seen even before its stored length is updated.
        const int n = StrLen(sOther.m_pchData);
        AllocBuffer(n);
        CopyUnits(m_pchData, sOther.m_pchData, n);
    }
}

CVString::CVString(char16_t chRepeat, int iRepeat) : m_pchData(EmptyChars())
{
    // A count of 0 or less leaves the string on the empty buffer. AllocBuffer has already set
    // length and terminator, so filling in the units is enough.
    if (iRepeat > 0)
    {
        AllocBuffer(iRepeat);
        std::fill_n(m_pchData, iRepeat, chRepeat);
    }
}

CVString::CVString(const char16_t* pszText, int iCount) : m_pchData(EmptyChars())
{
    // The count rules and the source needs no terminator: iCount units must be readable, and 0
    // units among them are kept as text.
    if (iCount > 0 && pszText != nullptr)
    {
        AllocBuffer(iCount);
        CopyUnits(m_pchData, pszText, iCount);
    }
}

CVString::CVString(const char16_t* pszText) : m_pchData(EmptyChars())
{
    const int n = SafeStrlen(pszText);
    if (n > 0)
    {
        AllocBuffer(n);
        CopyUnits(m_pchData, pszText, n);
    }
}

CVString::CVString(std::u16string_view sText) : m_pchData(EmptyChars())
{
    // The size is checked before it is narrowed to int, since a larger one would wrap; NewData
    // then applies its own lower limit.
    if (sText.size() > static_cast<std::size_t>(INT_MAX))
        throw std::bad_alloc();
    const int n = static_cast<int>(sText.size());
    if (n > 0)
    {
        AllocBuffer(n);
        CopyUnits(m_pchData, sText.data(), n);
    }
}

CVString::CVString(const char* pszText) : m_pchData(EmptyChars())
{
    // Null and "" both give the empty string without an allocation.
    if (pszText != nullptr && *pszText != 0)
        *this = pszText;
}

CVString::CVString(const char* pszText, int iCount) : m_pchData(EmptyChars())
{
    if (iCount > 0 && pszText != nullptr)
    {
        // The conversion gives one unit for one byte, so the byte count serves as the buffer
        // length.
        AllocBuffer(iCount);
        CodePageConversion::AnsiToUtf16(std::string_view(pszText, static_cast<std::size_t>(iCount)),
                                        m_pchData);
    }
}

CVString& CVString::operator=(const CVString& sOther)
{
    // Two strings on the same buffer, including two empty ones, already have the same text, so the
    // count need not be touched.
    if (this == &sOther || m_pchData == sOther.m_pchData)
        return *this;
    CVStringData* pOwn = GetData();
    CVStringData* pOther = sOther.GetData();
    const bool bOwnLocked =
        pOwn != &s_oEmptyBuffer.oHeader && pOwn->nRefs.load(std::memory_order_acquire) < 0;
    if (bOwnLocked ||
        (pOther != &s_oEmptyBuffer.oHeader && pOther->nRefs.load(std::memory_order_acquire) < 0))
    {
        // A lock on either side rules out sharing: a locked target has to keep its buffer, and a
        // locked source may be written through a raw pointer, which a sharer would notice.
        AssignCopy(pOther->nDataLength, sOther.m_pchData);
    }
    else if (pOther == &s_oEmptyBuffer.oHeader)
    {
        Release();
    }
    else
    {
        // The count goes up before the old buffer is released. Relaxed order is enough, because
        // sOther already holds a reference that keeps the buffer alive during the step.
        pOther->nRefs.fetch_add(1, std::memory_order_relaxed);
        m_pchData = sOther.m_pchData;
        Release(pOwn);
    }
    return *this;
}

CVString& CVString::operator=(CVString&& sOther) noexcept
{
    if (this != &sOther)
    {
        CVStringData* pOwn = GetData();
        const bool bOwnLocked =
            pOwn != &s_oEmptyBuffer.oHeader && pOwn->nRefs.load(std::memory_order_acquire) < 0;
        if (bOwnLocked)
        {
            // The lock belongs to this object's buffer: keep it and copy into
            // it when the text fits, as a copying assignment would.
            if (sOther.GetLength() <= pOwn->nAllocLength)
            {
                // The text is known to fit and a locked buffer does not count as shared, so
                // AssignCopy allocates nothing here, as noexcept requires. The source keeps its
                // text on this path.
                AssignCopy(sOther.GetLength(), sOther.m_pchData);
                return *this;
            }
        }
        // After the swap sOther holds this object's former buffer, and releasing it leaves sOther
        // empty.
        std::swap(m_pchData, sOther.m_pchData);
        sOther.Release();
    }
    return *this;
}

CVString& CVString::operator=(const char16_t* pszText)
{
    // Null empties the string. The text may be part of this string's own buffer, since AssignCopy
    // copes with that.
    AssignCopy(SafeStrlen(pszText), pszText);
    return *this;
}

CVString& CVString::operator=(std::u16string_view sText)
{
    if (sText.size() > static_cast<std::size_t>(INT_MAX))
        throw std::bad_alloc();
    AssignCopy(static_cast<int>(sText.size()), sText.data());
    return *this;
}

CVString& CVString::operator=(char16_t ch)
{
    AssignCopy(1, &ch);
    return *this;
}

CVString& CVString::operator=(const char* pszText)
{
    const std::size_t n = pszText == nullptr ? 0 : std::strlen(pszText);
    if (n > static_cast<std::size_t>(INT_MAX / 2))
        throw std::bad_alloc();
    // One unit per byte in the ANSI code page; a 0 unit can only come from a
    // 0 byte, so the length is the converted length.
    AllocBeforeWrite(static_cast<int>(n));
    // With nothing to convert, the string may now be on the static empty buffer, whose header and
    // terminator must stay unwritten.
    if (GetData() == &s_oEmptyBuffer.oHeader)
        return *this;
    CodePageConversion::AnsiToUtf16(std::string_view(pszText, n), m_pchData);
    GetData()->nDataLength = static_cast<int>(n);
    m_pchData[n] = 0;
    return *this;
}

void CVString::AssignCopy(int n, const char16_t* pszText)
{
    // The common end of most assignments. It reuses the present buffer where it can, so with room
    // for 12, a text of 10 units is written in place, while one of 13 gets a new buffer with room
    // for 16.
    CVStringData* pData = GetData();
    if (n <= 0 || pszText == nullptr)
    {
        if (pData == &s_oEmptyBuffer.oHeader)
            return;
        // A shared buffer is let go, because ending the text at 0 would empty it for the other
        // strings as well.
        if (pData->nRefs.load(std::memory_order_acquire) > 1)
        {
            Release();
            return;
        }
        // A buffer with one owner, or a locked one, is kept with its capacity for the next text.
        pData->nDataLength = 0;
        m_pchData[0] = 0;
        return;
    }
    if (pData->nRefs.load(std::memory_order_acquire) > 1 || n > pData->nAllocLength)
    {
        // The source may lie in the old buffer: copy first, release after.
        CVStringData* pNew = NewData(n);
        CopyUnits(pNew->data(), pszText, n);
        m_pchData = pNew->data();
        Release(pData);
        return;
    }
    // The source may overlap the target: assigning the part of "abcdef" from index 2 moves "cdef"
    // to the front. Length and terminator follow once the source has been read.
    CopyUnits(m_pchData, pszText, n);
    pData->nDataLength = n;
    m_pchData[n] = 0;
}

void CVString::Empty()
{
    // Unlike AssignCopy with no text, this lets go of an unlocked buffer, so its capacity goes
    // too. An empty text returns early, and with it the static empty buffer, which the test for a
    // negative count would otherwise take for locked.
    CVStringData* pData = GetData();
    if (pData->nDataLength == 0)
        return;
    if (pData->nRefs.load(std::memory_order_acquire) < 0)
    {
        pData->nDataLength = 0;  // a locked buffer stays locked
        m_pchData[0] = 0;
        return;
    }
    Release();
}

// ---------------------------------------------------------------------------
// UTF-8

CVString CVString::FromUtf8(std::string_view sUtf8)
{
    // ASCII, the usual text, is widened straight into the string's buffer,
    // without the intermediate UTF-16 string.
    if (std::all_of(sUtf8.begin(), sUtf8.end(),
                    [](char ch) { return static_cast<unsigned char>(ch) < 0x80; }))
    {
        if (sUtf8.size() > static_cast<std::size_t>(INT_MAX))
            throw std::bad_alloc();
        CVString s;
        const int n = static_cast<int>(sUtf8.size());
        // For an empty input this leaves the static empty buffer in place, and the loop below does
        // not run.
        s.AllocBuffer(n);
        for (int i = 0; i < n; ++i)
            s.m_pchData[i] = static_cast<unsigned char>(sUtf8[static_cast<std::size_t>(i)]);
        return s;
    }
    // The temporary UTF-16 string lives to the end of this statement, long enough for the
    // constructor to copy from the view.
    return CVString(std::u16string_view(CodePageConversion::Utf8ToUtf16(sUtf8)));
}

std::string CVString::ToUtf8() const
{
    return CodePageConversion::Utf16ToUtf8(GetView());
}

// ---------------------------------------------------------------------------
// Access and hashing

void CVString::SetAt(int i, char16_t ch)
{
    // Other strings on the same buffer must not see the change. The index is used unchecked: it
    // has to lie inside the text, so an empty string has no valid one.
    CopyBeforeWrite();
    m_pchData[i] = ch;
}

std::uint64_t CVString::GetHashValue() const
{
    // Multiplies by 31 and adds the unit, wrapping at 64 bits: "ab" gives 97 * 31 + 98 = 3105. It
    // stops at the first 0 just as Compare does, so texts that Compare finds equal hash alike.
    std::uint64_t uiHash = 0;
    for (const char16_t* p = m_pchData; *p != 0; ++p)
        uiHash = uiHash * 31 + *p;
    return uiHash;
}

bool CVString::IsContainNumericCharsOnly() const
{
    // Goes over the stored length, so an inner 0 makes the answer false, as do a sign, a decimal
    // point and an empty text.
    const int n = GetLength();
    if (n == 0)
        return false;
    for (int i = 0; i < n; ++i)
    {
        if (m_pchData[i] < u'0' || m_pchData[i] > u'9')
            return false;
    }
    return true;
}

bool CVString::IsBlank() const
{
    // Only the space counts as blank here, so a tab gives false; an empty text gives true.
    for (const char16_t* p = m_pchData; *p != 0; ++p)
    {
        if (*p != u' ')
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Comparison

int CVString::Compare(const char16_t* pszOther) const
{
    if (pszOther == nullptr)
        pszOther = u"";
    int i = 0;
    // When this text ends first, its 0 differs from the other unit and stops the loop, so neither
    // text is read past its end. "ab" against "abc" gives 0 - 99 = -99.
    while (pszOther[i] != 0 && m_pchData[i] == pszOther[i])
        ++i;
    return static_cast<int>(m_pchData[i]) - static_cast<int>(pszOther[i]);
}

int CVString::CompareNoCase(const char16_t* pszOther) const
{
    if (pszOther == nullptr)
        pszOther = u"";
    const char16_t* a = m_pchData;
    const char16_t* b = pszOther;
    for (;; ++a, ++b)
    {
        // Folding to lower case also decides the order of the signs between Z and a: '_' (95)
        // comes before "A", folded to 97, whereas Compare puts it after (65).
        const char16_t ca = ToLowerClassic(*a);
        const char16_t cb = ToLowerClassic(*b);
        // Equal units that are 0 mean both texts ended together, and the difference is then 0.
        if (ca != cb || ca == 0)
            return static_cast<int>(ca) - static_cast<int>(cb);
    }
}

// ---------------------------------------------------------------------------
// Searching

int CVString::Find(char16_t ch, int iStart) const
{
    if (iStart < 0 || iStart >= GetLength())
        return -1;
    for (const char16_t* p = m_pchData + iStart;; ++p)
    {
        // The match is tested before the end, so a search for 0 finds the first 0 unit: index 3 in
        // "abc".
        if (*p == ch)
            return static_cast<int>(p - m_pchData);
        if (*p == 0)
            return -1;
    }
}

int CVString::ReverseFind(char16_t ch) const
{
    // Walks forward and remembers the last match, stopping at the first 0. As in Find, that 0
    // itself can be the match.
    const char16_t* pFound = nullptr;
    for (const char16_t* p = m_pchData;; ++p)
    {
        if (*p == ch)
            pFound = p;
        if (*p == 0)
            break;
    }
    return pFound == nullptr ? -1 : static_cast<int>(pFound - m_pchData);
}

int CVString::Find(const char16_t* pszSub, int iStart) const
{
    // A start equal to the length is allowed here, unlike in the search for one character, so that
    // an empty pattern can be found at the very end.
    if (iStart < 0 || iStart > GetLength())
        return -1;
    if (pszSub == nullptr || *pszSub == 0)
        return iStart;
    const char16_t* p = FindText(m_pchData + iStart, pszSub);
    // The index counts from the start of the string and not from iStart.
    return p == nullptr ? -1 : static_cast<int>(p - m_pchData);
}

CVString CVString::SpanIncluding(const char16_t* pszSet) const
{
    // A null set matches nothing and gives an empty result.
    int n = 0;
    if (pszSet != nullptr)
    {
        while (m_pchData[n] != 0 && InSet(pszSet, m_pchData[n]))
            ++n;
    }
    return Left(n);
}

CVString CVString::SpanExcluding(const char16_t* pszSet) const
{
    int n = 0;
    // A null set excludes nothing, so the span runs to the first 0. With "=" as the set,
    // "key=value" gives "key".
    while (m_pchData[n] != 0 && (pszSet == nullptr || !InSet(pszSet, m_pchData[n])))
        ++n;
    return Left(n);
}

// ---------------------------------------------------------------------------
// Extraction

CVString CVString::Mid(int iFirst) const
{
    // The count may come out negative or too large, and the other overload mends both: for length
    // 5 and a start of -2 it is 7, then cut to 5 from index 0.
    return Mid(iFirst, GetLength() - iFirst);
}

CVString CVString::Mid(int iFirst, int iCount) const
{
    const int iLength = GetLength();
    if (iFirst < 0)
        iFirst = 0;
    if (iCount < 0)
        iCount = 0;
    // The count is compared with what is left after iFirst, so a huge count cannot overflow a sum:
    // length 5, start 3 and count INT_MAX give 2 units.
    if (iFirst > iLength)
        iCount = 0;
    else if (iCount > iLength - iFirst)
        iCount = iLength - iFirst;
    // The whole text is returned as a copy of this object, which can share the buffer instead of
    // making a new one.
    if (iFirst == 0 && iCount == iLength)
        return *this;
    CVString sResult;
    AllocCopy(sResult, iCount, iFirst, 0);
    return sResult;
}

CVString CVString::Left(int iCount) const
{
    if (iCount < 0)
        iCount = 0;
    if (iCount >= GetLength())
        return *this;
    CVString sResult;
    AllocCopy(sResult, iCount, 0, 0);
    return sResult;
}

CVString CVString::Right(int iCount) const
{
    if (iCount < 0)
        iCount = 0;
    const int iLength = GetLength();
    if (iCount >= iLength)
        return *this;
    CVString sResult;
    // For "abcdef" and a count of 2, this copies 2 units from index 4, giving "ef".
    AllocCopy(sResult, iCount, iLength - iCount, 0);
    return sResult;
}

// ---------------------------------------------------------------------------
// Changing operations

CVString& CVString::MakeUpper()
{
    // The buffer is made this string's own before the loop takes its pointer, since the call may
    // replace the buffer. An empty text writes nothing, so the static empty buffer stays
    // untouched.
    CopyBeforeWrite();
    for (char16_t* p = m_pchData; *p != 0; ++p)
        *p = ToUpperClassic(*p);
    return *this;
}

CVString& CVString::MakeLower()
{
    CopyBeforeWrite();
    for (char16_t* p = m_pchData; *p != 0; ++p)
        *p = ToLowerClassic(*p);
    return *this;
}

CVString& CVString::MakeReverse()
{
    CopyBeforeWrite();
    // Reverses the units before the first 0 and leaves the rest in place.
    std::reverse(m_pchData, m_pchData + StrLen(m_pchData));
    return *this;
}

namespace
{

// Removes the units that match at the end of the text up to its first NUL.
template <class Match>
void TrimTrailing(CVString& sText, Match fnMatch)
{
    const char16_t* psz = sText.GetString();
    const int iText = StrLen(psz);
    int n = iText;
    while (n > 0 && fnMatch(psz[n - 1]))
        --n;
    // The deletion runs to the stored length, so once something is trimmed, whatever follows the
    // first 0 goes as well. For "ab" and two spaces, n falls from 4 to 2 and 2 units are deleted.
    if (n != iText)
        sText.Delete(n, sText.GetLength() - n);
}

// Removes the units that match at the start of the text.
template <class Match>
void TrimLeading(CVString& sText, Match fnMatch)
{
    const char16_t* psz = sText.GetString();
    int n = 0;
    // The test for 0 comes first, since a predicate built for the unit 0 would otherwise accept
    // the terminator and run past the text.
    while (psz[n] != 0 && fnMatch(psz[n]))
        ++n;
    if (n != 0)
        sText.Delete(0, n);
}

}  // namespace

void CVString::TrimRight()
{
    TrimTrailing(*this, IsWhiteSpace);
}

void CVString::TrimRight(char16_t chTarget)
{
    TrimTrailing(*this, [chTarget](char16_t ch) { return ch == chTarget; });
}

void CVString::TrimRight(const char16_t* pszTargets)
{
    if (pszTargets == nullptr || *pszTargets == 0)
        return;
    TrimTrailing(*this, [pszTargets](char16_t ch) { return InSet(pszTargets, ch); });
}

void CVString::TrimLeft()
{
    TrimLeading(*this, IsWhiteSpace);
}

void CVString::TrimLeft(char16_t chTarget)
{
    TrimLeading(*this, [chTarget](char16_t ch) { return ch == chTarget; });
}

void CVString::TrimLeft(const char16_t* pszTargets)
{
    if (pszTargets == nullptr || *pszTargets == 0)
        return;
    TrimLeading(*this, [pszTargets](char16_t ch) { return InSet(pszTargets, ch); });
}

int CVString::Delete(int iIndex, int iCount)
{
    const int iLength = GetLength();
    if (iIndex < 0)
        iIndex = 0;
    // Returns before CopyBeforeWrite when there is nothing to delete, so a shared buffer stays
    // shared.
    if (iCount <= 0 || iIndex >= iLength)
        return iLength;
    iCount = std::min(iCount, iLength - iIndex);
    CopyBeforeWrite();
    // The extra unit brings the terminator along. For length 5, index 3 and count 10, the count is
    // cut to 2 and just the terminator moves, to index 3.
    CopyUnits(m_pchData + iIndex, m_pchData + iIndex + iCount, iLength - iIndex - iCount + 1);
    GetData()->nDataLength = iLength - iCount;
    return iLength;
}

int CVString::Insert(int iIndex, char16_t ch)
{
    // A single unit is passed by address with count 1, so it needs no terminator.
    return InsertUnits(iIndex, &ch, 1);
}

int CVString::Insert(int iIndex, const char16_t* pszText)
{
    const int n = SafeStrlen(pszText);
    if (n == 0)
        return GetLength();
    return InsertUnits(iIndex, pszText, n);
}

int CVString::InsertUnits(int iIndex, const char16_t* pchText, int n)
{
    CVStringData* pData = GetData();
    const int iLength = pData->nDataLength;
    // An index before the start inserts at the front, one past the end appends.
    iIndex = std::clamp(iIndex, 0, iLength);
    const int iNewLength = iLength + n;
    if (pData->nRefs.load(std::memory_order_acquire) > 1 || pData == &s_oEmptyBuffer.oHeader ||
        iNewLength > pData->nAllocLength)
    {
        CVStringData* pNew = NewData(iNewLength);
        // Head, inserted text and tail are copied while the old buffer is still held, so here the
        // inserted text may lie in it without being set aside.
        CopyUnits(pNew->data(), m_pchData, iIndex);
        CopyUnits(pNew->data() + iIndex, pchText, n);
        CopyUnits(pNew->data() + iIndex + n, m_pchData + iIndex, iLength - iIndex);
        m_pchData = pNew->data();
        Release(pData);
        return iNewLength;
    }
    // In place; the inserted text may be part of this string, so it is set
    // aside before the tail moves.
    std::u16string sInsert;
    if (pchText >= m_pchData && pchText <= m_pchData + pData->nAllocLength)
    {
        sInsert.assign(pchText, static_cast<std::size_t>(n));
        pchText = sInsert.data();
    }
    // The tail moves first, terminator included; writing the new text first would overwrite it.
    CopyUnits(m_pchData + iIndex + n, m_pchData + iIndex, iLength - iIndex + 1);
    CopyUnits(m_pchData + iIndex, pchText, n);
    pData->nDataLength = iNewLength;
    return iNewLength;
}

int CVString::Replace(char16_t chOld, char16_t chNew)
{
    if (chOld == chNew)
        return 0;
    const int iLength = GetLength();
    int iCount = 0;
    for (int i = 0; i < iLength; ++i)
    {
        if (m_pchData[i] == chOld)
        {
            // The buffer is copied at the first hit, so a call that finds nothing leaves it
            // shared. m_pchData may change at that point, which is why the loop goes by index.
            if (iCount++ == 0)
                CopyBeforeWrite();
            m_pchData[i] = chNew;
        }
    }
    return iCount;
}

int CVString::Replace(const char16_t* pszOld, const char16_t* pszNew)
{
    const int iOld = SafeStrlen(pszOld);
    if (iOld == 0)
        return 0;
    const int iNew = SafeStrlen(pszNew);
    const int iLength = GetLength();
    // The old text holds no 0 unit, so occurrences never span one: finding
    // them in each 0-terminated segment is finding them in the whole length.
    std::vector<int> viAt;
    // Hits do not overlap: after one, the search goes on behind it, so "aa" occurs once in "aaa".
    for (int i = 0; i + iOld <= iLength;)
    {
        if (std::memcmp(m_pchData + i, pszOld, static_cast<std::size_t>(iOld) * 2) == 0)
        {
            viAt.push_back(i);
            i += iOld;
        }
        else
        {
            ++i;
        }
    }
    if (viAt.empty())
        return 0;
    const int iCount = static_cast<int>(viAt.size());
    // Worked out in 64 bits, because many hits with a long new text can pass the range of int.
    // Length 10 with 3 hits of 1 unit replaced by 4 units gives 10 + 3 * 3 = 19.
    const long long llNewLength =
        static_cast<long long>(iLength) + static_cast<long long>(iNew - iOld) * iCount;
    if (llNewLength > INT_MAX / 2)
        throw std::bad_alloc();
    const int iNewLength = static_cast<int>(llNewLength);
    // Build the result once; the new text may lie in this string's buffer.
    std::u16string sResult;
    sResult.reserve(static_cast<std::size_t>(iNewLength));
    int iFrom = 0;
    for (const int iAt : viAt)
    {
        sResult.append(m_pchData + iFrom, static_cast<std::size_t>(iAt - iFrom));
        sResult.append(pszNew, static_cast<std::size_t>(iNew));
        iFrom = iAt + iOld;
    }
    sResult.append(m_pchData + iFrom, static_cast<std::size_t>(iLength - iFrom));
    AssignCopy(iNewLength, sResult.data());
    return iCount;
}

int CVString::Remove(char16_t ch)
{
    const int iLength = GetLength();
    int iCount = 0;
    // Counts first, so a text without the unit is neither copied nor changed.
    for (int i = 0; i < iLength; ++i)
        iCount += m_pchData[i] == ch ? 1 : 0;
    if (iCount == 0)
        return 0;
    CopyBeforeWrite();
    int iTo = 0;
    for (int i = 0; i < iLength; ++i)
    {
        // iTo does not run ahead of i, so units are read before they can be overwritten. Removing
        // '-' from "a-b-c" leaves iTo at 3.
        if (m_pchData[i] != ch)
            m_pchData[iTo++] = m_pchData[i];
    }
    m_pchData[iTo] = 0;
    GetData()->nDataLength = iTo;
    return iCount;
}

namespace
{

/// Removes from the text before the first 0 unit of `s` every unit for which
/// `fnRemove` is true; what follows that 0 unit is kept. Copies the buffer
/// only when something goes.
template <typename Pred>
int FilterText(CVString& s, Pred fnRemove)
{
    const char16_t* psz = s.GetString();
    int iText = 0;
    bool bAny = false;
    for (; psz[iText] != 0; ++iText)
        bAny = bAny || fnRemove(psz[iText]);
    if (!bAny)
        return s.GetLength();
    const int iLength = s.GetLength();
    // A minimum of -1 asks for no room and just makes the buffer this string's own. It may move
    // the text, so psz is not used after this.
    char16_t* p = s.GetBuffer(-1);
    int iTo = 0;
    for (int i = 0; i < iText; ++i)
    {
        if (!fnRemove(p[i]))
            p[iTo++] = p[i];
    }
    // Closes the gap by moving the first 0 and what follows it down. For "a1b2" without digits iTo
    // is 2, nothing follows, and the new length is 2.
    CopyUnits(p + iTo, p + iText, iLength - iText);
    const int iNewLength = iTo + (iLength - iText);
    // The length is given outright, because letting ReleaseBuffer measure it would cut the text at
    // an inner 0.
    s.ReleaseBuffer(iNewLength);
    return iNewLength;
}

}  // namespace

int CVString::Filter(const CVString& sSet)
{
    // The set may be this string itself: keep a copy of it.
    const std::u16string sCopy(sSet.GetString());
    return FilterText(*this, [&sCopy](char16_t ch) { return InSet(sCopy.c_str(), ch); });
}

int CVString::Filter(bool bLetters, bool bDigits, const CVString& sAllowed)
{
    // The reverse of the other overload: here the units named are the ones kept. The allowed set
    // is copied because it may be this string, whose text changes while the filter runs.
    const std::u16string sCopy(sAllowed.GetString());
    return FilterText(
        *this,
        [&](char16_t ch)
        {
            // Only the plain letters A to Z and a to z pass by the flag; others must be in the
            // allowed set.
            if (bLetters && ((ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z')))
                return false;
            if (bDigits && ch >= u'0' && ch <= u'9')
                return false;
            return !InSet(sCopy.c_str(), ch);
        });
}

// ---------------------------------------------------------------------------
// Direct buffer access

char16_t* CVString::GetBuffer(int iMinBufLength)
{
    CVStringData* pData = GetData();
    if (pData->nRefs.load(std::memory_order_acquire) > 1 || iMinBufLength > pData->nAllocLength)
    {
        const int iLength = pData->nDataLength;
        // A request smaller than the text does not cut it; the new buffer holds at least the
        // present length.
        const int iNew = std::max(iMinBufLength, iLength);
        if (iNew == 0)
        {
            Release();
            return m_pchData;
        }
        CVStringData* pNew = NewData(iNew);
        CopyUnits(pNew->data(), m_pchData, iLength + 1);
        // NewData set the length to the requested size, so the true one is put back: "abc" with a
        // request of 20 has length 3 and room for 20. Whoever writes through the pointer reports
        // the new length with ReleaseBuffer.
        pNew->nDataLength = iLength;
        m_pchData = pNew->data();
        Release(pData);
    }
    return m_pchData;
}

void CVString::ReleaseBuffer(int iNewLength)
{
    // The string may have been copied since GetBuffer, and the other owner must not get the new
    // length or terminator.
    CopyBeforeWrite();
    CVStringData* pData = GetData();
    if (pData == &s_oEmptyBuffer.oHeader)
        return;
    if (iNewLength < 0)
        iNewLength = StrLen(m_pchData);
    // Held to the capacity so that the terminator stays inside the block, which has one unit
    // beyond it.
    iNewLength = std::min(iNewLength, pData->nAllocLength);
    pData->nDataLength = iNewLength;
    m_pchData[iNewLength] = 0;
}

char16_t* CVString::GetBufferSetLength(int iNewLength)
{
    GetBuffer(iNewLength);
    CVStringData* pData = GetData();
    // Units between the old and the new length are not cleared; the caller fills them. The static
    // empty buffer is met here when 0 units are asked for, and it is already right.
    if (pData != &s_oEmptyBuffer.oHeader)
    {
        pData->nDataLength = iNewLength;
        m_pchData[iNewLength] = 0;
    }
    return m_pchData;
}

void CVString::FreeExtra()
{
    CVStringData* pData = GetData();
    if (pData->nDataLength == pData->nAllocLength)
        return;
    const int iLength = pData->nDataLength;
    // The new capacity is rounded as usual, so 7 characters in a buffer for 64 end up in one for
    // 12. An empty text goes back to the static buffer.
    CVStringData* pNew = iLength == 0 ? &s_oEmptyBuffer.oHeader : NewData(iLength);
    if (iLength > 0)
        CopyUnits(pNew->data(), m_pchData, iLength);
    m_pchData = pNew->data();
    Release(pData);
}

char16_t* CVString::LockBuffer()
{
    // Makes the buffer this string's own before marking it, since -1 replaces the count and would
    // lose other owners. From then on copies take the text instead of sharing.
    char16_t* p = GetBuffer(0);
    CVStringData* pData = GetData();
    if (pData != &s_oEmptyBuffer.oHeader)
        pData->nRefs.store(-1, std::memory_order_release);
    return p;
}

void CVString::UnlockBuffer()
{
    CVStringData* pData = GetData();
    // A locked buffer is not shared, so exactly one owner remains and the count can simply be set
    // to 1.
    if (pData != &s_oEmptyBuffer.oHeader)
        pData->nRefs.store(1, std::memory_order_release);
}

// ---------------------------------------------------------------------------
// Formatting

void CVString::FormatV(const char16_t* pszFormat, CVStringFormatArgs oArgs)
{
    // The output goes to a separate area first, so the format and the
    // arguments may be this string's own text: they are read as they were.
    CVStringFormatBuffer oOut;
    FormatWithArgs(oOut, pszFormat, oArgs);
    if (oOut.GetSize() > static_cast<std::size_t>(INT_MAX / 2))
        throw std::bad_alloc();
    AssignCopy(static_cast<int>(oOut.GetSize()), oOut.GetData());
}

void CVString::FormatResourceV(HINSTANCE hModule, UINT uiId, CVStringFormatArgs oArgs)
{
    CVString sFormat;
    sFormat.LoadStringW(hModule, uiId);
    // A missing resource leaves sFormat empty, and that empty format is what gets formatted.
    FormatV(sFormat, oArgs);
}

bool CVString::LoadStringW(HINSTANCE hModule, UINT uiId)
{
    // The module's string table, as the platform's module resources give it;
    // the whole text is taken however long it is. A missing text is empty.
    const std::optional<std::u16string_view> oText = platform::FindStringResource(hModule, uiId);
    // An empty resource text counts as missing: the string is emptied and false returned.
    if (!oText.has_value() || oText->empty())
    {
        Empty();
        return false;
    }
    AssignCopy(static_cast<int>(oText->size()), oText->data());
    return true;
}

int CVString::GetWindowTextW(HWND hWindow)
{
    const std::u16string sText = platform::GetWindowText(hWindow);
    // find gives the largest size_t when there is no 0, and the minimum then picks the full size.
    // The text stops at the first 0, while the return value counts every unit read.
    const std::size_t nUnits = std::min(sText.find(u'\0'), sText.size());
    if (sText.size() > static_cast<std::size_t>(INT_MAX))
        throw std::bad_alloc();
    AssignCopy(static_cast<int>(nUnits), sText.data());
    return static_cast<int>(sText.size());
}

bool CVString::SetWindowTextW(HWND hWindow) const
{
    return platform::SetWindowText(hWindow, GetView());
}

void CVString::FormatMessageV(const char16_t* pszFormat, CVStringFormatArgs oArgs,
                              const char* pszFailure)
{
    // Failures are thrown as the caller's own const char pointer, so a handler must catch that
    // type. The same happens for an insert number above the argument count and for a '!' that is
    // not closed.
    if (pszFormat == nullptr)
        throw pszFailure;
    // Inserts %1 .. %99, each optionally with a printf format between '!';
    // %0 ends the message; %n is a line break, %t a tab, %r a carriage return;
    // % before any other character stands for that character.
    CVStringFormatBuffer oOut;
    const char16_t* p = pszFormat;
    while (*p != 0)
    {
        if (*p != u'%')
        {
            oOut.Append(*p++);
            continue;
        }
        ++p;
        if (*p == 0)
            break;
        if (*p == u'0')
            break;
        if (*p >= u'1' && *p <= u'9')
        {
            std::size_t nIndex = static_cast<std::size_t>(*p++ - u'0');
            // Takes at most two digits: "%12" is insert 12, and in "%123" the 3 is ordinary text.
            if (*p >= u'0' && *p <= u'9')
                nIndex = nIndex * 10 + static_cast<std::size_t>(*p++ - u'0');
            if (nIndex > oArgs.size())
                throw pszFailure;
            std::u16string sSpec(u"%");
            if (*p == u'!')
            {
                const char16_t* pEnd = p + 1;
                while (*pEnd != 0 && *pEnd != u'!')
                    ++pEnd;
                if (*pEnd == 0)
                    throw pszFailure;
                // For "%1!04d!" the specification becomes "%04d", and p moves on past the closing
                // mark.
                sSpec.append(p + 1, pEnd);
                p = pEnd + 1;
            }
            else
            {
                sSpec += u's';
            }
            // A '*' in the insert's format takes the arguments after it.
            FormatWithArgs(oOut, sSpec.c_str(), oArgs.subspan(nIndex - 1));
            // p already stands behind the insert, so the step at the end of the loop must be
            // skipped.
            continue;
        }
        switch (*p)
        {
            case u'n':
                oOut.Append(u"\r\n", 2);
                break;
            case u't':
                oOut.Append(u'\t');
                break;
            case u'r':
                oOut.Append(u'\r');
                break;
            default:
                oOut.Append(*p);
                break;
        }
        ++p;
    }
    if (oOut.GetSize() > static_cast<std::size_t>(INT_MAX / 2))
        throw std::bad_alloc();
    // The string changes only after the whole message is built, so a throw on the way leaves it as
    // it was, and the format may be its own text.
    AssignCopy(static_cast<int>(oOut.GetSize()), oOut.GetData());
}

// ---------------------------------------------------------------------------
// Base64

CVString CVString::Base64EncodeUnicodeString() const
{
    return Base64EncodeBinaryData(ByteBuffer(*this));
}

CVString CVString::Base64DecodeAsUnicodeString() const
{
    const ByteBuffer oBytes = Base64DecodeAsBinaryData();
    if (oBytes.empty())
        return CVString();
    // An odd last byte becomes a unit of its own, with a high half of 0.
    std::size_t nUnits = (oBytes.size() + 1) / 2;
    auto fnUnit = [&oBytes](std::size_t i)
    {
        const BYTE byHigh = 2 * i + 1 < oBytes.size() ? oBytes[2 * i + 1] : 0;
        // The low byte comes first: the bytes 41 00 42 (hex) make two units, "A" and, with the
        // missing high byte taken as 0, "B".
        return static_cast<char16_t>(oBytes[2 * i] | (byHigh << 8));
    };
    if (fnUnit(nUnits - 1) == 0)
        --nUnits;  // one trailing terminator is not part of the text
    CVString sResult;
    // Reached when the single unit decoded was the terminator.
    if (nUnits == 0)
        return sResult;
    char16_t* pch = sResult.GetBufferSetLength(static_cast<int>(nUnits));
    for (std::size_t i = 0; i < nUnits; ++i)
        pch[i] = fnUnit(i);
    return sResult;
}

CVString CVString::Base64EncodeBinaryData(const ByteBuffer& oData)
{
    if (oData.empty())
        return CVString();
    // Four characters come out for three bytes, so this limit keeps the encoded length well inside
    // an int.
    if (oData.size() > static_cast<std::size_t>(INT_MAX / 4))
        throw std::bad_alloc();
    const int iBytes = static_cast<int>(oData.size());
    int iLength = VelkorUtilities::Base64EncodeGetRequiredLength(iBytes, 0);
    CVString sResult;
    char16_t* pch = sResult.GetBufferSetLength(iLength);
    VelkorUtilities::Base64Encode(oData.data(), iBytes, pch, &iLength, 0);
    // The buffer was sized by the required length; the text is now cut to the length left in
    // iLength by the encoding.
    sResult.ReleaseBuffer(iLength);
    return sResult;
}

ByteBuffer CVString::Base64DecodeAsBinaryData() const
{
    int iLength = VelkorUtilities::Base64DecodeGetRequiredLength(GetLength());
    ByteBuffer oBytes(static_cast<std::size_t>(iLength));
    VelkorUtilities::Base64Decode(m_pchData, GetLength(), oBytes.data(), &iLength);
    // The required length served to size the buffer; the result is cut to the length left by the
    // decoding.
    oBytes.resize(static_cast<std::size_t>(iLength));
    return oBytes;
}

// ---------------------------------------------------------------------------
// Conversion to 8-bit text

int CVString::GetAsMultiByte(char* pszOut, std::size_t nSize) const
{
    const std::size_t nNeeded = static_cast<std::size_t>(GetLength()) + 1;
    // A null buffer with size 0 asks for the size needed, terminator included: 4 for "abc".
    if (pszOut == nullptr)
        return nSize == 0 ? static_cast<int>(nNeeded) : 0;
    // A buffer that is too small gets nothing at all, not a shortened text, and 0 is returned.
    if (nSize == 0 || nSize < nNeeded)
        return 0;
    CodePageConversion::Utf16ToAnsi(std::u16string_view(m_pchData, nNeeded), pszOut);
    pszOut[nNeeded - 1] = 0;
    return static_cast<int>(nNeeded);
}

std::vector<char> CVString::GetAsMultiByte(UINT uiCodePage) const
{
    std::string sOut;
    if (!CodePageConversion::Utf16ToCodePage(GetView(), uiCodePage, sOut))
        return {};
    std::vector<char> vOut(sOut.begin(), sOut.end());
    // A successful conversion ends in a 0 byte and so has at least one element, which tells an
    // empty text from a failure, where the vector is empty.
    vOut.push_back(0);
    return vOut;
}

// ---------------------------------------------------------------------------
// Tokenising

std::vector<CVString> CVString::Tokenize(char16_t chSeparator) const
{
    std::vector<CVString> vResult;
    const char16_t* pStart = m_pchData;
    const char16_t* p = m_pchData;
    for (;; ++p)
    {
        // Empty parts are kept: "a;;b" split at ';' gives "a", "" and "b", and an empty text gives
        // one empty part. The first 0 ends the last part.
        if (*p == 0 || (*p == chSeparator && chSeparator != 0))
        {
            vResult.emplace_back(pStart, static_cast<int>(p - pStart));
            if (*p == 0)
                break;
            pStart = p + 1;
        }
    }
    return vResult;
}

std::vector<CVString> CVString::TokenizeUsingWhitespace() const
{
    std::vector<CVString> vResult;
    const char16_t* p = m_pchData;
    for (;;)
    {
        // A run of white space counts as one separator, so unlike Tokenize this yields no empty
        // parts between words.
        while (*p != 0 && IsWhiteSpace(*p))
            ++p;
        if (*p == 0)
            break;
        const char16_t* pStart = p;
        while (*p != 0 && !IsWhiteSpace(*p))
            ++p;
        vResult.emplace_back(pStart, static_cast<int>(p - pStart));
    }
    // Callers can count on at least one element; a text with no words gives a single empty string.
    if (vResult.empty())
        vResult.emplace_back();
    return vResult;
}

// ---------------------------------------------------------------------------
// Concatenation

CVString& CVString::operator+=(const CVString& sOther)
{
    // Adding a string to itself works: length and pointer are read before the call, and
    // ConcatInPlace copies from the old buffer before releasing it.
    ConcatInPlace(sOther.GetLength(), sOther.m_pchData);
    return *this;
}

CVString& CVString::operator+=(const char16_t* pszText)
{
    ConcatInPlace(SafeStrlen(pszText), pszText);
    return *this;
}

CVString& CVString::operator+=(char16_t ch)
{
    ConcatInPlace(1, &ch);
    return *this;
}

CVString& CVString::operator+=(std::u16string_view sText)
{
    // Checked before the cast, since a larger size would not survive narrowing to int.
    if (sText.size() > static_cast<std::size_t>(INT_MAX / 2))
        throw std::bad_alloc();
    ConcatInPlace(static_cast<int>(sText.size()), sText.data());
    return *this;
}

CVString operator+(const CVString& s1, const CVString& s2)
{
    CVString s;
    // The result starts as a new string and is allocated once for the joined length, so neither
    // operand changes.
    s.ConcatCopy(s1.GetLength(), s1.m_pchData, s2.GetLength(), s2.m_pchData);
    return s;
}

CVString operator+(const CVString& s1, const char16_t* psz2)
{
    CVString s;
    s.ConcatCopy(s1.GetLength(), s1.m_pchData, CVString::SafeStrlen(psz2), psz2);
    return s;
}

CVString operator+(const char16_t* psz1, const CVString& s2)
{
    CVString s;
    s.ConcatCopy(CVString::SafeStrlen(psz1), psz1, s2.GetLength(), s2.m_pchData);
    return s;
}

CVString operator+(const CVString& s1, char16_t ch2)
{
    CVString s;
    s.ConcatCopy(s1.GetLength(), s1.m_pchData, 1, &ch2);
    return s;
}

CVString operator+(char16_t ch1, const CVString& s2)
{
    CVString s;
    s.ConcatCopy(1, &ch1, s2.GetLength(), s2.m_pchData);
    return s;
}

void PrintTo(const CVString& s, std::ostream* poStream)
{
    *poStream << '"' << platform::Utf16ToUtf8(s.GetView()) << '"';
}
