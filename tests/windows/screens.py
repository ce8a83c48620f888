"""The Windows build's names for the shared flows (common.screens) and
steps (scenarios.steps), for the tests of this folder; the platform's
own ways are declared in scenarios.platforms (WINDOWS)."""
from common.screens import *  # noqa: F401,F403 (the fixed screens and the checks on them)
from scenarios.platforms import FAILURE_EXIT, NORMAL_EXIT, WINDOWS  # noqa: F401
from scenarios.steps import closing_rows, end_exit_prompt, launched_with  # noqa: F401

FLOWS = WINDOWS.flows
globals().update(FLOWS.functions())  # the flows of Flows.names as plain functions
check_console_given_back = WINDOWS.check_given_back
