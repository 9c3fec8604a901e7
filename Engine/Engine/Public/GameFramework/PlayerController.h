// APlayerController: the controller of a human player. It owns the player input and the camera
// manager, builds the input stack each frame, turns look input into the control rotation, and holds
// the input mode and the mouse-cursor flag of its viewport.
#pragma once

#include "CoreMinimal.h"
#include "Engine/EngineBaseTypes.h"
#include "Engine/GameViewportClient.h"
#include "GameFramework/Controller.h"
#include "GameFramework/PlayerInput.h"
#include "InputCoreTypes.h"
#include "Input/ICursor.h"
#include "Misc/Guid.h"
#include "Templates/SubclassOf.h"
#include "PlayerController.generated.h"

class AHUD;
class APlayerCameraManager;
class UGameViewportClient;
class UInputComponent;
class ULocalPlayer;
class UPlayer;
class UPlayerInput;
class UTouchInterface;
struct FHitResult;

// An input mode: where input goes (the game, the user interface, or both) and how the mouse behaves.
struct ENGINE_API FInputModeDataBase
{
	virtual ~FInputModeDataBase() = default;
	// The mode's name for logs and tests ("GameOnly", "UIOnly", "GameAndUI").
	virtual const TCHAR* GetDebugDisplayName() const = 0;
	// Applies the mode to a viewport client.
	virtual void ApplyInputMode(UGameViewportClient& GameViewportClient) const = 0;
};

struct ENGINE_API FInputModeGameOnly : public FInputModeDataBase
{
	FInputModeGameOnly& SetConsumeCaptureMouseDown(bool bInConsume)
	{
		bConsumeCaptureMouseDown = bInConsume;
		return *this;
	}
	const TCHAR* GetDebugDisplayName() const override { return TEXT("GameOnly"); }
	void ApplyInputMode(UGameViewportClient& GameViewportClient) const override;
	bool bConsumeCaptureMouseDown = true;
};

struct ENGINE_API FInputModeUIOnly : public FInputModeDataBase
{
	template <typename WidgetType>
	FInputModeUIOnly& SetWidgetToFocus(const WidgetType& InWidget)
	{
		(void)InWidget;
		bHasWidgetToFocus = true;
		return *this;
	}
	FInputModeUIOnly& SetLockMouseToViewportBehavior(EMouseLockMode InMouseLockMode)
	{
		MouseLockMode = InMouseLockMode;
		return *this;
	}
	const TCHAR* GetDebugDisplayName() const override { return TEXT("UIOnly"); }
	void ApplyInputMode(UGameViewportClient& GameViewportClient) const override;
	EMouseLockMode MouseLockMode = EMouseLockMode::LockInFullscreen;
	bool bHasWidgetToFocus = false;
};

struct ENGINE_API FInputModeGameAndUI : public FInputModeDataBase
{
	template <typename WidgetType>
	FInputModeGameAndUI& SetWidgetToFocus(const WidgetType& InWidget)
	{
		(void)InWidget;
		bHasWidgetToFocus = true;
		return *this;
	}
	FInputModeGameAndUI& SetLockMouseToViewportBehavior(EMouseLockMode InMouseLockMode)
	{
		MouseLockMode = InMouseLockMode;
		return *this;
	}
	FInputModeGameAndUI& SetHideCursorDuringCapture(bool bInHideCursorDuringCapture)
	{
		bHideCursorDuringCapture = bInHideCursorDuringCapture;
		return *this;
	}
	const TCHAR* GetDebugDisplayName() const override { return TEXT("GameAndUI"); }
	void ApplyInputMode(UGameViewportClient& GameViewportClient) const override;
	EMouseLockMode MouseLockMode = EMouseLockMode::DoNotLock;
	bool bHideCursorDuringCapture = true;
	bool bHasWidgetToFocus = false;
};

UCLASS(Config = Game)
class ENGINE_API APlayerController : public AController
{
	GENERATED_BODY()
public:
	APlayerController();

	// The player (a local player or a network connection) this controller belongs to.
	UPlayer* Player = nullptr;

	UPROPERTY(Transient)
	TObjectPtr<UPlayerInput> PlayerInput;

	APlayerCameraManager* PlayerCameraManager = nullptr;
	// The "FOV" command: the view keeps this field of view (degrees) until it is set again.
	void FOV(float NewFOV);

	TSubclassOf<APlayerCameraManager> PlayerCameraManagerClass;
	// The camera manager views the pawn this controller possesses (a restart sets its view target).
	bool bAutoManageActiveCameraTarget = true;

	AHUD* MyHUD = nullptr;

	UPROPERTY(EditAnywhere)
	bool bShowMouseCursor = false;
	UPROPERTY(EditAnywhere)
	bool bEnableClickEvents = false;
	UPROPERTY(EditAnywhere)
	bool bEnableTouchEvents = true;
	UPROPERTY(EditAnywhere)
	bool bEnableMouseOverEvents = false;
	UPROPERTY(EditAnywhere)
	bool bEnableTouchOverEvents = false;

	// Look-input scales (degrees per unit of input) applied by AddYawInput and friends.
	UPROPERTY(Config)
	float InputYawScale_DEPRECATED = 2.5f;
	UPROPERTY(Config)
	float InputPitchScale_DEPRECATED = -2.5f;
	UPROPERTY(Config)
	float InputRollScale_DEPRECATED = 1.0f;

	float GetDeprecatedInputYawScale() const { return InputYawScale_DEPRECATED; }
	float GetDeprecatedInputPitchScale() const { return InputPitchScale_DEPRECATED; }
	float GetDeprecatedInputRollScale() const { return InputRollScale_DEPRECATED; }
	// Non-finite scales are refused (the scale in force stays).
	void SetDeprecatedInputYawScale(float NewValue);
	void SetDeprecatedInputPitchScale(float NewValue);
	void SetDeprecatedInputRollScale(float NewValue);

	// The cursor shape this player asks for while the mouse cursor is shown.
	TEnumAsByte<EMouseCursor::Type> DefaultMouseCursor = EMouseCursor::Default;
	TEnumAsByte<EMouseCursor::Type> CurrentMouseCursor = EMouseCursor::Default;
	// The shape the viewport shows for this player: None while the cursor is hidden.
	EMouseCursor::Type GetMouseCursor() const;

	// The on-screen touch controls in use (null: none).
	UPROPERTY(Transient)
	TObjectPtr<UTouchInterface> CurrentTouchInterface;
	// Shows these touch controls (null hides them).
	virtual void ActivateTouchInterface(UTouchInterface* NewTouchInterface);

	// Look input gathered this frame; applied to the control rotation by UpdateRotation.
	FRotator RotationInput = FRotator::ZeroRotator;

	// The player.
	ULocalPlayer* GetLocalPlayer() const;
	// Binds the controller to its player (creates the input system and the camera manager for a local one).
	virtual void SetPlayer(UPlayer* InPlayer);
	virtual void ReceivedPlayer() {}
	bool IsLocalController() const override;
	bool IsPrimaryPlayer() const;
	// The connection this controller's remote calls use: on the server the player's connection, on
	// a client the connection to the server (set by the net driver).
	UNetConnection* GetNetConnection() const override;
	UNetConnection* NetConnection = nullptr;

	// Input.
	virtual void InitInputSystem();
	virtual bool InputKey(const FInputKeyParams& Params);
	virtual bool InputTouch(uint32 Handle, ETouchType::Type Type, const FVector2D& TouchLocation, float Force, uint32 TouchpadIndex = 0);
	virtual bool InputGesture(const FKey& Gesture, EInputEvent Event, float Value);
	// Whether this controller gathers the input of its own input component; only for itself (or none).
	void EnableInput(APlayerController* PlayerController) override;
	void DisableInput(APlayerController* PlayerController) override;
	void PushInputComponent(UInputComponent* Input);
	bool PopInputComponent(UInputComponent* Input);
	bool IsInputComponentInStack(const UInputComponent* Input) const;
	virtual void BuildInputStack(TArray<UInputComponent*>& InputStack);
	virtual void ProcessPlayerInput(const float DeltaTime, const bool bGamePaused);
	virtual void FlushPressedKeys();
	bool IsInputKeyDown(FKey Key) const;
	bool WasInputKeyJustPressed(FKey Key) const;
	bool WasInputKeyJustReleased(FKey Key) const;
	float GetInputAnalogKeyState(FKey Key) const;
	FVector GetInputVectorKeyState(FKey Key) const;
	float GetInputKeyTimeDown(FKey Key) const;
	void GetInputTouchState(ETouchIndex::Type FingerIndex, float& LocationX, float& LocationY, bool& bIsCurrentlyPressed) const;
	// The mouse movement of the frame being processed (MouseX, MouseY), in the mouse's units.
	void GetInputMouseDelta(float& DeltaX, float& DeltaY) const;
	// Haptics of this player's controllers: every input device that can vibrate gets the value.
	// Frequency and amplitude are clamped to 0..1; AnyHand means both hands; non-finite values are
	// refused. Only a local player's controller vibrates anything.
	virtual void SetHapticsByValue(const float Frequency, const float Amplitude, EControllerHand Hand);
	virtual void StopHapticEffect(EControllerHand Hand);
	// The mouse position in the viewport; false without a local player or when the mouse is outside.
	bool GetMousePosition(float& LocationX, float& LocationY) const;
	void GetViewportSize(int32& SizeX, int32& SizeY) const;
	// Sets the input mode on this player's viewport client.
	void SetInputMode(const FInputModeDataBase& InData);
	// The name of the last input mode set ("GameOnly" before any).
	const FString& GetCurrentInputModeName() const { return CurrentInputModeName; }
	virtual void SetShowMouseCursor(bool bShow) { bShowMouseCursor = bShow; }
	bool ShouldShowMouseCursor() const { return bShowMouseCursor; }

	// Look input.
	virtual void AddYawInput(float Val);
	virtual void AddPitchInput(float Val);
	virtual void AddRollInput(float Val);
	// Applies this frame's look input to the control rotation and lets the pawn face it.
	virtual void UpdateRotation(float DeltaTime);

	// Screen and world.
	bool DeprojectScreenPositionToWorld(float ScreenX, float ScreenY, FVector& WorldLocation, FVector& WorldDirection) const;
	bool DeprojectMousePositionToWorld(FVector& WorldLocation, FVector& WorldDirection) const;
	bool ProjectWorldLocationToScreen(FVector WorldLocation, FVector2D& ScreenLocation, bool bPlayerViewportRelative = false) const;
	bool GetHitResultAtScreenPosition(const FVector2D ScreenPosition, const ECollisionChannel TraceChannel, bool bTraceComplex, FHitResult& HitResult) const;
	bool GetHitResultUnderCursor(ECollisionChannel TraceChannel, bool bTraceComplex, FHitResult& HitResult) const;
	// Distance of the screen-position traces.
	float HitResultTraceDistance = 100000.0f;

	// Camera.
	virtual void SpawnPlayerCameraManager();
	APlayerCameraManager* GetPlayerCameraManager() const { return PlayerCameraManager; }
	void SetViewTarget(AActor* NewViewTarget);
	void SetViewTargetWithBlend(AActor* NewViewTarget, float BlendTime = 0.0f);
	AActor* GetViewTarget() const override;
	void GetPlayerViewPoint(FVector& OutLocation, FRotator& OutRotation) const override;
	void ClientSetCameraFade(bool bEnableFading, FColor FadeColor = FColor(0, 0, 0), FVector2D FadeAlpha = FVector2D(-1.0, 0.0),
		float FadeTime = 0.0f, bool bFadeAudio = false, bool bHoldWhenFinished = false);
	virtual void UpdateCameraManager(float DeltaSeconds);

	// Console: runs Command as the console would for this player ("show <Flag>" toggles a show flag
	// of this player's viewport); writes the command to the log when bWriteToLog. Returns what the
	// command printed. Every command is kept in the console history (IConsoleManager, key "").
	virtual FString ConsoleCommand(const FString& Command, bool bWriteToLog = true);

	// Audio listener: the view point, or the override while one is set (relative to AttachToComponent
	// when given).
	void GetAudioListenerPosition(FVector& OutLocation, FVector& OutFrontDir, FVector& OutRightDir) const;
	void SetAudioListenerOverride(USceneComponent* AttachToComponent, FVector Location, FRotator Rotation);
	void ClearAudioListenerOverride();

	// HUD.
	AHUD* GetHUD() const { return MyHUD; }
	template <class T>
	T* GetHUD() const
	{
		return Cast<T>(MyHUD);
	}
	virtual void ClientSetHUD(TSubclassOf<AHUD> NewHUDClass);

	// Travel to another map (the networking layer makes this a client travel; locally the world travels).
	// Travels the controller's client: locally for a local controller, through the owning client
	// for a remote player's controller on the server.
	virtual void ClientTravel(const FString& URL, ETravelType TravelType, bool bSeamless = false, FGuid MapPackageGuid = FGuid());
	UFUNCTION(Client, Reliable)
	void ClientTravelInternal(const FString& URL, uint8 TravelType, bool bSeamless);

	// Possession and restart.
	virtual void ClientRestart(APawn* NewPawn);
	virtual void ClientSetRotation(FRotator NewRotation, bool bResetCamera = false);
	virtual bool CanRestartPlayer();
	virtual void FailedToSpawnPawn();
	virtual void StartSpectatingOnly();
	virtual void PawnLeavingGame();

	// Per-frame work of a local controller: input, rotation, camera.
	virtual void PlayerTick(float DeltaTime);
	virtual void TickPlayerInput(const float DeltaSeconds, const bool bGamePaused);

	void PostInitializeComponents() override;
	void TickActor(float DeltaTime, ELevelTick TickType, FActorTickFunction& ThisTickFunction) override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	void Destroyed() override;

	// Creates the input component of this controller (legacy or enhanced, as the settings say).
	virtual void SetupInputComponent();

protected:
	void OnPossess(APawn* InPawn) override;
	void OnUnPossess() override;

	TArray<TWeakObjectPtr<UInputComponent>> CurrentInputStack;
	FString CurrentInputModeName = TEXT("GameOnly");

private:
	bool bOverrideAudioListener = false;
	TWeakObjectPtr<USceneComponent> AudioListenerComponent;
	FVector AudioListenerLocationOverride = FVector::ZeroVector;
	FRotator AudioListenerRotationOverride = FRotator::ZeroRotator;
};
