// Main window: modems.

#include "app/main.h"

void TMainForm::connectModem() {}
