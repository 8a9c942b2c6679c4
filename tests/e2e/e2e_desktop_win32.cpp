#include "e2e_desktop.hpp"

#include <windows.h>

#include <thread>

#include "e2e_win32_text.hpp"

namespace bs::e2e {
namespace {

struct Search {
    DWORD process;
    std::wstring title;
    HWND found = nullptr;
};

BOOL CALLBACK VisitWindow(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<Search*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search.process || !IsWindowVisible(window)) return TRUE;
    wchar_t text[512] = {};
    const int length = GetWindowTextW(window, text, 512);
    if (std::wstring_view(text, static_cast<std::size_t>(length)) != search.title) return TRUE;
    search.found = window;
    return FALSE;
}

// The visible top-level window of `process` titled `title`, or null.
HWND FindWindowOf(DWORD process, const std::wstring& title) {
    Search search{process, title};
    EnumWindows(VisitWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

} // namespace

std::string WhyNoDesktop() { return {}; }

Desktop::Desktop() = default;
Desktop::~Desktop() = default;

// The windows appear on the desktop of the tests themselves.
void Desktop::Use(Environment&) const {}

bool Desktop::PressOkOn(const ChildProcess& process, const std::string& title,
                        std::chrono::milliseconds timeout) const {
    const auto id = static_cast<DWORD>(process.Pid());
    const std::wstring wideTitle = Widen(title);
    HWND box = nullptr;
    if (!WaitUntil([&] { return (box = FindWindowOf(id, wideTitle)) != nullptr; }, timeout)) return false;
    // Give the toolkit a moment to put the focus on the box's default button, then the key as
    // the keyboard gives it: scan code 0x1C, the release with its previous-state and transition bits.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    PostMessageW(box, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    PostMessageW(box, WM_KEYUP, VK_RETURN, static_cast<LPARAM>(0xC01C0001u));
    return WaitUntil([&] { return FindWindowOf(id, wideTitle) == nullptr; }, timeout);
}

} // namespace bs::e2e
