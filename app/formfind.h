#pragma once
// The subscriber search: the list window TFormFind lists subscribers, finds
// them by a piece of the name or the address typed into the dialog
// TFormRecord, and makes the chosen one the current subscriber.

#include <QDialog>

namespace Ui {
class FormFind;
class FormRecord;
} // namespace Ui
class RowsModel;

class TFormFind : public QDialog {
    Q_OBJECT
public:
    explicit TFormFind(QWidget *owner = nullptr);
    ~TFormFind() override;

    // Opens a fresh list window over `owner` with the full list, modal;
    // returns when it has closed. The main window's ". . ." and the
    // subscriber table's "Поиск абонентов " both open it so.
    static void openFrom(QWidget *owner);

    void ToolButton1Click(); // "Поиск по имени абонента"
    void ToolButton8Click(); // "Поиск по адресу абонента"
    void ToolButton6Click(); // "Показать все записи"
    void ToolButton3Click(); // "Перейти к выбранному абоненту"
    void ToolButton4Click(); // "Выход"

    // The list: every named subscriber, or those whose column holds the
    // text. A failing search leaves the list empty without a message,
    // unless the database itself cannot be read. showFullList: false
    // (after the message) when the list cannot be read.
    bool showFullList();
    void search(const QString &column, const QString &text);

    Ui::FormFind *ui() const { return m_ui; }
    RowsModel *model() const { return m_model; }

private:
    void openSearch(const QString &prompt);
    Ui::FormFind *m_ui;
    RowsModel *m_model;
};

// The search-text dialog: the list follows the text as it is typed.
class TFormRecord : public QDialog {
    Q_OBJECT
public:
    // `list` is the list window whose rows the search replaces.
    explicit TFormRecord(QWidget *owner = nullptr, TFormFind *list = nullptr);
    ~TFormRecord() override;

    void Button1Click(); // "Выход"
    // Runs the search for the field's text in the column the prompt names.
    void Edit1Changed();

    Ui::FormRecord *ui() const { return m_ui; }

private:
    Ui::FormRecord *m_ui;
    TFormFind *m_list;
};

extern TFormFind *FormFind;
extern TFormRecord *FormRecord;
