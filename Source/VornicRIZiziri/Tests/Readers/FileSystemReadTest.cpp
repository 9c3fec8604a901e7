// File-system helpers: files below a folder by their bare names, read-only files deleted, missing ones
// refused.
#include "ReaderTestKit.h"
#include "Readers/VornicFileSystemReader.h"

#include <gtest/gtest.h>

using namespace ReaderTest;

TEST(FileSystemRead, ListsFilesBelowAFolderAndDeletesOne)
{
	FTempDir Folder;
	fs::create_directories(Folder.Path / "a" / "b");
	fs::create_directories(Folder.Path / "c");
	WriteBytes(Folder.Path / "a" / "b" / "deep.png", "x");
	WriteBytes(Folder.Path / "c" / "deep.png", "y");
	WriteBytes(Folder.Path / "c" / "other.txt", "z");
	TArray<FString> Names = VornicFileSystemReader::getFilesInFolder(Folder.Str());
	Names.Sort();
	EXPECT_EQ(Names, TArray<FString>({TEXT("deep.png"), TEXT("deep.png"), TEXT("other.txt")}));
	EXPECT_TRUE(VornicFileSystemReader::getFilesInFolder(Folder.File("missing")).IsEmpty());
	EXPECT_TRUE(VornicFileSystemReader::GetPlatformPathBase().IsEmpty());

	const fs::path ReadOnly = Folder.Path / "c" / "other.txt";
	fs::permissions(ReadOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
	EXPECT_TRUE(VornicFileSystemReader::DeleteFile(Folder.File("c/other.txt")));
	EXPECT_FALSE(fs::exists(ReadOnly));
	EXPECT_FALSE(VornicFileSystemReader::DeleteFile(Folder.File("c/other.txt")));
	EXPECT_FALSE(VornicFileSystemReader::DeleteFile(Folder.File("c")));
	EXPECT_TRUE(fs::exists(Folder.Path / "c"));
}
