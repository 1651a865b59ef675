// Main window: meter link and identification.

#include "app/main.h"

void TMainForm::connectLink() {}
