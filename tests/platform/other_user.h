// Runs test code as an unprivileged user. Permission bits and lease ownership do not
// bind root, so tests of "may not write" or "not the owner" need another user.
#pragma once

#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace filestest {

constexpr uid_t kNobody = 65534;

// For a forked child of root: carries on as `uid` and stays visible in /proc to that
// user's other processes (a change of user makes a process undumpable).
inline void BecomeUser(uid_t uid) {
  if (setgid(uid) != 0 || setuid(uid) != 0) _exit(125);
  prctl(PR_SET_DUMPABLE, 1);
}

// Runs `body` (returning 0..124) as ourselves when we are not root, else in a forked
// child as nobody, and returns its result; -1 when the child died.
template <typename Body>
int RunAsUnprivileged(Body body) {
  if (geteuid() != 0) return body();
  pid_t pid = fork();
  if (pid == 0) {
    BecomeUser(kNobody);
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace filestest
