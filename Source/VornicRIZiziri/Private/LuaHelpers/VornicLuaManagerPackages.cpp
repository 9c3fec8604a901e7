// Packages and navigation, device and application facts, and the frame-rate record file.
#include "LuaHelpers/VornicLuaManager.h"

#include "Characters/VornicController.h"
#include "Characters/VornicGlobalRpcCaller.h"
#include "Characters/VornicLocalPlayer.h"
#include "Engine/World.h"
#include "EngineGlobals.h"
#include "EventsSystems/Dynamic/VornicDynamicData.h"
#include "EventsSystems/VornicEventManager.h"
#include "HAL/FileManager.h"
#include "HAL/PlatformMisc.h"
#include "LuaHelpers/VornicLuaExecutionManager.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicContentManager.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicFeatureManager.h"
#include "Managers/VornicFontManager.h"
#include "Managers/VornicPartyManager.h"
#include "Managers/VornicVRPackageGameManager.h"
#include "Misc/App.h"
#include "Misc/DateTime.h"
#include "Misc/ConfinedPath.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "System/VornicGameInstance.h"
#include "System/VornicViewerGameState.h"

namespace
{
	UVornicGameInstance* GameInstanceOf(const UObject* Object)
	{
		const UWorld* World = Object ? Object->GetWorld() : nullptr;
		return World ? Cast<UVornicGameInstance>(World->GetGameInstance()) : nullptr;
	}

	// The scene path of the running scene, empty when none.
	FString ScenePath(const UObject* Object)
	{
		UVornicGameInstance* GameInstance = GameInstanceOf(Object);
		const TSharedPtr<FLaunchData> Run = GameInstance ? GameInstance->RunData : nullptr;
		return Run.IsValid() ? Run->Scene : FString();
	}

	void OpenScene(const UObject* Object, const FString& Path)
	{
		UVornicGameInstance* GameInstance = GameInstanceOf(Object);
		const TSharedPtr<FLaunchData> Run = GameInstance ? GameInstance->GetRunData() : nullptr;
		if (!Run.IsValid())
		{
			return;
		}
		Run->Scene = Path;
		Run->SceneGuid.Reset();
		GameInstance->LoadLevel(Run);
	}

	// A field as RFC 4180 writes it: quoted (with inner quotes doubled) when it holds a comma, a
	// quote or a line break, or when bAlways is set.
	FString CsvField(const FString& Field, bool bAlways = false)
	{
		const bool bQuote = bAlways || Field.Contains(TEXT(",")) || Field.Contains(TEXT("\"")) || Field.Contains(TEXT("\n")) ||
			Field.Contains(TEXT("\r"));
		return bQuote ? TEXT("\"") + Field.Replace(TEXT("\""), TEXT("\"\"")) + TEXT("\"") : Field;
	}

	// The file name with every character that file systems refuse replaced by "_".
	FString SafeFileName(const FString& Name)
	{
		FString Safe = Name;
		for (const TCHAR Bad : FString(TEXT("/?:&\\*\"<>|%#@^")))
		{
			Safe.ReplaceCharInline(Bad, TEXT('_'));
		}
		return Safe;
	}

	FString FullPath(const FString& Path)
	{
		FString Full = FPaths::ConvertRelativePathToFull(Path);
		return FPaths::CollapseRelativeDirectories(Full) ? Full : FString();
	}
}

void UVornicLuaManager::OpenVRPackage(const FString& InPathOrUrl)
{
	OpenScene(this, InPathOrUrl);
}

void UVornicLuaManager::GoToHomeScene()
{
	UVornicGameInstance* GameInstance = GameInstanceOf(this);
	const UVornicContentManager* Content = GameInstance ? GameInstance->GetContentManager() : nullptr;
	OpenScene(this, Content ? Content->HomeScenePath : FString());
}

void UVornicLuaManager::GoToHomeScreen()
{
	if (UVornicGameInstance* GameInstance = GameInstanceOf(this))
	{
		GameInstance->ReturnToMainMenu();
	}
}

void UVornicLuaManager::ReloadScene()
{
	if (UVornicGameInstance* GameInstance = GameInstanceOf(this))
	{
		GameInstance->ReloadScene();
	}
}

bool UVornicLuaManager::CanShareBackScene()
{
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* State = GetGameState();
	const UVornicFeatureManager* Features = State ? State->VornicFeatureManagerInstance : nullptr;
	return IsValid(Features) && Features->IsSharebackEnabled() && World && World->GetNetMode() == NM_Standalone &&
		!UVornicCollabSceneSession::IsRelaySession(this);
}

void UVornicLuaManager::ShareBackScene(int64 InContextID)
{
	UWorld* World = GetWorld();
	if (CanShareBackScene())
	{
		// The manager reports the end through the first player's relay, which takes it only from
		// the player whose work it was.
		UVornicLuaExecutionManager::ExpectResultFrom(VornicLocalPlayer::GetController<AVornicController>(World), InContextID);
		FVornicVRPackageGameManager::Get().NewShareBackVersion(World, InContextID);
		return;
	}
	// Sharing back is not possible here: the waiting script is told so. A client tells the server
	// through its relay; a machine with authority, or a client without a relay, finishes the context
	// itself (nothing would ever finish it otherwise).
	if (World && World->GetNetMode() == NM_Client)
	{
		AVornicController* Controller = VornicLocalPlayer::GetController<AVornicController>(World);
		if (UVornicGlobalRpcCaller* Relay = Controller ? Controller->GetGlobalRpcCaller() : nullptr)
		{
			Relay->Server_ShareBackExecution(false, InContextID);
			return;
		}
	}
	AVornicEventManager* Events = EventManager.Get();
	if (UVornicLuaExecutionManager* Manager = InContextID >= 0 && Events ? UVornicLuaExecutionManager::Get(Events) : nullptr)
	{
		Manager->ServerFinishedExecutionContext(false,
			{MakeShared<FExecutionData, ESPMode::ThreadSafe>(), MakeShared<FBooleanData, ESPMode::ThreadSafe>(false)}, InContextID);
	}
}

float UVornicLuaManager::GetFPS()
{
	if (GAverageFPS > 0.f)
	{
		return GAverageFPS;
	}
	const double Delta = FApp::GetDeltaTime();
	return Delta > 0.0 ? static_cast<float>(1.0 / Delta) : 0.f;
}

FString UVornicLuaManager::GetRunningPlatform()
{
	return FPlatformMisc::GetPlatformName();
}

FString UVornicLuaManager::GetModelName()
{
	const FString Path = ScenePath(this);
	const FString Name = Path.IsEmpty() ? FString() : FPaths::GetBaseFilename(Path);
	return Name.IsEmpty() ? GetRunningSceneGUID() : Name;
}

FString UVornicLuaManager::GetRunningSceneGUID()
{
	UVornicGameInstance* GameInstance = GameInstanceOf(this);
	const UVornicContentManager* Content = GameInstance ? GameInstance->GetContentManager() : nullptr;
	if (Content && !Content->RunningPackageGUID.IsEmpty())
	{
		return Content->RunningPackageGUID;
	}
	// In a party the package comes from the party's data.
	const UVornicPartyManager* Party = GameInstance ? GameInstance->GetPartyManager() : nullptr;
	return IsValid(Party) ? Party->CurrentVRPackageGUID : FString();
}

FString UVornicLuaManager::GetAppVersion()
{
	const UVornicGameInstance* GameInstance = GameInstanceOf(this);
	return GameInstance ? GameInstance->GetCurrentVersion() : FString();
}

FString UVornicLuaManager::GetRunningPackageDir() const
{
	const FString Path = ScenePath(this);
	return Path.IsEmpty() ? FPaths::ProjectSavedDir() : FPaths::GetPath(Path);
}

void UVornicLuaManager::SetSceneFont(const FString& FileName)
{
	const AVornicViewerGameState* State = GameState.Get();
	if (AVornicFontManager* Fonts = IsValid(State) ? State->GetFontManager() : nullptr)
	{
		Fonts->SetSceneTextFont(FileName);
	}
}

FString UVornicLuaManager::RecordFPSToCSV(const FString& InFilePath, float InFPS, bool& bOutSuccess)
{
	bOutSuccess = false;
	const FString Version = GetAppVersion();
	const FString Model = GetModelName();
	const FString Platform = GetRunningPlatform();
	const FString Time = FDateTime::Now().ToString(TEXT("%Y-%m-%d %H:%M:%S"));

	// Scripts write inside the running package's folder (the saved folder without a scene) only: a
	// path relative to it with no ".." step; an absolute path is refused and comes back unwritten.
	const FString Name = InFilePath.IsEmpty() ? SafeFileName(Model.IsEmpty() ? FString(TEXT("FPSRecord")) : Model) + TEXT(".csv") : InFilePath;
	FString Path;
	if (!FConfinedPath::ResolveInside(GetRunningPackageDir(), Name, Path))
	{
		return Name;
	}
	const FString Full = FullPath(Path);
	const FString Folder = FPaths::GetPath(Full);
	if (!Folder.IsEmpty() && !IFileManager::Get().DirectoryExists(*Folder) && !IFileManager::Get().MakeDirectory(*Folder, true))
	{
		return Path;
	}
	FString Text;
	if (!IFileManager::Get().FileExists(*Full))
	{
		Text = TEXT("Version,ModelName,Timestamp,Platform,FPS\n");
	}
	Text += CsvField(Version) + TEXT(",") + CsvField(Model, true) + TEXT(",") + CsvField(Time) + TEXT(",") + CsvField(Platform) +
		FString::Printf(TEXT(",%.2f\n"), static_cast<double>(InFPS));
	bOutSuccess = FFileHelper::SaveStringToFile(Text, *Full, FFileHelper::EEncodingOptions::ForceUTF8WithoutBOM, &IFileManager::Get(),
		FILEWRITE_Append);
	return Path;
}

FString UVornicLuaManager::GetDeviceAttribute(const FString& InName)
{
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	return Database ? Database->GetDeviceAttributeValue(InName) : FString();
}

void UVornicLuaManager::SetDeviceAttribute(const FString& InName, const FString& InValue)
{
	if (FVornicDatabaseManager* Database = FVornicDatabaseManager::Get())
	{
		Database->SetDeviceAttributeValue(InName, InValue);
	}
}

bool UVornicLuaManager::HasDeviceAttribute(const FString& InName)
{
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	return Database && Database->HasDeviceAttributeName(InName);
}

void UVornicLuaManager::RemoveDeviceAttribute(const FString& InName)
{
	if (FVornicDatabaseManager* Database = FVornicDatabaseManager::Get())
	{
		Database->RemoveDeviceAttributeValue(InName);
	}
}
