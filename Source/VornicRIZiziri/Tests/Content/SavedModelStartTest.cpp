// Starting a package of the library from its saved copy: the language choice it asks for first,
// the locales it passes on, locales that would change the launch line, the scene file it falls back
// to (never one whose name would break the launch line), and the guid option of the user's own items.
#include <gtest/gtest.h>

#include "ContentTestWorld.h"
#include "Managers/VornicContentRecords.h"
#include "Managers/VornicVRPackageGameManager.h"

using VornicContentTests::FContentWorld;

// One package is started repeatedly through a helper that differs only in its two locales. With
// both empty the command comes back asking for languages, with a malformed one it is refused, and
// with two plain tags it launches. The result is read from the returned command, while what was
// launched is read from the game instance's run data.
TEST(SavedModelStart, LanguagesAreAskedForThenPassedOnAndLocalesThatAreNotPlainTagsAreRefused)
{
	FContentWorld Env;
	const FString Guid = TEXT("SAVED-LANG-1");
	const FString Folder = UVornicContentManager::GetPackageFolder(Guid);
	FFileHelper::SaveStringToFile(FContentWorld::PackageJson(Guid, TEXT("img"), TEXT("png"), TEXT("img.png")), *(Folder / Guid + TEXT(".json")));
	// Two separate lists, one with en-US and one with fr. Their presence beside the package is
	// what turns empty locales into a question; the package in the next test has no such file and
	// starts without being asked.
	FFileHelper::SaveStringToFile(TEXT("{\"Languages\":[{\"tag\":\"en-US\",\"name\":\"English\"}],")
								  TEXT("\"TranslationLanguages\":[{\"tag\":\"fr\",\"name\":\"French\"}]}"),
		*(Folder / TEXT("languages.lang")));
	FFileHelper::SaveStringToFile(TEXT("doc"), *(Folder / Guid + TEXT(".vrsim")));

	// Each call builds a new command, so a result can never be left over from an earlier start.
	// The world is not ticked here, so a caller that wants to see the launch has to tick first.
	auto Start = [&](const FString& Voice, const FString& Written) {
		TSharedPtr<FStartSavedModelCommand> Command = MakeShared<FStartSavedModelCommand>();
		Command->PackageGuid = Guid;
		Command->LaunchOption1 = TEXT("-x");
		Command->World = Env.World.Get().GetWorld();
		Command->VCLocale = Voice;
		Command->WrittenLocale = Written;
		FVornicVRPackageGameManager::Get().StartSavedModel(Command);
		return Command;
	};

	// Shared pointers compare by address, so the later equality check means the game instance
	// still holds this very run data object.
	const TSharedPtr<FLaunchData> Before = Env.GameInstance()->GetRunData();
	TSharedPtr<FStartSavedModelCommand> Asked = Start(FString(), FString());
	EXPECT_EQ(Asked->Result, EStartSavedModelResult::ChooseLanguages);
	ASSERT_TRUE(Asked->MetaData.IsValid());
	// The locales go onto the launch line without quotes, so "en US" would split into two words
	// and the second value would add a -tcapi option of its own. Each bad value is tried once as
	// the voice and once as the written locale, with a good tag in the other place, so both fields
	// must be checked.
	for (const TCHAR* Bad : {TEXT("en US"), TEXT("fr\" -tcapi"), TEXT("de/..")})
	{
		EXPECT_EQ(Start(Bad, TEXT("fr"))->Result, EStartSavedModelResult::BadLocale) << TCHAR_TO_UTF8(Bad);
		EXPECT_EQ(Start(TEXT("en-US"), Bad)->Result, EStartSavedModelResult::BadLocale) << TCHAR_TO_UTF8(Bad);
	}
	EXPECT_EQ(Env.GameInstance()->GetRunData(), Before) << "nothing started";

	EXPECT_EQ(Start(TEXT("en-US"), TEXT("fr"))->Result, 0);
	Env.World.Get().Tick();
	const FString Arguments = Env.GameInstance()->GetRunData()->Arguments;
	EXPECT_TRUE(Arguments.EndsWith(TEXT(" -VCLocale=en-US -WrittenLocale=fr"))) << TCHAR_TO_UTF8(*Arguments);
	IFileManager::Get().DeleteDirectory(*Folder, false, true);
}

TEST(SavedModelStart, WithoutAWorldNothingStartsAMissingSceneFileFallsBackAndOnlyOwnItemsCarryTheirGuid)
{
	FContentWorld Env;
	const FString Guid = TEXT("SAVED-OPT-1");
	const FString Folder = UVornicContentManager::GetPackageFolder(Guid);
	// The metadata names the scene SAVED-OPT-1.vrsim, which is not there; another scene file is.
	FFileHelper::SaveStringToFile(FContentWorld::PackageJson(Guid, TEXT("img"), TEXT("png"), TEXT("img.png")), *(Folder / Guid + TEXT(".json")));
	FFileHelper::SaveStringToFile(TEXT("doc"), *(Folder / TEXT("other.vrsim")));

	// Ticking inside the helper gives a start that is carried out on a later tick the chance to
	// show up before the caller looks at the run data, which matters most for the cases that
	// expect no launch.
	auto Start = [&](UWorld* World) {
		TSharedPtr<FStartSavedModelCommand> Command = MakeShared<FStartSavedModelCommand>();
		Command->PackageGuid = Guid;
		Command->LaunchOption1 = TEXT("-x");
		Command->World = World;
		FVornicVRPackageGameManager::Get().StartSavedModel(Command);
		Env.World.Get().Tick();
		return Command;
	};

	const TSharedPtr<FLaunchData> Before = Env.GameInstance()->GetRunData();
	EXPECT_EQ(Start(nullptr)->Result, EStartSavedModelResult::NoWorld);
	EXPECT_EQ(Env.GameInstance()->GetRunData(), Before) << "nothing started";

	// No library row: the fallback scene opens without a guid option.
	EXPECT_EQ(Start(Env.World.Get().GetWorld())->Result, 0);
	TSharedPtr<FLaunchData> Run = Env.GameInstance()->GetRunData();
	ASSERT_TRUE(Run.IsValid());
	EXPECT_TRUE(Run->Scene.EndsWith(TEXT("/other.vrsim"))) << TCHAR_TO_UTF8(*Run->Scene);
	EXPECT_FALSE(Run->Arguments.Contains(TEXT("guid="))) << TCHAR_TO_UTF8(*Run->Arguments);

	// A scene resource whose id climbs out of the package names no file there: the fallback opens.
	const FString Outside = UVornicContentManager::GetPackageFolder(TEXT("SAVED-OUTSIDE"));
	// This file really exists, so the fallback to other.vrsim cannot be explained by the outside
	// scene simply being absent.
	FFileHelper::SaveStringToFile(TEXT("doc"), *(Outside + TEXT(".vrsim")));
	// Replace returns the text unchanged when the pattern is not found, so the pattern has to
	// match the PackageJson output exactly for the climbing id to be tested at all.
	FFileHelper::SaveStringToFile(FContentWorld::PackageJson(Guid, TEXT("img"), TEXT("png"), TEXT("img.png"))
			.Replace(TEXT("{\"GUID\":\"SAVED-OPT-1\",\"Link\":\"scene.vrsim\""), TEXT("{\"GUID\":\"../SAVED-OUTSIDE\",\"Link\":\"scene.vrsim\"")),
		*(Folder / Guid + TEXT(".json")));
	EXPECT_EQ(Start(Env.World.Get().GetWorld())->Result, 0);
	EXPECT_TRUE(Env.GameInstance()->GetRunData()->Scene.EndsWith(TEXT("/other.vrsim"))) << TCHAR_TO_UTF8(*Env.GameInstance()->GetRunData()->Scene);
	IFileManager::Get().Delete(*(Outside + TEXT(".vrsim")));

	// The only scene file's name holds double quotes, which would end the launch line's quoted path:
	// nothing starts.
	const FString Other = Folder / TEXT("other.vrsim");
	// Inside a quoted path this name would close the quotes after the letter a and leave -Other
	// standing as an option of its own.
	const FString Quoted = Folder / TEXT("a\" -Other \"b.vrsim");
	// Move takes the destination first, so this renames other.vrsim to the quoted name and leaves
	// no other scene file in the folder.
	ASSERT_TRUE(IFileManager::Get().Move(*Quoted, *Other));
	// Taken afresh because the launches above have replaced the run data since Before was read.
	const TSharedPtr<FLaunchData> Earlier = Env.GameInstance()->GetRunData();
	EXPECT_EQ(Start(Env.World.Get().GetWorld())->Result, EStartSavedModelResult::SceneMissing);
	EXPECT_EQ(Env.GameInstance()->GetRunData(), Earlier) << "nothing started";
	// The loop below needs a scene it can open, so the usable name is put back first.
	ASSERT_TRUE(IFileManager::Get().Move(*Other, *Quoted));

	// The user's own cloud item carries its guid; the same row shared with the user does not.
	for (const EModelCategory Category : {EModelCategory::eUSER, EModelCategory::eSHARED})
	{
		TSharedPtr<FVRPackageMetaData> Row = MakeShared<FVRPackageMetaData>();
		Row->Guid = Guid;
		Row->Title = Guid;
		Row->ModelType = int32(EVRModelTypes::e_Package);
		Row->Status = int32(EModelStatus::eCLOUD);
		Row->Category = Category;
		ASSERT_TRUE(Env.Database()->AddVRItem(Row, false));
		EXPECT_EQ(Start(Env.World.Get().GetWorld())->Result, 0);
		Run = Env.GameInstance()->GetRunData();
		ASSERT_TRUE(Run.IsValid());
		const bool bOwn = Category == EModelCategory::eUSER;
		// This is a substring search, so learning_guid="SAVED-OPT-1" would match too. The row is a
		// plain package without a lesson, which keeps that option out of the picture.
		EXPECT_EQ(Run->Arguments.Contains(FString::Printf(TEXT("guid=\"%s\""), *Guid)), bOwn) << TCHAR_TO_UTF8(*Run->Arguments);
		// Removed at the end of each pass, so the shared row is judged without the user's own row
		// beside it.
		Env.Database()->DeleteVRPackage(Guid, EModelCategory::eNONE);
	}
	IFileManager::Get().DeleteDirectory(*Folder, false, true);
}

TEST(SavedModelStart, BothSceneKindsAskWhichTheChosenOneOpensWithoutLocalesAndSharedLessonsCarryTheirIds)
{
	FContentWorld Env;
	const FString Guid = TEXT("SAVED-KIND-1");
	const FString Folder = UVornicContentManager::GetPackageFolder(Guid);
	// The extra resource text starts with a comma because it is joined on after an entry
	// PackageJson already writes.
	const FString Json = FContentWorld::PackageJson(Guid, TEXT("img"), TEXT("png"), TEXT("img.png"),
		TEXT(",{\"GUID\":\"pano\",\"Link\":\"pano.360sim\",\"Type\":\"360sim\",\"Version\":\"1\"}"));
	FFileHelper::SaveStringToFile(Json, *(Folder / Guid + TEXT(".json")));
	FFileHelper::SaveStringToFile(TEXT("{\"Languages\":[{\"tag\":\"en-US\",\"name\":\"English\"}]}"), *(Folder / TEXT("languages.lang")));
	FFileHelper::SaveStringToFile(TEXT("doc"), *(Folder / Guid + TEXT(".vrsim")));
	FFileHelper::SaveStringToFile(TEXT("pano"), *(Folder / TEXT("pano.360sim")));

	// Both locales are filled in on every call, so the language question cannot get in the way,
	// and their absence from the 360 launch shows they were dropped rather than never given. The
	// written locale fr is not in this package's language file, yet the vrsim launch still expects
	// it on the line.
	auto Start = [&](const FString& Kind) {
		TSharedPtr<FStartSavedModelCommand> Command = MakeShared<FStartSavedModelCommand>();
		Command->PackageGuid = Guid;
		Command->LessonGuid = TEXT("L1");
		Command->LaunchOption1 = TEXT("-x");
		Command->ResourceType = Kind;
		Command->World = Env.World.Get().GetWorld();
		Command->VCLocale = TEXT("en-US");
		Command->WrittenLocale = TEXT("fr");
		FVornicVRPackageGameManager::Get().StartSavedModel(Command);
		Env.World.Get().Tick();
		return Command;
	};

	const TSharedPtr<FLaunchData> Before = Env.GameInstance()->GetRunData();
	EXPECT_EQ(Start(FString())->Result, EStartSavedModelResult::ChooseResource);
	EXPECT_EQ(Env.GameInstance()->GetRunData(), Before) << "nothing started";

	// A lesson shared with the user: its lesson and the row's own id follow the extra words, in order.
	TSharedPtr<FVRPackageMetaData> Row = MakeShared<FVRPackageMetaData>();
	Row->Guid = Guid;
	Row->LessonGuid = TEXT("L1");
	Row->Title = Guid;
	// The type is a set of flags; this row is a package and a lesson at once.
	Row->ModelType = int32(EVRModelTypes::e_Package) | int32(EVRModelTypes::e_LESSON);
	Row->Category = EModelCategory::eSHARED;
	ASSERT_TRUE(Env.Database()->AddVRItem(Row, false));
	EXPECT_EQ(Start(TEXT("360sim"))->Result, 0);
	TSharedPtr<FLaunchData> Run = Env.GameInstance()->GetRunData();
	ASSERT_TRUE(Run.IsValid());
	EXPECT_TRUE(Run->Scene.EndsWith(TEXT("/pano.360sim"))) << TCHAR_TO_UTF8(*Run->Scene);
	// For this package the tail reads -x lesson_guid="L1" learning_guid="SAVED-KIND-1". Matching
	// the end of the line fixes the order and also shows that nothing follows it for the 360
	// scene, while the vrsim scene adds its locales after it.
	const FString Lesson = FString::Printf(TEXT(" -x lesson_guid=\"L1\" learning_guid=\"%s\""), *Guid);
	EXPECT_TRUE(Run->Arguments.EndsWith(Lesson)) << TCHAR_TO_UTF8(*Run->Arguments);
	EXPECT_FALSE(Run->Arguments.Contains(TEXT("Locale"))) << "a 360 scene takes no locales";

	EXPECT_EQ(Start(TEXT("vrsim"))->Result, 0);
	Run = Env.GameInstance()->GetRunData();
	EXPECT_TRUE(Run->Arguments.EndsWith(Lesson + TEXT(" -VCLocale=en-US -WrittenLocale=fr"))) << TCHAR_TO_UTF8(*Run->Arguments);
	Env.Database()->DeleteVRPackage(Guid, EModelCategory::eNONE);

	// A store package waits for a signed-in user.
	FFileHelper::SaveStringToFile(Json.Replace(TEXT("\"Publisher\":\"P\""), TEXT("\"Publisher\":\"P\",\"IsVRStore\":true")), *(Folder / Guid + TEXT(".json")));
	// The kind and locales are the same as in the launch that just returned 0; what differs is the
	// store flag in the metadata and the library row, which is gone.
	EXPECT_EQ(Start(TEXT("vrsim"))->Result, EStartSavedModelResult::LoginRequired);
	IFileManager::Get().DeleteDirectory(*Folder, false, true);
}
