/*
 * Hands the screen and its cursor position to the display, and does so before either keyboard
 * wait.
 */
#include "console/console.h"

void Console::present(CursorShape cursor) {
    platform_.display.present(screen_, CursorView{cursor, screen_.cursorPosition()});
}

Text Console::readKey() {
    present();
    return keyboard_.readKey();
}

void Console::waitKey(int32_t seconds) {
    present();
    keyboard_.waitKey(seconds);
}
