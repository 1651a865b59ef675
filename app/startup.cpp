#include "startup.h"

#include "app/gsmspeedform.h"
#include "app/balanceform.h"
#include "app/formfind.h"
#include "app/formgsm.h"
#include "app/main.h"
#include "data/datamodule.h"
#include "app/paramform.h"
#include "platform/database.h"
#include "platform/datafolder.h"

void StartUp::createForms()
{
    if (!db::Database::isOpen())
        db::Database::open(DataFolder::databaseFile());
    MainForm = new TMainForm;
    DataModule1 = new TDataModule1;
    TDataModule1::indexArchives();
    // SummReport1, SummForm
    ParamForm = new TParamForm;
    FormGSM = new TFormGSM;
    Form1 = new TForm1;
    Form5 = new TForm5;
    // FormaInt, FormaArch
    FormFind = new TFormFind;
    FormRecord = new TFormRecord;
}

void StartUp::destroyForms()
{
    delete FormRecord;
    FormRecord = nullptr;
    delete FormFind;
    FormFind = nullptr;
    delete Form5;
    Form5 = nullptr;
    delete Form1;
    Form1 = nullptr;
    delete FormGSM;
    FormGSM = nullptr;
    delete ParamForm;
    ParamForm = nullptr;
    delete MainForm;
    MainForm = nullptr;
    delete DataModule1;
    DataModule1 = nullptr;
}
