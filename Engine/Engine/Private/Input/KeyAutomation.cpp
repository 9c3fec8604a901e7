// A console command that holds a keyboard key down for a number of frames, on the road the window's
// keyboard takes (the widgets first, then the game viewport when no widget takes the key), so a
// script or a test can walk, fly and press the game's keys in a window and off screen alike.
#include "Containers/Ticker.h"
#include "Engine/Engine.h"
#include "Engine/GameViewportClient.h"
#include "Framework/Application/SlateApplication.h"
#include "HAL/IConsoleManager.h"
#include "InputCoreTypes.h"
#include "Misc/OutputDevice.h"

DEFINE_LOG_CATEGORY_STATIC(LogKeyAutomation, Log, All);

namespace KeyAutomationLocal
{
	constexpr int32 MaxHeldFrames = 100000;

	// One key held: pressed now, let go once the frames have passed.
	struct FHeldKey
	{
		FKey Key;
		int32 FramesLeft = 0;
		int32 Frames = 0;
		bool bGameHasIt = false;
	};

	TArray<FHeldKey>& HeldKeys()
	{
		static TArray<FHeldKey> Keys;
		return Keys;
	}

	FTSTicker::FDelegateHandle GReleaseTicker;

	UGameViewportClient* GameViewport()
	{
		return GEngine ? GEngine->GameViewport : nullptr;
	}

	// Pressed: true when the game viewport was given the press (no widget took it).
	bool Press(const FKey& Key)
	{
		if (FSlateApplication::IsInitialized())
		{
			FSlateApplication& App = FSlateApplication::Get();
			if (App.ProcessKeyDownEvent(FKeyEvent(Key, App.GetModifierKeys(), 0, false)))
			{
				return false;
			}
		}
		UGameViewportClient* Viewport = GameViewport();
		return Viewport && (Viewport->InputKey(Key, IE_Pressed, 1.f), true);
	}

	void Release(const FHeldKey& Held)
	{
		if (FSlateApplication::IsInitialized())
		{
			FSlateApplication& App = FSlateApplication::Get();
			const bool bTaken = App.ProcessKeyUpEvent(FKeyEvent(Held.Key, App.GetModifierKeys(), 0, false));
			if (bTaken && !Held.bGameHasIt)
			{
				return;
			}
		}
		if (UGameViewportClient* Viewport = Held.bGameHasIt ? GameViewport() : nullptr)
		{
			Viewport->InputKey(Held.Key, IE_Released, 0.f);
		}
	}

	// Counts the frames of every held key and lets go of those whose time is up.
	bool TickHeldKeys(float)
	{
		TArray<FHeldKey>& Keys = HeldKeys();
		for (int32 Index = Keys.Num() - 1; Index >= 0; --Index)
		{
			if (--Keys[Index].FramesLeft > 0)
			{
				continue;
			}
			const FHeldKey Held = Keys[Index];
			Keys.RemoveAt(Index);
			Release(Held);
			UE_LOG(LogKeyAutomation, Log, TEXT("Input.HoldKey %s: released after %d frames"), *Held.Key.ToString(), Held.Frames);
		}
		if (Keys.Num() == 0)
		{
			GReleaseTicker.Reset();
			return false;
		}
		return true;
	}

	FAutoConsoleCommand GHoldKeyCommand(TEXT("Input.HoldKey"),
		TEXT("Input.HoldKey <key> [frames]: a keyboard key pressed as the window's keyboard presses it (widgets first, then the game) and let go after that many frames (1)"),
		FConsoleCommandWithWorldArgsAndOutputDeviceDelegate::CreateLambda([](const TArray<FString>& Args, UWorld*, FOutputDevice& Ar) {
			const FKey Key = Args.Num() > 0 ? FKey(*Args[0]) : FKey();
			const int32 Frames = Args.Num() > 1 ? FCString::Atoi(*Args[1]) : 1;
			if (!Key.IsValid() || Frames < 1 || Frames > MaxHeldFrames || (Args.Num() > 1 && !Args[1].IsNumeric()))
			{
				Ar.Logf(TEXT("Usage: Input.HoldKey <key> [frames: 1 to %d]"), MaxHeldFrames);
				return;
			}
			if (HeldKeys().ContainsByPredicate([&Key](const FHeldKey& Held) { return Held.Key == Key; }))
			{
				Ar.Logf(TEXT("Input.HoldKey %s: already held"), *Key.ToString());
				return;
			}
			FHeldKey Held;
			Held.Key = Key;
			Held.Frames = Held.FramesLeft = Frames;
			Held.bGameHasIt = Press(Key);
			HeldKeys().Add(Held);
			if (!GReleaseTicker.IsValid())
			{
				GReleaseTicker = FTSTicker::GetCoreTicker().AddTicker(FTickerDelegate::CreateStatic(&TickHeldKeys));
			}
			Ar.Logf(TEXT("Input.HoldKey %s: pressed for %d frames"), *Key.ToString(), Frames);
		}));
}
