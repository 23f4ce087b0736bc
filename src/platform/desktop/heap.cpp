#include "heap.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

// A large text makes large buffers: the text itself in three forms, and Qt's
// glyph arrays for a long line (some 36 bytes a character). glibc hands every
// block above 32 MiB, and any free memory above 2 x that at the top of the
// heap, back to the system at once, so each switch, layout and keystroke
// started on fresh pages, and their page faults cost more than the work:
// bench_tabs ran 1.5 to 3 times slower. Such blocks now stay in the heap for
// reuse, at the price of up to 64 MiB kept after a large sheet is gone.
void KeepLargeBuffersForReuse() {
#ifdef __GLIBC__
  static const bool once = [] {
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    return true;
  }();
  (void)once;
#endif
}

void ReturnFreedMemory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}
