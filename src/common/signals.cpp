// Signals as the shell set them: one ignored at the start stays ignored.
#include "common/signals.h"

#include <csignal>

bool catch_signal_unless_ignored(int signal_number, void (*handler)(int), int flags)
{
    struct sigaction now {};
    if (sigaction(signal_number, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) {
        return false;
    }
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    return sigaction(signal_number, &action, nullptr) == 0;
}
