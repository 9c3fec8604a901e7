// One scene material as a replicated actor: it owns the material's basic material, knows the mesh
// nodes that show it and the per-node basic materials attached to it, changes the material on every
// machine through reliable multicasts, loads and saves its textures, copies itself, and brings late
// joiners up to date with its edited state.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicData.h"
#include "Data/VornicEntity.h"
#include "Data/VornicGUID.h"
#include "EventsSystems/Dynamic/VornicDynamicData.h"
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
class UPhysicalMaterial;
class UVornicBasicMaterial;

DECLARE_DYNAMIC_MULTICAST_DELEGATE(FOnServerMaterialEdited);
DECLARE_MULTICAST_DELEGATE_OneParam(FOnExternalImageLoaded, FExternalImagesData);

UCLASS()
class VORNICRIZIZIRI_API AVornicMaterial : public AActor, public IVornicEntity
{
	GENERATED_BODY()

public:
	AVornicMaterial();

	// Entity -----------------------------------------------------------------------------------------
	void SetEntityGuid(const FVornicGUID& Guid) override { MaterialGUID = Guid; }
	const FVornicGUID& GetEntityGuid() const override { return MaterialGUID; }
	int32 GetEntityType() const override { return 5; }
	bool IsUObject() const override { return true; }
	UObject* AsUObject() override { return this; }
	const UObject* AsUObject() const override { return this; }
	bool IsNetEntity() const override { return true; }
	bool IsNetCopy() const override { return IsNetEntity() && CopySourceGUID.IsValid(); }
	bool IsNetRuntime() const override { return false; }
	// A network copy arriving on a client takes its look from its source.
	void OnNetEntityAdded(UVornicPackage* Package) override;

	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	void BeginPlay() override;
	// A client's copy registers itself and, when the material was edited, asks for its state.
	void PostNetInit() override;
	// Rebuilds the basic material from the pending JSON form of an edited material.
	virtual void FinalizeLoad();
	// The basic material's type, Default without one.
	virtual EVornicMaterialType GetMaterialType_Internal() const;

	// The render-state materials -------------------------------------------------------------------
	// Loads the X-ray (state 0) and ghost (state 2) materials; they stay referenced by the registry.
	static void InitializeRenderStateMaterials(AVornicViewerGameState* GameState);
	// The material of the render state; null for -1, 1 and values outside 0 to 2.
	static UMaterialInterface* GetRenderStateMaterial(EVornicSceneRenderState State);
	// The master name of a shader variant: the name up to its first "_", plus "_Clipping" for clipping.
	static FString MapNewShaderToMaterial(const FString& Name, EVornicShaderType Shader);

	// The basic material ------------------------------------------------------------------------------
	// Installs the basic material with a fresh physical material, gives it to the users, and copies its
	// parameters into the attached basic materials; bMarkChanged marks the material edited (authority).
	void SetBasicMaterial(UVornicBasicMaterial* Basic, bool bMarkChanged);
	void SetMaterialName(const FString& Name) { MaterialName = Name; }
	UFUNCTION(BlueprintCallable)
	FString GetMaterialName() const { return MaterialName; }
	// The attached basic materials copy the basic material; bMarkChanged as above.
	void UpdateAttachedMaterials(bool bMarkChanged);
	void RemovedAttachedBasicMaterial(UVornicBasicMaterial* Material);

	// Users --------------------------------------------------------------------------------------------
	// A new user receives the basic material in its first slot.
	void Add3DObjectUsingThisMaterial(AVornic3DObjectNode* Node);
	void Remove3DObjectUsingThisMaterial(AVornic3DObjectNode* Node);
	// The mesh nodes that show the material now (entries may have become invalid).
	TSet<TWeakObjectPtr<AVornic3DObjectNode>> Get3DObjedctsUsingThisMaterial() const { return UsingObjects; }

	// Script-callable ---------------------------------------------------------------------------------
	// {"type": "Material", "package_id": n, "guid": "..."}.
	UFUNCTION(BlueprintCallable)
	FString Save() const;
	// A copy with its own key (derived from this one), name and duplicated basic material.
	UFUNCTION(BlueprintCallable)
	AVornicMaterial* CopyMaterial();
	// Takes another material's master, type and parameters.
	UFUNCTION(BlueprintCallable)
	void CopyMaterialProperties(AVornicMaterial* OtherMaterial);
	UFUNCTION(BlueprintCallable)
	FString GetMaterialType() const;
	UFUNCTION(BlueprintCallable)
	FLinearColor GetMaterialColor() const;
	UFUNCTION(BlueprintCallable)
	float GetMaterialAlpha() const;
	// Where this machine has authority: the colour / alpha event, noted for a collaboration room.
	UFUNCTION(BlueprintCallable)
	void SetMaterialColor(FLinearColor NewColor);
	UFUNCTION(BlueprintCallable)
	void SetMaterialAlpha(float Value);
	// Physical values of the basic material's physical material (local only; 0 without one).
	UFUNCTION(BlueprintCallable)
	float GetDensity() const;
	UFUNCTION(BlueprintCallable)
	void SetDensity(float Value);
	UFUNCTION(BlueprintCallable)
	float GetFriction() const;
	UFUNCTION(BlueprintCallable)
	void SetFriction(float Value);
	UFUNCTION(BlueprintCallable)
	float GetRestitution() const;
	UFUNCTION(BlueprintCallable)
	void SetRestitution(float Value);
	// Puts an image file of the scene's resource folder on the material on every machine.
	UFUNCTION(BlueprintCallable)
	void SetMaterialTexture(const FString& FileName);
	// Saves the diffuse texture into the resource folder on every machine and reports the result to
	// the execution context.
	UFUNCTION(BlueprintCallable)
	void SaveTexture(const FString& InShortName, int64 InContextID);

	// Texture loading -----------------------------------------------------------------------------------
	// Loads an image of the resource folder onto the material (decoded in the background).
	void SetMatByTexture(FString FileName);
	// Applies a decoded image: masked with alpha, plain diffuse otherwise.
	void AssignTextureToObject(FExternalImagesData In);
	// A client's network copy takes the look of its source.
	void LoadCopyFromSource();

	// Remote events ------------------------------------------------------------------------------------
	UFUNCTION(Server, Reliable)
	void Server_SetMaterialTexture(const FString& FileName);
	UFUNCTION(NetMulticast, Reliable)
	void Clients_SetMaterialTexture(const FString& FileName);
	UFUNCTION(NetMulticast, Reliable)
	void Clients_SaveTexture(const FString& InShortName, int64 InContextID);

	// Parameter changes, each run on the server and every client ------------------------------------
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
	UFUNCTION(NetMulticast, Reliable)
	void Multicast_ChangeAlpha(float Value);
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

	// Reports the end of a script's operation to its execution context on the next tick: on the
	// authority to the scene's execution manager (bServerSuccess and Outputs), on a client through
	// the local player's relay (bClientSuccess).
	static void ReportToExecutionContext(const AActor* Actor, bool bServerSuccess, TArray<FVornicDynamicDataPtr> Outputs, bool bClientSuccess, int64 ContextID);
	// The scene data registry of the world, null outside a viewer world.
	UVornicData* GetSceneData() const;

	FOnExternalImageLoaded OnExternalImageLoaded;
	UPROPERTY(BlueprintAssignable)
	FOnServerMaterialEdited OnServerMaterialEdited;
	// The material's state as the server last sent it; FinalizeLoad applies it.
	TSharedPtr<FJsonObject> PendingMaterialJson;
	TSet<TWeakObjectPtr<AVornic3DObjectNode>> UsingObjects;
	FString MaterialName;
	UPROPERTY()
	UVornicBasicMaterial* BasicMaterial = nullptr;
	TArray<TWeakObjectPtr<UVornicBasicMaterial>> AttachedBasicMaterials;
	UPROPERTY(Replicated)
	FVornicGUID MaterialGUID;
	UPROPERTY(Replicated)
	FVornicGUID CopySourceGUID;
	UPROPERTY(Replicated)
	bool bChanged = false;

protected:
	// The tail of a parameter event: marks the change (authority), updates the attached materials and
	// tells the listeners.
	void FinishParameterEvent(bool bCopyAttached = true);
	void SetScalar(const TCHAR* Name, float Value);
	UPhysicalMaterial* GetPhysicalMaterial() const;

	static TArray<UMaterialInterface*> RenderStateMaterials;
};
