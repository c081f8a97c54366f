/*
 * Keeps a table of texts per component and property, one text for each language, and writes those
 * of the active language into a window and its children. Setting a dispatcher registers the
 * translator and applies the current language at once; later switches arrive through apply().
 * Components are found by object name on each pass, so the table holds no pointers to them.
 */
#include "platform/lang/Translator.h"

#include "platform/lang/Dispatcher.h"

#include <QMetaProperty>
#include <QWidget>

namespace lang {

namespace {

bool setIfPresent(QObject *o, const char *property, const QString &text)
{
    // Setting an undeclared name would make Qt create a dynamic property that the widget never
    // displays, so the name is checked first.
    if (o->metaObject()->indexOfProperty(property) < 0)
        return false;
    o->setProperty(property, text);
    return true;
}

} // namespace

Translator::Translator(QWidget *window, Dispatcher *dispatcher) : QObject(window), m_window(window)
{
    // Without a main dispatcher either, the translator stays unregistered until setDispatcher is
    // called with one.
    setDispatcher(dispatcher ? dispatcher : Dispatcher::main());
}

Translator::~Translator()
{
    if (m_dispatcher)
        m_dispatcher->unregisterTranslator(this);
}

void Translator::setDispatcher(Dispatcher *dispatcher)
{
    if (m_dispatcher)
        m_dispatcher->unregisterTranslator(this);
    m_dispatcher = dispatcher;
    if (m_dispatcher) {
        m_dispatcher->registerTranslator(this);
        apply(m_dispatcher->ActiveLanguage());
    }
}

void Translator::add(const QString &component, Property property, const QStringList &texts)
{
    for (Entry &e : m_entries) {
        if (e.property == property && e.component.compare(component, Qt::CaseInsensitive) == 0) {
            e.texts = texts;
            return;
        }
    }
    m_entries.append({component, property, texts});
}

void Translator::addCaption(const QString &component, const QStringList &texts)
{
    add(component, Property::Caption, texts);
    // Reapplies the whole table, not just the new entry, so text set by other code on listed
    // components is overwritten.
    if (m_dispatcher)
        apply(m_dispatcher->ActiveLanguage());
}

void Translator::addHint(const QString &component, const QStringList &texts)
{
    add(component, Property::Hint, texts);
    if (m_dispatcher)
        apply(m_dispatcher->ActiveLanguage());
}

QString Translator::text(const QString &component, Property property, int language) const
{
    for (const Entry &e : m_entries) {
        if (e.property == property && e.component.compare(component, Qt::CaseInsensitive) == 0)
            return language >= 1 && language <= e.texts.size() ? e.texts.at(language - 1) : QString();
    }
    return {};
}

void Translator::apply(int language)
{
    if (!m_window)
        return;
    for (const Entry &e : std::as_const(m_entries)) {
        // Languages count from 1 and the list from 0, so language 2 reads index 1. An entry with
        // only two texts leaves its component unchanged for language 3.
        if (language < 1 || language > e.texts.size())
            continue;
        const QString &text = e.texts.at(language - 1);
        QObject *target = nullptr;
        if (e.component.isEmpty() || e.component.compare(m_window->objectName(), Qt::CaseInsensitive) == 0) {
            target = m_window;
        } else {
            // Searches all descendants by hand because findChild matches names with regard to
            // case. The first match wins, and a component that does not exist yet is skipped until
            // the next pass.
            const QList<QObject *> all = m_window->findChildren<QObject *>();
            for (QObject *o : all) {
                if (o->objectName().compare(e.component, Qt::CaseInsensitive) == 0) {
                    target = o;
                    break;
                }
            }
        }
        if (!target)
            continue;
        if (e.property == Property::Hint) {
            setIfPresent(target, "toolTip", text);
            continue;
        }
        if (target == m_window) {
            m_window->setWindowTitle(text);
            continue;
        }
        // Tries the properties in turn and stops at the first one declared: buttons and labels
        // have "text", group boxes and menus "title".
        if (!setIfPresent(target, "text", text) && !setIfPresent(target, "title", text))
            setIfPresent(target, "windowTitle", text);
    }
}

} // namespace lang
