/*
 * Checks how dependency names are read from the manifests of several package managers.
 * ProjectDeps::names chooses a reader by the file name and returns the names in the order that
 * reader finds them, with repeats kept. Unknown file names and contents it can't parse give an
 * empty list. isDependencyFile answers the question of the name alone.
 */
#include "core/vocab/ProjectDeps.h"

#include "VocabPrinters.h"

#include <gtest/gtest.h>

namespace {

struct Case
{
    const char* what;
    // Only the name counts, as it selects the reader; the text is passed separately and no file
    // has to exist.
    QString file;
    QString contents;
    // Compared as a whole list, so the order and the number of repeats must match too.
    QStringList names;
};

} // namespace

// Reading order is not always file order. In package.json, dependencies come before
// devDependencies although the text has them the other way round, and react is given twice because
// two sections hold it. In Cargo.toml, regex comes after libc although its table stands earlier,
// since single-dependency tables are added last. A section of the wrong type, such as the
// peerDependencies array, gives nothing and does not stop the others.
TEST(ProjectDeps, ReadersGiveTheNamesInReadingOrder)
{
    // Each reader cuts an entry down to the bare name. Version bounds and extras go, so
    // "rich[jupyter]~=13" gives rich. In go.mod a closing major version element is passed over, so
    // github.com/jackc/pgx/v5 gives pgx, while yaml.v3 keeps its suffix as part of the element.
    // Gradle coordinates give the middle part, and composer names the part after the slash. In
    // Package.swift the url decides, not the name argument: "Kit" comes out as RealKit. In pubspec
    // the line indented with a tab ends the section, so the entry "late" after it is not read.
    const Case cases[] = {
        {"package.json: sections in key order, each sorted, repeats kept",
         "package.json",
         R"({"devDependencies": {"react": "1", "jest": "2"},
             "dependencies": {"react": "18", "@types/react": "18"},
             "peerDependencies": [], "optionalDependencies": {"fsevents": "2"}})",
         {"@types/react", "react", "jest", "react", "fsevents"}},
        {"package.json: an array", "package.json", R"(["react"])", {}},
        {"package.json: not JSON", "package.json", R"({"dependencies": {"react": )", {}},
        {"pyproject: a multi-line array, bounds and extras cut",
         "pyproject.toml",
         "[project]\nname = \"x\"\ndependencies = [\n  \"requests>=2.0\",\n  'rich[jupyter]~=13',\n"
         "  \"-bad\",\n]\n",
         {"requests", "rich"}},
        {"pyproject: an item holding ] ends the array on its line",
         "pyproject.toml",
         "[project]\ndependencies = [\n  \"a-b\", \"uvicorn[standard]\",\n  \"later\"\n]\n",
         {"a-b", "uvicorn"}},
        {"pyproject: one-line arrays of extras and groups",
         "pyproject.toml",
         "[project.optional-dependencies]\ndev = [\"pytest\", \"ruff==0.1\"]\n"
         "[dependency-groups]\ndocs = [\"sphinx\"]\n",
         {"pytest", "ruff", "sphinx"}},
        {"pyproject: poetry tables, python left out, keys unquoted",
         "pyproject.toml",
         "[tool.poetry.dependencies]\npython = \"^3.11\"\nrequests = \"*\"\n\"typing-extensions\" "
         "= "
         "\"*\"\n# a comment = x\n[tool.poetry.group.dev.dependencies]\nblack = \"*\"\n",
         {"requests", "typing-extensions", "black"}},
        {"pyproject: an array-of-tables header keeps the section",
         "pyproject.toml",
         "[tool.poetry.dependencies]\nrequests = \"*\"\n[[tool.poetry.source]]\nname = \"pypi\"\n",
         {"requests", "name"}},
        {"requirements: options, comments, blanks and paths give nothing",
         "requirements.txt",
         "-r base.txt\n# a comment\n\n./local/pkg\n-e git+https://x/y\nDjango==4.2  # pinned\n"
         "numpy>=1.0; python_version>'3'\nrequests[socks]\n",
         {"Django", "numpy", "requests"}},
        {"Cargo: keys, a dotted key whole, then the single tables",
         "Cargo.toml",
         "[package]\nname = \"app\"\n[dependencies]\nserde = { version = \"1\" }\n"
         "tokio.workspace = true\n[dependencies.regex]\nversion = \"1\"\n"
         "[target.'cfg(unix)'.dev-dependencies]\nlibc = \"0.2\"\n",
         {"serde", "tokio.workspace", "libc", "regex"}},
        {"Cargo: an array-of-tables header keeps the section",
         "Cargo.toml",
         "[dependencies]\nanyhow = \"1\"\n[[bin]]\nname = \"x\"\n",
         {"anyhow", "name"}},
        {"go.mod: single line, then a block; indirect and comments skipped",
         "go.mod",
         "module example.com/app\n\ngo 1.19\n\nrequire github.com/spf13/cobra v1.6.1\n"
         "require (\n\t// a comment\n\tgolang.org/x/sys v0.5.0 // indirect\n"
         "\tgithub.com/jackc/pgx/v5 v5.3.0\n\tgopkg.in/yaml.v3 v3.0.1\n)\n",
         {"cobra", "pgx", "yaml.v3"}},
        {"go.mod: a path of slashes names nothing",
         "go.mod",
         "require / v1\nrequire (\n\t/// v2\n\tb/v3 v3\n)\n",
         {"b"}},
        {"Package.swift: the url's last element without .git",
         "Package.swift",
         "dependencies: [\n  .package(url: \"https://github.com/apple/swift-nio.git\", from: "
         "\"2.0.0\"),\n  .package(name: \"Kit\", url: \"https://example.com/org/RealKit/\", "
         "branch: \"main\"),\n  .package(path: \"../Local\"),\n]",
         {"swift-nio", "RealKit"}},
        {"Podfile: indented pods, subspecs cut, comments skipped",
         "Podfile",
         "target 'App' do\n  pod 'Alamofire', '~> 5.0'\n  pod \"Firebase/Analytics\"\n  # pod "
         "'Old'\nend\n",
         {"Alamofire", "Firebase"}},
        {"Gemfile",
         "Gemfile",
         "source 'https://rubygems.org'\ngem 'rails', '~> 7.0'\n  gem \"pg\"\n",
         {"rails", "pg"}},
        {"composer.json: platform requirements dropped, vendor cut",
         "composer.json",
         R"({"require": {"php": ">=8.1", "ext-json": "*", "monolog/monolog": "^3"},
             "require-dev": {"phpunit/phpunit": "^10", "solo": "1"}})",
         {"monolog", "phpunit", "solo"}},
        {"pubspec: the SDK entry and its nested line skipped; tabs end the section",
         "pubspec.yaml",
         "name: app\ndependencies:\n  flutter:\n    sdk: flutter\n  http: ^1.0.0\n  provider:\n"
         "    version: ^6.0\ndev_dependencies:\n  flutter_test:\n    sdk: flutter\n  mockito: any\n"
         "\tlint: any\n  late: any\n",
         {"http", "provider", "mockito"}},
        {"pubspec: a section line with a comment opens nothing",
         "pubspec.yaml",
         "dependencies: # mine\n  http: any\n",
         {}},
        {"gradle: the artifact; unquoted arguments give nothing",
         "build.gradle.kts",
         "dependencies {\n  implementation(\"com.squareup.okhttp3:okhttp:4.12.0\")\n"
         "  testImplementation 'junit:junit:4.13'\n  api(libs.bundles.x)\n}\n",
         {"okhttp", "junit"}},
        {"csproj: double-quoted Include only",
         "App.csproj",
         "<ItemGroup>\n<PackageReference Include=\"Newtonsoft.Json\" Version=\"13\" />\n"
         "<PackageReference Include='Serilog' />\n</ItemGroup>",
         {"Newtonsoft.Json"}},
        {"a lock file is no manifest", "package-lock.json", R"({"dependencies": {"a": {}}})", {}},
        {"a second requirements file is no manifest", "requirements-dev.txt", "pytest\n", {}},
        {"manifest names compare with their case",
         "Package.json",
         R"({"dependencies": {"a": "1"}})",
         {}},
    };
    for (const Case& c : cases) {
        // The description is printed on failure, as several cases share a file name.
        EXPECT_EQ(ProjectDeps::names(c.file, c.contents), c.names) << c.what;
    }
}

// The names test above can't tell an unknown file from a manifest without entries, since both give
// an empty list; here the two are told apart.
TEST(ProjectDeps, ManifestNames)
{
    for (const char* name : {"package.json", "pyproject.toml", "requirements.txt", "Cargo.toml",
                             "go.mod", "Package.swift", "Podfile", "Gemfile", "composer.json",
                             "pubspec.yaml", "build.gradle", "build.gradle.kts", "App.csproj"}) {
        EXPECT_TRUE(ProjectDeps::isDependencyFile(QString::fromLatin1(name))) << name;
    }
    // These are near misses: another case, a lock file next to its manifest, a longer name that
    // starts or ends like an accepted one, and no name at all. A lock file would bring in packages
    // that the project does not ask for itself.
    for (const char* name : {"Package.json", "package-lock.json", "Cargo.lock", "go.sum",
                             "requirements-dev.txt", "App.csproj.user", "podfile", ""}) {
        EXPECT_FALSE(ProjectDeps::isDependencyFile(QString::fromLatin1(name))) << name;
    }
}
