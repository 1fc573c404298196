// The check of the names that elements and attributes may carry.
#pragma once

#include "platform/exports.h"

/// Whether `pszName` (zero-terminated UTF-8) is a qualified name that an
/// element or attribute may carry: a name, or a prefix and a local name
/// joined by ':'. Plain ASCII names are told without asking the engine.
QDSUPPORT_API bool IsXmlQualifiedName(const char* pszName);
