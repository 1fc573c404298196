// The namespaces of Print Schema documents and the selector of a name's
// namespace prefix, shared by every document class of the library.
#pragma once

#include "platform/wintypes.h"

#ifndef QD_PRIVATE_KEYWORDS_HOST
/// The host part of the driver's private keywords namespace: a build setting
/// (-DQD_PRIVATE_KEYWORDS_HOST=\"...\"); every library that writes or reads
/// the namespace must be built with the same value.
#define QD_PRIVATE_KEYWORDS_HOST "schemas.velkor.com"
#endif

/// The scope of a print ticket; a wider scope has the larger number. Passed
/// by the print system and by filters; never renumber.
enum EPrintTicketScope
{
    kPTPageScope = 0,
    kPTDocumentScope = 1,
    kPTJobScope = 2,
};

namespace PrintSchema
{

/// Which prefix a builder puts before a name. Passed by callers outside the
/// library; never renumber.
enum MsPrintTicketNamespacesEnum
{
    MS_PT_NAMESPACE_FRAMEWORK = 0,      ///< the Print Schema framework
    MS_PT_NAMESPACE_KEYWORDS = 1,       ///< the public Print Schema keywords
    MS_PT_NAMESPACE_USER_KEYWORDS = 2,  ///< the driver's private keywords
};

/// The published Print Schema framework namespace.
inline constexpr const char16_t* FrameworkNamespaceUri =
    u"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework";
/// The published Print Schema keywords namespace.
inline constexpr const char16_t* KeywordsNamespaceUri =
    u"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords";
inline constexpr const char16_t* XsiNamespaceUri = u"http://www.w3.org/2001/XMLSchema-instance";
inline constexpr const char16_t* XsdNamespaceUri = u"http://www.w3.org/2001/XMLSchema";
/// The driver's private keywords namespace.
inline constexpr const char16_t* PrivateKeywordsNamespaceUri =
    u"http://" QD_PRIVATE_KEYWORDS_HOST
    "/enterprise/print/driver/native/printSchemaPrivateKeywords/2006/11";

/// The prefix every document's private keywords are brought to.
inline constexpr const char16_t* PrivateKeywordsPrefix = u"vk:";
/// The private prefix assumed when a document does not declare the namespace.
inline constexpr const char16_t* UndeclaredPrivateKeywordsPrefix = u"ns0000:";

}  // namespace PrintSchema
