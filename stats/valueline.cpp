/*
 * Splits a value text into name, value and unit labels in one row, so the values of sibling lines
 * stand under each other. setText parses each text, shows or hides the value and unit columns and
 * renews the accessible names. setColumnWidths fixes the widths and re-applies the stored text.
 */
#include "valueline.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>

ValueLine::ValueLine(QWidget *parent)
    : QWidget(parent), m_name(new QLabel(this)), m_value(new QLabel(this)), m_unit(new QLabel(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(m_name);
    layout->addWidget(m_value);
    // Stretch 1 gives the unit the spare width, so the name and value columns keep their set
    // widths.
    layout->addWidget(m_unit, 1);
    for (QLabel *l : {m_name, m_value, m_unit})
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Starts empty, with the value and unit hidden and the accessible names set.
    setText(QString());
}

void ValueLine::setText(const QString &text)
{
    m_text = text;
    // The greedy name part runs to the last "=" that a number follows, so "M1=   1234.567 тонн"
    // gives "M1=", "1234.567" and "тонн".
    static const QRegularExpression valueLine(QStringLiteral("^(.*=)\\s*(-?[0-9]+(?:\\.[0-9]+)?)\\s*(.*)$"));
    const QRegularExpressionMatch m = valueLine.match(text);
    if (m.hasMatch()) {
        m_name->setText(m.captured(1).simplified());
        m_value->setText(m.captured(2));
        m_unit->setText(m.captured(3).trimmed());
        m_name->setMinimumWidth(m_nameWidth);
        m_value->show();
        m_unit->show();
    } else {
        m_name->setText(text);
        // Without a value the name column drops its minimum width, so the text fills the line
        // alone.
        m_name->setMinimumWidth(0);
        m_value->clear();
        m_unit->clear();
        m_value->hide();
        m_unit->hide();
    }
    m_name->setAccessibleName(m_name->text());
    m_value->setAccessibleName(m_value->text());
    m_unit->setAccessibleName(m_unit->text());
    updateAccessibleName();
}

void ValueLine::setCaption(const QString &caption)
{
    m_caption = caption;
    updateAccessibleName();
}

void ValueLine::setColumnWidths(int name, int value)
{
    m_nameWidth = name;
    m_value->setMinimumWidth(value);
    // Re-applying the stored text makes the new name width take effect on the text already shown.
    setText(m_text);
}

QString ValueLine::shownName() const { return m_name->text(); }
QString ValueLine::shownValue() const { return m_value->text(); }
QString ValueLine::shownUnit() const { return m_unit->text(); }

void ValueLine::updateAccessibleName()
{
    const QString shown = m_text.simplified();
    setAccessibleName(shown.isEmpty() ? m_caption : m_caption + QStringLiteral(": ") + shown);
}
