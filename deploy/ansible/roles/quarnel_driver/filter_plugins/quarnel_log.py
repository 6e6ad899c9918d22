"""Filters of the quarnel_driver role: the installer's run log (QUARNEL_LOG,
one JSON object per line), quarnel-check's report, and the host folder's
safety."""

import json
import posixpath
import stat as stat_module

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
                "databaseWhy": event.get("databaseWhy", (database or {}).get("why", "")),
                "simulator": event.get("simulator", ""),
                "simulatorWhy": event.get("simulatorWhy", ""),
                "written": [f["file"] for f in pending if f["result"] in WRITTEN],
                "same": len([f for f in pending if f["result"] == "same"]),
                "kept": [f["file"] for f in pending if f["result"] == "kept"],
                "failed": [f for f in pending if f["result"] in NOT_WRITTEN and not f.get("share")],
                "simulatorFailed": [f for f in pending if f["result"] in NOT_WRITTEN and f.get("share")],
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
    line += _simulator_failure(copy)
    return line


def _simulator_failure(copy):
    """The simulator data's failure of a copy, for its line ('' when none)."""
    if not copy.get("simulatorFailed") and copy.get("simulator") != "failed":
        return ""
    text = "; its simulator data was not copied"
    if copy.get("simulatorWhy"):
        text += " (" + copy["simulatorWhy"] + ")"
    if copy.get("simulatorFailed"):
        text += ": " + ", ".join(_failed_file(f) for f in copy["simulatorFailed"])
    return text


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
        if copy.get("databaseWhy"):
            line += ": " + copy["databaseWhy"]
    line += _simulator_failure(copy)
    return line


def quarnel_check_errors(result):
    """The errors of a quarnel-check --json run (a registered command
    result), one line each as the check writes them: FILE:LINE: [SECTION]
    KEY: message (code). A run that wrote no report gives its standard
    error (or output, or exit code) instead."""
    text = (result.get("stdout") or "").strip()
    if text.startswith("{"):
        try:
            report = json.loads(text)
        except ValueError:
            report = None
        if isinstance(report, dict):
            lines = []
            for problem in report.get("problems", []):
                if problem.get("severity") != "error":
                    continue
                place = problem.get("file") or ""
                if problem.get("line"):
                    place += ":%s" % problem["line"]
                where = ""
                if problem.get("section"):
                    where += "[%s] " % problem["section"]
                if problem.get("key"):
                    where += "%s: " % problem["key"]
                lines.append("%s: %s%s (%s)" % (place, where, problem.get("message", ""), problem.get("code", "")))
            if lines:
                return lines
    for stream in ("stderr", "stdout"):
        lines = [line for line in (result.get(stream) or "").splitlines() if line.strip()]
        if lines:
            return lines
    return ["quarnel-check ended with exit code %s and said nothing" % result.get("rc")]


def quarnel_folders_up(path):
    """`path` and every folder above it, from the root down."""
    path = posixpath.normpath(path)
    folders = []
    while True:
        folders.append(path)
        parent = posixpath.dirname(path)
        if parent == path:
            break
        path = parent
    return list(reversed(folders))


def quarnel_unsafe_folders(results, uid):
    """Why the host folder (the last of `results`, the stat results of
    quarnel_folders_up) is not safe for programs that run as `uid`: one
    sentence per folder that someone else could change; empty when safe.
    Every folder must belong to `uid` or root; the host folder must be
    writable by no one else, the folders above it only with the sticky bit
    (then no one else can rename what lies in them). A link is refused: what
    it points to could be another folder tomorrow. Folders that do not exist
    yet are made by the role."""
    problems = []
    for index, result in enumerate(results):
        path = result.get("item", "")
        st = result.get("stat", {})
        if not st.get("exists"):
            continue
        last = index == len(results) - 1
        owner = st.get("uid")
        mode = int(st.get("mode", "0"), 8)
        if st.get("islnk"):
            problems.append("%s is a symbolic link" % path)
            continue
        if not st.get("isdir"):
            problems.append("%s is not a folder" % path)
            continue
        if owner not in (uid, 0) or (last and owner != uid and uid != 0):
            problems.append("%s belongs to %s (uid %s), not to the user the installer runs as"
                            % (path, st.get("pw_name", "another user"), owner))
        others_write = mode & (stat_module.S_IWGRP | stat_module.S_IWOTH)
        if others_write and (last or not mode & stat_module.S_ISVTX):
            problems.append("%s can be written by %s (mode %04o)"
                            % (path, "others" if mode & stat_module.S_IWOTH else "its group", mode))
    return problems


class FilterModule:
    """The quarnel_driver role's filters."""

    def filters(self):
        return {
            "quarnel_log_summary": quarnel_log_summary,
            "quarnel_copy_line": quarnel_copy_line,
            "quarnel_failure_line": quarnel_failure_line,
            "quarnel_check_errors": quarnel_check_errors,
            "quarnel_folders_up": quarnel_folders_up,
            "quarnel_unsafe_folders": quarnel_unsafe_folders,
        }
