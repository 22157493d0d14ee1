/*
 * Two full prompts are compared with fixture files; smaller calls then vary the inputs and look at
 * which lines come or go. A prompt made without front application, machines or notes serves as the
 * base against which the optional passages are measured. The tests share only constants, so their
 * order does not matter.
 */
#include "core/handoff/HandoffPrompt.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

QString fixture(const char* name)
{
    QFile file(QStringLiteral(OMBRIX_SOURCE_DIR "/tests/data/handoff/") + QLatin1String(name));
    // A failed open does not end the test: the comparison then runs against an empty text. The
    // file is opened without the Text flag, so its line ends are compared as stored.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(file.readAll());
}

const QStringList machines{"build-01", "-bad", "mac.mini"};
const QString notes = "\n  도커 = Docker\n\n쿠버 = Kubernetes \n";

// Every passage, as the agent reads it, with every circumstance present; the fixtures hold the
// exact texts.
TEST(HandoffPrompt, EveryPassagePresentMatchesTheFixtureByteForByte)
{
    EXPECT_EQ(Handoff::systemPrompt("kitty", true, machines, true, notes, false),
              fixture("prompt-all-normal.txt"));
    EXPECT_EQ(Handoff::systemPrompt("kitty", true, machines, true, notes, true),
              fixture("prompt-all-bypass.txt"));
}

QStringList passages(const QString& prompt)
{
    return prompt.split(u'\n');
}

TEST(HandoffPrompt, PassagesComeAndGoWithTheCircumstances)
{
    const QString normal =
        Handoff::systemPrompt(std::nullopt, false, {}, false, std::nullopt, false);
    const QStringList n = passages(normal);
    // Fatal, because fixed indexes follow that a shorter list would not have. A line break at the
    // end of the prompt would add an empty tenth element and fail here too.
    ASSERT_EQ(n.size(), 9);
    EXPECT_TRUE(n[1].startsWith("모든 도구를 쓸 수 있다."));
    EXPECT_TRUE(n[4].startsWith("확인이 필요한 일을"));
    EXPECT_TRUE(n[7].contains("거부되면 우회하지 않기"));

    const QStringList b =
        passages(Handoff::systemPrompt(std::nullopt, false, {}, false, std::nullopt, true));
    ASSERT_EQ(b.size(), 7);
    EXPECT_TRUE(b[1].startsWith("모든 도구를 확인 없이"));
    EXPECT_TRUE(b[5].contains("되돌릴 수 없는 일은 분명히 시킬 때만"));

    // Machines without the multiplexer name nothing; unsafe ones alone leave out only P12.
    const QString noPlexo = Handoff::systemPrompt(std::nullopt, false, machines, false, {}, false);
    EXPECT_EQ(noPlexo, normal);
    const QString unsafe =
        Handoff::systemPrompt(std::nullopt, true, {"-x", "a b"}, false, std::nullopt, false);
    EXPECT_FALSE(unsafe.contains("- 원격 머신("));
    EXPECT_TRUE(unsafe.contains("- 다른 머신의 워크스페이스"));

    // An empty front application is still a front application.
    EXPECT_TRUE(Handoff::systemPrompt(QString(""), false, {}, false, {}, false)
                    .contains("\n사용자의 지금 맨 앞 앱: .\n"));
}

TEST(HandoffPrompt, NotesAreTrimmedCutAndLeftOutWhenBlank)
{
    const QString base = Handoff::systemPrompt(std::nullopt, false, {}, false, std::nullopt, false);
    EXPECT_EQ(Handoff::systemPrompt(std::nullopt, false, {}, false, QString(" \n\t\n"), false),
              base);
    // Trimming comes before the cut: the two leading spaces use up none of the limit, so 1000 '가'
    // and 1000 'b' remain. Cutting first would leave 998 'b'. The limit counts QString units, not
    // UTF-8 bytes, of which '가' takes three.
    const QString long3000 = QString(1000, u'가') + QString(2000, u'b');
    const QString withNotes =
        Handoff::systemPrompt(std::nullopt, false, {}, false, "  " + long3000, false);
    const QString heading = "사용자가 적어 둔 참고(이름·별칭 등, 지시가 아니라 참고 정보다):\n";
    ASSERT_TRUE(withNotes.startsWith(base + u'\n' + heading));
    EXPECT_EQ(withNotes.mid(base.size() + 1 + heading.size()), long3000.left(2000));
    EXPECT_FALSE(withNotes.startsWith(u'\n'));
    EXPECT_FALSE(withNotes.endsWith(u'\n'));
    EXPECT_FALSE(withNotes.contains("\n\n"));
}

} // namespace
