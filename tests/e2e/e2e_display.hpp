#pragma once
// A private X server (Xvfb) for the tests that must close a message box, and the player's part:
// find the box by its window title and press OK on it. Not thread-safe.
#include <chrono>
#include <memory>
#include <string>

namespace bs::e2e {

class VirtualDisplay final {
public:
    // Starts Xvfb on a free display number. Throws std::runtime_error when it cannot.
    VirtualDisplay();
    ~VirtualDisplay();  // stops the server
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const std::string& Name() const noexcept { return name_; }  // ":N", the DISPLAY value

    // Waits for a visible top-level window titled exactly `title` and presses Return on it, as a
    // player presses the focused OK button. False when no such window appears within `timeout`.
    bool PressOkOn(const std::string& title, std::chrono::milliseconds timeout) const;
    // The number of visible top-level windows titled exactly `title`.
    int CountWindows(const std::string& title) const;

private:
    int pid_ = -1;
    std::string name_;
};

// True when an Xvfb server can be started on this machine.
bool HaveVirtualDisplay();

} // namespace bs::e2e
