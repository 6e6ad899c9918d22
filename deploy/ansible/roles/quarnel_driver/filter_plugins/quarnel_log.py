"""Filters that read the installer's run log (QUARNEL_LOG, one JSON object per line)."""

import json

# Per-file results that mean a file was written.
WRITTEN = ("copied",)
# Per-file results that mean a file that should have been written was not.
NOT_WRITTEN = ("failed", "notAttempted")


def _events(text):
    events = []
    for number, line in enumerate(text.splitlines(), 1):
        line = line.strip()
        if not line:
            continue
        try:
            events.append(json.loads(line))
        except ValueError as error:
            raise ValueError("run log line %d is not JSON: %s" % (number, error)) from error
    return events


def _file(event):
    entry = {
        "file": event.get("destination", ""),
        "result": event.get("result", ""),
        "destinationWas": event.get("destinationWas", ""),
    }
    if event.get("share"):
        entry["share"] = True
    if event.get("error"):
        entry["error"] = event["error"]
    return entry


def quarnel_log_summary(text):
    """What one unattended run did, from its log: per copy the status and the
    files written, kept and failed; `changed` when some file was written."""
    copies = []
    pending = []  # per-file events since the last target outcome
    database = None
    exit_code = None
    for event in _events(text):
        kind = event.get("event")
        if kind == "copy":
            pending.append(_file(event))
        elif kind == "database":
            database = event
        elif kind == "target" and "status" in event:
            # The outcome of one copy: the per-file lines before it are its own.
            copies.append({
                "displayName": event.get("displayName", ""),
                "installFolder": event.get("installFolder", ""),
                "status": event["status"],
                "failure": event.get("failure", ""),
                "database": (database or {}).get("state", event.get("database", "")),
                "written": [f["file"] for f in pending if f["result"] in WRITTEN],
                "same": len([f for f in pending if f["result"] == "same"]),
                "kept": [f["file"] for f in pending if f["result"] == "kept"],
                "failed": [f for f in pending if f["result"] in NOT_WRITTEN],
            })
            pending = []
            database = None
        elif kind == "end":
            exit_code = event.get("exitCode")
    written = sum(len(c["written"]) for c in copies)
    return {
        "copies": copies,
        "changed": written > 0,
        "written": written,
        "kept": sum(len(c["kept"]) for c in copies),
        "failedCopies": [c for c in copies if c["status"] != "installed"],
        "exitCode": exit_code,
    }


def quarnel_copy_line(copy):
    """One copy of a summary as a line of the play's report."""
    line = "%s (%s): %s, %d file(s) written, %d already the same" % (
        copy["installFolder"], copy["displayName"], copy["status"], len(copy["written"]), copy["same"])
    if copy["kept"]:
        line += ", kept because newer: " + ", ".join(copy["kept"])
    if copy["failed"]:
        line += ", not written: " + ", ".join(_failed_file(f) for f in copy["failed"])
    return line


def _failed_file(entry):
    return "%s (%s%s)" % (entry["file"], entry["result"], ": " + entry["error"] if entry.get("error") else "")


def quarnel_failure_line(copy):
    """A failed copy of a summary: its status and the files that failed."""
    line = "%s (%s): %s" % (copy["installFolder"], copy["displayName"], copy["status"])
    if copy["failure"]:
        line += " (" + copy["failure"] + ")"
    if copy["failed"]:
        line += "; failing files: " + ", ".join(_failed_file(f) for f in copy["failed"])
    if copy["status"] == "databaseFailed":
        line += "; the files stay, the driver database was not updated"
    return line


class FilterModule:
    """The quarnel_driver role's filters."""

    def filters(self):
        return {
            "quarnel_log_summary": quarnel_log_summary,
            "quarnel_copy_line": quarnel_copy_line,
            "quarnel_failure_line": quarnel_failure_line,
        }
