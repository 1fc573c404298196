// The DOM binding's text node.
#include "utilities/xmlparser/microsoftdomtext.h"

MicrosoftDomText::~MicrosoftDomText() = default;
