// Signals as the shell set them: a signal ignored when a program starts (nohup's SIGHUP, the
// SIGINT and SIGQUIT of a background job that a script started) stays ignored, so that every
// program of the game's ends only on the signals its user left it.
#pragma once

// Installs `handler` for `signal_number` with sigaction's `flags` (SA_RESTART, SA_RESETHAND),
// unless the signal is ignored now: then it stays ignored. Returns whether it was installed.
bool catch_signal_unless_ignored(int signal_number, void (*handler)(int), int flags);
