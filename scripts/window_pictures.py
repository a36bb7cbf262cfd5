#!/usr/bin/env python3
"""Pictures of the demo installer's real window, page by page.

Starts Xvfb, runs the self-contained demo installer with SDL's X11 driver and walks it with
synthesized key presses (xdotool), as a keyboard-only user would. At each page it waits until
the window's picture has stopped changing, grabs it with xwd and writes it as a PNG. The
installation goes into a scratch home folder that is removed afterwards.

    scripts/window_pictures.py <build dir> <output folder> [en|de]

Needs Xvfb, xdotool and xwd (scripts/deps.sh installs them) and python3 alone: the XWD file
is converted to PNG here.
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

WINDOW_TITLE = "VELK Demo Setup"
# The middle of the demo's bottom-left button (Quit, and About on the last page), in both
# languages.
ABOUT_BUTTON = (128, 389)
QUIT_BUTTON = ABOUT_BUTTON
# A point of the options page's Install button in both languages.
INSTALL_BUTTON = (515, 389)


def xwd_to_png(xwd):
    """A PNG file (bytes) of a ZPixmap XWD dump with 24 or 32 bits per pixel."""
    fields = struct.unpack(">25I", xwd[:100])
    header_size, _version, pixmap_format, _depth, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    red_mask, green_mask, blue_mask = fields[14], fields[15], fields[16]
    colours = fields[19]
    if pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise ValueError("unsupported XWD picture (format %d, %d bits)" %
                         (pixmap_format, bits_per_pixel))
    data = xwd[header_size + colours * 12:]
    step = bits_per_pixel // 8
    order = "little" if byte_order == 0 else "big"

    def shift_of(mask):
        return (mask & -mask).bit_length() - 1

    shifts = [(mask, shift_of(mask)) for mask in (red_mask, green_mask, blue_mask)]
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        line = data[y * bytes_per_line:y * bytes_per_line + width * step]
        for x in range(0, width * step, step):
            pixel = int.from_bytes(line[x:x + step], order)
            for mask, shift in shifts:
                rows.append((pixel & mask) >> shift)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


class Session:
    def __init__(self, env):
        self.env = env
        self.window = None

    def xdotool(self, *words):
        result = subprocess.run(["xdotool"] + list(words), env=self.env,
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        return result.stdout.decode()

    def grab(self):
        result = subprocess.run(["xwd", "-silent", "-id", self.window], env=self.env,
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        return result.stdout if result.returncode == 0 else b""

    def settled(self, timeout=20.0):
        """The window's picture once three grabs in a row are the same."""
        end = time.time() + timeout
        last, same = b"", 0
        while time.time() < end:
            now = self.grab()
            same = same + 1 if now and now == last else 0
            if same >= 2:
                return now
            last = now
            time.sleep(0.25)
        return last

    def click(self, px, py, timeout=20.0):
        """Clicks at a point of the window, then waits until its picture changes."""
        before = self.settled()
        self.xdotool("mousemove", "--window", self.window, str(px), str(py), "click", "1")
        self.changed(before, "a click at %d, %d" % (px, py), timeout)

    def changed(self, before, what, timeout, must_change=True):
        end = time.time() + timeout
        while time.time() < end:
            time.sleep(0.1)
            now = self.grab()
            if now != before:  # a new picture, or the window is gone
                return
        if must_change:
            sys.exit("the wizard did not react to " + what)

    def key(self, name, timeout=20.0, must_change=True):
        """Presses a key once the window is still, then waits until its picture changes."""
        before = self.settled()
        self.xdotool("key", "--window", self.window, name)
        self.changed(before, name, timeout, must_change)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    build, out = sys.argv[1], sys.argv[2]
    language = sys.argv[3] if len(sys.argv) > 3 else "en"
    installer = os.path.join(build, "demo", "velk-demo-installer")
    for program in ("Xvfb", "xdotool", "xwd"):
        if shutil.which(program) is None:
            sys.exit("%s is not installed (scripts/deps.sh installs it)" % program)
    os.makedirs(out, exist_ok=True)

    # The scratch folder is the home folder itself, so that the path the options page shows
    # stays short.
    scratch = tempfile.mkdtemp(prefix="home-")
    # No reset when the last client leaves, no key repeat: as the tests' X server
    # (tests/support/x11_session.h says why).
    read_fd, write_fd = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "800x600x24",
                               "-nolisten", "tcp", "-noreset", "-r"],
                              pass_fds=(write_fd,),
                              stderr=subprocess.DEVNULL)
    os.close(write_fd)
    display = os.read(read_fd, 64).decode().strip()
    os.close(read_fd)
    child = None
    try:
        home = scratch
        os.makedirs(os.path.join(home, "Desktop"))
        runtime = os.path.join(scratch, ".runtime")
        os.makedirs(runtime, mode=0o700)
        env = dict(os.environ)
        env.pop("VELK_HEADLESS", None)
        env.update({"DISPLAY": ":" + display, "SDL_VIDEODRIVER": "x11",
                    "SDL_AUDIODRIVER": "dummy", "HOME": home,
                    "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
                    "XDG_CONFIG_HOME": os.path.join(home, ".config"),
                    "XDG_STATE_HOME": os.path.join(home, ".local", "state"),
                    "XDG_DESKTOP_DIR": os.path.join(home, "Desktop"),
                    "XDG_RUNTIME_DIR": runtime})
        child = subprocess.Popen([installer], env=env, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        x = Session(env)
        end = time.time() + 120
        while time.time() < end and x.window is None:
            time.sleep(0.5)
            found = x.xdotool("search", "--onlyvisible", "--name", WINDOW_TITLE).split()
            if len(found) == 1:
                time.sleep(1.0)
                again = x.xdotool("search", "--onlyvisible", "--name", WINDOW_TITLE).split()
                if again == found:
                    x.window = found[0]
        if x.window is None:
            sys.exit("no wizard window appeared")
        # Without a window manager the window is given the keyboard focus here.
        for _ in range(20):
            x.xdotool("windowfocus", x.window)
            time.sleep(0.5)
            if x.xdotool("getwindowfocus").strip() == x.window:
                break

        def picture(name):
            path = os.path.join(out, name + ".png")
            with open(path, "wb") as f:
                f.write(xwd_to_png(x.settled()))
            print("wrote", path)

        suffix = "" if language == "en" else "-" + language
        if language == "en":
            picture("1-language")
        else:
            x.key("Tab")
        x.key("Return")
        for name in ("2-licence", "3-release-notes", "4-install-type"):
            picture(name + suffix)
            # The licence's text has the focus, and only Agree accepts it: Shift+Tab reaches it.
            if name == "2-licence":
                x.key("shift+Tab")
            x.key("Return")
        # Run as root, the first control of the options is the system-wide folder: untick it so
        # that the picture shows the user's own folder, as an ordinary user sees it.
        if os.geteuid() == 0:
            x.key("Tab")
            x.key("space")
            x.key("shift+Tab", 3.0, must_change=False)
        picture("5-options" + suffix)
        # The question whether to leave, over the page it dims; Escape answers No.
        x.click(*QUIT_BUTTON)
        picture("5-quit" + suffix)
        x.key("Escape")
        x.click(*INSTALL_BUTTON)
        picture("6-installing" + suffix)
        x.key("Return")
        picture("7-readme" + suffix)
        # Quit has become About: its box. The installation is complete; the run is ended here.
        x.click(*ABOUT_BUTTON)
        picture("8-about" + suffix)
    finally:
        if child is not None:
            child.kill()
            child.wait()
        server.terminate()
        server.wait()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
