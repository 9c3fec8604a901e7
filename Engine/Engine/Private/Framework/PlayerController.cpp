/*
 * Connects a player to the game: it turns input into control rotation, manages the camera and HUD,
 * and handles possession and travel. For a local controller, PlayerTick runs the input stack,
 * applies the rotation gathered by the Add...Input methods, turns the pawn and then updates the
 * camera. SetPlayer must attach a local player before key input has any effect, since that is what
 * creates PlayerInput. The camera manager also supplies the view used to convert between screen
 * and world, on which the cursor traces rely. Many methods tolerate a missing player, pawn or
 * camera manager, because these come and go separately.
 */
#include "GameFramework/PlayerController.h"
#include "Math/RotationMatrix.h"
#include "UObject/UObjectGlobals.h"

#include "Camera/PlayerCameraManager.h"
#include "CollisionQueryParams.h"
#include "Components/InputComponent.h"
#include "Engine/Engine.h"
#include "Engine/GameViewportClient.h"
#include "Engine/HitResult.h"
#include "Engine/LocalPlayer.h"
#include "Engine/NetConnection.h"
#include "Engine/World.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/HUD.h"
#include "GameFramework/InputSettings.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerInput.h"
#include "GameFramework/PlayerState.h"

// An input mode is a set of viewport settings. This one lets input through and captures the mouse
// permanently; the flag decides whether the mouse press that starts the capture also reaches the
// game.
void FInputModeGameOnly::ApplyInputMode(UGameViewportClient& GameViewportClient) const
{
	GameViewportClient.SetMouseLockMode(EMouseLockMode::LockOnCapture);
	GameViewportClient.SetIgnoreInput(false);
	GameViewportClient.SetHideCursorDuringCapture(false);
	GameViewportClient.SetMouseCaptureMode(bConsumeCaptureMouseDown ? EMouseCaptureMode::CapturePermanently
																	 : EMouseCaptureMode::CapturePermanently_IncludingInitialMouseDown);
}

void FInputModeUIOnly::ApplyInputMode(UGameViewportClient& GameViewportClient) const
{
	GameViewportClient.SetMouseLockMode(MouseLockMode);
	// Makes the viewport client turn away keys, axes, touches and gestures before they reach the
	// controller.
	GameViewportClient.SetIgnoreInput(true);
	GameViewportClient.SetHideCursorDuringCapture(false);
	GameViewportClient.SetMouseCaptureMode(EMouseCaptureMode::NoCapture);
}

void FInputModeGameAndUI::ApplyInputMode(UGameViewportClient& GameViewportClient) const
{
	GameViewportClient.SetMouseLockMode(MouseLockMode);
	GameViewportClient.SetIgnoreInput(false);
	GameViewportClient.SetHideCursorDuringCapture(bHideCursorDuringCapture);
	// The mouse is captured only while a button is held, so the cursor is free for the interface
	// in between.
	GameViewportClient.SetMouseCaptureMode(EMouseCaptureMode::CaptureDuringMouseDown);
}

APlayerController::APlayerController()
{
	bIsPlayerController = true;
	bWantsPlayerState = true;
	PlayerCameraManagerClass = APlayerCameraManager::StaticClass();
	// The controller ticks before the pawn so the pawn moves with this frame's input.
	PrimaryActorTick.TickGroup = TG_PrePhysics;
	SetReplicates(true);
}

void APlayerController::FOV(float NewFOV)
{
	// A NaN or infinite angle is dropped here, as it would spoil the view calculations.
	if (PlayerCameraManager != nullptr && FMath::IsFinite(NewFOV))
	{
		PlayerCameraManager->SetFOV(NewFOV);
	}
}

void APlayerController::PostInitializeComponents()
{
	Super::PostInitializeComponents();
	// Network clients do not create a player state themselves. The validity test covers a
	// controller destroyed during the base class call.
	if (IsValid(this) && GetNetMode() != NM_Client)
	{
		InitPlayerState();
	}
	SpawnPlayerCameraManager();
}

void APlayerController::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	// The camera manager and HUD are destroyed along with the controller; for other end reasons
	// they are left alone.
	if (PlayerCameraManager != nullptr && EndPlayReason == EEndPlayReason::Destroyed)
	{
		PlayerCameraManager->Destroy();
		PlayerCameraManager = nullptr;
	}
	if (MyHUD != nullptr && EndPlayReason == EEndPlayReason::Destroyed)
	{
		MyHUD->Destroy();
		MyHUD = nullptr;
	}
	Super::EndPlay(EndPlayReason);
}

void APlayerController::Destroyed()
{
	// The pawn goes first, while the controller still refers to it, and only on the side with
	// authority.
	if (GetPawn() != nullptr && HasAuthority())
	{
		PawnLeavingGame();
	}
	Super::Destroyed();
	// The player may have moved to another controller already, so its pointer is cleared only if
	// it still names this one.
	if (Player != nullptr && Player->PlayerController == this)
	{
		Player->PlayerController = nullptr;
	}
}

ULocalPlayer* APlayerController::GetLocalPlayer() const
{
	return Cast<ULocalPlayer>(Player);
}

// Links both sides, then for a local player prepares input and the camera. Null detaches this side
// and still ends in ReceivedPlayer.
void APlayerController::SetPlayer(UPlayer* InPlayer)
{
	Player = InPlayer;
	if (InPlayer != nullptr)
	{
		InPlayer->PlayerController = this;
	}
	if (ULocalPlayer* LP = Cast<ULocalPlayer>(InPlayer))
	{
		InitInputSystem();
		if (PlayerCameraManager == nullptr)
		{
			SpawnPlayerCameraManager();
		}
		// With no pawn yet, the controller itself is the view target; ClientRestart moves the view
		// to the pawn later.
		if (GetPawn() == nullptr && PlayerCameraManager != nullptr)
		{
			PlayerCameraManager->SetViewTarget(this);
		}
		(void)LP;
	}
	ReceivedPlayer();
}

bool APlayerController::IsLocalController() const
{
	if (Cast<ULocalPlayer>(Player) != nullptr)
	{
		return true;
	}
	// A controller of a remote player is never local on the server; without any player it is local
	// only in a world that has no network.
	return Player == nullptr && GetNetMode() == NM_Standalone;
}

UNetConnection* APlayerController::GetNetConnection() const
{
	// An explicitly set connection wins; otherwise the player may itself be the connection.
	return NetConnection != nullptr ? NetConnection : Cast<UNetConnection>(Player);
}

bool APlayerController::IsPrimaryPlayer() const
{
	UWorld* World = GetWorld();
	return World != nullptr && World->GetFirstPlayerController() == this;
}

// Safe to call again for a new player: an existing PlayerInput and input component are kept.
void APlayerController::InitInputSystem()
{
	if (PlayerInput == nullptr)
	{
		PlayerInput = NewObject<UPlayerInput>(this, UInputSettings::GetDefaultPlayerInputClass());
	}
	SetupInputComponent();
}

void APlayerController::SetupInputComponent()
{
	if (InputComponent == nullptr)
	{
		static const FName Name(TEXT("PC_InputComponent0"));
		InputComponent = NewObject<UInputComponent>(this, UInputSettings::GetDefaultInputComponentClass(), Name);
		InputComponent->RegisterComponent();
	}
}

bool APlayerController::InputKey(const FInputKeyParams& Params)
{
	return PlayerInput != nullptr && PlayerInput->InputKey(Params);
}

bool APlayerController::InputTouch(uint32 Handle, ETouchType::Type Type, const FVector2D& TouchLocation, float Force, uint32 TouchpadIndex)
{
	return PlayerInput != nullptr && PlayerInput->InputTouch(Handle, Type, TouchLocation, Force, TouchpadIndex);
}

bool APlayerController::InputGesture(const FKey& Gesture, EInputEvent Event, float Value)
{
	return PlayerInput != nullptr && PlayerInput->InputGesture(Gesture, Event, Value);
}

void APlayerController::EnableInput(APlayerController* PlayerController) { SwitchOwnInput(PlayerController, this, true); }

void APlayerController::DisableInput(APlayerController* PlayerController) { SwitchOwnInput(PlayerController, this, false); }

void APlayerController::PushInputComponent(UInputComponent* Input)
{
	if (Input == nullptr)
	{
		return;
	}
	// Removing the same component first means that pushing it again moves it instead of listing it
	// twice. Dropping expired entries here is also what allows the loop below to use Get() without
	// a null test.
	CurrentInputStack.RemoveAll([Input](const TWeakObjectPtr<UInputComponent>& W) { return !W.IsValid() || W.Get() == Input; });
	// Kept sorted by priority, lowest first; equal priorities keep the order they were pushed in.
	int32 Index = CurrentInputStack.Num();
	// Pushing priority 3 onto 0, 5, 5 inserts at index 1, while pushing another 5 puts it at the
	// end.
	while (Index > 0 && CurrentInputStack[Index - 1].Get()->Priority > Input->Priority)
	{
		--Index;
	}
	CurrentInputStack.Insert(TWeakObjectPtr<UInputComponent>(Input), Index);
}

bool APlayerController::PopInputComponent(UInputComponent* Input)
{
	const int32 Removed = CurrentInputStack.RemoveAll([Input](const TWeakObjectPtr<UInputComponent>& W) { return W.Get() == Input; });
	if (Removed > 0 && Input != nullptr)
	{
		// Clears the values left in the bindings, so a popped component does not go on reporting
		// old input.
		Input->ClearBindingValues();
	}
	return Removed > 0;
}

bool APlayerController::IsInputComponentInStack(const UInputComponent* Input) const
{
	for (const TWeakObjectPtr<UInputComponent>& W : CurrentInputStack)
	{
		if (W.Get() == Input)
		{
			return true;
		}
	}
	return false;
}

// Appends to the caller's array, which ProcessPlayerInput passes in empty. Disabled or invalid
// components are left out, and pushed ones that have become invalid are dropped for good.
void APlayerController::BuildInputStack(TArray<UInputComponent*>& InputStack)
{
	// Lowest priority first: the pawn, then this controller, then pushed components.
	if (APawn* ControlledPawn = GetPawn())
	{
		if (ControlledPawn->InputEnabled() && IsValid(ControlledPawn->InputComponent))
		{
			InputStack.Add(ControlledPawn->InputComponent);
		}
	}
	if (InputEnabled() && IsValid(InputComponent))
	{
		InputStack.Add(InputComponent);
	}
	for (int32 Index = 0; Index < CurrentInputStack.Num(); ++Index)
	{
		UInputComponent* IC = CurrentInputStack[Index].Get();
		if (IsValid(IC))
		{
			InputStack.Add(IC);
		}
		else
		{
			// Stepping the index back makes the loop visit the entry that slides into this place.
			CurrentInputStack.RemoveAt(Index--);
		}
	}
}

void APlayerController::ProcessPlayerInput(const float DeltaTime, const bool bGamePaused)
{
	TArray<UInputComponent*> InputStack;
	BuildInputStack(InputStack);
	// The stack is built even without PlayerInput, which still prunes invalid entries.
	if (PlayerInput != nullptr)
	{
		PlayerInput->ProcessInputStack(InputStack, DeltaTime, bGamePaused);
	}
}

void APlayerController::FlushPressedKeys()
{
	if (PlayerInput != nullptr)
	{
		PlayerInput->FlushPressedKeys();
	}
}

bool APlayerController::IsInputKeyDown(FKey Key) const { return PlayerInput && PlayerInput->IsPressed(Key); }
bool APlayerController::WasInputKeyJustPressed(FKey Key) const { return PlayerInput && PlayerInput->WasJustPressed(Key); }
bool APlayerController::WasInputKeyJustReleased(FKey Key) const { return PlayerInput && PlayerInput->WasJustReleased(Key); }
float APlayerController::GetInputAnalogKeyState(FKey Key) const { return PlayerInput ? PlayerInput->GetKeyValue(Key) : 0.0f; }
FVector APlayerController::GetInputVectorKeyState(FKey Key) const { return PlayerInput ? PlayerInput->GetVectorKeyValue(Key) : FVector::ZeroVector; }
float APlayerController::GetInputKeyTimeDown(FKey Key) const { return PlayerInput ? PlayerInput->GetTimeDown(Key) : 0.0f; }

void APlayerController::GetInputTouchState(ETouchIndex::Type FingerIndex, float& LocationX, float& LocationY, bool& bIsCurrentlyPressed) const
{
	// The index is checked against the size of the touch array; outside it, the result is an
	// unpressed touch at zero.
	if (PlayerInput != nullptr && FingerIndex >= 0 && FingerIndex < ETouchIndex::MAX_TOUCHES)
	{
		const FVector& Touch = PlayerInput->Touches[FingerIndex];
		LocationX = static_cast<float>(Touch.X);
		LocationY = static_cast<float>(Touch.Y);
		// X and Y hold the position, and a Z above zero means that the finger is down.
		bIsCurrentlyPressed = Touch.Z > 0.0;
		return;
	}
	LocationX = LocationY = 0.0f;
	bIsCurrentlyPressed = false;
}

// Leaves the outputs untouched on failure, so callers must check the result or set them
// beforehand.
bool APlayerController::GetMousePosition(float& LocationX, float& LocationY) const
{
	ULocalPlayer* LP = GetLocalPlayer();
	FVector2D Position;
	if (LP != nullptr && LP->ViewportClient != nullptr && LP->ViewportClient->GetMousePosition(Position))
	{
		LocationX = static_cast<float>(Position.X);
		LocationY = static_cast<float>(Position.Y);
		return true;
	}
	return false;
}

// Gives the player's share of the viewport in whole pixels, or zero without a local player. In a
// 1920 by 1080 window, a player with Size (0.5, 1) gets 960 by 1080.
void APlayerController::GetViewportSize(int32& SizeX, int32& SizeY) const
{
	SizeX = SizeY = 0;
	ULocalPlayer* LP = GetLocalPlayer();
	if (LP != nullptr && LP->ViewportClient != nullptr)
	{
		FVector2D Size;
		LP->ViewportClient->GetViewportSize(Size);
		SizeX = static_cast<int32>(Size.X * LP->Size.X);
		SizeY = static_cast<int32>(Size.Y * LP->Size.Y);
	}
}

void APlayerController::SetInputMode(const FInputModeDataBase& InData)
{
	// The name is recorded even when there is no viewport to apply the mode to.
	CurrentInputModeName = InData.GetDebugDisplayName();
	ULocalPlayer* LP = GetLocalPlayer();
	if (LP != nullptr && LP->ViewportClient != nullptr)
	{
		InData.ApplyInputMode(*LP->ViewportClient);
	}
}

// Adds to the turn for this frame, scaled per axis; PlayerTick applies the sum and clears it.
// While look input is ignored, the call adds nothing.
void APlayerController::AddYawInput(float Val)
{
	RotationInput.Yaw += !IsLookInputIgnored() ? Val * InputYawScale_DEPRECATED : 0.0f;
}

void APlayerController::AddPitchInput(float Val)
{
	RotationInput.Pitch += !IsLookInputIgnored() ? Val * InputPitchScale_DEPRECATED : 0.0f;
}

void APlayerController::AddRollInput(float Val)
{
	RotationInput.Roll += !IsLookInputIgnored() ? Val * InputRollScale_DEPRECATED : 0.0f;
}

void APlayerController::UpdateRotation(float DeltaTime)
{
	FRotator DeltaRot = RotationInput;
	FRotator ViewRotation = GetControlRotation();
	if (PlayerCameraManager != nullptr)
	{
		// The camera manager receives both rotations by reference, so it can limit or change the
		// turn before it is stored. Without one, the turn is simply added.
		PlayerCameraManager->ProcessViewRotation(DeltaTime, ViewRotation, DeltaRot);
	}
	else
	{
		ViewRotation += DeltaRot;
	}
	SetControlRotation(ViewRotation);
	if (APawn* const P = GetPawn())
	{
		// The pawn gets the final rotation, after the camera manager has worked on it.
		P->FaceRotation(ViewRotation, DeltaTime);
	}
}

void APlayerController::TickPlayerInput(const float DeltaSeconds, const bool bGamePaused)
{
	ProcessPlayerInput(DeltaSeconds, bGamePaused);
}

// The order matters: input bindings fill RotationInput, UpdateRotation uses it, and the camera
// then follows the rotation just set.
void APlayerController::PlayerTick(float DeltaTime)
{
	const UWorld* World = GetWorld();
	const bool bGamePaused = World != nullptr && World->IsPaused();
	// Runs during a pause as well, with the flag passed on so that the input code can decide what
	// still responds.
	TickPlayerInput(DeltaTime, bGamePaused);
	if (!bGamePaused)
	{
		UpdateRotation(DeltaTime);
	}
	// Cleared even when paused, otherwise turns gathered during the pause would be applied
	// together once it ends.
	RotationInput = FRotator::ZeroRotator;
	UpdateCameraManager(DeltaTime);
}

void APlayerController::TickActor(float DeltaTime, ELevelTick TickType, FActorTickFunction& ThisTickFunction)
{
	// On a server, controllers of remote players skip this, as their input is handled on their own
	// machine.
	if (IsLocalController())
	{
		PlayerTick(DeltaTime);
	}
	Super::TickActor(DeltaTime, TickType, ThisTickFunction);
}

void APlayerController::UpdateCameraManager(float DeltaSeconds)
{
	if (PlayerCameraManager != nullptr)
	{
		PlayerCameraManager->UpdateCamera(DeltaSeconds);
	}
}

void APlayerController::SpawnPlayerCameraManager()
{
	// Both PostInitializeComponents and SetPlayer come here; the test keeps a second call from
	// spawning another manager.
	if (PlayerCameraManager != nullptr || GetWorld() == nullptr)
	{
		return;
	}
	FActorSpawnParameters SpawnInfo;
	SpawnInfo.Owner = this;
	SpawnInfo.Instigator = GetInstigator();
	// Transient, so the manager is not saved with the level.
	SpawnInfo.ObjectFlags |= RF_Transient;
	UClass* CameraClass = PlayerCameraManagerClass ? PlayerCameraManagerClass.Get() : APlayerCameraManager::StaticClass();
	PlayerCameraManager = GetWorld()->SpawnActor<APlayerCameraManager>(CameraClass, SpawnInfo);
	if (PlayerCameraManager != nullptr)
	{
		// Run after the pointer is stored, so code called from here can already reach the manager
		// through the controller.
		PlayerCameraManager->InitializeFor(this);
	}
}

void APlayerController::SetViewTarget(AActor* NewViewTarget)
{
	SetViewTargetWithBlend(NewViewTarget, 0.0f);
}

void APlayerController::SetViewTargetWithBlend(AActor* NewViewTarget, float BlendTime)
{
	if (PlayerCameraManager != nullptr)
	{
		PlayerCameraManager->SetViewTarget(NewViewTarget, BlendTime);
	}
}

AActor* APlayerController::GetViewTarget() const
{
	AActor* Target = PlayerCameraManager ? PlayerCameraManager->GetViewTarget() : nullptr;
	return Target ? Target : Super::GetViewTarget();
}

void APlayerController::GetPlayerViewPoint(FVector& OutLocation, FRotator& OutRotation) const
{
	// Without a view target the camera has no meaningful position to give, so the base class
	// answers.
	if (PlayerCameraManager != nullptr && PlayerCameraManager->GetViewTarget() != nullptr)
	{
		PlayerCameraManager->GetCameraViewPoint(OutLocation, OutRotation);
	}
	else
	{
		Super::GetPlayerViewPoint(OutLocation, OutRotation);
	}
}

void APlayerController::ClientSetCameraFade(bool bEnableFading, FColor FadeColor, FVector2D FadeAlpha, float FadeTime, bool bFadeAudio, bool bHoldWhenFinished)
{
	if (PlayerCameraManager == nullptr)
	{
		return;
	}
	if (bEnableFading)
	{
		// A negative start alpha means "from the current amount".
		const float From = FadeAlpha.X < 0.0 ? PlayerCameraManager->FadeAmount : static_cast<float>(FadeAlpha.X);
		PlayerCameraManager->StartCameraFade(From, static_cast<float>(FadeAlpha.Y), FadeTime, FLinearColor(FadeColor), bFadeAudio, bHoldWhenFinished);
	}
	else
	{
		PlayerCameraManager->StopCameraFade();
	}
}

void APlayerController::ClientSetHUD(TSubclassOf<AHUD> NewHUDClass)
{
	// The old HUD goes first, even if no new one can be spawned. A null class gives the plain
	// AHUD.
	if (MyHUD != nullptr)
	{
		MyHUD->Destroy();
		MyHUD = nullptr;
	}
	if (GetWorld() == nullptr)
	{
		return;
	}
	FActorSpawnParameters SpawnInfo;
	// The HUD finds its player through this owner when its components are initialised.
	SpawnInfo.Owner = this;
	SpawnInfo.Instigator = GetInstigator();
	SpawnInfo.ObjectFlags |= RF_Transient;
	UClass* HUDClass = NewHUDClass ? NewHUDClass.Get() : AHUD::StaticClass();
	MyHUD = GetWorld()->SpawnActor<AHUD>(HUDClass, SpawnInfo);
}

void APlayerController::ClientTravel(const FString& URL, ETravelType TravelType, bool bSeamless, FGuid MapPackageGuid)
{
	(void)MapPackageGuid;
	// The authority sends the travel to a remote player's machine; a local controller travels
	// directly below.
	if (GetNetMode() != NM_Standalone && HasAuthority() && !IsLocalController())
	{
		ClientTravelInternal(URL, static_cast<uint8>(TravelType), bSeamless);
		return;
	}
	// This machine's own travel.
	if (GEngine != nullptr && GetWorld() != nullptr)
	{
		// Keys held now may be released during the load, so they are flushed to avoid being stuck
		// down afterwards.
		FlushPressedKeys();
		GEngine->SetClientTravel(GetWorld(), *URL, TravelType);
	}
}

void APlayerController::ClientTravelInternal_Implementation(const FString& URL, uint8 TravelType, bool bSeamless)
{
	(void)bSeamless;
	if (GEngine == nullptr || GetWorld() == nullptr)
	{
		return;
	}
	FlushPressedKeys();
	// The type arrives as a raw byte, so a value outside the enum becomes absolute travel instead
	// of being cast.
	const ETravelType Type = TravelType < TRAVEL_MAX ? static_cast<ETravelType>(TravelType) : TRAVEL_Absolute;
	// On a client the call came from its server, which chooses none of this side's options.
	if (GetNetMode() == NM_Client)
	{
		GEngine->SetServerOrderedTravel(GetWorld(), *URL, Type);
	}
	else
	{
		GEngine->SetClientTravel(GetWorld(), *URL, Type);
	}
}

void APlayerController::OnPossess(APawn* PawnToPossess)
{
	// A player who is only a spectator does not get a pawn.
	if (PawnToPossess == nullptr || (PlayerState != nullptr && PlayerState->IsOnlyASpectator()))
	{
		return;
	}
	Super::OnPossess(PawnToPossess);
	// The base class may not have taken the pawn, so the steps below run only if it did.
	if (GetPawn() == PawnToPossess)
	{
		// The owning client drives its pawn.
		if (GetNetMode() != NM_Standalone && GetRemoteRole() == ROLE_AutonomousProxy)
		{
			PawnToPossess->SetAutonomousProxy(true);
		}
		ClientRestart(PawnToPossess);
		ChangeState(FName(TEXT("Playing")));
	}
}

void APlayerController::OnUnPossess()
{
	// Done before the base class releases the pawn, while GetPawn can still be compared with the
	// view target. The camera would otherwise stay on a pawn no longer controlled.
	if (GetPawn() != nullptr && PlayerCameraManager != nullptr && PlayerCameraManager->GetViewTarget() == GetPawn())
	{
		PlayerCameraManager->SetViewTarget(this);
	}
	Super::OnUnPossess();
}

void APlayerController::ClientRestart(APawn* NewPawn)
{
	// Move and look input that was ignored for the previous pawn is allowed again for the new one.
	ResetIgnoreInputFlags();
	if (NewPawn != nullptr && PlayerCameraManager != nullptr && bAutoManageActiveCameraTarget)
	{
		PlayerCameraManager->SetViewTarget(NewPawn);
	}
}

void APlayerController::ClientSetRotation(FRotator NewRotation, bool bResetCamera)
{
	(void)bResetCamera;
	SetControlRotation(NewRotation);
	if (APawn* P = GetPawn())
	{
		// The pawn is turned at once rather than at the next UpdateRotation.
		P->FaceRotation(NewRotation, 0.0f);
	}
}

bool APlayerController::CanRestartPlayer()
{
	return PlayerState != nullptr && !PlayerState->IsOnlyASpectator();
}

void APlayerController::FailedToSpawnPawn()
{
	ChangeState(FName(TEXT("Inactive")));
}

void APlayerController::StartSpectatingOnly()
{
	ChangeState(FName(TEXT("Spectating")));
	if (PlayerState != nullptr)
	{
		PlayerState->SetIsSpectator(true);
		PlayerState->SetIsOnlyASpectator(true);
	}
}

void APlayerController::PawnLeavingGame()
{
	if (APawn* P = GetPawn())
	{
		P->Destroy();
		SetPawn(nullptr);
	}
}

// Turns a pixel into a ray from the camera. It fails, with zero outputs, when there is no viewport
// size or camera manager.
bool APlayerController::DeprojectScreenPositionToWorld(float ScreenX, float ScreenY, FVector& WorldLocation, FVector& WorldDirection) const
{
	int32 SizeX = 0;
	int32 SizeY = 0;
	GetViewportSize(SizeX, SizeY);
	if (SizeX <= 0 || SizeY <= 0 || PlayerCameraManager == nullptr)
	{
		WorldLocation = WorldDirection = FVector::ZeroVector;
		return false;
	}
	const FMinimalViewInfo& View = PlayerCameraManager->GetCameraCacheView();
	const FRotationMatrix Axes(View.Rotation);
	const FVector Forward = Axes.GetScaledAxis(EAxis::X);
	const FVector Right = Axes.GetScaledAxis(EAxis::Y);
	const FVector Up = Axes.GetScaledAxis(EAxis::Z);
	// Normalised device coordinates, -1..1 with y up.
	const double NX = (2.0 * ScreenX / SizeX) - 1.0;
	// Y is flipped because screen pixels count downwards. In a 1280 by 720 viewport, pixel (960,
	// 180) gives NX 0.5 and NY 0.5.
	const double NY = 1.0 - (2.0 * ScreenY / SizeY);
	const double Aspect = static_cast<double>(SizeX) / static_cast<double>(SizeY);
	if (View.ProjectionMode == ECameraProjectionMode::Orthographic)
	{
		const double HalfW = View.OrthoWidth * 0.5;
		// In an orthographic view the rays are parallel, so the pixel moves the origin instead of
		// the direction. With OrthoWidth 1000, an NX of 0.5 shifts it 250 units to the right.
		WorldLocation = View.Location + Right * (NX * HalfW) + Up * (NY * HalfW / Aspect);
		WorldDirection = Forward;
		return true;
	}
	// FOV is the horizontal angle, hence the vertical offset below is divided by the aspect ratio.
	// At 90 degrees the tangent is 1, so NX 0.5 leans the ray half a unit right for each unit
	// forward.
	const double TanHalf = FMath::Tan(FMath::DegreesToRadians(static_cast<double>(View.FOV) * 0.5));
	const FVector Dir = Forward + Right * (NX * TanHalf) + Up * (NY * TanHalf / Aspect);
	WorldLocation = View.Location;
	WorldDirection = Dir.GetSafeNormal();
	return true;
}

bool APlayerController::DeprojectMousePositionToWorld(FVector& WorldLocation, FVector& WorldDirection) const
{
	float X = 0.0f;
	float Y = 0.0f;
	// The deprojection is not run without a mouse position, and the outputs then keep their old
	// values.
	return GetMousePosition(X, Y) && DeprojectScreenPositionToWorld(X, Y, WorldLocation, WorldDirection);
}

// The inverse of DeprojectScreenPositionToWorld. A true result does not mean the point is on
// screen, since coordinates outside the viewport are returned as they are.
bool APlayerController::ProjectWorldLocationToScreen(FVector WorldLocation, FVector2D& ScreenLocation, bool bPlayerViewportRelative) const
{
	(void)bPlayerViewportRelative;
	int32 SizeX = 0;
	int32 SizeY = 0;
	GetViewportSize(SizeX, SizeY);
	if (SizeX <= 0 || SizeY <= 0 || PlayerCameraManager == nullptr)
	{
		return false;
	}
	const FMinimalViewInfo& View = PlayerCameraManager->GetCameraCacheView();
	const FRotationMatrix Axes(View.Rotation);
	const FVector Rel = WorldLocation - View.Location;
	const double Depth = FVector::DotProduct(Rel, Axes.GetScaledAxis(EAxis::X));
	const double Aspect = static_cast<double>(SizeX) / static_cast<double>(SizeY);
	const double R = FVector::DotProduct(Rel, Axes.GetScaledAxis(EAxis::Y));
	const double U = FVector::DotProduct(Rel, Axes.GetScaledAxis(EAxis::Z));
	double NX = 0.0;
	double NY = 0.0;
	if (View.ProjectionMode == ECameraProjectionMode::Orthographic)
	{
		const double HalfW = View.OrthoWidth * 0.5;
		NX = R / HalfW;
		NY = U * Aspect / HalfW;
	}
	else
	{
		// Also keeps the divisions below from dividing by a zero depth.
		if (Depth <= 0.0)
		{
			return false; // behind the camera
		}
		const double TanHalf = FMath::Tan(FMath::DegreesToRadians(static_cast<double>(View.FOV) * 0.5));
		// At a FOV of 90, a point 100 units ahead and 50 to the right gives NX 0.5.
		NX = R / (Depth * TanHalf);
		NY = U * Aspect / (Depth * TanHalf);
	}
	// Maps -1..1 back to pixels and flips Y again: in a viewport 1280 wide, NX 0.5 becomes 960.
	ScreenLocation = FVector2D((NX + 1.0) * 0.5 * SizeX, (1.0 - NY) * 0.5 * SizeY);
	return true;
}

bool APlayerController::GetHitResultAtScreenPosition(const FVector2D ScreenPosition, const ECollisionChannel TraceChannel, bool bTraceComplex, FHitResult& HitResult) const
{
	FVector Origin;
	FVector Direction;
	UWorld* World = GetWorld();
	if (World == nullptr || !DeprojectScreenPositionToWorld(static_cast<float>(ScreenPosition.X), static_cast<float>(ScreenPosition.Y), Origin, Direction))
	{
		return false;
	}
	FCollisionQueryParams Params(FName(TEXT("ClickableTrace")), bTraceComplex);
	if (GetPawn() != nullptr)
	{
		// The player's own pawn often stands between the camera and the target, so the trace
		// passes through it.
		Params.AddIgnoredActor(GetPawn());
	}
	// Direction has unit length, so HitResultTraceDistance is the reach of the trace in world
	// units.
	return World->LineTraceSingleByChannel(HitResult, Origin, Origin + Direction * HitResultTraceDistance, TraceChannel, Params);
}

bool APlayerController::GetHitResultUnderCursor(ECollisionChannel TraceChannel, bool bTraceComplex, FHitResult& HitResult) const
{
	float X = 0.0f;
	float Y = 0.0f;
	// Without a mouse position no trace is made and HitResult is left unchanged.
	return GetMousePosition(X, Y) && GetHitResultAtScreenPosition(FVector2D(X, Y), TraceChannel, bTraceComplex, HitResult);
}
