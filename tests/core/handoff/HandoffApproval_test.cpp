// Spoken answers, summaries and signal payloads of the approval bridge.
#include "core/handoff/HandoffApproval.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace HandoffApproval;

namespace {

QJsonObject object(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

TEST(HandoffApproval, SpokenAnswers)
{
    const struct
    {
        const char* said;
        std::optional<Answer> answer;
    } cases[] = {
        {"허용해 주세요.", Answer::allow}, // variants 허용해주세요, 허용해, 허용
        {"아니요", Answer::deny},          // in the deny list before it is stripped to 아니
        {"해", Answer::allow},             // an ending is only stripped from a longer text
        {"Yes to all, please", Answer::allowAll},
        {"모두 허용!", Answer::allowAll},
        {"Allow all.", Answer::allowAll}, // «allowall», not the allow list's «allow»
        {"no, allow all", std::nullopt},  // «noallowall» is in no list
        {"stop please", Answer::deny},
        {"Don't", Answer::deny},
        {"Go ahead.", Answer::allow},
        {"하지 마세요", Answer::deny},
        {"許可してください", Answer::allow}, // してください before ください
        {"全部OKです", Answer::allowAll},    // the list's words are lower-cased too
        {"要", std::nullopt},
        {"요", std::nullopt}, // a single variant, in no list
        {"", std::nullopt},
        {" ?! … ", std::nullopt},
        {"allowed", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(spokenAnswer(QString::fromUtf8(c.said)), c.answer) << c.said;
}

TEST(HandoffApproval, ShellCallSummaries)
{
    EXPECT_EQ(summary("Bash", object(R"({"command":"ls -la /tmp"})")), "ls -la /tmp");
    EXPECT_EQ(summary("Bash", object(R"({"command":"rm -rf build","description":"Clean up"})")),
              QString::fromUtf8("rm -rf build — Clean up"));
    // A blank description leaves the command alone; lines are joined, blank ones vanish.
    EXPECT_EQ(summary("Bash", object(R"({"command":"make\n\n  test\n","description":" \n "})")),
              "make   test");
    // The description and the command are clipped on their own before the whole line.
    const QString longDescription(200, u'd');
    const QString longCommand(200, u'c');
    const QString both =
        summary("Bash", QJsonObject{{"command", longCommand}, {"description", longDescription}});
    EXPECT_EQ(both, QString(119, u'c') + QChar(0x2026) + QString::fromUtf8(" — ") +
                        QString(159, u'd') + QChar(0x2026));
    // However long the agent's description, the start of the line is the command.
    EXPECT_TRUE(
        summary("Bash", QJsonObject{{"command", "rm -rf ~"}, {"description", longDescription}})
            .startsWith("rm -rf ~ — "));

    // 301 characters: 299 of them, then the ellipsis, 300 in all.
    const QString clipped = summary("Bash", QJsonObject{{"command", QString(301, u'x')}});
    EXPECT_EQ(clipped.size(), 300);
    EXPECT_EQ(clipped, QString(299, u'x') + QChar(0x2026));
    EXPECT_EQ(summary("Bash", QJsonObject{{"command", QString(300, u'x')}}), QString(300, u'x'));
    // Characters are what the user sees: an emoji of two UTF-16 units counts once.
    const QString emoji = QString::fromUtf8("😀");
    EXPECT_EQ(summary("Bash", QJsonObject{{"command", emoji.repeated(301)}}),
              emoji.repeated(299) + QChar(0x2026));
}

TEST(HandoffApproval, FileAndOtherSummaries)
{
    EXPECT_EQ(summary("Edit", object(R"({"file_path":"/src/a b.cpp","old_string":"x"})")),
              "Edit: /src/a b.cpp");
    EXPECT_EQ(summary("NotebookEdit", object(R"({"notebook_path":"/n.ipynb"})")),
              "NotebookEdit: /n.ipynb");
    // The tool name comes on top of a clipped path.
    const QString path = u'/' + QString(400, u'p');
    EXPECT_EQ(summary("Write", QJsonObject{{"file_path", path}}).size(), 7 + 300);
    // A number for a path, a Bash call without a string command or with no input at all: the
    // generic form, keys sorted and slashes as they are.
    EXPECT_EQ(summary("Edit", object(R"({"file_path":3})")), R"(Edit {"file_path":3})");
    EXPECT_EQ(summary("Bash", QJsonObject{}), "Bash {}");
    EXPECT_EQ(summary("Bash", object(R"({"command":["ls"]})")), R"(Bash {"command":["ls"]})");
    EXPECT_EQ(summary("WebFetch", object(R"({"url":"https://a.example/x","prompt":"요약"})")),
              QString::fromUtf8(R"(WebFetch {"prompt":"요약","url":"https://a.example/x"})"));
}

TEST(HandoffApproval, RequestPayloads)
{
    const QVariantMap info = requestInfo("ABC", "ls");
    EXPECT_EQ(info, (QVariantMap{{"id", "ABC"}, {"summary", "ls"}}));
    EXPECT_EQ(parseRequest(&info), (std::pair<QString, QString>{"ABC", "ls"}));

    const QVariantMap noSummary{{"id", "ABC"}};
    EXPECT_EQ(parseRequest(&noSummary), (std::pair<QString, QString>{"ABC", ""}));
    const QVariantMap numberSummary{{"id", "ABC"}, {"summary", 5}};
    EXPECT_EQ(parseRequest(&numberSummary), (std::pair<QString, QString>{"ABC", ""}));

    const QVariantMap emptyId{{"id", ""}, {"summary", "ls"}};
    const QVariantMap numberId{{"id", 5}, {"summary", "ls"}};
    EXPECT_EQ(parseRequest(&emptyId), std::nullopt);
    EXPECT_EQ(parseRequest(&numberId), std::nullopt);
    EXPECT_EQ(parseRequest(nullptr), std::nullopt);
}

TEST(HandoffApproval, AnswerPayloads)
{
    EXPECT_EQ(answerInfo("ABC", Answer::allowAll),
              (QVariantMap{{"id", "ABC"}, {"behavior", "allowAll"}}));
    for (const Answer answer : rawValues<Answer>()) {
        const QVariantMap info = answerInfo("ABC", answer);
        EXPECT_EQ(parseAnswer(&info, "ABC"), answer);
        EXPECT_EQ(parseAnswer(&info, "abc"), std::nullopt); // ids compare exactly
    }
    const QVariantMap capital{{"id", "ABC"}, {"behavior", "Allow"}};
    const QVariantMap missing{{"id", "ABC"}};
    EXPECT_EQ(parseAnswer(&capital, "ABC"), std::nullopt);
    EXPECT_EQ(parseAnswer(&missing, "ABC"), std::nullopt);
    EXPECT_EQ(parseAnswer(nullptr, "ABC"), std::nullopt);
}

} // namespace
