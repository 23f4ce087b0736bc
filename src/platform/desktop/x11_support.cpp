/*
 * Asks the X server and the window manager about a window's frame, place and tiling and about the
 * pointer, sends the manager requests such as activate, move or menu, and draws text straight onto
 * the root window. Functions that use Qt's connection get it from XDisplay and fall back to an
 * empty or fixed answer when there is none. The manager's name and its failure to answer a frame
 * request are remembered under its check window, so a new manager starts afresh. Two native event
 * filters watch Qt's event stream for frame changes and close requests for as long as their owner
 * objects live.
 */
#include "x11_support.h"

#include <array>
#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>
#include <X11/Xatom.h>
#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

namespace {

// Qt's own connection, or null when the program runs on another platform plugin or has no
// application object yet. It belongs to Qt, so callers must not close it.
Display* XDisplay() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->display() : nullptr;
}

// Whether the window manager says it answers frame-extent requests.
bool WmSupports(Display* dpy, Atom feature) {
  // Looks for the feature atom in the list the manager keeps on the root window; the frame-extent
  // request is just one of the features callers ask for. At most 4096 entries are read.
  const Atom supported = XInternAtom(dpy, "_NET_SUPPORTED", False);
  Atom type;
  int format;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  // A missing property also counts as Success but leaves data null, so both are tested before the
  // list is read.
  if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), supported, 0, 4096, False, XA_ATOM, &type, &format, &count,
                         &after, &data) == Success &&
      data) {
    // Xlib hands out 32-bit property items as C longs, which take 8 bytes each on 64-bit Linux.
    // Atom is an unsigned long too, so the cast steps through the list correctly.
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == feature;
    XFree(data);
  }
  return found;
}

// The frame's widths as the manager wrote them on the window, or nothing while it has not done so.
// Every call asks the server again, so a caller can poll with it.
std::optional<QMargins> ReadFrameExtents(Display* dpy, Window window) {
  const Atom extents = XInternAtom(dpy, "_NET_FRAME_EXTENTS", False);
  Atom type;
  int format;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::optional<QMargins> result;
  if (XGetWindowProperty(dpy, window, extents, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
          Success &&
      data) {
    if (count == 4 && format == 32) {
      // The property's order is left, right, top, bottom, while QMargins takes left, top, right,
      // bottom. A property of 1, 2, 30, 4 therefore becomes QMargins(1, 30, 2, 4).
      const auto* v = reinterpret_cast<const long*>(data);
      result = QMargins(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]),
                        static_cast<int>(v[3]));
    }
    XFree(data);
  }
  return result;
}

}  // namespace

bool X11Available() { return XDisplay() != nullptr; }

// Opens and closes a connection of its own instead of using XDisplay, so it needs no application
// object.
bool X11ServerReachable() {
  const QByteArray name = qgetenv("DISPLAY");
  if (name.isEmpty()) return false;
  Display* dpy = XOpenDisplay(name.constData());
  if (!dpy) return false;
  XCloseDisplay(dpy);
  return true;
}

int X11FontDpi() {
  constexpr int kDefault = 96;
  Display* dpy = XDisplay();
  if (!dpy) return kDefault;
  // Xlib keeps this text from the moment the connection was opened, so a later change of the
  // desktop's resources is not seen here.
  const char* resources = XResourceManagerString(dpy);
  if (!resources) return kDefault;
  for (const QByteArray& line : QByteArray(resources).split('\n')) {
    const QByteArray l = line.trimmed();
    if (!l.startsWith("Xft.dpi:")) continue;
    bool ok = false;
    // The key with its colon is 8 characters long, and the rest may start with a tab or spaces.
    // "Xft.dpi: 120.5" gives 120.5 and is returned as 121; an unusable value does not end the
    // search, and later lines are still tried.
    const double dpi = l.mid(8).trimmed().toDouble(&ok);
    // Values outside any real screen's range are ignored, as Xft does with nonsense.
    if (ok && dpi >= 24 && dpi <= 1200) return static_cast<int>(dpi + 0.5);
  }
  return kDefault;
}

std::optional<X11WindowPlace> X11PlaceOf(QWidget* window) {
  Display* dpy = XDisplay();
  // winId() would create a native window for a widget that has none, so the attribute is tested
  // first and a mere question has no such side effect.
  if (!dpy || !window->testAttribute(Qt::WA_WState_Created)) return std::nullopt;
  const Window win = static_cast<Window>(window->winId());
  Window root = 0, child = 0;
  int x = 0, y = 0;
  unsigned w = 0, h = 0, border = 0, depth = 0;
  if (!XGetGeometry(dpy, win, &root, &x, &y, &w, &h, &border, &depth)) return std::nullopt;
  // XGetGeometry gave x and y relative to the parent, which is the manager's frame once the window
  // has been reparented. This call overwrites them with the client area's corner on the root
  // window.
  if (!XTranslateCoordinates(dpy, win, root, 0, 0, &x, &y, &child)) return std::nullopt;
  // With no extents told, the margins are zero and the place is the client area alone. With
  // margins of 1 left, 30 top, 1 right and 1 bottom, an 800x600 client at (101, 130) becomes an
  // 802x631 rectangle at (100, 100), and 600 is kept as the client height.
  const QMargins frame = ReadFrameExtents(dpy, win).value_or(QMargins());
  const QRect client(x, y, static_cast<int>(w), static_cast<int>(h));
  return X11WindowPlace{client.marginsAdded(frame), client.height()};
}

namespace {
// The window manager's check window: it changes when another manager takes over.
Window WmCheckWindow(Display* dpy) {
  const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type;
  int format;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  Window result = None;
  if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                         &data) == Success &&
      data) {
    if (count == 1 && format == 32) result = static_cast<Window>(*reinterpret_cast<const unsigned long*>(data));
    XFree(data);
  }
  return result;
}
// How long a frame request waits for the window manager's answer, blocking
// the window's first show: a manager answers within milliseconds or not at all.
constexpr int kFrameRequestTimeoutMs = 300;
// A manager that once let a request go unanswered (fluxbox) is not waited
// for again: its frame is learned once the window is mapped.
Window g_silentWm = None;
}  // namespace

namespace {
// The name the window manager gives itself on its check window; asked once
// per manager, as it is wanted at every move.
QByteArray WmName(Display* dpy) {
  static Window known = None;
  static QByteArray knownName;
  // The check window is read on every call, even for a cached name, because it is what shows that
  // the manager has changed.
  const Window wm = WmCheckWindow(dpy);
  if (wm == None) return {};
  if (wm == known) return knownName;
  Atom type;
  int format;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  QByteArray name;
  // The length counts 4-byte units, so up to 256 bytes of the name are read.
  if (XGetWindowProperty(dpy, wm, XInternAtom(dpy, "_NET_WM_NAME", False), 0, 64, False,
                         XInternAtom(dpy, "UTF8_STRING", False), &type, &format, &count, &after, &data) == Success &&
      data) {
    if (format == 8) name = QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(count));
    XFree(data);
  }
  // Stored even when the name could not be read: an empty name then stays the answer until the
  // check window changes.
  known = wm;
  knownName = name;
  return name;
}
}  // namespace

// True while tiled, false while floating. Nothing is returned when the question has no answer: no
// X11 window, a manager other than i3, or a window that is not viewable at the moment.
std::optional<bool> X11InTile(const QWidget* window) {
  Display* dpy = XDisplay();
  if (!dpy || !window->testAttribute(Qt::WA_WState_Created)) return std::nullopt;
  if (WmName(dpy) != "i3") return std::nullopt;
  const Window win = static_cast<Window>(window->winId());
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(dpy, win, &attributes) || attributes.map_state != IsViewable) return std::nullopt;
  // i3 marks a window while it floats.
  const Atom floating = XInternAtom(dpy, "I3_FLOATING_WINDOW", True);
  // The atom was looked up without creating it. None means that nobody on this server has used the
  // name yet, so no window can carry the mark and ours is tiled.
  if (floating == None) return true;
  Atom type;
  int format;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool floats = false;
  if (XGetWindowProperty(dpy, win, floating, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
          Success &&
      data) {
    floats = count == 1 && format == 32 && *reinterpret_cast<const long*>(data) != 0;
    XFree(data);
  }
  return !floats;
}

// Learns the frame before the window is mapped: the manager is asked to write its estimate on the
// window, and the property is polled until it appears or the time is up. winId() creates the
// native window here if need be, since the request must name one.
std::optional<QMargins> RequestFrameExtents(QWidget* window) {
  Display* dpy = XDisplay();
  if (!dpy) return std::nullopt;
  const Atom request = XInternAtom(dpy, "_NET_REQUEST_FRAME_EXTENTS", False);
  // Asked first, so a manager that does not offer the request costs no waiting.
  if (!WmSupports(dpy, request)) return std::nullopt;
  const Window wm = WmCheckWindow(dpy);
  if (wm != None && wm == g_silentWm) return std::nullopt;
  const Window win = static_cast<Window>(window->winId());
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = win;
  ev.xclient.message_type = request;
  ev.xclient.format = 32;
  // Sent to the root window with the substructure masks, which is how a client message reaches the
  // window manager.
  XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFrameRequestTimeoutMs);
  for (;;) {
    XSync(dpy, False);
    // Read before the deadline is tested, so there is at least one look. Extents already on the
    // window are returned at once, without a wait for a fresh answer.
    if (auto extents = ReadFrameExtents(dpy, win)) return extents;
    if (std::chrono::steady_clock::now() >= deadline) {
      // Remembered by check window: another manager has a different one and is asked again. If
      // there is no check window, None is stored, which the test above ignores, so the next call
      // waits again.
      g_silentWm = wm;
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// The frame of a window on screen, from the manager's extents or else measured from the window
// tree. Nothing is returned while the frame is unknown or still settling, so a caller can ask
// again later; zero margins, in contrast, mean that there is no frame.
std::optional<QMargins> X11CurrentFrame(const QWidget* window) {
  Display* dpy = XDisplay();
  if (!dpy || !window->testAttribute(Qt::WA_WState_Created)) return std::nullopt;
  const Window win = static_cast<Window>(window->winId());
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(dpy, win, &attributes) || attributes.map_state != IsViewable) return std::nullopt;
  if (auto extents = ReadFrameExtents(dpy, win)) return extents;
  // A manager that tells its frames has not told this one yet (kwin frames a
  // window in steps, starting from a frame of one pixel).
  if (WmSupports(dpy, XInternAtom(dpy, "_NET_FRAME_EXTENTS", False))) return std::nullopt;
  // No extents told: the frame is the window just below the root that holds ours.
  const Window root = DefaultRootWindow(dpy);
  // Climbs from our window to its ancestor directly under the root. A manager may nest several
  // windows around the client, so the immediate parent need not be the whole frame.
  Window top = win;
  for (;;) {
    Window rootReturn = None, parent = None, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy, top, &rootReturn, &parent, &children, &count)) return std::nullopt;
    // Only the parent matters, but Xlib allocates the list of children all the same and it must be
    // freed on each round.
    if (children) XFree(children);
    if (parent == root || parent == None) break;
    top = parent;
  }
  // Our window sits directly on the root, so nothing is wrapped around it.
  if (top == win) return QMargins();
  Window child;
  int cx = 0, cy = 0, fx = 0, fy = 0;
  unsigned fw = 0, fh = 0, border = 0, depth = 0;
  Window rootReturn;
  if (!XTranslateCoordinates(dpy, win, root, 0, 0, &cx, &cy, &child) ||
      !XGetGeometry(dpy, top, &rootReturn, &fx, &fy, &fw, &fh, &border, &depth))
    return std::nullopt;
  // XGetGeometry leaves the border out of the size, while its position is that of the border's
  // outer corner, hence twice the border. For a borderless 810x635 frame at (100, 100) around an
  // 800x600 client at (105, 130), the margins are 5 left, 30 top, 5 right and 5 bottom.
  const int outerW = static_cast<int>(fw + 2 * border), outerH = static_cast<int>(fh + 2 * border);
  const QMargins frame(cx - fx, cy - fy, fx + outerW - cx - attributes.width, fy + outerH - cy - attributes.height);
  // A frame still smaller than the window is one on its way to its size.
  if (frame.left() < 0 || frame.top() < 0 || frame.right() < 0 || frame.bottom() < 0) return std::nullopt;
  return frame;
}

// Looks at the raw X events before Qt handles them and reports those that can change the window's
// frame or place. It only watches: false is returned every time, so Qt still gets each event.
class X11FrameWatch::Filter : public QAbstractNativeEventFilter {
 public:
  Filter(QWidget* window, std::function<void()> changed) : window_(window), changed_(std::move(changed)) {}

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t" || !window_ || !window_->testAttribute(Qt::WA_WState_Created)) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const xcb_window_t win = static_cast<xcb_window_t>(window_->winId());
    bool ours = false;
    // The top bit marks events sent by another client. It is masked off because window managers
    // announce moves with such synthetic configure events.
    switch (event->response_type & 0x7F) {
      case XCB_PROPERTY_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (e->window != win) break;
        if (extents_ == None) {
          if (Display* dpy = XDisplay()) extents_ = XInternAtom(dpy, "_NET_FRAME_EXTENTS", False);
        }
        ours = e->atom == extents_;
        break;
      }
      case XCB_CONFIGURE_NOTIFY: ours = reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window == win; break;
      case XCB_MAP_NOTIFY: ours = reinterpret_cast<const xcb_map_notify_event_t*>(event)->window == win; break;
      case XCB_REPARENT_NOTIFY: ours = reinterpret_cast<const xcb_reparent_notify_event_t*>(event)->window == win; break;
      default: break;
    }
    // Queued: Qt updates its own idea of the window from the same event first.
    if (ours && !pending_) {
      // One call stands for a whole burst: property, configure and map events that arrive before
      // the queue runs lead to a single changed_.
      pending_ = true;
      QMetaObject::invokeMethod(
          window_,
          [this] {
            // Cleared before the callback, so an event that arrives while it runs queues another
            // call and is not lost.
            pending_ = false;
            if (window_) changed_();
          },
          Qt::QueuedConnection);
    }
    return false;
  }

 private:
  QPointer<QWidget> window_;
  std::function<void()> changed_;
  Atom extents_ = None;
  bool pending_ = false;
};

X11FrameWatch::X11FrameWatch(QWidget* window, std::function<void()> changed)
    : filter_(std::make_unique<Filter>(window, std::move(changed))) {
  if (QCoreApplication* app = QCoreApplication::instance()) app->installNativeEventFilter(filter_.get());
}

// The filter is taken out of the application before filter_ frees it; the application may already
// be gone.
X11FrameWatch::~X11FrameWatch() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(filter_.get());
}

// The top left corner of the client area on the root window, without the frame, as the server has
// it now.
std::optional<QPoint> X11ClientPosition(const QWidget* window) {
  Display* dpy = XDisplay();
  if (!dpy || !window->testAttribute(Qt::WA_WState_Created)) return std::nullopt;
  Window child;
  int x = 0, y = 0;
  if (!XTranslateCoordinates(dpy, static_cast<Window>(window->winId()), DefaultRootWindow(dpy), 0, 0, &x, &y,
                             &child))
    return std::nullopt;
  return QPoint(x, y);
}

// True means that the request was sent, not that the window became active; that is up to the
// manager. The flush sends it without waiting for the event loop.
bool X11ActivateWindow(QWidget* window) {
  Display* dpy = XDisplay();
  if (!dpy) return false;
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = static_cast<Window>(window->winId());
  ev.xclient.message_type = XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False);
  ev.xclient.format = 32;
  // Source 2: the request comes from the user through another program (here
  // a second start), which window managers honour without a timestamp check.
  ev.xclient.data.l[0] = 2;
  ev.xclient.data.l[1] = CurrentTime;
  ev.xclient.data.l[2] = 0;
  XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
  XFlush(dpy);
  return true;
}

// Catches the manager's request to close the window before Qt turns it into a close event. When
// take_ returns true the message ends here and Qt never sees it; on false Qt closes the window as
// usual.
class X11CloseRequests::Filter : public QAbstractNativeEventFilter {
 public:
  Filter(QWidget* window, std::function<bool()> take) : window_(window), take_(std::move(take)) {}

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t" || !window_ || !window_->testAttribute(Qt::WA_WState_Created)) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
    const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
    if (client->format != 32 || client->window != window_->winId()) return false;
    Display* dpy = XDisplay();
    if (dpy == nullptr) return false;
    // The atoms keep their values for the life of the connection, so they are looked up once, at
    // the first client message for this window.
    if (protocols_ == None) {
      protocols_ = XInternAtom(dpy, "WM_PROTOCOLS", False);
      deleteWindow_ = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    }
    // The message type is shared by several protocols and the first data item names the one meant.
    // Others, such as the manager's ping, go on to Qt.
    if (client->type != protocols_ || client->data.data32[0] != deleteWindow_) return false;
    return take_();
  }

 private:
  QPointer<QWidget> window_;
  std::function<bool()> take_;
  Atom protocols_ = None;
  Atom deleteWindow_ = None;
};

X11CloseRequests::X11CloseRequests(QWidget* window, std::function<bool()> take)
    : filter_(std::make_unique<Filter>(window, std::move(take))) {
  if (QCoreApplication* app = QCoreApplication::instance()) app->installNativeEventFilter(filter_.get());
}

X11CloseRequests::~X11CloseRequests() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeNativeEventFilter(filter_.get());
}

namespace {
// Position and button state from one query, so the two belong to the same moment.
struct Pointer {
  QPoint at;  // on the screen
  unsigned int mask = 0;
};
// The pointer as the X server has it now, not as Qt's last event left it.
std::optional<Pointer> QueryPointer() {
  Display* dpy = XDisplay();
  if (!dpy) return std::nullopt;
  Window root, child;
  int rx, ry, wx, wy;
  unsigned int mask = 0;
  // Fails when the pointer is on another screen of the display, where the coordinates would not
  // refer to this root window.
  if (!XQueryPointer(dpy, DefaultRootWindow(dpy), &root, &child, &rx, &ry, &wx, &wy, &mask)) return std::nullopt;
  return Pointer{QPoint(rx, ry), mask};
}
}  // namespace

// An empty result means that the state is unknown, which callers must keep apart from false, a
// button that is up.
std::optional<bool> X11LeftButtonDown() {
  const std::optional<Pointer> pointer = QueryPointer();
  if (!pointer) return std::nullopt;
  return (pointer->mask & Button1Mask) != 0;
}

std::optional<QPoint> X11PointerPosition() {
  const std::optional<Pointer> pointer = QueryPointer();
  if (!pointer) return std::nullopt;
  return pointer->at;
}

namespace {
// Managers that draw their title bars inside their own compositor.
bool DrawsFramesInCompositor(const QByteArray& wmName) {
  // Compared in lower case and by part of the name, since managers add to it: "Metacity (Marco)"
  // is found through "marco".
  const QByteArray name = wmName.toLower();
  for (const char* known : {"gnome shell", "mutter", "kwin", "muffin", "marco"})
    if (name.contains(known)) return true;
  return false;
}
// XWayland's root window is never shown. It says so with an extension of
// its own (since 23.1), and before that by the names of its outputs
// ("XWAYLAND0"); its clients find WAYLAND_DISPLAY set.
bool OnXWayland(Display* dpy) {
  int opcode = 0, event = 0, error = 0;
  if (XQueryExtension(dpy, "XWAYLAND", &opcode, &event, &error)) return true;
  for (const QScreen* screen : QGuiApplication::screens())
    if (screen->name().startsWith(QLatin1String("XWAYLAND"))) return true;
  // Callers come here with an X11 connection of Qt's, so a Wayland session around it points to
  // XWayland.
  return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}
}  // namespace

// Whether text drawn on the root window would stay unseen or be covered. Without X11 the answer is
// true, as there is no root window to draw on; a manager with no known name counts as not hiding
// it.
bool X11ScreenLetteringHidden() {
  Display* dpy = XDisplay();
  if (!dpy) return true;
  return OnXWayland(dpy) || DrawsFramesInCompositor(WmName(dpy));
}

namespace {
// Asks the manager, which grabs the pointer for what it is asked (a move, its
// menu): ours lets go first. False where there is no X11 window or the
// manager does not offer it.
bool AskManager(QWidget* window, const char* message, std::array<long, 5> data) {
  Display* dpy = XDisplay();
  if (!dpy || !window->testAttribute(Qt::WA_WState_Created)) return false;
  const Atom type = XInternAtom(dpy, message, False);
  // Tested before the pointer is let go, so a refusal leaves our grab as it was and the caller can
  // handle the drag or menu itself.
  if (!WmSupports(dpy, type)) return false;
  XUngrabPointer(dpy, CurrentTime);
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = static_cast<Window>(window->winId());
  ev.xclient.message_type = type;
  ev.xclient.format = 32;
  for (std::size_t i = 0; i < data.size(); ++i) ev.xclient.data.l[i] = data[i];
  XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
  XFlush(dpy);
  return true;
}
}  // namespace

// The position is where the button went down, in root window coordinates. Once this returns true
// the manager is asked to carry on the move, and the pointer grab is no longer ours.
bool X11StartMove(QWidget* window, QPoint pressedAt) {
  // 8: _NET_WM_MOVERESIZE_MOVE; the last 1: a normal application asks.
  return AskManager(window, "_NET_WM_MOVERESIZE", {pressedAt.x(), pressedAt.y(), 8, Button1, 1});
}

bool X11ShowWindowMenu(QWidget* window, QPoint screenPos) {
  // 0: the core pointer.
  return AskManager(window, "_GTK_SHOW_WINDOW_MENU", {0, screenPos.x(), screenPos.y(), 0, 0});
}

// Draws on the root window over all others. If a step fails, draw_ stays null and the other
// methods do nothing or return 0 or false, so callers need no check of their own.
X11ScreenDraw::X11ScreenDraw() {
  Display* dpy = XDisplay();
  if (!dpy) return;
  const int screen = DefaultScreen(dpy);
  XftDraw* draw = XftDrawCreate(dpy, RootWindow(dpy, screen), DefaultVisual(dpy, screen), DefaultColormap(dpy, screen));
  if (!draw) return;
  // Without this the root window's children (every window) would clip the text away.
  XftDrawSetSubwindowMode(draw, IncludeInferiors);
  // Set together and only after success, so a draw_ that is not null implies a valid display_.
  display_ = dpy;
  draw_ = draw;
}

// Font and drawing are released while the connection is still at hand. The flush sends out
// requests still buffered, so the text appears even if nothing else talks to the server; the
// connection itself stays open for Qt.
X11ScreenDraw::~X11ScreenDraw() {
  auto* dpy = static_cast<Display*>(display_);
  if (font_) XftFontClose(dpy, static_cast<XftFont*>(font_));
  if (draw_) XftDrawDestroy(static_cast<XftDraw*>(draw_));
  if (dpy) XFlush(dpy);
}

// Replaces the current font. The old one is closed first, so after a failure there is none, and
// measuring gives 0 until a later call succeeds. True does not promise the named face: fontconfig
// picks the nearest match.
bool X11ScreenDraw::SetFont(const QString& face, int points, bool bold, bool italic, int dpi) {
  if (!draw_) return false;
  auto* dpy = static_cast<Display*>(display_);
  if (font_) {
    XftFontClose(dpy, static_cast<XftFont*>(font_));
    font_ = nullptr;
  }
  // Family names may hold characters that fontconfig patterns treat specially.
  QString family = face;
  // The backslash goes first, or it would double the ones added for the other characters: "A-B"
  // must become "A\-B" with a single backslash.
  family.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
      .replace(QLatin1Char('-'), QLatin1String("\\-"))
      .replace(QLatin1Char(':'), QLatin1String("\\:"))
      .replace(QLatin1Char(','), QLatin1String("\\,"));
  // "DejaVu Sans" at 12 points, bold, 96 dpi gives "DejaVu Sans:size=12:dpi=96:bold". Size and dpi
  // are clamped, so 0 points asks for 1.
  const QString pattern = QStringLiteral("%1:size=%2:dpi=%3%4%5")
                              .arg(family)
                              .arg(std::clamp(points, 1, 500))
                              .arg(std::clamp(dpi, 24, 1200))
                              .arg(bold ? QStringLiteral(":bold") : QString())
                              .arg(italic ? QStringLiteral(":italic") : QString());
  font_ = XftFontOpenName(dpy, DefaultScreen(dpy), pattern.toUtf8().constData());
  return font_ != nullptr;
}

int X11ScreenDraw::TextWidth(const QString& text) const {
  if (!font_) return 0;
  const QByteArray utf8 = text.toUtf8();
  XGlyphInfo info{};
  XftTextExtentsUtf8(static_cast<Display*>(display_), static_cast<XftFont*>(font_),
                     reinterpret_cast<const FcChar8*>(utf8.constData()), utf8.size(), &info);
  // The advance, not the width of the ink: trailing spaces count, and text drawn next can start at
  // x plus this value.
  return info.xOff;
}

int X11ScreenDraw::TextHeight() const {
  if (!font_) return 0;
  const auto* f = static_cast<XftFont*>(font_);
  return f->ascent + f->descent;
}

// The point is the top left of the line, and the colour is 0xRRGGBB. Nothing is drawn without a
// font or when the colour cannot be allocated.
void X11ScreenDraw::TextOut(int x, int y, const QString& text, unsigned rgb) {
  if (!draw_ || !font_) return;
  auto* dpy = static_cast<Display*>(display_);
  const int screen = DefaultScreen(dpy);
  // Xrender's channels have 16 bits. Multiplying by 257 spreads 8 bits evenly over them: 0xFF
  // becomes 0xFFFF and 0x80 becomes 0x8080.
  XRenderColor rc{static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 257),
                  static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 257), static_cast<unsigned short>((rgb & 0xFF) * 257),
                  0xFFFF};
  XftColor color;
  if (!XftColorAllocValue(dpy, DefaultVisual(dpy, screen), DefaultColormap(dpy, screen), &rc, &color)) return;
  const QByteArray utf8 = text.toUtf8();
  auto* font = static_cast<XftFont*>(font_);
  // Xft places text by its baseline, so the ascent is added to the top edge. The length is in
  // UTF-8 bytes, not characters.
  XftDrawStringUtf8(static_cast<XftDraw*>(draw_), &color, font, x, y + font->ascent,
                    reinterpret_cast<const FcChar8*>(utf8.constData()), utf8.size());
  XftColorFree(dpy, DefaultVisual(dpy, screen), DefaultColormap(dpy, screen), &color);
}
