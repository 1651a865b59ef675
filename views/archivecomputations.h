#pragma once
// Hooks the heat correction ("Коррекция данных") and the consumption
// analysis ("Анализ потребления ТЭ") into the archive windows' commands.
// Called once at start-up.

void registerArchiveComputations();
