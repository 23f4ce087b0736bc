// A settings file that someone else broke: NUL bytes, a 10 MB line, binary
// bytes, no final line break. Reading must give what can be read and the
// defaults elsewhere; a write must change its own line and nothing else.
#include <random>
#include <string>
#include <vector>

#include "TIniFile.h"
#include "settings_test_support.h"

using namespace std::string_literals;

namespace {

const std::string kHugeLine = "width=" + std::string(10 * 1024 * 1024, 'z');

std::string EveryByteButBreaks() {
  std::string bytes;
  for (int b = 0; b < 256; ++b)
    if (b != '\r' && b != '\n') bytes += static_cast<char>(b);
  return bytes;
}

std::string JunkFile() {
  std::string s;
  s += "\0\x01\x02\xFF\xFE no equals here\r\n"s;
  s += "[pindoble]\n";
  s += "fontname=Cour\0ier\r\n"s;
  s += "fontsize=1\0"
       "2\r\n"s;
  s += "fontcolor=\xFF\xFE\r\n";
  s += kHugeLine + "\r\n";
  s += "height=\x80\x81\x82\r";
  s += EveryByteButBreaks() + "\n";
  s += "left=-15\r\n";
  s += std::string(1000, '\0') + "\r\n";
  s += "\r\n;trailing comment\r\n";
  s += "[other]\r\ntop=99\r\nkeep=0";
  return s;
}

std::string ReplacedOnce(std::string text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from.substr(0, 40);
  return text.replace(at, from.size(), to);
}

class JunkFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(Ini().parent_path());
    WriteBytes(Ini(), junk_);
  }
  std::filesystem::path Ini() const { return config_ / "pindoble" / "control.ini"; }

  std::filesystem::path config_ = FreshFolder();
  ScopedEnv xdg_{"XDG_CONFIG_HOME", config_.string()};
  const std::string junk_ = JunkFile();
};

TEST_F(JunkFileTest, ReadsWhatIsReadableAndDefaultsElsewhere) {
  const TIniFile ini("control.ini");
  EXPECT_EQ(ini.ReadText(Key::fontname), "Cour\0ier"s);
  EXPECT_EQ(ini.ReadInteger(Key::fontsize), 7);
  EXPECT_EQ(ini.ReadInteger(Key::width), 320);
  EXPECT_EQ(ini.ReadText(Key::width).size(), 2047u);
  EXPECT_EQ(ini.ReadInteger(Key::height), 160);
  EXPECT_EQ(ini.ReadInteger(Key::left, 9), -15);
  EXPECT_EQ(ini.ReadInteger(Key::top, 9), 9);  // only in another section
  EXPECT_EQ(ini.ReadInteger(Key::keep), 1);
  EXPECT_EQ(ini.ReadInteger(Key::ontop), 0);
  try {
    TextToColor(ini.ReadText(Key::fontcolor));
    ADD_FAILURE() << "no failure";
  } catch (const ESettingsError& e) {
    EXPECT_EQ(std::string(e.what()), "'\xFF\xFE' is not a valid integer value");
  }
  EXPECT_EQ(ReadBytes(Ini()), junk_) << "reading changes nothing";
}

TEST_F(JunkFileTest, AWriteChangesOnlyItsOwnLine) {
  struct Row {
    Key key;
    std::int32_t value;
    std::string from;  // the bytes of the junk file that the write replaces
    std::string to;
  };
  const std::vector<Row> rows = {
      {Key::left, 42, "left=-15", "left=42"},
      {Key::width, 400, kHugeLine, "width=400"},
      {Key::fontsize, 12, "fontsize=1\0"
                          "2"s,
       "fontsize=12"},
      {Key::height, 200, "height=\x80\x81\x82", "height=200"},
      {Key::tabcount, 3, "left=-15\r\n", "left=-15\r\ntabcount=3\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(KeyInfo(row.key).name);
    WriteBytes(Ini(), junk_);
    TIniFile ini("control.ini");
    ini.WriteInteger(row.key, row.value);
    EXPECT_TRUE(ReadBytes(Ini()) == ReplacedOnce(junk_, row.from, row.to)) << "file differs";
    EXPECT_EQ(ini.ReadInteger(row.key), row.value);
  }
}

// Bytes of every kind and no section at all: defaults, and a write that
// appends our section after a CR LF.
TEST_F(JunkFileTest, RandomBytesWithoutOurSection) {
  std::mt19937 random(20240607);
  std::string bytes(256 * 1024, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  bytes.back() = 'x';
  WriteBytes(Ini(), bytes);
  TIniFile ini("control.ini");
  for (const SettingKey& key : kSettingKeys) {
    SCOPED_TRACE(key.name);
    EXPECT_EQ(ini.ReadSettingText(kSection, key.name, "dflt"), "dflt");
  }
  ini.WriteInteger(Key::font, 9);
  EXPECT_TRUE(ReadBytes(Ini()) == bytes + "\r\n[pindoble]\r\nfont=9\r\n") << "file differs";
}

}  // namespace
