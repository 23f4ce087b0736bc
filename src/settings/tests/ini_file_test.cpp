/*
 * Checks the settings object against a real file in a folder made for each test: where that folder
 * lies, how values and defaults are read, when writes reach the disk, and which failures come out
 * as ESettingsError. The fixture points XDG_CONFIG_HOME at its own folder, so a TIniFile made from
 * a bare file name works on the path that Ini() gives. Tests put raw bytes there, use the object,
 * and compare values or the bytes left behind. The one-copy reading and the collected writing are
 * each compared with what plain use of the same file gives.
 */
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "TIniFile.h"
#include "another_user.h"
#include "settings_test_support.h"

namespace {

class IniFileTest : public ::testing::Test {
 protected:
  // Only builds the path. A test that puts bytes there itself creates the parent folder first;
  // other tests rely on the folder being absent at the start.
  std::filesystem::path Ini() const { return config_ / "pindoble" / "control.ini"; }

  std::filesystem::path config_ = FreshFolder();
  // Must stay below config_: members are initialised in the order of declaration, and this one
  // takes its value from config_.
  ScopedEnv xdg_{"XDG_CONFIG_HOME", config_.string()};
};

TEST(SettingsFolder, FollowsXdgConfigHomeElseHome) {
  struct Row {
    std::optional<std::string> xdg;
    std::string home;
    std::string expected;
  };
  // Each expected folder ends in exactly one slash, whether or not the variable did: "/x/cfg" and
  // "/x/cfg/" give the same text, and "/" gives "/pindoble/", not "//pindoble/". An empty
  // XDG_CONFIG_HOME counts like an unset one.
  const std::vector<Row> rows = {
      {"/x/cfg", "/h", "/x/cfg/pindoble/"},
      {"/x/cfg/", "/h", "/x/cfg/pindoble/"},
      {"/", "/h", "/pindoble/"},
      {"cfg", "/h", "/h/.config/pindoble/"},  // relative: not valid, ignored
      {"./cfg", "/h", "/h/.config/pindoble/"},
      {"", "/h", "/h/.config/pindoble/"},
      {std::nullopt, "/h", "/h/.config/pindoble/"},
      {std::nullopt, "/h/", "/h/.config/pindoble/"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.xdg.value_or("(unset)") + " " + row.home);
    ScopedEnv xdg("XDG_CONFIG_HOME", row.xdg);
    ScopedEnv home("HOME", row.home);
    EXPECT_EQ(SettingsFolder(), row.expected);
  }
}

TEST(SettingsFolder, WithoutHomeUsesTheAccountsHome) {
  const passwd* pw = getpwuid(getuid());
  if (pw == nullptr || pw->pw_dir == nullptr) GTEST_SKIP() << "no account entry";
  // Copied at once, because getpwuid returns a pointer to static storage that a later lookup may
  // overwrite.
  std::string expected = pw->pw_dir;
  // The same one-slash rule: a home of "/home/u" becomes "/home/u/", while a home of "/" stays as
  // it is.
  if (expected.empty() || expected.back() != '/') expected += '/';
  expected += ".config/pindoble/";
  ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);
  // An unset HOME and an empty one must both lead to the account entry.
  for (const std::optional<std::string>& home : {std::optional<std::string>(), std::optional<std::string>("")}) {
    ScopedEnv homeEnv("HOME", home);
    EXPECT_EQ(SettingsFolder(), expected);
  }
}

// The object is made while nothing exists and reads 123 from a file written afterwards, so the
// constructor may neither create the folder nor remember that the file was missing.
TEST_F(IniFileTest, CreateBindsTheNameAndTouchesNoFile) {
  const TIniFile ini(kSettingsFileName);
  EXPECT_FALSE(std::filesystem::exists(config_ / "pindoble"));
  // Bound to the file in the settings folder: what is put there reads back.
  std::filesystem::create_directories(Ini().parent_path());
  WriteBytes(Ini(), "[pindoble]\r\nwidth=123\r\n");
  EXPECT_EQ(ini.ReadInteger(Key::width), 123);
}

TEST_F(IniFileTest, FirstStartReadsEveryDefaultAndCreatesNothing) {
  const TIniFile ini("control.ini");
  // Text defaults come back exactly as the key table spells them, so the colour is "clblack" here
  // although other tests write "clBlack" into the file.
  for (const auto& [key, text] : std::vector<std::pair<Key, std::string>>{
           {Key::fontname, "arial"}, {Key::fontcolor, "clblack"}, {Key::indir, ""}, {Key::outdir, ""}}) {
    SCOPED_TRACE(KeyInfo(key).name);
    EXPECT_EQ(ini.ReadText(key), text);
  }
  for (const auto& [key, value] : std::vector<std::pair<Key, std::int32_t>>{
           {Key::fontsize, 7}, {Key::fontstyle, 0}, {Key::ontop, 0}, {Key::title, 1}, {Key::keep, 1},
           {Key::width, 320}, {Key::height, 160}, {Key::font, 7}, {Key::tabcount, 0}, {Key::tabnum, 0}}) {
    SCOPED_TRACE(KeyInfo(key).name);
    EXPECT_EQ(ini.ReadInteger(key), value);
  }
  // The caller hands in the default for left and top; -3 shows that a negative one passes through
  // unchanged.
  EXPECT_EQ(ini.ReadInteger(Key::left, 452), 452);
  EXPECT_EQ(ini.ReadInteger(Key::top, -3), -3);
  EXPECT_FALSE(std::filesystem::exists(config_ / "pindoble"));
}

TEST_F(IniFileTest, IntegersReadByTheRuleElseTheDefault) {
  struct Row {
    std::string line;
    Key key;
    std::int32_t expected;
  };
  // Examples: "$141" is 256 + 64 + 1 = 321. In "keep=' 1'" the quotes come off and the blank left
  // in front is allowed, so it reads 1. In "tabnum='1 '" the quotes shield the blank at the end
  // from trimming, so the number is followed by a blank and the default 0 applies. 99999999999
  // does not fit 32 bits, so font falls back to 7. A switch is not narrowed to 0 or 1: "ontop=2"
  // reads 2.
  const std::vector<Row> rows = {
      {"keep= 1", Key::keep, 1},          {"keep=' 1'", Key::keep, 1},   {"keep=0x1", Key::keep, 1},
      {"title=word", Key::title, 1},      {"ontop=2", Key::ontop, 2},    {"fontsize=", Key::fontsize, 7},
      {"width=$141", Key::width, 321},    {"left=-15", Key::left, -15},  {"top=1 2", Key::top, 0},
      {"tabnum='1 '", Key::tabnum, 0},    {"height=\"200\"", Key::height, 200},
      {"font=99999999999", Key::font, 7},
  };
  std::filesystem::create_directories(Ini().parent_path());
  const TIniFile ini("control.ini");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    WriteBytes(Ini(), "[Pindoble]\r\n" + row.line + "\r\n");
    EXPECT_EQ(ini.ReadInteger(row.key), row.expected);
    // The same read by section and key name, in another case than the header's. Passing the
    // expected value as the default makes one check fit both readable and unreadable rows.
    EXPECT_EQ(ini.ReadSettingInteger("PINDOBLE", KeyInfo(row.key).name, row.expected), row.expected);
  }
}

// Where a default is worked out only when needed (the centred place), a
// missing key and an unreadable value alike give none.
TEST_F(IniFileTest, IntegerIfSetIsNoneWhenMissingOrUnreadable) {
  const TIniFile ini(kSettingsFileName);
  EXPECT_EQ(ini.ReadIntegerIfSet(Key::left), std::nullopt);  // no file
  // "left=0" must give 0 and not none, or a window placed at the screen edge would be centred
  // again. "top=3" sets a different key, so left stays missing.
  const std::vector<std::pair<std::string, std::optional<std::int32_t>>> rows = {
      {"left=-15", -15}, {"left= 0x10", 16}, {"left=0", 0}, {"LEFT=7", 7},
      {"left=", std::nullopt}, {"left=1 2", std::nullopt}, {"top=3", std::nullopt},
  };
  std::filesystem::create_directories(Ini().parent_path());
  for (const auto& [line, expected] : rows) {
    SCOPED_TRACE(line);
    WriteBytes(Ini(), "[pindoble]\r\n" + line + "\r\n");
    EXPECT_EQ(ini.ReadIntegerIfSet(Key::left), expected);
  }
}

// The bytes are compared right after each call, with no closing or flushing step between. A known
// key is changed in its place, and a new section goes to the end of the file.
TEST_F(IniFileTest, WritesReachTheFileAtOnceAndLeaveOtherSections) {
  std::filesystem::create_directories(Ini().parent_path());
  WriteBytes(Ini(), "[windows]\r\nload=\r\n[pindoble]\r\nwidth=1\r\n");
  TIniFile ini("control.ini");
  ini.WriteSettingInteger("pindoble", "width", 640);
  EXPECT_EQ(ReadBytes(Ini()), "[windows]\r\nload=\r\n[pindoble]\r\nwidth=640\r\n");
  ini.WriteSettingText("other", "k", "v");
  EXPECT_EQ(ReadBytes(Ini()), "[windows]\r\nload=\r\n[pindoble]\r\nwidth=640\r\n[other]\r\nk=v\r\n");
  EXPECT_EQ(ini.ReadSettingText("other", "k", "d"), "v");
  // "load=" is present with an empty value, so the result is empty and not the default "d".
  EXPECT_EQ(ini.ReadSettingText("windows", "load", "d"), "");
}

TEST_F(IniFileTest, OneCopyIsReadOnceUntilAWriteThroughIt) {
  std::filesystem::create_directories(Ini().parent_path());
  struct Row {
    std::string name;
    std::optional<std::string> atFirstRead;  // none: no file yet
    std::int32_t firstWidth;
  };
  // The second row shows that a missing file is remembered too: width stays at its default 320
  // even after a file with width=500 has appeared.
  const std::vector<Row> rows = {
      {"file", "[pindoble]\r\nwidth=400\r\n", 400},
      {"no file", std::nullopt, 320},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove(Ini());
    if (row.atFirstRead) WriteBytes(Ini(), *row.atFirstRead);
    TIniFile ini("control.ini");
    ini.ReadFromOneCopy();
    EXPECT_EQ(ini.ReadInteger(Key::width), row.firstWidth);
    // Changed behind its back: the copy still answers.
    WriteBytes(Ini(), "[pindoble]\r\nwidth=500\r\nleft=7\r\n");
    EXPECT_EQ(ini.ReadInteger(Key::width), row.firstWidth);
    EXPECT_EQ(ini.ReadIntegerIfSet(Key::left), std::nullopt);
    // Its own write is read back, and so is the rest of the file as it is now.
    ini.WriteInteger(Key::height, 200);
    EXPECT_EQ(ini.ReadInteger(Key::height), 200);
    EXPECT_EQ(ini.ReadInteger(Key::width), 500);
    EXPECT_EQ(ini.ReadIntegerIfSet(Key::left), 7);
  }
}

// The exit's writes collected into one replace of the file leave the very
// bytes that writing them one by one leaves, whatever the file held before;
// and a value that cannot be stored stops both at the same key.
TEST_F(IniFileTest, CollectedWritesLeaveTheBytesOfOneByOneWrites) {
  std::filesystem::create_directories(Ini().parent_path());
  // Each start makes the writer do different edits: create the file, append a section, add a
  // missing line break, match names in another case, or pick the first of two sections with the
  // same name.
  const std::vector<std::pair<std::string, std::optional<std::string>>> before = {
      {"no file", std::nullopt},
      {"empty", ""},
      {"other sections only", "[windows]\r\nload=\r\n"},
      {"last line without break", "[pindoble]\r\nwidth=1"},
      {"keys in another case and order", "[PinDoble]\r\nTabNum=3\r\n; note\r\nFONTNAME = x \r\n[x]\r\na=b\r\n"},
      {"byte-order mark and lone LF", "\xEF\xBB\xBF[pindoble]\nkeep=0\n[pindoble]\nkeep=1\n"},
      {"every key already", "[pindoble]\r\nfontname=arial\r\nfontsize=7\r\nfontcolor=clBlack\r\nfontstyle=0\r\n"
                            "ontop=0\r\ntitle=1\r\nkeep=1\r\nwidth=320\r\nheight=160\r\nleft=1\r\ntop=2\r\n"
                            "font=7\r\ntabcount=1\r\ntabnum=0\r\nindir=/x\r\n"},
  };
  using Write = std::pair<Key, std::string>;
  // Values go through WriteText even for integer keys, since only the resulting bytes matter here.
  // indir and outdir are not in this list.
  const std::vector<Write> exitWrites = {
      {Key::fontname, "DejaVu Sans"}, {Key::fontsize, "9"}, {Key::fontcolor, "clRed"}, {Key::fontstyle, "3"},
      {Key::ontop, "1"},  {Key::title, "0"},  {Key::keep, "1"},  {Key::width, "640"}, {Key::height, "480"},
      {Key::left, "-5"},  {Key::top, "12"},   {Key::font, "8"},  {Key::tabcount, "4"}, {Key::tabnum, "2"},
  };
  const std::vector<Write> failing = [&] {
    std::vector<Write> writes = exitWrites;
    // Index 5 is title, so the five keys from fontname to ontop must still reach the file.
    writes[5].second = "a\nb";  // cannot be stored: the keys before it are written, the rest not
    return writes;
  }();
  for (const auto& start : before) {
    // Not a structured binding: clang 14 cannot capture one in a lambda.
    const auto& name = start.first;
    const auto& text = start.second;
    for (const std::vector<Write>* writes : {&exitWrites, &failing}) {
      SCOPED_TRACE(name + (writes == &failing ? ", failing" : ""));
      auto run = [&](bool collect) {
        std::filesystem::remove(Ini());
        if (text) WriteBytes(Ini(), *text);
        TIniFile ini("control.ini");
        if (collect) ini.CollectWrites();
        std::string failure;
        try {
          for (const auto& [key, value] : *writes) ini.WriteText(key, value);
          // Inside the try as well, so a failure is caught whether it comes from a single write or
          // from the final one.
          if (collect) ini.WriteCollected();
        } catch (const ESettingsError& e) {
          failure = e.what();
        }
        // Evaluated while ini is still alive, so the bytes compared do not depend on anything its
        // destructor might do.
        return std::make_pair(std::filesystem::exists(Ini()) ? ReadBytes(Ini()) : std::string("<none>"), failure);
      };
      const auto oneByOne = run(false);
      const auto collected = run(true);
      EXPECT_EQ(collected.first, oneByOne.first);
      EXPECT_EQ(collected.second, oneByOne.second);
      // Two runs that agree could still both be wrong, so this also demands an error text for the
      // failing list and none for the other.
      EXPECT_EQ(collected.second.empty(), writes == &exitWrites);
    }
  }
}

// Collected writes touch the file only at WriteCollected, and then once.
TEST_F(IniFileTest, CollectedWritesReplaceTheFileOnceAtTheEnd) {
  std::filesystem::create_directories(Ini().parent_path());
  WriteBytes(Ini(), "[pindoble]\r\nwidth=1\r\n");
  struct stat st {};
  ASSERT_EQ(stat(Ini().c_str(), &st), 0);
  // Replacing a file by a rename gives the path another inode, so an unchanged inode together with
  // unchanged bytes shows that the two collected writes left the file alone.
  const ino_t original = st.st_ino;
  TIniFile ini("control.ini");
  ini.CollectWrites();
  ini.WriteInteger(Key::width, 2);
  ini.WriteInteger(Key::height, 3);
  ASSERT_EQ(stat(Ini().c_str(), &st), 0);
  EXPECT_EQ(st.st_ino, original);
  EXPECT_EQ(ReadBytes(Ini()), "[pindoble]\r\nwidth=1\r\n");
  ini.WriteCollected();
  EXPECT_EQ(ReadBytes(Ini()), "[pindoble]\r\nwidth=2\r\nheight=3\r\n");
  std::vector<std::string> entries;
  for (const auto& e : std::filesystem::directory_iterator(Ini().parent_path())) entries.push_back(e.path().filename());
  // Exactly one entry may remain, so a temporary file left in the folder would fail here.
  EXPECT_EQ(entries, std::vector<std::string>{"control.ini"});
}

struct FailCase {
  std::string name;
  std::string fileName;
  // Spoils the place of the settings file, given the test's folder.
  std::function<void(const std::filesystem::path&)> spoil;
  std::string expected;
};

// GoogleTest finds this by argument type and prints the case name instead of the bytes of the
// struct.
void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

// The obstacles are of the wrong file type rather than missing permissions, so the writes fail for
// root too.
const std::vector<FailCase> kFailCases = {
    {"ConfigHomeBelowARegularFile", "control.ini",
     [](const std::filesystem::path& dir) {
       WriteBytes(dir / "plain", "x");
       setenv("XDG_CONFIG_HOME", (dir / "plain" / "config").c_str(), 1);
     },
     "Unable to write to control.ini"},
    {"SettingsFolderIsARegularFile", "control.ini",
     [](const std::filesystem::path& dir) { WriteBytes(dir / "pindoble", "x"); },
     "Unable to write to control.ini"},
    {"SettingsFileIsAFolder", "control.ini",
     [](const std::filesystem::path& dir) { std::filesystem::create_directories(dir / "pindoble" / "control.ini"); },
     "Unable to write to control.ini"},
    {"MessageNamesTheFileAsHeld", "other.ini",
     [](const std::filesystem::path& dir) { std::filesystem::create_directories(dir / "pindoble" / "other.ini"); },
     "Unable to write to other.ini"},
};

// Joins the fixture's private folder with the table parameter; the test needs both.
class IniFileFails : public IniFileTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(IniFileFails, WritesThrowTheMessageAndReadsGiveDefaults) {
  const FailCase& c = GetParam();
  // Runs before the object is made, so a case that changes XDG_CONFIG_HOME takes effect whenever
  // the folder is worked out.
  c.spoil(config_);
  TIniFile ini(c.fileName);
  // The first round writes text and the second an integer, which also shows that a failed write
  // does not keep the next one from reporting its own failure.
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    try {
      if (attempt == 0)
        ini.WriteText(Key::fontname, "arial");
      else
        ini.WriteInteger(Key::width, 320);
      ADD_FAILURE() << "no failure";
    } catch (const ESettingsError& e) {
      EXPECT_EQ(std::string(e.what()), c.expected);
    }
  }
  EXPECT_EQ(ini.ReadInteger(Key::width), 320);
  EXPECT_EQ(ini.ReadText(Key::fontname), "arial");
}

INSTANTIATE_TEST_SUITE_P(Rows, IniFileFails, ::testing::ValuesIn(kFailCases),
                         [](const auto& info) { return info.param.name; });

// The settings are the user's own: a new control.ini is 0600 and a folder
// others may enter is tightened, whatever the umask.
TEST_F(IniFileTest, NewFileIsPrivateWhateverTheUmask) {
  // A umask of 0777 strips every permission bit at creation, so the modes below can only come out
  // right if they are set explicitly afterwards.
  for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{0777}}) {
    SCOPED_TRACE(mask);
    std::filesystem::remove_all(config_ / "pindoble");
    const mode_t old = umask(mask);
    TIniFile ini("control.ini");
    ini.WriteInteger(Key::width, 320);
    // The umask belongs to the whole process. It is put back before the ASSERT lines, which leave
    // the test on failure and would otherwise let it leak into later tests.
    umask(old);
    struct stat st {};
    ASSERT_EQ(stat(Ini().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ASSERT_EQ(stat(Ini().parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
  }
  // From here on the folder exists with mode 0755, and a mere read must bring it back to 0700.
  ASSERT_EQ(chmod(Ini().parent_path().c_str(), 0755), 0);
  EXPECT_EQ(TIniFile("control.ini").ReadInteger(Key::width), 320);
  struct stat st {};
  ASSERT_EQ(stat(Ini().parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST_F(IniFileTest, AnotherUsersFolderIsNeitherReadNorWritten) {
  std::filesystem::create_directories(Ini().parent_path());
  const std::string theirs = "[pindoble]\r\nwidth=999\r\n";
  WriteBytes(Ini(), theirs);
  const std::string refused =
      "Cannot use folder \"" + (config_ / "pindoble").string() + "/\". It belongs to another user.";

  // Comes after the folder and file are set up, because every use of them from here on must be
  // refused.
  ScopedAnotherUser other;
  TIniFile ini("control.ini");
  // Reads must throw here too, where an unusable place in IniFileFails only gave defaults. The
  // one-copy case uses an object of its own, so ini stays in its plain mode for the writes that
  // follow.
  const std::vector<std::function<void()>> uses = {
      [&] { ini.ReadInteger(Key::width); },
      [&] { ini.ReadText(Key::indir); },
      [] {
        TIniFile oneCopy("control.ini");
        oneCopy.ReadFromOneCopy();
        oneCopy.ReadInteger(Key::width);
      },
      [&] { ini.WriteInteger(Key::width, 320); },
      [&] { ini.WriteSettingText("pindoble", "indir", "/tmp"); },
  };
  for (std::size_t i = 0; i < uses.size(); ++i) {
    SCOPED_TRACE(i);
    try {
      uses[i]();
      ADD_FAILURE() << "no failure";
    } catch (const ESettingsError& e) {
      EXPECT_EQ(std::string(e.what()), refused);
    }
  }
  EXPECT_EQ(ReadBytes(Ini()), theirs);
}

}  // namespace
