/*
 * Works out the folders for settings, state and program data from the environment and the running
 * executable; program data goes to the settings folder when the executable's own is not writable.
 */
#include "platform/progdir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace zd {

std::string ConfigHome() {
    // An unset, empty or relative value falls through to HOME.
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && x[0] == '/') return x;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.config";
}

std::string StateHome() {
    if (const char* x = std::getenv("XDG_STATE_HOME"); x && x[0] == '/') return x;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.local/state";
}

std::string ExecutableDir() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Without a readable link the working directory stands in.
    if (ec) return std::filesystem::current_path(ec).string();
    return exe.parent_path().string();
}

std::string ResolveProgDir(const std::string& exeDir) {
    if (!exeDir.empty() && access(exeDir.c_str(), W_OK) == 0) return exeDir;
    const std::string dir = ConfigHome() + "/ZelvoDumaris";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}

}  // namespace zd
