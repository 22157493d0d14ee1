/*
 * Tells whether a word is in an installed English Hunspell dictionary. The constructor finds an
 * .aff and .dic pair, loads it and keeps the dictionary's encoding; isCommon() converts each word
 * to that encoding before asking Hunspell.
 */
#include "platform/linux/HunspellSpellChecker.h"

#include "core/common/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <hunspell/hunspell.hxx>

namespace {

// The .aff path of the first English dictionary in the folders: en_US first.
QString findDictionary(const QStringList& folders)
{
    // All folders are tried for en_US before any other variant, so en_US in the last folder wins
    // over en_GB in the first. An .aff without its .dic is passed over.
    for (const QString& folder : folders) {
        const QString aff = QDir(folder).filePath(QStringLiteral("en_US.aff"));
        if (QFileInfo::exists(aff) &&
            QFileInfo::exists(QDir(folder).filePath(QStringLiteral("en_US.dic")))) {
            return aff;
        }
    }
    for (const QString& folder : folders) {
        // Sorted by name, so the choice is repeatable: en_AU is tried before en_GB.
        const QStringList affs =
            QDir(folder).entryList({QStringLiteral("en_*.aff")}, QDir::Files, QDir::Name);
        for (const QString& name : affs) {
            const QString aff = QDir(folder).filePath(name);
            QString dic = aff;
            dic.replace(dic.size() - 3, 3, QStringLiteral("dic"));
            if (QFileInfo::exists(dic)) {
                return aff;
            }
        }
    }
    return QString();
}

} // namespace

QStringList HunspellSpellChecker::defaultFolders()
{
    return {QStringLiteral("/usr/share/hunspell"), QStringLiteral("/usr/share/myspell/dicts"),
            QStringLiteral("/usr/share/myspell")};
}

HunspellSpellChecker::HunspellSpellChecker(const QStringList& folders)
{
    const QString aff = findDictionary(folders);
    if (aff.isEmpty()) {
        qCWarning(logProject) << "spell checker: no English Hunspell dictionary in" << folders;
        return;
    }
    QString dic = aff;
    dic.replace(dic.size() - 3, 3, QStringLiteral("dic"));
    m_hunspell = std::make_unique<Hunspell>(QFile::encodeName(aff).constData(),
                                            QFile::encodeName(dic).constData());
    m_encoding = QByteArray::fromStdString(m_hunspell->get_dict_encoding());
}

// Defined here because the header only forward-declares Hunspell, and unique_ptr needs the
// complete type to delete it.
HunspellSpellChecker::~HunspellSpellChecker() = default;

bool HunspellSpellChecker::isCommon(const QString& word)
{
    if (!m_hunspell || word.isEmpty()) {
        return false;
    }
    QStringEncoder encoder(m_encoding.constData());
    // encode() converts lazily; building the QByteArray makes it run now, so that hasError() below
    // has a result to report. An encoding name Qt does not know falls back to UTF-8.
    QByteArray bytes = encoder.isValid() ? QByteArray(encoder.encode(word)) : word.toUtf8();
    if (encoder.isValid() && encoder.hasError()) {
        return false; // a word the dictionary's encoding cannot hold is no word of it
    }
    return m_hunspell->spell(bytes.toStdString());
}
