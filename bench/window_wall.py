#!/usr/bin/env python3
"""Wall time of one search in the window, from the Enter key to the window being idle.

usage: window_wall.py capture X Y FILE      saves the pixels of a 16x16 square at X, Y
       window_wall.py enter PID X Y FILE    presses Enter and waits until the square shows
                                            FILE's pixels again and the window's main thread
                                            has used no CPU for a while

The square is taken where the window shows something only when a search has ended (its
collapse button). `enter` prints two figures in seconds, measured from the key press:
"ended" (the square shows the end) and "idle" (the main thread's last CPU use before a
quiet stretch of QUIET seconds, 0.3 unless set). Uses libX11 and libXtst through ctypes,
so the key press and the clock are in one process.
"""
import ctypes
import os
import sys
import time

SIZE = 16
POLL = 0.002
QUIET = float(os.environ.get("QUIET", "0.3"))
TIMEOUT = float(os.environ.get("TIMEOUT", "600"))

x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
xtst = ctypes.cdll.LoadLibrary("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                          ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XGetPixel.restype = ctypes.c_ulong
x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
x11.XDestroyImage.argtypes = [ctypes.c_void_p]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.restype = ctypes.c_ubyte
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

ALL_PLANES = 0xFFFFFFFF
Z_PIXMAP = 2

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("window_wall: no X display")
root = x11.XDefaultRootWindow(display)


def square(x, y):
    image = x11.XGetImage(display, root, x - SIZE // 2, y - SIZE // 2, SIZE, SIZE, ALL_PLANES,
                          Z_PIXMAP)
    if not image:
        return b""
    pixels = bytes(b for i in range(SIZE) for j in range(SIZE)
                   for b in x11.XGetPixel(image, i, j).to_bytes(4, "little"))
    x11.XDestroyImage(image)
    return pixels


def main_thread_ns(pid):
    with open(f"/proc/{pid}/task/{pid}/schedstat") as f:
        return int(f.read().split()[0])


def enter(pid, x, y, reference):
    keycode = x11.XKeysymToKeycode(display, x11.XStringToKeysym(b"Return"))
    start = time.perf_counter()
    xtst.XTestFakeKeyEvent(display, keycode, 1, 0)
    xtst.XTestFakeKeyEvent(display, keycode, 0, 0)
    x11.XSync(display, 0)
    ended = None
    last_cpu = main_thread_ns(pid)
    last_busy = time.perf_counter()
    while True:
        time.sleep(POLL)
        now = time.perf_counter()
        cpu = main_thread_ns(pid)
        if cpu != last_cpu:
            last_cpu = cpu
            last_busy = now
        if ended is None and square(x, y) == reference:
            ended = now
        if ended is not None and now - last_busy >= QUIET:
            break
        if now - start > TIMEOUT:
            sys.exit("window_wall: the search did not end")
    print(f"ended {ended - start:.3f} idle {max(ended, last_busy) - start:.3f}")


if sys.argv[1:2] == ["capture"] and len(sys.argv) == 5:
    pixels = square(int(sys.argv[2]), int(sys.argv[3]))
    with open(sys.argv[4], "wb") as f:
        f.write(pixels)
elif sys.argv[1:2] == ["enter"] and len(sys.argv) == 6:
    with open(sys.argv[5], "rb") as f:
        enter(int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), f.read())
else:
    sys.exit(__doc__)
