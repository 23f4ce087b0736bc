// The sheet-file operations, and the text file write and read that Load and
// Save share with them. Each first waits for the background stores queued
// before it (sheet_stores.h), so it always sees and leaves the newest text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "file_error.h"
#include "sheet_paths.h"
#include "text_format.h"

// Writes the text's bytes unchanged. The bytes go to a sibling temporary file
// that is flushed and renamed over the target, so a failed write keeps the old
// file. A new file in the notes folder is 0600, elsewhere it follows the
// umask. Throws EFileError: "Cannot create file "<path>". <reason>" or
// "Stream write error". A FIFO, device or socket is refused, never opened.
void WriteTextFile(const std::string& path, std::string_view text);

// The whole file with every line break as CR LF (ToCrLf). Throws EFileError
// "Cannot open file "<path>". <reason>"; only regular files are opened.
std::string ReadTextFile(const std::string& path);
// The same; `asOnDisk` tells whether the text is the file's bytes unchanged
// (every break CR LF already), so that storing it back would change nothing.
std::string ReadTextFile(const std::string& path, bool& asOnDisk);

bool SheetFileExists(std::int32_t n);
void DeleteSheetFile(std::int32_t n);
// Never replaces an existing file; true when the rename happened (and the
// folder has been flushed, so a power cut keeps it).
bool RenameSheetFile(std::int32_t from, std::int32_t to);
// Clears the sheet files 0 to 999 and any numbered beyond; each attempt
// stands alone. A sheet with text goes to the trash as a closed one does
// (TrashSheetFile), so nothing is lost for good; an empty one, or one that
// holds exactly `disposable` (the help text, shown again at every start),
// is deleted.
void PurgeSheetFiles(std::string_view disposable = {});

// The numbers of the sheet files in the notes folder (0 and up), ascending.
std::vector<std::int32_t> NumberedSheetFiles();

// Renumbers the sheet files down so that they run 0, 1, 2, ... without a
// gap (what a Close cut short by a crash leaves), keeping their order; the
// number `shown` follows its file. Returns how many tabs show every sheet
// file: the count of files, or past the highest number when a rename failed.
std::int32_t CloseSheetNumberGaps(std::int32_t& shown);
