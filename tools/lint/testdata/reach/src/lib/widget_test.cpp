#include "lib/widget.h"

int TestedButUnwired(int n);

void WidgetTest()
{
    Widget w;
    (void)w.OnlyTestsAskThis();
    (void)TestedButUnwired(1);
}
