// Umask.h -- the file mode creation mask, read without changing it
#pragma once

#include <sys/types.h>

namespace platform {

// This process's umask as the kernel reports it ("Umask:" in
// /proc/self/status). umask() can only be read by setting it, and the moment
// it is 0 a file another thread creates gets every permission bit it asks
// for; this never changes the mask. Where /proc cannot tell (not mounted, a
// kernel before 4.7) it returns 077: a file then gets at most what its owner
// needs, never more than the real mask would have allowed to the others.
mode_t CurrentUmask();

// The mode a file made with `requested` permissions would get: requested & ~umask.
mode_t NewFileMode(mode_t requested = 0666);

}  // namespace platform
