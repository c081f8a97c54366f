/*
 * Holds the active language number and passes it on to the dialog captions and to the registered
 * translators. Translators are held through guarded pointers and are not owned, so one may
 * disappear at any time. One dispatcher can be set as the main one, which a Translator adopts when
 * it is built without its own.
 */
#include "platform/lang/Dispatcher.h"

#include "platform/lang/Translator.h"
#include "platform/ui/Dialogs.h"

namespace lang {

namespace {

QPointer<Dispatcher> &mainSlot()
{
    static QPointer<Dispatcher> dispatcher;
    return dispatcher;
}

// Captions of the platform's message dialogs per language. Portuguese keeps the platform's own
// English texts.
ui::DialogCaptions dialogCaptions(int language)
{
    ui::DialogCaptions c; // the platform's texts
    // Languages 1 and 3 keep the defaults. Because a complete set is returned, switching from 2 to
    // 3 also undoes the Spanish captions.
    if (language == 2) {
        c.warning = QStringLiteral("Advertencia");
        c.error = QStringLiteral("Error");
        c.information = QStringLiteral("Información");
        c.confirmation = QStringLiteral("Confirmar");
        c.yes = QStringLiteral("&Sí");
        c.no = QStringLiteral("&No");
        c.ok = QStringLiteral("OK");
        c.cancel = QStringLiteral("Cancelar");
        c.abort = QStringLiteral("&Abortar");
        c.retry = QStringLiteral("&Reintente");
        c.ignore = QStringLiteral("&Pasar por alto");
        c.all = QStringLiteral("&Todo");
        c.noToAll = QStringLiteral("N&o a todo");
        c.yesToAll = QStringLiteral("Sí &a todo");
        c.help = QStringLiteral("&Ayudar");
    }
    return c;
}

} // namespace

Dispatcher::Dispatcher(QObject *parent)
    : QObject(parent), m_langNames{QStringLiteral("Portuguese"), QStringLiteral("Spanish"),
                                   QStringLiteral("English")}
{
}

Dispatcher::~Dispatcher()
{
    if (mainSlot() == this)
        mainSlot() = nullptr;
}

void Dispatcher::setActiveLanguage(int language)
{
    if (language < 1 || language > LanguageCount())
        language = 1;
    const bool changed = language != m_active;
    m_active = language;
    // Reads m_active, so it must follow the assignment.
    applyDialogCaptions();
    // The loop runs over a copy because applying texts can run code that registers or removes
    // translators. A translator destroyed meanwhile reads as null and is skipped.
    const QList<QPointer<Translator>> translators = m_translators;
    for (const auto &t : translators) {
        if (t)
            t->apply(language);
    }
    // Sent after the texts are in place. Selecting the same language again reapplies the texts but
    // sends no signal.
    if (changed)
        emit languageChanged(language);
}

void Dispatcher::applyDialogCaptions()
{
    ui::DialogService::captions() = dialogCaptions(m_active);
}

void Dispatcher::registerTranslator(Translator *translator)
{
    // Destroyed translators have turned into null entries, which are cleared out here.
    m_translators.removeAll(nullptr);
    if (translator && !m_translators.contains(translator))
        m_translators.append(translator);
}

void Dispatcher::unregisterTranslator(Translator *translator)
{
    m_translators.removeAll(translator);
    m_translators.removeAll(nullptr);
}

Dispatcher *Dispatcher::main()
{
    return mainSlot();
}

void Dispatcher::setMain(Dispatcher *dispatcher)
{
    mainSlot() = dispatcher;
}

} // namespace lang
