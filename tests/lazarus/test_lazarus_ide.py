#!/usr/bin/env python3
"""Kiv2 in real Lazarus IDEs: the kiv2ide package compiled against IDEIntf, an IDE rebuilt with it
and driven through File > New > Kiv2 Component... under Xvfb, and the Tools-menu entry of
scripts/lazarus-tool.sh in Debian's IDE as it is installed.

lazbuild and the IDEs run as an unprivileged user with a private configuration directory: run as
root against Debian's Lazarus tree, lazbuild recompiles the system's packages in place. When the
test runs as root that user is the throwaway account scripts/setup.sh creates.

Environment: KIV2_BINARY (the kiv2 under test), KIV2_SOURCE_DIR, KIV2_TEST_OUTPUT (where the
trace files, screenshots and figures are kept). Exit 77 when every case was skipped.
"""
import html
import os
import pwd
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

SOURCE_DIR = os.environ.get("KIV2_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
KIV2 = os.environ.get("KIV2_BINARY", "")
OUTPUT = os.environ.get("KIV2_TEST_OUTPUT", os.path.join(tempfile.gettempdir(), "kiv2-lazarus-ide"))
THROWAWAY_USER = "kiv2-lazarus"
LAZBUILD = shutil.which("lazbuild")
LAZARUS_DIR = os.path.dirname(os.path.realpath(LAZBUILD)) if LAZBUILD else ""
DEBIAN_IDE = os.path.join(LAZARUS_DIR, "lazarus")
FPC_UNITS_ROOT = "/usr/lib/x86_64-linux-gnu/fpc/"
TOOLS = ("Xvfb", "openbox", "xdotool", "xprop", "import", "setpriv")

# The figures the IDE hand-off is held to, in milliseconds.
# The limits are the release build's; a sanitizer build's kiv2 runs several times slower, and
# is held to that many times the limits.
SLOWER = 4 if "ASAN_OPTIONS" in os.environ else 1
MENU_TO_WIZARD_MS = 300 * SLOWER
EXPORT_TO_EDITOR_MS = 500 * SLOWER


def missing_reason():
    if not KIV2 or not os.access(KIV2, os.X_OK):
        return "KIV2_BINARY does not name the kiv2 program"
    if not LAZBUILD:
        return "lazbuild is missing (Debian package lcl-utils-2.2; scripts/setup.sh installs it)"
    if not os.path.isdir(os.path.join(LAZARUS_DIR, "components", "ideintf", "units")) or \
            not os.access(DEBIAN_IDE, os.X_OK):
        return ("the Lazarus IDE packages are missing (lazarus-ide-gtk2-2.2 lcl-gtk2-2.2 "
                "lcl-units-2.2; scripts/setup.sh installs them)")
    for tool in TOOLS:
        if not shutil.which(tool):
            return "%s is missing (scripts/setup.sh installs it)" % tool
    if os.geteuid() == 0:
        try:
            pwd.getpwnam(THROWAWAY_USER)
        except KeyError:
            return "running as root and the user %s is missing (scripts/setup.sh creates it)" % \
                THROWAWAY_USER
    return ""


def now_ms():
    # The package's trace uses the same monotonic clock.
    return time.monotonic() * 1000.0


class Workspace:
    """A directory the unprivileged user owns, with the programs it runs there."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="kiv2-lazarus-")
        os.chmod(self.root, 0o755)
        self.home = self.path("home")
        os.makedirs(self.home)
        os.makedirs(self.path("tmp"))
        os.makedirs(self.path("bin"))
        shutil.copy2(KIV2, self.path("bin", "kiv2"))
        if os.geteuid() == 0:
            entry = pwd.getpwnam(THROWAWAY_USER)
            self.uid, self.gid = entry.pw_uid, entry.pw_gid
            self.prefix = ["setpriv", "--reuid=%d" % self.uid, "--regid=%d" % self.gid,
                           "--clear-groups", "--"]
        else:
            self.uid, self.gid = os.getuid(), os.getgid()
            self.prefix = []
        # The IDE finds its running instance by $USER and the temporary directory: a name of the
        # test's own keeps a developer's IDE out of it.
        self.user = "kiv2test%d" % os.getpid()

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def write(self, relative, text):
        target = self.path(relative)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "w", encoding="utf-8") as f:
            f.write(text)
        return target

    def own(self):
        for top, dirs, files in os.walk(self.root):
            for name in [top] + [os.path.join(top, n) for n in dirs + files]:
                os.lchown(name, self.uid, self.gid)

    def env(self, display=None, trace=None):
        env = {
            "HOME": self.home, "USER": self.user, "LOGNAME": self.user,
            "PATH": self.path("bin") + ":/usr/local/bin:/usr/bin:/bin",
            "TMPDIR": self.path("tmp"), "LANG": "C.UTF-8",
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
        }
        if display:
            env["DISPLAY"] = display
        # A sanitizer build's kiv2 runs with the options the test was given.
        for name in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"):
            if name in os.environ:
                env[name] = os.environ[name]
        if trace:
            env["KIV2IDE_TRACE"] = trace
        return env

    def run(self, args, timeout=600, **kw):
        self.own()
        return subprocess.run(self.prefix + args, env=self.env(**kw), cwd=self.root,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                              timeout=timeout)

    def start(self, args, log, **kw):
        self.own()
        return subprocess.Popen(self.prefix + args, env=self.env(**kw), cwd=self.root,
                                stdout=log, stderr=subprocess.STDOUT)

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


def lazarus_version():
    out = subprocess.run([LAZBUILD, "--version"], capture_output=True, text=True,
                         env={"HOME": tempfile.gettempdir(), "PATH": "/usr/bin:/bin"})
    return out.stdout.strip().splitlines()[-1]


def write_configuration(ws, pcp):
    """A fresh configuration directory the IDE starts with, without its set-up dialogs."""
    fpc_version = subprocess.run(["fpc", "-iV"], capture_output=True, text=True).stdout.strip()
    fpc_dir = os.path.join(FPC_UNITS_ROOT, fpc_version)
    if not os.path.isdir(os.path.join(fpc_dir, "units")):
        fpc_dir = os.path.join("/usr/lib/fpc", fpc_version)
    # The version exactly as Debian's IDE names itself, or it offers to downgrade the file.
    ws.write(os.path.join(pcp, "environmentoptions.xml"), """<?xml version="1.0"?>
<CONFIG>
  <EnvironmentOptions>
    <Version Value="110" Lazarus="%(version)s"/>
    <LazarusDirectory Value="%(lazdir)s/"/>
    <CompilerFilename Value="/usr/bin/fpc"/>
    <FPCSourceDirectory Value="/usr/share/fpcsrc/$(FPCVER)/"/>
    <MakeFilename Value="/usr/bin/make"/>
    <TestBuildDirectory Value="%(tmp)s/"/>
    <FppkgConfigFile Value="%(pcp)s/fppkg.cfg"/>
    <Debugger>
      <Configs>
        <Config ConfigName="FpDebug" ConfigClass="TFpDebugDebugger" Active="True"/>
      </Configs>
    </Debugger>
  </EnvironmentOptions>
</CONFIG>
""" % {"version": lazarus_version(), "lazdir": LAZARUS_DIR, "tmp": ws.path("tmp"),
       "pcp": ws.path(pcp)})
    # Debian's fppkg.cfg names the local-install prefix, where fppkg finds no RTL.
    ws.write(os.path.join(pcp, "fppkg.cfg"), """[Global]
ConfigVersion=5
CompilerConfig=default
FPMakeCompilerConfig=default
CompilerConfigDir=%(pcp)s/fppkg/
LocalRepository=%(pcp)s/fppkg/

[Repository]
Name=fpc
Description=The packages installed with Free Pascal
Path=%(fpc)s/
Prefix=/usr/
""" % {"pcp": ws.path(pcp), "fpc": fpc_dir})
    ws.write(os.path.join(pcp, "fppkg", "default"), """[Defaults]
ConfigVersion=5
GlobalPrefix=/usr/
GlobalInstallDir=%s/
Compiler=/usr/bin/fpc
""" % fpc_dir)
    # The source editor's window title names the file it shows: how the test sees the unit
    # arrive, in the IDE with the package and in the one without.
    ws.write(os.path.join(pcp, "editoroptions.xml"), """<?xml version="1.0" encoding="UTF-8"?>
<CONFIG>
  <EditorOptions Version="13">
    <Display ShowFileNameInCaption="True"/>
  </EditorOptions>
</CONFIG>
""")


def write_project(ws, directory):
    """A saved LCL application, the active project the unit joins."""
    ws.write(os.path.join(directory, "demo.lpr"), """program demo;

{$mode objfpc}{$H+}

uses
  Interfaces, Forms;

begin
  Application.Initialize;
  Application.Run;
end.
""")
    return ws.write(os.path.join(directory, "demo.lpi"), """<?xml version="1.0" encoding="UTF-8"?>
<CONFIG>
  <ProjectOptions>
    <Version Value="12"/>
    <General>
      <Flags>
        <MainUnitHasCreateFormStatements Value="False"/>
      </Flags>
      <MainUnit Value="0"/>
      <Title Value="demo"/>
    </General>
    <BuildModes>
      <Item Name="Default" Default="True"/>
    </BuildModes>
    <RequiredPackages>
      <Item>
        <PackageName Value="LCL"/>
      </Item>
    </RequiredPackages>
    <Units>
      <Unit>
        <Filename Value="demo.lpr"/>
        <IsPartOfProject Value="True"/>
      </Unit>
    </Units>
  </ProjectOptions>
  <CompilerOptions>
    <Version Value="11"/>
    <Target>
      <Filename Value="demo"/>
    </Target>
    <SearchPaths>
      <UnitOutputDirectory Value="lib/$(TargetCPU)-$(TargetOS)"/>
    </SearchPaths>
  </CompilerOptions>
</CONFIG>
""")


def stop(process, grace=5.0):
    """Ends a process this test started, by its id."""
    if process is None or process.poll() is not None:
        return
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(grace)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class Display:
    """Xvfb on a free display with openbox, and xdotool to drive what shows there."""

    def __init__(self):
        read, write = os.pipe()
        # -ac: the IDE runs as another user than the server.
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x900x24", "-ac",
             "-nolisten", "tcp"], pass_fds=(write,), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk:
                raise RuntimeError("Xvfb did not start")
            number += chunk
        os.close(read)
        self.name = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.name)
        self.wm = subprocess.Popen(["openbox"], env=self.env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        self.poll(lambda: "window id" in self.x(["xprop", "-root",
                                                  "_NET_SUPPORTING_WM_CHECK"]), 10, "openbox")

    def close(self):
        stop(self.wm)
        stop(self.xvfb)

    def x(self, args):
        return subprocess.run(args, env=self.env, capture_output=True, text=True).stdout

    def poll(self, condition, timeout, what):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            value = condition()
            if value:
                return value
            time.sleep(0.01)
        picture = os.path.join(OUTPUT, "timeout-%d.png" % int(now_ms()))
        self.screenshot(picture)
        raise AssertionError("timed out after %g s waiting for %s; windows %s; see %s" % (
            timeout, what, self.titles(), picture))

    def window(self, pattern, timeout=20):
        """The first visible window whose title matches, and when it was first seen."""
        found = self.poll(lambda: self.x(["xdotool", "search", "--onlyvisible", "--name",
                                          pattern]).split(), timeout, "window " + pattern)
        return found[0], now_ms()

    def titles(self):
        ids = self.x(["xdotool", "search", "--onlyvisible", "--name", "."]).split()
        return [self.x(["xdotool", "getwindowname", w]).strip() for w in ids]

    def gone(self, pattern, timeout=20):
        self.poll(lambda: not self.x(["xdotool", "search", "--onlyvisible", "--name",
                                      pattern]).split(), timeout, "no window " + pattern)

    def focus(self, window):
        self.x(["xdotool", "windowactivate", "--sync", window])

    def keys(self, *keys):
        self.x(["xdotool", "key", "--delay", "40"] + list(keys))

    def type(self, text):
        self.x(["xdotool", "type", "--delay", "30", text])

    def screenshot(self, path):
        self.x(["import", "-window", "root", path])


def read_trace(path):
    """The package's trace as (milliseconds, event, detail) lines."""
    if not os.path.exists(path):
        return []
    lines = []
    with open(path, encoding="utf-8") as f:
        text = f.read()
    for line in text.splitlines():
        stamp, _, rest = line.partition(" ")
        event, _, detail = rest.partition(" ")
        lines.append((int(stamp), event, detail))
    return lines


def drive_wizard_to_export(display, wizard, unit_name):
    """New Project for a TEdit descendant, then Export; returns when Export was pressed."""
    display.focus(wizard)
    display.keys("alt+f", "p")
    dialog, _ = display.window("New Component Project")
    display.focus(dialog)
    # The ancestor list takes the first class that begins with what is typed.
    display.type("TEdit")
    display.keys("Tab", "ctrl+a")
    display.type("T" + unit_name)
    display.keys("Return")
    display.window("^Kiv2 - .*%s\\.DB$" % unit_name)
    display.focus(wizard)
    display.keys("alt+c", "Down")
    pressed = now_ms()
    display.keys("Return")
    return pressed


def write_figures(name, lines):
    with open(os.path.join(OUTPUT, name), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    for line in lines:
        print(line)


@unittest.skipIf(missing_reason(), missing_reason())
class LazarusIde(unittest.TestCase):
    """The package, built once into one configuration that the IDE test rebuilds the IDE in."""

    @classmethod
    def setUpClass(cls):
        os.makedirs(OUTPUT, exist_ok=True)
        cls.ws = Workspace()
        shutil.copytree(os.path.join(SOURCE_DIR, "lazarus"), cls.ws.path("pkg"))
        write_configuration(cls.ws, "pcp")
        cls.display = None

    @classmethod
    def tearDownClass(cls):
        if cls.display:
            cls.display.close()
        cls.ws.remove()

    def x_display(self):
        if LazarusIde.display is None:
            LazarusIde.display = Display()
        return LazarusIde.display

    def lazbuild(self, *args):
        result = self.ws.run(["lazbuild", "--pcp=" + self.ws.path("pcp")] + list(args))
        with open(os.path.join(OUTPUT, "lazbuild.log"), "a", encoding="utf-8") as log:
            log.write(result.stdout)
        return result

    def test_1_the_package_compiles_against_ideintf(self):
        started = time.monotonic()
        result = self.lazbuild(self.ws.path("pkg", "kiv2ide.lpk"))
        self.assertEqual(result.returncode, 0, result.stdout[-3000:])
        self.assertTrue(os.path.isfile(self.ws.path("pkg", "lib", "x86_64-linux",
                                                    "kiv2ideexpert.ppu")), result.stdout[-3000:])
        own = [l for l in result.stdout.splitlines()
               if "kiv2ide" in l and re.search(r"\) (Warning|Error|Fatal):", l)]
        self.assertEqual(own, [])
        # Everything it built went to the private configuration, none to the system's tree.
        self.assertTrue(os.path.isdir(self.ws.path("pcp", "lib", "IDEIntf")))
        print("package compiled in %.1f s" % (time.monotonic() - started))

    def test_2_file_new_kiv2_component_opens_the_unit_in_the_rebuilt_ide(self):
        started = time.monotonic()
        result = self.lazbuild("--add-package", "--build-ide=", self.ws.path("pkg", "kiv2ide.lpk"))
        self.assertEqual(result.returncode, 0, result.stdout[-3000:])
        ide = self.ws.path("pcp", "bin", "lazarus")
        self.assertTrue(os.access(ide, os.X_OK), result.stdout[-3000:])
        print("IDE rebuilt in %.1f s" % (time.monotonic() - started))

        project = write_project(self.ws, "proj")
        trace = self.ws.path("trace.txt")
        display = self.x_display()
        log = open(os.path.join(OUTPUT, "ide-with-package.log"), "w")
        process = self.ws.start([ide, "--pcp=" + self.ws.path("pcp"), project], log,
                                display=display.name, trace=trace)
        try:
            main, _ = display.window("^Lazarus IDE v.* - demo$", 90)
            display.poll(lambda: any(e == "registered" for _, e, _ in read_trace(trace)), 10,
                         "the package's registration")
            # File > New > Kiv2 Component..., the fourth item of the New section.
            display.focus(main)
            display.keys("alt+f", "Down", "Down", "Down", "Return")
            wizard, wizard_seen = display.window("^Kiv2 - Kivwright$")
            command = [t for t, e, _ in read_trace(trace) if e == "command"]
            self.assertEqual(len(command), 1, read_trace(trace))
            self.assertIn(("started", self.ws.path("bin", "kiv2") +
                           " --expert,--target,lcl,--dir," + self.ws.path("proj") + "/"),
                          [(e, d) for _, e, d in read_trace(trace)])

            pressed = drive_wizard_to_export(display, wizard, "MyEdit")
            unit = self.ws.path("proj", "MyEdit.pas")
            _, shown = display.window("^Source Editor - %s$" % re.escape(unit), 10)
            opened = [d for _, e, d in read_trace(trace) if e == "opened"]
            self.assertEqual(opened, [unit + " | unit MyEdit;"])
            with open(unit, encoding="utf-8") as f:
                self.assertIn("TMyEdit = class(TEdit)", f.read())

            # The IDE's own Add Editor File to Project: keep the file name, then add it.
            lower, _ = display.window("^File not lowercase$", 10)
            display.focus(lower)
            display.keys("alt+n")
            confirm, _ = display.window("^Confirmation$", 10)
            display.screenshot(os.path.join(OUTPUT, "ide-add-to-project.png"))
            display.focus(confirm)
            display.keys("Return")
            display.poll(lambda: any(e == "added" for _, e, _ in read_trace(trace)), 10,
                         "the unit added to the project")

            # Run > Build compiles the project, the unit in its uses clause.
            editor, _ = display.window("^Source Editor - ", 10)
            display.focus(editor)
            display.keys("shift+F9")
            built = display.poll(lambda: [d for _, e, d in read_trace(trace) if e == "built"],
                                 180, "the IDE's build")
            display.screenshot(os.path.join(OUTPUT, "ide-with-package.png"))
            self.assertEqual(built, ["ok"])
            self.assertTrue(os.path.isfile(self.ws.path("proj", "lib", "x86_64-linux",
                                                        "MyEdit.o")))
            with open(self.ws.path("proj", "demo.lpr"), encoding="utf-8") as f:
                self.assertIn("Forms, MyEdit;", f.read())
        finally:
            stop(process)
            log.close()
            if os.path.exists(trace):
                shutil.copy(trace, os.path.join(OUTPUT, "trace.txt"))
        menu_to_wizard = wizard_seen - command[0]
        export_to_editor = shown - pressed
        write_figures("figures-package.txt", [
            "package: menu command to wizard window %.0f ms (limit %d)" % (
                menu_to_wizard, MENU_TO_WIZARD_MS),
            "package: Export to unit in the editor %.0f ms (limit %d)" % (
                export_to_editor, EXPORT_TO_EDITOR_MS)])
        self.assertLess(menu_to_wizard, MENU_TO_WIZARD_MS)
        self.assertLess(export_to_editor, EXPORT_TO_EDITOR_MS)

    def test_3_the_external_tool_hands_the_unit_to_the_running_ide(self):
        write_configuration(self.ws, "pcp-tool")
        script = os.path.join(SOURCE_DIR, "scripts", "lazarus-tool.sh")
        shutil.copy(script, self.ws.path("bin", "lazarus-tool.sh"))
        result = self.ws.run(["bash", self.ws.path("bin", "lazarus-tool.sh"),
                              self.ws.path("pcp-tool")])
        self.assertEqual(result.returncode, 0, result.stdout)
        # Twice: the entry is replaced, not added again.
        result = self.ws.run(["bash", self.ws.path("bin", "lazarus-tool.sh"),
                              self.ws.path("pcp-tool")])
        self.assertEqual(result.returncode, 0, result.stdout)
        with open(self.ws.path("pcp-tool", "environmentoptions.xml"), encoding="utf-8") as f:
            options = f.read()
        self.assertEqual(options.count("Kiv2 Component..."), 1, options)
        # The README's parameters for entering the tool by hand are the ones the script writes.
        params = re.search(r'<CmdLineParams Value="([^"]*)"', options).group(1)
        params = html.unescape(params).replace(self.ws.path("bin", "kiv2"),
                                               "/home/you/.local/bin/kiv2")
        with open(os.path.join(SOURCE_DIR, "README.md"), encoding="utf-8") as f:
            readme = f.read()
        self.assertIn("these Parameters, with your `kiv2` at the end:\n\n```\n%s\n```" % params,
                      readme)

        project = write_project(self.ws, "proj-tool")
        display = self.x_display()
        log = open(os.path.join(OUTPUT, "ide-external-tool.log"), "w")
        process = self.ws.start([DEBIAN_IDE, "--pcp=" + self.ws.path("pcp-tool"), project], log,
                                display=display.name)
        try:
            main, _ = display.window("^Lazarus IDE v.* - demo$", 90)
            display.focus(main)
            # Tools > Kiv2 Component..., the entry after Configure External Tools.
            display.keys("alt+t")
            display.keys("k")
            wizard, _ = display.window("^Kiv2 - Kivwright$")
            pressed = drive_wizard_to_export(display, wizard, "ToolEdit")
            unit = self.ws.path("proj-tool", "ToolEdit.pas")
            _, shown = display.window("^Source Editor - %s$" % re.escape(unit), 15)
            display.screenshot(os.path.join(OUTPUT, "ide-external-tool.png"))
            with open(unit, encoding="utf-8") as f:
                self.assertIn("TToolEdit = class(TEdit)", f.read())
            # The entry's own lazarus process passed the file on and ended; one IDE is left.
            self.assertEqual(len([t for t in display.titles()
                                  if t.startswith("Lazarus IDE v")]), 1, display.titles())
        finally:
            stop(process)
            log.close()
        write_figures("figures-external-tool.txt", [
            "external tool: Export to unit in the editor %.0f ms" % (shown - pressed)])


def main():
    program = unittest.main(exit=False, verbosity=2)
    result = program.result
    if not result.wasSuccessful():
        sys.exit(1)
    if result.testsRun and len(result.skipped) == result.testsRun:
        print("skipped: " + result.skipped[0][1])
        sys.exit(77)


if __name__ == "__main__":
    main()
