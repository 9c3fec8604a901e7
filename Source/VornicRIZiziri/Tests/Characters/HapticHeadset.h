// A scripted headset whose controllers record the haptic values the players give them. It is the
// engine's XR system for every machine of the process until the test's scope ends.
#pragma once

#include "ScriptedXRSystem.h"

namespace VornicPlayTests
{
	struct FHapticHeadset
	{
		FHapticHeadset() : System(FScriptedXRSystem::Install(FXRScript())) {}
		~FHapticHeadset()
		{
			if (System.IsValid())
			{
				System->Uninstall();
			}
		}
		FHapticHeadset(const FHapticHeadset&) = delete;
		FHapticHeadset& operator=(const FHapticHeadset&) = delete;

		const TArray<FScriptedXRHapticEvent>& Log() const { return System->GetHapticLog(); }
		void Clear() { System->ClearHapticLog(); }

		TSharedPtr<FScriptedXRSystem, ESPMode::ThreadSafe> System;
	};
}
