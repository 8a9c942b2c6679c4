/*
 * Runs a private X server for each Desktop and answers message boxes on it as an X client. The
 * constructor starts Xvfb and blocks until the server reports its display number; Use passes that
 * number to a child's environment, and PressOkOn opens its own connection to the same display.
 * There it polls the window list by title, sends Return to the first match and polls again until
 * no match is left. The destructor stops the server and waits for it to end.
 */
#include "e2e_desktop.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace bs::e2e {
namespace {

// Prefers the UTF-8 _NET_WM_NAME and falls back to WM_NAME when that property is missing, which
// leaves data null. The length limit counts 32-bit units, so 4096 allows 16384 bytes.
std::string TitleOf(Display* d, Window w) {
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(d, w, netName, 0, 4096, False, utf8, &type, &format, &count, &after,
                           &data) == Success && data) {
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
        return title;
    }
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

// Looks only at the root's direct children, which is where top-level windows sit as long as no
// window manager puts them inside frames; the constructor starts none.
std::vector<Window> VisibleWindowsTitled(Display* d, const std::string& title) {
    std::vector<Window> found;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) return found;
    for (unsigned int i = 0; i < n; ++i) {
        XWindowAttributes attrs;
        if (XGetWindowAttributes(d, children[i], &attrs) && attrs.map_state == IsViewable &&
            TitleOf(d, children[i]) == title)
            found.push_back(children[i]);
    }
    if (children) XFree(children);
    return found;
}

// A window may go between listing it and asking about it; the call then fails instead of the
// default handler ending the test program.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

void SendKey(Display* d, Window w, KeySym sym) {
    for (const int type : {KeyPress, KeyRelease}) {
        XKeyEvent e{};
        e.type = type;
        e.display = d;
        e.window = w;
        e.root = DefaultRootWindow(d);
        e.subwindow = None;
        e.time = CurrentTime;
        e.same_screen = True;
        // Key codes belong to the server's keyboard map, so the symbol is translated for this
        // display.
        e.keycode = XKeysymToKeycode(d, sym);
        XSendEvent(d, w, True, type == KeyPress ? KeyPressMask : KeyReleaseMask,
                   reinterpret_cast<XEvent*>(&e));
    }
    XFlush(d);
}

} // namespace

std::string WhyNoDesktop() {
    return ::access("/usr/bin/Xvfb", X_OK) == 0 ? std::string() : "Xvfb is not installed";
}

Desktop::Desktop() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> argv = {"/usr/bin/Xvfb", "-displayfd", "3", "-screen", "0",
                                     "1280x800x24", "-nolisten", "tcp"};
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    const int rc = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        throw std::runtime_error("cannot start Xvfb");
    }
    // The server writes its number and a newline once it is ready, so "7" gives the name ":7". If
    // it exits first, the read meets the end of the pipe and number stays empty; that needs the
    // parent's own write end closed beforehand.
    std::string number;
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (number.empty()) throw std::runtime_error("Xvfb reported no display");
    name_ = ":" + number;
}

Desktop::~Desktop() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

void Desktop::Use(Environment& env) const {
    env["DISPLAY"] = name_;
    env["QT_QPA_PLATFORM"] = "xcb";
}

// Each desktop belongs to one test, so the title alone tells the box.
bool Desktop::PressOkOn(const ChildProcess&, const std::string& title,
                        std::chrono::milliseconds timeout) const {
    Display* d = XOpenDisplay(name_.c_str());
    if (!d) return false;
    XSetErrorHandler(IgnoreXError);
    std::vector<Window> windows;
    // Each of the two waits gets the full timeout, so a call can last about twice that plus the
    // pause.
    const bool seen = WaitUntil([&] {
        windows = VisibleWindowsTitled(d, title);
        return !windows.empty();
    }, timeout);
    bool closed = false;
    if (seen) {
        // Give the toolkit a moment to put the focus on the box's default button.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        SendKey(d, windows.front(), XK_Return);
        closed = WaitUntil([&] { return VisibleWindowsTitled(d, title).empty(); }, timeout);
    }
    XCloseDisplay(d);
    return closed;
}

} // namespace bs::e2e
