#include "core/text/LocalCommand.h"

#include <gtest/gtest.h>

TEST(LocalCommand, MatchesTheWholeTranscriptInThreeLanguages)
{
    const struct
    {
        const char* transcript;
        bool matches;
    } cases[] = {
        // English: case, spaces and punctuation do not matter
        {"Import the project vocabulary.", true},
        {"IMPORT THIS PROJECT VOCAB", true},
        {"set up project words", true},
        {"setup project dictionary", true},
        {"turn on project vocab", true},
        {"Load project vocab!", true},
        {"please import the project vocab", false}, // nothing may come before the verb
        {"import project", false},                  // the vocabulary word is required
        {"import the project vocab now", false},
        {"import the project 2 vocab", false}, // digits survive and break the phrase
        // Korean, with up to three further syllables after the verb
        {"프로젝트 사전 가져와", true},
        {"프로젝트 사전 가져와 줘", true},
        {"이 프로젝트의 단어들을 좀 불러와 주세요", true},
        {"프로젝트 사전 가져와 주세요.", true},
        {"현재 project vocab 설정해", true},
        {"프로젝트 사전 가져와 주시겠어요", false}, // four more syllables
        {"프로젝트 사전 가져와 줘 1", false},
        {"이 프로젝트 사전 가져와 jo", false}, // Latin letters after the verb
        // Japanese; the particles are optional
        {"この プロジェクトの辞書を取り込んでください", true},
        {"プロジェクト辞書を入れて", true},
        {"今のプロジェクトの用語を読み込む", true},
        {"プロジェクトの辞書", false},
        // nothing left after normalising: no match
        {"", false},
        {"   ", false},
        {" ... ?! ", false},
    };
    for (const auto& c : cases) {
        const auto got = LocalCommand::match(QString::fromUtf8(c.transcript));
        if (c.matches)
            EXPECT_EQ(got, LocalCommand::importProjectVocab) << c.transcript;
        else
            EXPECT_EQ(got, std::nullopt) << c.transcript;
    }
}

TEST(LocalCommand, TakesAnyUnicode)
{
    // A lone surrogate is removed like any other non-letter; a stray one does not spoil
    // the command, and an unpaired one alone gives nothing.
    EXPECT_EQ(LocalCommand::match(QStringLiteral("import project vocab") + QChar(0xDC00)),
              LocalCommand::importProjectVocab);
    EXPECT_EQ(LocalCommand::match(QString(QChar(0xD800))), std::nullopt);
    // Combining marks are letters' marks and stay, so they change the phrase.
    EXPECT_EQ(LocalCommand::match(QString::fromUtf8("import\u0301 project vocab")), std::nullopt);
    EXPECT_EQ(LocalCommand::match(QString::fromUtf8("\u0301\u0301\u0301")), std::nullopt);
    // Emoji are symbols and are removed.
    EXPECT_EQ(LocalCommand::match(QString::fromUtf8("\U0001F4DA import project vocab")),
              LocalCommand::importProjectVocab);
}
