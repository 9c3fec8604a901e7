/*
 * Exercises loading and saving of whole files, and reads limited by a byte cap, against real files
 * on disk. Each test works in its own folder under /tmp, whose path in Root ends with a slash so
 * that names are simply appended, and the folder is removed with its contents afterwards. Raw
 * bytes are planted and inspected through the array functions, which keeps text encoding out of
 * the comparison. POSIX calls set up what the engine calls are not used for here: sparse files,
 * links and FIFOs. Tests of failed saves look at the old content and also count the files left in
 * the folder.
 */
#include "HAL/FileManager.h"
#include "HAL/PlatformFileManager.h"
#include "GenericPlatform/GenericPlatformFile.h"
#include "Misc/CappedFile.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "ScopedTestConditions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
	class FileHelperTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// A writable array, because mkdtemp replaces the X characters in place with the name
			// it made.
			char Template[] = "/tmp/vornic-filehelper-XXXXXX";
			ASSERT_NE(::mkdtemp(Template), nullptr);
			Root = FString(Template) + TEXT("/");
		}
		// The first flag accepts a folder that is already gone, the second deletes the contents
		// too.
		void TearDown() override { IFileManager::Get().DeleteDirectory(*Root, false, true); }

		// Uses EXPECT because gtest's ASSERT macros only work in functions returning void. The
		// copy into a std::vector lets a whole file be compared with an expected byte list.
		std::vector<uint8> Bytes(const FString& Path)
		{
			TArray<uint8> Data;
			EXPECT_TRUE(FFileHelper::LoadFileToArray(Data, *Path));
			return std::vector<uint8>(Data.GetData(), Data.GetData() + Data.Num());
		}
		// A failing ASSERT leaves only this helper, not the test that called it; the test goes on
		// with the failure recorded.
		void WriteBytes(const FString& Path, std::vector<uint8> Data)
		{
			TArray<uint8> Array(Data.data(), int32(Data.size()));
			ASSERT_TRUE(FFileHelper::SaveArrayToFile(Array, *Path));
		}
		FString Root;
	};
}

// A whole file is loaded into one array only when its count (an int32) can hold it: a sparse file
// of 2 GiB is refused before anything is read.
TEST_F(FileHelperTest, AFileTooLargeForOneArrayIsNotLoaded)
{
	const FString Path = Root + TEXT("huge.bin");
	WriteBytes(Path, {1, 2, 3});
	// 1 << 31 is 2147483648, one more than an int32 can hold. The cast comes before the shift so
	// that it is done in 64 bits, and truncate extends the file with a hole instead of written
	// data.
	ASSERT_EQ(::truncate(TCHAR_TO_UTF8(*Path), int64(1) << 31), 0);
	TArray<uint8> Data;
	EXPECT_FALSE(FFileHelper::LoadFileToArray(Data, *Path));
	EXPECT_EQ(Data.Num(), 0);
	FString Text;
	EXPECT_FALSE(FFileHelper::LoadFileToString(Text, *Path));
}

TEST_F(FileHelperTest, SaveEncodingsAndLoadThemBack)
{
	using EEnc = FFileHelper::EEncodingOptions;
	const FString Ascii = TEXT("Hi");
	const FString Accent = TEXT("H\u00e9");
	struct FCase { FString Text; EEnc Encoding; std::vector<uint8> Expected; };
	// AutoDetect writes plain bytes while the text is ASCII and otherwise UTF-16 little endian
	// with the mark FF FE. The accented letter is U+00E9: E9 00 in UTF-16, C3 A9 in UTF-8, and a
	// question mark in the ANSI form, which cannot hold it.
	const FCase Cases[] = {
		{Ascii, EEnc::AutoDetect, {'H', 'i'}},
		{Accent, EEnc::AutoDetect, {0xFF, 0xFE, 'H', 0, 0xE9, 0}},
		{Accent, EEnc::ForceUTF8, {0xEF, 0xBB, 0xBF, 'H', 0xC3, 0xA9}},
		{Accent, EEnc::ForceUTF8WithoutBOM, {'H', 0xC3, 0xA9}},
		{Accent, EEnc::ForceUnicode, {0xFF, 0xFE, 'H', 0, 0xE9, 0}},
		{Accent, EEnc::ForceAnsi, {'H', '?'}},
	};
	for (const FCase& C : Cases)
	{
		// Every case saves to the same name, so a shorter result also has to replace all of a
		// longer one before it.
		const FString File = Root + TEXT("enc.txt");
		ASSERT_TRUE(FFileHelper::SaveStringToFile(C.Text, *File, C.Encoding));
		EXPECT_EQ(Bytes(File), C.Expected) << int(C.Encoding);
		FString Loaded;
		ASSERT_TRUE(FFileHelper::LoadFileToString(Loaded, *File));
		// The ANSI form has lost the accent, so only the other encodings can return the original
		// text.
		if (C.Encoding != EEnc::ForceAnsi)
		{
			EXPECT_EQ(Loaded, C.Text) << int(C.Encoding);
		}
	}
}

TEST_F(FileHelperTest, LoadsLatin1BigEndianAndLines)
{
	const FString File = Root + TEXT("in.txt");
	FString Loaded;

	// Not valid UTF-8: read byte per character.
	WriteBytes(File, {'c', 'a', 'f', 0xE9});
	// 0xE9 would open a three-byte UTF-8 sequence, but the file ends there, so it is taken as the
	// character U+00E9.
	ASSERT_TRUE(FFileHelper::LoadFileToString(Loaded, *File));
	EXPECT_EQ(Loaded, FString(TEXT("caf\u00e9")));

	// FE FF marks big endian: 00 41 is 'A' and 20 AC is U+20AC.
	WriteBytes(File, {0xFE, 0xFF, 0x00, 'A', 0x20, 0xAC});
	ASSERT_TRUE(FFileHelper::LoadFileToString(Loaded, *File));
	EXPECT_EQ(Loaded, FString(TEXT("A\u20ac")));

	// Mixes CRLF and LF. The lines are "a", an empty one, "b" and "c"; the last counts although no
	// line end follows it.
	WriteBytes(File, {'a', '\r', '\n', '\r', '\n', 'b', '\n', 'c'});
	TArray<FString> Lines;
	ASSERT_TRUE(FFileHelper::LoadFileToStringArray(Lines, *File));
	ASSERT_EQ(Lines.Num(), 4);
	EXPECT_EQ(Lines[0], FString(TEXT("a")));
	EXPECT_TRUE(Lines[1].IsEmpty());
	EXPECT_EQ(Lines[3], FString(TEXT("c")));

	TArray<FString> NonEmpty;
	// The predicate returns true for lines to keep, so the empty one is dropped and three remain.
	ASSERT_TRUE(FFileHelper::LoadFileToStringArrayWithPredicate(NonEmpty, *File, [](const FString& L) { return !L.IsEmpty(); }));
	EXPECT_EQ(NonEmpty.Num(), 3);

	EXPECT_FALSE(FFileHelper::LoadFileToString(Loaded, *(Root + TEXT("missing.txt"))));
}

TEST_F(FileHelperTest, ASaveThatFailsPartWayKeepsThePreviousFileAndItsMode)
{
	const FString File = Root + TEXT("secret.key");
	const std::string Native(TCHAR_TO_UTF8(*File));
	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("previous"), *File, FFileHelper::EEncodingOptions::AutoDetect, &IFileManager::Get(), FILEWRITE_OwnerOnly));
	// Keeps only the permission bits. A file that cannot be examined gives -1, which matches no
	// mode.
	auto Mode = [&Native]() {
		struct stat St;
		return ::stat(Native.c_str(), &St) == 0 ? int(St.st_mode & 0777) : -1;
	};
	EXPECT_EQ(Mode(), 0600);
	{
		// The disk fills up part-way through the new content.
		const VornicTest::ScopedFileSizeLimit Full(4096);
		// 100000 bytes against a limit of 4096, so the write starts and then fails. The temporary
		// vector lives until the end of the whole expression, so its pointer is valid while the
		// array is built. The closing brace ends the limit before the later saves.
		EXPECT_FALSE(FFileHelper::SaveArrayToFile(TArray<uint8>(std::vector<uint8>(100000, 'n').data(), 100000), *File));
	}
	FString Loaded;
	ASSERT_TRUE(FFileHelper::LoadFileToString(Loaded, *File));
	EXPECT_EQ(Loaded, FString(TEXT("previous")));
	TArray<FString> Left;
	// The flags ask for files and not folders, so the one entry expected is the target itself.
	IFileManager::Get().FindFiles(Left, *(Root + TEXT("*")), true, false);
	EXPECT_EQ(Left.Num(), 1) << "no temporary file stays behind";

	// A save over an owner-only file keeps it owner-only.
	EXPECT_TRUE(FFileHelper::SaveStringToFile(TEXT("next"), *File));
	// The second save did not pass FILEWRITE_OwnerOnly, so the mode must come from the file being
	// replaced.
	EXPECT_EQ(Mode(), 0600);
}

TEST_F(FileHelperTest, FailedSaveKeepsPreviousFileAndAppendAppends)
{
	const FString File = Root + TEXT("deep/er/keep.txt");
	// Neither folder of this path exists yet; the save has to create both.
	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("old"), *File));
	FPlatformFileManager::Get().GetPlatformFile().SetReadOnly(*File, true);
	EXPECT_FALSE(FFileHelper::SaveStringToFile(TEXT("new"), *File));
	FString Loaded;
	ASSERT_TRUE(FFileHelper::LoadFileToString(Loaded, *File));
	EXPECT_EQ(Loaded, FString(TEXT("old")));
	TArray<FString> Left;
	IFileManager::Get().FindFiles(Left, *(Root + TEXT("deep/er/*")), true, false);
	EXPECT_EQ(Left.Num(), 1) << "no temporary file stays behind";

	EXPECT_TRUE(FFileHelper::SaveStringToFile(TEXT("forced"), *File, FFileHelper::EEncodingOptions::AutoDetect, &IFileManager::Get(), FILEWRITE_EvenIfReadOnly));
	ASSERT_TRUE(FFileHelper::LoadFileToString(Loaded, *File));
	EXPECT_EQ(Loaded, FString(TEXT("forced")));

	// The append passes no flag for read-only files, so the file is made writable first, whatever
	// mode the forced save left.
	FPlatformFileManager::Get().GetPlatformFile().SetReadOnly(*File, false);
	EXPECT_TRUE(FFileHelper::SaveStringToFile(TEXT("+more"), *File, FFileHelper::EEncodingOptions::AutoDetect, &IFileManager::Get(), FILEWRITE_Append));
	ASSERT_TRUE(FFileHelper::LoadFileToString(Loaded, *File));
	EXPECT_EQ(Loaded, FString(TEXT("forced+more")));

	// A folder in the way makes the save fail rather than replace it.
	IFileManager::Get().MakeDirectory(*(Root + TEXT("adir")), true);
	EXPECT_FALSE(FFileHelper::SaveStringToFile(TEXT("x"), *(Root + TEXT("adir"))));

	TArray<FString> Lines = {TEXT("one"), TEXT("two")};
	ASSERT_TRUE(FFileHelper::SaveStringArrayToFile(Lines, *(Root + TEXT("lines.txt"))));
	ASSERT_TRUE(FFileHelper::LoadFileToString(Loaded, *(Root + TEXT("lines.txt"))));
	// Each line gets its own line end, the last one included.
	EXPECT_EQ(Loaded, FString(TEXT("one\ntwo\n")));
}

// Every whole-file read from outside: a file at its cap is read, one byte past it is not read at
// all, and what is not a regular file (a folder, a FIFO that would keep the reader waiting for a
// writer) is refused at once.
TEST_F(FileHelperTest, ACappedReadTakesAFileUpToItsCapAndOnlyRegularFiles)
{
	const FString File = Root + TEXT("capped.txt");
	// Seven bytes: three of byte order mark, 'H', two for the accented letter, and '!'. The cap
	// counts bytes in the file, so 6 is too small although the text has just three characters.
	WriteBytes(File, {0xEF, 0xBB, 0xBF, 'H', 0xC3, 0xA9, '!'});
	TArray<uint8> Bytes;
	FString Text;
	EXPECT_EQ(FCappedFile::LoadBytes(File, 7, Bytes), ECappedFileRead::Read);
	EXPECT_EQ(Bytes.Num(), 7);
	EXPECT_EQ(FCappedFile::LoadText(File, 7, Text), ECappedFileRead::Read);
	EXPECT_EQ(Text, FString(TEXT("H\u00e9!")));
	EXPECT_EQ(FCappedFile::LoadBytes(File, 6, Bytes), ECappedFileRead::TooLarge);
	// The array still held the seven bytes of the successful read, so this shows that a refusal
	// empties the output. The same goes for Text below.
	EXPECT_TRUE(Bytes.IsEmpty());
	EXPECT_EQ(FCappedFile::LoadText(File, 6, Text), ECappedFileRead::TooLarge);
	EXPECT_TRUE(Text.IsEmpty());
	EXPECT_EQ(FCappedFile::Describe(ECappedFileRead::TooLarge, File, 6), File + TEXT(" is larger than 6 bytes"));

	// A reader in parts gets the size also when it is too large, and reads no more than it.
	int64 Size = 0;
	ECappedFileRead Read = ECappedFileRead::Read;
	// No handle is returned, but Size still reports the real 7 bytes so that a caller can mention
	// it.
	EXPECT_EQ(FCappedFile::Open(File, 6, Size, Read), nullptr);
	EXPECT_EQ(Read, ECappedFileRead::TooLarge);
	EXPECT_EQ(Size, 7);
	EXPECT_EQ(FCappedFile::Check(File, 7, Size), ECappedFileRead::Read);

	const FString Empty = Root + TEXT("empty.txt");
	WriteBytes(Empty, {});
	// An empty file with a cap of 0 is a successful read, distinct from a missing file.
	EXPECT_EQ(FCappedFile::LoadBytes(Empty, 0, Bytes), ECappedFileRead::Read);
	EXPECT_TRUE(Bytes.IsEmpty());

	const FString Fifo = Root + TEXT("fifo");
	ASSERT_EQ(::mkfifo(TCHAR_TO_UTF8(*Fifo), 0600), 0);
	// A FIFO without a writer, a folder, a name that does not exist and an empty path all give the
	// same result.
	for (const FString& Path : {Fifo, Root, Root + TEXT("missing.txt"), FString()})
	{
		EXPECT_EQ(FCappedFile::LoadBytes(Path, 1 << 20, Bytes), ECappedFileRead::Missing) << TCHAR_TO_UTF8(*Path);
		EXPECT_EQ(FCappedFile::Check(Path, 1 << 20, Size), ECappedFileRead::Missing);
		// Size is -1 here, since 0 is a valid size for an empty file.
		EXPECT_EQ(Size, -1);
	}
	FString Error;
	EXPECT_FALSE(LoadCappedTextFile(Fifo, 1 << 20, Text, Error));
	EXPECT_EQ(Error, TEXT("cannot read ") + Fifo);
}

// A file inside a folder is reached step by step from the folder: a symbolic link at any step below
// it (to a file or a folder elsewhere, or within) is not followed, a name that leaves the folder
// reaches nothing, and a FIFO is refused without waiting for a writer.
TEST_F(FileHelperTest, AFileInsideAFolderIsOpenedWithoutFollowingLinksBelowIt)
{
	const FString Outside = Root + TEXT("outside/");
	const FString Folder = Root + TEXT("folder");
	ASSERT_TRUE(IFileManager::Get().MakeDirectory(*(Outside + TEXT("deep")), true));
	ASSERT_TRUE(IFileManager::Get().MakeDirectory(*(Folder + TEXT("/sub")), true));
	WriteBytes(Outside + TEXT("secret.txt"), {'s'});
	WriteBytes(Folder + TEXT("/clip.wav"), {'R', 'I', 'F', 'F'});
	WriteBytes(Folder + TEXT("/sub/take.wav"), {'t'});
	ASSERT_EQ(::symlink(TCHAR_TO_UTF8(*(Outside + TEXT("secret.txt"))), TCHAR_TO_UTF8(*(Folder + TEXT("/secret.wav")))), 0);
	ASSERT_EQ(::symlink(TCHAR_TO_UTF8(*Outside), TCHAR_TO_UTF8(*(Folder + TEXT("/away")))), 0);
	// A relative link target is resolved from the folder that holds the link, so this one and the
	// next stay inside Folder. They are refused all the same: being a link is enough, wherever it
	// leads.
	ASSERT_EQ(::symlink("clip.wav", TCHAR_TO_UTF8(*(Folder + TEXT("/again.wav")))), 0);
	ASSERT_EQ(::symlink("sub", TCHAR_TO_UTF8(*(Folder + TEXT("/inner")))), 0);
	ASSERT_EQ(::mkfifo(TCHAR_TO_UTF8(*(Folder + TEXT("/pipe.wav"))), 0600), 0);
	struct FCase
	{
		const TCHAR* Name;
		ECappedFileRead Read;
		int64 Size;
	};
	// The first four names reach a file: backslashes count as separators, and "." and empty steps
	// are skipped. The rest are links, a FIFO, a folder, a way out through "..", an absolute path
	// and an empty name.
	const FCase Cases[] = {
		{TEXT("clip.wav"), ECappedFileRead::Read, 4},
		{TEXT("sub/take.wav"), ECappedFileRead::Read, 1},
		{TEXT("sub\\take.wav"), ECappedFileRead::Read, 1},
		{TEXT("./sub//take.wav"), ECappedFileRead::Read, 1},
		{TEXT("secret.wav"), ECappedFileRead::Missing, -1},
		{TEXT("away/secret.txt"), ECappedFileRead::Missing, -1},
		{TEXT("again.wav"), ECappedFileRead::Missing, -1},
		{TEXT("inner/take.wav"), ECappedFileRead::Missing, -1},
		{TEXT("pipe.wav"), ECappedFileRead::Missing, -1},
		{TEXT("sub"), ECappedFileRead::Missing, -1},
		{TEXT("../outside/secret.txt"), ECappedFileRead::Missing, -1},
		{TEXT("/etc/hostname"), ECappedFileRead::Missing, -1},
		{TEXT(""), ECappedFileRead::Missing, -1},
	};
	for (const FCase& Case : Cases)
	{
		int64 Size = 0;
		// Starts as Failed, which no case expects, so a call that left the result unset would be
		// noticed.
		ECappedFileRead Read = ECappedFileRead::Failed;
		const TUniquePtr<IFileHandle> File = FCappedFile::OpenInside(Folder, Case.Name, 1 << 20, Size, Read);
		EXPECT_EQ(Read, Case.Read) << TCHAR_TO_UTF8(Case.Name);
		EXPECT_EQ(Size, Case.Size) << TCHAR_TO_UTF8(Case.Name);
		EXPECT_EQ(File.IsValid(), Case.Read == ECappedFileRead::Read) << TCHAR_TO_UTF8(Case.Name);
	}
	int64 Size = 0;
	ECappedFileRead Read = ECappedFileRead::Read;
	// The file has 4 bytes: a cap of 3 refuses it but reports the size, and the cap of 4 used
	// below lets it through.
	EXPECT_EQ(FCappedFile::OpenInside(Folder, TEXT("clip.wav"), 3, Size, Read), nullptr);
	EXPECT_EQ(Read, ECappedFileRead::TooLarge);
	EXPECT_EQ(Size, 4);
	// The folder itself is the caller's: it may be reached through a link.
	const FString Linked = Root + TEXT("linked");
	ASSERT_EQ(::symlink(TCHAR_TO_UTF8(*Folder), TCHAR_TO_UTF8(*Linked)), 0);
	EXPECT_NE(FCappedFile::OpenInside(Linked, TEXT("clip.wav"), 4, Size, Read), nullptr);
}
