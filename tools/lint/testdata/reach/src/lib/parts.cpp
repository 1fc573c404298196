#include "lib/widget.h"

#define QD_PART_ROWS(X) X(1) X(2)
#define QD_PART_DECLARE(n) int PartRow##n();

int CalledOnlyByADestructor()
{
    return 12;
}

// A class that only tests make: its destructor is not run by the product.
Gadget::~Gadget()
{
    (void)CalledOnlyByADestructor();
}

// Defined out of line: what follows the assignment is parsed as before.
Gadget& Gadget::operator=(const Gadget& other)
{
    m_i = other.m_i;
    return *this;
}

int AfterAnAssignment()
{
    return 9;
}

// An invocation on a line of its own, without a semicolon.
QD_PART_ROWS(QD_PART_DECLARE)

namespace lib
{

int AfterAMacroLine()
{
    return 10;
}

}  // namespace lib

// A function whose name is in capitals, as a macro's would be.
bool SUCCEEDED(int hr)
{
    return hr >= 0;
}

int AfterACapitalName()
{
    return 13;
}
