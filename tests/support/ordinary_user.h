// Work done as an ordinary user: when the tests run as root, in a forked child that drops to the
// unprivileged user (uid and gid 65534), so that permission bits bind as they do for a user.
#ifndef VELK_TEST_ORDINARY_USER_H
#define VELK_TEST_ORDINARY_USER_H

#include <functional>
#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velk_test {

constexpr uid_t UNPRIVILEGED_ID = 65534;

// Runs the work as the unprivileged user in a child when this program runs as root, else here.
// True when the work answered true. The child reaches only what that user may reach, so the
// folders it works in must be open to it (the scratch folder made 0711, the work's own 01777).
inline bool as_ordinary_user(const std::function<bool()>& work)
{
    if (geteuid() != 0)
        return work();
    const pid_t pid = fork();
    if (pid == 0)
    {
        const bool ok = setgroups(0, nullptr) == 0 && setgid(UNPRIVILEGED_ID) == 0 &&
                        setuid(UNPRIVILEGED_ID) == 0 && work();
        _exit(ok ? 0 : 1);
    }
    int status = -1;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

} // namespace velk_test

#endif
