// The start of a saved library package: its launch line from the library row and the package's
// metadata, or the reason it cannot start yet.
#include "Managers/VornicVRPackageGameManager.h"
#include "Collab/VornicPackageLanguages.h"

#include "Engine/World.h"
#include "HAL/FileManager.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicContentManager.h"
#include "Managers/VornicContentRecords.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicLoginManager.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Package/VRPackageMetaData.h"
#include "System/VornicGameInstance.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicSavedModelStart, Log, All);

namespace VornicSavedModelStart
{
	// A scene path that may stand between the launch line's quotes.
	bool IsQuotableScenePath(const FString& Path)
	{
		// The path ends up between quotes in the launch line, so a quote inside it would end the
		// value early. Control characters (below 0x20, and 0x7f) are refused as well, and so is an
		// empty path. Spaces pass, since the quotes hold them together.
		for (const TCHAR Ch : Path)
		{
			if (Ch == TCHAR('"') || Ch < 0x20 || Ch == 0x7f)
			{
				return false;
			}
		}
		return !Path.IsEmpty();
	}

	// Prefers the file named by the metadata's resource id, then falls back to a file in the
	// folder with the right extension. The result is empty when neither is found, which the caller
	// reports as SceneMissing.
	FString FindSceneFile(const FString& Folder, const FVRPackageMetaData& Meta, const FString& ResourceType)
	{
		if (const FVRPackageResourcesData* Resource = Meta.Resources.Find(ResourceType))
		{
			if (UVornicContentManager::IsPlainName(Resource->Id))
			{
				// The slash binds before the plus: id "room" and type "vrsim" give
				// Folder/room.vrsim.
				const FString Named = Folder / Resource->Id + TEXT(".") + ResourceType;
				if (IFileManager::Get().FileExists(*Named))
				{
					return Named;
				}
			}
		}
		TArray<FString> Found;
		IFileManager::Get().FindFiles(Found, *(Folder / (TEXT("*.") + ResourceType)), true, false);
		// Sorted so that the pick among several files does not depend on the order in which the
		// file system lists them.
		Found.Sort();
		for (const FString& Name : Found)
		{
			if (UVornicContentManager::IsPlainName(Name))
			{
				return Folder / Name;
			}
		}
		return FString();
	}
}

FString FVornicVRPackageGameManager::SceneTypeToExt(EVornicSceneType Type)
{
	switch (Type)
	{
	case EVornicSceneType::eScene3D:
		return TEXT("vrsim");
	case EVornicSceneType::eScene360:
		return TEXT("360sim");
	default:
		return FString();
	}
}

// Returns true once LoadLevel has been called. Each false return for a valid command leaves its
// reason in Command->Result, while success leaves Result untouched. The two Choose results are
// questions: a command that comes back with the answer filled in gets past them.
bool FVornicVRPackageGameManager::StartSavedModel(TSharedPtr<FStartSavedModelCommand> Command)
{
	if (!Command.IsValid())
	{
		return false;
	}
	UWorld* InWorld = Command->World;
	if (InWorld == nullptr || InWorld->IsTearingDown() || InWorld->IsGarbage())
	{
		Command->Result = EStartSavedModelResult::NoWorld;
		return false;
	}
	// The locales go unquoted into the launch line: only plain tags pass.
	auto IsPlainLocale = [](const FString& Locale) {
		for (const TCHAR C : Locale)
		{
			if (!((C >= TEXT('a') && C <= TEXT('z')) || (C >= TEXT('A') && C <= TEXT('Z')) || (C >= TEXT('0') && C <= TEXT('9')) || C == TEXT('_') ||
					C == TEXT('-')))
			{
				return false;
			}
		}
		return true;
	};
	if (!IsPlainLocale(Command->VCLocale) || !IsPlainLocale(Command->WrittenLocale))
	{
		Command->Result = EStartSavedModelResult::BadLocale;
		return false;
	}
	FString Options = TEXT(" ") + Command->LaunchOption1;
	if (!Command->LaunchOption2.IsEmpty())
	{
		Options += TEXT(" ") + Command->LaunchOption2;
	}
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	FString ItemGuid = Command->PackageGuid;
	// For a version, PackageGuid names the version and the library row belongs to its item, so the
	// item's guid is looked up first. A failed lookup gives an empty guid, which skips the row
	// options below but does not stop the start. Folder and metadata still go by PackageGuid.
	if (Command->bIsVersion)
	{
		TSharedPtr<FVersionInfo> Version = MakeShared<FVersionInfo>();
		ItemGuid = (Database && Database->GetVersion(Command->PackageGuid, Version)) ? Version->ItemGuid : FString();
	}
	TSharedPtr<FVRPackageMetaData> Row;
	if (Database && !ItemGuid.IsEmpty() && Database->GetVRPackage(ItemGuid, Row, EModelCategory::eNONE, Command->LessonGuid) && Row.IsValid())
	{
		// Without permission on the row, a user item with the cloud status bit still gets its guid
		// into the launch line. Other rows start without that option.
		const bool bOwnCloudItem = Row->Category == EModelCategory::eUSER && (Row->Status & int32(EModelStatus::eCLOUD)) != 0;
		if ((Row->bHasPermission || bOwnCloudItem) && VornicSavedModelStart::IsQuotableScenePath(ItemGuid))
		{
			Options += FString::Printf(TEXT(" guid=\"%s\""), *ItemGuid);
		}
		if ((Row->ModelType & int32(EVRModelTypes::e_LESSON)) != 0 && Row->Category == EModelCategory::eSHARED &&
			VornicSavedModelStart::IsQuotableScenePath(Row->LessonGuid) && VornicSavedModelStart::IsQuotableScenePath(Row->Guid))
		{
			Options += FString::Printf(TEXT(" lesson_guid=\"%s\" learning_guid=\"%s\""), *Row->LessonGuid, *Row->Guid);
		}
	}
	const FString Folder = UVornicContentManager::GetPackageFolder(Command->PackageGuid);
	FString Json;
	if (Folder.IsEmpty() || !FFileHelper::LoadFileToString(Json, *(Folder / Command->PackageGuid + TEXT(".json"))))
	{
		Command->Result = EStartSavedModelResult::MetaDataUnreadable;
		return false;
	}
	FString Languages;
	VornicPackageLanguages::LoadFileText(Folder, Languages);
	TSharedPtr<FVRPackageMetaData> Meta = MakeShared<FVRPackageMetaData>();
	if (!Meta->Deserialize(Json, Languages))
	{
		Command->Result = EStartSavedModelResult::MetaDataUnreadable;
		return false;
	}
	// A missing game instance is tolerated until the end. A store package then reports
	// LoginRequired, any other package reaches the NoWorld result before the load.
	UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(InWorld->GetGameInstance());
	if (Meta->IsVRStore)
	{
		const UVornicLoginManager* Login = GameInstance ? GameInstance->GetLoginManager() : nullptr;
		if (Login == nullptr || !Login->IsLoggedIn())
		{
			Command->Result = EStartSavedModelResult::LoginRequired;
			return false;
		}
	}
	if (Database)
	{
		// Written before the resource and language questions, so the library row is updated even
		// when the start stops at one of them.
		Database->Update_Item_Has_360sim(Command->PackageGuid, Meta->GetMetaType());
	}
	if (Command->ResourceType.IsEmpty())
	{
		if (Meta->Resources.Contains(TEXT("vrsim")) && Meta->Resources.Contains(TEXT("360sim")))
		{
			Command->Result = EStartSavedModelResult::ChooseResource;
			return false;
		}
		// The type is written back into the command, so the caller can see which one was taken.
		Command->ResourceType = Meta->GetMetaType();
	}
	if (Command->ResourceType.Equals(TEXT("vrsim"), ESearchCase::IgnoreCase))
	{
		// In a room only the host is asked for languages. Anyone else continues, and an empty
		// locale adds no option.
		const bool bChooser = UVornicCollabSceneSession::IsRoomHostOrSolo(InWorld);
		bool bStop = false;
		if (Meta->Languages.Num() > 0 && Command->VCLocale.IsEmpty() && bChooser)
		{
			bStop = true;
		}
		if (Meta->TranslationLanguages.Num() > 0 && Command->WrittenLocale.IsEmpty() && bChooser)
		{
			bStop = true;
		}
		if (bStop)
		{
			Command->Result = EStartSavedModelResult::ChooseLanguages;
			// The metadata goes along with the question, so the caller has the language lists to
			// choose from.
			Command->MetaData = Meta;
			return false;
		}
		if (!Command->VCLocale.IsEmpty())
		{
			Options += TEXT(" -VCLocale=") + Command->VCLocale;
		}
		if (!Command->WrittenLocale.IsEmpty())
		{
			Options += TEXT(" -WrittenLocale=") + Command->WrittenLocale;
		}
	}
	// The type becomes part of a file name and of a search pattern, so it must be a plain name
	// whether it came from the command or from the metadata.
	const FString Scene = UVornicContentManager::IsPlainName(Command->ResourceType)
		? VornicSavedModelStart::FindSceneFile(Folder, *Meta, Command->ResourceType)
		: FString();
	if (Scene.IsEmpty() || !VornicSavedModelStart::IsQuotableScenePath(Scene))
	{
		Command->Result = EStartSavedModelResult::SceneMissing;
		return false;
	}
	if (GameInstance == nullptr)
	{
		Command->Result = EStartSavedModelResult::NoWorld;
		return false;
	}
	// Options starts with a space of its own, so scene F/room.vrsim with first option -a gives
	// scene="F/room.vrsim", two spaces, then -a.
	GameInstance->LoadLevel(FString::Printf(TEXT("scene=\"%s\" %s"), *Scene, *Options));
	return true;
}
