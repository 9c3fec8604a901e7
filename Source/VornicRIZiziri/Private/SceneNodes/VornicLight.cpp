#include "SceneNodes/VornicLight.h"

#include "Components/DirectionalLightComponent.h"
#include "Components/PointLightComponent.h"
#include "Components/RectLightComponent.h"
#include "Components/SpotLightComponent.h"
#include "Data/VornicTransform.h"
#include "Engine/World.h"
#include "Managers/VornicViewerSceneManager.h"
#include "SceneNodes/VornicLightSourceNode.h"
#include "System/VornicViewerGameState.h"

void FVornicLight::SetLight(ULightComponent* InLight)
{
	Light = InLight;
	UpdateLight();
}

ULightComponent* FVornicLight::GetLight(const AVornicLightSourceNode* Node) const
{
	for (const TPair<TWeakObjectPtr<AVornicLightSourceNode>, TWeakObjectPtr<ULightComponent>>& Entry : NodeLights)
	{
		if (Entry.Key.Get() == Node && Node)
		{
			return Entry.Value.Get();
		}
	}
	return nullptr;
}

void FVornicLight::AddLightNode(AVornicLightSourceNode* Node)
{
	if (!IsValid(Node) || LightNodes.Contains(Node))
	{
		return;
	}
	LightNodes.Add(Node);
	NodeLights.Add(Node, MakeNodeLight(Node));
}

void FVornicLight::RemoveLightNode(AVornicLightSourceNode* Node)
{
	LightNodes.RemoveSingle(Node);
}

void FVornicLight::UpdateLight()
{
	for (const TWeakObjectPtr<AVornicLightSourceNode>& Weak : TArray<TWeakObjectPtr<AVornicLightSourceNode>>(LightNodes))
	{
		AVornicLightSourceNode* Node = Weak.Get();
		if (!IsValid(Node))
		{
			continue;
		}
		Node->SetChanged(true);
		if (TWeakObjectPtr<ULightComponent>* Made = NodeLights.Find(Weak))
		{
			if (ULightComponent* Old = Made->Get())
			{
				if (Old->IsRegistered())
				{
					Old->UnregisterComponent();
				}
				if (Node->LightComponent == Old)
				{
					Node->LightComponent = nullptr;
				}
				Old->DestroyComponent(false);
			}
		}
		ULightComponent* Made = MakeNodeLight(Node);
		if (!Made)
		{
			Node->SetNativeLight(nullptr);
		}
		NodeLights.Add(Weak, Made);
	}
}

ULightComponent* FVornicLight::MakeNodeLight(AVornicLightSourceNode* Node) const
{
	const ULightComponent* Template = Light.Get();
	if (!IsValid(Template) || !IsValid(Node))
	{
		return nullptr;
	}
	ULightComponent* Made = nullptr;
	switch (Template->GetLightType())
	{
	case LightType_Point:
		if (const UPointLightComponent* Point = Cast<const UPointLightComponent>(Template))
		{
			UPointLightComponent* Copy = DuplicateObject<UPointLightComponent>(Point, Node);
			Copy->SetIESTexture(Point->IESTexture);
			Copy->IESBrightnessScale = Point->IESBrightnessScale;
			Made = Copy;
		}
		break;
	case LightType_Directional:
		if (const UDirectionalLightComponent* Directional = Cast<const UDirectionalLightComponent>(Template))
		{
			Made = DuplicateObject<UDirectionalLightComponent>(Directional, Node);
		}
		break;
	case LightType_Spot:
		if (const USpotLightComponent* Spot = Cast<const USpotLightComponent>(Template))
		{
			Made = DuplicateObject<USpotLightComponent>(Spot, Node);
		}
		break;
	case LightType_Rect:
		if (const URectLightComponent* Rect = Cast<const URectLightComponent>(Template))
		{
			URectLightComponent* Copy = DuplicateObject<URectLightComponent>(Rect, Node);
			// The source size follows the node's document scale and the scene root's scale.
			float SceneScale = 1.f;
			const UWorld* World = Node->GetWorld();
			const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
			const UVornicViewerSceneManager* Manager = GameState ? GameState->GetSceneManager() : nullptr;
			const AActor* Scene = Manager ? Manager->GetTheScene() : nullptr;
			if (const USceneComponent* SceneRoot = Scene ? Scene->GetRootComponent() : nullptr)
			{
				SceneScale = float(SceneRoot->GetComponentScale().GetMax());
			}
			FVector DocumentScale = FVector::OneVector;
			if (const TSharedPtr<FVornicTransform> Record = Node->GetVornicTransform())
			{
				DocumentScale = Record->GetTransform().GetScale3D();
			}
			Copy->SetSourceHeight(float(DocumentScale.X * SceneScale));
			Copy->SetSourceWidth(float(DocumentScale.Y * SceneScale));
			Made = Copy;
		}
		break;
	default:
		break;
	}
	if (Made)
	{
		Made->SetRelativeRotation(Template->GetRelativeRotation());
		Node->SetNativeLight(Made);
	}
	return Made;
}
