"""The end-to-end scenarios every platform plays: each flow written once,
its keys, the screens, the file bytes and the command line it must
produce; tests/e2e (tmux), tests/dos (DOSBox) and tests/windows (Wine's
console) each drive them with their own harness. What a platform sees
differently is declared in platforms.py."""
