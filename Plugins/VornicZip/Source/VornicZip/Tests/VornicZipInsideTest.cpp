/*
 * Exercises FVornicZipInside from outside, through real files in a temporary folder that the
 * fixture makes for each test and removes afterwards. Archives come from the class itself, from
 * Python's zipfile or from the crafted-zip helper, and are read back both by the class and by
 * zipinfo, unzip and Python, so writer and reader are not checked against each other alone. A
 * typical test builds an archive under Root, calls a reader, then looks at the return value and at
 * what exists on disk. Refusals are expected as a false return, often with an error text, not as
 * an exception.
 */
#include "VornicZipInside.h"
#include "ZipDirectory/CraftedZip.h"
#include "Tests/ScopedSetting.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace
{
// Converts from UTF-8, so names such as "n\xC3\xA4me.txt" reach the plugin as real characters. The
// text passes through c_str() and therefore ends at an embedded zero byte.
FString F(const std::string& S) { return FString(UTF8_TO_TCHAR(S.c_str())); }

// Replaces an existing file completely; tests rely on this when they rewrite an archive with
// damaged bytes.
void WriteFile(const fs::path& Path, const std::string& Data)
{
	fs::create_directories(Path.parent_path());
	std::ofstream Out(Path, std::ios::binary);
	Out << Data;
}

// A file that cannot be opened reads as an empty string, just like an empty file. Tests that care
// about absence therefore ask fs::exists instead.
std::string ReadFile(const fs::path& Path)
{
	std::ifstream In(Path, std::ios::binary);
	std::stringstream Buffer;
	Buffer << In.rdbuf();
	return Buffer.str();
}

// Runs a shell command and returns its standard output; the exit status goes to OutStatus.
std::string RunCommand(const std::string& Command, int& OutStatus)
{
	std::string Output;
	FILE* Pipe = popen(Command.c_str(), "r");
	if (!Pipe)
	{
		// With no process there is no wait status; -1 makes the callers' comparison with 0 fail.
		OutStatus = -1;
		return Output;
	}
	char Buffer[4096];
	size_t Read = 0;
	while ((Read = fread(Buffer, 1, sizeof(Buffer), Pipe)) > 0)
	{
		// Appends by count rather than as a C string, so zero bytes in the output survive.
		Output.append(Buffer, Read);
	}
	// This is the raw wait status, not the exit code: a command that exits with 1 typically gives
	// 256 on Linux. Comparing it with 0 is valid, comparing it with another exit code is not.
	OutStatus = pclose(Pipe);
	return Output;
}

class ZipTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// mkdtemp replaces the X characters in place, so this must be a writable array and not a
		// pointer to a literal.
		char Template[] = "/tmp/vornic-zip-XXXXXX";
		// A fatal failure in SetUp keeps the test body from running, so no test works with an
		// empty Root.
		ASSERT_NE(mkdtemp(Template), nullptr);
		Root = Template;
	}
	void TearDown() override
	{
		// The overload with an error code does not throw on a file system error, so a failed
		// cleanup does not fail the test.
		std::error_code Ignored;
		fs::remove_all(Root, Ignored);
	}

	// Runs a Python script with the given arguments.
	std::string Python(const std::string& Script, const std::string& Args, int& OutStatus)
	{
		// The script has one fixed name, so a second call in the same test overwrites the first.
		// Scans of Root must leave this file out.
		const fs::path ScriptPath = Root / "script.py";
		WriteFile(ScriptPath, Script);
		// Args is split by the shell, so several arguments are passed separated by spaces. Joining
		// standard error to the output puts a Python traceback into the assertion message.
		return RunCommand("python3 " + ScriptPath.string() + " " + Args + " 2>&1", OutStatus);
	}

	fs::path Root;
};

TEST_F(ZipTest, FolderRoundTripPutsMetadataFirstAndReadsBackWithDebianAndPythonTools)
{
	const fs::path Source = Root / "src";
	WriteFile(Source / "a_scene.vrsim", std::string(20000, 'S') + "end");
	WriteFile(Source / "textures" / "wood.png", "PNG-bytes");
	WriteFile(Source / "textures" / "deep" / "n\xC3\xA4me.txt", "utf-8 name");
	// By name this file sorts last, so finding it first in the archive shows that the extension
	// passed to CreateZipFromFolder moved it there. That argument is "JSON" in capitals, so the
	// match must also ignore case.
	WriteFile(Source / "zz.json", "{\"Package\":{}}");
	WriteFile(Source / "empty.bin", "");
	const fs::path Zip = Root / "out" / "p.vrpackage";

	ASSERT_TRUE(FVornicZipInside::CreateZipFromFolder(F(Source.string()), F(Zip.string()), TEXT("JSON")));

	int Status = 0;
	const std::string Listing = RunCommand("zipinfo -1 " + Zip.string(), Status);
	ASSERT_EQ(Status, 0) << Listing;
	EXPECT_EQ(Listing.substr(0, Listing.find('\n')), "zz.json");
	EXPECT_NE(Listing.find("textures/deep/n\xC3\xA4me.txt"), std::string::npos) << Listing;
	const std::string UnzipList = RunCommand("unzip -l " + Zip.string(), Status);
	ASSERT_EQ(Status, 0) << UnzipList;
	// Compares positions in the listing text: the smaller offset is the earlier entry. A missing
	// zz.json would give npos, the largest value, and fail too.
	EXPECT_LT(UnzipList.find("zz.json"), UnzipList.find("a_scene.vrsim"));
	RunCommand("unzip -tq " + Zip.string(), Status);
	EXPECT_EQ(Status, 0);

	// testzip() reads every entry and returns None when all checksums match. The count is 5
	// although the source also holds two folders, so folders must not get entries of their own;
	// even the empty file has to be marked as deflated.
	const std::string Script = R"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
names = z.namelist()
print(names[0])
print(len(names))
assert all(i.compress_type == zipfile.ZIP_DEFLATED for i in z.infolist())
print(z.read('textures/deep/n\u00e4me.txt').decode())
)";
	const std::string PyOut = Python(Script, Zip.string(), Status);
	ASSERT_EQ(Status, 0) << PyOut;
	EXPECT_EQ(PyOut, "zz.json\n5\nutf-8 name\n");

	const fs::path Out = Root / "extracted";
	ASSERT_TRUE(FVornicZipInside::Extract(F(Zip.string()), F(Out.string())));
	for (const char* Name : {"a_scene.vrsim", "textures/wood.png", "textures/deep/n\xC3\xA4me.txt", "zz.json", "empty.bin"})
	{
		EXPECT_EQ(ReadFile(Out / Name), ReadFile(Source / Name)) << Name;
	}

	FString First;
	ASSERT_TRUE(FVornicZipInside::FindFirstEntryWithExtension(F(Zip.string()), TEXT("json"), First));
	EXPECT_EQ(First, FString(TEXT("zz.json")));
	FString Text;
	// Uses the name just found, which shows that FindFirstEntryWithExtension returns a name that
	// ReadEntryAsString accepts unchanged.
	ASSERT_TRUE(FVornicZipInside::ReadEntryAsString(F(Zip.string()), First, Text));
	EXPECT_EQ(Text, FString(TEXT("{\"Package\":{}}")));
}

TEST_F(ZipTest, ExtractsArchivesWrittenByPythonAndOverwritesExistingFiles)
{
	const fs::path Zip = Root / "py.zip";
	const std::string Script = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('stored.txt', 'plain', compress_type=zipfile.ZIP_STORED)
    z.writestr('dir/', '')
    z.writestr('dir/deflated.txt', 'x' * 100000, compress_type=zipfile.ZIP_DEFLATED)
)";
	int Status = 0;
	// The comma operator runs the script first and then yields Status, so the comparison sees the
	// value the call has just set.
	ASSERT_EQ((Python(Script, Zip.string(), Status), Status), 0);
	const fs::path Out = Root / "out";
	// The old text is longer than the new "plain", so an extraction that overwrote without
	// truncating would leave a visible tail.
	WriteFile(Out / "stored.txt", "old content that is longer");
	WriteFile(Out / "keep.txt", "untouched");
	ASSERT_TRUE(FVornicZipInside::Extract(F(Zip.string()), F(Out.string())));
	EXPECT_EQ(ReadFile(Out / "stored.txt"), "plain");
	EXPECT_EQ(ReadFile(Out / "dir" / "deflated.txt"), std::string(100000, 'x'));
	EXPECT_EQ(ReadFile(Out / "keep.txt"), "untouched");
}

TEST_F(ZipTest, HostileEntriesExtractNothingOutsideTheTarget)
{
	const fs::path Zip = Root / "hostile.zip";
	const fs::path Outside = Root / "abs-outside.txt";
	const std::string Script = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    def raw(name, data):
        info = zipfile.ZipInfo('placeholder')
        info.filename = name      # bypass the sanitising of ZipInfo's constructor
        z.writestr(info, data)
    raw('../escape1.txt', 'x')
    raw(sys.argv[2], 'x')
    raw('a/../../escape2.txt', 'x')
    raw('..\\escape3.txt', 'x')
    raw('C:/escape4.txt', 'x')
    raw('sub/./ok2.txt', 'fine too')
    raw('ok.txt', 'fine')
)";
	int Status = 0;
	const std::string PyOut = Python(Script, Zip.string() + " " + Outside.string(), Status);
	ASSERT_EQ(Status, 0) << PyOut;

	// Two levels below Root on purpose: "../escape1.txt" and "a/../../escape2.txt" would both land
	// in Root/deep, which the scan below still covers.
	const fs::path Target = Root / "deep" / "target";
	// The result is false because some entries were refused, yet the harmless ones are still
	// written. Bad names are thus handled entry by entry, unlike shared data or an excessive
	// ratio, which stop the whole extraction.
	EXPECT_FALSE(FVornicZipInside::Extract(F(Zip.string()), F(Target.string())));

	EXPECT_EQ(ReadFile(Target / "ok.txt"), "fine");
	EXPECT_EQ(ReadFile(Target / "sub" / "ok2.txt"), "fine too");
	EXPECT_FALSE(fs::exists(Outside));
	// Every file that exists under Root apart from the archive and script lies inside the target.
	for (const auto& Entry : fs::recursive_directory_iterator(Root))
	{
		if (!Entry.is_regular_file() || Entry.path() == Zip || Entry.path().filename() == "script.py")
		{
			continue;
		}
		// A file in the target gives a path such as "ok.txt", one beside the target gives
		// "../escape1.txt". rfind with position 0 tests just the start of the string, so a result
		// of 0 means the path leaves the target. A file literally named "..\escape3.txt" inside
		// the target is reported as well.
		const std::string Rel = Entry.path().lexically_relative(Target).generic_string();
		EXPECT_NE(Rel.rfind("..", 0), 0u) << "written outside: " << Entry.path();
	}
	// The literal "a\x01" "b" is split because a hex escape takes as many hex digits as follow;
	// unsplit, it would be the single character 0x1B.
	for (const char* Name : {"../x", "/abs", "a/../../b", "..\\b", "C:/b", "", "a\x01" "b", "./", "//x"})
	{
		EXPECT_FALSE(FVornicZipInside::IsSafeEntryName(F(Name))) << Name;
	}
	// Dots matter only when they form a whole path component: "a..b/c" and "...txt" pass, while
	// "../x" does not.
	for (const char* Name : {"a", "a/b.txt", "./a", "a/", "a..b/c", "...txt"})
	{
		EXPECT_TRUE(FVornicZipInside::IsSafeEntryName(F(Name))) << Name;
	}
}

// GCC 12 warns falsely (-Warray-bounds, -Wstringop-overflow) about the strings joined here once their
// copies are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
TEST_F(ZipTest, PasswordProtectedEntriesNeedTheirPassword)
{
	const fs::path Inner = Root / "inner.vrpackage";
	WriteFile(Inner, std::string(5000, 'P') + "payload");
	WriteFile(Root / "proof.txt", "proof");
	const fs::path Zip = Root / "e.evrpackage";
	TArray<FVornicZipSource> Files;
	// The first member is the name inside the archive and is independent of the file on disk:
	// proof.txt is stored as "proof".
	Files.Add({TEXT("proof"), F((Root / "proof.txt").string())});
	Files.Add({TEXT("vrpackage"), F(Inner.string())});
	ASSERT_TRUE(FVornicZipInside::CreateZip(Files, F(Zip.string()), TEXT("s3cret")));

	TArray<uint8> Data;
	EXPECT_TRUE(FVornicZipInside::ReadEntry(F(Zip.string()), TEXT("proof"), Data, TEXT("s3cret")));
	// The bytes carry no terminating zero, so the length has to be passed along.
	EXPECT_EQ(std::string(reinterpret_cast<const char*>(Data.GetData()), Data.Num()), "proof");
	EXPECT_FALSE(FVornicZipInside::ReadEntry(F(Zip.string()), TEXT("proof"), Data, TEXT("wrong")));
	// Data still held "proof" from the successful read, so a count of 0 shows that a failed read
	// empties the caller's array.
	EXPECT_EQ(Data.Num(), 0);
	EXPECT_FALSE(FVornicZipInside::ReadEntry(F(Zip.string()), TEXT("proof"), Data));

	const fs::path Out = Root / "out" / "inner.vrpackage";
	EXPECT_FALSE(FVornicZipInside::ExtractEntryToFile(F(Zip.string()), TEXT("vrpackage"), F(Out.string()), TEXT("nope")));
	// A wrong password must leave no partial output behind, and the next call must then succeed on
	// the same path.
	EXPECT_FALSE(fs::exists(Out));
	ASSERT_TRUE(FVornicZipInside::ExtractEntryToFile(F(Zip.string()), TEXT("vrpackage"), F(Out.string()), TEXT("s3cret")));
	EXPECT_EQ(ReadFile(Out), ReadFile(Inner));
	// Extract takes no password, so protected entries fail.
	EXPECT_FALSE(FVornicZipInside::Extract(F(Zip.string()), F((Root / "plain").string())));

	int Status = 0;
	// Bit 0 of a ZIP entry's flags marks it as encrypted. Python's zipfile and unzip must open the
	// entries with the same password, which ties the writer to an encryption both understand. The
	// length printed is 5000 + 7 = 5007.
	const std::string PyOut = Python(R"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert all(i.flag_bits & 1 for i in z.infolist())
print(z.read('proof', pwd=b's3cret').decode())
print(len(z.read('vrpackage', pwd=b's3cret')))
)", Zip.string(), Status);
	EXPECT_EQ(Status, 0) << PyOut;
	EXPECT_EQ(PyOut, "proof\n5007\n");
	const std::string Tested = RunCommand("unzip -P s3cret -tq " + Zip.string() + " 2>&1", Status);
	EXPECT_EQ(Status, 0) << Tested;
}
#pragma GCC diagnostic pop

TEST_F(ZipTest, DamagedOrOversizedArchivesFailCleanly)
{
	WriteFile(Root / "src" / "a.json", std::string(1000, 'j'));
	WriteFile(Root / "src" / "b.bin", std::string(300000, 'b'));
	const fs::path Zip = Root / "p.zip";
	// Putting json first makes a.json the first entry and b.bin the second, which the corruption
	// below depends on.
	ASSERT_TRUE(FVornicZipInside::CreateZipFromFolder(F((Root / "src").string()), F(Zip.string()), TEXT("json")));

	// Cut off the central directory: not a readable zip any more.
	const std::string Whole = ReadFile(Zip);
	const fs::path Cut = Root / "cut.zip";
	// The central directory sits at the end of a zip, so keeping the first half removes it.
	WriteFile(Cut, Whole.substr(0, Whole.size() / 2));
	TArray<FString> Names;
	EXPECT_FALSE(FVornicZipInside::ListEntries(F(Cut.string()), Names));
	EXPECT_FALSE(FVornicZipInside::Extract(F(Cut.string()), F((Root / "cut-out").string())));
	EXPECT_FALSE(FVornicZipInside::ListEntries(F((Root / "missing.zip").string()), Names));

	// Flip bytes inside the compressed data of the second entry: its CRC check fails.
	std::string Corrupt = Whole;
	// The first match is the name in the entry's local header, with the data following shortly
	// after. At deflate's limit of about 1030 to 1, 300000 bytes still need some 291, so offsets
	// 200 to 215 fall inside the compressed run.
	const size_t Offset = Whole.find("b.bin") + 200;
	for (size_t I = 0; I < 16; ++I)
	{
		Corrupt[Offset + I] = static_cast<char>(Corrupt[Offset + I] ^ 0x5A);
	}
	const fs::path Bad = Root / "bad.zip";
	WriteFile(Bad, Corrupt);
	EXPECT_FALSE(FVornicZipInside::ExtractEntryToFile(F(Bad.string()), TEXT("b.bin"), F((Root / "b.out").string())));
	EXPECT_FALSE(fs::exists(Root / "b.out"));

	// A stored (uncompressed) entry with one byte changed is caught by its CRC alone.
	const fs::path Stored = Root / "stored.zip";
	int StoredStatus = 0;
	Python("import sys, zipfile\nwith zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_STORED) as z:\n"
		   "    z.writestr('s.bin', b'abcdefgh' * 4096)\n",
		Stored.string(), StoredStatus);
	ASSERT_EQ(StoredStatus, 0);
	std::string StoredBytes = ReadFile(Stored);
	// Stored data appears verbatim in the archive, so searching for the pattern finds its start.
	// The offset 1000 is a multiple of 8 and hits an 'a' (0x61), which becomes 0x60; sizes and
	// structure stay valid.
	const size_t DataAt = StoredBytes.find("abcdefgh") + 1000;
	StoredBytes[DataAt] = static_cast<char>(StoredBytes[DataAt] ^ 0x01);
	WriteFile(Stored, StoredBytes);
	EXPECT_FALSE(FVornicZipInside::Extract(F(Stored.string()), F((Root / "stored-out").string())));
	EXPECT_FALSE(FVornicZipInside::ExtractEntryToFile(F(Stored.string()), TEXT("s.bin"), F((Root / "s.out").string())));
	EXPECT_FALSE(fs::exists(Root / "s.out"));
	TArray<uint8> StoredData;
	EXPECT_FALSE(FVornicZipInside::ReadEntry(F(Stored.string()), TEXT("s.bin"), StoredData));

	// An entry that declares more than the in-memory cap is not read into memory.
	const fs::path Big = Root / "big.zip";
	int Status = 0;
	// Random bytes that are stored have a ratio of 1, so the inflate limit cannot be what refuses
	// them; the size of 65 MiB has to be.
	Python("import os, sys, zipfile\nwith zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_STORED) as z:\n"
		   "    z.writestr('big.json', os.urandom(65 * 1024 * 1024))\n",
		Big.string(), Status);
	ASSERT_EQ(Status, 0);
	TArray<uint8> Data;
	EXPECT_FALSE(FVornicZipInside::ReadEntry(F(Big.string()), TEXT("big.json"), Data));
	EXPECT_FALSE(FVornicZipInside::ReadEntry(F(Zip.string()), TEXT("absent"), Data));

	// A folder without files gives no archive, and a failed write keeps the earlier archive.
	fs::create_directories(Root / "emptydir");
	EXPECT_FALSE(FVornicZipInside::CreateZipFromFolder(F((Root / "emptydir").string()), F(Zip.string()), TEXT("json")));
	// Zip already held a good archive when the call failed, so comparing all its bytes shows it
	// was not touched.
	EXPECT_EQ(ReadFile(Zip), Whole);
}
// Three directory entries of one deflated run: every way into the archive refuses it, before
// anything is written.
TEST_F(ZipTest, AnArchiveWhoseEntriesShareTheirDataIsRefusedByEveryReader)
{
	const fs::path Zip = Root / "shared.zip";
	WriteFile(Zip, ZipDirectoryTesting::SharedDataZip(512 * 1024));
	const FString Path = F(Zip.string());
	const fs::path Out = Root / "out";
	EXPECT_FALSE(FVornicZipInside::Extract(Path, F(Out.string())));
	FString Error;
	FVornicZipLimits Limits;
	// Raises the total to 1 TiB so that the sum of the entry sizes cannot be the reason for
	// refusal; the error must then name the shared data.
	Limits.MaxTotalBytes = 1ll << 40;
	EXPECT_FALSE(FVornicZipInside::Extract(Path, F(Out.string()), Limits, Error));
	EXPECT_TRUE(Error.Contains(TEXT("share their data"))) << TCHAR_TO_UTF8(*Error);
	EXPECT_FALSE(fs::exists(Out / "a.bin") || fs::exists(Out / "b.bin") || fs::exists(Out / "c.bin"));
	EXPECT_FALSE(FVornicZipInside::Check(Path, Error));
	EXPECT_TRUE(Error.Contains(TEXT("share their data")));
	TArray<FString> Names;
	EXPECT_FALSE(FVornicZipInside::ListEntries(Path, Names));
	FString Found;
	EXPECT_FALSE(FVornicZipInside::FindFirstEntryWithExtension(Path, TEXT("bin"), Found));
	TArray<uint8> Data;
	EXPECT_FALSE(FVornicZipInside::ReadEntry(Path, TEXT("b.bin"), Data));
	EXPECT_FALSE(FVornicZipInside::ExtractEntryToFile(Path, TEXT("c.bin"), F((Root / "c.out").string())));
	EXPECT_FALSE(fs::exists(Root / "c.out"));

	// The same bytes listed once are an ordinary archive.
	ZipDirectoryTesting::FCraftedZip Once;
	// At 512 KiB this entry stays under the first mebibyte, where the inflate ratio is not
	// applied, so a run of zeros is accepted here.
	Once.Add("a.bin", std::string(512 * 1024, '\0'));
	ASSERT_TRUE(Once.Write((Root / "once.zip").string()));
	EXPECT_TRUE(FVornicZipInside::Check(F((Root / "once.zip").string()), Error));
	EXPECT_TRUE(FVornicZipInside::Extract(F((Root / "once.zip").string()), F(Out.string())));
	EXPECT_EQ(fs::file_size(Out / "a.bin"), 512u * 1024);
}

// What every archive is held to comes from Engine.ini [VornicPackages]: with a setting lowered, a
// central directory past MaxArchiveDirectoryBytes, an entry past MaxInflateRatio (its allowance,
// InflateAllowanceBytes, set to 0 here) and an entry past MaxInMemoryEntryBytes are refused.
TEST_F(ZipTest, TheArchiveBoundsComeFromTheirSettings)
{
	ZipDirectoryTesting::FCraftedZip Zip;
	// Repetitive enough to pass a ratio of 10, and at 2000 bytes also above the in-memory bound of
	// 1000 used below. The 5 bytes of b.txt cross neither.
	Zip.Add("a.txt", std::string(2000, 'a'));
	Zip.Add("b.txt", "plain");
	const fs::path Archive = Root / "bounds.zip";
	ASSERT_TRUE(Zip.Write(Archive.string()));
	const FString Path = F(Archive.string());
	// Without this, 2000 bytes would fall within the allowance and the ratio case would not be
	// refused. It stays in scope for all cases.
	VornicTests::FScopedSetting NoAllowance(TEXT("VornicPackages"), TEXT("InflateAllowanceBytes"), TEXT("0"));
	// One lowered setting with the expected results of Check, Extract and ReadEntry. A null Error
	// means the message is not looked at.
	struct FCase
	{
		const TCHAR* Key;
		const TCHAR* Value;
		bool bChecks;
		bool bExtracts;
		bool bReads;
		const TCHAR* Error;
	};
	// The first row is the baseline. Two central directory records of at least 46 + 5 bytes make
	// 102, above the 64 allowed, so every call fails. Check does not apply the ratio, while
	// Extract and ReadEntry do. The in-memory bound concerns ReadEntry alone, as Extract still
	// succeeds.
	const FCase Cases[] = {
		{TEXT("Unused"), TEXT(""), true, true, true, nullptr},
		{TEXT("MaxArchiveDirectoryBytes"), TEXT("64"), false, false, false, TEXT("its directory is too large")},
		{TEXT("MaxInflateRatio"), TEXT("10"), true, false, false, TEXT("more than 10 times its compressed bytes")},
		{TEXT("MaxInMemoryEntryBytes"), TEXT("1000"), true, true, false, nullptr},
	};
	for (const FCase& Case : Cases)
	{
		// Declared inside the loop so that its lifetime ends with the case and the next row starts
		// without it.
		VornicTests::FScopedSetting Setting(TEXT("VornicPackages"), Case.Key, Case.Value);
		const std::string Name = TCHAR_TO_UTF8(Case.Key);
		FString Error;
		EXPECT_EQ(FVornicZipInside::Check(Path, Error), Case.bChecks) << Name;
		// A folder for each case, so an a.txt from an earlier row cannot satisfy the existence
		// check.
		const fs::path Out = Root / ("out-" + Name);
		EXPECT_EQ(FVornicZipInside::Extract(Path, F(Out.string()), FVornicZipLimits(), Error), Case.bExtracts) << Name;
		EXPECT_EQ(fs::exists(Out / "a.txt"), Case.bExtracts) << Name;
		if (Case.Error)
		{
			EXPECT_TRUE(Error.Contains(Case.Error)) << Name << ": " << TCHAR_TO_UTF8(*Error);
		}
		TArray<uint8> Data;
		EXPECT_EQ(FVornicZipInside::ReadEntry(Path, TEXT("a.txt"), Data), Case.bReads) << Name;
	}
}

// Past its first mebibyte an entry inflates to at most 400 times its compressed bytes: a run of one
// byte (deflate's 1030 to 1) is refused by every reader before any of it is written; data as dense
// as real files is not.
TEST_F(ZipTest, AnEntryThatInflatesPastTheRatioOfRealFilesIsRefused)
{
	std::string Dense(8 * 1024 * 1024, 'a');
	uint32_t Seed = 12345;
	for (char& C : Dense)
	{
		Seed = Seed * 1103515245u + 12345u;
		// Takes bits 16 and 17, because the lowest bits of such a generator repeat after a few
		// steps and would compress far too well. Four equally likely letters need about 2 bits
		// each, so the ratio is near 4. The fixed seed gives the same data on each run.
		C = "acgt"[(Seed >> 16) & 3];
	}
	ZipDirectoryTesting::FCraftedZip Zip;
	Zip.Add("dense.bin", Dense);
	// 8 MiB of zeros deflate to roughly 8 KiB. Even 400 times that plus a full mebibyte is about
	// 4.3 million bytes, well below the 8388608 declared.
	Zip.Add("zeros.bin", std::string(8 * 1024 * 1024, '\0'));
	const fs::path Archive = Root / "ratio.zip";
	ASSERT_TRUE(Zip.Write(Archive.string()));
	const FString Path = F(Archive.string());

	FString Error;
	EXPECT_FALSE(FVornicZipInside::Extract(Path, F((Root / "out").string()), FVornicZipLimits(), Error));
	EXPECT_TRUE(Error.Contains(TEXT("400 times"))) << TCHAR_TO_UTF8(*Error);
	// dense.bin is acceptable and was added first, yet it must not appear: the ratio of all
	// entries is judged before the first write.
	EXPECT_FALSE(fs::exists(Root / "out" / "dense.bin"));
	TArray<uint8> Data;
	EXPECT_FALSE(FVornicZipInside::ReadEntry(Path, TEXT("zeros.bin"), Data));
	EXPECT_FALSE(FVornicZipInside::ExtractEntryToFile(Path, TEXT("zeros.bin"), F((Root / "zeros.out").string())));
	EXPECT_FALSE(fs::exists(Root / "zeros.out"));
	// Reading by name judges just the requested entry, so the refused neighbour does not block
	// this one.
	ASSERT_TRUE(FVornicZipInside::ReadEntry(Path, TEXT("dense.bin"), Data));
	EXPECT_EQ(Data.Num(), int32(Dense.size()));
	EXPECT_TRUE(FVornicZipInside::ExtractEntryToFile(Path, TEXT("dense.bin"), F((Root / "dense.out").string())));
}
} // namespace
