// Tests of CVString: sharing and copy on write, the operation families and
// their edges, and a randomised run of shared copies against a plain model.
#include "utilities/utilitiesdll/cvstring.h"

#include "platform/testing/textwindow.h"
#include "platform/windows/messagewindow.h"
#include "utilities/utilitiesdll/bytebuffer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace
{

/// Reaches the buffer header, to see counts and sharing.
class CVStringProbe : public CVString
{
public:
    using CVString::CVString;
    // Inheriting constructors leaves out the base's copy and move constructors, so this one is
    // needed to build a probe from a plain `CVString`. The probe takes a share of its own, which
    // adds one to the count it reads.
    CVStringProbe(const CVString& s) : CVString(s) {}  // NOLINT
    // `GetData` is protected in `CVString`, so the count can be read just from a derived class. It
    // steps back one header from the character pointer.
    int GetRefs() const { return GetData()->nRefs.load(); }
};

// Takes the string by reference on purpose: a by-value parameter would add a share and the result
// would be one too high. A result of -1 means a locked buffer or the shared empty one.
int RefsOf(const CVString& s)
{
    return static_cast<const CVStringProbe&>(s).GetRefs();
}

// Copies by `GetLength` and not up to the terminator, so 0 units inside the text take part in the
// comparison. `operator==` of `CVString` stops at the first 0 unit and would take "a\0b" and "a"
// for equal.
std::u16string Text(const CVString& s)
{
    return std::u16string(s.GetString(), static_cast<std::size_t>(s.GetLength()));
}

}  // namespace

// Several ways to reach an empty text must end at the same static buffer, which is seen by
// comparing character pointers with those of a default-constructed string.
TEST(CVStringTest, EmptyStringsShareTheEmptyBuffer)
{
    const CVString sDefault;
    // This string first owns a buffer of its own, so `Empty` has to give that buffer up and go
    // back to the shared one.
    CVString sEmptied(u"abc");
    sEmptied.Empty();
    // The start 5 lies beyond the length 3. The temporary is destroyed at the end of this
    // statement, yet the result stays valid because the empty buffer is static.
    const CVString sMid = CVString(u"abc").Mid(5);
    // The cast picks the UTF-16 constructor; a bare `nullptr` would fit the `const char*` one
    // equally well.
    const CVString sFromNull(static_cast<const char16_t*>(nullptr));
    const CVString sRepeatNone(u'x', 0);
    for (const CVString* ps :
         std::initializer_list<const CVString*>{&sEmptied, &sMid, &sFromNull, &sRepeatNone})
    {
        EXPECT_EQ(ps->GetString(), sDefault.GetString());
        EXPECT_EQ(ps->GetAllocLength(), 0);
        EXPECT_TRUE(ps->IsEmpty());
    }
    // Asserted rather than expected, because the next check reads through the pointer.
    ASSERT_NE(sDefault.GetString(), nullptr);
    EXPECT_EQ(sDefault.GetString()[0], 0);
    // The negative count sends the copy constructor to `CopyUnshareable`, so no number of empty
    // copies changes it.
    EXPECT_EQ(RefsOf(sDefault), -1);
}

// The life of a share: a copy raises the count to 2, and the first write gives the writer its own
// buffer and takes the count of the old one back to 1.
TEST(CVStringTest, CopiesShareUntilOneIsWritten)
{
    CVString sA(u"hello");
    CVString sB = sA;
    EXPECT_EQ(sA.GetString(), sB.GetString());
    EXPECT_EQ(RefsOf(sA), 2);
    // `SetAt` must detach before it stores the unit. Without that step `sA` would read "jello"
    // too, since both point at the same characters.
    sB.SetAt(0, u'j');
    EXPECT_NE(sA.GetString(), sB.GetString());
    EXPECT_EQ(Text(sA), u"hello");
    EXPECT_EQ(Text(sB), u"jello");
    // Both counts are checked: the detached string starts with 1 and must also have dropped its
    // share of the old buffer, or that buffer would stay allocated for good.
    EXPECT_EQ(RefsOf(sA), 1);
    EXPECT_EQ(RefsOf(sB), 1);
}

// A locked buffer hands out a pointer that has to stay valid, so it is neither shared with copies
// nor swapped for another buffer by an assignment that fits.
TEST(CVStringTest, LockedBuffersAreCopiedNotShared)
{
    CVString sLocked(u"abc");
    // Locking sets the count to -1, the same mark the shared empty buffer carries.
    sLocked.LockBuffer();
    // The copy constructor sees the negative count and copies the characters, so the copy is an
    // ordinary string with a count of 1.
    const CVString sCopy = sLocked;
    EXPECT_NE(sCopy.GetString(), sLocked.GetString());
    EXPECT_EQ(Text(sCopy), u"abc");
    EXPECT_EQ(RefsOf(sCopy), 1);
    EXPECT_EQ(RefsOf(sLocked), -1);

    // Assigning to a locked string copies characters into its own buffer.
    const char16_t* pchOwn = sLocked.GetString();
    // The right side is a temporary, so this is the move assignment. It may not take over the
    // temporary's buffer here: "xy" fits the existing capacity of 6 and is copied in, which keeps
    // `pchOwn` valid.
    sLocked = CVString(u"xy");
    EXPECT_EQ(sLocked.GetString(), pchOwn);
    EXPECT_EQ(Text(sLocked), u"xy");
    EXPECT_EQ(RefsOf(sLocked), -1);
    // Emptying keeps the lock.
    sLocked.Empty();
    // An unlocked string would now point at the shared empty buffer; the locked one keeps its own
    // with length 0.
    EXPECT_EQ(sLocked.GetString(), pchOwn);
    EXPECT_TRUE(sLocked.IsEmpty());
    sLocked.UnlockBuffer();
    // Unlocking turns -1 back into a count of one owner, so copies share the buffer again.
    EXPECT_EQ(RefsOf(sLocked), 1);
}

TEST(CVStringTest, ConstructionFromTextsAndCounts)
{
    // There is no terminator after the last unit, so this array may just be passed with its count.
    // Read as a terminated text it would also end after "a".
    static const char16_t s_aWithZero[] = {u'a', 0, u'b'};
    const CVString sCounted(s_aWithZero, 3);
    EXPECT_EQ(sCounted.GetLength(), 3);
    EXPECT_EQ(sCounted[1], 0);
    EXPECT_EQ(Text(CVString(u'z', 3)), u"zzz");
    EXPECT_EQ(Text(CVString(std::u16string_view(u"view"))), u"view");
    // 8-bit text is Windows-1252: 0x80 is the euro sign, 0xE9 e acute.
    EXPECT_EQ(Text(CVString("\x80 caf\xE9")), u"\u20AC caf\u00E9");
    // The byte count carries the text past the 0 byte; the constructor without a count would give
    // length 1.
    EXPECT_EQ(CVString("a\0b", 3).GetLength(), 3);
    CVString sAssigned;
    // Assignment from 8-bit text goes through the same code page as construction: byte 0x9F
    // becomes U+0178, not U+009F.
    sAssigned = "x\x9Fy";
    EXPECT_EQ(Text(sAssigned), u"x\u0178y");
    // The three-byte sequence gives one unit, the four-byte one a surrogate pair, so the result
    // has length 3.
    EXPECT_EQ(Text(CVString::FromUtf8("\xE2\x82\xAC\xF0\x9F\x98\x80")), u"\u20AC\U0001F600");
    // Runs of ASCII between, before and after other characters, and around a
    // byte that is no UTF-8 (read as the replacement character).
    EXPECT_EQ(Text(CVString::FromUtf8("ab\xE2\x82\xAC"
                                      "cd\xF0\x9F\x98\x80"
                                      "e\xFF"
                                      "fg")),
              u"ab\u20ACcd\U0001F600e\uFFFDfg");
    EXPECT_EQ(Text(CVString::FromUtf8("plain ASCII")), u"plain ASCII");
    // The `string_view` length counts, not the 0 byte, so the embedded 0 arrives as a unit of the
    // text.
    EXPECT_EQ(CVString::FromUtf8(std::string_view("a\0b", 3)).GetLength(), 3);
    EXPECT_TRUE(CVString::FromUtf8("").IsEmpty());
    // The surrogate pair has to be joined into one code point before encoding. Encoding the halves
    // one by one would give two three-byte sequences instead of the four bytes expected.
    EXPECT_EQ(CVString(u"\u20AC\U0001F600").ToUtf8(), "\xE2\x82\xAC\xF0\x9F\x98\x80");
    // The other way too: a leading run of ASCII, then every kind of unit
    // after it (a lone surrogate becomes the replacement character).
    EXPECT_EQ(CVString(u"ab\u00E9c\U0001F600d\xD800"
                       u"e")
                  .ToUtf8(),
              "ab\xC3\xA9"
              "c\xF0\x9F\x98\x80"
              "d\xEF\xBF\xBD"
              "e");
    EXPECT_EQ(CVString(u"plain ASCII").ToUtf8(), "plain ASCII");
    EXPECT_EQ(CVString(u"\u00E9").ToUtf8(), "\xC3\xA9");
    EXPECT_TRUE(CVString().ToUtf8().empty());
}

// Callers may rely on the size of the result of `Compare`, but just on the sign of
// `CompareNoCase`, so the two are checked differently.
TEST(CVStringTest, CompareReturnsTheDifferenceOfTheFirstUnequalUnits)
{
    // At the end of the shorter text its terminator takes part: "ab" against "a" gives 'b' - 0 =
    // 98. "Zeta" against "alpha" shows that the two orders can disagree: 'Z' - 'a' is 90 - 97 =
    // -7, while z sorts after a once case is folded.
    static const struct
    {
        const char16_t* pszThis;
        const char16_t* pszOther;
        int iCompare;
        int iSignNoCase;
    } s_aCases[] = {
        {u"b", u"a", 1, 1},         {u"a", u"c", -2, -1},
        {u"ab", u"a", 98, 1},       {u"a", u"ab", -98, -1},
        {u"", u"", 0, 0},           {u"abc", u"abc", 0, 0},
        {u"ABC", u"abc", -32, 0},   {u"\u00C9", u"\u00E9", -32, -1},  // only A-Z fold
        {u"Zeta", u"alpha", -7, 1},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(std::string(CVString(oCase.pszThis).ToUtf8()) + " vs " +
                     CVString(oCase.pszOther).ToUtf8());
        const CVString s(oCase.pszThis);
        EXPECT_EQ(s.Compare(oCase.pszOther), oCase.iCompare);
        EXPECT_EQ(s.compare(oCase.pszOther), oCase.iCompare);
        const int iNoCase = s.CompareNoCase(oCase.pszOther);
        // Reduces the result to -1, 0 or 1, because `CompareNoCase` promises no particular size.
        EXPECT_EQ((iNoCase > 0) - (iNoCase < 0), oCase.iSignNoCase);
    }
    // `<` comes from `operator<=>`, while `!=` and the form with the literal on the left are
    // rewritten by the compiler from `operator==`.
    EXPECT_TRUE(CVString(u"a") < CVString(u"b"));
    EXPECT_TRUE(CVString(u"a") == u"a");
    EXPECT_TRUE(u"a" == CVString(u"a"));
    EXPECT_TRUE(CVString(u"a") != CVString(u"b"));
}

// Both `Find` families share one table. Note the difference at the end of the text: starting at
// the length finds an empty text there, but no character.
TEST(CVStringTest, FindAndSpans)
{
    // Five units with a 0 in the middle. The units "cd" lie inside the length but behind the point
    // where searches stop.
    static const char16_t s_aWithZero[] = {u'a', u'b', 0, u'c', u'd'};
    const CVString sZero(s_aWithZero, 5);
    const struct
    {
        // A `CVString` and not a pointer, so that the rows with `sZero` keep their embedded 0 and
        // the units after it.
        CVString sText;
        char16_t ch;  // 0: search for pszSub
        const char16_t* pszSub;
        // Searches accept a start beyond the length and answer -1, even for the empty text: start
        // 3 in "abc" gives 3, start 4 gives -1.
        int iStart;
        int iExpected;
    } s_aCases[] = {
        {u"abc", u'c', nullptr, 0, 2},  {u"abc", u'c', nullptr, 3, -1},  // start at the length
        {u"abc", u'a', nullptr, 1, -1}, {u"abcabc", u'b', nullptr, 2, 4},
        {u"abc", 0, u"", 3, 3},    // an empty text is found at start
        {u"abc", 0, u"x", 4, -1},  // start beyond the length
        {u"abc", 0, u"", 4, -1},        {u"abcabc", 0, u"ca", 0, 2},
        {u"abcabc", 0, u"bc", 2, 4},    {u"abc", 0, u"abcd", 0, -1},
        {sZero, u'c', nullptr, 0, -1},  // searches stop at the first 0 unit
        {sZero, 0, u"cd", 0, -1},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(oCase.sText.ToUtf8() + " from " + std::to_string(oCase.iStart));
        // The null pointer, not the value of `ch`, decides which overload a row uses; an empty
        // `pszSub` is a real search text.
        if (oCase.pszSub == nullptr)
            EXPECT_EQ(oCase.sText.Find(oCase.ch, oCase.iStart), oCase.iExpected);
        else
            EXPECT_EQ(oCase.sText.Find(oCase.pszSub, oCase.iStart), oCase.iExpected);
    }
    EXPECT_EQ(CVString(u"abcabc").ReverseFind(u'b'), 4);
    EXPECT_EQ(CVString(u"abc").ReverseFind(u'x'), -1);
    // Searching backwards obeys the same limit: 'c' at index 3 lies after the 0 unit and is not
    // found.
    EXPECT_EQ(sZero.ReverseFind(u'c'), -1);
    // A span is a prefix: it ends at the 'x', and the 'a' after it does not count although it is
    // in the set.
    EXPECT_EQ(Text(CVString(u"aabxa").SpanIncluding(u"ab")), u"aab");
    EXPECT_EQ(Text(CVString(u"aabxa").SpanExcluding(u"x")), u"aab");
    // With no unit of the set in the text the span is the whole text.
    EXPECT_EQ(Text(CVString(u"abc").SpanExcluding(u"z")), u"abc");
}

// Out-of-range arguments are clamped rather than refused, and a result equal to the whole text
// costs no new buffer.
TEST(CVStringTest, MidLeftRightClampAndShareTheWhole)
{
    const CVString sAbc(u"abc");
    // A negative start is moved to 0 without shortening the count: `Mid(-1, 2)` gives "ab", not
    // "a". A count past the end is cut, so `Mid(1, 10)` gives "bc", and a negative count gives an
    // empty text.
    static const struct
    {
        char cOp;  // 'm' Mid(first, count), 'n' Mid(first), 'l' Left, 'r' Right
        int iFirst;
        int iCount;
        const char16_t* pszExpected;
        bool bShares;
    } s_aCases[] = {
        {'m', -1, 2, u"ab", false}, {'m', 1, 1, u"b", false},   {'m', 1, 10, u"bc", false},
        {'m', 0, 3, u"abc", true},  {'m', 5, 1, u"", false},    {'m', 1, -1, u"", false},
        {'n', 1, 0, u"bc", false},  {'n', -3, 0, u"abc", true}, {'n', 3, 0, u"", false},
        {'l', 0, -1, u"", false},   {'l', 0, 2, u"ab", false},  {'l', 0, 3, u"abc", true},
        {'r', 0, -1, u"", false},   {'r', 0, 2, u"bc", false},  {'r', 0, 10, u"abc", true},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(std::string(1, oCase.cOp) + " " + std::to_string(oCase.iFirst) + " " +
                     std::to_string(oCase.iCount));
        // Starts empty and unlocked, so the assignments below can take over the result's buffer.
        // Assigning to a locked string would copy characters and hide the sharing that is checked.
        CVString sResult;
        switch (oCase.cOp)
        {
            case 'm':
                sResult = sAbc.Mid(oCase.iFirst, oCase.iCount);
                break;
            case 'n':
                sResult = sAbc.Mid(oCase.iFirst);
                break;
            case 'l':
                sResult = sAbc.Left(oCase.iCount);
                break;
            default:
                sResult = sAbc.Right(oCase.iCount);
                break;
        }
        EXPECT_EQ(Text(sResult), oCase.pszExpected);
        // Equal pointers mean one buffer. The check works in both directions, so a partial result
        // that still pointed into the source would fail as well.
        EXPECT_EQ(sResult.GetString() == sAbc.GetString(), oCase.bShares);
        if (sResult.IsEmpty())
        {
            // Empty results must be the static buffer and not a zero-length allocation.
            EXPECT_EQ(sResult.GetString(), CVString().GetString());
        }
    }
}

// The number of pieces is the number of separators plus one: "a,,b" has two commas and three
// pieces, "," has two empty pieces, and an empty text has one.
TEST(CVStringTest, TokenizeKeepsEmptyPiecesAndNeverWritesTheSource)
{
    static const struct
    {
        const char16_t* pszText;
        std::vector<std::u16string> vsExpected;
    } s_aCases[] = {
        {u"", {u""}},       {u"a,", {u"a", u""}}, {u"a,,b", {u"a", u"", u"b"}},
        {u",", {u"", u""}}, {u"abc", {u"abc"}},   {u",a", {u"", u"a"}},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(CVString(oCase.pszText).ToUtf8());
        const CVString sText(oCase.pszText);
        // A second owner of the text, so that tokenizing reads shared text.
        const CVString sShare = sText;
        std::vector<std::u16string> vsPieces;
        for (const CVString& s : sText.Tokenize(u','))
            vsPieces.push_back(Text(s));
        EXPECT_EQ(vsPieces, oCase.vsExpected);
        // The pointers still agree, so `Tokenize` did not detach the string. A tokeniser that put
        // terminators over the separators would have had to, or would have spoilt `sShare`.
        EXPECT_EQ(sShare.GetString(), sText.GetString());
    }
    // Unlike `Tokenize`, runs of white space count as one separator, and white space at either end
    // gives no empty piece. A text without words still gives one empty piece, so callers can read
    // the first element.
    static const struct
    {
        const char16_t* pszText;
        std::vector<std::u16string> vsExpected;
    } s_aWords[] = {
        {u"", {u""}},
        {u" \t ", {u""}},
        {u"  one two\t\tthree \r\n", {u"one", u"two", u"three"}},
        {u"x", {u"x"}},
    };
    for (const auto& oCase : s_aWords)
    {
        SCOPED_TRACE(CVString(oCase.pszText).ToUtf8());
        std::vector<std::u16string> vsWords;
        // The loop keeps the returned vector alive, but the string it came from may be destroyed
        // before the first pass. This works because the pieces hold their text themselves.
        for (const CVString& s : CVString(oCase.pszText).TokenizeUsingWhitespace())
            vsWords.push_back(Text(s));
        EXPECT_EQ(vsWords, oCase.vsExpected);
    }
}

// The search goes on after each occurrence, so matches do not overlap: "aaa" with "aa" replaced
// gives "xa" and a count of 1. Inserted text is not searched again, otherwise replacing "a" by
// "aa" would not end.
TEST(CVStringTest, ReplaceCountsNonOverlappingOccurrences)
{
    // An empty or null old text matches nothing and returns 0, while a null new text counts as
    // empty and deletes the occurrences.
    static const struct
    {
        const char16_t* pszText;
        const char16_t* pszOld;
        const char16_t* pszNew;
        const char16_t* pszExpected;
        int iCount;
    } s_aCases[] = {
        {u"aaaa", u"aa", u"b", u"bb", 2},   {u"aa", u"a", u"aa", u"aaaa", 2},
        {u"aaa", u"aa", u"x", u"xa", 1},    {u"abc", u"x", u"y", u"abc", 0},
        {u"abc", u"", u"y", u"abc", 0},     {u"abc", nullptr, u"y", u"abc", 0},
        {u"abcb", u"b", nullptr, u"ac", 2}, {u"a.b.c", u".", u"::", u"a::b::c", 2},
        {u"", u"a", u"b", u"", 0},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(CVString(oCase.pszText).ToUtf8());
        CVString s(oCase.pszText);
        EXPECT_EQ(s.Replace(oCase.pszOld, oCase.pszNew), oCase.iCount);
        EXPECT_EQ(Text(s), oCase.pszExpected);
    }
    // Occurrences are found in every 0-terminated segment of the length.
    static const char16_t s_aSegments[] = {u'x', u'a', 0, u'a', u'x'};
    CVString sSegments(s_aSegments, 5);
    EXPECT_EQ(sSegments.Replace(u"a", u"bb"), 2);
    // Five units and two replacements that each add one unit make seven, with the 0 unit still
    // between the segments.
    EXPECT_EQ(Text(sSegments), std::u16string(u"xbb\0bbx", 7));

    // One-character replacement looks at the whole length, copies only when changing.
    CVString sOne(s_aSegments, 5);
    const CVString sShared = sOne;
    // Replacing a character by itself reports 0 and must not detach, which the unchanged shared
    // pointer on the next line shows.
    EXPECT_EQ(sOne.Replace(u'a', u'a'), 0);
    EXPECT_EQ(sOne.GetString(), sShared.GetString());
    // Both occurrences count, including the one behind the 0 unit, where the text version needs
    // its walk over segments. This call changes units, so `sOne` leaves the shared buffer first.
    EXPECT_EQ(sOne.Replace(u'a', u'q'), 2);
    EXPECT_EQ(Text(sOne), std::u16string(u"xq\0qx", 5));
    EXPECT_EQ(Text(sShared), std::u16string(u"xa\0ax", 5));
    CVString sRemove(s_aSegments, 5);
    EXPECT_EQ(sRemove.Remove(u'x'), 2);
    // The kept units close up and the 0 unit stays where it belongs in the order, so the length
    // falls from 5 to 3.
    EXPECT_EQ(Text(sRemove), std::u16string(u"a\0a", 3));
}

TEST(CVStringTest, ChangingOperations)
{
    CVString sDelete(u"abc");
    // The return value is the length before the call, 3, although the text now has 2 units.
    EXPECT_EQ(sDelete.Delete(1, 1), 3);
    EXPECT_EQ(Text(sDelete), u"ac");
    CVString sNoDelete(u"abc");
    // An index past the end deletes nothing and still returns the length.
    EXPECT_EQ(sNoDelete.Delete(5, 1), 3);
    EXPECT_EQ(Text(sNoDelete), u"abc");
    // A negative index is taken as 0 and the count stays whole, so one unit goes: "abc" becomes
    // "bc".
    EXPECT_EQ(sNoDelete.Delete(-2, 1), 3);
    EXPECT_EQ(Text(sNoDelete), u"bc");
    EXPECT_EQ(sNoDelete.Delete(0, 0), 2);

    // `Insert` returns the new length, unlike `Delete`. Indexes are clamped to the text: -5
    // inserts in front and 99 at the end, so "ac" grows to "abc", "<abc" and "<abc>".
    CVString sInsert(u"ac");
    EXPECT_EQ(sInsert.Insert(1, u'b'), 3);
    EXPECT_EQ(sInsert.Insert(-5, u"<"), 4);
    EXPECT_EQ(sInsert.Insert(99, u">"), 5);
    EXPECT_EQ(sInsert.Insert(2, u""), 5);
    EXPECT_EQ(Text(sInsert), u"<abc>");
    // Inserting a string's own text into itself.
    CVString sSelf(u"ab");
    // The inserted text lies in the buffer being changed. The result needs 4 units and the
    // capacity is 6, so the insertion may happen in place, and the source must not be lost when
    // the tail moves up. The right result is a + ab + b.
    sSelf.Insert(1, sSelf.GetString());
    EXPECT_EQ(Text(sSelf), u"aabb");

    CVString sCase(u"Mixed \u00E9 Case 1");
    // Just A-Z and a-z change case; U+00E9 stays as it is in both directions.
    sCase.MakeUpper();
    EXPECT_EQ(Text(sCase), u"MIXED \u00E9 CASE 1");
    sCase.MakeLower();
    EXPECT_EQ(Text(sCase), u"mixed \u00E9 case 1");
    sCase.MakeReverse();
    EXPECT_EQ(Text(sCase), u"1 esac \u00E9 dexim");

    CVString sTrim(u" \t\r\n x y \n");
    // Trimming works from the ends inwards, so the space between x and y stays.
    sTrim.TrimLeft();
    sTrim.TrimRight();
    EXPECT_EQ(Text(sTrim), u"x y");
    CVString sTrimChars(u"--a-b--");
    sTrimChars.TrimLeft(u'-');
    sTrimChars.TrimRight(u'-');
    EXPECT_EQ(Text(sTrimChars), u"a-b");
    CVString sTrimSet(u"xyaxy");
    // The argument is a set and not a prefix: "yx" removes the leading "xy" whatever the order,
    // and stops at the 'a'.
    sTrimSet.TrimLeft(u"yx");
    EXPECT_EQ(Text(sTrimSet), u"axy");
    sTrimSet.TrimRight(u"yx");
    EXPECT_EQ(Text(sTrimSet), u"a");
}

// Trimming with nothing to trim must return before the copy that precedes a write. The text begins
// with spaces, so falling back to white space for an empty or null set would change it and fail
// here.
TEST(CVStringTest, TrimLeftWithAnEmptySetLeavesTheSharingAlone)
{
    CVString s(u"  abc");
    const CVString sShare = s;
    s.TrimLeft(u"");
    s.TrimLeft(static_cast<const char16_t*>(nullptr));
    EXPECT_EQ(s.GetString(), sShare.GetString());
    EXPECT_EQ(RefsOf(s), 2);
}

// Filtering rewrites the characters in the buffer, so a shared buffer has to be detached first or
// the other copy would change with it.
TEST(CVStringTest, FilterOnOneCopyLeavesTheOtherUnchanged)
{
    CVString s(u"a1-b2-c3");
    const CVString sShare = s;
    // Removes the set and returns the new length: 8 units less two hyphens.
    EXPECT_EQ(s.Filter(CVString(u"-")), 6);
    EXPECT_EQ(Text(s), u"a1b2c3");
    EXPECT_EQ(Text(sShare), u"a1-b2-c3");
    CVString sKeep(u"a1-b2_c3!");
    // In this overload the set has the opposite sense: its characters are kept along with the
    // chosen classes. Letters and "_" leave "ab_c", and the digits, the hyphen and "!" go.
    EXPECT_EQ(sKeep.Filter(true, false, CVString(u"_")), 4);
    EXPECT_EQ(Text(sKeep), u"ab_c");
    CVString sDigits(u"a1-b2_c3!");
    EXPECT_EQ(sDigits.Filter(false, true, CVString()), 3);
    EXPECT_EQ(Text(sDigits), u"123");
    // Filtering a string by itself removes everything.
    CVString sSelf(u"abc");
    // The set is the very string being filtered, so its characters must still be readable while
    // the result is written.
    EXPECT_EQ(sSelf.Filter(sSelf), 0);
}

// An empty text is blank but not numeric. A tab is not blank, because `IsBlank` accepts U+0020
// alone, which is narrower than the white space that trimming removes.
TEST(CVStringTest, PredicatesAndHash)
{
    static const struct
    {
        const char16_t* pszText;
        bool bBlank;
        bool bNumeric;
    } s_aCases[] = {
        {u"", true, false},     {u"   ", true, false},  {u"\t", false, false},
        {u"0123", false, true}, {u"12a", false, false}, {u" 1", false, false},
    };
    for (const auto& oCase : s_aCases)
    {
        SCOPED_TRACE(CVString(oCase.pszText).ToUtf8());
        EXPECT_EQ(CVString(oCase.pszText).IsBlank(), oCase.bBlank);
        EXPECT_EQ(CVString(oCase.pszText).IsContainNumericCharsOnly(), oCase.bNumeric);
    }
    EXPECT_EQ(CVString().GetHashValue(), 0u);
    EXPECT_EQ(CVString(u"a").GetHashValue(), 97u);
    // For "ab" the hash is 97 * 31 + 98 = 3105. `std::hash<CVString>` passes this value on, so
    // equal texts land in the same bucket.
    EXPECT_EQ(CVString(u"ab").GetHashValue(), 97u * 31 + 98);
}

// Capacities up to 512 are rounded up to fixed steps; longer requests get exactly their length.
TEST(CVStringTest, BuffersGrowByTheRoundingTable)
{
    CVString s(u"abcdef");
    EXPECT_EQ(s.GetAllocLength(), 6);
    // The buffer of 6 is full, so the seventh unit needs a new one, and 7 rounds up to 12.
    s += u'g';
    EXPECT_EQ(s.GetAllocLength(), 12);
    // The lengths are mostly the first to need the next step, such as 7, 13 and 17, where an
    // off-by-one in the rounding would show. 512 and 513 stand on either side of its end.
    static const struct
    {
        int iLength;
        int iCapacity;
    } s_aSteps[] = {{1, 6},     {7, 12},    {13, 16},    {17, 20},   {21, 24},
                    {25, 32},   {33, 64},   {65, 128},   {129, 256}, {257, 512},
                    {512, 512}, {513, 513}, {1000, 1000}};
    for (const auto& oStep : s_aSteps)
    {
        SCOPED_TRACE(oStep.iLength);
        EXPECT_EQ(CVString(u'x', oStep.iLength).GetAllocLength(), oStep.iCapacity);
    }
    CVString sLong(u'x', 512);
    // A capacity of 512 is not past the table, so there is no doubling yet and the new buffer
    // holds exactly 513.
    sLong += u"y";
    EXPECT_EQ(sLong.GetAllocLength(), 513);
    // An unshared buffer with room appends in place.
    CVString sRoom(u"ab");
    const char16_t* pch = sRoom.GetString();
    // Length 4 fits the capacity of 6 and the buffer has one owner, so the pointer does not move.
    sRoom += u"cd";
    EXPECT_EQ(sRoom.GetString(), pch);
    // Appending a string to itself.
    sRoom += sRoom;
    EXPECT_EQ(Text(sRoom), u"abcdabcd");
}

// Growing by exact lengths would copy the whole text again for each append. Past 512 a full buffer
// of the string's own therefore doubles, while shared buffers are replaced by one of the exact new
// length.
TEST(CVStringTest, AppendingPastTheRoundingTableDoublesAFullBufferOfItsOwn)
{
    CVString s(u'x', 600);
    // The constructor gave exactly 600, so the buffer is full and its capacity doubles to 1200,
    // not to 601.
    s += u'y';
    EXPECT_EQ(s.GetAllocLength(), 1200);
    // Appends in place until the buffer is full.
    const char16_t* pch = s.GetString();
    // 601 + 599 fills the 1200 units exactly, so this append still fits in place, and the one
    // after it must double to 2400.
    s += CVString(u'z', 599);
    EXPECT_EQ(s.GetString(), pch);
    EXPECT_EQ(s.GetLength(), 1200);
    s += u"!";
    EXPECT_EQ(s.GetAllocLength(), 2400);
    EXPECT_EQ(Text(s), std::u16string(600, u'x') + u"y" + std::u16string(599, u'z') + u"!");

    // A text of a million units from ten-unit pieces takes a new buffer a
    // handful of times, not once per piece.
    CVString sBuilt;
    std::u16string sModel;
    // Counts changes of the character pointer. The new buffer exists before the old one is
    // released, so a move always shows as a different address.
    int cNewBuffers = 0;
    for (int i = 0; i < 100000; ++i)
    {
        const char16_t* pchBefore = sBuilt.GetString();
        sBuilt += u"0123456789";
        sModel += u"0123456789";
        cNewBuffers += sBuilt.GetString() != pchBefore ? 1 : 0;
    }
    EXPECT_EQ(Text(sBuilt), sModel);
    // The capacity doubles from 520 on, and eleven doublings pass a million units (520 * 2048 =
    // 1064960). With the few steps of the rounding table before that, the count stays under the
    // bound.
    EXPECT_LE(cNewBuffers, 24);

    // A shared buffer is not written: the appending string takes a buffer for
    // its new length, the other keeps its text and its share.
    CVString sShared(u'a', 1000);
    const CVString sOther = sShared;
    sShared += u'b';
    // The buffer has two owners, so it is not this string's to double: the new one holds exactly
    // 1001.
    EXPECT_EQ(sShared.GetAllocLength(), 1001);
    EXPECT_EQ(Text(sOther), std::u16string(1000, u'a'));
    EXPECT_EQ(RefsOf(sOther), 1);

    // A locked buffer appends in place while it has room and keeps its lock;
    // when it grows, the lock is lost with the old buffer.
    CVString sLocked(u'c', 600);
    // Makes room for 700 units while the length stays 600, so that the next append fits in the
    // locked buffer.
    sLocked.GetBuffer(700);
    sLocked.LockBuffer();
    sLocked += u'd';
    EXPECT_EQ(RefsOf(sLocked), -1);
    // 601 + 200 = 801 units exceed the capacity of 700, so the buffer must be replaced. The new
    // one has twice 700 units and an ordinary count of 1, and pointers from `LockBuffer` no longer
    // refer to this string.
    sLocked += CVString(u'e', 200);
    EXPECT_EQ(RefsOf(sLocked), 1);
    EXPECT_EQ(sLocked.GetAllocLength(), 1400);
    EXPECT_EQ(Text(sLocked), std::u16string(600, u'c') + u"d" + std::u16string(200, u'e'));

    // Appending a string's own text to itself, past the table.
    CVString sSelf(u'f', 700);
    // The source is this string's own buffer, which the append replaces, so the old buffer has to
    // outlive the copying of both halves.
    sSelf += sSelf;
    EXPECT_EQ(Text(sSelf), std::u16string(1400, u'f'));
}

// The order for direct writing: `GetBuffer` detaches and makes room, the caller writes, and
// `ReleaseBuffer` brings the stored length back in line with the characters.
TEST(CVStringTest, DirectBufferAccess)
{
    CVString s(u"abc");
    const CVString sShare = s;
    // The buffer is shared and too small, so this call gives `s` another one. Writing through a
    // pointer taken earlier would reach the text of `sShare`.
    char16_t* p = s.GetBuffer(10);
    EXPECT_NE(p, sShare.GetString());
    EXPECT_GE(s.GetAllocLength(), 10);
    p[3] = u'd';
    // Index 3 held the terminator and was overwritten, so a new one has to be set: `ReleaseBuffer`
    // without a length finds the end of the text by it.
    p[4] = 0;
    s.ReleaseBuffer();
    EXPECT_EQ(Text(s), u"abcd");
    EXPECT_EQ(Text(sShare), u"abc");
    // An explicit length cuts the text without looking for a terminator.
    s.ReleaseBuffer(2);
    EXPECT_EQ(Text(s), u"ab");
    // Moves the two units into the smallest buffer of the rounding table, which holds 6.
    s.FreeExtra();
    EXPECT_EQ(s.GetAllocLength(), 6);
    // The length is 4 at once, so no `ReleaseBuffer` follows, but the units at 2 and 3 have to be
    // written before the text means anything.
    char16_t* pSet = s.GetBufferSetLength(4);
    pSet[2] = u'x';
    pSet[3] = u'y';
    EXPECT_EQ(s.GetLength(), 4);
    EXPECT_EQ(Text(s), u"abxy");
}

TEST(CVStringTest, ConcatenationOperators)
{
    const CVString sA(u"a");
    EXPECT_EQ(Text(sA + CVString(u"b")), u"ab");
    EXPECT_EQ(Text(sA + u"c"), u"ac");
    EXPECT_EQ(Text(u"c" + sA), u"ca");
    EXPECT_EQ(Text(sA + u'd'), u"ad");
    EXPECT_EQ(Text(u'd' + sA), u"da");
    // A null operand counts as an empty text.
    EXPECT_EQ(Text(sA + static_cast<const char16_t*>(nullptr)), u"a");
    // Joining two empty texts makes no allocation and gives back the static empty buffer.
    EXPECT_EQ((CVString() + CVString()).GetString(), CVString().GetString());
}

// The format or an argument may be the text that is about to be replaced, so the output has to be
// complete before the old buffer is given up.
TEST(CVStringTest, FormatReadsItsOwnOldText)
{
    CVString s(u"abc");
    // The static `Format` builds its result in a separate string, and `s` is assigned when that is
    // finished, so both arguments read the old "abc".
    s = CVString::Format(u"[%s|%s]", s, s.GetString());
    EXPECT_EQ(Text(s), u"[abc|abc]");
    CVString sMember(u"xyz");
    // Here the format itself is the buffer of the string being replaced.
    sMember.FormatV(sMember.GetString(), {});
    EXPECT_EQ(Text(sMember), u"xyz");
    const std::array<CVStringFormatArg, 1> aArgs{CVStringFormatArg(sMember)};
    sMember.FormatV(u"<%s>", aArgs);
    EXPECT_EQ(Text(sMember), u"<xyz>");
}

// The conversions follow the Microsoft meanings, which differ from the C standard for text (%s is
// UTF-16) and for %ld, which is 32 bits wide.
TEST(CVStringFormatTest, ConversionsHaveTheirPlatformMeanings)
{
    // An array and not a pointer, so that an argument of array type is covered too.
    const char16_t s_szWide[] = u"wide";
    // A typed null pointer; %s and %S print it as "(null)" rather than reading through it.
    const char* pszNull = nullptr;
    // Integers are cut to the width of the conversion: %hd of 70000 gives 70000 - 65536 = 4464,
    // and %hhu of 257 gives 1. A precision switches off the 0 flag, so %08.3d of 7 pads with
    // spaces to "     007". A negative width from `*` means left alignment, as in "1   |" for -4.
    const struct
    {
        CVString sActual;
        const char16_t* pszExpected;
    } s_aCases[] = {
        {CVString::Format(u"%s|%ls|%ws", s_szWide, u"l", u"w"), u"wide|l|w"},
        {CVString::Format(u"%S|%hs", "narrow", "h"), u"narrow|h"},
        {CVString::Format(u"%S", "caf\xE9 \x80"), u"caf\u00E9 \u20AC"},  // ANSI text
        {CVString::Format(u"%s|%S", pszNull, nullptr), u"(null)|(null)"},
        {CVString::Format(u"%.2s|%5s|%-5s|", u"abcdef", u"ab", u"ab"), u"ab|   ab|ab   |"},
        {CVString::Format(u"%05s", u"ab"), u"000ab"},
        {CVString::Format(u"%c%C%lc%hc", u'A', 'B', u'\u00E9', 0xE9), u"AB\u00E9\u00E9"},
        {CVString::Format(u"%c", '\x80'), u"\u20AC"},  // an 8-bit char is ANSI
        {CVString::Format(u"%3c|%-3c|", u'x', u'y'), u"  x|y  |"},
        {CVString::Format(u"%d %i %u", -1, 42, -1), u"-1 42 4294967295"},
        {CVString::Format(u"%ld %lu %lx", -1, 0xFFFFFFFFu, 0x1234ABCDu), u"-1 4294967295 1234abcd"},
        {CVString::Format(u"%ld", 0x100000005LL), u"5"},  // %ld is 32 bits
        {CVString::Format(u"%I64d %I64u %I64x", -5000000000LL, 18446744073709551615ULL,
                          0xFEDCBA9876543210ULL),
         u"-5000000000 18446744073709551615 fedcba9876543210"},
        {CVString::Format(u"%I32d %Id %lld", -2, -3LL, -4LL), u"-2 -3 -4"},
        {CVString::Format(u"%I64d", -7), u"-7"},  // a narrower argument keeps its value
        {CVString::Format(u"%hd %hu %hhu", 70000, -1, 257), u"4464 65535 1"},
        {CVString::Format(u"%x %X %o", 255, 255, 8), u"ff FF 10"},
        {CVString::Format(u"%#x %#X %#o %#x", 255, 255, 8, 0), u"0xff 0XFF 010 0"},
        {CVString::Format(u"%+d % d %+d", 5, 5, -5), u"+5  5 -5"},
        {CVString::Format(u"%05d|%-5d|%5d|", -42, 42, 42), u"-0042|42   |   42|"},
        {CVString::Format(u"%.3d|%8.3d|%08.3d|", 7, 7, 7), u"007|     007|     007|"},
        {CVString::Format(u"%.0d|%.0x|", 0, 0), u"||"},
        {CVString::Format(u"%*d|%-*d|%.*d", 4, 1, 3, 2, 3, 5), u"   1|2  |005"},
        {CVString::Format(u"%*d|", -4, 1), u"1   |"},
        {CVString::Format(u"%f %.2f %e %g", 1.5, 2.3456, 12345.678, 0.0001),
         u"1.500000 2.35 1.234568e+04 0.0001"},
        {CVString::Format(u"%8.3f|%-8.2f|%+.1f", 3.14159, 2.5, 1.0), u"   3.142|2.50    |+1.0"},
        {CVString::Format(u"%G %E", 1e-10, 1.0), u"1E-10 1.000000E+00"},
        {CVString::Format(u"%p", reinterpret_cast<void*>(0x12AB)), u"00000000000012AB"},
        {CVString::Format(u"%p", nullptr), u"0000000000000000"},
        {CVString::Format(u"100%% %d%%", 5), u"100% 5%"},
        {CVString::Format(u"%d %s", true, CVString(u"cv")), u"1 cv"},
        {CVString::Format(u"%s|%S", std::u16string(u"std"), std::string("str")), u"std|str"},
        {CVString::Format(u"%s", std::u16string_view(u"abcdef").substr(1, 3)), u"bcd"},
        {CVString::Format("%s and %S in an 8-bit format", u"wide", "narrow"),
         u"wide and narrow in an 8-bit format"},
        {CVString::Format(u"no conversions"), u"no conversions"},
        {CVString::Format(u""), u""},
        {CVString::Format(static_cast<const char16_t*>(nullptr)), u""},
        {CVString::FormatString(u"%d-%d", 1, 2), u"1-2"},
    };
    for (std::size_t i = 0; i < std::size(s_aCases); ++i)
    {
        // The index of the row, counted from 0, is what identifies a failing format, as the
        // strings were already formatted when the table was built.
        SCOPED_TRACE(i);
        EXPECT_EQ(Text(s_aCases[i].sActual), s_aCases[i].pszExpected);
    }
}

// The arguments carry their types, so a mismatch is found while formatting and printed as a marker
// with the whole conversion, flags and width included. The text around it is still formatted.
TEST(CVStringFormatTest, ArgumentsThatDoNotFitPrintAMarker)
{
    // Its address is passed to %n, which would store a count through it under the C standard
    // rules.
    int iTarget = 7;
    // A marker for %n uses up its argument, so the 5 after it still reaches %d. An unknown
    // conversion such as %y takes none, and the 5 goes to the next one. Extra arguments are
    // ignored.
    const struct
    {
        CVString sActual;
        const char16_t* pszExpected;
    } s_aCases[] = {
        {CVString::Format(u"%s", 42), u"<!%s!>"},       // an integer as text
        {CVString::Format(u"%d", u"text"), u"<!%d!>"},  // text as an integer
        {CVString::Format(u"%d", 1.5), u"<!%d!>"},
        {CVString::Format(u"%f", 3), u"<!%f!>"},
        {CVString::Format(u"%c", u"x"), u"<!%c!>"},
        {CVString::Format(u"%d and %s", 1), u"1 and <!%s!>"},  // missing argument
        {CVString::Format(u"%-08.3ld|", u"x"), u"<!%-08.3ld!>|"},
        {CVString::Format(u"%n|%d", &iTarget, 5), u"<!%n!>|5"},  // %n writes nothing
        {CVString::Format(u"%y %d", 5), u"<!%y!> 5"},            // unknown conversion
        {CVString::Format(u"ends in %", 5), u"ends in <!%!>"},
        {CVString::Format(u"%*d", u"w", 5), u"<!%*d!>"},
        {CVString::Format(u"%d", 1, 2, 3), u"1"},  // extra arguments
    };
    for (std::size_t i = 0; i < std::size(s_aCases); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(Text(s_aCases[i].sActual), s_aCases[i].pszExpected);
    }
    EXPECT_EQ(iTarget, 7);
}

// Lengths far above usual buffer sizes, reached through a long argument, a width and a precision
// in turn, to show that no limit cuts the output.
TEST(CVStringFormatTest, LongOutputIsWhole)
{
    const CVString sLong(u'q', 5000);
    const CVString s = CVString::Format(u"<%s>%d", sLong, 9);
    // 5000 units plus "<", ">" and "9" make 5003, which puts ">" at index 5001.
    EXPECT_EQ(s.GetLength(), 5003);
    EXPECT_EQ(s[0], u'<');
    EXPECT_EQ(s[5001], u'>');
    EXPECT_EQ(CVString::Format(u"%3000d", 1).GetLength(), 3000);
    // One digit, the point and 400 decimals make 402 units.
    EXPECT_EQ(CVString::Format(u"%.400f", 1.0).GetLength(), 402);
}

TEST(CVStringFormatTest, MessageInserts)
{
    CVString s;
    // Inserts are numbered, so they may appear in another order than the arguments. %n gives
    // "\r\n", %3!04d! formats 7 as "0007", and %0 ends the message, so " ignored" is dropped while
    // the space before %0 stays.
    s.FormatMessageW(u"%2 then %1%n%3!04d!%% %0 ignored", u"one", u"two", 7);
    EXPECT_EQ(Text(s), u"two then one\r\n0007% ");
    // A text that names an argument nobody passed is reported by an exception, unlike in `Format`,
    // which prints a marker.
    EXPECT_THROW(s.FormatMessageW(u"%2", u"only one"), const char*);
    try
    {
        s.FormatMessageW(nullptr);
        // Reached just when nothing was thrown, in which case the handler below would be skipped
        // and the test would pass unnoticed.
        FAIL();
    }
    catch (const char* pszText)
    {
        // The exception is a bare pointer, so the characters are compared and not the addresses.
        EXPECT_STREQ(
            pszText,
            "CVString::FormatMessage(LPCTSTR...): Failed call to FormatMessage() API!\r\n");
    }
    EXPECT_FALSE(s.LoadStringW(nullptr, 1));
    // A failed load leaves the string empty, and `FormatMessageW` with a resource id relies on
    // that to pass a null format on.
    EXPECT_TRUE(s.IsEmpty());
}

TEST(CVStringTest, MultiByteConversion)
{
    // Six units: three ASCII letters, two characters that Windows-1252 can show and one that it
    // cannot.
    const CVString s(u"caf\u00E9\u20AC\u4E2D");
    char aOut[16];
    // Null with size 0 asks for the size needed: six characters of one byte each and the
    // terminator.
    EXPECT_EQ(s.GetAsMultiByte(nullptr, 0), 7);
    // Size 0 with a real buffer is no size query: nothing fits, so the answer is 0.
    EXPECT_EQ(s.GetAsMultiByte(aOut, 0), 0);
    // The text alone would fill the 6 bytes, but the terminator belongs to the output, so the call
    // reports 0 rather than an unterminated result.
    EXPECT_EQ(s.GetAsMultiByte(aOut, 6), 0);  // no room for the terminator
    EXPECT_EQ(s.GetAsMultiByte(aOut, sizeof aOut), 7);
    EXPECT_STREQ(aOut, "caf\xE9\x80?");
    const std::vector<char> vUtf8 = s.GetAsMultiByte(65001);
    // The bytes are 3 for "caf", 2, 3 and 3 for the others and 1 for the terminator, 12 together.
    // The explicit count keeps that last 0 byte in the comparison.
    EXPECT_EQ(std::string(vUtf8.begin(), vUtf8.end()),
              std::string("caf\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD\0", 12));
    const std::vector<char> vAnsi = s.GetAsMultiByte(0);
    EXPECT_EQ(std::string(vAnsi.begin(), vAnsi.end()), std::string("caf\xE9\x80?\0", 7));
    // A code page that is not supported gives an empty vector. That cannot be mistaken for an
    // empty text, which still has its terminator byte.
    EXPECT_TRUE(s.GetAsMultiByte(437).empty());
}

TEST(CVStringTest, Base64Members)
{
    const CVString s(u"Ab");
    // The units are encoded as little-endian byte pairs without a terminator, so two units give 4
    // bytes and 8 characters including the padding.
    const CVString sEncoded = s.Base64EncodeUnicodeString();
    EXPECT_EQ(Text(sEncoded), u"QQBiAA==");  // 41 00 62 00
    EXPECT_EQ(Text(sEncoded.Base64DecodeAsUnicodeString()), u"Ab");
    // One trailing 0 unit is dropped; an odd byte becomes a unit of its own.
    EXPECT_EQ(Text(CVString(u"QQAAAA==").Base64DecodeAsUnicodeString()), u"A");
    // Three bytes arrive: 41 00 makes the first unit, and the 42 left over makes the second on its
    // own.
    EXPECT_EQ(Text(CVString(u"QQBC").Base64DecodeAsUnicodeString()), u"A\u0042");
    EXPECT_TRUE(CVString::Base64EncodeBinaryData(ByteBuffer()).IsEmpty());
    // Starts with a 0 byte, so treating binary data as terminated text would encode nothing.
    const ByteBuffer oBytes{0x00, 0xFF, 0x10};
    EXPECT_EQ(Text(CVString::Base64EncodeBinaryData(oBytes)), u"AP8Q");
    EXPECT_EQ(CVString(u"AP8Q").Base64DecodeAsBinaryData(), oBytes);
}

// One object may not be used by two threads while it is changed, but here the threads just read
// `sShared` and change copies of their own. What they contend for is the count in the common
// buffer.
TEST(CVStringTest, CopiesTravelBetweenThreads)
{
    // Counts are interlocked: copies made and dropped on several threads at
    // once leave the buffer with exactly the owner's count.
    const CVString sShared(u"shared between threads");
    std::vector<std::thread> vThreads;
    vThreads.reserve(4);
    for (int t = 0; t < 4; ++t)
    {
        vThreads.emplace_back(
            [&sShared]
            {
                for (int i = 0; i < 20000; ++i)
                {
                    // Copies from several threads at once: the count of owners.
                    CVString sCopy = sShared;
                    CVString sOther;
                    // Adds a second share per round. Both are dropped at the end of the block, so
                    // the 80000 rounds take and return 160000 shares.
                    sOther = sCopy;
                }
            });
    }
    // The count has its final value once the threads have ended, so they are joined before it is
    // read. A lost decrement would leave it above 1.
    for (std::thread& oThread : vThreads)
        oThread.join();
    EXPECT_EQ(RefsOf(sShared), 1);
}

// Each step applies the same change to a `CVString` and to a `std::u16string` that shares nothing,
// then compares them. Sharing must not be visible in the texts, so any difference is an error in
// copying, growing or detaching.
TEST(CVStringTest, RandomisedSharedCopiesMatchAPlainModel)
{
    // A handful of strings that keep sharing buffers through copies and
    // assignments, changed at random; each must always read as its model.
    std::mt19937 oRandom(20260101);
    constexpr int s_iStrings = 6;
    std::vector<CVString> vs(s_iStrings);
    std::vector<std::u16string> vModel(s_iStrings);
    // Gives 0 to `iBound` - 1. The bound must be above 0, as it is the divisor.
    auto fnRandom = [&oRandom](int iBound)
    { return static_cast<int>(oRandom() % static_cast<unsigned>(iBound)); };
    auto fnText = [&]()
    {
        // Up to 11 units out of just a, b and c, so that the replacing, removing and trimming
        // steps often find something to do.
        std::u16string s;
        const int n = fnRandom(12);
        for (int i = 0; i < n; ++i)
            s.push_back(static_cast<char16_t>(u'a' + fnRandom(3)));
        return s;
    };
    for (int iStep = 0; iStep < 20000; ++iStep)
    {
        // `i` and `j` may be equal, which brings in assigning a string to itself and appending its
        // own text.
        const int i = fnRandom(s_iStrings);
        const int j = fnRandom(s_iStrings);
        // Cases 0 to 12 have labels; 13 falls to the default branch.
        const int iOp = fnRandom(14);
        SCOPED_TRACE(std::to_string(iStep) + " op " + std::to_string(iOp));
        std::u16string& m = vModel[i];
        CVString& s = vs[i];
        switch (iOp)
        {
            case 0:
                s = vs[j];
                m = vModel[j];
                break;
            case 1:
            {
                CVString sCopy(vs[j]);
                // The share of `sCopy` passes to `s` without another change of the count, and the
                // emptied `sCopy` is destroyed at the end of the block.
                s = std::move(sCopy);
                m = vModel[j];
                break;
            }
            case 2:
            {
                const std::u16string t = fnText();
                s += CVString(std::u16string_view(t));
                m += t;
                break;
            }
            case 3:
                // When `i` equals `j` the source is the buffer that is being extended or replaced.
                s += vs[j];
                m += vModel[j];
                break;
            case 4:
                // `SetAt` needs an index below the length, and `fnRandom` cannot take a bound of
                // 0, so an empty text is left alone.
                if (!m.empty())
                {
                    const int k = fnRandom(static_cast<int>(m.size()));
                    s.SetAt(k, u'z');
                    m[static_cast<std::size_t>(k)] = u'z';
                }
                break;
            case 5:
            {
                // May equal the length, where `Delete` has nothing to remove. A count reaching
                // past the end is cut by both sides.
                const int k = fnRandom(static_cast<int>(m.size()) + 1);
                const int c = fnRandom(4);
                s.Delete(k, c);
                if (c > 0 && k < static_cast<int>(m.size()))
                    m.erase(static_cast<std::size_t>(k), static_cast<std::size_t>(c));
                break;
            }
            case 6:
            {
                const int k = fnRandom(static_cast<int>(m.size()) + 1);
                const std::u16string t = fnText();
                // `Insert` receives the pointer of the temporary, which lives until the call is
                // over.
                s.Insert(k, CVString(std::u16string_view(t)));
                m.insert(static_cast<std::size_t>(k), t);
                break;
            }
            case 7:
            {
                // The old text is a single unit, so the model can decide unit by unit and needs no
                // search. An empty `sNew` turns the step into a removal.
                const std::u16string sOld(1, static_cast<char16_t>(u'a' + fnRandom(3)));
                const std::u16string sNew = fnText();
                s.Replace(sOld.c_str(), sNew.c_str());
                std::u16string r;
                for (const char16_t ch : m)
                    r += ch == sOld[0] ? sNew : std::u16string(1, ch);
                m = r;
                break;
            }
            case 8:
                s.MakeUpper();
                for (char16_t& ch : m)
                    ch = ch >= u'a' && ch <= u'z' ? static_cast<char16_t>(ch - 32) : ch;
                break;
            case 9:
                s.Empty();
                m.clear();
                break;
            case 10:
            {
                // The range comes from the length of string `i`, while the text is taken from
                // string `j`. The start can therefore fall inside, at or well beyond the end of
                // the source.
                const int k = fnRandom(static_cast<int>(m.size()) + 2);
                s = vs[j].Mid(k);
                // The model checks the start itself, because `substr` throws when it lies beyond
                // the end where `Mid` gives an empty text.
                m = k >= static_cast<int>(vModel[j].size()) ? std::u16string()
                                                            : vModel[j].substr(k);
                break;
            }
            case 11:
                s.Remove(u'b');
                std::erase(m, u'b');
                break;
            case 12:
                s.TrimLeft(u'a');
                // A text made up of 'a' alone, or an empty one, gives `npos`, and the whole of it
                // goes.
                m.erase(0, m.find_first_not_of(u'a') == std::u16string::npos
                               ? m.size()
                               : m.find_first_not_of(u'a'));
                break;
            default:
                // The old text of `s` is the right operand, so the sum is built in a string of its
                // own before it is assigned.
                s = vs[j] + vs[i];
                m = vModel[j] + vModel[i];
                break;
        }
        // Checks every string and not just the changed one: a write that skipped the detaching
        // would show up in another string sharing the buffer.
        for (int k = 0; k < s_iStrings; ++k)
        {
            ASSERT_EQ(Text(vs[k]), vModel[k]) << "string " << k;
            // `GetString` promises a terminated text, so the unit at the length must be 0 after
            // each operation, the shrinking ones included.
            ASSERT_EQ(vs[k].GetString()[vs[k].GetLength()], 0);
        }
    }
}

TEST(CVStringTest, TheTestFrameworkPrintsTheTextInUtf8)
{
    // The literal is split before the "e", which would otherwise be read as a further digit of the
    // escape \x9F.
    EXPECT_EQ(testing::PrintToString(CVString(u"Gr\u00FC\u00DFe")),
              "\"Gr\xC3\xBC\xC3\x9F"
              "e\"");
    EXPECT_EQ(testing::PrintToString(CVString()), "\"\"");
}

// Goes through a real window handle in both directions, with characters outside ASCII, an embedded
// 0 and a window that no longer exists.
TEST(CVStringWindowTextTest, TheWindowsTextIsReadAndWritten)
{
    platform::TextWindow oWindow(u"First");
    const HWND hWindow = oWindow.Handle();
    ASSERT_NE(hWindow, nullptr);

    CVString sText(u"old");
    // The old text is replaced, not appended to, and the result is the length of the new one.
    EXPECT_EQ(sText.GetWindowTextW(hWindow), 5);
    EXPECT_EQ(sText, CVString(u"First"));

    EXPECT_TRUE(CVString(u"Größe").SetWindowTextW(hWindow));
    EXPECT_EQ(platform::GetWindowText(hWindow), u"Größe");
    EXPECT_EQ(sText.GetWindowTextW(hWindow), 5);
    EXPECT_EQ(sText, CVString(u"Größe"));

    // The text ends at its first terminator; the count is the platform's.
    ASSERT_TRUE(platform::SetWindowText(hWindow, std::u16string_view(u"ab\0cd", 5)));
    // The platform reports all 5 units, while the string ends at the first 0 unit, so the return
    // value can be larger than the length of the string.
    EXPECT_EQ(sText.GetWindowTextW(hWindow), 5);
    EXPECT_EQ(sText, CVString(u"ab"));

    // `hWindow` keeps its value but names no window now. Reading then returns 0 and empties the
    // string instead of leaving the old text in it, and writing returns false.
    oWindow.Destroy();
    EXPECT_EQ(sText.GetWindowTextW(hWindow), 0);
    EXPECT_TRUE(sText.IsEmpty());
    EXPECT_FALSE(CVString(u"x").SetWindowTextW(hWindow));
}
