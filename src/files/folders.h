// The user's folders: where the XDG rules put them, and keeping them private.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

// $HOME when set, else the account's home folder; "" when neither is known.
std::string HomeFolder();

// The folder an XDG variable names when it holds an absolute path (relative
// values are invalid by the XDG rules), else belowHome inside HomeFolder().
// Ends in exactly one "/".
std::string XdgFolder(const char* variable, std::string_view belowHome);

// The folder part of a path, by its text alone: all before the last "/",
// "/" when that is the only one and stands in front, "" when there is none.
// "a/b/" gives "a/b", "//x" gives "/".
std::string ParentFolder(const std::string& path);

// "folder/name"; "/name" in the root, and name alone in "" (no folder part).
std::string PathIn(const std::string& folder, const std::string& name);

// mkdir -p. Every folder it creates is 0700 whatever the umask, and its
// parent is flushed after it, so a power cut keeps it; existing ones are left
// alone. 0 or errno.
int MakePrivateFolders(const std::string& folder);

// Flushes a folder's entries (a new name, rename or removal in it) to the
// disk; "" is the current folder. 0 or errno.
int FlushFolder(const std::string& folder);

// mkdir, then a flush of the parent folder. 0 or errno (EEXIST when it is there).
int MakeFolderDurably(const std::string& folder, mode_t mode);

enum class FolderOwner {
  Missing,   // nothing there yet (or not a folder): callers fail on their own
  Own,       // ours; group and other bits have been cleared
  Foreign,   // another user's folder, or a link that is not ours or leads to one
};

// What ssh and gpg ask of their folders: a folder we keep the user's files
// in must be the user's. An own folder that others may enter is tightened.
FolderOwner CheckOwnFolder(const std::string& folder);

// The error text for a folder CheckOwnFolder refused.
std::string ForeignFolderText(const std::string& folder);

// The user id CheckOwnFolder compares with: the effective one, or what a test
// set to play another user (tests often run as root, who owns everything).
uid_t OwnUid();
void OverrideOwnUidForTesting(std::optional<uid_t> uid);
