#pragma once
// The calling thread's and the user's environment as the desktop's other roles need it: the
// temporary directory and the thread's COM apartment (which the shell's folder view, its file
// icons and its way of opening files ask for).

#include <filesystem>
#include <memory>
#include <optional>

namespace nimbradock::os {

// The calling thread's membership of a single-threaded COM apartment; left when it goes.
class ComApartment {
public:
    virtual ~ComApartment() = default;
};

class Environment {
public:
    virtual ~Environment() = default;

    // GetTempPathW: the user's temporary directory; nothing on failure.
    virtual std::optional<std::filesystem::path> temp_directory() = 0;
    // CoInitializeEx(COINIT_APARTMENTTHREADED) for the calling thread; CoUninitialize when the
    // result goes. nullptr when it fails.
    virtual std::unique_ptr<ComApartment> enter_com_apartment() = 0;
};

} // namespace nimbradock::os
