"""The clock's test report, as both hosts write it, and its readings' times.

The clock writes these lines where CORVANEL_TEST_REPORT points:
    now HH:MM:SS.mmm                 each reading of the clock
    activate                         an activation; its reading follows
    label visible=1 x=8 ... family=  the label's state, the family last
"""

import re


class Report:
    def __init__(self, path):
        self.path = path

    def lines(self):
        try:
            with open(self.path, encoding="utf-8") as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def readings(self):
        """Every reading of the clock, as "HH:MM:SS.mmm"."""
        return [line.split()[1] for line in self.lines() if line.startswith("now ")]

    def activations(self):
        """The reading taken at each activation of the window."""
        lines = self.lines()
        return [lines[i + 1].split()[1] for i, line in enumerate(lines[:-1])
                if line == "activate" and lines[i + 1].startswith("now ")]

    def ticks(self):
        """The ticks' readings as (seconds of the day, ms): the creation's
        reading and those the activations take are left out."""
        out, skip_next = [], True
        for line in self.lines():
            if line == "activate":
                skip_next = True
            elif line.startswith("now "):
                if not skip_next:
                    out.append(seconds_and_ms(line.split()[1]))
                skip_next = False
        return out

    def label(self):
        """The last label state reported, as a dict of ints and the family."""
        lines = [line for line in self.lines() if line.startswith("label ")]
        if not lines:
            raise AssertionError(f"{self.path}: no label report")
        head, _, family = lines[-1].partition(" family=")
        fields = dict(kv.split("=", 1) for kv in head.split()[1:])
        out = {k: (int(v) if re.fullmatch(r"-?\d+", v) else v) for k, v in fields.items()}
        out["family"] = family
        return out

    def label_rect(self):
        label = self.label()
        return label["x"], label["y"], label["w"], label["h"]


def seconds_and_ms(reading):
    """"HH:MM:SS.mmm" as (seconds of the day, ms)."""
    hms, _, ms = reading.partition(".")
    h, m, s = (int(v) for v in hms.split(":"))
    return h * 3600 + m * 60 + s, int(ms or 0)


def seconds_of(text):
    """A reading's seconds of the day, its milliseconds dropped."""
    h, m, s = (int(v) for v in text.split(".")[0].split(":"))
    return h * 3600 + m * 60 + s
