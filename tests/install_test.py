#!/usr/bin/python3
"""Tolvane installed into a temporary prefix, as a system-wide install would be.

install   the files land where the program and the desktop look for them.
settings  the installed program, run by a user who cannot write its directory, keeps
          "Tolvane.ini" in that user's configuration directory across restarts.
deb       the Debian package holds exactly the installed files and names its libraries.

Usage: install_test.py BUILD_DIR SOURCE_DIR {install|settings|deb}
Exits 77 (a skipped test) when the machine lacks what a check needs.
"""

import os
import pwd
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
INSTALLED = [
    "bin/tolvane",
    "share/applications/tolvane.desktop",
    "share/icons/hicolor/scalable/apps/tolvane.svg",
    "share/metainfo/tolvane.metainfo.xml",
    "share/tolvane/Tolvane.bin",
]
SIGTERM_CAUGHT = 1 << (signal.SIGTERM - 1)


def skip(why):
    print(f"SKIPPED: {why}")
    sys.exit(SKIP)


def install(build, prefix):
    subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True,
                   stdout=subprocess.DEVNULL)


def files_under(root):
    found = []
    for folder, _, names in os.walk(root):
        found += [os.path.relpath(os.path.join(folder, n), root) for n in names]
    return sorted(found)


def same_bytes(a, b):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        return fa.read() == fb.read()


def check_install(build, source):
    with tempfile.TemporaryDirectory() as prefix:
        install(build, prefix)
        assert files_under(prefix) == INSTALLED, files_under(prefix)
        assert os.access(os.path.join(prefix, "bin/tolvane"), os.X_OK)
        # The desktop shows the very drawing the windows use, and the listing embeds the
        # routine the build assembled.
        assert same_bytes(os.path.join(prefix, INSTALLED[2]), os.path.join(source, "data/tolvane.svg"))
        assert same_bytes(os.path.join(prefix, INSTALLED[4]), os.path.join(build, "Tolvane.bin"))

        if shutil.which("desktop-file-validate"):
            subprocess.run(["desktop-file-validate", os.path.join(prefix, INSTALLED[1])], check=True)
        else:
            print("desktop-file-validate not found: the desktop entry is not validated")
        if shutil.which("appstreamcli"):
            result = subprocess.run(["appstreamcli", "validate", "--no-net", "--no-color",
                                     os.path.join(prefix, INSTALLED[3])],
                                    capture_output=True, text=True)
            # The component id is the desktop entry's plain name, not a reverse domain.
            issues = [line for line in result.stdout.splitlines()
                      if line[:2] in ("E:", "W:") and "cid-desktopapp-is-not-rdns" not in line]
            assert not issues, result.stdout
        else:
            print("appstreamcli not found: the metainfo is not validated")


class User:
    """Runs commands as a user who cannot write the installed program's directory."""

    def __init__(self, prefix):
        if os.geteuid() == 0:
            if not shutil.which("setpriv"):
                skip("running as root without setpriv: cannot run the program as another user")
            nobody = pwd.getpwnam("nobody")
            self.uid, self.gid = nobody.pw_uid, nobody.pw_gid
            self.prefix = ["setpriv", f"--reuid={self.uid}", f"--regid={self.gid}",
                           "--clear-groups", "--"]
        else:
            self.uid, self.gid = os.geteuid(), os.getegid()
            self.prefix = []
            os.chmod(os.path.join(prefix, "bin"), 0o555)

    def own(self, path):
        os.chown(path, self.uid, self.gid)


def run_until_ended(command, env):
    """Starts the program, waits until it can take the desktop's SIGTERM, sends it, and
    returns the exit status. Waits are bounded but never judged by their length."""
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, text=True)
    try:
        status_file = f"/proc/{process.pid}/status"
        for _ in range(600):
            if process.poll() is not None:
                break
            # setpriv execs the program in the same process; the program's handler is
            # installed before it starts up, and it ends by its Exit action.
            try:
                with open(status_file) as status:
                    fields = dict(line.split(":", 1) for line in status if ":" in line)
            except FileNotFoundError:  # it has just ended
                break
            if "tolvane" in fields["Name"] and int(fields["SigCgt"], 16) & SIGTERM_CAUGHT:
                break
            time.sleep(0.1)
        else:
            raise AssertionError("the program never became ready for SIGTERM")
        if process.poll() is None:
            process.send_signal(signal.SIGTERM)
        _, errors = process.communicate(timeout=60)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
    return process.returncode, errors


def read_lines(path):
    with open(path, "rb") as f:
        return f.read().split(b"\r\n")


def check_settings(build):
    top = tempfile.mkdtemp(prefix="tolvane-install-")
    try:
        os.chmod(top, 0o755)
        prefix = os.path.join(top, "prefix")
        install(build, prefix)
        user = User(prefix)
        home = os.path.join(top, "home")
        runtime = os.path.join(top, "runtime")
        for d in (home, runtime):
            os.mkdir(d, 0o700)
            user.own(d)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home,
               "XDG_CONFIG_HOME": os.path.join(home, ".config"), "XDG_RUNTIME_DIR": runtime,
               "QT_QPA_PLATFORM": "offscreen"}
        command = user.prefix + [os.path.join(prefix, "bin/tolvane")]
        ini = os.path.join(home, ".config/Tolvane/Tolvane.ini")

        # First run: no settings anywhere. The defaults are kept with the user, and the
        # first default directory is the home directory, which the user can write.
        status, errors = run_until_ended(command, env)
        assert status == 0, errors
        assert read_lines(ini) == [home.encode() + b"/", b" 0 ", b"False", b"False",
                                   b"P81", b"P80", b""], read_lines(ini)
        assert files_under(os.path.join(prefix, "bin")) == ["tolvane"]

        # Settings the user made: read at start, written back at exit in the program's
        # own form, and the same again after a restart.
        programs = os.path.join(home, "programs")
        os.mkdir(programs)
        user.own(programs)
        with open(ini, "wb") as f:
            f.write(programs.encode() + b"/\r\n1\r\ntrue\r\nTRUE\r\nP\r\nO\r\n")
        expected = [programs.encode() + b"/", b" 1 ", b"True", b"True", b"P", b"O", b""]
        for run in ("after the user's settings", "after a restart"):
            status, errors = run_until_ended(command, env)
            assert status == 0, errors
            assert read_lines(ini) == expected, (run, read_lines(ini))
        assert files_under(os.path.join(prefix, "bin")) == ["tolvane"]
    finally:
        subprocess.run(["chmod", "-R", "u+w", top])
        shutil.rmtree(top)


def check_deb(build):
    for tool in ("cpack", "dpkg-deb", "dpkg-shlibdeps"):
        if not shutil.which(tool):
            skip(f"{tool} not found (Debian packages dpkg-dev and cmake make the package)")
    with tempfile.TemporaryDirectory() as out:
        subprocess.run(["cpack", "--config", os.path.join(build, "CPackConfig.cmake"),
                        "-G", "DEB", "-B", out], check=True, cwd=build,
                       stdout=subprocess.DEVNULL)
        debs = [n for n in os.listdir(out) if n.endswith(".deb")]
        assert len(debs) == 1, debs
        deb = os.path.join(out, debs[0])
        listing = subprocess.run(["dpkg-deb", "--contents", deb], check=True,
                                 capture_output=True, text=True).stdout
        files = sorted(line.split()[-1] for line in listing.splitlines()
                       if not line.startswith("d"))
        assert files == ["./usr/" + f for f in INSTALLED], files
        executable = [l for l in listing.splitlines() if l.endswith("./usr/bin/tolvane")]
        assert executable[0].startswith("-rwxr-xr-x root/root"), executable

        def field(name):
            return subprocess.run(["dpkg-deb", "--field", deb, name], check=True,
                                  capture_output=True, text=True).stdout.strip()
        assert field("Package") == "tolvane"
        depends = field("Depends")
        for library in ("libqt6widgets6", "libqt6serialport6", "libqt6svg6", "libqt6gui6"):
            assert library in depends, depends


def main():
    build, source, check = sys.argv[1:4]
    {"install": lambda: check_install(build, source),
     "settings": lambda: check_settings(build),
     "deb": lambda: check_deb(build)}[check]()
    print(f"{check}: passed")


if __name__ == "__main__":
    main()
