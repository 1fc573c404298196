/*
 * Two functions call members and free functions and discard the results, so only the calls
 * themselves matter.
 */
#include "lib/widget.h"

int TestedButUnwired(int n);
int AfterAnOperator();

void WidgetTest()
{
    Widget w;
    Gadget g;
    (void)w.OnlyTestsAskThis();
    (void)TestedButUnwired(1);
    (void)AfterAnOperator();
}

int AfterAnAssignment();

void PartsTest()
{
    Gadget a;
    Gadget b;
    a = b;
    Sketch s;
    (void)s.Area();
    (void)AfterAnAssignment();
}
