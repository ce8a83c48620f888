"""What the end-to-end suites share: tests/e2e drives the POSIX program in
tmux, tests/dos drives PORTALIX.COM in DOSBox, tests/windows the Windows
program in a console, and all run the same program flow. Here are the
runner, the checks and screen dumps, the code page 437 glyph table, the
program's fixed screens and the flows through them; each suite's harness
provides the session (start, keys, screen) for its platform."""
