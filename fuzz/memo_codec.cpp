// The editor's byte codec through a real editor: any text a load can give it
// (line breaks already CR LF) comes back byte for byte.
#include <QApplication>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "TMemo.h"
#include "fuzz_support.h"
#include "text_format.h"

namespace {

TMemo& Editor() {
  static int argc = 1;
  static char name[] = "fuzz_memo_codec";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  static TMemo memo(nullptr);
  return memo;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Editor();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = ToCrLf(std::string_view(reinterpret_cast<const char*>(data), size));
  TMemo& memo = Editor();
  memo.Lines.SetText(text);
  FUZZ_CHECK(memo.Lines.Text() == text);
  return 0;
}
