// The namespace declarations of a print ticket or a print capabilities
// document, counted over its text before it is parsed: libxml2 checks each
// declaration of a start tag against those before it and looks each prefix up
// along every declaration in scope, so that a document declaring tens of
// thousands of namespaces costs the square of their number to read. A
// printer's tickets declare a handful; one that declares more than the bound
// below is refused unread.
#pragma once

#include "platform/exports.h"
#include "platform/wintypes.h"

#include <cstddef>

namespace platform
{

/// The most namespace declarations a print ticket or a print capabilities
/// document may carry, on all its elements together.
inline constexpr std::size_t kMostTicketNamespaceDeclarations = 1000;

/// Whether the document's `cb` bytes declare more than `cMost` namespaces:
/// attributes named "xmlns" or "xmlns:..." after white space, counted in one
/// pass over the bytes, in UTF-8 (or any encoding that writes ASCII as single
/// bytes) or UTF-16 of either byte order, with or without its byte-order
/// mark. What only looks like a declaration (inside a comment, a text or a
/// value) counts too: the count never falls short. A document the count
/// cannot read answers true: one that starts as the parser detects a
/// four-byte encoding or EBCDIC, or whose XML declaration names an encoding
/// other than UTF-8, UTF-16, ASCII, ISO-8859 and the single-byte Windows code
/// pages (UTF-7 and EBCDIC hide "xmlns" from a count of ASCII units; a
/// ticket is UTF-8 or UTF-16).
QDPLATFORM_API bool DeclaresMoreNamespacesThan(const BYTE* pb, std::size_t cb, std::size_t cMost);

}  // namespace platform
