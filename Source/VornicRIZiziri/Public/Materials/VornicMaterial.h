// A scene material shared by every node that uses it: one actor per material, whose parameter
// changes reach every machine.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "Materials/VornicMaterialTypes.h"
#include "Settings/VornicRenderInfo.h"
#include "Templates/SharedPointer.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicMaterial.generated.h"

class AVornic3DObjectNode;
class AVornicViewerGameState;
class FJsonObject;
class UMaterialInterface;
class UVornicBasicMaterial;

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

	// A client's copy asks the server for the material's current state (a late joiner's material
	// may have been edited since the scene was read).
	void PostNetInit() override;
	// Second pass of loading: rebuilds the basic material from the pending JSON form, when one is held.
	virtual void FinalizeLoad();

	// Parameter changes, each applied on the server and on every client -----------------------------
	UFUNCTION(NetMulticast, Reliable)
	void Multicast_ChangeFlakesCoverage(float Value);
	UFUNCTION(NetMulticast, Reliable)
	void Multicast_ChangeFlakesScale(float Value);
	UFUNCTION(NetMulticast, Reliable)
	void Multicast_ChangeWaterTurbidity(float Value);
	UFUNCTION(NetMulticast, Reliable)
	void Multicast_ChangeWaterWaveSize(float Value);
	UFUNCTION(NetMulticast, Reliable)
	void Multicast_ChangeWaterDepth(float Value);
	UFUNCTION(NetMulticast, Reliable)
	void Multicast_ChangeWaveSpeed(float Value);
	UFUNCTION(NetMulticast, Reliable)
	void Multicast_ChangeVisibleStrength(float Value);
	UFUNCTION(NetMulticast, Reliable)
	void Multicast_ChangeIOR(float Value);
	// Sets the opacity of the material on every machine.
	UFUNCTION(NetMulticast, Reliable)
	void Multicast_ChangeAlpha(float Alpha);
	UFUNCTION(NetMulticast, Reliable)
	void Multicast_ChangeEmission(float Value);
	UFUNCTION(NetMulticast, Reliable)
	void Multicast_ChangeRoughness(float Value);
	UFUNCTION(NetMulticast, Reliable)
	void Multicast_ChangeSpecular(float Value);
	// Colour index 1 is the metallic paint's flakes colour; every other index the base colour.
	UFUNCTION(NetMulticast, Reliable)
	void Multicast_ChangeMaterialColor(FLinearColor NewColor, int32 ColorIndex);
	UFUNCTION(NetMulticast, Reliable)
	void Multicast_ChangeMaterialType(EVornicMaterialType MaterialType);

	float GetAlpha() const { return Alpha; }

	// The 3D object nodes that use this material now (entries may have become invalid).
	TSet<TWeakObjectPtr<AVornic3DObjectNode>> Get3DObjedctsUsingThisMaterial() const;
	void AddUser(AVornic3DObjectNode* Node);
	void RemoveUser(AVornic3DObjectNode* Node);

	// The typed material instance the material's users draw with (null until the material is built).
	UPROPERTY()
	UVornicBasicMaterial* BasicMaterial = nullptr;
	// The material's state as the server last sent it to this machine; FinalizeLoad applies it.
	TSharedPtr<FJsonObject> PendingJson;

private:
	// Sets one scalar of the basic material, when there is one.
	void SetScalar(const TCHAR* Name, float Value);

	static TArray<UMaterialInterface*> RenderStateMaterials;
	TSet<TWeakObjectPtr<AActor>> Users;
	float Alpha = 1.0f;
};
