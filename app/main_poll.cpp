// Main window: poll.

#include "app/main.h"

void TMainForm::connectPoll() {}
