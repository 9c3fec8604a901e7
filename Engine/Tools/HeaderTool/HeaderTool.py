#!/usr/bin/env python3
"""Reflection generator.

Reads the headers of one module and writes, for every header, `<Header>.generated.h` (the bodies that
GENERATED_BODY() expands to) and, spread over a fixed number of shards, `<Module>.gen.<k>.cpp` (class,
struct and enum tables, property lists, function thunks and remote-call stubs).

Property types are not interpreted here: the generated code asks the C++ compiler for them through
`decltype`, and templates in CoreUObject choose the property kind. This tool only finds declarations,
their names and their specifiers.

Errors are printed as `file:line: error: text` and make the tool exit with status 1.
"""

import argparse
import os
import re
import sys

# ----------------------------------------------------------------------------------------------
# Errors


class HeaderToolError(Exception):
    def __init__(self, path, line, message):
        super().__init__(message)
        self.path = path
        self.line = line
        self.message = message


# ----------------------------------------------------------------------------------------------
# Known specifiers. Anything else is refused, as a typo would otherwise be silently ignored.

CLASS_SPECIFIERS = {
    'abstract', 'advancedclassdisplay', 'autocollapsecategories', 'autoexpandcategories', 'blueprintable',
    'blueprinttype', 'classgroup', 'collapsecategories', 'config', 'const', 'conversionroot',
    'customconstructor', 'defaultconfig', 'defaulttoinstanced', 'dependson', 'deprecated', 'dontautocollapsecategories',
    'dontcollapsecategories', 'editinlinenew', 'experimental', 'globaluserconfig', 'hidecategories',
    'hidedropdown', 'hidden', 'hidefunctions', 'intrinsic', 'meta', 'minimalapi', 'noexport',
    'notblueprintable', 'notblueprinttype', 'noteditinlinenew', 'notplaceable', 'optional', 'perobjectconfig',
    'placeable', 'prioritizecategories', 'projectuserconfig', 'showcategories', 'showfunctions',
    'sparseclassdatatype', 'transient', 'nontransient', 'within', 'configdonotcheckdefaults',
    'componentwrapperclass', 'editorconfig', 'showcategories', 'customfieldnotify', 'defaulttoinstanced',
    'hidecategories', 'classgroup', 'upropertynotify'
}

STRUCT_SPECIFIERS = {'atomic', 'blueprinttype', 'immutable', 'meta', 'noexport', 'hasnativebreak',
                     'hasnativemake', 'notblueprinttype'}

ENUM_SPECIFIERS = {'blueprinttype', 'meta', 'flags'}

INTERFACE_SPECIFIERS = {'blueprintable', 'blueprinttype', 'notblueprintable', 'meta', 'minimalapi',
                        'conversionroot', 'dependson', 'notblueprinttype'}

PROPERTY_SPECIFIERS = {
    'advanceddisplay', 'assetregistrysearchable', 'blueprintassignable', 'blueprintauthorityonly',
    'blueprintcallable', 'blueprintgetter', 'blueprintreadonly', 'blueprintreadwrite', 'blueprintsetter',
    'category', 'config', 'const', 'duplicatetransient', 'editanywhere', 'editdefaultsonly', 'editfixedsize',
    'editinline', 'editinstanceonly', 'export', 'fieldnotify', 'getter', 'globalconfig', 'instanced',
    'interp', 'localized', 'meta', 'native', 'noclear', 'noexport', 'nontransactional', 'notreplicated',
    'ref', 'repretry', 'replicated', 'replicatedusing', 'savegame', 'setter', 'simpledisplay',
    'skipserialization', 'textexportransient', 'textexporttransient', 'transient', 'visibleanywhere',
    'visibledefaultsonly', 'visibleinstanceonly', 'allowprivateaccess'
}

FUNCTION_SPECIFIERS = {
    'blueprintauthorityonly', 'blueprintcallable', 'blueprintcosmetic', 'blueprintgetter',
    'blueprintimplementableevent', 'blueprintnativeevent', 'blueprintpure', 'blueprintsetter',
    'callineditor', 'category', 'client', 'customthunk', 'exec', 'meta', 'netmulticast', 'reliable',
    'sealedevent', 'server', 'serviceresponse', 'servicerequest', 'unreliable', 'withvalidation',
    'blueprintinternaluseonly', 'fieldnotify', 'const'
}

PROPERTY_FLAGS = {
    'editanywhere': 'CPF_Edit', 'editdefaultsonly': 'CPF_Edit | CPF_DisableEditOnInstance',
    'editinstanceonly': 'CPF_Edit | CPF_DisableEditOnTemplate',
    'visibleanywhere': 'CPF_Edit | CPF_EditConst',
    'visibledefaultsonly': 'CPF_Edit | CPF_EditConst | CPF_DisableEditOnInstance',
    'visibleinstanceonly': 'CPF_Edit | CPF_EditConst | CPF_DisableEditOnTemplate',
    'blueprintreadwrite': 'CPF_BlueprintVisible',
    'blueprintreadonly': 'CPF_BlueprintVisible | CPF_BlueprintReadOnly',
    'blueprintassignable': 'CPF_BlueprintAssignable', 'blueprintcallable': 'CPF_BlueprintCallable',
    'blueprintauthorityonly': 'CPF_BlueprintAuthorityOnly',
    'replicated': 'CPF_Net', 'replicatedusing': 'CPF_Net | CPF_RepNotify',
    'notreplicated': 'CPF_RepSkip', 'transient': 'CPF_Transient', 'duplicatetransient': 'CPF_DuplicateTransient',
    'config': 'CPF_Config', 'globalconfig': 'CPF_GlobalConfig | CPF_Config',
    'savegame': 'CPF_SaveGame', 'instanced': 'CPF_InstancedReference', 'export': 'CPF_ExportObject',
    'editfixedsize': 'CPF_EditFixedSize', 'noclear': 'CPF_NoClear', 'advanceddisplay': 'CPF_AdvancedDisplay',
    'skipserialization': 'CPF_SkipSerialization', 'interp': 'CPF_Interp', 'nontransactional': 'CPF_NonTransactional',
    'assetregistrysearchable': 'CPF_AssetRegistrySearchable', 'simpledisplay': 'CPF_SimpleDisplay',
    'textexporttransient': 'CPF_TextExportTransient', 'textexportransient': 'CPF_TextExportTransient',
    'const': 'CPF_ConstParm', 'ref': 'CPF_ReferenceParm',
}

FUNCTION_FLAGS = {
    'blueprintcallable': 'FUNC_BlueprintCallable', 'blueprintpure': 'FUNC_BlueprintCallable | FUNC_BlueprintPure',
    'blueprintimplementableevent': 'FUNC_BlueprintEvent', 'blueprintnativeevent': 'FUNC_BlueprintEvent | FUNC_Native',
    'blueprintauthorityonly': 'FUNC_BlueprintAuthorityOnly', 'blueprintcosmetic': 'FUNC_BlueprintCosmetic',
    'exec': 'FUNC_Exec', 'server': 'FUNC_Net | FUNC_NetServer',
    'client': 'FUNC_Net | FUNC_NetClient', 'netmulticast': 'FUNC_Net | FUNC_NetMulticast',
    'reliable': 'FUNC_NetReliable', 'withvalidation': 'FUNC_NetValidate', 'callineditor': 'FUNC_Native',
}

CLASS_FLAGS = {
    'abstract': 'CLASS_Abstract', 'config': 'CLASS_Config', 'defaultconfig': 'CLASS_DefaultConfig',
    'globaluserconfig': 'CLASS_GlobalUserConfig', 'projectuserconfig': 'CLASS_ProjectUserConfig',
    'transient': 'CLASS_Transient', 'notplaceable': 'CLASS_NotPlaceable', 'minimalapi': 'CLASS_MinimalAPI',
    'const': 'CLASS_Const', 'deprecated': 'CLASS_Deprecated', 'hidedropdown': 'CLASS_HideDropDown',
    'editinlinenew': 'CLASS_EditInlineNew', 'defaulttoinstanced': 'CLASS_DefaultToInstanced',
    'perobjectconfig': 'CLASS_PerObjectConfig', 'collapsecategories': 'CLASS_CollapseCategories',
    'optional': 'CLASS_Optional',
}

CPP_KEYWORDS_TO_DROP = {'virtual', 'static', 'inline', 'FORCEINLINE', 'FORCENOINLINE', 'explicit', 'constexpr',
                        'UE_NODISCARD', '[[nodiscard]]'}

IDENT = r'[A-Za-z_][A-Za-z0-9_]*'

# ----------------------------------------------------------------------------------------------
# Source preparation


def strip_comments(text):
    """Replaces comments by spaces (newlines kept, so offsets and line numbers stay), keeps strings."""
    out = []
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if c == '/' and i + 1 < n and text[i + 1] == '/':
            j = text.find('\n', i)
            if j < 0:
                j = n
            out.append(' ' * (j - i))
            i = j
        elif c == '/' and i + 1 < n and text[i + 1] == '*':
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            out.append(''.join('\n' if ch == '\n' else ' ' for ch in text[i:j]))
            i = j
        elif c == '"' or c == "'":
            # A raw string literal R"delim( ... )delim"
            if c == '"' and i > 0 and text[i - 1] == 'R':
                m = re.match(r'"([^(\s]*)\(', text[i:])
                if m:
                    end = text.find(')' + m.group(1) + '"', i)
                    j = n if end < 0 else end + len(m.group(1)) + 2
                    out.append(text[i:j])
                    i = j
                    continue
            j = i + 1
            while j < n and text[j] != c:
                if text[j] == '\\':
                    j += 1
                elif text[j] == '\n':
                    break
                j += 1
            out.append(text[i:j + 1])
            i = j + 1
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def evaluate_condition(cond):
    """Evaluates the few preprocessor conditions that decide reflected members; unknown ones are true."""
    cond = cond.strip()
    known = {'WITH_EDITOR': False, 'WITH_EDITORONLY_DATA': False, 'UE_BUILD_SHIPPING': False,
             'PLATFORM_LINUX': True, 'PLATFORM_MAC': False, 'PLATFORM_WINDOWS': False, 'PLATFORM_ANDROID': False,
             'PLATFORM_IOS': False, 'PLATFORM_DESKTOP': True, 'UE_SERVER': False, 'CPP': True}
    expr = cond
    m = re.fullmatch(r'defined\s*\(?\s*(' + IDENT + r')\s*\)?', expr)
    if m:
        return known.get(m.group(1), True)
    expr = re.sub(r'defined\s*\(\s*(' + IDENT + r')\s*\)', lambda mm: str(known.get(mm.group(1), True)), expr)
    tokens = re.findall(IDENT + r'|\d+|&&|\|\||!|\(|\)|==|!=|<=|>=|<|>', expr)
    py = []
    for t in tokens:
        if t == '&&':
            py.append(' and ')
        elif t == '||':
            py.append(' or ')
        elif t == '!':
            py.append(' not ')
        elif re.fullmatch(r'\d+', t):
            py.append(t)
        elif re.fullmatch(IDENT, t):
            if t in ('True', 'False'):
                py.append(t)
            elif t in known:
                py.append('1' if known[t] else '0')
            else:
                return True
        else:
            py.append(t)
    try:
        return bool(eval(''.join(py), {'__builtins__': {}}, {}))
    except Exception:
        return True


def apply_preprocessor(text):
    """Blanks out the lines of branches whose condition is false, and every preprocessor line."""
    lines = text.split('\n')
    stack = []  # entries: [active, taken]
    out = []
    for line in lines:
        s = line.strip()
        m = re.match(r'#\s*(if|ifdef|ifndef|elif|else|endif)\b(.*)', s)
        parent_active = all(e[0] for e in stack)
        if m:
            kind, rest = m.group(1), m.group(2)
            if kind == 'if':
                v = evaluate_condition(rest)
                stack.append([v, v])
            elif kind == 'ifdef':
                v = evaluate_condition('defined(' + rest.strip() + ')')
                stack.append([v, v])
            elif kind == 'ifndef':
                stack.append([True, True])  # include guards and feature tests: keep
            elif kind == 'elif' and stack:
                e = stack[-1]
                v = (not e[1]) and evaluate_condition(rest)
                e[0] = v
                e[1] = e[1] or v
            elif kind == 'else' and stack:
                e = stack[-1]
                e[0] = not e[1]
                e[1] = True
            elif kind == 'endif' and stack:
                stack.pop()
            out.append('')
            continue
        if s.startswith('#'):
            out.append('')
            continue
        out.append(line if parent_active else '')
    return '\n'.join(out)


class Source:
    def __init__(self, path, text):
        self.path = path
        self.raw = text
        self.text = apply_preprocessor(strip_comments(text))
        self.line_starts = [0]
        for i, ch in enumerate(self.text):
            if ch == '\n':
                self.line_starts.append(i + 1)

    def line_of(self, pos):
        lo, hi = 0, len(self.line_starts) - 1
        while lo < hi:
            mid = (lo + hi + 1) // 2
            if self.line_starts[mid] <= pos:
                lo = mid
            else:
                hi = mid - 1
        return lo + 1

    def error(self, pos, message):
        raise HeaderToolError(self.path, self.line_of(pos), message)


# ----------------------------------------------------------------------------------------------
# Small parsing helpers

OPEN = {'(': ')', '[': ']', '{': '}'}
CLOSE = {')', ']', '}'}


def skip_string(text, i):
    q = text[i]
    j = i + 1
    while j < len(text) and text[j] != q:
        if text[j] == '\\':
            j += 1
        j += 1
    return j + 1


def match_paren(src, start):
    """Given the index of an opening bracket, returns the index just after its match."""
    text = src.text
    depth = 0
    i = start
    while i < len(text):
        c = text[i]
        if c in '"\'':
            i = skip_string(text, i)
            continue
        if c in OPEN:
            depth += 1
        elif c in CLOSE:
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    src.error(start, 'unbalanced bracket')


def split_top_level(text, sep=',', angles=True):
    """Splits at `sep` outside brackets (and, optionally, outside template angle brackets)."""
    parts = []
    depth = 0
    angle = 0
    cur = []
    i = 0
    while i < len(text):
        c = text[i]
        if c in '"\'':
            j = skip_string(text, i)
            cur.append(text[i:j])
            i = j
            continue
        if c in OPEN:
            depth += 1
        elif c in CLOSE:
            depth -= 1
        elif angles and c == '<' and depth == 0:
            angle += 1
        elif angles and c == '>' and depth == 0 and angle > 0:
            angle -= 1
        if c == sep and depth == 0 and angle == 0:
            parts.append(''.join(cur))
            cur = []
        else:
            cur.append(c)
        i += 1
    parts.append(''.join(cur))
    return parts


def find_top_level(text, chars, start=0, angles=False):
    depth = 0
    angle = 0
    i = start
    while i < len(text):
        c = text[i]
        if c in '"\'':
            i = skip_string(text, i)
            continue
        if depth == 0 and angle == 0 and c in chars:
            # `::` is never a bit-field colon
            if c == ':' and (text[i + 1:i + 2] == ':' or text[i - 1:i] == ':'):
                i += 1
                continue
            return i
        if c in OPEN:
            depth += 1
        elif c in CLOSE:
            depth -= 1
        elif angles and c == '<':
            angle += 1
        elif angles and c == '>' and angle > 0:
            angle -= 1
        i += 1
    return -1


def parse_specifiers(src, pos, text, allowed, what):
    """Parses `A, B=C, meta=(X="y", Z)` into ({lowercased name: value}, {meta key: value})."""
    specs = {}
    meta = {}
    order = []
    if not text.strip():
        return specs, meta, order
    for part in split_top_level(text):
        part = part.strip()
        if not part:
            continue
        m = re.match(r'(' + IDENT + r')\s*(?:=\s*(.*))?$', part, re.S)
        if not m:
            src.error(pos, 'malformed %s specifier "%s"' % (what, part))
        name = m.group(1)
        value = m.group(2).strip() if m.group(2) is not None else None
        key = name.lower()
        if key not in allowed:
            src.error(pos, 'unknown %s specifier "%s"' % (what, name))
        if key == 'meta':
            if value is None or not (value.startswith('(') and value.endswith(')')):
                src.error(pos, 'meta specifier needs a parenthesised list')
            for item in split_top_level(value[1:-1]):
                item = item.strip()
                if not item:
                    continue
                mm = re.match(r'(' + IDENT + r')\s*(?:=\s*(.*))?$', item, re.S)
                if not mm:
                    src.error(pos, 'malformed meta entry "%s"' % item)
                meta[mm.group(1)] = unquote(mm.group(2).strip()) if mm.group(2) else ''
            continue
        if value is not None:
            value = unquote(value)
        specs[key] = value
        order.append(name)
    if 'category' in specs:
        meta.setdefault('Category', specs['category'] or '')
    return specs, meta, order


def unquote(value):
    value = value.strip()
    if len(value) >= 2 and value[0] == '"' and value[-1] == '"':
        return bytes(value[1:-1], 'utf-8').decode('unicode_escape') if '\\' in value else value[1:-1]
    m = re.fullmatch(r'TEXT\s*\(\s*"(.*)"\s*\)', value, re.S)
    if m:
        return m.group(1)
    return value


def cpp_string(value):
    s = value.replace('\\', '\\\\').replace('"', '\\"').replace('\n', '\\n')
    return 'TEXT("%s")' % s


def meta_init(meta):
    if not meta:
        return '{}'
    return '{' + ', '.join('{%s, %s}' % (cpp_string(k), cpp_string(v)) for k, v in sorted(meta.items())) + '}'


def collapse_ws(text):
    return re.sub(r'\s+', ' ', text).strip()


def strip_engine_words(text):
    words = []
    for w in text.split():
        if w in CPP_KEYWORDS_TO_DROP or re.fullmatch(r'[A-Z0-9_]+_API', w):
            continue
        words.append(w)
    return ' '.join(words)


def strip_engine_macros(text):
    """Removes UPARAM(...) and UMETA(...) from a declaration."""
    out = text
    for macro in ('UPARAM', 'UMETA'):
        while True:
            m = re.search(r'\b' + macro + r'\s*\(', out)
            if not m:
                break
            depth = 0
            j = m.end() - 1
            while j < len(out):
                if out[j] == '(':
                    depth += 1
                elif out[j] == ')':
                    depth -= 1
                    if depth == 0:
                        break
                j += 1
            out = out[:m.start()] + ' ' + out[j + 1:]
    return out


# ----------------------------------------------------------------------------------------------
# Model


class Param:
    def __init__(self, type_text, name, default):
        self.type_text = type_text
        self.name = name
        self.default = default
        t = type_text.strip()
        self.is_ref = t.endswith('&') and not t.endswith('&&')
        self.is_rvalue = t.endswith('&&')
        base = t.rstrip('&').strip()
        self.is_const = bool(re.match(r'const\b', base)) and '*' not in base
        if t.endswith('&'):
            base = re.sub(r'^const\s+', '', base)
        elif '*' not in base:
            base = re.sub(r'^const\s+', '', base)
            base = re.sub(r'\s+const$', '', base)
        self.storage = base
        self.is_out = self.is_ref and not re.match(r'const\b', t)


class Function:
    def __init__(self):
        self.name = ''
        self.return_type = 'void'
        self.params = []
        self.is_const = False
        self.is_static = False
        self.is_virtual = False
        self.specs = {}
        self.meta = {}
        self.line = 0
        self.params_text = ''

    @property
    def is_rpc(self):
        return any(k in self.specs for k in ('server', 'client', 'netmulticast'))

    @property
    def is_native_event(self):
        return 'blueprintnativeevent' in self.specs

    @property
    def is_implementable_event(self):
        return 'blueprintimplementableevent' in self.specs

    @property
    def has_validate(self):
        return 'withvalidation' in self.specs

    def decl_params(self):
        """Parameters as declared, without default values."""
        return ', '.join('%s %s' % (p.type_text, p.name) for p in self.params)

    def call_args(self):
        return ', '.join(p.name for p in self.params)


class Property:
    def __init__(self, name, type_text, specs, meta, line, bitfield, array_dim):
        self.name = name
        self.type_text = type_text
        self.specs = specs
        self.meta = meta
        self.line = line
        self.bitfield = bitfield
        self.array_dim = array_dim


class TypeDecl:
    def __init__(self, kind, name, line):
        self.kind = kind  # class, struct, interface, iinterface
        self.name = name
        self.line = line
        self.bases = []
        self.specs = {}
        self.meta = {}
        self.properties = []
        self.functions = []
        self.body_line = 0
        self.body_access = 'private'
        self.body_text = ''
        self.body_macro = 'GENERATED_BODY'
        self.interface_of = None  # for an I-class: the U-class name
        self.keyword = 'class'

    @property
    def super_name(self):
        return self.bases[0] if self.bases else None


class EnumDecl:
    def __init__(self, name, line):
        self.name = name
        self.line = line
        self.form = 'class'  # class, namespaced, regular
        self.underlying = None
        self.entries = []  # (cpp name, meta)
        self.specs = {}
        self.meta = {}


# ----------------------------------------------------------------------------------------------
# Parsing of one header

MACRO_RE = re.compile(r'\b(UCLASS|USTRUCT|UENUM|UINTERFACE|UPROPERTY|UFUNCTION|UDELEGATE|'
                      r'GENERATED_BODY|GENERATED_UCLASS_BODY|GENERATED_USTRUCT_BODY|'
                      r'GENERATED_IINTERFACE_BODY|GENERATED_UINTERFACE_BODY)\s*\(')


def parse_type_head(src, pos):
    """Parses `class [API] Name [final] [: public A, public B] {` from pos; returns (name, bases, brace)."""
    text = src.text
    brace = text.find('{', pos)
    semi = text.find(';', pos)
    if brace < 0 or (0 <= semi < brace):
        src.error(pos, 'expected a class or struct definition after the reflection macro')
    head = collapse_ws(text[pos:brace])
    m = re.match(r'(class|struct)\s+(.*)$', head)
    if not m:
        src.error(pos, 'expected "class" or "struct" after the reflection macro')
    rest = m.group(2)
    bases = []
    colon = find_top_level(rest, ':', angles=True)
    if colon >= 0:
        base_text = rest[colon + 1:]
        rest = rest[:colon]
        for b in split_top_level(base_text):
            b = collapse_ws(b)
            b = re.sub(r'^(public|protected|private)\s+', '', b)
            b = re.sub(r'^virtual\s+', '', b)
            if b:
                bases.append(b)
    words = [w for w in rest.split() if w not in ('final',) and not re.fullmatch(r'[A-Z0-9_]+_API', w)
             and w != 'alignas']
    words = [w for w in words if not w.startswith('alignas(')]
    if not words or not re.fullmatch(IDENT, words[-1]):
        src.error(pos, 'cannot find the type name in "%s"' % head)
    return words[-1], bases, brace, m.group(1)


def find_access_before(body, offset, default):
    access = default
    for m in re.finditer(r'\b(public|protected|private)\s*:(?!:)', body[:offset]):
        # only top-level access specifiers of this body
        prefix = body[:m.start()]
        depth = prefix.count('{') - prefix.count('}')
        if depth == 0:
            access = m.group(1)
    return access


def parse_declaration_after(src, pos):
    """Returns (text, end) of the declaration that follows a UPROPERTY/UFUNCTION macro."""
    text = src.text
    i = pos
    depth = 0
    while i < len(text):
        c = text[i]
        if c in '"\'':
            i = skip_string(text, i)
            continue
        if c in '([':
            depth += 1
        elif c in ')]':
            depth -= 1
        elif depth == 0 and c == ';':
            return text[pos:i], i + 1
        elif depth == 0 and c == '{':
            return text[pos:i], i
        i += 1
    src.error(pos, 'declaration does not end')


def parse_property(src, pos, decl, specs, meta):
    original = decl
    decl = strip_engine_macros(decl)
    # Default member initialiser: `= value` or `{value}`
    cut = find_top_level(decl, '=', angles=True)
    if cut >= 0:
        decl = decl[:cut]
    brace = find_top_level(decl, '{', angles=True)
    if brace >= 0:
        decl = decl[:brace]
    bitfield = False
    colon = find_top_level(decl, ':', angles=True)
    if colon >= 0:
        bitfield = True
        decl = decl[:colon]
    array_dim = None
    m = re.search(r'\[([^\]]*)\]\s*$', decl)
    if m:
        array_dim = m.group(1).strip()
        decl = decl[:m.start()]
    decl = collapse_ws(decl)
    decl = re.sub(r'^mutable\s+', '', decl)
    m = re.match(r'(.*?)\s*(' + IDENT + r')$', decl, re.S)
    if not m or not m.group(1).strip():
        src.error(pos, 'cannot parse the property declaration "%s"' % collapse_ws(original))
    type_text = m.group(1).strip()
    name = m.group(2)
    if re.match(r'static\b', type_text):
        src.error(pos, 'static members cannot be properties')
    if ',' in split_top_level(type_text)[0] and len(split_top_level(type_text)) > 1:
        src.error(pos, 'one property per declaration')
    return Property(name, type_text, specs, meta, src.line_of(pos), bitfield, array_dim)


def parse_params(src, pos, text):
    params = []
    text = text.strip()
    if not text or text == 'void':
        return params
    for index, part in enumerate(split_top_level(text)):
        part = collapse_ws(strip_engine_macros(part))
        default = None
        eq = find_top_level(part, '=', angles=True)
        if eq >= 0:
            default = part[eq + 1:].strip()
            part = part[:eq].strip()
        m = re.match(r'(.*?[\s\*&>])(' + IDENT + r')$', part)
        if m and m.group(1).strip() and m.group(1).strip() not in ('const', 'unsigned', 'signed'):
            type_text, name = m.group(1).strip(), m.group(2)
        else:
            type_text, name = part, 'Param%d' % index
        if not type_text:
            src.error(pos, 'cannot parse parameter "%s"' % part)
        params.append(Param(type_text, name, default))
    return params


def parse_function(src, pos, decl, specs, meta):
    func = Function()
    func.specs = specs
    func.meta = meta
    func.line = src.line_of(pos)
    decl = collapse_ws(decl)
    paren = decl.find('(')
    if paren < 0:
        src.error(pos, 'expected a function declaration after UFUNCTION')
    head = decl[:paren].strip()
    # find the matching parenthesis of the parameter list
    depth = 0
    close = -1
    for i in range(paren, len(decl)):
        if decl[i] == '(':
            depth += 1
        elif decl[i] == ')':
            depth -= 1
            if depth == 0:
                close = i
                break
    if close < 0:
        src.error(pos, 'unbalanced parameter list')
    func.params_text = decl[paren + 1:close]
    tail = decl[close + 1:]
    m = re.match(r'(.*?)\b(' + IDENT + r')$', head)
    if not m:
        src.error(pos, 'cannot find the function name in "%s"' % decl)
    func.name = m.group(2)
    ret_words = m.group(1).split()
    func.is_virtual = 'virtual' in ret_words
    func.is_static = 'static' in ret_words
    ret = strip_engine_words(' '.join(ret_words))
    func.return_type = ret.strip() or 'void'
    if func.return_type in ('', 'void'):
        func.return_type = 'void'
    func.is_const = bool(re.search(r'\bconst\b', tail))
    func.params = parse_params(src, pos, func.params_text)
    if func.is_rpc:
        if func.return_type != 'void':
            src.error(pos, 'remote functions must return void')
        if not any(k in specs for k in ('reliable', 'unreliable')):
            src.error(pos, 'remote function "%s" needs Reliable or Unreliable' % func.name)
        for p in func.params:
            if p.is_out:
                src.error(pos, 'remote function "%s" cannot have the output parameter "%s"' % (func.name, p.name))
    if 'reliable' in specs and 'unreliable' in specs:
        src.error(pos, 'a function cannot be both Reliable and Unreliable')
    if func.is_native_event and func.is_implementable_event:
        src.error(pos, 'a function cannot be both BlueprintNativeEvent and BlueprintImplementableEvent')
    return func


def parse_enum(src, pos, specs, meta):
    text = src.text
    brace = text.find('{', pos)
    if brace < 0:
        src.error(pos, 'expected an enum after UENUM')
    head = collapse_ws(text[pos:brace])
    decl = None
    m = re.match(r'enum\s+class\s+(' + IDENT + r')\s*(?::\s*(.+))?$', head)
    if m:
        decl = EnumDecl(m.group(1), src.line_of(pos))
        decl.form = 'class'
        decl.underlying = m.group(2).strip() if m.group(2) else None
    else:
        m = re.match(r'namespace\s+(' + IDENT + r')$', head)
        if m:
            decl = EnumDecl(m.group(1), src.line_of(pos))
            decl.form = 'namespaced'
            inner = text.find('{', brace + 1)
            head2 = collapse_ws(text[brace + 1:inner])
            mm = re.match(r'enum\s+(' + IDENT + r')\s*(?::\s*(.+))?$', head2)
            if not mm:
                src.error(pos, 'expected "enum Type" inside the enum namespace')
            decl.underlying = mm.group(2).strip() if mm.group(2) else None
            brace = inner
        else:
            m = re.match(r'enum\s+(' + IDENT + r')\s*(?::\s*(.+))?$', head)
            if not m:
                src.error(pos, 'cannot parse the enum declaration "%s"' % head)
            decl = EnumDecl(m.group(1), src.line_of(pos))
            decl.form = 'regular'
            decl.underlying = m.group(2).strip() if m.group(2) else None
    end = match_paren(src, brace)
    body = text[brace + 1:end - 1]
    raw_body = body
    for item in split_top_level(raw_body, angles=False):
        item_meta = {}
        um = re.search(r'\bUMETA\s*\((.*)\)', item, re.S)
        if um:
            _, item_meta_parsed, _ = parse_specifiers(src, pos, 'meta=(' + um.group(1) + ')', {'meta'}, 'UMETA')
            item_meta = item_meta_parsed
            item = item[:um.start()] + item[um.end():]
        item = collapse_ws(item)
        if not item:
            continue
        mm = re.match(r'(' + IDENT + r')\s*(?:=.*)?$', item)
        if not mm:
            src.error(pos, 'cannot parse the enumerator "%s"' % item)
        decl.entries.append((mm.group(1), item_meta))
    decl.specs = specs
    decl.meta = meta
    return decl


class Header:
    def __init__(self, path, module):
        self.path = path
        self.module = module
        self.base = os.path.splitext(os.path.basename(path))[0]
        self.types = []
        self.enums = []
        self.includes_generated = False
        self.has_reflection = False

    @property
    def file_id(self):
        return 'FID_' + re.sub(r'[^A-Za-z0-9_]', '_', self.module + '_' + self.base)


def parse_header(path, module):
    with open(path, encoding='utf-8', errors='replace') as f:
        raw = f.read()
    header = Header(path, module)
    header.includes_generated = re.search(r'#\s*include\s*"' + re.escape(header.base) + r'\.generated\.h"', raw) is not None
    src = Source(path, raw)
    text = src.text
    pending_types = []  # (TypeDecl, body_start, body_end)
    macros = list(MACRO_RE.finditer(text))
    # First pass: type declarations and their bodies.
    for m in macros:
        kind = m.group(1)
        if kind not in ('UCLASS', 'USTRUCT', 'UINTERFACE', 'UENUM'):
            continue
        header.has_reflection = True
        open_paren = m.end() - 1
        close = match_paren(src, open_paren)
        spec_text = text[open_paren + 1:close - 1]
        if kind == 'UENUM':
            specs, meta, _ = parse_specifiers(src, m.start(), spec_text, ENUM_SPECIFIERS, 'enum')
            header.enums.append(parse_enum(src, close, specs, meta))
            continue
        allowed = {'UCLASS': CLASS_SPECIFIERS, 'USTRUCT': STRUCT_SPECIFIERS, 'UINTERFACE': INTERFACE_SPECIFIERS}[kind]
        specs, meta, _ = parse_specifiers(src, m.start(), spec_text, allowed, kind.lower()[1:])
        name, bases, brace, keyword = parse_type_head(src, close)
        decl = TypeDecl({'UCLASS': 'class', 'USTRUCT': 'struct', 'UINTERFACE': 'interface'}[kind], name, src.line_of(m.start()))
        decl.bases = bases
        decl.specs = specs
        decl.meta = meta
        decl.keyword = keyword
        end = match_paren(src, brace)
        pending_types.append((decl, brace, end))
        if kind == 'UINTERFACE':
            # The native interface class `I<Name>` follows with its own GENERATED_BODY.
            iname = 'I' + name[1:]
            im = re.search(r'\bclass\s+(?:[A-Z0-9_]+_API\s+)?' + iname + r'\b[^;{]*\{', text[end:])
            if not im:
                src.error(m.start(), 'interface "%s" needs its native class "%s" in the same header' % (name, iname))
            ibrace = end + im.end() - 1
            iend = match_paren(src, ibrace)
            idecl = TypeDecl('iinterface', iname, src.line_of(end + im.start()))
            idecl.interface_of = name
            idecl.keyword = 'class'
            pending_types.append((idecl, ibrace, iend))
    # Second pass: members, assigned to the innermost reflected body around them.
    for m in macros:
        kind = m.group(1)
        if kind in ('UCLASS', 'USTRUCT', 'UINTERFACE', 'UENUM'):
            continue
        owner = None
        for decl, start, end in pending_types:
            if start < m.start() < end and (owner is None or start > owner[1]):
                owner = (decl, start, end)
        if kind == 'UDELEGATE':
            continue
        if owner is None:
            if kind.startswith('GENERATED'):
                src.error(m.start(), '%s outside a reflected type' % kind)
            src.error(m.start(), '%s outside a reflected type' % kind)
        decl, start, end = owner
        open_paren = m.end() - 1
        close = match_paren(src, open_paren)
        if kind.startswith('GENERATED'):
            decl.body_line = src.line_of(m.start())
            decl.body_macro = kind
            default_access = 'public' if decl.keyword == 'struct' else 'private'
            body = text[start + 1:end - 1]
            decl.body_access = find_access_before(body, m.start() - start - 1, default_access)
            decl.body_text = body
            continue
        spec_text = text[open_paren + 1:close - 1]
        if kind == 'UPROPERTY':
            specs, meta, _ = parse_specifiers(src, m.start(), spec_text, PROPERTY_SPECIFIERS, 'property')
            decl_text, _ = parse_declaration_after(src, close)
            prop = parse_property(src, m.start(), decl_text, specs, meta)
            if 'replicatedusing' in specs and not specs['replicatedusing']:
                src.error(m.start(), 'ReplicatedUsing needs a function name')
            decl.properties.append(prop)
        elif kind == 'UFUNCTION':
            specs, meta, _ = parse_specifiers(src, m.start(), spec_text, FUNCTION_SPECIFIERS, 'function')
            decl_text, _ = parse_declaration_after(src, close)
            func = parse_function(src, m.start(), decl_text, specs, meta)
            if decl.kind == 'struct':
                src.error(m.start(), 'structs cannot have UFUNCTIONs')
            decl.functions.append(func)
    for decl, start, end in pending_types:
        if decl.body_line == 0:
            raise HeaderToolError(path, decl.line, '"%s" has no GENERATED_BODY()' % decl.name)
    header.types = [d for d, _, _ in pending_types]
    if header.has_reflection and not header.includes_generated:
        raise HeaderToolError(path, 1, 'reflected types need #include "%s.generated.h"' % header.base)
    return header


# ----------------------------------------------------------------------------------------------
# Code generation

def short_name(cpp_name):
    if len(cpp_name) > 1 and cpp_name[0] in 'UAFIS' and cpp_name[1].isupper():
        return cpp_name[1:]
    return cpp_name


def user_declares(decl, name):
    return re.search(r'\b' + re.escape(name) + r'\s*\(', decl.body_text) is not None


def func_qualifier(func):
    return ' const' if func.is_const else ''


def generated_body(header, decl):
    lines = []
    if decl.kind in ('class', 'interface'):
        if decl.super_name:
            lines.append('public: using Super = %s;' % decl.super_name)
        lines.append('public: using ThisClass = %s;' % decl.name)
        lines.append('static UClass* StaticClass();')
        lines.append('static const TCHAR* StaticPackage() { return TEXT("/Script/%s"); }' % header.module)
        lines.append('static const TCHAR* StaticConfigName() { return %s; }' %
                     (cpp_string(decl.specs['config']) if decl.specs.get('config') else 'nullptr'))
        lines.append('friend struct FGen_%s;' % decl.name)
        for func in decl.functions:
            lines.extend(event_declarations(decl, func, in_interface=False))
        if decl.body_macro == 'GENERATED_UCLASS_BODY':
            lines.append('public: %s(const FObjectInitializer& ObjectInitializer);' % decl.name)
    elif decl.kind == 'struct':
        if decl.super_name:
            lines.append('public: using Super = %s;' % decl.super_name)
        lines.append('public: static class UScriptStruct* StaticStruct();')
        lines.append('friend struct FGen_%s;' % decl.name)
    elif decl.kind == 'iinterface':
        lines.append('public: using UClassType = %s;' % decl.interface_of)
        lines.append('using ThisClass = %s;' % decl.name)
        lines.append('virtual ~%s() = default;' % decl.name)
        lines.append('friend struct FGen_%s;' % decl.interface_of)
        for func in decl.functions:
            lines.extend(event_declarations(decl, func, in_interface=True))
    if decl.body_macro == 'GENERATED_UCLASS_BODY' or decl.body_macro == 'GENERATED_USTRUCT_BODY':
        lines.append('public:')
    else:
        lines.append('%s:' % decl.body_access)
    return lines


def event_declarations(decl, func, in_interface):
    lines = []
    params = func.decl_params()
    q = func_qualifier(func)
    if func.is_rpc or func.is_native_event:
        impl = func.name + '_Implementation'
        if not user_declares(decl, impl):
            if in_interface:
                unused = ' '.join('(void)%s;' % p.name for p in func.params)
                default = '' if func.return_type == 'void' else 'return %s();' % func.return_type
                lines.append('public: virtual %s %s(%s)%s { %s %s }' % (func.return_type, impl, params, q, unused, default))
            else:
                lines.append('public: virtual %s %s(%s)%s;' % (func.return_type, impl, params, q))
        if func.has_validate and not user_declares(decl, func.name + '_Validate'):
            lines.append('public: virtual bool %s_Validate(%s)%s;' % (func.name, params, q))
    if in_interface and (func.is_native_event or func.is_implementable_event):
        extra = ', ' + params if params else ''
        lines.append('public: static %s Execute_%s(%sUObject* O%s);' %
                     (func.return_type, func.name, 'const ' if func.is_const else '', extra))
    return lines


def write_generated_header(header, out_dir):
    lines = ['// Generated by the reflection tool from %s. Do not edit.' % os.path.basename(header.path),
             '#pragma once', '', '#include "UObject/ObjectMacros.h"', '',
             '#ifdef CURRENT_FILE_ID', '#undef CURRENT_FILE_ID', '#endif',
             '#define CURRENT_FILE_ID %s' % header.file_id, '']
    for decl in header.types:
        body = generated_body(header, decl)
        lines.append('#define %s_%d_GENERATED_BODY \\' % (header.file_id, decl.body_line))
        for b in body[:-1]:
            lines.append('\t%s \\' % b)
        lines.append('\t%s' % body[-1])
        lines.append('')
    write_if_changed(os.path.join(out_dir, header.base + '.generated.h'), '\n'.join(lines) + '\n')


def property_flags(prop, extra=None):
    flags = []
    for key in prop.specs:
        if key in PROPERTY_FLAGS:
            flags.append(PROPERTY_FLAGS[key])
    if extra:
        flags.extend(extra)
    return ' | '.join(flags) if flags else 'CPF_None'


def function_flags(func):
    flags = ['FUNC_Native']
    for key in func.specs:
        if key in FUNCTION_FLAGS:
            flags.append(FUNCTION_FLAGS[key])
    if func.is_static:
        flags.append('FUNC_Static')
    if func.is_const:
        flags.append('FUNC_Const')
    if any(p.is_out for p in func.params):
        flags.append('FUNC_HasOutParms')
    return ' | '.join(flags)


def class_flags(decl):
    flags = []
    for key in decl.specs:
        if key in CLASS_FLAGS:
            flags.append(CLASS_FLAGS[key])
    if decl.kind == 'interface':
        flags.append('CLASS_Interface')
    return ' | '.join(flags) if flags else 'CLASS_None'


OBJECT_REF_PATTERNS = [
    re.compile(r'^(?:class\s+)?(?:const\s+)?([AU][A-Z]\w*)\s*\*$'),
    re.compile(r'^(?:TObjectPtr|TWeakObjectPtr|TSubclassOf|TSoftObjectPtr|TSoftClassPtr)\s*<\s*(?:class\s+)?(?:const\s+)?([AU][A-Z]\w*)\s*>$'),
]


def object_ref_class(type_text):
    """The C++ class name of an object reference type ("APawn" for APawn*, TObjectPtr<APawn>, ...)."""
    t = collapse_ws(type_text)
    for pattern in OBJECT_REF_PATTERNS:
        m = pattern.match(t)
        if m and m.group(1) not in ('UClass', 'UObject'):
            return m.group(1)
    return None


def value_property_maker(type_expr, cpp_class, name_text, offset_expr, flags, meta, rep):
    """MakeProperty for a member; object references find their class by name when first used (and
    keep it: a look-up by name walks every object), so the referenced class may be only
    forward-declared here."""
    if cpp_class:
        return ('UE::CoreUObject::MakeObjectRefProperty<%s>(%s, %s, %s, %s, %s, '
                '[]() -> UClass* { static std::atomic<UClass*> Found{nullptr}; UClass* C = Found.load(std::memory_order_acquire); '
                'if (C == nullptr) { C = UE::CoreUObject::Private::FindClassByCppName(TEXT("%s")); Found.store(C, std::memory_order_release); } '
                'return C; })' %
                (type_expr, name_text, offset_expr, flags, meta, rep, cpp_class))
    return 'UE::CoreUObject::MakeProperty<%s>(%s, %s, %s, %s, %s)' % (type_expr, name_text, offset_expr, flags, meta, rep)


def property_maker(owner, prop):
    rep = cpp_string(prop.specs['replicatedusing']) if prop.specs.get('replicatedusing') else 'nullptr'
    meta = meta_init(prop.meta)
    if prop.bitfield:
        return ('UE::CoreUObject::MakeBitfieldBoolProperty(%s, [](const void* O) -> bool { return static_cast<const %s*>(O)->%s; }, '
                '[](void* O, bool V) { static_cast<%s*>(O)->%s = V; }, %s, %s, %s)' %
                (cpp_string(prop.name), owner, prop.name, owner, prop.name, property_flags(prop), meta, rep))
    return value_property_maker('decltype(%s::%s)' % (owner, prop.name),
                                None if prop.array_dim else object_ref_class(prop.type_text),
                                cpp_string(prop.name), 'static_cast<int32>(__builtin_offsetof(%s, %s))' % (owner, prop.name),
                                property_flags(prop), meta, rep)


def parms_struct(owner_name, func):
    name = 'Parms_%s' % func.name
    lines = ['\tstruct %s' % name, '\t{']
    for p in func.params:
        lines.append('\t\t%s %s{};' % (p.storage, p.name))
    if func.return_type != 'void':
        lines.append('\t\t%s ReturnValue{};' % func.return_type)
    lines.append('\t};')
    return name, lines


def thunk_call(decl, func, target, parms='P'):
    args = ', '.join('%s.%s' % (parms, p.name) if not p.is_rvalue else 'MoveTemp(%s.%s)' % (parms, p.name)
                     for p in func.params)
    return '%s(%s)' % (target, args)


def write_function_block(decl, func, owner_cpp, iface=None):
    """Returns (struct lines, build lines) for one function of a class or interface."""
    parms_name, s_lines = parms_struct(owner_cpp, func)
    if func.is_rpc or func.is_native_event:
        callee = func.name + '_Implementation'
    else:
        callee = func.name
    if iface:
        obj = 'dynamic_cast<%s%s*>(Obj)' % ('const ' if func.is_const else '', iface)
    else:
        obj = 'static_cast<%s%s*>(Obj)' % ('const ' if func.is_const else '', owner_cpp)
    if func.is_static:
        target = '%s::%s' % (owner_cpp, callee)
    else:
        target = '%s->%s' % ('Self', callee)
    body = ['\tstatic void Exec_%s(UObject* Obj, void* Raw)' % func.name, '\t{',
            '\t\t[[maybe_unused]] auto& P = *static_cast<%s*>(Raw);' % parms_name]
    if not func.is_static:
        body.append('\t\tauto* Self = %s;' % obj)
        body.append('\t\tif (Self == nullptr) { return; }')
    else:
        body.append('\t\t(void)Obj;')
    call = thunk_call(decl, func, target)
    if func.return_type != 'void':
        body.append('\t\tP.ReturnValue = %s;' % call)
    else:
        body.append('\t\t%s;' % call)
    body.append('\t}')
    validate = 'nullptr'
    if func.has_validate:
        body += ['\tstatic bool Validate_%s(UObject* Obj, void* Raw)' % func.name, '\t{',
                 '\t\t[[maybe_unused]] auto& P = *static_cast<%s*>(Raw);' % parms_name,
                 '\t\tauto* Self = %s;' % obj,
                 '\t\treturn Self != nullptr && %s;' % thunk_call(decl, func, 'Self->%s_Validate' % func.name), '\t}']
        validate = '&Validate_%s' % func.name
    build = ['\t\t{',
             '\t\t\tUFunction* F = UE::CoreUObject::Private::AddNativeFunction(C, %s, %s, &Exec_%s, %s, '
             'UE::CoreUObject::Private::TParmsOps<%s>::Get(), %s);' %
             (cpp_string(func.name), function_flags(func), func.name, validate, parms_name, meta_init(func.meta)),
             '\t\t\t(void)F;']
    for p in func.params:
        flags = ['CPF_Parm']
        if p.is_out:
            flags.append('CPF_OutParm')
        if p.is_ref:
            flags.append('CPF_ReferenceParm')
        if p.is_ref and not p.is_out:
            flags.append('CPF_ConstParm')
        build.append('\t\t\tUE::CoreUObject::Private::AddFunctionParameter(F, %s);' %
                     value_property_maker('decltype(%s::%s)' % (parms_name, p.name), object_ref_class(p.storage),
                                          cpp_string(p.name), 'static_cast<int32>(__builtin_offsetof(%s, %s))' % (parms_name, p.name),
                                          ' | '.join(flags), '{}', 'nullptr'))
        if p.default is not None:
            build.append('\t\t\tUE::CoreUObject::Private::SetParameterDefault(F, %s, %s);' %
                         (cpp_string(p.name), cpp_string(unquote(p.default))))
    if func.return_type != 'void':
        build.append('\t\t\tUE::CoreUObject::Private::AddFunctionParameter(F, UE::CoreUObject::MakeProperty<decltype(%s::ReturnValue)>('
                     'TEXT("ReturnValue"), static_cast<int32>(__builtin_offsetof(%s, ReturnValue)), '
                     'CPF_Parm | CPF_OutParm | CPF_ReturnParm, {}, nullptr));' %
                     (parms_name, parms_name))
    build.append('\t\t}')
    return s_lines + body, build


def stub_definitions(decl, func, owner_cpp, iface=None):
    """Bodies that the generator writes for remote calls and events."""
    out = []
    params = func.decl_params()
    q = func_qualifier(func)
    parms_name = 'FGen_%s::Parms_%s' % (decl.interface_of or decl.name if iface else decl.name, func.name)
    if iface:
        if func.is_native_event or func.is_implementable_event:
            extra = ', ' + params if params else ''
            out.append('%s %s::Execute_%s(%sUObject* O%s)' % (func.return_type, iface, func.name,
                                                             'const ' if func.is_const else '', extra))
            out.append('{')
            if func.is_native_event:
                out.append('\tif (auto* I = dynamic_cast<%s%s*>(O)) { return I->%s_Implementation(%s); }' %
                           ('const ' if func.is_const else '', iface, func.name, func.call_args()))
            else:
                out.append('\t(void)O;')
            if func.return_type != 'void':
                out.append('\treturn %s();' % func.return_type)
            out.append('}')
        return out
    if func.is_rpc:
        out.append('void %s::%s(%s)%s' % (owner_cpp, func.name, params, q))
        out.append('{')
        out.append('\t%s P;' % parms_name)
        for p in func.params:
            out.append('\tP.%s = %s;' % (p.name, p.name))
        out.append('\tstatic UFunction* Func = %s::StaticClass()->FindFunctionByName(FName(TEXT("%s")));' % (owner_cpp, func.name))
        out.append('\tUE::CoreUObject::CallRemoteFunction(const_cast<%s*>(this), Func, &P);' % owner_cpp)
        out.append('}')
    elif func.is_native_event:
        out.append('%s %s::%s(%s)%s' % (func.return_type, owner_cpp, func.name, params, q))
        out.append('{')
        out.append('\t%s%s_Implementation(%s);' % ('return ' if func.return_type != 'void' else '', func.name, func.call_args()))
        out.append('}')
    elif func.is_implementable_event:
        out.append('%s %s::%s(%s)%s' % (func.return_type, owner_cpp, func.name, params, q))
        out.append('{')
        for p in func.params:
            out.append('\t(void)%s;' % p.name)
        if func.return_type != 'void':
            out.append('\treturn %s();' % func.return_type)
        out.append('}')
    return out


def write_type(header, decl, all_types):
    out = []
    if decl.kind == 'iinterface':
        return out
    if decl.kind == 'struct':
        out.append('struct FGen_%s' % decl.name)
        out.append('{')
        out.append('\tstatic void Build(UScriptStruct* C)')
        out.append('\t{')
        out.append('\t\t(void)C;')
        for prop in decl.properties:
            out.append('\t\tUE::CoreUObject::Private::AddStructProperty(C, %s);' % property_maker(decl.name, prop))
        out.append('\t}')
        out.append('};')
        out.append('UScriptStruct* %s::StaticStruct()' % decl.name)
        out.append('{')
        out.append('\tstatic UScriptStruct* S = UE::CoreUObject::Private::ConstructStruct({%s, TEXT("/Script/%s"), %s, '
                   'UE::CoreUObject::Private::TStructOps<%s>::Get(), &FGen_%s::Build, %s});' %
                   (cpp_string(short_name(decl.name)), header.module,
                    ('&UE::CoreUObject::Private::TStaticStructOf<%s>::Get' % decl.super_name) if decl.super_name else 'nullptr',
                    decl.name, decl.name, meta_init(decl.meta)))
        out.append('\treturn S;')
        out.append('}')
        out.append('template<> UScriptStruct* StaticStruct<%s>() { return %s::StaticStruct(); }' % (decl.name, decl.name))
        out.append('static UE::CoreUObject::Private::FRegisterStruct Register_%s(&%s::StaticStruct);' % (decl.name, decl.name))
        return out
    # classes and interfaces
    iface = None
    functions = list(decl.functions)
    if decl.kind == 'interface':
        native = next((t for t in all_types if t.kind == 'iinterface' and t.interface_of == decl.name), None)
        if native is not None:
            iface = native.name
            functions = list(native.functions)
    struct_lines = []
    build_lines = []
    for func in functions:
        s, b = write_function_block(decl, func, decl.name if not iface else iface, iface)
        struct_lines += s
        build_lines += b
    out.append('struct FGen_%s' % decl.name)
    out.append('{')
    out += struct_lines
    out.append('\tstatic void Build(UClass* C)')
    out.append('\t{')
    out.append('\t\t(void)C;')
    for prop in decl.properties:
        out.append('\t\tUE::CoreUObject::Private::AddClassProperty(C, %s);' % property_maker(decl.name, prop))
    out += build_lines
    out.append('\t}')
    out.append('};')
    interfaces = [b for b in decl.bases[1:] if re.fullmatch(r'I[A-Z]' + r'[A-Za-z0-9_]*', b)]
    iface_list = 'nullptr, 0'
    if interfaces:
        out.append('static UE::CoreUObject::Private::FClassGetter Interfaces_%s[] = {%s};' %
                   (decl.name, ', '.join('&UE::CoreUObject::Private::TInterfaceClassOf<%s>::Get' % i for i in interfaces)))
        iface_list = 'Interfaces_%s, %d' % (decl.name, len(interfaces))
    super_getter = '&%s::StaticClass' % decl.super_name if decl.super_name else 'nullptr'
    construct = 'nullptr' if decl.kind == 'interface' else '&UE::CoreUObject::Private::InternalConstructor<%s>' % decl.name
    size = 'sizeof(%s), alignof(%s)' % (decl.name, decl.name)
    out.append('UClass* %s::StaticClass()' % decl.name)
    out.append('{')
    out.append('\tstatic UClass* Class = UE::CoreUObject::Private::ConstructClass({%s, TEXT("/Script/%s"), %s, %s, %s, '
               '%s, %s, &FGen_%s::Build, %s, %s});' %
               (cpp_string(short_name(decl.name)), header.module, super_getter, size, construct, class_flags(decl),
                cpp_string(decl.specs['config']) if decl.specs.get('config') else 'nullptr', decl.name, iface_list,
                meta_init(decl.meta)))
    out.append('\treturn Class;')
    out.append('}')
    out.append('static UE::CoreUObject::Private::FRegisterClass Register_%s(&%s::StaticClass);' % (decl.name, decl.name))
    for func in functions:
        out += stub_definitions(decl, func, decl.name if not iface else iface, iface)
    return out


def write_enum(header, enum):
    out = []
    cpp = enum.name if enum.form != 'namespaced' else enum.name + '::Type'
    entries = []
    has_max = any(n.upper().endswith('MAX') for n, _ in enum.entries)
    for name, meta in enum.entries:
        qualified = '%s::%s' % (enum.name, name) if enum.form in ('class', 'namespaced') else name
        text_name = qualified
        entries.append('{%s, static_cast<int64>(%s), %s}' % (cpp_string(text_name), qualified, meta_init(meta)))
    cpp_form = {'class': 'UEnum::ECppForm::EnumClass', 'namespaced': 'UEnum::ECppForm::Namespaced',
                'regular': 'UEnum::ECppForm::Regular'}[enum.form]
    out.append('template<> UEnum* StaticEnum<%s>()' % cpp)
    out.append('{')
    out.append('\tstatic UEnum* E = UE::CoreUObject::Private::ConstructEnum(%s, TEXT("/Script/%s"), %s, %s, %s, {%s});' %
               (cpp_string(enum.name), header.module, cpp_form, 'false' if has_max else 'true',
                meta_init(enum.meta), ', '.join(entries)))
    out.append('\treturn E;')
    out.append('}')
    out.append('static UE::CoreUObject::Private::FRegisterEnum Register_%s(&StaticEnum<%s>);' % (enum.name, cpp))
    return out


CONTAINED_REF = re.compile(r'\b([AU][A-Z]\w*)\s*\*')


def contained_ref_headers(headers, defining):
    """Headers of this module that define classes held by pointer inside containers (TArray<AFoo*>,
    TMap<K, UBar*>): those properties need the complete class, which the declaring header may only
    forward-declare."""
    extra = []
    for h in headers:
        for decl in h.types:
            for prop in getattr(decl, 'properties', []):
                if '<' not in prop.type_text:
                    continue
                for name in CONTAINED_REF.findall(prop.type_text):
                    path = defining.get(name)
                    if path and path not in extra:
                        extra.append(path)
    return extra


def write_shard(module, shard_index, headers, out_dir, defining=None):
    lines = ['// Generated by the reflection tool for module %s. Do not edit.' % module,
             '#pragma GCC diagnostic ignored "-Winvalid-offsetof"',
             '#pragma GCC diagnostic ignored "-Wunused-parameter"',
             '#include "UObject/GeneratedCppIncludes.h"']
    for h in headers:
        lines.append('#include "%s"' % h.path)
    own = set(h.path for h in headers)
    for path in contained_ref_headers(headers, defining or {}):
        if path not in own:
            lines.append('#include "%s"' % path)
    lines.append('')
    for h in headers:
        lines.append('// %s' % os.path.basename(h.path))
        for enum in h.enums:
            lines += write_enum(h, enum)
        for decl in h.types:
            lines += write_type(h, decl, h.types)
        lines.append('')
    write_if_changed(os.path.join(out_dir, '%s.gen.%d.cpp' % (module, shard_index)), '\n'.join(lines) + '\n')


def write_if_changed(path, content):
    try:
        with open(path, encoding='utf-8') as f:
            if f.read() == content:
                return
    except OSError:
        pass
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + '.tmp'
    with open(tmp, 'w', encoding='utf-8') as f:
        f.write(content)
    os.replace(tmp, path)


def main(argv):
    ap = argparse.ArgumentParser(description='Writes the reflection code of one module.')
    ap.add_argument('--module', required=True)
    ap.add_argument('--headers', required=True, help='file listing the module headers, one per line')
    ap.add_argument('--out-inc', required=True)
    ap.add_argument('--out-src', required=True)
    ap.add_argument('--shards', type=int, required=True)
    args = ap.parse_args(argv)

    with open(args.headers, encoding='utf-8') as f:
        paths = [line.strip() for line in f if line.strip()]
    headers = []
    failed = False
    seen = {}
    for path in paths:
        try:
            h = parse_header(path, args.module)
        except HeaderToolError as e:
            sys.stderr.write('%s:%d: error: %s\n' % (e.path, e.line, e.message))
            failed = True
            continue
        if h.includes_generated:
            if h.base in seen:
                sys.stderr.write('%s:1: error: another header of module %s is also named %s.h (%s)\n' %
                                 (path, args.module, h.base, seen[h.base]))
                failed = True
            seen[h.base] = path
        headers.append(h)
    if failed:
        return 1
    for h in headers:
        write_generated_header(h, args.out_inc)
    reflected = [h for h in headers if h.types or h.enums]
    shards = [[] for _ in range(max(1, args.shards))]
    for i, h in enumerate(sorted(reflected, key=lambda x: x.path)):
        shards[i % len(shards)].append(h)
    defining = {}
    for h in reflected:
        for decl in h.types:
            defining.setdefault(decl.name, h.path)
    for i, group in enumerate(shards):
        write_shard(args.module, i, group, args.out_src, defining)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
