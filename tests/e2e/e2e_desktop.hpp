#pragma once
// Where the bootstrapper shows its windows in the tests that must answer a message box, and the
// player's part there: find the box by its title and press Enter on its focused OK button.
// Linux: a private Xvfb server per object, the box found by its X window title and sent the key.
// Windows: the desktop the tests run on (under Wine, the X display the Windows build's script
// started), the box found among the process's top-level windows and posted the key.
// Not thread-safe.
#include <chrono>
#include <string>

#include "e2e_process.hpp"

namespace bs::e2e {

class Desktop final {
public:
    // Linux: starts Xvfb on a free display number. Throws std::runtime_error when it cannot.
    Desktop();
    ~Desktop();  // Linux: stops the server
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // Makes a run started with `env` show its windows here.
    void Use(Environment& env) const;

    // Waits for a visible top-level window of `process` titled exactly `title` (UTF-8), presses
    // Enter on it as a player does, and waits for the window to go. False when no such window
    // appears, or it stays, within `timeout`.
    bool PressOkOn(const ChildProcess& process, const std::string& title,
                   std::chrono::milliseconds timeout) const;

private:
    int pid_ = -1;
    std::string name_;  // Linux: ":N", the DISPLAY value
};

// Why message boxes cannot be answered here (the skip message); empty when they can.
std::string WhyNoDesktop();

} // namespace bs::e2e
