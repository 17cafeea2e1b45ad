// A Windows test program that runs the Win32 shell's tray and global shortcuts for real, without
// the dock window: the Wine scenario "facilities" starts it and reads the JSON lines it prints.
//
//   nimbradock_facilities_probe.exe tray     the tray icon in the notification area, tray mode on
//                                            and off through the command, the icon added again
//                                            after a taskbar-created broadcast, the menu's Quit
//   nimbradock_facilities_probe.exe hotkey   a shortcut registered through set_shortcut, refused
//                                            to another registration, and pressed with SendInput

#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "app/command_bindings.h"
#include "os/win32/win32_desktop.h"
#include "shell/win32/tray_and_hot_keys.h"

namespace {

using namespace nimbradock;
using namespace std::chrono_literals;

// IDI_APPLICATION, which the headers spell as a narrow resource name.
const wchar_t* const kApplicationIcon = MAKEINTRESOURCEW(32512);

void print(const Json& line)
{
    std::cout << line.dump() << std::endl;
}

Json answer(const CommandResult& result)
{
    return result ? *result : Json { { "error", result.error() } };
}

// Handles this thread's messages until `done` says so or the time is up.
template<typename Done> bool pump_until(Done done, std::chrono::milliseconds patience)
{
    const auto end = std::chrono::steady_clock::now() + patience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        MSG message {};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    return true;
}

struct QuitRecorder : TrayQuit {
    int quits = 0;
    void quit() override { ++quits; }
};

bool icon_exists(HWND window)
{
    NOTIFYICONDATAW data {};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = shell::win32::Win32Tray::kIconId;
    data.uFlags = NIF_TIP;
    wcscpy(data.szTip, L"NimbraDock");
    return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

int run_tray(AppContext& app, Dispatcher& dispatcher, EventEmitter& events)
{
    QuitRecorder quit;
    shell::win32::TrayAndHotKeys facilities(app, events, quit, LoadIconW(nullptr, kApplicationIcon), std::cerr);
    print({ { "tray", facilities.tray() != nullptr } });
    if (!facilities.tray())
        return 1;
    const HWND window = facilities.tray()->window();
    print({ { "step", "tray mode on" },
        { "answer",
            answer(dispatcher.call("set_tray_mode",
                { { "enabled", true }, { "toggleLabel", "Dock ein / aus" }, { "quitLabel", "Beenden" } })) } });

    // As after an Explorer restart: the icon is gone until the broadcast arrives.
    NOTIFYICONDATAW data {};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = shell::win32::Win32Tray::kIconId;
    Shell_NotifyIconW(NIM_DELETE, &data);
    print({ { "step", "icon removed" }, { "exists", icon_exists(window) } });
    SendMessageW(window, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    print({ { "step", "taskbar created" }, { "exists", icon_exists(window) } });

    print({ { "step", "tray mode off" },
        { "answer", answer(dispatcher.call("set_tray_mode", { { "enabled", false } })) } });
    on_tray_menu_item(kTrayQuitItem, app.dock.window_control, quit);
    print({ { "step", "quit" }, { "quits", quit.quits } });
    return 0;
}

int run_hot_key(AppContext& app, Dispatcher& dispatcher, std::vector<std::string>& received)
{
    QuitRecorder quit;
    CallbackEmitter events { [&](std::string_view event, const Json&) { received.emplace_back(event); } };
    shell::win32::TrayAndHotKeys facilities(app, events, quit, LoadIconW(nullptr, kApplicationIcon), std::cerr);
    const Json combination = "Ctrl+Alt+Shift+KeyK";
    print({ { "step", "bind" },
        { "answer",
            answer(dispatcher.call("set_shortcut", { { "action", "lock-view" }, { "shortcut", combination } })) } });
    print({ { "step", "bind again" },
        { "answer",
            answer(dispatcher.call("set_shortcut", { { "action", "toggle-dock" }, { "shortcut", combination } })) } });

    // Another registration of the same combination, as another program's would be.
    auto other = shell::win32::Win32HotKeys::create([](const Shortcut&, KeyState) {});
    if (other) {
        const auto refused = (*other)->register_shortcut(*parse_accelerator("Ctrl+Alt+Shift+KeyK"));
        print(
            { { "step", "other registration" }, { "refused", !refused }, { "text", refused ? "" : refused.error() } });
    }

    const WORD keys[] = { VK_CONTROL, VK_MENU, VK_SHIFT, 'K' };
    std::vector<INPUT> inputs;
    for (WORD key : keys) {
        INPUT input {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        inputs.push_back(input);
    }
    for (auto key = std::rbegin(keys); key != std::rend(keys); ++key) {
        INPUT input {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = *key;
        input.ki.dwFlags = KEYEVENTF_KEYUP;
        inputs.push_back(input);
    }
    const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    pump_until([&] { return !received.empty(); }, 10s);
    print({ { "step", "press" }, { "sent", sent }, { "events", received } });
    print({ { "step", "unbind" },
        { "answer",
            answer(dispatcher.call("set_shortcut", { { "action", "lock-view" }, { "shortcut", nullptr } })) } });
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode != "tray" && mode != "hotkey") {
        std::cerr << "usage: nimbradock_facilities_probe.exe tray|hotkey\n";
        return 2;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    os::win32::Win32Desktop desktop;
    std::vector<std::string> received;
    CallbackEmitter events { [&](std::string_view event, const Json&) { received.emplace_back(event); } };
    Executor executor;
    AppContext app(desktop, events, executor);
    Dispatcher dispatcher(executor);
    bind_all_commands(dispatcher, app);
    const int code = mode == "tray" ? run_tray(app, dispatcher, events) : run_hot_key(app, dispatcher, received);
    CoUninitialize();
    return code;
}
