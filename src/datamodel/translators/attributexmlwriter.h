// AttributeXmlWriter: the serialiser of the attribute XML documents whose
// exact bytes a peer reads (the job ticket and its PJL form).
#pragma once

#include "platform/exports.h"
#include "utilities/utilitiesdll/bytebuffer.h"

#include <cstddef>
#include <string>
#include <string_view>

class XmlDomNode;
class XmlOutputCallback;

/// Writes a built document as UTF-8 without a byte-order mark:
///
/// - the prolog as given (the template's XML declaration and DOCTYPE), each
///   line followed by CR LF;
/// - elements with their attributes in creation order, an element without
///   children as `<name/>`;
/// - formatting text (the line breaks of pretty printing: a text node beside
///   element children that holds CR LF and indentation only) raw;
/// - every other text with `&`, `<` and `>` escaped and CR and LF as `&#13;`
///   and `&#10;`; attribute values with `&`, `<`, `"`, CR, LF and TAB escaped;
///   C0 controls other than TAB, CR and LF, which XML 1.0 cannot carry, and
///   unpaired surrogates are dropped;
/// - comments and processing instructions are not written;
/// - no line end after the root's end tag.
///
/// The whole text reaches the callback in one `HandleOutput`, followed by
/// `DoProcessingAtEndOfXmlOutput`. So no text value can hold a raw line break
/// or control character in the output. Stateless; any thread.
class QDENGINE_API AttributeXmlWriter final
{
public:
    /// Serialises the tree below `oRoot` (the document element) after the
    /// prolog. `pcDropped`, when given, receives the number of characters
    /// dropped.
    static std::string Serialize(std::string_view sProlog, const XmlDomNode& oRoot,
                                 std::size_t* pcDropped = nullptr);
    /// `Serialize`, then the callback.
    static void Write(std::string_view sProlog, const XmlDomNode& oRoot,
                      XmlOutputCallback& oCallback);
    /// The prolog of a template: its declarations before the root element
    /// (whole lines, or the start of the root's line), each without its line
    /// end, joined by CR LF, with a final CR LF.
    static std::string PrologOfTemplate(const ByteBuffer& oTemplate);
};
