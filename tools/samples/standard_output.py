"""How the sample tools end when their standard output takes no more: its reader went away
(`| head`) or its device is full."""

import signal
import sys


def dropUnwrittenOutput():
    # What is still buffered can never be written; the interpreter's own last flush would try
    # again, print the error and end the run with status 120.
    sys.stdout = None


def closedOutput():
    """The exit status once the reader has gone: no message, as nobody asked for more, and the
    status a shell reports for a process that SIGPIPE ended."""
    dropUnwrittenOutput()
    return 128 + signal.SIGPIPE


def outputFailed(prog, error):
    """The exit status once writing standard output failed with the OSError error, that of a
    full device for one: a message, no traceback."""
    dropUnwrittenOutput()
    print("%s: standard output: %s" % (prog, error.strerror or error), file=sys.stderr)
    return 1
