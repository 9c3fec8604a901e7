// The player controller's console commands and audio listener.
#include "GameFramework/PlayerController.h"

#include "Components/SceneComponent.h"
#include "Engine/Engine.h"
#include "Engine/GameViewportClient.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "EngineLog.h"
#include "HAL/IConsoleManager.h"
#include "Math/RotationMatrix.h"
#include "Misc/OutputDeviceMemory.h"
#include "ShowFlags.h"

namespace
{
	// "show <Flag>" toggles; "showflag.<Flag> 0|1" sets. True when Command was one of them.
	bool HandleShowCommand(const FString& Command, UGameViewportClient* Viewport, FOutputDevice& Ar)
	{
		TArray<FString> Words;
		Command.ParseIntoArrayWS(Words);
		if (Words.Num() == 0)
		{
			return false;
		}
		const bool bToggle = Words[0].Equals(TEXT("show"), ESearchCase::IgnoreCase);
		const bool bSet = Words[0].StartsWith(TEXT("showflag."), ESearchCase::IgnoreCase);
		if (!bToggle && !bSet)
		{
			return false;
		}
		const FString FlagName = bToggle ? (Words.Num() > 1 ? Words[1] : FString()) : Words[0].RightChop(9);
		const int32 Index = FEngineShowFlags::FindIndexByName(*FlagName);
		if (Index == INDEX_NONE)
		{
			Ar.Log(FString::Printf(TEXT("Unknown show flag \"%s\""), *FlagName));
			return true;
		}
		if (Viewport == nullptr)
		{
			Ar.Log(TEXT("show: this player has no viewport"));
			return true;
		}
		FEngineShowFlags& Flags = Viewport->EngineShowFlags;
		bool bValue = !Flags.GetSingleFlag(static_cast<uint32>(Index));
		if (bSet)
		{
			if (Words.Num() < 2 || (Words[1] != TEXT("0") && Words[1] != TEXT("1")))
			{
				Ar.Log(FString::Printf(TEXT("%s is %d"), *Words[0], Flags.GetSingleFlag(static_cast<uint32>(Index)) ? 1 : 0));
				return true;
			}
			bValue = Words[1] == TEXT("1");
		}
		Flags.SetSingleFlag(static_cast<uint32>(Index), bValue);
		Ar.Log(FString::Printf(TEXT("%s %s"), *FEngineShowFlags::FindNameByIndex(static_cast<uint32>(Index)), bValue ? TEXT("on") : TEXT("off")));
		return true;
	}
}

FString APlayerController::ConsoleCommand(const FString& Command, bool bWriteToLog)
{
	if (bWriteToLog)
	{
		UE_LOG(LogEngine, Log, TEXT("Cmd: %s"), *Command);
	}
	// Every command sent is kept in the console's history, where tools and tests read it.
	IConsoleManager::Get().AddConsoleHistoryEntry(TEXT(""), *Command);
	FOutputDeviceMemory Output;
	const FString Trimmed = Command.TrimStartAndEnd();
	ULocalPlayer* LocalPlayer = GetLocalPlayer();
	UGameViewportClient* Viewport = LocalPlayer != nullptr ? LocalPlayer->ViewportClient.Get() : nullptr;
	if (Viewport == nullptr && GEngine != nullptr && IsLocalController())
	{
		Viewport = GEngine->GameViewport;
	}
	if (!HandleShowCommand(Trimmed, Viewport, Output) && GEngine != nullptr && !Trimmed.IsEmpty())
	{
		GEngine->Exec(GetWorld(), *Trimmed, Output);
	}
	return Output.GetText();
}

void APlayerController::GetAudioListenerPosition(FVector& OutLocation, FVector& OutFrontDir, FVector& OutRightDir) const
{
	FVector Location;
	FRotator Rotation;
	if (bOverrideAudioListener)
	{
		Location = AudioListenerLocationOverride;
		Rotation = AudioListenerRotationOverride;
		if (const USceneComponent* Component = AudioListenerComponent.Get())
		{
			const FTransform& T = Component->GetComponentTransform();
			Location = T.TransformPosition(AudioListenerLocationOverride);
			Rotation = (T.GetRotation() * AudioListenerRotationOverride.Quaternion()).Rotator();
		}
	}
	else
	{
		GetPlayerViewPoint(Location, Rotation);
	}
	const FRotationMatrix M(Rotation);
	OutLocation = Location;
	OutFrontDir = M.GetScaledAxis(EAxis::X);
	OutRightDir = M.GetScaledAxis(EAxis::Y);
}

void APlayerController::SetAudioListenerOverride(USceneComponent* AttachToComponent, FVector Location, FRotator Rotation)
{
	bOverrideAudioListener = true;
	AudioListenerComponent = AttachToComponent;
	AudioListenerLocationOverride = Location;
	AudioListenerRotationOverride = Rotation;
}

void APlayerController::ClearAudioListenerOverride()
{
	bOverrideAudioListener = false;
	AudioListenerComponent = nullptr;
}
