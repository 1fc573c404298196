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
