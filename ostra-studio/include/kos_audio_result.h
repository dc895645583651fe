// How the audio classes report an outcome: through the error system, with the caller's source line. Any thread.
#pragma once

#include "kos_error_system.h"

#include <source_location>

// Raises code (0 returns at once) for object from file at the calling line and returns it.
inline int koRaiseAudio(int code, koObject* object, const char* file,
                        std::source_location where = std::source_location::current()) {
    return koErrorSystem::GetInstance().RaiseError(code, static_cast<int>(where.line()), object, file);
}
