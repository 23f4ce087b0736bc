// Paths' folder parts, the XDG folders, private folders, and the ownership
// rule for them.
#include <unistd.h>

#include <optional>
#include <vector>

#include "another_user.h"
#include "files_test_support.h"
#include "folders.h"

namespace files_test {
namespace {

namespace fs = std::filesystem;

TEST(XdgFolder, AbsoluteVariableElseBelowHome) {
  struct Row {
    std::optional<std::string> value;
    std::string home;
    std::string expected;
  };
  // WithSlash strips trailing slashes before it adds one: "/x/state//" gives "/x/state/", a lone
  // "/" stays, and a home of "/h/" gives no doubled slash.
  const std::vector<Row> rows = {
      {"/x/state", "/h", "/x/state/"},
      {"/x/state//", "/h", "/x/state/"},
      {"/", "/h", "/"},
      {"rel/state", "/h", "/h/.local/state/"},  // relative: invalid, ignored
      {"", "/h", "/h/.local/state/"},
      {std::nullopt, "/h/", "/h/.local/state/"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value.value_or("(unset)") + " " + row.home);
    // Each row sets both variables, since the fallback reads HOME as well.
    ScopedEnv var("XDG_STATE_HOME", row.value);
    ScopedEnv home("HOME", row.home);
    EXPECT_EQ(XdgFolder("XDG_STATE_HOME", ".local/state"), row.expected);
  }
}

// A path's folder and a name put back into it give the path again, up to the
// spelling of a doubled slash.
TEST(ParentFolder, TheFolderPartByTheTextAlone) {
  struct Row {
    std::string path;
    std::string folder;
    std::string rejoined;  // PathIn(folder, the name after the last "/")
  };
  const std::vector<Row> rows = {
      {"/home/u/notes/0.pnb", "/home/u/notes", "/home/u/notes/0.pnb"},
      {"a/b", "a", "a/b"},
      {"/x", "/", "/x"},          // in the root: the root, not ""
      {"/", "/", "/"},
      {"x", "", "x"},             // no slash: no folder part
      {"", "", ""},
      {"a/b/", "a/b", "a/b/"},    // a trailing slash: what stands before it
      {"//x", "/", "/x"},         // two slashes in front: the root
      {"a//b", "a/", "a//b"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(ParentFolder(row.path), row.folder);
    // With no slash, rfind + 1 wraps to 0 and the whole path is the name. For "//x" the last slash
    // is at 1, so the folder is "/" and the result "/x".
    EXPECT_EQ(PathIn(ParentFolder(row.path), row.path.substr(row.path.rfind('/') + 1)), row.rejoined);
  }
}

TEST(MakePrivateFolders, CreatesEachMissingFolder0700WhateverTheUmask) {
  const std::string base = FreshFolder();
  // mkdtemp made the folder 0700; at 0755 a wrongful tightening would show in the last check.
  ASSERT_EQ(chmod(base.c_str(), 0755), 0);
  // Under 0777 mkdir alone would leave a folder with no bits, in which a user other than root
  // could not make the next one.
  for (mode_t mask : {mode_t{0}, mode_t{022}, mode_t{0777}}) {
    SCOPED_TRACE(mask);
    const std::string top = base + "m" + std::to_string(mask);
    const mode_t old = umask(mask);
    const int err = MakePrivateFolders(top + "/a/b/");
    // The umask belongs to the whole process, so it is put back before an assertion can leave the
    // test.
    umask(old);
    ASSERT_EQ(err, 0);
    for (const std::string& dir : {top, top + "/a", top + "/a/b"}) EXPECT_EQ(ModeOf(dir), 0700u) << dir;
  }
  EXPECT_EQ(ModeOf(base), 0755u) << "an existing folder is left alone";
}

TEST(MakePrivateFolders, FailsBelowAFile) {
  const std::string base = FreshFolder();
  WriteBytes(base + "plain", "x");
  // Here mkdir passes over "plain" as EEXIST, then fails on "plain/sub"; in the next line the
  // first stat already finds a file that is no folder.
  EXPECT_EQ(MakePrivateFolders(base + "plain/sub"), ENOTDIR);
  EXPECT_EQ(MakePrivateFolders(base + "plain"), ENOTDIR);
}

// ---- CheckOwnFolder ----

struct OwnerCase {
  const char* name;
  mode_t mode;
  FolderOwner expected;
  // The mode & 07700 when any group or other bit was set: 01777 keeps its sticky bit as 01700, and
  // 0555 becomes 0500, with no write bit added.
  mode_t modeAfter;
};

void PrintTo(const OwnerCase& c, std::ostream* os) { *os << c.name; }

class OwnFolderBits : public ::testing::TestWithParam<OwnerCase> {};

TEST_P(OwnFolderBits, OwnFolderIsTightenedTo0700) {
  const OwnerCase& c = GetParam();
  const std::string dir = FreshFolder() + "notes";
  fs::create_directory(dir);
  ASSERT_EQ(chmod(dir.c_str(), c.mode), 0);
  EXPECT_EQ(CheckOwnFolder(dir + "/"), c.expected);
  EXPECT_EQ(ModeOf(dir), c.modeAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, OwnFolderBits,
                         ::testing::Values(OwnerCase{"Private", 0700, FolderOwner::Own, 0700},
                                           OwnerCase{"GroupReadable", 0750, FolderOwner::Own, 0700},
                                           OwnerCase{"WorldWritable", 0777, FolderOwner::Own, 0700},
                                           OwnerCase{"Sticky", 01777, FolderOwner::Own, 01700},
                                           OwnerCase{"OwnerReadOnly", 0555, FolderOwner::Own, 0500}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CheckOwnFolder, MissingOrNotAFolder) {
  const std::string base = FreshFolder();
  WriteBytes(base + "plain", "x");
  fs::create_symlink("nowhere", base + "dangling");
  // Three ways to the same answer: lstat fails, the file is no folder, and the link is our own but
  // stat finds nothing behind it.
  for (const char* name : {"missing", "plain", "dangling"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(CheckOwnFolder(base + name), FolderOwner::Missing);
  }
}

TEST(CheckOwnFolder, AnotherUsersFolderIsRefusedAndLeftAsItIs) {
  const std::string dir = FreshFolder() + "theirs";
  fs::create_directory(dir);
  ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
  {
    ScopedAnotherUser other;
    EXPECT_EQ(CheckOwnFolder(dir), FolderOwner::Foreign);
    EXPECT_EQ(ModeOf(dir), 0755u) << "another user's folder is not ours to change";
  }
  // Outside the scope the same folder passes, so the user id alone made the difference. This call
  // also tightens 0755 to 0700.
  EXPECT_EQ(CheckOwnFolder(dir), FolderOwner::Own);
}

// Real ownership needs root: chown is how another user's folder and link come about.
class ForeignOwner : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here also skips the test body, which could not do without the chown.
    if (geteuid() != 0) GTEST_SKIP() << "giving files away needs root";
    base_ = FreshFolder();
    fs::create_directory(base_ + "mine");
    fs::create_directory(base_ + "theirs");
    ASSERT_EQ(chown((base_ + "theirs").c_str(), 65534, 65534), 0);
  }
  std::string base_;
};

TEST_F(ForeignOwner, LinksAreJudgedByTheirOwnerAndTheirTarget) {
  fs::create_symlink(base_ + "mine", base_ + "to-mine");
  fs::create_symlink(base_ + "theirs", base_ + "to-theirs");
  fs::create_symlink(base_ + "mine", base_ + "planted");
  // lchown changes the link itself; chown would follow it and give "mine" away, and the first
  // check below would fail.
  ASSERT_EQ(lchown((base_ + "planted").c_str(), 65534, 65534), 0);

  EXPECT_EQ(CheckOwnFolder(base_ + "to-mine"), FolderOwner::Own);
  EXPECT_EQ(CheckOwnFolder(base_ + "to-theirs/"), FolderOwner::Foreign);
  // "planted" leads to a folder of our own, but the link's owner is neither us nor root, so its
  // target is not even looked at.
  EXPECT_EQ(CheckOwnFolder(base_ + "planted"), FolderOwner::Foreign);
  EXPECT_EQ(CheckOwnFolder(base_ + "theirs"), FolderOwner::Foreign);
}

}  // namespace
}  // namespace files_test
