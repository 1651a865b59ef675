#pragma once
// Start-up: opens the database in the data folder and creates the windows
// that live for the whole run, in their fixed order.

class StartUp {
public:
    // Creates MainForm and DataModule1 (and the later start-up windows).
    // Throws db::DbError when the database cannot be opened.
    static void createForms();
    static void destroyForms();
};
