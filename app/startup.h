#pragma once
// Start-up: opens the database in the data folder and creates the windows
// that live for the whole run, in their fixed order.

class StartUp {
public:
    // Opens the database when it is not open yet, then creates MainForm and
    // DataModule1 (and the later start-up windows). A data folder that
    // cannot be made, or a database that is damaged, held by another
    // program or read-only, is said in a message naming it; the windows
    // come up all the same and every command that needs the database says
    // so again. From here on only the main window's closing ends the
    // program, not the last visible window.
    static void createForms();
    // The start-up check of the data folder and the database file; false
    // (after the message) when either cannot be used.
    static bool openDatabase();
    // True when that check said the folder or the file cannot be used, so
    // the main window's first reading of the subscribers need not say it
    // a second time.
    static bool refused();
    static void destroyForms();
    // SIGTERM, SIGINT and SIGHUP end the program as closing its main window
    // does: every event loop returns and the program goes its way out.
    static void endOnSignals();
    // Before the way out, while the windows can still ask: what the
    // operator changed and did not save in a workbook our office shows is
    // saved (after a question; without one when a signal ends the run).
    static void keepWork();
    // The way out: the windows go, then the office this run started.
    static void shutDown();
};
