/*
 * Runs the file manager and the archives against real files in a temporary folder made for each
 * test, and the string format of archives in memory. Paths are built from the root of that folder,
 * and sample files are written through the manager's own file writer. The steps of a test build on
 * each other: later checks rely on files that earlier ones made, moved or deleted, so their order
 * matters. Sizes often stand in for content, with sample texts of different lengths showing which
 * file ended up where.
 */
#include "HAL/FileManager.h"
#include "HAL/PlatformFileManager.h"
#include "HAL/PlatformProcess.h"
#include "Misc/Paths.h"
#include "Serialization/Archive.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "ScopedTestConditions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
	// Copies one char per TCHAR, which suits the ASCII names compared here, and gives gtest a
	// string it can print.
	std::string Utf8(const FString& S)
	{
		std::string Out;
		for (TCHAR C : S)
		{
			Out.push_back(char(C));
		}
		return Out;
	}

	// A fresh temporary folder per test, deleted afterwards.
	class FileManagerTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			char Template[] = "/tmp/vornic-files-XXXXXX";
			ASSERT_NE(::mkdtemp(Template), nullptr);
			Root = FString(Template) + TEXT("/");
		}
		void TearDown() override
		{
			IFileManager::Get().DeleteDirectory(*Root, false, true);
		}
		FString At(const TCHAR* Relative) const { return Root + Relative; }
		// The text goes in without its terminating zero, so "hello" makes a file of 5 bytes. The
		// writer is destroyed on return, which finishes the file before the caller looks at it.
		// Serialize takes a non-const pointer because the same call also reads, hence the cast.
		void Touch(const FString& Path, const char* Text = "x")
		{
			std::unique_ptr<FArchive> W(IFileManager::Get().CreateFileWriter(*Path));
			ASSERT_TRUE(W);
			W->Serialize(const_cast<char*>(Text), int64(std::strlen(Text)));
		}
		FString Root;
	};
}

TEST_F(FileManagerTest, MakeFindAndDeleteTrees)
{
	IFileManager& FM = IFileManager::Get();
	// Without the second argument missing parents are not made, so this fails while "a" and "a/b"
	// do not exist.
	EXPECT_FALSE(FM.MakeDirectory(*At(TEXT("a/b/c"))));
	EXPECT_TRUE(FM.MakeDirectory(*At(TEXT("a/b/c")), true));
	EXPECT_TRUE(FM.DirectoryExists(*At(TEXT("a/b/c"))));
	Touch(At(TEXT("a/one.txt")));
	Touch(At(TEXT("a/two.TXT")));
	Touch(At(TEXT("a/abc.json")));
	Touch(At(TEXT("a/b/three.txt")));
	Touch(At(TEXT("a/b/c/four.txt")));

	TArray<FString> Found;
	FM.FindFiles(Found, *At(TEXT("a/*.txt")), true, false);
	// Matching ignores case, so two.TXT counts, and three.txt is left out because it lies one
	// folder deeper. Names come back without their folder and in order.
	ASSERT_EQ(Found.Num(), 2);
	EXPECT_EQ(Utf8(Found[0]), "one.txt");
	EXPECT_EQ(Utf8(Found[1]), "two.TXT");

	Found.Empty();
	// The question mark stands for one character, here the 'b' of abc.json.
	FM.FindFiles(Found, *At(TEXT("a/a?c.*")), true, false);
	ASSERT_EQ(Found.Num(), 1);
	EXPECT_EQ(Utf8(Found[0]), "abc.json");

	Found.Empty();
	// The two flags select files and folders; this call wants only folders, and only those
	// directly inside "a".
	FM.FindFiles(Found, *At(TEXT("a/*")), false, true);
	ASSERT_EQ(Found.Num(), 1);
	EXPECT_EQ(Utf8(Found[0]), "b");

	Found.Empty();
	FM.FindFiles(Found, *At(TEXT("a")), TEXT("json"));
	ASSERT_EQ(Found.Num(), 1);
	EXPECT_EQ(Utf8(Found[0]), "abc.json");

	Found.Empty();
	FM.FindFilesRecursive(Found, *At(TEXT("a")), TEXT("*.txt"), true, false);
	// All four text files in the tree. Unlike FindFiles, this returns full paths, and
	// "a/b/c/four.txt" sorts first.
	ASSERT_EQ(Found.Num(), 4);
	EXPECT_EQ(Utf8(Found[0]), Utf8(At(TEXT("a/b/c/four.txt"))));
	EXPECT_TRUE(Found.Contains(At(TEXT("a/two.TXT"))));

	TArray<FString> Platform;
	FPlatformFileManager::Get().GetPlatformFile().FindFilesRecursively(Platform, *At(TEXT("a")), TEXT(".json"));
	ASSERT_EQ(Platform.Num(), 1);

	EXPECT_FALSE(FM.DeleteDirectory(*At(TEXT("a")))); // not empty
	EXPECT_TRUE(FM.DeleteDirectory(*At(TEXT("a")), true, true));
	EXPECT_FALSE(FM.DirectoryExists(*At(TEXT("a"))));
	// A folder that is already gone counts as deleted, unless the second argument demands that it
	// existed, as in the next call.
	EXPECT_TRUE(FM.DeleteDirectory(*At(TEXT("a"))));
	EXPECT_FALSE(FM.DeleteDirectory(*At(TEXT("a")), true));
}

TEST_F(FileManagerTest, DeleteHonoursReadOnlyAndRequireExists)
{
	IFileManager& FM = IFileManager::Get();
	const FString File = At(TEXT("ro.txt"));
	Touch(File);
	FPlatformFileManager::Get().GetPlatformFile().SetReadOnly(*File, true);
	EXPECT_TRUE(FM.IsReadOnly(*File));
	// The first flag requires the file to exist and the second permits deleting a read-only one.
	// Here the second is off, so the file stays.
	EXPECT_FALSE(FM.Delete(*File, true, false, true));
	EXPECT_TRUE(FM.FileExists(*File));
	EXPECT_TRUE(FM.Delete(*File, true, true, true));
	EXPECT_FALSE(FM.FileExists(*File));
	EXPECT_TRUE(FM.Delete(*File));
	EXPECT_FALSE(FM.Delete(*File, true, true, true));
	EXPECT_EQ(FM.FileSize(*File), -1);
}

TEST_F(FileManagerTest, CopyAndMoveCreateFoldersAndRespectReplace)
{
	IFileManager& FM = IFileManager::Get();
	const FString Src = At(TEXT("showroom.db"));
	Touch(Src, "hello");
	EXPECT_EQ(FM.FileSize(*Src), 5);
	// The target comes first and the source second. The Backup folder does not exist yet and is
	// made by the copy.
	EXPECT_EQ(FM.Copy(*At(TEXT("Backup/backup.db")), *Src), uint32(COPY_OK));
	EXPECT_EQ(FM.FileSize(*At(TEXT("Backup/backup.db"))), 5);

	Touch(At(TEXT("other.db")), "abc");
	// With replacing switched off the target keeps its 5 bytes; the default call below replaces
	// them with the 3 bytes of other.db.
	EXPECT_EQ(FM.Copy(*At(TEXT("Backup/backup.db")), *At(TEXT("other.db")), false), uint32(COPY_Fail));
	EXPECT_EQ(FM.FileSize(*At(TEXT("Backup/backup.db"))), 5);
	EXPECT_EQ(FM.Copy(*At(TEXT("Backup/backup.db")), *At(TEXT("other.db"))), uint32(COPY_OK));
	EXPECT_EQ(FM.FileSize(*At(TEXT("Backup/backup.db"))), 3);

	EXPECT_TRUE(FM.Move(*At(TEXT("moved/deep/new.db")), *Src));
	EXPECT_FALSE(FM.FileExists(*Src));
	EXPECT_EQ(FM.FileSize(*At(TEXT("moved/deep/new.db"))), 5);
	// The move above took the source away, so there is nothing left to move.
	EXPECT_FALSE(FM.Move(*At(TEXT("x.db")), *Src));
	EXPECT_FALSE(FM.Move(*At(TEXT("other.db")), *At(TEXT("moved/deep/new.db")), false));
}

TEST_F(FileManagerTest, ACopyThatFailsPartWayKeepsTheTarget)
{
	IFileManager& FM = IFileManager::Get();
	const FString Target = At(TEXT("kept.db"));
	Touch(Target, "previous");
	const FString Big = At(TEXT("big.db"));
	{
		// The inner block destroys the writer, so the big file is complete before it is copied.
		std::unique_ptr<FArchive> W(FM.CreateFileWriter(*Big));
		ASSERT_TRUE(W);
		std::string Bytes(100000, 'b');
		W->Serialize(Bytes.data(), int64(Bytes.size()));
	}
	{
		// The disk fills up part-way through the copy.
		const VornicTest::ScopedFileSizeLimit Full(4096);
		// The source has 100000 bytes and the limit is 4096, so the copy breaks off after it has
		// begun.
		EXPECT_NE(FM.Copy(*Target, *Big), uint32(COPY_OK));
	}
	// Still the 8 bytes of "previous". The two files expected below are the target and the source.
	EXPECT_EQ(FM.FileSize(*Target), 8);
	TArray<FString> Left;
	FM.FindFiles(Left, *At(TEXT("*")), true, false);
	EXPECT_EQ(Left.Num(), 2) << "no temporary file stays behind";
}

TEST_F(FileManagerTest, TimeStampsAndDiskSpace)
{
	IFileManager& FM = IFileManager::Get();
	const FString File = At(TEXT("t.txt"));
	EXPECT_EQ(FM.GetTimeStamp(*File), FDateTime::MinValue());
	Touch(File);
	// A time in whole seconds, so the comparison does not depend on finer file time precision.
	const FDateTime When(2020, 5, 17, 10, 30, 15);
	EXPECT_TRUE(FM.SetTimeStamp(*File, When));
	EXPECT_EQ(FM.GetTimeStamp(*File), When);
	EXPECT_TRUE(FM.GetStatData(*File).bIsValid);

	const FString Base = FPlatformProcess::BaseDir();
	EXPECT_EQ(Utf8(FM.ConvertToRelativePath(*(Base + TEXT("sub/f.txt")))), "sub/f.txt");
	// The first GetPath only drops the slash at the end of the base folder, the second drops the
	// folder's own name. With a base of /p/bin/ this gives /p/x.txt, which is ../x.txt from there.
	EXPECT_EQ(Utf8(FM.ConvertToRelativePath(*(FPaths::GetPath(FPaths::GetPath(Base)) + TEXT("/x.txt")))), "../x.txt");
	EXPECT_EQ(Utf8(FM.ConvertToRelativePath(TEXT("rel\\y.txt"))), "rel/y.txt");

	uint64 Total = 0, Free = 0;
	EXPECT_TRUE(FM.GetDiskTotalAndFreeSpace(*Root, Total, Free));
	EXPECT_GT(Total, 0u);
	EXPECT_LE(Free, Total);
}

TEST_F(FileManagerTest, FileArchiveRoundTripAndHandleSeek)
{
	const FString File = At(TEXT("data.bin"));
	{
		std::unique_ptr<FArchive> W(IFileManager::Get().CreateFileWriter(*File));
		ASSERT_TRUE(W);
		EXPECT_TRUE(W->IsSaving());
		int32 I = -7;
		double D = 2.5;
		FString S = TEXT("h\u00e9llo");
		*W << I << D << S;
		// Closing explicitly returns whether the writing succeeded, and it must happen before the
		// file is opened for reading.
		EXPECT_TRUE(W->Close());
	}
	std::unique_ptr<FArchive> R(IFileManager::Get().CreateFileReader(*File));
	ASSERT_TRUE(R);
	int32 I = 0;
	double D = 0;
	FString S;
	*R << I << D << S;
	EXPECT_EQ(I, -7);
	EXPECT_EQ(D, 2.5);
	EXPECT_EQ(S, FString(TEXT("h\u00e9llo")));
	// Values are read in the order they were written. Reaching the end exactly is no error; only
	// the further byte requested below sets one.
	EXPECT_TRUE(R->AtEnd());
	EXPECT_FALSE(R->IsError());
	uint8 Extra = 0;
	*R << Extra;
	EXPECT_TRUE(R->IsError());

	std::unique_ptr<IFileHandle> H(FPlatformFileManager::Get().GetPlatformFile().OpenRead(*File));
	ASSERT_TRUE(H);
	EXPECT_EQ(H->Size(), R->TotalSize());
	// The offset counts from the end, so it is negative to land inside the file.
	EXPECT_TRUE(H->SeekFromEnd(-2));
	EXPECT_EQ(H->Tell(), H->Size() - 2);
	EXPECT_EQ(IFileManager::Get().CreateFileReader(*At(TEXT("missing.bin"))), nullptr);
}

TEST(Archive, StringEncodingAndBadCounts)
{
	TArray<uint8> Bytes;
	FMemoryWriter W(Bytes);
	FString Ansi = TEXT("ab");
	FString Wide = TEXT("\u00e9");
	FString Empty;
	W << Ansi << Wide << Empty;
	// "ab": count 3 then 'a' 'b' 0; "é": count -2 then two UTF-16 units; empty: count 0.
	const uint8 Expected[] = {3, 0, 0, 0, 'a', 'b', 0, 0xFE, 0xFF, 0xFF, 0xFF, 0xE9, 0, 0, 0, 0, 0, 0, 0};
	// Counts include the terminator, and a negative one marks UTF-16. That makes 4 + 3, 4 + 4 and
	// 4 bytes, 19 in all. ASSERT is needed because the loop indexes Expected by the real length.
	ASSERT_EQ(Bytes.Num(), int32(sizeof(Expected)));
	for (int32 K = 0; K < Bytes.Num(); ++K)
	{
		EXPECT_EQ(Bytes[K], Expected[K]) << K;
	}

	FMemoryReader R(Bytes);
	FString A, B, C;
	R << A << B << C;
	EXPECT_EQ(A, Ansi);
	EXPECT_EQ(B, Wide);
	EXPECT_TRUE(C.IsEmpty());
	EXPECT_FALSE(R.IsError());

	// A length far beyond the data is refused without allocating.
	const TArray<uint8> Bad = {0xFF, 0xFF, 0xFF, 0x7F, 'a'};
	// The count reads as 0x7FFFFFFF, or 2147483647 characters, with a single byte following.
	FMemoryReader BadReader(Bad);
	FString Out;
	BadReader << Out;
	EXPECT_TRUE(BadReader.IsError());
	EXPECT_TRUE(Out.IsEmpty());

	const TArray<uint8> BadArray = {0x00, 0x00, 0x00, 0x40};
	// A count of 0x40000000, or 1073741824 elements, with no data behind it.
	FMemoryReader ArrayReader(BadArray);
	TArray<uint8> Payload;
	ArrayReader << Payload;
	EXPECT_TRUE(ArrayReader.IsError());
	EXPECT_EQ(Payload.Num(), 0);
}

// A folder for secrets or temporary files is this user's alone; the folders made above it keep the
// ordinary mode (a missing shared folder such as /tmp made again private would lock every other
// user out), and a link, a file or a shared sticky folder in its place is never changed.
TEST_F(FileManagerTest, APrivateFolderIsMadeOwnerOnlyWithoutTouchingWhatLiesAboveOrIsShared)
{
	// lstat describes a link itself instead of its target, and the mask 07777 keeps the sticky bit
	// along with the permissions.
	auto Mode = [](const FString& Path) {
		struct stat Info{};
		return ::lstat(TCHAR_TO_UTF8(*Path), &Info) == 0 ? int(Info.st_mode & 07777) : -1;
	};
	IFileManager& FM = IFileManager::Get();
	// Fixes the mask at 022, so ordinary folders get 0755 whatever environment runs the test. The
	// mask belongs to the whole process and is therefore put back at the end.
	const mode_t Mask = ::umask(022);
	// Made with its parents: only the folder itself is private.
	EXPECT_TRUE(FM.MakePrivateDirectory(*At(TEXT("above/private")), true));
	EXPECT_EQ(Mode(At(TEXT("above/private"))), 0700);
	EXPECT_EQ(Mode(At(TEXT("above"))), 0755);
	// Without parents nothing is made above it.
	EXPECT_FALSE(FM.MakePrivateDirectory(*At(TEXT("missing/private"))));
	EXPECT_FALSE(FM.DirectoryExists(*At(TEXT("missing"))));
	// An existing folder of this user is made private again.
	ASSERT_TRUE(FM.MakeDirectory(*At(TEXT("open"))));
	EXPECT_TRUE(FM.MakePrivateDirectory(*At(TEXT("open"))));
	EXPECT_EQ(Mode(At(TEXT("open"))), 0700);
	// A shared sticky folder, a link and a file keep what they are.
	ASSERT_TRUE(FM.MakeDirectory(*At(TEXT("shared"))));
	// Set by chmod because the mask does not apply to it; 01777 is the usual mode of /tmp.
	ASSERT_EQ(::chmod(TCHAR_TO_UTF8(*At(TEXT("shared"))), 01777), 0);
	EXPECT_FALSE(FM.MakePrivateDirectory(*At(TEXT("shared"))));
	EXPECT_EQ(Mode(At(TEXT("shared"))), 01777);
	ASSERT_EQ(::symlink(TCHAR_TO_UTF8(*At(TEXT("shared"))), TCHAR_TO_UTF8(*At(TEXT("link")))), 0);
	EXPECT_FALSE(FM.MakePrivateDirectory(*At(TEXT("link"))));
	// Looks at the link's target, to show that no mode change went through the link.
	EXPECT_EQ(Mode(At(TEXT("shared"))), 01777);
	Touch(At(TEXT("file")));
	EXPECT_FALSE(FM.MakePrivateDirectory(*At(TEXT("file"))));
	::umask(Mask);
}
