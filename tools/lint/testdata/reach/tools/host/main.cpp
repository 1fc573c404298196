/*
 * Adds five results, one reached through the IShape base, into the exit status.
 */
#include "lib/kinship.h"
#include "lib/namesakes.h"
#include "lib/widget.h"

int UsesIdentity();

int main()
{
    Widget w;
    const IShape& shape = w;
    return shape.Area() + w.Size() + UsesIdentity() + UsesNamesakes() + UsesKinship();
}
