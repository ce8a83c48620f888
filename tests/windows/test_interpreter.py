"""The interpreter Portalix starts on Windows when COMSPEC names none."""
from screens import launched_with, main_menu_key, to_main_menu


def test_without_comspec_cmd_exe_runs_the_game(ctx):
    s = ctx.session().start(env={"COMSPEC": ""})
    to_main_menu(s)
    main_menu_key(s, "1")
    launched_with(s, ["-devparm", "-WARP", "01"])
