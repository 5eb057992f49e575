// Looks at a top-level X11 window by its title: waits for it, describes it, saves a
// screenshot of it and asks it to close, as a window manager would.
//
//   window_probe wait TITLE TIMEOUT_MS    exit 0 once the window is mapped
//   window_probe info TITLE               prints title, size, minimum size and icon size
//   window_probe shot TITLE OUT.png       saves the window's pixels as a PNG
//   window_probe resize TITLE W H         resizes the window
//   window_probe close TITLE              sends WM_DELETE_WINDOW
//   window_probe gone TITLE TIMEOUT_MS    exit 0 once no such window exists
//   window_probe keymap TEXT              puts TEXT's non-ASCII letters on spare keys
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/utf8.h"

namespace {

// A window may be destroyed while the tree is walked (a program replacing its window): such
// a request only fails, as for a window that is not there; other errors go to Xlib's handler.
XErrorHandler xlib_handler = nullptr;
int on_x_error(Display* dpy, XErrorEvent* error) {
  if (error->error_code == BadWindow) return 0;
  return xlib_handler(dpy, error);
}

int window_gone() {
  std::fprintf(stderr, "window_probe: the window has gone\n");
  return 1;
}

std::string window_title(Display* dpy, Window w) {
  const Atom net_wm_name = XInternAtom(dpy, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(dpy, w, net_wm_name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success &&
      data != nullptr) {
    title.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
    return title;
  }
  char* name = nullptr;
  if (XFetchName(dpy, w, &name) && name != nullptr) {
    title = name;
    XFree(name);
  }
  return title;
}

std::optional<Window> find_window(Display* dpy, Window parent, const std::string& title, bool mapped_only) {
  Window root_return, parent_return;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(dpy, parent, &root_return, &parent_return, &children, &count)) return std::nullopt;
  std::optional<Window> found;
  for (unsigned int i = 0; i < count && !found; ++i) {
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(dpy, children[i], &attrs)) continue;
    if (window_title(dpy, children[i]) == title && (!mapped_only || attrs.map_state == IsViewable))
      found = children[i];
    else
      found = find_window(dpy, children[i], title, mapped_only);
  }
  if (children != nullptr) XFree(children);
  return found;
}

bool wait_for(Display* dpy, const std::string& title, long timeout_ms, bool present) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    const bool exists = find_window(dpy, DefaultRootWindow(dpy), title, present).has_value();
    if (exists == present) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

int info(Display* dpy, Window w) {
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(dpy, w, &attrs)) return window_gone();
  std::printf("title=%s\n", window_title(dpy, w).c_str());
  std::printf("size=%dx%d\n", attrs.width, attrs.height);
  XSizeHints hints;
  long supplied = 0;
  if (XGetWMNormalHints(dpy, w, &hints, &supplied) && (hints.flags & PMinSize))
    std::printf("min_size=%dx%d\n", hints.min_width, hints.min_height);
  else
    std::printf("min_size=none\n");
  const Atom net_wm_icon = XInternAtom(dpy, "_NET_WM_ICON", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(dpy, w, net_wm_icon, 0, 2, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
          Success &&
      data != nullptr && count == 2) {
    const long* values = reinterpret_cast<const long*>(data);
    std::printf("icon=%ldx%ld\n", values[0], values[1]);
  } else {
    std::printf("icon=none\n");
  }
  if (data != nullptr) XFree(data);
  return 0;
}

int shot(Display* dpy, Window w, const char* path) {
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(dpy, w, &attrs)) return window_gone();
  XImage* img = XGetImage(dpy, w, 0, 0, static_cast<unsigned>(attrs.width), static_cast<unsigned>(attrs.height),
                          AllPlanes, ZPixmap);
  if (img == nullptr) {
    std::fprintf(stderr, "window_probe: cannot read the window's pixels\n");
    return 1;
  }
  const auto shift_of = [](unsigned long mask) {
    int s = 0;
    while (mask != 0 && (mask & 1) == 0) {
      mask >>= 1;
      ++s;
    }
    return s;
  };
  const int rs = shift_of(img->red_mask), gs = shift_of(img->green_mask), bs = shift_of(img->blue_mask);
  std::vector<unsigned char> rgb(static_cast<size_t>(attrs.width) * attrs.height * 3);
  for (int y = 0; y < attrs.height; ++y) {
    for (int x = 0; x < attrs.width; ++x) {
      const unsigned long px = XGetPixel(img, x, y);
      unsigned char* out = &rgb[(static_cast<size_t>(y) * attrs.width + x) * 3];
      out[0] = static_cast<unsigned char>((px & img->red_mask) >> rs);
      out[1] = static_cast<unsigned char>((px & img->green_mask) >> gs);
      out[2] = static_cast<unsigned char>((px & img->blue_mask) >> bs);
    }
  }
  XDestroyImage(img);
  if (!stbi_write_png(path, attrs.width, attrs.height, 3, rgb.data(), attrs.width * 3)) {
    std::fprintf(stderr, "window_probe: cannot write %s\n", path);
    return 1;
  }
  return 0;
}

int close_window(Display* dpy, Window w) {
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w;
  ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  XSendEvent(dpy, w, False, NoEventMask, &ev);
  XFlush(dpy);
  return 0;
}

// xdotool types a letter that no key carries by binding it to a scratch key for that one
// keystroke; a client that reads the keymap late sees the next letter's binding (a typed
// "к" arrived as "а"). Letters put on keys of their own beforehand are typed as plain keys.
// Spare keys are few (19 on Xvfb), so keys that an earlier call gave letters (keysyms of the
// Unicode BMP, which the server's own map has none of) are taken again for letters this
// text needs and they do not hold.
int keymap(Display* dpy, const std::string& text) {
  int low = 0, high = 0;
  XDisplayKeycodes(dpy, &low, &high);
  int per = 0;
  KeySym* map = XGetKeyboardMapping(dpy, static_cast<KeyCode>(low), high - low + 1, &per);
  if (map == nullptr || per < 2) return 1;
  std::vector<std::pair<KeySym, KeySym>> letters;  // lower and upper case
  for (const char32_t cp : ostrel::core::decode_utf8(text)) {
    if (cp < 0x80) continue;
    KeySym lower = 0, upper = 0;
    XConvertCase(0x1000000 | cp, &lower, &upper);
    letters.emplace_back(lower, upper);
  }
  const auto syms_of = [&](int code) { return map + (code - low) * per; };
  const auto carried = [&](KeySym sym) { return std::find(map, syms_of(high + 1), sym) != syms_of(high + 1); };
  const auto spare = [&](int code) {
    return std::all_of(syms_of(code), syms_of(code + 1), [](KeySym k) { return k == NoSymbol; });
  };
  const auto reusable = [&](int code) {
    const KeySym first = syms_of(code)[0];
    return first >= 0x1000080 && first <= 0x100FFFF &&
           std::none_of(letters.begin(), letters.end(), [&](const auto& l) { return l.first == first; });
  };
  int rc = 0;
  for (const auto& [lower, upper] : letters) {
    if (carried(lower) || carried(upper)) continue;
    int code = high;
    while (code >= low && !spare(code)) --code;
    if (code < low) {
      code = high;
      while (code >= low && !reusable(code)) --code;
    }
    if (code < low) {
      rc = 1;  // no key left: xdotool binds the rest itself
      break;
    }
    std::vector<KeySym> syms(static_cast<size_t>(per), NoSymbol);
    syms[0] = lower;
    syms[1] = upper;
    XChangeKeyboardMapping(dpy, code, per, syms.data(), 1);
    std::copy(syms.begin(), syms.end(), syms_of(code));
  }
  XFree(map);
  XSync(dpy, False);
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: window_probe wait|info|shot|resize|close|gone TITLE [ARG...] | keymap TEXT\n");
    return 2;
  }
  Display* dpy = XOpenDisplay(nullptr);
  if (dpy == nullptr) {
    std::fprintf(stderr, "window_probe: no display\n");
    return 1;
  }
  xlib_handler = XSetErrorHandler(on_x_error);
  const std::string cmd = argv[1], title = argv[2];
  int rc = 1;
  if (cmd == "keymap") {
    rc = keymap(dpy, title);
  } else if (cmd == "wait" || cmd == "gone") {
    const long timeout = argc > 3 ? std::atol(argv[3]) : 10000;
    rc = wait_for(dpy, title, timeout, cmd == "wait") ? 0 : 1;
  } else if (const auto w = find_window(dpy, DefaultRootWindow(dpy), title, true)) {
    if (cmd == "info")
      rc = info(dpy, *w);
    else if (cmd == "shot" && argc > 3)
      rc = shot(dpy, *w, argv[3]);
    else if (cmd == "close")
      rc = close_window(dpy, *w);
    else if (cmd == "resize" && argc > 4) {
      XResizeWindow(dpy, *w, static_cast<unsigned>(std::atoi(argv[3])), static_cast<unsigned>(std::atoi(argv[4])));
      XSync(dpy, False);
      rc = 0;
    } else
      rc = 2;
  } else {
    std::fprintf(stderr, "window_probe: no window titled %s\n", title.c_str());
  }
  XCloseDisplay(dpy);
  return rc;
}
