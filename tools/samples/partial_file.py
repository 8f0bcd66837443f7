"""Writing a file under a fresh name beside it, so that a failed or stopped run leaves the old file whole."""

import contextlib
import os
import secrets
import signal
import stat

# Every signal whose default action ends the process and that a handler can catch.  Left out:
# SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS and SIGABRT, which a fault or a check inside the
# process raises and which a handler that returns would only meet again; SIGXFSZ, which Python
# ignores so that a file size limit is a write error, reported and cleaned up as such.
STOP_SIGNALS = (signal.SIGHUP, signal.SIGINT, signal.SIGQUIT, signal.SIGTERM, signal.SIGUSR1, signal.SIGUSR2,
                signal.SIGALRM, signal.SIGPIPE, signal.SIGVTALRM, signal.SIGPROF, signal.SIGXCPU, signal.SIGIO,
                signal.SIGPWR, signal.SIGSTKFLT) + tuple(range(signal.SIGRTMIN, signal.SIGRTMAX + 1))

stopping = False


class Stopped(BaseException):
    """A stop signal (its number in args[0]), unwinding so that every partial file is removed on the way out.

    A BaseException, so that the handlers of write errors let it pass."""


def stopOnSignal(signum, frame):
    # Only the first stop unwinds: a second one must not cut the removal of the partial file short.
    global stopping
    if not stopping:
        stopping = True
        raise Stopped(signum)


def catchStopSignals():
    for number in STOP_SIGNALS:
        # A signal that whoever started the run ignores (nohup) stays ignored.  SIGPIPE is
        # ignored by Python itself, whoever started the run.
        if number == signal.SIGPIPE or signal.getsignal(number) != signal.SIG_IGN:
            signal.signal(number, stopOnSignal)


def signalName(number):
    """SIGTERM, SIGQUIT, ...; the real-time signals have no names of their own but SIGRTMIN and SIGRTMAX."""
    if number in set(signal.Signals):
        return signal.Signals(number).name
    return "SIGRTMIN+%d" % (number - signal.SIGRTMIN)


def createUniqueFile(folder):
    """A new empty file in folder whose name no other file had; O_EXCL makes it ours alone,
    so two runs on one target never share it, and the umask gives it the usual permissions.
    The name does not grow with the target's, so any name the file system takes can be written."""
    while True:
        path = os.path.join(folder, ".%s.partial" % secrets.token_hex(6))
        with contextlib.suppress(FileExistsError):
            os.close(os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o666))
            return path


@contextlib.contextmanager
def partialFile(target):
    """Yields the name of a new file beside the file that target names (through any symbolic links)
    to write in full and then pass to replaceTarget; whatever leaves the block before that (an
    error, a refusal, a stop signal) removes it."""
    partial = None
    try:
        # Stop signals wait while the file is made, so that none lands between its creation and
        # the assignment the removal below relies on.
        held = signal.pthread_sigmask(signal.SIG_BLOCK, STOP_SIGNALS)
        try:
            partial = createUniqueFile(os.path.dirname(os.path.realpath(target)))
        finally:
            signal.pthread_sigmask(signal.SIG_SETMASK, held)
        yield partial
    finally:
        if partial is not None:
            with contextlib.suppress(FileNotFoundError):
                os.remove(partial)


def replaceTarget(partial, target):
    """Renames the complete partial file over the file that target names: a symbolic link stays
    a link to the new file, and a file that was there gives it its permission bits."""
    real = os.path.realpath(target)
    with contextlib.suppress(FileNotFoundError):
        os.chmod(partial, stat.S_IMODE(os.stat(real).st_mode))
    os.replace(partial, real)
