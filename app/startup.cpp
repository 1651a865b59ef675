#include "startup.h"

#include "app/formfind.h"
#include "app/main.h"
#include "app/modul.h"
#include "app/paramform.h"
#include "platform/database.h"
#include "platform/datafolder.h"

void StartUp::createForms()
{
    if (!db::Database::isOpen())
        db::Database::open(DataFolder::databaseFile());
    MainForm = new TMainForm;
    DataModule1 = new TDataModule1;
    // SummReport1, SummForm
    ParamForm = new TParamForm;
    // FormGSM, Form1, Form5, FormaInt, FormaArch
    FormFind = new TFormFind;
    FormRecord = new TFormRecord;
}

void StartUp::destroyForms()
{
    delete FormRecord;
    FormRecord = nullptr;
    delete FormFind;
    FormFind = nullptr;
    delete ParamForm;
    ParamForm = nullptr;
    delete MainForm;
    MainForm = nullptr;
    delete DataModule1;
    DataModule1 = nullptr;
}
