"""Writing a file under a fresh name beside it, so that a failed or stopped run leaves the old file whole."""

import contextlib
import os
import secrets
import signal

# The ways a user or a terminal stops a run.
STOP_SIGNALS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)


class Stopped(BaseException):
    """A stop signal (its number in args[0]), unwinding so that every partial file is removed on the way out.

    A BaseException, so that the handlers of write errors let it pass."""


def stopOnSignal(signum, frame):
    # A second stop must not cut the removal of the partial file short.
    for number in STOP_SIGNALS:
        signal.signal(number, signal.SIG_IGN)
    raise Stopped(signum)


def catchStopSignals():
    for number in STOP_SIGNALS:
        # A signal that whoever started the run ignores (nohup) stays ignored.
        if signal.getsignal(number) != signal.SIG_IGN:
            signal.signal(number, stopOnSignal)


def createUniqueFile(folder, name):
    """A new empty file beside `name` whose name no other file had; O_EXCL makes it ours alone,
    so two runs on one target never share it, and the umask gives it the usual permissions."""
    while True:
        path = os.path.join(folder, ".%s.%s.partial" % (name, secrets.token_hex(6)))
        with contextlib.suppress(FileExistsError):
            os.close(os.open(path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o666))
            return path


@contextlib.contextmanager
def partialFile(target):
    """Yields the name of a new file beside target to write in full and then os.replace over
    target; whatever leaves the block before that (an error, a refusal, a stop signal) removes it."""
    folder, name = os.path.split(target)
    partial = None
    try:
        # Stop signals wait while the file is made, so that none lands between its creation and
        # the assignment the removal below relies on.
        held = signal.pthread_sigmask(signal.SIG_BLOCK, STOP_SIGNALS)
        try:
            partial = createUniqueFile(folder or os.curdir, name)
        finally:
            signal.pthread_sigmask(signal.SIG_SETMASK, held)
        yield partial
    finally:
        if partial is not None:
            with contextlib.suppress(FileNotFoundError):
                os.remove(partial)
