#!/usr/bin/env python3
"""Generates the typed accessor tree of the text catalogue from the English file.

Usage: generate_translations.py <en.json> <output dir>

Writes core/localization/translations.h (one class per node, the root `Translations`) and
core/localization/text_keys.cpp (every dotted key with its kind and parameters, in file order, which is the order
of the text ids) below the output dir. The file format is described in src/core/localization/catalogue.h; this
script and the runtime parser read it by the same rules. Standard library only: it runs at build time.
"""

import json
import re
import sys
from pathlib import Path

PLURAL_CATEGORIES = ("zero", "one", "two", "few", "many", "other")
IDENTIFIER = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
CPP_RESERVED = frozenset("""
    alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t char32_t class
    compl concept const consteval constexpr constinit const_cast continue co_await co_return co_yield decltype
    default delete do double dynamic_cast else enum explicit export extern false float for friend goto if inline
    int long mutable namespace new noexcept not not_eq nullptr operator or or_eq private protected public register
    reinterpret_cast requires return short signed sizeof static static_assert static_cast struct switch template
    this thread_local throw true try typedef typeid typename union unsigned using virtual void volatile wchar_t
    while xor xor_eq import module
""".split())
KIND_NAMES = {
    "text": "TextKind::text",
    "parameterised": "TextKind::parameterised",
    "plural": "TextKind::plural",
    "rich": "TextKind::rich",
    "linked": "TextKind::linked",
    "mapEntry": "TextKind::mapEntry",
}


class CatalogueError(Exception):
    pass


def parse_template(text, path):
    """Splits a text into its parameter names and link targets; "{{" and "}}" are literal braces."""
    params, links = [], []
    i = 0
    while i < len(text):
        if text.startswith("{{", i) or text.startswith("}}", i):
            i += 2
        elif text.startswith("@{", i) or text[i] == "{":
            start = i + (2 if text[i] == "@" else 1)
            end = text.find("}", start)
            if end < 0:
                raise CatalogueError(f"{path}: unclosed brace")
            name = text[start:end]
            if text[i] == "@":
                links.append(name)
            else:
                if not IDENTIFIER.fullmatch(name):
                    raise CatalogueError(f"{path}: bad parameter name {name!r}")
                if name not in params:
                    params.append(name)
            i = end + 1
        elif text[i] == "}":
            raise CatalogueError(f"{path}: unpaired closing brace")
        else:
            i += 1
    return params, links


class Key:
    def __init__(self, path, kind, params=(), links=(), typed=True):
        self.path, self.kind, self.params, self.links, self.typed = path, kind, list(params), list(links), typed


class Node:
    def __init__(self, path, typed):
        self.path, self.typed = path, typed
        self.members = []  # (name, Node | Key | ("map", [(entry key, Key)]))


def read_node(obj, path, typed, keys):
    if not isinstance(obj, dict):
        raise CatalogueError(f"{path or 'root'}: a node must be an object")
    node = Node(path, typed)
    lookup_only = obj.get("@lookupOnly", [])
    unknown = set(lookup_only) - set(obj)
    if unknown:
        raise CatalogueError(f"{path}: @lookupOnly names unknown members {sorted(unknown)}")
    for name, value in obj.items():
        if name.startswith("@"):
            if name != "@lookupOnly":
                raise CatalogueError(f"{path}: unknown directive {name}")
            continue
        full = f"{path}.{name}" if path else name
        member_typed = typed and name not in lookup_only
        if not IDENTIFIER.fullmatch(name):
            raise CatalogueError(f"{full}: member names must be identifiers")
        if isinstance(value, str):
            params, links = parse_template(value, full)
            if params and links:
                raise CatalogueError(f"{full}: a text is either parameterised or linked")
            kind = "linked" if links else "parameterised" if params else "text"
            key = Key(full, kind, params, links, member_typed)
            keys.append(key)
            node.members.append((name, key))
        elif isinstance(value, dict) and len(value) == 1 and "@plural" in value:
            forms = value["@plural"]
            if not isinstance(forms, dict) or "other" not in forms or not set(forms) <= set(PLURAL_CATEGORIES):
                raise CatalogueError(f"{full}: plural forms must be categories and include other")
            for category, form in forms.items():
                params, links = parse_template(form, f"{full}.{category}")
                if links or not set(params) <= {"n"}:
                    raise CatalogueError(f"{full}: plural forms take only {{n}}")
            key = Key(full, "plural", ["n"], typed=member_typed)
            keys.append(key)
            node.members.append((name, key))
        elif isinstance(value, dict) and len(value) == 1 and "@rich" in value:
            builders, links = [], []
            for piece in value["@rich"]:
                if isinstance(piece, dict) and len(piece) == 1:
                    builder, piece = next(iter(piece.items()))
                    if not IDENTIFIER.fullmatch(builder) or builder in builders:
                        raise CatalogueError(f"{full}: bad or repeated builder {builder!r}")
                    builders.append(builder)
                if not isinstance(piece, str):
                    raise CatalogueError(f"{full}: rich pieces are texts or one-builder objects")
                params, piece_links = parse_template(piece, full)
                if params:
                    raise CatalogueError(f"{full}: rich pieces take no parameters")
                links += piece_links
            key = Key(full, "rich", builders, links, member_typed)
            keys.append(key)
            node.members.append((name, key))
        elif isinstance(value, dict) and len(value) == 1 and "@map" in value:
            entries = []
            for entry_key, text in value["@map"].items():
                entry_path = f"{full}.{entry_key}"
                if not isinstance(text, str) or parse_template(text, entry_path) != ([], []):
                    raise CatalogueError(f"{entry_path}: map entries are plain texts")
                key = Key(entry_path, "mapEntry", typed=False)
                keys.append(key)
                entries.append((entry_key, key))
            node.members.append((name, ("map", entries, member_typed)))
        elif isinstance(value, dict):
            node.members.append((name, read_node(value, full, member_typed, keys)))
        else:
            raise CatalogueError(f"{full}: unsupported value")
    return node


def member_name(name):
    return name + "_" if name in CPP_RESERVED else name


def class_name(path):
    return "Translations" + "".join(segment[0].upper() + segment[1:] for segment in path.split(".") if segment)


def cpp_string(text):
    return 'u"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def emit_classes(node, ids, out):
    children = [(name, member) for name, member in node.members if isinstance(member, Node) and member.typed]
    for _, child in children:
        emit_classes(child, ids, out)
    if not node.path:
        return
    name = class_name(node.path)
    lines = []
    for member, value in node.members:
        if isinstance(value, Node):
            if value.typed:
                lines.append(f"    {class_name(value.path)} {member_name(member)};")
        elif isinstance(value, tuple):
            _, entries, typed = value
            if typed:
                pairs = ", ".join(f"{{{cpp_string(k)}, TextId{{{ids[key.path]}}}}}" for k, key in entries)
                lines.append(f"    TextMap {member_name(member)}() const {{ return texts_.map({{{pairs}}}); }}")
        elif value.typed:
            lines.append("    " + accessor(member, value, ids[value.path]))
    uses_texts = any(isinstance(v, Key) and v.typed or isinstance(v, tuple) and v[2] for _, v in node.members)
    inits = [f"{member_name(m)}(texts)" for m, v in node.members if isinstance(v, Node) and v.typed]
    if uses_texts:
        inits.append("texts_(texts)")
    out.append(f"class {name} {{")
    out.append("public:")
    out.append(f"    explicit {name}(const TextResolver& texts)" + (f"\n        : {', '.join(inits)}" if inits else "") + " {}")
    out.append(f"    Q_DISABLE_COPY_MOVE({name})")
    out.append("")
    out.extend(lines)
    if uses_texts:
        out.append("")
        out.append("private:")
        out.append("    const TextResolver& texts_;")
    out.append("};")
    out.append("")


def accessor(member, key, text_id):
    name = member_name(member)
    tid = f"TextId{{{text_id}}}"
    if key.kind in ("text", "linked"):
        return f"QString {name}() const {{ return texts_.text({tid}); }}"
    if key.kind == "plural":
        return f"QString {name}(qint64 n) const {{ return texts_.plural({tid}, n); }}"
    if key.kind == "parameterised":
        params = ", ".join(f"const TextArg& {member_name(p)}" for p in key.params)
        args = ", ".join(f"{{u\"{p}\", {member_name(p)}.text()}}" for p in key.params)
        return f"QString {name}({params}) const {{ return texts_.format({tid}, {{{args}}}); }}"
    params = ", ".join(f"const SpanBuilder& {member_name(p)}" for p in key.params)
    args = ", ".join(f"{{u\"{p}\", &{member_name(p)}}}" for p in key.params)
    return f"TextSpan {name}({params}) const {{ return texts_.rich({tid}, {{{args}}}); }}"


def generate(english, out_dir):
    keys = []
    root = read_node(english, "", True, keys)
    ids = {}
    for index, key in enumerate(keys):
        if key.path in ids:
            raise CatalogueError(f"{key.path}: duplicate key")
        ids[key.path] = index
    kinds = {key.path: key.kind for key in keys}
    for key in keys:
        for link in key.links:
            if kinds.get(link) != "text":
                raise CatalogueError(f"{key.path}: link to {link} which is not a plain text")

    sections = [(name, node) for name, node in root.members if isinstance(node, Node)]
    if len(sections) != len(root.members):
        raise CatalogueError("root: only sections belong at the root")
    # A lookup-only section is read by dotted key alone; added last, it leaves every typed member's id as it was.
    sections = [(name, node) for name, node in sections if node.typed]
    classes = [class_name(n.path) for n in all_nodes(root) if n.typed and n.path]
    if len(set(classes)) != len(classes):
        raise CatalogueError("two nodes map to one class name")

    header = [
        "// Generated by tools/generate_translations.py from resources/i18n/en.json. Do not edit.",
        "#pragma once",
        "",
        '#include "core/localization/translations_base.h"',
        "",
        "#include <QtGlobal>",
        "",
        "namespace zelno {",
        "",
    ]
    emit_classes(root, ids, header)
    inits = ", ".join(f"{member_name(name)}(texts())" for name, _ in sections)
    header += [
        "// The catalogue of one language, read through typed members: t.pages.proxies.delay.result(120).",
        "class Translations final : public TranslationsBase {",
        "public:",
        "    // English.",
        f"    Translations()\n        : {inits} {{}}",
        "    // A language over the English fallback.",
        "    Translations(std::shared_ptr<const Catalogue> language, std::shared_ptr<const Catalogue> english)",
        f"        : TranslationsBase(std::move(language), std::move(english)), {inits} {{}}",
        "",
    ]
    header += [f"    {class_name(node.path)} {member_name(name)};" for name, node in sections]
    header += ["};", "", "} // namespace zelno", ""]

    table = [
        "// Generated by tools/generate_translations.py from resources/i18n/en.json. Do not edit.",
        '#include "core/localization/text_key_table.h"',
        "",
        "namespace zelno {",
        "",
        "namespace {",
        "",
    ]
    for key in keys:
        if key.params:
            names = ", ".join(cpp_string(p) for p in key.params)
            table.append(f"constexpr QStringView params{ids[key.path]}[] = {{{names}}};")
    table += [
        "",
        f"const TextKeyInfo keys[{len(keys)}] = {{",
    ]
    for key in keys:
        params = f"params{ids[key.path]}" if key.params else "{}"
        table.append(f"    {{{cpp_string(key.path)}, {KIND_NAMES[key.kind]}, {params}}},")
    table += [
        "};",
        "",
        "} // namespace",
        "",
        "std::span<const TextKeyInfo> textKeyTable() { return keys; }",
        "",
        "} // namespace zelno",
        "",
    ]

    target = Path(out_dir) / "core" / "localization"
    target.mkdir(parents=True, exist_ok=True)
    write_if_changed(target / "translations.h", "\n".join(header))
    write_if_changed(target / "text_keys.cpp", "\n".join(table))


def write_if_changed(path, text):
    # An unchanged header keeps its time, so the build does not recompile the hundreds of files that include it.
    if not path.exists() or path.read_text(encoding="utf-8") != text:
        path.write_text(text, encoding="utf-8")


def all_nodes(node):
    yield node
    for _, member in node.members:
        if isinstance(member, Node):
            yield from all_nodes(member)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    try:
        english = json.loads(Path(sys.argv[1]).read_text(encoding="utf-8"))
        generate(english, sys.argv[2])
    except (CatalogueError, json.JSONDecodeError) as error:
        sys.exit(f"{sys.argv[1]}: {error}")


if __name__ == "__main__":
    main()
