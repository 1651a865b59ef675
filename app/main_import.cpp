// Main window: data-file import.

#include "app/main.h"

void TMainForm::connectImport() {}
