#!/usr/bin/env python3
"""Checks how our modules include one another, and fails on what a reviewer
would hold up:

- an include cycle between modules (a module is a header with its source
  file: common/files/channels.h and channels.cc are one), anywhere in the
  tree;
- a subsystem of the run-time layer that reaches above itself: each folder
  of common/ may include only the folders on lower levels below, so that
  numbers, texts and the operating-system layer never reach a channel, the
  console or the program frame.

Usage: tools/include_lint.py   (from anywhere; prints what it finds)"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCE_FOLDERS = ("common", "rank", "setup", "wipe", "tests", "fuzz", "bench", "tools")

# The subsystems of common/, lowest first. A folder includes only folders of
# lower levels; folders on one level stay out of each other.
LEVELS = [
    ["chars"],                          # code page 437, capitals
    ["os"],                             # the operating-system layers
    ["failures"],                       # failures, call sites, diagnostics
    ["numbers"],                        # number text and scanning
    ["texts"],                          # the text store and text values
    ["services", "files", "console"],   # arrays and the date; channels and paths; keys and screen
    ["statements"],                     # output, read and prompted input statements
    ["program"],                        # the program frame and its command line
]
LEVEL_OF = {folder: level for level, folders in enumerate(LEVELS) for folder in folders}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def module_of(path):
    """common/files/channels.cc -> common/files/channels"""
    return os.path.splitext(path)[0]


def sources():
    for folder in SOURCE_FOLDERS:
        for directory, _, names in os.walk(os.path.join(ROOT, folder)):
            if "/corpus" in directory:
                continue
            for name in sorted(names):
                if name.endswith((".h", ".cc", ".inc")):
                    yield os.path.relpath(os.path.join(directory, name), ROOT)


def include_graph():
    """Module -> {included module: the file and include that first showed it}."""
    graph = {}
    for path in sources():
        with open(os.path.join(ROOT, path), encoding="utf-8") as text:
            includes = INCLUDE.findall(text.read())
        edges = graph.setdefault(module_of(path), {})
        for included in includes:
            if not os.path.exists(os.path.join(ROOT, included)):
                continue  # generated (felt_version.h) or not ours
            target = module_of(included)
            if target != module_of(path):
                edges.setdefault(target, "%s includes %s" % (path, included))
    return graph


def cycles(graph):
    """The strongly connected components with more than one module."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for target in graph.get(node, {}):
            if target not in index:
                visit(target)
                low[node] = min(low[node], low[target])
            elif target in on_stack:
                low[node] = min(low[node], index[target])
        if low[node] == index[node]:
            component = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.append(member)
                if member == node:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    sys.setrecursionlimit(10000)
    for node in sorted(graph):
        if node not in index:
            visit(node)
    return found


def layer_breaches(graph):
    breaches = []
    for module, edges in sorted(graph.items()):
        parts = module.split("/")
        if parts[0] != "common" or len(parts) != 3 or module.endswith("_test"):
            continue
        if parts[1] not in LEVEL_OF:
            breaches.append("%s: common/%s/ is no subsystem of the layer list" % (module, parts[1]))
            continue
        for target, where in sorted(edges.items()):
            target_parts = target.split("/")
            if target_parts[0] != "common":
                breaches.append("%s: the run-time layer reaches %s" % (where, target))
                continue
            if target_parts[1] == parts[1]:
                continue
            if LEVEL_OF.get(target_parts[1], len(LEVELS)) >= LEVEL_OF[parts[1]]:
                breaches.append("%s: common/%s/ may not reach common/%s/" %
                                (where, parts[1], target_parts[1]))
    return breaches


def main():
    graph = include_graph()
    problems = []
    for component in cycles(graph):
        members = set(component)
        lines = [where for module in component
                 for target, where in graph[module].items() if target in members]
        problems.append("include cycle: " + " <-> ".join(component) + "\n    " +
                        "\n    ".join(sorted(lines)))
    problems += layer_breaches(graph)
    for problem in problems:
        print(problem)
    if problems:
        print("includes: %d problem(s)" % len(problems))
        return 1
    print("includes: no cycle, every subsystem below the ones it serves (%d modules)" % len(graph))
    return 0


if __name__ == "__main__":
    sys.exit(main())
