/*
 * Couples a masked line edit with a calendar that is created on demand. The masked text is the
 * only stored value, and Date() parses it anew at each call. The button and the keys lead to
 * PopupCalendar(); a chosen day comes back through picked(), which writes the text, closes the
 * calendar and announces the end of editing.
 */
#include "platform/ui/DateEdit.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QStyle>

namespace ui {

namespace {

// Day first: 03/04/2026 is 3 April. MM must stay upper case, as mm means minutes to Qt.
const QString kFormat = QStringLiteral("dd/MM/yyyy");
// Must equal what the constructor's mask displays when blank, or Text() would never report an
// empty box.
const QString kEmpty = QStringLiteral("__/__/____");

} // namespace

TDateEdit::TDateEdit(QWidget *parent) : QLineEdit(parent)
{
    QLineEdit::setInputMask(QStringLiteral("99/99/9999;_"));
    QAction *popup = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    popup->setObjectName(QStringLiteral("calendarButton"));
    connect(popup, &QAction::triggered, this, &TDateEdit::PopupCalendar);
}

TDateEdit::~TDateEdit()
{
    // The calendar has no parent, so it is deleted here; the pointer is null if it has already
    // gone.
    delete m_calendar;
}

QString TDateEdit::Text() const
{
    // With a mask QLineEdit::text() drops the blanks; displayText() keeps the placeholders.
    const QString shown = displayText();
    return shown == kEmpty ? QString() : shown;
}

void TDateEdit::setText(const QString &text)
{
    const QString trimmed = text.trimmed();
    for (const QChar c : trimmed) {
        // One other character, as in "12-05-2026", empties the box instead of being pressed into
        // the mask.
        if (!c.isDigit() && c != QLatin1Char('/') && c != QLatin1Char('_') && c != QLatin1Char(' ')) {
            QLineEdit::setText(QString());
            return;
        }
    }
    QLineEdit::setText(trimmed);
}

QDate TDateEdit::Date() const
{
    return QDate::fromString(Text(), kFormat);
}

void TDateEdit::setDate(const QDate &date)
{
    QLineEdit::setText(date.isValid() ? date.toString(kFormat) : QString());
}

void TDateEdit::PopupCalendar()
{
    if (!m_calendar) {
        m_calendar = new QCalendarWidget();
        m_calendar->setWindowFlags(Qt::Popup);
        m_calendar->setObjectName(QStringLiteral("calendar"));
        // Closing deletes the calendar; m_calendar then turns null and the next call builds a new
        // one.
        m_calendar->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_calendar, &QCalendarWidget::clicked, this, &TDateEdit::picked);
        connect(m_calendar, &QCalendarWidget::activated, this, &TDateEdit::picked);
    }
    const QDate typed = Date();
    m_calendar->setSelectedDate(typed.isValid() ? typed : QDate::currentDate());
    m_calendar->move(mapToGlobal(QPoint(0, height())));
    m_calendar->show();
    m_calendar->setFocus();
}

void TDateEdit::picked(const QDate &date)
{
    setDate(date);
    if (m_calendar)
        m_calendar->close();
    setFocus();
    // Setting text from code does not raise this signal. It comes last, so that listeners already
    // read the picked day.
    emit editingFinished();
}

void TDateEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F4 ||
        (event->key() == Qt::Key_Down && event->modifiers().testFlag(Qt::AltModifier))) {
        PopupCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace ui
