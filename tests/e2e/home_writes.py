#!/usr/bin/env python3
"""Who wrote into a folder: reads a trace of `strace -f` (file calls, execve
and the clones) and sorts every call that made, opened for writing, renamed,
linked or removed something below the folder by the process that made it.
A session bus that libdbus autolaunched (dbus-launch, dbus-daemon, both from
dbus-x11 or dbus) and everything it started count as the bus's; every other
process of the trace is the program's.

    home_writes.py <trace> <folder>

Prints one line per write, "program <path>" or "bus <path>", and exits 1 if
the program itself wrote below the folder.
"""
import re
import sys

WRITE_FLAGS = ("O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC")
# The calls that change a folder, with the index of the path argument that
# names what they change (rename: the new name; link and symlink: the link).
CHANGES = {
    "open": 0, "openat": 1, "creat": 0, "mkdir": 0, "mkdirat": 1,
    "rename": 1, "renameat": 3, "renameat2": 3, "link": 1, "linkat": 3,
    "symlink": 1, "symlinkat": 2, "unlink": 0, "unlinkat": 1, "rmdir": 0,
}
# For the *at calls, the index of the folder argument that a relative path
# is taken in (strace -y writes it as 3</its/path> or AT_FDCWD</cwd>).
AT_FOLDER = {"openat": 0, "mkdirat": 0, "renameat": 2, "renameat2": 2,
             "linkat": 2, "symlinkat": 1, "unlinkat": 0}
LINE = re.compile(r"^(\d+)\s+(?:<\.\.\. )?(\w+)(?: resumed>|\()(.*)$")
RESULT = re.compile(r"\)\s+=\s+(-?\d+)")


def args_of(text):
    """The call's arguments as written by strace, split at top-level commas."""
    out, depth, cur, quoted, escaped = [], 0, "", False, False
    for ch in text:
        if quoted:
            cur += ch
            if escaped:
                escaped = False
            elif ch == "\\":
                escaped = True
            elif ch == '"':
                quoted = False
            continue
        if ch == '"':
            quoted = True
        elif ch in "([{":
            depth += 1
        elif ch in ")]}":
            if depth == 0:
                break
            depth -= 1
        elif ch == "," and depth == 0:
            out.append(cur.strip())
            cur = ""
            continue
        cur += ch
    out.append(cur.strip())
    return out


def path_arg(arg):
    m = re.match(r'^(?:\d+<[^>]*>)?"(.*)"$', arg)
    if not m:
        return None
    return m.group(1).encode().decode("unicode_escape")


def folder_arg(arg):
    m = re.match(r"^(?:AT_FDCWD|\d+)<(.*)>$", arg)
    return m.group(1) if m else None


def joined(folder, path):
    if path.startswith("/") or folder is None:
        return path
    return folder.rstrip("/") + "/" + path


def main():
    trace, folder = sys.argv[1], sys.argv[2].rstrip("/") + "/"
    parent, programs, pending, writes, cwd = {}, {}, {}, [], {}
    with open(trace, errors="replace") as f:
        for line in f:
            m = LINE.match(line)
            if not m:
                continue
            pid, call, rest = int(m.group(1)), m.group(2), m.group(3)
            if "<unfinished ...>" in rest:
                pending[(pid, call)] = rest
                continue
            if line[len(m.group(1)):].lstrip().startswith("<..."):
                rest = pending.pop((pid, call), "") + rest
            r = RESULT.search(rest)
            if not r or int(r.group(1)) < 0:
                continue
            args = args_of(rest.replace("<unfinished ...>", ""))
            if call in ("clone", "clone3", "fork", "vfork"):
                parent[int(r.group(1))] = pid
                if pid in cwd:
                    cwd[int(r.group(1))] = cwd[pid]
            elif call == "chdir":
                cwd[pid] = joined(cwd.get(pid), path_arg(args[0]) or "")
            elif call == "fchdir":
                cwd[pid] = folder_arg(args[0])
            elif call == "execve":
                programs[pid] = (path_arg(args[0]) or "").rsplit("/", 1)[-1]
            elif call in CHANGES and len(args) > CHANGES[call]:
                if call in ("open", "openat") and not any(f in rest for f in WRITE_FLAGS):
                    continue
                path = path_arg(args[CHANGES[call]])
                if path is not None:
                    at = AT_FOLDER.get(call)
                    path = joined(folder_arg(args[at]) if at is not None else cwd.get(pid), path)
                if path and (path + "/").startswith(folder):
                    writes.append((pid, path))

    def of_bus(pid):
        seen = set()
        while pid is not None and pid not in seen:
            seen.add(pid)
            if programs.get(pid, "").startswith("dbus-"):
                return True
            pid = parent.get(pid)
        return False

    own = False
    for pid, path in writes:
        who = "bus" if of_bus(pid) else "program"
        own = own or who == "program"
        print(who, path)
    return 1 if own else 0


if __name__ == "__main__":
    sys.exit(main())
