"""A run that ends early in a way of the console's own: Ctrl-Break at a
line prompt (the other early ends are the shared scenarios')."""
from screens import break_at_level_prompt, check_console_given_back, end_exit_prompt


def test_ctrl_break_at_a_line_prompt_breaks(ctx):
    """Ctrl-Break comes as the console's control event; at a line prompt it
    ends the run like Ctrl-C, and the user's console comes back."""
    s = ctx.session().start(user_console=True)
    screen = break_at_level_prompt(s, "C-Break", "3")
    check_console_given_back(end_exit_prompt(s, screen))

