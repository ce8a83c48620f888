"""What the two end-to-end suites share: tests/e2e drives the POSIX program
in tmux, tests/dos drives PORTALIX.COM in DOSBox, and both builds run the
same program flow. Here are the runner, the checks and screen dumps, the
program's fixed screens and the flows through them; each suite's harness
provides the session (start, keys, screen) for its platform."""
