// Main window: subscriber commands and windows.

#include "app/main.h"

void TMainForm::connectCommands() {}
