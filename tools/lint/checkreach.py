#!/usr/bin/env python3
"""Finds the functions defined under src/ that the product never calls.

Every function defined in a shipped file of src/ (not a test, not test
support) is looked up by its name among the references of the whole tree:
the identifiers of the code, comments and string literals left out. A
reference counts for the product when it lies in a shipped file of src/ or in
a tool (tools/, the print system's side), and for the tests when it lies in a
test (*_test.cpp, *_testsupport.h, the testing, tooltests, processtests and
testdata folders, tests/, fuzz/, bench/). The name a declaration or
definition declares is not a reference, nor is a use inside the function's
own body (recursion).

A reference reaches a function only from code the product runs: the walk
starts at the tools, at the file-scope code of src/ (initializers, tables),
at the exported entries and at the allow-list's exported entries and
interface slots, and goes from each reached function on to the names its body
holds. A constructor, a destructor or a member operator is reached once its
class's name is; a free operator is reached. A member function is reached
once its name is and its class's name is held by code outside the class's
own members (a call of Clone reaches the Clone of each class the product
makes, not that of a class only tests make). A member's declaration (its
types, its default arguments) counts for that member. So a function that only
a function reached from tests calls is reported too.

The method works on tokens, not on types, but it tells members of different
classes apart by how a reference is written: a bare name in a member of a
class (Reset(), this->Reset()) names the members of that class, of its bases
and of the classes derived from it, and the free functions unless that class
or a base of it has a member of the name; Q::Reset names
the members of Q and of its bases and derived classes (a namespace or an
alias that the check does not know is not told apart); a member access
(x.Reset(), p->Reset()) names the members of every class but no free
function. The type of x is not known, so a member access still reaches every
class's member of that name (a call through a base class reaches every
override), and a reference in a tool or at file scope reaches every function
of the name. It misses a function that shares its name with a called one in
those ways, and never reports a function that is called.

A function that the product never calls is a fault unless the allow-list
names it, with the reason it stays:

  exported    an exported entry that the print system or a loader finds by
              name (extern "C", a DEVMODE or plug-in entry)
  interface   a slot of an interface that others call through a pointer
  named       an interface that others call, named by the design
  support     test support kept in a shipped file
  backlog     reached only from tests or from nowhere today: to be wired at
              the step that calls it, or removed

Allow-list lines: "<path> <Qualified::Name> <reason> [note]"; "#" starts a
comment. Entries that no longer match a finding are reported as stale.

Usage:
  checkreach.py <tree> [--allow FILE]     the check (exit 1 on a fault)
  checkreach.py <tree> --list             every finding, one a line
  checkreach.py <tree> --seed             an allow-list for today's findings
"""
import argparse
import os
import re
import sys

TOKEN = re.compile(
    r"""(?P<nl>\n)
    |(?P<ws>[ \t\r\f\v]+)
    |(?P<lc>//[^\n]*)
    |(?P<bc>/\*.*?\*/)
    |(?P<raw>(?:u8|[uUL])?R"(?P<d>[^ ()\\\t\n]{0,16})\(.*?\)(?P=d)")
    |(?P<str>(?:u8|[uUL])?"(?:\\.|[^"\\\n])*")
    |(?P<num>\.?\d(?:[eEpP][+-]|[\w.']|)*)
    |(?P<chr>(?:u8|[uUL])?'(?:\\.|[^'\\\n])+')
    |(?P<id>[A-Za-z_]\w*)
    |(?P<op>::|->|.)""", re.S | re.X)

KEYWORDS = frozenset("""
alignas alignof and asm auto bool break case catch char char8_t char16_t
char32_t class const consteval constexpr constinit const_cast continue
co_await co_return co_yield decltype default delete do double dynamic_cast
else enum explicit export extern false float for friend goto if inline int
long mutable namespace new noexcept not nullptr operator or private protected
public register reinterpret_cast requires return short signed sizeof static
static_assert static_cast struct switch template this thread_local throw true
try typedef typeid typename union unsigned using virtual void volatile wchar_t
while __attribute__ __declspec __restrict override final
""".split())

MACRO = re.compile(r"^[A-Z][A-Z0-9_]*$")
SOURCE_SUFFIXES = (".cpp", ".cc", ".h", ".hpp", ".inc", ".def", ".h.in")
TEST_FOLDERS = {"testing", "tooltests", "processtests", "testdata"}
REASONS = ("exported", "interface", "named", "support", "backlog")


class Tok:
    __slots__ = ("kind", "text", "line")

    def __init__(self, kind, text, line):
        self.kind, self.text, self.line = kind, text, line


def tokenize(text):
    """Tokens of a source, comments and the contents of literals left out,
    and the identifiers of the bodies of its #define lines (references like
    any other). Other preprocessor lines are dropped."""
    tokens, macros, line, start_of_line = [], [], 1, True
    directive = None  # None, or the tokens of the current directive line
    for match in TOKEN.finditer(text):
        kind = match.lastgroup
        value = match.group()
        if kind == "d":
            kind = "raw"
        if kind == "nl":
            line += 1
            if directive is not None and not (directive and directive[-1].text == "\\"):
                if len(directive) > 2 and directive[0].text == "define":
                    macros.extend(t for t in directive[2:] if t.kind == "id")
                directive = None
            elif directive:
                directive.pop()  # the backslash that continues the line
            start_of_line = True
            continue
        if kind in ("ws", "lc"):
            continue
        if kind == "bc":
            line += value.count("\n")
            continue
        if kind in ("raw", "str", "chr"):
            token = Tok("str", "", line)
            line += value.count("\n")
        elif kind == "num":
            token = Tok("num", value, line)
        else:
            token = Tok(kind, value, line)
        if start_of_line and token.text == "#" and directive is None:
            directive = []
            start_of_line = False
            continue
        start_of_line = False
        if directive is not None:
            directive.append(token)
        else:
            tokens.append(token)
    return tokens, macros


def is_test_path(relative):
    parts = relative.split("/")
    if parts[0] in ("tests", "fuzz", "bench"):
        return True
    name = parts[-1]
    return (name.endswith(("_test.cpp", "_testsupport.h", "_test.h"))
            or any(p in TEST_FOLDERS for p in parts[:-1]))


# How a reference names its function (`how_written`): as a member of an
# object (x.Name, x->Name), under a class or namespace (Q::Name), bare (Name,
# this->Name), or in a way the check cannot tell (ANY).
ANY = ("any", None)
MEMBER = ("member", None)
BARE = ("bare", None)
GLOBAL = ("global", None)


def how_written(tokens, index):
    if index == 0:
        return BARE
    before = tokens[index - 1].text
    if before in (".", "->"):
        if before == "->" and index >= 2 and tokens[index - 2].text == "this":
            return BARE
        return MEMBER
    if before == "::":
        if index >= 2 and tokens[index - 2].kind == "id":
            return ("qualified", tokens[index - 2].text)
        if index >= 2 and tokens[index - 2].text == ">":
            return ANY  # Base<T>::Name: a template's member
        return GLOBAL  # ::Name, the global one
    return BARE


class Definition:
    __slots__ = ("path", "line", "lines", "qualified", "name", "flags")

    def __init__(self, path, line, lines, qualified, name, flags):
        self.path, self.line, self.lines = path, line, lines
        self.qualified, self.name, self.flags = qualified, name, flags


class FileParser:
    """Splits a shipped file into declarations at namespace and class scope.

    It records each function definition, the flags of each declaration
    (virtual, override, exported), and every identifier that is a reference,
    with the function whose body holds it."""

    def __init__(self, path, tokens, sink):
        self.path, self.t, self.sink = path, tokens, sink

    # -- helpers ---------------------------------------------------------
    def match(self, i):
        """Index after the group that opens at i ((, [ or {)."""
        opening = self.t[i].text
        closing = {"(": ")", "[": "]", "{": "}"}[opening]
        depth = 0
        while i < len(self.t):
            text = self.t[i].text
            if text in ("(", "[", "{"):
                depth += 1
            elif text in (")", "]", "}"):
                depth -= 1
                if depth == 0:
                    return i + 1
            i += 1
        return i

    def refs(self, tokens, holder, skip=()):
        for index, token in enumerate(tokens):
            if token.kind == "id" and index not in skip and token.text not in KEYWORDS:
                self.sink.reference(token.text, self.path, holder)
                if hasattr(self.sink, "written"):
                    self.sink.reference_written(
                        token.text, holder,
                        how_written(tokens, index) if holder is not None else ANY)

    # -- scopes ----------------------------------------------------------
    def parse(self):
        self.scope(0, [], False)

    def scope(self, i, stack, exported):
        """Parses declarations from i up to the closing brace of the scope;
        answers the index after it."""
        statement = []
        while i < len(self.t):
            token = self.t[i]
            text = token.text
            if token.kind == "op" and text == "}":
                self.statement(statement, stack, exported, None)
                return i + 1
            if token.kind == "op" and text == ";":
                self.statement(statement, stack, exported, None)
                statement = []
                i += 1
                continue
            if token.kind == "op" and text in ("(", "["):
                end = self.match(i)
                statement.extend(self.t[i:end])
                i = end
                continue
            if (token.kind == "id" and text in ("public", "private", "protected")
                    and i + 1 < len(self.t) and self.t[i + 1].text == ":"
                    and stack and stack[-1][0] == "class"):
                i += 2
                continue
            if token.kind == "op" and text == "{":
                kind, name = self.classify(statement, stack)
                if kind == "namespace":
                    self.refs(statement[:self.leading_macros(statement)], None)
                    if hasattr(self.sink, "namespaces") and name:
                        self.sink.namespaces.update(name.split("::"))
                    i = self.scope(i + 1, stack + [("namespace", name)], exported)
                    statement = []
                elif kind == "extern":
                    i = self.scope(i + 1, stack, True)
                    statement = []
                elif kind == "class":
                    # The class's own name in its head is no reference; its
                    # bases are.
                    own = next((index for index, t in enumerate(statement)
                                if t.kind == "id" and t.text == name), None)
                    self.refs(statement, None, {own} if own is not None else set())
                    if hasattr(self.sink, "classes") and name:
                        self.sink.classes.add(name)
                        self.sink.bases.setdefault(name, set()).update(
                            self.bases_of(statement, own))
                    i = self.scope(i + 1, stack + [("class", name)], exported)
                    statement = [Tok("op", "}", token.line)]
                elif kind == "function":
                    end = self.match(i)
                    self.statement(statement, stack, exported, (i, end))
                    statement = []
                    i = end
                else:  # an initializer, or a member's braces in a constructor's list
                    end = self.match(i)
                    statement.extend(self.t[i:end])
                    i = end
                continue
            statement.append(token)
            i += 1
        self.statement(statement, stack, exported, None)
        return i

    def alias(self, body):
        """Notes using X = ns::Y<T>; as X standing for Y: a call X::Name may
        name Y's members."""
        if not (len(body) > 3 and body[0].text == "using" and body[1].kind == "id"
                and body[2].text == "=" and hasattr(self.sink, "bases")):
            return
        target = None
        for token in body[3:]:
            if token.text in ("<", "("):
                break
            if token.kind == "id" and token.text not in KEYWORDS:
                target = token.text
        if target is not None and target != body[1].text:
            self.sink.bases.setdefault(body[1].text, set()).add(target)

    @staticmethod
    def bases_of(statement, own):
        """The names of the bases in a class's head (class X : public Y,
        ns::Z<T>): the last name of each base, template arguments left out."""
        if own is None:
            return set()
        colon = next((index for index in range(own + 1, len(statement))
                      if statement[index].text == ":"), None)
        if colon is None:
            return set()
        bases, angle = set(), 0
        for index in range(colon + 1, len(statement)):
            token = statement[index]
            if token.text == "<":
                angle += 1
            elif token.text == ">":
                angle -= 1
            elif (angle == 0 and token.kind == "id" and token.text not in KEYWORDS
                  and token.text not in ("public", "private", "protected")
                  and not (index + 1 < len(statement) and statement[index + 1].text == "::")):
                bases.add(token.text)
        return bases

    @staticmethod
    def leading_macros(statement):
        """How many tokens the macro invocations that open a statement take
        (QD_ROWS(X) on a line of its own, before a namespace or a function):
        NAME ( ... ) with NAME in capitals, while more tokens follow."""
        i = 0
        while (i + 1 < len(statement) and statement[i].kind == "id"
               and MACRO.match(statement[i].text) and statement[i + 1].text == "("):
            depth, k = 0, i + 1
            while k < len(statement):
                if statement[k].text in ("(", "["):
                    depth += 1
                elif statement[k].text in (")", "]"):
                    depth -= 1
                    if depth == 0:
                        break
                k += 1
            if k + 1 >= len(statement):
                break  # the invocation is the whole statement
            i = k + 1
        return i

    @staticmethod
    def strip_prefix(statement):
        """The statement without leading macro invocations, template<...>,
        attributes and linkage."""
        i = FileParser.leading_macros(statement)
        while i < len(statement):
            text = statement[i].text
            if text == "template" and i + 1 < len(statement) and statement[i + 1].text == "<":
                depth, i = 0, i + 1
                while i < len(statement):
                    if statement[i].text == "<":
                        depth += 1
                    elif statement[i].text == ">":
                        depth -= 1
                        if depth == 0:
                            break
                    i += 1
                i += 1
            elif text in ("inline", "export", "typedef"):
                i += 1
            else:
                break
        return statement[i:]

    def head(self, statement):
        """(index of the name, index of its '(') of a function head, or None."""
        depth, fallback = 0, None
        for index, token in enumerate(statement):
            text = token.text
            if token.kind == "op" and text in ("(", "["):
                if depth == 0 and text == "(" and index > 0:
                    before = statement[index - 1]
                    # operator bool( , operator const char*( : a conversion
                    back = index - 1
                    while back > 0 and index - back < 8 and statement[back].text != "operator" \
                            and (statement[back].kind == "id" or statement[back].text in (
                                "::", "*", "&", "<", ">", ",")):
                        back -= 1
                    if statement[back].text == "operator":
                        return back, index
                    if before.kind == "id" and (before.text == "operator" or (
                            before.text not in KEYWORDS and not MACRO.match(before.text))):
                        return index - 1, index
                    if before.kind == "id" and MACRO.match(before.text) and fallback is None:
                        # A name in capitals is a macro's when a head follows
                        # (STDMETHOD_(T) Name(...)); else it is the function's
                        # own (SUCCEEDED(hr), F(i)).
                        fallback = (index - 1, index)
                    # operator==( , operator<( , operator()( : an operator
                    for back in range(index - 1, max(index - 4, 0) - 1, -1):
                        if statement[back].text == "operator":
                            return back, index
                        if statement[back].kind != "op":
                            break
                    if before.text == ">":
                        # Foo<int>( : the name before the template arguments
                        k, angle = index - 1, 0
                        while k >= 0:
                            if statement[k].text == ">":
                                angle += 1
                            elif statement[k].text == "<":
                                angle -= 1
                                if angle == 0:
                                    break
                            k -= 1
                        if k > 0 and statement[k - 1].kind == "id" and \
                                statement[k - 1].text not in KEYWORDS:
                            return k - 1, index
                depth += 1
            elif token.kind == "op" and text in (")", "]"):
                depth -= 1
            elif depth == 0 and token.kind == "op" and text == "=" and not any(
                    t.text == "operator" for t in statement[max(index - 3, 0):index]):
                # An initializer, not operator=, operator==, operator<<= ...
                return None
        return fallback

    def classify(self, statement, stack):
        body = self.strip_prefix(statement)
        if not body:
            return "block", None
        first = body[0].text
        if first == "namespace" or (first == "inline" and len(body) > 1 and body[1].text == "namespace"):
            names = [t.text for t in body if t.kind == "id" and t.text not in ("namespace", "inline")]
            return "namespace", "::".join(names)
        if first == "extern" and len(body) == 2 and body[1].kind == "str":
            return "extern", None
        if first in ("class", "struct", "union"):
            found = self.head(body)
            if found is None or body[found[0]].text in ("alignas", "decltype"):
                names = [t.text for t in body[1:] if t.kind == "id" and t.text not in KEYWORDS
                         and not MACRO.match(t.text)]
                # class X final : public Y -> X (the first name of the head)
                return "class", names[0] if names else ""
        if first == "enum":
            return "block", None
        found = self.head(body)
        if found is None:
            return "block", None
        # In a constructor's initializer list, "member{" is a member's braces.
        close = None
        depth = 0
        for index in range(found[1], len(body)):
            text = body[index].text
            if text in ("(", "["):
                depth += 1
            elif text in (")", "]"):
                depth -= 1
                if depth == 0:
                    close = index
                    break
        if close is None:
            return "block", None
        tail = [t.text for t in body[close + 1:]]
        if ":" in tail and body[-1].text not in (")", "}") and (
                body[-1].kind == "id" or body[-1].text == ">"):
            return "member", None
        return "function", None

    def statement(self, statement, stack, exported, body_range):
        lead = self.leading_macros(statement)
        if lead:
            self.refs(statement[:lead], None)
            statement = statement[lead:]
        if not statement:
            return
        body = self.strip_prefix(statement)
        offset = len(statement) - len(body)
        found = self.head(body) if body else None
        if found is None or (body and body[0].text in ("class", "struct", "union", "enum",
                                                        "using", "friend", "static_assert")
                             and body_range is None):
            if body and body[0].text in ("class", "struct", "union") and \
                    all(t.kind == "id" for t in body):
                return  # a declaration of a class's name is no reference
            self.alias(body)
            self.refs(statement, None)
            return
        name_index, _ = found
        name_token = body[name_index]
        texts = [t.text for t in body]
        # The qualifiers written before the name: A::B::name
        qualifiers, qualifier_indexes, k = [], [], name_index - 1
        if k >= 0 and body[k].text == "~":
            k -= 1  # Widget::~Widget: the qualifiers stand before the tilde
        while k >= 1 and body[k].text == "::":
            k -= 1
            if body[k].text == ">":
                angle = 0
                while k >= 0:
                    if body[k].text == ">":
                        angle += 1
                    elif body[k].text == "<":
                        angle -= 1
                        if angle == 0:
                            break
                    k -= 1
                k -= 1
            if k >= 0 and body[k].kind == "id":
                qualifiers.insert(0, body[k].text)
                qualifier_indexes.append(offset + k)
                k -= 1
            else:
                break
        classes = [name for kind, name in stack if kind == "class"]
        owner = (classes + qualifiers)[-1] if (classes or qualifiers) else None
        special = ("operator" in texts[:name_index + 1]
                   or (name_index > 0 and body[name_index - 1].text == "~")
                   or name_token.text == owner
                   or name_token.text == "main")
        qualified = "::".join(classes + qualifiers + [name_token.text])
        # Neither the name defined nor the classes that qualify it are
        # references (Widget::Seed does not use Widget).
        skip = {offset + name_index, *qualifier_indexes}
        # A definition's head (its types, a constructor's initializers) runs
        # when the function does; so does a member function's declaration
        # (its types, its default arguments): Widget(const Widget&) = default
        # does not make a Widget. At namespace scope a head may be an
        # object's (Registrar s_oEntry(&Run);), which the file runs.
        in_class = bool(stack) and stack[-1][0] == "class"
        self.refs(statement, qualified if body_range is not None or in_class else None, skip)
        flags = set()
        if exported or ("extern" in texts and any(t.kind == "str" for t in body)):
            flags.add("exported")
        if any(t.text == "QD_EXPORT" or t.text.endswith("_API") for t in body[:name_index]):
            flags.add("exported")
        if "__attribute__" in texts and ("constructor" in texts or "destructor" in texts):
            flags.add("exported")  # run by the loader
        if name_token.text in self.sink.exports:
            flags.add("exported")
        if any(t in ("virtual", "override", "final") for t in texts):
            flags.add("interface")
        if body_range is None:
            if not special:
                self.sink.declaration(owner, name_token.text, flags)
            return
        start, end = body_range
        self.refs(self.t[start:end], qualified)
        if hasattr(self.sink, "body"):
            # Every body, constructors and operators too (the size check).
            self.sink.body(self.path, name_token.line, self.t[end - 1].line - name_token.line + 1,
                           qualified)
        if special:
            if hasattr(self.sink, "special"):
                self.sink.special(qualified, owner if classes or qualifiers else None)
            return
        self.sink.definition(Definition(self.path, name_token.line,
                                        self.t[end - 1].line - name_token.line + 1,
                                        qualified, name_token.text, flags))


class Tree:
    def __init__(self):
        self.definitions = []
        # qualified name of a constructor's, destructor's or operator's body
        # -> the name of its class (None for a free operator)
        self.specials = {}
        self.declared = {}  # (owner, name) -> flags of its declarations
        # name -> {holder: count} for product references; name -> count for tests
        self.product = {}
        self.tests = {}
        self.exports = set()  # names the linker scripts export
        self.classes = set()  # names of the classes the shipped files define
        self.bases = {}  # class name -> the names of its bases
        self.written = {}  # holder -> {(name, how written)}
        self.namespaces = set()  # names of the namespaces the shipped files open

    def reference(self, name, path, holder):
        holders = self.product.setdefault(name, {})
        holders[holder] = holders.get(holder, 0) + 1

    def reference_written(self, name, holder, how):
        self.written.setdefault(holder, set()).add((name, how))

    def declaration(self, owner, name, flags):
        self.declared.setdefault((owner, name), set()).update(flags)

    def definition(self, definition):
        self.definitions.append(definition)

    def special(self, qualified, owner):
        self.specials[qualified] = owner


def source_files(root):
    for top in ("src", "tools", "tests", "fuzz", "bench"):
        base = os.path.join(root, top)
        for folder, subfolders, files in os.walk(base):
            subfolders.sort()
            relative_folder = os.path.relpath(folder, root).replace(os.sep, "/")
            if relative_folder.startswith("tools/lint"):
                continue
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield relative_folder + "/" + name


def linker_exports(root):
    """The names that the linker scripts of src/ export (global: ... local:)."""
    names = set()
    for folder, _, files in os.walk(os.path.join(root, "src")):
        for name in files:
            if name.endswith(".map"):
                with open(os.path.join(folder, name), encoding="utf-8") as stream:
                    text = re.sub(r"/\*.*?\*/", "", stream.read(), flags=re.S)
                for section in re.findall(r"global:(.*?)(?:local:|})", text, re.S):
                    names.update(re.findall(r"([A-Za-z_]\w*)\s*;", section))
    return names


def scan(root):
    tree = Tree()
    tree.exports = linker_exports(root)
    for relative in source_files(root):
        with open(os.path.join(root, relative), encoding="utf-8", errors="replace") as stream:
            tokens, macros = tokenize(stream.read())
        if is_test_path(relative):
            for token in tokens + macros:
                if token.kind == "id":
                    tree.tests[token.text] = tree.tests.get(token.text, 0) + 1
        elif relative.startswith("src/"):
            parser = FileParser(relative, tokens, tree)
            parser.refs(macros, None)
            parser.parse()
        else:
            # A tool: every identifier is a reference of the product.
            for token in tokens + macros:
                if token.kind == "id" and token.text not in KEYWORDS:
                    tree.reference(token.text, relative, None)
                    tree.reference_written(token.text, None, ANY)
    return tree


def called_functions(tree, roots=()):
    """The qualified names of the functions the product calls: named in a body
    the product runs, other than their own. The walk starts at the tools, the
    file-scope code, the free operators and `roots` (qualified names run from
    outside), and goes on through the names each reached body holds; a root
    is run, but called only when a reached body names it."""
    by_name = {}
    for definition in tree.definitions:
        by_name.setdefault(definition.name, []).append(definition)
    by_owner = {}
    for qualified, owner in tree.specials.items():
        by_owner.setdefault(owner, []).append(qualified)
    def owner_of(qualified):
        if qualified is None or "::" not in qualified:
            return None
        owner = qualified.rsplit("::", 2)[-2]
        return owner if owner in tree.classes else None

    def is_free(qualified):
        """Defined at namespace scope: no qualifier but namespaces."""
        return all(part in tree.namespaces for part in qualified.split("::")[:-1])

    derived = {}
    for name, bases in tree.bases.items():
        for base in bases:
            derived.setdefault(base, set()).add(name)

    def closure(start, links):
        found, work = set(), list(start)
        while work:
            name = work.pop()
            if name not in found:
                found.add(name)
                work.extend(links.get(name, ()))
        return found

    related_cache = {}

    def related(classes):
        """The classes whose members a call written in `classes` may reach:
        these, their bases and the classes derived from them."""
        key = frozenset(classes)
        if key not in related_cache:
            related_cache[key] = closure(key, tree.bases) | closure(key, derived)
        return related_cache[key]

    def enclosing(holder):
        """The classes a holder is a member of (a nested class's member is in
        its outer class's scope too)."""
        if holder is None:
            return set()
        return {part for part in holder.split("::")[:-1] if part in tree.classes}

    # The classes that declare or define a member of each name.
    members_named = {}
    for owner, name in tree.declared:
        if owner in tree.classes:
            members_named.setdefault(name, set()).add(owner)
    for definition in tree.definitions:
        owner = owner_of(definition.qualified)
        if owner is not None:
            members_named.setdefault(definition.name, set()).add(owner)

    bases_cache = {}

    def own_and_bases(classes):
        """The classes whose members a bare name in a member of `classes`
        finds first: these and their bases."""
        key = frozenset(classes)
        if key not in bases_cache:
            bases_cache[key] = closure(key, tree.bases)
        return bases_cache[key]

    def may_reach(how, holder, definition):
        """Whether a reference written `how` in `holder` may name
        `definition`: a member call names no free function, a bare name in a
        member names the members of its own classes (and of their bases and
        derived classes) and the free functions, Q::Name those of Q."""
        kind, qualifier = how
        if kind == "any":
            return True
        if kind == "member":
            return not is_free(definition.qualified)
        owner = owner_of(definition.qualified)
        if owner is None:
            # A free function, or a member of a class the check does not
            # know (class Outer::Inner): not told apart, except that a bare
            # name in a member whose class or a base of it has a member of
            # that name is that member, not a free function.
            if kind == "global":
                return True
            if kind == "bare":
                return not (is_free(definition.qualified)
                            and own_and_bases(enclosing(holder))
                            & members_named.get(definition.name, set()))
            return qualifier not in tree.classes or not is_free(definition.qualified)
        if kind == "global":
            return False  # ::Name names no member
        if kind == "bare":
            return owner in related(enclosing(holder))
        if qualifier not in tree.classes:
            return True  # a namespace, an alias: not told apart
        return owner in related({qualifier})

    names_of = {}
    for holder, written in tree.written.items():
        for name, how in written:
            names_of.setdefault(holder, {}).setdefault(name, set()).add(how)

    work = [None] + list(roots) + list(by_owner.get(None, []))
    reached, called = set(), set()
    live = set()  # classes named from outside their own members
    waiting = {}  # class -> its members named before the class was
    while work:
        holder = work.pop()
        if holder in reached:
            continue
        reached.add(holder)
        holder_owner = owner_of(holder)
        for name, hows in names_of.get(holder, {}).items():
            if name in tree.classes and name != holder_owner and name not in live:
                live.add(name)
                for qualified in waiting.pop(name, ()):
                    called.add(qualified)
                    work.append(qualified)
            for definition in by_name.get(name, ()):
                if definition.qualified != holder and any(
                        may_reach(how, holder, definition) for how in hows):
                    owner = owner_of(definition.qualified)
                    if owner is not None and owner not in live:
                        # A member runs on an object or through its class's
                        # name: Clone's call does not reach the Clone of a
                        # class that nothing outside it makes.
                        waiting.setdefault(owner, []).append(definition.qualified)
                        continue
                    called.add(definition.qualified)
                    if definition.qualified not in reached:
                        work.append(definition.qualified)
            for special in by_owner.get(name, ()):
                if special not in reached:
                    work.append(special)
    return called


def findings(tree, roots=()):
    """(definition, "tests" | "nowhere", flags) of each function the product
    never calls from what it runs (`called_functions`); one finding per path
    and qualified name."""
    result, seen = [], set()
    called = called_functions(tree, roots)
    for definition in tree.definitions:
        key = (definition.path, definition.qualified)
        if key in seen:
            continue
        if definition.qualified in called:
            continue
        seen.add(key)
        flags = set(definition.flags)
        owner = definition.qualified.rsplit("::", 2)[-2] if "::" in definition.qualified else None
        flags |= tree.declared.get((owner, definition.name), set())
        where = "tests" if tree.tests.get(definition.name) else "nowhere"
        result.append((definition, where, flags))
    return result


def reason_for(definition, flags):
    if "exported" in flags:
        return "exported"
    if "interface" in flags:
        return "interface"
    if definition.name.endswith("ForTesting"):
        return "support"
    return "backlog"


def read_allow(path):
    entries = {}
    with open(path, encoding="utf-8") as stream:
        for number, line in enumerate(stream, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            words = line.split(None, 3)
            if len(words) < 3 or words[2] not in REASONS:
                raise ValueError(f"{path}:{number}: want <path> <name> <reason> [note], "
                                 f"reason one of {', '.join(REASONS)}")
            entries[(words[0], words[1])] = words[2]
    return entries


def roots_of(allowed):
    """The qualified names the allow-list says are run from outside: its
    exported entries and interface slots."""
    return [name for (_, name), reason in allowed.items() if reason in ("exported", "interface")]


def check(root, allow_path):
    """Lines of faults (unlisted findings) and of stale entries."""
    allowed = read_allow(allow_path) if allow_path else {}
    faults, matched = [], set()
    for definition, where, _ in findings(scan(root), roots_of(allowed)):
        key = (definition.path, definition.qualified)
        if key in allowed:
            matched.add(key)
            continue
        reached = "reached only from tests" if where == "tests" else "reached from nowhere"
        faults.append(f"{definition.path}:{definition.line}: {definition.qualified} is "
                      f"{reached}: call it where its step calls it, remove it, or name it "
                      f"in the allow-list with the reason it stays")
    stale = [f"{path} {name}: in the allow-list, but the product calls it or it is gone"
             for (path, name) in sorted(set(allowed) - matched)]
    return faults, stale


def report(faults, stale):
    """Prints the stale entries, then the faults; answers the exit code (1 on
    a fault; stale entries are reported, not failed)."""
    for line in stale:
        print("stale: " + line)
    for line in faults:
        print(line)
    return 1 if faults else 0


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("tree")
    parser.add_argument("--allow")
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--seed", action="store_true")
    args = parser.parse_args(argv)
    if args.list or args.seed:
        allow = args.allow or os.path.join(args.tree, "tools", "lint", "reach-allowlist.txt")
        allowed = read_allow(allow) if os.path.exists(allow) else {}
        found = findings(scan(args.tree), roots_of(allowed))
        counts = {"tests": [0, 0], "nowhere": [0, 0]}
        for definition, where, flags in found:
            counts[where][0] += 1
            counts[where][1] += definition.lines
            if args.seed:
                print(f"{definition.path} {definition.qualified} {reason_for(definition, flags)} "
                      f"{'tests-only' if where == 'tests' else 'unreached'}")
            else:
                print(f"{definition.path}:{definition.line}: {definition.qualified} "
                      f"[{where}] {definition.lines} lines {' '.join(sorted(flags))}")
        print(f"# reached only from tests: {counts['tests'][0]} functions, "
              f"{counts['tests'][1]} lines; reached from nowhere: {counts['nowhere'][0]} "
              f"functions, {counts['nowhere'][1]} lines", file=sys.stderr)
        return 0
    return report(*check(args.tree, args.allow))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
