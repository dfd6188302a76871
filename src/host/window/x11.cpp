#include "window/x11.h"

#include <cstring>
#include <initializer_list>

#include "sys.h"

#ifdef SDL_VIDEO_DRIVER_X11
#include <dlfcn.h>
#include <unistd.h>

#include <X11/Xatom.h>

namespace {
// Xlib is the one SDL loaded, found without linking it.
struct x11_state {
  XID window = 0;
  Display *display = nullptr;
  void (*left)(void) = nullptr;
  void (*lost)(void) = nullptr;
  int (*sync)(Display *, Bool) = nullptr;
  int (*pending)(Display *) = nullptr;
  Atom (*intern_atom)(Display *, const char *, Bool) = nullptr;
  int (*change_property)(Display *, Window, Atom, Atom, int, int, const unsigned char *, int) = nullptr;
  int (*get_property)(Display *, Window, Atom, long, long, Bool, Atom, Atom *, int *, unsigned long *,
                      unsigned long *, unsigned char **) = nullptr;
  int (*free)(void *) = nullptr;
  Window (*root)(Display *) = nullptr;
};
x11_state x11;

template <typename F>
void find(void *xlib, F *f, const char *name) {
  *f = reinterpret_cast<F>(dlsym(xlib, name));
}
}  // namespace

// Xlib's default handlers print to standard error and end the process from whichever thread they are on,
// leaving the sound playing and the terminal raw: when the window is destroyed by another client, or the X
// server goes away, the viewer has left instead.
static int on_x11_error(Display *, XErrorEvent *e) {
  if ((e->error_code == BadWindow || e->error_code == BadDrawable) && e->resourceid == x11.window) x11.left();
  return 0;  // anything else is left unsaid, as SDL's own requests that may fail expect
}

// Xlib calls this on the window's thread (the one that talks to the window system), from inside the
// request that met the closed connection. Were it to return, that request would hand its caller nothing
// (XGetModifierMapping a null pointer) and SDL 2.26 reads through it when the window takes the keyboard's
// focus as the server goes down: a crash. So the thread never goes back into SDL: it stays here until the
// show's thread, told that the viewer left, ends the process.
// The other connections (SDL's own, OpenGL's) would meet the dead server as they close, in SDL's shut-down
// or in the libraries' destructors, and Xlib would end the process there or hang. So after a lost server
// nothing is closed, and the process ends once the show's own shut-down is done, before any destructor.
static int on_x11_lost(Display *) {
  sys_skip_destructors();
  x11.lost();
  for (;;) pause();
}

void x11_guard(SDL_Window *window, void (*left)(void), void (*lost)(void)) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  x11.window = info.info.x11.window;
  x11.display = info.info.x11.display;
  x11.left = left;
  x11.lost = lost;
  void *xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib) return;
  XErrorHandler (*set_error)(XErrorHandler);
  XIOErrorHandler (*set_lost)(XIOErrorHandler);
  find(xlib, &set_error, "XSetErrorHandler");
  find(xlib, &set_lost, "XSetIOErrorHandler");
  if (set_error) set_error(on_x11_error);
  if (set_lost) set_lost(on_x11_lost);
  find(xlib, &x11.sync, "XSync");
  find(xlib, &x11.pending, "XPending");
  find(xlib, &x11.intern_atom, "XInternAtom");
  find(xlib, &x11.change_property, "XChangeProperty");
  find(xlib, &x11.get_property, "XGetWindowProperty");
  find(xlib, &x11.free, "XFree");
  find(xlib, &x11.root, "XDefaultRootWindow");
  dlclose(xlib);
}

bool x11_set_title(const char *utf8) {
  if (!x11.display || !x11.window) return false;
  if (!x11.intern_atom || !x11.change_property) return true;
  Atom name = x11.intern_atom(x11.display, "_NET_WM_NAME", False);
  Atom utf8_string = x11.intern_atom(x11.display, "UTF8_STRING", False);
  x11.change_property(x11.display, x11.window, name, utf8_string, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char *>(utf8), int(std::strlen(utf8)));
  return true;
}

// SDL puts Xlib's default handlers back when it shuts down, and those would print the last errors.
void x11_settle(void) {
  if (x11.sync && x11.display) x11.sync(x11.display, False);
  x11 = {};
}

// OpenGL on an X server can reach a GPU only through DRI (Mesa's drivers) or NVIDIA's own GLX. Without
// them (Xvfb, a VNC server) it is Mesa's llvmpipe, which the GPU presenter would turn down anyway, after
// costing a tenth of a second of CPU and a third of a second before the first frame to start.
bool x11_gl_may_reach_a_gpu(SDL_Window *window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  void *xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib) return true;
  Bool (*query)(Display *, const char *, int *, int *, int *);
  find(xlib, &query, "XQueryExtension");
  bool may = !query;
  for (const char *name : {"DRI3", "DRI2", "NV-GLX"}) {
    int opcode, event, error;
    if (query && query(info.info.x11.display, name, &opcode, &event, &error)) may = true;
  }
  dlclose(xlib);
  return may;
}

int x11_connection(void) { return x11.display ? ConnectionNumber(x11.display) : -1; }

// XPending sends what is buffered and reads what has come: none left, the connection shows the next one.
bool x11_events_read(void) { return x11.display && x11.pending && x11.pending(x11.display) > 0; }

// SDL's full screen on X11 asks the window manager (_NET_WM_STATE_FULLSCREEN) and takes the screen's size
// as granted; with no manager to grant it, the window keeps its size and the picture is laid out for one it
// has not got. A manager that does it says so in the root window's _NET_SUPPORTED.
bool x11_full_screen_by_manager(void) {
  if (!x11.display) return true;
  if (!x11.get_property || !x11.intern_atom || !x11.free || !x11.root) return true;
  Atom supported = x11.intern_atom(x11.display, "_NET_SUPPORTED", False);
  Atom full = x11.intern_atom(x11.display, "_NET_WM_STATE_FULLSCREEN", False);
  Atom type;
  int format;
  unsigned long n = 0, after;
  unsigned char *data = nullptr;
  bool found = false;
  if (x11.get_property(x11.display, x11.root(x11.display), supported, 0, 4096, False, XA_ATOM, &type, &format, &n,
                       &after, &data) == Success &&
      data && format == 32) {
    const long *atoms = reinterpret_cast<const long *>(data);  // Xlib hands 32-bit items over as longs
    for (unsigned long i = 0; i < n && !found; i++) found = Atom(atoms[i]) == full;
  }
  if (data) x11.free(data);
  return found;
}
#else
void x11_guard(SDL_Window *, void (*)(void), void (*)(void)) {}
bool x11_set_title(const char *) { return false; }
void x11_settle(void) {}
bool x11_gl_may_reach_a_gpu(SDL_Window *) { return true; }
int x11_connection(void) { return -1; }
bool x11_events_read(void) { return false; }
bool x11_full_screen_by_manager(void) { return true; }
#endif
