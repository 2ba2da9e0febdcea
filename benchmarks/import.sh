#!/usr/bin/env bash
# Times `kiv2 --import` as a process on units of 1,000 and 10,000 declarations (best of 5 each)
# and prints the growth. Run by hand on a release build; never part of the tests.
#
#     benchmarks/import.sh            # builds the release kiv2 first
#     KIV2=/path/to/kiv2 benchmarks/import.sh
#
# Each unit is Kiv2's own: a class of TEdit with N declarations in the mix of the add commands
# (a property with its field and write accessor, a method with code, a message handler with its
# constant) is written as Pascal text, imported once and printed back with `kiv2 --unit`; that
# unit, which imports whole, is the one timed. KIV2_BENCH_CPU pins the runs to one processor
# (default 2).
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ -z "${KIV2:-}" ]]; then
    cmake --preset release >/dev/null
    cmake --build --preset release -j "${KIV2_JOBS:-$(nproc)}" --target kiv2 >/dev/null
    KIV2="$PWD/build/release/kiv2"
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
cpu="${KIV2_BENCH_CPU:-2}"

# The text of a unit with n declarations: groups of six, a field, its write accessor, its
# property, a method, a message handler and its constant.
write_unit() {
    local groups=$(($1 / 6))
    python3 - "$groups" <<'PY'
import sys
g = int(sys.argv[1])
out = ["unit Big;", "", "interface", "", "uses",
       "  Windows, Messages, SysUtils, Classes, Graphics, Controls, Forms, Dialogs, StdCtrls;",
       "", "const"]
out += [f"  WM_BIG{i} = WM_APP + {i + 1};" for i in range(g)]
out += ["", "type", "  TBig = class(TEdit)", "  private"]
for i in range(g):
    out += [f"    FValue{i}: Integer;", f"    procedure SetValue{i}(Value: Integer);"]
out += ["  protected"]
out += [f"    procedure WMBig{i}(var Message: TMessage); message WM_BIG{i};" for i in range(g)]
out += ["  public", "    constructor Create(AOwner: TComponent); override;"]
out += [f"    procedure Step{i}(Count: Integer);" for i in range(g)]
out += ["  published"]
out += [f"    property Value{i}: Integer read FValue{i} write SetValue{i};" for i in range(g)]
out += ["  end;", "", "procedure Register;", "", "implementation", ""]
out += ["procedure Register;", "begin", "  RegisterComponents('Samples', [TBig]);", "end;", ""]
out += ["constructor TBig.Create(AOwner: TComponent);", "begin",
        "  inherited Create(AOwner);", "end;", ""]
for i in range(g):
    out += [f"procedure TBig.SetValue{i}(Value: Integer);", "begin",
            f"  if FValue{i} <> Value then", f"    FValue{i} := Value;", "end;", ""]
    out += [f"procedure TBig.WMBig{i}(var Message: TMessage);", "begin",
            "  inherited;", "end;", ""]
    out += [f"procedure TBig.Step{i}(Count: Integer);", "begin",
            f"  Value{i} := Value{i} + Count; {{ step }}", "end;", ""]
out += ["end."]
sys.stdout.write("\r\n".join(out) + "\r\n")
PY
}

# The best wall-clock time of five runs of the command, in milliseconds.
best_of_5() {
    local best="" start end ms
    for _ in 1 2 3 4 5; do
        rm -f "$work/timed.DB"
        start=$(date +%s%N)
        taskset -c "$cpu" "$KIV2" --import "$1" "$work/timed.DB" 2>/dev/null
        end=$(date +%s%N)
        ms=$(((end - start) / 1000))
        if [[ -z "$best" || $ms -lt $best ]]; then best=$ms; fi
    done
    printf '%d.%03d' $((best / 1000)) $((best % 1000))
}

declare -A times
for n in 1000 10000; do
    write_unit "$n" >"$work/draft$n.pas"
    "$KIV2" --import "$work/draft$n.pas" "$work/draft$n.DB" --force 2>"$work/draft$n.err" || {
        cat "$work/draft$n.err" >&2
        exit 1
    }
    "$KIV2" --unit "$work/draft$n.DB" >"$work/Big$n.pas"
    if ! "$KIV2" --import "$work/Big$n.pas" "$work/whole$n.DB" 2>"$work/whole$n.err"; then
        echo "Kiv2's own unit of $n declarations does not import whole:" >&2
        cat "$work/whole$n.err" >&2
        exit 1
    fi
    times[$n]=$(best_of_5 "$work/Big$n.pas")
    printf '%6d declarations, %5d KB of unit: %s ms\n' "$n" \
        $(($(stat -c %s "$work/Big$n.pas") / 1024)) "${times[$n]}"
done
python3 -c "import sys; print(f'growth 1,000 -> 10,000: {float(sys.argv[2]) / float(sys.argv[1]):.1f}x')" \
    "${times[1000]}" "${times[10000]}"
