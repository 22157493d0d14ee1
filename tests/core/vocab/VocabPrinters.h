/*
 * GoogleTest finds these PrintTo overloads by argument type, so they stand in the global namespace
 * and have to be included ahead of the assertions that print such values.
 */
#pragma once
// Readable failures for the vocabulary tests: texts and lists print as text.
#include "core/vocab/ProjectTerm.h"

#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}

inline void PrintTo(const ProjectTerm& term, std::ostream* out)
{
    QStringList sources;
    for (ProjectTermSource source : term.sources) {
        // toRaw gives the text form of the enum value, which join below needs.
        sources.append(toRaw(source));
    }
    *out << term.term.toStdString() << " score " << term.score << " sources ["
         << sources.join(u',').toStdString() << "] files [" << term.files.join(u',').toStdString()
         << "] fileCount " << term.fileCount << " prompts " << term.prompts;
}
