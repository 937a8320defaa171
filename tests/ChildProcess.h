// A piece of a test run in a child process, so that what it does to its process (a
// file-size or address-space limit, a signal, a hang) cannot reach the test program.
#pragma once

#ifndef _WIN32

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>

namespace ChildProcess {

// Runs `body` in a child that is killed after `seconds`; the child ends with body's
// result, without running any destructor of the test (a temporary directory's would
// remove the files the parent is to look at). Returns the wait status.
inline int Run(const std::function<int()>& body, unsigned seconds = 30) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    ::alarm(seconds);
    ::_exit(body());
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

// How the child ended, for failure messages and comparisons.
inline std::string Ending(int status) {
  if (status == -1) return "not started";
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    return sig == SIGALRM ? std::string("timed out") : "signal " + std::to_string(sig);
  }
  return "status " + std::to_string(status);
}

}  // namespace ChildProcess

#endif  // !_WIN32
