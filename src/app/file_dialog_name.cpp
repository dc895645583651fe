// The default name of a manual save, shared by every platform's save dialog.
#include "app/file_dialog.h"

#include <ctime>

namespace file_dialog {

std::string DefaultSaveName() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d--%H-%M-%S", &local);
    return std::string("vnh_manual_save_") + stamp + ".dat";
}

} // namespace file_dialog
