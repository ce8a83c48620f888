#!/usr/bin/env python3
"""The architecture table of doc/architecture.md is the rule: every quoted
#include of a source file names a file of its own folder or of a folder its
row lets it include, every folder of the tree with sources has a row, and
the rows allow includes one way only, with no folder reachable from itself.

With --targets LAYER_MAP (written by CMake's portalix_finish_targets into
the build folder), the libraries follow the same rule: a target whose
sources lie in folders of the table (not in one that may include anything)
links only targets of its own folders or of layers below them, those that a
folder of its own may include, directly or through other rows, and that
reach none of its folders back; and each library is made by one add_library
in the CMake files. A library holds several folders (the core, all of
platform/posix/), so one folder below is enough.

usage: check_includes.py [SOURCE_DIR] [--targets LAYER_MAP]"""
import pathlib
import re
import sys

SOURCE_SUFFIXES = {".h", ".cpp", ".c", ".S"}
# Not sources of the tree: build folders and those of tools.
SKIPPED_FOLDERS = re.compile(r"^(build[^/]*|\.[^/]*)/")
TABLE = "doc/architecture.md"
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def read_table(document):
    """folder -> set of folders it may include, or None for anything."""
    rules = {}
    in_table = False
    for line in document.read_text(encoding="utf-8").splitlines():
        if line.startswith("| folder |"):
            in_table = True
            continue
        if in_table and not line.startswith("|"):
            break
        if not in_table or line.startswith("|---"):
            continue
        cells = [cell.strip() for cell in line.strip("|").split("|")]
        folder = cells[0].strip("`")
        may = cells[-1]
        rules[folder] = None if may == "anything" else set(re.findall(r"`([^`]+/)`", may)) - {folder}
    return rules


def folder_of(path, rules):
    """The row a path belongs to: the longest folder of the table it lies in."""
    best = None
    for folder in rules:
        if path.startswith(folder) and (best is None or len(folder) > len(best)):
            best = folder
    return best


def include_errors(root, rules):
    errors = []
    for path in sorted(root.rglob("*")):
        relative = path.relative_to(root).as_posix()
        if path.suffix not in SOURCE_SUFFIXES or SKIPPED_FOLDERS.match(relative):
            continue
        own = folder_of(relative, rules)
        if own is None:
            errors.append(f"{relative}: its folder has no row in the architecture table")
            continue
        allowed = rules[own]
        if allowed is None:
            continue
        for name in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            target = folder_of(name, rules) or own  # a name with no folder is the file's neighbour
            if target != own and target not in allowed:
                errors.append(f"{relative}: includes {name}, but {own} may include only "
                              f"{', '.join(sorted(allowed)) or 'its own files'}")
    return errors


def reachable(rules, folders):
    """Every folder that the rows of folders may include, directly or not."""
    seen, todo = set(), [f for folder in folders for f in (rules.get(folder) or ())]
    while todo:
        folder = todo.pop()
        if folder in seen:
            continue
        seen.add(folder)
        todo.extend(rules.get(folder) or ())
    return seen


def read_layer_map(path, root):
    """target -> (its table rows, or None for one holding anything; the targets it links)."""
    targets = {}
    for line in path.read_text(encoding="utf-8").splitlines():
        name, folder, sources, links = (line.split("\t") + ["", "", ""])[:4]
        files = []
        for source in filter(None, sources.split(";")):
            file = pathlib.Path(source if source.startswith("/") else f"{folder}/{source}").resolve()
            if file.is_relative_to(root):
                files.append(file.relative_to(root).as_posix())
        targets[name] = (files, [link for link in links.split(";") if link])
    return targets


def rows_of(files, rules):
    """The table rows a target's sources lie in; None when one may include anything."""
    rows = set()
    for file in files:
        row = folder_of(file, rules)
        if row is None or rules[row] is None:
            return None
        rows.add(row)
    return rows


def link_errors(root, rules, map_path):
    targets = read_layer_map(map_path, root)
    rows = {name: rows_of(files, rules) for name, (files, _) in targets.items()}
    errors = []
    for name, (_, links) in sorted(targets.items()):
        own = rows[name]
        if own is None:
            continue  # a program or a test, which may use anything
        below = reachable(rules, own)
        for link in links:
            if link not in targets:
                continue  # a library of others
            theirs = rows[link]
            if theirs is not None and theirs <= own:
                continue  # parts of the same folders
            if theirs is None or not theirs & below or own & reachable(rules, theirs):
                errors.append(f"{name} links {link}, which is not of a layer below "
                              f"{', '.join(sorted(own))}")
    return errors + definition_errors(root)


def definition_errors(root):
    """A library made twice (for each platform once, say) is one too many."""
    made = {}
    for cmake in sorted([root / "CMakeLists.txt", *root.glob("cmake/*.cmake"), *root.glob("*/CMakeLists.txt")]):
        for name in re.findall(r"^\s*add_library\(\s*([\w-]+)", cmake.read_text(encoding="utf-8"), re.MULTILINE):
            made.setdefault(name, []).append(cmake.relative_to(root).as_posix())
    return [f"{name} is made by add_library {len(places)} times: {', '.join(places)}"
            for name, places in sorted(made.items()) if len(places) > 1]


def cycle_errors(rules):
    errors = []
    for start in rules:
        seen, todo = set(), list(rules[start] or ())
        while todo:
            folder = todo.pop()
            if folder == start:
                errors.append(f"{start} can be reached from itself through the table's rows")
                break
            if folder in seen or rules.get(folder) is None:
                continue
            seen.add(folder)
            todo.extend(rules[folder])
    return errors


def main():
    arguments = sys.argv[1:]
    map_path = None
    if "--targets" in arguments:
        at = arguments.index("--targets")
        map_path = pathlib.Path(arguments[at + 1])
        del arguments[at:at + 2]
    root = pathlib.Path(arguments[0] if arguments else ".").resolve()
    table = root / TABLE
    rules = read_table(table) if table.is_file() else {}
    if not rules:
        print(f"{TABLE} has no architecture table")
        return 1
    errors = cycle_errors(rules) + include_errors(root, rules)
    if map_path is not None:
        errors += link_errors(root, rules, map_path)
    for error in errors:
        print(error)
    if not errors:
        print(f"the includes of {len(rules)} folders follow the architecture table, one way"
              + (f", and the libraries of {map_path.parent} link the same way" if map_path else ""))
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
