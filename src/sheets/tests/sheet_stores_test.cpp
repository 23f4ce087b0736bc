// Background stores: they keep their order, and every sheet-file operation
// waits for the stores queued before it.
#include <chrono>
#include <future>
#include <thread>

#include "sheet_stores.h"
#include "sheets_test_support.h"

namespace sheets_test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Holds the background thread inside a store until released.
class Gate {
 public:
  std::function<std::string()> StoreThatWaits(std::string bytes) {
    return [this, bytes = std::move(bytes)] {
      opened_.wait();
      return bytes;
    };
  }
  void Open() {
    open_.set_value();
    released_ = true;
  }
  ~Gate() {
    if (!released_) Open();
    WaitForSheetStores();
  }

 private:
  std::promise<void> open_;
  std::shared_future<void> opened_ = open_.get_future().share();
  bool released_ = false;
};

std::string State(int n) {
  const std::string path = SheetPath(n);
  return std::to_string(n) + "=" + (fs::exists(path) ? ReadBytes(path) : std::string("(none)"));
}

struct WaitCase {
  const char* name;
  std::function<std::string()> operation;  // its result, as text
  std::string expected;                    // that result, then sheets 1 and 3
};

void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

class OperationAfterAStore : public SheetFolderTest, public ::testing::WithParamInterface<WaitCase> {};

// A store of sheet 1 is still being written when the operation starts: the
// operation must act on the stored file, never before it or under it.
TEST_P(OperationAfterAStore, WaitsForTheStore) {
  const WaitCase& c = GetParam();
  Gate gate;
  QueueSheetStore(SheetPath(1), gate.StoreThatWaits("stored"));
  auto operation = std::async(std::launch::async, c.operation);
  EXPECT_EQ(operation.wait_for(100ms), std::future_status::timeout) << "went on while the store was unfinished";
  gate.Open();
  const std::string result = operation.get();
  WaitForSheetStores();
  EXPECT_EQ(result + " " + State(1) + " " + State(3), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, OperationAfterAStore,
    ::testing::Values(
        WaitCase{"WriteTextFile", [] { WriteTextFile(SheetPath(1), "newer"); return std::string("-"); },
                 "- 1=newer 3=(none)"},
        WaitCase{"ReadTextFile", [] { return ReadTextFile(SheetPath(1)); }, "stored 1=stored 3=(none)"},
        WaitCase{"SheetFileExists", [] { return std::string(SheetFileExists(1) ? "yes" : "no"); },
                 "yes 1=stored 3=(none)"},
        WaitCase{"DeleteSheetFile", [] { DeleteSheetFile(1); return std::string("-"); }, "- 1=(none) 3=(none)"},
        WaitCase{"RenameSheetFile", [] { return std::string(RenameSheetFile(1, 3) ? "moved" : "not moved"); },
                 "moved 1=(none) 3=stored"},
        WaitCase{"PurgeSheetFiles", [] { PurgeSheetFiles(); return std::string("-"); }, "- 1=(none) 3=(none)"}),
    [](const auto& info) { return std::string(info.param.name); });

class SheetStores : public SheetFolderTest {};

TEST_F(SheetStores, KeepTheirOrderAndOnlyTheNewestWaitingStoreOfAFileIsWritten) {
  Gate gate;
  QueueSheetStore(SheetPath(0), gate.StoreThatWaits("first of 0"));
  int older = 0;
  QueueSheetStore(SheetPath(2), [&older] { ++older; return std::string("older 2"); });
  QueueSheetStore(SheetPath(3), [] { return std::string("only 3"); });
  QueueSheetStore(SheetPath(2), [] { return std::string("newest 2"); });
  QueueSheetStore(SheetPath(0), [] { return std::string("second of 0"); });
  gate.Open();
  WaitForSheetStores();
  EXPECT_EQ(ReadBytes(SheetPath(0)), "second of 0");
  EXPECT_EQ(ReadBytes(SheetPath(2)), "newest 2");
  EXPECT_EQ(ReadBytes(SheetPath(3)), "only 3");
  EXPECT_EQ(older, 0);
  // Each store replaced its file whole: no temporary file is left behind.
  EXPECT_EQ(EntriesIn(folder_), (std::set<std::string>{"0.pnb", "2.pnb", "3.pnb"}));
}

TEST_F(SheetStores, AFailedStoreChangesNothingAndLaterStoresGoOn) {
  WriteTextFile(SheetPath(1), "kept");  // this program's own file: only the mode stops the store
  chmod(SheetPath(1).c_str(), 0444);  // read-only: refused even for root
  QueueSheetStore(SheetPath(1), [] { return std::string("refused"); });
  QueueSheetStore(At("missing/9.pnb"), [] { return std::string("nowhere"); });
  QueueSheetStore(SheetPath(2), [] { return std::string("after the failures"); });
  WaitForSheetStores();
  EXPECT_EQ(ReadBytes(SheetPath(1)), "kept");
  EXPECT_EQ(ReadBytes(SheetPath(2)), "after the failures");
  EXPECT_FALSE(fs::exists(At("missing")));
}

}  // namespace
}  // namespace sheets_test
