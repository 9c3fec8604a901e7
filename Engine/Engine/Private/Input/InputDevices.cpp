// The registered input devices and the message handler that routes their events to local players.
#include "IInputDevice.h"

#include "Engine/Engine.h"
#include "Engine/GameInstance.h"
#include "Engine/GameViewportClient.h"
#include "Engine/LocalPlayer.h"
#include "Framework/Application/SlateApplication.h"
#include "Framework/EngineLog.h"
#include "GameFramework/PlayerController.h"
#include "Misc/App.h"

namespace
{
	// The local player that owns the controller id, in any game world of the engine.
	ULocalPlayer* FindLocalPlayerForController(int32 ControllerId)
	{
		// Negative ids never match a player, even one whose own id is negative.
		if (GEngine == nullptr || ControllerId < 0)
		{
			return nullptr;
		}
		for (const FWorldContext* Context : GEngine->GetWorldContexts())
		{
			const UGameInstance* GameInstance = Context ? Context->OwningGameInstance : nullptr;
			if (GameInstance == nullptr)
			{
				continue;
			}
			for (ULocalPlayer* Player : GameInstance->GetLocalPlayers())
			{
				// The first match wins, in the order of the contexts and then of each one's
				// players.
				if (Player != nullptr && Player->GetControllerId() == ControllerId)
				{
					return Player;
				}
			}
		}
		return nullptr;
	}

	// Passes one event to the controller of the player with this id. False means nobody took it:
	// no such player, a viewport that ignores input, no controller yet, or a controller that did
	// not handle the key. Without a viewport the event still goes through.
	bool RouteKey(const FInputKeyParams& Params, int32 ControllerId)
	{
		ULocalPlayer* Player = FindLocalPlayerForController(ControllerId);
		if (Player == nullptr)
		{
			UE_LOG(LogEngine, Verbose, TEXT("Input for controller %d (%s) has no local player"), ControllerId, *Params.Key.ToString());
			return false;
		}
		const UGameViewportClient* Viewport = Player->ViewportClient.Get();
		if (Viewport != nullptr && Viewport->IgnoreInput())
		{
			return false;
		}
		APlayerController* Controller = Player->PlayerController;
		return Controller != nullptr && Controller->InputKey(Params);
	}

	TArray<TSharedPtr<IInputDevice>>& Devices()
	{
		// Built at first use, so a device may register during static initialization.
		static TArray<TSharedPtr<IInputDevice>> List;
		return List;
	}
}

bool FGenericApplicationMessageHandler::OnControllerButtonPressed(FKey Key, int32 ControllerId, bool bIsRepeat)
{
	return RouteKey(FInputKeyParams(Key, bIsRepeat ? IE_Repeat : IE_Pressed, 1.0, true), ControllerId);
}

bool FGenericApplicationMessageHandler::OnControllerButtonReleased(FKey Key, int32 ControllerId, bool bIsRepeat)
{
	(void)bIsRepeat;
	return RouteKey(FInputKeyParams(Key, IE_Released, 0.0, true), ControllerId);
}

bool FGenericApplicationMessageHandler::OnControllerAnalog(FKey Key, int32 ControllerId, float AnalogValue)
{
	// A NaN or infinity would spread through every sum the axis value enters, so it is dropped
	// before routing.
	if (!FMath::IsFinite(AnalogValue))
	{
		UE_LOG(LogEngine, Warning, TEXT("Analog value of %s is not a number; ignored"), *Key.ToString());
		return false;
	}
	// The stick value travels in X, as one sample lasting the application's current frame time.
	FInputKeyParams Params(Key, FVector(AnalogValue, 0.0, 0.0), FApp::GetDeltaTime(), 1);
	Params.bIsGamepadOverride = true;
	return RouteKey(Params, ControllerId);
}

TSharedRef<FGenericApplicationMessageHandler> GetEngineMessageHandler()
{
	// All devices share this one handler, created at the first call.
	static TSharedRef<FGenericApplicationMessageHandler> Handler = MakeShared<FGenericApplicationMessageHandler>();
	return Handler;
}

namespace
{
	// Analog values Slate's widgets leave unhandled (sticks drawn on screen) reach the player's input
	// as a gamepad's would.
	const bool GSlateAnalogToPlayers = [] {
		// Runs while static variables are initialized; the constant exists only to trigger it. The
		// handler is looked up when a value arrives, not here.
		FSlateApplication::SetUnhandledAnalogHandler([](const FKey& Key, int32 ControllerId, float AnalogValue) {
			return GetEngineMessageHandler()->OnControllerAnalog(Key, ControllerId, AnalogValue);
		});
		return true;
	}();
}

void RegisterInputDevice(const TSharedPtr<IInputDevice>& Device)
{
	// Null and already registered devices are ignored, so no device ticks twice in a frame.
	if (!Device.IsValid() || Devices().Contains(Device))
	{
		return;
	}
	// Set before the device is listed, so it has somewhere to send events by its first tick.
	Device->SetMessageHandler(GetEngineMessageHandler());
	Devices().Add(Device);
}

void UnregisterInputDevice(const TSharedPtr<IInputDevice>& Device)
{
	Devices().Remove(Device);
}

const TArray<TSharedPtr<IInputDevice>>& GetRegisteredInputDevices()
{
	return Devices();
}

void TickRegisteredInputDevices(float DeltaTime)
{
	// A device may unregister itself while it runs: walk a copy.
	const TArray<TSharedPtr<IInputDevice>> Current = Devices();
	for (const TSharedPtr<IInputDevice>& Device : Current)
	{
		// Each device updates its state first and then sends the events that follow from it. The
		// copy's shared pointers keep a device alive until the loop ends, even if it unregisters
		// itself here; one registered meanwhile starts with the next call.
		Device->Tick(DeltaTime);
		Device->SendControllerEvents();
	}
}
