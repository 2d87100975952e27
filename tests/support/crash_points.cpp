#include "support/crash_points.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

namespace {

constexpr int kCannotTrace = 3;
// A child that stops making progress (a lock taken over by fork, say) is ended after this
// long, so that a test fails instead of waiting for ever.
constexpr unsigned kGiveUpSeconds = 30;

volatile pid_t traced = 0;

void EndHungChild(int)
{
    if (traced > 0) kill(traced, SIGKILL);
}

CrashRun Trace(pid_t child, int call)
{
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) {
        if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotTrace) return CrashRun::Unavailable;
        return CrashRun::Failed;
    }
    if (ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) != 0)
        return CrashRun::Unavailable;
    int entered = 0;
    bool inside = false;  // system call stops come in pairs, entry and exit
    long pending = 0;     // a signal for the child, passed on
    for (;;) {
        ptrace(PTRACE_SYSCALL, child, nullptr, reinterpret_cast<void*>(pending));
        pending = 0;
        if (waitpid(child, &status, 0) != child) return CrashRun::Failed;
        if (WIFEXITED(status))
            return WEXITSTATUS(status) == 0 ? CrashRun::Finished : CrashRun::Failed;
        if (WIFSIGNALED(status)) return CrashRun::Failed;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            pending = WSTOPSIG(status);
            continue;
        }
        if (!inside && ++entered == call) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return CrashRun::Killed;
        }
        inside = !inside;
    }
}

}  // namespace

CrashRun RunKilledAtSystemCall(const std::function<void()>& work, int call)
{
    const pid_t child = fork();
    if (child < 0) return CrashRun::Unavailable;
    if (child == 0) {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(kCannotTrace);
        raise(SIGSTOP);  // the parent counts the system calls from here
        work();
        _exit(0);
    }

    struct sigaction watchdog {};
    struct sigaction previous {};
    watchdog.sa_handler = EndHungChild;
    sigaction(SIGALRM, &watchdog, &previous);
    traced = child;
    alarm(kGiveUpSeconds);
    const CrashRun run = Trace(child, call);
    alarm(0);
    traced = 0;
    sigaction(SIGALRM, &previous, nullptr);
    if (run == CrashRun::Failed || run == CrashRun::Unavailable) {
        kill(child, SIGKILL);  // a child still stopped or hung; reaped either way
        int status = 0;
        waitpid(child, &status, 0);
    }
    return run;
}

#else

CrashRun RunKilledAtSystemCall(const std::function<void()>&, int)
{
    return CrashRun::Unavailable;
}

#endif
