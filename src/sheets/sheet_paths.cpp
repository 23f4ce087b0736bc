#include "sheet_paths.h"

#include "folders.h"

std::string NotesFolderLocation() { return XdgFolder("XDG_STATE_HOME", ".local/state") + "pindoble/"; }

std::string TempFolder() {
  const std::string folder = NotesFolderLocation();
  // One lstat when the folder is there already: asked for every sheet path.
  FolderOwner owner = CheckOwnFolder(folder);
  if (owner == FolderOwner::Missing) {
    MakePrivateFolders(folder);
    owner = CheckOwnFolder(folder);
  }
  if (owner == FolderOwner::Foreign) throw EFileError(ForeignFolderText(folder));
  return folder;
}

std::string SheetPath(std::int32_t n) { return TempFolder() + std::to_string(n) + ".pnb"; }
