// Each sheet's earlier texts: the thinning and the cap as tables, the version
// files (private, compressed, checked when read, a damaged one skipped), the
// moves that follow Close's renumbering and a reopen, what a store keeps, and
// a day of edits under a fake clock that stays within the cap.
#include "sheet_history.h"

#include <sched.h>
#include <sys/mount.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "closed_sheets.h"
#include "sheet_stores.h"
#include "sheets_test_support.h"
#include "trash.h"

namespace sheets_test {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kMinute = 60 * 1000;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;
constexpr std::int64_t kWeek = 7 * kDay;
// A Monday, 00:00 UTC, on an hour, day and week bound counted from 1970
// (1970-01-01 was a Thursday, so weeks from 1970 start on Thursdays: this
// is one too).
constexpr std::int64_t kNow = 2900 * kWeek;

std::vector<bool> Kept(const std::vector<std::int64_t>& ages) {
  std::vector<std::int64_t> times;
  for (const std::int64_t age : ages) times.push_back(kNow - age);
  return ThinVersions(times, kNow);
}

TEST(HistoryThinning, KeepsAllOfTheLastHourThenOneAnHourADayAWeek) {
  struct Case {
    const char* what;
    std::vector<std::int64_t> ages;
    std::vector<bool> keep;
  };
  const Case cases[] = {
      {"nothing", {}, {}},
      {"every version of the last hour", {0, kMinute, 30 * kMinute, 59 * kMinute}, {true, true, true, true}},
      {"a clock set back: a version from the future stays", {-kHour}, {true}},
      // Ages 1h10, 1h20, 1h50 lie in the hour bucket [now-2h, now-1h).
      {"one an hour for a day: the newest of the hour",
       {70 * kMinute, 80 * kMinute, 110 * kMinute, 130 * kMinute},
       {true, false, false, true}},
      {"one a day for a month: the newest of the day",
       {25 * kHour, 30 * kHour, 47 * kHour, 49 * kHour, 29 * kDay + kHour},
       {true, false, false, true, true}},
      {"one a week after that: the newest of the week",
       {31 * kDay, 32 * kDay, 33 * kDay, 36 * kDay, 400 * kDay},
       {true, false, false, true, true}},
      {"an hour's versions thinned apart from those of the last hour", {59 * kMinute, 61 * kMinute, 62 * kMinute},
       {true, true, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(Kept(c.ages), c.keep) << c.what;
}

TEST(HistoryThinning, AVersionKeptStaysKeptAsItAges) {
  // One version every five minutes for a week, thinned after each; what is
  // kept at each moment is a subset of what was kept a moment before, plus
  // the new version.
  std::vector<std::int64_t> times;
  for (std::int64_t t = kNow; t < kNow + 8 * kDay; t += 5 * kMinute) {
    times.push_back(t);
    const std::vector<bool> keep = ThinVersions(times, t);
    std::vector<std::int64_t> left;
    for (std::size_t i = 0; i < times.size(); ++i)
      if (keep[i]) left.push_back(times[i]);
    ASSERT_TRUE(keep.back()) << "the newest version at " << t;
    times = left;
  }
  // A week: 12 of the last hour, about one an hour for the day, one a day.
  EXPECT_GE(times.size(), 12u + 22u + 6u);
  EXPECT_LE(times.size(), 12u + 25u + 9u);
}

TEST(HistoryCap, DropsTheOldestUntilTheRestFits) {
  struct Case {
    const char* what;
    std::vector<std::int64_t> times;
    std::vector<std::int64_t> sizes;
    std::int64_t cap;
    std::vector<bool> keep;
  };
  const Case cases[] = {
      {"under the cap: all stay", {1, 2, 3}, {10, 10, 10}, 30, {true, true, true}},
      {"over: the oldest goes first", {3, 1, 2}, {10, 10, 10}, 25, {true, false, true}},
      {"as many as it takes", {1, 2, 3, 4}, {40, 30, 20, 10}, 30, {false, false, true, true}},
      {"a single version larger than the cap goes too", {1}, {100}, 50, {false}},
      {"nothing", {}, {}, 0, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(CapVersions(c.times, c.sizes, c.cap), c.keep) << c.what;
}

TEST(HistoryRules, RemovesMuchAtOneGo) {
  const std::string page(4000, 'a');
  const std::string big = page + std::string(2000, 'b') + page;
  struct Case {
    const char* what;
    std::string before, after;
    bool much;
  };
  const Case cases[] = {
      {"typing at the end", "hello", "hello world", false},
      {"a word deleted", "hello world", "hello ", false},
      {"select all and type", big, "x", true},
      {"select all and type a text as long", std::string(3000, 'a'), std::string(3000, 'b'), true},
      {"a cut of more than half a short sheet", "0123456789", "0123", true},
      {"a cut of more than 1 KB from a long sheet", page + std::string(1025, 'c') + page, page + page, true},
      {"1 KB exactly is not much in a long sheet", page + std::string(1024, 'c') + page, page + page, false},
      {"a paste over a part of it", big, page + std::string(1500, 'x') + page, true},
      {"an insertion removes nothing", big, page + std::string(5000, 'x') + std::string(2000, 'b') + page, false},
      {"a paste over 1 KB exactly", big,
       page + std::string(500, 'b') + std::string(1024, 'x') + std::string(476, 'b') + page, false},
      {"from empty", "", "text", false},
  };
  for (const Case& c : cases) EXPECT_EQ(RemovesMuch(c.before, c.after), c.much) << c.what;
}

// Text that compresses as notes do: words of a small vocabulary.
std::string Notes(std::size_t bytes, std::uint32_t seed) {
  static const char* const kWords[] = {"meeting", "call", "buy", "milk", "the", "report", "Monday", "at", "and",
                                       "send", "invoice", "to", "Anna", "check", "server", "logs", "deploy",
                                       "friday", "ideas", "for", "talk", "remember", "password", "change"};
  std::string text;
  text.reserve(bytes + 16);
  std::uint32_t x = seed * 2654435761u + 1;
  while (text.size() < bytes) {
    x = x * 1664525u + 1013904223u;
    text += kWords[(x >> 16) % std::size(kWords)];
    text += (x >> 8) % 11 == 0 ? "\r\n" : " ";
  }
  text.resize(bytes);
  return text;
}

class History : public SheetFolderTest {
 protected:
  std::string Folder() const { return folder_ + "history/"; }
  static std::vector<std::string> Texts(const SheetHistory& history, const std::string& key) {
    std::vector<std::string> texts;
    for (const HistoryVersion& v : history.Versions(key)) {
      std::string text;
      texts.push_back(SheetHistory::Read(v, text) ? text : "(damaged)");
    }
    return texts;
  }
};

TEST_F(History, KeepsCompressedPrivateVersionsNewestFirstAndEachTextOnce) {
  SheetHistory history(Folder());
  const std::string big = Notes(200000, 1);
  EXPECT_TRUE(history.Keep("3", "first", kNow));
  EXPECT_TRUE(history.Keep("3", big, kNow + kMinute));
  EXPECT_FALSE(history.Keep("3", "first", kNow + 2 * kMinute)) << "the same text is kept once";
  EXPECT_TRUE(history.Keep("4", "first", kNow + 2 * kMinute)) << "but once for each sheet";
  EXPECT_EQ(Texts(history, "3"), (std::vector<std::string>{big, "first"}));
  EXPECT_EQ(Texts(history, "4"), (std::vector<std::string>{"first"}));

  EXPECT_EQ(ModeOf(Folder()), 0700u);
  EXPECT_EQ(ModeOf(Folder() + "3"), 0700u);
  const std::vector<HistoryVersion> versions = history.Versions("3");
  ASSERT_EQ(versions.size(), 2u);
  EXPECT_EQ(ModeOf(versions[0].path), 0600u);
  EXPECT_LT(versions[0].bytes, static_cast<std::int64_t>(big.size()) / 2) << "stored compressed";
  EXPECT_EQ(versions[0].time, kNow + kMinute);
  EXPECT_EQ(EntriesIn(Folder() + "3").size(), 2u) << "no temporary file left behind";
  EXPECT_EQ(history.Versions("5").size(), 0u);
}

TEST_F(History, ADamagedVersionIsSkippedAndNeverStopsAKeep) {
  SheetHistory history(Folder());
  ASSERT_TRUE(history.Keep("0", "good old text", kNow));
  ASSERT_TRUE(history.Keep("0", "newer text", kNow + kMinute));
  ASSERT_TRUE(history.Keep("0", "newest text", kNow + 2 * kMinute));
  std::vector<HistoryVersion> v = history.Versions("0");
  ASSERT_EQ(v.size(), 3u);
  // Cut short, and overwritten with other bytes of the same length.
  fs::resize_file(v[0].path, static_cast<std::uintmax_t>(v[0].bytes - 3));
  {
    std::ofstream out(v[1].path, std::ios::binary | std::ios::trunc);
    out << std::string(static_cast<std::size_t>(v[1].bytes), 'x');
  }
  // Names that are no version, and a folder where a version would be.
  std::ofstream(Folder() + "0/notes.txt") << "x";
  std::ofstream(Folder() + "0/12-zz.pnv") << "x";
  fs::create_directories(Folder() + "0/1-0000000000000000.pnv");
  std::ofstream(Folder() + "stray") << "x";

  EXPECT_EQ(Texts(history, "0"), (std::vector<std::string>{"(damaged)", "(damaged)", "good old text"}));
  // A version claiming a huge text is refused without making room for it.
  {
    std::string bytes = "PNBHIST1";
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>(0x7f));
    bytes += "junk";
    std::ofstream(v[2].path, std::ios::binary | std::ios::trunc) << bytes;
  }
  std::string text;
  EXPECT_FALSE(SheetHistory::Read(history.Versions("0")[2], text));
  EXPECT_TRUE(history.Keep("0", "after the damage", kNow + 3 * kMinute));
  EXPECT_EQ(Texts(history, "0").front(), "after the damage");
}

// The sheets come first: on a nearly full file system no version is kept
// that would leave too little room for the sheet's next store. A private
// tmpfs of 4 MB in a child's own mount namespace stands for a full disk.
TEST_F(History, LeavesRoomForTheSheetsOnANearlyFullDisk) {
  const std::string mount = FreshFolder("small").string();
  const ChildOutcome outcome = RunInChild(
      [&]() -> std::string {
        if (unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=4m") != 0)
          return "<skip>";
        SheetHistory history(mount + "/history");
        if (!history.Keep("0", "a small text", kNow)) return "a small version was refused";
        // 1.6 MB of text: its version (about 0.4 MB) fits, but would leave
        // less than twice the text and a megabyte for the sheet's stores.
        if (history.Keep("0", Notes(1600000, 5), kNow + 1)) return "a version that fills the disk was kept";
        if (!history.Keep("0", Notes(200000, 5), kNow + 2)) return "a version that leaves room was refused";
        if (history.Versions("0").size() != 2) return "versions changed";
        return "";
      },
      false);
  if (outcome.text == "<skip>") GTEST_SKIP() << "needs root to mount a private tmpfs";
  ASSERT_TRUE(outcome.finished);
  EXPECT_EQ(outcome.text, "");
}

TEST_F(History, MovesFollowTheSheetAndRetireSetsAside) {
  SheetHistory history(Folder());
  ASSERT_TRUE(history.Keep("1", "of sheet one", kNow));
  ASSERT_TRUE(history.Keep("2", "of sheet two", kNow));
  // Close of sheet 1: its history aside, sheet 2's becomes sheet 1's.
  const std::string aside = history.Retire("1", kNow);
  ASSERT_FALSE(aside.empty());
  EXPECT_TRUE(history.Move("2", "1", kNow));
  EXPECT_EQ(Texts(history, "1"), (std::vector<std::string>{"of sheet two"}));
  EXPECT_EQ(Texts(history, "2").size(), 0u);
  // The reopen as sheet 2.
  EXPECT_TRUE(history.Move(aside, "2", kNow));
  EXPECT_EQ(Texts(history, "2"), (std::vector<std::string>{"of sheet one"}));
  // Onto a number that has a history already: that one is set aside, not mixed in.
  ASSERT_TRUE(history.Keep("5", "stale", kNow));
  EXPECT_TRUE(history.Move("2", "5", kNow));
  EXPECT_EQ(Texts(history, "5"), (std::vector<std::string>{"of sheet one"}));
  EXPECT_EQ(history.Keys().size(), 3u) << "1, 5 and the stale history set aside";
  EXPECT_FALSE(history.Move("9", "1", kNow)) << "nothing to move";
  EXPECT_EQ(history.Retire("9", kNow), "");
  EXPECT_FALSE(history.Move("../x", "1", kNow));
  EXPECT_FALSE(history.Keep("a/b", "text", kNow));
}

TEST_F(History, PruningThinsEverySheetAndKeepsTheWholeUnderTheCap) {
  const std::string text = Notes(100000, 7);
  std::int64_t one = 0;
  {
    SheetHistory probe(FreshFolder("probe").string());
    ASSERT_TRUE(probe.Keep("0", text, kNow));
    one = probe.TotalBytes();
  }
  SheetHistory history(Folder(), 3 * one + one / 2);
  ASSERT_TRUE(history.Keep("0", text, kNow - 3 * kHour));
  ASSERT_TRUE(history.Keep("0", text + "a", kNow - 3 * kHour + kMinute)) << "the same hour: the older one thinned";
  ASSERT_TRUE(history.Keep("1", text + "b", kNow - kHour / 2));
  ASSERT_TRUE(history.Keep("1", text + "c", kNow));
  EXPECT_EQ(history.Versions("0").size(), 1u);
  EXPECT_EQ(history.Versions("1").size(), 2u);
  ASSERT_TRUE(history.Keep("1", text + "d", kNow + 1));
  EXPECT_LE(history.TotalBytes(), 3 * one + one / 2);
  EXPECT_EQ(history.Versions("0").size(), 0u) << "the oldest went for the cap";
  EXPECT_FALSE(fs::exists(Folder() + "0")) << "an empty sheet folder goes";
  EXPECT_EQ(history.Versions("1").size(), 3u);
}

// A day of editing a sheet of 1 MB, the text kept every five minutes as
// the autosave does, the clock faked: the history stays within its cap at
// every step, and the thinning keeps a version of every hour.
TEST_F(History, ADayOfEditsStaysWithinTheCap) {
  constexpr std::int64_t kCap = 4 << 20;
  SheetHistory history(Folder(), kCap);
  std::string text = Notes(1 << 20, 3);
  std::int64_t largest = 0;
  int step = 0;
  for (std::int64_t t = kNow; t <= kNow + kDay; t += 5 * kMinute, ++step) {
    // A few lines typed somewhere, now and then a paragraph deleted.
    const std::size_t at = (static_cast<std::size_t>(step) * 7919u) % text.size();
    text.insert(at, "typed at step " + std::to_string(step) + "\r\n");
    if (step % 12 == 0) text.erase(text.size() / 3, 2000);
    ASSERT_TRUE(history.Keep("0", text, t)) << "step " << step;
    largest = std::max(largest, history.TotalBytes());
    ASSERT_LE(history.TotalBytes(), kCap) << "step " << step;
  }
  std::string newest;
  ASSERT_TRUE(SheetHistory::Read(history.Versions("0").front(), newest));
  EXPECT_EQ(newest, text);
  EXPECT_GT(largest, kCap / 2) << "the cap, not the thinning alone, held it";
  const std::size_t kept = history.Versions("0").size();
  EXPECT_GE(kept, 5u);
  std::printf("a day of 1 MB edits: %zu versions, %lld bytes at most (cap %lld)\n", kept,
              static_cast<long long>(largest), static_cast<long long>(kCap));
}

// What a store of the shown sheet keeps: the text it replaces, the first
// time in a session, when it removes much, or when told to; an unchanged or
// empty text never.
TEST_F(History, AStoreKeepsTheTextItReplacesWhenDue) {
  const std::string path = SheetPath(6);
  WriteTextFile(path, "before the session");
  SheetHistory history(HistoryFolder());

  KeepReplacedText(path, "before the session");
  EXPECT_EQ(Texts(history, "6").size(), 0u) << "an unchanged text is no version";
  KeepReplacedText(path, "first change");
  EXPECT_EQ(Texts(history, "6"), (std::vector<std::string>{"before the session"})) << "the first of the session";

  WriteTextFile(path, "first change");
  KeepReplacedText(path, "first change, and more");
  EXPECT_EQ(Texts(history, "6").size(), 1u) << "a small change within five minutes";

  const std::string long_text = Notes(5000, 9);
  WriteTextFile(path, long_text);
  KeepReplacedText(path, "x");
  EXPECT_EQ(Texts(history, "6").front(), long_text) << "select all and type";

  WriteTextFile(path, "small");
  KeepReplacedText(path, "small!", true);
  EXPECT_EQ(Texts(history, "6").front(), "small") << "a restore keeps what it replaces";

  // Through the background stores, as the autosave's: the hook runs before
  // the write, and a task waits its turn among the stores.
  QueueSheetStore(path, [] { return std::string("y"); }, {},
                  [](const std::string& p, const std::string& b) { KeepReplacedText(p, b); });
  QueueSheetTask([&] { KeepReplacedText(path, "z", true); });
  WaitForSheetStores();
  EXPECT_EQ(Texts(history, "6").front(), "y");
  EXPECT_EQ(Texts(history, "6")[1], "small");

  // The text another program replaced.
  QueueHistoryVersion(path, [] { return std::string("replaced elsewhere"); });
  EXPECT_EQ(SheetVersions(6).size(), 5u);
  EXPECT_EQ(Texts(history, "6").front(), "replaced elsewhere");

  SetSheetHistoryEnabled(false);
  KeepReplacedText(path, "off", true);
  SetSheetHistoryEnabled(true);
  EXPECT_EQ(SheetVersions(6).size(), 5u) << "nothing kept while off";

  // An empty sheet has nothing to get back; a broken history folder stops no store.
  WriteTextFile(SheetPath(7), "");
  KeepReplacedText(SheetPath(7), "text", true);
  EXPECT_EQ(SheetVersions(7).size(), 0u);
  fs::remove_all(HistoryFolder() + "7");
  std::ofstream(HistoryFolder() + "7") << "a file where the folder goes";
  WriteTextFile(SheetPath(7), "old");
  KeepReplacedText(SheetPath(7), "new", true);
  EXPECT_EQ(SheetVersions(7).size(), 0u);
}

TEST_F(History, FollowsRenumberingAtStartAndTheReopenOfAClosedSheet) {
  WriteTextFile(SheetPath(0), "zero");
  WriteTextFile(SheetPath(2), "two");
  SheetHistory history(HistoryFolder());
  ASSERT_TRUE(history.Keep("2", "two before", kNow));
  // A Close cut short left a gap: sheet 2 becomes 1, with its history.
  std::int32_t shown = 2;
  EXPECT_EQ(CloseSheetNumberGaps(shown), 2);
  EXPECT_EQ(Texts(history, "1"), (std::vector<std::string>{"two before"}));

  // Close of sheet 1 and its reopen as sheet 1 again.
  ScopedEnv data("XDG_DATA_HOME", FreshFolder("data").string());
  TrashedPlace place;
  ASSERT_EQ(TrashSheetFile(1, &place), TrashResult::Trashed);
  ClosedSheets closed;
  closed.Remember(place, RetireSheetHistory(1));
  EXPECT_EQ(SheetVersions(1).size(), 0u);
  std::string key;
  ASSERT_EQ(closed.ReopenAs(SheetPath(1), &key), ClosedSheets::Result::Reopened);
  AdoptSheetHistory(key, 1);
  EXPECT_EQ(Texts(history, "1"), (std::vector<std::string>{"two before"}));

  // The exit without Keep sets every sheet's history aside.
  RetireAllSheetHistories();
  EXPECT_EQ(SheetVersions(1).size(), 0u);
  EXPECT_EQ(history.Keys().size(), 1u);
}

}  // namespace
}  // namespace sheets_test
