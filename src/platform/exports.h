// Export macros of the project's shared libraries. Symbols are hidden by
// default; a class or function that another library calls carries the macro of
// the library that defines it.
#pragma once

#define QD_EXPORT __attribute__((visibility("default")))

#define QDPLATFORM_API QD_EXPORT
#define QDSUPPORT_API QD_EXPORT
#define QDENGINE_API QD_EXPORT
#define QDTICKET_API QD_EXPORT
#define QDRENDER_API QD_EXPORT
#define QDUI_API QD_EXPORT
