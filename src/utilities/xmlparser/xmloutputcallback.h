// The receiver of serialised XML.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

/// Receives a serialised document: the parser calls `HandleOutput` once with
/// the whole text and then `DoProcessingAtEndOfXmlOutput` once. The legibility
/// flag asks for the indented form. Callers derive their own receivers.
class QDSUPPORT_API XmlOutputCallback
{
public:
    /// The flag false: the plain form.
    XmlOutputCallback();
    explicit XmlOutputCallback(bool bEnhancedLegibility);
    virtual ~XmlOutputCallback();

    XmlOutputCallback(const XmlOutputCallback&) = delete;
    XmlOutputCallback& operator=(const XmlOutputCallback&) = delete;

    /// The whole document, `cbLength` bytes of UTF-8.
    virtual void HandleOutput(unsigned char* const pbBytes, ULONG cbLength) = 0;
    /// Called once after `HandleOutput`; does nothing here.
    virtual void DoProcessingAtEndOfXmlOutput();

    bool ExpectingEnhancedLegibilityXml() const { return m_bEnhancedLegibility; }
    void SetXmlStreamLegibility(bool bEnhancedLegibility)
    {
        m_bEnhancedLegibility = bEnhancedLegibility;
    }

private:
    bool m_bEnhancedLegibility;  ///< true: the indented form
};
