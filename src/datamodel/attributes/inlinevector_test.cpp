/*
 * Checks `InlineVector` by running it beside a `std::vector` that serves as the model, and by
 * watching its block address and capacity. The random test applies each operation to both
 * containers and compares them after every step, using elements that count how many of them are
 * alive. The second test follows a few integers over the edge of the inline room and pins down
 * when a heap block is taken.
 */
#include "datamodel/attributes/inlinevector.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{

/// An element that counts the live objects of its kind, so that a missed or
/// repeated destruction shows; its text makes a moved-from or stale element
/// differ from a live one.
class Counted
{
public:
    // Each constructor adds one and the destructor takes one away, so zero after all containers
    // are gone means that every element was destroyed exactly once.
    static int s_iLive;

    explicit Counted(int i) : m_s("element " + std::to_string(i)) { ++s_iLive; }
    Counted(const Counted& o) : m_s(o.m_s) { ++s_iLive; }
    // `noexcept` here also makes the move operations and `swap` of `InlineVector` `noexcept`, as
    // they depend on the element's move constructor.
    Counted(Counted&& o) noexcept : m_s(std::move(o.m_s)) { ++s_iLive; }
    // Assignment creates and ends no object, so the defaulted operators rightly leave the count
    // alone.
    Counted& operator=(const Counted&) = default;
    Counted& operator=(Counted&&) noexcept = default;
    ~Counted() { --s_iLive; }

    bool operator==(const Counted& o) const { return m_s == o.m_s; }
    const std::string& Text() const { return m_s; }

private:
    std::string m_s;
};

int Counted::s_iLive = 0;

using Small = InlineVector<Counted, 3>;

// A failed `ASSERT` leaves just this function, not the calling test, so the random test asks for
// fatal failures itself after each step.
void ExpectSame(const Small& o, const std::vector<Counted>& vo)
{
    ASSERT_EQ(o.size(), vo.size());
    ASSERT_EQ(o.empty(), vo.empty());
    for (std::size_t u = 0; u < vo.size(); ++u)
        ASSERT_EQ(o[u].Text(), vo[u].Text()) << "at " << u;
    ASSERT_EQ(static_cast<std::size_t>(o.end() - o.begin()), vo.size());
}

TEST(InlineVectorTest, FollowsAVectorAcrossTheInlineRoom)
{
    // Random operations on an inline vector of room 3 and on a std::vector,
    // sizes crossing the room in both directions; copies, moves and swaps
    // between inline and heap states. The live count catches a leaked or
    // twice-destroyed element.
    {
        // The fixed seed repeats the same sequence on every run, so the step shown by a failure
        // can be reproduced.
        std::mt19937 oRandom(7);
        Small o;
        std::vector<Counted> vo;
        Small oOther;
        std::vector<Counted> voOther;
        int iNext = 0;
        for (int iStep = 0; iStep < 4000; ++iStep)
        {
            SCOPED_TRACE(iStep);
            const int iOperation = static_cast<int>(oRandom() % 13);
            // Ranges from 0 up to and including the size, as the end is a valid place to insert;
            // erasing one element has to exclude it.
            const std::size_t uPosition = vo.empty() ? 0 : oRandom() % (vo.size() + 1);
            switch (iOperation)
            {
                case 0:
                case 1:
                {
                    const Counted oValue(iNext++);
                    o.push_back(oValue);
                    vo.push_back(oValue);
                    break;
                }
                case 2:
                    o.push_back(Counted(iNext));
                    vo.push_back(Counted(iNext++));
                    break;
                case 3:
                    if (!vo.empty())
                    {
                        // An element of the vector itself, also when it
                        // must grow.
                        o.push_back(o.front());
                        // The model receives a separate copy, made before it can reallocate.
                        vo.push_back(Counted(vo.front()));
                    }
                    break;
                case 4:
                    if (!vo.empty())
                    {
                        o.pop_back();
                        vo.pop_back();
                    }
                    break;
                case 5:
                {
                    const Counted oValue(iNext++);
                    // On a full inline vector of 3, this appends first, which grows the block to
                    // 6, and then rotates the new element into place.
                    o.insert(o.begin() + uPosition, oValue);
                    vo.insert(vo.begin() + static_cast<std::ptrdiff_t>(uPosition), oValue);
                    break;
                }
                case 6:
                    if (uPosition < vo.size())
                    {
                        o.erase(o.begin() + uPosition);
                        vo.erase(vo.begin() + static_cast<std::ptrdiff_t>(uPosition));
                    }
                    break;
                case 7:
                {
                    // With 5 elements and position 2 the remainder is taken by 4, so the end falls
                    // between 2 and 5. Empty ranges occur as well and must change nothing.
                    const std::size_t uLast =
                        uPosition +
                        (vo.size() - uPosition == 0 ? 0 : oRandom() % (vo.size() - uPosition + 1));
                    o.erase(o.begin() + uPosition, o.begin() + uLast);
                    vo.erase(vo.begin() + static_cast<std::ptrdiff_t>(uPosition),
                             vo.begin() + static_cast<std::ptrdiff_t>(uLast));
                    break;
                }
                case 8:
                    // Assignment keeps a block that is already large enough, so the target may
                    // hold few elements and still be on the heap.
                    oOther = o;
                    voOther = vo;
                    break;
                case 9:
                    o.swap(oOther);
                    vo.swap(voOther);
                    break;
                case 10:
                {
                    Small oMoved(std::move(oOther));
                    ExpectSame(oMoved, voOther);
                    // Reading a moved-from vector is allowed here, because `InlineVector` leaves
                    // the source empty and inline.
                    EXPECT_TRUE(oOther.empty());
                    oOther = std::move(oMoved);
                    EXPECT_TRUE(oMoved.empty());
                    break;
                }
                case 11:
                    // Clearing one time in four brings the sizes back under the inline room;
                    // otherwise the reservation can put even a short sequence on the heap.
                    if (oRandom() % 4 == 0)
                    {
                        o.clear();
                        vo.clear();
                    }
                    else
                        o.reserve(vo.size() + oRandom() % 8);
                    break;
                default:
                {
                    const Small oCopy(o);
                    ExpectSame(oCopy, vo);
                    EXPECT_TRUE(oCopy == o);
                    break;
                }
            }
            // Both pairs are compared every step, so damage to the vector not in use shows at
            // once.
            ExpectSame(o, vo);
            ExpectSame(oOther, voOther);
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
    // Checked outside the block above, when the containers are gone: a positive count is a leak, a
    // negative one a repeated destruction.
    EXPECT_EQ(Counted::s_iLive, 0);
}

TEST(InlineVectorTest, GrowsToTheHeapOnlyBeyondItsRoom)
{
    InlineVector<int, 4> o;
    EXPECT_EQ(o.capacity(), 4u);
    const int* piInline = o.data();
    for (int i = 0; i < 4; ++i)
        o.push_back(i);
    EXPECT_EQ(o.data(), piInline);
    // The fifth element exceeds the room of 4, so the capacity doubles to 8 and the elements move
    // to the heap.
    o.push_back(4);
    EXPECT_NE(o.data(), piInline);
    EXPECT_GE(o.capacity(), 5u);
    // A copy of a long sequence has room for one more element, which it
    // takes in place.
    const InlineVector<int, 4> oLong(o);
    // The copy holds 5 elements and reserves 5 + 1, whatever the capacity of the source.
    EXPECT_EQ(oLong.capacity(), 6u);
    InlineVector<int, 4> oExtended(o);
    const int* piBlock = oExtended.data();
    oExtended.push_back(5);
    EXPECT_EQ(oExtended.data(), piBlock);
    EXPECT_EQ((InlineVector<int, 4>{0, 1, 2, 3, 4, 5}), oExtended);
    // A copy of a short sequence is inline again.
    o.erase(o.begin() + 2, o.end());
    // The source keeps its heap block of 8 after the erasure, but its 2 elements fit inside the
    // copy, which therefore allocates nothing.
    const InlineVector<int, 4> oCopy(o);
    EXPECT_EQ(oCopy.capacity(), 4u);
    // Equality looks at the elements alone, so a heap vector equals an inline one.
    EXPECT_TRUE(oCopy == o);
    EXPECT_EQ((InlineVector<int, 4>{0, 1}), oCopy);
}

}  // namespace
