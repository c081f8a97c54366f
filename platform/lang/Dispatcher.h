#pragma once
// The language dispatcher: one active interface language for every translated window.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

namespace lang {

class Translator;

/// Holds the interface languages, counted from 1 ("Portuguese", "Spanish", "English"), and the
/// active one. Switching the language re-translates every registered window and the captions of
/// the platform's message dialogs.
class Dispatcher : public QObject
{
    Q_OBJECT
public:
    explicit Dispatcher(QObject *parent = nullptr);
    ~Dispatcher() override;

    QStringList LangNames() const { return m_langNames; }
    int LanguageCount() const { return int(m_langNames.size()); }

    /// Active language, from 1.
    int ActiveLanguage() const { return m_active; }
    /// Makes `language` active; a number outside 1..LanguageCount() selects language 1.
    void setActiveLanguage(int language);

    void registerTranslator(Translator *translator);
    void unregisterTranslator(Translator *translator);

    /// The dispatcher that translated windows use when not given one (the session module's).
    static Dispatcher *main();
    static void setMain(Dispatcher *dispatcher);

signals:
    void languageChanged(int language);

private:
    void applyDialogCaptions();
    QStringList m_langNames;
    int m_active = 1;
    QList<QPointer<Translator>> m_translators;
};

} // namespace lang
