// Rescue files: where the shown sheet's text goes when the session ends and
// the sheet's own file cannot be written.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

// The folders a rescue file is tried in, in turn: the notes folder
// (TempFolder, unless it belongs to another user), the home folder,
// $XDG_RUNTIME_DIR, then the temporary folder ($TMPDIR, else /tmp).
std::vector<std::string> RescueFolders();

// Writes the text's bytes unchanged to a new file
// "rescue-<YYYYMMDD>-<HHMMSS>.txt" (local time of now), readable by the user
// alone (0600 whatever the umask), in the first folder that takes it. An
// existing file is never replaced: a second rescue within the same second is
// "rescue-<date>-<time>-2.txt", and so on. Returns the file's path, or an
// empty text when no folder took it.
std::string WriteRescueFile(std::string_view text, const std::vector<std::string>& folders, std::time_t now);
