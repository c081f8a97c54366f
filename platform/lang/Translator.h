#pragma once
// A window's translation table: texts of its components in every interface language.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QWidget;

namespace lang {

class Dispatcher;

/// Per-window translation component. Entries name a component of the window (objectName,
/// case-insensitive; an empty name is the window itself) and one of its texts, with one text per
/// language in the dispatcher's order. Applying a language sets those texts on the components.
class Translator : public QObject
{
    Q_OBJECT
public:
    /// `window` is the window translated (and the owner); `dispatcher` defaults to Dispatcher::main().
    explicit Translator(QWidget *window, Dispatcher *dispatcher = nullptr);
    ~Translator() override;

    /// Which text of a component an entry sets.
    enum class Property { Caption, Hint };

    void setDispatcher(Dispatcher *dispatcher);
    Dispatcher *dispatcher() const { return m_dispatcher; }

    /// The window's caption or a component's caption (text, title or window title).
    void addCaption(const QString &component, const QStringList &texts);
    /// A component's hint (tool tip).
    void addHint(const QString &component, const QStringList &texts);

    /// Text of an entry in a language (from 1); empty when there is none.
    QString text(const QString &component, Property property, int language) const;

    /// Sets every entry's text for `language` on the window's components. Entries naming a
    /// component the window lacks are skipped.
    void apply(int language);

private:
    struct Entry
    {
        QString component;
        Property property;
        QStringList texts;
    };
    void add(const QString &component, Property property, const QStringList &texts);
    QPointer<QWidget> m_window;
    QPointer<Dispatcher> m_dispatcher;
    QList<Entry> m_entries;
};

} // namespace lang
