#include "Managers/VornicViewerSceneManager.h"

#include "Math/UnrealMathUtility.h"

void UVornicViewerSceneManager::SetSceneLightsPowerFactor(float Factor, bool bApply)
{
	const float Clamped = FMath::Clamp(Factor, 0.001f, 2.0f);
	if (!bApply)
	{
		return;
	}
	ReplicatedSceneLightsPowerFactor = Clamped;
	OnRep_SceneLightsPowerFactor();
}

void UVornicViewerSceneManager::OnRep_SceneLightsPowerFactor()
{
	AppliedSceneLightsPowerFactor = ReplicatedSceneLightsPowerFactor;
}
