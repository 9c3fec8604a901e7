// Console commands that drive the installed scripted headset while it plays, for a developer at a
// running process (-ConsoleStdin, -ExecCmds=) when the script file cannot know when to act:
//   xr.Input <left|right> <button> <value>       a controller button or axis from now on
//   xr.Hand <left|right> <shape> <x> <y> <z>     the controller is put down and the bare hand is
//                                                tracked in a built-in shape, wrist at that raw
//                                                tracking place (cm)
//   xr.Hand <left|right> lost                    the bare hand is no longer tracked
#include "HAL/IConsoleManager.h"
#include "ScriptedXRSystem.h"
#include "XRHandNames.h"
#include "XRLog.h"

namespace XRConsoleCommandsCpp
{
	bool ParseXRNumber(const FString& Text, double& Out)
	{
		if (!Text.IsNumeric())
		{
			return false;
		}
		Out = FCString::Atod(*Text);
		return FMath::IsFinite(Out);
	}

	FScriptedXRSystem* InstalledOrWarn()
	{
		FScriptedXRSystem* System = FScriptedXRSystem::GetInstalled();
		if (!System)
		{
			UE_LOG(LogXR, Warning, TEXT("No scripted headset is installed (start with -XRScript=<file>)"));
		}
		return System;
	}

	FAutoConsoleCommand InputCommand(TEXT("xr.Input"), TEXT("A scripted controller's button or axis from now on: xr.Input <left|right> <button> <value>"),
		FConsoleCommandWithArgsDelegate::CreateLambda([](const TArray<FString>& Args) {
			EControllerHand Hand = EControllerHand::Right;
			double Value = 0.0;
			if (Args.Num() < 3 || !UE::XR::Private::ParseHandName(Args[0], Hand) || !ParseXRNumber(Args[2], Value))
			{
				UE_LOG(LogXR, Warning, TEXT("Usage: xr.Input <left|right> <button> <value>"));
				return;
			}
			FScriptedXRSystem* System = InstalledOrWarn();
			if (System && System->SetInput(Hand, Args[1], static_cast<float>(Value)))
			{
				UE_LOG(LogXR, Log, TEXT("XR input %s %s = %g"), *Args[0].ToLower(), *Args[1], Value);
			}
		}));

	FAutoConsoleCommand HandCommand(TEXT("xr.Hand"),
		TEXT("Tracks a scripted bare hand in a shape from now on, or loses it: xr.Hand <left|right> <shape> <x> <y> <z> | xr.Hand <left|right> lost"),
		FConsoleCommandWithArgsDelegate::CreateLambda([](const TArray<FString>& Args) {
			EControllerHand Hand = EControllerHand::Right;
			const bool bLost = Args.Num() == 2 && Args[1].Equals(TEXT("lost"), ESearchCase::IgnoreCase);
			FVector Wrist;
			if (Args.Num() < 2 || !UE::XR::Private::ParseHandName(Args[0], Hand)
				|| (!bLost && (Args.Num() < 5 || !ParseXRNumber(Args[2], Wrist.X) || !ParseXRNumber(Args[3], Wrist.Y) || !ParseXRNumber(Args[4], Wrist.Z))))
			{
				UE_LOG(LogXR, Warning, TEXT("Usage: xr.Hand <left|right> <shape> <x> <y> <z> | xr.Hand <left|right> lost"));
				return;
			}
			FScriptedXRSystem* System = InstalledOrWarn();
			if (!System)
			{
				return;
			}
			FXRScript& Script = System->GetScript();
			const double Now = System->GetTime();
			if (bLost)
			{
				if (Script.AddHandLost(Now, Hand))
				{
					UE_LOG(LogXR, Log, TEXT("XR hand %s lost"), *Args[0].ToLower());
				}
				return;
			}
			// The shape is checked before the controller is put down: a bare hand holds no controller.
			TArray<FTransform> Joints;
			if (!FXRScript::MakeHandJoints(FName(*Args[1]), Hand, FTransform(Wrist), 1.0f, Joints))
			{
				UE_LOG(LogXR, Warning, TEXT("Hand shape \"%s\" unknown"), *Args[1]);
				return;
			}
			if (Script.AddControllerPose(Now, Hand, ETrackingStatus::NotTracked, FVector::ZeroVector, FRotator::ZeroRotator)
				&& Script.AddHandJoints(Now, Hand, ETrackingStatus::Tracked, Joints))
			{
				UE_LOG(LogXR, Log, TEXT("XR hand %s %s at %g,%g,%g"), *Args[0].ToLower(), *Args[1], Wrist.X, Wrist.Y, Wrist.Z);
			}
		}));
}
