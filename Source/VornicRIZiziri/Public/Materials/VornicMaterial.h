// A scene material shared by every node that uses it: one actor per material, whose parameter
// changes reach every machine.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "Settings/VornicRenderInfo.h"
#include "VornicMaterial.generated.h"

class AVornicViewerGameState;
class UMaterialInstanceDynamic;
class UMaterialInterface;

UCLASS()
class VORNICRIZIZIRI_API AVornicMaterial : public AActor
{
	GENERATED_BODY()

public:
	AVornicMaterial();

	// Loads the X-ray (index 0) and ghost (index 1) materials once per process.
	static void InitializeRenderStateMaterials(AVornicViewerGameState* GameState);
	// The material of that render state; null for Normal or when it did not load.
	static UMaterialInterface* GetRenderStateMaterial(EVornicSceneRenderState State);

	// Sets the opacity of the material on every machine.
	UFUNCTION(NetMulticast, Reliable)
	void Multicast_ChangeAlpha(float Alpha);
	float GetAlpha() const { return Alpha; }

	// The instance the material's users draw with (null until the material is built).
	UPROPERTY()
	UMaterialInstanceDynamic* DynamicMaterial = nullptr;

private:
	static TArray<UMaterialInterface*> RenderStateMaterials;
	float Alpha = 1.0f;
};
