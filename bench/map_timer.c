/* Starts a program and measures how long it takes until its first top-level
 * window is mapped on the X display (the window manager's frame appearing as
 * a child of the root window) and the CPU time it used until then; a second
 * later, its resident memory and the graphics libraries it has loaded. Ends
 * the program with SIGTERM.
 *
 *   map_timer <program> [args...]
 * prints one line: map_ms=<ms> cpu_ms=<ms> rss_kib=<n> pss_kib=<n> libs=<n> gl=<names|none>
 */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <dirent.h>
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

/* The number after "key" in a /proc file, in kB; -1 when missing. */
static long proc_kib(pid_t pid, const char* file, const char* key) {
  char path[64], line[256];
  snprintf(path, sizeof path, "/proc/%d/%s", (int)pid, file);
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

static int is_gl(const char* name) {
  static const char* const marks[] = {"libGL", "libEGL", "libGLX", "libOpenGL", "libvulkan",
                                      "libgbm", "libdrm", "_dri.so", "libglapi"};
  for (size_t i = 0; i < sizeof marks / sizeof *marks; i++)
    if (strstr(name, marks[i])) return 1;
  return 0;
}

/* CPU time the program's live threads have used so far, in ms, from the
 * scheduler's nanosecond accounting (utime/stime tick in 10 ms steps). */
static double cpu_ms(pid_t pid) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/task", (int)pid);
  DIR* tasks = opendir(path);
  if (!tasks) return -1;
  double ns = 0;
  struct dirent* task;
  while ((task = readdir(tasks)))
    if (task->d_name[0] != '.') {
      char file[320];
      snprintf(file, sizeof file, "/proc/%d/task/%s/schedstat", (int)pid, task->d_name);
      FILE* f = fopen(file, "r");
      unsigned long long run = 0;
      if (f && fscanf(f, "%llu", &run) == 1) ns += (double)run;
      if (f) fclose(f);
    }
  closedir(tasks);
  return ns / 1e6;
}

/* Counts the shared libraries mapped into the process and lists the
 * graphics ones. */
static int scan_libs(pid_t pid, char* gl, size_t gl_size) {
  char path[64], line[4096], seen[64][128];
  int nseen = 0, count = 0;
  gl[0] = '\0';
  snprintf(path, sizeof path, "/proc/%d/maps", (int)pid);
  FILE* f = fopen(path, "r");
  if (!f) return -1;
  char last[4096] = "";
  while (fgets(line, sizeof line, f)) {
    char* file = strchr(line, '/');
    if (!file || !strstr(file, ".so")) continue;
    file[strcspn(file, "\n")] = '\0';
    if (strcmp(file, last) == 0) continue;
    snprintf(last, sizeof last, "%s", file);
    const char* base = strrchr(file, '/') + 1;
    int dup = 0;
    for (int i = 0; i < nseen; i++) dup |= strcmp(seen[i], base) == 0;
    if (dup) continue;
    count++;
    if (nseen < 64) snprintf(seen[nseen++], sizeof seen[0], "%s", base);
    if (is_gl(base) && strlen(gl) + strlen(base) + 2 < gl_size) {
      if (gl[0]) strcat(gl, ",");
      strcat(gl, base);
    }
  }
  fclose(f);
  return count;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: map_timer <program> [args...]\n");
    return 2;
  }
  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "map_timer: cannot open the display\n");
    return 2;
  }
  Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, True);

  const double t0 = now_ms();
  pid_t pid = fork();
  if (pid == 0) {
    close(ConnectionNumber(display));
    execvp(argv[1], argv + 1);
    _exit(127);
  }

  double mapped = -1, cpu_at_map = -1;
  const double deadline = t0 + 20000;
  while (mapped < 0) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && event.xmap.event == root && !event.xmap.override_redirect) {
        mapped = now_ms();
        cpu_at_map = cpu_ms(pid);
        break;
      }
    }
    if (mapped >= 0) break;
    int status;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      fprintf(stderr, "map_timer: the program ended before its window was mapped\n");
      return 1;
    }
    const double left = deadline - now_ms();
    if (left <= 0) {
      fprintf(stderr, "map_timer: no window was mapped within 20 s\n");
      kill(pid, SIGKILL);
      waitpid(pid, NULL, 0);
      return 1;
    }
    struct pollfd p = {ConnectionNumber(display), POLLIN, 0};
    poll(&p, 1, left < 50 ? (int)left + 1 : 50);
  }

  struct timespec second = {1, 0};
  nanosleep(&second, NULL);
  const long rss = proc_kib(pid, "status", "VmRSS:");
  const long pss = proc_kib(pid, "smaps_rollup", "Pss:");
  char gl[1024];
  const int libs = scan_libs(pid, gl, sizeof gl);
  printf("map_ms=%.1f cpu_ms=%.1f rss_kib=%ld pss_kib=%ld libs=%d gl=%s\n", mapped - t0, cpu_at_map,
         rss, pss, libs, gl[0] ? gl : "none");
  fflush(stdout);

  kill(pid, SIGTERM);
  for (int i = 0; i < 100; i++) {
    if (waitpid(pid, NULL, WNOHANG) == pid) return 0;
    usleep(100000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, NULL, 0);
  return 0;
}
