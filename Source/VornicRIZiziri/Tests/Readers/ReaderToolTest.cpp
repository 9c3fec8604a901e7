// vornic-read, the reader tool: one JSON line per record then a summary with the package's fields and
// the dashboard keys redacted; exit 0 on success, 1 on a failed read, 2 on bad usage.
#include "ReaderTestKit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>

using namespace ReaderTest;

namespace
{
struct FToolRun
{
	int Status = -1;
	std::vector<std::string> Lines;
};

FToolRun RunTool(const std::string& Arguments)
{
	FToolRun Run;
	FILE* Pipe = popen((std::string(VORNIC_READER_TOOL) + " " + Arguments + " 2>/dev/null").c_str(), "r");
	if (!Pipe)
	{
		return Run;
	}
	std::string Line;
	for (int Char = std::fgetc(Pipe); Char != EOF; Char = std::fgetc(Pipe))
	{
		if (Char == '\n')
		{
			Run.Lines.push_back(Line);
			Line.clear();
		}
		else
		{
			Line += char(Char);
		}
	}
	const int Raw = pclose(Pipe);
	Run.Status = WIFEXITED(Raw) ? WEXITSTATUS(Raw) : -1;
	return Run;
}
} // namespace

TEST(ReaderTool, PrintsRecordsAndARedactedSummary)
{
	FTempDir Folder;
	ASSERT_TRUE(EncodeFixture("scene.txtpb", Folder.Path / "scene.vrsim"));
	const FRead Read = ReadDocument(Folder.File("scene.vrsim"));
	const FToolRun Run = RunTool("'" + (Folder.Path / "scene.vrsim").string() + "'");
	EXPECT_EQ(Run.Status, 0);
	ASSERT_EQ(Run.Lines.size(), size_t(Read.Records.Num()) + 1);
	EXPECT_EQ(Run.Lines[0].rfind("{\"index\":0,\"kind\":\"Progress\"", 0), 0u) << Run.Lines[0];
	const std::string& Summary = Run.Lines.back();
	EXPECT_EQ(Summary.rfind("{\"summary\":{\"success\":true,", 0), 0u) << Summary;
	EXPECT_NE(Summary.find("\"publisherId\":42"), std::string::npos) << Summary;
	EXPECT_NE(Summary.find("\"dashboardWriteKey\":\"<redacted>\""), std::string::npos) << Summary;
	for (const std::string& Line : Run.Lines)
	{
		EXPECT_EQ(Line.find("secret"), std::string::npos) << Line;
	}
	const FToolRun Panorama = RunTool("/usr/share/xplanet/images/earth.jpg");
	EXPECT_EQ(Panorama.Status, 0);
	ASSERT_GE(Panorama.Lines.size(), 2u);
	EXPECT_NE(Panorama.Lines[Panorama.Lines.size() - 2].find("\"name\":\"360Image_Cam\""), std::string::npos);
}

TEST(ReaderTool, ExitStatus)
{
	FTempDir Folder;
	const FToolRun Missing = RunTool("'" + (Folder.Path / "missing.vrsim").string() + "'");
	EXPECT_EQ(Missing.Status, 1);
	ASSERT_EQ(Missing.Lines.size(), 1u);
	EXPECT_EQ(Missing.Lines[0].rfind("{\"summary\":{\"success\":false,\"errorCode\":0,", 0), 0u) << Missing.Lines[0];
	EXPECT_EQ(RunTool("").Status, 2);
	EXPECT_EQ(RunTool("a.vrsim b.vrsim").Status, 2);
	EXPECT_EQ(RunTool("notes.txt").Status, 2);
}
