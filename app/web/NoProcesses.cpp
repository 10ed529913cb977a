// A page cannot start programs: the desktop's helpers (the URL opener, the mail composer) find
// posix_spawnp failing, as on a system without them. The web player installs its own opener
// and share handler (WebPlatform.cpp), so these are never asked in practice.
#include <spawn.h>

#include <cerrno>

extern "C" int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                            char* const[], char* const[]) {
    return ENOSYS;
}
