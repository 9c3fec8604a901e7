#include "Managers/VornicViewerSceneManager.h"

#include "Components/LightComponent.h"
#include "Math/UnrealMathUtility.h"
#include "SceneNodes/VornicLight.h"
#include "SceneNodes/VornicLightSourceNode.h"
#include "System/VornicViewerGameState.h"

void UVornicViewerSceneManager::SetSceneLightsPowerFactor(float Factor, bool bApply)
{
	const float Clamped = FMath::Clamp(Factor, 0.001f, 2.0f);
	AVornicTransformNode* Root = Cast<AVornicTransformNode>(GetTheScene());
	if (bApply && Root)
	{
		// Intensities are scaled relative to the factor they were last scaled to, not to the factor
		// last stored: a factor stored without applying it leaves the lights as they are, and the
		// next applied factor must still leave lights and factor in agreement.
		const float Ratio = Clamped / AppliedLightsPowerFactor;
		AppliedLightsPowerFactor = Clamped;
		TArray<AVornicTransformNode*> Queue{Root};
		for (int32 Next = 0; Next < Queue.Num(); ++Next)
		{
			AVornicTransformNode* Node = Queue[Next];
			if (const AVornicLightSourceNode* Light = Cast<AVornicLightSourceNode>(Node); Light && Light->GetLightRecord())
			{
				// Each light node shows its own copy of the record's light: that is the one scaled.
				if (ULightComponent* Component = Light->GetLightRecord()->GetLight(Light))
				{
					Component->SetIntensity(Component->Intensity * Ratio);
				}
				continue;
			}
			for (int32 Index = 0; Index < Node->GetNumOfChildren(); ++Index)
			{
				AVornicTransformNode* Child = Node->GetChildAt(Index);
				if (IsValid(Child))
				{
					Queue.Add(Child);
				}
			}
		}
	}
	SceneLightsPowerFactor = Clamped;
	if (AVornicViewerGameState* GameState = Cast<AVornicViewerGameState>(GetOuter()))
	{
		GameState->OnApplyRenderInfo.Broadcast(GameState, GameState->SceneRenderInfo);
	}
}

void UVornicViewerSceneManager::SetReplicatedSceneLightsPowerFactor(float Factor)
{
	ReplicatedSceneLightsPowerFactor = Factor;
	OnRep_SceneLightsPowerFactor();
}

void UVornicViewerSceneManager::OnRep_SceneLightsPowerFactor()
{
	SetSceneLightsPowerFactor(ReplicatedSceneLightsPowerFactor, true);
}
