"""The sample tools' command-line sizes and tolerances: positive finite numbers."""

import argparse
import math


def positiveNumber(what):
    """An argparse type that refuses zero, negatives, nan and inf as usage errors."""
    def parse(text):
        try:
            value = float(text)
        except ValueError:
            value = math.nan
        if not (math.isfinite(value) and value > 0):
            raise argparse.ArgumentTypeError("%s must be a positive finite number, not %r" % (what, text))
        return value
    return parse
