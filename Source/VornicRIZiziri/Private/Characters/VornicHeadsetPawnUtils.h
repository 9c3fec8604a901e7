// Small helpers the headset pawns share: whether the XR system tracks the head, which interface the
// UI manager shows, turning the view by a number of degrees, and the on-screen debug lines
// (development builds only).
#pragma once

#include "CoreMinimal.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "IXRTrackingSystem.h"
#include "Managers/VornicUIManager.h"
#include "System/VornicGameInstance.h"

namespace VornicHeadset
{
	// The engine has an XR tracking system and it tracks the head.
	inline bool TracksHead()
	{
		const IXRTrackingSystem* XR = GetEngineXRSystem().Get();
		return XR && XR->IsHeadTrackingAllowed();
	}

	// The world's UI manager shows that interface (false without a viewer game instance).
	inline bool IsUIMode(const UWorld* World, EUIMode Mode)
	{
		const UVornicGameInstance* GameInstance = World ? Cast<UVornicGameInstance>(World->GetGameInstance()) : nullptr;
		const UVornicUIManager* UI = GameInstance ? GameInstance->GetUIManager() : nullptr;
		return UI && UI->GetUIMode() == Mode;
	}

	// Turns the pawn's view by exactly Degrees of yaw: the controller multiplies yaw input by its
	// look-input scale (a mouse setting), so that scale is taken back out; a snap of 22 degrees
	// turns the user 22 degrees whatever the look speed.
	inline void AddYawDegrees(APawn* Pawn, float Degrees)
	{
		if (!Pawn)
		{
			return;
		}
		const APlayerController* Player = Cast<APlayerController>(Pawn->GetController());
		const float Scale = Player ? Player->GetDeprecatedInputYawScale() : 1.0f;
		Pawn->AddControllerYawInput(FMath::Abs(Scale) > KINDA_SMALL_NUMBER ? Degrees / Scale : Degrees);
	}

	inline void ShowDebugMessage(int32 Key, FColor Color, const FString& Message)
	{
#if !UE_BUILD_SHIPPING
		if (GEngine)
		{
			GEngine->AddOnScreenDebugMessage(Key, 10.0f, Color, Message, true, FVector2D(1.0, 1.0));
		}
#else
		(void)Key;
		(void)Color;
		(void)Message;
#endif
	}
}
