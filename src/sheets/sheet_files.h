// Sheet files: where each sheet's text lives, and the plain text file format
// shared with the files that Load and Save use. Every operation below that
// reads, writes, renames or deletes a file (ReplaceFileContents aside, which
// the background stores use) first waits for the stores queued before it
// (sheet_stores.h), so it always sees and leaves the newest text.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// A file that could not be written or read; what() is the text the error box shows.
class EFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The private per-user folder that holds the sheet files, ending in "/":
// $XDG_STATE_HOME/pindoble/ (default ~/.local/state/pindoble/), created 0700
// when missing. Asked anew for every path; nothing is cached.
std::string TempFolder();

// TempFolder, then n in decimal, then ".pnb".
std::string SheetPath(std::int32_t n);

// Writes the text's bytes unchanged. The bytes go to a sibling temporary file
// that is flushed and renamed over the target, so a failed write keeps the old
// file. Throws EFileError: "Cannot create file "<path>". <reason>" or
// "Stream write error".
void WriteTextFile(const std::string& path, std::string_view text);

// The whole file with every line break (CR LF, lone CR, lone LF) as CR LF.
// Throws EFileError "Cannot open file "<path>". <reason>".
std::string ReadTextFile(const std::string& path);

// Turns every line break into CR LF, as ReadTextFile does.
std::string ToCrLf(std::string_view bytes);

bool SheetFileExists(std::int32_t n);
void DeleteSheetFile(std::int32_t n);
// Never replaces an existing file; true when the rename happened.
bool RenameSheetFile(std::int32_t from, std::int32_t to);
// Deletes the sheet files 0 to 999; each attempt stands alone.
void PurgeSheetFiles();

// Shared with the settings store: the same atomic replace, returning errno
// (0 on success) instead of throwing. shortWrite is set when the data did not
// all reach the disk.
int ReplaceFileContents(const std::string& path, std::string_view bytes, bool& shortWrite);
