// Temporary siblings: their names and clearing stale ones.
#include <unistd.h>

#include <vector>

#include "files_test_support.h"
#include "temporary_files.h"

namespace files_test {
namespace {

namespace fs = std::filesystem;

TEST(TemporarySiblingName, MadeNamesMatchThePatternAndOthersDoNot) {
  const std::string folder = FreshFolder();
  // The targets need not exist. The 300-letter name is cut to 200, so its temporary name has 214
  // characters and open accepts it.
  for (const std::string& target : std::vector<std::string>{"0.pnb", "control.ini", std::string(300, 'n')}) {
    std::string temp;
    const int fd = CreateTemporarySibling(folder + target, 0600, temp);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_EQ(temp.rfind(folder, 0), 0u);
    EXPECT_TRUE(IsTemporarySiblingName(temp.substr(folder.size()))) << temp;
  }
  // Near misses, among them seven and nine random characters, a "-" in the random part and a
  // missing first dot. "..abcdefgh.tmp" has an empty base and 14 characters, one short of the
  // least 15.
  for (const char* name : {"0.pnb", ".0.pnb", ".0.pnb.tmp", ".0.pnb.abcdefg.tmp", ".0.pnb.abcdefghi.tmp",
                           ".0.pnb.abcd-fgh.tmp", "x.0.pnb.abcdefgh.tmp", "..abcdefgh.tmp", ".0.pnb.abcdefgh.tmpx",
                           ".0.pnb.abcdefgh_tmp"}) {
    EXPECT_FALSE(IsTemporarySiblingName(name)) << name;
  }
}

TEST(RemoveStaleTemporaryFiles, RemovesOnlyOwnRegularFiles) {
  const std::string folder = FreshFolder();
  const std::vector<std::string> stale = {".0.pnb.Ab3dE5gH.tmp", ".control.ini.00000000.tmp", ".12.pnb.zzzzzzzz.tmp"};
  for (const std::string& name : stale) WriteBytes(folder + name, "half a sheet");
  WriteBytes(folder + "0.pnb", "a sheet");
  WriteBytes(folder + ".hidden", "the user's");
  WriteBytes(folder + "notes.tmp", "the user's");
  WriteBytes(folder + "elsewhere", "a link's target");
  // The next three match the pattern by name but are a link, a folder and a FIFO, so only the file
  // type check spares them.
  fs::create_symlink("elsewhere", folder + ".1.pnb.linklink.tmp");
  fs::create_directories(folder + ".2.pnb.folderss.tmp/inner");
  ASSERT_EQ(mkfifo((folder + ".3.pnb.fifofifo.tmp").c_str(), 0600), 0);
  fs::create_directories(folder + "sub");
  WriteBytes(folder + "sub/.4.pnb.deeperrr.tmp", "not this folder");
  // Taken before the call, so that whatever else goes missing shows as well.
  std::set<std::string> kept = EntriesIn(folder);
  for (const std::string& name : stale) kept.erase(name);

  EXPECT_EQ(RemoveStaleTemporaryFiles(folder), 3);

  EXPECT_EQ(EntriesIn(folder), kept);
  EXPECT_EQ(ReadBytes(folder + "elsewhere"), "a link's target");
  EXPECT_TRUE(fs::exists(folder + "sub/.4.pnb.deeperrr.tmp"));
  // A missing folder is no error: CheckOwnFolder gives Missing and nothing is counted.
  EXPECT_EQ(RemoveStaleTemporaryFiles(folder + "missing/"), 0);
}

}  // namespace
}  // namespace files_test
