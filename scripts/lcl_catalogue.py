#!/usr/bin/env python3
"""Writes data/lcl.cat, the class catalogue of the Lazarus LCL, and checks it.

  scripts/lcl_catalogue.py generate   reads Debian's LCL sources (lazarus-src-2.2) and the FPC
                                      sources (fpc-source-3.2.2), writes the catalogue, then
                                      runs the check on it and writes data/lcl.cat only if it
                                      passes
  scripts/lcl_catalogue.py check      checks data/lcl.cat (or --file) against the LCL's run-time
                                      type information; needs lazarus-src-2.2 and fpc only
  scripts/lcl_catalogue.py units      builds the LCL units (as check does, cached) and prints
                                      the directories a unit compiled against them needs (-Fu),
                                      one a line, then the built tree itself, a Lazarus
                                      directory for lazbuild --lazarusdir --ws=nogui; exits
                                      with 77 when fpc or the LCL sources are not installed

The check builds the LCL units from the sources (nogui widget set, cached), compiles
scripts/lcl/lcldump.lpr against them and compares its dump with the catalogue: the palette's
package and pages with their components in registration order, every class of the components'
ancestor chains with unit and parent, each class's own published properties in order with
their types, the parameters (names, var/const/out/open array, types) and result of every
method type, the kind of every catalogued type, and that every catalogued type and event type
is the type its unit declares (the compiler resolves "Unit.Name"). Each dispatch line becomes
an override in a descendant class that calls the inherited method with the line's arguments,
so the compiler checks that the method exists, can be overridden and has those parameters.
Which method fires which event (and where a class fires a republished event through none) is
read from the LCL's code; the type information does not show it. The check reads that code too
and fails on an event that a class fires through a method a descendant can override but for
which no dispatch line answers.
"""

import argparse
import fcntl
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "lcl"))
import pascal  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LAZARUS = "/usr/lib/lazarus/2.2.6"
FPCSRC = "/usr/share/fpcsrc/3.2.2"
CATALOGUE = os.path.join(ROOT, "data", "lcl.cat")
DUMP_SOURCE = os.path.join(ROOT, "scripts", "lcl", "lcldump.lpr")

# The catalogue's kind names for the compiler's type kinds. The catalogue knows Delphi 4's
# eighteen kinds; FPC's Boolean kind is an enumeration there, its AnsiString a long string,
# its UnicodeString a wide string, and kinds without published values are "unknown".
KINDS = {
    "tkUnknown": "unknown", "tkInteger": "integer", "tkChar": "char",
    "tkEnumeration": "enumeration", "tkBool": "enumeration", "tkFloat": "float",
    "tkSString": "string", "tkLString": "lstring", "tkAString": "lstring", "tkSet": "set",
    "tkClass": "class", "tkMethod": "method", "tkWChar": "wchar", "tkUChar": "wchar",
    "tkWString": "wstring", "tkUString": "wstring", "tkVariant": "variant", "tkArray": "array",
    "tkRecord": "record", "tkObject": "record", "tkInterface": "interface",
    "tkInterfaceRaw": "interface", "tkInt64": "int64", "tkQWord": "int64",
    "tkDynArray": "dynarray", "tkProcVar": "unknown", "tkPointer": "unknown",
    "tkClassRef": "unknown", "tkHelper": "unknown", "tkFile": "unknown",
}

# The types the compiler itself declares in System (and ObjPas, which mode objfpc uses): no
# source declares them as the rest of the RTL does. Name: (unit, kind, the name its type
# information carries).
BUILTIN = {}
for _unit, _kind, _names in [
        ("System", "tkInteger", "LongInt SmallInt ShortInt Byte Word LongWord"),
        ("System", "tkInt64", "Int64"), ("System", "tkQWord", "QWord"),
        ("System", "tkBool", "Boolean ByteBool WordBool LongBool"),
        ("System", "tkChar", "Char"), ("System", "tkWChar", "WideChar"),
        ("System", "tkAString", "AnsiString RawByteString UTF8String"),
        ("System", "tkSString", "ShortString"), ("System", "tkWString", "WideString"),
        ("System", "tkUString", "UnicodeString"),
        ("System", "tkFloat", "Single Double Extended Currency Comp TDateTime TDate TTime"),
        ("System", "tkPointer", "Pointer PChar PAnsiChar PWideChar PUnicodeChar PByte"),
        ("System", "tkVariant", "Variant OleVariant"),
        ("System", "tkInterface", "IUnknown IInterface IDispatch"),
        ("System", "tkRecord", "TGUID"), ("System", "tkClassRef", "TClass")]:
    for _n in _names.split():
        BUILTIN[_n.lower()] = (_unit, _kind, _n, None)
for _alias, _unit, _target in [
        ("Integer", "ObjPas", "LongInt"), ("Cardinal", "System", "LongWord"),
        ("DWord", "System", "LongWord"), ("PtrInt", "System", "Int64"),
        ("PtrUInt", "System", "QWord"), ("SizeInt", "System", "Int64"),
        ("SizeUInt", "System", "QWord"), ("NativeInt", "System", "Int64"),
        ("NativeUInt", "System", "QWord"), ("AnsiChar", "System", "Char"),
        ("UnicodeChar", "System", "WideChar"), ("Real", "System", "Double"),
        ("String", "System", "AnsiString"), ("THandle", "System", "LongInt"),
        ("HRESULT", "System", "LongInt"), ("TThreadID", "System", "QWord"),
        ("ValReal", "System", "Extended"), ("Float", "System", "Double")]:
    BUILTIN[_alias.lower()] = (_unit, None, _alias, _target)

KEYWORDS = {"string", "file"}


def lazarus_dirs():
    lcl = os.path.join(LAZARUS, "lcl")
    return [lcl, os.path.join(lcl, "forms"), os.path.join(lcl, "widgetset"),
            os.path.join(lcl, "nonwin32"), os.path.join(LAZARUS, "components", "lazutils"),
            os.path.join(LAZARUS, "components", "freetype"),
            os.path.join(LAZARUS, "packager", "registration")]


def fpc_dirs():
    rtl = os.path.join(FPCSRC, "rtl")
    dirs = [os.path.join(rtl, d) for d in (
        "unix", "linux", "linux/x86_64", "x86_64", "objpas", "objpas/classes",
        "objpas/sysutils", "inc")]
    packages = os.path.join(FPCSRC, "packages")
    if os.path.isdir(packages):
        for p in sorted(os.listdir(packages)):
            src = os.path.join(packages, p, "src")
            if os.path.isdir(src):
                dirs.append(src)
                for sub in ("inc", "unix", "linux", "base"):
                    if os.path.isdir(os.path.join(src, sub)):
                        dirs.append(os.path.join(src, sub))
    return dirs


def compiler_defines():
    """The compiler's own defines for this target, as it reports them."""
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "probe.pas")
        with open(src, "w") as f:
            f.write("program probe; begin end.\n")
        out = subprocess.run(["fpc", "-va", "-s", "-FE" + tmp, src], capture_output=True,
                             text=True).stdout
    defines = {}
    for m in re.finditer(r"Macro defined: (\w+)", out):
        defines[m.group(1).lower()] = ""
    for m in re.finditer(r"Macro (\w+) set to (\S+)", out):
        defines[m.group(1).lower()] = m.group(2)
    if "fpc_fullversion" not in defines:
        v = subprocess.run(["fpc", "-iV"], capture_output=True, text=True).stdout.strip()
        major, minor, patch = (v.split(".") + ["0", "0"])[:3]
        defines["fpc_fullversion"] = str(int(major) * 10000 + int(minor) * 100 + int(patch))
    return defines


class Entity:
    """A type as a name resolves to it: the declared name and unit, and what the compiler
    makes of it (kind, the name its type information carries, the declaration behind it)."""

    def __init__(self, name, unit, kind, rtti, decl=None):
        self.name = name
        self.unit = unit
        self.kind = kind
        self.rtti = rtti
        self.decl = decl

    @property
    def key(self):
        return (self.unit.lower(), self.name.lower())

    def __repr__(self):
        return "%s.%s" % (self.unit, self.name)


class Library:
    def __init__(self, defines):
        self.unit_dirs = lazarus_dirs() + fpc_dirs()
        self.include_dirs = self.unit_dirs + [os.path.join(LAZARUS, "lcl", "include")]
        self.pre = pascal.Preprocessor(defines, self.include_dirs)
        self.units = {}
        self.entities = {}
        self.enum_values = {}

    def unit(self, name):
        low = name.lower()
        if low not in self.units:
            self.units[low] = None
            path = None
            for ext in (".pp", ".pas"):
                path = pascal.find_file(low + ext, self.unit_dirs)
                if path:
                    break
            if path is None:
                return None
            # The LCL's own units are read whole (their method bodies show which methods
            # fire events); of the FPC's only the interface is needed.
            lcl = path.startswith(LAZARUS + os.sep)
            tokens = self.pre.run(path, interface_only=not lcl)
            u = pascal.Parser(tokens, path).read_unit()
            for decl in u.types.values():
                if decl.spec == "enum":
                    for v in decl.values:
                        self.enum_values.setdefault(v.lower(), decl)
            self.units[low] = u
        return self.units[low]

    def builtin(self, name):
        b = BUILTIN.get(name.lower())
        if b is None:
            return None
        unit, kind, spelled, target = b
        if target:
            t = self.builtin(target)
            return Entity(spelled, unit, t.kind, t.rtti)
        return Entity(spelled, unit, kind, spelled)

    def find_decl(self, name, unit):
        """The declaration a plain name means in the interface of unit: its own, then the
        used units' from the last to the first."""
        low = name.lower()
        if low in unit.types:
            return unit.types[low]
        for used in reversed(unit.uses):
            u = self.unit(used)
            if u is not None and low in u.types:
                return u.types[low]
        return None

    def resolve(self, ref, unit):
        if ref.unit:
            low = ref.unit.lower()
            if low in ("system", "objpas"):
                e = self.builtin(ref.name)
                if e is None and ref.name.lower() == "tobject":
                    e = self.tobject()
            else:
                u = self.unit(ref.unit)
                if u is None or ref.name.lower() not in u.types:
                    raise pascal.SourceError("%s: unknown type %r" % (unit.path, ref))
                e = self.entity(u.types[ref.name.lower()])
            if e is None:
                raise pascal.SourceError("%s: unknown type %r" % (unit.path, ref))
            return e
        decl = self.find_decl(ref.name, unit)
        if decl is not None:
            return self.entity(decl)
        if ref.name.lower() == "tobject":
            return self.tobject()
        e = self.builtin(ref.name)
        if e is None:
            raise pascal.SourceError("%s: unknown type %r" % (unit.path, ref))
        return e

    def tobject(self):
        if "tobject" not in self.entities:
            self.entities["tobject"] = Entity("TObject", "System", "tkClass", "TObject", None)
        return self.entities["tobject"]

    def entity(self, decl):
        key = id(decl)
        if key in self.entities:
            return self.entities[key]
        u = decl.unit
        spec = decl.spec
        simple = {"enum": "tkEnumeration", "set": "tkSet", "class": "tkClass",
                  "forward": "tkClass", "record": "tkRecord", "object": "tkObject",
                  "interface": "tkInterface", "forward_interface": "tkInterface",
                  "method": "tkMethod", "procvar": "tkProcVar", "pointer": "tkPointer",
                  "classref": "tkClassRef", "array": "tkArray", "dynarray": "tkDynArray",
                  "shortstring": "tkSString", "helper": "tkHelper", "file": "tkFile",
                  "unknown": "tkUnknown", "generic": "tkUnknown"}
        if spec == "alias":
            t = self.resolve(decl.ref, u)
            e = Entity(decl.name, u.name, t.kind, t.rtti, t.decl)
        elif spec == "newtype":
            t = self.resolve(decl.ref, u)
            e = Entity(decl.name, u.name, t.kind, decl.name, t.decl)
        elif spec == "subrange":
            e = Entity(decl.name, u.name, self.subrange_kind(decl), decl.name, decl)
        else:
            e = Entity(decl.name, u.name, simple[spec], decl.name, decl)
        self.entities[key] = e
        return e

    def subrange_kind(self, decl):
        toks = decl.bounds
        if any(t.kind == "str" for t in toks):
            return "tkChar"
        for i, t in enumerate(toks):
            called = i + 1 < len(toks) and toks[i + 1].low == "("
            argument = i > 0 and toks[i - 1].low == "("
            if t.kind == "id" and t.low in self.enum_values and not called and not argument:
                return "tkEnumeration"
        values = []
        for t in toks:
            if t.kind == "num" and not t.text.startswith("$"):
                values.append(int(float(t.text)))
            elif t.kind == "num":
                values.append(int(t.text[1:], 16))
        if values and max(values) > 0xFFFFFFFF:
            return "tkQWord" if not any(t.text == "-" for t in toks) else "tkInt64"
        return "tkInteger"

    def parent(self, cls):
        """The entity of a class's parent; None for TObject."""
        if cls.decl is None:
            return None
        if cls.decl.parent is None:
            return self.tobject()
        return self.resolve(cls.decl.parent, cls.decl.unit)

    def chain(self, cls):
        out = []
        c = cls
        while c is not None:
            out.append(c)
            c = self.parent(c)
        return out


def is_published(member, persistent):
    if member.kind != "property" or member.is_class or member.has_index_params:
        return False
    return member.visibility == "published" or (member.visibility == "default" and persistent)


class Catalogue:
    """What the catalogue holds, read from the sources."""

    def __init__(self, lib):
        self.lib = lib
        self.package = None
        self.components = []  # (unit, class entity, page)
        self.classes = []     # class entities, ancestors first
        self.props = {}       # class key: [(name, entity)]
        self.referenced = []  # entities referenced, first use order
        self.ref_keys = set()
        self.uses = {}        # entity key: how often referenced
        self.dispatch = {}    # class key: [line]
        self.skipped_dispatch = []
        self.tokens = {}      # (class key, method): the words of its code

    def use(self, e):
        self.uses[e.key] = self.uses.get(e.key, 0) + 1
        if e.key not in self.ref_keys:
            self.ref_keys.add(e.key)
            self.referenced.append(e)
            if e.kind == "tkMethod":
                for p, ent in self.method_params(e):
                    self.use(ent)
                r = self.method_result(e)
                if r is not None:
                    self.use(r)

    def method_params(self, e):
        decl = e.decl
        out = []
        for g in decl.params:
            if g.ref is None:
                raise pascal.SourceError("%s: untyped parameter in %s" % (decl.unit.path, e))
            out.append((g, self.lib.resolve(g.ref, decl.unit)))
        return out

    def method_result(self, e):
        if e.decl.result is None:
            return None
        return self.lib.resolve(e.decl.result, e.decl.unit)

    def read(self):
        lib = self.lib
        reg = lib.unit("RegisterLCL")
        body = reg.bodies.get(("", "register")) if reg is not None else None
        if not body:
            raise pascal.SourceError("RegisterLCL and its Register procedure not found")
        # RegisterLCLBase names the package, Register the units in palette order.
        for toks in [b for k, bs in reg.bodies.items() for b in bs]:
            for i, t in enumerate(toks):
                if t.low == "registerpackage":
                    self.package = pascal.pascal_string(toks[i + 2].text)
        units = []
        for toks in body:
            for i, t in enumerate(toks):
                if t.low == "registerunit":
                    units.append(pascal.pascal_string(toks[i + 2].text))
        seen = set()
        for name in units:
            u = lib.unit(name)
            if u is None:
                raise pascal.SourceError("unit %s of RegisterLCL not found" % name)
            for page, names in u.registrations:
                for n in names:
                    cls = lib.resolve(pascal.Ref(n), u)
                    self.components.append((u.name, cls, page))
                    for c in reversed(lib.chain(cls)):
                        if c.key not in seen:
                            seen.add(c.key)
                            self.classes.append(c)
        for c in self.classes:
            self.read_props(c)
        for c in self.classes:
            for name, e in self.props[c.key]:
                self.use(e)
        self.read_dispatch()

    def persistent(self, cls):
        return any(c.name.lower() == "tpersistent" for c in self.lib.chain(cls))

    def read_props(self, cls):
        props = []
        if cls.decl is not None:
            persistent = self.persistent(cls)
            for m in cls.decl.members:
                if is_published(m, persistent):
                    props.append((m.name, self.prop_type(cls, m)))
        self.props[cls.key] = props

    def prop_type(self, cls, member):
        if member.ref is not None:
            return self.lib.resolve(member.ref, member.unit)
        for a in self.lib.chain(cls)[1:]:
            if a.decl is None:
                continue
            for m in a.decl.members:
                if m.kind == "property" and m.name.lower() == member.name.lower() and \
                        m.ref is not None:
                    return self.lib.resolve(m.ref, m.unit)
        raise pascal.SourceError("%s: no type for property %s.%s" % (
            cls.decl.unit.path, cls.name, member.name))

    # --- dispatch methods ---

    def read_dispatch(self):
        """For every event a catalogued class publishes, the overridable method through which
        the class fires it: a virtual or dynamic method on the class's chain whose code (the
        class's own or an ancestor's, up to the one that introduces the method) calls the
        event, named like it (OnClick: Click, DoClick, DoOnClick) where one is."""
        lib = self.lib
        answers = {}
        spelled = {}
        for c in self.classes:
            chain = lib.chain(c)
            for a in chain:
                for name, e in self.props.get(a.key, []):
                    if e.kind != "tkMethod" or (c.key, name.lower()) in answers:
                        continue
                    answers[(c.key, name.lower())] = self.find_dispatch(chain, name)
                    spelled.setdefault(name.lower(), name)
        placed = {}  # (class key, event): (class, line), or (class, None) for "none"
        for (ckey, ev), found in answers.items():
            if found is not None:
                placed.setdefault((found[0].key, ev), found)
        # A lookup walks the class and its ancestors for the nearest line. Where that would
        # answer a class with another class's method, the class gets its own line; where it
        # would answer for an event that the class publishes anew and fires through no
        # method (TCustomEditButton's OnKeyDown is its inner edit's), the class that
        # publishes it anew gets a "none" line.
        classes = {c.key: c for c in self.classes}
        changed = True
        while changed:
            changed = False
            for (ckey, ev), found in answers.items():
                chain = lib.chain(classes[ckey])
                nearest = next((placed[(a.key, ev)] for a in chain if (a.key, ev) in placed),
                               None)
                have = nearest[1] if nearest is not None else None
                want = found[1] if found is not None else None
                if (have and line_key(have)) == (want and line_key(want)):
                    continue
                host = classes[ckey]
                if want is None:
                    intro = self.event_intro(chain, ev)
                    if intro is not None and (intro.key, ev) not in placed and \
                            chain.index(intro) < chain.index(nearest[0]):
                        host = intro
                placed[(host.key, ev)] = (host, want)
                changed = True
        for (hkey, ev), (host, line) in placed.items():
            self.dispatch.setdefault(hkey, []).append(line or ("none", spelled[ev]))

    def event_intro(self, chain, event):
        """The class that brings in the event as the first of chain publishes it: the nearest
        declaration that gives it a type (TDBNavigator's OnClick is not TControl's)."""
        for a in chain:
            if a.decl is not None and any(m.kind == "property" and m.name.lower() == event.lower()
                                          and m.ref is not None for m in a.decl.members):
                return a
        return None

    def find_dispatch(self, chain, event):
        stem = event[2:] if event.lower().startswith("on") else event
        candidates = [stem, "Do" + stem, "DoOn" + stem]
        # Only code from the class that brings in the event fires it: TControl's Click does not
        # fire TDBNavigator's OnClick.
        event_intro = self.event_intro(chain, event)
        if event_intro is None:
            return None
        found = None
        for cand in candidates:
            found = self.dispatch_method(chain, cand, event, event_intro)
            if found is not None:
                break
        if found is None:
            # Else the overridable method of the chain whose code calls the event, whatever
            # its name: TTrackBar fires OnChange in Changed, TCustomTreeView OnEditing in
            # CanEdit and OnAddition in Added.
            found = self.firing_method(chain, event, event_intro)
        if found is not None:
            # The line goes in the class that introduces the method, or lower where the event
            # or the code that fires it first comes in.
            intro, member, firing = found
            depth = {a.key: i for i, a in enumerate(chain)}
            host = min((c for c in (intro, event_intro, firing) if c is not None),
                       key=lambda c: depth[c.key])
            return host, self.dispatch_line(event, member)
        return None

    def firing_methods(self, chain, event, event_intro):
        """Every overridable method of the chain whose code calls the event, as
        dispatch_method answers for it."""
        fields = {"f" + event.lower(), event.lower()}
        names = []
        for a in chain:
            for m in a.decl.members if a.decl is not None else []:
                low = m.name.lower()
                if m.kind == "method" and low not in names and any(
                        fields & self.body_tokens(c, low) for c in chain if c.decl is not None):
                    names.append(low)
        return [f for f in (self.dispatch_method(chain, n, event, event_intro, call=True)
                            for n in names) if f is not None]

    def body_tokens(self, cls, method):
        """The words of a class's code for a method, to pass over the methods that cannot
        fire an event quickly."""
        key = (cls.key, method)
        if key not in self.tokens:
            self.tokens[key] = {t.low for body in cls.decl.unit.bodies.get(
                (cls.name.lower(), method), []) for t in body}
        return self.tokens[key]

    def firing_method(self, chain, event, event_intro):
        """The one method that firing_methods finds; of several, the one whose code calls all
        the others, so that an override of it sees every firing (TCustomListView's DoEndEdit
        calls Edit, both fire OnEdited); else None."""
        calls = self.firing_methods(chain, event, event_intro)
        entries = [f for f in calls if all(
            g is f or self.calls(chain, f[1].name, g[1].name) for g in calls)]
        if len(entries) != 1:
            # Else the one named like the event: TCustomGrid fires OnGetCellHint in
            # GetCellHintText, and in GetTruncCellHintText for truncated cells only.
            stem = event[2:] if event.lower().startswith("on") else event
            entries = [f for f in calls if stem.lower() in f[1].name.lower()]
        return entries[0] if len(entries) == 1 else None

    def calls(self, chain, method, other):
        """Whether the code of a method on the chain names another method of the class."""
        low, target = method.lower(), other.lower()
        for c in chain:
            if c.decl is None:
                continue
            for body in c.decl.unit.bodies.get((c.name.lower(), low), []):
                for i, t in enumerate(body):
                    if t.low == target and (i == 0 or body[i - 1].low != "." or (
                            i > 1 and body[i - 2].low == "self")):
                        return True
        return False

    def dispatch_method(self, chain, name, event, event_intro, call=False):
        low = name.lower()
        decls = []  # (class, member), nearest first
        for a in chain:
            if a.decl is None:
                continue
            for m in a.decl.members:
                if m.kind == "method" and m.name.lower() == low and not m.is_class:
                    decls.append((a, m))
        if not decls:
            return None
        intro = None
        for a, m in decls:
            if m.directives & {"virtual", "dynamic"}:
                intro = (a, m)
                break
        if intro is None:
            return None
        a, m = intro
        if m.visibility.endswith("private") or m.method_word not in ("procedure", "function"):
            return None
        if any(g.ref is None for g in m.params):
            if not call:
                self.skipped_dispatch.append("%s.%s" % (a.name, m.name))
            return None
        # The highest class from here up to the one that introduces the method (and not above
        # the event's) whose code fires the event: below it, the method fires the event.
        fields = {"f" + event.lower(), event.lower()}
        firing = None
        below_event = {a.key for a in chain[:chain.index(event_intro) + 1]}
        for c, _ in decls:
            if c.key not in below_event:
                break
            for body in c.decl.unit.bodies.get((c.name.lower(), low), []):
                for i, t in enumerate(body):
                    if t.low in fields and (i == 0 or body[i - 1].low != "." or (
                            i > 1 and body[i - 2].low == "self")) and (
                            not call or (i + 1 < len(body) and body[i + 1].low == "(")):
                        firing = c
            if c is a:
                break
        return None if firing is None else (a, m, firing)

    def dispatch_line(self, event, m):
        binding = "virtual" if "virtual" in m.directives else "dynamic"
        params = []
        for g in m.params:
            e = self.lib.resolve(g.ref, m.unit)
            self.use(e)
            params.append((g, e))
        result = None
        if m.result is not None:
            result = self.lib.resolve(m.result, m.unit)
            self.use(result)
        return ("dispatch", event, binding, m.method_word, m.name, params, result)


def line_key(line):
    _, event, binding, word, method, params, result = line
    return (event, binding, word, method, tuple((id(g), e.key) for g, e in params),
            result.key if result is not None else None)


# --- writing ---

def default_text(tokens):
    """A default value as the source spells it, from its tokens joined by blanks: "-1" and
    "[]", but a string keeps its blanks."""
    return tokens if "'" in tokens else tokens.replace(" ", "")


def write_catalogue(cat, with_dispatch=True):
    lib = cat.lib
    classes = {c.key for c in cat.classes}
    by_name = {}
    order = []
    # Types by unit, then event types by unit, then the classes: a name that two units
    # declare is written Unit.Name wherever it is not the first one in the file.
    # Of the types that share a name, the one referenced most keeps the plain name: the
    # others follow in a group of their own.
    preferred = {}
    for e in cat.referenced:
        best = preferred.get(e.name.lower())
        if best is None or cat.uses[e.key] > cat.uses[best.key]:
            preferred[e.name.lower()] = e
    shared = [e for e in cat.referenced if preferred[e.name.lower()].key != e.key]
    shared_keys = {e.key for e in shared}
    types = [e for e in cat.referenced if e.key not in classes and e.kind != "tkMethod" and
             e.key not in shared_keys]
    events = [e for e in cat.referenced if e.kind == "tkMethod" and e.key not in shared_keys]
    for group in (types, events, shared):
        units = ["System", "ObjPas"]
        for e in group:
            if e.unit not in units:
                units.append(e.unit)
        group.sort(key=lambda e: units.index(e.unit))
    for e in types + events + shared + cat.classes:
        by_name.setdefault(e.name.lower(), []).append(e)

    def ref(e, array_of=False):
        first = by_name[e.name.lower()][0]
        text = e.name if first.key == e.key else "%s.%s" % (e.unit, e.name)
        return ("array of " + text) if array_of else text

    def params_text(groups):
        out = []
        for g, e in groups:
            mod = (g.modifier + " ") if g.modifier else ""
            text = "%s%s: %s" % (mod, ", ".join(g.names), ref(e, g.ref.array_of))
            if g.default is not None:
                text += " = " + default_text(g.default)
            out.append(text)
        return "; ".join(out)

    lines = [
        "# The Lazarus component library (LCL 2.2.6 with FPC 3.2.2): the components of its",
        "# palette with every ancestor up to TObject, their units and own published properties,",
        "# the types of those properties, the method types with their parameters, the methods",
        "# through which the classes fire their events, the package and the palette's pages.",
        "# Written by scripts/lcl_catalogue.py from Debian's LCL sources and checked against the",
        "# LCL's run-time type information; regenerate it rather than edit it. The list blocks",
        "# at the end are kept by hand: a generation carries them over.",
        "# docs/catalogue-format.md describes the format.", ""]
    for title, group in (("Types", types), ("Event types", events),
                         ("Types whose names other units declare too: written Unit.Name",
                          shared)):
        lines += ["# " + "-" * 87, "# " + title, "# " + "-" * 87]
        unit = None
        for e in group:
            if e.unit != unit:
                unit = e.unit
                lines += ["", "# " + unit]
            if e.kind == "tkMethod":
                groups = cat.method_params(e)
                result = cat.method_result(e)
                head = "event %s %s" % (e.name, e.unit)
                if result is not None:
                    head += " function " + ref(result)
                lines.append(("%s = %s" % (head, params_text(groups))).rstrip())
            else:
                lines.append("type %s %s %s" % (e.name, KINDS[e.kind], e.unit))
        lines.append("")
    lines += ["# " + "-" * 87, "# Classes: the palette components and their ancestors",
              "# " + "-" * 87, ""]
    for c in cat.classes:
        parent = lib.parent(c)
        lines.append("class %s %s %s" % (c.name, parent.name if parent else "nil", c.unit))
        for name, e in cat.props[c.key]:
            lines.append("  %s: %s" % (name, ref(e)))
        if with_dispatch:
            for d in sorted(cat.dispatch.get(c.key, []), key=lambda d: d[1].lower()):
                if d[0] == "none":
                    lines.append("  dispatch %s none" % d[1])
                    continue
                _, event, binding, word, method, params, result = d
                text = "  dispatch %s %s %s %s" % (event, binding, word, method)
                if params:
                    text += "(%s)" % params_text(params)
                if result is not None:
                    text += ": " + ref(result)
                lines.append(text)
        lines.append("")
    lines += ["# The package that registers the palette components, in registration order",
              "package " + cat.package]
    row = []
    for _, cls, _ in cat.components:
        if len("  " + " ".join(row + [cls.name])) > 95:
            lines.append("  " + " ".join(row))
            row = []
        row.append(cls.name)
    lines += ["  " + " ".join(row), "", "# The component palette's pages, in registration order",
              "palette"]
    pages = []
    for _, _, page in cat.components:
        if page not in pages:
            pages.append(page)
    lines += ["  " + p for p in pages]
    return "\n".join(lines) + "\n"


def list_blocks(path):
    """The list blocks of the catalogue at path, each with the comment above it: the LCL's
    message names and record types are read from its sources by hand, not generated, so a
    generation carries them over as they are."""
    if not os.path.exists(path):
        return ""
    blocks, comment, inside = [], [], False
    with open(path, encoding="utf-8") as f:
        for line in f.read().split("\n"):
            if line.startswith("list "):
                blocks += comment + [line]
                comment, inside = [], True
            elif inside and line[:1].isspace() and line.strip():
                blocks.append(line)
            else:
                inside = False
                comment = comment + [line] if line.startswith("#") else []
                if not line.strip() and blocks and blocks[-1]:
                    blocks.append("")
    return ("\n" + "\n".join(blocks).rstrip("\n") + "\n") if blocks else ""


# --- the check ------------------------------------------------------------------------------

class CatFile:
    """The catalogue text as the check reads it (independently of the generator)."""

    def __init__(self, text):
        self.types = []      # (name, unit, kind, event params or None, result ref)
        self.classes = []    # (name, parent, unit, [(prop, ref)], [dispatch text])
        self.packages = []   # (name, [components])
        self.pages = []
        block = None
        for raw in text.split("\n"):
            line = raw.split("#", 1)[0].rstrip()
            if not line.strip():
                continue
            if line[0].isspace():
                s = line.strip()
                if block == "class":
                    if s.startswith("dispatch "):
                        self.classes[-1][4].append(s[len("dispatch "):])
                    else:
                        name, typ = [x.strip() for x in s.split(":", 1)]
                        self.classes[-1][3].append((name, typ))
                elif block == "package":
                    self.packages[-1][1].extend(s.split())
                elif block == "palette":
                    self.pages.append(s)
                continue
            w = line.split()
            block = None
            if w[0] == "type":
                self.types.append((w[1], w[3], w[2], None, None))
            elif w[0] == "event":
                head, params = line.split("=", 1)
                h = head.split()
                result = h[4] if len(h) == 5 else None
                self.types.append((h[1], h[2], "method", parse_params(params), result))
            elif w[0] == "class":
                self.classes.append((w[1], w[2], w[3], [], []))
                block = "class"
            elif w[0] == "package":
                self.packages.append((w[1], []))
                block = "package"
            elif w[0] == "palette":
                block = "palette"
        self.first = {}
        self.qualified = {}
        for name, unit, *_ in self.types:
            self.first.setdefault(name.lower(), (unit, name))
            self.qualified[(unit + "." + name).lower()] = (unit, name)
        for name, _, unit, _, _ in self.classes:
            self.first.setdefault(name.lower(), (unit, name))
            self.qualified[(unit + "." + name).lower()] = (unit, name)

    def lookup(self, ref):
        return self.qualified.get(ref.lower()) if "." in ref else self.first.get(ref.lower())


def parse_params(text):
    out = []  # (modifier, name, type ref, open array, default or None)
    text = text.strip()
    if not text:
        return out
    for group in re.findall(r"(?:'[^']*'|[^;'])+", text):
        group = group.strip()
        m = re.match(r"(var|const|out)\s+(.*)$", group)
        modifier = ""
        if m:
            modifier, group = m.group(1), m.group(2)
        names, typ = [x.strip() for x in group.split(":", 1)]
        default = None
        if "=" in typ:
            typ, default = [x.strip() for x in typ.split("=", 1)]
        array = typ.startswith("array of ")
        if array:
            typ = typ[len("array of "):]
        for n in names.split(","):
            out.append((modifier, n.strip(), typ, array, default))
    return out


def pascal_name(unit, name):
    return name if name.lower() in KEYWORDS else "%s.%s" % (unit, name)


def dispatch_checks(cat):
    """A descendant of every class with dispatch lines that overrides each method and calls
    the inherited one with the line's arguments."""
    decls, bodies = [], []
    for name, _, unit, _, lines in cat.classes:
        if not lines:
            continue
        check = "TDispatchCheck" + name
        methods = {}
        lines = [l for l in lines if not re.match(r"\w+ none$", l)]
        if not lines:
            continue
        for line in lines:
            m = re.match(r"(\w+) (virtual|dynamic) (procedure|function) (\w+)"
                         r"(?:\((.*)\))?(?:: (\S+))?$", line)
            if not m:
                raise CheckError("%s: bad dispatch line %r" % (name, line))
            event, binding, word, method, params, result = m.groups()
            methods.setdefault(method.lower(), (word, method, params or "", result))
        decls.append("  %s = class(%s)" % (check, pascal_name(unit, name)))
        decls.append("  protected")
        for word, method, params, result in methods.values():
            plist = parse_params(params)
            qual = []
            for mod, pname, typ, array, default in plist:
                found = cat.lookup(typ)
                if found is None:
                    raise CheckError("%s.%s: unknown type %s" % (name, method, typ))
                qual.append("%s%s: %s%s%s" % (mod + " " if mod else "", pname,
                                              "array of " if array else "", pascal_name(*found),
                                              " = " + default if default else ""))
            sig = "%s(%s)" % (method, "; ".join(qual)) if qual else method
            res = ""
            if result:
                found = cat.lookup(result)
                if found is None:
                    raise CheckError("%s.%s: unknown type %s" % (name, method, result))
                res = ": " + pascal_name(*found)
            decls.append("    %s %s%s; override;" % (word, sig, res))
            args = ", ".join(p[1] for p in plist)
            call = "inherited %s%s" % (method, "(%s)" % args if args else "")
            bodies.append("%s %s.%s%s;\nbegin\n  %s;\nend;\n" % (
                word, check, sig, res, ("Result := " + call) if word == "function" else call))
        decls.append("  end;")
    return decls, bodies


class CheckError(Exception):
    pass


def lcl_units_dir():
    """The LCL units built from the sources for the nogui widget set, cached by version."""
    fpc = subprocess.run(["fpc", "-iV"], capture_output=True, text=True).stdout.strip()
    with open(os.path.join(LAZARUS, "lcl", "lclversion.pas"), "rb") as f:
        version = f.read()
    stamp = hashlib.sha1(fpc.encode() + version + CACHE_LAYOUT).hexdigest()[:10]
    cache = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    final = os.path.join(cache, "kiv2", "lcl-nogui-" + stamp)
    os.makedirs(os.path.dirname(final), exist_ok=True)
    # Test runs of several build trees may ask at once: one builds, the others wait.
    with open(final + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not os.path.isdir(final):
            top = final + ".part"
            shutil.rmtree(top, ignore_errors=True)
            os.makedirs(top)
            build_lcl_units(top)
            prepare_lazbuild(top)
            os.rename(top, final)
    return final


# Changes whenever build_lcl_units puts something else into the cache.
CACHE_LAYOUT = b"lcl, lazutils, freetype, fcl; lazbuild links"

# lazbuild will not start unless the IDE's base packages have package files and unless it finds
# the compiler's message file; it builds none of these packages for one that needs only the LCL.
LAZBUILD_BASE_PACKAGES = ["components/synedit/synedit.lpk", "components/buildintf/buildintf.lpk",
                          "components/ideintf/ideintf.lpk",
                          "components/debuggerintf/debuggerintf.lpk",
                          "components/lazdebuggergdbmi/lazdebuggergdbmi.lpk",
                          "components/lazcontrols/lazcontrols.lpk",
                          "components/codetools/codetools.lpk",
                          "components/lazcontrols/design/lazcontroldsgn.lpk"]
BUILT_PACKAGES = ["packager/registration/fcl.lpk", "components/lazutils/lazutils.lpk",
                  "components/freetype/freetypelaz.lpk", "lcl/lclbase.lpk",
                  "lcl/interfaces/lcl.lpk"]


def package_link(lpk):
    """The name of a package's link file in packager/globallinks: its name and version."""
    with open(lpk, encoding="utf-8", errors="replace") as f:
        text = f.read()
    name = re.search(r'<Package Version="\d+">.*?<Name Value="([^"]+)"', text, re.S).group(1)
    version = [0, 0, 0, 0]
    m = re.search(r'<Version((?: (?:Major|Minor|Release|Build)="\d+")+)/>', text)
    if m:
        for part, value in re.findall(r'(Major|Minor|Release|Build)="(\d+)"', m.group(1)):
            version[["Major", "Minor", "Release", "Build"].index(part)] = int(value)
    while len(version) > 1 and version[-1] == 0:
        version.pop()
    return "%s-%s.lpl" % (name.lower(), ".".join(map(str, version)))


def prepare_lazbuild(top):
    """Makes the built tree a Lazarus directory that lazbuild --lazarusdir accepts: the link
    files of the built packages, the package files of the IDE's base packages alone, and the
    message file of the compiler that is installed."""
    links = os.path.join(top, "packager", "globallinks")
    os.makedirs(links)
    for rel in BUILT_PACKAGES + LAZBUILD_BASE_PACKAGES:
        target = os.path.join(top, rel)
        if not os.path.exists(target):
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copy(os.path.join(LAZARUS, rel), target)
        with open(os.path.join(links, package_link(target)), "w") as f:
            f.write("$(LazarusDir)/%s\n" % rel)
    fpc = subprocess.run(["fpc", "-iV"], capture_output=True, text=True).stdout.strip()
    msg = "/usr/lib/x86_64-linux-gnu/fpc/%s/msg/errore.msg" % fpc
    if not os.path.isfile(msg):
        raise CheckError("%s is missing (fp-compiler)" % msg)
    shutil.copy(msg, os.path.join(top, "components", "codetools", "fpc.errore.msg"))


def lcl_unit_dirs(top):
    """The directories of the built LCL units that a unit using the LCL compiles against."""
    arch = "x86_64-linux"
    return [os.path.join(top, "lcl", "units", arch, "nogui"),
            os.path.join(top, "lcl", "units", arch),
            os.path.join(top, "components", "lazutils", "lib", arch),
            os.path.join(top, "components", "freetype", "lib", arch),
            os.path.join(top, "packager", "units", arch)]


def build_lcl_units(top):
    lcl = os.path.join(LAZARUS, "lcl")
    # A copy of the parts the build needs (it writes its units beside the sources), with the
    # nogui widget set alone: the LCL's own "all" would also build the GTK 2 and Qt 5 ones.
    for f in ("Makefile", "Makefile.fpc"):
        shutil.copy(os.path.join(LAZARUS, f), top)
    for d in ("components/lazutils", "components/freetype", "packager/registration"):
        shutil.copytree(os.path.join(LAZARUS, d), os.path.join(top, d))
    shutil.copytree(lcl, os.path.join(top, "lcl"),
                    ignore=lambda d, names: [n for n in names if os.path.join(
                        d, n).startswith(os.path.join(lcl, "interfaces", "")) and
                        os.path.isdir(os.path.join(d, n)) and n != "nogui"])
    log = os.path.join(top, "build.log")
    with open(log, "w") as out:
        for args in (["registration", "lazutils"], ["-C", "components/freetype"],
                     ["-C", "lcl", "lclbase"],
                     ["-C", "lcl", "intf", "LCL_PLATFORM=nogui"]):
            r = subprocess.run(["make"] + args, cwd=top, stdout=out, stderr=subprocess.STDOUT)
            if r.returncode != 0:
                raise CheckError("building the LCL units failed (make %s); see %s" % (
                    " ".join(args), log))


def run_dump(cat, work):
    top = lcl_units_dir()
    units = {"Classes", "SysUtils", "TypInfo"}
    for name, unit, *_ in cat.types:
        units.add(unit)
    for name, _, unit, _, _ in cat.classes:
        units.add(unit)
    units -= {"System", "ObjPas"}
    base = {"classes", "sysutils", "typinfo", "interfaces", "lazaruspackageintf", "registerlcl",
            "lclchecks"}
    uses = sorted(u for u in units if u.lower() not in base) or ["Types"]
    with open(os.path.join(work, "lcluses.inc"), "w") as f:
        f.write(", ".join(uses))
    with open(os.path.join(work, "lcltypes.inc"), "w") as f:
        for name, unit, *_ in cat.types:
            f.write("DumpType('%s.%s', TypeInfo(%s));\n" % (unit, name, pascal_name(unit, name)))
        for name, _, unit, _, _ in cat.classes:
            f.write("DumpType('%s.%s', TypeInfo(%s));\n" % (unit, name, pascal_name(unit, name)))
    # The overrides are a unit of their own in mode delphi, the mode of the units Kiv2
    # writes: mode objfpc would also refuse a parameter named like a property of the class
    # (TCustomEditButton.Button and MouseDown's Button).
    decls, bodies = dispatch_checks(cat)
    with open(os.path.join(work, "lclchecks.pas"), "w") as f:
        f.write("unit lclchecks;\n\n{$mode delphi}{$H+}\n\ninterface\n\nuses\n  %s;\n\n" % (
            ", ".join(["Interfaces", "Classes", "SysUtils"] + uses)))
        if decls:
            f.write("type\n" + "\n".join(decls) + "\n")
        f.write("\nimplementation\n\n" + "\n".join(bodies) + "\nend.\n")
    args = ["fpc", "-Mobjfpc", "-Sh", "-vew", "-FU" + work, "-FE" + work, "-Fi" + work,
            "-Fu" + work] + ["-Fu" + d for d in lcl_unit_dirs(top)] + [DUMP_SOURCE]
    r = subprocess.run(args, capture_output=True, text=True)
    if r.returncode != 0:
        messages = [l for l in (r.stdout + r.stderr).split("\n")
                    if re.search(r"(Error|Fatal):", l) and "returned an error exitcode" not in l]
        raise CheckError("the type information dump does not compile (--keep DIR keeps its "
                         "sources):\n" + "\n".join(messages[:20]))
    r = subprocess.run([os.path.join(work, "lcldump")], capture_output=True, text=True)
    if r.returncode != 0:
        raise CheckError("the type information dump failed:\n" + r.stderr)
    return r.stdout


def compare(cat, dump):
    """The differences between the catalogue and the dump, as messages."""
    errors = []
    types = {}        # "unit.name" lower: (rtti name, kind, addr)
    methods = {}      # addr: (kind, [(name, type, flags)], result)
    classes = []      # (name, parent, unit, [(prop, rtti, kind, addr)])
    components = []   # (unit, class, page)
    package = None
    current = None
    for line in dump.split("\n"):
        w = line.split()
        if not w:
            continue
        if w[0] == "package":
            package = w[1]
        elif w[0] == "component":
            components.append((w[1], w[2], " ".join(w[3:])))
        elif w[0] == "class":
            classes.append((w[1], w[2], w[3], []))
            current = classes[-1][3]
        elif w[0] == "prop":
            current.append((w[1], w[2], w[3], w[4]))
        elif w[0] == "method":
            methods[w[3]] = (w[2], [], [None])
            current = methods[w[3]]
        elif w[0] == "param":
            flags = set(w[3].split(",")) - {"", "-"}
            if "hidden" not in flags:
                current[1].append((w[1], w[2], flags))
        elif w[0] == "result":
            current[2][0] = w[1]
        elif w[0] == "type":
            types[w[1].lower()] = (w[2], w[3], w[4])

    def typeinfo(ref):
        found = cat.lookup(ref)
        if found is None:
            return None
        return types.get(("%s.%s" % found).lower())

    # Package and palette
    if [p for p, _ in cat.packages] != [package]:
        errors.append("packages: catalogue %s, LCL %s" % ([p for p, _ in cat.packages], package))
    listed = [c for _, cs in cat.packages for c in cs]
    if listed != [c for _, c, _ in components]:
        errors.append("package components differ from the registered ones")
    pages = []
    for _, _, page in components:
        if page not in pages:
            pages.append(page)
    if cat.pages != pages:
        errors.append("palette pages: catalogue %s, LCL %s" % (cat.pages, pages))
    # Classes
    mine = {c[0].lower(): c for c in cat.classes}
    theirs = {c[0].lower() for c in classes}
    for name in sorted(set(mine) - theirs):
        errors.append("class %s is catalogued but on no palette component's chain" % name)
    for name, parent, unit, props in classes:
        c = mine.get(name.lower())
        if c is None:
            errors.append("class %s (%s) is missing" % (name, unit))
            continue
        if (c[0], c[1], c[2]) != (name, parent, unit):
            errors.append("class %s %s %s: the LCL has %s %s %s" % (c[0], c[1], c[2], name,
                                                                     parent, unit))
        if [p for p, _ in c[3]] != [p[0] for p in props]:
            errors.append("%s: properties %s, the LCL publishes %s" % (
                name, [p for p, _ in c[3]], [p[0] for p in props]))
            continue
        for (pname, ref), (_, rtti, kind, addr) in zip(c[3], props):
            info = typeinfo(ref)
            if info is None:
                errors.append("%s.%s: type %s not catalogued" % (name, pname, ref))
            elif info[2] != addr:
                errors.append("%s.%s: catalogue type %s is %s, the LCL's is %s" % (
                    name, pname, ref, info[0], rtti))
    # Types and event types
    for name, unit, kind, params, result in cat.types:
        info = types.get(("%s.%s" % (unit, name)).lower())
        if info is None:
            errors.append("type %s.%s: no type information" % (unit, name))
            continue
        if KINDS.get(info[1]) != kind:
            errors.append("type %s.%s: kind %s, the LCL's is %s" % (unit, name, kind, info[1]))
            continue
        if kind != "method":
            continue
        mkind, dparams, dresult = methods[info[2]]
        if (result is not None) != (mkind == "mkFunction"):
            errors.append("event %s: %s, the LCL has a %s" % (
                name, "function" if result else "procedure", mkind))
        elif result is not None and (typeinfo(result) or ("?",))[0] != dresult[0]:
            errors.append("event %s: result %s, the LCL's is %s" % (name, result, dresult[0]))
        mine_params = []
        for mod, pname, typ, array, _ in params:
            info_t = typeinfo(typ)
            flags = {mod} - {""}
            if array:
                flags.add("array")
            mine_params.append((pname, info_t[0] if info_t else "?" + typ, flags))
        theirs_params = [(n, t, f & {"var", "const", "out", "array", "constref"})
                         for n, t, f in dparams]
        if mine_params != theirs_params:
            errors.append("event %s: parameters %s, the LCL's are %s" % (
                name, mine_params, theirs_params))
    return errors


def undispatched(cat, lib):
    """The events that a class publishes and fires through a method a descendant can override
    (a virtual or dynamic one that is not private, whose code calls the event), but for which
    the catalogue answers with no dispatch method: what the dump cannot show, read from the
    LCL's code."""
    reader = Catalogue(lib)
    classes = {c[0].lower(): c for c in cat.classes}
    events = {(unit.lower(), name.lower()) for name, unit, kind, _, _ in cat.types
              if kind == "method"}
    entities = {}

    def entity(name):
        if name not in entities:
            c = classes[name]
            u = lib.unit(c[2])
            decl = u.types.get(name) if u is not None else None
            entities[name] = Entity(c[0], c[2], "tkClass", c[0], decl)
        return entities[name]

    errors = []
    for name, _, _, _, _ in cat.classes:
        chain_names = []
        c = name.lower()
        while c in classes:
            chain_names.append(c)
            c = classes[c][1].lower()
        chain = [entity(n) for n in chain_names]
        published = []
        for n in reversed(chain_names):
            for prop, ref in classes[n][3]:
                found = cat.lookup(ref)
                if found and (found[0].lower(), found[1].lower()) in events and \
                        prop.lower() not in [p.lower() for p in published]:
                    published.append(prop)
        for event in published:
            answer = None
            for n in chain_names:
                line = next((d for d in classes[n][4] if d.split()[0].lower() == event.lower()),
                            None)
                if line is not None:
                    answer = None if line.endswith(" none") else line
                    break
            if answer is not None:
                continue
            intro = reader.event_intro(chain, event)
            if intro is None:
                continue
            firing = reader.firing_methods(chain, event, intro)
            if firing:
                errors.append("%s.%s: fired by %s, which a descendant can override, but no "
                              "dispatch line answers for it" % (
                                  classes[name.lower()][0], event,
                                  ", ".join(sorted("%s.%s" % (f[0].name, f[1].name)
                                                   for f in firing))))
    return errors


def check(text, keep=None):
    cat = CatFile(text)
    work = keep or tempfile.mkdtemp(prefix="lcldump-")
    try:
        dump = run_dump(cat, work)
        errors = compare(cat, dump)
    finally:
        if keep is None:
            shutil.rmtree(work, ignore_errors=True)
    errors += undispatched(cat, Library(compiler_defines()))
    return cat, errors


def summary(cat):
    props = sum(len(c[3]) for c in cat.classes)
    events = sum(1 for t in cat.types if t[2] == "method")
    dispatch = sum(1 for c in cat.classes for d in c[4] if not d.endswith(" none"))
    none = sum(1 for c in cat.classes for d in c[4] if d.endswith(" none"))
    return ("%d classes, %d published properties, %d types, %d event types, %d dispatch lines "
            "(and %d none), %d palette components on %d pages" % (
                len(cat.classes), props, len(cat.types) - events, events, dispatch, none,
                sum(len(p[1]) for p in cat.packages), len(cat.pages)))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("command", choices=["generate", "check", "units"])
    ap.add_argument("--file", default=CATALOGUE, help="the catalogue to write or check")
    ap.add_argument("--no-dispatch", action="store_true",
                    help="leave the dispatch lines out (for a loader that does not read them)")
    ap.add_argument("--keep", help="keep the dump's build in this directory")
    args = ap.parse_args()
    try:
        if args.command == "units":
            # 77, the usual "skipped" status, tells a test that the toolchain is not installed.
            if not shutil.which("fpc"):
                print("lcl_catalogue: fpc is not installed (fp-compiler)", file=sys.stderr)
                return 77
            if not os.path.isdir(LAZARUS):
                print("lcl_catalogue: %s is missing (lazarus-src-2.2)" % LAZARUS, file=sys.stderr)
                return 77
            top = lcl_units_dir()
            for d in lcl_unit_dirs(top):
                print(d)
            print(top)
            return 0
        if args.command == "generate":
            for path in (LAZARUS, FPCSRC):
                if not os.path.isdir(path):
                    raise CheckError("%s is missing (lazarus-src-2.2, fpc-source-3.2.2)" % path)
            lib = Library(compiler_defines())
            cat = Catalogue(lib)
            cat.read()
            text = write_catalogue(cat, not args.no_dispatch) + list_blocks(args.file)
            if cat.skipped_dispatch:
                print("no dispatch line (untyped parameters): " +
                      ", ".join(sorted(set(cat.skipped_dispatch))))
        else:
            with open(args.file, encoding="utf-8") as f:
                text = f.read()
        if args.keep:
            os.makedirs(args.keep, exist_ok=True)
        checked, errors = check(text, args.keep)
        for e in errors:
            print("lcl.cat: " + e, file=sys.stderr)
        if errors:
            print("%d differences from the LCL's type information" % len(errors), file=sys.stderr)
            return 1
        if args.command == "generate":
            with open(args.file, "w", encoding="utf-8") as f:
                f.write(text)
            print("wrote " + os.path.relpath(args.file, os.getcwd()))
        print("%s equals the LCL's type information: %s" % (
            os.path.basename(args.file), summary(checked)))
        return 0
    except (pascal.SourceError, CheckError) as e:
        print("lcl_catalogue: %s" % e, file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
