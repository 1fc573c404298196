/*
 * Defines functions that are reached in different ways: by a direct call, through a macro, through
 * a pointer in a table or from a constructor. Beside them stand names that occur only in comments
 * or strings. Constructing a Widget runs Seed, which uses both the macro and the table.
 */
#include "lib/widget.h"

#define QD_TWICE(x) (Doubled(x))

namespace lib
{
namespace
{

int Doubled(int n)
{
    return n * 2;
}

// Called by nothing but itself: Countdown(2) goes on to 1 and then 0, where it ends.
int Countdown(int n)
{
    return n == 0 ? 0 : Countdown(n - 1);
}

// NamedOnlyInAComment is never called: this comment does not call it.
int NamedOnlyInAComment()
{
    return 1;
}

int NamedOnlyInAString()
{
    return 2;
}
const char* kName = "NamedOnlyInAString";
const char* kRaw = R"x(NamedOnlyInAString())x";

int FromTable()
{
    return 3;
}
struct Row
{
    const char* name;
    int (*fn)();
};
// Only the address of FromTable is taken here; the call happens in Seed, through fn of row 0.
const Row kRows[] = {{"row", &FromTable}};

}  // namespace
}  // namespace lib

Widget::~Widget() {}

int Widget::Seed()
{
    return QD_TWICE(2) + lib::kRows[0].fn();
}

template <typename T>
T Identity(T value)
{
    return value;
}

int UsesIdentity()
{
    return Identity(4);
}

extern "C" int LibraryEntry()
{
    return 0;
}

extern "C"
{
    int LibraryOtherEntry()
    {
        return 0;
    }
}

int CalledOnlyByTheUnwired(int n)
{
    return n - 1;
}

int TestedButUnwired(int n)
{
    return CalledOnlyByTheUnwired(n) + 2;
}

int BuildsAGadget()
{
    return 7;
}

Gadget::Gadget() : m_i(BuildsAGadget()) {}

int RunFromAnInterfaceSlot()
{
    return 8;
}

void IShape::OnEvent()
{
    (void)RunFromAnInterfaceSlot();
}

// Orders by Size alone, in line with operator==, which compares the same value.
bool operator<(const Widget& a, const Widget& b)
{
    return a.Size() < b.Size();
}

int AfterAnOperator()
{
    return 5;
}
