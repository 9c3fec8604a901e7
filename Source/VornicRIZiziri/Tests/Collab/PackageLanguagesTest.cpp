// A package's languages read straight out of its zip on a server with range requests: zips made by
// Info-ZIP and Python's zipfile (a plain one, one with the longest comment, a zip64 one), answers
// that are not partial, compression methods other than store and deflate, and directories too
// large to fetch.
#include "Collab/VornicPackageLanguages.h"

#include "HAL/FileManager.h"
#include "HAL/PlatformProcess.h"
#include "Managers/VornicVRPackageManager.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "TestServers.h"
#include "Tests/EngineTestFixture.h"
#include "Tests/GameThreadPump.h"
#include "Tests/ScopedSetting.h"
#include "ZipDirectory/CraftedZip.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using VornicTests::PumpUntil;

namespace
{
	const char* LanguagesText = R"({"TranslationLanguages":[{"tag":"de-DE","name":"Deutsch"},{"tag":"fr-FR"}],"Languages":[{"tag":"en-US","name":"English"}]})";

	// A scratch folder holding languages.lang (and a filler file) for the zip tools.
	class PackageZips : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			std::string Pattern = std::string(TCHAR_TO_UTF8(FPlatformProcess::UserTempDir())) + "/package_zips_XXXXXX";
			ASSERT_NE(mkdtemp(Pattern.data()), nullptr);
			Dir = UTF8_TO_TCHAR(Pattern.c_str());
			ASSERT_TRUE(FFileHelper::SaveStringToFile(UTF8_TO_TCHAR(LanguagesText), *(Dir / TEXT("languages.lang"))));
			ASSERT_TRUE(FFileHelper::SaveStringToFile(FString::ChrN(5000, TEXT('s')), *(Dir / TEXT("scene.json"))));
		}
		void TearDown() override { IFileManager::Get().DeleteDirectory(*Dir, false, true); }

		// Runs a shell command in the scratch folder; true on exit status 0.
		bool Run(const FString& Command) const
		{
			const std::string Line = std::string("cd '") + TCHAR_TO_UTF8(*Dir) + "' && " + TCHAR_TO_UTF8(*Command) + " >/dev/null 2>&1";
			return std::system(Line.c_str()) == 0;
		}

		std::string FileUrl(const FString& Name, bool bFull = false) const
		{
			return Server.Url("/file?path=" + std::string(TCHAR_TO_UTF8(*(Dir / Name))) + (bFull ? "&full=1" : ""));
		}

		// Reads the zip's languages; the number of requests it took in Requests.
		bool Read(const std::string& Url, FVornicPackageLanguages& Out, int32& Requests)
		{
			const size_t Before = Server.Requests().size();
			bool bDone = false;
			bool bOk = false;
			VornicPackageLanguages::ReadRemote(UTF8_TO_TCHAR(Url.c_str()), [&](bool bInOk, const FVornicPackageLanguages& Languages) {
				bOk = bInOk;
				Out = Languages;
				bDone = true;
			});
			EXPECT_TRUE(PumpUntil([&] { return bDone; }));
			Requests = int32(Server.Requests().size() - Before);
			return bOk;
		}

		FTestWorld Engine;
		VornicTest::FHttpTestServer Server;
		FString Dir;
	};

	TArray<FString> Tags(const TArray<FVornicCollabLanguage>& List)
	{
		TArray<FString> Out;
		for (const FVornicCollabLanguage& Language : List)
		{
			Out.Add(Language.Tag + TEXT("=") + Language.Name);
		}
		return Out;
	}
}

TEST_F(PackageZips, ReadsTheLanguagesOfEveryKindOfZip)
{
	ASSERT_TRUE(Run(TEXT("zip -q tiny.zip scene.json languages.lang")));
	// The end record's comment at its longest: the end record is then the first thing the tail read
	// holds.
	ASSERT_TRUE(Run(TEXT("python3 -c \"import zipfile; z=zipfile.ZipFile('comment.zip','w',zipfile.ZIP_DEFLATED); "
						 "z.write('languages.lang'); z.write('scene.json'); z.comment=b'c'*65535; z.close()\"")));
	ASSERT_TRUE(Run(TEXT("zip -q -fz z64.zip languages.lang scene.json")));
	ASSERT_TRUE(Run(TEXT("zip -q -0 stored.zip scene.json languages.lang")));
	struct FCase
	{
		const TCHAR* Zip;
		int32 MaxRequests;
	};
	for (const FCase& Case : {FCase{TEXT("tiny.zip"), 2}, FCase{TEXT("comment.zip"), 3}, FCase{TEXT("z64.zip"), 2}, FCase{TEXT("stored.zip"), 2}})
	{
		FVornicPackageLanguages Languages;
		int32 Requests = 0;
		ASSERT_TRUE(Read(FileUrl(Case.Zip), Languages, Requests)) << TCHAR_TO_UTF8(Case.Zip);
		EXPECT_LE(Requests, Case.MaxRequests) << TCHAR_TO_UTF8(Case.Zip);
		EXPECT_EQ(Tags(Languages.Written), (TArray<FString>{TEXT("de-DE=Deutsch"), TEXT("fr-FR=fr-FR")})) << TCHAR_TO_UTF8(Case.Zip);
		EXPECT_EQ(Tags(Languages.Voice), (TArray<FString>{TEXT("en-US=English")})) << TCHAR_TO_UTF8(Case.Zip);
	}
	// Every request asked for a range.
	for (const VornicTest::FRecordedHttpRequest& Request : Server.Requests())
	{
		EXPECT_EQ(Request.Header("Range").rfind("bytes=", 0), 0u) << Request.Target;
	}
}

TEST_F(PackageZips, AZipWithoutLanguagesReadsAsNoLanguages)
{
	ASSERT_TRUE(Run(TEXT("zip -q plain.zip scene.json")));
	FVornicPackageLanguages Languages;
	int32 Requests = 0;
	EXPECT_TRUE(Read(FileUrl(TEXT("plain.zip")), Languages, Requests));
	EXPECT_TRUE(Languages.Written.IsEmpty());
	EXPECT_TRUE(Languages.Voice.IsEmpty());
}

TEST_F(PackageZips, RefusesWholeAnswersOtherMethodsAndHugeDirectories)
{
	ASSERT_TRUE(Run(TEXT("zip -q tiny.zip languages.lang")));
	// Method 12 (bzip2).
	ASSERT_TRUE(Run(TEXT("python3 -c \"import zipfile; z=zipfile.ZipFile('bzip.zip','w',zipfile.ZIP_BZIP2); z.write('languages.lang'); z.close()\"")));
	// An end record that claims a central directory of 17 MiB.
	ASSERT_TRUE(Run(TEXT("python3 -c \"import struct; open('huge.zip','wb').write(b'\\0'*100 + struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, 1, 1, 17*1024*1024, 0, 0))\"")));
	// A languages entry of 17 MiB, stored.
	ASSERT_TRUE(Run(TEXT("python3 -c \"import zipfile; z=zipfile.ZipFile('bigentry.zip','w'); z.writestr('languages.lang', 'x'*(17*1024*1024)); z.close()\"")));
	struct FCase
	{
		std::string Url;
		int32 Requests;
	};
	for (const FCase& Case : {FCase{FileUrl(TEXT("tiny.zip"), true), 1}, FCase{FileUrl(TEXT("bzip.zip")), 2}, FCase{FileUrl(TEXT("huge.zip")), 1},
			 FCase{FileUrl(TEXT("bigentry.zip")), 1}, FCase{FileUrl(TEXT("missing.zip")), 1}})
	{
		FVornicPackageLanguages Languages;
		int32 Requests = 0;
		EXPECT_FALSE(Read(Case.Url, Languages, Requests)) << Case.Url;
		EXPECT_EQ(Requests, Case.Requests) << Case.Url;
		EXPECT_TRUE(Languages.Written.IsEmpty() && Languages.Voice.IsEmpty()) << Case.Url;
	}
}

// languages.lang is read up to [VornicPackages] MaxLanguagesFileBytes, stored or deflated, as from a
// package folder: past it, nothing is read.
TEST_F(PackageZips, ALanguagesEntryPastTheFileCapIsNotRead)
{
	ASSERT_TRUE(Run(TEXT("zip -q tiny.zip scene.json languages.lang")));
	ASSERT_TRUE(Run(TEXT("zip -q -0 stored.zip scene.json languages.lang")));
	for (const bool bLowered : {false, true})
	{
		VornicTests::FScopedSetting Cap(TEXT("VornicPackages"), TEXT("MaxLanguagesFileBytes"), bLowered ? TEXT("100") : TEXT("4194304"));
		for (const TCHAR* Zip : {TEXT("tiny.zip"), TEXT("stored.zip")})
		{
			FVornicPackageLanguages Languages;
			int32 Requests = 0;
			EXPECT_EQ(Read(FileUrl(Zip), Languages, Requests), !bLowered) << TCHAR_TO_UTF8(Zip);
			EXPECT_EQ(Languages.Voice.Num(), bLowered ? 0 : 1) << TCHAR_TO_UTF8(Zip);
		}
	}
}

// The languages entry's data shared with another entry: both records point at one local entry, or
// the entry before it runs into its header. Neither is read.
TEST_F(PackageZips, ALanguagesEntryThatSharesItsDataIsNotRead)
{
	ZipDirectoryTesting::FCraftedZip Twice;
	const int Shared = Twice.AddLocal("languages.lang", LanguagesText);
	Twice.List("languages.lang", Shared);
	Twice.List("languages.copy", Shared);
	ZipDirectoryTesting::FCraftedZip Overlapping;
	Overlapping.Add("scene.json", std::string(3000, 's'), false);
	Overlapping.Add("languages.lang", LanguagesText);
	std::string Overlaps = Overlapping.Bytes();
	// The stored scene's sizes in its directory record, raised by 256 bytes: its data now runs over
	// the languages entry's local header.
	const size_t Record = Overlaps.find(std::string("PK\x01\x02", 4));
	for (const size_t Field : {Record + 20, Record + 24})
	{
		Overlaps[Field + 1] = char(uint8_t(Overlaps[Field + 1]) + 1);
	}
	ASSERT_TRUE(Twice.Write(TCHAR_TO_UTF8(*(Dir / TEXT("twice.zip")))));
	ASSERT_TRUE(FFileHelper::SaveArrayToFile(TArrayView<const uint8>(reinterpret_cast<const uint8*>(Overlaps.data()), int32(Overlaps.size())),
		*(Dir / TEXT("overlapping.zip"))));
	for (const TCHAR* Zip : {TEXT("twice.zip"), TEXT("overlapping.zip")})
	{
		FVornicPackageLanguages Languages;
		int32 Requests = 0;
		EXPECT_FALSE(Read(FileUrl(Zip), Languages, Requests)) << TCHAR_TO_UTF8(Zip);
		EXPECT_TRUE(Languages.Written.IsEmpty() && Languages.Voice.IsEmpty()) << TCHAR_TO_UTF8(Zip);
	}
}

// Zip64 end records whose values point anywhere (sizes and offsets at the largest a reader takes,
// a record said to start before itself): each read ends, with no languages and without a request
// for the impossible directory.
TEST_F(PackageZips, CraftedZip64EndRecordsFailCleanly)
{
	struct FCase
	{
		const char* Name;
		const char* Size;
		const char* Offset;
		const char* RecordAt;
		bool bOk;
	};
	const FCase Cases[] = {
		{"both-huge", "0x3FFFFFFFFFFFFFFF", "0x3FFFFFFFFFFFFFFF", "98", false},
		{"huge-size", "0x3FFFFFFFFFFFFFFF", "0", "100", false},
		{"huge-offset", "50", "0x3FFFFFFFFFFFFFFF", "100", false},
		{"huge-record", "10", "20", "0x3FFFFFFFFFFFFFFF", true},
		{"record-past-start", "0x3FFFFFFFFFFFFFFF", "0x3FFFFFFFFFFFFFFE", "0", false},
	};
	for (const FCase& Case : Cases)
	{
		const FString Zip = FString(UTF8_TO_TCHAR(Case.Name)) + TEXT(".zip");
		ASSERT_TRUE(Run(FString::Printf(TEXT("python3 -c \"import struct; open('%s','wb').write(b'\\0'*100 + "
											 "struct.pack('<IQHHIIQQQQ', 0x06064b50, 44, 45, 45, 0, 0, 1, 1, %s, %s) + "
											 "struct.pack('<IIQI', 0x07064b50, 0, %s, 1) + "
											 "struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0))\""),
			*Zip, UTF8_TO_TCHAR(Case.Size), UTF8_TO_TCHAR(Case.Offset), UTF8_TO_TCHAR(Case.RecordAt))))
			<< Case.Name;
		FVornicPackageLanguages Languages;
		int32 Requests = 0;
		EXPECT_EQ(Read(FileUrl(Zip), Languages, Requests), Case.bOk) << Case.Name;
		EXPECT_LE(Requests, 2) << Case.Name;
		EXPECT_TRUE(Languages.Written.IsEmpty() && Languages.Voice.IsEmpty()) << Case.Name;
	}
}

TEST(PackageLanguagesText, KeepsTaggedEntriesAndNamesUntitledOnesByTheirTag)
{
	struct FCase
	{
		const TCHAR* Text;
		int32 Written;
		int32 Voice;
	};
	for (const FCase& Case : {FCase{TEXT("not json"), 0, 0}, FCase{TEXT("[1,2]"), 0, 0}, FCase{TEXT(R"({"Languages":"en"})"), 0, 0},
			 FCase{TEXT(R"({"Languages":[{"name":"untagged"},3,null,{"tag":"en"}],"TranslationLanguages":[{"tag":"de"}]})"), 1, 1}})
	{
		const FVornicPackageLanguages Languages = VornicPackageLanguages::Parse(Case.Text);
		EXPECT_EQ(Languages.Written.Num(), Case.Written) << TCHAR_TO_UTF8(Case.Text);
		EXPECT_EQ(Languages.Voice.Num(), Case.Voice) << TCHAR_TO_UTF8(Case.Text);
	}
	EXPECT_EQ(VornicPackageLanguages::Parse(TEXT(R"({"Languages":[{"tag":"en"}]})")).Voice[0].Name, TEXT("en"));
}

// A package on this device: its folder under the data directory names it by GUID, and its file is
// read up to the same cap as one out of a zip. A folder without the file reads as no languages.
TEST(PackageLanguagesLocal, APackagesFolderGivesItsFileUpToTheCapAndOnlyAGuidNamesAFolder)
{
	FTestWorld Engine;
	const FString Guid = TEXT("7c1d2e3f-4a5b-4c6d-8e7f-901a2b3c4d5e");
	const FString Folder = FVornicVRPackageManager::Get().GetDataDirectory() / TEXT("Packages") / Guid;
	ASSERT_TRUE(IFileManager::Get().MakeDirectory(*Folder, true));
	FVornicPackageLanguages Untouched;
	Untouched.Voice.Add(FVornicCollabLanguage{TEXT("kept"), TEXT("Kept")});
	for (const FString& Id : {FString(), FString(TEXT("../Packages/") + Guid), FString(TEXT("8c1d2e3f-4a5b-4c6d-8e7f-901a2b3c4d5e"))})
	{
		FVornicPackageLanguages Out = Untouched;
		EXPECT_FALSE(VornicPackageLanguages::ReadLocal(Id, Out)) << TCHAR_TO_UTF8(*Id);
		EXPECT_EQ(Tags(Out.Voice), Tags(Untouched.Voice)) << "a refused id leaves the result as it was";
	}
	FVornicPackageLanguages Out = Untouched;
	EXPECT_TRUE(VornicPackageLanguages::ReadLocal(Guid, Out));
	EXPECT_TRUE(Out.Voice.IsEmpty() && Out.Written.IsEmpty()) << "a folder without the file";

	ASSERT_TRUE(FFileHelper::SaveStringToFile(UTF8_TO_TCHAR(LanguagesText), *(Folder / TEXT("languages.lang"))));
	for (const bool bLowered : {false, true})
	{
		VornicTests::FScopedSetting Cap(TEXT("VornicPackages"), TEXT("MaxLanguagesFileBytes"), bLowered ? TEXT("10") : TEXT("4194304"));
		Out = Untouched;
		EXPECT_TRUE(VornicPackageLanguages::ReadLocal(Guid, Out));
		EXPECT_EQ(Tags(Out.Written), bLowered ? TArray<FString>() : (TArray<FString>{TEXT("de-DE=Deutsch"), TEXT("fr-FR=fr-FR")})) << bLowered;
		EXPECT_EQ(Tags(Out.Voice), bLowered ? TArray<FString>() : (TArray<FString>{TEXT("en-US=English")})) << bLowered;
		// The saved package's start, its document node and the library read the file the same way.
		FString Text = TEXT("left");
		EXPECT_EQ(VornicPackageLanguages::LoadFileText(Folder, Text), !bLowered);
		EXPECT_EQ(Text.IsEmpty(), bLowered);
	}
	IFileManager::Get().DeleteDirectory(*Folder, false, true);
}
