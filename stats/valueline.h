#pragma once
// One value line of a statistics window. It keeps the line's text as the
// readers give it ("M1=" + blanks + "1234.567 тонн") and shows it in three
// columns, name, value and unit, so that the values of a page stand right
// aligned under each other with their units after them. A text without
// "name = number" (a notice, a sensor's absence) fills the line alone.
// Its accessible name is its caption followed by the text it shows.

#include <QWidget>

class QLabel;

class ValueLine : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
public:
    explicit ValueLine(QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    // What the line is, for assistive technology ("Масса, канал 1").
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    // Widths of the name and value columns, the same for every line of a
    // window.
    void setColumnWidths(int name, int value);

    // The parts shown (empty when the text has no value).
    QString shownName() const;
    QString shownValue() const;
    QString shownUnit() const;

private:
    void updateAccessibleName();
    QString m_text;
    QString m_caption;
    QLabel *m_name;
    QLabel *m_value;
    QLabel *m_unit;
    int m_nameWidth = 0;
};
