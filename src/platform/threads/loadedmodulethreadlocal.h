// The storage class of the thread-local variables of libraries that hosts
// load at run time (the plug-in, the ticket library, the core driver).
#pragma once

/// `thread_local` in the initial-exec model: the loader places the variable
/// in each thread's static thread-local block, reserved when the library is
/// loaded, instead of a block of its own allocated on a thread's first use.
/// LeakSanitizer's tracer finds the extent of such an allocated block by a
/// header layout that the C library no longer has: a block that starts 16
/// bytes past a page boundary gives it a made-up start and size, and the
/// tracer dies reading them (signal 11) instead of checking for leaks. The
/// static block is scanned whole as part of each thread's range. Only for
/// small variables: the static block's spare room is a few hundred bytes.
#define QD_LOADED_MODULE_THREAD_LOCAL __attribute__((tls_model("initial-exec"))) thread_local
