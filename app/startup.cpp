#include "startup.h"

#include "app/main.h"
#include "app/modul.h"
#include "platform/database.h"
#include "platform/datafolder.h"

void StartUp::createForms()
{
    if (!db::Database::isOpen())
        db::Database::open(DataFolder::databaseFile());
    MainForm = new TMainForm;
    DataModule1 = new TDataModule1;
}

void StartUp::destroyForms()
{
    delete MainForm;
    MainForm = nullptr;
    delete DataModule1;
    DataModule1 = nullptr;
}
