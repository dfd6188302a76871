// Finding the show's window on the tests' own X server, and asking about windows that may go meanwhile.
#pragma once
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>

// An X error handler that lets every error pass: a window asked about may be gone by the time the server
// answers.
inline int ignore_x_error(Display *, XErrorEvent *) { return 0; }

// The first mapped window below w whose name begins with prefix; 0 if there is none.
inline Window find_shown_window(Display *dpy, Window w, const char *prefix) {
  XTextProperty text;
  if (XGetWMName(dpy, w, &text) && text.value) {
    bool match = std::strncmp(reinterpret_cast<char *>(text.value), prefix, std::strlen(prefix)) == 0;
    XFree(text.value);
    XWindowAttributes a;
    if (match && XGetWindowAttributes(dpy, w, &a) && a.map_state == IsViewable) return w;
  }
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  Window found = 0;
  if (XQueryTree(dpy, w, &root, &parent, &children, &n)) {
    for (unsigned i = 0; i < n && !found; i++) found = find_shown_window(dpy, children[i], prefix);
    if (children) XFree(children);
  }
  return found;
}
