#!/usr/bin/env bash
# Adds "Kiv2 Component..." to the Tools menu of a Lazarus IDE that was not rebuilt with the
# kiv2ide package: an external tool that runs kiv2 --expert in the active project's directory
# and hands the exported unit to the running IDE.
#
#   scripts/lazarus-tool.sh [--kiv2 PROGRAM] [LAZARUS_CONFIG_DIR]
#
# LAZARUS_CONFIG_DIR is the IDE's configuration directory (default ~/.lazarus; the one given with
# --pcp otherwise); the IDE must have been started once with it, and must be closed now, since it
# writes the file back when it exits. PROGRAM defaults to the kiv2 found on PATH. Running the
# script again replaces the entry.
set -euo pipefail

kiv2=""
if [ "${1:-}" = "--kiv2" ]; then
  kiv2="$2"
  shift 2
fi
confdir="${1:-$HOME/.lazarus}"
if [ -z "$kiv2" ]; then
  kiv2="$(command -v kiv2 || true)"
fi
if [ -z "$kiv2" ] || [ ! -x "$kiv2" ]; then
  echo "lazarus-tool.sh: kiv2 not found; install it (./run.sh) or give --kiv2 PROGRAM" >&2
  exit 1
fi
kiv2="$(cd "$(dirname "$kiv2")" && pwd)/$(basename "$kiv2")"
options="$confdir/environmentoptions.xml"
if [ ! -f "$options" ]; then
  echo "lazarus-tool.sh: $options does not exist; start Lazarus once with this configuration" >&2
  exit 1
fi

python3 - "$options" "$kiv2" <<'PY'
import sys
import xml.etree.ElementTree as ET

options, kiv2 = sys.argv[1], sys.argv[2]
# "&K" lets the menu be driven from the keyboard: Alt+T, K.
title = "&Kiv2 Component..."
# Lazarus splits the parameters as a shell does and replaces its $(Macro)s first. The script
# gets the project's directory, the IDE's program, its configuration directory and kiv2 as
# $0..$3; the command substitution is written with backquotes because $( starts a macro.
script = ('if [ -d "$0" ]; then unit=`"$3" --expert --target lcl --dir "$0"`; '
          'else unit=`"$3" --expert --target lcl`; fi && exec "$1" --pcp="$2" "$unit"')
params = ("-c '%s' \"$(ProjPath)\" \"$(LazarusDir)lazarus$(ExeExt)\" \"$(ConfDir)\" \"%s\""
          % (script, kiv2))

tree = ET.parse(options)
env = tree.getroot().find("EnvironmentOptions")
if env is None:
    sys.exit("lazarus-tool.sh: %s holds no EnvironmentOptions" % options)
tools = env.find("ExternalTools")
if tools is None:
    tools = ET.SubElement(env, "ExternalTools")
count = int(tools.get("Count", "0"))
slot = None
for i in range(1, count + 1):
    tool = tools.find("Tool%d" % i)
    if tool is not None and tool.find("Title") is not None and \
            tool.find("Title").get("Value") == title:
        slot = tool
        break
if slot is None:
    count += 1
    slot = ET.SubElement(tools, "Tool%d" % count)
slot.clear()
for name, value in (("Title", title), ("Filename", "/bin/sh"), ("CmdLineParams", params)):
    ET.SubElement(slot, name).set("Value", value)
tools.set("Count", str(count))
tools.set("Version", "3")
ET.indent(tree, space="  ")
tree.write(options, encoding="UTF-8", xml_declaration=True)
PY
echo "Added \"Kiv2 Component...\" to the Tools menu of the IDE configured in $confdir"
