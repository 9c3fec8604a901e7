// Starting a package of the library from its saved copy: the language choice it asks for first,
// the locales it passes on, and locales that would change the launch line.
#include <gtest/gtest.h>

#include "ContentTestWorld.h"
#include "Managers/VornicContentRecords.h"
#include "Managers/VornicVRPackageGameManager.h"

using VornicContentTests::FContentWorld;

TEST(SavedModelStart, LanguagesAreAskedForThenPassedOnAndLocalesThatAreNotPlainTagsAreRefused)
{
	FContentWorld Env;
	const FString Guid = TEXT("SAVED-LANG-1");
	const FString Folder = UVornicContentManager::GetPackageFolder(Guid);
	FFileHelper::SaveStringToFile(FContentWorld::PackageJson(Guid, TEXT("img"), TEXT("png"), TEXT("img.png")), *(Folder / Guid + TEXT(".json")));
	FFileHelper::SaveStringToFile(TEXT("{\"Languages\":[{\"tag\":\"en-US\",\"name\":\"English\"}],")
								  TEXT("\"TranslationLanguages\":[{\"tag\":\"fr\",\"name\":\"French\"}]}"),
		*(Folder / TEXT("languages.lang")));
	FFileHelper::SaveStringToFile(TEXT("doc"), *(Folder / Guid + TEXT(".vrsim")));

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

	const TSharedPtr<FLaunchData> Before = Env.GameInstance()->GetRunData();
	TSharedPtr<FStartSavedModelCommand> Asked = Start(FString(), FString());
	EXPECT_EQ(Asked->Result, EStartSavedModelResult::ChooseLanguages);
	ASSERT_TRUE(Asked->MetaData.IsValid());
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
