// The real coding-agent CLI (the version scripts/setup pins) takes each of our argument vectors
// and answers its JSON object. Here it has no credentials, so the answer is an error reply; an
// option it does not know would instead end it with "unknown option" and no JSON at all.
#include "app/handoff/ChildProcess.h"
#include "core/common/JsonFields.h"
#include "core/handoff/HandoffInvocation.h"
#include "core/handoff/HandoffPrompt.h"
#include "core/vocab/ProjectVocabAgent.h"

#include "AgentCliHome.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class AgentCliTest : public ::testing::Test
{
protected:
    void SetUp() override { OMBRIX_REQUIRE_AGENT_CLI(m_home); }

    void expectJsonAnswer(const QStringList& arguments, const char* vector)
    {
        const ChildRun run = m_home.run(arguments);
        ASSERT_TRUE(run.started) << vector << ": " << run.startError.toStdString();
        EXPECT_FALSE(run.timedOut) << vector;
        const auto answer = Json::parseObject(run.output);
        ASSERT_TRUE(answer.has_value()) << vector << ": " << run.output.toStdString();
        EXPECT_FALSE(run.output.contains("unknown option")) << vector;
        // Not signed in here: an error reply that the hand-off reads as no answer.
        EXPECT_EQ(Json::read<bool>(answer->value(u"is_error")), true) << vector;
        EXPECT_TRUE(answer->value(u"result").isString()) << vector;
        EXPECT_EQ(Handoff::parseResult(run.output, run.exitStatus), std::nullopt) << vector;
    }

    testenv::AgentCliHome m_home;
};

TEST_F(AgentCliTest, AcceptsTheNormalHandOffVector)
{
    const QString prompt =
        Handoff::systemPrompt(QString("kitty"), true, {"build-01"}, false, std::nullopt, false);
    expectJsonAnswer(Handoff::arguments("-터미널 닫아 줘", "opus",
                                        Handoff::allowedTools(std::nullopt, {"build-01"}),
                                        Handoff::mcpConfig("/usr/bin/false", std::nullopt), prompt),
                     "normal");
}

TEST_F(AgentCliTest, AcceptsTheBypassVector)
{
    const QString prompt =
        Handoff::systemPrompt(std::nullopt, true, {}, true, QString("메모"), true);
    expectJsonAnswer(Handoff::bypassArguments("--help", "opus", prompt), "bypass");
}

TEST_F(AgentCliTest, AcceptsTheVocabularyVector)
{
    const ProjectTerm term{"Supabase", 3.0, {ProjectTermSource::docs}, {"README.md"}, 2, 3};
    expectJsonAnswer(ProjectVocabAgent::arguments({term}, "haiku"), "vocabulary");
}

} // namespace
