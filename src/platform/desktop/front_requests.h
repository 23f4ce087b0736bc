// The local socket through which a second start asks the running copy to
// come to the front, instead of opening a second window on the same notes.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <string>

class QSocketNotifier;

// Where the copy using a notes folder listens: a name made from the folder
// in $XDG_RUNTIME_DIR, or a socket in the (private) notes folder itself when
// no usable runtime folder is set.
QString FrontRequestSocket(const QString& notesFolder);

// The display this program shows its windows on, as one text that two starts
// can compare ("x11 :1", "wayland wayland-0", "offscreen").
QString DisplayIdentity();

// Un-minimises, raises and activates a top-level window; on X11 through the
// window manager (_NET_ACTIVE_WINDOW, as a pager asks, which focus-stealing
// prevention lets through).
void BringToFront(QWidget* window);

// The running copy's end. Listen only while holding the notes lock: a socket
// left behind by a copy that was killed is replaced. A plain Unix socket
// under the event loop: Qt's network library alone would cost a start more
// than the rest of this file does.
class FrontRequests : public QObject {
 public:
  explicit FrontRequests(const QString& socketPath);
  ~FrontRequests() override;
  FrontRequests(const FrontRequests&) = delete;
  FrontRequests& operator=(const FrontRequests&) = delete;
  // The window to bring to the front; until it is shown, only a modal box
  // (an error box of the start) is brought up.
  void SetWindow(QWidget* window) { window_ = window; }
  // Whether the window is hidden on a toggle's request (and not shown since).
  bool WindowHidden() const { return hidden_; }

 private:
  void Accept();
  void Serve(int client);
  QByteArray Answer(const QByteArray& line);
  std::string path_;
  int fd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
  QPointer<QWidget> window_;
  bool hidden_ = false;
};

enum class FrontAnswer {
  Raised,        // the running copy came to the front
  Hidden,        // it hid its window (a toggle's request)
  OtherDisplay,  // it runs, but shows its window on another display
  NoAnswer,      // nothing listens, or it did not answer in time
};

struct FrontReply {
  FrontAnswer answer = FrontAnswer::NoAnswer;
  QString display;  // the running copy's display, for OtherDisplay
};

// What a second start asks of the running copy.
enum class FrontRequest {
  Front,   // show, un-minimise, raise and focus its window
  Toggle,  // hide its window where it is shown, else as Front
};

// A second start's request, sent from the display it runs on. Waits at most
// connectMs for a listener (the running copy may still be starting) and then
// answerMs for its answer. Needs no event loop.
FrontReply AskRunningCopyToFront(const QString& socketPath, const QString& display, int connectMs, int answerMs,
                                 FrontRequest what = FrontRequest::Front);
