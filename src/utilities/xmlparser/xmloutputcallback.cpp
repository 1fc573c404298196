// The receiver of serialised XML.
#include "utilities/xmlparser/xmloutputcallback.h"

// Stores the choice between plain and indented output and supplies an empty final step that
// derived receivers may override.
XmlOutputCallback::XmlOutputCallback() : m_bEnhancedLegibility(false) {}

XmlOutputCallback::XmlOutputCallback(bool bEnhancedLegibility)
    : m_bEnhancedLegibility(bEnhancedLegibility)
{
}

XmlOutputCallback::~XmlOutputCallback() = default;

void XmlOutputCallback::DoProcessingAtEndOfXmlOutput() {}
