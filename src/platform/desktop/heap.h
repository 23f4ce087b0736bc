// How the program's heap gives memory back to the system (glibc; elsewhere
// these do nothing).
#pragma once

// Large blocks stay in the heap for reuse instead of going back to the
// system the moment they are freed. For the whole program; once is enough.
void KeepLargeBuffersForReuse();

// Gives the heap's free memory back to the system now.
void ReturnFreedMemory();
