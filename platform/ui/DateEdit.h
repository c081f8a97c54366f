#pragma once
// A date edit: masked "dd/mm/yyyy" input with a calendar pop-up; it may be left empty.

#include <QCalendarWidget>
#include <QDate>
#include <QLineEdit>
#include <QPointer>

namespace ui {

/// A single-line date edit. The user types into the mask "dd/mm/yyyy" or picks a day from the
/// calendar that the button on its right (or Alt+Down, F4) pops up. `text` is what stands in the
/// box ("" while no digit is typed); `date` is the typed date, invalid when the box is empty,
/// incomplete or holds no real day (31/02/2026).
class TDateEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QString text READ Text WRITE setText USER true)
    Q_PROPERTY(QDate date READ Date WRITE setDate)
public:
    explicit TDateEdit(QWidget *parent = nullptr);
    ~TDateEdit() override;

    /// The box's text: "" when empty, otherwise "dd/mm/yyyy" with '_' for missing digits.
    QString Text() const;
    /// Sets the text; anything that does not fit the mask leaves the box empty.
    void setText(const QString &text);
    /// The typed date; invalid when the box holds no complete, real date.
    QDate Date() const;
    /// Shows `date`; an invalid date empties the box.
    void setDate(const QDate &date);
    bool IsEmpty() const { return Text().isEmpty(); }

    /// Opens the calendar below the box, on the typed date (today when there is none).
    void PopupCalendar();
    /// The calendar while it is shown, else null.
    QCalendarWidget *Calendar() const { return m_calendar; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void picked(const QDate &date);
    QPointer<QCalendarWidget> m_calendar;
};

} // namespace ui
