// Where each sheet's text lives.
#pragma once

#include <cstdint>
#include <string>

#include "file_error.h"

// The private per-user folder that holds the sheet files, ending in "/":
// $XDG_STATE_HOME/pindoble/ (default ~/.local/state/pindoble/), created 0700
// when missing, its group and other bits cleared when present. Asked anew for
// every path; nothing is cached. Throws EFileError when the folder belongs to
// another user (or is their link): nothing is read from or written there.
std::string TempFolder();

// TempFolder, then n in decimal, then ".pnb".
std::string SheetPath(std::int32_t n);

// Where TempFolder is, without creating or checking anything.
std::string NotesFolderLocation();
