# Watches a folder as another user would, with inotify, and tries to open for reading every
# save's temporary file the moment it appears. Prints "watching" once the watch is set, and when
# its standard input closes, a last line "opened N denied N gone N read N": the files it could
# open, those it was refused, those gone before it tried, and the bytes it read from the ones it
# opened. Run as `python3 -c "$(cat temporary_watcher.py)" FOLDER`, so that the user it runs as
# needs no access to this file.
import ctypes
import os
import select
import struct
import sys

IN_CREATE = 0x100
EVENT = struct.Struct("iIII")

folder = os.fsencode(sys.argv[1])
libc = ctypes.CDLL(None, use_errno=True)
watch = libc.inotify_init1(os.O_CLOEXEC)
if watch < 0 or libc.inotify_add_watch(watch, folder, IN_CREATE) < 0:
    print("cannot watch", sys.argv[1] + ":", os.strerror(ctypes.get_errno()), flush=True)
    sys.exit(2)
print("watching", flush=True)

opened, denied, gone = [], 0, 0
while True:
    ready, _, _ = select.select([watch, sys.stdin], [], [])
    if sys.stdin in ready:
        break
    events = os.read(watch, 1 << 16)
    pos = 0
    while pos < len(events):
        _, _, _, length = EVENT.unpack_from(events, pos)
        name = events[pos + EVENT.size : pos + EVENT.size + length].rstrip(b"\0")
        pos += EVENT.size + length
        if b".havenlist-save." not in name:
            continue
        try:
            opened.append(os.open(os.path.join(folder, name), os.O_RDONLY | os.O_NONBLOCK))
        except PermissionError:
            denied += 1
        except FileNotFoundError:
            gone += 1

# Whatever a save wrote after the watcher got in is there to read now.
read = sum(len(os.read(fd, 1 << 30)) for fd in opened)
print(f"opened {len(opened)} denied {denied} gone {gone} read {read}", flush=True)
