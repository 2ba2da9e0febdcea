"""A small reader of Object Pascal unit sources, as far as the LCL catalogue needs them.

It scans units the way the compiler's front end would for declarations: comments, conditional
compilation with the compiler's own defines, include files and macros; then it reads the type
sections (classes with their members, enumerations, sets, aliases, method types, ...), the uses
clauses, the bodies of the Register procedure and of methods. It is no compiler: what it cannot
read it skips, and the RTTI comparison of lcl_catalogue.py is the check that nothing needed was
skipped.
"""

import os
import re

TOKEN = re.compile(r"""
 (?P<ws>\s+)
|(?P<dir>\{\$[^}]*\})
|(?P<com>\{[^}]*\})
|(?P<dir2>\(\*\$.*?\*\))
|(?P<com2>\(\*.*?\*\))
|(?P<com3>//[^\n]*)
|(?P<str>(?:'[^']*'|\#\$?[0-9A-Fa-f]+)+)
|(?P<num>\$[0-9A-Fa-f]+|%[01]+|&[0-7]+|\d+(?:\.\d+(?!\.))?(?:[eE][+-]?\d+)?)
|(?P<id>&?[A-Za-z_][A-Za-z0-9_]*)
|(?P<sym>:=|\.\.|<=|>=|<>|\*\*|[-+*/=<>()\[\];:,.^@])
|(?P<other>.)
""", re.S | re.X)


class Tok:
    __slots__ = ("kind", "text", "low", "file", "line")

    def __init__(self, kind, text, file, line):
        self.kind = kind
        self.text = text
        self.low = text.lower()
        self.file = file
        self.line = line

    def __repr__(self):
        return "%s@%s:%d" % (self.text, os.path.basename(self.file), self.line)


class SourceError(Exception):
    pass


def find_file(name, dirs):
    """A file by name, ignoring case, in the first of dirs that has it."""
    low = name.lower()
    for d in dirs:
        try:
            entries = _listing(d)
        except OSError:
            continue
        if low in entries:
            return os.path.join(d, entries[low])
    return None


_listings = {}


def _listing(d):
    if d not in _listings:
        _listings[d] = {e.lower(): e for e in os.listdir(d)}
    return _listings[d]


class _Stop(Exception):
    pass


class Preprocessor:
    """Turns a unit's text into tokens as the compiler sees them."""

    def __init__(self, defines, include_dirs):
        self.base_defines = dict(defines)
        self.include_dirs = include_dirs

    def run(self, path, interface_only=False):
        self.stop = interface_only
        self.defines = dict(self.base_defines)
        self.macros = {}
        self.macro_on = False
        self.longstrings = False
        self.mode = "fpc"
        self.stack = []  # [parent_active, taken, active]
        self.out = []
        try:
            self._file(path, 0)
        except _Stop:
            self.out.append(Tok("id", "implementation", path, 0))
            return self.out
        if self.stack:
            raise SourceError("%s: unterminated conditional" % path)
        return self.out

    def active(self):
        return not self.stack or self.stack[-1][2]

    def _file(self, path, depth):
        if depth > 16:
            raise SourceError("%s: includes nest too deep" % path)
        with open(path, encoding="latin-1") as f:
            text = f.read()
        line = 1
        pos = 0
        end = len(text)
        while pos < end:
            if text[pos] == "{" and not text.startswith("{$", pos):
                # Comments nest in the modes fpc and objfpc.
                depth = 0
                j = pos
                nested = self.mode in ("fpc", "objfpc")
                while j < end:
                    c = text[j]
                    if c == "{" and (nested or depth == 0):
                        depth += 1
                    elif c == "}":
                        depth -= 1
                        if depth == 0:
                            break
                    j += 1
                line += text.count("\n", pos, j + 1)
                pos = j + 1
                continue
            m = TOKEN.match(text, pos)
            pos = m.end()
            kind = m.lastgroup
            s = m.group()
            here = line
            line += s.count("\n")
            if self.stop and kind == "id" and s.lower() == "implementation" and self.active():
                raise _Stop()
            if kind in ("ws", "com", "com2", "com3", "other"):
                continue
            if kind in ("dir", "dir2"):
                body = s[2:-1] if kind == "dir" else s[3:-2]
                self._directive(body.strip(), path, here, depth)
                continue
            if not self.active():
                continue
            if kind == "id" and s.startswith("&"):
                s = s[1:]
            if kind == "id" and self.macro_on and s.lower() in self.macros:
                self.out.extend(self.macros[s.lower()])
                continue
            tok = Tok(kind, s, path, here)
            if kind == "id" and tok.low == "string" and not self.longstrings:
                tok = Tok(kind, "ShortString", path, here)
            if kind == "id" and tok.low == "integer" and self.mode in ("fpc", "tp"):
                tok = Tok(kind, "SmallInt", path, here)
            self.out.append(tok)

    def _directive(self, body, path, line, depth):
        m = re.match(r"([A-Za-z_]\w*)([+-]?)\s*(.*)$", body, re.S)
        if not m:
            return
        name, sign, arg = m.group(1).lower(), m.group(2), m.group(3).strip()
        if name in ("ifdef", "ifndef", "if", "ifopt"):
            if not self.active():
                self.stack.append([False, True, False])
                return
            if name == "ifdef":
                cond = self._defined(arg.split()[0] if arg else "")
            elif name == "ifndef":
                cond = not self._defined(arg.split()[0] if arg else "")
            elif name == "if":
                cond = bool(self._eval(arg, path, line))
            else:
                cond = False
            self.stack.append([True, cond, cond])
            return
        if name in ("else", "elseif"):
            if not self.stack:
                raise SourceError("%s:%d: $%s without $if" % (path, line, name))
            top = self.stack[-1]
            if not top[0] or top[1]:
                top[2] = False
            elif name == "else":
                top[1] = top[2] = True
            else:
                cond = bool(self._eval(arg, path, line))
                top[1] = top[2] = cond
            return
        if name in ("endif", "ifend"):
            if not self.stack:
                raise SourceError("%s:%d: $%s without $if" % (path, line, name))
            self.stack.pop()
            return
        if not self.active():
            return
        if name == "define":
            mm = re.match(r"(\w+)\s*(?::=\s*(.*))?$", arg, re.S)
            if mm:
                self.defines[mm.group(1).lower()] = mm.group(2)
                if mm.group(2) is not None:
                    self.macros[mm.group(1).lower()] = [
                        Tok(t.lastgroup, t.group(), path, line)
                        for t in TOKEN.finditer(mm.group(2))
                        if t.lastgroup not in ("ws", "com", "com2", "com3", "other")]
        elif name == "undef":
            key = arg.split()[0].lower() if arg else ""
            self.defines.pop(key, None)
            self.macros.pop(key, None)
        elif name == "macro":
            self.macro_on = arg.lower() in ("on", "+") or sign == "+"
        elif name == "h" and sign:
            self.longstrings = sign == "+"
        elif name == "longstrings":
            self.longstrings = arg.lower() == "on"
        elif name == "mode":
            self.mode = arg.split()[0].lower() if arg else "fpc"
            if self.mode in ("objfpc", "delphi", "delphiunicode"):
                self.defines["fpc_" + self.mode] = ""
        elif name in ("i", "include") and not sign:
            inc = arg.split()[0].strip("'") if arg else ""
            if inc.startswith("%"):
                self.out.append(Tok("str", "''", path, line))
                return
            here = os.path.dirname(path)
            target = find_file(inc, [here] + self.include_dirs)
            if target is None and "." not in os.path.basename(inc):
                target = find_file(inc + ".inc", [here] + self.include_dirs)
            if target is None:
                raise SourceError("%s:%d: include file %s not found" % (path, line, inc))
            self._file(target, depth + 1)

    def _defined(self, name):
        return name.lower() in self.defines

    # {$IF} expressions: defined(), undefined(), declared() (which no front end without a
    # symbol table can answer: the few names asked about are answered as FPC 3.2 does),
    # sizeof(), numbers, macros, comparisons, and/or/not/xor.
    DECLARED = {"vmtequals": True, "towstring": True}

    def _eval(self, text, path, line):
        toks = [t for t in TOKEN.finditer(text)
                if t.lastgroup not in ("ws", "com", "com2", "com3")]
        toks = [t.group() for t in toks]
        pos = [0]

        def peek():
            return toks[pos[0]].lower() if pos[0] < len(toks) else ""

        def take():
            pos[0] += 1
            return toks[pos[0] - 1]

        def primary():
            t = take()
            low = t.lower()
            if low == "(":
                v = expr()
                if peek() == ")":
                    take()
                return v
            if low == "not":
                return not primary()
            if low == "-":
                return -primary()
            if low in ("defined", "undefined", "declared", "sizeof"):
                paren = peek() == "("
                if paren:
                    take()
                name = take()
                while peek() == ".":
                    take()
                    name = take()
                if paren and peek() == ")":
                    take()
                if low == "defined":
                    return self._defined(name)
                if low == "undefined":
                    return not self._defined(name)
                if low == "declared":
                    return self.DECLARED.get(name.lower(), False)
                return 8 if name.lower() in ("pointer", "ptrint", "ptruint", "sizeint") else 2
            if re.match(r"\d", t):
                return int(t)
            if t.startswith("$"):
                return int(t[1:], 16)
            if t.startswith("'"):
                return t.strip("'")
            if low == "true":
                return True
            if low == "false":
                return False
            if low in self.defines:
                v = self.defines[low]
                if v is None or v == "":
                    return 0
                try:
                    return int(v)
                except ValueError:
                    return v
            return 0

        def term():
            v = primary()
            while peek() in ("*", "div", "mod", "and"):
                op = take().lower()
                w = primary()
                v = v * w if op == "*" else v // w if op == "div" else v % w if op == "mod" \
                    else bool(v) and bool(w)
            return v

        def simple():
            v = term()
            while peek() in ("+", "-", "or", "xor"):
                op = take().lower()
                w = term()
                v = v + w if op == "+" else v - w if op == "-" else bool(v) or bool(w) \
                    if op == "or" else bool(v) != bool(w)
            return v

        def expr():
            v = simple()
            while peek() in ("=", "<>", "<", ">", "<=", ">="):
                op = take()
                w = simple()
                v = {"=": v == w, "<>": v != w, "<": v < w, ">": v > w, "<=": v <= w,
                     ">=": v >= w}[op]
            return v

        try:
            return expr()
        except (IndexError, TypeError, ValueError) as e:
            raise SourceError("%s:%d: cannot evaluate {$IF %s}: %s" % (path, line, text, e))


# --- Declarations -------------------------------------------------------------------------

VISIBILITIES = {"private", "protected", "public", "published", "automated"}
METHOD_WORDS = {"procedure", "function", "constructor", "destructor", "operator"}
METHOD_DIRECTIVES = {
    "virtual", "dynamic", "override", "abstract", "reintroduce", "overload", "message",
    "static", "inline", "cdecl", "stdcall", "register", "pascal", "safecall", "deprecated",
    "platform", "experimental", "unimplemented", "final", "dispid", "enumerator", "varargs",
    "mwpascal", "winapi", "library", "noreturn", "assembler", "ms_abi_default", "sysv_abi_default",
    "vectorcall"}
SECTION_ENDS = {"const", "var", "resourcestring", "threadvar", "procedure", "function",
                "implementation", "initialization", "finalization", "begin", "operator",
                "constructor", "destructor", "exports", "uses", "property", "label", "end",
                "class", "generic"} | VISIBILITIES | {"strict", "type"}


class Ref:
    """A type reference as written: a name, maybe qualified by its unit."""

    def __init__(self, name, unit=None, array_of=False):
        self.name = name
        self.unit = unit
        self.array_of = array_of

    def __repr__(self):
        return (self.unit + "." if self.unit else "") + self.name


class Param:
    def __init__(self, modifier, names, ref, default):
        self.modifier = modifier  # '', 'var', 'const', 'out', 'constref'
        self.names = names
        self.ref = ref            # None for an untyped parameter
        self.default = default


class Member:
    def __init__(self, kind, name, visibility, unit):
        self.kind = kind  # 'property', 'method', 'field'
        self.name = name
        self.visibility = visibility
        self.unit = unit
        self.ref = None
        self.has_index_params = False
        self.is_class = False
        self.method_word = None
        self.params = []
        self.result = None
        self.directives = set()


class TypeDecl:
    def __init__(self, name, unit, spec, **kw):
        self.name = name
        self.unit = unit
        self.spec = spec  # see read_type
        self.__dict__.update(kw)


class Unit:
    def __init__(self, name, path):
        self.name = name
        self.path = path
        self.uses = []       # interface uses, in order
        self.types = {}      # lower-case name: TypeDecl, interface section
        self.registrations = []  # (page, [class names]) of the Register procedure
        self.bodies = {}     # (class, method) lower-case: [token lists]
        self.enum_values = {}


class Parser:
    def __init__(self, tokens, path):
        self.t = tokens
        self.i = 0
        self.path = path

    def peek(self, k=0):
        j = self.i + k
        return self.t[j].low if j < len(self.t) else ""

    def tok(self, k=0):
        j = self.i + k
        return self.t[j] if j < len(self.t) else None

    def take(self):
        self.i += 1
        return self.t[self.i - 1]

    def expect(self, low):
        if self.peek() != low:
            raise SourceError("%s: expected %r at %r" % (self.path, low, self.tok()))
        return self.take()

    def skip_to_semicolon(self):
        depth = 0
        while self.i < len(self.t):
            low = self.peek()
            if low in ("(", "["):
                depth += 1
            elif low in (")", "]"):
                depth -= 1
            elif low == "record" or (low == "object" and self.peek(-1) != "of") or (
                    low == "class" and self.peek(1) not in (
                    "of", ";", "procedure", "function", "var", "property", "operator",
                    "constructor", "destructor")):
                self.take()
                self.skip_block()
                continue
            elif low == ";" and depth <= 0:
                self.take()
                return
            elif low == "end" and depth <= 0:
                return
            self.take()

    def skip_block(self):
        """Skips to the end that closes a record, object, class or case."""
        depth = 1
        start = self.tok(-1)
        while self.i < len(self.t):
            low = self.take().low
            if low == "object" and self.peek(-2) == "of":
                continue
            if low in ("record", "begin", "try", "asm", "object", "interface",
                       "dispinterface"):
                depth += 1
            elif low == "class" and self.peek() not in ("of", ";", "procedure", "function",
                                                        "var", "property", "operator",
                                                        "constructor", "destructor", "helper",
                                                        "threadvar", "("):
                depth += 1
            elif low == "end":
                depth -= 1
                if depth == 0:
                    return
        raise SourceError("%s: unterminated block from %r" % (self.path, start))

    def read_ref(self):
        t = self.take()
        if t.low == "specialize":
            name = self.take().text
            self._skip_angle()
            return Ref(name)
        name = t.text
        unit = None
        while self.peek() == "." and self.tok(1) is not None and self.tok(1).kind == "id":
            self.take()
            unit = name if unit is None else unit + "." + name
            name = self.take().text
        if self.peek() == "<":
            self._skip_angle()
        return Ref(name, unit)

    def _skip_angle(self):
        depth = 0
        while self.i < len(self.t):
            low = self.take().low
            if low == "<":
                depth += 1
            elif low == ">":
                depth -= 1
                if depth == 0:
                    return

    def read_params(self):
        """A parenthesised parameter list (the '(' is next), as groups."""
        self.expect("(")
        groups = []
        while self.peek() != ")":
            modifier = ""
            if self.peek() in ("var", "const", "out", "constref"):
                modifier = self.take().low
                if modifier == "const" and self.peek() == "[":  # const [ref]
                    while self.take().low != "]":
                        pass
            names = [self.take().text]
            while self.peek() == ",":
                self.take()
                names.append(self.take().text)
            ref = None
            if self.peek() == ":":
                self.take()
                if self.peek() == "array":
                    self.take()
                    self.expect("of")
                    if self.peek() == "const":
                        self.take()
                        ref = Ref("const", array_of=True)
                    else:
                        ref = self.read_ref()
                        ref.array_of = True
                elif self.peek() in ("string", "shortstring") and self.peek(1) == "[":
                    ref = self.read_ref()
                    while self.take().low != "]":
                        pass
                else:
                    ref = self.read_ref()
            default = None
            if self.peek() == "=":
                self.take()
                start = self.i
                depth = 0
                while not (depth == 0 and self.peek() in (";", ")")):
                    if self.peek() in ("(", "["):
                        depth += 1
                    elif self.peek() in (")", "]"):
                        depth -= 1
                    self.take()
                default = " ".join(t.text for t in self.t[start:self.i])
            groups.append(Param(modifier, names, ref, default))
            if self.peek() == ";":
                self.take()
        self.expect(")")
        return groups

    # --- units ---

    def read_unit(self):
        while self.peek() not in ("unit", ""):
            self.take()
        if self.peek() != "unit":
            raise SourceError("%s: no unit heading" % self.path)
        self.take()
        name = self.take().text
        while self.peek() == ".":
            self.take()
            name += "." + self.take().text
        unit = Unit(name, self.path)
        self.skip_to_semicolon()
        self.expect("interface")
        self.read_section(unit, interface=True)
        return unit

    def read_uses(self):
        self.expect("uses")
        names = []
        while True:
            n = self.take().text
            while self.peek() == ".":
                self.take()
                n += "." + self.take().text
            if self.peek() == "in":
                self.take()
                self.take()
            names.append(n)
            if self.peek() == ",":
                self.take()
                continue
            self.expect(";")
            return names

    def read_section(self, unit, interface):
        while self.i < len(self.t):
            low = self.peek()
            if low == "uses":
                names = self.read_uses()
                if interface:
                    unit.uses.extend(names)
            elif low == "type":
                self.take()
                self.read_types(unit, unit.types if interface else {}, interface)
            elif low == "implementation":
                if not interface:
                    raise SourceError("%s: second implementation" % self.path)
                self.take()
                self.read_implementation(unit)
                return
            elif low in ("procedure", "function", "operator"):
                self.read_routine_heading()
            elif low in ("const", "var", "resourcestring", "threadvar"):
                self.take()
                self.skip_declarations()
            elif low == "end" and self.peek(1) == ".":
                return
            else:
                self.take()

    def read_routine_heading(self):
        self.take()
        while self.peek() not in ("(", ":", ";"):
            self.take()
        if self.peek() == "(":
            self.read_params()
        self.skip_to_semicolon()
        self.read_directives(set())

    def skip_declarations(self):
        while self.i < len(self.t) and self.peek() not in SECTION_ENDS:
            self.skip_to_semicolon()

    def read_directives(self, into):
        while self.peek() in METHOD_DIRECTIVES or (self.peek() == "external"):
            d = self.take().low
            into.add(d)
            while self.peek() != ";":
                self.take()
            self.take()

    def read_types(self, unit, table, interface):
        while self.i < len(self.t):
            if self.peek() == "generic":
                self.take()
            tok = self.tok()
            if tok is None or tok.kind != "id" or tok.low in SECTION_ENDS - {"class"} or \
                    tok.low == "class":
                return
            j = 1
            if self.peek(1) == "<":
                depth = 0
                while True:
                    low = self.peek(j)
                    if low == "<":
                        depth += 1
                    elif low == ">":
                        depth -= 1
                        if depth == 0:
                            j += 1
                            break
                    j += 1
            if self.peek(j) != "=":
                self.skip_to_semicolon()
                continue
            name = self.take().text
            generic = j > 1
            self.i += j - 1
            self.expect("=")
            decl = self.read_type(name, unit)
            if generic:
                decl.spec = "generic"
            if self.peek() == ";":
                self.take()
            else:
                self.skip_to_semicolon()
            self.read_directives(set())
            key = name.lower()
            # A forward declaration is completed later in the same section; the compiler
            # keeps the forward declaration's spelling of the name.
            if key in table and table[key].spec in ("forward", "forward_interface"):
                decl.name = table[key].name
            if key not in table or decl.spec not in ("forward", "forward_interface"):
                table[key] = decl

    def read_type(self, name, unit):
        low = self.peek()
        while low in ("packed", "bitpacked"):
            self.take()
            low = self.peek()
        if low == "class":
            self.take()
            if self.peek() == ";":
                return TypeDecl(name, unit, "forward")
            if self.peek() == "of":
                self.take()
                self.read_ref()
                return TypeDecl(name, unit, "classref")
            if self.peek() == "helper":
                self.skip_block()
                return TypeDecl(name, unit, "helper")
            while self.peek() in ("abstract", "sealed"):
                self.take()
            parent = None
            if self.peek() == "(":
                self.take()
                parent = self.read_ref()
                while self.peek() != ")":
                    self.take()
                self.take()
            members = []
            if self.peek() != ";":
                members = self.read_class_body(unit)
            return TypeDecl(name, unit, "class", parent=parent, members=members)
        if low in ("record", "object"):
            self.take()
            if low == "record" and self.peek() == "helper":
                self.skip_block()
                return TypeDecl(name, unit, "helper")
            if low == "object" and self.peek() == "(":
                while self.take().low != ")":
                    pass
            self.skip_block()
            return TypeDecl(name, unit, low)
        if low in ("interface", "dispinterface"):
            self.take()
            if self.peek() == ";":
                return TypeDecl(name, unit, "forward_interface")
            self.skip_block()
            return TypeDecl(name, unit, "interface")
        if low == "type":
            self.take()
            if self.peek() == "helper":
                self.skip_block()
                return TypeDecl(name, unit, "helper")
            if self.peek() in ("ansistring", "string") and self.peek(1) == "(":
                ref = self.read_ref()
                while self.take().low != ")":
                    pass
                return TypeDecl(name, unit, "newtype", ref=ref)
            sub = self.read_type(name, unit)
            if sub.spec == "alias":
                return TypeDecl(name, unit, "newtype", ref=sub.ref)
            return sub
        if low == "(":
            self.take()
            values = []
            while self.peek() != ")":
                values.append(self.take().text)
                if self.peek() in ("=", ":="):
                    while self.peek() not in (",", ")"):
                        self.take()
                if self.peek() == ",":
                    self.take()
            self.take()
            return TypeDecl(name, unit, "enum", values=values)
        if low == "set":
            self.take()
            self.expect("of")
            start = self.i
            while self.peek() not in (";",):
                self.take()
            return TypeDecl(name, unit, "set", element=self.t[start:self.i])
        if low in ("procedure", "function"):
            self.take()
            params = self.read_params() if self.peek() == "(" else []
            result = None
            if low == "function":
                self.expect(":")
                result = self.read_ref()
            if self.peek() == "of":
                self.take()
                self.expect("object")
                return TypeDecl(name, unit, "method", params=params, result=result)
            if self.peek() == "is":
                self.take()
                self.take()
            return TypeDecl(name, unit, "procvar")
        if low == "reference":
            while self.peek() != ";":
                if self.peek() == "(":
                    self.read_params()
                else:
                    self.take()
            return TypeDecl(name, unit, "procvar")
        if low == "^":
            self.take()
            self.read_ref()
            return TypeDecl(name, unit, "pointer")
        if low == "array":
            self.take()
            dynamic = self.peek() == "of"
            while self.peek() != ";":
                if self.peek() in ("record",):
                    self.take()
                    self.skip_block()
                else:
                    self.take()
            return TypeDecl(name, unit, "dynarray" if dynamic else "array")
        if low == "file":
            while self.peek() != ";":
                self.take()
            return TypeDecl(name, unit, "file")
        if low in ("string", "shortstring") and self.peek(1) == "[":
            while self.peek() != ";":
                self.take()
            return TypeDecl(name, unit, "shortstring")
        # an alias, or a subrange
        start = self.i
        depth = 0
        while not (depth == 0 and self.peek() in (";", "")):
            if self.peek() in ("(", "["):
                depth += 1
            elif self.peek() in (")", "]"):
                depth -= 1
            if depth == 0 and self.peek() in ("deprecated", "platform", "experimental") and \
                    self.i > start:
                break
            self.take()
        toks = self.t[start:self.i]
        if any(t.low == ".." for t in toks):
            return TypeDecl(name, unit, "subrange", bounds=toks)
        sub = Parser(toks, self.path)
        ref = sub.read_ref() if toks and toks[0].kind == "id" else None
        if ref is None or sub.i != len(toks):
            return TypeDecl(name, unit, "unknown")
        return TypeDecl(name, unit, "alias", ref=ref)

    def read_class_body(self, unit):
        members = []
        visibility = "default"
        mode = "field"
        while self.i < len(self.t):
            low = self.peek()
            if low == "end":
                self.take()
                return members
            if low == "strict":
                self.take()
                visibility = "strict " + self.take().low
                mode = "field"
                continue
            if low in VISIBILITIES:
                visibility = self.take().low
                mode = "field"
                continue
            is_class = False
            if low == "class" and self.peek(1) in ("procedure", "function", "property", "var",
                                                   "operator", "constructor", "destructor",
                                                   "threadvar"):
                self.take()
                is_class = True
                low = self.peek()
            if low == "property":
                self.take()
                m = Member("property", self.take().text, visibility, unit)
                m.is_class = is_class
                if self.peek() == "[":
                    m.has_index_params = True
                    depth = 0
                    while True:
                        l2 = self.take().low
                        if l2 == "[":
                            depth += 1
                        elif l2 == "]":
                            depth -= 1
                            if depth == 0:
                                break
                if self.peek() == ":":
                    self.take()
                    m.ref = self.read_ref()
                self.skip_to_semicolon()
                if self.peek() == "default" and self.peek(1) == ";":
                    self.take()
                    self.take()
                self.read_directives(set())
                members.append(m)
                continue
            if low in METHOD_WORDS:
                word = self.take().low
                name = self.take().text
                if self.peek() == ".":  # an interface method resolution clause
                    self.skip_to_semicolon()
                    continue
                if self.peek() == "<":
                    self._skip_angle()
                m = Member("method", name, visibility, unit)
                m.is_class = is_class
                m.method_word = word
                if self.peek() == "(":
                    m.params = self.read_params()
                if self.peek() == ":":
                    self.take()
                    m.result = self.read_ref()
                if self.peek() == ";":
                    self.take()
                self.read_directives(m.directives)
                members.append(m)
                continue
            if low in ("var", "threadvar"):
                self.take()
                mode = "field"
                continue
            if low == "const":
                self.take()
                mode = "const"
                continue
            if low == "type":
                self.take()
                self.read_types(unit, {}, False)
                continue
            if low == "generic":
                self.take()
                continue
            if low == "case" or low == "":
                raise SourceError("%s: unexpected %r in a class" % (self.path, self.tok()))
            self.skip_to_semicolon()
        raise SourceError("%s: unterminated class" % self.path)

    # --- implementation ---

    def read_implementation(self, unit):
        """Keeps the body of Register and of every method, as tokens."""
        current = None
        while self.i < len(self.t):
            low = self.peek()
            if low in ("initialization", "finalization") or (
                    low == "end" and self.peek(1) == "." and self.i + 2 >= len(self.t)):
                break
            if low in ("procedure", "function", "constructor", "destructor") or (
                    low == "class" and self.peek(1) in ("procedure", "function")):
                k = 2 if low == "class" else 1
                if self.tok(k) is not None and self.tok(k).kind == "id":
                    if self.peek(k + 1) == "." and self.tok(k + 2) is not None:
                        key = (self.peek(k), self.peek(k + 2))
                        current = []
                        unit.bodies.setdefault(key, []).append(current)
                    elif self.peek(k) == "register" and self.peek(k + 1) == ";":
                        current = []
                        unit.bodies.setdefault(("", "register"), []).append(current)
            tok = self.take()
            if current is not None:
                current.append(tok)
        for body in unit.bodies.get(("", "register"), [])[:1]:
            unit.registrations = read_registrations(body)


def read_registrations(body):
    regs = []
    i = 0
    while i < len(body):
        if body[i].low == "registercomponents" and body[i + 1].low == "(":
            page = body[i + 2].text
            if body[i + 2].kind != "str":
                raise SourceError("RegisterComponents with a computed page at %r" % body[i])
            j = i + 3
            while body[j].low != "[":
                j += 1
            names = []
            j += 1
            while body[j].low != "]":
                if body[j].kind == "id":
                    names.append(body[j].text)
                j += 1
            regs.append((pascal_string(page), names))
            i = j
        i += 1
    return regs


def pascal_string(s):
    out = []
    for m in re.finditer(r"'((?:[^']|'')*)'|#(\$?[0-9A-Fa-f]+)", s):
        if m.group(1) is not None:
            out.append(m.group(1).replace("''", "'"))
        else:
            v = m.group(2)
            out.append(chr(int(v[1:], 16) if v.startswith("$") else int(v)))
    return "".join(out)
