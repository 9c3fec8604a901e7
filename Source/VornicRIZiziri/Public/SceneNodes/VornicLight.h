// The shared light record of a scene (entity type 35): one engine light component that serves as the
// light's template, and the light source nodes that show it, each with its own component made from
// the template. Changing the template rebuilds every node's component.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicEntity.h"
#include "Components/LightComponent.h"
#include "UObject/WeakObjectPtr.h"

class AVornicLightSourceNode;

class VORNICRIZIZIRI_API FVornicLight : public IVornicObject
{
public:
	int32 GetEntityType() const override { return 35; }

	// Keeps the template component and rebuilds every node's component from it (game thread).
	void SetLight(ULightComponent* InLight);
	ULightComponent* GetLight() const { return Light.Get(); }
	// The component made for the node; null for a node that was never bound.
	ULightComponent* GetLight(const AVornicLightSourceNode* Node) const;
	// Binds the node once and makes its component from the template.
	void AddLightNode(AVornicLightSourceNode* Node);
	// Unbinds the node (its entry of made components stays).
	void RemoveLightNode(AVornicLightSourceNode* Node);
	// Marks every bound node changed and gives it a new component made from the template.
	void UpdateLight();

	const TArray<TWeakObjectPtr<AVornicLightSourceNode>>& GetLightNodes() const { return LightNodes; }

private:
	// A component for the node from the template by the template's light type; null for none.
	ULightComponent* MakeNodeLight(AVornicLightSourceNode* Node) const;

	TArray<TWeakObjectPtr<AVornicLightSourceNode>> LightNodes;
	TMap<TWeakObjectPtr<AVornicLightSourceNode>, TWeakObjectPtr<ULightComponent>> NodeLights;
	TWeakObjectPtr<ULightComponent> Light;
};
