"""The DOS build's names for the shared flows (common.screens) and steps
(scenarios.steps), for the tests of this folder; the platform's own ways
are declared in scenarios.platforms (DOS)."""
from common.screens import *  # noqa: F401,F403 (the fixed screens and the checks on them)
from scenarios.platforms import DOS, FAILURE_EXIT, NORMAL_EXIT  # noqa: F401
from scenarios.steps import add_pwad, closing_rows, end_exit_prompt, launched_with  # noqa: F401

FLOWS = DOS.flows
# is_welcome, is_main_menu, to_main_menu, open_level_menu and the other
# flows of Flows.names, as plain functions.
globals().update(FLOWS.functions())
