/*
 * Pins down path text handling, the project folders and the refusal of names that leave a folder,
 * mostly by running tables of inputs through FPaths and FConfinedPath and comparing the results as
 * narrow strings. The folder overrides are process-wide, so the test that sets them clears them
 * again before it ends. Finding the project from the program's own place needs a separate process:
 * one test copies the running program into a made-up tree and starts it there, and a second test,
 * skipped in a normal run, prints the folder that the copy found.
 */
#include "Containers/StringConv.h"
#include "HAL/PlatformProcess.h"
#include "Misc/ConfinedPath.h"
#include "Misc/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

namespace
{
	// Keeps the low byte of each character, so the result is right for ASCII text only. The paths
	// in these tables are ASCII; a name such as "ä" would not come out as valid UTF-8.
	std::string Utf8(const FString& S)
	{
		std::string Out;
		for (TCHAR C : S)
		{
			Out.push_back(char(C));
		}
		return Out;
	}
}

TEST(Paths, CombineJoinsWithSingleSlash)
{
	struct FCase { FString A, B, Expected; };
	// Whichever side brings a slash, and even if both do, one remains. An empty left side adds
	// none: "" and "b" give "b", because "/b" would turn a relative name into an absolute one.
	const FCase Cases[] = {
		{TEXT("a"), TEXT("b"), TEXT("a/b")},
		{TEXT("a/"), TEXT("b"), TEXT("a/b")},
		{TEXT("a"), TEXT("/b"), TEXT("a/b")},
		{TEXT("a/"), TEXT("/b"), TEXT("a/b")},
		{TEXT(""), TEXT("b"), TEXT("b")},
		{TEXT("/root/Config/"), TEXT("Branding.ini"), TEXT("/root/Config/Branding.ini")},
	};
	for (const FCase& C : Cases)
	{
		EXPECT_EQ(Utf8(FPaths::Combine(C.A, C.B)), Utf8(C.Expected)) << Utf8(C.A) << " + " << Utf8(C.B);
	}
	// More than two parts of mixed literal and FString types join from left to right, and the
	// slash that ends "b/" is not doubled before "c.txt".
	EXPECT_EQ(Utf8(FPaths::Combine(TEXT("a"), FString(TEXT("b/")), TEXT("c.txt"))), "a/b/c.txt");
}

TEST(Paths, NormalizeAndCollapse)
{
	FString P = TEXT("C:\\Dir\\Sub\\file.txt");
	FPaths::NormalizeFilename(P);
	EXPECT_EQ(Utf8(P), "C:/Dir/Sub/file.txt");

	struct FDirCase { const TCHAR* In; const char* Out; };
	// Trailing slashes go, except where they are the root itself: without its slash "/" would be
	// empty, and "C:" would no longer name the root of the drive.
	const FDirCase Dirs[] = {
		{TEXT("/a/b/"), "/a/b"}, {TEXT("/a/b//"), "/a/b"}, {TEXT("/"), "/"}, {TEXT("C:/"), "C:/"}, {TEXT("a\\b\\"), "a/b"},
	};
	for (const FDirCase& C : Dirs)
	{
		FString D = C.In;
		FPaths::NormalizeDirectoryName(D);
		EXPECT_EQ(Utf8(D), C.Out);
	}

	struct FCollapseCase { const TCHAR* In; bool bOk; const char* Out; };
	// Each ".." removes the folder before it: in "a/b/../../c/" the first takes b, the second
	// takes a, and "c/" keeps its closing slash. When a ".." has nothing left to remove, the call
	// returns false and leaves the text as it was, so "/a/../../b" is not even partly collapsed.
	const FCollapseCase Collapse[] = {
		{TEXT("/a/b/../c"), true, "/a/c"},
		{TEXT("/a/./b/./c.txt"), true, "/a/b/c.txt"},
		{TEXT("a/b/../../c/"), true, "c/"},
		{TEXT("/a/.."), true, "/"},
		{TEXT("../a"), false, "../a"},
		{TEXT("/a/../../b"), false, "/a/../../b"},
		{TEXT("/a/b"), true, "/a/b"},
	};
	for (const FCollapseCase& C : Collapse)
	{
		FString S = C.In;
		EXPECT_EQ(FPaths::CollapseRelativeDirectories(S), C.bOk) << Utf8(FString(C.In));
		EXPECT_EQ(Utf8(S), C.Out);
	}

	FString Dup = TEXT("/a//b///c");
	FPaths::RemoveDuplicateSlashes(Dup);
	EXPECT_EQ(Utf8(Dup), "/a/b/c");
}

TEST(Paths, FilenameParts)
{
	struct FCase { const TCHAR* Path; const char* Clean; const char* Base; const char* Ext; const char* Dir; };
	// The last dot splits off the extension, so "file.tar.gz" gives "file.tar" and "gz", but a dot
	// in a folder name does not count. A path that ends in a slash has no file name. GetPath cuts
	// at either kind of slash and leaves the backslashes in what it returns.
	const FCase Cases[] = {
		{TEXT("/a/b/file.tar.gz"), "file.tar.gz", "file.tar", "gz", "/a/b"},
		{TEXT("/a/b.dir/file"), "file", "file", "", "/a/b.dir"},
		{TEXT("file.txt"), "file.txt", "file", "txt", ""},
		{TEXT("C:\\x\\y.png"), "y.png", "y", "png", "C:\\x"},
		{TEXT("/a/b/"), "", "", "", "/a/b"},
	};
	for (const FCase& C : Cases)
	{
		const FString P = C.Path;
		EXPECT_EQ(Utf8(FPaths::GetCleanFilename(P)), C.Clean) << Utf8(P);
		EXPECT_EQ(Utf8(FPaths::GetBaseFilename(P)), C.Base) << Utf8(P);
		EXPECT_EQ(Utf8(FPaths::GetExtension(P)), C.Ext) << Utf8(P);
		EXPECT_EQ(Utf8(FPaths::GetPath(P)), C.Dir) << Utf8(P);
	}
	EXPECT_EQ(Utf8(FPaths::GetExtension(TEXT("/a/f.txt"), true)), ".txt");
	// With false the folder part stays and just the extension is cut off.
	EXPECT_EQ(Utf8(FPaths::GetBaseFilename(TEXT("/a/f.txt"), false)), "/a/f");
	// The closing slash is ignored here, whereas GetCleanFilename gives an empty name for the same
	// path.
	EXPECT_EQ(Utf8(FPaths::GetPathLeaf(TEXT("/a/b/"))), "b");
	EXPECT_EQ(Utf8(FPaths::ChangeExtension(TEXT("/a/f.txt"), TEXT("json"))), "/a/f.json");
	// ChangeExtension replaces an extension that is there and adds none, while SetExtension below
	// adds one. The dot in ".json" is not doubled.
	EXPECT_EQ(Utf8(FPaths::ChangeExtension(TEXT("/a/f"), TEXT("json"))), "/a/f");
	EXPECT_EQ(Utf8(FPaths::SetExtension(TEXT("/a/f"), TEXT(".json"))), "/a/f.json");

	FString Dir, Name, Ext;
	FPaths::Split(TEXT("/x/y/z.ini"), Dir, Name, Ext);
	EXPECT_EQ(Utf8(Dir), "/x/y");
	EXPECT_EQ(Utf8(Name), "z");
	EXPECT_EQ(Utf8(Ext), "ini");
}

TEST(Paths, RelativeAndFull)
{
	EXPECT_TRUE(FPaths::IsRelative(TEXT("a/b")));
	EXPECT_TRUE(FPaths::IsRelative(TEXT("../a")));
	// An empty path counts as relative. A drive letter or a single leading backslash makes a path
	// absolute, also when the program runs on Linux.
	EXPECT_TRUE(FPaths::IsRelative(TEXT("")));
	EXPECT_FALSE(FPaths::IsRelative(TEXT("/a")));
	EXPECT_FALSE(FPaths::IsRelative(TEXT("C:/a")));
	EXPECT_FALSE(FPaths::IsRelative(TEXT("\\a")));

	// The base may come with or without its closing slash. The joined path is collapsed and its
	// backslashes are turned, and an absolute second argument ignores the base altogether.
	EXPECT_EQ(Utf8(FPaths::ConvertRelativePathToFull(TEXT("/base/dir/"), TEXT("sounds/../a.wav"))), "/base/dir/a.wav");
	EXPECT_EQ(Utf8(FPaths::ConvertRelativePathToFull(TEXT("/base/dir"), TEXT("./x\\y.wav"))), "/base/dir/x/y.wav");
	EXPECT_EQ(Utf8(FPaths::ConvertRelativePathToFull(TEXT("/base/dir"), TEXT("/abs/a.wav"))), "/abs/a.wav");
	// Without a base argument the result depends on where the program runs, so the check is just
	// that it became absolute.
	EXPECT_FALSE(FPaths::IsRelative(FPaths::ConvertRelativePathToFull(TEXT("rel/x"))));

	FString Rel = TEXT("/a/b/c/d.txt");
	// The closing slash marks x as a folder. The shared part is "/a/", so one step up leaves x and
	// "b/c/d.txt" follows.
	EXPECT_TRUE(FPaths::MakePathRelativeTo(Rel, TEXT("/a/x/")));
	EXPECT_EQ(Utf8(Rel), "../b/c/d.txt");

	// Both sides are collapsed first and compared without regard to case or a closing slash:
	// "/a/b/../c/" becomes "/a/c", which equals "/A/c".
	EXPECT_TRUE(FPaths::IsSamePath(TEXT("/a/b/../c/"), TEXT("/A/c")));
	EXPECT_TRUE(FPaths::IsUnderDirectory(TEXT("/a/b/c"), TEXT("/a/b")));
	// "/a/bc" begins with the text "/a/b" but is a sibling of that folder, so a plain prefix
	// comparison would give the wrong answer.
	EXPECT_FALSE(FPaths::IsUnderDirectory(TEXT("/a/bc"), TEXT("/a/b")));
	EXPECT_TRUE(FPaths::IsDrive(TEXT("/")));
	EXPECT_FALSE(FPaths::IsDrive(TEXT("/a")));
	EXPECT_TRUE(FPaths::ValidatePath(TEXT("/a/b c.txt")));
	EXPECT_FALSE(FPaths::ValidatePath(TEXT("/a/b*.txt")));
}

TEST(Paths, ProjectFoldersFollowOverrides)
{
	// Both overrides last beyond this test unless cleared. The checks up to the resets at the end
	// are EXPECT ones, so a failed check does not skip the resets. The folders are given without a
	// closing slash and come back with one.
	FPaths::SetProjectDir(TEXT("/tmp/vornic-project"));
	FPaths::SetProjectSavedDir(TEXT("/tmp/vornic-saved"));
	EXPECT_EQ(Utf8(FPaths::ProjectDir()), "/tmp/vornic-project/");
	EXPECT_EQ(Utf8(FPaths::ProjectConfigDir()), "/tmp/vornic-project/Config/");
	EXPECT_EQ(Utf8(FPaths::ProjectContentDir()), "/tmp/vornic-project/Content/");
	EXPECT_EQ(Utf8(FPaths::ProjectSavedDir()), "/tmp/vornic-saved/");
	EXPECT_EQ(Utf8(FPaths::ProjectLogDir()), "/tmp/vornic-saved/Logs/");
	EXPECT_EQ(Utf8(FPaths::ProjectPersistentDownloadDir()), "/tmp/vornic-saved/PersistentDownloadDir/");
	EXPECT_EQ(Utf8(FPaths::ScreenShotDir()), "/tmp/vornic-saved/Screenshots/Linux/");
	EXPECT_EQ(Utf8(FPaths::GeneratedConfigDir()), "/tmp/vornic-saved/Config/");
	EXPECT_EQ(Utf8(FPaths::EngineDir()), "/tmp/vornic-project/Engine/");

	const FString Temp = FPaths::CreateTempFilename(TEXT("/tmp/vornic-saved"), TEXT("pre"), TEXT(".tmp"));
	EXPECT_TRUE(Temp.StartsWith(TEXT("/tmp/vornic-saved/pre")));
	EXPECT_TRUE(Temp.EndsWith(TEXT(".tmp")));
	// The same three arguments must give a different name on the second call.
	EXPECT_NE(Temp, FPaths::CreateTempFilename(TEXT("/tmp/vornic-saved"), TEXT("pre"), TEXT(".tmp")));

	// An empty string removes the override. The saved folder is cleared first, while the project
	// folder is still the known one, so the fallback to its Saved folder can be checked exactly.
	FPaths::SetProjectSavedDir(FString());
	EXPECT_EQ(Utf8(FPaths::ProjectSavedDir()), "/tmp/vornic-project/Saved/");
	FPaths::SetProjectDir(FString());
	EXPECT_EQ(FPaths::ProjectDir()[FPaths::ProjectDir().Len() - 1], TEXT('/'));
}

// Run by the test below in a copy of this program: prints the project folder it finds.
TEST(Paths, PrintsTheProjectFolderForTheParent)
{
	// The parent test sets this variable for its child alone, so an ordinary run of the whole
	// suite skips the printing.
	if (std::getenv("VORNIC_PATHS_CHILD") == nullptr)
	{
		GTEST_SKIP() << "serves only as the child of ExecutablesFindTheProjectAboveThemOrNamedByTheirBuildTree";
	}
	printf("project=%s\n", Utf8(FPaths::ProjectDir()).c_str());
}

TEST(Paths, ExecutablesFindTheProjectAboveThemOrNamedByTheirBuildTree)
{
	namespace fs = std::filesystem;
	// The child looks for its project itself: a project folder the caller named is not passed on.
	struct FUnsetForChild
	{
		explicit FUnsetForChild(const char* InName) : Name(InName)
		{
			if (const char* Value = std::getenv(Name))
			{
				// The value is copied before unsetenv, since the pointer from getenv need not stay
				// valid once the environment changes. The destructor puts the copy back, and a
				// variable that was not set stays unset.
				Saved = Value;
				bWasSet = true;
			}
			unsetenv(Name);
		}
		~FUnsetForChild()
		{
			if (bWasSet)
			{
				setenv(Name, Saved.c_str(), 1);
			}
		}
		const char* Name;
		std::string Saved;
		bool bWasSet = false;
	} Unset("VORNIC_PROJECT_DIR");
	// mkdtemp writes the final name over the X characters, so it needs a string of its own that
	// can be changed.
	std::string Base = (fs::temp_directory_path() / "vornic-paths-XXXXXX").string();
	ASSERT_NE(mkdtemp(Base.data()), nullptr);
	const fs::path Root = Base;
	// A build tree outside its checkout: <root>/tree/bin/<program>, the checkout at <root>/project.
	fs::create_directories(Root / "tree" / "bin");
	fs::create_directories(Root / "project" / "Config");
	fs::create_directories(Root / "other");
	// This ini file is what sets "project" apart from "other", which has no Config folder and is
	// therefore not taken for a project.
	std::ofstream(Root / "project" / "Config" / "DefaultEngine.ini") << "[Core.Log]\n";
	const fs::path Program = Root / "tree" / "bin" / "paths-child";
	// The link is resolved so that the program itself is copied. The copy then starts its search
	// from tree/bin and not from the real build folder.
	fs::copy_file(fs::read_symlink("/proc/self/exe"), Program);
	// Opening the stream empties the file, so each case replaces the marker of the case before.
	const auto WriteMarker = [&](const std::string& Text) { std::ofstream(Root / "tree" / "ProjectDir.txt") << Text; };

	struct FCase
	{
		const char* Name;
		std::function<void()> Arrange;
		fs::path Expected;
	};
	// The cases share one tree and run in this order. The last one leaves a project folder in
	// tree/bin, which would change the answers of the others if it came earlier. The first marker
	// ends in a line break that must not become part of the folder name.
	const FCase Cases[] = {
		{"the tree names the checkout", [&] { WriteMarker((Root / "project").string() + "\n"); }, Root / "project"},
		{"a named folder that is no project is passed over", [&] { WriteMarker((Root / "other").string()); }, Root / "tree" / "bin"},
		{"a relative name is passed over", [&] { WriteMarker("../project"); }, Root / "tree" / "bin"},
		{"a project folder above the program wins over a name further up",
		 [&] { fs::create_directories(Root / "tree" / "bin" / "Config"); std::ofstream(Root / "tree" / "bin" / "Config" / "DefaultEngine.ini") << ""; },
		 Root / "tree" / "bin"},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		Case.Arrange();
		// Starting from -1, a code that is never filled in fails the check for 0.
		int32 Code = -1;
		FString Out;
		setenv("VORNIC_PATHS_CHILD", "1", 1);
		// Run from the program's folder so that the current-directory fallback is told apart.
		const bool bStarted = FPlatformProcess::ExecProcess(*FString(UTF8_TO_TCHAR(Program.c_str())),
			TEXT("--gtest_filter=Paths.PrintsTheProjectFolderForTheParent"), &Code, &Out, nullptr,
			*FString(UTF8_TO_TCHAR((Root / "tree" / "bin").c_str())));
		// Cleared before the ASSERT below, which leaves the test at once on failure and would
		// otherwise keep the variable set.
		unsetenv("VORNIC_PATHS_CHILD");
		ASSERT_TRUE(bStarted);
		EXPECT_EQ(Code, 0);
		// The child's output also holds the test framework's own lines, so the wanted line is
		// searched for. The prefix and the closing "/\n" fix both ends of the path: a longer or
		// shorter folder does not match.
		EXPECT_NE(Utf8(Out).find("project=" + Case.Expected.string() + "/\n"), std::string::npos) << Utf8(Out);
	}
	fs::remove_all(Root);
}

TEST(ConfinedPath, RelativeNamesResolveInsideTheirFolderAndOthersAreRefused)
{
	struct FCase
	{
		const TCHAR* Relative;
		const TCHAR* Resolved; // nullptr: refused
	};
	// Dots inside a name are harmless, as in "a..b.png", but ".." as a whole part is refused even
	// when the path would end up inside: "tex/..\\x.png" would collapse to "/base/x.png" and still
	// gives nothing. Empty text and "." name no file in the folder.
	const FCase Cases[] = {
		{TEXT("a.png"), TEXT("/base/a.png")},
		{TEXT("tex/./a.png"), TEXT("/base/tex/a.png")},
		{TEXT("tex\\a.png"), TEXT("/base/tex/a.png")},
		{TEXT("tex//a.png"), TEXT("/base/tex/a.png")},
		{TEXT("a..b.png"), TEXT("/base/a..b.png")},
		{TEXT(""), nullptr},
		{TEXT("."), nullptr},
		{TEXT("/etc/passwd"), nullptr},
		{TEXT("\\\\host\\share"), nullptr},
		{TEXT("C:/x.png"), nullptr},
		{TEXT("../x.png"), nullptr},
		{TEXT("tex/../../x.png"), nullptr},
		{TEXT("tex/..\\x.png"), nullptr},
		{TEXT("a\nb.png"), nullptr},
	};
	for (const FCase& Case : Cases)
	{
		// The old text must be gone after a refusal, so a caller that overlooks the result does
		// not go on with a leftover path.
		FString Out = TEXT("stale");
		const bool bInside = FConfinedPath::ResolveInside(TEXT("/base/"), Case.Relative, Out);
		EXPECT_EQ(bInside, Case.Resolved != nullptr) << Utf8(Case.Relative);
		EXPECT_EQ(Utf8(Out), Case.Resolved ? Utf8(Case.Resolved) : std::string()) << Utf8(Case.Relative);
	}
	FString Out;
	EXPECT_TRUE(FConfinedPath::ResolveInside(TEXT("/base"), TEXT("a.png"), Out));
	EXPECT_EQ(Utf8(Out), "/base/a.png");
}

TEST(ConfinedPath, IdentifiersNameFilesOnlyWhenPlainAndGuidsOnlyAsGuidText)
{
	for (const TCHAR* Plain : {TEXT("3F2504E0-4F89-11D3-9A0C-0305E82C3301"), TEXT("logo.png"), TEXT("en-US"), TEXT("a b")})
	{
		EXPECT_TRUE(FConfinedPath::IsPlainName(Plain)) << Utf8(Plain);
	}
	// Either kind of slash, a colon, a quote and control characters, including 0x7f, each make a
	// name unfit, as do the two dot names and empty text.
	for (const TCHAR* Bad : {TEXT(""), TEXT("."), TEXT(".."), TEXT("a/b"), TEXT("a\\b"), TEXT("../x"), TEXT("a\"b"), TEXT("C:x"), TEXT("a\tb"), TEXT("a\x7f")})
	{
		EXPECT_FALSE(FConfinedPath::IsPlainName(Bad)) << Utf8(Bad);
	}
	for (const TCHAR* Guid : {TEXT("3f2504e0-4f89-11d3-9a0c-0305e82c3301"), TEXT("{3F2504E0-4F89-11D3-9A0C-0305E82C3301}"),
			 TEXT("3F2504E04F8911D39A0C0305E82C3301")})
	{
		EXPECT_TRUE(FConfinedPath::IsGuidText(Guid)) << Utf8(Guid);
	}
	// These are one digit short, end in a letter that is no hex digit, have a plus for a hyphen,
	// begin with a path step, or stand in round brackets; curly ones are accepted above.
	for (const TCHAR* Bad : {TEXT(""), TEXT("3F2504E0-4F89-11D3-9A0C-0305E82C330"), TEXT("3F2504E0-4F89-11D3-9A0C-0305E82C330Z"),
			 TEXT("3F2504E0+4F89-11D3-9A0C-0305E82C3301"), TEXT("../2504E0-4F89-11D3-9A0C-0305E82C3301"), TEXT("(3F2504E0-4F89-11D3-9A0C-0305E82C3301)")})
	{
		EXPECT_FALSE(FConfinedPath::IsGuidText(Bad)) << Utf8(Bad);
	}
}
