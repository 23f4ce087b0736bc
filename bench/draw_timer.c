/* Starts a text editor and measures what its user meets: the time from fork
 * until the window shows its text (the ink on the window settles), the
 * resident memory a second later, and optionally the latency of keystrokes
 * typed into it (XTest key presses, each timed until the window changes).
 * Ends the program with SIGTERM and waits for it to exit.
 *
 *   draw_timer [-k keys] <program> [args...]
 * prints one line:
 *   drawn_ms=<ms> rss_kib=<n> hwm_kib=<n> [key_ms=<min>/<median>/<max>] exit_ms=<ms>
 */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static void sleep_ms(double ms) {
  struct timespec t = {(time_t)(ms / 1000), (long)((ms - (time_t)(ms / 1000) * 1000) * 1e6)};
  nanosleep(&t, NULL);
}

static long proc_kib(pid_t pid, const char* key) {
  char path[64], line[256];
  snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
  FILE* f = fopen(path, "r");
  if (!f) return -1;
  long value = -1;
  size_t n = strlen(key);
  while (fgets(line, sizeof line, f))
    if (strncmp(line, key, n) == 0) {
      value = strtol(line + n, NULL, 10);
      break;
    }
  fclose(f);
  return value;
}

typedef struct {
  int w, h;
  unsigned char* dark; /* one flag a pixel: darker than mid grey */
} Shot;

/* Grabs the window (the window manager's frame) and marks its dark pixels;
 * returns how many there are, or -1 when the window is gone. */
static long grab(Display* d, Window w, Shot* s) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) return -1;
  XImage* img = XGetImage(d, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (!img) return -1;
  if (s->w != a.width || s->h != a.height) {
    free(s->dark);
    s->w = a.width;
    s->h = a.height;
    s->dark = calloc((size_t)a.width * a.height, 1);
  }
  long ink = 0;
  for (int y = 0; y < a.height; y++)
    for (int x = 0; x < a.width; x++) {
      unsigned long p = XGetPixel(img, x, y);
      unsigned lum = ((p >> 16) & 0xFF) * 3 + ((p >> 8) & 0xFF) * 6 + (p & 0xFF);
      unsigned char dark = lum < 128 * 10;
      s->dark[(size_t)y * a.width + x] = dark;
      ink += dark;
    }
  XDestroyImage(img);
  return ink;
}

static long differ(const Shot* a, const Shot* b) {
  if (a->w != b->w || a->h != b->h) return (long)a->w * a->h;
  long n = 0;
  for (size_t i = 0; i < (size_t)a->w * a->h; i++) n += a->dark[i] != b->dark[i];
  return n;
}

static int cmp_double(const void* a, const void* b) {
  double x = *(const double*)a, y = *(const double*)b;
  return x < y ? -1 : x > y;
}

static void stop(pid_t pid, double* exit_ms) {
  const double t = now_ms();
  kill(pid, SIGTERM);
  for (int i = 0; i < 1200; i++) {
    if (waitpid(pid, NULL, WNOHANG) == pid) {
      *exit_ms = now_ms() - t;
      return;
    }
    sleep_ms(50);
  }
  kill(pid, SIGKILL);
  waitpid(pid, NULL, 0);
  *exit_ms = -1;
}

int main(int argc, char** argv) {
  int keys = 0, first = 1;
  if (argc > 2 && strcmp(argv[1], "-k") == 0) {
    keys = atoi(argv[2]);
    first = 3;
  }
  if (argc <= first) {
    fprintf(stderr, "usage: draw_timer [-k keys] <program> [args...]\n");
    return 2;
  }
  Display* d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "draw_timer: cannot open the display\n");
    return 2;
  }
  Window root = DefaultRootWindow(d);
  XSelectInput(d, root, SubstructureNotifyMask);
  XSync(d, True);

  const double t0 = now_ms();
  pid_t pid = fork();
  if (pid == 0) {
    close(ConnectionNumber(d));
    execvp(argv[first], argv + first);
    _exit(127);
  }

  /* The first top-level frame mapped. */
  Window frame = 0;
  while (!frame) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == MapNotify && e.xmap.event == root && !e.xmap.override_redirect) {
        frame = e.xmap.window;
        break;
      }
    }
    if (frame) break;
    if (waitpid(pid, NULL, WNOHANG) == pid) {
      fprintf(stderr, "draw_timer: the program ended before its window was mapped\n");
      return 1;
    }
    if (now_ms() - t0 > 300000) {
      fprintf(stderr, "draw_timer: no window within 300 s\n");
      kill(pid, SIGKILL);
      return 1;
    }
    struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, 20);
  }

  /* Samples until the ink has not moved for 1.5 s; the text counts as drawn
   * from the sample after the last one more than 10 % away from the final
   * ink (an unpainted window may start black, an empty one white). */
  enum { kMaxSamples = 20000 };
  static double when[kMaxSamples];
  static long inks[kMaxSamples];
  int n = 0;
  Shot shot = {0, 0, NULL};
  double settled_since = now_ms();
  long last = -2;
  while (n < kMaxSamples && now_ms() - t0 < 300000) {
    long ink = grab(d, frame, &shot);
    const double t = now_ms();
    if (ink >= 0) {
      when[n] = t;
      inks[n++] = ink;
      if (last < 0 || labs(ink - last) > 50) settled_since = t;
      last = ink;
      if (ink > 0 && t - settled_since > 1500) break;
    }
    sleep_ms(10);
  }
  long final_ink = n ? inks[n - 1] : 0;
  if (getenv("DRAW_TIMER_TRACE"))
    for (int i = 0; i < n; i++) fprintf(stderr, "%.0f %ld\n", when[i] - t0, inks[i]);
  int settled = 0;
  for (int i = n - 1; i >= 0; i--)
    if (labs(inks[i] - final_ink) * 10 > final_ink) {
      settled = i + 1;
      break;
    }
  const double drawn = n ? when[settled] - t0 : -1;

  sleep_ms(1000);
  const long rss = proc_kib(pid, "VmRSS:");
  const long hwm = proc_kib(pid, "VmHWM:");
  printf("drawn_ms=%.0f rss_kib=%ld hwm_kib=%ld", drawn, rss, hwm);

  if (keys > 0) {
    double* lat = calloc((size_t)keys, sizeof *lat);
    const KeyCode x = XKeysymToKeycode(d, XK_x);
    Shot before = {0, 0, NULL};
    int got = 0;
    /* A click in the middle of the window puts the cursor into the text. */
    XWindowAttributes a;
    if (XGetWindowAttributes(d, frame, &a)) {
      XTestFakeMotionEvent(d, -1, a.x + a.width / 2, a.y + a.height / 2, 0);
      XTestFakeButtonEvent(d, 1, True, 0);
      XTestFakeButtonEvent(d, 1, False, 0);
      XFlush(d);
    }
    for (int i = 0; i < keys; i++) {
      sleep_ms(300);
      if (grab(d, frame, &before) < 0) break;
      const double t = now_ms();
      XTestFakeKeyEvent(d, x, True, 0);
      XTestFakeKeyEvent(d, x, False, 0);
      XFlush(d);
      /* A blinking cursor changes some 20 pixels; a typed letter reflows the line. */
      while (now_ms() - t < 10000) {
        if (grab(d, frame, &shot) >= 0 && differ(&shot, &before) > 60) {
          lat[got++] = now_ms() - t;
          break;
        }
        sleep_ms(1);
      }
    }
    qsort(lat, (size_t)got, sizeof *lat, cmp_double);
    if (got) printf(" key_ms=%.0f/%.0f/%.0f", lat[0], lat[got / 2], lat[got - 1]);
    else printf(" key_ms=none");
    free(lat);
  }
  double exit_ms;
  stop(pid, &exit_ms);
  printf(" exit_ms=%.0f\n", exit_ms);
  return 0;
}
