/*
 * Ties a local player to its controller and viewport, and carries window input to the right
 * controller. A player and its controller point at each other, and SwitchController and
 * SpawnPlayActor set up that pair. The viewport client finds the player by controller id and hands
 * keys, axes, touches and gestures to that player's controller, returning false when input is
 * ignored or there is no one to receive it. World and game instance lookups try the closest source
 * first and fall back to wider ones.
 */
#include "Engine/LocalPlayer.h"
#include "Engine/GameViewportClient.h"
#include "Engine/Player.h"

#include "Engine/Engine.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerInput.h"
#include "HAL/PlatformMisc.h"

#include <cmath>

DEFINE_LOG_CATEGORY_STATIC(LogPlayerManagement, Log, All);

// The old controller lets go of this player first. A new one is attached through SetPlayer, which
// writes both pointers; null just clears this side.
void UPlayer::SwitchController(APlayerController* PC)
{
	if (PlayerController != nullptr && PlayerController != PC)
	{
		PlayerController->Player = nullptr;
	}
	if (PC != nullptr)
	{
		PC->SetPlayer(this);
	}
	else
	{
		PlayerController = nullptr;
	}
}

// A null world means any world, so the controller is returned without a check.
APlayerController* UPlayer::GetPlayerController(const UWorld* InWorld) const
{
	if (InWorld == nullptr || (PlayerController != nullptr && PlayerController->GetWorld() == InWorld))
	{
		return PlayerController;
	}
	return nullptr;
}

ULocalPlayer::ULocalPlayer() = default;

ULocalPlayer::~ULocalPlayer() = default;

void ULocalPlayer::PlayerAdded(UGameViewportClient* InViewportClient, int32 InControllerId)
{
	ViewportClient = InViewportClient;
	ControllerId = InControllerId;
	// Comes after the fields are set, so subsystems can read the viewport and controller id while
	// they start.
	SubsystemCollection.Initialize(this);
}

void ULocalPlayer::PlayerRemoved()
{
	SubsystemCollection.Deinitialize();
}

void ULocalPlayer::BeginDestroy()
{
	// Covers a player destroyed without PlayerRemoved having been called.
	SubsystemCollection.Deinitialize();
	Super::BeginDestroy();
}

// Asks the world for a controller and keeps it. On failure OutError says why; a network client is
// refused since the server creates its controller.
bool ULocalPlayer::SpawnPlayActor(const FString& URL, FString& OutError, UWorld* InWorld)
{
	if (InWorld == nullptr)
	{
		OutError = TEXT("no world");
		return false;
	}
	if (InWorld->IsNetMode(NM_Client))
	{
		OutError = TEXT("a client's controller comes from the server");
		return false;
	}
	FURL PlayerURL(nullptr, *URL, TRAVEL_Absolute);
	const FString PlayerName = GetNickname();
	if (!PlayerName.IsEmpty())
	{
		// The nickname travels as a URL option, so "Ann" is added as Name=Ann.
		PlayerURL.AddOption(*FString::Printf(TEXT("Name=%s"), *PlayerName));
	}
	PlayerController = InWorld->SpawnPlayActor(this, ROLE_SimulatedProxy, PlayerURL, FString(), OutError);
	if (PlayerController == nullptr)
	{
		UE_LOG(LogPlayerManagement, Warning, TEXT("SpawnPlayActor failed: %s"), *OutError);
	}
	return PlayerController != nullptr;
}

UGameInstance* ULocalPlayer::GetGameInstance() const
{
	if (ViewportClient != nullptr && ViewportClient->GetGameInstance() != nullptr)
	{
		return ViewportClient->GetGameInstance();
	}
	return GetTypedOuter<UGameInstance>();
}

// The controller's world comes first, then the viewport's, then the game instance's; the result
// may be null.
UWorld* ULocalPlayer::GetWorld() const
{
	if (PlayerController != nullptr && PlayerController->GetWorld() != nullptr)
	{
		return PlayerController->GetWorld();
	}
	if (ViewportClient != nullptr && ViewportClient->GetWorld() != nullptr)
	{
		return ViewportClient->GetWorld();
	}
	UGameInstance* GI = GetGameInstance();
	return GI ? GI->GetWorld() : nullptr;
}

UGameViewportClient::UGameViewportClient() = default;

void UGameViewportClient::Init(FWorldContext& WorldContext, UGameInstance* OwningGameInstance, bool bCreateNewAudioDevice)
{
	(void)bCreateNewAudioDevice;
	// The context and the client are linked before the window is created.
	WorldContext.GameViewport = this;
	GameInstance = OwningGameInstance;
	CreateViewportWindow();
}

UWorld* UGameViewportClient::GetWorld() const
{
	if (World != nullptr)
	{
		return World;
	}
	return GameInstance ? GameInstance->GetWorld() : nullptr;
}

bool UGameViewportClient::GetMousePosition(FVector2D& OutMousePosition) const
{
	if (!bMouseInViewport)
	{
		return false;
	}
	OutMousePosition = MousePosition;
	return true;
}

void UGameViewportClient::SetMousePosition(const FVector2D& InMousePosition, bool bInViewport)
{
	MousePosition = InMousePosition;
	// The upper bounds are exclusive: in a viewport 1280 wide, X 1279 is inside and 1280 is not.
	// The position is stored either way, but GetMousePosition refuses it when outside.
	bMouseInViewport = bInViewport && InMousePosition.X >= 0.0 && InMousePosition.Y >= 0.0 && InMousePosition.X < ViewportSize.X
		&& InMousePosition.Y < ViewportSize.Y;
}

ULocalPlayer* UGameViewportClient::FindPlayer(int32 ControllerId) const
{
	if (GameInstance == nullptr)
	{
		return nullptr;
	}
	for (ULocalPlayer* LP : GameInstance->GetLocalPlayers())
	{
		if (LP != nullptr && LP->GetControllerId() == ControllerId)
		{
			return LP;
		}
	}
	return nullptr;
}

bool UGameViewportClient::InputKey(const FKey& Key, EInputEvent Event, float AmountDepressed, bool bGamepad, int32 ControllerId)
{
	if (bIgnoreInput)
	{
		return false;
	}
	ULocalPlayer* LP = FindPlayer(ControllerId);
	if (LP == nullptr || LP->PlayerController == nullptr)
	{
		return false;
	}
	return LP->PlayerController->InputKey(FInputKeyParams(Key, Event, AmountDepressed, bGamepad));
}

bool UGameViewportClient::InputAxis(const FKey& Key, float Delta, float DeltaTime, int32 NumSamples, bool bGamepad, int32 ControllerId)
{
	(void)bGamepad;
	if (bIgnoreInput)
	{
		return false;
	}
	ULocalPlayer* LP = FindPlayer(ControllerId);
	if (LP == nullptr || LP->PlayerController == nullptr)
	{
		return false;
	}
	// An axis movement uses the same InputKey entry as a button, with the amount in X of the
	// vector.
	return LP->PlayerController->InputKey(FInputKeyParams(Key, FVector(Delta, 0.0, 0.0), DeltaTime, NumSamples));
}

bool UGameViewportClient::InputTouch(uint32 Handle, ETouchType::Type Type, const FVector2D& TouchLocation, float Force, int32 ControllerId)
{
	if (bIgnoreInput)
	{
		return false;
	}
	ULocalPlayer* LP = FindPlayer(ControllerId);
	if (LP == nullptr || LP->PlayerController == nullptr)
	{
		return false;
	}
	return LP->PlayerController->InputTouch(Handle, Type, TouchLocation, Force);
}

// Turns a trackpad gesture into gesture keys or a mouse wheel axis. Deltas holding NaN are refused
// before they can reach the player's input.
bool UGameViewportClient::InputGesture(EGestureEvent GestureType, const FVector2D& GestureDelta, ETouchType::Type Phase, bool bIsDirectionInvertedFromDevice,
	int32 ControllerId)
{
	ULocalPlayer* LP = FindPlayer(ControllerId);
	if (bIgnoreInput || GestureDelta.ContainsNaN() || LP == nullptr || LP->PlayerController == nullptr)
	{
		return false;
	}
	APlayerController* PC = LP->PlayerController;
	// Phases other than began and ended count as repeats.
	const EInputEvent Event = Phase == ETouchType::Began ? IE_Pressed : (Phase == ETouchType::Ended ? IE_Released : IE_Repeat);
	switch (GestureType)
	{
	case EGestureEvent::Magnify:
		return PC->InputGesture(EKeys::Gesture_Pinch, Event, float(GestureDelta.X));
	case EGestureEvent::Rotate:
		return PC->InputGesture(EKeys::Gesture_Rotate, Event, float(GestureDelta.X));
	case EGestureEvent::Swipe:
	{
		// A flick is over as soon as it is made: pressed and released in the same frame.
		const float Direction = float(FMath::RadiansToDegrees(FMath::Atan2(GestureDelta.Y, GestureDelta.X)));
		// The direction is an angle in degrees, so a delta of (0, 10) gives 90. The release is
		// sent only if the press was accepted.
		return PC->InputGesture(EKeys::Gesture_Flick, IE_Pressed, Direction) && PC->InputGesture(EKeys::Gesture_Flick, IE_Released, Direction);
	}
	case EGestureEvent::Scroll:
	{
		// Undoes the device's inversion: a Y of 3 from an inverted device becomes -3.
		const float Steps = float(bIsDirectionInvertedFromDevice ? -GestureDelta.Y : GestureDelta.Y);
		// A zero step counts as handled, but nothing is sent.
		return Steps == 0.0f || PC->InputKey(FInputKeyParams(EKeys::MouseWheelAxis, FVector(Steps, 0.0, 0.0), 1.0f / 60.0f, 1));
	}
	default:
		return false;
	}
}

bool UGameViewportClient::WindowCloseRequested()
{
	// With no handler bound, closing is allowed.
	return !WindowCloseRequestedDelegate.IsBound() || WindowCloseRequestedDelegate.Execute();
}

void UGameViewportClient::CloseRequested()
{
	RequestEngineExit(TEXT("The window was closed"));
}
