#!/usr/bin/env python3
"""Prints the link graph of the program's libraries as a Mermaid block for README.md.

    ./scripts/link-graph.py [BUILD_DIR]

Asks CMake for the graph (`cmake --graphviz`, against BUILD_DIR, build/ by default, which must be
configured), keeps the libraries of the program (td*, and SQLite below them), and leaves out
an edge that a longer path already implies, so the graph reads top-down. Exits with 1 when
the links form a cycle, naming the libraries on it.
"""
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)


def read_links(build):
    with tempfile.TemporaryDirectory() as tmp:
        with open(os.path.join(build, 'CMakeGraphVizOptions.cmake'), 'w') as f:
            f.write('set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)\nset(GRAPHVIZ_GENERATE_DEPENDERS FALSE)\n')
        try:
            subprocess.run(['cmake', f'--graphviz={tmp}/links.dot', '-S', SOURCE, '-B', build],
                           check=True, stdout=subprocess.DEVNULL)
        finally:
            os.unlink(os.path.join(build, 'CMakeGraphVizOptions.cmake'))
        with open(f'{tmp}/links.dot') as f:
            dot = f.read()
    names = dict(re.findall(r'"(node\d+)" \[ label = "([^"\\]+)', dot))
    shapes = dict(re.findall(r'"(node\d+)" \[ label = "[^"]+", shape = (\w+)', dot))
    links = {}
    for a, b in re.findall(r'"(node\d+)" -> "(node\d+)"', dot):
        if shapes.get(a) == 'octagon' and shapes.get(b) == 'octagon':  # static library to static library
            links.setdefault(names[a], set()).add(names[b])
    return {a: bs for a, bs in links.items() if a.startswith('td')}


def find_cycle(links):
    state, path = {}, []

    def visit(node):
        state[node] = 1
        path.append(node)
        for nxt in sorted(links.get(node, ())):
            if state.get(nxt) == 1:
                return path[path.index(nxt):] + [nxt]
            if not state.get(nxt):
                found = visit(nxt)
                if found:
                    return found
        state[node] = 2
        path.pop()
        return None

    for node in sorted(links):
        if not state.get(node):
            found = visit(node)
            if found:
                return found
    return None


def reduce(links):
    def reachable(start, skip):
        seen, todo = set(), [b for b in links.get(start, ()) if b != skip]
        while todo:
            n = todo.pop()
            if n not in seen:
                seen.add(n)
                todo.extend(links.get(n, ()))
        return seen

    return {a: sorted(b for b in bs if b not in reachable(a, b)) for a, bs in links.items()}


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(SOURCE, 'build')
    links = read_links(build)
    cycle = find_cycle(links)
    if cycle:
        sys.exit('the links form a cycle: ' + ' -> '.join(cycle))
    print('```mermaid')
    print('graph TD')
    for a in sorted(links, key=lambda n: (-len(links[n]), n)):
        for b in reduce(links)[a]:
            print(f'  {a} --> {b}')
    print('```')


if __name__ == '__main__':
    main()
