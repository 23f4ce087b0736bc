// The editor carries a sheet's bytes losslessly: whatever bytes go in with
// CR LF breaks come back byte for byte through a real QPlainTextEdit, shown.
#include <QClipboard>
#include <QResizeEvent>
#include <QImage>
#include <QTest>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextCursor>
#include <functional>

#include "TMemo.h"
#include "app_test_support.h"

namespace {

class Memo : public ::testing::Test {
 protected:
  void SetUp() override {
    memo.resize(300, 200);
    memo.show();
    QApplication::processEvents();
  }
  std::string RoundTrip(const std::string& bytes) {
    memo.Lines.SetText(bytes);
    QApplication::processEvents();  // shown and laid out, as the user sees it
    return memo.Lines.Text();
  }
  TMemo memo{nullptr};
};

// A text the editor can be given: every LF has its CR (any other byte, a lone CR included, may appear).
std::string WithCrLf(const std::string& bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) out += '\r';
    out += bytes[i];
  }
  return out;
}

// The codec's own cases are unit tests; here, what the document itself could
// change once it holds the text and shows it.
TEST_F(Memo, CharactersTheDocumentWouldAlterComeBackUnchanged) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::pair<const char*, std::string> cases[] = {
      {"every byte value", WithCrLf(all)},
      {"zero bytes", std::string("\0a\0\r\n\0", 6)},
      {"paragraph separator U+2029", "a\xE2\x80\xA9z"},
      {"line separator U+2028", "a\xE2\x80\xA8z"},
      {"frame marks U+FDD0 U+FDD1", "\xEF\xB7\x90\xEF\xB7\x91"},
      {"no-break space", "a\xC2\xA0z"},
      {"byte-order mark", "\xEF\xBB\xBFtext"},
      {"object replacement U+FFFC", "\xEF\xBF\xBC"},
      {"non-characters U+FFFE U+FFFF", "\xEF\xBF\xBE\xEF\xBF\xBF"},
      {"our own escape range U+10FF00 U+10FFFF", "\xF4\x8F\xBC\x80\xF4\x8F\xBF\xBF"},
      {"emoji", "\xF0\x9F\x98\x80"},
      {"overlong and surrogate", "\xC0\xAF\xED\xA0\x80"},
      {"truncated sequence at the end", "ok\xE2\x82"},
      {"lone CR, CR CR LF, form feed, vertical tab", "a\rb\r\r\nc\fd\ve"},
      {"CR LF at the end", "last\r\n\r\n"},
  };
  for (const auto& [name, bytes] : cases) EXPECT_EQ(RoundTrip(bytes), bytes) << name;
}

TEST_F(Memo, TypingBesideKeptBytesLeavesThemAlone) {
  memo.Lines.SetText(std::string("A\xE9" "B\0C", 5));
  QTextCursor cursor = memo.textCursor();
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(QStringLiteral("\u00e9\n!"));  // the user's own é is UTF-8, and Enter is CR LF
  memo.setTextCursor(cursor);
  EXPECT_EQ(memo.Lines.Text(), std::string("A\xE9" "B\0C\xC3\xA9\r\n!", 10));
  EXPECT_TRUE(memo.document()->isModified());
}

TEST_F(Memo, ClearGivesAnEmptyUnmodifiedText) {
  memo.Lines.SetText("x\r\ny");
  memo.Lines.Clear();
  EXPECT_EQ(memo.Lines.Text(), "");
  EXPECT_FALSE(memo.document()->isModified());
}

// Lines long enough that the editor keeps their glyphs while they are on
// screen: they stay wrapped and editable however the view moves, and a line
// that left the screen keeps its wrapped lines (nothing is laid out anew).
TEST_F(Memo, LongLinesStayWrappedAndEditableWhereverTheCursorGoes) {
  std::string line;
  for (int i = 0; line.size() < 100000; ++i) line += "word" + std::to_string(i % 97) + ' ';
  std::vector<std::string> expected;
  std::string text;
  for (int l = 0; l < 4; ++l) {
    expected.push_back("L" + std::to_string(l) + ":" + line);
    text += (l > 0 ? "\r\n" : "") + expected.back();
  }
  memo.Lines.SetText(text);
  QApplication::processEvents();
  EXPECT_EQ(memo.lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(memo.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
  // Into the middle of lines 3, 0, 2 and 1, in that order: the view jumps each time.
  for (int l : {3, 0, 2, 1}) {
    const QTextCursor found = memo.document()->find(QString::fromStdString("L" + std::to_string(l) + ":"));
    ASSERT_FALSE(found.isNull()) << l;
    const QTextBlock start = memo.document()->findBlock(found.selectionStart());
    const QTextBlock block = memo.document()->findBlock(start.position() + 50000);
    QTextCursor cursor(block);
    cursor.setPosition(start.position() + 50000);
    memo.setTextCursor(cursor);
    memo.insertPlainText(QStringLiteral("#"));
    QApplication::processEvents();
    memo.viewport()->repaint();
    // A long line is held as several blocks; each cut before the cursor is one position.
    const int cuts = block.blockNumber() - start.blockNumber();
    // A char, not "#": insert("#") trips GCC 12's -Wrestrict.
    expected[static_cast<std::size_t>(l)].insert(static_cast<std::size_t>(50000 - cuts), 1, '#');
    EXPECT_GT(block.layout()->lineCount(), 100) << l;  // wrapped into many lines
  }
  const std::string want = expected[0] + "\r\n" + expected[1] + "\r\n" + expected[2] + "\r\n" + expected[3];
  EXPECT_TRUE(memo.Lines.Text() == want);  // not printed: 400 kB
  // Blocks laid out once keep their lines, glyphs kept or not.
  for (QTextBlock b = memo.document()->firstBlock(); b.isValid(); b = b.next()) {
    if (b.layout()->lineCount() == 0) continue;  // never on screen
    EXPECT_EQ(b.lineCount(), b.layout()->lineCount()) << b.blockNumber();
  }
  // A repaint after the view moved back to the top draws the first line's start.
  memo.moveCursor(QTextCursor::Start);
  QApplication::processEvents();
  QImage image(memo.viewport()->size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  memo.viewport()->render(&image);
  int ink = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ink += qGray(image.pixel(x, y)) < 160;
  EXPECT_GT(ink, 100);
  EXPECT_EQ(memo.verticalScrollBar()->value(), 0);
}

// A text of very many lines lets short lines share blocks; the user still
// meets lines: arrows, End, Backspace, Enter and Shift+Enter act on lines, and
// the bytes come back as they went in.
TEST_F(Memo, VeryManyLinesShareBlocksAndStillEditAsLines) {
  std::string text;
  for (int i = 0; i < 300000; ++i) text += "line " + std::to_string(i) + "\r\n";
  memo.Lines.SetText(text);
  QApplication::processEvents();
  EXPECT_LT(memo.document()->blockCount(), 300000 / 10);
  ASSERT_TRUE(memo.Lines.Text() == text);
  EXPECT_FALSE(memo.document()->isModified());

  memo.setFocus();
  memo.moveCursor(QTextCursor::Start);
  QTest::keyClick(&memo, Qt::Key_End);
  QTest::keyClick(&memo, Qt::Key_Exclam);  // at the end of the first line, not of its block
  QTest::keyClick(&memo, Qt::Key_Down);
  QTest::keyClick(&memo, Qt::Key_Home);
  QTest::keyClick(&memo, Qt::Key_Backspace);  // joins lines 0 and 1
  QTest::keyClick(&memo, Qt::Key_Down);
  QTest::keyClick(&memo, Qt::Key_Home);
  QTest::keyClick(&memo, Qt::Key_X);  // at the start of line 2
  QTest::keyClick(&memo, Qt::Key_Return);
  QTest::keyClick(&memo, Qt::Key_Y);
  QTest::keyClick(&memo, Qt::Key_Return, Qt::ShiftModifier);
  QTest::keyClick(&memo, Qt::Key_Z);
  const std::string want = "line 0!line 1\r\nx\r\ny\r\nzline 2\r\n" + text.substr(std::string("line 0\r\nline 1\r\nline 2\r\n").size());
  const std::string got = memo.Lines.Text();
  std::size_t differ = 0;
  while (differ < got.size() && differ < want.size() && got[differ] == want[differ]) ++differ;
  EXPECT_EQ(got.substr(differ, 40), want.substr(differ, 40)) << "at " << differ << " of " << want.size();
  EXPECT_EQ(got.size(), want.size());
  // Copied lines are lines: breaks as "\n".
  memo.moveCursor(QTextCursor::Start);
  for (int i = 0; i < 2; ++i) QTest::keyClick(&memo, Qt::Key_Down, Qt::ShiftModifier);
  memo.copy();
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("line 0!line 1\nx\n"));
}

// A line of a megabyte is held as pieces the user never meets: it comes back
// byte for byte and counts as one line, and typed or pasted breaks,
// Backspace and Delete beside a cut, copy and undo act on the stored text.
TEST_F(Memo, HugeLineIsHeldInPiecesThatNeverReachTheText) {
  std::string line;
  for (int i = 0; line.size() < (1u << 20); ++i) line += "word" + std::to_string(i % 89) + ' ';
  const std::string bytes = "first\r\n" + line + "\r\nlast";
  EXPECT_EQ(RoundTrip(bytes), bytes);
  ASSERT_GT(memo.document()->blockCount(), 100);  // held in pieces
  // Block 2 starts the line's second piece; with one CR LF and one cut before
  // it, a position in it is its byte offset. In block 1 the offset is one more
  // (the CR), in block 3 one less (two cuts).
  auto pos = [this](int block) { return memo.document()->findBlockByNumber(block).position(); };
  auto edited = [&](std::size_t at, std::size_t erase, const std::string& insert) {
    return std::string(bytes).replace(at, erase, insert);
  };
  auto putCursor = [this](int from, int to) {
    QTextCursor c(memo.document());
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    memo.setTextCursor(c);
  };
  struct Step {
    const char* name;
    std::function<void()> act;
    std::function<std::string()> want;
  };
  const Step steps[] = {
      {"Backspace at a piece's start", [&] { putCursor(pos(2), pos(2)); QTest::keyClick(&memo, Qt::Key_Backspace); },
       [&] { return edited(static_cast<std::size_t>(pos(2)) - 1, 1, ""); }},
      {"Delete at a piece's end", [&] { putCursor(pos(3) - 1, pos(3) - 1); QTest::keyClick(&memo, Qt::Key_Delete); },
       [&] { return edited(static_cast<std::size_t>(pos(3)) - 1, 1, ""); }},
      {"Enter inside a piece", [&] { putCursor(pos(2) + 3, pos(2) + 3); QTest::keyClick(&memo, Qt::Key_Return); },
       [&] { return edited(static_cast<std::size_t>(pos(2)) + 3, 0, "\r\n"); }},
      {"paste of two lines over a cut", [&] {
         putCursor(pos(2) - 2, pos(2) + 2);
         QApplication::clipboard()->setText(QStringLiteral("x\ny"));
         memo.paste(); },
       [&] { return edited(static_cast<std::size_t>(pos(2)) - 1, 3, "x\r\ny"); }},
      {"undo of Backspace", [&] {
         putCursor(pos(2), pos(2));
         QTest::keyClick(&memo, Qt::Key_Backspace);
         memo.undo(); },
       [&] { return bytes; }},
  };
  for (const Step& step : steps) {
    memo.Lines.SetText(bytes);
    QApplication::processEvents();
    const std::string want = step.want();  // positions as loaded
    step.act();
    EXPECT_TRUE(memo.Lines.Text() == want) << step.name;  // not printed: 1 MiB
  }
  // Copy across a cut gives the text without it.
  memo.Lines.SetText(bytes);
  putCursor(pos(2) - 3, pos(2) + 3);
  memo.copy();
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), bytes.substr(static_cast<std::size_t>(pos(2)) - 2, 5));
}

// The whole way: a sheet file with every byte value is shown and stored back
// unchanged by the exit.
using MemoSheet = AppTest;

TEST_F(MemoSheet, EveryByteValueSurvivesAShowAndStoreOfItsSheet) {
  std::string all;
  for (int round = 0; round < 2; ++round)
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string bytes = ToCrLf(all);  // what a file holds after one store
  Settings("tabcount=1\r\ntabnum=0\r\n");
  WriteBytes(Sheet(0), bytes);
  Start();
  Show();
  EXPECT_EQ(MemoText(), bytes);
  ASSERT_TRUE(Close());
  EXPECT_EQ(ReadBytes(Sheet(0)), bytes);
}

// Counts the changes of a viewport's width that come while the editor holds
// more than one line: each makes Qt build a layout for every line.
class WidthChangesWithText : public QObject {
 public:
  explicit WidthChangesWithText(TMemo& memo) : memo_(memo) { memo.viewport()->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::Resize) return false;
    const auto* resize = static_cast<QResizeEvent*>(event);
    if (resize->oldSize().width() != resize->size().width() && memo_.document()->blockCount() > 1) ++count;
    return false;
  }

 private:
  TMemo& memo_;
};

TEST_F(MemoSheet, SheetShownAtStartIsNotLaidOutAgainForTheWindowsSize) {
  std::string bytes;
  for (int i = 0; i < 3000; ++i) bytes += "line " + std::to_string(i) + " of a sheet\r\n";
  Settings("tabcount=1\r\ntabnum=0\r\nwidth=500\r\nheight=300\r\n");
  WriteBytes(Sheet(0), bytes);
  Start();
  WidthChangesWithText changes(*form->Memo1);
  const int viewportWidth = form->Memo1->viewport()->width();
  Show();
  EXPECT_EQ(changes.count, 0);
  EXPECT_EQ(form->Memo1->viewport()->width(), viewportWidth);
  EXPECT_GT(viewportWidth, 400);  // the width from the settings, not a default
  EXPECT_EQ(MemoText(), bytes);
  ASSERT_TRUE(Close());
  EXPECT_EQ(ReadBytes(Sheet(0)), bytes);
}

// A text given to an editor that was never shown is put in at the width the
// editor's window gives it, also outside the main window.
TEST(MemoBeforeShow, TextGivenBeforeTheFirstShowKeepsItsWidthWhenShown) {
  QWidget window;
  window.resize(400, 300);
  auto* memo = new TMemo(&window);
  memo->setGeometry(10, 10, 380, 280);
  WidthChangesWithText changes(*memo);
  std::string bytes;
  for (int i = 0; i < 500; ++i) bytes += "line " + std::to_string(i) + "\r\n";
  memo->Lines.SetText(bytes);
  window.show();
  QApplication::processEvents();
  EXPECT_EQ(changes.count, 0);
  EXPECT_EQ(memo->Lines.Text(), bytes);
}

}  // namespace
