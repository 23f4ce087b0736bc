// The keyboard: where the focus goes, the Tab order, and the shortcuts, each
// of which must do what its button does.
#include <QAccessible>
#include <QKeySequence>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "app_test_support.h"

namespace {

// Presses keys in the real window and checks that the controls react as if they had been used
// directly. The tests start with StartActive, because a key goes to whatever
// QApplication::focusWidget() returns at that moment. Settings and sheet files have to be in place
// before that start, and a cancelling answer has to be queued before a key that opens a file
// dialog. One parameterized suite pairs fixed key combinations with a check of the result, while
// the tooltip test reads the keys out of the tooltips themselves and counts the clicks they cause.
class Keyboard : public AppTest {};

TEST_F(Keyboard, EditorFocusedAtStartAndTabGoesRoundTheControlsInScreenOrder) {
  TForm1& f = StartActive();
  EXPECT_EQ(QApplication::focusWidget(), f.Memo1);
  // Thirteen presses: the walk starts in the editor and the list ends with it, so the last press
  // also proves that the ring closes.
  const std::vector<QWidget*> order{f.Panel2,  f.Panel3,  f.Panel4,  f.Button1, f.Button2, f.Button3, f.Button4,
                                    f.Button5, f.Button6, f.Button7, f.Button8, f.TabControl1, f.Memo1};
  for (QWidget* expected : order) {
    // The focus is asked for anew in each round. After one wrong stop the walk goes on from the
    // actual control, so a single misplaced control can fail several rounds.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), expected) << expected->accessibleName().toStdString();
  }
  // Tab moved on instead of going into the note.
  EXPECT_EQ(MemoText().find('\t'), std::string::npos);
}

TEST_F(Keyboard, SpaceFlipsAFocusedSwitch) {
  TForm1& f = StartActive();
  // The starting state is asserted, since a raised panel afterwards would otherwise not prove that
  // Space changed it.
  ASSERT_EQ(f.Panel4->BevelOuter(), bvLowered);
  f.Panel4->setFocus(Qt::TabFocusReason);
  QTest::keyClick(f.Panel4, Qt::Key_Space);
  EXPECT_EQ(f.Panel4->BevelOuter(), bvRaised);
  EXPECT_EQ(f.Panel4->Font.Style(), 0u);
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores. The check also gets the dialogs, because a cancelled Load or Save shows only there
// that it ran.
struct ShortcutCase {
  const char* name;
  QKeyCombination keys;
  std::function<void(TForm1&, ScriptedDialogs&)> check;
};

class Shortcuts : public Keyboard, public ::testing::WithParamInterface<ShortcutCase> {};

TEST_P(Shortcuts, RunTheButtonsHandler) {
  const ShortcutCase& c = GetParam();
  // The middle one of three sheets is shown, so both neighbours exist: Ctrl+PageDown goes from 1
  // to 2 and Ctrl+PageUp from 1 to 0.
  Settings("keep=1\r\ntabcount=3\r\ntabnum=1\r\n");
  // Different texts let a check tell from the editor which sheet is shown.
  for (int n = 0; n < 3; ++n) WriteTextFile(SheetPath(n), "sheet " + std::to_string(n));
  dialogs.fileAnswers.push_back(std::nullopt);  // Load and Save are cancelled
  TForm1& f = StartActive();
  QTest::keyClick(QApplication::focusWidget(), c.keys.key(), c.keys.keyboardModifiers());
  c.check(f, dialogs);
  EXPECT_TRUE(dialogs.errors.empty());
}

// Smaller expects 6 and Larger 8, so both cases rest on a starting font size of 7 and a step of
// one; another default size means changing all three font cases.
INSTANTIATE_TEST_SUITE_P(
    Keys, Shortcuts,
    ::testing::Values(
        ShortcutCase{"NextSheet", Qt::CTRL | Qt::Key_PageDown,
                     [](TForm1& f, ScriptedDialogs&) {
                       EXPECT_EQ(f.TabControl1->TabIndex(), 2);
                       EXPECT_EQ(f.Memo1->Lines.Text(), "sheet 2");
                     }},
        ShortcutCase{"PreviousSheet", Qt::CTRL | Qt::Key_PageUp,
                     [](TForm1& f, ScriptedDialogs&) {
                       EXPECT_EQ(f.TabControl1->TabIndex(), 0);
                       EXPECT_EQ(f.Memo1->Lines.Text(), "sheet 0");
                     }},
        ShortcutCase{"New", Qt::CTRL | Qt::Key_N,
                     [](TForm1& f, ScriptedDialogs&) {
                       EXPECT_EQ(f.TabControl1->Tabs.Count(), 4);
                       EXPECT_EQ(f.CurrentSheet, 3);
                       EXPECT_EQ(QApplication::focusWidget(), f.Memo1);
                     }},
        ShortcutCase{"Close", Qt::CTRL | Qt::Key_W,
                     [](TForm1& f, ScriptedDialogs&) {
                       EXPECT_EQ(f.TabControl1->Tabs.Count(), 2);
                       EXPECT_EQ(f.Memo1->Lines.Text(), "sheet 2");  // the former sheet 2, now sheet 1
                       EXPECT_EQ(QApplication::focusWidget(), f.Memo1);
                     }},
        ShortcutCase{"Load", Qt::CTRL | Qt::Key_O,
                     [](TForm1&, ScriptedDialogs& d) { EXPECT_EQ(d.initialDirs.size(), 1u); }},
        ShortcutCase{"Save", Qt::CTRL | Qt::Key_S,
                     [](TForm1&, ScriptedDialogs& d) { EXPECT_EQ(d.initialDirs.size(), 1u); }},
        ShortcutCase{"Smaller", Qt::CTRL | Qt::Key_Minus,
                     [](TForm1& f, ScriptedDialogs&) { EXPECT_EQ(f.Font.Size(), 6); EXPECT_EQ(f.Memo1->Font.Size(), 6); }},
        ShortcutCase{"Larger", Qt::CTRL | Qt::Key_Plus,
                     [](TForm1& f, ScriptedDialogs&) { EXPECT_EQ(f.Font.Size(), 8); EXPECT_EQ(f.Memo1->Font.Size(), 8); }},
        ShortcutCase{"LargerByEquals", Qt::CTRL | Qt::Key_Equal,
                     [](TForm1& f, ScriptedDialogs&) { EXPECT_EQ(f.Font.Size(), 8); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The keys a control's tooltip names, "(Ctrl+N)", as a key sequence.
QKeySequence KeysInToolTip(const QString& tip) {
  // Captures what stands between the parentheses, so "(Ctrl+N)" gives "Ctrl+N". A tip without such
  // a part gives an empty sequence, which the caller takes as "no keys named".
  const QRegularExpressionMatch m = QRegularExpression(QStringLiteral(R"(\((Ctrl\+[^)]+)\))")).match(tip);
  if (!m.hasMatch()) return {};
  QString keys = m.captured(1);
  // The tips spell these two keys as words, while the portable text form wants the sign:
  // "Ctrl+minus" becomes "Ctrl+-".
  keys.replace(QStringLiteral("minus"), QStringLiteral("-")).replace(QStringLiteral("plus"), QStringLiteral("+"));
  return QKeySequence::fromString(keys, QKeySequence::PortableText);
}

// Every button and switch says what it does, a screen reader reads the same
// text as its description, and the keys a tooltip names do what its button does.
TEST_F(Keyboard, ToolTipsTellWhatEachControlDoesAndKeysThatWork) {
  Settings("keep=1\r\ntabcount=3\r\ntabnum=1\r\n");
  TForm1& f = StartActive();
  const std::vector<QWidget*> controls{f.Panel2,  f.Panel3,  f.Panel4,  f.Button1, f.Button2,    f.Button3, f.Button4,
                                       f.Button5, f.Button6, f.Button7, f.Button8, f.TabControl1};
  int withKeys = 0;
  for (QWidget* control : controls) {
    const std::string name = control->accessibleName().isEmpty() ? control->metaObject()->className()
                                                                   : control->accessibleName().toStdString();
    SCOPED_TRACE(name);
    const QString tip = control->toolTip();
    EXPECT_FALSE(tip.isEmpty());
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Description), tip);

    auto* button = dynamic_cast<TButton*>(control);
    const QKeySequence keys = KeysInToolTip(tip);
    // Tips without keys and controls that are not a TButton end here; the strip's keys are checked
    // after the loop.
    if (keys.isEmpty() || !button) continue;
    ++withKeys;
    dialogs.fileAnswers.push_back(std::nullopt);  // Load and Save are cancelled
    // The spy must exist before the key is pressed, or the click would go uncounted.
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    QTest::keyClick(QApplication::focusWidget(), keys[0].key(), keys[0].keyboardModifiers());
    // Exactly one click: none would mean that the key is not tied to this button, two that it
    // fires twice.
    EXPECT_EQ(clicked.count(), 1) << tip.toStdString();
  }
  // Without this count a change in the tips' wording could make the loop skip all the key checks
  // and still pass.
  EXPECT_EQ(withKeys, 6) << "New, Close, Load, Save, - and + name their keys";

  // The strip's tooltip names the keys for the next and previous sheet.
  const QString strip = f.TabControl1->toolTip();
  // Read only now, because keys pressed in the loop, such as those of New and Close, change the
  // tabs.
  const int shown = f.TabControl1->TabIndex();
  for (const char* key : {"Ctrl+PageDown", "Ctrl+PageUp"}) EXPECT_TRUE(strip.contains(QLatin1String(key))) << key;
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
  // The next sheet after the last one is the first: with three tabs and 2 shown, the expected
  // index is 0.
  EXPECT_EQ(f.TabControl1->TabIndex(), (shown + 1) % f.TabControl1->Tabs.Count());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
  EXPECT_EQ(f.TabControl1->TabIndex(), shown);
}

}  // namespace
