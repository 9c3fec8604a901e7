/*
 * Carries a scene from launch to its opening: asks for language and mode, resolves the address,
 * downloads or opens the package, reads the scene file and gives the result to the game state. The
 * steps are linked by callbacks, so each handler either starts the next step, waits for a dialog
 * or ends in OnOperationFailed. Url, bIsLocalFile, DownloadProgressMarker, the two language tags
 * and bFailed carry what later steps need to know about earlier ones. Alongside, the pawn handles
 * headset view, hands and pointers, which SetVREnabled switches on, and the loading screen, shown
 * in the viewport or on a panel in the world.
 */
#include "Readers/VornicLoadingPawn.h"

#include "Characters/VornicLocalPlayer.h"
#include "Managers/VornicVRPackageGameManager.h"

#include "Camera/CameraComponent.h"
#include "Characters/VornicVRActor.h"
#include "Components/WidgetInteractionComponent.h"
#include "EnhancedInputComponent.h"
#include "EnhancedInputSubsystems.h"
#include "EnhancedPlayerInput.h"
#include "Engine/Engine.h"
#include "Engine/GameEngine.h"
#include "Engine/GameViewportClient.h"
#include "Engine/LocalPlayer.h"
#include "HeadMountedDisplayFunctionLibrary.h"
#include "InputAction.h"
#include "InputMappingContext.h"
#include "Interaction/VornicInputHandler.h"
#include "Interaction/VornicInteractionHandler.h"
#include "MotionControllerComponent.h"
#include "Camera/PlayerCameraManager.h"
#include "Characters/VornicController.h"
#include "Characters/VornicHeadsetHands.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "GUI/Loading/VornicLoadingRoot.h"
#include "DEZ/VornicxAPI.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "HAL/FileManager.h"
#include "Internationalization/StringTable.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicAsyncTaskManager.h"
#include "Managers/VornicHardwareManager.h"
#include "Managers/VornicStartWMRVRTask.h"
#include "Managers/VornicLoginManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "OnlineSubsystemVornicUtils.h"
#include "Package/VRPackageMetaData.h"
#include "Readers/Vornic360ImageReader.h"
#include "Readers/VornicPackageLanguages.h"
#include "Readers/VornicProtoSimReader.h"
#include "Readers/VornicReaderActor.h"
#include "Rest/VornicRestCommands.h"
#include "Rest/VornicRestManager.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "System/VornicGameInstance.h"
#include "System/VornicRIZiziriGlobals.h"
#include "System/VornicLocalPackage.h"
#include "System/VornicRIZiziriTypes.h"
#include "System/VornicViewerGameState.h"
#include "TimerManager.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicLoadingPawn, Log, All);

namespace
{
	const FName ViewerTextTable(TEXT("/Game/StringTables/NewStrings.NewStrings"));
	const FName ServerTextTable(TEXT("/Game/StringTables/ServerMessages.ServerMessages"));

	// OutText counts only when this returns true. An empty key or a table that can't be loaded
	// gives false, so callers can chain several tables with ||.
	bool FindTableText(const FName Table, const FString& Key, FString& OutText)
	{
		const FStringTableConstPtr Found = FStringTableRegistry::Get().FindOrLoadStringTable(Table, EStringTableLoadingPolicy::FindOrLoad);
		return Found.IsValid() && !Key.IsEmpty() && Found->GetSourceString(Key, OutText);
	}

	// The host part of an http(s) address, empty for anything else.
	FString HttpHost(const FString& Url)
	{
		FString Rest;
		if (Url.StartsWith(TEXT("http://"), ESearchCase::IgnoreCase))
		{
			Rest = Url.Mid(7);
		}
		else if (Url.StartsWith(TEXT("https://"), ESearchCase::IgnoreCase))
		{
			Rest = Url.Mid(8);
		}
		else
		{
			return FString();
		}
		int32 End = Rest.Len();
		for (int32 Index = 0; Index < Rest.Len(); ++Index)
		{
			const TCHAR C = Rest[Index];
			if (C == TEXT('/') || C == TEXT('?') || C == TEXT('#'))
			{
				End = Index;
				break;
			}
		}
		FString Authority = Rest.Left(End);
		int32 At = INDEX_NONE;
		// User info goes before the port is cut, because it may hold a colon itself: "me:pw@box"
		// gives "box" in this order, but would give "me" if the colon were handled first.
		if (Authority.FindLastChar(TEXT('@'), At))
		{
			Authority = Authority.Mid(At + 1);
		}
		int32 Colon = INDEX_NONE;
		if (Authority.FindLastChar(TEXT(':'), Colon))
		{
			Authority = Authority.Left(Colon);
		}
		return Authority;
	}

	// A desktop sharing packages on the local network: no web-service check, its own headers.
	bool SkipsDownloadCheck(const FString& Url)
	{
		// A file path or any other address without http(s) has an empty host, so it never counts
		// as a local sharing desktop.
		const FString Host = HttpHost(Url);
		return !Host.IsEmpty() && VornicLocalPackage::IsPrivateHost(Host);
	}

	// Goes with each package request that RequestPackageFromUrl makes. Hosts outside the private
	// network get an empty map, so no extra headers.
	TMap<FString, FString> DownloadHeadersFor(const FString& Url)
	{
		return SkipsDownloadCheck(Url) ? VornicLocalPackage::RequestHeaders(Url) : TMap<FString, FString>();
	}

	// Returns a default-made FDeviceData when there is no hardware manager, so callers can read
	// its fields without a null check.
	FDeviceData CurrentDevice()
	{
		const FVornicHardwareManager* Hardware = FVornicHardwareManager::Get();
		return Hardware ? Hardware->GetDeviceData() : FDeviceData();
	}

	// On a desktop computer the controller takes both game and interface input with the cursor shown
	// (the mouse is not locked to the viewport and stays visible while captured).
	void ApplyDesktopInput(APlayerController* Controller)
	{
		if (!Controller || CurrentDevice().DeviceCategory != EDeviceCategory::eDesktopComputer)
		{
			return;
		}
		FInputModeGameAndUI Mode;
		Mode.SetLockMouseToViewportBehavior(EMouseLockMode::DoNotLock);
		Mode.SetHideCursorDuringCapture(false);
		Controller->SetInputMode(Mode);
		Controller->SetShowMouseCursor(true);
		// The cursor starts in the middle of the loading screen.
		const ULocalPlayer* Local = Controller->GetLocalPlayer();
		// A controller without a local player or viewport still gets the input mode above; just
		// the cursor placement is left out.
		if (UGameViewportClient* Viewport = Local ? Local->ViewportClient.Get() : nullptr)
		{
			FVector2D Size;
			Viewport->GetViewportSize(Size);
			// Halves are rounded down to whole pixels: a viewport 1921 wide puts the cursor at x =
			// 960.
			Viewport->SetMousePosition(FVector2D(FMath::FloorToInt32(Size.X / 2.0), FMath::FloorToInt32(Size.Y / 2.0)));
		}
	}

	// The new portal's screens stay on screen in VR on every device but a standalone headset.
	bool KeepsScreenInVR()
	{
		return UVornicNewPortalController::IsNewPortalEnabled() && CurrentDevice().DeviceCategory != EDeviceCategory::eStandaloneHMD;
	}

	// Walks from the context object to the launch data; if any link of that chain is null the
	// result is an empty string, the same as a launch that names no local package.
	FString LaunchLocalPackage(const UObject* Context)
	{
		const UWorld* World = Context ? Context->GetWorld() : nullptr;
		UVornicGameInstance* GameInstance = World ? Cast<UVornicGameInstance>(World->GetGameInstance()) : nullptr;
		const TSharedPtr<FLaunchData> Run = GameInstance ? GameInstance->GetRunData() : nullptr;
		return Run ? Run->LocalPackage : FString();
	}
}

// Maps the download onto the first 65 percent of the bar in whole numbers: 50 gives 32 and 100
// gives 65. The floor of 2 equals what is shown when the request starts, so a download at 3
// percent, which works out as 1, doesn't move the bar back.
int32 VornicDownloadProgressPercent(int32 DownloadPercent)
{
	return FMath::Max(2, DownloadPercent * 65 / 100);
}

// Continues where VornicDownloadProgressPercent ends, with the remaining 35 percent for reading: 0
// gives 65, 50 gives 82 and 100 gives 100. The 65 in both functions has to stay the same or the
// bar jumps between the two phases.
int32 VornicReadAfterDownloadPercent(int32 ReadPercent)
{
	return 65 + ReadPercent * 35 / 100;
}

// Error is a string table key, not a finished text. The viewer table is searched before the server
// table, so it wins when both know the key. An unknown key is put in parentheses after the general
// message, and an empty one gives the general message alone.
FString VornicLoadingErrorText(const FString& Error)
{
	FString Text;
	if (FindTableText(ViewerTextTable, Error, Text) || FindTableText(ServerTextTable, Error, Text))
	{
		return Text;
	}
	FString Generic;
	// When the table can't be loaded or lacks the entry, the key itself is shown, so the user
	// never gets an empty error.
	if (!FindTableText(ViewerTextTable, TEXT("StartModelFailed"), Generic))
	{
		Generic = TEXT("StartModelFailed");
	}
	return Error.IsEmpty() ? Generic : FString::Printf(TEXT("%s (%s)"), *Generic, *Error);
}

bool VornicReadPackageLanguages(const FString& Folder, TMap<FString, FString>& VoiceLanguages, TMap<FString, FString>& WrittenLanguages)
{
	return ReadPackageLanguages(Folder, VoiceLanguages, WrittenLanguages);
}

AVornicLoadingPawn::AVornicLoadingPawn()
{
	bReplicates = false;
	PrimaryActorTick.bCanEverTick = true;
	// Ticking serves the headset panel and the hand beams, so it stays off until SetVREnabled
	// turns it on.
	PrimaryActorTick.bStartWithTickEnabled = false;
	PrimaryActorTick.SetTickFunctionEnable(false);
	BaseEyeHeight = 100.0f;
	USceneComponent* Root = CreateDefaultSubobject<USceneComponent>(TEXT("TheRoot"));
	SetRootComponent(Root);
	OriginComponent = CreateDefaultSubobject<USceneComponent>(TEXT("OriginComponent"));
	OriginComponent->SetupAttachment(Root);
	// Height of the view without a headset. SetVREnabled swaps this value for -90 in VR and puts
	// 180 back when VR is turned off.
	OriginComponent->SetRelativeLocation(FVector(0.0, 0.0, 180.0));
	PawnCamera = CreateDefaultSubobject<UCameraComponent>(TEXT("360Camera"));
	PawnCamera->SetupAttachment(OriginComponent);
	PawnCamera->bUsePawnControlRotation = false;
	PawnCamera->bLockToHmd = true;

	LeftMotionControllerComp = CreateDefaultSubobject<UMotionControllerComponent>(TEXT("LeftMotionController"));
	RightMotionControllerComp = CreateDefaultSubobject<UMotionControllerComponent>(TEXT("RightMotionController"));
	// Both controllers hang under the same origin as the camera, so a change of the origin's
	// height moves head and hands together.
	for (UMotionControllerComponent* Controller : {LeftMotionControllerComp, RightMotionControllerComp})
	{
		Controller->SetupAttachment(OriginComponent);
		Controller->SetCollisionEnabled(ECollisionEnabled::NoCollision);
		Controller->bDisableLowLatencyUpdate = false;
	}
	LeftMotionControllerComp->SetTrackingMotionSource(FName(TEXT("Left")));
	RightMotionControllerComp->SetTrackingMotionSource(FName(TEXT("Right")));

	InputHandler = CreateDefaultSubobject<UVornicInputHandler>(TEXT("VornicInputHandler"));
	InteractionHandler = CreateDefaultSubobject<UVornicInteractionHandler>(TEXT("InteractionHandler"));
	InteractionHandler->SetInteractions({0, 1, 2, RightHandId, LeftHandId});
	InteractionHandler->SetOverlaps({0, 1, 2, RightHandId, LeftHandId});
	InteractionHandler->SetInteractionFlags(2, 0);

	// The input assets are loaded by path and may come back null; PossessedBy and
	// SetupPlayerInputComponent test each of them before use.
	InputMappingContext = LoadObject<UInputMappingContext>(nullptr, TEXT("/Game/Input/MC_Input"));
	IAInteract2 = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_Interact2"));
	IAInteract3 = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_Interact3"));

	WidgetInteraction = CreateDefaultSubobject<UWidgetInteractionComponent>(TEXT("WidgetInteraction"));
	WidgetInteraction->SetupAttachment(Root);
	// With a custom source the component does no trace of its own and works from a hit result
	// handed to it. It starts inactive and is switched on by SetWidgetInteractionActive when the
	// pawn is possessed.
	WidgetInteraction->InteractionSource = EWidgetInteractionSource::Custom;
	WidgetInteraction->InteractionDistance = 10000.0f;
	WidgetInteraction->SetAutoActivate(false);
}

// Also the clean-up after a successful load, since FinishLoading ends by destroying the pawn. The
// timer goes first so that a pending error countdown can't fire during the teardown.
void AVornicLoadingPawn::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	if (UWorld* World = GetWorld())
	{
		World->GetTimerManager().ClearTimer(ErrorTimer);
	}
	DestroyHands();
	// A widget in the viewport isn't removed along with the pawn that created it, so it has to be
	// taken off here. In VR the root is shown by the panel actor, which is destroyed below.
	if (LoadingRoot && !bVREnabled)
	{
		LoadingRoot->RemoveFromParent();
	}
	if (IsValid(LoadingGUIActor))
	{
		LoadingGUIActor->Destroy();
	}
	LoadingGUIActor = nullptr;
	Super::EndPlay(EndPlayReason);
}

void AVornicLoadingPawn::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	if (!bVREnabled)
	{
		return;
	}
	if (IsValid(LoadingGUIActor))
	{
		FVector Location;
		FRotator Rotation;
		// Just the rotation is passed on; the panel is attached to this pawn, and the location
		// isn't needed here.
		GetView(Location, Rotation);
		LoadingGUIActor->UpdateWithView(Rotation.Quaternion(), DeltaSeconds);
	}
	// A hand that points at something it can use shows its beam.
	for (const int32 Id : {RightHandId, LeftHandId})
	{
		AVornicVRActor* Hand = GetHand(Id);
		if (!Hand || !InteractionHandler || !InteractionHandler->IsInteractionEnabled(Id))
		{
			continue;
		}
		// This is more than a query: the trace behind it also redraws the hand's beam, so calling
		// it once per frame keeps the beam's end up to date.
		if (CanVRInteract(Id))
		{
			Hand->ShowBeam(true, true);
			InteractionHandler->SetInteractionFlags(Id, 1);
		}
		else
		{
			Hand->ShowBeam(false, true);
		}
	}
}

void AVornicLoadingPawn::PossessedBy(AController* NewController)
{
	Super::PossessedBy(NewController);
	const UWorld* World = GetWorld();
	// Input is set up on the controller that VornicLocalPlayer finds for this world, not on
	// NewController, and is left out when there is none of the right class.
	AVornicController* First = VornicLocalPlayer::GetController<AVornicController>(World);
	if (First)
	{
		ULocalPlayer* Local = First->GetLocalPlayer();
		if (UEnhancedInputLocalPlayerSubsystem* Input = Local ? Local->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>() : nullptr)
		{
			// Mappings left by whatever was controlled before are dropped first, so their keys
			// don't act during loading.
			Input->ClearAllMappings();
			if (InputMappingContext)
			{
				FModifyContextOptions Options;
				// A key still held down while the pawn takes over is ignored until it is released;
				// otherwise the press that launched the scene could also count as a click on the
				// loading screen.
				Options.bIgnoreAllPressedKeysUntilRelease = true;
				Input->AddMappingContext(InputMappingContext, 0, Options);
			}
		}
		ApplyDesktopInput(First);
	}
	// Hands don't have to exist yet. The user index 0 is remembered in ActiveWidgetUserIndex, and
	// OnControllerSetupCompleted applies it to a hand that arrives later.
	SetWidgetInteractionActive(true, 0);
}

void AVornicLoadingPawn::SetupPlayerInputComponent(UInputComponent* PlayerInputComponent)
{
	Super::SetupPlayerInputComponent(PlayerInputComponent);
	UEnhancedInputComponent* Input = Cast<UEnhancedInputComponent>(PlayerInputComponent);
	// Touch screens get no hand bindings, and neither does an input component that isn't the
	// enhanced kind.
	if (!Input || CurrentDevice().DeviceCategory == EDeviceCategory::eTouchScreen)
	{
		return;
	}
	if (IAInteract2)
	{
		// The hand's id is stored with the binding as an extra argument, which lets both hands
		// share one pair of handlers: IAInteract2 passes RightHandId and IAInteract3 passes
		// LeftHandId.
		Input->BindAction(IAInteract2, ETriggerEvent::Started, this, &AVornicLoadingPawn::BeginVRInteraction, RightHandId);
		Input->BindAction(IAInteract2, ETriggerEvent::Completed, this, &AVornicLoadingPawn::EndVRInteraction, RightHandId);
	}
	if (IAInteract3)
	{
		Input->BindAction(IAInteract3, ETriggerEvent::Started, this, &AVornicLoadingPawn::BeginVRInteraction, LeftHandId);
		Input->BindAction(IAInteract3, ETriggerEvent::Completed, this, &AVornicLoadingPawn::EndVRInteraction, LeftHandId);
	}
}

// Hands ----------------------------------------------------------------------------------------------

AVornicVRActor* AVornicLoadingPawn::GetHand(int32 Id) const
{
	// Ids other than the two hand ids give null, and so does a hand that is being destroyed, so
	// callers need just a null check.
	AVornicVRActor* Hand = Id == RightHandId ? RightHandController : (Id == LeftHandId ? LeftHandController : nullptr);
	return IsValid(Hand) ? Hand : nullptr;
}

void AVornicLoadingPawn::DestroyHands()
{
	// Iterates over the addresses of the members, not their values, because each pointer must also
	// be set to null. SpawnMissing is given these same members when VR is switched on again.
	for (AVornicVRActor** Hand : {&RightHandController, &LeftHandController})
	{
		if (IsValid(*Hand))
		{
			(*Hand)->Destroy();
		}
		*Hand = nullptr;
	}
}

// Needs a world, a headset and an AVornicController in possession of this pawn, and otherwise does
// nothing. The finished hands are reported through OnControllerSetupCompleted.
void AVornicLoadingPawn::CreateMotionControllers()
{
	const FDeviceData Device = CurrentDevice();
	if (!GetWorld() || !GetSimController() || !Device.bHasHMD)
	{
		return;
	}
	VornicHeadsetHands::SpawnMissing(*this, Device, RightHandController, RightMotionControllerComp, LeftHandController,
		LeftMotionControllerComp, [this](AVornicVRActor* Hand, EControllerHand Side) { OnControllerSetupCompleted(Hand, Side); });
}

void AVornicLoadingPawn::OnControllerSetupCompleted(AVornicVRActor* Hand, EControllerHand Side)
{
	if (!IsValid(Hand) || (Side != EControllerHand::Left && Side != EControllerHand::Right))
	{
		return;
	}
	const bool bLeft = Side == EControllerHand::Left;
	(bLeft ? LeftHandController : RightHandController) = Hand;
	UWidgetInteractionComponent* Pointer = Hand->WidgetInteraction;
	if (!Pointer)
	{
		return;
	}
	// Each hand's pointer uses the hand's id as its index, so presses and hovers of the two hands
	// are kept apart in the user interface.
	Pointer->PointerIndex = float(bLeft ? LeftHandId : RightHandId);
	// A hand can be ready after the pointers were switched on or off, so it takes over the current
	// state here: -1 means inactive, any other value is the virtual user to act for.
	if (ActiveWidgetUserIndex != -1)
	{
		Pointer->VirtualUserIndex = ActiveWidgetUserIndex;
		Pointer->Activate();
	}
	else
	{
		Pointer->Deactivate();
	}
}

// Marks the pressed hand as the interacting one and unmarks the other. This happens before the
// GetEnableInteract test, so the hands change roles even while the controller has interaction
// turned off.
void AVornicLoadingPawn::BeginVRInteraction(int32 Id)
{
	if (!bVREnabled)
	{
		return;
	}
	// Any id other than RightHandId is treated as the left hand in these two lookups.
	if (AVornicVRActor* Other = GetHand(Id == RightHandId ? LeftHandId : RightHandId))
	{
		Other->SetInteraction(false);
	}
	if (AVornicVRActor* Hand = GetHand(Id == RightHandId ? RightHandId : LeftHandId))
	{
		Hand->SetInteraction(true);
	}
	const AVornicController* Controller = GetSimController();
	if (!Controller || !Controller->GetEnableInteract())
	{
		return;
	}
	if (InteractionHandler && InteractionHandler->IsInteractionEnabled(Id))
	{
		InteractionHandler->BeginInteraction(Id, Id, TriggerChannel::Channel_Null);
	}
}

// Ends the interaction but leaves the hand marked: the mark moves when BeginVRInteraction runs for
// the other hand.
void AVornicLoadingPawn::EndVRInteraction(int32 Id)
{
	if (!bVREnabled)
	{
		return;
	}
	const AVornicController* Controller = GetSimController();
	if (!Controller || !Controller->GetEnableInteract())
	{
		return;
	}
	if (InteractionHandler && InteractionHandler->IsInteractionEnabled(Id))
	{
		InteractionHandler->EndInteraction(Id);
	}
}

// Traces on ECC_GameTraceChannel1 from the given hand and reports whether something was hit.
// Without an AVornicController no trace is made and the beam stays as it was.
bool AVornicLoadingPawn::CanVRInteract(int32 Id)
{
	if (!GetSimController())
	{
		return false;
	}
	FHitResult Hit;
	const bool bHit = GetHitTargetByChannel(Hit, ECC_GameTraceChannel1, Id);
	if (bHit && GEngine && Hit.GetActor())
	{
		// The fixed key makes a new message replace the previous one on screen, so repeated traces
		// don't fill it with lines.
		GEngine->AddOnScreenDebugMessage(35, 10.0f, FColor::Red, TEXT("Hit Actor ") + Hit.GetActor()->GetName());
	}
	return bHit;
}

bool AVornicLoadingPawn::GetHitTarget(FHitResult& OutHit, int32 InteractionId)
{
	AVornicVRActor* Hand = GetHand(InteractionId);
	if (!Hand)
	{
		return false;
	}
	const bool bHit = Hand->GetVRHitResult(OutHit, AVornicVRActor::BeamTraceLength);
	if (bHit && GEngine && OutHit.GetActor())
	{
		GEngine->AddOnScreenDebugMessage(66, 10.0f, FColor::Red, TEXT("GetHitTarget =") + OutHit.GetActor()->GetName());
	}
	// Runs for a miss as well as a hit, so the beam follows the hand when it points at nothing.
	Hand->UpdateInteractionBeam(OutHit);
	return bHit;
}

// Does the same work as GetHitTarget but limits the trace to one collision channel. Both return
// false, with OutHit untouched, when the hand doesn't exist.
bool AVornicLoadingPawn::GetHitTargetByChannel(FHitResult& OutHit, ECollisionChannel Channel, int32 InteractionId)
{
	AVornicVRActor* Hand = GetHand(InteractionId);
	if (!Hand)
	{
		return false;
	}
	const bool bHit = Hand->GetVRHitResultByChannel(OutHit, Channel, AVornicVRActor::BeamTraceLength);
	if (bHit && GEngine && OutHit.GetActor())
	{
		GEngine->AddOnScreenDebugMessage(66, 10.0f, FColor::Red, TEXT("GetVRHitResultByChannel =") + OutHit.GetActor()->GetName());
	}
	Hand->UpdateInteractionBeam(OutHit);
	return bHit;
}

// Falls back to the pawn's own pointer for any id that isn't a hand, for a missing hand and for a
// hand without a pointer component.
UWidgetInteractionComponent* AVornicLoadingPawn::GetWidgetInteraction(int32 PointerId) const
{
	const AVornicVRActor* Hand = PointerId == RightHandId || PointerId == LeftHandId ? GetHand(PointerId) : nullptr;
	return Hand && Hand->WidgetInteraction ? Hand->WidgetInteraction : WidgetInteraction;
}

void AVornicLoadingPawn::SetWidgetInteractionActive(bool bActive, int32 UserIndex)
{
	// Missing hands become null entries, which the loop skips along with pointers already in the
	// wanted state.
	UWidgetInteractionComponent* const Pointers[] = {WidgetInteraction, LeftHandController && IsValid(LeftHandController) ? LeftHandController->WidgetInteraction : nullptr,
		RightHandController && IsValid(RightHandController) ? RightHandController->WidgetInteraction : nullptr};
	for (UWidgetInteractionComponent* Pointer : Pointers)
	{
		if (!Pointer || Pointer->IsActive() == bActive)
		{
			continue;
		}
		if (bActive)
		{
			Pointer->VirtualUserIndex = UserIndex;
			Pointer->Activate();
		}
		else
		{
			Pointer->Deactivate();
		}
	}
	// Remembered for hands created later; -1 stands for inactive, so UserIndex must not be -1 when
	// the pointers are activated.
	ActiveWidgetUserIndex = bActive ? UserIndex : -1;
}

AVornicController* AVornicLoadingPawn::GetSimController() const
{
	return Cast<AVornicController>(GetController());
}

void AVornicLoadingPawn::SetInteractionMode(EInteractionMode Mode)
{
	// Asking for the current mode again changes nothing, so an active mode isn't restarted.
	if (!InteractionHandler || InteractionHandler->GetInteractionModeType() == Mode)
	{
		return;
	}
	// Writing and Drawing have their own calls on the handler, Drawing together with the ids it
	// applies to; the remaining modes go through the general setter.
	if (Mode == EInteractionMode::Writing)
	{
		InteractionHandler->SetWritingActive(true);
	}
	else if (Mode == EInteractionMode::Drawing)
	{
		InteractionHandler->SetDrawingActive(true, {2, LeftHandId});
	}
	else
	{
		InteractionHandler->SetInteractionMode(Mode);
	}
}

EInteractionMode AVornicLoadingPawn::GetInteractionModeType() const
{
	return InteractionHandler ? InteractionHandler->GetInteractionModeType() : EInteractionMode::None;
}

UVornicInteractionMode* AVornicLoadingPawn::GetInteractionMode() const
{
	return InteractionHandler ? InteractionHandler->GetInteractionMode() : nullptr;
}

// Ignored altogether on a device without a headset, so bVREnabled can't become true there. The
// flag then steers the rest of the class: GetView, Tick, the hand input and PutRootInViewport all
// read it.
void AVornicLoadingPawn::SetVREnabled(bool bEnable)
{
	if (!CurrentDevice().bHasHMD)
	{
		return;
	}
	bVREnabled = bEnable;
	if (OriginComponent)
	{
		// In VR the actor is placed at height 180 just below, so an origin of -90 ends up at 90 in
		// the world. Changing one of the two numbers shifts the camera and the hands.
		OriginComponent->SetRelativeLocation(FVector(0.0, 0.0, bEnable ? -90.0 : 180.0));
	}
	if (bEnable)
	{
		SetActorLocation(FVector(0.0, 0.0, 180.0));
		// A Windows Mixed Reality headset is switched on once the game's window exists.
		const UGameInstance* Instance = GetGameInstance();
		UVornicAsyncTaskManager* Tasks = Instance ? Instance->GetSubsystem<UVornicAsyncTaskManager>() : nullptr;
		if (Tasks && CurrentDevice().VRDeviceName == HMDTYPE_WindowsMixedReality.ToString())
		{
			Tasks->QueueAsyncTask(new FVornicStartWMRVRTask(Cast<UGameEngine>(GEngine), GetWorld()));
		}
		else
		{
			UHeadMountedDisplayFunctionLibrary::SetTrackingOrigin(EHMDTrackingOrigin::LocalFloor);
		}
		// Comes after the device branch for both kinds of headset, and passes in the hands that
		// already exist so that missing ones can be added.
		CreateMotionControllers();
	}
	else
	{
		DestroyHands();
	}
	SetActorTickEnabled(bEnable);
}

void AVornicLoadingPawn::GetView(FVector& OutLocation, FRotator& OutRotation) const
{
	if (bVREnabled && GetRootComponent())
	{
		FRotator HeadRotation;
		FVector HeadPosition;
		UHeadMountedDisplayFunctionLibrary::GetOrientationAndPosition(HeadRotation, HeadPosition);
		const FTransform Root = GetRootComponent()->GetComponentTransform();
		// The head position is relative to the tracking space, so it is turned by the root before
		// the root's location is added. With the root at (0, 0, 180) and yaw 90, a head at (10, 0,
		// 0) is seen at (0, 10, 180).
		OutLocation = Root.GetRotation().RotateVector(HeadPosition) + Root.GetLocation();
		OutRotation = HeadRotation;
		// Just the root's yaw is added, so its pitch and roll don't tilt the view: head yaw 30 on
		// a root with yaw 90 gives 120.
		OutRotation.Yaw += Root.Rotator().Yaw;
		return;
	}
	if (PawnCamera)
	{
		OutLocation = PawnCamera->GetComponentLocation();
		OutRotation = PawnCamera->GetComponentRotation();
		return;
	}
	OutLocation = GetActorLocation();
	OutRotation = GetActorRotation();
}

// The loading screen --------------------------------------------------------------------------------

UVornicLoadingRoot* AVornicLoadingPawn::GetOrCreateLoadingRoot()
{
	// Creates the root on first use and returns the same one afterwards. The result, and with it
	// LoadingController, can be null while no player controller possesses the pawn, which is why
	// callers test both.
	if (LoadingRoot)
	{
		return LoadingRoot;
	}
	if (UGameInstance* GameInstance = GetGameInstance())
	{
		// The interface preferences have to be loaded before the widget below is created.
		if (UVornicNewPortalController* Portal = GameInstance->GetSubsystem<UVornicNewPortalController>())
		{
			Portal->EnsureUIPrefsLoaded();
		}
	}
	APlayerController* Player = Cast<APlayerController>(GetController());
	if (!Player)
	{
		return nullptr;
	}
	LoadingRoot = CreateWidget<UVornicLoadingRoot>(Player);
	if (!LoadingRoot)
	{
		return nullptr;
	}
	LoadingRoot->bViewportScaled = CurrentDevice().DeviceCategory != EDeviceCategory::eStandaloneHMD;
	// The controller outlives the root. When Standalone_Start drops the old root, the next call
	// connects the same controller to the new one, and handlers bound to its events stay bound.
	if (!LoadingController)
	{
		LoadingController = NewObject<UVornicLoadingController>(this);
	}
	LoadingController->Init(LoadingRoot);
	return LoadingRoot;
}

// Does nothing while VR is enabled or when the root is already shown, so the flow can call it at
// several points.
void AVornicLoadingPawn::PutRootInViewport()
{
	if (LoadingRoot && !bVREnabled && !LoadingRoot->IsInViewport())
	{
		LoadingRoot->AddToViewport(0);
	}
}

void AVornicLoadingPawn::PlaceLoadingPanel(AVornicController* Controller)
{
	UWorld* World = GetWorld();
	if (!World || !Controller)
	{
		return;
	}
	// The panel actor is spawned once and reused. Being attached to the pawn, it moves along when
	// SetVREnabled changes the pawn's location.
	if (!IsValid(LoadingGUIActor))
	{
		FActorSpawnParameters Params;
		Params.Owner = Controller;
		LoadingGUIActor = World->SpawnActor<AVornicLoadingGUIActor>(FVector::ZeroVector, FRotator::ZeroRotator, Params);
		if (LoadingGUIActor)
		{
			LoadingGUIActor->AttachToActor(this, FAttachmentTransformRules::KeepWorldTransform);
		}
	}
	if (LoadingGUIActor)
	{
		// Standalone_Start replaces the root, so a panel from an earlier step may still show the
		// old one and has to be given the new one.
		if (LoadingGUIActor->LoadingRoot != LoadingRoot)
		{
			LoadingGUIActor->SetMainMenu(LoadingRoot);
		}
		LoadingGUIActor->ShowLoadingGUI(true);
	}
}

void AVornicLoadingPawn::PutLoadingRootOnScreen()
{
	GetOrCreateLoadingRoot();
	const AVornicController* Controller = Cast<AVornicController>(GetController());
	// Goes by the controller's VR mode, not by bVREnabled. With bLoadingRootOnScreenInVR set, the
	// root belongs in the viewport even though the controller is in VR mode.
	if (Controller && Controller->IsVRMode() && !bLoadingRootOnScreenInVR)
	{
		PlaceLoadingPanel(Cast<AVornicController>(GetController()));
		return;
	}
	if (LoadingRoot && !LoadingRoot->IsInViewport())
	{
		LoadingRoot->AddToViewport(0);
	}
}

void AVornicLoadingPawn::ShowProgress(int32 Percent)
{
	// Progress and StatusText are kept on the pawn even when there is no root to display them.
	Progress = float(Percent);
	if (LoadingRoot)
	{
		LoadingRoot->ReportProgress(Percent);
	}
}

void AVornicLoadingPawn::ShowStatus(const FString& First, const FString& Second)
{
	StatusText = Second.IsEmpty() ? First : Second;
	if (LoadingRoot)
	{
		LoadingRoot->ReportProgressInfo(First, Second);
	}
}

// Questions before loading -------------------------------------------------------------------------

void AVornicLoadingPawn::StartModeSlection(bool bNavMode, bool bSceneType)
{
	// Asks at most one question per call, language before mode, and otherwise starts loading. It
	// also runs again from Standalone_OnReqeustUpdate, when a downloaded package offers a choice
	// of scene type.
	GetOrCreateLoadingRoot();
	AVornicController* Controller = Cast<AVornicController>(GetController());
	if (Controller && Controller->IsVRMode())
	{
		if (KeepsScreenInVR())
		{
			bLoadingRootOnScreenInVR = true;
			PutRootInViewport();
		}
		else
		{
			SetVREnabled(true);
			PlaceLoadingPanel(Controller);
		}
	}
	else
	{
		PutRootInViewport();
	}

	UWorld* World = GetWorld();
	GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	TMap<FString, FString> Voice;
	TMap<FString, FString> Written;
	if (GameState)
	{
		GameState->GetLanguagesToAsk(Voice, Written);
	}
	const bool bListsToAsk = Voice.Num() > 0 || Written.Num() > 0;
	// One chosen tag, voice or written, is enough to leave out the language question.
	if (bListsToAsk && VoiceCommandsLanguageTag.IsEmpty() && WrittenLanguageTag.IsEmpty() && LoadingController)
	{
		// The two flags travel through the dialog and come back in its event, which is how
		// OnLanguageSelected knows whether the mode question must follow.
		LoadingController->ShowLanguageSelection(bNavMode, bSceneType);
		// Adding uniquely keeps a second call from binding the handler twice, which would run the
		// answer twice.
		LoadingController->LanguageSelectedEvent.AddUniqueDynamic(this, &AVornicLoadingPawn::OnLanguageSelected);
	}
	else if ((bNavMode || bSceneType) && LoadingController)
	{
		LoadingController->ShowModeSelection(bNavMode, bSceneType);
		LoadingController->ModeSelectedEvent.AddUniqueDynamic(this, &AVornicLoadingPawn::OnModeSelected);
	}
	else
	{
		// Nothing to ask (also when a language is already chosen while others could be asked): the
		// flow starts rather than waiting for an answer that no dialog asks for.
		if (LoadingRoot)
		{
			LoadingRoot->RemoveFromParent();
		}
		Standalone_Start();
	}
	ApplyDesktopInput(Controller);
}

void AVornicLoadingPawn::OnLanguageSelected(UVornicUserWidget* /*Widget*/, const FVornicEventData& Event)
{
	const bool bNavMode = Event.GetVal(TEXT("bNavMode")).GetBool();
	const bool bSceneType = Event.GetVal(TEXT("bSceneType")).GetBool();
	VoiceCommandsLanguageTag = Event.GetVal(TEXT("SelectedLanguageTag")).GetString();
	WrittenLanguageTag = Event.GetVal(TEXT("SelectedWrittenLanguageTag")).GetString();
	if ((bNavMode || bSceneType) && LoadingController)
	{
		LoadingController->ShowModeSelection(bNavMode, bSceneType);
		LoadingController->ModeSelectedEvent.AddUniqueDynamic(this, &AVornicLoadingPawn::OnModeSelected);
		return;
	}
	if (LoadingRoot && !KeepsScreenInVR())
	{
		LoadingRoot->RemoveFromParent();
	}
	Standalone_Start();
}

void AVornicLoadingPawn::OnModeSelected(UVornicUserWidget* /*Widget*/, const FVornicEventData& Event)
{
	if (LoadingController)
	{
		LoadingController->HideModeSelection();
	}
	const bool b360 = Event.GetVal(TEXT("b360SceneType")).GetBool();
	const bool bMixedReality = Event.GetVal(TEXT("IsMR")).GetBool();
	SceneType = b360 ? EVornicSceneType::eScene360 : EVornicSceneType::eScene3D;
	// Keeps the low eight bits of the number for the enum: 2 stays 2, and 258 would also become 2.
	NavigationMode = static_cast<ENavigationMode>(uint8(Event.GetVal(TEXT("Mode")).GetInt() & 0xff));
	if (GameState)
	{
		GameState->StartData.bMRMode = bMixedReality;
	}
	// A 3D scene starts loading at once, before the navigation mode is applied. For a 360 scene
	// the headset is set up first and the start follows at the end of this method.
	if (!b360)
	{
		// Tells Standalone_OnReqeustUpdate that the scene type is settled, so the package doesn't
		// lead to the same question again when it is ready.
		bSceneTypeChosen = true;
		bStandaloneStarted = true;
		Standalone_Start();
	}
	if (AVornicController* Controller = Cast<AVornicController>(GetController()))
	{
		Controller->SetMultiPlayerNavMRModeOption(bMixedReality);
		if (AVornicController::IsVRMode(Controller->DeviceData, NavigationMode))
		{
			if (KeepsScreenInVR())
			{
				bLoadingRootOnScreenInVR = true;
			}
			else
			{
				if (LoadingRoot)
				{
					LoadingRoot->RemoveFromParent();
				}
				SetVREnabled(true);
			}
		}
	}
	// After the 3D branch the flag is already true, which keeps the flow from being started a
	// second time.
	if (!bStandaloneStarted)
	{
		bSceneTypeChosen = true;
		bStandaloneStarted = true;
		Standalone_Start();
	}
}

// The standalone loading flow -----------------------------------------------------------------------

void AVornicLoadingPawn::Standalone_Start()
{
	UWorld* World = GetWorld();
	if (!World)
	{
		return;
	}
	// Any root used for the questions is dropped, and GetOrCreateLoadingRoot below makes a fresh
	// one for the progress display.
	if (LoadingRoot)
	{
		LoadingRoot->RemoveFromParent();
		LoadingRoot = nullptr;
	}
	bStandaloneStarted = true;
	GameState = World->GetGameState<AVornicViewerGameState>();
	GetOrCreateLoadingRoot();
	if (AVornicController* First = VornicLocalPlayer::GetController<AVornicController>(World))
	{
		PlaceLoadingPanel(First);
	}
	PutRootInViewport();
	if (GameState)
	{
		// An answer from a dialog wins over the launch data, which just fills a tag that is still
		// empty. The outcome is then written back to the game state.
		if (VoiceCommandsLanguageTag.IsEmpty())
		{
			VoiceCommandsLanguageTag = GameState->StartData.VoiceCommandsLanguageTag;
		}
		if (WrittenLanguageTag.IsEmpty())
		{
			WrittenLanguageTag = GameState->StartData.WrittenLanguageTag;
		}
		GameState->SetSelectedVoiceCommandsLanguageTag(VoiceCommandsLanguageTag);
		GameState->SetSelectedWrittenLanguageTag(WrittenLanguageTag);
	}

	FVornicVRPackageManager& Packages = FVornicVRPackageManager::Get();
	const FString Base = Packages.GetSceneUrl();
	// The address as given is kept, since the launch data comparison and the absolute path test
	// below need it in its unresolved form.
	const FString Unresolved = Url;
	{
		UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(World->GetGameInstance());
		const TSharedPtr<FLaunchData> Run = GameInstance ? GameInstance->GetRunData() : nullptr;
		// The local package of the launch applies only if this scene is the one that was launched,
		// compared without regard to case. Another scene opened later in the same run gets the
		// default.
		KeepNewest = Run && !Run->LocalPackage.IsEmpty() && Run->Scene.Equals(Unresolved, ESearchCase::IgnoreCase)
			? FVRPackageKeepNewest::LocalPackage(Run->LocalPackage)
			: FVRPackageKeepNewest();
	}
	bool bNetUrl = true;
	// A relative address is resolved against the scene opened before it, if there was one. The
	// result is stored as the new scene address and so becomes the base for the next one.
	Url = FOnlineSubsystemVornicUtils::ResolveUrl(Unresolved, bNetUrl, Base.IsEmpty() ? nullptr : &Base);
	Packages.SetSceneUrl(Url);
	bIsLocalFile = !bNetUrl;
	PutRootInViewport();

	if (bNetUrl && !Unresolved.StartsWith(TEXT("http"), ESearchCase::IgnoreCase) && !FPaths::IsRelative(Unresolved))
	{
		// An absolute path that names no file (a folder included).
		OnOperationFailed(TEXT("FileNotFoundError"));
		return;
	}
	if (bIsLocalFile)
	{
		ShowStatus(FString(), FString());
		ShowProgress(1);
		// A package is opened by the package manager, which reports back to
		// Standalone_OnReqeustUpdate; any other local file goes straight to a reader.
		if (FVornicVRPackageManager::IsVRPackage(Url))
		{
			Packages.RequestFromFile(Url, FOnVRPackageRequestUpdate::CreateUObject(this, &AVornicLoadingPawn::Standalone_OnReqeustUpdate));
		}
		else
		{
			Standalone_ReadFromFile(Url);
		}
		return;
	}
	// An offline lesson and, further down, a host on the private network skip the web-service
	// check and continue as if it had succeeded.
	if (FVornicxAPI::Get().bOfflineLesson)
	{
		OnCheckDownloadSuccess(Url);
		return;
	}
	ShowStatus(TEXT("ValidatingPackage"));
	ShowProgress(1);
	if (SkipsDownloadCheck(Url))
	{
		OnCheckDownloadSuccess(Url);
		return;
	}
	TSharedPtr<FCanProcessUrlModelCommand> Command = MakeShared<FCanProcessUrlModelCommand>();
	Command->Url = Url;
	// The address is stored with the binding and returned to OnCheckDownloadSuccess as CheckedUrl.
	Command->OnSuccess.BindUObject(this, &AVornicLoadingPawn::OnCheckDownloadSuccess, Url);
	Command->OnFailure.BindUObject(this, &AVornicLoadingPawn::OnCheckDownloadFailed);
	FVornicRestManager::Get().CanDownloadUrlModel(Command);
}

void AVornicLoadingPawn::OnCheckDownloadSuccess(FString CheckedUrl)
{
	Url = CheckedUrl;
	RequestPackageFromUrl(TEXT("PackageRequestFailed"));
}

// Used for the first download and for the one repeat after a failed read. RefusedError is reported
// when the manager turns the request down at once; a failure after that arrives in
// Standalone_OnReqeustUpdate as a null cache.
void AVornicLoadingPawn::RequestPackageFromUrl(const TCHAR* RefusedError)
{
	ShowStatus(TEXT("RequestingPackage"));
	ShowProgress(1);
	if (!FVornicVRPackageManager::Get().RequestFromUrl(Url, FOnVRPackageRequestUpdate::CreateUObject(this, &AVornicLoadingPawn::Standalone_OnReqeustUpdate),
			KeepNewest, DownloadHeadersFor(Url)))
	{
		OnOperationFailed(RefusedError);
	}
}

void AVornicLoadingPawn::OnCheckDownloadFailed(const FString& Error)
{
	OnOperationFailed(Error.IsEmpty() ? FString(TEXT("NetworkError")) : Error);
}

// Called repeatedly during one request. A null Cache means failure, InProgress 0 that the request
// has started, -1 that the package is ready, and other values are the download percentage.
void AVornicLoadingPawn::Standalone_OnReqeustUpdate(TSharedPtr<FVRPackageCache> Cache, int32 InProgress)
{
	FVornicVRPackageManager& Packages = FVornicVRPackageManager::Get();
	if (!Cache)
	{
		// A link's request may have stored why it failed; a local file's request reports no error of
		// its own (what it stored is taken all the same, so that nothing is left behind).
		const FString Stored = Packages.TakeRequestError(Url);
		const FString Error = bIsLocalFile ? FString() : Stored;
		if (!Error.IsEmpty())
		{
			OnOperationFailed(Error);
		}
		else
		{
			// The marker is nonzero once a percentage has been reported, which tells a download
			// that broke off from a request that never got that far.
			OnOperationFailed(DownloadProgressMarker != 0 ? TEXT("PackageDownloadFailed") : TEXT("PackageRequestFailed"));
		}
		return;
	}
	const TSharedPtr<FVRPackageMetaData>& Meta = Cache->MetaData;
	// Runs on each update that has metadata, so a package marked IsVRStore can be stopped for a
	// missing login before it is ready. With an xAPI endpoint set, no login is asked for.
	if (FVornicxAPI::Get().GetEndpoint().IsEmpty() && Meta && Meta->IsVRStore)
	{
		const UWorld* World = GetWorld();
		const UVornicGameInstance* GameInstance = World ? Cast<UVornicGameInstance>(World->GetGameInstance()) : nullptr;
		const UVornicLoginManager* Login = GameInstance ? GameInstance->GetLoginManager() : nullptr;
		if (!Login || !Login->IsLoggedIn())
		{
			OnOperationFailed(TEXT("LoginRequired"));
			return;
		}
	}
	if (InProgress == 0)
	{
		ShowProgress(2);
		ShowStatus(bIsLocalFile ? TEXT("OpeningPackage") : TEXT("DownloadingPackage"));
		return;
	}
	if (InProgress != -1)
	{
		// One is added and 0 is handled above, so 40 percent is stored as 41. Later code tests
		// just for nonzero, meaning that a download took place.
		DownloadProgressMarker = InProgress + 1;
		if (LoadingRoot)
		{
			// Without a known total the bar is shown as indeterminate and the item counts are
			// cleared.
			LoadingRoot->SetProgressIndeterminate(Cache->TotalKB <= 0);
			if (Cache->TotalKB > 0)
			{
				// Kilobytes become whole megabytes, rounded down: 5000 KB is shown as 4 MB.
				LoadingRoot->ReportProgressItems(int32(Cache->ReceivedKB / 1024), int32(Cache->TotalKB / 1024), TEXT("MB"));
			}
			else
			{
				LoadingRoot->ReportProgressItems(0, 0, FString());
			}
		}
		ShowProgress(VornicDownloadProgressPercent(InProgress));
		return;
	}

	// The package is ready.
	if (LoadingRoot)
	{
		LoadingRoot->SetProgressIndeterminate(false);
		LoadingRoot->ReportProgressItems(0, 0, FString());
	}
	ShowStatus(TEXT("ReadingPackage"));
	const FString LocalPackage = LaunchLocalPackage(this);
	if (!bIsLocalFile && !LocalPackage.IsEmpty())
	{
		VornicLocalPackage::OnPackageDownloaded(GetGameInstance(), LocalPackage, Cache->SceneName, Cache->PackageDir);
	}
	FString Name = Cache->SceneName;
	FString Ext = Cache->SceneExtension;
	// With fewer than two resources there is nothing to choose from, and the scene name and
	// extension from the cache are used.
	if (Meta && Meta->Resources.Num() >= 2)
	{
		const FString Kind = Meta->GetMetaType();
		if (Kind == TEXT("360sim") || Kind == TEXT("vr360"))
		{
			SceneType = EVornicSceneType::eScene360;
		}
		if (Kind.ToLower() == TEXT("sm") && !bSceneTypeChosen)
		{
			// The flag is cleared so that OnModeSelected may start the flow again. That start
			// requests the package once more, and with bSceneTypeChosen set it then passes this
			// point.
			bStandaloneStarted = false;
			StartModeSlection(false, true);
			return;
		}
		const FString Wanted = FVornicVRPackageGameManager::SceneTypeToExt(SceneType);
		for (const TPair<FString, FVRPackageResourcesData>& Resource : Meta->Resources)
		{
			if (Resource.Key.Equals(Wanted, ESearchCase::IgnoreCase))
			{
				// Takes the file name from the link without folder and extension, so
				// "a/b/intro.vrsim" gives "intro"; the wanted extension is added back below.
				Name = FPaths::GetBaseFilename(Resource.Value.Link);
				Ext = Wanted;
				break;
			}
		}
	}
	// The scene file stays inside the package folder: a name from the package's metadata that
	// leaves it is refused.
	FString Path = FPaths::Combine(Cache->PackageDir, Name + TEXT(".") + Ext);
	const bool bPlainName = VornicLocalPackage::IsPlainName(Name + TEXT(".") + Ext);
	if (!Ext.IsEmpty() && (!bPlainName || !FPaths::FileExists(Path)))
	{
		TArray<FString> Found;
		// If the named file is missing or its name isn't plain, the first file in the package
		// folder with the same extension is taken. FindFiles returns bare names, so the folder is
		// put in front again.
		IFileManager::Get().FindFiles(Found, *FPaths::Combine(Cache->PackageDir, TEXT("*.") + Ext), true, false);
		Path = Found.Num() > 0 ? FPaths::Combine(Cache->PackageDir, Found[0]) : FString();
	}
	else if (!bPlainName)
	{
		Path.Reset();
	}
	if (!Path.IsEmpty() && FPaths::FileExists(Path))
	{
		if (!AskLanguagesBeforeReading(Cache->PackageDir, Path))
		{
			Standalone_ReadFromFile(Path);
		}
		return;
	}
	OnOperationFailed(TEXT("SceneResourceMissing"));
}

// Returns true when a dialog has taken over; the caller must not read the file then, because
// OnPreReadLanguageSelected does so after the answer. False means that reading can begin now.
bool AVornicLoadingPawn::AskLanguagesBeforeReading(const FString& Folder, const FString& ScenePath)
{
	if (!VoiceCommandsLanguageTag.IsEmpty() || !WrittenLanguageTag.IsEmpty())
	{
		return false;
	}
	TMap<FString, FString> Voice;
	TMap<FString, FString> Written;
	VornicReadPackageLanguages(Folder, Voice, Written);
	if (Voice.Num() == 0 && Written.Num() == 0)
	{
		return false;
	}
	// In a shared session the host chooses for the room, so other participants read on without
	// being asked.
	if (!UVornicCollabSceneSession::IsRoomHostOrSolo(this) || !GameState || !LoadingController)
	{
		return false;
	}
	GameState->SetSupportedVoiceCommandsLanguages(Voice);
	GameState->SetSupportedWrittenLanguages(Written);
	PendingScenePath = ScenePath;
	LoadingController->ShowLanguageSelection(false, false);
	LoadingController->LanguageSelectedEvent.AddUniqueDynamic(this, &AVornicLoadingPawn::OnPreReadLanguageSelected);
	return true;
}

void AVornicLoadingPawn::OnPreReadLanguageSelected(UVornicUserWidget* /*Widget*/, const FVornicEventData& Event)
{
	if (LoadingController)
	{
		// The dialog after reading uses the same event. If this handler stayed bound, an answer
		// given there would start another read.
		LoadingController->LanguageSelectedEvent.RemoveDynamic(this, &AVornicLoadingPawn::OnPreReadLanguageSelected);
	}
	VoiceCommandsLanguageTag = Event.GetVal(TEXT("SelectedLanguageTag")).GetString();
	WrittenLanguageTag = Event.GetVal(TEXT("SelectedWrittenLanguageTag")).GetString();
	if (GameState)
	{
		GameState->SetSelectedVoiceCommandsLanguageTag(VoiceCommandsLanguageTag);
		GameState->SetSelectedWrittenLanguageTag(WrittenLanguageTag);
	}
	// The waiting path is taken out and cleared before reading starts, so no old path is left
	// behind if the read fails.
	const FString Path = MoveTemp(PendingScenePath);
	PendingScenePath.Reset();
	Standalone_ReadFromFile(Path);
}

FVornicReadEventDelegates AVornicLoadingPawn::MakeReadDelegates()
{
	FVornicReadEventDelegates Delegates;
	Delegates.Finished.BindUObject(this, &AVornicLoadingPawn::Standalone_OnReadFinished);
	Delegates.Failed.BindUObject(this, &AVornicLoadingPawn::Standalone_OnReadFailed);
	Delegates.Progress.BindUObject(this, &AVornicLoadingPawn::Standalone_OnReadProgress);
	return Delegates;
}

void AVornicLoadingPawn::Standalone_ReadFromFile(const FString& Path)
{
	// Kept for Standalone_OnReadFinished, which looks for the package's languages in this folder.
	DocumentFolder = FPaths::GetPath(Path);
	UWorld* World = GetWorld();
	AVornicDocumentNode* Document = World ? AVornicDocumentNode::SpawnMainDocumentNode(World, Url) : nullptr;
	TWeakObjectPtr<AVornicReaderActor> Reader = Document ? Document->GetReaderActor() : nullptr;
	if (!Reader.IsValid())
	{
		OnOperationFailed(TEXT("ReadingFailed"));
		return;
	}
	// Lower case lets "Intro.VRSIM" match "vrsim" below.
	const FString Ext = FPaths::GetExtension(Path).ToLower();
	const bool b360Launch = GameState && GameState->StartData.b360Image;
	// Plain images are accepted only for a launch marked as a 360 image; without that mark a .jpg
	// ends in the no-reader error.
	if (b360Launch && (Ext == TEXT("jpg") || Ext == TEXT("jpeg") || Ext == TEXT("png") || Ext == TEXT("bmp")))
	{
		Reader->ReadAsync<FVornic360ImageReader>(Path, Document, false, MakeReadDelegates());
	}
	else if (Ext == TEXT("vrsim") || Ext == TEXT("360sim") || Ext == TEXT("vr360"))
	{
		Reader->ReadAsync<FVornicProtoSimReader>(Path, Document, false, MakeReadDelegates());
	}
	else
	{
		UE_LOG(LogVornicLoadingPawn, Warning, TEXT("No reader for the scene file %s"), *FPaths::GetCleanFilename(Path));
		OnOperationFailed(TEXT("ReadingFailed"));
	}
}

void AVornicLoadingPawn::Standalone_OnReadProgress(const FVornicReadOperation* Operation)
{
	if (!Operation)
	{
		return;
	}
	if (LoadingRoot)
	{
		LoadingRoot->ReportProgressItems(Operation->ProgressDone, Operation->ProgressTotal, FString());
	}
	// After a download the reading share is mapped to 65 to 100 and the status text stays as it
	// is. A local file, or a package that reported no download, shows the reader's own percentage
	// and step.
	if (!bIsLocalFile && DownloadProgressMarker != 0)
	{
		ShowProgress(VornicReadAfterDownloadPercent(Operation->ProgressPercent));
		return;
	}
	ShowProgress(Operation->ProgressPercent);
	ShowStatus(Operation->ProgressStep, Operation->ProgressSection);
}

void AVornicLoadingPawn::Standalone_OnReadFailed(const FVornicReadOperation* Operation)
{
	const int32 Code = Operation ? Operation->ErrorCode : 0;
	const FString FilePath = Operation ? Operation->FilePath : FString();
	// A failed read of a linked package is tried once more with a new download. Error code -1 is
	// left out and reported as OutdatedViewer, and a null operation has no file path, so it fails
	// directly.
	if (!bIsLocalFile && !Url.IsEmpty() && !bRedownloaded && Code != -1 && !FilePath.IsEmpty() && FPaths::FileExists(FilePath))
	{
		bRedownloaded = true;
		// Only what the package manager unpacked into its own folder is deleted; the download then
		// unpacks a fresh copy.
		if (FVornicVRPackageManager::IsInsideTempPackages(FilePath))
		{
			// The arguments mean that a missing file is no error, that a read-only file is deleted
			// too, and that nothing is logged.
			IFileManager::Get().Delete(*FilePath, false, true, true);
		}
		// The second download is counted from the beginning, so its progress and its error text
		// don't depend on the first.
		DownloadProgressMarker = 0;
		RequestPackageFromUrl(TEXT("ReadingFailed"));
		return;
	}
	OnOperationFailed(Code == -1 ? TEXT("OutdatedViewer") : TEXT("ReadingFailed"));
}

void AVornicLoadingPawn::Standalone_OnReadFinished(const FVornicReaderEventData& Result)
{
	// A read that ends after an error was shown opens nothing: the error stays.
	if (bFailed)
	{
		return;
	}
	// Stored because a language dialog may come in between; FinishLoading uses the result after
	// the answer.
	ReadResult = Result;
	const UWorld* World = GetWorld();
	UVornicGameInstance* GameInstance = World ? Cast<UVornicGameInstance>(World->GetGameInstance()) : nullptr;
	const TSharedPtr<FLaunchData> Run = GameInstance ? GameInstance->GetRunData() : nullptr;
	// A launch that names a voice or written locale has settled the matter, so neither the
	// package's languages nor a dialog are considered.
	const bool bLaunchLocales = Run && (!Run->VoiceCommandsLocale.IsEmpty() || !Run->WrittenLocale.IsEmpty());
	if (!bLaunchLocales)
	{
		TMap<FString, FString> Voice;
		TMap<FString, FString> Written;
		VornicReadPackageLanguages(DocumentFolder, Voice, Written);
		const bool bHost = UVornicCollabSceneSession::IsRoomHostOrSolo(this);
		if ((Voice.Num() > 0 || Written.Num() > 0) && bHost && GameState)
		{
			GameState->SetSupportedVoiceCommandsLanguages(Voice);
			GameState->SetSupportedWrittenLanguages(Written);
			// The question is asked here if no tag was chosen earlier, for instance for a local
			// scene file that never passed through AskLanguagesBeforeReading.
			if (VoiceCommandsLanguageTag.IsEmpty() && WrittenLanguageTag.IsEmpty() && LoadingController)
			{
				LoadingController->ShowLanguageSelection(false, false);
				LoadingController->LanguageSelectedEvent.AddUniqueDynamic(this, &AVornicLoadingPawn::OnPostReadLanguageSelected);
				return;
			}
		}
	}
	FinishLoading();
}

void AVornicLoadingPawn::OnPostReadLanguageSelected(UVornicUserWidget* /*Widget*/, const FVornicEventData& Event)
{
	VoiceCommandsLanguageTag = Event.GetVal(TEXT("SelectedLanguageTag")).GetString();
	WrittenLanguageTag = Event.GetVal(TEXT("SelectedWrittenLanguageTag")).GetString();
	if (GameState)
	{
		GameState->SetSelectedVoiceCommandsLanguageTag(VoiceCommandsLanguageTag);
		GameState->SetSelectedWrittenLanguageTag(WrittenLanguageTag);
	}
	FinishLoading();
}

void AVornicLoadingPawn::FinishLoading()
{
	if (bLoadingRootOnScreenInVR)
	{
		// The loading screen was kept on the monitor for a VR user, so the headset is switched on
		// here, once loading is over.
		bLoadingRootOnScreenInVR = false;
		if (LoadingRoot && LoadingRoot->IsInViewport())
		{
			LoadingRoot->RemoveFromParent();
		}
		SetVREnabled(true);
	}
	if (APlayerController* Player = Cast<APlayerController>(GetController()); Player && Player->PlayerCameraManager)
	{
		// Fades from full black to clear in 0.2 seconds, without touching the sound and without
		// holding the fade at its end.
		Player->PlayerCameraManager->StartCameraFade(1.0f, 0.0f, 0.2f, FLinearColor::Black, false, false);
	}
	if (GameState)
	{
		// In desktop mode the navigation comes from the scene file, including whether to fly or
		// explore. Another chosen mode replaces it, and eNone leaves the start data as it was.
		if (NavigationMode == ENavigationMode::eDesktop)
		{
			bool bFly = false;
			GameState->StartData.NavigationType = ToNavigationMode(ReadResult.NavigationMode, bFly);
			GameState->StartData.bFlyMode = bFly;
			GameState->StartData.bExploreMode = IsExploreNavigationMode(ReadResult.NavigationMode);
		}
		else if (NavigationMode != ENavigationMode::eNone)
		{
			GameState->StartData.NavigationType = NavigationMode;
		}
		GameState->SetRenderState(EVornicSceneRenderState::Normal, false);
		// The start data above must be complete before the scene is opened with it, and the setup
		// call follows the opening.
		GameState->OnSceneOpen(ReadResult);
		GameState->SetupRIZiziri();
	}
	// Has to come last: it leads to EndPlay, which removes the loading screen, the panel and the
	// hands.
	Destroy();
}

void AVornicLoadingPawn::OnOperationFailed(const FString& Error)
{
	// The first failure wins. Later ones are dropped so that they can't overwrite the message the
	// user is reading.
	if (bFailed)
	{
		return;
	}
	bFailed = true;
	FailedError = Error;
	UE_LOG(LogVornicLoadingPawn, Warning, TEXT("Loading the scene failed: %s"), *Error);
	// Comes before the controller test, because it creates the root and the controller when the
	// failure happens before either exists.
	PutLoadingRootOnScreen();
	if (!LoadingController)
	{
		return;
	}
	FString Message;
	// A host on the private network may supply its own message; if that is empty, the general text
	// for the error key is used.
	if (SkipsDownloadCheck(Url))
	{
		Message = VornicLocalPackage::DownloadFailedMessage(Url, Error);
	}
	if (Message.IsEmpty())
	{
		Message = VornicLoadingErrorText(Error);
	}
	LoadingController->ReportError(Message);
}

// Learning launches ---------------------------------------------------------------------------------

void AVornicLoadingPawn::Standalone_RequestAuth()
{
	// Sends no request itself; it sets the flag and shows the status while authentication is under
	// way.
	bAuthorising = true;
	GetOrCreateLoadingRoot();
	ShowStatus(TEXT("AuthenticatingLesson"));
	ShowProgress(1);
	PutRootInViewport();
}

bool AVornicLoadingPawn::IsErrorCountdownRunning() const
{
	const UWorld* World = GetWorld();
	return World && World->GetTimerManager().IsTimerActive(ErrorTimer);
}

// Message is a string table key, with NetworkError standing in for an empty one. Outside VR the
// error stays on screen until the user acts, whereas in VR two kinds of error also start a
// countdown.
void AVornicLoadingPawn::ShowLMSError(EVornicLMSError Error, FString Message)
{
	ReportedError = Error;
	ReportedErrorText = Message.IsEmpty() ? FString(TEXT("NetworkError")) : MoveTemp(Message);
	GetOrCreateLoadingRoot();
	AVornicController* Controller = Cast<AVornicController>(GetController());
	const bool bVR = Controller && Controller->IsVRMode();
	if (!bVR)
	{
		PutRootInViewport();
	}
	// The text is looked up before the countdown is appended to ReportedErrorText, since the
	// longer string would no longer match a key.
	FString Shown = VornicLoadingErrorText(ReportedErrorText);
	if (LoadingController)
	{
		LoadingController->ReportLMSError(Error, Shown);
	}
	UWorld* World = GetWorld();
	if (!bVR || !World)
	{
		ApplyDesktopInput(Controller);
		return;
	}
	SetVREnabled(true);
	PlaceLoadingPanel(Cast<AVornicController>(GetController()));
	const TCHAR* Countdown = nullptr;
	if (Error == EVornicLMSError::e_xAPI_ERROR)
	{
		Countdown = TEXT("\n The application will be closes  in 10 sec. ");
		// The 10 seconds are also written in the message text, so both have to be changed
		// together. The two countdowns share ErrorTimer, so a new error replaces a running one.
		World->GetTimerManager().SetTimer(ErrorTimer, this, &AVornicLoadingPawn::OnxAPIErrorEnded, 10.0f, false);
	}
	else if (Error == EVornicLMSError::e_VR_ERROR)
	{
		Countdown = TEXT(" \n WILL BE BACK TO MODELS MENU IN 10 SEC. ");
		World->GetTimerManager().SetTimer(ErrorTimer, this, &AVornicLoadingPawn::OnVRErrorEnded, 10.0f, false);
	}
	if (Countdown)
	{
		ReportedErrorText += Countdown;
		Shown += Countdown;
		if (LoadingController)
		{
			// The error was already reported above without the countdown; this second report
			// replaces its text.
			LoadingController->ReportLMSError(Error, Shown);
		}
	}
}

// Does what the exit button does once the countdown is over, and OnVRErrorEnded does the same for
// the home button.
void AVornicLoadingPawn::OnxAPIErrorEnded()
{
	if (LoadingController)
	{
		LoadingController->OnExitClicked();
	}
}

void AVornicLoadingPawn::OnVRErrorEnded()
{
	if (LoadingController)
	{
		LoadingController->OnHomeClicked();
	}
}
