// A test program started with the system's own settings and a proxy in its environment (as a
// developer's shell may hold them) runs without them, behind its own proxy that reaches nothing past
// this machine; what it sets for itself stays.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
	constexpr const char* CallerSet[] = {"VORNIC_PROJECT_DIR", "VORNIC_SAVED_DIR", "VORNIC_REST_API_HOST", "VORNIC_HTTP_CA_FILE",
		"OPENAI_API_KEY", "http_proxy", "ALL_PROXY", "no_proxy", "LUA_INIT", "LUA_PATH"};
}

// Run by the test below as its child: the caller's values are gone, its own marker is there.
TEST(CallerEnvironment, DISABLED_ChildSeesNoneOfTheCallersSettings)
{
	ASSERT_NE(std::getenv("VORNIC_CALLER_ENV_CHILD"), nullptr);
	for (const char* Name : CallerSet)
	{
		const char* Value = std::getenv(Name);
		const std::string Name_(Name);
		if (Name_ == "http_proxy")
		{
			// The tests' own: a loopback port where nothing listens, for any host but loopback.
			EXPECT_STREQ(Value, "http://127.0.0.1:9") << Name;
		}
		else if (Name_ == "no_proxy")
		{
			EXPECT_STREQ(Value, "localhost,127.0.0.1,::1") << Name;
		}
		else
		{
			EXPECT_EQ(Value, nullptr) << Name;
		}
	}
}

TEST(CallerEnvironment, TheCallersSettingsAndProxiesDoNotReachTheTests)
{
	std::vector<std::string> Env = {"VORNIC_CALLER_ENV_CHILD=1", "PATH=/usr/bin:/bin"};
	for (const char* Name : CallerSet)
	{
		Env.push_back(std::string(Name) + "=http://127.0.0.1:9/from-the-caller");
	}
	std::vector<char*> Envp;
	for (std::string& Entry : Env)
	{
		Envp.push_back(Entry.data());
	}
	Envp.push_back(nullptr);
	std::string Program = "/proc/self/exe";
	std::string Filter = "--gtest_filter=CallerEnvironment.DISABLED_ChildSeesNoneOfTheCallersSettings";
	std::string Disabled = "--gtest_also_run_disabled_tests";
	char* Argv[] = {Program.data(), Filter.data(), Disabled.data(), nullptr};
	const pid_t Child = fork();
	ASSERT_GE(Child, 0);
	if (Child == 0)
	{
		execve(Program.c_str(), Argv, Envp.data());
		_exit(127);
	}
	int Status = 0;
	ASSERT_EQ(waitpid(Child, &Status, 0), Child);
	ASSERT_TRUE(WIFEXITED(Status));
	EXPECT_EQ(WEXITSTATUS(Status), 0);
}
