#pragma once
// Dependency names out of the text of a project's manifests. No reader is a full parser of
// its format: each reads the common shapes line by line or by pattern. Pure functions over
// text; malformed content gives fewer names or none, never an error.
#include <QString>
#include <QStringList>
#include <QStringView>

namespace ProjectDeps {

// The manifest names read by the first readers, then by the rest (".csproj" files too).
const QStringList& files();
const QStringList& moreFiles();

// Whether a bare file name is a manifest (compared exactly, case included).
bool isDependencyFile(QStringView name);

// The dependency names of a manifest, in reading order, repeats kept, case unchanged; empty
// for a name that is no manifest.
QStringList names(QStringView file, const QString& contents);

} // namespace ProjectDeps
