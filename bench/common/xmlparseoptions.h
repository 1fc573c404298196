// The libxml2 options of the system's own XML loads, for the peers that parse
// the same text with libxml2 alone: with the same options both sides build the
// same kind of tree (short texts kept inside their nodes, entities
// substituted, the DTD's default attributes added, no network).
#pragma once

#include <libxml/parser.h>

namespace xmlbench
{

/// The options of a load without validation (xmlengine's GetParseOptions),
/// which every DOM parser and the block tree's load use.
inline constexpr int kDocumentParseOptions =
    XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_DTDATTR | XML_PARSE_COMPACT;

/// The options of the print-schema documents' load (PrintSchemaDom::Load),
/// which reads tickets and capabilities documents into libxml2's tree as
/// libxml2 builds it.
inline constexpr int kPrintSchemaParseOptions =
    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

/// The options of the constraint files' streaming reader.
inline constexpr int kStreamingReaderOptions =
    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

}  // namespace xmlbench
