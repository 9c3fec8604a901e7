// The game state's scene opening: applying a finished read, the 3D and 360 set-ups, catalogs,
// grass, the help catalog, packages from outside links and scene import.
#include "System/VornicViewerGameState.h"

#include "Characters/VornicCharacterInterface.h"
#include "Characters/VornicController.h"
#include "Characters/VornicLocalPlayer.h"
#include "Data/VornicData.h"
#include "Data/VornicReaderTypes.h"
#include "Dom/JsonObject.h"
#include "Engine/GameInstance.h"
#include "Engine/PostProcessVolume.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "DEZ/VornicLMSLaunch.h"
#include "GUI/VornicHUD.h"
#include "Kismet/GameplayStatics.h"
#include "Managers/VornicContentManager.h"
#include "Managers/VornicUIManager.h"
#include "Managers/VornicVRCatalogManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Misc/FileHelper.h"
#include "Misc/Guid.h"
#include "Misc/Paths.h"
#include "Package/VornicCatalogItem.h"
#include "SceneNodes/VornicGrassGenerator.h"
#include "Readers/VornicPlacementActor.h"
#include "SceneNodes/VornicVRCamera.h"
#include "Serialization/JsonSerializer.h"
#include "Serialization/JsonWriter.h"
#include "System/VornicGameInstance.h"
#include "Misc/ConfigCacheIni.h"
#include "OnlineSubsystemVornicUtils.h"
#include "System/VornicViewerGameMode.h"
#include "Tools/VornicMirrorCaptures.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <fcntl.h>
#include <string>
#include <unistd.h>

DEFINE_LOG_CATEGORY_STATIC(LogVornicSceneOpen, Log, All);

// A value set here wins over the ini key of the same name; while it is empty, HelpCatalogUrl reads
// the ini instead.
FString AVornicViewerGameState::DesktopHelpUrl;
FString AVornicViewerGameState::VRHelpUrl;

namespace
{
	// The help catalog's location: the one set in the program, else the deployment's setting
	// ([/Script/VornicRIZiziri.VornicViewerGameState] in the game ini); empty when neither is set.
	FString HelpCatalogUrl(const FString& Override, const TCHAR* Key)
	{
		FString Url = Override;
		if (Url.IsEmpty() && GConfig)
		{
			GConfig->GetString(TEXT("/Script/VornicRIZiziri.VornicViewerGameState"), Key, Url, GGameIni);
		}
		// Trimming makes a setting of nothing but blanks count as empty, so OnSceneOpen requests
		// no help catalog for it.
		return Url.TrimStartAndEnd();
	}

	// The player controller of the world's first local player, when it is a viewer controller.
	AVornicController* FindLocalController(const AVornicViewerGameState& State)
	{
		const UGameInstance* GameInstance = State.GetGameInstance();
		// Null when there is no game instance, no local player (as on a dedicated server) or a
		// controller of another class, so callers have to test the result.
		return GameInstance ? Cast<AVornicController>(GameInstance->GetFirstLocalPlayerController(State.GetWorld())) : nullptr;
	}

	// An item of the scene's catalogs, owned by the scene's data store so that it ends with the
	// scene: an item in the transient package would live for the rest of the process, one more for
	// every scene opened.
	UVornicCatalogItem* MakeCatalogItem(UObject* Outer, const FString& Location, UVornicCatalogItem* Parent)
	{
		UVornicCatalogItem* Item = NewObject<UVornicCatalogItem>(Outer);
		// For rooms/Lobby.vrcatalog the name becomes Lobby and the image rooms/Lobby.png, next to
		// the catalog itself.
		Item->Name = FPaths::GetBaseFilename(Location);
		Item->ImageUrl = FPaths::ChangeExtension(Location, TEXT("png"));
		Item->Url = Location;
		Item->BaseUrl.Empty();
		Item->bLoaded = false;
		Item->bIsItem = false;
		Item->Parent = Parent;
		return Item;
	}

	// Guards text that is placed between quotes in an option string: a quote inside it would end
	// the value early and turn the rest into further options.
	bool HasControlOrQuote(const FString& Text)
	{
		for (const TCHAR C : Text)
		{
			// Everything below 0x20, the space, is a control character, tabs and line breaks
			// included; 0x7f is delete.
			if (C == TCHAR('"') || C < 0x20 || C == 0x7f)
			{
				return true;
			}
		}
		return false;
	}

	// Scene files to import: http(s) addresses, or absolute paths inside the package folders or the
	// data folder with no ".." component.
	bool IsImportableLocation(const FString& Location)
	{
		if (Location.StartsWith(TEXT("http://"), ESearchCase::IgnoreCase) || Location.StartsWith(TEXT("https://"), ESearchCase::IgnoreCase))
		{
			return !HasControlOrQuote(Location);
		}
		// Text without an http or https scheme is judged as a disk path, so an address with
		// another scheme has to pass the folder check too.
		return FVornicVRPackageManager::IsInsideViewerFolders(Location);
	}

	// Writes the text as UTF-8 to a new file readable by the user alone.
	bool WritePrivateFile(const FString& Path, const FString& Text)
	{
		// FILEWRITE_NoReplaceExisting makes the save fail when the path already exists, so the
		// caller gets false and the existing file keeps its content.
		return FFileHelper::SaveStringToFile(Text, *Path, FFileHelper::EEncodingOptions::ForceUTF8WithoutBOM, &IFileManager::Get(),
			FILEWRITE_NoReplaceExisting | FILEWRITE_OwnerOnly);
	}
}

// Both outputs are written for every level. Level 2 gives 1.0 and 450, level 1 gives 0.8 and 350,
// and any other number, negative ones included, gives 0.7 and 305, so no level switches the
// occlusion off.
void AVornicViewerGameState::GetCornerShadingOcclusion(int32 CornerShadingLevel, float& OutIntensity, float& OutRadius)
{
	switch (CornerShadingLevel)
	{
	case 2:
		OutIntensity = 1.0f;
		OutRadius = 450.0f;
		break;
	case 1:
		OutIntensity = 0.8f;
		OutRadius = 350.0f;
		break;
	default:
		OutIntensity = 0.7f;
		OutRadius = 305.0f;
		break;
	}
}

// Moves the result of a finished read into StartData and the render infos. SetupScene3D takes its
// start pose, fallback navigation mode and fly and explore flags from there, so this has to run
// before that set-up.
void AVornicViewerGameState::OnSceneOpen(const FVornicReaderEventData& Data)
{
	if (SceneManagerInstance)
	{
		SceneManagerInstance->SetSceneLightsPowerFactor(Data.SceneLightsPowerFactor, true);
	}

	StartVRCamera = Data.StartCamera360;
	StartData.bHasStartView = Data.bHasStartingPose;
	StartData.bEnableVRFlying = Data.bEnableVRFlying;
	StartData.bDisableVRFlyingCollision = Data.bDisableVRFlyingCollision;
	StartData.bNoGroundNode = Data.bNoGroundAttribute;
	StartData.DocumentNavigationMode = ToNavigationMode(Data.NavigationMode, StartData.bFlyMode);
	StartData.bExploreMode = IsExploreNavigationMode(Data.NavigationMode);

	UWorld* World = GetWorld();
	// Only a game without networking passes the MR option to its first controller here; servers
	// and clients skip it.
	if (GetNetMode() == NM_Standalone && World)
	{
		if (AVornicController* First = VornicLocalPlayer::GetController<AVornicController>(World))
		{
			First->SetMultiPlayerNavMRModeOption(StartData.bMRMode);
		}
	}

	StartData.StartPosition = Data.StartingPosition;
	StartData.StartDirection = Data.StartingDirection;
	SceneStartLocation = Data.StartingPosition;
	SceneStartDirection = Data.StartingDirection;
	StartData.FieldOfView = Data.PlayerCameraFOV;
	StartData.StartCamera = Data.StartCamera360;
	UnitsFlag = Data.UnitsLabelFlag;

	// A language that is already selected stays. The tag from the start data fills in only while
	// none is selected, so opening another scene does not undo the choice.
	if (SelectedVoiceCommandsLanguageTag.IsEmpty())
	{
		SetSelectedVoiceCommandsLanguageTag(StartData.VoiceCommandsLanguageTag);
	}
	if (SelectedWrittenLanguageTag.IsEmpty())
	{
		SetSelectedWrittenLanguageTag(StartData.WrittenLanguageTag);
	}

	ProcessCatalogs(Data.CatalogURLs);

	const AVornicController* Local = FindLocalController(*this);
	// Also false when no local viewer controller exists, and then both the grass and the ambient
	// occlusion at the end are skipped.
	const bool bLocalDesktop = Local && Local->DeviceData.DeviceCategory == EDeviceCategory::eDesktopComputer;
	if (bLocalDesktop)
	{
		ProcessGrass();
	}

	// Worked out before the switch because the help catalog depends on it. Modes the switch does
	// not list, eVRMobile and eVROculusMobile among them, leave HelpUrl empty and request no help.
	StartData.NavigationType = StartData.GetNavigationType();
	FString HelpUrl;
	switch (StartData.NavigationType)
	{
	case ENavigationMode::eNone:
	case ENavigationMode::eDesktop:
	case ENavigationMode::eMechanical:
		HelpUrl = HelpCatalogUrl(DesktopHelpUrl, TEXT("DesktopHelpUrl"));
		break;
	case ENavigationMode::eVR:
	case ENavigationMode::eVRFPS:
		HelpUrl = HelpCatalogUrl(VRHelpUrl, TEXT("VRHelpUrl"));
		break;
	default:
		break;
	}
	if (!HelpUrl.IsEmpty())
	{
		ProcessHelpCatalog(HelpUrl);
	}

	// A read without render settings leaves both render infos as they were, and the occlusion
	// below is then computed from the earlier DocumentRenderInfo.
	if (Data.RenderSettings)
	{
		const FVornicRenderInfo& Document = *Data.RenderSettings;
		// Once the scene has started, only the four textures are taken over, so the other values
		// in SceneRenderInfo survive a later read. Before the start the whole document is copied.
		if (bIsSceneStarted)
		{
			SceneRenderInfo.HDRTextureCube = Document.HDRTextureCube;
			SceneRenderInfo.IrradianceMap = Document.IrradianceMap;
			SceneRenderInfo.BackgroundTexture = Document.BackgroundTexture;
			SceneRenderInfo.SphericalTexture = Document.SphericalTexture;
		}
		else
		{
			SceneRenderInfo = Document;
		}
		// Holds the document's complete settings in both cases, so the corner shading below
		// follows the document even in a started scene.
		DocumentRenderInfo = Document;
	}

	// The level's post-process volume takes the document's ambient occlusion on desktop computers.
	APostProcessVolume* Volume = Cast<APostProcessVolume>(GlobalPostProcessVolume.Get());
	if (bLocalDesktop && IsValid(Volume) && Volume->bEnabled)
	{
		float Intensity = 0.0f;
		float Radius = 0.0f;
		GetCornerShadingOcclusion(DocumentRenderInfo.CornerShadingLevel, Intensity, Radius);
		Volume->Settings.AmbientOcclusionIntensity = Intensity;
		Volume->Settings.AmbientOcclusionRadius = Radius;
		// A post-process volume applies only settings whose override flag is set; without these
		// two flags the values above would have no effect.
		Volume->Settings.bOverride_AmbientOcclusionIntensity = true;
		Volume->Settings.bOverride_AmbientOcclusionRadius = true;
	}
}

// Settles the navigation mode in steps, each able to replace the last: the requested mode, the
// document's mode, the standalone headset's mode, the show room's mode. The result goes to the
// local controller. A dedicated server skips the UI, controller and mirror steps.
void AVornicViewerGameState::SetupScene3D(ENavigationMode Navigation)
{
	// Records the mode as requested, before any of the replacements below.
	LastSetupNavigation = Navigation;
	++NumSceneSetups;
	const bool bDedicated = GetNetMode() == NM_DedicatedServer;
	if (!bDedicated && bApplyClipShader && SceneManagerInstance)
	{
		SceneManagerInstance->ApplyClipShaderToScene();
	}

	ENavigationMode Mode = Navigation;
	// The document's mode stands in for eDesktop and eMobile outside portal mode, and for eNone
	// everywhere. A request for eDesktop in portal mode therefore stays eDesktop, and eVR is kept
	// in either case.
	if (((Mode == ENavigationMode::eDesktop || Mode == ENavigationMode::eMobile) && !StartData.bPortalMode) || Mode == ENavigationMode::eNone)
	{
		Mode = StartData.DocumentNavigationMode;
	}

	if (!bDedicated)
	{
		if (UVornicUIManager* UI = GetUIManager())
		{
			if (StartData.bPortalMode)
			{
				UI->ApplyUIMode();
			}
			else
			{
				UI->SetUIMode(EUIMode::eSCENE);
			}
		}

		AVornicController* Local = FindLocalController(*this);
		// Leaving here also skips the render info, the mirror actor and the learning data step
		// further down.
		if (!Local)
		{
			return;
		}
		if (Local->DeviceData.DeviceCategory == EDeviceCategory::eStandaloneHMD)
		{
			// A standalone headset gets this mode whatever was requested or set by the document.
			Mode = ENavigationMode::eVROculusMobile;
		}
		if (AVornicHUD* HUD = Cast<AVornicHUD>(Local->GetHUD()))
		{
			HUD->SetupViewerWidgets();
			if (GetNetMode() == NM_Standalone && StartData.bPortalMode)
			{
				// The second argument strips the prefix the engine puts before level names when
				// playing in the editor, so the comparison with VREntry holds there too.
				const bool bEntryLevel = UGameplayStatics::GetCurrentLevelName(this, true).Equals(TEXT("VREntry"), ESearchCase::CaseSensitive);
				if (!AVornicController::IsVRMode(Local->DeviceData, Mode) && !bEntryLevel)
				{
					HUD->ShowShowRoom();
					Mode = ENavigationMode::eNone;
				}
				// Tests Mode as the block above left it: after the show room set eNone, the
				// question is asked again with eNone.
				if (AVornicController::IsVRMode(Local->DeviceData, Mode) && !bEntryLevel)
				{
					Mode = ENavigationMode::eVROculusMobile;
					HUD->ShowShowRoom();
				}
			}
		}

		// A direction carries yaw and pitch but no roll, so the start view is level. The direction
		// (0, 1, 0), for example, gives a yaw of 90 degrees.
		const FQuat StartRotation = StartData.StartDirection.Rotation().Quaternion();
		Local->SetNavigationType(Mode, StartData.StartPosition, StartRotation);
		// Asked after SetNavigationType, so the UI follows the mode the controller ended up in
		// rather than the one requested.
		if (UVornicUIManager* UI = GetUIManager())
		{
			UI->SetIsVRMode(Local->IsVRMode());
		}
		// The fly and explore flags are only ever switched on here; a false flag makes no call and
		// leaves the controller's state alone.
		if (StartData.bFlyMode)
		{
			Local->SetFlyMode(true);
		}
		if (StartData.bExploreMode)
		{
			Local->SetExploreMode(true);
		}
	}

	// The engine calls a C++ rep notify only on clients that receive the value, so the machine
	// that set it has to call the function itself.
	OnRep_SceneRenderInfo();

	UWorld* World = GetWorld();
	if (!bDedicated && World)
	{
		// The world needs one mirror actor, and the search keeps a repeated set-up from adding a
		// second. AlwaysSpawn creates it at the origin even if something already stands there.
		bool bHasMirror = false;
		for (TActorIterator<AVornicMirrorCaptures> It(World); It; ++It)
		{
			bHasMirror = true;
			break;
		}
		if (!bHasMirror)
		{
			FActorSpawnParameters Params;
			Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
			World->SpawnActor<AVornicMirrorCaptures>(FVector::ZeroVector, FRotator::ZeroRotator, Params);
		}
	}

	HandleHasLearningDataOnSceneStart();
}

void AVornicViewerGameState::SetupScene360(ENavigationMode Navigation)
{
	LastSetupNavigation = Navigation;
	++NumSceneSetups;
	// In portal mode the UI mode and the scene manager's 360 preparation are left out, while the
	// cameras below are still shown and the start camera is loaded.
	if (!StartData.bPortalMode)
	{
		if (UVornicUIManager* UI = GetUIManager())
		{
			UI->SetUIMode(EUIMode::eSCENE);
		}
		if (SceneManagerInstance)
		{
			SceneManagerInstance->SetupSceneManagerFor360();
		}
	}
	if (SceneManagerInstance)
	{
		SceneManagerInstance->ShowVRCameras(true, false);
		SceneManagerInstance->Load360StartCamera();
	}

	UWorld* World = GetWorld();
	AVornicController* First = VornicLocalPlayer::GetController<AVornicController>(World);
	if (!First)
	{
		return;
	}
	AVornicHUD* HUD = Cast<AVornicHUD>(First->GetHUD());
	if (HUD)
	{
		HUD->SetupViewerWidgets();
	}
	// The controller gets e360 whatever was requested; the requested mode only decides whether VR
	// viewing is added below.
	First->SetNavigationType(ENavigationMode::e360, FVector::ZeroVector, FQuat::Identity);
	if (Navigation == ENavigationMode::eVR || Navigation == ENavigationMode::eVRFPS || Navigation == ENavigationMode::eVRMobile
		|| Navigation == ENavigationMode::eVROculusMobile)
	{
		First->SetVR360(true);
		if (HUD)
		{
			HUD->HideBackGUI();
		}
	}
}

// Sorts the locations by extension, ignoring case. A .vrcatalog becomes an item at once, a
// .vrcataloglist is requested and handed the root node, and other extensions are ignored.
void AVornicViewerGameState::ProcessCatalogs(TArray<FString> Catalogs)
{
	if (!VornicDataInstance)
	{
		return;
	}
	TArray<UVornicCatalogItem*> Items;
	for (const FString& Location : Catalogs)
	{
		const FString Extension = FPaths::GetExtension(Location);
		if (Extension.Equals(TEXT("vrcatalog"), ESearchCase::IgnoreCase))
		{
			Items.Add(MakeCatalogItem(VornicDataInstance, Location, VornicDataInstance->GetCatalogsRootNode()));
		}
		else if (Extension.Equals(TEXT("vrcataloglist"), ESearchCase::IgnoreCase))
		{
			bool bNetwork = false;
			const FString Resolved = FOnlineSubsystemVornicUtils::ResolveUrl(Location, bNetwork);
			// Held weakly because the scene, and the data store with it, may be gone before a
			// requested list arrives.
			const TWeakObjectPtr<UVornicCatalogItem> Root = VornicDataInstance->GetCatalogsRootNode();
			if (bNetwork)
			{
				FVornicVRCatalogManager::Get().RequestCatalogListFromUrl(Resolved, Root);
			}
			else
			{
				FVornicVRCatalogManager::Get().RequestCatalogListFromFile(Resolved, Root);
			}
		}
	}
	// Called even when Items is empty. Catalogs named by a .vrcataloglist are not among the items,
	// since those lists went to the catalog manager.
	VornicDataInstance->SetAllCatalogs(Items);
}

void AVornicViewerGameState::ProcessHelpCatalog(FString Url)
{
	// Help is a single catalog: a .vrcataloglist or any other extension is ignored.
	if (!VornicDataInstance || !FPaths::GetExtension(Url).Equals(TEXT("vrcatalog"), ESearchCase::IgnoreCase))
	{
		return;
	}
	UVornicCatalogItem* Item = MakeCatalogItem(VornicDataInstance, Url, nullptr);
	// The unloaded item is set as the help root first and serves as a placeholder until the
	// request ends and Done passes the filled item to ReplaceHelpRootNode.
	VornicDataInstance->SetRootHelpCatalogs(Item);
	bool bNetwork = false;
	const FString Resolved = FOnlineSubsystemVornicUtils::ResolveUrl(Item->Url, bNetwork);
	// A weak lambda is not run once its object is destroyed, so an answer that arrives after the
	// scene has closed changes nothing.
	const FOnVornicCatalogLoaded Done = FOnVornicCatalogLoaded::CreateWeakLambda(VornicDataInstance,
		[Data = TWeakObjectPtr<UVornicData>(VornicDataInstance)](int32 Code, UVornicCatalogItem* Filled, UVornicCatalogItem* Parent) {
			if (UVornicData* Live = Data.Get())
			{
				Live->ReplaceHelpRootNode(Code, Filled, Parent);
			}
		});
	if (bNetwork)
	{
		FVornicVRCatalogManager::Get().RequestCatalogFromUrl(Resolved, Item, Done);
	}
	else
	{
		FVornicVRCatalogManager::Get().RequestCatalogFromFile(Resolved, Item, Done);
	}
}

void AVornicViewerGameState::ProcessGrass()
{
	if (!VornicDataInstance)
	{
		return;
	}
	for (AVornicGrassGenerator* Generator : VornicDataInstance->GetAllGrassGenerators())
	{
		Generator->GenerateGrass();
	}
}

// Turns a link into the option string for LoadLevel. Learning launch values go into a JSON file,
// and the options carry just that file's path.
void AVornicViewerGameState::OpenModelWithModelData(FExternalModelData Data)
{
	if (HasControlOrQuote(Data.Package))
	{
		UE_LOG(LogVornicSceneOpen, Warning, TEXT("A linked scene path holds a quote or a control character; it is not opened"));
		return;
	}
	FString Extra;
	// Only the exact text true counts; True or 1 opens the scene without a learning launch.
	if (Data.IsTCAPI.Equals(TEXT("true"), ESearchCase::CaseSensitive))
	{
		Extra = TEXT("-tcapi");
		TSharedRef<FJsonObject> Json = MakeShared<FJsonObject>();
		const TPair<const TCHAR*, const FString*> Members[] = {
			{TEXT("actor"), &Data.Actor},
			{TEXT("context"), &Data.Context},
			{TEXT("registration"), &Data.Registration},
			{TEXT("endpoint"), &Data.Endpoint},
			{TEXT("auth"), &Data.Auth},
			{TEXT("pkg_guid"), &Data.PackageGuid},
			{TEXT("lesson_guid"), &Data.LessonGuid},
		};
		for (const TPair<const TCHAR*, const FString*>& Member : Members)
		{
			// Empty values are left out, so a reader of the file can tell a missing member from a
			// given one.
			if (!Member.Value->IsEmpty())
			{
				Json->SetStringField(Member.Key, *Member.Value);
			}
		}
		FVornicLMSLaunch::FromUrl(Data.LaunchUrl).WriteToJson(Json);

		FString Text;
		const TSharedRef<TJsonWriter<>> Writer = TJsonWriterFactory<>::Create(&Text);
		const FString Directory = FVornicVRPackageManager::Get().GetDataDirectory();
		// A fresh GUID gives each launch its own file name, which suits WritePrivateFile, as that
		// refuses to replace a file.
		const FString Path = Directory + TEXT("/") + FGuid::NewGuid().ToString(EGuidFormats::Digits) + TEXT(".json");
		// The order matters: Serialize fills Text before it is written, and the test for an empty
		// directory stops the path from becoming a file in the root folder. After a failure the
		// level still loads, with -tcapi but without -tcjson.
		if (FJsonSerializer::Serialize(Json, Writer) && !Directory.IsEmpty() && WritePrivateFile(Path, Text))
		{
			Extra += FString::Printf(TEXT(" -tcjson=\"%s\""), *Path);
		}
		else
		{
			UE_LOG(LogVornicSceneOpen, Warning, TEXT("The learning launch file could not be written"));
		}
	}
	// For a package P with a launch file F the result is scene="P"  -tcapi -tcjson="F"; the empty
	// middle argument accounts for the double space.
	const FString Options = FString::Printf(TEXT("scene=\"%s\" %s %s"), *Data.Package, TEXT(""), *Extra);
	if (UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(GetGameInstance()))
	{
		GameInstance->LoadLevel(Options);
	}
}

void AVornicViewerGameState::SaveLevel(FString Argument)
{
	// Scripts reach this too: only files inside the package and data folders are written (the
	// writer checks the location).
	UWorld* World = GetWorld();
	// The game mode exists only on the server or in a standalone game, so a call on a client saves
	// nothing.
	if (const AVornicViewerGameMode* GameMode = World ? World->GetAuthGameMode<AVornicViewerGameMode>() : nullptr)
	{
		GameMode->SaveScene(MoveTemp(Argument), this);
	}
}

// With a live controller the scene is placed in front of its view. Without one the location stays
// zero and bNoTransform tells the placement that no position was chosen.
void AVornicViewerGameState::ImportLevel(FString Argument, AVornicController* Controller)
{
	FVector Location = FVector::ZeroVector;
	bool bNoTransform = true;
	if (IsValid(Controller) && !Controller->IsActorBeingDestroyed())
	{
		const IVornicCharacterInterface* Character = dynamic_cast<const IVornicCharacterInterface*>(Controller->GetPawn());
		// A controller whose pawn is missing or has no viewer interface imports nothing, rather
		// than placing the scene at the origin.
		if (!Character)
		{
			return;
		}
		FVector ViewLocation;
		FRotator ViewRotation;
		Character->GetView(ViewLocation, ViewRotation);
		// 400 units are four metres. A view from (0, 0, 170) along the X axis places the scene at
		// (400, 0, 170).
		Location = ViewLocation + ViewRotation.Vector() * 400.0;
		bNoTransform = false;
	}
	// Quotes around a path are dropped before the check, so the text that is checked is the same
	// text that is opened.
	const FString Path = Argument.Replace(TEXT("\""), TEXT(""));
	if (!IsImportableLocation(Path))
	{
		UE_LOG(LogVornicSceneOpen, Warning, TEXT("A scene outside the package and data folders is not imported"));
		return;
	}
	// The rotation stays identity: the imported scene keeps its own orientation and does not turn
	// towards the viewer.
	const FTransform Transform(FQuat::Identity, Location, FVector::OneVector);
	if (AVornicPlacementActor* Placement = AVornicPlacementActor::Spawn(this, Path, Transform, bNoTransform, false))
	{
		Placement->Start();
	}
}

void AVornicViewerGameState::GetVRZimFromInternet(FString /*link*/, FString /*guidOfPackage*/)
{
}

void AVornicViewerGameState::SetActiveCatalogGuid(FString /*guid*/)
{
}
