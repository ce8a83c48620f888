#!/usr/bin/env python3
"""The architecture table of README.md is the rule: every quoted #include of
a source file names a file of its own folder or of a folder its row lets it
include, every folder with sources has a row, and the rows allow includes one
way only, with no folder reachable from itself."""
import pathlib
import re
import sys

SOURCE_SUFFIXES = {".h", ".cpp", ".S"}
CHECKED_ROOTS = ("console", "settings", "editors", "launcher", "platform", "app", "tools")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def read_table(readme):
    """folder -> set of folders it may include, or None for anything."""
    rules = {}
    in_table = False
    for line in readme.read_text(encoding="utf-8").splitlines():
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
        if path.suffix not in SOURCE_SUFFIXES or not relative.startswith(CHECKED_ROOTS):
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
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    rules = read_table(root / "README.md")
    if not rules:
        print("README.md has no architecture table")
        return 1
    errors = cycle_errors(rules) + include_errors(root, rules)
    for error in errors:
        print(error)
    if not errors:
        print(f"the includes of {len(rules)} folders follow the architecture table, one way")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
