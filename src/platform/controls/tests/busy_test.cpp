// Busy and idle: work waiting for idle never cuts into a handler or a modal,
// and cancelling the modals ends Qt's own boxes and keeps later ones from
// opening until the waiting work has run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <string>
#include <vector>

#include "TApplication.h"

namespace {

void RunLoop() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

TEST(Busy, IdleWorkWaitsForTheHandlerAndItsModalsInOrder) {
  std::vector<std::string> done;
  TApplication::Dispatch([&] {
    EXPECT_TRUE(TApplication::Busy());
    TApplication::WhenIdle([&] { done.push_back("first"); });
    {
      TApplication::ModalScope modal;  // a modal's nested loop runs here
      TApplication::WhenIdle([&] { done.push_back("second"); });
      RunLoop();
    }
    RunLoop();  // after the modal, still inside the handler
    EXPECT_TRUE(done.empty());
  });
  EXPECT_FALSE(TApplication::Busy());
  EXPECT_TRUE(done.empty());  // not from inside the handler's last step either
  RunLoop();
  EXPECT_EQ(done, (std::vector<std::string>{"first", "second"}));
}

TEST(Busy, IdleWorkRunsAsAHandler) {
  bool busyInside = false;
  TApplication::WhenIdle([&] { busyInside = TApplication::Busy(); });
  RunLoop();
  EXPECT_TRUE(busyInside);
  EXPECT_FALSE(TApplication::Busy());
}

// The real box of the application, ended from its own nested loop.
TEST(Busy, CancelModalsEndsTheOpenBoxAndLaterOnesUntilIdle) {
  int boxesSeen = 0;
  auto watchdog = [&boxesSeen](bool cancel) {
    QTimer::singleShot(0, [&boxesSeen, cancel] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      ++boxesSeen;
      if (cancel) TApplication::CancelModals();
      else box->accept();
    });
  };
  bool ranAfter = false;
  TApplication::Dispatch([&] {
    watchdog(true);
    TApplication::MessageBox(QStringLiteral("open when cancelled"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    TApplication::WhenIdle([&] { ranAfter = true; });
    watchdog(false);  // would answer a box that opened; none may
    TApplication::MessageBox(QStringLiteral("opens after the cancel"));
    TApplication::ModalScope later;
    EXPECT_TRUE(later.Cancelled());
  });
  EXPECT_EQ(boxesSeen, 1);
  RunLoop();
  EXPECT_TRUE(ranAfter);
  // Idle again: boxes open as before.
  watchdog(false);
  TApplication::MessageBox(QStringLiteral("opens again"));
  EXPECT_EQ(boxesSeen, 2);
  TApplication::ModalScope again;
  EXPECT_FALSE(again.Cancelled());
}

// The title bar's close while the box of a waiting task is open (a failed
// autosave): that box ends, and the close, waiting in turn, may show the
// reason it fails.
TEST(Busy, ATaskWaitingBehindACancelledOneOpensItsBox) {
  bool cancelled = true;
  TApplication::WhenIdle([&] {
    TApplication::ModalScope box;
    TApplication::CancelModals();
    TApplication::WhenIdle([&] {
      TApplication::ModalScope closeBox;
      cancelled = closeBox.Cancelled();
    });
  });
  RunLoop();
  EXPECT_FALSE(cancelled);
}

}  // namespace
